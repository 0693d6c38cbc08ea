// Script actions that test the user's situation (job security, league
// position, the season's remaining match days) and the replies that end a
// press or player talk, with a follow-up whose tone depends on what the
// talked-about person thinks of the manager.

#include <algorithm>
#include <array>

#include "base/news_feed.h"
#include "base/object_types.h"
#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_table.h"
#include "inbox/inbox_message.h"
#include "inbox/message_ids.h"
#include "inbox/scripts/script_action_families.h"
#include "inbox/scripts/script_context.h"
#include "inbox/scripts/script_player.h"
#include "inbox/scripts/situation_rules.h"
#include "inbox/standing/manager_standing.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// Turns the user's situation into small branch numbers and posts the messages that follow a reply
// about a player. The league actions read the club's running league or its position percentage;
// two of them leave the banding to the rule functions at the end, which work on plain numbers
// alone. The reply actions first fill a Talk and stop if that fails, then post one general news
// item. Most then weigh the player's opinion, together with his rating or the team's instruction
// levels, to choose a follow-up or none.
constexpr std::int32_t kOpinionQuestion = 9;

// The test with 5 is asked first, so 3 wins when both hold. A missing user or club gives 1, the
// same answer as no threat.
std::int32_t JobAtRisk(ScriptPlayer& p) {
    const UserManager* user = script::User(p);
    if (!user || !script::UserClub(p)) return 1;
    if (user->WouldBeUnderThreat(5)) return 3;
    if (user->WouldBeUnderThreat(10)) return 2;
    return 1;
}

// The user club's place in its running league's table counted from 0 for
// the leader (the table's rows start at 1), and the table's row count;
// false without one. Counted from 1, the leader of a 20-club table would
// fall outside the top band.
bool LeagueRow(const ScriptPlayer& p, std::int32_t& row, std::int32_t& count) {
    const Club* club = script::UserClub(p);
    const Competition* league = club ? club->RunningLeague() : nullptr;
    if (!league) return false;
    const CompetitionTable& table = league->GetCurrentTable();
    // An index of 0 turns into -1 here and is refused by the return below. Both outputs may be
    // written even when the result is false, so callers must look at the result first.
    row = table.GetClubRowIndex(club->m_ref) - 1;
    count = table.RowCount();
    return row >= 0 && count > 0;
}

std::int32_t BandLeagueThird(ScriptPlayer& p) {
    std::int32_t r = 0, n = 0;
    // Without a usable table the answer is 1, the same as for the top third.
    return LeagueRow(p, r, n) ? LeagueThird(r, n) : 1;
}

std::int32_t BandLeaguePosition(ScriptPlayer& p) {
    std::int32_t r = 0, c = 0;
    return LeagueRow(p, r, c) ? LeagueBand(r, c) : 1;
}

std::int32_t BandLeaguePercent(ScriptPlayer& p) {
    const Club* club = script::UserClub(p);
    if (!club) return 1;
    const std::int32_t percent = club->LeaguePositionPercent();
    // Whole percentages split as up to 25, 26 to 74, and 75 or more, giving 1, 2 and 3.
    return percent > 74 ? 3 : percent > 25 ? 2 : 1;
}

std::int32_t BranchOnFewMatchDaysLeft(ScriptPlayer& p) {
    const Club* club = script::UserClub(p);
    const Competition* league = club ? club->RunningLeague() : nullptr;
    if (!league) return 1;
    // The limit is strict: 9 match days left give 2, 10 still give 1.
    return league->CountRemainingMatchDays() < 10 ? 2 : 1;
}

std::int32_t BranchByClubClass(ScriptPlayer& p) {
    const ObjectRef club = script::UserClubRef(p);
    if (club.IsNull()) return 3;
    const std::int32_t k = CompetitionDefinitionTable::ClubClass(club);
    // The answers run against the class numbers: class 2 gives 1 and class 1 gives 2. Any other
    // class shares 3 with a user who has no club.
    return k == 2 ? 1 : k == 1 ? 2 : 3;
}

// --- Replies -------------------------------------------------------------------

struct Talk {
    ObjectRef club;
    ObjectRef person;
};

// The user's club and the person the answered message is about; false
// without either.
bool TalkOf(const ScriptPlayer& p, Talk& talk) {
    talk.club = script::UserClubRef(p);
    talk.person = script::CurrentSecondRef();
    // Only a player with a non-zero index counts, so a message about anyone else ends the reply
    // before any news is posted.
    return !talk.club.IsNull() && talk.person.type == ObjectType::kPlayer && talk.person.index != 0;
}

// The message is posted under the player's reference and gets a delay of 1 or 2 from one random
// bit. If none was created, no random number is drawn either.
void FollowUp(ObjectRef person, std::int32_t id, std::int32_t n) {
    if (InboxMessage* m = PostWorldMessage(person, id, {n}))
        m->delay = static_cast<std::uint8_t>(1 + (NextGlobalRandom() & 1u));
}

// Without a world the opinion is 0, which the callers' limits treat as a low one.
float Opinion(ObjectRef person) {
    const GameWorld* world = script::World();
    return world ? world->Standing().GetQuestionOpinion(person, kOpinionQuestion) : 0.0f;
}

float Rating(ObjectRef person) {
    const Player* player = refs::ToPlayer(person);
    // The average is stored in hundredths, so 675 becomes 6.75; converting to float first keeps
    // the fraction. A reference that does not resolve gives 0, below every rating limit used here.
    return player ? static_cast<float>(AverageRating(*player)) / 100.0f : 0.0f;
}

// Callers look only at the sign of the sum. Without a user it is 0, which meets neither the
// below-zero nor the above-zero test.
float TeamLevels(const ScriptPlayer& p) {
    const UserManager* user = script::User(p);
    float s = 0.0f;
    if (user) {
        for (float level : user->teamInstructions.levels) s += level;
    }
    return s;
}

// The four wrappers differ only in n, which goes into the news as its last argument. This reply
// has no follow-up.
std::int32_t ReplyAboutSituation(ScriptPlayer& p, std::int32_t n) {
    Talk talk;
    if (TalkOf(p, talk))
        PostWorldMessage(GeneralNews(), msgid::kTalkAboutPlayerSituation, {talk.club, talk.person, n});
    return 0;
}
std::int32_t ReplyAboutSituationFourth(ScriptPlayer& p) {
    return ReplyAboutSituation(p, 4);
}
std::int32_t ReplyAboutSituationThird(ScriptPlayer& p) {
    return ReplyAboutSituation(p, 3);
}
std::int32_t ReplyAboutSituationSecond(ScriptPlayer& p) {
    return ReplyAboutSituation(p, 2);
}
std::int32_t ReplyAboutSituationFirst(ScriptPlayer& p) {
    return ReplyAboutSituation(p, 1);
}

// Records 74 and 73: a poor season and a low opinion bring 2128; a high
// opinion 2136.
std::int32_t ReplyOnForm(ScriptPlayer& p, std::int32_t id, std::int32_t n) {
    Talk talk;
    if (!TalkOf(p, talk)) return 0;
    PostWorldMessage(GeneralNews(), id, {talk.club, talk.person});
    // The news above has already used the outer id; the inner one hides it and holds the
    // follow-up, with 0 meaning none. A rating of 6.5 with opinion 45 brings 2128, opinion 60
    // brings 2136 and opinion 52 brings nothing.
    if (const std::int32_t id = FormFollowUp(Rating(talk.person), Opinion(talk.person)); id != 0) {
        FollowUp(talk.person, id, n);
    }
    return 0;
}
std::int32_t ReplyOnFormFirst(ScriptPlayer& p) {
    return ReplyOnForm(p, msgid::kFormTalkFirst, 1);
}
std::int32_t ReplyOnFormSecond(ScriptPlayer& p) {
    return ReplyOnForm(p, msgid::kFormTalkSecond, 2);
}

// Records 72 and 71: the team's instructions below 0 and a middling
// opinion bring 2112; a high opinion 2120.
std::int32_t ReplyOnTeam(ScriptPlayer& p, std::int32_t id, std::int32_t n, bool bounded) {
    Talk talk;
    if (!TalkOf(p, talk)) return 0;
    PostWorldMessage(GeneralNews(), id, {talk.club, talk.person});
    const float o = Opinion(talk.person);
    const float s = TeamLevels(p);
    // The bound matters only for a negative sum. With opinion 60, the bounded form falls through
    // to 2120 while the unbounded one sends 2112. An opinion of exactly 55 in the bounded form
    // brings neither.
    if (s < 0.0f && o > 40.0f && (!bounded || o < 55.0f)) {
        FollowUp(talk.person, 2112, n);
    } else if (o > 55.0f) {
        FollowUp(talk.person, 2120, n);
    }
    return 0;
}
std::int32_t ReplyOnTeamFirst(ScriptPlayer& p) {
    return ReplyOnTeam(p, msgid::kTeamTalkFirst, 3, true);
}
std::int32_t ReplyOnTeamSecond(ScriptPlayer& p) {
    return ReplyOnTeam(p, msgid::kTeamTalkSecond, 4, false);
}

// The rating limit must be exceeded, and only while the opinion is under 50. With rating 7.2 and
// opinion 40 the limit 7.0 brings 2112 but 7.5 brings nothing. Opinions from 50 to 55 never bring
// a follow-up.
std::int32_t ReplyAboutPlayerOnRating(ScriptPlayer& p, std::int32_t n, float above) {
    Talk talk;
    if (!TalkOf(p, talk)) return 0;
    PostWorldMessage(GeneralNews(), msgid::kTalkAboutPlayer, {talk.club, talk.person, n});
    const float o = Opinion(talk.person);
    if (Rating(talk.person) > above && o < 50.0f) {
        FollowUp(talk.person, 2112, n);
    } else if (o > 55.0f) {
        FollowUp(talk.person, 2120, n);
    }
    return 0;
}
std::int32_t ReplyAboutPlayerFirstOnRating(ScriptPlayer& p) {
    return ReplyAboutPlayerOnRating(p, 1, 7.5f);
}
std::int32_t ReplyAboutPlayerSecondOnRating(ScriptPlayer& p) {
    return ReplyAboutPlayerOnRating(p, 2, 7.0f);
}

std::int32_t ReplyAboutPlayerByChance(ScriptPlayer& p, std::int32_t n) {
    Talk talk;
    if (!TalkOf(p, talk)) return 0;
    PostWorldMessage(GeneralNews(), msgid::kTalkAboutPlayer, {talk.club, talk.person, n});
    const float o = Opinion(talk.person);
    // The coin is tossed last, so a random number is drawn only when the other conditions hold.
    // The two opinion ranges do not overlap, so a lost toss in the first test never leads to a
    // second one. Reordering the conditions would change how many numbers the shared generator
    // gives out.
    if (TeamLevels(p) > 0.0f && o < 50.0f && (NextGlobalRandom() & 1u) != 0) {
        FollowUp(talk.person, 2112, n);
    } else if (o > 55.0f && (NextGlobalRandom() & 1u) != 0) {
        FollowUp(talk.person, 2120, n);
    }
    return 0;
}
std::int32_t ReplyAboutPlayerThirdByChance(ScriptPlayer& p) {
    return ReplyAboutPlayerByChance(p, 3);
}
std::int32_t ReplyAboutPlayerFourthByChance(ScriptPlayer& p) {
    return ReplyAboutPlayerByChance(p, 4);
}

// All these actions finish in one step and fill only the first slot. Numbers run against n:
// actions 1 to 4 carry n from 4 down to 1, and so do 75 to 78. Actions 80 and 116 share one
// function.
constexpr std::array kEntries{
    ScriptActionEntry{1, {&ReplyAboutSituationFourth, nullptr, nullptr}},
    ScriptActionEntry{2, {&ReplyAboutSituationThird, nullptr, nullptr}},
    ScriptActionEntry{3, {&ReplyAboutSituationSecond, nullptr, nullptr}},
    ScriptActionEntry{4, {&ReplyAboutSituationFirst, nullptr, nullptr}},
    ScriptActionEntry{69, {&BandLeaguePosition, nullptr, nullptr}},
    ScriptActionEntry{70, {&BranchByClubClass, nullptr, nullptr}},
    ScriptActionEntry{71, {&ReplyOnTeamSecond, nullptr, nullptr}},
    ScriptActionEntry{72, {&ReplyOnTeamFirst, nullptr, nullptr}},
    ScriptActionEntry{73, {&ReplyOnFormSecond, nullptr, nullptr}},
    ScriptActionEntry{74, {&ReplyOnFormFirst, nullptr, nullptr}},
    ScriptActionEntry{75, {&ReplyAboutPlayerFourthByChance, nullptr, nullptr}},
    ScriptActionEntry{76, {&ReplyAboutPlayerThirdByChance, nullptr, nullptr}},
    ScriptActionEntry{77, {&ReplyAboutPlayerSecondOnRating, nullptr, nullptr}},
    ScriptActionEntry{78, {&ReplyAboutPlayerFirstOnRating, nullptr, nullptr}},
    ScriptActionEntry{80, {&JobAtRisk, nullptr, nullptr}},
    ScriptActionEntry{81, {&BandLeagueThird, nullptr, nullptr}},
    ScriptActionEntry{82, {&BandLeaguePercent, nullptr, nullptr}},
    ScriptActionEntry{85, {&BranchOnFewMatchDaysLeft, nullptr, nullptr}},
    ScriptActionEntry{116, {&JobAtRisk, nullptr, nullptr}},
};

}  // namespace

std::span<const ScriptActionEntry> SituationActionEntries() {
    return kEntries;
}

// Rows count from 0. Multiplying before the whole-number division keeps the limits usable: 20
// clubs give 6 and 13, so rows 0 to 5 answer 1, rows 6 to 12 answer 2 and the rest 3.
std::int32_t LeagueThird(std::int32_t row, std::int32_t clubs) {
    if (row < clubs * 33 / 100) return 1;
    if (row < clubs * 66 / 100) return 2;
    return 3;
}

std::int32_t LeagueBand(std::int32_t row, std::int32_t rows) {
    // Under 20 rows this is 0, so the first band is forced to hold the leader and the second limit
    // moves up by one. With 18 rows that limit becomes 2 and row 1 gets band 2; without the extra
    // one the band would be empty. With 20 rows the bands are row 0, row 1, rows 2 to 9, 10 to 17,
    // 18 and 19.
    const std::int32_t b = 5 * rows / 100;
    if (row < std::max(b, 1)) return 1;
    if (row < 10 * rows / 100 + (b == 0 ? 1 : 0)) return 2;
    if (row < 50 * rows / 100) return 3;
    if (row < 90 * rows / 100) return 4;
    if (row < 95 * rows / 100) return 5;
    return 6;
}

// The limits are strict, so opinions from 50 to 55 give 0 whatever the rating. A low opinion after
// a season averaging 6.75 or better also gives 0.
std::int32_t FormFollowUp(float averageRating, float opinion) {
    if (averageRating < 6.75f && opinion < 50.0f) return 2128;
    if (opinion > 55.0f) return 2136;
    return 0;
}

}  // namespace varnok
