#ifndef QVPOINTEVENTLIST_H
#define QVPOINTEVENTLIST_H

#include "QVPointEventItem.h"

namespace ktz {
namespace ktzquorvel {

class QVPointEvent;

// A list of point events that adds at the front; owns its items only.
// Walk it from Head along QVPointEventItem::Next.
class QVPointEventList {
public:
    QVPointEventList();
    virtual ~QVPointEventList();
    QVPointEventList(const QVPointEventList&) = delete;
    QVPointEventList& operator=(const QVPointEventList&) = delete;

    // Makes a new head item referring to pointEvent.
    void Add(QVPointEvent* pointEvent);

    QVPointEventItem* Head;  // the item added last; null when empty
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
