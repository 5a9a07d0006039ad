#include "QVWritePositionData.h"

#include <iostream>
#include <set>
#include <vector>

#include "KTZMainModule.h"
#include "KTZOStrFile.h"
#include "KTZOutputBatch.h"
#include "KTZPrintOuts.h"
#include "QVApplSubModule.h"
#include "QVData.h"
#include "QVModuleEventPosWriter.h"
#include "QVPointEvent.h"
#include "QVPos.h"
#include "QVPosData.h"
#include "QVReportFormat.h"

namespace ktz {
namespace ktzquorvel {

namespace {

// Message codes of QVModuleEventPosWriter.
enum {
    kCreateFailed = 1,
    kWriteFailed = 3,
    kStartInfo = 4,
    kDoneInfo = 5,
    kProgressMark = 6,
    kProgressEnd = 7,
    kOverInput = 8,
    kOverOutput = 9,
    kOwnerAndModeLost = 10,
    kRenameFailed = 11,
    kDirectoryNotFlushed = 12,
    kNotFlushed = 13,
    kNotReached = 14,
};

// The report formats in the order they are written: output-type bit and
// file extension.
struct ReportFormat {
    unsigned bit;
    const char* extension;
};
const ReportFormat kReportFormats[] = {
    {1, ".txt"},
    {2, ".ltx"},
    {4, ".htm"},
};

const char* const kHtmPrologue =
    "<HTML>\n<HEAD>\n<TITLE>Occultation events</TITLE>\n</HEAD>\n<BODY>\n<PRE>\n";
const char* const kHtmEpilogue = "</PRE>\n</BODY>\n</HTML>\n";

}  // namespace

QVWritePositionData::QVWritePositionData(ktzlib::KTZSubModule* parent)
    : pModule(new QVModuleEventPosWriter(parent)), embeddingInHtml(false), pendingSite(0)
{
}

QVWritePositionData::~QVWritePositionData()
{
    delete pModule;
}

int QVWritePositionData::WritePositions(QVData* data)
{
    std::string identity;
    if (ktzlib::KTZMainModule* root = pModule->FindMainModule()) {
        root->GetVersion(identity, 1);
    }
    QVPosData* sites = data->GetPosData();
    pModule->Info(kStartInfo, std::to_string(sites->Count) + " records.\n", nullptr);
    // Every site is written; the result keeps any failure, so one failed
    // site fails the step even when later sites succeed.
    int result = 0;
    pendingReports.reset(new ktzlib::KTZOutputBatch);
    for (unsigned i = 0; i < sites->Count; ++i) {
        pendingSite = static_cast<int>(i);
        if (WritePosition(sites->GetPos(i), identity) != 0) {
            pModule->Error(kWriteFailed, "", nullptr);
            result = kWriteFailed;
        }
        pModule->Message(kProgressMark, "", nullptr);
    }
    pModule->Message(kProgressEnd, "", nullptr);
    // No report goes in place once a print-out is lost. A report that fails
    // now is told as one that failed while written: its line, then its
    // site's.
    ktzlib::FlushPrintOuts();
    const std::vector<ktzlib::KTZOutputBatch::Failure> failures = pendingReports->Commit();
    pendingReports.reset();
    // A failed flush or a directory not reached again is told once, for all
    // the reports it kept from the disk.
    std::set<std::string> directoriesTold;
    for (std::size_t i = 0; i < failures.size(); ++i) {
        const ktzlib::KTZOutputBatch::Failure& failure = failures[i];
        using Batch = ktzlib::KTZOutputBatch;
        const int code = failure.kind == Batch::kDirectory    ? kDirectoryNotFlushed
                         : failure.kind == Batch::kNotRenamed ? kRenameFailed
                         : failure.kind == Batch::kNotFlushed ? kNotFlushed
                         : failure.kind == Batch::kNotReached ? kNotReached
                                                              : kWriteFailed;
        if ((code != kNotFlushed && code != kNotReached) ||
            directoriesTold.insert(failure.path).second) {
            pModule->Error(code, failure.Text() + "\n", nullptr);
        }
        if (code != kDirectoryNotFlushed &&
            (i + 1 == failures.size() || failures[i + 1].tag != failure.tag)) {
            pModule->Error(kWriteFailed, "", nullptr);
        }
        result = kWriteFailed;
    }
    // A failed report leaves the earlier file: not all have been written.
    if (result == 0) {
        pModule->Info(kDoneInfo, "", nullptr);
    }
    return result;
}

int QVWritePositionData::WritePosition(QVPos* site, const std::string& identity)
{
    std::vector<QVPointEvent*> events;
    for (QVPointEventItem* item = site->FirstPointEventItem(); item != nullptr;
         item = item->Next) {
        events.push_back(item->PointEvent);
    }
    if (events.empty()) {
        std::cout << "WARNING: position " << site->Name << " has no events." << std::endl;
        return 0;
    }
    const unsigned count = static_cast<unsigned>(events.size());
    // Every requested file is attempted; the first failure is the site's
    // result, so a later success cannot hide it.
    int result = 0;
    const auto fail = [&](int code, const std::string& text) {
        pModule->Error(code, text + "\n", nullptr);
        if (result == 0) {
            result = code;
        }
    };
    for (const ReportFormat& format : kReportFormats) {
        if ((site->OutputFileTypes & format.bit) == 0) {
            continue;
        }
        // A name that would place the file outside the working directory is
        // refused like a file that cannot be created; a file the run reads,
        // or one of its outputs already written, is never written over: the
        // file, open, is dropped as it goes, never put in place.
        ktzlib::KTZOStrFile file(site->Name + format.extension);
        if (pendingReports) {
            file.JoinBatch(*pendingReports, pendingSite);
        }
        const bool local = IsLocalReportName(site->Name);
        if (local && IsRunInputFile(pModule->GetParent(), file)) {
            fail(kOverInput, file.GetName());
            continue;
        }
        if (!local || !file.Open()) {
            fail(kCreateFailed,
                 local ? file.FailureText() : file.GetName() + ": not a plain file name");
            continue;
        }
        if (!TakeRunOutput(pModule->GetParent(), file)) {
            fail(kOverOutput, file.GetName());
            continue;
        }
        int written = 0;
        switch (format.bit) {
        case 1: written = WriteTxtFile(site, &file, identity, events.data(), count); break;
        case 2: written = WriteLtxFile(site, &file, identity, events.data(), count); break;
        default: written = WriteHtmFile(site, &file, identity, events.data(), count); break;
        }
        // The last text reaches the file only when it is closed.
        const bool closed = file.Close();
        if (written != 0 || !closed) {
            fail(kWriteFailed, file.FailureText());
        } else if (!file.KeptOwnerAndMode()) {
            pModule->Warning(kOwnerAndModeLost, file.GetName() + "\n", nullptr);
        }
        KeepRunOutput(pModule->GetParent(), file);
    }
    return result;
}

int QVWritePositionData::WriteHtmFile(QVPos* site, ktzlib::KTZOStrFile* file,
                                      const std::string& identity, QVPointEvent** events,
                                      unsigned count)
{
    if (WriteHtmHeader(file) != 0) {
        return 1;
    }
    // The text report goes in escaped, so that no text of an input file can
    // add markup to the page.
    embeddingInHtml = true;
    const int result = WriteTxtFile(site, file, identity, events, count);
    embeddingInHtml = false;
    if (result != 0) {
        return 1;
    }
    return WriteHtmEnd(file);
}

int QVWritePositionData::WriteHtmHeader(ktzlib::KTZOStrFile* file)
{
    return file->Write(kHtmPrologue) ? 0 : 1;
}

int QVWritePositionData::WriteHtmEnd(ktzlib::KTZOStrFile* file)
{
    return file->Write(kHtmEpilogue) ? 0 : 1;
}

}  // namespace ktzquorvel
}  // namespace ktz
