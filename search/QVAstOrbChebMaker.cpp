/*
 * Wraps one QVAstOrbCalc as a Chebyshev maker. The constructor creates the maker's module first
 * and then the orbit object under that module's submodule, so the orbit's warnings pass through
 * QVChebAstOrbSubModule::Warning, which drops code 1 and hands every other code to the base class.
 * Evaluate turns each node time into ProcessAsteroid's position. The destructor releases the two
 * objects in the reverse order of their creation.
 */
#include "QVAstOrbChebMaker.h"

#include "QVAstOrbCalc.h"

namespace ktz {
namespace ktzquorvel {

namespace {

// Empty extra text for the node-failure error, which carries no detail.
const std::string kNoExtra;
// Error code of a failed node evaluation (no text of its own).
constexpr int kNodeFailed = 1;

}  // namespace

int QVChebAstOrbSubModule::Warning(int code, const std::string& extra,
                                   ktzlib::KTZAbsModule* source)
{
    // The ET-UT fallback of the maker's orbit is expected.
    if (code == 1) return 0;
    return KTZSubModule::Warning(code, extra, source);
}

QVModuleChebAstOrbCalc::QVModuleChebAstOrbCalc(ktzlib::KTZSubModule* parent)
    : KTZModule("QVChebAstOrbCalc", parent), SubModule(new QVChebAstOrbSubModule(this))
{
}

QVModuleChebAstOrbCalc::~QVModuleChebAstOrbCalc() { delete SubModule; }

QVAstOrbChebMaker::QVAstOrbChebMaker(ktzlib::KTZSubModule* parent,
                                     ktzastrodata::KTZJPLEph* ephemeris, double t0, double m,
                                     double w, double o, double i, double e, double a,
                                     double fallbackEtMinusUt, double t1, double t2)
    : Module(new QVModuleChebAstOrbCalc(parent)), OrbitCalc(nullptr)
{
    try {
        OrbitCalc = new QVAstOrbCalc(Module->SubModule, ephemeris, t0, m, w, o, i, e, a,
                                     fallbackEtMinusUt, t1, t2);
    } catch (...) {
        // A throwing constructor runs no destructor, so the module made in the initialiser list is
        // freed here; the rethrow passes the orbit's error, such as KTZJPLERR, on to the caller.
        delete Module;
        throw;
    }
}

QVAstOrbChebMaker::~QVAstOrbChebMaker()
{
    // The orbit goes first because its parent is Module->SubModule, which the module's destructor
    // deletes.
    delete OrbitCalc;
    delete Module;
}

ktzmathlib::KTZVector QVAstOrbChebMaker::Evaluate(double t)
{
    ktzmathlib::KTZVector position(0.0, 0.0, 0.0);
    if (OrbitCalc->ProcessAsteroid(position, t) != 0) {
        // The series then receives the zero vector at this node; the error is the caller's only
        // sign of it.
        Module->Error(kNodeFailed, kNoExtra, nullptr);
        return ktzmathlib::KTZVector(0.0, 0.0, 0.0);
    }
    return position;
}

}  // namespace ktzquorvel
}  // namespace ktz
