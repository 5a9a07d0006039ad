#ifndef QVCONFIG_H
#define QVCONFIG_H

#include <string>

#include "KTZConfig.h"
#include "QVConfigKeys.h"

namespace ktz {
namespace ktzquorvel {

// The application's configuration store: declares every key with its type
// and offers one getter per key, Get<key> (e.g. GetStartYear(int*)), which
// returns 0 after writing the value the file gave, or 1, leaving the
// variable unchanged, when the file did not give the key.
class QVConfig : public ktzlib::KTZConfig {
public:
    QVConfig();
    ~QVConfig() override = default;

#define QV_KEY_GETTER(name, type, value, format) int Get##name(QV_KEY_TYPE_##type* out) const;
    QV_CONFIG_KEYS(QV_KEY_GETTER)
#undef QV_KEY_GETTER
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
