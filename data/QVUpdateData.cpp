#include "QVUpdateData.h"

#include "QVCollection.h"

namespace ktz {
namespace ktzquorvel {

QVUpdateData::QVUpdateData() : Head(nullptr) {}

QVUpdateData::~QVUpdateData() { DeleteList(Head); }

QVUpdate* QVUpdateData::AddUpdate(std::int32_t id, double epoch, double m, double w, double o,
                                  double i, double e, double a, double major, double minor,
                                  double pa) {
    Head = new QVUpdate(id, Head, epoch, m, w, o, i, e, a, major, minor, pa);
    return Head;
}

QVUpdate* QVUpdateData::FindUpdate(std::int32_t id, double leastEpoch) const {
    QVUpdate* kept = nullptr;
    for (QVUpdate* update = Head; update != nullptr; update = update->Next) {
        if (update->ID != id || !(update->Epoch >= leastEpoch)) continue;
        // The walk meets the last line read first, so only a strictly newer
        // epoch displaces the update kept.
        if (kept == nullptr || update->Epoch > kept->Epoch) kept = update;
    }
    return kept;
}

}  // namespace ktzquorvel
}  // namespace ktz
