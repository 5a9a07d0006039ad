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
