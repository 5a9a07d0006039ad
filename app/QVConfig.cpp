/*
 * Declares every key in QV_CONFIG_KEYS with its type code and defines one getter per key from the
 * same list, so a key added to that list gets both without changes here.
 */
#include "QVConfig.h"

namespace ktz {
namespace ktzquorvel {

// Store lookup of each key type.
#define QV_KEY_LOOKUP_Int GetInteger
#define QV_KEY_LOOKUP_Double GetDouble
#define QV_KEY_LOOKUP_String GetString

QVConfig::QVConfig() {
#define QV_KEY_DECLARE(name, type, value, format) AddParameter(#name, QV_KEY_CODE_##type);
    QV_CONFIG_KEYS(QV_KEY_DECLARE)
#undef QV_KEY_DECLARE
}

// Each getter passes the key's own name as text to the typed store lookup that the type token
// selects.
#define QV_KEY_GETTER(name, type, value, format)                        \
    int QVConfig::Get##name(QV_KEY_TYPE_##type* out) const {            \
        return QV_KEY_LOOKUP_##type(#name, *out);                       \
    }
QV_CONFIG_KEYS(QV_KEY_GETTER)
#undef QV_KEY_GETTER

}  // namespace ktzquorvel
}  // namespace ktz
