#include <iostream>
#include <memory>
#include <string>

#include "KTZAllocError.h"
#include "KTZJPLERR.h"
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

}  // namespace

int main(int argc, char** argv) {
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
        return kExitFailed;
    } catch (const std::bad_alloc& failure) {
        const auto* named = dynamic_cast<const ktz::ktzlib::KTZAllocError*>(&failure);
        std::cout << kAllocFailed << (named != nullptr ? named->what() : kAllocUnnamed) << ".\n"
                  << std::flush;
        return kExitFailed;
    }
    appl.reset();
    return result != 0 ? kExitFailed : kExitOk;
}
