#ifndef KTZOSTRFILE_H
#define KTZOSTRFILE_H

#include "KTZOFile.h"

namespace ktz {
namespace ktzlib {

// Text output file: created or truncated (open mode out), or appended to
// (out, append) with the second constructor.
class KTZOStrFile : public KTZOFile {
public:
    explicit KTZOStrFile(const std::string& path);
    KTZOStrFile(const std::string& path, bool append);

    // Writes the text unchanged (no newline added); false when not open or
    // the stream failed.
    bool Write(const std::string& text);
};

}  // namespace ktzlib
}  // namespace ktz

#endif
