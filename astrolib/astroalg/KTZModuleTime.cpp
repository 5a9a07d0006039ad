/*
 * Time-conversion message module that owns two sub-modules, TAI-UTC and ET-UT. It creates them
 * with itself as owner and deletes them in its destructor. Each sub-module's GetOwner casts back
 * to KTZModuleTime, which is sound because its constructor accepts no other owner. MessageText
 * maps codes 0 to 11 onto the table and passes any other code to KTZModule.
 */
#include "KTZModuleTime.h"

namespace ktz {
namespace ktzastroalg {

namespace {

const char* const kTimeMessages[] = {
    "No error.\n",                                                           // 0
    "timnf: Duration in seconds of the previous day conversion error\n.",    // 1
    "timnf: Renormalization of time error.\n",                               // 2
    "timnf: Trivial case conversion error.\n",                               // 3
    "cnvtim: timnf( mjd2, sec2, scale )\n",                                  // 4
    "cnvtim: delta_t1\n",                                                    // 5
    "cnvtim: delta_t2\n",                                                    // 6
    "cnvtim: ET -> UT1 error\n",                                             // 7
    "cnvtim: TAI -> UTC error1\n",                                           // 8
    "cnvtim: TAI -> UTC error2\n",                                           // 9
    "cnvtim: UTC -> TAI error\n",                                            // 10
    "cnvtim: wrong scale.\n",                                                // 11
};
// The count follows the table, so an added entry widens the accepted code range by itself.
const int kTimeMessageCount = sizeof kTimeMessages / sizeof kTimeMessages[0];

}  // namespace

KTZTimeEtUtSubModule::KTZTimeEtUtSubModule(KTZModuleTime* owner) : KTZSubModule(owner) {}

KTZModuleTime* KTZTimeEtUtSubModule::GetOwner() const
{
    // A static_cast is enough: the only constructor takes a KTZModuleTime*.
    return static_cast<KTZModuleTime*>(KTZSubModule::GetOwner());
}

KTZTimeTaiUtcSubModule::KTZTimeTaiUtcSubModule(KTZModuleTime* owner) : KTZSubModule(owner) {}

KTZModuleTime* KTZTimeTaiUtcSubModule::GetOwner() const
{
    return static_cast<KTZModuleTime*>(KTZSubModule::GetOwner());
}

KTZModuleTime::KTZModuleTime(ktzlib::KTZSubModule* parent)
    : KTZModule("KTZModuleTime", parent),
      TaiUtcSubModule(new KTZTimeTaiUtcSubModule(this)),
      EtUtSubModule(new KTZTimeEtUtSubModule(this))
{
}

KTZModuleTime::~KTZModuleTime()
{
    // Deleted in the reverse of the order of creation.
    delete EtUtSubModule;
    delete TaiUtcSubModule;
}

std::string KTZModuleTime::MessageText(int code) const
{
    // Negative codes, or codes of kTimeMessageCount and above, go to the base module's text.
    if (code >= 0 && code < kTimeMessageCount) return kTimeMessages[code];
    return KTZModule::MessageText(code);
}

}  // namespace ktzastroalg
}  // namespace ktz
