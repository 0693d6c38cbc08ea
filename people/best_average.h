#pragma once
// The best-rated players of a competition: the players of the clubs taking
// part whose average rating for it is above 0, highest average first.

#include <cstdint>

#include "base/dyn_array.h"
#include "base/object_ref.h"

namespace varnok {

class PlayerDatabase;

// Fills the list (released first) with at most n such players of the
// competition definition; equal averages keep the database order. The count.
std::int32_t ListBestAverage(const PlayerDatabase& players, RefList& list, ObjectRef definition,
                             std::int32_t n);

}  // namespace varnok
