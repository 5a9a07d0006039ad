#include "QVPointEventList.h"

#include "QVCollection.h"

namespace ktz {
namespace ktzquorvel {

QVPointEventList::QVPointEventList() : Head(nullptr) {}

QVPointEventList::~QVPointEventList() { DeleteList(Head); }

void QVPointEventList::Add(QVPointEvent* pointEvent) { Head = new QVPointEventItem(Head, pointEvent); }

}  // namespace ktzquorvel
}  // namespace ktz
