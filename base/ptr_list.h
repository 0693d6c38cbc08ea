#pragma once
// A doubly linked list of items {first, last, cursor, compare function}.
//
// Nodes are allocated and freed by the list. Items are never null. A list
// either owns its items (the default: its destructor deletes them) or borrows
// them (OwnsItems = false: its destructor frees only the nodes). The deleting
// operations delete items as T, so plain records, objects with a virtual
// destructor and dynamic arrays (whose destructor frees their buffer) all go
// the right way; the names FreeNode / DeleteNode / DeleteArrayNode and
// FreeAll / Clear / DeleteAllArrays are kept for what the caller means.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/stable_sort.h"

namespace varnok {

template <typename T>
struct PtrListNode {
    static_assert(!std::is_polymorphic_v<T> || std::has_virtual_destructor_v<T>,
                  "items deleted through a base pointer need a virtual destructor");

    PtrListNode* next = nullptr;
    PtrListNode* prev = nullptr;
    T* item = nullptr;

    // Clears the links, deletes the item and clears the item pointer; the
    // node itself stays allocated. Only for a node already out of its list.
    void DeleteItem() {
        next = nullptr;
        prev = nullptr;
        delete item;
        item = nullptr;
    }
};

template <typename T, bool OwnsItems = true>
class PtrList {
public:
    using Node = PtrListNode<T>;
    // Three-way comparison of two items: negative when a comes first.
    using CompareFn = std::int32_t (*)(const T* a, const T* b);

    PtrList() = default;
    ~PtrList() {
        if constexpr (OwnsItems)
            Clear();
        else
            RemoveAll();
    }
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;
    PtrList(PtrList&& other) noexcept { TakeFrom(other); }
    PtrList& operator=(PtrList&& other) noexcept {
        if (this != &other) {
            Empty(OwnsItems);
            TakeFrom(other);
        }
        return *this;
    }

    Node* First() const { return first_; }
    Node* Last() const { return last_; }
    Node* Cursor() const { return cursor_; }
    void SetCursor(Node* node) { cursor_ = node; }
    CompareFn Compare() const { return compare_; }
    void SetCompare(CompareFn compare) { compare_ = compare; }
    bool IsEmpty() const { return first_ == nullptr; }
    std::int32_t Count() const {
        std::int32_t n = 0;
        for (Node* node = first_; node; node = node->next) ++n;
        return n;
    }

    // A new node holding the item at the end; null (and nothing added) for a
    // null item.
    Node* Append(T* item) { return item ? LinkAfter(last_, new Node{nullptr, nullptr, item}) : nullptr; }
    // A new node holding the item at the front; null for a null item.
    Node* Prepend(T* item) { return item ? LinkBefore(first_, new Node{nullptr, nullptr, item}) : nullptr; }
    // A new node holding the item just before position (at the end when
    // position is null); null for a null item.
    Node* InsertBefore(Node* position, T* item) {
        if (!item) return nullptr;
        if (!position) return Append(item);
        return LinkBefore(position, new Node{nullptr, nullptr, item});
    }

    // Takes the node out of the list without freeing node or item; the node's
    // own links are left as they were.
    void Unlink(Node* node) {
        if (!node) return;
        if (node == last_) last_ = node->prev;
        if (node == first_) first_ = node->next;
        if (node->prev) node->prev->next = node->next;
        if (node->next) node->next->prev = node->prev;
        if (node == cursor_) cursor_ = nullptr;
    }

    // Unlinks and frees the node and hands back its item, not deleted.
    T* RemoveNode(Node* node) {
        if (!node) return nullptr;
        Unlink(node);
        T* item = node->item;
        delete node;
        return item;
    }

    // Unlinks the node and frees it with its item: 1, or 0 for a null node.
    std::int32_t DeleteNode(Node* node) {
        if (!node) return 0;
        delete RemoveNode(node);
        return 1;
    }
    std::int32_t FreeNode(Node* node) { return DeleteNode(node); }
    std::int32_t DeleteArrayNode(Node* node) { return DeleteNode(node); }

    // Empties the list, freeing every node with its item; first, last,
    // cursor and the compare function end null.
    void Clear() { Empty(true); }
    void FreeAll() { Clear(); }
    void DeleteAllArrays() { Clear(); }
    void Destroy() { Clear(); }
    // Empties the list, freeing the nodes only (for borrowed items).
    void RemoveAll() { Empty(false); }

    // Sorts the nodes by the compare function, stably (equal items keep their
    // order); nothing without a compare function. A merge sort of the chain
    // itself: split after the middle node, sort both halves, merge taking
    // the second half's node only when it compares strictly first. Back
    // links and the last node are rebuilt.
    void SortNodes() {
        if (!compare_ || !first_) return;
        first_ = MergeSortChain(first_, compare_);
        Node* prev = nullptr;
        for (Node* node = first_; node; node = node->next) {
            node->prev = prev;
            prev = node;
        }
        last_ = prev;
    }

private:
    // Sorts the chain from head by its next links (recursion depth log2 of
    // the length) and answers the new head; back links are left stale.
    static Node* MergeSortChain(Node* head, CompareFn compare) {
        if (!head || !head->next) return head;
        Node* slow = head;
        for (Node* fast = head->next; fast && fast->next; fast = fast->next->next) slow = slow->next;
        Node* second = slow->next;
        slow->next = nullptr;
        Node* a = MergeSortChain(head, compare);
        Node* b = MergeSortChain(second, compare);
        Node* merged = nullptr;
        Node** tail = &merged;
        while (a && b) {
            Node*& taken = compare(b->item, a->item) < 0 ? b : a;
            *tail = taken;
            tail = &taken->next;
            taken = taken->next;
        }
        *tail = a ? a : b;
        return merged;
    }

    Node* LinkAfter(Node* position, Node* node) {
        node->prev = position;
        node->next = position ? position->next : nullptr;
        if (node->next) node->next->prev = node;
        if (position) position->next = node;
        if (!first_) first_ = node;
        if (position == last_) last_ = node;
        return node;
    }
    Node* LinkBefore(Node* position, Node* node) {
        node->next = position;
        node->prev = position ? position->prev : nullptr;
        if (node->prev) node->prev->next = node;
        if (position) position->prev = node;
        if (position == first_) first_ = node;
        if (!last_) last_ = node;
        return node;
    }
    // The header is cleared before anything is deleted, so an item whose
    // destructor looks at the list finds it empty.
    void Empty(bool deleteItems) {
        Node* node = first_;
        first_ = last_ = cursor_ = nullptr;
        compare_ = nullptr;
        while (node) {
            Node* next = node->next;
            if (deleteItems) delete node->item;
            delete node;
            node = next;
        }
    }
    void TakeFrom(PtrList& other) {
        first_ = std::exchange(other.first_, nullptr);
        last_ = std::exchange(other.last_, nullptr);
        cursor_ = std::exchange(other.cursor_, nullptr);
        compare_ = std::exchange(other.compare_, nullptr);
    }

    Node* first_ = nullptr;
    Node* last_ = nullptr;
    Node* cursor_ = nullptr;
    CompareFn compare_ = nullptr;
};

}  // namespace varnok
