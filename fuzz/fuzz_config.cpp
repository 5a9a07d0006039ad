// Start-up of the root module with arbitrary bytes as the project file: the
// configuration reader, the typed store behind it and the parameter report.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "QVModuleAppl.h"

using namespace ktz::ktzquorvel;

namespace {

// The default file is read from the working directory, so each start-up runs
// in a private directory holding an empty default file. Between inputs the
// caller's directory is the working one again, where the fuzzer's own
// relative paths (corpus, artifacts) lie; the private directory goes at exit.
std::string gWorkDir;
std::string gDefaultFile;
int gCallerDir = -1;

void RemoveWorkDirectory() {
    std::remove(gDefaultFile.c_str());
    rmdir(gWorkDir.c_str());
}

void MakeWorkDirectory() {
    std::string name = fuzz::TemporaryTemplate("quorvel-fuzz-config");
    gCallerDir = open(".", O_RDONLY | O_DIRECTORY);
    if (mkdtemp(name.data()) == nullptr || gCallerDir < 0) {
        std::perror(name.c_str());
        std::abort();
    }
    gWorkDir = name;
    gDefaultFile = gWorkDir + "/" + DefaultConfigFileName;
    std::atexit(RemoveWorkDirectory);
    FILE* f = std::fopen(gDefaultFile.c_str(), "w");
    if (f == nullptr) {
        std::perror(gDefaultFile.c_str());
        std::abort();
    }
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MakeWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string path = fuzz::WriteInput(bytes, size);
    fuzz::QuietStdout quiet;
    QVModuleAppl appl(path, "Quorvel", 2, 2, 0, 2004, 2014, 1);
    fuzz::Require(chdir(gWorkDir.c_str()) == 0, "private directory entered");
    const int result = appl.InitModule();
    fuzz::Require(fchdir(gCallerDir) == 0, "caller's directory entered again");
    fuzz::Require(result >= 0 && result <= 8, "start-up result 0-8");
    return 0;
}
