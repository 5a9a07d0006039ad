// The root module in-process: defaults, getters of the submodules, the
// warnings they drop, the message table and the configuration keys.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include "KTZModule.h"
#include "KTZOStrFile.h"
#include "QVAstOrbReadSubModule.h"
#include "QVCalcSubModule.h"
#include "QVConfig.h"
#include "QVDateWindowModule.h"
#include "QVEventDataReaderSubModule.h"
#include "QVEventDataWriterSubModule.h"
#include "QVModuleAppl.h"
#include "QVModuleCalc.h"
#include "QVModuleEventDataReader.h"
#include "QVModuleEventDataWriter.h"
#include "QVTychoReadSubModule.h"
#include "support/ScratchDir.h"

using ktz::ktzlib::KTZModule;
using ktz::ktzlib::KTZOStrFile;
using ktz::ktzlib::KTZSubModule;
using ktz::ktzquorvel::QVConfig;
using ktz::ktzquorvel::QVModuleAppl;

namespace {

// The project path defaults to "p.config", the name Init writes the project file under, so
// InitModule run inside the scratch directory finds it. The numbers 2, 2, 0 come back as "Quorvel
// 2.2.0 BETA" in the MessageTable test. The caller owns the returned object; every test wraps it
// in a unique_ptr.
QVModuleAppl* NewRoot(const std::string& projectPath = "p.config") {
    return new QVModuleAppl(projectPath, "Quorvel", 2, 2, 0, 2004, 2014, 1);
}

// Runs InitModule in dir with the two files; output captured and dropped.
int Init(QVModuleAppl& root, const ScratchDir& dir, const std::string& defaults,
         const std::string& project) {
    // The defaults file is always named "quorvel.config"; an empty string gives a file with no
    // keys, as in the worker-module test.
    dir.Write("quorvel.config", defaults);
    dir.Write("p.config", project);
    // The working directory is saved so it can be restored. If getcwd fails, chdir is never tried.
    // Returning -1 makes the callers' ASSERT_EQ against 0 or 3 fail.
    char previous[4096];
    if (::getcwd(previous, sizeof previous) == nullptr || ::chdir(dir.Path().c_str()) != 0) {
        ADD_FAILURE() << "cannot enter " << dir.Path();
        return -1;
    }
    // InitModule's printout is captured only to keep test output quiet. GetCapturedStdout must
    // still be called to end the capture before Captured or a later test starts another.
    testing::internal::CaptureStdout();
    const int result = root.InitModule();
    testing::internal::GetCapturedStdout();
    // Going back to the previous directory keeps later tests' relative paths working after this
    // ScratchDir is gone.
    EXPECT_EQ(::chdir(previous), 0);
    return result;
}

// Runs f with stdout captured, expects it to return 0 (Warning, Error and Info all do here), and
// returns exactly what was printed.
std::string Captured(const std::function<int()>& f) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(f(), 0);
    return testing::internal::GetCapturedStdout();
}

// No InitModule call, so every value comes from the constructors. MinA and MaxDiameter are the
// smallest positive normal double and the largest double. EndAsteroidNumber is INT_MAX.
TEST(QVModuleApplTest, DefaultsReachTheGetters) {
    std::unique_ptr<QVModuleAppl> root(NewRoot());
    const auto& calc = *root->pQVCalcSubModule;
    EXPECT_EQ(calc.GetJPLEphemFilePath(), "unxp2000.405");
    EXPECT_EQ(calc.GetScanStep(), 1440);
    EXPECT_EQ(calc.GetET_UT(), 65.877347);
    EXPECT_EQ(calc.GetExtraRadius(), 3.0);
    EXPECT_EQ(calc.GetMinA(), 2.2250738585072014e-308);
    EXPECT_EQ(calc.GetMaxDiameter(), 1.7976931348623157e308);
    EXPECT_EQ(calc.GetIfPath(), 1);
    EXPECT_EQ(calc.GetSitesFilePath(), "Sites.txt");
    EXPECT_EQ(calc.GetEndYear(), 2005);
    const auto& orbits = *root->pQVAstOrbReadSubModule;
    EXPECT_EQ(orbits.GetEndAsteroidNumber(), 2147483647);
    EXPECT_EQ(orbits.GetStartAsteroidNumber(), 1);
    EXPECT_EQ(orbits.GetUpdatesExpirePeriod(), 730);
    EXPECT_EQ(root->pQVTychoReadSubModule->GetMaxMv(), std::numeric_limits<double>::max());
    EXPECT_EQ(root->CalculationMode, 1);
    EXPECT_EQ(root->AstOrbFilePath, "astorb.dat");
    EXPECT_EQ(root->StarCatalogFilePath, "Tycho2.dat");
    EXPECT_EQ(root->UpdatesFilePath, "Updates.txt");
    EXPECT_EQ(root->InputEventsFilePath, "results.bin");
    EXPECT_FALSE(root->HasInputEventsFilePath() || root->HasOutputEventsFilePath() ||
                 root->HasSitesFilePath() || root->HasUpdatesFilePath());
    // Each submodule points back to the root that created it.
    EXPECT_EQ(root->pQVAstOrbReadSubModule->GetModuleAppl(), root.get());
}

// The defaults file sets StartYear 2001 and the project file sets 2010, and the project wins. No
// end date is given, so it is derived from the start: 2010/6/15 gives 2010/6/15.
TEST(QVModuleApplTest, ConfiguredValuesAndDerivedEndDateReachEverySubmodule) {
    ScratchDir dir;
    std::unique_ptr<QVModuleAppl> root(NewRoot());
    ASSERT_EQ(Init(*root, dir,
                   "string JPLEphemFilePath de405.bin\nint StartYear 2001\n"
                   "string SitesFilePath s.txt\n",
                   "int StartYear 2010\nint StartMonth 6\nint StartDay 15\n"
                   "double OrbitE 0.25\nint AsteroidNumber 433\ndouble MaxMv 11.5\n"),
              0);
    const auto& calc = *root->pQVCalcSubModule;
    const auto& reader = *root->pQVEventDataReaderSubModule;
    const auto& writer = *root->pQVEventDataWriterSubModule;
    EXPECT_EQ(calc.GetJPLEphemFilePath(), "de405.bin");
    // The casts give the braced list a single pointer type, so the three submodules can be checked
    // through their shared date-window base.
    for (const ktz::ktzquorvel::QVDateWindowSubModule* s :
         {static_cast<const ktz::ktzquorvel::QVDateWindowSubModule*>(&calc),
          static_cast<const ktz::ktzquorvel::QVDateWindowSubModule*>(&reader),
          static_cast<const ktz::ktzquorvel::QVDateWindowSubModule*>(&writer)}) {
        EXPECT_EQ(s->GetStartYear(), 2010);
        EXPECT_EQ(s->GetStartMonth(), 6);
        EXPECT_EQ(s->GetStartDay(), 15);
        EXPECT_EQ(s->GetEndYear(), 2010);
        EXPECT_EQ(s->GetEndMonth(), 6);
        EXPECT_EQ(s->GetEndDay(), 15);
    }
    // KeyStatus as observed here: 1 means set by the defaults file only, 2 by the project file, 3
    // derived (EndDay), 0 untouched (ScanStep).
    EXPECT_EQ(root->KeyStatus[QVModuleAppl::kKeyJPLEphemFilePath], 1);
    EXPECT_EQ(root->KeyStatus[QVModuleAppl::kKeyStartYear], 2);
    EXPECT_EQ(root->KeyStatus[QVModuleAppl::kKeyEndDay], 3);
    EXPECT_EQ(root->KeyStatus[QVModuleAppl::kKeyScanStep], 0);
    // SitesFilePath came from the defaults file alone, and that still counts as set.
    EXPECT_TRUE(root->HasSitesFilePath());
    EXPECT_FALSE(root->HasUpdatesFilePath());
    // AsteroidNumber reaches both the orbit reader and the calculation submodule; MaxMv reaches
    // the star reader.
    EXPECT_EQ(root->pQVAstOrbReadSubModule->GetOrbitE(), 0.25);
    EXPECT_EQ(root->pQVAstOrbReadSubModule->GetAsteroidNumber(), 433);
    EXPECT_EQ(calc.GetAsteroidNumber(), 433);
    EXPECT_EQ(root->pQVTychoReadSubModule->GetMaxMv(), 11.5);
}


// This time the end date is given explicitly, so nothing is derived. The modules must report the
// window of the submodule they were built on.
TEST(QVModuleApplTest, WorkerModulesReadTheDateWindowOfTheirSubmodule) {
    ScratchDir dir;
    std::unique_ptr<QVModuleAppl> root(NewRoot());
    ASSERT_EQ(Init(*root, dir, "",
                   "int StartYear 2010\nint StartMonth 6\nint StartDay 15\n"
                   "int EndYear 2011\nint EndMonth 7\nint EndDay 20\n"),
              0);
    // Each worker module is built from its submodule's pointer, after InitModule has filled that
    // submodule.
    const ktz::ktzquorvel::QVModuleCalc calc(root->pQVCalcSubModule);
    const ktz::ktzquorvel::QVModuleEventDataReader reader(root->pQVEventDataReaderSubModule);
    const ktz::ktzquorvel::QVModuleEventDataWriter writer(root->pQVEventDataWriterSubModule);
    for (const ktz::ktzquorvel::QVDateWindowModule* m :
         {static_cast<const ktz::ktzquorvel::QVDateWindowModule*>(&calc),
          static_cast<const ktz::ktzquorvel::QVDateWindowModule*>(&reader),
          static_cast<const ktz::ktzquorvel::QVDateWindowModule*>(&writer)}) {
        EXPECT_EQ(m->GetStartYear(), 2010);
        EXPECT_EQ(m->GetStartMonth(), 6);
        EXPECT_EQ(m->GetStartDay(), 15);
        EXPECT_EQ(m->GetEndYear(), 2011);
        EXPECT_EQ(m->GetEndMonth(), 7);
        EXPECT_EQ(m->GetEndDay(), 20);
    }
}
// An unknown key makes InitModule return 3. Nothing from the project file applies, not even
// StartYear, which comes before the bad line. The defaults file's ScanStep 60 still holds, and
// EndYear stays unset and underived.
TEST(QVModuleApplTest, FailingProjectFileKeepsDefaultFileValuesOnly) {
    ScratchDir dir;
    std::unique_ptr<QVModuleAppl> root(NewRoot());
    EXPECT_EQ(Init(*root, dir, "int ScanStep 60\n", "int StartYear 2010\nint Bad 1\n"), 3);
    EXPECT_EQ(root->ScanStep, 60);
    EXPECT_EQ(root->StartYear, 2004);  // the project file applies nothing
    EXPECT_EQ(root->KeyStatus[QVModuleAppl::kKeyEndYear], 0);
    EXPECT_EQ(root->EndYear, 2005);
}

// A worker module below a submodule, as the readers and the search have.
class Worker : public KTZModule {
public:
    // The name "Worker" is what every message below prints after its kind, as in "WARNING: Worker
    // 4".
    Worker(KTZSubModule* parent) : KTZModule("Worker", parent) {}
};

// Suppression depends on the submodule and on the message kind. The orbit reader drops warnings
// 15, 20 and 21 even when they carry text, yet prints errors with the same codes. The star reader
// prints those warnings. An empty text prints the code alone.
TEST(QVModuleApplTest, SubmodulesDropTheirWarningCodesOnly) {
    std::unique_ptr<QVModuleAppl> root(NewRoot());
    Worker orbits(root->pQVAstOrbReadSubModule);
    Worker calc(root->pQVCalcSubModule);
    Worker stars(root->pQVTychoReadSubModule);
    for (int code : {15, 20, 21}) {
        EXPECT_EQ(Captured([&] { return orbits.Warning(code, "x\n", nullptr); }), "") << code;
        EXPECT_EQ(Captured([&] { return orbits.Error(code, "", nullptr); }),
                  "ERROR: Worker " + std::to_string(code) + "\n");
        EXPECT_EQ(Captured([&] { return stars.Warning(code, "", nullptr); }),
                  "WARNING: Worker " + std::to_string(code) + "\n");
    }
    // These codes are not in the orbit reader's drop list.
    for (int code : {14, 16, 4}) {
        EXPECT_EQ(Captured([&] { return orbits.Warning(code, "", nullptr); }),
                  "WARNING: Worker " + std::to_string(code) + "\n");
    }
    // The calculation submodule drops warning 4 only. The same code as an Info, and warnings 3 and
    // 15, still print.
    EXPECT_EQ(Captured([&] { return calc.Warning(4, "", nullptr); }), "");
    EXPECT_EQ(Captured([&] { return calc.Info(4, "", nullptr); }), "INFO: Worker 4\n");
    EXPECT_EQ(Captured([&] { return calc.Warning(3, "", nullptr); }), "WARNING: Worker 3\n");
    EXPECT_EQ(Captured([&] { return calc.Warning(15, "", nullptr); }), "WARNING: Worker 15\n");
}

// The run knows its outputs by the places it put them (directory and name,
// links followed): writing one of them again is refused by any path, while a
// file elsewhere that shares an inode with one of them (a hard link here; in
// concurrent runs an inode freed by another run's replacement and reused) is
// no output of this run.
TEST(QVModuleApplTest, OutputsAreThePlacesTheRunPutThemIn) {
    // takes opens an output, asks the run for it, and lets it go out of scope unwritten. The
    // directory count at the end shows such outputs leave no file.
    ScratchDir dir;
    std::unique_ptr<QVModuleAppl> root(NewRoot());
    // Whether the run takes the output at path, once open; it goes unwritten.
    const auto takes = [&root](const std::string& path) {
        KTZOStrFile output(path);
        output.Open();
        return root->TakeOutput(output);
    };
    // The required order is TakeOutput after Open, then Write and Close, then KeepOutput to record
    // the place as written.
    KTZOStrFile report(dir.File("Taranto.txt"));
    ASSERT_TRUE(report.Open());
    EXPECT_TRUE(root->TakeOutput(report));
    ASSERT_TRUE(report.Write("report\n") && report.Close());
    root->KeepOutput(report);
    // The hard link shares Taranto.txt's inode under another name. The symlink is relative and
    // resolves to Taranto.txt.
    ASSERT_EQ(::link(dir.File("Taranto.txt").c_str(), dir.File("Lecce.txt").c_str()), 0);
    ASSERT_EQ(::symlink("Taranto.txt", dir.File("link.txt").c_str()), 0);
    // Accepted: the run keys its outputs by place, not by inode.
    EXPECT_TRUE(takes(dir.File("Lecce.txt")));
    // The plain path, the "/./" spelling and the symlink all resolve to the kept place, so all
    // three are refused.
    for (const std::string& path :
         {dir.File("Taranto.txt"), dir.Path().string() + "/./Taranto.txt", dir.File("link.txt")}) {
        EXPECT_FALSE(takes(path)) << path;
    }
    // Another run's file there now: still a place this run wrote.
    const std::string other = dir.Write("other.txt", "another run's report\n");
    // rename gives Taranto.txt a new inode, yet the place is still refused.
    ASSERT_EQ(::rename(other.c_str(), dir.File("Taranto.txt").c_str()), 0);
    EXPECT_FALSE(takes(dir.File("Taranto.txt")));
    // A failed output puts nothing in place.
    KTZOStrFile failed(dir.File("missing/x.txt"));
    EXPECT_FALSE(failed.Open());
    root->KeepOutput(failed);
    EXPECT_TRUE(takes(dir.File("missing/x.txt")));
    // None of the outputs taken and dropped left anything.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              3);
}

// Codes 0 to 10 have texts and 11 maps to an empty text. Codes outside the table, such as 12 and
// -1, print the number and a newline.
TEST(QVModuleApplTest, MessageTable) {
    std::unique_ptr<QVModuleAppl> root(NewRoot());
    EXPECT_EQ(root->MessageText(0), "No error.\n");
    EXPECT_EQ(root->MessageText(2), "Tycho2 star catalog reading error.\n");
    EXPECT_EQ(root->MessageText(8), "Updates data reading error.\n");
    EXPECT_EQ(root->MessageText(9),
              "  Asteroids occultation program.\n  Written by the Quorvel developers.\n\n");
    EXPECT_EQ(root->MessageText(10), "Init module.\n");
    EXPECT_EQ(root->MessageText(11), "");
    EXPECT_EQ(root->MessageText(12), "12\n");
    EXPECT_EQ(root->MessageText(-1), "-1\n");
    std::string identity;
    root->GetVersion(identity, 1);
    EXPECT_EQ(identity, "Quorvel 2.2.0 BETA");
}

// Every key with its type word, as a configuration file gives them.
TEST(QVConfigTest, DeclaresEveryKeyWithItsType) {
    // The static_assert ties this list to kKeyCount, so a new key without a line fails to compile.
    // Failure messages label key i with lines[i], so the order should follow the key indices.
    const char* const lines[] = {
        "string AstOrbFilePath a",  "string StarCatalogFilePath a", "string JPLEphemFilePath a",
        "int StartYear 1",          "int StartMonth 1",             "int StartDay 1",
        "int EndYear 1",            "int EndMonth 1",               "int EndDay 1",
        "int AsteroidNumber 1",     "int IfOneStar 1",              "int RA_Hour 1",
        "int RA_Min 1",             "double RA_Sec 1",              "int Dec_Deg 1",
        "int Dec_Min 1",            "double Dec_Sec 1",             "double pmRA 1",
        "double pmDec 1",           "int OneStarCatalog 1",         "double OneStarMv 1",
        "double OneStarParallax 1", "int ScanStep 1",               "int IfExtraRadius 1",
        "double ExtraRadius 1",     "double ET_UT 1",               "double UT_UTC 1",
        "double MinA 1",            "double MaxA 1",                "double MinDiameter 1",
        "double MaxDiameter 1",     "int IfOneAsteroid 1",          "double ObservationEpoch 1",
        "double OrbitM 1",          "double OrbitW 1",              "double OrbitO 1",
        "double OrbitI 1",          "double OrbitE 1",              "double OrbitA 1",
        "int OutputType 1",         "string InputEventsFilePath a", "string OutputEventsFilePath a",
        "string SitesFilePath a",   "int CalculationMode 1",        "int IfMySQL 1",
        "int IfPicture 1",          "int IfPath 1",                 "double SunElev 1",
        "double MaxMv 1",           "string UpdatesFilePath a",     "int UpdatesExpirePeriod 1",
        "int StartAsteroidNumber 1", "int EndAsteroidNumber 1",     "int StartSQLNumber 1",
    };
    static_assert(sizeof lines / sizeof lines[0] == QVModuleAppl::kKeyCount, "one line per key");
    std::string all;
    for (const char* line : lines) all += std::string(line) + "\n";
    ScratchDir dir;
    std::unique_ptr<QVModuleAppl> root(NewRoot());
    // The project file names every key, so every status must be 2.
    ASSERT_EQ(Init(*root, dir, "", all), 0);
    for (int key = 0; key < QVModuleAppl::kKeyCount; ++key) {
        EXPECT_EQ(root->KeyStatus[key], 2) << lines[key];
    }

    // A fresh QVConfig returns 1 for a key that was never read and leaves the output untouched; 99
    // serves as the sentinel.
    QVConfig config;
    int value = 99;
    EXPECT_EQ(config.GetEndAsteroidNumber(&value), 1);
    EXPECT_EQ(value, 99);
    // Parameter lookup is case sensitive.
    ASSERT_NE(config.FindParameter("ScanStep"), nullptr);
    EXPECT_EQ(config.FindParameter("scanstep"), nullptr);
}

}  // namespace
