#ifndef KTZSUBMODULE_H
#define KTZSUBMODULE_H

#include <string>

#include "KTZAbsModule.h"

namespace ktz {
namespace ktzlib {

class KTZModule;

// A child object of a module (its owner) that lower modules name as their
// parent. Every message is passed to the owner unchanged. Derived submodules
// add configuration getters and may override Warning to drop given codes
// (returning 0) and call KTZSubModule::Warning for the others.
class KTZSubModule : public KTZAbsModule {
public:
    // owner: the module that contains this submodule; not owned.
    explicit KTZSubModule(KTZModule* owner);

    // The delegate's name when one is set, else "Unknown".
    const std::string& GetName() const override;
    int Info(int code, const std::string& extra, KTZAbsModule* source) override;
    int Warning(int code, const std::string& extra, KTZAbsModule* source) override;
    int Error(int code, const std::string& extra, KTZAbsModule* source) override;
    int Debug(int code, const std::string& extra, KTZAbsModule* source) override;
    int Message(int code, const std::string& extra, KTZAbsModule* source) override;
    // The delegate's text when one is set, else "Unknown message".
    std::string MessageText(int code) const override;

    KTZModule* GetOwner() const { return pOwner; }

private:
    KTZModule* const pOwner;
    KTZAbsModule* pDelegate = nullptr;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
