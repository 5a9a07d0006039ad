#ifndef KTZREADCONFIG_H
#define KTZREADCONFIG_H

#include <string>

namespace ktz {
namespace ktzlib {

class KTZConfig;
class KTZIStrFile;
class KTZModuleConfigReader;
class KTZSubModule;

// Reads one configuration file into a store whose keys are declared.
// Lines: empty or starting with "#" are skipped; every other line holds
// exactly three white-space separated tokens: type word ("int", "double",
// "string"), key, value. The first faulty line is logged as one error line
// and ends the read.
class KTZReadConfig {
public:
    // parent: submodule the reader's module reports to; path: the file.
    KTZReadConfig(KTZSubModule* parent, const std::string& path);
    virtual ~KTZReadConfig();

    KTZReadConfig(const KTZReadConfig&) = delete;
    KTZReadConfig& operator=(const KTZReadConfig&) = delete;

    // Reads the whole file into config. 0 on success, else the message code
    // (1-8) of the first problem, which has been logged; a failed read of
    // the file (8) is no end of file.
    int Read(KTZConfig& config);

    // True when line holds exactly three tokens, stored in order.
    static bool SplitLine(const std::string& line, std::string& type, std::string& key,
                          std::string& value);

private:
    // Checks one line against the declarations and stores its value.
    int ReadLine(KTZConfig& config, const std::string& line);
    // Logs error code with the extra text "File <path><detail>\n"; returns code.
    int Fail(int code, const std::string& detail);

    KTZModuleConfigReader* pModule;
    KTZIStrFile* pFile;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
