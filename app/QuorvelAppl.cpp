/*
 * Runs one whole program run as a fixed chain of steps: initialise the root module, read events,
 * sites and updates into one QVData, then either the search (orbits, stars, QVCalc::Calculate) or
 * the per-site positions, and finally write the events. Each step returns 0 on success, and Run
 * turns the first nonzero result into its own Result code and stops there. Every worker is built
 * on the heap from a sub-module and a path held by pQVModuleAppl, and is released when its step
 * ends. The two events checks must wrap the events read: the path check comes before any reader,
 * the dropped-records check right after ReadEvents.
 */
#include "QuorvelAppl.h"

#include <memory>

#include "QVAstOrbReadSubModule.h"
#include "QVAstOrbReader.h"
#include "QVCalc.h"
#include "QVCalcSubModule.h"
#include "QVData.h"
#include "QVEventDataReaderSubModule.h"
#include "QVEventDataWriterSubModule.h"
#include "QVEventPosWriterSubModule.h"
#include "QVModuleAppl.h"
#include "QVReadEventData.h"
#include "QVReadSitesData.h"
#include "QVReadUpdatesData.h"
#include "QVSitesDataReaderSubModule.h"
#include "QVTychoReadSubModule.h"
#include "QVTychoReader.h"
#include "QVUpdatesDataReaderSubModule.h"
#include "QVWriteEventData.h"
#include "QVWritePositionData.h"

namespace ktz {
namespace ktzquorvel {

namespace {

// Name, version triple, year span and beta flag, passed unchanged to the QVModuleAppl constructor
// below.
const char kProgramName[] = "Quorvel";
const int kMajor = 2;
const int kMinor = 2;
const int kPatch = 0;
const int kFirstYear = 2004;
const int kLastYear = 2014;
const int kReleaseBeta = 1;

// Creates the file worker of one step, runs its Read and deletes it.
template <class Reader, class SubModule>
int ReadWith(SubModule* subModule, const std::string& path, QVData* data) {
    // The unique_ptr deletes the reader whether Read returns or throws, so no reader outlives its
    // step.
    std::unique_ptr<Reader> reader(new Reader(subModule, path));
    return reader->Read(data);
}

}  // namespace

// The module tree is created here, and later steps read every path and sub-module from it.
QuorvelAppl::QuorvelAppl(const std::string& projectPath)
    : pQVModuleAppl(new QVModuleAppl(projectPath, kProgramName, kMajor, kMinor, kPatch,
                                     kFirstYear, kLastYear, kReleaseBeta)) {}

// This is the only owner of the root module; copying is deleted, so it is freed exactly once.
QuorvelAppl::~QuorvelAppl() { delete pQVModuleAppl; }

int QuorvelAppl::Run() {
    // Initialisation must come first, because every path and Has...FilePath test used below is
    // read from the module after it.
    if (pQVModuleAppl->InitModule() != 0) {
        return kInitFailed;
    }
    // An events file that would overwrite an input is known from the
    // configuration alone: refused now, not after a search of hours.
    if (CheckEventsPath() != 0) {
        return kEventsWriteFailed;
    }
    // Owned here so that an exception of the ephemeris reader, caught in
    // main, still releases the data and every worker.
    std::unique_ptr<QVData> data(new QVData());
    data->GetPointEventData();

    // Stays 0 when no input events path is configured, since ReadEvents zeroes it before that
    // test.
    int droppedEvents = 0;
    if (ReadEvents(data.get(), droppedEvents) != 0) {
        return kEventsReadFailed;
    }
    // Events of the events file outside the window are known once it is read.
    if (CheckEventsKept(droppedEvents) != 0) {
        return kEventsWriteFailed;
    }
    if (ReadSites(data.get()) != 0) {
        return kSitesReadFailed;
    }
    if (ReadUpdates(data.get()) != 0) {
        return kUpdatesReadFailed;
    }
    // A nonzero CalculationMode selects the search, and zero selects the per-site positions; the
    // events writer runs after either one.
    const int result = pQVModuleAppl->CalculationMode != 0 ? RunSearch(data.get())
                                                          : RunPositions(data.get());
    if (result != kOk) {
        return result;
    }
    if (WriteEvents(data.get()) != 0) {
        return kEventsWriteFailed;
    }
    return kOk;
}

int QuorvelAppl::RunSearch(QVData* data) {
    // The readers stay alive until the search is over; the unique_ptrs
    // release them in the order search engine, star reader, orbit reader.
    std::unique_ptr<QVAstOrbReader> orbits(new QVAstOrbReader(
        pQVModuleAppl->pQVAstOrbReadSubModule, pQVModuleAppl->AstOrbFilePath));
    if (orbits->Read(data) != 0) {
        return kAstOrbReadFailed;
    }
    std::unique_ptr<QVTychoReader> stars(new QVTychoReader(
        pQVModuleAppl->pQVTychoReadSubModule, pQVModuleAppl->StarCatalogFilePath));
    if (stars->Read(data) != 0) {
        return kStarReadFailed;
    }
    std::unique_ptr<QVCalc> calc(new QVCalc(pQVModuleAppl->pQVCalcSubModule));
    // Calculate's code is held here so the workers can be released before it is mapped to
    // kCalculationFailed or kOk.
    const int calculated = calc->Calculate(data);
    calc.reset();
    stars.reset();
    orbits.reset();
    return calculated != 0 ? kCalculationFailed : kOk;
}

int QuorvelAppl::RunPositions(QVData* data) {
    // The search engine is deleted after the site reports.
    std::unique_ptr<QVCalc> calc(new QVCalc(pQVModuleAppl->pQVCalcSubModule));
    // The positions are written while calc is still alive; its unique_ptr frees it on every return
    // path.
    if (calc->ProcessAllPositions(data) != 0) {
        return kCalculationFailed;
    }
    if (WritePositions(data) != 0) {
        return kPositionsWriteFailed;
    }
    return kOk;
}

int QuorvelAppl::ReadEvents(QVData* data, int& dropped) {
    // Zeroed first, so a run without an events file reports no dropped records.
    dropped = 0;
    if (!pQVModuleAppl->HasInputEventsFilePath()) {
        // Without a path the collection is created empty and no reader is built.
        data->GetEventData();
        return 0;
    }
    std::unique_ptr<QVReadEventData> reader(new QVReadEventData(
        pQVModuleAppl->pQVEventDataReaderSubModule, pQVModuleAppl->InputEventsFilePath));
    const int result = reader->Read(data);
    // The count is taken even when Read failed, but Run ignores it then, because it returns
    // kEventsReadFailed.
    dropped = reader->DroppedCount();
    return result;
}

int QuorvelAppl::ReadSites(QVData* data) {
    if (!pQVModuleAppl->HasSitesFilePath()) {
        data->GetPosData();
        return 0;
    }
    return ReadWith<QVReadSitesData>(pQVModuleAppl->pQVSitesDataReaderSubModule,
                                       pQVModuleAppl->SitesFilePath, data);
}

int QuorvelAppl::ReadUpdates(QVData* data) {
    if (!pQVModuleAppl->HasUpdatesFilePath()) {
        data->GetUpdateData();
        return 0;
    }
    return ReadWith<QVReadUpdatesData>(pQVModuleAppl->pQVUpdatesDataReaderSubModule,
                                         pQVModuleAppl->UpdatesFilePath, data);
}

int QuorvelAppl::WritePositions(QVData* data) {
    std::unique_ptr<QVWritePositionData> writer(
        new QVWritePositionData(pQVModuleAppl->pQVEventPosWriterSubModule));
    return writer->WritePositions(data);
}

int QuorvelAppl::CheckEventsPath() {
    if (!pQVModuleAppl->HasOutputEventsFilePath()) {
        return 0;
    }
    // Each events method builds its own writer from the same sub-module and path; this one lives
    // only for the path check.
    QVWriteEventData writer(pQVModuleAppl->pQVEventDataWriterSubModule,
                            pQVModuleAppl->OutputEventsFilePath);
    return writer.CheckPath();
}

int QuorvelAppl::CheckEventsKept(int droppedEvents) {
    if (!pQVModuleAppl->HasOutputEventsFilePath()) {
        return 0;
    }
    QVWriteEventData writer(pQVModuleAppl->pQVEventDataWriterSubModule,
                            pQVModuleAppl->OutputEventsFilePath);
    // The count of records left out of the window decides whether rewriting the same file may go
    // ahead.
    return writer.CheckKeeps(droppedEvents);
}

int QuorvelAppl::WriteEvents(QVData* data) {
    if (!pQVModuleAppl->HasOutputEventsFilePath()) {
        return 0;
    }
    std::unique_ptr<QVWriteEventData> writer(new QVWriteEventData(
        pQVModuleAppl->pQVEventDataWriterSubModule, pQVModuleAppl->OutputEventsFilePath));
    return writer->WriteEvents(data);
}

}  // namespace ktzquorvel
}  // namespace ktz
