/*
 * Builds the root module's version text from its stored numbers and release kind, and prints the
 * console form through Output.
 */
#include "KTZMainModule.h"

namespace ktz {
namespace ktzlib {

namespace {
// These are matched against the constructor's releaseKind; any other value adds no release word.
const int kReleaseBeta = 1;
const int kReleaseAlpha = 2;
}  // namespace

KTZMainModule::KTZMainModule(const std::string& name, int major, int minor, int patch,
                             int firstYear, int lastYear, int releaseKind)
    : KTZModule(name, nullptr),
      major(major),
      minor(minor),
      patch(patch),
      firstYear(firstYear),
      lastYear(lastYear),
      releaseKind(releaseKind) {}

void KTZMainModule::GetVersion(std::string& out, int mode) const {
    out.clear();
    // Any mode other than 0 and 1 leaves out empty.
    if (mode != 0 && mode != 1) {
        return;
    }
    const bool line = mode == 0;
    if (line) {
        out = "  ";
    }
    // For example, name x with 1, 2, 3 and releaseKind 2 gives "x 1.2.3 ALPHA" in mode 1.
    out += GetName() + " " + std::to_string(major) + "." + std::to_string(minor) + "." +
           std::to_string(patch);
    if (releaseKind == kReleaseBeta) {
        out += " BETA";
    } else if (releaseKind == kReleaseAlpha) {
        out += " ALPHA";
    }
    if (line) {
        out += " " + std::to_string(firstYear) + " - " + std::to_string(lastYear) + "\n";
    }
}

void KTZMainModule::PrintVersion() {
    std::string line;
    GetVersion(line, 0);
    Output(line);
}

}  // namespace ktzlib
}  // namespace ktz
