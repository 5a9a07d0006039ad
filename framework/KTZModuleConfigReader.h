/*
 * Declares the configuration reader's message module: codes 1 to 8, which index its message table,
 * and an override that answers them.
 */
#ifndef KTZMODULECONFIGREADER_H
#define KTZMODULECONFIGREADER_H

#include <string>

#include "KTZModule.h"

namespace ktz {
namespace ktzlib {

// Message module of the configuration file reader.
class KTZModuleConfigReader : public KTZModule {
public:
    enum {
        kParseError = 1,
        kWrongParameterType = 2,
        kParameterNotFound = 3,
        kParameterExists = 4,
        kWrongParameterValue = 5,
        // Its table text is empty, so its line holds only the prefix, the name and the extra text.
        kFileNotFound = 6,
        kWrongType = 7,
        kReadError = 8
    };

    explicit KTZModuleConfigReader(KTZSubModule* parent);

    std::string MessageText(int code) const override;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
