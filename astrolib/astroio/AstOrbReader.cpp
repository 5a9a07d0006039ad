#include "AstOrbReader.h"

#include <ios>

namespace ktz {
namespace ktzastroio {

namespace {
const AstOrbFieldType kI = AstOrbFieldType::Int;
const AstOrbFieldType kD = AstOrbFieldType::Double;
const AstOrbFieldType kS = AstOrbFieldType::String;
}  // namespace

const AstOrbColumn kAstOrbColumns[kAstOrbFieldCount] = {
    {0, 6, kI},     // asteroid number
    {7, 18, kS},    // name
    {26, 15, kS},   // orbit computer
    {42, 5, kD},    // absolute magnitude H
    {48, 5, kD},    // slope parameter G
    {54, 4, kD},    // B-V colour index
    {59, 5, kD},    // diameter
    {65, 4, kS},    // taxonomic class
    {70, 4, kI},    // code 1
    {74, 4, kI},    // code 2
    {78, 4, kI},    // code 3
    {82, 4, kI},    // code 4
    {86, 4, kI},    // code 5
    {90, 4, kI},    // code 6
    {95, 5, kI},    // orbital arc
    {100, 5, kI},   // number of observations
    {106, 4, kI},   // epoch year
    {110, 2, kI},   // epoch month
    {112, 2, kI},   // epoch day
    {115, 10, kD},  // mean anomaly
    {126, 10, kD},  // argument of perihelion
    {137, 10, kD},  // longitude of the ascending node
    {147, 10, kD},  // inclination
    {158, 10, kD},  // eccentricity
    {169, 12, kD},  // semimajor axis
    {182, 4, kI},   // computation year
    {186, 2, kI},   // computation month
    {188, 2, kI},   // computation day
    {191, 7, kD},   // current ephemeris uncertainty
    {199, 8, kD},   // its rate of change
    {208, 4, kI},   // its year
    {212, 2, kI},   // its month
    {214, 2, kI},   // its day
    {217, 7, kD},   // next peak ephemeris uncertainty
    {225, 4, kI},   // its year
    {229, 2, kI},   // its month
    {231, 2, kI},   // its day
    {234, 7, kD},   // greatest peak ephemeris uncertainty
    {242, 4, kI},   // its year
    {246, 2, kI},   // its month
    {248, 2, kI},   // its day
    {251, 7, kD},   // greatest peak if observed at the next opportunity
    {259, 4, kI},   // its year
    {263, 2, kI},   // its month
    {265, 2, kI},   // its day
};

AstOrbReader::AstOrbReader(const std::string& path) : KTZIStrAstroIO(path) {}

AstOrbReader::~AstOrbReader() = default;

int AstOrbReader::RecordCount(std::int64_t* count)
{
    std::int64_t sizeBytes = 0;
    GetSize(sizeBytes);  // a missing file stays at size 0
    const bool fitsShort = sizeBytes % kShortRecordBytes == 0;
    if (sizeBytes % kLongRecordBytes == 0 && !(fitsShort && sizeBytes > 0 && FirstLineIsShort())) {
        recordLength = kLongRecordBytes;
        *count = sizeBytes / kLongRecordBytes;
        return 0;
    }
    recordLength = kShortRecordBytes;
    *count = sizeBytes / kShortRecordBytes;
    return static_cast<int>(sizeBytes % kShortRecordBytes);
}

bool AstOrbReader::FirstLineIsShort()
{
    // Only the first record's bytes are looked at: the newline ends a 268-byte
    // record at byte 267. The position is put back to the start of the file.
    char head[kLongRecordBytes];
    stream.seekg(0, std::ios_base::beg);
    stream.read(head, kLongRecordBytes);
    const bool isShort = stream.gcount() == kLongRecordBytes && head[kShortRecordBytes - 1] == '\n';
    stream.clear();
    stream.seekg(0, std::ios_base::beg);
    return isShort;
}

bool AstOrbReader::SeekRecord(int n)
{
    if (recordLength == 0) return false;
    return Seek(static_cast<std::int64_t>(n) * recordLength, std::ios_base::beg);
}

int AstOrbReader::ReadColumn(AstOrbField field, int* value)
{
    const AstOrbColumn& c = kAstOrbColumns[field];
    return ReadInt(value, c.column, c.width);
}

int AstOrbReader::ReadColumn(AstOrbField field, double* value)
{
    const AstOrbColumn& c = kAstOrbColumns[field];
    return ReadDouble(value, c.column, c.width);
}

int AstOrbReader::ReadColumn(AstOrbField field, std::string* value)
{
    const AstOrbColumn& c = kAstOrbColumns[field];
    return ReadString(value, c.column, c.width);
}

}  // namespace ktzastroio
}  // namespace ktz
