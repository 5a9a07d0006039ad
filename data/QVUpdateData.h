#ifndef QVUPDATEDATA_H
#define QVUPDATEDATA_H

#include <cstdint>

#include "QVUpdate.h"

namespace ktz {
namespace ktzquorvel {

// The orbit updates: a list that adds at the front (the last line read
// first), only ever searched.
class QVUpdateData {
public:
    QVUpdateData();
    virtual ~QVUpdateData();
    QVUpdateData(const QVUpdateData&) = delete;
    QVUpdateData& operator=(const QVUpdateData&) = delete;

    // Adds an update at the front of the list and returns it.
    QVUpdate* AddUpdate(std::int32_t id, double epoch, double m, double w, double o, double i,
                        double e, double a, double major, double minor, double pa);

    // The update of this asteroid with the newest epoch not below
    // leastEpoch (MJD); of equal epochs the one read last. Null when none.
    QVUpdate* FindUpdate(std::int32_t id, double leastEpoch) const;

    QVUpdate* Head;  // owned list
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
