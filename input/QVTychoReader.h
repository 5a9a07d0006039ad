#ifndef QVTYCHOREADER_H
#define QVTYCHOREADER_H

#include <string>

#include "QVData.h"
#include "QVModuleTychoReader.h"
#include "TychoReader.h"

namespace ktz {
namespace ktzquorvel {

// Fills the star table from the binary star catalogue (stars not fainter than
// MaxMv), or, when IfOneStar is not 0, with the one star of the configuration.
// Positions become radians, proper motions radians per year (the yearly change
// of the right ascension itself), parallax radians.
class QVTychoReader : private ktzastroio::TychoReader {
public:
    // The file stays closed until Read.
    QVTychoReader(QVTychoReadSubModule* parent, const std::string& path);
    ~QVTychoReader() override;

    QVTychoReader(const QVTychoReader&) = delete;
    QVTychoReader& operator=(const QVTychoReader&) = delete;

    // 0 success (warnings included); 1 the file cannot be opened (or is no
    // regular file); 6 the one-star table is full; 19 a read of the file
    // failed (the stars before it are kept).
    int Read(QVData* data);

private:
    int ReadOneStar(QVData* data);
    int ReadCatalogue(QVData* data);

    QVModuleTychoReader* pModule;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
