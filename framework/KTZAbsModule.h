#ifndef KTZABSMODULE_H
#define KTZABSMODULE_H

#include <string>

namespace ktz {
namespace ktzlib {

// Interface of a node of the module tree. Messages raised anywhere travel up
// the tree by these virtual calls; only the root formats and prints them.
//
// The five message operations share one signature:
//   code    index into the source module's message table
//   extra   text appended after one blank when not empty ("" for none)
//   source  module that raised the message; null stands for the module called
// and return 0 in this system (the root's result, passed back down).
class KTZAbsModule {
public:
    virtual ~KTZAbsModule();

    // Name printed after the log prefix.
    virtual const std::string& GetName() const = 0;
    virtual int Info(int code, const std::string& extra, KTZAbsModule* source) = 0;
    virtual int Warning(int code, const std::string& extra, KTZAbsModule* source) = 0;
    virtual int Error(int code, const std::string& extra, KTZAbsModule* source) = 0;
    virtual int Debug(int code, const std::string& extra, KTZAbsModule* source) = 0;
    // Plain message: the text alone, no prefix and no module name.
    virtual int Message(int code, const std::string& extra, KTZAbsModule* source) = 0;
    // Text of a message code, with its own trailing newline where one is printed.
    virtual std::string MessageText(int code) const = 0;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
