/*
 * Routes messages through a tree of modules. Each of the five message calls goes to Report, which
 * passes the message up to the parent submodule and keeps the module that first raised it as the
 * source. At the root, Report builds the line from that module's name and its MessageText, then
 * writes it with Output. FindMainModule follows the same parent links up to the root.
 */
#include "KTZModule.h"

#include <iostream>

#include "KTZMainModule.h"
#include "KTZPrintOuts.h"
#include "KTZSubModule.h"

namespace ktz {
namespace ktzlib {

namespace {
const char* const kPrefixInfo = "INFO: ";
const char* const kPrefixWarning = "WARNING: ";
const char* const kPrefixError = "ERROR: ";
const char* const kPrefixDebug = "DEBUG: ";
}  // namespace

KTZModule::KTZModule(const std::string& name, KTZSubModule* parent)
    : name(name), pParent(parent) {}

const std::string& KTZModule::GetName() const { return name; }

int KTZModule::Info(int code, const std::string& extra, KTZAbsModule* source) {
    return Report(&KTZAbsModule::Info, kPrefixInfo, code, extra, source);
}

int KTZModule::Warning(int code, const std::string& extra, KTZAbsModule* source) {
    return Report(&KTZAbsModule::Warning, kPrefixWarning, code, extra, source);
}

int KTZModule::Error(int code, const std::string& extra, KTZAbsModule* source) {
    return Report(&KTZAbsModule::Error, kPrefixError, code, extra, source);
}

int KTZModule::Debug(int code, const std::string& extra, KTZAbsModule* source) {
    return Report(&KTZAbsModule::Debug, kPrefixDebug, code, extra, source);
}

int KTZModule::Message(int code, const std::string& extra, KTZAbsModule* source) {
    // Message passes no prefix, so the root prints only the text and the extra text, without a
    // name.
    return Report(&KTZAbsModule::Message, nullptr, code, extra, source);
}

std::string KTZModule::MessageText(int code) const { return std::to_string(code) + "\n"; }

void KTZModule::Output(const std::string& text) {
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A run whose print-outs are lost ends at once, before it puts an
    // output in place.
    FlushPrintOuts();
}

KTZMainModule* KTZModule::FindMainModule() {
    KTZModule* current = this;
    while (current->pParent != nullptr) {
        // The owner of each parent submodule is the next module up; a module with no parent ends
        // the walk.
        current = current->pParent->GetOwner();
    }
    return dynamic_cast<KTZMainModule*>(current);
}

int KTZModule::Report(MessageOp op, const char* prefix, int code, const std::string& extra,
                      KTZAbsModule* source) {
    if (pParent != nullptr) {
        // The source is fixed to the module that first raised the message, so the root names that
        // module and not itself or a module in between.
        return (pParent->*op)(code, extra, source != nullptr ? source : this);
    }
    const KTZAbsModule* raiser = source != nullptr ? source : this;
    std::string line;
    if (prefix != nullptr) {
        line = prefix;
        line += raiser->GetName();
        line += ' ';
    }
    // MessageText is virtual and is called on the module that raised the message, so that module's
    // own table applies. For example, Error(3, "x") from a KTZModuleConfigReader prints "ERROR:
    // KTZModuleConfigReader Parameter not found: x".
    line += raiser->MessageText(code);
    if (!extra.empty()) {
        line += ' ';
        line += extra;
    }
    Output(line);
    // A forwarded message returns whatever the parent returns; the root always returns 0.
    return 0;
}

}  // namespace ktzlib
}  // namespace ktz
