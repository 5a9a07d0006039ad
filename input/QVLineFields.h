// Helpers shared by the input readers: the line-number text that completes
// their messages, the text of a read error, and the split of a text line
// into fields.
#ifndef QVLINEFIELDS_H
#define QVLINEFIELDS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "KTZIStrFile.h"

namespace ktz {
namespace ktzquorvel {

// "Line ", the number in decimal and a newline.
inline std::string LineNumberText(std::int64_t lineNumber)
{
    return "Line " + std::to_string(lineNumber) + "\n";
}

// The extra text of a read error of file at line lineNumber: where a line
// was refused as too long, the file, the number and why; else none.
inline std::string ReadErrorText(const ktzlib::KTZIStrFile& file, std::int64_t lineNumber)
{
    return file.LineTooLong() ? file.LongLineText(lineNumber) + "\n" : "";
}

// True when the line holds exactly N fields separated by white space (blank,
// tab, carriage return, vertical tab, form feed), stored in order.
template <std::size_t N>
bool SplitFields(const std::string& line, std::array<std::string, N>& fields)
{
    std::istringstream tokens(line);
    for (std::string& field : fields) {
        if (!(tokens >> field)) return false;
    }
    std::string extra;
    return !(tokens >> extra);
}

}  // namespace ktzquorvel
}  // namespace ktz

#endif
