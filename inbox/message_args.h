#pragma once
// The further arguments of a message post. Each argument is an integer, an
// object reference or a pointer to a world object, as the message id's
// selector expects; they are read in order.
//
// A selector that reads an argument of another kind than it expects, or past
// the end of the list, gets the empty value of its kind (0, the empty
// reference, null), so a wrong call is refused by the selector's own checks
// instead of reading garbage.

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <variant>

#include "base/object_ref.h"

namespace varnok {

class MessageArg {
public:
    using Value = std::variant<std::int32_t, ObjectRef, const void*>;

    MessageArg(std::int32_t value) : value_(value) {}
    MessageArg(ObjectRef ref) : value_(ref) {}
    // A world object (a fixture, a transfer record, ...). Numbers and
    // references are passed by value, never through a pointer.
    template <typename T>
    requires(!std::is_arithmetic_v<T> && !std::is_same_v<std::remove_cv_t<T>, ObjectRef>)
        MessageArg(T* object)
        : value_(static_cast<const void*>(object)) {}

    bool IsInt() const { return std::holds_alternative<std::int32_t>(value_); }
    bool IsRef() const { return std::holds_alternative<ObjectRef>(value_); }
    bool IsPointer() const { return std::holds_alternative<const void*>(value_); }

    // The value when the argument is of that kind, else 0 / empty / null.
    std::int32_t AsInt() const { return IsInt() ? std::get<std::int32_t>(value_) : 0; }
    ObjectRef AsRef() const { return IsRef() ? std::get<ObjectRef>(value_) : ObjectRef(); }
    const void* AsPointer() const { return IsPointer() ? std::get<const void*>(value_) : nullptr; }

    bool operator==(const MessageArg& other) const { return value_ == other.value_; }

private:
    Value value_;
};

// Reads a post's arguments in order.
class MessageArgReader {
public:
    MessageArgReader() = default;
    explicit MessageArgReader(std::span<const MessageArg> args) : args_(args) {}

    std::int32_t NextInt() {
        const MessageArg* arg = Take();
        return arg ? arg->AsInt() : 0;
    }
    ObjectRef NextRef() {
        const MessageArg* arg = Take();
        return arg ? arg->AsRef() : ObjectRef();
    }
    // The next argument as a pointer to T (the caller, the message id's
    // selector, names the kind its posters pass); null when it is not a
    // pointer.
    template <typename T>
    const T* NextPointer() {
        const MessageArg* arg = Take();
        return arg ? static_cast<const T*>(arg->AsPointer()) : nullptr;
    }

    // The next argument without taking it; null after the last.
    const MessageArg* Peek() const { return Next(); }
    std::size_t Position() const { return position_; }
    std::size_t Count() const { return args_.size(); }

private:
    const MessageArg* Next() const { return position_ < args_.size() ? &args_[position_] : nullptr; }
    const MessageArg* Take() {
        const MessageArg* arg = Next();
        if (arg) ++position_;
        return arg;
    }

    std::span<const MessageArg> args_;
    std::size_t position_ = 0;
};

}  // namespace varnok
