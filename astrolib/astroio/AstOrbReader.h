// Records of the asteroid orbit file: fixed-column text lines of 268 bytes
// (267 characters and "\n") or 269 bytes (one more character, a carriage
// return in files with CR LF line ends, that is never read).
#ifndef ASTORBREADER_H
#define ASTORBREADER_H

#include <cstdint>
#include <string>

#include "KTZIStrAstroIO.h"

namespace ktz {
namespace ktzastroio {

// The columns of an orbit-file line, in line order.
enum AstOrbField {
    kAstOrbAsteroidId, kAstOrbAsteroidName, kAstOrbOrbitComputer, kAstOrbBrightness,
    kAstOrbSlope, kAstOrbColor, kAstOrbDiameter, kAstOrbTaxonomic,
    kAstOrbCode1, kAstOrbCode2, kAstOrbCode3, kAstOrbCode4, kAstOrbCode5, kAstOrbCode6,
    kAstOrbOrbitalArc, kAstOrbObservationsNumber,
    kAstOrbEpochYear, kAstOrbEpochMonth, kAstOrbEpochDay,
    kAstOrbMeanAnomaly, kAstOrbPericenter, kAstOrbNodeLongitude, kAstOrbInclination,
    kAstOrbEccentricity, kAstOrbSemimajorAxis,
    kAstOrbComputationYear, kAstOrbComputationMonth, kAstOrbComputationDay,
    kAstOrbCeu, kAstOrbCeuRate, kAstOrbCeuYear, kAstOrbCeuMonth, kAstOrbCeuDay,
    kAstOrbPeu, kAstOrbPeuYear, kAstOrbPeuMonth, kAstOrbPeuDay,
    kAstOrbGeu, kAstOrbGeuYear, kAstOrbGeuMonth, kAstOrbGeuDay,
    kAstOrbGeu2, kAstOrbGeu2Year, kAstOrbGeu2Month, kAstOrbGeu2Day,
    kAstOrbFieldCount
};

enum class AstOrbFieldType { Int, Double, String };

// One column of the layout: 0-based first character, width, type.
struct AstOrbColumn {
    std::uint32_t column;
    std::uint32_t width;
    AstOrbFieldType type;
};

// The layout, indexed by AstOrbField.
extern const AstOrbColumn kAstOrbColumns[kAstOrbFieldCount];

// Reader of the orbit file's records and columns. Order of use: Open,
// RecordCount, SeekRecord to the first wanted record, then per record ReadLine
// and the accessors, finally Close (all file operations for the subclass).
// Every accessor returns the field reader's code (KTZIStrAstroIO).
class AstOrbReader : protected KTZIStrAstroIO {
public:
    static const int kShortRecordBytes = 268;
    static const int kLongRecordBytes = 269;

    explicit AstOrbReader(const std::string& path);
    ~AstOrbReader() override;

    // Record length and count from the file size (a missing file counts as
    // empty): 269-byte records when the size is a multiple of 269, else
    // 268-byte records, count rounded down. A size that is a multiple of both
    // is decided by the first line: a newline at byte 267 makes 268-byte
    // records. Returns the bytes left over, 0 for a well-formed file.
    int RecordCount(std::int64_t* count);

    // Seeks to record n (0-based) so that the next ReadLine reads it; false
    // before RecordCount has fixed the record length, or when the seek fails.
    bool SeekRecord(int n);

    // The column of the current line as the layout's type (codes 0-3; the
    // string columns 0-2). The type of the output must be the column's.
    int ReadColumn(AstOrbField field, int* value);
    int ReadColumn(AstOrbField field, double* value);
    int ReadColumn(AstOrbField field, std::string* value);

    int GetAsteroidId(int* v) { return ReadColumn(kAstOrbAsteroidId, v); }
    int GetAsteroidName(std::string* v) { return ReadColumn(kAstOrbAsteroidName, v); }
    int GetOrbitComputer(std::string* v) { return ReadColumn(kAstOrbOrbitComputer, v); }
    int GetBrightness(double* v) { return ReadColumn(kAstOrbBrightness, v); }
    int GetSlope(double* v) { return ReadColumn(kAstOrbSlope, v); }
    int GetColor(double* v) { return ReadColumn(kAstOrbColor, v); }
    int GetDiameter(double* v) { return ReadColumn(kAstOrbDiameter, v); }
    int GetTaxonomic(std::string* v) { return ReadColumn(kAstOrbTaxonomic, v); }
    int GetCode1(int* v) { return ReadColumn(kAstOrbCode1, v); }
    int GetCode2(int* v) { return ReadColumn(kAstOrbCode2, v); }
    int GetCode3(int* v) { return ReadColumn(kAstOrbCode3, v); }
    int GetCode4(int* v) { return ReadColumn(kAstOrbCode4, v); }
    int GetCode5(int* v) { return ReadColumn(kAstOrbCode5, v); }
    int GetCode6(int* v) { return ReadColumn(kAstOrbCode6, v); }
    int GetOrbitalArc(int* v) { return ReadColumn(kAstOrbOrbitalArc, v); }
    int GetObservationsNumber(int* v) { return ReadColumn(kAstOrbObservationsNumber, v); }
    int GetEpochYear(int* v) { return ReadColumn(kAstOrbEpochYear, v); }
    int GetEpochMonth(int* v) { return ReadColumn(kAstOrbEpochMonth, v); }
    int GetEpochDay(int* v) { return ReadColumn(kAstOrbEpochDay, v); }
    int GetMeanAnomaly(double* v) { return ReadColumn(kAstOrbMeanAnomaly, v); }
    int GetPericenter(double* v) { return ReadColumn(kAstOrbPericenter, v); }
    int GetNodeLongitude(double* v) { return ReadColumn(kAstOrbNodeLongitude, v); }
    int GetInclination(double* v) { return ReadColumn(kAstOrbInclination, v); }
    int GetEccentricity(double* v) { return ReadColumn(kAstOrbEccentricity, v); }
    int GetSemimajorAxis(double* v) { return ReadColumn(kAstOrbSemimajorAxis, v); }
    int GetComputationYear(int* v) { return ReadColumn(kAstOrbComputationYear, v); }
    int GetComputationMonth(int* v) { return ReadColumn(kAstOrbComputationMonth, v); }
    int GetComputationDay(int* v) { return ReadColumn(kAstOrbComputationDay, v); }
    int GetCeu(double* v) { return ReadColumn(kAstOrbCeu, v); }
    int GetCeuRate(double* v) { return ReadColumn(kAstOrbCeuRate, v); }
    int GetCeuYear(int* v) { return ReadColumn(kAstOrbCeuYear, v); }
    int GetCeuMonth(int* v) { return ReadColumn(kAstOrbCeuMonth, v); }
    int GetCeuDay(int* v) { return ReadColumn(kAstOrbCeuDay, v); }
    int GetPeu(double* v) { return ReadColumn(kAstOrbPeu, v); }
    int GetPeuYear(int* v) { return ReadColumn(kAstOrbPeuYear, v); }
    int GetPeuMonth(int* v) { return ReadColumn(kAstOrbPeuMonth, v); }
    int GetPeuDay(int* v) { return ReadColumn(kAstOrbPeuDay, v); }
    int GetGeu(double* v) { return ReadColumn(kAstOrbGeu, v); }
    int GetGeuYear(int* v) { return ReadColumn(kAstOrbGeuYear, v); }
    int GetGeuMonth(int* v) { return ReadColumn(kAstOrbGeuMonth, v); }
    int GetGeuDay(int* v) { return ReadColumn(kAstOrbGeuDay, v); }
    int GetGeu2(double* v) { return ReadColumn(kAstOrbGeu2, v); }
    int GetGeu2Year(int* v) { return ReadColumn(kAstOrbGeu2Year, v); }
    int GetGeu2Month(int* v) { return ReadColumn(kAstOrbGeu2Month, v); }
    int GetGeu2Day(int* v) { return ReadColumn(kAstOrbGeu2Day, v); }

private:
    // True when the open file's first newline is its byte 267; leaves the
    // read position at the start of the file.
    bool FirstLineIsShort();

    int recordLength = 0;  // bytes; 0 until RecordCount
};

}  // namespace ktzastroio
}  // namespace ktz

#endif
