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

    // True once a read has failed in the system (an I/O error, or no memory
    // for a line) or a text line was refused as too long, which a read's
    // false alone does not tell from the end of the file.
    bool ReadFailed() const;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
