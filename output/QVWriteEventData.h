#ifndef QVWRITEEVENTDATA_H
#define QVWRITEEVENTDATA_H

#include <cstdint>
#include <memory>
#include <string>

#include "QVAbsEventDataIO.h"

namespace ktz {
namespace ktzlib {
class KTZOBinFile;
class KTZOutputBatch;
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

    // 0, or after its Error line naming the path: 8 the path is an input of
    // the run other than its events file, 11 it is the events file of a
    // trace, which holds no events to write back, 1 the file can never be
    // created (the line gives the system's reason). The run asks this before
    // it reads, so as not to find it only at the end.
    int CheckPath();
    // 0, or 12 after its Error line naming the path when the path is the
    // events file of the run and droppedRecords (not 0) of its records lay
    // outside the window, so that writing it would lose them. The run asks
    // this once it has read the events file, before its search.
    int CheckKeeps(int droppedRecords);
    // Writes the event array of data (after QVEventData::MakeArray).
    // Returns 0, 1 the file cannot be created, 2 the header cannot be
    // written, 3 a record or the close cannot be written, 13 the written
    // file cannot be renamed into place, 14 its directory cannot be flushed
    // (the file is in place), 15 it cannot be flushed to the disk, 8 or 11
    // as CheckPath, 9 an output the run has written is that file (nothing
    // written); every Error line names the file (for 14 and 15 its
    // directory) and the system's reason. On failure but 14 an earlier file
    // at the path stays as it was, and no line says the file has been
    // written; a replaced file whose owner, group or mode cannot be kept
    // gets a warning when it is written.
    int WriteEvents(QVData* data);

    // Header with N = recordCount; false at the first failed write.
    bool WriteHeader(int recordCount);
    // One record when the event overlaps [windowStart, windowEnd] (written
    // is then incremented); true also when it is skipped; false at the first
    // failed write.
    bool WriteEvent(QVEvent* event, int& written, double windowStart, double windowEnd);

private:
    // CheckPath's checks against the run's inputs: 0, 8 or 11.
    int CheckInputs();
    // Error code with the path as its extra text; returns code.
    int Refuse(int code);
    bool WriteInt(std::uint64_t value, int size);
    bool WriteDouble(double value);
    bool WriteText(const std::string& text);

    QVModuleEventDataWriter* pModule;
    ktzlib::KTZOBinFile* pFile;
    // The file's batch of one; it outlives the file, which the destructor
    // deletes.
    std::unique_ptr<ktzlib::KTZOutputBatch> batch;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
