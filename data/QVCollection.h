#ifndef QVCOLLECTION_H
#define QVCOLLECTION_H

#include <cstdint>

namespace ktz {
namespace ktzquorvel {

// Helpers shared by the collections: lists that add at the front, linked
// through T::Next and later turned into an array (events, sites), and owned
// arrays of pointers (all tables).

// Deletes every node of the list from head on.
template <class T>
void DeleteList(T* head) {
    while (head != nullptr) {
        T* next = head->Next;
        delete head;
        head = next;
    }
}

// Deletes the non-null entries 0 to count-1 of items, then items.
template <class T>
void DeleteArray(T** items, std::uint32_t count) {
    if (items == nullptr) return;
    for (std::uint32_t i = 0; i < count; ++i) delete items[i];
    delete[] items;
}

// Moves the list into the array in list order (head first) and empties the
// list; count grows by the list length. Entries already in the array follow
// the moved ones, so the array stays newest first and nothing is lost. With
// an empty list nothing changes.
template <class T>
void MoveListToArray(T*& head, T**& items, std::uint32_t& count) {
    std::uint32_t listed = 0;
    for (const T* node = head; node != nullptr; node = node->Next) ++listed;
    if (listed == 0) return;
    T** merged = new T*[count + listed];
    std::uint32_t k = 0;
    for (T* node = head; node != nullptr; node = node->Next) merged[k++] = node;
    for (std::uint32_t i = 0; i < count; ++i) merged[k++] = items[i];
    delete[] items;
    items = merged;
    count += listed;
    head = nullptr;
}

}  // namespace ktzquorvel
}  // namespace ktz

#endif
