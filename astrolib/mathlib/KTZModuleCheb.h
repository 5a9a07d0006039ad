// Message module of a Chebyshev series (KTZCheb).
#ifndef KTZMODULECHEB_H
#define KTZMODULECHEB_H

#include <string>

#include "KTZModule.h"
#include "KTZSubModule.h"

namespace ktz {
namespace ktzmathlib {

class KTZModuleCheb : public ktzlib::KTZModule {
public:
    enum { kWrongInterval = 1 };

    explicit KTZModuleCheb(ktzlib::KTZSubModule* parent);

    std::string MessageText(int code) const override;
};

}  // namespace ktzmathlib
}  // namespace ktz

#endif
