// The worker class behind each step of the run driver.
//
// INTEGRATION SEAM: a step whose worker is not in the tree yet runs as a
// do-nothing success through QVPendingWorker. When the worker lands, include
// its header and point the alias at it.
#ifndef QVRUNWORKERS_H
#define QVRUNWORKERS_H

#include <string>

#include "KTZSubModule.h"

namespace ktz {
namespace ktzquorvel {

class QVData;

// Stands in for a worker that is not built yet: every operation succeeds.
class QVPendingWorker {
public:
    explicit QVPendingWorker(ktzlib::KTZSubModule*) {}
    QVPendingWorker(ktzlib::KTZSubModule*, const std::string&) {}
    virtual ~QVPendingWorker() = default;

    int Read(QVData*) { return 0; }
    int Calculate(QVData*) { return 0; }
    int ProcessAllPositions(QVData*) { return 0; }
    int WritePositions(QVData*) { return 0; }
    int WriteEvents(QVData*) { return 0; }
};

using EventsReaderWorker = QVPendingWorker;     // QVReadEventData (output/)
using SitesReaderWorker = QVPendingWorker;      // QVReadSitesData (input/)
using UpdatesReaderWorker = QVPendingWorker;    // QVReadUpdatesData (input/)
using AstOrbReaderWorker = QVPendingWorker;     // QVAstOrbReader (input/)
using TychoReaderWorker = QVPendingWorker;      // QVTychoReader (input/)
using CalcWorker = QVPendingWorker;             // QVCalc (search/)
using PositionsWriterWorker = QVPendingWorker;  // QVWritePositionData (output/)
using EventsWriterWorker = QVPendingWorker;     // QVWriteEventData (output/)

}  // namespace ktzquorvel
}  // namespace ktz

#endif
