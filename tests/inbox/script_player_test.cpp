// The conversation-script player: opening by language, presenting nodes,
// moving on answers by requirements, scores and actions, deferred actions,
// end codes, the script timers the nodes change, and the checks that refuse
// a damaged script file. Fixtures are written in the script text form and
// compiled, except the one that pins the record's bit layout.

#include "inbox/scripts/script_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/random.h"
#include "inbox/message_manager.h"
#include "inbox/scripts/conversation_script.h"
#include "inbox/scripts/script_actions.h"
#include "inbox/scripts/timer_table.h"
#include "people/user_manager.h"
#include "platform/path.h"
#include "tests/people/people_world.h"
#include "tools/lib/script_text.h"
#include "world/user_table.h"

namespace varnok {
namespace {

constexpr ObjectRef kPartner{9, 3};

std::vector<std::uint8_t> Compile(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(CompileScriptText(text, bytes, error)) << error;
    return bytes;
}

TimerEntry Timer(std::int32_t key, std::int32_t value) {
    TimerEntry e;
    e.Set(key, value);
    e.subject = kPartner;
    return e;
}

// A player with its own timer table; script number 0 unless given.
struct Play {
    TimerTable timers;
    ScriptPlayer player;
    ScriptPrompt& prompt = player.Prompt();

    explicit Play(const std::string& text, std::int32_t n = 5) {
        player.UseTimers(&timers);
        EXPECT_EQ(player.OpenFromBytes(n, Compile(text), prompt, kPartner), 1);
    }
    std::int32_t Answer(std::int32_t i) {
        prompt.chosenAnswer = i;
        return player.Advance(prompt);
    }
    std::string Statement() const { return prompt.statement; }
    std::string AnswerText(std::int32_t i) const { return prompt.answers[i]; }
};

// Restores the action records a test replaced.
class ActionGuard {
public:
    explicit ActionGuard(std::int32_t index) : index_(index), saved_(*ScriptActions().Get(index)) {}
    ~ActionGuard() { *ScriptActions().Get(index_) = saved_; }

private:
    std::int32_t index_;
    ScriptAction saved_;
};

// Offsets, counts and fields of the 68-byte record, each at its own bits.
TEST(ConversationScript, ANodeRecordDecodesEveryFieldAtItsBits) {
    ByteWriter w;
    for (int i = 0; i < 10; ++i) w.u16(static_cast<std::uint16_t>(i == 2 ? 5 : 0));  // alternative slot 2
    for (int i = 0; i < 5; ++i) w.u16(static_cast<std::uint16_t>(100 + i));          // attachments' first
    for (int i = 0; i < 5; ++i) w.u16(static_cast<std::uint16_t>(200 + i));          // attachments' second
    w.u16(3);                                                                        // text
    w.u16(4);                                                                        // parent
    w.u16(6);                                                                        // link
    w.u16(0xB5FF);  // action 0x1FF, key 0x1A, deferred
    // type 6, values 7 and 9, flag, result 0xAB, requirement 1 key 0x3FF
    w.u32(6u | (7u << 3) | (9u << 8) | (1u << 13) | (0xABu << 14) | (0x3FFu << 22));
    // entry 300, requirement 1 value 127, effect 1 key 513
    w.u32(300u | (127u << 9) | (513u << 16));
    // effect 1 stored 0 (-100), requirement 2 value 11, requirement 3 value 12, effect 2 stored 255 (+155)
    w.u32(0u | (11u << 8) | (12u << 15) | (255u << 22));
    // effect 3 key 7, requirement 2 key 8, requirement 3 key 0 (absent)
    w.u32(7u | (8u << 10));
    // effect 2 key 9, effect 3 stored 120 (+20), hidden
    w.u32(9u | (120u << 10) | (1u << 18));
    std::vector<std::uint8_t> bytes = w.take();
    ASSERT_EQ(bytes.size(), 68u);
    ScriptNode n;
    n.Decode(bytes);
    EXPECT_EQ(n.alternatives[2], 5);
    EXPECT_EQ(n.VariantCount(), 1);
    EXPECT_EQ(n.attachments[4][0], 104);
    EXPECT_EQ(n.attachments[4][1], 204);
    EXPECT_EQ(n.text, 3);
    EXPECT_EQ(n.parent, 4);
    EXPECT_EQ(n.link, 6);
    EXPECT_EQ(n.action, 0x1FF);
    EXPECT_EQ(n.answerKey, 0x1A);
    EXPECT_EQ(n.deferred, 1);
    EXPECT_EQ(n.type, 6);
    EXPECT_EQ(n.valueA, 7);
    EXPECT_EQ(n.valueB, 9);
    EXPECT_TRUE(n.spareFlag);
    EXPECT_EQ(n.resultCode, 0xAB);
    EXPECT_EQ(n.entryId, 300);
    EXPECT_TRUE(n.hidden);
    EXPECT_EQ(n.requirements[0].key, 0x3FF);
    EXPECT_EQ(n.requirements[0].value, 127);
    EXPECT_EQ(n.requirements[1].key, 8);
    EXPECT_EQ(n.requirements[1].value, 11);
    EXPECT_FALSE(n.requirements[2].IsActive());
    EXPECT_EQ(n.RequirementCount(), 2);
    EXPECT_EQ(n.effects[0].key, 513);
    EXPECT_EQ(n.effects[0].value, -100);
    EXPECT_EQ(n.effects[1].key, 9);
    EXPECT_EQ(n.effects[1].value, 155);
    EXPECT_EQ(n.effects[2].key, 7);
    EXPECT_EQ(n.effects[2].value, 20);
    EXPECT_EQ(n.effects[0].subject, ObjectRef());
    EXPECT_EQ(n.effects[0].decrement, 2);
}

const char* const kSmall =
    "node 0 text=\"\"\n"
    "node 1 entry=5 text=\"Hello\"\n"
    "node 2 parent=1 text=\"hidden answer node\"\n"
    "node 3 parent=2 text=\"Reply\"\n";

TEST(ConversationScript, DamagedFilesAreRefusedWhole) {
    const std::vector<std::uint8_t> good = Compile(kSmall);
    ConversationScript script;
    ASSERT_EQ(DecodeConversationScript(good, script), ScriptLoad::kOk);
    ASSERT_EQ(script.nodes.size(), 4u);
    const std::uint32_t nodeTable = 24;
    const std::uint32_t stringArea = nodeTable + 4 * 68;
    struct Case {
        const char* name;
        ScriptLoad expected;
        void (*damage)(std::vector<std::uint8_t>& file);
    };
    const auto put16 = [](std::vector<std::uint8_t>& f, std::size_t at, std::uint16_t v) {
        f[at] = static_cast<std::uint8_t>(v);
        f[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    (void)put16;
    const Case cases[] = {
        {"shorter_than_header", ScriptLoad::kTooShort, [](std::vector<std::uint8_t>& f) { f.resize(23); }},
        {"node_table_after_string_area", ScriptLoad::kBadOffsets,
         [](std::vector<std::uint8_t>& f) {
             f[12] = 0xF0;
             f[13] = 0x01;
         }},
        {"string_area_beyond_file", ScriptLoad::kBadOffsets,
         [](std::vector<std::uint8_t>& f) {
             f[16] = 0xFF;
             f[17] = 0xFF;
             f[18] = 0xFF;
         }},
        {"string_table_beyond_file", ScriptLoad::kBadOffsets,
         [](std::vector<std::uint8_t>& f) { f[22] = 0x7F; }},
        {"string_offset_beyond_file", ScriptLoad::kBadStringTable,
         [](std::vector<std::uint8_t>& f) { f[f.size() - 2] = 0x7F; }},
        {"parent_out_of_range", ScriptLoad::kBadNodeIndex,
         [](std::vector<std::uint8_t>& f) { f[24 + 3 * 68 + 42] = 4; }},
        {"link_out_of_range", ScriptLoad::kBadNodeIndex,
         [](std::vector<std::uint8_t>& f) { f[24 + 3 * 68 + 44] = 200; }},
        {"alternative_out_of_range", ScriptLoad::kBadNodeIndex,
         [](std::vector<std::uint8_t>& f) { f[24 + 1 * 68 + 18] = 9; }},
        {"text_index_out_of_range", ScriptLoad::kBadTextIndex,
         [](std::vector<std::uint8_t>& f) { f[24 + 2 * 68 + 40] = 4; }},
    };
    (void)stringArea;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file = good;
        c.damage(file);
        EXPECT_EQ(DecodeConversationScript(file, script), c.expected) << c.name;
        EXPECT_TRUE(script.nodes.empty()) << c.name;
        ScriptPlayer player;
        EXPECT_EQ(player.OpenFromBytes(5, file, player.Prompt(), kPartner), 0) << c.name;
        EXPECT_FALSE(player.HoldsFile()) << c.name;
    }
}

TEST(ScriptText, DumpGivesBackTheTextItWasBuiltFrom) {
    const std::string text =
        "node 0 type=statement text=\"\"\n"
        "node 1 type=statement entry=12 alt=2 text=\"Open \\\"quoted\\\"\"\n"
        "node 2 type=alternative text=\"Other\"\n"
        "node 3 type=action parent=1 link=1 action=511 key=63 deferred hidden spare=1:2:1 req=0:0 req=5:127 "
        "eff=7:-100 eff=0:0 eff=8:155 attach=1:2,0:0,3:4 text=\"\"\n"
        "node 4 type=end parent=3 result=255 text=\"back\\\\slash\"\n";
    std::string dumped, error;
    ASSERT_TRUE(DumpScriptText(Compile(text), dumped, error)) << error;
    EXPECT_EQ(dumped, text);
}

TEST(ScriptPlayer, AStartNodeWithoutAlternativesOpensWithOneAnswerAndNoStatement) {
    Play play(kSmall);
    EXPECT_EQ(play.prompt.answerCount, 1);
    EXPECT_EQ(play.AnswerText(0), "Hello");
    EXPECT_EQ(play.Statement(), "");
    EXPECT_EQ(play.player.CurrentNode(), 1);
    EXPECT_FALSE(play.player.Finished());
    // The reply comes with the answer node's child.
    EXPECT_EQ(play.Answer(0), 1);
    EXPECT_EQ(play.Statement(), "Reply");
    EXPECT_EQ(play.prompt.answerCount, 0);
    // Without children the talk is over.
    EXPECT_FALSE(play.player.HoldsFile());
    EXPECT_TRUE(play.player.Finished());
}

TEST(ScriptPlayer, TheOpeningOffersTheAlternativesAndAFourthIsDropped) {
    Play play(
        "node 0 text=\"\"\n"
        "node 1 entry=7 alt=2,3,4,5 text=\"a\"\n"
        "node 2 type=alternative text=\"b\"\n"
        "node 3 type=alternative text=\"c\"\n"
        "node 4 type=alternative text=\"d\"\n"
        "node 5 type=alternative text=\"e\"\n",
        7);
    EXPECT_EQ(play.prompt.answerCount, 4);
    EXPECT_EQ(play.AnswerText(3), "d");
    // Alternatives are never children.
    EXPECT_EQ(play.player.Script().nodes[1].ChildCount(), 0);
}

// The file name by language and script number (n + 1 in the name), and the
// search: language 1 falls back to "Scripts", language 2 does not, 5 has none.
TEST(ScriptPlayer, LanguagesPickTheirFolderAndOnlyEnglishFallsBack) {
    EXPECT_EQ(ScriptPlayer::ScriptPath(1, 52), "EngScr\\00000053.esc");
    EXPECT_EQ(ScriptPlayer::ScriptPath(2, 0), "FreScr\\00000001.fsc");
    EXPECT_EQ(ScriptPlayer::ScriptPath(3, 0), "GerScr\\00000001.gsc");
    EXPECT_EQ(ScriptPlayer::ScriptPath(4, 0), "ItaScr\\00000001.isc");
    EXPECT_EQ(ScriptPlayer::ScriptPath(6, 0), "RusScr\\00000001.isc");
    EXPECT_EQ(ScriptPlayer::ScriptPath(7, 0), "DutScr\\00000001.isc");
    EXPECT_EQ(ScriptPlayer::ScriptPath(5, 0), "");
    EXPECT_EQ(ScriptPlayer::ScriptPath(0, 0), "");
    EXPECT_EQ(ScriptPlayer::FallbackPath(52), "Scripts\\00000053.esc");

    test::PeopleWorld world({}, {});
    const std::filesystem::path base = platform::BaseFolder();
    std::filesystem::create_directories(base / "Scripts");
    const std::vector<std::uint8_t> bytes = Compile(kSmall);
    std::ofstream(base / "Scripts" / "00000006.esc", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    platform::InvalidatePathCache();
    struct Case {
        std::int32_t language;
        std::int32_t opened;
    };
    for (const Case c : {Case{1, 1}, Case{2, 0}, Case{5, 0}}) {
        world.World().Settings().language = c.language;
        ScriptPlayer player;
        EXPECT_EQ(player.Open(5, player.Prompt(), kPartner), c.opened) << c.language;
        EXPECT_EQ(player.HoldsFile(), c.opened == 1) << c.language;
    }
    world.World().Settings().language = 1;
    ScriptPlayer missing;
    EXPECT_EQ(missing.Open(1, missing.Prompt(), kPartner), 0);
    // A player with a current node refuses a second script.
    ScriptPlayer busy;
    ASSERT_EQ(busy.Open(5, busy.Prompt(), kPartner), 1);
    EXPECT_EQ(busy.Open(5, busy.Prompt(), kPartner), 0);
}

TEST(ScriptPlayer, ATextLongerThan255BytesIsCutToFitItsField) {
    const std::string longText(300, 'x');
    Play play("node 0 text=\"\"\nnode 1 entry=5 text=\"" + longText + "\"\n");
    EXPECT_EQ(std::strlen(play.prompt.answers[0]), 255u);
}

// +20 on a shown statement creates an entry of 20 about the partner; the
// same effect on a chosen answer lowers an existing entry and creates none.
TEST(ScriptPlayer, EffectsRaiseOnStatementsAndCountAgainstChosenAnswers) {
    const char* script =
        "node 0 text=\"\"\n"
        "node 1 entry=5 text=\"open\"\n"
        "node 2 parent=1 text=\"answer node\"\n"
        "node 3 parent=2 eff=4:20 text=\"statement\"\n"
        "node 4 parent=3 eff=4:20 text=\"answer\"\n"
        "node 5 parent=4 text=\"after\"\n"
        "node 6 parent=5 text=\"more\"\n";
    {
        Play play(script);
        play.Answer(0);
        EXPECT_EQ(play.Statement(), "statement");
        EXPECT_EQ(play.timers.ValueOf(4, kPartner), 20);
        EXPECT_EQ(play.timers.Find(0, 4, ObjectRef()), -1);
        play.Answer(0);
        EXPECT_EQ(play.Statement(), "after");
        EXPECT_EQ(play.timers.Find(0, 4, kPartner), -1);  // 20 - 20 frees it
    }
    {
        Play play(script);
        play.Answer(0);
        play.timers.GetEntryUnchecked(play.timers.Find(0, 4, kPartner)).value = 0;
        play.timers.GetEntryUnchecked(play.timers.Find(0, 4, kPartner)).Reset();
        play.Answer(0);
        EXPECT_EQ(play.timers.ActiveCount(), 0);  // a chosen +20 creates nothing
    }
    {
        // A full table loses the new entry and the talk goes on.
        TimerTable full;
        for (std::int32_t i = 0; i < TimerTable::kCapacity; ++i) full.Add(Timer(99, 10));
        Play play(script);
        play.player.UseTimers(&full);
        EXPECT_EQ(play.Answer(0), 1);
        EXPECT_EQ(play.Statement(), "statement");
        EXPECT_EQ(full.Find(0, 4, kPartner), -1);
    }
}

// Requirement 60 met by entries 60 and 80 on two children: the child whose
// entry is 80 wins. Ties go to the higher requirement, then to a draw.
TEST(ScriptPlayer, RequirementCandidatesByHeldThenRequiredThenADraw) {
    const auto script = [](int reqB) {
        return std::string(
                   "node 0 text=\"\"\n"
                   "node 1 entry=5 text=\"open\"\n"
                   "node 2 parent=1 text=\"ask\"\n"
                   "node 3 parent=2 req=10:60 text=\"A\"\n"
                   "node 4 parent=2 req=11:") +
               std::to_string(reqB) +
               " text=\"B\"\n"
               "node 5 parent=2 req=12:1 text=\"C\"\n"
               "node 6 parent=2 text=\"free\"\n";
    };
    {
        Play play(script(60));
        play.timers.Add(Timer(10, 60));
        play.timers.Add(Timer(11, 80));
        play.Answer(0);
        EXPECT_EQ(play.Statement(), "B");
    }
    {
        Play play(script(70));
        play.timers.Add(Timer(10, 80));
        play.timers.Add(Timer(11, 80));
        play.Answer(0);
        EXPECT_EQ(play.Statement(), "B");  // same held 80, B requires more
    }
    {
        // A full tie is drawn: over a run of seeds both are taken, and the
        // lower-held C never.
        bool sawA = false, sawB = false;
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            Play play(script(60));
            play.timers.Add(Timer(10, 90));
            play.timers.Add(Timer(11, 90));
            play.timers.Add(Timer(12, 30));
            SetGlobalRandomState(seed);
            play.Answer(0);
            sawA = sawA || play.Statement() == "A";
            sawB = sawB || play.Statement() == "B";
            EXPECT_NE(play.Statement(), "C");
        }
        EXPECT_TRUE(sawA);
        EXPECT_TRUE(sawB);
    }
    {
        // Nobody passes: the first child without requirements.
        Play play(script(60));
        play.timers.Add(Timer(10, 59));
        play.Answer(0);
        EXPECT_EQ(play.Statement(), "free");
    }
}

// Only the first n records are visited, n the number of active ones: a
// requirement behind an absent first record is never tested.
TEST(ScriptPlayer, ARequirementBehindAnAbsentFirstRecordIsSkipped) {
    Play play(
        "node 0 text=\"\"\n"
        "node 1 entry=5 text=\"open\"\n"
        "node 2 parent=1 text=\"ask\"\n"
        "node 3 parent=2 req=13:50 text=\"guarded\"\n"
        "node 4 parent=2 req=0:0 req=12:50 text=\"skipped\"\n");
    // No timers at all: "guarded" fails, "skipped" passes on its empty first record.
    play.Answer(0);
    EXPECT_EQ(play.Statement(), "skipped");
}

// Scored choice with 4 children: 0 -> fourth, 25 -> fourth, 26 -> third,
// 100 -> first, 120 -> the same node again.
TEST(ScriptPlayer, ScoreBandsPickChildrenFromTheLast) {
    const std::string script =
        "node 0 text=\"\"\n"
        "node 1 entry=5 text=\"open\"\n"
        "node 2 parent=1 req=5:1 text=\"ask\"\n"
        "node 3 parent=2 text=\"first\"\n"
        "node 4 parent=2 text=\"second\"\n"
        "node 5 parent=2 text=\"third\"\n"
        "node 6 parent=2 text=\"fourth\"\n";
    struct Case {
        std::int32_t held;
        const char* statement;
    };
    for (const Case c :
         {Case{0, "fourth"}, Case{25, "fourth"}, Case{26, "third"}, Case{100, "first"}, Case{120, "ask"}}) {
        Play play(script);
        if (c.held > 0) {
            play.timers.Add(Timer(5, 1));
            play.timers.GetEntryUnchecked(play.timers.Find(0, 5, kPartner)).value = c.held;
        }
        EXPECT_EQ(play.Answer(0), 1);
        EXPECT_EQ(play.Statement(), c.statement) << c.held;
        if (c.held == 120) {
            EXPECT_EQ(play.player.CurrentNode(), 2);
            EXPECT_EQ(play.prompt.answerCount, 4);
        }
    }
}

TEST(ScriptPlayer, AScoredNodeWithoutChildrenClosesInsteadOfDividingByZero) {
    Play play(
        "node 0 text=\"\"\n"
        "node 1 entry=5 text=\"open\"\n"
        "node 2 parent=1 req=5:1 text=\"ask\"\n");
    EXPECT_EQ(play.Answer(0), 1);
    EXPECT_FALSE(play.player.HoldsFile());
    EXPECT_TRUE(play.player.IsIdle());
}

// A continuation node keeps the player where it is whatever the answer.
TEST(ScriptPlayer, AContinuationNodeDoesNotMoveOnTheChosenAnswer) {
    const std::string body =
        "node 0 text=\"\"\n"
        "node 1 entry=5 text=\"open\"\n"
        "node 2 parent=1 text=\"answer node\"\n"
        "node 3 parent=2 type=";
    const std::string tail =
        " text=\"go on\"\n"
        "node 4 parent=3 text=\"only child\"\n"
        "node 5 parent=4 text=\"next\"\n";
    {
        Play play(body + "continuation" + tail);
        play.Answer(0);
        ASSERT_EQ(play.Statement(), "go on");
        EXPECT_EQ(play.Answer(3), 1);  // answer 3 does not exist; the only child follows
        EXPECT_EQ(play.Statement(), "only child");
        EXPECT_EQ(play.player.CurrentNode(), 4);
    }
    {
        Play play(body + "statement" + tail);
        play.Answer(0);
        EXPECT_EQ(play.Answer(3), 0);  // a plain statement has no fourth answer
    }
}

// A node with a link shows its own statement and the answers of the link
// target's parent; a chosen answer with a link moves to that parent too.
TEST(ScriptPlayer, LinksLeadToTheLinkTargetsParent) {
    Play play(
        "node 0 text=\"\"\n"
        "node 1 entry=5 text=\"open\"\n"
        "node 2 parent=1 text=\"answer node\"\n"
        "node 3 parent=2 link=6 text=\"linked statement\"\n"
        "node 4 text=\"hub\"\n"
        "node 5 parent=4 link=6 text=\"hub answer 1\"\n"
        "node 6 parent=4 text=\"hub answer 2\"\n"
        "node 7 parent=6 text=\"after hub answer 2\"\n");
    play.Answer(0);
    EXPECT_EQ(play.Statement(), "linked statement");
    EXPECT_EQ(play.player.CurrentNode(), 4);
    ASSERT_EQ(play.prompt.answerCount, 2);
    EXPECT_EQ(play.AnswerText(0), "hub answer 1");
    // Answer 0 carries a link back to node 4: the hub is offered again.
    EXPECT_EQ(play.Answer(0), 1);
    EXPECT_EQ(play.Statement(), "hub answer 1");
}

// An end node as the only child ends the talk with its code, and the next
// presentation finds the player idle.
TEST(ScriptPlayer, AnEndNodeEndsWithItsResultCode) {
    Play play(
        "node 0 text=\"\"\n"
        "node 1 entry=5 text=\"open\"\n"
        "node 2 parent=1 text=\"answer node\"\n"
        "node 3 parent=2 text=\"last words\"\n"
        "node 4 parent=3 type=end result=42 text=\"\"\n");
    play.Answer(0);
    EXPECT_EQ(play.Statement(), "last words");
    EXPECT_EQ(play.prompt.answerCount, 0);
    EXPECT_EQ(play.player.ResultCode(), 42);
    EXPECT_EQ(play.player.CurrentNode(), 0);
    EXPECT_FALSE(play.player.HoldsFile());
    play.player.Present(play.prompt);
    EXPECT_TRUE(play.player.IsIdle());
    EXPECT_EQ(play.player.ResultCode(), 42);
}

std::int32_t g_runs = 0;
std::int32_t g_runResult = 0;
std::int32_t CountingRun(ScriptPlayer&) {
    ++g_runs;
    return g_runResult;
}

// Presenting a node whose first child is an immediate action runs it at once.
TEST(ScriptPlayer, AnImmediateActionAfterAShownNodeRunsAtOnce) {
    ActionGuard guard(140);
    *ScriptActions().Get(140) = ScriptAction{&CountingRun, nullptr, nullptr};
    g_runs = 0;
    g_runResult = 2;
    Play play(
        "node 0 text=\"\"\n"
        "node 1 entry=5 text=\"open\"\n"
        "node 2 parent=1 text=\"answer node\"\n"
        "node 3 parent=2 text=\"statement\"\n"
        "node 4 parent=3 type=action action=140 text=\"\"\n"
        "node 5 parent=4 key=1 text=\"key 1\"\n"
        "node 6 parent=4 key=2 text=\"key 2\"\n");
    play.Answer(0);
    EXPECT_EQ(g_runs, 1);
    EXPECT_EQ(play.Statement(), "statement");
    // The result is dropped: the action node's children are offered.
    EXPECT_EQ(play.player.CurrentNode(), 4);
    EXPECT_EQ(play.prompt.answerCount, 2);
}

// Immediate actions at an answer: the result picks the child by its key;
// index 8 (an empty record) acts as returning 0.
TEST(ScriptPlayer, ActionResultsPickChildrenByKeyAndIndex8Returns0) {
    ActionGuard guard(141);
    *ScriptActions().Get(141) = ScriptAction{&CountingRun, nullptr, nullptr};
    const auto script = [](int action) {
        return std::string(
                   "node 0 text=\"\"\n"
                   "node 1 entry=5 text=\"open\"\n"
                   "node 2 parent=1 text=\"answer node\"\n"
                   "node 3 parent=2 type=action action=") +
               std::to_string(action) +
               " text=\"\"\n"
               "node 4 parent=3 key=1 text=\"one\"\n"
               "node 5 parent=3 key=2 text=\"two\"\n"
               "node 6 parent=5 text=\"x\"\n"
               "node 7 parent=4 text=\"y\"\n";
    };
    {
        g_runResult = 2;
        Play play(script(141));
        play.Answer(0);
        EXPECT_EQ(play.player.CurrentNode(), 5);
        EXPECT_EQ(play.Statement(), "two");
    }
    {
        g_runResult = 3;  // no child with key 3: the action node stays
        Play play(script(141));
        play.Answer(0);
        EXPECT_EQ(play.player.CurrentNode(), 3);
    }
    {
        Play play(
            "node 0 text=\"\"\n"
            "node 1 entry=5 text=\"open\"\n"
            "node 2 parent=1 text=\"answer node\"\n"
            "node 3 parent=2 type=action action=8 text=\"\"\n"
            "node 4 parent=3 text=\"first child\"\n"
            "node 5 parent=4 text=\"z\"\n");
        play.Answer(0);
        EXPECT_EQ(play.player.CurrentNode(), 4);
        EXPECT_EQ(play.Statement(), "first child");
    }
}

std::int32_t g_begins = 0;
std::int32_t g_finishResult = 0;
std::int32_t CountingBegin(ScriptPlayer& player) {
    ++g_begins;
    player.SetBuffer(std::vector<std::uint8_t>(4, 0));
    return 0;
}
std::int32_t FixedFinish(ScriptPlayer&) {
    return g_finishResult;
}

const char* const kDeferred =
    "node 0 text=\"\"\n"
    "node 1 entry=5 text=\"open\"\n"
    "node 2 parent=1 text=\"answer node\"\n"
    "node 3 parent=2 text=\"make an offer\"\n"
    "node 4 parent=3 type=action action=23 deferred text=\"\"\n"
    "node 5 parent=4 key=1 text=\"accepted\"\n"
    "node 6 parent=4 key=2 text=\"refused\"\n"
    "node 7 parent=5 text=\"a\"\n"
    "node 8 parent=6 text=\"b\"\n";

// Index 23: pending 23, the front end's screen 6; Finish 0 goes on with the
// action node's first child.
TEST(ScriptPlayer, ADeferredActionWaitsForItsFormAndGoesOnByItsResult) {
    ActionGuard guard(23);
    *ScriptActions().Get(23) = ScriptAction{nullptr, &CountingBegin, &FixedFinish};
    g_begins = 0;
    EXPECT_EQ(ScriptActionScreen(23), 6);
    struct Case {
        std::int32_t finish;
        std::int32_t current;
        const char* statement;
    };
    for (const Case c : {Case{0, 5, "accepted"}, Case{2, 6, "refused"}}) {
        g_finishResult = c.finish;
        Play play(kDeferred);
        play.Answer(0);
        // The statement alone: the next answer runs the action.
        EXPECT_EQ(play.Statement(), "make an offer");
        EXPECT_EQ(play.prompt.answerCount, 0);
        EXPECT_EQ(play.player.CurrentNode(), 3);
        EXPECT_EQ(play.Answer(0), 1);
        EXPECT_EQ(play.prompt.pendingAction, 23);
        EXPECT_TRUE(play.player.HasForm());
        EXPECT_FALSE(play.player.Finished());
        EXPECT_EQ(play.player.Resume(play.prompt), 1);
        EXPECT_FALSE(play.player.HasForm());
        EXPECT_EQ(play.prompt.pendingAction, 0);
        EXPECT_EQ(play.player.CurrentNode(), c.current) << c.finish;
        EXPECT_EQ(play.Statement(), c.statement);
    }
    EXPECT_EQ(g_begins, 2);
}

// A Finish result that no child carries leaves the player without a current
// node but still holding its file; Open takes a new script in its place.
TEST(ScriptPlayer, AZeroBranchInResumeLeavesNoNodeAndOpenAcceptsThePlayer) {
    ActionGuard guard(23);
    *ScriptActions().Get(23) = ScriptAction{nullptr, &CountingBegin, &FixedFinish};
    g_finishResult = 9;
    Play play(kDeferred);
    play.Answer(0);
    play.Answer(0);
    play.player.Resume(play.prompt);
    EXPECT_EQ(play.player.CurrentNode(), 0);
    EXPECT_TRUE(play.player.HoldsFile());
    EXPECT_TRUE(play.player.IsIdle());
    EXPECT_EQ(play.player.OpenFromBytes(5, Compile(kSmall), play.prompt, kPartner), 1);
    EXPECT_EQ(play.AnswerText(0), "Hello");
}

// A node whose first child is a deferred action: when it is hidden and its
// parent is an action node, the presentation moves to that parent and
// offers its answers; otherwise it shows its statement alone and waits.
TEST(ScriptPlayer, ADeferredActionUnderAHiddenNodeOfAnActionOffersTheActionsAnswers) {
    ActionGuard guard(24);
    *ScriptActions().Get(24) = ScriptAction{nullptr, &CountingBegin, &FixedFinish};
    const std::string script =
        "node 0 text=\"\"\n"
        "node 1 entry=5 text=\"open\"\n"
        "node 2 parent=1 text=\"answer node\"\n"
        "node 3 parent=2 type=action action=24 deferred text=\"\"\n"
        "node 4 parent=3 key=1 hidden text=\"again\"\n"
        "node 5 parent=3 key=2 text=\"done\"\n"
        "node 6 parent=4 type=action action=24 deferred text=\"\"\n"
        "node 7 parent=5 type=action action=24 deferred text=\"\"\n";
    {
        g_finishResult = 1;
        Play play(script);
        play.Answer(0);
        ASSERT_EQ(play.prompt.pendingAction, 24);
        play.player.Resume(play.prompt);
        EXPECT_EQ(play.player.CurrentNode(), 3);
        EXPECT_EQ(play.Statement(), " ");
        ASSERT_EQ(play.prompt.answerCount, 2);
        EXPECT_EQ(play.AnswerText(0), "again");
        EXPECT_EQ(play.AnswerText(1), "done");
    }
    {
        g_finishResult = 2;
        Play play(script);
        play.Answer(0);
        play.player.Resume(play.prompt);
        EXPECT_EQ(play.player.CurrentNode(), 5);
        EXPECT_EQ(play.Statement(), "done");
        EXPECT_EQ(play.prompt.answerCount, 0);
    }
    {
        // Finish 0 with a hidden first child keeps the action node.
        g_finishResult = 0;
        Play play(script);
        play.Answer(0);
        play.player.Resume(play.prompt);
        EXPECT_EQ(play.player.CurrentNode(), 3);
        EXPECT_EQ(play.prompt.answerCount, 2);
    }
}

TEST(ScriptActions, RegisteringTwiceChangesNothingAndTheScreenColumn) {
    RegisterActionHandlers();
    ScriptActionTable before = ScriptActions();
    EXPECT_EQ(RegisterActionHandlers(), 1);
    for (std::int32_t i = 0; i < ScriptActionTable::kCount; ++i) {
        EXPECT_EQ(ScriptActions().Get(i)->run, before.Get(i)->run) << i;
        EXPECT_EQ(ScriptActions().Get(i)->begin, before.Get(i)->begin) << i;
        EXPECT_EQ(ScriptActions().Get(i)->finish, before.Get(i)->finish) << i;
    }
    EXPECT_TRUE(ScriptActions().Get(0)->IsEmpty());
    EXPECT_TRUE(ScriptActions().Get(8)->IsEmpty());
    EXPECT_EQ(ScriptActions().Get(144), nullptr);
    EXPECT_EQ(ScriptActions().Get(47)->run, &ScriptActionReturnsZero);
    struct Case {
        std::int32_t index;
        std::int32_t screen;
    };
    for (const Case c : {Case{14, 1}, Case{24, 4}, Case{28, 5}, Case{31, 9}, Case{46, 3}, Case{52, 11},
                         Case{100, 10}, Case{105, 2}, Case{117, 8}, Case{0, 0}, Case{15, 0}, Case{143, 0}}) {
        EXPECT_EQ(ScriptActionScreen(c.index), c.screen) << c.index;
    }
}

// StartScript opens the script in the current user's player, with the
// user stored; without a current user nothing opens.
TEST(ScriptPlayer, StartScriptOpensForTheCurrentUser) {
    test::PeopleWorld world({}, {});
    const std::filesystem::path base = platform::BaseFolder();
    std::filesystem::create_directories(base / "EngScr");
    const std::vector<std::uint8_t> bytes = Compile(
        "node 0 text=\"\"\n"
        "node 1 entry=53 alt=2 text=\"one\"\n"
        "node 2 type=alternative text=\"two\"\n");
    std::ofstream(base / "EngScr" / "00000054.esc", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    platform::InvalidatePathCache();
    const ObjectRef chairman(4, 13);
    EXPECT_EQ(world.World().Informer().StartScript(53, chairman), 0);
    UserTable& users = world.World().Users();
    ASSERT_EQ(users.Create(1), 0);
    const std::int32_t slot = users.CreateUser(1);
    ASSERT_EQ(slot, 1);
    users.GetItem(1)->SetRef(ObjectRef(1, ObjectType::kUserManager));
    users.SetCurrentUser(users.GetItem(1));
    ScriptPlayer* player = world.World().GetUserScriptPlayer();
    ASSERT_EQ(player, &users.GetItem(1)->scriptPlayer);
    std::strcpy(player->Prompt().statement, "old");
    EXPECT_EQ(world.World().Informer().StartScript(53, chairman), 1);
    EXPECT_EQ(player->User(), users.GetCurrentUserRef());
    EXPECT_EQ(player->GetUserManager(), users.GetItem(1));
    EXPECT_EQ(player->Partner(), chairman);
    EXPECT_EQ(player->ScriptNumber(), 53);
    EXPECT_EQ(player->Prompt().answerCount, 2);
    EXPECT_STREQ(player->Prompt().statement, "");
}

}  // namespace
}  // namespace varnok
