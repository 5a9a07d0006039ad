#ifndef KTZISTRFILE_H
#define KTZISTRFILE_H

#include "KTZIFile.h"

namespace ktz {
namespace ktzlib {

// Text input file (open mode in).
class KTZIStrFile : public KTZIFile {
public:
    explicit KTZIStrFile(const std::string& path);

    // Reads up to the next "\n" into line; the "\n" is consumed, not stored
    // (a carriage return before it stays). False when not open or no line is
    // left; a last line without "\n" still counts.
    bool ReadLine(std::string& line);
};

}  // namespace ktzlib
}  // namespace ktz

#endif
