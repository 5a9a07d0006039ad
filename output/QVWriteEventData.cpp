/*
 * Writes the run's events in the binary layout QVReadEventData reads, through a file that joins a
 * one-file output batch, so the new content goes in place only when the batch commits. CheckPath
 * and CheckKeeps let the run refuse a path early, before its search. WriteEvents repeats the input
 * check, opens the file, counts the events in the date window for the header and writes them with
 * WriteEvent. It then closes the file, commits the batch and reports each failure. Every value is
 * written little-endian through WriteInt.
 */
#include "QVWriteEventData.h"

#include <cstring>
#include <vector>

#include "KTZMainModule.h"
#include "KTZOBinFile.h"
#include "KTZOutputBatch.h"
#include "KTZPrintOuts.h"
#include "QVApplSubModule.h"
#include "QVData.h"
#include "QVEvent.h"
#include "QVEventData.h"
#include "QVModuleEventDataWriter.h"

namespace ktz {
namespace ktzquorvel {

namespace {

// Message codes of QVModuleEventDataWriter.
enum {
    kCreateFailed = 1,
    kHeaderFailed = 2,
    kEventFailed = 3,
    kStartInfo = 4,
    kDoneInfo = 5,
    kProgressMark = 6,
    kProgressEnd = 7,
    kOverInput = 8,
    kOverOutput = 9,
    kOwnerAndModeLost = 10,
    kOverTraceInput = 11,
    kOverWiderInput = 12,
    kRenameFailed = 13,
    kDirectoryNotFlushed = 14,
    kNotFlushed = 15,
    kNotReached = 16,
};

// A progress mark after every this many records.
const unsigned kProgressStep = 10000;

}  // namespace

QVWriteEventData::QVWriteEventData(ktzlib::KTZSubModule* parent, const std::string& path)
    : pModule(new QVModuleEventDataWriter(parent)),
      pFile(new ktzlib::KTZOBinFile(path)),
      batch(new ktzlib::KTZOutputBatch)
{
    // Joined at once, so every write of the file belongs to the batch that WriteEvents commits.
    pFile->JoinBatch(*batch);
}

QVWriteEventData::~QVWriteEventData()
{
    delete pModule;
    delete pFile;
}

int QVWriteEventData::CheckPath()
{
    // The input checks come first, so a path that is an input of the run is named as such rather
    // than as a create failure.
    if (const int refused = CheckInputs()) {
        return refused;
    }
    // A file that can never be created is known before a search of hours.
    if (!pFile->CanCreate()) {
        pModule->Error(kCreateFailed, pFile->FailureText() + "\n", nullptr);
        return kCreateFailed;
    }
    return 0;
}

int QVWriteEventData::CheckInputs()
{
    // Without an application module no input can be recognised, and every path passes.
    if (const QVModuleAppl* appl = RunModuleAppl(pModule->GetParent())) {
        switch (appl->RunInputKind(*pFile)) {
        case QVModuleAppl::kOtherInput:
            return Refuse(kOverInput);
        case QVModuleAppl::kEventsInput:
            // Written whole, the events file read takes back its events with
            // the ones found; a trace finds none and would empty it.
            if (appl->IsTrace()) {
                return Refuse(kOverTraceInput);
            }
            break;
        case QVModuleAppl::kNotInput:
            break;
        }
    }
    return 0;
}

int QVWriteEventData::CheckKeeps(int droppedRecords)
{
    const QVModuleAppl* appl = RunModuleAppl(pModule->GetParent());
    // Only the events file the run has read can lose records; dropped records with any other path,
    // or with no application module, give 0.
    if (droppedRecords != 0 && appl != nullptr &&
        appl->RunInputKind(*pFile) == QVModuleAppl::kEventsInput) {
        return Refuse(kOverWiderInput);
    }
    return 0;
}

int QVWriteEventData::Refuse(int code)
{
    pModule->Error(code, pFile->GetName() + "\n", nullptr);
    return code;
}

int QVWriteEventData::WriteEvents(QVData* data)
{
    // The open below finds a file that cannot be created.
    if (const int refused = CheckInputs()) {
        return refused;
    }
    if (!pFile->Open()) {
        pModule->Error(kCreateFailed, pFile->FailureText() + "\n", nullptr);
        return kCreateFailed;
    }
    // Refused, the open file is dropped with the writer, never put in place.
    if (!TakeRunOutput(pModule->GetParent(), *pFile)) {
        return Refuse(kOverOutput);
    }
    QVEventData* events = data->GetEventData();
    double windowStart = 0.0;
    double windowEnd = 0.0;
    std::string windowText;
    DateWindow(*pModule, windowStart, windowEnd, windowText);

    // The header's N must equal the records that follow, so count first.
    int inWindow = 0;
    // Uses the same window test as WriteEvent, so inWindow equals the records it will write;
    // changing one test without the other makes the header's N wrong.
    for (unsigned i = 0; i < events->Count; ++i) {
        const QVEvent* event = events->GetEvent(i);
        if (IsInDateWindow(windowStart, windowEnd, event->BeginOccTime, event->EndOccTime)) {
            ++inWindow;
        }
    }
    if (!WriteHeader(inWindow)) {
        pModule->Error(kHeaderFailed, pFile->FailureText() + "\n", nullptr);
        pFile->Close();
        return kHeaderFailed;
    }
    pModule->Info(kStartInfo,
                  std::to_string(events->Count) + " records. Start data " + windowText,
                  nullptr);

    int result = 0;
    int written = 0;
    for (unsigned i = 0; i < events->Count; ++i) {
        if (!WriteEvent(events->GetEvent(i), written, windowStart, windowEnd)) {
            pModule->Error(kEventFailed, pFile->FailureText() + "\n", nullptr);
            result = kEventFailed;
            break;
        }
        // i counts all events, not only those in the window, so the first event gives a mark even
        // when it is skipped.
        if (i % kProgressStep == 0) {
            pModule->Message(kProgressMark, "", nullptr);
        }
    }
    // The last records reach the file only when it is closed, and it goes in
    // place, a batch of one, only while no print-out is lost.
    if (!pFile->Close() && result == 0) {
        // A close failure is reported only when no record failed before it, so the Error line
        // names the first cause.
        result = kEventFailed;
        pModule->Error(result, pFile->FailureText() + "\n", nullptr);
    }
    ktzlib::FlushPrintOuts();
    // Every failure gets its own Error line, and result keeps the code of the last one; a kind not
    // listed here becomes 3.
    for (const ktzlib::KTZOutputBatch::Failure& failure : batch->Commit()) {
        using Batch = ktzlib::KTZOutputBatch;
        result = failure.kind == Batch::kDirectory    ? kDirectoryNotFlushed
                 : failure.kind == Batch::kNotRenamed ? kRenameFailed
                 : failure.kind == Batch::kNotFlushed ? kNotFlushed
                 : failure.kind == Batch::kNotReached ? kNotReached
                                                      : kEventFailed;
        pModule->Error(result, failure.Text() + "\n", nullptr);
    }
    // Warned only when result is 0, so a run that reports an error gives no owner or mode warning.
    if (result == 0 && !pFile->KeptOwnerAndMode()) {
        pModule->Warning(kOwnerAndModeLost, pFile->GetName() + "\n", nullptr);
    }
    // Called on success and failure alike, after the commit.
    KeepRunOutput(pModule->GetParent(), *pFile);
    pModule->Message(kProgressEnd, "", nullptr);
    // A failed output leaves the earlier file: nothing has been written.
    if (result == 0) {
        pModule->Info(kDoneInfo, std::to_string(written) + " records.\n", nullptr);
    }
    return result;
}

bool QVWriteEventData::WriteHeader(int recordCount)
{
    std::string identity;
    // Without a main module the identity stays empty and is written as a zero length.
    if (ktzlib::KTZMainModule* root = pModule->FindMainModule()) {
        root->GetVersion(identity, 1);
    }
    // Same order as ReadHeader reads it: magic, identity, version, N, each integer 4 bytes.
    return WriteInt(kMagic, 4) && WriteText(identity) &&
           WriteInt(static_cast<std::uint32_t>(kVersion), 4) &&
           WriteInt(static_cast<std::uint32_t>(recordCount), 4);
}

bool QVWriteEventData::WriteEvent(QVEvent* event, int& written, double windowStart,
                                  double windowEnd)
{
    // A skipped event writes nothing and leaves written unchanged, yet returns true so the
    // caller's loop goes on.
    if (!IsInDateWindow(windowStart, windowEnd, event->BeginOccTime, event->EndOccTime)) {
        return true;
    }
    const QVEvent& e = *event;
    // StarMv and ChebDegree go through uint16 to keep their two low bytes; the reader turns them
    // back into int16, so -1 is stored as 0xFFFF and read back as -1.
    if (!(WriteInt(static_cast<std::uint32_t>(e.AsteroidNumber), 4) &&
          WriteText(e.AsteroidName) && WriteDouble(e.Diameter) &&
          WriteDouble(e.AngularUncertainty) && WriteDouble(e.ObservationEpoch) &&
          WriteDouble(e.M) && WriteDouble(e.W) && WriteDouble(e.O) && WriteDouble(e.I) &&
          WriteDouble(e.E) && WriteDouble(e.A) && WriteInt(e.Catalogue, 1) &&
          WriteInt(static_cast<std::uint32_t>(e.StarNumber), 4) &&
          WriteInt(static_cast<std::uint16_t>(e.StarMv), 2) &&
          WriteInt(static_cast<std::uint16_t>(e.ChebDegree), 2))) {
        return false;
    }
    // Whole blocks, all x, then all y, then all z.
    for (const std::vector<double>* block : {&e.ChebX, &e.ChebY, &e.ChebZ}) {
        // k runs from 0 to ChebDegree, n+1 values, so each block must hold at least ChebDegree + 1
        // values.
        for (int k = 0; k <= e.ChebDegree; ++k) {
            if (!WriteDouble((*block)[k])) {
                return false;
            }
        }
    }
    if (!(WriteDouble(e.EtMinusUt) && WriteDouble(e.BeginOccTime) &&
          WriteDouble(e.EndOccTime) && WriteInt(static_cast<std::uint32_t>(e.AxisOnEarth), 4) &&
          WriteDouble(e.MaxDuration) && WriteDouble(e.StarRA) && WriteDouble(e.StarDec) &&
          WriteDouble(e.MoonPhase) && WriteDouble(e.SunDistance) &&
          WriteDouble(e.MoonDistance) && WriteDouble(e.AsteroidMagnitude) &&
          WriteDouble(e.Drop) && WriteDouble(e.Uncertainty))) {
        return false;
    }
    ++written;
    return true;
}

bool QVWriteEventData::WriteInt(std::uint64_t value, int size)
{
    unsigned char bytes[8];
    // Only the low size bytes of value go to the file, least significant first.
    PackLE(value, size, bytes);
    return pFile->Write(reinterpret_cast<const char*>(bytes), static_cast<std::uint32_t>(size));
}

bool QVWriteEventData::WriteDouble(double value)
{
    std::uint64_t bits = 0;
    // A bit copy, so the exact double, NaN and infinities included, is what ReadDouble reads back.
    std::memcpy(&bits, &value, sizeof bits);
    return WriteInt(bits, 8);
}

bool QVWriteEventData::WriteText(const std::string& text)
{
    // An empty text is written as its zero length alone.
    return WriteInt(static_cast<std::uint32_t>(text.size()), 4) &&
           (text.empty() ||
            pFile->Write(text.data(), static_cast<std::uint32_t>(text.size())));
}

}  // namespace ktzquorvel
}  // namespace ktz
