#ifndef QVDATA_H
#define QVDATA_H

#include <cstdint>

#include "QVAstOrbData.h"
#include "QVEventData.h"
#include "QVPointEventData.h"
#include "QVPosData.h"
#include "QVStarData.h"
#include "QVUpdateData.h"

namespace ktz {
namespace ktzquorvel {

// The run's data container: owner of the six collections, each created on
// its first request.
class QVData {
public:
    QVData();
    virtual ~QVData();
    QVData(const QVData&) = delete;
    QVData& operator=(const QVData&) = delete;

    // The asteroid table; the first call creates it with this capacity,
    // later calls ignore the argument.
    QVAstOrbData* GetAstOrbData(std::uint32_t capacity);
    // The star table; the first call creates it with this capacity, later
    // calls ignore the argument.
    QVStarData* GetStarData(std::uint32_t capacity);
    QVEventData* GetEventData();
    QVPosData* GetPosData();
    QVPointEventData* GetPointEventData();
    QVUpdateData* GetUpdateData();

    // Builds the star index: 0 done, 1 no star table exists, 2 the build
    // failed.
    int BuildStarIndex();

    QVAstOrbData* AstOrbData;
    QVStarData* StarData;
    QVEventData* EventData;
    QVPosData* PosData;
    QVPointEventData* PointEventData;
    QVUpdateData* UpdateData;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
