/*
 * Checks QVTychoReader, which loads a binary star catalogue into the star table of a QVData,
 * through the QVTychoReadSubModule of a QVModuleAppl whose public fields set the magnitude limit
 * and the one-star mode. Records are built with StarRecord or taken from sample files. The tests
 * compare the converted position, motion, parallax and magnitude, the stored Count against a
 * Capacity equal to the record count, and the captured console text. The return codes seen are 0,
 * 1 for a file that can't be opened, 6 when the one star finds no room and 19 for a failed read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>

#include "QVData.h"
#include "QVModuleAppl.h"
#include "QVTychoReadSubModule.h"
#include "QVTychoReader.h"
#include "support/ReaderTestSupport.h"
#include "support/ScratchDir.h"

using ktz::ktzquorvel::QVData;
using ktz::ktzquorvel::QVModuleAppl;
using ktz::ktzquorvel::QVStar;
using ktz::ktzquorvel::QVTychoReader;

namespace {

// Radians per degree, which is pi over 180.
const double kRadPerDeg = 0.017453292519943295;
// Catalogue sample in the test data directory named by QUORVEL_TEST_DATA.
const std::string kSample = std::string(QUORVEL_TEST_DATA) + "/stars_sample.dat";
// Followed by the record count, which is printed before any progress mark, then the marks and a
// newline.
const std::string kStart = "INFO: QVTychoReader Start reading star catalog file. ";
const std::string kDone = "INFO: QVTychoReader Star catalog file has been read. ";

// A record of catalogue code 2 whose second magnitude is its first.
std::string Record(std::int32_t ra, std::int32_t dec, std::int16_t mv, std::int32_t number = 1,
                   float pmRa = 0.0f, float pmDec = 0.0f, std::int16_t parallax = 0)
{
    // Passes mv for both magnitude fields and 2 as the catalogue code.
    return StarRecord(ra, pmRa, dec, pmDec, parallax, mv, mv, 2, number);
}

class QVTychoReaderTest : public ::testing::Test {
protected:
    // Restores std::cout, because one-star mode leaves it in fixed notation with 10 decimals.
    void TearDown() override
    {
        std::cout.flags(savedFlags);
        std::cout.precision(savedPrecision);
    }

    int ReadFile(const std::string& path, QVData& into)
    {
        // The reader is driven through the submodule owned by appl, and output holds only this
        // call's console text.
        return ReadCapturingStdout<QVTychoReader>(appl.pQVTychoReadSubModule, path, &into, &output);
    }
    int Read(const std::string& content) { return ReadFile(dir.Write("stars.dat", content), data); }

    // Tests change its public fields, such as MaxMv and the one-star values, before reading.
    QVModuleAppl appl{"p.config", "Quorvel", 2, 2, 0, 2004, 2014, 1};
    QVData data;
    ScratchDir dir;
    std::string output;
    // Captured when the fixture is built, before any read.
    std::ios_base::fmtflags savedFlags = std::cout.flags();
    std::streamsize savedPrecision = std::cout.precision();
};

// The first records of the sample catalogue (tools/make_star_catalog.py).
TEST_F(QVTychoReaderTest, RealCatalogue)
{
    EXPECT_EQ(0, ReadFile(kSample, data));
    // Eight records print no progress mark, and all eight are stored, so Count equals Capacity.
    EXPECT_EQ(kStart + "8 records.\n\n" + kDone + "8 records.\n", output);
    ASSERT_EQ(8u, data.StarData->Count);
    ASSERT_EQ(8u, data.StarData->Capacity);
    // Sirius: 06h45m08.92s -16d42'58.0", pmRA*cos(Dec) -546.0 and pmDec
    // -1223.1 mas/yr, parallax 379.2 mas, V -1.44; line 13 of the source.
    const QVStar& sirius = *data.StarData->GetStar(0);
    const double decDeg = -(16 + 42 / 60.0 + 58.0 / 3600.0);
    // RA in hours, minutes and seconds, times 15, gives degrees, which are then turned into
    // radians.
    EXPECT_NEAR((6 + 45 / 60.0 + 8.92 / 3600.0) * 15 * kRadPerDeg, sirius.RA, 1e-9);
    EXPECT_NEAR(decDeg * kRadPerDeg, sirius.Dec, 1e-9);
    // The source gives pmRA times cos(Dec), so the stored pmRA is expected to be that value
    // divided by cos(Dec).
    const double masToRad = kRadPerDeg / 3600e3;
    // Tolerances: single precision of the stored values.
    EXPECT_NEAR(-546.0 / std::cos(decDeg * kRadPerDeg) * masToRad, sirius.pmRA,
                1e-6 * 571 * masToRad);
    EXPECT_NEAR(-1223.1 * masToRad, sirius.pmDec, 1e-6 * 1223 * masToRad);
    EXPECT_NEAR(379.2 * masToRad, sirius.Parallax, 1e-6 * 379 * masToRad);
    // Magnitudes are kept in hundredths, so V -1.44 is -144.
    EXPECT_EQ(-144, sirius.Mv);
    EXPECT_EQ(0, sirius.Catalogue);
    EXPECT_EQ(13, sirius.StarNumber);
}

// The whole sample catalogue of tools/make_star_catalog.py.
TEST_F(QVTychoReaderTest, WholeSampleCatalogue)
{
    const std::string path = std::string(QUORVEL_SAMPLE_DIR) + "/Tycho2.dat";
    // The test is skipped when the generated sample is absent.
    if (!std::ifstream(path)) GTEST_SKIP() << "no " << path << " (tools/make_sample.sh makes it)";
    appl.MaxMv = 6.0;
    EXPECT_EQ(0, ReadFile(path, data));
    // 125982 records give one progress mark, one for each full hundred thousand.
    EXPECT_EQ(kStart + "125982 records.\n*\n" + kDone + "125982 records.\n", output);
    // Capacity counts every record, while Count counts only the stars of V 6.0 or brighter.
    EXPECT_EQ(125982u, data.StarData->Capacity);
    // Stars to V 6.0: the naked-eye sky, some 5000 of them.
    EXPECT_LT(4000u, data.StarData->Count);
    EXPECT_GT(6000u, data.StarData->Count);
    for (std::uint32_t k = 0; k < data.StarData->Count; ++k) {
        const QVStar& s = *data.StarData->GetStar(k);
        // Every stored star has RA in [0, 2 pi), an absolute Dec of at most pi/2 and Mv of at most
        // 600, which is the limit of 6.0 in hundredths.
        ASSERT_TRUE(s.RA >= 0 && s.RA < 2 * 3.141592653589793 &&
                    std::fabs(s.Dec) <= 1.5707963267948966 && s.Mv <= 600)
            << "star " << k;
    }
}

TEST_F(QVTychoReaderTest, ConversionsAndMagnitudeFilter)
{
    // A limit of 12.5 lets Mv values up to 1250 pass.
    appl.MaxMv = 12.5;
    const float pmRa = 0.25f, pmDec = -3.6f;
    // The first record has RA 0, Dec 450000000 in units of 1e-7 degree (45 degrees), parallax
    // 10000 in units of 1e-4 arcsecond (one arcsecond), and proper motions as floats in arcseconds
    // per year.
    EXPECT_EQ(0, Read(Record(0, 450000000, 900, 7, pmRa, pmDec, 10000) +
                      Record(-1800000000, -123456789, 1250, 8) + Record(1000, 0, 1300, 9)));
    EXPECT_EQ(kStart + "3 records.\n\n" + kDone + "3 records.\n", output);
    ASSERT_EQ(2u, data.StarData->Count);  // 13.00 is fainter than 12.5; 12.50 passes
    const QVStar& first = *data.StarData->GetStar(0);
    EXPECT_EQ(3.141592653589793, first.RA);  // RA field 0 is 180 degrees
    EXPECT_EQ(45.0 * kRadPerDeg, first.Dec);
    // Arcseconds: divided by 3600 in single precision, then to radians.
    EXPECT_EQ(static_cast<float>(static_cast<float>(0.25 / 3600) * kRadPerDeg), first.pmRA);
    EXPECT_EQ(static_cast<float>(static_cast<float>(-3.6f / 3600.0) * kRadPerDeg), first.pmDec);
    EXPECT_EQ(static_cast<float>(static_cast<float>(1.0 / 3600) * kRadPerDeg), first.Parallax);
    EXPECT_EQ(900, first.Mv);
    EXPECT_EQ(2, first.Catalogue);
    EXPECT_EQ(7, first.StarNumber);
    const QVStar& second = *data.StarData->GetStar(1);
    // RA -1800000000, in 1e-7 degree units, is shifted by the same 180 degrees that turns 0 into
    // pi, which gives 0.
    EXPECT_EQ(0.0, second.RA);
    // Dec -123456789 is in units of 1e-7 degree.
    EXPECT_EQ(-123456789 * kRadPerDeg / 10000000, second.Dec);
    EXPECT_EQ(1250, second.Mv);
}

TEST_F(QVTychoReaderTest, FileSizesAndMissingFile)
{
    const std::string two = Record(1, 2, 3) + Record(4, 5, 6);
    // The five trailing bytes are not a whole record: a warning comes before the start line, and
    // the two whole records are still read.
    EXPECT_EQ(0, Read(two + "12345"));
    EXPECT_EQ("WARNING: QVTychoReader Wrong file length\n" + kStart + "2 records.\n\n" + kDone +
                  "2 records.\n",
              output);
    EXPECT_EQ(2u, data.StarData->Count);

    QVData empty;
    // An empty file gives a star table of capacity 0 and no warning.
    EXPECT_EQ(0, ReadFile(dir.Write("empty.dat", ""), empty));
    EXPECT_EQ(kStart + "0 records.\n\n" + kDone + "0 records.\n", output);
    ASSERT_NE(nullptr, empty.StarData);
    EXPECT_EQ(0u, empty.StarData->Capacity);

    QVData shortFile;
    // A file shorter than one record gives the warning and reads 0 records.
    EXPECT_EQ(0, ReadFile(dir.Write("short.dat", "short"), shortFile));
    EXPECT_EQ("WARNING: QVTychoReader Wrong file length\n" + kStart + "0 records.\n\n" + kDone +
                  "0 records.\n",
              output);

    QVData missing;
    // Returns 1 and leaves StarData null, unlike an empty file.
    EXPECT_EQ(1, ReadFile(dir.File("missing.dat"), missing));
    EXPECT_EQ("ERROR: QVTychoReader Can't open star catalog file.\n " +
                  dir.File("missing.dat") + ": No such file or directory\n",
              output);
    EXPECT_EQ(nullptr, missing.StarData);
}

TEST_F(QVTychoReaderTest, ReadErrorIsNoEndOfFile)
{
    // A failed read returns 19 after the record count is printed, and the message names the file.
    EXPECT_EQ(19, ReadFile(kUnreadableFile, data));
    EXPECT_EQ(kStart + "0 records.\nERROR: QVTychoReader Read error: File " + kUnreadableFile +
                  "\n\n" + kDone + "0 records.\n",
              output);
}

TEST_F(QVTychoReaderTest, ProgressMarkEveryHundredThousandRecords)
{
    std::string content;
    const std::string record = Record(1, 2, 3);
    content.reserve(record.size() * 250000);
    for (int k = 0; k < 250000; ++k) content += record;
    appl.MaxMv = -1.0;  // nothing stored: only the marks matter here
    EXPECT_EQ(0, Read(content));
    // 250000 records give two marks.
    EXPECT_EQ(kStart + "250000 records.\n**\n" + kDone + "250000 records.\n", output);
    EXPECT_EQ(0u, data.StarData->Count);
}

TEST_F(QVTychoReaderTest, OneStarMode)
{
    // A nonzero IfOneStar switches to one-star mode and becomes the star number; the missing
    // catalogue path then causes no error.
    appl.IfOneStar = 4242;
    appl.RA_Hour = 6;
    appl.RA_Min = 0;
    appl.RA_Sec = 5.5;
    appl.Dec_Deg = 0;
    // The negative minutes carry the sign, so 0 degrees -30 minutes is -0.5 degrees.
    appl.Dec_Min = -30;
    appl.Dec_Sec = 0.0;
    appl.pmRA = 0.5;
    appl.pmDec = -0.25;
    appl.OneStarCatalog = 258;  // low 8 bits: 2
    appl.OneStarMv = 9.87;
    appl.OneStarParallax = 0.1;
    appl.MaxMv = 1.0;  // not applied
    EXPECT_EQ(0, ReadFile(dir.File("missing.dat"), data));
    // The single console line echoes the inputs, the seconds with three decimals and the motions
    // with ten.
    EXPECT_EQ("RA = 6 0 5.500 pmRA = 0.5000000000 Dec = 0 -30 0.000 pmDec = -0.2500000000\n",
              output);
    ASSERT_EQ(1u, data.StarData->Count);
    const QVStar& star = *data.StarData->GetStar(0);
    // 6 hours is pi/2, and 5.5 seconds times 0.2617993877991494, the radians per hour, divided by
    // 3600 adds the rest.
    EXPECT_DOUBLE_EQ(3.141592653589793 / 2 + 5.5 / 3600 * 0.2617993877991494, star.RA);
    EXPECT_DOUBLE_EQ(-0.5 * kRadPerDeg, star.Dec);
    // pmRA, pmDec and OneStarParallax are in arcseconds and are turned into radians.
    EXPECT_FLOAT_EQ(static_cast<float>(0.5 / 3600 * kRadPerDeg), star.pmRA);
    EXPECT_FLOAT_EQ(static_cast<float>(-0.25 / 3600 * kRadPerDeg), star.pmDec);
    EXPECT_FLOAT_EQ(static_cast<float>(0.1 / 3600 * kRadPerDeg), star.Parallax);
    EXPECT_EQ(986, star.Mv);  // 986.99... truncated
    EXPECT_EQ(2, star.Catalogue);
    EXPECT_EQ(4242, star.StarNumber);
    // The stream keeps fixed notation with 10 decimals.
    EXPECT_EQ(10, std::cout.precision());
    EXPECT_TRUE(std::cout.flags() & std::ios_base::fixed);

    // A table that is already full takes no star.
    QVData full;
    full.GetStarData(0);
    // Returns 6 and prints only the warning, without the RA and Dec echo.
    EXPECT_EQ(6, ReadFile(dir.File("missing.dat"), full));
    EXPECT_EQ("WARNING: QVTychoReader Too many stars\n", output);

    // 9.5 times 100 is exact, so the truncation gives 950.
    appl.OneStarMv = 9.5;
    QVData other;
    ReadFile(dir.File("missing.dat"), other);
    EXPECT_EQ(950, other.StarData->GetStar(0)->Mv);
}

}  // namespace
