/*
 * Keeps one line of a text file as the current line and cuts typed fields out of it by 0-based
 * column and width. ReadLine replaces the line and sets valid. Each reader checks through
 * CheckField that a line is held and that the field fits, then either copies the characters or
 * hands them to the KTZFieldParser for conversion. ParseSexagesimal builds on ReadString: it
 * splits the field into blank-separated words and combines them as units, minutes and seconds.
 */
#include "KTZIStrAstroIO.h"

#include <cmath>
#include <sstream>
#include <vector>

namespace ktz {
namespace ktzastroio {

KTZIStrAstroIO::KTZIStrAstroIO(const std::string& path) : ktzlib::KTZIStrFile(path) {}

KTZIStrAstroIO::~KTZIStrAstroIO() = default;

int KTZIStrAstroIO::ReadLine()
{
    // valid is overwritten on every call, so a failed read also voids the previous line.
    valid = ktzlib::KTZIStrFile::ReadLine(currentLine);
    return valid ? 1 : 0;
}

int KTZIStrAstroIO::CheckField(std::uint32_t column, std::uint32_t width) const
{
    if (!valid) return kNoLine;
    // The sum is taken in 32 bits, as the layout's columns are.
    const std::uint32_t end = column + width;
    // end < column catches a wrapped sum. Example: on a 10-character line, column 8 with width 2
    // is accepted; width 3 returns 2.
    if (end > currentLine.size() || end < column) return kBeyondLine;
    return kFieldOk;
}

template <typename T>
int KTZIStrAstroIO::ReadNumber(T* value, std::uint32_t column, std::uint32_t width)
{
    const int check = CheckField(column, width);
    if (check != kFieldOk) return check;
    return parser.Parse(currentLine.data() + column, width, value) ? kFieldOk : kNotANumber;
}

int KTZIStrAstroIO::ReadInt(int* value, std::uint32_t column, std::uint32_t width)
{
    return ReadNumber(value, column, width);
}

int KTZIStrAstroIO::ReadShort(std::int16_t* value, std::uint32_t column, std::uint32_t width)
{
    return ReadNumber(value, column, width);
}

int KTZIStrAstroIO::ReadFloat(float* value, std::uint32_t column, std::uint32_t width)
{
    return ReadNumber(value, column, width);
}

int KTZIStrAstroIO::ReadDouble(double* value, std::uint32_t column, std::uint32_t width)
{
    return ReadNumber(value, column, width);
}

int KTZIStrAstroIO::ReadString(std::string* value, std::uint32_t column, std::uint32_t width)
{
    const int check = CheckField(column, width);
    if (check != kFieldOk) return check;
    // Exactly width characters are copied, since CheckField has ensured they exist.
    value->assign(currentLine, column, width);
    return kFieldOk;
}

int KTZIStrAstroIO::ReadChar(char* value, std::uint32_t column)
{
    const int check = CheckField(column, 1);
    if (check != kFieldOk) return check;
    *value = currentLine[column];
    return kFieldOk;
}

int KTZIStrAstroIO::ParseSexagesimal(double* value, double* precision, std::uint32_t column,
                                     std::uint32_t width)
{
    // Result codes beyond those of ReadString.
    enum { kBlank = 3, kWordCount = 4, kBadDecimal = 5, kBadMinutes = 6, kBadUnits = 7 };

    *value = 0.0;
    *precision = 1.0;
    std::string field;
    // value and precision were already reset, so codes 1 and 2 leave 0 and 1 in them.
    const int check = ReadString(&field, column, width);
    if (check != kFieldOk) return check;

    std::size_t start = field.find_first_not_of(' ');
    if (start == std::string::npos) return kBlank;
    double sign = 1.0;
    // Only one sign, at the first non-blank character, is taken; blanks may follow it because the
    // split skips them. A lone sign leaves no words and gives code 4.
    if (field[start] == '+' || field[start] == '-') {
        if (field[start] == '-') sign = -1.0;
        ++start;
    }

    std::vector<std::string> words;
    std::istringstream split(field.substr(start));
    for (std::string word; split >> word;) words.push_back(word);

    int result = kFieldOk;
    std::size_t decimalWord = 0;
    double divisor = 1.0;  // of the decimal word: 1, 60 or 3600
    // With two or three words, the first must be an integer and the last is the decimal word,
    // scaled by 1/60 or 1/3600; a single word is itself the decimal value. Example: "-12 30 15.5"
    // gives 12 + 0.5 + 15.5/3600 = 12.5043056 and precision 0.1/3600, then -12.5043056.
    if (words.size() == 3 || words.size() == 2) {
        const bool threeWords = words.size() == 3;
        int units = 0;
        if (!parser.Parse(words[0], &units)) {
            result = threeWords ? kBadUnits : kBadMinutes;
        } else {
            *value = units;
            if (threeWords) {
                int minutes = 0;
                if (!parser.Parse(words[1], &minutes)) result = kBadMinutes;
                else *value += minutes / 60.0;
            }
        }
        decimalWord = words.size() - 1;
        divisor = threeWords ? 3600.0 : 60.0;
    } else if (words.size() != 1) {
        result = kWordCount;
    }
    if (result == kFieldOk) {
        double decimal = 0.0;
        if (!parser.Parse(words[decimalWord], &decimal)) {
            result = kBadDecimal;
        } else {
            *value += decimal / divisor;
            const std::string& word = words[decimalWord];
            // The decimals are the digits after the last point: "15.5" gives 1 and place 0.1; a
            // word without a point gives place 1.
            const std::size_t point = word.rfind('.');
            const double decimals =
                point == std::string::npos ? 0.0 : static_cast<double>(word.size() - point - 1);
            const double place = std::pow(10.0, -decimals);
            *precision = place / divisor;
        }
    }
    *value *= sign;
    // Every path past the blank test reaches here with the sign applied, partial values included.
    return result;
}

}  // namespace ktzastroio
}  // namespace ktz
