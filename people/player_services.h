#pragma once
// What a player's ratings, statistics and disciplinary record ask of the rest
// of the world: competition definitions, clubs, the player table, the current
// user, the standing system, the quick match and the inbox.
//
// The world installs one implementation (SetPlayerServices). Until it does,
// GetPlayerServices answers from the current world's own tables: players and
// clubs (their entries, facts, rosters, coaches and fit players), the name
// pools, the inbox (posts and the messages about a player), the competition
// definitions. What the world does not hold yet answers as none: no user
// resolves, every opinion is 0.0, no quick match is held. Transfer bids are cancelled in the world's transfer
// list, the chance of joining a club is the transfer market's, and a status change is SetTransferStatus with
// its guards.

#include <cstdint>
#include <initializer_list>

#include "base/object_ref.h"
#include "base/object_ref_kinds.h"

namespace varnok {

class Player;

// What the player records read of a competition definition.
struct DefinitionFacts {
    // The statistics bucket its matches count in (0..5).
    std::int32_t statsKind = 0;
    // Its European flag (bit 14 of the definition's second word).
    bool european = false;
    // Its 3-bit level (1 top division .. 4; 0 none) and whether it is a main
    // league; a club takes both from its league.
    std::int32_t level = 0;
    bool mainLeague = true;
    // The definition's second reference (its seed for the clubs' fixed
    // message values).
    ObjectRef secondRef;
    // The minute its season starts.
    std::uint32_t seasonStart = 0;
};

// A club's competition entries: the league it plays in and the definition
// bytes of its domestic cup, domestic trophy and European entries.
struct ClubCompetitionEntries {
    ObjectRef league;
    std::uint8_t cup = 0;
    std::uint8_t trophy = 0;
    std::uint8_t european = 0;
};

// One inbox message to post. Arguments are object references, in order.
struct OutgoingMessage {
    static constexpr std::int32_t kMaxArgs = 3;

    std::int32_t id = 0;
    ObjectRef subject;
    ObjectRef args[kMaxArgs];
    std::int32_t argCount = 0;
    // Set as the posted message's second reference when not empty.
    ObjectRef secondRef;
};

// The message `id` about `subject` with the arguments in order (the first
// kMaxArgs of them) and the second reference: the one way the player and
// market rules build a message to post.
constexpr OutgoingMessage MakeMessage(ObjectRef subject, std::int32_t id,
                                      std::initializer_list<ObjectRef> args = {},
                                      ObjectRef secondRef = ObjectRef()) {
    OutgoingMessage message;
    message.id = id;
    message.subject = subject;
    for (const ObjectRef& arg : args) {
        if (message.argCount == OutgoingMessage::kMaxArgs) break;
        message.args[message.argCount++] = arg;
    }
    message.secondRef = secondRef;
    return message;
}

// What the career, contract and injury rules read of a club.
struct ClubFacts {
    // The average current rating of its best eleven players.
    std::int32_t teamStrength = 0;
    // 1 poorest .. 5 richest.
    std::int32_t wealthClass = 0;
    // The club's season state (club word C bits 30-31).
    std::int32_t seasonState = 0;
    // The minute its current manager arrived; 0 when it has none.
    std::uint32_t managerArrivedAt = 0;
};

// A player's active contract with his club, as his current terms read it
// (FindPlayerContractTerms, player_contract.h).
struct PlayerContractTerms {
    std::int32_t weeklyWage = 0;
    std::int32_t appearanceBonus = 0;
    std::int32_t cleanSheetBonus = 0;
    std::int32_t fee = 0;
    // Whole years to the end, plus one after May.
    std::int32_t seasonsLeft = 0;
    // Whole 30-day months to the end.
    std::int32_t monthsLeft = 0;
};

class PlayerServices {
public:
    virtual ~PlayerServices() = default;

    // The definition named by a type-21 or type-38 reference (by default the
    // current world's definition table); false (facts untouched) when no
    // such definition exists.
    virtual bool FindDefinition(ObjectRef definition, DefinitionFacts* facts) const;
    // The player of a type-3 reference, or null (by default the current
    // world's player table).
    virtual Player* FindPlayer(ObjectRef player) const;
    // A club's competition entries; false (entries untouched) when the
    // reference names no existing club.
    virtual bool GetClubEntries(ObjectRef club, ClubCompetitionEntries* entries) const;
    // True when the reference names an existing club that a human user
    // manages (club flag bit 30).
    virtual bool IsHumanClub(ObjectRef club) const;
    // What the training of the user who manages the club adds to a skill
    // (attribute index 7..26) of its players: the trained value of the
    // user's schedule over a base of 0; 0 for a club no user manages, for
    // another index and for a schedule whose balance figures are all 0.
    virtual std::int32_t TrainingGain(ObjectRef club, std::int32_t index) const;
    // The club's first-team coach, and its coach with the best ability;
    // empty references when it has none.
    virtual ObjectRef FirstTeamCoach(ObjectRef club) const;
    virtual ObjectRef BestCoach(ObjectRef club) const;
    // The current user's reference; empty when there is none.
    virtual ObjectRef CurrentUser() const;
    // The opinion of the person's standing character on a question; 0.0 when
    // the person maps to no character, -1 when none of its measures gives one.
    virtual float QuestionOpinion(ObjectRef person, std::int32_t question) const;
    // The held quick match's rating of a player for a side (0 home, 1 away);
    // false when no quick match is held.
    virtual bool QuickMatchRating(std::int32_t side, ObjectRef player, float* rating) const;
    // True when the current inbox holds a message of the id whose subject or
    // second reference is the player.
    virtual bool HasMessageAbout(std::int32_t id, ObjectRef player) const;
    // Posts a message; false when it is refused (full inbox, selector veto).
    virtual bool PostMessage(const OutgoingMessage& message);

    // What the career, contract and injury rules reach. A club that does not
    // exist answers as none.
    // A club's facts; false (facts untouched) when no such club exists.
    virtual bool GetClubFacts(ObjectRef club, ClubFacts* facts) const;
    // The flag byte of a competition definition; false when there is none.
    virtual bool GetDefinitionFlagByte(ObjectRef definition, std::uint8_t* flags) const;
    // The club's injury reduction percentage (0..30, drawn from the global
    // generator); false, and no draw, when no such club exists or it was not
    // set up from the club file.
    virtual bool MedicalInjuryReduction(ObjectRef club, std::int32_t* percent);
    // The club recounts its fit squad players per position group.
    virtual void RecountSquadGroups(ObjectRef club);
    // The total of the club's fit squad players per position group, counted
    // first when every count is 0.
    virtual std::int32_t FitSquadTotal(ObjectRef club);
    // The players who can play for the club now and are not injured.
    virtual std::int32_t CountFitPlayers(ObjectRef club) const;
    // The club asks for a player of the position on loan, rated lowest..highest.
    virtual void BidForLoan(ObjectRef club, std::uint8_t position, std::int32_t lowest, std::int32_t highest);
    // The club's physio; empty when it has none.
    virtual ObjectRef ClubPhysio(ObjectRef club) const;
    // The club's roster drops the person (his contract ends, his club is
    // cleared), or takes him on without a contract (his club is set).
    virtual void RemoveRosterMember(ObjectRef club, ObjectRef person);
    virtual void AddRosterMember(ObjectRef club, ObjectRef person);
    // Every transfer bid for the player is cancelled.
    virtual void CancelTransferBids(ObjectRef player);
    // A first-name or surname id from the country's name pool for a seed; 0
    // when no pool holds a name.
    virtual std::uint16_t RandomFirstName(std::uint32_t seed, ObjectRef country) const;
    virtual std::uint16_t RandomSurname(std::uint32_t seed, ObjectRef country) const;
    // Removes every contract between the player and the club (by default
    // from the current world's contract list).
    virtual void RemovePlayerContract(ObjectRef player, ObjectRef club);
    // Makes a new computer manager of a retiring player; his reference, empty
    // when none could be made.
    virtual ObjectRef CreateManagerFromPlayer(const Player& player);
    // The player's career ended and his record is about to become a new
    // youngster (by default the current world's player table counts it).
    virtual void CareerEnded(const Player& player);
    // Percent 0..100 that the player agrees to join the club.
    virtual std::int32_t JoinChance(const Player& player, ObjectRef club) const;
    // The counter of the first active script timer with the key and
    // reference; false when there is none.
    virtual bool ScriptTimerValue(std::int32_t key, ObjectRef ref, std::int32_t* value) const;
    // Changes the player's transfer status with all its guards and side
    // effects (SetTransferStatus, player_status.h).
    virtual void ChangeTransferStatus(Player& player, std::uint16_t value);

    // What the transfer-status rules reach.
    // The transfer list holds a record of the player in the state.
    virtual bool HasTransferInState(ObjectRef player, std::uint32_t state) const;
    // Every club, in table order, bids for the listed player when it wants
    // him (and the game has started).
    virtual void ClubsBidForListedPlayer(ObjectRef player);
    // The club's squad players whose status has any bit of the mask; 0 for
    // a club that does not exist.
    virtual std::int32_t CountWithTransferStatus(ObjectRef club, std::uint32_t mask) const;
    // The current inbox holds a message of the id.
    virtual bool HasMessage(std::int32_t id) const;
    // A payment to the club from no payer, booked in the category.
    virtual void PayClub(ObjectRef club, std::int32_t amount, std::int32_t category);
};

// The installed services, or the defaults when none are installed; never null.
PlayerServices& GetPlayerServices();
// Installs the world's services (not owned); null restores the defaults.
void SetPlayerServices(PlayerServices* services);

}  // namespace varnok
