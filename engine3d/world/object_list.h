#pragma once
// Circular doubly linked lists threaded through link fields inside engine
// objects. A head links to itself when empty; new members join at the head.
// An unlinked member's link holds two nulls.

#include <cstddef>

#include "engine3d/core/engine.h"

namespace varnok::engine {

inline void ListInit(EngineListLink* head) {
    head->next = head->prev = head;
}
inline bool ListIsEmpty(const EngineListLink* head) {
    return head->next == head;
}
inline void ListAddHead(EngineListLink* head, EngineListLink* link) {
    link->next = head->next;
    link->prev = head;
    head->next->prev = link;
    head->next = link;
}
// Unlinks a member (nothing for an unlinked one) and clears its link.
inline void ListRemove(EngineListLink* link) {
    if (link->next) {
        link->prev->next = link->next;
        link->next->prev = link->prev;
    }
    link->next = link->prev = nullptr;
}
// The record holding `link` at byte `offset`.
template <typename T>
T* ListOwner(EngineListLink* link, std::size_t offset) {
    return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(link) - offset);
}

}  // namespace varnok::engine
