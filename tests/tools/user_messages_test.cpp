// The messages a user reads in the running game, on the sample world: the
// competitions, chairmen and next opponents the texts name come from the
// world itself, and the texts say what their posters report.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "competitions/competition_definition.h"
#include "competitions/fixture.h"
#include "inbox/inbox_message.h"
#include "inbox/message_definition.h"
#include "inbox/message_manager.h"
#include "inbox/message_parameters.h"
#include "inbox/message_post_recorder.h"
#include "inbox/message_world.h"
#include "inbox/selector_derivations.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "tests/support/sample_data.h"
#include "tools/lib/world_runner.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

using namespace varnok;

namespace {

constexpr std::int32_t kUserClub = 1;
constexpr std::uint32_t kSeed = 1;
constexpr const char* kNoFixture = "the user's club has no next league fixture";

std::string ClubName(ObjectRef club) {
    const Club* found = refs::ToClub(club);
    return found && found->GetName() ? found->GetName() : "";
}

bool Contains(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

const Fixture* FixtureArg(const RecordedPost& post) {
    return post.args.empty() ? nullptr : static_cast<const Fixture*>(post.args[0].AsPointer());
}

// The audience filter with a definition that has flag 6 alone (the club of
// the message plays the user's club in its next league fixture).
bool PassesNextOpponentFlag(const GameWorld& world, ObjectRef club, ObjectRef player) {
    MessageDefinition definition;
    definition.SetFlags(0, 0, 0, 0, 0, 0, 1, 0, 0);
    MessageParameters params;
    params.Ref(ParamRef::R3) = club;
    params.Ref(ParamRef::R0) = player;
    return world.Informer().PassesFilter(definition, params);
}

// The first player on a club's roster.
ObjectRef FirstPlayerOf(const Club& club) {
    const ClubRoster* roster = club.GetRoster();
    if (!roster) return ObjectRef();
    for (const ObjectRef& member : roster->Members()) {
        if (member.type == ObjectType::kPlayer) return member;
    }
    return ObjectRef();
}

// What the running game's message view answers for the user's club: his league's name, his chairman's names
// (drawn from the user's chairman counter), and the next league opponent, whose news (and whose players'
// news) passes flag 6 while another league club's does not.
std::string CheckFirstDay(GameWorld& world) {
    const MessageWorld& view = GetMessageWorld();
    const ObjectRef userClub = world.Users().GetCurrentClubRef();
    const Club* club = refs::ToClub(userClub);
    if (!club) return "the user has no club";
    const CompetitionDefinition* league = refs::ToCompetition(club->m_league);
    if (!league || !league->GetName() || !*league->GetName()) return "the user's league has no name";
    if (view.CompetitionName(club->m_league) != league->GetName()) return "the league's name differs";

    MessageClubFacts facts;
    if (!view.FindClub(userClub, facts)) return "the user's club is not found";
    if (facts.chairman.first.empty() || facts.chairman.surname.empty()) return "the chairman has no names";
    PersonNames chairman;
    if (!view.FindPerson(ObjectRef(userClub.index, ObjectType::kChairman), chairman))
        return "no chairman person";
    if (chairman.first != facts.chairman.first || chairman.surname != facts.chairman.surname ||
        chairman.first != club->ChairmanFirstName()) {
        return "the chairman's names differ";
    }
    // The chairman's texts the screens show: his full name, his money and
    // the five wealth classes, each its own text.
    if (club->ChairmanFullName() != chairman.first + " " + chairman.surname) return "the full name differs";
    const std::string money = club->ChairmanMoneyText();
    if (money.find_first_of("0123456789") == std::string::npos) return "the money text has no figure";
    std::set<std::string> wealth;
    for (std::int32_t c = 0; c < 5; ++c) {
        if (WealthClassText(c).empty()) return "a wealth class has no text";
        wealth.insert(WealthClassText(c));
    }
    if (wealth.size() != 5) return "two wealth classes share a text";
    if (club->ChairmanWealthText() != WealthClassText(club->ChairmanWealth()))
        return "the wealth text differs";

    const Fixture* next = derive::NextLeagueFixture(userClub);
    if (!next) return kNoFixture;
    const ObjectRef opponent = next->GetOpponent(userClub);
    if (!view.NextLeagueOpponent(userClub).Equals(opponent)) return "the user's next opponent differs";
    if (!view.NextLeagueOpponent(opponent).Equals(userClub)) return "the opponent's next opponent differs";
    if (!PassesNextOpponentFlag(world, opponent, ObjectRef())) return "the opponent's news is filtered";
    const Club* opponentClub = refs::ToClub(opponent);
    const ObjectRef opponentPlayer = opponentClub ? FirstPlayerOf(*opponentClub) : ObjectRef();
    if (opponentPlayer.IsNull() || !PassesNextOpponentFlag(world, ObjectRef(), opponentPlayer)) {
        return "the opponent's player's news is filtered";
    }
    // A league club that plays another club next is filtered.
    for (std::uint16_t index = 1; index < 200; ++index) {
        const ObjectRef other(index, ObjectType::kClub);
        const Club* found = refs::ToClub(other);
        if (!found || !found->m_league.Equals(club->m_league) || other.Equals(userClub) ||
            other.Equals(opponent)) {
            continue;
        }
        if (PassesNextOpponentFlag(world, other, ObjectRef())) return "another club's news passes flag 6";
        return {};
    }
    return "no third club in the user's league";
}

// The text of a posted message against what its poster reported; empty
// when it fits.
std::string CheckText(const RecordedPost& post, std::int32_t windowState) {
    const std::string& body = post.body;
    // A token whose name is missing leaves two blanks before a word or the
    // end of a sentence (money text may begin with a blank of its own).
    for (std::size_t at = body.find("  "); at != std::string::npos; at = body.find("  ", at + 1)) {
        const char next = at + 2 < body.size() ? body[at + 2] : '.';
        if (std::isalpha(static_cast<unsigned char>(next)) || next == '.' || next == ',') {
            return "a name is missing";
        }
    }
    switch (post.id) {
        case 2263:
            // Our match against <club> at <stadium> is coming up (<competition>).
            return Contains(body, " coming up (") && !Contains(body, "()") ? "" : "no competition";
        case 101: {
            // The player of the month and his own club (the selector may
            // pick 102, which names no club).
            if (post.definitionId != 101) return {};
            const Player* player = post.args.empty() ? nullptr : refs::ToPlayer(post.args[0].AsRef());
            if (!player) return "no player";
            return Contains(body, " of " + ClubName(player->StoredClubRef()) + " is the ") ? ""
                                                                                           : "wrong club";
        }
        case 2211: {
            // An unbeaten run still going: the last match was not lost.
            const Fixture* last = FixtureArg(post);
            const ObjectRef club = post.args.size() > 2 ? post.args[2].AsRef() : ObjectRef();
            if (!last || last->GetWinner().Equals(last->GetOpponent(club))) return "the run was lost";
            return Contains(body, ClubName(club) + " have gone " + std::to_string(post.args[1].AsInt()) +
                                      " league matches without defeat")
                       ? ""
                       : "not an unbeaten run";
        }
        case 2213: {
            // An unbeaten run ended by a defeat: the winner beat the club.
            const Fixture* lost = FixtureArg(post);
            if (!lost) return "no fixture";
            return Contains(body, ClubName(lost->GetWinner()) + " beat ") &&
                           Contains(body, "end a run of " + std::to_string(post.args[1].AsInt()))
                       ? ""
                       : "not a run ended";
        }
        case 2215: {
            // A winning run still going: the club won its last match.
            const Fixture* won = FixtureArg(post);
            const ObjectRef club = post.args.size() > 2 ? post.args[2].AsRef() : ObjectRef();
            if (!won || !won->GetWinner().Equals(club)) return "the last match was not won";
            return Contains(body, ClubName(club) + " to " + std::to_string(post.args[1].AsInt()) +
                                      " league wins in a row")
                       ? ""
                       : "not a winning run";
        }
        case 2217: {
            // A winning run ended by a defeat.
            const Fixture* lost = FixtureArg(post);
            const ObjectRef club = post.args.size() > 2 ? post.args[2].AsRef() : ObjectRef();
            if (!lost || lost->GetWinner().Equals(club)) return "the run did not end";
            return Contains(body, "ended a run of " + std::to_string(post.args[1].AsInt()) + " league wins")
                       ? ""
                       : "not a winning run ended";
        }
        case 902:
            return windowState == 4 && Contains(body, "closes within a month")
                       ? ""
                       : "not the window's last month";
        case 905:
            return windowState == 5 && Contains(body, "a week is left") ? "" : "not the window's last week";
        case 908:
            return windowState == 1 && Contains(body, "window has closed") ? "" : "not a closed window";
        case 911:
            return (windowState == 2 || windowState == 3) && Contains(body, "window is open")
                       ? ""
                       : "not an open window";
        default:
            return {};
    }
}

}  // namespace

// Club 1's manager on seed 1 reads his mail every day (the runner's next
// day deletes the delivered messages, so the inbox never fills) through
// most of a season. No text misses a name (before, 2263 read "in the  is coming up"
// and the chairmen had no names); the message view names the league, the
// chairman and the next opponent; and the run and window messages, and
// 101, say what their posters report.
TEST(UserMessagesTest, AUsersSeasonOfMessagesNamesEveryCompetitionChairmanAndClub) {
    const std::string data = test::SampleDataFolder();
    ASSERT_FALSE(data.empty());
    MessagePostRecorder posts;
    std::size_t seen = 0;
    std::string firstDay = "not run";
    std::map<std::int32_t, std::int32_t> checked;
    std::vector<std::string> faults;

    WorldRunOptions options;
    options.dataDir = data;
    options.seed = kSeed;
    options.days = 300;
    options.userClub = kUserClub;
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) -> std::string {
        // Checked on the first day the user's club has a league fixture ahead.
        if (firstDay == "not run" || firstDay == kNoFixture) firstDay = CheckFirstDay(world);
        const Club* club = refs::ToClub(world.Users().GetCurrentClubRef());
        const std::int32_t window = club ? club->TransferWindowState(true) : 0;
        for (; seen < posts.Posts().size(); ++seen) {
            const RecordedPost& post = posts.Posts()[seen];
            if (!post.posted) continue;
            ++checked[post.id];
            const std::string fault = CheckText(post, window);
            if (!fault.empty()) faults.push_back(std::to_string(post.id) + " " + fault + ": " + post.body);
        }
        return {};
    };
    // The names the player typed for himself: his club's matches are
    // played, so he can be the manager of the month (105 names him).
    GetLoggedUser().SetFirstName("Ewan");
    GetLoggedUser().SetSurname("Calder");
    const WorldRunResult result = RunWorld(options);
    GetLoggedUser().SetFirstName("");
    GetLoggedUser().SetSurname("");
    ASSERT_EQ(result.code, 0) << result.error;
    EXPECT_EQ(firstDay, "");
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
    for (const std::string& f : faults) std::printf("FAULT %s\n", f.c_str());
    for (std::int32_t id : {2263, 101, 902, 905, 908, 911}) EXPECT_GE(checked[id], 1) << "message " << id;
    EXPECT_GE(checked[2211] + checked[2213] + checked[2215] + checked[2217], 1);
}
