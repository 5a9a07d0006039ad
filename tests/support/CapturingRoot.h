#ifndef CAPTURINGROOT_H
#define CAPTURINGROOT_H

#include <string>

#include "KTZMainModule.h"
#include "KTZSubModule.h"

// A root module that collects its log lines instead of printing them, with
// one submodule to hang a module under test from.
class CapturingRoot : public ktz::ktzlib::KTZMainModule {
public:
    CapturingRoot() : KTZMainModule("Root", 1, 0, 0, 2004, 2014, 0) {}
    int InitModule() override { return 0; }
    void Output(const std::string& text) override { lines += text; }
    // The lines written so far; clears them.
    std::string Take()
    {
        std::string taken;
        taken.swap(lines);
        return taken;
    }

    std::string lines;
    ktz::ktzlib::KTZSubModule sub{this};
};

#endif
