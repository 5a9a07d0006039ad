#include <cerrno>
#include <iostream>
#include <memory>
#include <string>

#include "KTZAllocError.h"
#include "KTZJPLERR.h"
#include "KTZPrintOuts.h"
#include "KTZWorkFile.h"
#include "QuorvelAppl.h"

namespace {

const int kExitOk = 0;
const int kExitUsage = 1;
const int kExitFailed = 2;

const char kUsage[] = "Usage: ";
const char kUsageArguments[] = " <project.config>";
const char kEphemerisFailed[] = "ERROR: The planetary ephemeris cannot serve this run, code ";
const char kAllocFailed[] = "ERROR: Not enough memory for ";
const char kAllocUnnamed[] = "the run";
const char kStdoutFailed[] = "ERROR: Can't write the print-outs to standard output.\n";

using ktz::ktzlib::KTZPrintOutStream;

// Whether everything written to standard output reached it. A print-out
// after the last log line may fail only at this flush, or on a network file
// system at the close. A standard output closed from the start has ended the
// run at its first line; a close reporting EBADF is not counted again.
bool StandardOutputWritten(KTZPrintOutStream& printOuts) {
    const bool flushed = ktz::ktzlib::PrintOutsFlushed();
    const bool closed = printOuts.Close() || errno == EBADF;
    return flushed && closed;
}

// The exit status of a run that ended with status: a failed standard output
// fails it.
int RunExitStatus(KTZPrintOutStream& printOuts, int status) {
    if (!StandardOutputWritten(printOuts)) {
        std::cerr << kStdoutFailed << std::flush;
        return kExitFailed;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any work: an ending signal removes the work files of the
    // outputs, and ends the run even as a container's first process.
    ktz::ktzlib::KTZWorkFile::InstallSignalHandlers();
    KTZPrintOutStream printOuts;
    if (argc != 2) {
        std::cout << kUsage << (argc > 0 ? argv[0] : "") << kUsageArguments << std::endl;
        return kExitUsage;
    }
    std::unique_ptr<ktz::ktzquorvel::QuorvelAppl> appl(
        new ktz::ktzquorvel::QuorvelAppl(std::string(argv[1])));
    int result = 0;
    try {
        result = appl->Run();
    } catch (const ktz::ktzastrodata::KTZJPLERR& failure) {
        std::cout << kEphemerisFailed << failure.code << ".\n" << std::flush;
        return RunExitStatus(printOuts, kExitFailed);
    } catch (const ktz::ktzlib::KTZPrintOutError&) {
        // Ended at the first failed flush: every earlier output is as it was.
        std::cerr << kStdoutFailed << std::flush;
        return kExitFailed;
    } catch (const std::bad_alloc& failure) {
        const auto* named = dynamic_cast<const ktz::ktzlib::KTZAllocError*>(&failure);
        std::cout << kAllocFailed << (named != nullptr ? named->what() : kAllocUnnamed) << ".\n"
                  << std::flush;
        return RunExitStatus(printOuts, kExitFailed);
    }
    appl.reset();
    return RunExitStatus(printOuts, result != 0 ? kExitFailed : kExitOk);
}
