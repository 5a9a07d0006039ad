// Line-by-line reader of text files with fields at fixed columns.
#ifndef KTZISTRASTROIO_H
#define KTZISTRASTROIO_H

#include <cstdint>
#include <string>

#include "KTZFieldParser.h"
#include "KTZIStrFile.h"

namespace ktz {
namespace ktzastroio {

// Reads a text file line by line and extracts typed fields from the current
// line by 0-based column and width. The file operations stay with the
// subclasses (protected base).
//
// Result codes of the field readers:
//   0  success, the output holds the field's value
//   1  no valid current line (none read yet, or the last ReadLine failed);
//      output untouched
//   2  the line is shorter than column + width; output untouched
//   3  the field is not a number of the type (number readers only); the
//      output holds what the extraction left there
class KTZIStrAstroIO : protected ktzlib::KTZIStrFile {
public:
    static const int kFieldOk = 0;
    static const int kNoLine = 1;
    static const int kBeyondLine = 2;
    static const int kNotANumber = 3;

    // The file stays closed; no current line.
    explicit KTZIStrAstroIO(const std::string& path);
    ~KTZIStrAstroIO() override;

    // Reads the next line into the current line: 1 when a line was read, 0 at
    // the end of the file, when the read failed (ReadFailed tells which) or
    // when the file is not open (no valid line then).
    int ReadLine();

    int ReadInt(int* value, std::uint32_t column, std::uint32_t width);
    int ReadShort(std::int16_t* value, std::uint32_t column, std::uint32_t width);
    int ReadFloat(float* value, std::uint32_t column, std::uint32_t width);
    int ReadDouble(double* value, std::uint32_t column, std::uint32_t width);
    // The field's characters as they stand, blanks included; codes 0-2.
    int ReadString(std::string* value, std::uint32_t column, std::uint32_t width);
    // The character at the column; codes 0-2.
    int ReadChar(char* value, std::uint32_t column);

    // A signed sexagesimal number "[+-]u [m [s]]" (words separated by blanks)
    // from the field: value in the field's units, precision the place value of
    // the last digit of its decimal word in the same units. Returns 0, 1 or 2
    // as ReadString; 3 a blank field; 4 not one to three words; 5 the decimal
    // word, 6 the minutes, 7 the units not readable. The value (partial on a
    // failure after the sign) carries the sign.
    int ParseSexagesimal(double* value, double* precision, std::uint32_t column,
                         std::uint32_t width);

private:
    // Codes 1 or 2 for a field that is not available, else 0.
    int CheckField(std::uint32_t column, std::uint32_t width) const;

    template <typename T>
    int ReadNumber(T* value, std::uint32_t column, std::uint32_t width);

    std::string currentLine;
    bool valid = false;
    KTZFieldParser parser;
};

}  // namespace ktzastroio
}  // namespace ktz

#endif
