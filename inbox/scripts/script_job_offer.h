#pragma once
// The job offers a conversation makes the user.

#include <cstdint>

namespace varnok {

class ScriptPlayer;

// The new game's opening offer, made with a player whose partner is the
// job club (type 13, its index the club's): the manager-terms form with
// the club's opening salary for one year. 0.
std::int32_t OfferJobAtStart(ScriptPlayer& player);
// The user's demand from the form weighed against the club's own opening
// offer: on 1 the user is created and takes the job, and the club's
// welcome, press and competition messages follow. The club's verdict (0
// when the form or club is missing).
std::int32_t AcceptJobAtStart(ScriptPlayer& player);

}  // namespace varnok
