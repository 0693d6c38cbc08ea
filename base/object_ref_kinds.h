#pragma once
// The kind tests of a reference: each is true for a reference with an index
// and that type (or one of those types).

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
// A competition definition: a league-type or a cup-type one.
constexpr bool IsDefinitionRef(ObjectRef ref) {
    return ref.index != 0 &&
           (ref.type == ObjectType::kLeagueDefinition || ref.type == ObjectType::kCupDefinition);
}

}  // namespace varnok
