// Shared set-up of the search tests: a root module whose configuration fields
// the tests set directly, a search engine under its search submodule, and an
// ephemeris the tests can open. The search's settings reach it only through
// the root module.
#ifndef SEARCHFIXTURE_H
#define SEARCHFIXTURE_H

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

#include "KTZJPLEph.h"
#include "QVCalc.h"
#include "QVCalcSubModule.h"
#include "QVModuleAppl.h"

namespace searchtest {

using ktz::ktzastrodata::KTZJPLEph;
using ktz::ktzquorvel::QVCalc;
using ktz::ktzquorvel::QVModuleAppl;

// DE405 over 2022-11-07 .. 2023-12-31.
inline std::string TestEphemerisPath() { return std::string(QUORVEL_TEST_DATA) + "/jpl_de405-2023.bin"; }

class SearchFixture : public ::testing::Test {
protected:
    SearchFixture() : appl("", "Quorvel", 2, 2, 0, 2004, 2014, 1)
    {
        appl.ET_UT = 69.184;
        appl.JPLEphemFilePath = TestEphemerisPath();
    }
    ~SearchFixture() override { ResetCalc(); }

    // Drops the engine (and an ephemeris the test opened), so that the next
    // Calc() sees the fields as set by then.
    void ResetCalc()
    {
        if (calc) delete calc->Ephemeris;
        calc.reset();
    }

    // The engine, created on first use with the fields as set by then.
    QVCalc& Calc()
    {
        if (!calc) calc.reset(new QVCalc(appl.pQVCalcSubModule));
        return *calc;
    }

    // The engine with the test ephemeris opened, as an entry would have it.
    QVCalc& CalcWithEphemeris(const std::string& path = TestEphemerisPath())
    {
        QVCalc& c = Calc();
        if (c.Ephemeris == nullptr) {
            c.Ephemeris = new KTZJPLEph();
            EXPECT_EQ(0, c.Ephemeris->Open(path)) << path;
            c.AU = c.Ephemeris->GetAU();
        }
        return c;
    }

    QVModuleAppl appl;
    std::unique_ptr<QVCalc> calc;
};

// Standard output written while f runs.
template <class F>
std::string CaptureOutput(F f)
{
    std::cout << std::flush;
    ::testing::internal::CaptureStdout();
    f();
    std::cout << std::flush;
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace searchtest

#endif
