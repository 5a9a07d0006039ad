#ifndef KTZISTRFILE_H
#define KTZISTRFILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KTZIFile.h"

namespace ktz {
namespace ktzlib {

// Text input file (open mode in).
class KTZIStrFile : public KTZIFile {
public:
    // The longest line ReadLine takes, far above any real line of the
    // program's text files: a stream without newline (a device of zeros)
    // must not fill the memory.
    static const std::size_t kMaxLineBytes = 64 * 1024;

    explicit KTZIStrFile(const std::string& path);

    // Reads up to the next "\n" into line; the "\n" is consumed, not stored
    // (a carriage return before it stays). False when not open or no line is
    // left; a last line without "\n" still counts. A line of more than
    // kMaxLineBytes is refused: false, with LineTooLong and ReadFailed true,
    // and no line is read after it.
    bool ReadLine(std::string& line);

    // Whether the last ReadLine refused a line longer than kMaxLineBytes.
    bool LineTooLong() const { return lineTooLong; }
    // Why the line of that number was refused: "line <n> is longer than
    // <kMaxLineBytes> bytes".
    static std::string LongLineReason(std::int64_t lineNumber);
    // The same after the path, as "<path>: <reason>".
    std::string LongLineText(std::int64_t lineNumber) const;

private:
    // Room for one byte beyond the longest line, which tells a longer one.
    std::vector<char> buffer;
    bool lineTooLong = false;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
