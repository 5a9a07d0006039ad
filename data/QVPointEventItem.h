#ifndef QVPOINTEVENTITEM_H
#define QVPOINTEVENTITEM_H

namespace ktz {
namespace ktzquorvel {

class QVPointEvent;

// A node of a point-event list; never deletes its point event.
class QVPointEventItem {
public:
    QVPointEventItem(QVPointEventItem* next, QVPointEvent* pointEvent);
    virtual ~QVPointEventItem();

    QVPointEventItem* Next;    // null at the end
    QVPointEvent* PointEvent;  // not owned
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
