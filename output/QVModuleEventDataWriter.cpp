#include "QVModuleEventDataWriter.h"

#include "KTZSubModule.h"
// The application submodules live in app/, beside the root module.
#include "../app/QVEventDataWriterSubModule.h"

namespace ktz {
namespace ktzquorvel {

namespace {

const char* const kMessages[] = {
    "No error\n",                      // 0
    "Can't create events file.\n",     // 1
    "Can't write header.\n",           // 2
    "Can't write event.\n",            // 3
    "Start writing events file.",      // 4
    "Events file has been written.",   // 5
    "*",                               // 6
    "\n",                              // 7
};
const int kMessageCount = sizeof kMessages / sizeof kMessages[0];

}  // namespace

QVModuleEventDataWriter::QVModuleEventDataWriter(ktzlib::KTZSubModule* parent)
    : KTZModule("QVModuleEventDataWriter", parent)
{
}

std::string QVModuleEventDataWriter::MessageText(int code) const
{
    if (code >= 0 && code < kMessageCount) {
        return kMessages[code];
    }
    return KTZModule::MessageText(code);
}

QVEventDataWriterSubModule* QVModuleEventDataWriter::Settings() const
{
    return static_cast<QVEventDataWriterSubModule*>(GetParent());
}

int QVModuleEventDataWriter::GetStartYear() const { return Settings()->GetStartYear(); }
int QVModuleEventDataWriter::GetStartMonth() const { return Settings()->GetStartMonth(); }
int QVModuleEventDataWriter::GetStartDay() const { return Settings()->GetStartDay(); }
int QVModuleEventDataWriter::GetEndYear() const { return Settings()->GetEndYear(); }
int QVModuleEventDataWriter::GetEndMonth() const { return Settings()->GetEndMonth(); }
int QVModuleEventDataWriter::GetEndDay() const { return Settings()->GetEndDay(); }

}  // namespace ktzquorvel
}  // namespace ktz
