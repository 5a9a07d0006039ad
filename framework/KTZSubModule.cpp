/*
 * Forwards every message level, Info through Message, to the owning module with code, text and
 * source unchanged, and returns the owner's result. Only the name and the message text come from
 * the delegate, with fixed fallbacks while none is set.
 */
#include "KTZSubModule.h"

#include "KTZModule.h"

namespace ktz {
namespace ktzlib {

namespace {
// Static, so that GetName can return a reference that stays valid after the call.
const std::string kUnknownName = "Unknown";
const char* const kUnknownMessage = "Unknown message";
}  // namespace

KTZSubModule::KTZSubModule(KTZModule* owner) : pOwner(owner) {}

const std::string& KTZSubModule::GetName() const {
    return pDelegate != nullptr ? pDelegate->GetName() : kUnknownName;
}

int KTZSubModule::Info(int code, const std::string& extra, KTZAbsModule* source) {
    return pOwner->Info(code, extra, source);
}

int KTZSubModule::Warning(int code, const std::string& extra, KTZAbsModule* source) {
    return pOwner->Warning(code, extra, source);
}

int KTZSubModule::Error(int code, const std::string& extra, KTZAbsModule* source) {
    return pOwner->Error(code, extra, source);
}

int KTZSubModule::Debug(int code, const std::string& extra, KTZAbsModule* source) {
    return pOwner->Debug(code, extra, source);
}

int KTZSubModule::Message(int code, const std::string& extra, KTZAbsModule* source) {
    return pOwner->Message(code, extra, source);
}

std::string KTZSubModule::MessageText(int code) const {
    return pDelegate != nullptr ? pDelegate->MessageText(code) : kUnknownMessage;
}

}  // namespace ktzlib
}  // namespace ktz
