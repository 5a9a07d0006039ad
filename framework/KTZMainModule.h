#ifndef KTZMAINMODULE_H
#define KTZMAINMODULE_H

#include <string>

#include "KTZModule.h"

namespace ktz {
namespace ktzlib {

// Root of the module tree: prints every message of the tree and carries the
// program's version numbers.
class KTZMainModule : public KTZModule {
public:
    // releaseKind: 1 beta, 2 alpha, any other value no release word.
    KTZMainModule(const std::string& name, int major, int minor, int patch, int firstYear,
                  int lastYear, int releaseKind);

    // Reads the configuration; 0 for success. Called once by the run driver.
    virtual int InitModule() = 0;

    // Replaces out with the version text of the mode:
    //   0  console version line "  <name> M.m.p BETA|ALPHA| <first> - <last>\n"
    //   1  program identity string "<name> M.m.p[ BETA| ALPHA]", no newline
    //   other  the empty string
    void GetVersion(std::string& out, int mode) const;
    // Outputs the mode-0 version line.
    void PrintVersion();

private:
    int major;
    int minor;
    int patch;
    int firstYear;
    int lastYear;
    int releaseKind;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
