#pragma once
// What the inbox asks of the rest of the world: who the human user is and
// which club he manages (for the relevance filter of posts), and the names
// the % tokens of message templates insert.
//
// The questions go through one installed view. The view built in, the one
// the game uses, answers from the current world (users, clubs and their
// chairmen, players, staff, stadiums, countries, competitions and fixtures);
// tests of the inbox alone install one built in code with SetMessageWorld.

#include <cstdint>
#include <string>

#include "base/object_ref.h"

namespace varnok {

// A person's names as the tokens use them. An empty knownAs means the person
// has no known-as name.
struct PersonNames {
    std::string first;
    std::string surname;
    std::string knownAs;
};

struct MessageClubFacts {
    std::string name;
    ObjectRef country;  // type 18
    ObjectRef league;   // type 21
    ObjectRef stadium;  // type 16
    std::int32_t teamStrength = 0;
    PersonNames chairman;
};

struct PlayerFacts {
    PersonNames names;
    // His club for the filter: the loan club while one is set, else his own.
    ObjectRef club;
    std::int32_t currentRating = 0;
    std::int32_t positionCode = 0;
    // The kind name of his current injury; empty when he is fit.
    std::string injuryName;
};

class MessageWorld {
public:
    virtual ~MessageWorld() = default;

    // The current user's own reference (type 23); empty when there is none.
    virtual ObjectRef CurrentUserRef() const = 0;
    // The current user's club reference as the user table keeps it; empty
    // when he has none.
    virtual ObjectRef CurrentClubRef() const = 0;
    // The club of the current user's manager (type 15), empty when he has
    // none or there is no user.
    virtual ObjectRef UserManagerClubRef() const = 0;
    // True when the player is on the current user's shortlist.
    virtual bool OnUserShortlist(ObjectRef player) const = 0;

    // A club reference's facts; false when it names no club.
    virtual bool FindClub(ObjectRef club, MessageClubFacts& out) const = 0;
    // The opponent of the club in its next unplayed league fixture; empty
    // when it has none.
    virtual ObjectRef NextLeagueOpponent(ObjectRef club) const = 0;
    // A player reference's facts; false when it names no player.
    virtual bool FindPlayer(ObjectRef player, PlayerFacts& out) const = 0;
    // Any person's names (players, staff, computer and user managers); false
    // when the reference names no person.
    virtual bool FindPerson(ObjectRef person, PersonNames& out) const = 0;

    // Names of stadiums (16), countries (18) and competitions (21, 38; a
    // friendly's fixture, 14, is named as a friendly); empty when the
    // reference names none.
    virtual std::string StadiumName(ObjectRef stadium) const = 0;
    virtual std::string CountryName(ObjectRef country) const = 0;
    virtual std::string CompetitionName(ObjectRef competition) const = 0;

    // Money as the money formatter shows it, abbreviated: an amount in
    // pounds, and a weekly amount converted to the display period.
    virtual std::string FormatMoney(std::int32_t pounds) const = 0;
    virtual std::string FormatWeeklyMoney(std::int32_t poundsPerWeek) const = 0;
    // The display period of money: 0 weekly, 1 monthly, 2 yearly.
    virtual std::int32_t MoneyDisplayPeriod() const = 0;
};

// The installed view (the built-in one unless another is installed).
const MessageWorld& GetMessageWorld();
// Installs a view (not owned; it must outlive its use); null reinstalls the
// built-in one. Returns the view installed before. Set it on the main thread
// while the core is idle.
const MessageWorld* SetMessageWorld(const MessageWorld* view);

}  // namespace varnok
