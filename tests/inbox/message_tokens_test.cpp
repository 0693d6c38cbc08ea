/*
 * Checks how message templates with percent tokens become finished text. Tests fill the shared
 * reference and number slots, expand a template through one helper and compare the result exactly,
 * with names coming from the fixture's world data. The later tests call the token table and number
 * formatters directly, take language texts and dates from a started sample world, and build whole
 * messages from loaded definitions. Expected strings depend on the setup data, so changing a name
 * or number there changes results in several tests.
 */
#include "inbox/message_tokens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "inbox/message_parameters.h"
#include "tests/inbox/inbox_fixture.h"
#include "world/game_clock.h"

namespace varnok::test {
namespace {

class MessageTokensTest : public InboxTest {
protected:
    // The base setup runs first, then the data goes in. The two players differ on purpose: Hale
    // has an empty third name, so %pf gives his initial, while Pelo's third name replaces both his
    // other names.
    void SetUp() override {
        InboxTest::SetUp();
        params_.refs.fill(ObjectRef());
        params_.ints.fill(0);
        PlayerFacts hale;
        hale.names = {"John", "Hale", ""};
        hale.positionCode = 3;
        hale.injuryName = "twisted ankle";
        world_.players[12] = hale;
        PlayerFacts pelo;
        pelo.names = {"Pedro", "Lopes", "Pelo"};
        world_.players[13] = pelo;
        MessageClubFacts weller;
        weller.name = "Weller";
        weller.stadium = ObjectRef(4, 16);
        weller.chairman = {"Ada", "Marsh", ""};
        world_.clubs[7] = weller;
        MessageClubFacts ashby;
        ashby.name = "Ashby";
        world_.clubs[1] = ashby;
        world_.stadiums[4] = "Weller Road";
        world_.stadiums[5] = "The Dell";
        world_.competitions[2] = "Premier";
        world_.competitions[3] = "Shield";
        world_.countries[3] = "Norland";
        world_.persons[FakeMessageWorld::Key(ObjectRef(1, 23))] = {"JOHN", "SMITH", ""};
        world_.persons[FakeMessageWorld::Key(ObjectRef(2, 4))] = {"BOB", "STONE", ""};
        world_.persons[FakeMessageWorld::Key(ObjectRef(8, 7))] = {"Carl", "Ives", ""};
        // The user is the same reference as JOHN SMITH. That match decides whose stored capitals
        // are recased; BOB STONE, under another reference, keeps his.
        world_.user = ObjectRef(1, 23);
    }

    // Allocates four marker bytes beyond the size given to the expander, so a write just past the
    // end changes them and fails the test.
    std::string Expand(const char* templ, std::size_t size = kMessageExpansionSize) {
        std::vector<char> out(size + 4, '#');
        ExpandMessageTokens(out.data(), size, templ, params_);
        // Nothing is written past the buffer.
        EXPECT_EQ(std::string(out.data() + size, 4), "####");
        // With size 0 no terminator is expected, so reading the buffer as a C string would run off
        // its end; an empty string is returned instead.
        return size > 0 ? std::string(out.data()) : std::string();
    }

    MessageParameters params_;
};

TEST_F(MessageTokensTest, TemplatesWithoutWorldTextsExpand) {
    params_.Ref(ParamRef::R0) = ObjectRef(12, 3);
    params_.Ref(ParamRef::R1) = ObjectRef(13, 3);
    params_.Ref(ParamRef::R3) = ObjectRef(7, 15);
    params_.Ref(ParamRef::R4) = ObjectRef(1, 15);
    params_.Ref(ParamRef::R6) = ObjectRef(7, 15);
    params_.Ref(ParamRef::R9) = ObjectRef(2, 21);
    params_.Ref(ParamRef::R10) = ObjectRef(3, 21);
    params_.Ref(ParamRef::R11) = ObjectRef(3, 38);
    params_.Ref(ParamRef::R12) = ObjectRef(3, 18);
    params_.Int(ParamInt::I80) = -1234;
    // 999 and 1000 sit on either side of the first thousands separator: %b2 gives 999 and %b5
    // gives 1,000.
    params_.Int(ParamInt::I84) = 999;
    params_.Int(ParamInt::I96) = 1000;
    params_.Int(ParamInt::I100) = 5000;
    // The weekly amount is shown per year: 10 x 52 gives the GBP520 expected from %gx.
    params_.Int(ParamInt::I104) = 10;
    // Some rows pin down how tokens end. %b6 expands as %b and keeps the 6, giving -1,2346, and
    // %sn likewise keeps its n, but %cx, %dx, %lx and %gy lose only the percent sign. "%pf2 %ps2"
    // gives Pelo once, while a full stop between the two tokens keeps both.
    struct Case {
        const char* templ;
        const char* expected;
    } cases[] = {
        {"not defined", " "},
        {"NOT Defined", " "},
        {"plain text", "plain text"},
        {"100% sure", "100 sure"},
        {"100%", "100"},
        {"%pf %ps", "J Hale"},
        {"%pf2 %ps2", "Pelo"},
        {"%pf2. %ps2", "Pelo. Pelo"},
        {"%pf2 and %ps", "Pelo and Hale"},
        {"%i", "twisted ankle"},
        {"%c, %c1, %c2 and %c4", "Weller, Weller, Ashby and Weller"},
        {"%c3.", "."},
        {"%cx", "cx"},
        {"%s", "Weller Road"},
        {"%sn", "Weller Roadn"},
        {"%ln/%ln1/%ln2/%cn/%co", "Premier/Premier/Shield/Shield/Norland"},
        {"%lx", "lx"},
        {"%b %b1 %d", "-1,234 -1,234 -1,234"},
        {"%b2 %b5 %b6", "999 1,000 -1,2346"},
        {"%dx", "dx"},
        {"%x %gx %gt", "GBP5000 GBP520 "},
        {"%gy", "gy"},
        {"%sf %ss", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        EXPECT_EQ(Expand(c.templ), c.expected);
    }
    EXPECT_EQ(Expand(nullptr), "");
}

TEST_F(MessageTokensTest, StadiumManagerAndPersonRules) {
    // A stadium in its slot wins over club A's ground.
    params_.Ref(ParamRef::R3) = ObjectRef(7, 15);
    params_.Ref(ParamRef::R7) = ObjectRef(5, 16);
    EXPECT_EQ(Expand("%s"), "The Dell");
    // With neither a stadium nor a club set, the token yields nothing; the brackets make that
    // empty result visible.
    params_.Ref(ParamRef::R3) = ObjectRef();
    params_.Ref(ParamRef::R7) = ObjectRef();
    EXPECT_EQ(Expand("[%s]"), "[]");

    // The human manager's stored capitals become a capital and lower case.
    params_.Ref(ParamRef::R8) = ObjectRef(1, 23);
    EXPECT_EQ(Expand("%mf %ms"), "John Smith");
    world_.persons[FakeMessageWorld::Key(ObjectRef(1, 23))].first = " ";
    EXPECT_EQ(Expand("[%mf]"), "[]");
    params_.Ref(ParamRef::R8) = ObjectRef(2, 4);
    EXPECT_EQ(Expand("%mf %ms"), "BOB STONE");

    // A club in the person slot names its chairman.
    params_.Ref(ParamRef::R13) = ObjectRef(7, 15);
    EXPECT_EQ(Expand("%sf %ss"), "Ada Marsh");
    params_.Ref(ParamRef::R13) = ObjectRef(8, 7);
    EXPECT_EQ(Expand("%sf %ss"), "Carl Ives");
}

TEST_F(MessageTokensTest, ExpansionStopsAtTheBufferEndAndIsAlwaysTerminated) {
    params_.Ref(ParamRef::R3) = ObjectRef(7, 15);
    std::string longTemplate(5000, 'a');
    EXPECT_EQ(Expand(longTemplate.c_str()).size(), kMessageExpansionSize - 1);
    // Size 6 leaves five characters before the terminator: "ab" and then "Wel", so a replacement
    // text may be cut in the middle.
    EXPECT_EQ(Expand("ab%c", 6), "abWel");
    EXPECT_EQ(Expand("%c%c%c", 8), "WellerW");
    EXPECT_EQ(Expand("xyz", 1), "");
    EXPECT_EQ(Expand("xyz", 0), "");
    // This template normally gives one blank, but a single byte has room for the terminator alone.
    EXPECT_EQ(Expand("not defined", 1), "");
}

TEST_F(MessageTokensTest, TokenTableAndNumberFormats) {
    // Valid ids run from 1 to 42, and 0 and 43 have length 0. Lengths leave out the percent sign:
    // %pf2 counts as 3.
    for (std::int32_t id = 1; id <= 42; ++id) {
        EXPECT_GE(TokenLength(id), 1) << id;
        EXPECT_LE(TokenLength(id), 3) << id;
    }
    EXPECT_EQ(TokenLength(0), 0);
    EXPECT_EQ(TokenLength(43), 0);
    // The longest name has to win here, otherwise %c would match first and leave the 4 as text.
    EXPECT_EQ(TokenAt("%c4"), 42);
    EXPECT_EQ(TokenAt("%"), 0);
    EXPECT_EQ(TokenAt("x"), 0);

    // The last digit picks the suffix text, except that 11 to 13 take 39 like most numbers: 102
    // gives 40, but 111 gives 39. A negative number not ending in 0, such as -3, gives 0.
    const std::pair<std::int32_t, std::int32_t> ordinals[] = {
        {1, 80},  {2, 40},   {3, 38},   {4, 39}, {11, 39},  {12, 39}, {13, 39},
        {21, 80}, {102, 40}, {111, 39}, {0, 39}, {-10, 39}, {-3, 0},
    };
    for (const auto& [n, text] : ordinals) EXPECT_EQ(OrdinalSuffixTextId(n), text) << n;

    EXPECT_EQ(FormatGroupedNumber(1, -5), "-5");
    EXPECT_EQ(FormatGroupedNumber(1, 12345), "12,345");
    EXPECT_EQ(FormatGroupedNumber(1, 1000000), "1,000,000");
    EXPECT_EQ(FormatGroupedNumber(1, 2147483647), "2,147,483,647");
    // The lowest 32-bit value has no positive counterpart in 32 bits, so simply negating it before
    // grouping would overflow.
    EXPECT_EQ(FormatGroupedNumber(1, -2147483647 - 1), "-2,147,483,648");
    EXPECT_EQ(FormatGroupedNumber(3, 1000), "1.000");
}

// The language texts and dates come from the current world.
TEST_F(MessageTokensTest, LanguageTextsAndDatesComeFromTheWorld) {
    std::unique_ptr<GameWorld> world = StartSampleWorld();
    ASSERT_NE(world, nullptr) << "no sample data folder";
    params_.Ref(ParamRef::R0) = ObjectRef(12, 3);
    params_.Int(ParamInt::I72) = 22;
    params_.Int(ParamInt::I60) = 3;
    const std::uint32_t minutes = PackedDate::Make(2006, 6, 25, 14, 5).ToMinutes();  // a Sunday
    // One minute count feeds the weekday of %t and the dates of %d5 and %d0; the March of %z comes
    // from the separate 3 in I60.
    params_.Int(ParamInt::I76) = static_cast<std::int32_t>(minutes);
    EXPECT_EQ(Expand("%pp, %y %m %w %da, %a"), "Defender, years months weeks days, nd");
    EXPECT_EQ(Expand("%t %z"), "Sunday March");
    EXPECT_EQ(Expand("%d5"), GameClock::FormatDate(5, minutes, nullptr, CurrentCalendarTexts()));
    EXPECT_EQ(Expand("%d0"), "25/06/2006");
    EXPECT_EQ(Expand("%gt"), "per year");
}

TEST_F(MessageTokensTest, TheBodyStartsWithACapitalAsciiLetterOnly) {
    MessageManager manager;
    Load(manager,
         "1 | 0 | 1 | 0 | lower subject | lower body\n"
         "2 | 0 | 1 | 0 | s | \\xE9lan\n"
         "3 | 0 | 1 | 0 | s | %c wins\n");
    struct Case {
        std::int32_t id;
        const char* body;
        const char* subject;
    } cases[] = {{1, "Lower body", "lower subject"}, {2, "\xE9lan", "s"}, {3, "Weller wins", "s"}};
    params_.Ref(ParamRef::R3) = ObjectRef(7, 15);
    // The club name is made lower case so that the capital in "Weller wins" can only come from a
    // step after token expansion.
    world_.clubs[7].name = "weller";
    for (const Case& c : cases) {
        auto message = InboxMessage::Create(1);
        message->definition = manager.GetDefinition(c.id);
        message->BuildTexts(params_);
        EXPECT_STREQ(message->body.GetText(), c.body);
        EXPECT_STREQ(message->subjectText.GetText(), c.subject);
    }
}

}  // namespace
}  // namespace varnok::test
