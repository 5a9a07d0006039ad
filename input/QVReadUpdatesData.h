#ifndef QVREADUPDATESDATA_H
#define QVREADUPDATESDATA_H

#include <array>
#include <cstdint>
#include <string>

#include "KTZIStrFile.h"
#include "QVData.h"
#include "QVModuleUpdatesDataReader.h"

namespace ktz {
namespace ktzquorvel {

// Reader of the orbit-updates file into the update collection. Lines that are
// empty or begin with "#" are skipped; every other line holds 11 fields
// separated by white space: asteroid number, epoch (MJD), M, W, O, I
// (degrees), E, A (AU), the major and minor sizes of the uncertainty ellipse
// (arcseconds) and its position angle, stored as read.
class QVReadUpdatesData {
public:
    static const std::size_t kFieldCount = 11;
    using Fields = std::array<std::string, kFieldCount>;

    // The file stays closed until Read.
    QVReadUpdatesData(QVUpdatesDataReaderSubModule* parent, const std::string& path);
    virtual ~QVReadUpdatesData();

    QVReadUpdatesData(const QVReadUpdatesData&) = delete;
    QVReadUpdatesData& operator=(const QVReadUpdatesData&) = delete;

    // Reads the whole file into data's update collection (created empty when
    // missing). 0 success; 1 the file cannot be opened; 2 a bad update line
    // or a failed read of the file, reading stopped there (the updates before
    // it are kept).
    int Read(QVData* data);

    // Turns one update line into an update: 0 added; 3 not exactly 11 fields;
    // 8-18 the field of that code (8 the first) is not a number.
    int ParseUpdate(QVUpdateData* updates, const std::string& line, std::uint32_t lineNumber);

    // True when the line holds exactly 11 white-space-separated tokens, which
    // are stored in order.
    static bool SplitUpdateLine(const std::string& line, Fields& fields);

private:
    QVModuleUpdatesDataReader* pModule;
    ktzlib::KTZIStrFile* pFile;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
