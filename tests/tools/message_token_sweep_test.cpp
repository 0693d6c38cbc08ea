// Every message of the sample's message file against the parameters its
// selector leaves: posted by the world itself through a user's two seasons
// (its real posters, with the arguments they pass), and then, on the
// world they left, every variant of every selector that takes its
// arguments by kind, with arguments of those kinds from that world, and
// every remark of the watched match as the match makes it. A text
// fails when one of its tokens reads an empty slot, or when two club
// tokens it writes differently (so means as two clubs) name one club: %c
// and %c1 read the same slot, so a text with both names one club twice.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/object_types.h"
#include "base/random.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "inbox/message_definition.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/message_parameters.h"
#include "inbox/message_post_recorder.h"
#include "inbox/message_selectors.h"
#include "inbox/message_tokens.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/staff.h"
#include "tests/support/sample_data.h"
#include "tools/lib/message_source.h"
#include "tools/lib/world_runner.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

using namespace varnok;

namespace {

// A seed on which a title is decided with one match left (message 81).
constexpr std::uint32_t kSeed = 2;
constexpr std::int32_t kUserClub = 1;
// From 1 July through two seasons, their ends and finals, into the third's
// first weeks.
constexpr std::int32_t kDays = 760;
// Posts of one selector tried before its variants count as out of reach.
constexpr std::int32_t kTriesPerVariant = 12;

// The slot a reference token reads; -1 for the tokens of numbers, dates,
// money and language texts.
std::int32_t TokenSlot(std::int32_t token) {
    switch (token) {
        case 1:
        case 2:
        case 22:
        case 23:
            return static_cast<std::int32_t>(ParamRef::R0);
        case 3:
        case 4:
        case 24:
            return static_cast<std::int32_t>(ParamRef::R1);
        case 5:
        case 6:
        case 25:
            return static_cast<std::int32_t>(ParamRef::R2);
        case 7:
        case 8:
            return static_cast<std::int32_t>(ParamRef::R3);
        case 9:
            return static_cast<std::int32_t>(ParamRef::R4);
        case 10:
            return static_cast<std::int32_t>(ParamRef::R5);
        case 42:
            return static_cast<std::int32_t>(ParamRef::R6);
        case 11:
            return static_cast<std::int32_t>(ParamRef::R7);
        case 12:
        case 13:
            return static_cast<std::int32_t>(ParamRef::R8);
        case 18:
        case 19:
            return static_cast<std::int32_t>(ParamRef::R9);
        case 20:
            return static_cast<std::int32_t>(ParamRef::R10);
        case 21:
            return static_cast<std::int32_t>(ParamRef::R11);
        case 39:
            return static_cast<std::int32_t>(ParamRef::R12);
        case 40:
        case 41:
            return static_cast<std::int32_t>(ParamRef::R13);
        default:
            return -1;
    }
}

bool IsClubToken(std::int32_t token) {
    return token == 7 || token == 8 || token == 9 || token == 10 || token == 42;
}

struct Token {
    std::int32_t id = 0;
    std::string text;
};

std::vector<Token> Tokens(const char* text) {
    std::vector<Token> tokens;
    for (const char* at = text; at && *at; ++at) {
        if (*at != '%') continue;
        const std::int32_t id = TokenAt(at);
        if (id == 0) continue;
        const std::int32_t length = TokenLength(id);
        tokens.push_back({id, std::string(at, static_cast<std::size_t>(length) + 1)});
        at += length;
    }
    return tokens;
}

std::string ClubName(ObjectRef ref) {
    const Club* club = refs::ToClub(ref);
    return club && club->GetName() ? club->GetName() : "?";
}

// What is wrong with the chosen definition's tokens for these parameters;
// empty when nothing is.
std::string CheckTokens(const MessageDefinition& definition, const MessageParameters& params) {
    std::vector<Token> tokens = Tokens(definition.SubjectTemplate());
    const std::vector<Token> body = Tokens(definition.BodyTemplate());
    tokens.insert(tokens.end(), body.begin(), body.end());
    std::string faults;
    std::map<std::string, ObjectRef> clubs;
    for (const Token& token : tokens) {
        const std::int32_t slot = TokenSlot(token.id);
        if (slot < 0) continue;
        const ObjectRef ref = params.refs[static_cast<std::size_t>(slot)];
        // The stadium token falls back on club A's ground.
        const bool empty = token.id == 11 ? ref.IsNull() && !params.Ref(ParamRef::R3).IsClub() : ref.IsNull();
        if (empty) faults += " " + token.text + " reads an empty slot;";
        if (IsClubToken(token.id)) clubs.emplace(token.text, ref);
    }
    for (auto a = clubs.begin(); a != clubs.end(); ++a) {
        for (auto b = std::next(a); b != clubs.end(); ++b) {
            if (a->second.IsNull() || !a->second.Equals(b->second)) continue;
            faults += " " + a->first + " and " + b->first + " both name " + ClubName(a->second) + ";";
        }
    }
    return faults;
}

// Objects of the world the arguments of a selector are taken from, each
// kind in turn, so that two arguments of one kind name two objects.
class ArgumentPool {
public:
    explicit ArgumentPool(GameWorld& world) {
        const ObjectRef userClub = world.Users().GetCurrentClubRef();
        const Club* user = refs::ToClub(userClub);
        // Two computer-run clubs of the user's league, then the user's.
        for (std::int32_t i = 1; i < world.Clubs().SlotCount() && clubs_.size() < 2; ++i) {
            const Club* club = world.Clubs().GetItem(i);
            if (club && user && !club->IsHumanManaged() && club->m_league.Equals(user->m_league) &&
                club->GetRoster())
                clubs_.push_back(club);
        }
        if (user) clubs_.push_back(user);
        for (const Club* club : clubs_) {
            Add(club->m_ref);
            Add(club->m_league);
            Add(club->m_country);
            Add(club->m_stadium);
            const ClubRoster* roster = club->GetRoster();
            if (!roster) continue;
            Add(roster->GetManager());
            if (const Coach* coach = roster->GetFirstTeamCoach()) Add(coach->GetRef());
            if (const Physio* physio = roster->GetPhysio()) Add(physio->GetRef());
            if (const CommercialManager* commercial = roster->GetCommercialManager())
                Add(commercial->GetRef());
            for (const ObjectRef& member : roster->Members()) Add(member);
        }
        // Staff of every kind that some club employs, then those no club
        // does.
        for (std::int32_t i = 1; i < world.Clubs().SlotCount(); ++i) {
            const Club* club = world.Clubs().GetItem(i);
            const ClubRoster* roster = club ? club->GetRoster() : nullptr;
            if (!roster) continue;
            if (const Physio* physio = roster->GetPhysio(); physio && Held(ObjectType::kPhysio) < 2)
                Add(physio->GetRef());
            if (const CommercialManager* commercial = roster->GetCommercialManager();
                commercial && Held(ObjectType::kCommercialManager) < 2)
                Add(commercial->GetRef());
        }
        AddFirstOf(world.Coaches());
        AddFirstOf(world.Physios());
        AddFirstOf(world.Scouts());
        AddFirstOf(world.CommercialManagers());
        for (std::int32_t i = 1; i < world.Definitions().SlotCount(); ++i) {
            if (const CompetitionDefinition* definition = world.Definitions().GetItem(i))
                Add(definition->GetRef());
        }
        if (user) {
            if (const FixtureSystem* fixtures = world.Competitions().GetFixtureSystem()) {
                if (const Fixture* next = fixtures->FindClubNextMatch(userClub)) Add(next->GetRef());
            }
        }
        Add(world.Users().GetCurrentUserRef());
    }
    // The next object of the type (or of the second type); empty when the
    // world gave none.
    ObjectRef Next(std::uint8_t type, std::uint8_t type2) {
        for (std::uint8_t t : {type, type2}) {
            auto it = byType_.find(t);
            if (t == 0 || it == byType_.end() || it->second.empty()) continue;
            std::size_t& cursor = cursors_[t];
            return it->second[cursor++ % it->second.size()];
        }
        return ObjectRef();
    }
    void Rewind() { cursors_.clear(); }

private:
    std::size_t Held(std::uint8_t type) const {
        auto it = byType_.find(type);
        return it == byType_.end() ? 0 : it->second.size();
    }
    template <typename Table>
    void AddFirstOf(const Table& table) {
        std::int32_t added = 0;
        for (std::int32_t i = 1; i < table.SlotCount() && added < 2; ++i) {
            if (const auto* item = table.GetItem(i)) {
                Add(item->GetRef());
                ++added;
            }
        }
    }
    void Add(ObjectRef ref) {
        if (ref.IsNull()) return;
        std::vector<ObjectRef>& list = byType_[ref.type];
        for (const ObjectRef& held : list) {
            if (held.Equals(ref)) return;
        }
        list.push_back(ref);
    }
    std::vector<const Club*> clubs_;
    std::map<std::uint8_t, std::vector<ObjectRef>> byType_;
    std::map<std::uint8_t, std::size_t> cursors_;
};

// The integer an argument rule's slot takes: a figure fit for what it
// counts.
std::int32_t IntArgument(std::uint8_t slot) {
    switch (static_cast<ParamInt>(slot)) {
        case ParamInt::I100:
        case ParamInt::I104:
            return 250000;
        case ParamInt::I80:
            return 12000;
        default:
            return 3;
    }
}

// The kind of object a reference slot's tokens name.
std::uint8_t SlotKind(std::uint8_t slot) {
    switch (static_cast<ParamRef>(slot)) {
        case ParamRef::R0:
        case ParamRef::R1:
        case ParamRef::R2:
            return ObjectType::kPlayer;
        case ParamRef::R3:
        case ParamRef::R4:
        case ParamRef::R5:
        case ParamRef::R6:
            return ObjectType::kClub;
        case ParamRef::R7:
            return ObjectType::kStadium;
        case ParamRef::R8:
            return ObjectType::kComputerManager;
        case ParamRef::R9:
        case ParamRef::R10:
            return ObjectType::kLeagueDefinition;
        case ParamRef::R11:
            return ObjectType::kCupDefinition;
        case ParamRef::R12:
            return ObjectType::kCountry;
        default:
            return ObjectType::kCoach;
    }
}

// The arguments of a selector that takes them by kind; false when the
// world has no object of a kind a reference argument requires.
bool BuildArguments(const SelectorRow& row, ArgumentPool& pool, std::vector<MessageArg>& args) {
    args.clear();
    pool.Rewind();
    for (std::size_t i = 0; i < row.argCount; ++i) {
        const ArgRule& rule = row.args[i];
        if (rule.kind == ArgRule::kInt) {
            args.emplace_back(IntArgument(rule.slot));
            continue;
        }
        // An unchecked reference: the kind its slot's tokens name.
        const std::uint8_t type = rule.type1 != 0 ? rule.type1 : SlotKind(rule.slot);
        const ObjectRef ref = pool.Next(type, rule.type2);
        if (ref.IsNull()) return false;
        args.emplace_back(ref);
    }
    return true;
}

struct Sweep {
    std::set<std::int32_t> reached;
    std::vector<std::string> faults;
    std::map<std::int32_t, std::int32_t> faultsById;

    void Check(const MessageManager& informer, std::int32_t postedId, std::int32_t chosenId,
               const MessageParameters& params, const char* road) {
        const MessageDefinition* definition = informer.GetDefinition(chosenId);
        if (!definition) return;
        reached.insert(chosenId);
        const std::string fault = CheckTokens(*definition, params);
        if (fault.empty() || faultsById[chosenId]++ > 0) return;
        faults.push_back("message " + std::to_string(chosenId) + " (posted as " + std::to_string(postedId) +
                         ", " + road + "):" + fault + " \"" + definition->BodyTemplate() + "\"");
    }
};

// The watched match's remarks are no posts: the match screen runs the
// selector on parameters holding the remark's player (or none), as the
// match does. Each id with the object the match gives it.
struct Remark {
    std::int32_t id;
    bool aboutAPlayer;
};
constexpr Remark kRemarks[] = {
    {msgid::kMatchPlayerHurt, true},
    {msgid::kMatchPlayerBadlyHurt, true},
    {msgid::kMatchStarOneGoal, true},
    {msgid::kMatchStarTwoGoals, true},
    {msgid::kMatchStarThreeGoals, true},
    {msgid::kMatchStarWinning, true},
    {msgid::kMatchStarLevel, true},
    {msgid::kMatchStarLosing, true},
    {msgid::kMatchPoorLosing, true},
    {msgid::kMatchPoorLevel, true},
    {msgid::kMatchPoorWinning, true},
    {msgid::kMatchCoachLosing, false},
    {msgid::kMatchCoachLevelStronger, false},
    {msgid::kMatchCoachWinning, false},
    {msgid::kMatchCoachLevel, false},
    {msgid::kMatchStarGoesOff, false},
    {msgid::kMatchTwoGoalScorerGoesOff, false},
    {msgid::kMatchEarlyChange, false},
    {msgid::kMatchPoorPlayerGoesOff, false},
    {msgid::kMatchPlayerTiring, false},
};

// Every variant of every selector that takes its arguments by kind, posted
// on the world with arguments of those kinds; every remark of the watched
// match made as the match makes it.
void PostEverySelectorByKind(GameWorld& world, Sweep& sweep, std::set<std::int32_t>& outOfReach) {
    MessageManager& informer = world.Informer();
    // The user's club takes on a physio and a commercial manager as a club
    // a manager takes over does, so that their messages can occur.
    if (Club* club = world.Users().GetCurrentClub(); club && club->GetRoster()) {
        if (!club->GetRoster()->GetPhysio()) club->GetRoster()->HirePhysio();
        if (!club->GetRoster()->GetCommercialManager()) club->GetRoster()->HireCommercialManager();
    }
    ArgumentPool pool(world);
    MessagePostRecorder recorder;
    const ObjectRef news(0, ObjectType::kGeneralNews);
    std::set<std::int32_t> remarks;
    for (const Remark& remark : kRemarks) {
        remarks.insert(remark.id);
        const SelectorSlot* slot = informer.Selectors().Get(remark.id);
        if (!slot) continue;
        std::set<std::int32_t> wanted;
        for (std::size_t v = 0; v < slot->row.list.count; ++v) wanted.insert(slot->row.list.ids[v]);
        pool.Rewind();
        const ObjectRef player = remark.aboutAPlayer ? pool.Next(ObjectType::kPlayer, 0) : ObjectRef();
        for (std::int32_t t = 0; t < kTriesPerVariant * 5 && !wanted.empty(); ++t) {
            MessageParameters& params = CurrentMessageParameters();
            params.Reset();
            params.Ref(ParamRef::R6) = ObjectRef();
            params.Ref(ParamRef::R13) = ObjectRef();
            params.Ref(ParamRef::R0) = player;
            const MessageDefinition* chosen = informer.RunSelector(remark.id, {}, params);
            if (!chosen) continue;
            sweep.Check(informer, remark.id, chosen->Id(), params, "the match's remark");
            wanted.erase(chosen->Id());
        }
        outOfReach.insert(wanted.begin(), wanted.end());
    }
    for (std::int32_t id = 0; id < SelectorTable::kSize; ++id) {
        const SelectorSlot* slot = informer.Selectors().Get(id);
        if (!slot || remarks.count(id) || (slot->fn != &StoreAndPick && slot->fn != &DeriveAndPick)) continue;
        std::set<std::int32_t> wanted;
        for (std::size_t v = 0; v < slot->row.list.count; ++v) wanted.insert(slot->row.list.ids[v]);
        std::vector<MessageArg> args;
        if (!BuildArguments(slot->row, pool, args)) {
            outOfReach.insert(wanted.begin(), wanted.end());
            continue;
        }
        const std::int32_t tries = kTriesPerVariant * static_cast<std::int32_t>(wanted.size());
        for (std::int32_t t = 0; t < tries && !wanted.empty(); ++t) {
            // The two slots a post does not empty first are emptied here,
            // so that a token reading one the selector never wrote shows.
            CurrentMessageParameters().Ref(ParamRef::R6) = ObjectRef();
            CurrentMessageParameters().Ref(ParamRef::R13) = ObjectRef();
            recorder.Clear();
            informer.PostMessage(news, id, args);
            for (const RecordedPost& post : recorder.Posts()) {
                if (post.chosenId == 0) continue;
                sweep.Check(informer, post.id, post.chosenId, post.params, "posted by kind");
                if (post.id == id) wanted.erase(post.chosenId);
            }
        }
        outOfReach.insert(wanted.begin(), wanted.end());
    }
}

TEST(MessageTokenSweep, EveryMessageNamesWhatItsTokensReadAndNoClubTwice) {
    const std::string data = test::SampleDataFolder();
    ASSERT_FALSE(data.empty());
    Sweep sweep;
    std::set<std::int32_t> outOfReach;
    std::int32_t day = 0;
    std::int32_t worldPosts = 0;
    {
        MessagePostRecorder posts;
        std::size_t seen = 0;
        WorldRunOptions options;
        options.dataDir = data;
        options.seed = kSeed;
        options.days = kDays;
        options.userClub = kUserClub;
        options.afterDay = [&](GameWorld& world, const WorldRequestServer&) -> std::string {
            for (; seen < posts.Posts().size(); ++seen) {
                const RecordedPost& post = posts.Posts()[seen];
                if (post.chosenId == 0) continue;
                ++worldPosts;
                sweep.Check(world.Informer(), post.id, post.chosenId, post.params, "posted by the world");
            }
            posts.Clear();
            seen = 0;
            if (++day == kDays) PostEverySelectorByKind(world, sweep, outOfReach);
            return {};
        };
        const WorldRunResult result = RunWorld(options);
        ASSERT_EQ(result.code, 0) << result.error;
    }
    ASSERT_EQ(day, kDays);
    EXPECT_GT(worldPosts, 1000);
    for (const std::string& fault : sweep.faults) ADD_FAILURE() << fault;

    // What the sweep reached of the file: every message with a token that
    // a selector taking its arguments by kind can choose, and the world's
    // own posts besides.
    std::vector<MessageSourceEntry> entries;
    std::string error;
    std::ifstream file(test::SourceDataFolder() + "/messages/english.txt", std::ios::binary);
    ASSERT_TRUE(file) << "no message file";
    std::stringstream source;
    source << file.rdbuf();
    ASSERT_TRUE(ParseMessageSource(source.str(), entries, error)) << error;
    std::int32_t withTokens = 0;
    std::vector<std::int32_t> unreached;
    for (const MessageSourceEntry& entry : entries) {
        if (Tokens(entry.subject.c_str()).empty() && Tokens(entry.body.c_str()).empty()) continue;
        for (std::int32_t id = entry.firstId; id <= entry.lastId; ++id) {
            ++withTokens;
            if (!sweep.reached.count(id)) unreached.push_back(id);
        }
    }
    // The final's news and the title's, whose texts named one club twice.
    for (std::int32_t id : {77, msgid::kNewsChampionsWithMatchesLeft, msgid::kNewsChampionsOneMatchLeft})
        EXPECT_EQ(sweep.reached.count(id), 1u) << "message " << id;
    for (std::int32_t id : outOfReach) {
        if (!sweep.reached.count(id))
            ADD_FAILURE() << "message " << id << " was never chosen by its selector";
    }
    std::printf("messages with tokens: %d, reached: %d\n", withTokens,
                withTokens - static_cast<std::int32_t>(unreached.size()));
}

}  // namespace
