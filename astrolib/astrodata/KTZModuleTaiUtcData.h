#ifndef KTZMODULETAIUTCDATA_H
#define KTZMODULETAIUTCDATA_H

#include <string>

#include "KTZModule.h"

namespace ktz {
namespace ktzastrodata {

// Message module of the TAI-UTC table.
class KTZModuleTaiUtcData : public ktzlib::KTZModule {
public:
    explicit KTZModuleTaiUtcData(ktzlib::KTZSubModule* parent);

    std::string MessageText(int code) const override;
};

}  // namespace ktzastrodata
}  // namespace ktz

#endif
