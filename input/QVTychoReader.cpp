#include "QVTychoReader.h"

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <limits>

#include "KTZAngle.h"
#include "KTZMathConst.h"
#include "QVLineFields.h"

namespace ktz {
namespace ktzquorvel {

namespace {
using ktzmathlib::DegreesFromDms;
using ktzmathlib::kRadPerDeg;

// π/12, the radians in one hour of right ascension (15 degrees).
const double kRadPerHour = 0.2617993877991494;
// Catalogue angles are in units of 1e-7 degree; right ascension is offset
// by -180 degrees.
const double kCatalogueUnitsPerDeg = 10000000.0;
const double kRAOffsetDeg = 180.0;
// Parallax in units of 0.0001 arcsecond.
const double kParallaxUnitsPerArcsec = 10000.0;
// Magnitudes are kept in hundredths, so a stored 650 stands for 6.50.
const double kMagnitudeUnits = 100.0;
const std::uint64_t kRecordsPerMark = 100000;

// Arcseconds (per year) to radians (per year), rounded to single precision
// after the division by 3600 as the catalogue stores it.
float RadiansFromArcsec(double arcsec)
{
    // The float cast rounds the degrees before they are turned into radians, and the result is
    // rounded to float again.
    const float deg = static_cast<float>(DegreesFromDms(0, 0, arcsec));
    return static_cast<float>(deg * kRadPerDeg);
}

// Hundredths of a magnitude, truncated toward zero; a configured value beyond
// the 16-bit range is held at its end rather than wrapped.
std::int16_t MagnitudeUnits(double magnitude)
{
    using Limits = std::numeric_limits<std::int16_t>;
    // Truncation, not rounding: 6.579 gives 657.9 and then 657.
    const double units = std::trunc(magnitude * kMagnitudeUnits);
    // Written as a negated comparison so that a NaN magnitude also yields the minimum rather than
    // an undefined cast.
    if (!(units > Limits::min())) return Limits::min();
    if (units > Limits::max()) return Limits::max();
    return static_cast<std::int16_t>(units);
}
}  // namespace

QVTychoReader::QVTychoReader(QVTychoReadSubModule* parent, const std::string& path)
    : TychoReader(path), pModule(new QVModuleTychoReader(parent))
{
}

QVTychoReader::~QVTychoReader()
{
    delete pModule;
}

int QVTychoReader::Read(QVData* data)
{
    // Any nonzero IfOneStar selects the single configured star, and that same value becomes the
    // star's number in AddStar.
    return pModule->GetIfOneStar() != 0 ? ReadOneStar(data) : ReadCatalogue(data);
}

int QVTychoReader::ReadOneStar(QVData* data)
{
    using M = QVModuleTychoReader;
    QVStarData* stars = data->GetStarData(1);
    const int raHour = pModule->GetRA_Hour(), raMin = pModule->GetRA_Min();
    const int decDeg = pModule->GetDec_Deg(), decMin = pModule->GetDec_Min();
    const double raSec = pModule->GetRA_Sec(), decSec = pModule->GetDec_Sec();
    const double pmRaArcsec = pModule->GetpmRA(), pmDecArcsec = pModule->GetpmDec();

    // DegreesFromDms is applied to the hour parts too, so raHours stays in hours and is turned
    // into radians with kRadPerHour, not kRadPerDeg.
    const double raHours = DegreesFromDms(raHour, raMin, raSec);
    const double decDegrees = DegreesFromDms(decDeg, decMin, decSec);
    const double pmRaDeg = DegreesFromDms(0, 0, pmRaArcsec);
    const double pmDecDeg = DegreesFromDms(0, 0, pmDecArcsec);
    const double parallaxDeg = DegreesFromDms(0, 0, pModule->GetOneStarParallax());
    // The position stays double while proper motions and parallax are narrowed to float; the
    // magnitude goes through MagnitudeUnits. A null result means the table had no room left.
    const QVStar* star = stars->AddStar(
        static_cast<std::uint8_t>(pModule->GetOneStarCatalog()), pModule->GetIfOneStar(),
        MagnitudeUnits(pModule->GetOneStarMv()), raHours * kRadPerHour,
        static_cast<float>(pmRaDeg * kRadPerDeg), decDegrees * kRadPerDeg,
        static_cast<float>(pmDecDeg * kRadPerDeg), static_cast<float>(parallaxDeg * kRadPerDeg));
    if (star == nullptr) {
        pModule->Warning(M::kTooManyStars, "", nullptr);
        return M::kTooManyStars;
    }
    // Echoes the configured values as given, before any conversion.
    std::cout << std::fixed << "RA = " << raHour << " " << raMin << " " << std::setprecision(3)
              << std::setw(5) << raSec << " pmRA = " << std::setprecision(10) << std::setw(12)
              << pmRaArcsec << " Dec = " << decDeg << " " << decMin << " " << std::setprecision(3)
              << std::setw(5) << decSec << " pmDec = " << std::setprecision(10) << std::setw(12)
              << pmDecArcsec << "\n"
              << std::flush;
    return 0;
}

int QVTychoReader::ReadCatalogue(QVData* data)
{
    using M = QVModuleTychoReader;
    // The table is sized from the file's length.
    if (!OpenRegularFile()) {
        pModule->Error(M::kCantOpen, FailureText() + "\n", nullptr);
        return M::kCantOpen;
    }
    std::uint64_t records = 0;
    // A nonzero result only warns; reading still goes on with the count obtained.
    if (RecordCount(&records) != 0) pModule->Warning(M::kWrongFileLength, "", nullptr);
    const std::uint64_t maxCapacity = std::numeric_limits<std::uint32_t>::max();
    // Clamped to the 32-bit range that GetStarData takes, so a huge record count does not wrap
    // when cast.
    const std::uint64_t capacity = records < maxCapacity ? records : maxCapacity;
    QVStarData* stars = data->GetStarData(static_cast<std::uint32_t>(capacity));
    pModule->Info(M::kStart, std::to_string(records) + " records.\n", nullptr);

    std::uint64_t recordsRead = 0;
    int lineNumber = 2;  // the first record is reported as line 2
    while (ReadRecord()) {
        ++recordsRead;
        // A field that cannot be read keeps the value 0.
        std::int32_t ra = 0, dec = 0, number = 0;
        float pmRa = 0, pmDec = 0;
        std::int16_t parallax = 0, mv = 0, mp = 0;
        char catalogue = 0;
        // Every getter runs for each record, so one bad field never stops the others. Each failure
        // warns with kFirstField plus its place in this list, from right ascension first to star
        // number last.
        const int results[] = {GetRA(&ra),       GetPmRA(&pmRa),     GetDec(&dec),
                               GetPmDec(&pmDec), GetParallax(&parallax), GetMv(&mv),
                               GetMp(&mp),       GetCatalogue(&catalogue), GetStarNumber(&number)};
        for (std::size_t k = 0; k < sizeof results / sizeof results[0]; ++k) {
            if (results[k] != 0) {
                pModule->Warning(M::kFirstField + static_cast<int>(k), LineNumberText(lineNumber),
                                 nullptr);
            }
        }
        // Tested after the increment, so the first mark follows record 100000.
        if (recordsRead % kRecordsPerMark == 0) pModule->Message(M::kProgress, "", nullptr);

        // Without right ascension or declination there is no position, so the record is dropped.
        // Otherwise only stars with mv/100 at most MaxMv are kept: mv 650 passes MaxMv 6.5, but
        // 651 does not.
        if (results[0] != 0 || results[2] != 0) {
            pModule->Warning(M::kNotEnoughData, "", nullptr);
        } else if (mv / kMagnitudeUnits <= pModule->GetMaxMv()) {
            // A catalogue value of -1800000000 gives -180 + 180 = 0 degrees.
            const double raRad = (ra / kCatalogueUnitsPerDeg + kRAOffsetDeg) * kRadPerDeg;
            // A value of 450000000 gives 45 degrees, about 0.7854 rad.
            const double decRad = dec * kRadPerDeg / kCatalogueUnitsPerDeg;
            // Parallax 1234 becomes 0.1234 arcsec before conversion. A full table only warns, and
            // reading continues with the next record.
            if (stars->AddStar(static_cast<std::uint8_t>(catalogue), number, mv, raRad,
                               RadiansFromArcsec(pmRa), decRad, RadiansFromArcsec(pmDec),
                               RadiansFromArcsec(parallax / kParallaxUnitsPerArcsec)) == nullptr) {
                pModule->Warning(M::kTooManyStars, "", nullptr);
            }
        }
        ++lineNumber;
    }
    // A failed read of the file is no early end of it.
    const int result = ReadFailed() ? M::kReadError : 0;
    // A read failure takes precedence; a record count that differs from the expected one is only
    // warned about when the read succeeded.
    if (result != 0) {
        pModule->Error(result, "File " + GetName() + "\n", nullptr);
    } else if (recordsRead != records) {
        pModule->Warning(M::kWrongStarsNumber, "", nullptr);
    }
    // Closed before the final messages, on success and failure alike.
    Close();
    pModule->Message(M::kEndOfMarks, "", nullptr);
    pModule->Info(M::kDone, std::to_string(recordsRead) + " records.\n", nullptr);
    return result;
}

}  // namespace ktzquorvel
}  // namespace ktz
