#pragma once
// The general news feed as a message's sender or subject: news that no
// person or club posts. It has no record; its index (0 or 1) is what each
// message sets.

#include <cstdint>

#include "base/object_ref.h"
#include "base/object_types.h"

namespace varnok {

constexpr ObjectRef GeneralNews(std::uint16_t index = 0) {
    return ObjectRef(index, ObjectType::kGeneralNews);
}

}  // namespace varnok
