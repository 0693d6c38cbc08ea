#pragma once
// Small readers the data fields share: language texts, the current user's
// club and the world's calendar texts.

#include <cstdint>

#include "base/object_ref.h"

namespace varnok {
class Club;
}

namespace varnok::frontend {

// The game language's text of a number; "" when there is none.
const char* LanguageText(std::int32_t id);
// The current user's club reference; empty without a user or club.
ObjectRef UserClubRef();
// True when the reference names the current user's club (by index).
bool IsUserClub(ObjectRef club);

}  // namespace varnok::frontend
