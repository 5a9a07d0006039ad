#ifndef QVAPPLSUBMODULE_H
#define QVAPPLSUBMODULE_H

#include "KTZSubModule.h"
#include "QVModuleAppl.h"

namespace ktz {
namespace ktzquorvel {

// A submodule of the root module whose getters read the root's fields.
class QVApplSubModule : public ktzlib::KTZSubModule {
public:
    explicit QVApplSubModule(QVModuleAppl* owner) : KTZSubModule(owner) {}

    QVModuleAppl* GetModuleAppl() const { return static_cast<QVModuleAppl*>(GetOwner()); }
};

// The root module that owns parent; null when parent is no submodule of it
// (a worker used on its own).
inline QVModuleAppl* RunModuleAppl(const ktzlib::KTZSubModule* parent) {
    const QVApplSubModule* settings = dynamic_cast<const QVApplSubModule*>(parent);
    return settings != nullptr ? settings->GetModuleAppl() : nullptr;
}

// Whether file is an input of the run whose root module owns parent; false
// for a worker used on its own.
inline bool IsRunInputFile(const ktzlib::KTZSubModule* parent, const ktzlib::KTZFile& file) {
    const QVModuleAppl* appl = RunModuleAppl(parent);
    return appl != nullptr && appl->IsRunInput(file);
}

// Whether file, open, may be written as an output of that run
// (QVModuleAppl::TakeOutput); false when it would replace an output the run
// has written. True for a worker used on its own.
inline bool TakeRunOutput(const ktzlib::KTZSubModule* parent, const ktzlib::KTZFile& file) {
    const QVModuleAppl* appl = RunModuleAppl(parent);
    return appl == nullptr || appl->TakeOutput(file);
}

// Remembers file, just closed, as an output of that run
// (QVModuleAppl::KeepOutput).
inline void KeepRunOutput(const ktzlib::KTZSubModule* parent, const ktzlib::KTZFile& file) {
    if (QVModuleAppl* appl = RunModuleAppl(parent)) {
        appl->KeepOutput(file);
    }
}

// A submodule serving the date window StartYear .. EndDay.
class QVDateWindowSubModule : public QVApplSubModule {
public:
    explicit QVDateWindowSubModule(QVModuleAppl* owner) : QVApplSubModule(owner) {}

    int GetStartYear() const { return GetModuleAppl()->StartYear; }
    int GetStartMonth() const { return GetModuleAppl()->StartMonth; }
    int GetStartDay() const { return GetModuleAppl()->StartDay; }
    int GetEndYear() const { return GetModuleAppl()->EndYear; }
    int GetEndMonth() const { return GetModuleAppl()->EndMonth; }
    int GetEndDay() const { return GetModuleAppl()->EndDay; }
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
