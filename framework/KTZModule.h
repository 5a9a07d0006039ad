#ifndef KTZMODULE_H
#define KTZMODULE_H

#include <string>

#include "KTZAbsModule.h"

namespace ktz {
namespace ktzlib {

class KTZSubModule;
class KTZMainModule;

// A named node of the module tree. A module with a parent forwards every
// message to it; the root (no parent) assembles the log line and writes it
// with Output.
//
// Module classes of the program derive from KTZModule, pass their fixed name
// and parent submodule to this constructor, override MessageText with their
// own table and answer codes outside it with KTZModule::MessageText.
class KTZModule : public KTZAbsModule {
public:
    // name: copied, never changed. parent: not owned; null for the root.
    KTZModule(const std::string& name, KTZSubModule* parent);

    const std::string& GetName() const override;
    int Info(int code, const std::string& extra, KTZAbsModule* source) override;
    int Warning(int code, const std::string& extra, KTZAbsModule* source) override;
    int Error(int code, const std::string& extra, KTZAbsModule* source) override;
    int Debug(int code, const std::string& extra, KTZAbsModule* source) override;
    int Message(int code, const std::string& extra, KTZAbsModule* source) override;
    // Default text: the code in signed decimal followed by "\n".
    std::string MessageText(int code) const override;

    // Writes text to standard output unchanged, then flushes; throws
    // KTZPrintOutError when standard output failed (FlushPrintOuts).
    virtual void Output(const std::string& text);

    // Root of this module's tree; null when the root is no KTZMainModule.
    KTZMainModule* FindMainModule();

    KTZSubModule* GetParent() const { return pParent; }

private:
    using MessageOp = int (KTZAbsModule::*)(int, const std::string&, KTZAbsModule*);

    // Forwards to the parent's same operation, or at the root prints the
    // line "<prefix><name> <text>[ <extra>]" (prefix null: "<text>[ <extra>]").
    int Report(MessageOp op, const char* prefix, int code, const std::string& extra,
               KTZAbsModule* source);

    const std::string name;
    KTZSubModule* const pParent;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
