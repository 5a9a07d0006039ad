#ifndef QVASTORBREADER_H
#define QVASTORBREADER_H

#include <cstdint>
#include <string>

#include "AstOrbReader.h"
#include "QVData.h"
#include "QVModuleAstOrbReader.h"

namespace ktz {
namespace ktzquorvel {

// Fills the asteroid table from the orbit file: the one line AsteroidNumber,
// or the lines StartAsteroidNumber to EndAsteroidNumber. Each asteroid takes
// the newest valid orbit update of its number and, where configured, the
// configured orbit; angles are stored in radians, the epoch as an MJD.
class QVAstOrbReader : private ktzastroio::AstOrbReader {
public:
    // parent: the run's QVAstOrbReadSubModule. The file stays closed until Read.
    QVAstOrbReader(ktzlib::KTZSubModule* parent, const std::string& path);
    ~QVAstOrbReader() override;

    QVAstOrbReader(const QVAstOrbReader&) = delete;
    QVAstOrbReader& operator=(const QVAstOrbReader&) = delete;

    // Reads the file into data's asteroid table, taking updates from
    // data->UpdateData (which must exist). 0 success (bad lines are warnings
    // only); 1 the file cannot be opened (or is no regular file); 2
    // positioning at the first wanted line failed; 3 the one wanted line
    // cannot be read, or a read of the file failed.
    int Read(QVData* data);

    // Turns the line just read (record index r, 0-based) into an asteroid: 0
    // added; 1 a required column is missing, line dropped; 2 table full.
    int ReadAsteroid(QVAstOrbData* asteroids, QVUpdateData* updates, int r);

private:
    // The two kinds of Read once the file is open; their result is Read's.
    int ReadOneAsteroid(QVData* data, QVUpdateData* updates, int asteroidNumber);
    int ReadRange(QVData* data, QVUpdateData* updates, std::int64_t records);

    QVModuleAstOrbReader* Module;
    std::int32_t UpdatesNumber;  // asteroids of the last Read whose elements came from an update
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
