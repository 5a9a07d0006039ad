#ifndef QVWRITEEVENTDATA_H
#define QVWRITEEVENTDATA_H

#include <cstdint>
#include <string>

#include "QVAbsEventDataIO.h"

namespace ktz {
namespace ktzlib {
class KTZOBinFile;
class KTZSubModule;
}  // namespace ktzlib

namespace ktzquorvel {

class QVData;
class QVEvent;
class QVModuleEventDataWriter;

// Writes the events of a run that overlap the configured date window to an
// events file (layout in QVReadEventData.h).
class QVWriteEventData : public QVAbsEventDataIO {
public:
    // parent: the application's QVEventDataWriterSubModule. Opens nothing.
    QVWriteEventData(ktzlib::KTZSubModule* parent, const std::string& path);
    ~QVWriteEventData() override;

    QVWriteEventData(const QVWriteEventData&) = delete;
    QVWriteEventData& operator=(const QVWriteEventData&) = delete;

    // 0, or 8 after its Error line when the path is an input of the run; the
    // run asks this before its search, so as not to find it only at the end.
    int CheckPath();
    // Writes the event array of data (after QVEventData::MakeArray).
    // Returns 0, 1 the file cannot be created, 2 the header cannot be
    // written, 3 a record or the close cannot be written, 8 the path is an
    // input of the run, 9 an output the run has written is that file (nothing
    // written). On failure an earlier file at the path stays as it was, and no
    // line says the file has been written; a replaced file whose owner, group
    // or mode cannot be kept gets a warning.
    int WriteEvents(QVData* data);

    // Header with N = recordCount; false at the first failed write.
    bool WriteHeader(int recordCount);
    // One record when the event overlaps [windowStart, windowEnd] (written
    // is then incremented); true also when it is skipped; false at the first
    // failed write.
    bool WriteEvent(QVEvent* event, int& written, double windowStart, double windowEnd);

private:
    bool WriteInt(std::uint64_t value, int size);
    bool WriteDouble(double value);
    bool WriteText(const std::string& text);

    QVModuleEventDataWriter* pModule;
    ktzlib::KTZOBinFile* pFile;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
