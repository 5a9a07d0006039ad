#include "KTZIStrFile.h"

#include <string>

namespace ktz {
namespace ktzlib {

KTZIStrFile::KTZIStrFile(const std::string& path) : KTZIFile(path, std::ios_base::in) {}

bool KTZIStrFile::ReadLine(std::string& line) {
    if (!IsOpen()) {
        return false;
    }
    std::getline(stream, line);
    return StreamOk();
}

}  // namespace ktzlib
}  // namespace ktz
