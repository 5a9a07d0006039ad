/*
 * Forwards each date getter of a worker's module to its parent submodule, which reads the root
 * module's fields. The values returned are therefore whatever the root holds at the time of the
 * call.
 */
#include "QVDateWindowModule.h"

#include "QVApplSubModule.h"

namespace ktz {
namespace ktzquorvel {

QVDateWindowModule::QVDateWindowModule(const std::string& name, ktzlib::KTZSubModule* parent)
    : KTZModule(name, parent)
{
}

QVDateWindowSubModule* QVDateWindowModule::Settings() const
{
    // The downcast is unchecked. The parent given to the constructor must be a
    // QVDateWindowSubModule for these getters to read the root's fields.
    return static_cast<QVDateWindowSubModule*>(GetParent());
}

int QVDateWindowModule::GetStartYear() const { return Settings()->GetStartYear(); }
int QVDateWindowModule::GetStartMonth() const { return Settings()->GetStartMonth(); }
int QVDateWindowModule::GetStartDay() const { return Settings()->GetStartDay(); }
int QVDateWindowModule::GetEndYear() const { return Settings()->GetEndYear(); }
int QVDateWindowModule::GetEndMonth() const { return Settings()->GetEndMonth(); }
int QVDateWindowModule::GetEndDay() const { return Settings()->GetEndDay(); }

}  // namespace ktzquorvel
}  // namespace ktz
