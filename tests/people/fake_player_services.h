/*
 * Passes itself to SetPlayerServices when constructed and passes null when destroyed, so the rules
 * under test reach it without being handed a reference. A test fills the public maps, directly or
 * through the Add helpers, and the overridden queries read them back by Key. A missing entry gives
 * false, null, an empty reference or 0. Messages collect in posted, which both the test and the
 * message queries read.
 */
#pragma once
// A small world for the player-record tests: the definitions, clubs, players,
// coaches, standing opinions and quick-match rating a test puts in, and a log
// of the messages posted. Installed while it lives.

#include <cstdint>
#include <map>
#include <vector>

#include "people/player_services.h"

namespace varnok::test {

class FakePlayerServices : public PlayerServices {
public:
    FakePlayerServices() { SetPlayerServices(this); }
    // Passes null rather than the services held before, so nested instances do not restore one
    // another.
    ~FakePlayerServices() override { SetPlayerServices(nullptr); }
    // A copy would not register itself, yet its destructor would still clear the registration.
    FakePlayerServices(const FakePlayerServices&) = delete;
    FakePlayerServices& operator=(const FakePlayerServices&) = delete;

    // Puts the index above the low eight bits and the type in them: index 321 of type 3 becomes
    // 321 * 256 + 3 = 82179. References that share an index but differ in type stay apart.
    static std::uint32_t Key(ObjectRef ref) {
        return (static_cast<std::uint32_t>(ref.index) << 8) | ref.type;
    }

    void AddDefinition(ObjectRef ref, std::int32_t statsKind, bool european = false) {
        DefinitionFacts facts;
        facts.statsKind = statsKind;
        facts.european = european;
        definitions[Key(ref)] = facts;
    }
    void AddClub(ObjectRef club, ClubCompetitionEntries entries = {}, bool human = false) {
        clubs[Key(club)] = entries;
        // Only adds a mark: passing human = false for a club already marked leaves it human until
        // humanClubs is cleared.
        if (human) humanClubs[Key(club)] = true;
    }

    bool FindDefinition(ObjectRef ref, DefinitionFacts* facts) const override {
        auto it = definitions.find(Key(ref));
        if (it == definitions.end()) return false;
        *facts = it->second;
        return true;
    }
    Player* FindPlayer(ObjectRef ref) const override {
        auto it = players.find(Key(ref));
        return it == players.end() ? nullptr : it->second;
    }
    bool GetClubEntries(ObjectRef club, ClubCompetitionEntries* entries) const override {
        auto it = clubs.find(Key(club));
        if (it == clubs.end()) return false;
        *entries = it->second;
        return true;
    }
    bool IsHumanClub(ObjectRef club) const override {
        // Only the presence of the key counts; the stored bool is not read.
        return clubs.count(Key(club)) != 0 && humanClubs.count(Key(club)) != 0;
    }
    ObjectRef FirstTeamCoach(ObjectRef club) const override { return Find(firstTeamCoaches, club); }
    ObjectRef BestCoach(ObjectRef club) const override { return Find(bestCoaches, club); }
    ObjectRef CurrentUser() const override { return user; }
    // The person asked about is ignored: one opinion per question serves everybody.
    float QuestionOpinion(ObjectRef, std::int32_t question) const override {
        auto it = opinions.find(question);
        return it == opinions.end() ? 0.0f : it->second;
    }
    bool QuickMatchRating(std::int32_t side, ObjectRef, float* rating) const override {
        // Leaves before touching lastQuickSide, so -1 there means no rating has been given out
        // yet.
        if (!quickMatchHeld) return false;
        lastQuickSide = side;
        *rating = quickRating;
        return true;
    }
    bool HasMessageAbout(std::int32_t id, ObjectRef player) const override {
        for (const OutgoingMessage& m : posted) {
            // argCount is tested first, so the first argument of a message that carries none is
            // not compared.
            if (m.id == id && m.argCount > 0 && m.args[0] == player) return true;
        }
        return false;
    }
    bool PostMessage(const OutgoingMessage& message) override {
        posted.push_back(message);
        return true;
    }

    std::vector<std::int32_t> PostedIds() const {
        std::vector<std::int32_t> ids;
        for (const OutgoingMessage& m : posted) ids.push_back(m.id);
        return ids;
    }

    std::map<std::uint32_t, DefinitionFacts> definitions;
    std::map<std::uint32_t, ClubCompetitionEntries> clubs;
    std::map<std::uint32_t, bool> humanClubs;
    std::map<std::uint32_t, ObjectRef> firstTeamCoaches;
    std::map<std::uint32_t, ObjectRef> bestCoaches;
    // Plain pointers that are not owned: a player must outlive every lookup that can find it.
    std::map<std::uint32_t, Player*> players;
    ObjectRef user;
    std::map<std::int32_t, float> opinions;
    bool quickMatchHeld = false;
    float quickRating = 0.0f;
    mutable std::int32_t lastQuickSide = -1;
    std::vector<OutgoingMessage> posted;

private:
    static ObjectRef Find(const std::map<std::uint32_t, ObjectRef>& map, ObjectRef club) {
        auto it = map.find(Key(club));
        return it == map.end() ? ObjectRef() : it->second;
    }
};

}  // namespace varnok::test
