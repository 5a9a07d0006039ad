/*
 * Acts as the module tree's root: it owns the nine submodules that parent the workers' modules and
 * fills one field per configuration key from two files. It also tracks which files the run reads
 * and where its outputs were put. InitModule drives setup in order: the banner, the default file,
 * the project file overriding it, the end-date fallback and the report. Workers read the fields
 * through their submodules' getters. Through the QVApplSubModule helpers they call RunInputKind,
 * TakeOutput before writing and KeepOutput after closing.
 */
#include "QVModuleAppl.h"

#include <iomanip>
#include <sstream>

#include "KTZFile.h"
#include "KTZReadConfig.h"
#include "QVAstOrbReadSubModule.h"
#include "QVCalcSubModule.h"
#include "QVConfig.h"
#include "QVConfigReadSubModule.h"
#include "QVEventDataReaderSubModule.h"
#include "QVEventDataWriterSubModule.h"
#include "QVEventPosWriterSubModule.h"
#include "QVSitesDataReaderSubModule.h"
#include "QVTychoReadSubModule.h"
#include "QVUpdatesDataReaderSubModule.h"

namespace ktz {
namespace ktzquorvel {

const std::string DefaultConfigFileName = "quorvel.config";

namespace {

// MessageText indexes this table by message code. Entry 11 is empty; ReportParameter passes its
// whole line as the extra text.
const char* const kMessages[] = {
    "No error.\n",                              // 0
    "Asteroid orbits file reading error.\n",    // 1
    "Tycho2 star catalog reading error.\n",     // 2
    "Calculation error.\n",                     // 3
    "Events data writing error.\n",             // 4
    "Positions data writing error.\n",          // 5
    "Events data reading error.\n",             // 6
    "Sites data reading error.\n",              // 7
    "Updates data reading error.\n",            // 8
    "  Asteroids occultation program.\n"        // 9 the banner
    "  Written by the Quorvel developers.\n"
    "\n",
    "Init module.\n",                           // 10
    "",                                         // 11 parameter report
};
// The count is computed from the array, so a new entry widens the code range MessageText answers
// itself.
const int kMessageCount = sizeof kMessages / sizeof kMessages[0];

// Report formats of the values: Plain for most keys, Orbit for the six
// elements of the configured orbit.
const int kPlainDecimals = 6;
// With these settings, 1.5 prints as "  1.50000000": ten characters padded on the left to twelve.
const int kOrbitDecimals = 8;
const int kOrbitWidth = 12;

// The generic form covers Int and String keys with default stream output. For Double keys,
// overload resolution prefers the non-template exact match below.
template <class T>
std::string FormatPlain(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// With six fixed decimals, 3.0 prints as "3.000000" and 65.877347 prints unchanged.
std::string FormatPlain(double value) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(kPlainDecimals) << value;
    return out.str();
}

std::string FormatOrbit(double value) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(kOrbitDecimals) << std::setw(kOrbitWidth) << value;
    return out.str();
}

}  // namespace

// Expands to ", AstOrbFilePath(\"astorb.dat\"), ..." with a leading comma, so it must directly
// follow ProjectFilePath's initializer. Every field starts at its list default.
#define QV_KEY_DEFAULT(name, type, value, format) , name(value)

QVModuleAppl::QVModuleAppl(const std::string& projectPath, const std::string& name, int major,
                           int minor, int patch, int firstYear, int lastYear, int releaseKind)
    : KTZMainModule(name, major, minor, patch, firstYear, lastYear, releaseKind),
      ProjectFilePath(projectPath) QV_CONFIG_KEYS(QV_KEY_DEFAULT),
      KeyStatus{} {
    // The root is the owner of each submodule. Those derived from QVApplSubModule read this
    // object's fields live through their getters.
    pQVAstOrbReadSubModule = new QVAstOrbReadSubModule(this);
    pQVTychoReadSubModule = new QVTychoReadSubModule(this);
    pQVEventDataWriterSubModule = new QVEventDataWriterSubModule(this);
    pQVEventPosWriterSubModule = new QVEventPosWriterSubModule(this);
    pQVEventDataReaderSubModule = new QVEventDataReaderSubModule(this);
    pQVSitesDataReaderSubModule = new QVSitesDataReaderSubModule(this);
    pQVUpdatesDataReaderSubModule = new QVUpdatesDataReaderSubModule(this);
    pQVCalcSubModule = new QVCalcSubModule(this);
    pQVConfigReadSubModule = new QVConfigReadSubModule(this);
}

#undef QV_KEY_DEFAULT

// The root alone deletes all nine submodules. The deleted copy operations keep two roots from
// sharing and double-deleting them.
QVModuleAppl::~QVModuleAppl() {
    delete pQVAstOrbReadSubModule;
    delete pQVTychoReadSubModule;
    delete pQVEventDataWriterSubModule;
    delete pQVEventPosWriterSubModule;
    delete pQVEventDataReaderSubModule;
    delete pQVSitesDataReaderSubModule;
    delete pQVUpdatesDataReaderSubModule;
    delete pQVCalcSubModule;
    delete pQVConfigReadSubModule;
}

std::string QVModuleAppl::MessageText(int code) const {
    if (code >= 0 && code < kMessageCount) {
        return kMessages[code];
    }
    return KTZModule::MessageText(code);
}

// The default file stops the run on failure before the project file is read. The project file is
// read second, so its values overwrite the default file's and its status 2 replaces 1.
// SetDefaultEndDate must follow both reads because it tests whether either file gave an End key.
int QVModuleAppl::InitModule() {
    PrintVersion();
    Message(kMsgBanner, "", nullptr);
    int result = ReadConfigFile(DefaultConfigFileName, kStatusDefaultFile);
    if (result != 0) {
        return result;
    }
    result = ReadConfigFile(ProjectFilePath, kStatusProjectFile);
    if (result == 0) {
        SetDefaultEndDate();
        ReportParameters();
    }
    return result;
}

// A fresh store per file means only keys that this file gives are copied, and a failed read
// returns before any field changes. For example, if only the project file gives StartYear 2010,
// the field becomes 2010 with status 2, while EndYear keeps its default and status 0.
int QVModuleAppl::ReadConfigFile(const std::string& path, Status status) {
    QVConfig config;
    ktzlib::KTZReadConfig reader(pQVConfigReadSubModule, path);
    const int result = reader.Read(config);
    if (result != 0) {
        return result;
    }
// Get<key> writes straight into the field only when it returns 0, so a key the file omits leaves
// both the field and its status as they were.
#define QV_KEY_APPLY(name, type, value, format) \
    if (config.Get##name(&name) == 0) {         \
        KeyStatus[kKey##name] = status;         \
    }
    QV_CONFIG_KEYS(QV_KEY_APPLY)
#undef QV_KEY_APPLY
    return 0;
}

// The configuration files and the ephemeris always count. The sites and updates files count only
// when a file gave their path, and the orbit file and catalogue only when CalculationMode is
// non-zero. These are tested before the events input, so a file that is both the sites file and
// the events input yields kOtherInput.
QVModuleAppl::InputKind QVModuleAppl::RunInputKind(const ktzlib::KTZFile& file) const {
    const bool search = CalculationMode != 0;
    const struct {
        bool read;
        const std::string* path;
    } others[] = {
        {true, &DefaultConfigFileName},
        {true, &ProjectFilePath},
        {true, &JPLEphemFilePath},
        {HasSitesFilePath(), &SitesFilePath},
        {HasUpdatesFilePath(), &UpdatesFilePath},
        {search, &AstOrbFilePath},
        {search, &StarCatalogFilePath},
    };
    for (const auto& input : others) {
        if (input.read && file.IsSameFile(*input.path)) {
            return kOtherInput;
        }
    }
    return HasInputEventsFilePath() && file.IsSameFile(InputEventsFilePath) ? kEventsInput
                                                                            : kNotInput;
}

// Returns true when the file's place cannot be got or was never recorded. Only a place already in
// writtenOutputs refuses the file.
bool QVModuleAppl::TakeOutput(const ktzlib::KTZFile& file) const {
    ktzlib::KTZFilePlace place;
    return !(file.GetPlace(place) && writtenOutputs.count(place) != 0);
}

// A file whose place cannot be got is not remembered, so a later TakeOutput will not refuse it.
void QVModuleAppl::KeepOutput(const ktzlib::KTZFile& file) {
    ktzlib::KTZFilePlace place;
    if (file.GetPlace(place)) {
        writtenOutputs.insert(place);
    }
}

// The end date is derived only if none of the three End keys came from a file. If only EndYear
// 2006 is given, all three stay as they are, with EndMonth and EndDay at their defaults.
void QVModuleAppl::SetDefaultEndDate() {
    if (KeyStatus[kKeyEndYear] != kStatusDefault || KeyStatus[kKeyEndMonth] != kStatusDefault ||
        KeyStatus[kKeyEndDay] != kStatusDefault) {
        return;
    }
    EndYear = StartYear;
    EndMonth = StartMonth;
    EndDay = StartDay;
    KeyStatus[kKeyEndYear] = kStatusDerived;
    KeyStatus[kKeyEndMonth] = kStatusDerived;
    KeyStatus[kKeyEndDay] = kStatusDerived;
}

// Keys at status 0 are skipped. The key's format token makes Format##format pick FormatPlain or
// FormatOrbit.
void QVModuleAppl::ReportParameters() {
#define QV_KEY_REPORT(name, type, value, format)                      \
    if (KeyStatus[kKey##name] != kStatusDefault) {                    \
        ReportParameter(KeyStatus[kKey##name], #name, Format##format(name)); \
    }
    QV_CONFIG_KEYS(QV_KEY_REPORT)
#undef QV_KEY_REPORT
}

void QVModuleAppl::ReportParameter(int status, const char* key, const std::string& valueText) {
    std::string text = "Parameter ";
    text += key;
    // Status 3 reads "assigned". Any other status names a file: 1 names quorvel.config and
    // anything else the project path, as in "Parameter StartYear from file quorvel.config: 2004".
    if (status == kStatusDerived) {
        text += " assigned ";
    } else {
        text += " from file ";
        text += status == kStatusDefaultFile ? DefaultConfigFileName : ProjectFilePath;
        text += ": ";
    }
    text += valueText;
    text += "\n";
    Info(kMsgParameter, text, nullptr);
}

}  // namespace ktzquorvel
}  // namespace ktz
