/*
 * Answers the career, contract and injury questions of the rules under test from maps and plain
 * fields a test fills, and turns their actions into lines of text. A query looks its reference up
 * by Key and falls back to false, 0 or an empty reference when the test put nothing in. An action
 * appends one line to log, so a test can compare both the content and the order of what was asked.
 * Of the logged actions only the two roster moves also change a player, found through the players
 * map of the base class.
 */
#pragma once
// The player-record test world extended with what careers, contracts and
// injuries reach: club facts, league flags, medical reductions, squad counts,
// physios, rosters, contracts, name pools, timers and the manager table. A
// log names every action the rules asked of the world, in order.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "people/player.h"
#include "tests/people/fake_player_services.h"

namespace varnok::test {

class FakeCareerServices : public FakePlayerServices {
public:
    // A club the rules can see: it exists, with its facts.
    void AddCareerClub(ObjectRef club, std::int32_t strength, std::int32_t wealth, bool human = false,
                       ObjectRef league = {}) {
        AddClub(club, ClubCompetitionEntries{league, 0, 0, 0}, human);
        facts[Key(club)] = ClubFacts{strength, wealth};
    }
    // A player the rosters can move.
    void AddPlayer(Player& player) { players[Key(player.GetRef())] = &player; }

    // A club put in with plain AddClub exists but has no facts: this then gives false and leaves
    // *out untouched.
    bool GetClubFacts(ObjectRef club, ClubFacts* out) const override {
        auto it = facts.find(Key(club));
        if (it == facts.end()) return false;
        *out = it->second;
        return true;
    }
    bool GetDefinitionFlagByte(ObjectRef definition, std::uint8_t* flags) const override {
        auto it = definitionFlags.find(Key(definition));
        if (it == definitionFlags.end()) return false;
        *flags = it->second;
        return true;
    }
    // No entry gives false, which is not the same answer as an entry of 0 percent; *percent then
    // keeps the caller's value.
    bool MedicalInjuryReduction(ObjectRef club, std::int32_t* percent) override {
        auto it = medical.find(Key(club));
        if (it == medical.end()) return false;
        *percent = it->second;
        return true;
    }
    void RecountSquadGroups(ObjectRef club) override { Log("recount", club.index); }
    // A club missing from squadTotals counts 0, so a rule with a minimum squad size holds back
    // until the test fills the map.
    std::int32_t FitSquadTotal(ObjectRef club) override { return Count(squadTotals, club); }
    std::int32_t CountFitPlayers(ObjectRef club) const override { return Count(fitPlayers, club); }
    void BidForLoan(ObjectRef club, std::uint8_t position, std::int32_t lowest,
                    std::int32_t highest) override {
        Log("loan bid", club.index, position, lowest, highest);
    }
    ObjectRef ClubPhysio(ObjectRef club) const override {
        auto it = physios.find(Key(club));
        return it == physios.end() ? ObjectRef() : it->second;
    }
    void RemoveRosterMember(ObjectRef club, ObjectRef person) override {
        // Logged before the lookup, so the line appears even when the person was never added as a
        // player.
        Log("roster drop", club.index, person.index);
        // The player is left with a club reference of index 0, not a default ObjectRef. The
        // qualified call runs Person's own SetClub, whatever Player declares under that name.
        if (Player* p = FindPlayer(person)) p->Person::SetClub(ObjectRef(0, ObjectType::kClub));
    }
    void AddRosterMember(ObjectRef club, ObjectRef person) override {
        Log("roster add", club.index, person.index);
        if (Player* p = FindPlayer(person)) p->Person::SetClub(club);
    }
    void CancelTransferBids(ObjectRef player) override { Log("cancel bids", player.index); }
    std::uint16_t RandomFirstName(std::uint32_t seed, ObjectRef) const override {
        // Log is not const, so this const query keeps its seed in a mutable vector instead of the
        // log.
        firstNameSeeds.push_back(seed);
        return nameId;
    }
    std::uint16_t RandomSurname(std::uint32_t seed, ObjectRef) const override {
        surnameSeeds.push_back(seed);
        // With the default nameId of 500 the surname is 501, so a test can tell the two ids apart.
        return static_cast<std::uint16_t>(nameId + 1);
    }
    void RemovePlayerContract(ObjectRef player, ObjectRef club) override {
        Log("remove contract", player.index, club.index);
    }
    ObjectRef CreateManagerFromPlayer(const Player& player) override {
        Log("new manager", player.GetRef().index);
        return newManager;
    }
    std::int32_t JoinChance(const Player&, ObjectRef) const override { return joinChance; }
    bool ScriptTimerValue(std::int32_t key, ObjectRef ref, std::int32_t* value) const override {
        auto it = timers.find(Key(ref));
        // Only key 3 is answered. The map is keyed by the reference alone, so without this check
        // every timer key would read the same value.
        if (key != 3 || it == timers.end()) return false;
        *value = it->second;
        return true;
    }
    void ChangeTransferStatus(Player& player, std::uint16_t value) override {
        Log("status", player.GetRef().index, value);
    }
    bool HasTransferInState(ObjectRef player, std::uint32_t state) const override {
        // One state is held per player, and the lookup does not insert: a player without an entry
        // is in no state, not even state 0.
        auto it = transferStates.find(Key(player));
        return it != transferStates.end() && it->second == state;
    }
    void ClubsBidForListedPlayer(ObjectRef player) override { Log("bid walk", player.index); }
    void PayClub(ObjectRef club, std::int32_t amount, std::int32_t category) override {
        Log("pay", club.index, amount, category);
    }
    std::int32_t CountWithTransferStatus(ObjectRef club, std::uint32_t mask) const override {
        // The mask is only recorded; the answer is the same for every mask.
        countedMasks.push_back(mask);
        return Count(statusCounts, club);
    }
    bool HasMessage(std::int32_t id) const override {
        for (const OutgoingMessage& m : posted) {
            if (m.id == id) return true;
        }
        return false;
    }

    // What the log holds of the actions whose text starts with `prefix`.
    std::vector<std::string> LogOf(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : log) {
            // rfind with position 0 can match only at the start of the line. The prefix "roster"
            // therefore returns both the drop and the add lines, in log order.
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        }
        return out;
    }

    // The maps below are all keyed by Key(ref), so an entry is found only when the type matches as
    // well as the index.
    std::map<std::uint32_t, ClubFacts> facts;
    // The state of the transfer record each player has, and each club's
    // answer to a count of players by status.
    std::map<std::uint32_t, std::uint32_t> transferStates;
    std::map<std::uint32_t, std::int32_t> statusCounts;
    mutable std::vector<std::uint32_t> countedMasks;
    std::map<std::uint32_t, std::uint8_t> definitionFlags;
    std::map<std::uint32_t, std::int32_t> medical;
    std::map<std::uint32_t, std::int32_t> squadTotals;
    std::map<std::uint32_t, std::int32_t> fitPlayers;
    std::map<std::uint32_t, ObjectRef> physios;
    std::map<std::uint32_t, std::int32_t> timers;
    std::int32_t joinChance = 0;
    std::uint16_t nameId = 500;
    ObjectRef newManager{7, ObjectType::kComputerManager};
    mutable std::vector<std::uint32_t> firstNameSeeds;
    mutable std::vector<std::uint32_t> surnameSeeds;
    std::vector<std::string> log;

private:
    // The fold appends the arguments from left to right, each after one space: "loan bid" with 4,
    // 11, 50 and 70 becomes "loan bid 4 11 50 70". std::to_string prints the 8-bit position as a
    // number, not as a character.
    template <typename... Args>
    void Log(const char* what, Args... args) {
        std::string line = what;
        ((line += " " + std::to_string(args)), ...);
        log.push_back(line);
    }
    static std::int32_t Count(const std::map<std::uint32_t, std::int32_t>& map, ObjectRef club) {
        auto it = map.find(Key(club));
        return it == map.end() ? 0 : it->second;
    }
};

}  // namespace varnok::test
