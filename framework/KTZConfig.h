#ifndef KTZCONFIG_H
#define KTZCONFIG_H

#include <string>

#include "KTZParameter.h"

namespace ktz {
namespace ktzlib {

// Typed key/value store of one configuration file. Keys are declared with
// their type before values are read for them. Every list adds at the front
// and is searched from the front (the node added last is found first); names
// compare exactly and case-sensitively. The store owns every node.
class KTZConfig {
public:
    KTZConfig() = default;
    virtual ~KTZConfig();

    KTZConfig(const KTZConfig&) = delete;
    KTZConfig& operator=(const KTZConfig&) = delete;

    // Declares name with type 0, 1 or 2. Returns 0; 1 for a type above 2
    // (nothing stored); 2 when the name is already declared (first one kept).
    int AddParameter(const std::string& name, unsigned int type);
    // Declaration of name, or null.
    KTZParameter* FindParameter(const std::string& name) const;

    // Add a value node unconditionally (the reader checks declarations).
    void AddInteger(const std::string& name, int value);
    void AddDouble(const std::string& name, double value);
    void AddString(const std::string& name, const std::string& value);

    // First value node of that list with the name, or null.
    KTZIntegerParameter* FindInteger(const std::string& name) const;
    KTZDoubleParameter* FindDouble(const std::string& name) const;
    KTZStringParameter* FindString(const std::string& name) const;

    // True when any value list holds the name.
    bool HasValue(const std::string& name) const;

    // 0 with value set from the node found; 1, value unchanged, when none.
    int GetInteger(const std::string& name, int& value) const;
    int GetDouble(const std::string& name, double& value) const;
    int GetString(const std::string& name, std::string& value) const;

private:
    KTZParameter* pParameters = nullptr;
    KTZIntegerParameter* pIntegers = nullptr;
    KTZDoubleParameter* pDoubles = nullptr;
    KTZStringParameter* pStrings = nullptr;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
