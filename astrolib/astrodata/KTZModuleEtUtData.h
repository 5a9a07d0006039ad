#ifndef KTZMODULEETUTDATA_H
#define KTZMODULEETUTDATA_H

#include <string>

#include "KTZModule.h"

namespace ktz {
namespace ktzastrodata {

// Message module of the ET-UT table.
class KTZModuleEtUtData : public ktzlib::KTZModule {
public:
    explicit KTZModuleEtUtData(ktzlib::KTZSubModule* parent);

    std::string MessageText(int code) const override;
};

}  // namespace ktzastrodata
}  // namespace ktz

#endif
