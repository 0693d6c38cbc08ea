#pragma once
// The kind tests of a reference that the staff, board and match screens use:
// each is true for a reference with an index and that type.

#include "base/object_ref.h"
#include "base/object_types.h"

namespace varnok {

constexpr bool IsScout(ObjectRef ref) {
    return ref.index != 0 && ref.type == ObjectType::kScout;
}
constexpr bool IsCoach(ObjectRef ref) {
    return ref.index != 0 && ref.type == ObjectType::kCoach;
}
constexpr bool IsPhysio(ObjectRef ref) {
    return ref.index != 0 && ref.type == ObjectType::kPhysio;
}
// A club's chairman: the club of the same index stands behind him.
constexpr bool IsChairman(ObjectRef ref) {
    return ref.index != 0 && ref.type == ObjectType::kChairman;
}

}  // namespace varnok
