#pragma once
// The answers the user can give to messages: the response handlers the
// handler pairs name, and the list forms some of them leave in the user's
// conversation player for the front end.
//
// A handler answers 0 done; 1 nothing to act on (no message, no current
// user, no record); 3 the record has no player; 4 the subject is not a
// club; 10 the subject is not of the kind the message is about.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/object_ref.h"

namespace varnok {

class InboxMessage;
class ScriptPlayer;

// The scout the front end shows a report of (messages 372 and 1149).
void SetScoutTarget(ObjectRef ref);
// The player of the last coach report the user answered first.
ObjectRef MessagePlayerRef();
void SetMessagePlayerRef(ObjectRef ref);

// The user's expiring contracts (message 1135): 12 players, 12 selection
// bytes the front end sets.
struct ExpiringContractsForm {
    static constexpr std::int32_t kPlayers = 12;
    ObjectRef players[kPlayers];
    std::uint8_t selected[kPlayers] = {};
    // 12 references of 3 bytes, then the 12 selection bytes.
    static constexpr std::size_t kSize = kPlayers * 4;
    std::vector<std::uint8_t> Encode() const;
    bool Decode(std::span<const std::uint8_t> bytes);
    // The front end's answer to the list in the player's buffer: the
    // transfer news of every selected entry that names a player. A buffer
    // that is not such a form (another size) does nothing. 0.
    static std::int32_t Apply(ScriptPlayer& player);
};

// A scout's report list (message 1141): the assignment's country, the
// scout, at most 20 players, and the list's true length.
struct ScoutListForm {
    static constexpr std::int32_t kPlayers = 20;
    ObjectRef assignment;
    ObjectRef scout;
    ObjectRef players[kPlayers];
    std::int32_t count = 0;
    std::vector<std::uint8_t> Encode() const;
    bool Decode(std::span<const std::uint8_t> bytes);
};

// A scouted club against the user's (message 1144).
struct ScoutComparisonForm {
    ObjectRef club;
    ObjectRef scout;
    ObjectRef best;
    ObjectRef key[3];
    std::uint8_t percent[3] = {};
    std::uint8_t spare = 0;
    std::vector<std::uint8_t> Encode() const;
    bool Decode(std::span<const std::uint8_t> bytes);
};

// 100 x u / (u + t); 50 when both are 0 (neither side has the players).
std::int32_t ComparisonPercent(std::int32_t u, std::int32_t t);

// The front end's release of the scout a list or comparison form names:
// his assignment and its date cleared (the second only when he watches a
// club, state 5). 0.
std::int32_t ReleaseFormScout(ScriptPlayer& player);
std::int32_t ReleaseFormScoutInState5(ScriptPlayer& player);

}  // namespace varnok
