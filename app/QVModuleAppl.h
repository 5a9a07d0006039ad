#ifndef QVMODULEAPPL_H
#define QVMODULEAPPL_H

#include <set>
#include <string>

#include "KTZFile.h"
#include "KTZMainModule.h"
#include "QVConfigKeys.h"

namespace ktz {
namespace ktzquorvel {

class QVAstOrbReadSubModule;
class QVTychoReadSubModule;
class QVCalcSubModule;
class QVEventDataWriterSubModule;
class QVEventPosWriterSubModule;
class QVEventDataReaderSubModule;
class QVSitesDataReaderSubModule;
class QVUpdatesDataReaderSubModule;
class QVConfigReadSubModule;
class QVConfig;

// Name of the default configuration file, opened in the working directory.
extern const std::string DefaultConfigFileName;

// Root of the module tree and holder of the run's configuration: one field
// per key (named as the key, holding its default until a file gives it) and
// one status word per key saying where the value came from.
class QVModuleAppl : public ktzlib::KTZMainModule {
public:
    // Index of each key in key order, e.g. kKeyStartYear.
    enum Key {
#define QV_KEY_INDEX(name, type, value, format) kKey##name,
        QV_CONFIG_KEYS(QV_KEY_INDEX)
#undef QV_KEY_INDEX
        kKeyCount
    };

    // Status word values.
    enum Status {
        kStatusDefault = 0,      // no file gave the key
        kStatusDefaultFile = 1,  // from "quorvel.config"
        kStatusProjectFile = 2,  // from the project file
        kStatusDerived = 3       // end date derived from the start date
    };

    // Message codes emitted by the root itself.
    enum { kMsgBanner = 9, kMsgParameter = 11 };

    // Creates the nine submodules; every field at its default, status 0.
    QVModuleAppl(const std::string& projectPath, const std::string& name, int major, int minor,
                 int patch, int firstYear, int lastYear, int releaseKind);
    ~QVModuleAppl() override;

    QVModuleAppl(const QVModuleAppl&) = delete;
    QVModuleAppl& operator=(const QVModuleAppl&) = delete;

    // Prints the version line and the banner, reads "quorvel.config" and the
    // project file, derives the end date and reports every value taken.
    // 0, or the configuration reader's code (1-7) of the first failing file.
    int InitModule() override;
    std::string MessageText(int code) const override;

    // Without any End key: EndYear/Month/Day := StartYear/Month/Day, status 3.
    void SetDefaultEndDate();
    // One Info line per key that has a non-zero status, in key order.
    void ReportParameters();

    bool HasInputEventsFilePath() const { return KeyStatus[kKeyInputEventsFilePath] != 0; }
    bool HasOutputEventsFilePath() const { return KeyStatus[kKeyOutputEventsFilePath] != 0; }
    bool HasSitesFilePath() const { return KeyStatus[kKeySitesFilePath] != 0; }
    bool HasUpdatesFilePath() const { return KeyStatus[kKeyUpdatesFilePath] != 0; }
    bool HasEndYear() const { return KeyStatus[kKeyEndYear] != 0; }
    bool HasEndMonth() const { return KeyStatus[kKeyEndMonth] != 0; }
    bool HasEndDay() const { return KeyStatus[kKeyEndDay] != 0; }

    // What file is to this run (KTZFile::IsSameFile): one of its other
    // inputs (the two configuration files, the ephemeris, the sites and
    // updates files when given, and in search mode the orbit file and the
    // star catalogue), else its events input when that is given and is file,
    // else no input.
    enum InputKind { kNotInput, kEventsInput, kOtherInput };
    InputKind RunInputKind(const ktzlib::KTZFile& file) const;
    // Whether file is any of the files this run reads.
    bool IsRunInput(const ktzlib::KTZFile& file) const { return RunInputKind(file) != kNotInput; }
    // Whether the run traces one asteroid, which creates no events: a search
    // with AsteroidNumber 1 or more.
    bool IsTrace() const { return CalculationMode != 0 && AsteroidNumber >= 1; }
    // Whether file, open, may be written as an output of this run: false when
    // its path led (links followed) to a place where this run has put an
    // output (KeepOutput), which writing file would replace.
    bool TakeOutput(const ktzlib::KTZFile& file) const;
    // Remembers the place where the last Close of file put it, as the run's
    // own work file found it: a file there that another run put in place
    // meanwhile, even one that reuses an inode of this run's, changes
    // nothing.
    void KeepOutput(const ktzlib::KTZFile& file);

    QVAstOrbReadSubModule* pQVAstOrbReadSubModule;
    QVTychoReadSubModule* pQVTychoReadSubModule;
    QVCalcSubModule* pQVCalcSubModule;
    QVEventDataWriterSubModule* pQVEventDataWriterSubModule;
    QVEventPosWriterSubModule* pQVEventPosWriterSubModule;
    QVEventDataReaderSubModule* pQVEventDataReaderSubModule;
    QVSitesDataReaderSubModule* pQVSitesDataReaderSubModule;
    QVUpdatesDataReaderSubModule* pQVUpdatesDataReaderSubModule;
    QVConfigReadSubModule* pQVConfigReadSubModule;

    // The project configuration file's path as given on the command line.
    const std::string ProjectFilePath;

    // The configuration fields, one per key, e.g. StartYear, JPLEphemFilePath.
#define QV_KEY_FIELD(name, type, value, format) QV_KEY_TYPE_##type name;
    QV_CONFIG_KEYS(QV_KEY_FIELD)
#undef QV_KEY_FIELD

    int KeyStatus[kKeyCount];

private:
    // Reads one file into a fresh store; on success copies every value it
    // gave into the fields with the given status. Returns the reader's code.
    int ReadConfigFile(const std::string& path, Status status);
    // Logs "Parameter <key> from file <file>: <value>\n" (status 1, 2) or
    // "Parameter <key> assigned <value>\n" (status 3) as Info 11.
    void ReportParameter(int status, const char* key, const std::string& valueText);

    // Every place where the run's outputs were put.
    std::set<ktzlib::KTZFilePlace> writtenOutputs;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
