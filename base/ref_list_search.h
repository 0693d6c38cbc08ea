#pragma once
// Finding a reference in a reference list by position.

#include <cstdint>

#include "base/dyn_array.h"
#include "base/object_ref.h"

namespace varnok {

// The index of the list's first entry whose 16-bit index and type byte both
// equal the reference's; -1 when there is none (also for an empty list).
// RefList::ContainsRef is its yes/no twin.
inline std::int32_t IndexOfRef(const RefList& list, const ObjectRef& ref) {
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        if (list.At(i)->Equals(ref)) return i;
    }
    return -1;
}

}  // namespace varnok
