#pragma once
// What the inbox tests share: a message world built in code (users, clubs,
// players and names the test sets), a manager loaded from message source
// text, and capture of the debug log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/output_hooks.h"
#include "base/random.h"
#include "inbox/message_manager.h"
#include "inbox/message_selectors.h"
#include "inbox/message_world.h"
#include "platform/path.h"
#include "tests/support/message_source_inbox.h"
#include "tests/support/sample_data.h"
#include "world/game_world.h"

namespace varnok::test {

class FakeMessageWorld : public MessageWorld {
public:
    ObjectRef user;
    ObjectRef userClub;
    std::map<std::uint16_t, MessageClubFacts> clubs;  // by club index
    std::map<std::uint16_t, ObjectRef> nextOpponent;  // by club index
    std::map<std::uint16_t, PlayerFacts> players;     // by player index
    std::map<std::uint32_t, PersonNames> persons;     // by (type << 16 | index)
    std::vector<std::uint16_t> shortlist;
    std::map<std::uint16_t, std::string> stadiums;
    std::map<std::uint16_t, std::string> competitions;
    std::map<std::uint16_t, std::string> countries;

    static std::uint32_t Key(ObjectRef ref) { return static_cast<std::uint32_t>(ref.type) << 16 | ref.index; }

    ObjectRef CurrentUserRef() const override { return user; }
    ObjectRef CurrentClubRef() const override { return userClub; }
    ObjectRef UserManagerClubRef() const override { return userClub; }
    bool OnUserShortlist(ObjectRef player) const override {
        for (std::uint16_t index : shortlist) {
            if (player.IsPlayer() && player.index == index) return true;
        }
        return false;
    }
    bool FindClub(ObjectRef club, MessageClubFacts& out) const override {
        auto it = club.IsClub() ? clubs.find(club.index) : clubs.end();
        if (it == clubs.end()) return false;
        out = it->second;
        return true;
    }
    ObjectRef NextLeagueOpponent(ObjectRef club) const override {
        auto it = nextOpponent.find(club.index);
        return it == nextOpponent.end() ? ObjectRef() : it->second;
    }
    bool FindPlayer(ObjectRef player, PlayerFacts& out) const override {
        auto it = player.IsPlayer() ? players.find(player.index) : players.end();
        if (it == players.end()) return false;
        out = it->second;
        return true;
    }
    bool FindPerson(ObjectRef person, PersonNames& out) const override {
        if (person.IsPlayer()) {
            PlayerFacts facts;
            if (!FindPlayer(person, facts)) return false;
            out = facts.names;
            return true;
        }
        auto it = persons.find(Key(person));
        if (person.IsNull() || it == persons.end()) return false;
        out = it->second;
        return true;
    }
    std::string StadiumName(ObjectRef stadium) const override { return Lookup(stadiums, stadium, 16); }
    std::string CountryName(ObjectRef country) const override { return Lookup(countries, country, 18); }
    std::string CompetitionName(ObjectRef competition) const override {
        return competition.type == 21 || competition.type == 38
                   ? Lookup(competitions, competition, competition.type)
                   : std::string();
    }
    std::string FormatMoney(std::int32_t pounds) const override { return "GBP" + std::to_string(pounds); }
    std::string FormatWeeklyMoney(std::int32_t weekly) const override {
        return "GBP" + std::to_string(weekly * 52);
    }
    std::int32_t MoneyDisplayPeriod() const override { return 2; }

    // A user (reference {1, 23}) managing club `index` of the given facts.
    void GiveUserClub(std::uint16_t index, const MessageClubFacts& facts) {
        user = ObjectRef(1, 23);
        userClub = ObjectRef(index, 15);
        clubs[index] = facts;
    }

private:
    static std::string Lookup(const std::map<std::uint16_t, std::string>& names, ObjectRef ref,
                              std::uint8_t type) {
        auto it = ref.index != 0 && ref.type == type ? names.find(ref.index) : names.end();
        return it == names.end() ? std::string() : it->second;
    }
};

// Installs a fake message world, records the debug log and restores both.
class InboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousView_ = SetMessageWorld(&world_);
        log().clear();
        DebugOutputHook = &RecordLog;
        SetMessageFilterEnabled(true);
        SetGlobalRandomState(kInitialGlobalRandomState);
    }
    void TearDown() override {
        RestoreBaseFolder();
        SetMessageWorld(previousView_);
        DebugOutputHook = &NoOutput;
        SetMessageFilterEnabled(true);
    }

    // Loads `source` (message source text) into the manager; the test fails
    // when the source does not parse.
    void Load(MessageManager& manager, const std::string& source) { LoadMessageSource(manager, source); }

    static std::vector<std::string>& log() {
        static std::vector<std::string> lines;
        return lines;
    }
    static bool Logged(const std::string& words) {
        for (const std::string& line : log()) {
            if (line.find(words) != std::string::npos) return true;
        }
        return false;
    }

    // A new game on the generated sample data set (its string tables and
    // English message files); null when the data set is missing.
    std::unique_ptr<GameWorld> StartSampleWorld() {
        const std::string folder = SampleDataFolder();
        if (folder.empty() || !platform::FolderExists(folder)) return nullptr;
        Base().Start();
        savedBase_ = platform::BaseFolder();
        restoreBase_ = true;
        platform::SetBaseFolder(folder);
        platform::InvalidatePathCache();
        auto world = std::make_unique<GameWorld>();
        EXPECT_EQ(world->NewGame(PackedDate::Make(2006, 7, 1), 0, nullptr, nullptr, nullptr, nullptr, 0), 0);
        return world;
    }
    void RestoreBaseFolder() {
        if (!restoreBase_) return;
        platform::SetBaseFolder(savedBase_);
        platform::InvalidatePathCache();
        restoreBase_ = false;
    }

    FakeMessageWorld world_;

private:
    std::string savedBase_;
    bool restoreBase_ = false;

    static void RecordLog(const char* text) { log().emplace_back(text); }
    const MessageWorld* previousView_ = nullptr;
};

// The selector of `id` run on its own for a post with `args`: its answer
// (-1 when the id has none) and the definition it chose (null for none).
inline std::int32_t RunSelector(MessageManager& manager, std::int32_t id, std::vector<MessageArg> args,
                                const MessageDefinition** chosen = nullptr) {
    const SelectorSlot* slot = manager.Selectors().Get(id);
    EXPECT_NE(slot, nullptr) << id;
    if (!slot) return -1;
    MessageParameters& params = CurrentMessageParameters();
    params.Reset();
    SelectorCall call{id, MessageArgReader(args), params, manager, nullptr, ObjectRef()};
    const std::int32_t result = slot->fn(call, slot->row);
    if (chosen) *chosen = call.chosen;
    return result;
}

}  // namespace varnok::test
