#include "KTZIStrFile.h"

namespace ktz {
namespace ktzlib {

KTZIStrFile::KTZIStrFile(const std::string& path) : KTZIFile(path, std::ios_base::in) {}

bool KTZIStrFile::ReadLine(std::string& line) {
    lineTooLong = false;
    if (!IsOpen()) {
        return false;
    }
    buffer.resize(kMaxLineBytes + 1);
    // Stores at most kMaxLineBytes; a line that goes on sets the failure
    // flag alone, while the end of the file sets the end flag.
    stream.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (stream.fail() && !stream.eof() && !stream.bad()) {
        lineTooLong = true;
        stream.setstate(std::ios_base::badbit);
        return false;
    }
    // The count includes the "\n" when one ended the line.
    const std::streamsize count = stream.gcount() - (stream.eof() ? 0 : 1);
    line.assign(buffer.data(), count > 0 ? static_cast<std::size_t>(count) : 0);
    return StreamOk();
}

std::string KTZIStrFile::LongLineReason(std::int64_t lineNumber) {
    return "line " + std::to_string(lineNumber) + " is longer than " +
           std::to_string(kMaxLineBytes) + " bytes";
}

std::string KTZIStrFile::LongLineText(std::int64_t lineNumber) const {
    return GetName() + ": " + LongLineReason(lineNumber);
}

}  // namespace ktzlib
}  // namespace ktz
