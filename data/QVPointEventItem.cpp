#include "QVPointEventItem.h"

namespace ktz {
namespace ktzquorvel {

QVPointEventItem::QVPointEventItem(QVPointEventItem* next, QVPointEvent* pointEvent)
    : Next(next), PointEvent(pointEvent) {}

QVPointEventItem::~QVPointEventItem() = default;

}  // namespace ktzquorvel
}  // namespace ktz
