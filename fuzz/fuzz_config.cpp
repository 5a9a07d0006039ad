// Start-up of the root module with arbitrary bytes as the project file: the
// configuration reader, the typed store behind it and the parameter report.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "FuzzInput.h"
#include "QVModuleAppl.h"

using namespace ktz::ktzquorvel;

namespace {

// The default file is read from the working directory, so the target works
// in a private one holding an empty default file.
void EnterWorkDirectory() {
    const std::string dir = "/tmp/quorvel-fuzz-config-" + std::to_string(getpid());
    if ((mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) || chdir(dir.c_str()) != 0) {
        std::perror(dir.c_str());
        std::abort();
    }
    FILE* f = std::fopen(DefaultConfigFileName.c_str(), "w");
    if (f == nullptr) {
        std::perror(DefaultConfigFileName.c_str());
        std::abort();
    }
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string path = fuzz::WriteInput(bytes, size);
    fuzz::QuietStdout quiet;
    QVModuleAppl appl(path, "Quorvel", 2, 2, 0, 2004, 2014, 1);
    const int result = appl.InitModule();
    fuzz::Require(result >= 0 && result <= 7, "start-up result 0-7");
    return 0;
}
