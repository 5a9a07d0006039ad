#ifndef KTZPARAMETER_H
#define KTZPARAMETER_H

#include <string>

namespace ktz {
namespace ktzlib {

// Type codes of configuration parameters.
enum KTZParameterType : unsigned int {
    kKTZParameterInteger = 0,
    kKTZParameterDouble = 1,
    kKTZParameterString = 2
};

// One named node of a configuration store's lists.
class KTZAbsParameter {
public:
    explicit KTZAbsParameter(const std::string& name) : name(name) {}
    virtual ~KTZAbsParameter() = default;

    // Type code: 0 integer, 1 double, 2 string.
    virtual unsigned int GetType() const = 0;

    const std::string& GetName() const { return name; }

private:
    const std::string name;
};

// A declaration: a name and its declared type. The next node is not owned by
// the node (the store deletes every node).
class KTZParameter : public KTZAbsParameter {
public:
    KTZParameter(const std::string& name, unsigned int type, KTZParameter* next)
        : KTZAbsParameter(name), type(type), pNext(next) {}

    unsigned int GetType() const override { return type; }
    KTZParameter* GetNext() const { return pNext; }

private:
    const unsigned int type;
    KTZParameter* const pNext;
};

// A stored value of type T with type code Type.
template <class T, unsigned int Type>
class KTZValueParameter : public KTZAbsParameter {
public:
    KTZValueParameter(const std::string& name, const T& value, KTZValueParameter* next)
        : KTZAbsParameter(name), value(value), pNext(next) {}

    unsigned int GetType() const override { return Type; }
    const T& GetValue() const { return value; }
    KTZValueParameter* GetNext() const { return pNext; }

private:
    const T value;
    KTZValueParameter* const pNext;
};

using KTZIntegerParameter = KTZValueParameter<int, kKTZParameterInteger>;
using KTZDoubleParameter = KTZValueParameter<double, kKTZParameterDouble>;
using KTZStringParameter = KTZValueParameter<std::string, kKTZParameterString>;

}  // namespace ktzlib
}  // namespace ktz

#endif
