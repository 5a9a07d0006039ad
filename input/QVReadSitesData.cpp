/*
 * Reads the sites file line by line into QVData's position table. Read skips empty lines and lines
 * that start with '#', passes every other line to ParseSite, and stops at the first line that
 * fails. ParseSite splits the line into whitespace fields, keeps the first two as text, and parses
 * fields 3 to 14. It then adds the site unless its name is already in siteNames. siteNames lives
 * as long as the object, so a name met in an earlier Read is also skipped later. Angles may be
 * decimal degrees or degrees, minutes and seconds with markers.
 */
#include "QVReadSitesData.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>

#include "KTZAngle.h"
#include "KTZFieldParser.h"
#include "QVLineFields.h"

namespace ktz {
namespace ktzquorvel {

namespace {
// For 12o30'15" the markers are blanked to give "12 30 15 ", which reads as 12 degrees, 30 minutes
// and 15 seconds.
const char kDegreeMark = 'o';
const char kMinuteMark = '\'';
const char kSecondMark = '"';
}  // namespace

QVReadSitesData::QVReadSitesData(QVSitesDataReaderSubModule* parent, const std::string& path)
    : pModule(new QVModuleSitesDataReader(parent)), pFile(new ktzlib::KTZIStrFile(path))
{
}

QVReadSitesData::~QVReadSitesData()
{
    delete pModule;
    delete pFile;
}

int QVReadSitesData::Read(QVData* data)
{
    using M = QVModuleSitesDataReader;
    QVPosData* sites = data->GetPosData();
    // If the file fails to open, Read returns 1 before the start message is logged.
    if (!pFile->Open()) {
        pModule->Error(M::kCantOpen, pFile->FailureText() + "\n", nullptr);
        return M::kCantOpen;
    }
    pModule->Info(M::kStart, "", nullptr);

    int lineNumber = 0;
    // The sites added by this Read are counted as the growth of siteNames, so skipped duplicates
    // are not counted.
    const std::size_t namesBefore = siteNames.size();
    int result = 0;
    std::string line;
    while (pFile->ReadLine(line)) {
        ++lineNumber;
        // Only a truly empty line is skipped. A line of blanks reaches ParseSite and fails its
        // split.
        if (line.empty() || line[0] == '#') continue;
        if (ParseSite(sites, line, lineNumber) != 0) {
            // ParseSite has already logged its own error. Read then ends with code 2 whatever code
            // the line gave.
            result = M::kReadError;
            break;
        }
    }
    // A failed read of the file is no end of it.
    if (result != 0 || pFile->ReadFailed()) {
        // The line number given is the one after the last line read. Its text is empty unless that
        // line was refused as too long.
        pModule->Error(M::kReadError, ReadErrorText(*pFile, lineNumber + 1), nullptr);
        result = M::kReadError;
    }
    pModule->Message(M::kEndOfMarks, "", nullptr);
    pModule->Info(M::kDone, std::to_string(siteNames.size() - namesBefore) + " sites.\n",
                  nullptr);
    pFile->Close();
    return result;
}

int QVReadSitesData::ParseSite(QVPosData* sites, const std::string& line, int lineNumber)
{
    using M = QVModuleSitesDataReader;
    // The same line text is attached to each message this line raises.
    const std::string extra = LineNumberText(lineNumber);
    Fields f;
    if (!SplitSiteLine(line, f)) {
        pModule->Error(M::kCantReadSite, extra, nullptr);
        return M::kCantReadSite;
    }

    // Fields 3-14 in file order; the code of field n is n + 5.
    ktzastroio::KTZFieldParser parser;
    std::uint32_t outputFileTypes = 0, sortType = 0;
    float longitude = 0, latitude = 0, maxStarMagnitude = 0;
    double maxDistance = 0, minDuration = 0, maxSunElevation = 0, minDrop = 0;
    double minProbability = 0, minCenterProbability = 0, minStarElevation = 0;
    // All twelve fields are parsed before any is checked, so the first failure in file order
    // decides the code. A bad latitude (field 6, k = 3) gives code 11, "Latitude.".
    const bool read[] = {
        parser.Parse(f[2], &outputFileTypes),
        parser.Parse(f[3], &sortType),
        ParseAngle(f[4], &longitude) == kAngleOk,
        ParseAngle(f[5], &latitude) == kAngleOk,
        parser.Parse(f[6], &maxDistance),
        parser.Parse(f[7], &maxStarMagnitude),
        parser.Parse(f[8], &minDuration),
        parser.Parse(f[9], &maxSunElevation),
        parser.Parse(f[10], &minDrop),
        parser.Parse(f[11], &minProbability),
        parser.Parse(f[12], &minCenterProbability),
        parser.Parse(f[13], &minStarElevation),
    };
    for (std::size_t k = 0; k < sizeof read / sizeof read[0]; ++k) {
        if (!read[k]) {
            // k = 0 is field 3, which gives code 8.
            const int code = M::kFirstNumberField + static_cast<int>(k);
            pModule->Error(code, extra, nullptr);
            return code;
        }
    }
    // The name is compared as exact text. A repeat raises a warning and adds nothing, but the
    // result is 0, so reading goes on.
    if (!siteNames.insert(f[0]).second) {
        pModule->Warning(M::kRepeatedName, f[0] + " " + extra, nullptr);
        return 0;
    }
    sites->AddPos(f[0], f[1], outputFileTypes, sortType, longitude, latitude, maxDistance,
                  maxStarMagnitude, minDuration, maxSunElevation, minDrop, minProbability,
                  minCenterProbability, minStarElevation);
    return 0;
}

bool QVReadSitesData::SplitSiteLine(const std::string& line, Fields& fields)
{
    // SplitFields fails on too few or too many fields, which makes the whole line unreadable.
    return SplitFields(line, fields);
}

int QVReadSitesData::ParseAngle(const std::string& field, float* degrees)
{
    const std::size_t d = field.find(kDegreeMark);
    const std::size_t m = field.find(kMinuteMark);
    const std::size_t s = field.find(kSecondMark);
    const std::size_t none = std::string::npos;
    // A field with no marker is read as plain decimal degrees.
    if (d == none && m == none && s == none) {
        ktzastroio::KTZFieldParser parser;
        float value = 0;
        if (!parser.Parse(field, &value)) return kNotANumber;
        *degrees = value;
        return kAngleOk;
    }
    // All three markers must be present, in the order degree, minute, second. Only the first of
    // each is looked for.
    if (d == none || m == none || s == none || !(d < m && m < s)) return kBadMarkers;

    std::string numbers = field;
    numbers[d] = numbers[m] = numbers[s] = ' ';
    std::istringstream in(numbers);
    // The classic locale makes '.' the decimal point whatever the global locale is.
    in.imbue(std::locale::classic());
    int deg = 0, min = 0;
    double sec = 0;
    // Text after the seconds is never read, so 12o30'15"x parses as 12o30'15".
    if (!(in >> deg)) return kBadDegrees;
    if (!(in >> min)) return kBadMinutes;
    if (!(in >> sec)) return kBadSeconds;
    // A float field refuses a value out of its range; the seconds are read as
    // a double, so the sum is held to the same rule (and its conversion kept
    // defined) here.
    const double value = ktzmathlib::DegreesFromDms(deg, min, sec);
    // The negated test also rejects NaN, because every comparison with NaN is false.
    if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return kBadSeconds;
    *degrees = static_cast<float>(value);
    return kAngleOk;
}

}  // namespace ktzquorvel
}  // namespace ktz
