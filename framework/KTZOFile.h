#ifndef KTZOFILE_H
#define KTZOFILE_H

#include "KTZFile.h"

namespace ktz {
namespace ktzlib {

// A file opened for writing; positions are write positions.
class KTZOFile : public KTZFile {
public:
    KTZOFile(const std::string& path, int mode);

    std::streampos Tell() override;
    bool Seek(std::int64_t offset, std::ios_base::seekdir origin) override;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
