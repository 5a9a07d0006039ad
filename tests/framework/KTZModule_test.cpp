/*
 * Tests a tree of logging modules. A message raised anywhere prints one line: its level, the
 * raising module's name, the message text, then any extra text. Message prints the text without
 * level or name. A submodule can drop codes on their way up the tree. FindMainModule walks owners
 * up to the root, and GetVersion formats version text by release kind and mode.
 */
#include <gtest/gtest.h>

#include <string>

#include "KTZMainModule.h"
#include "KTZModule.h"
#include "KTZSubModule.h"

using ktz::ktzlib::KTZAbsModule;
using ktz::ktzlib::KTZMainModule;
using ktz::ktzlib::KTZModule;
using ktz::ktzlib::KTZSubModule;

namespace {

class RootModule : public KTZMainModule {
public:
    // releaseKind picks the version suffix, as the VersionTexts cases show: 1 gives BETA, 2 gives
    // ALPHA, 0 gives none.
    explicit RootModule(int releaseKind = 1)
        : KTZMainModule("Root", 2, 2, 0, 2004, 2014, releaseKind) {}
    int InitModule() override { return 0; }
    std::string MessageText(int code) const override {
        switch (code) {
            case 0: return "No error.\n";
            case 11: return "";
            default: return KTZModule::MessageText(code);
        }
    }
};

// Code 1's text names the module that supplies it, so a line shows whose text was used, such as
// "Leaf text".
class WorkerModule : public KTZModule {
public:
    WorkerModule(const std::string& name, KTZSubModule* parent) : KTZModule(name, parent) {}
    std::string MessageText(int code) const override {
        if (code == 1) return GetName() + " text\n";
        return KTZModule::MessageText(code);
    }
};

// Drops warning 7, as the submodules of readers drop their noisy codes.
class DroppingSubModule : public KTZSubModule {
public:
    explicit DroppingSubModule(KTZModule* owner) : KTZSubModule(owner) {}
    // Leaf's warning 7 reaches this submodule through the chain above Leaf and prints nothing;
    // other codes, and errors with code 7, go on to the base handling.
    int Warning(int code, const std::string& extra, KTZAbsModule* source) override {
        if (code == 7) return 0;
        return KTZSubModule::Warning(code, extra, source);
    }
};

// Root -> sub -> Worker -> sub -> Leaf
struct Tree {
    // Members are built in declaration order, so each owner exists before the module handed its
    // address.
    RootModule root;
    DroppingSubModule rootSub{&root};
    WorkerModule worker{"Worker", &rootSub};
    KTZSubModule workerSub{&worker};
    WorkerModule leaf{"Leaf", &workerSub};
};

// Runs f with standard output captured, checks its result, and returns what it printed; each
// CaptureStdout must be paired with GetCapturedStdout.
template <class F>
std::string Captured(F f, int expectResult = 0) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(f(), expectResult);
    return testing::internal::GetCapturedStdout();
}

TEST(KTZModuleTest, RootAssemblesLogLines) {
    RootModule root;
    EXPECT_EQ(Captured([&] { return root.Info(11, "extra\n", nullptr); }), "INFO: Root  extra\n");
    EXPECT_EQ(Captured([&] { return root.Warning(0, "", nullptr); }), "WARNING: Root No error.\n");
    // A code without text falls back to its number and a newline, so on the next line "-3\n" is
    // followed by a space and the extra "x".
    EXPECT_EQ(Captured([&] { return root.Error(42, "", nullptr); }), "ERROR: Root 42\n");
    EXPECT_EQ(Captured([&] { return root.Debug(-3, "x", nullptr); }), "DEBUG: Root -3\n x");
    EXPECT_EQ(Captured([&] { return root.Message(0, "", nullptr); }), "No error.\n");
    EXPECT_EQ(Captured([&] { return root.Message(11, "*", nullptr); }), " *");
}

TEST(KTZModuleTest, MessageCarriesNameAndTextOfRaiser) {
    Tree t;
    EXPECT_EQ(Captured([&] { return t.leaf.Error(1, "f.dat\n", nullptr); }),
              "ERROR: Leaf Leaf text\n f.dat\n");
    EXPECT_EQ(Captured([&] { return t.worker.Info(1, "", nullptr); }), "INFO: Worker Worker text\n");
    EXPECT_EQ(Captured([&] { return t.leaf.Message(1, "", nullptr); }), "Leaf text\n");
    // An explicit source wins over the module called.
    EXPECT_EQ(Captured([&] { return t.worker.Debug(1, "", &t.leaf); }), "DEBUG: Leaf Leaf text\n");
    // With a source given, the name and text come from Leaf; Leaf has no text for code 5, so its
    // number is printed.
    EXPECT_EQ(Captured([&] { return t.workerSub.Info(5, "", &t.leaf); }), "INFO: Leaf 5\n");
}

TEST(KTZModuleTest, SubmoduleOverrideDropsOnlyItsWarnings) {
    Tree t;
    EXPECT_EQ(Captured([&] { return t.leaf.Warning(7, "gone\n", nullptr); }), "");
    EXPECT_EQ(Captured([&] { return t.leaf.Error(7, "", nullptr); }), "ERROR: Leaf 7\n");
    EXPECT_EQ(Captured([&] { return t.leaf.Warning(1, "", nullptr); }), "WARNING: Leaf Leaf text\n");
}

TEST(KTZModuleTest, SubmoduleAnswersUnknownWithoutDelegate) {
    RootModule root;
    KTZSubModule sub(&root);
    EXPECT_EQ(sub.GetName(), "Unknown");
    EXPECT_EQ(sub.MessageText(0), "Unknown message");
    EXPECT_EQ(sub.GetOwner(), &root);
}

TEST(KTZModuleTest, FindMainModuleReachesRoot) {
    Tree t;
    EXPECT_EQ(t.root.FindMainModule(), &t.root);
    EXPECT_EQ(t.leaf.FindMainModule(), &t.root);
    KTZModule orphan("Orphan", nullptr);
    // A module with no owner that is not itself a main module finds none and returns nullptr.
    EXPECT_EQ(orphan.FindMainModule(), nullptr);
}

TEST(KTZModuleTest, VersionTexts) {
    struct Case {
        int releaseKind;
        int mode;
        const char* expected;
    };
    const Case cases[] = {
        {1, 0, "  Root 2.2.0 BETA 2004 - 2014\n"},
        {1, 1, "Root 2.2.0 BETA"},
        {2, 0, "  Root 2.2.0 ALPHA 2004 - 2014\n"},
        {2, 1, "Root 2.2.0 ALPHA"},
        {0, 0, "  Root 2.2.0 2004 - 2014\n"},
        {0, 1, "Root 2.2.0"},
        {1, 2, ""},
        {1, -1, ""},
    };
    for (const Case& c : cases) {
        RootModule root(c.releaseKind);
        // The string starts non-empty to show that GetVersion replaces its content; modes 2 and -1
        // leave it empty.
        std::string out = "previous content";
        root.GetVersion(out, c.mode);
        EXPECT_EQ(out, c.expected) << "kind " << c.releaseKind << " mode " << c.mode;
    }
    RootModule root;
    testing::internal::CaptureStdout();
    root.PrintVersion();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  Root 2.2.0 BETA 2004 - 2014\n");
}

}  // namespace
