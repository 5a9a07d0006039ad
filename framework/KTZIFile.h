#ifndef KTZIFILE_H
#define KTZIFILE_H

#include "KTZFile.h"

namespace ktz {
namespace ktzlib {

// A file opened for reading; positions are read positions.
class KTZIFile : public KTZFile {
public:
    KTZIFile(const std::string& path, int mode);

    std::streampos Tell() override;
    bool Seek(std::int64_t offset, std::ios_base::seekdir origin) override;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
