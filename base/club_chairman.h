#pragma once
// A club's chairman, who sends the club's news and speaks for its board. He
// has no record of his own: his reference is the club's index under the
// chairman's type code, and it resolves as the club.

#include "base/object_ref.h"
#include "base/object_types.h"

namespace varnok {

constexpr ObjectRef ChairmanOf(ObjectRef club) {
    return ObjectRef(club.index, ObjectType::kChairman);
}

}  // namespace varnok
