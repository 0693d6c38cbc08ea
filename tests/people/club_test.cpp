/*
 * Checks clubs and the records around them against small hand-built worlds: colours, tactics, save
 * and file records, rosters, team selection, moves between clubs, and board decisions. The colour
 * and tactic tests work on plain values, while the ClubTest fixture builds a fresh world with
 * empty club and player tables for each test. Clubs and players are put in those tables because
 * rosters and sheets name people by reference and look them up there. A club therefore comes
 * first, then its players, and only then the selection, role or move being checked. The expected
 * numbers sit on the edges of ranges, so a changed limit or rounding shows at once.
 */
#include "people/club.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "base/byte_io.h"
#include "base/random.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "people/club_records.h"
#include "people/club_roster.h"
#include "people/kit_colours.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/player_database.h"
#include "people/player_services.h"
#include "people/player_stats.h"
#include "people/playing_position.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "tests/people/fake_player_services.h"
#include "tests/people/people_world.h"
#include "world/club_table.h"
#include "world/object_resolve.h"
#include "world/user_table.h"
#include "world/world_data_file.h"

namespace varnok {
namespace {

// Position codes as the tactic slots and players store them. The line-ups below also use bare
// codes: 3 is the fourth defender of the 4-4-2, 9 and 10 its outer midfielders and 15 its second
// forward.
constexpr std::uint8_t kGoalkeeper = 5;
constexpr std::uint8_t kLeftBack = 1;
constexpr std::uint8_t kCentreBack = 8;
constexpr std::uint8_t kMidfield = 11;
constexpr std::uint8_t kForward = 6;

// A world with the colour names the club records name, its clubs table and
// its player table; players are rated by their potential alone.
class ClubTest : public ::testing::Test {
protected:
    // Both tables must exist before AddClub or AddPlayer is called. A fatal failure here makes
    // GoogleTest skip the test body, so no test runs on half a world.
    void SetUp() override {
        ASSERT_EQ(W().Clubs().CreateTable(), 0);
        ASSERT_EQ(W().Players().Create(), 0);
    }

    GameWorld& W() { return world_.World(); }

    Club& AddClub(std::uint16_t index) { return test::AddTestClub(W(), index); }

    // Pass a null club to get a player on no roster, for instance to give him a squad number
    // before he joins. The joining itself is done by AddMember, which also sets his club
    // reference.
    Player& AddPlayer(std::uint16_t index, std::uint8_t position, std::int32_t rating, Club* club) {
        Player& p = test::AddTestPlayer(W(), index, position, rating);
        // Joining a club hands out a number according to the one already worn, so every player
        // starts from 0 here and gets the first free number from 30. Without this the numbers
        // would hang on whatever the helper left.
        p.SetSquadNumber(0);
        if (club) club->GetRoster()->AddMember(p.GetRef());
        return p;
    }

    // The player table makes every generated player it may, so no squad
    // can be filled up any more.
    void UseUpGeneratedPlayers() {
        // The call in the condition does the work and the body stays empty: each round makes one
        // more player, until a null reference says the table will make no more.
        while (!W().Players().CreateGeneratedPlayer(ObjectRef(), ObjectRef()).IsNull()) {
        }
        // A fatal assertion in a helper only leaves the helper, so the calling test would still
        // run on after a failure here.
        ASSERT_EQ(W().Players().GeneratedCount(), PlayerDatabase::kMaxGenerated);
    }

    // A 4-4-2 whose slots want a keeper, four defenders, four midfielders
    // and two forwards.
    static void FourFourTwo(Tactic& tactic) {
        // The slot order matters to the tests: slot 0 is the keeper, 1 to 4 the defenders, 5 to 8
        // the midfielders, and 9 and 10 the forwards. Assertions on starters[0], starters[9] and
        // starters[10] rely on it.
        const std::uint8_t positions[kTacticSlots] = {kGoalkeeper, kLeftBack, kCentreBack, kCentreBack, 3, 9,
                                                      kMidfield,   kMidfield, 10,          kForward,    15};
        tactic.ref = ObjectRef(1, ObjectType::kTactic);
        for (std::size_t s = 0; s < kTacticSlots; ++s) tactic.slots[s].position = positions[s];
    }

    // The club records store text as name ids, and these are the ids FileRecord uses: 1 to 3 for
    // kit colours, 4 for the colour scheme and 5 for the club. "Mauve" is there because it is a
    // valid name without being a kit colour.
    test::PeopleWorld world_{{{1, "Dark Blue"}, {2, "White"}, {3, "Mauve"}, {4, "B_db-w"}, {5, "Kestrow"}},
                             {}};
};

// --- Kit colours --------------------------------------------------------------

TEST(KitColours, NamesColoursContrastAndClashes) {
    // Names are matched without regard to case. An unknown name and a null pointer both give 0, so
    // 0 has to be read as "no named colour".
    EXPECT_EQ(KitColourFromName("dark blue"), 14);
    EXPECT_EQ(KitColourFromName("Villa Red"), 32);
    EXPECT_EQ(KitColourFromName("Mauve"), 0);
    EXPECT_EQ(KitColourFromName(nullptr), 0);

    // Each row is a colour id and the text colour expected on it, as alpha, red, green and blue.
    // Id 0 still succeeds and gets white, unlike an id past the table in KitColourRgba below.
    struct Case {
        std::int32_t id;
        std::uint8_t a, r, g, b;
    } contrast[] = {
        {7, 255, 22, 22, 22}, {2, 255, 255, 255, 255}, {28, 255, 22, 22, 22}, {0, 255, 255, 255, 255}};
    for (const Case& c : contrast) {
        std::uint8_t a = 0, r = 0, g = 0, b = 0;
        ASSERT_EQ(KitContrastColourRgba(c.id, &a, &r, &g, &b), 1) << c.id;
        EXPECT_EQ((std::vector<int>{a, r, g, b}), (std::vector<int>{c.a, c.r, c.g, c.b})) << c.id;
    }
    // The outputs start at 1 so that a refused call can be told from one that writes zeros: id 33
    // is past the last named colour, 32, and alpha keeps its 1.
    std::uint8_t a = 1, r = 1, g = 1, b = 1;
    EXPECT_EQ(KitColourRgba(33, &a, &r, &g, &b), 0);
    EXPECT_EQ(a, 1);
    // One null output refuses the whole call. Id 3 itself is fine, as the next call shows: 0x103
    // has the low byte 3 and succeeds with all four pointers given.
    EXPECT_EQ(KitColourRgba(3, &a, nullptr, &g, &b), 0);
    ASSERT_EQ(KitColourRgba(0x103, &a, &r, &g, &b), 1);  // the low 8 bits: "Cyan"
    EXPECT_EQ((std::vector<int>{a, r, g, b}), (std::vector<int>{255, 51, 153, 255}));

    // The clash table is not symmetric. Rows 33..46 hold entries only ids
    // past the named colours reach; rows 47..55, columns 32..55 and ids of
    // 56 and above never clash.
    struct Clash {
        // The order of the two ids counts. The pairs 14/5 and 5/14 give 1 and 0, so a caller must
        // not swap the two kits it compares.
        std::int32_t first, second;
        std::uint8_t clash;
    } clashes[] = {{14, 5, 1}, {5, 14, 0}, {2, 0, 1},  {0, 2, 0},  {32, 32, 0}, {32, 3, 1},
                   {9, 12, 1}, {40, 3, 1}, {35, 0, 1}, {0, 35, 0}, {46, 31, 1}, {46, 0, 0},
                   {47, 4, 0}, {55, 0, 0}, {0, 32, 0}, {56, 0, 0}, {0, 56, 0},  {63, 63, 0}};
    for (const Clash& c : clashes)
        EXPECT_EQ(KitColoursClash(c.first, c.second), c.clash) << c.first << "/" << c.second;
}

TEST(KitColours, SchemeCodesAreFoundWithoutRegardToCase) {
    // The code does not simply follow the word in the name: "B_black" and "B_sky" give white,
    // while "B_skyblu" has a code of its own. An empty and a null name fall back to white as well.
    const std::pair<const char*, const char*> codes[] = {
        {"B_black", "Whi"},  {"B_sky", "Whi"},    {"b_B-W", "Blu"}, {"B_claret", "Cla"}, {"B-red", "Red"},
        {"B_skyblu", "Sbl"}, {"B-yellow", "Yel"}, {"", "Whi"},      {nullptr, "Whi"},
    };
    for (auto [name, code] : codes) EXPECT_STREQ(ColourSchemeCode(name), code) << (name ? name : "null");
}

// --- Tactics ------------------------------------------------------------------

TEST(Tactics, NumbersFormationsAndVariants) {
    // A formation and a style together make a tactic number, and a pair without a tactic gives -1.
    // Number 25, from the pair 7 and 2, is the highest that the file loader below accepts.
    EXPECT_EQ(GetTacticIndex(3, 5), 10);
    EXPECT_EQ(GetTacticIndex(2, 5), -1);
    EXPECT_EQ(GetTacticIndex(7, 2), 25);
    EXPECT_STREQ(FormationName(14), "5-3-2");
    // The function writes into the caller's array and returns how many entries it wrote, so only
    // the first four may be read. Formation 8 has no variants and gives 0.
    std::int32_t variants[5] = {};
    EXPECT_EQ(ListTacticVariants(4, variants), 4);
    EXPECT_EQ((std::vector<int>(variants, variants + 4)), (std::vector<int>{0, 5, 2, 1}));
    EXPECT_EQ(ListTacticVariants(8, variants), 0);
    // A tactic without a number still answers, with formation 1. The type and the style come from
    // the number in ref alone, since no slot is filled here: 22 gives formation 6 and style 2.
    Tactic none;
    EXPECT_EQ(none.FormationType(), 1);
    none.ref = ObjectRef(22, ObjectType::kTactic);
    EXPECT_EQ(none.FormationType(), 6);
    EXPECT_EQ(none.StyleVariant(), 2);
}

// Every slot field survives the file record, and the file's 5-bit number
// above 25 names no element of the set.
TEST(Tactics, FileRecordsRoundTripAndNumbersAbove25AreSkipped) {
    Tactic source;
    source.ref = ObjectRef(9, ObjectType::kTactic);
    source.nameId = 4321;
    // The values vary from slot to slot, so slots stored in the wrong place would show. Setting A
    // runs 0, 1, 2, 3, 0 and so on, setting B alternates between 0 and 1, and slot 0 holds the
    // keeper's code 5.
    for (std::size_t s = 0; s < kTacticSlots; ++s) {
        source.slots[s].position = static_cast<std::uint8_t>(s == 0 ? 5 : s + 1);
        source.slots[s].settingA = static_cast<std::uint8_t>(s % 4);
        source.slots[s].settingB = static_cast<std::uint8_t>(s % 2);
        source.slots[s].settingC = 1;
    }
    const TacticFileRecord record = source.ToFileRecord();
    EXPECT_EQ(record.Number(), 9);
    EXPECT_EQ(record.Name(), 4321);
    Tactic back;
    ASSERT_TRUE(back.LoadFromFileRecord(&record));
    for (std::size_t s = 0; s < kTacticSlots; ++s) {
        EXPECT_EQ(back.slots[s].position, source.slots[s].position) << s;
        EXPECT_EQ(back.slots[s].settingA, source.slots[s].settingA) << s;
        EXPECT_EQ(back.slots[s].settingB, source.slots[s].settingB) << s;
        EXPECT_EQ(back.slots[s].settingC, source.slots[s].settingC) << s;
    }

    // Records numbered 0, 9 and 26..31.
    std::vector<TacticFileRecord> records{record};
    for (std::uint32_t number : {0u, 26u, 27u, 28u, 31u}) {
        // Each copy keeps the contents of tactic 9, its name 4321 included, and differs in its
        // number alone.
        TacticFileRecord other = record;
        // The number sits in bits 16 to 20 of the first word. The mask 0x1F0000 clears them before
        // the new number goes in; without that, 9 and 26 would be mixed into 27.
        other.words[0] = (other.words[0] & ~0x1F0000u) | (number << 16);
        records.push_back(other);
    }
    TacticSet set;
    // Records with an unusable number do not make the load fail: it still returns 0, and tactic 9
    // is filled from the one record that fits.
    EXPECT_EQ(set.LoadFileImage(BuildWorldFile(records)), 0);
    EXPECT_EQ(set.GetTactic(9)->nameId, 4321);
    // The set has elements to hand out for 0, 26 and 27, but no record may fill them, so their
    // index stays 0. Number 28 is past the end and gives a null pointer.
    for (std::int32_t n : {0, 26, 27}) EXPECT_EQ(set.GetTactic(n)->ref.index, 0) << n;
    EXPECT_EQ(set.GetTactic(28), nullptr);

    // A count whose records do not fit the file is refused.
    std::vector<std::uint8_t> truncated_tactics = BuildWorldFile(records);
    // One byte less and the header's count no longer fits the file. The loader answers 4 and
    // leaves the set as it was, so tactic 9 is still empty although its record was complete.
    truncated_tactics.resize(truncated_tactics.size() - 1);
    TacticSet untouched;
    EXPECT_EQ(untouched.LoadFileImage(truncated_tactics), 4);
    EXPECT_EQ(untouched.GetTactic(9)->ref.index, 0);
}

TEST(Tactics, SaveRecordsKeepEverySlotSettingAndPlayer) {
    Tactic source;
    source.ref = ObjectRef(14, ObjectType::kTactic);
    source.nameId = 77;
    source.settingByte1 = 3;
    source.settingWord = 0xBEEF;
    source.settingByte2 = 9;
    source.flagWord = 0x80000001u;
    // Each slot gets its own player, from 100 to 110, and its own setting C, from 0xF0 to 0xFA.
    // The high bit in setting C is needed to see the sign extension checked below.
    for (std::size_t s = 0; s < kTacticSlots; ++s) {
        source.slots[s] = TacticSlot{ObjectRef(static_cast<std::uint16_t>(100 + s), ObjectType::kPlayer),
                                     static_cast<std::uint8_t>(s + 1),
                                     static_cast<std::uint8_t>(s),
                                     2,
                                     static_cast<std::uint8_t>(0xF0 + s),
                                     7};
    }
    // Only the last of the five substitutes is set, so the record has to keep the empty places in
    // front of it; closing the gap would move him to entry 0.
    source.substitutes[4] = ObjectRef(500, ObjectType::kPlayer);
    ByteWriter out;
    source.SaveRecord(out);
    ASSERT_EQ(out.size(), Tactic::kSaveRecordSize);
    // Setting C is stored sign-extended: slot 0's 0xF0 reads as -16.
    ByteReader c(out.data().data() + 8, 4);
    // As a signed byte 0xF0 is 240 - 256 = -16. Zero extension would give 240 here and change the
    // bytes of the save record.
    EXPECT_EQ(c.i32(), -16);

    Tactic back;
    ByteReader in(out.data().data(), out.size());
    ASSERT_TRUE(back.LoadRecord(in));
    // Saving the loaded tactic again and comparing the bytes covers the whole record at once. It
    // cannot notice a field that is neither saved nor loaded, which is why single fields are
    // checked as well.
    ByteWriter again;
    back.SaveRecord(again);
    EXPECT_EQ(again.data(), out.data());
    EXPECT_EQ(back.ref, source.ref);
    EXPECT_EQ(back.slots[10].player, ObjectRef(110, ObjectType::kPlayer));
    EXPECT_EQ(back.substitutes[0], ObjectRef());
    EXPECT_EQ(back.substitutes[4], ObjectRef(500, ObjectType::kPlayer));
    EXPECT_EQ(back.flagWord, 0x80000001u);

    // A record that is one byte short is refused by the return value, so the caller has to check
    // it before using the tactic.
    ByteReader short_record(out.data().data(), out.size() - 1);
    EXPECT_FALSE(back.LoadRecord(short_record));
}

// --- Club record ----------------------------------------------------------------

TEST_F(ClubTest, ResetKeepsWhatItShouldAndLevelsScaleTheCrowd) {
    Club& club = AddClub(3);
    club.SetTactic(ObjectRef(7, ObjectType::kTactic));
    club.m_role_holders[2] = ObjectRef(9, ObjectType::kPlayer);
    club.m_loan_list[0] = ObjectRef(10, ObjectType::kPlayer);
    club.m_money = 500;
    // Reset clears the money and returns the tactic to number 1, yet the bit saying that a tactic
    // was chosen stays set, as do the role holders and the loan list. Code that resets a club must
    // clear those itself if it wants them gone.
    club.Reset();
    EXPECT_EQ(Club::TacticChosen::Get(club.m_first_kit_word), 1u);
    EXPECT_EQ(club.m_role_holders[2], ObjectRef(9, ObjectType::kPlayer));
    EXPECT_EQ(club.m_loan_list[0], ObjectRef(10, ObjectType::kPlayer));
    EXPECT_EQ(club.m_tactic, ObjectRef(1, ObjectType::kTactic));
    EXPECT_EQ(club.m_money, 0);
    EXPECT_EQ(club.m_board_mood, 3u);
    EXPECT_EQ(Club::FigureA::Get(club.m_attendance_word), 1u);
    EXPECT_EQ(Club::FigureF::Get(club.m_level_word), 1u);

    // Level 2, 40,000 supporters: 30,000 scaled, a crowd of 15,000; league 0
    // (level 0) scales by a quarter.
    club.m_supporters = 40000;
    // The level also sets the ticket price, 250 here and 100 at level 0. The supporters are stored
    // unscaled, so ScaledFanBase gives 40,000 * 3/4 = 30,000 now and 40,000 / 4 = 10,000 after the
    // level drops.
    club.SetLevel(2);
    EXPECT_EQ(club.ScaledFanBase(), 30000u);
    EXPECT_EQ(club.m_crowd_capacity, 15000u);
    EXPECT_EQ(club.m_ticket_price, 250);
    EXPECT_EQ(club.m_level_figure, 15);
    club.SetLevel(0);
    EXPECT_EQ(club.ScaledFanBase(), 10000u);
    EXPECT_EQ(club.m_ticket_price, 100);

    // The European entry counts whatever the reference's type.
    club.m_league = ObjectRef(4, ObjectType::kLeagueDefinition);
    club.m_cup_entries[2].index = 40;
    EXPECT_TRUE(club.TakesPartIn(ObjectRef(40, ObjectType::kCupDefinition)));
    EXPECT_TRUE(club.TakesPartIn(ObjectRef(4, ObjectType::kLeagueDefinition)));
    EXPECT_FALSE(club.TakesPartIn(ObjectRef(4, ObjectType::kCupDefinition)));
}

TEST_F(ClubTest, TeamStrengthWealthAndTheRatingResolver) {
    Club& club = AddClub(5);
    // Without players there is no average to take and the strength is 0. The clamped form never
    // goes below 1 here, which suits callers that need a positive value.
    EXPECT_EQ(club.TeamStrength(), 0);
    EXPECT_EQ(club.ClampedTeamStrength(), 1);
    const std::int32_t ratings[] = {60, 70, 70, 80};
    for (std::uint16_t i = 0; i < 4; ++i)
        AddPlayer(static_cast<std::uint16_t>(i + 1), kMidfield, ratings[i], &club);
    // (80 + 70 + 70 + 60) / 4.
    EXPECT_EQ(club.TeamStrength(), 70);
    // One resolver serves several types: a club answers with its team strength, a player with his
    // own rating. A reference that leads to nothing, or to a type without a rating such as a
    // stadium, gives -1 rather than 0.
    EXPECT_EQ(refs::GetRating(club.m_ref), 70);
    EXPECT_EQ(refs::GetRating(ObjectRef(2, ObjectType::kPlayer)), 70);
    EXPECT_EQ(refs::GetRating(ObjectRef(99, ObjectType::kPlayer)), -1);
    EXPECT_EQ(refs::GetRating(ObjectRef(99, ObjectType::kClub)), -1);
    EXPECT_EQ(refs::GetRating(ObjectRef(1, ObjectType::kStadium)), -1);
    // A set override replaces the average altogether: the four players still average 70, but the
    // club now reports 44.
    club.m_strength_override = 44;
    EXPECT_EQ(club.TeamStrength(), 44);

    // The class depends on the level as well as on the money: 12,500 at level 3 is class 3, while
    // 49,999 at level 2 is only class 1. The neighbouring amounts mark the limits, 5,000,000 at
    // level 1 and 50,000 at level 2.
    struct Case {
        std::uint32_t level;
        std::int32_t money, wealth;
    } wealth[] = {{3, -5, 2}, {3, 12500, 3}, {1, 4999999, 4}, {1, 5000000, 5}, {2, 49999, 1}, {2, 50000, 2}};
    for (const Case& c : wealth) {
        // The level shares its word with other figures, so it is replaced through the field's Set,
        // which takes the old word and gives back the new one.
        club.m_level_word = Club::Level::Set(club.m_level_word, c.level);
        club.m_money = c.money;
        EXPECT_EQ(club.WealthClass(), c.wealth) << c.level << " " << c.money;
    }
}

// A club-file record built field by field.
ClubFileRecord FileRecord(std::uint32_t index, std::uint32_t money) {
    ClubFileRecord r;
    // The words are packed. Money takes the low 26 bits and the league number stands above them,
    // so the 2 here comes back as league 2. An amount of 2^26 or more would spill into the league.
    r.moneyWord = money | (2u << 26);
    r.supportersWord = 20000;
    r.secondNameId = 5;
    // The low five bits hold figure A, here 3, and the base attendance starts at bit 5, here
    // 12345.
    r.attendanceWord = 3u | (12345u << 5);
    r.indexWord = index | (5u << 11);
    r.schemeNameId = 4;
    // Kit entries are name ids, turned into colour ids when loaded: name 1, "Dark Blue", becomes
    // colour 14 and name 2, "White", becomes colour 8. The 3 in the second kit names "Mauve" and
    // ends up as 0.
    r.firstKit = {1, 2, 2, 2, 2, 2, 2};
    r.secondKit = {2, 1, 1, 3, 1, 1, 1};
    r.fileFigures = {11, 12, 13};
    r.europeanEntry = 40;
    r.extraColours = {2, 1};
    r.cityWord = 7;
    // The country starts at bit 10 and figure F at bit 17, so this record puts the club in country
    // 29 with figure F at 4.
    r.placeWord = 0u | (29u << 10) | (4u << 17);
    return r;
}

TEST_F(ClubTest, AClubFileRecordFillsTheClub) {
    // The load does not take a small amount as it stands: 100,000 in the file becomes 250,000 in
    // the club, while 3,000,000 is kept.
    struct Case {
        std::uint32_t money, expected;
    } cases[] = {{100000, 250000}, {3000000, 3000000}};
    for (const Case& c : cases) {
        Club club;
        const ClubFileRecord record = FileRecord(17, c.money);
        ASSERT_TRUE(club.LoadFromClubFile(&record));
        EXPECT_EQ(club.m_money, static_cast<std::int32_t>(c.expected));
        EXPECT_EQ(club.m_ref, ObjectRef(17, ObjectType::kClub));
        // The team sheet carries its own copy of the club reference, so the load has to set it
        // together with the club's own.
        EXPECT_EQ(club.GetTeamSheet()->club, ObjectRef(17, ObjectType::kClub));
        EXPECT_EQ(club.m_league, ObjectRef(2, ObjectType::kLeagueDefinition));
        EXPECT_EQ(club.m_league_origin, ObjectRef(2, ObjectType::kLeagueDefinition));
        EXPECT_STREQ(club.GetName(), "Kestrow");
        EXPECT_STREQ(club.GetColourSchemeName(), "B_db-w");
        EXPECT_EQ(Club::BaseAttendance::Get(club.m_attendance_word), 12345u);
        EXPECT_EQ(Club::FigureA::Get(club.m_attendance_word), 3u);
        EXPECT_EQ(Club::FigureF::Get(club.m_level_word), 4u);
        EXPECT_EQ(club.m_country, ObjectRef(29, ObjectType::kCountry));
        EXPECT_EQ(club.m_city, ObjectRef(7, ObjectType::kCity));
        EXPECT_EQ(club.GetKitColour(KitField::kFirst0), 14);
        EXPECT_EQ(club.GetKitColour(KitField::kFirst1), 8);
        EXPECT_EQ(club.GetKitColour(KitField::kSecond0), 8);
        EXPECT_EQ(club.GetKitColour(KitField::kSecond3), 0);  // "Mauve" is no kit colour
        EXPECT_EQ(club.GetKitColour(KitField::kExtra0), 8);
        EXPECT_EQ(club.m_cup_entries[2].index, 40);
        // Right after the club file the per-level prices are 0.
        EXPECT_EQ(club.m_ticket_price, 0);
        EXPECT_EQ(club.m_level_figure, 0);
        EXPECT_TRUE(club.IsSetUp());
        // A null buffer is accepted and nothing is written. The real buffer needs four bytes,
        // three letters and the closing zero; "B_db-w" gives "Blu".
        ClubMenuColourCode(club, nullptr);
        char code[4] = {};
        ClubMenuColourCode(club, code);
        EXPECT_STREQ(code, "Blu");
    }
    Club refused;
    // Index 0 means no club, so such a record is refused, and so is a null pointer. Both return
    // false rather than an empty club.
    const ClubFileRecord zero = FileRecord(0, 1);
    EXPECT_FALSE(refused.LoadFromClubFile(&zero));
    EXPECT_FALSE(refused.LoadFromClubFile(nullptr));
}

// Save, load into a fresh club, save again: the same 320 bytes and the same
// checksum, every field of the record included.
TEST_F(ClubTest, SaveRecordsRoundTripEveryFieldAndTheChecksum) {
    Club& club = AddClub(12);
    AddPlayer(1, kGoalkeeper, 50, &club);
    AddPlayer(2, kForward, 60, &club);
    const ClubFileRecord record = FileRecord(12, 900000);
    // This club carries index 12 like the one in the table but stands outside it, so the record
    // has to come from the object itself and not from a lookup by index.
    Club source;
    ASSERT_TRUE(source.LoadFromClubFile(&record));
    // Flags and small figures share words, so each one is set on the current word. Starting from 0
    // instead would wipe what the club file put in the neighbouring bits.
    source.m_first_kit_word = Club::TacticChosen::Set(source.m_first_kit_word, 1);
    source.m_second_kit_word = Club::HumanManaged::Set(Club::FlagD31::Set(source.m_second_kit_word, 1), 1);
    source.m_scheme_strength_word =
        Club::TableFigure::Set(Club::FlagE0::Set(source.m_scheme_strength_word, 1), 99);
    source.m_scheme_strength_word = Club::SeasonStrength::Set(source.m_scheme_strength_word, 201);
    source.m_level_word = Club::StrengthRank::Set(Club::OutsideMainLeague::Set(source.m_level_word, 1), 17);
    source.m_attendance_word = Club::TwoBitA1::Set(Club::TwoBitA2::Set(source.m_attendance_word, 2), 1);
    source.m_kit_season_word = Club::SeasonState::Set(source.m_kit_season_word, 2);
    source.m_cup_entries[3] = CupEntry{6, 7};
    // Reserved bytes get values too: they belong to the record and have to come back unchanged.
    source.m_reserved = {1, 2, 3, 4, 5};
    source.m_watch_list[7] = ObjectRef(8, ObjectType::kPlayer);
    source.m_watch_cursor = 5;
    source.m_role_holders[4] = ObjectRef(2, ObjectType::kPlayer);
    source.m_loan_list[7] = ObjectRef(1, ObjectType::kPlayer);
    source.m_club_refs[3] = ObjectRef(11, ObjectType::kClub);
    source.m_pending_manager = ObjectRef(30, ObjectType::kComputerManager);
    source.m_players_bought = 1, source.m_players_sold = 2, source.m_sales_fees = 3,
    source.m_purchase_fees = 4;
    source.m_approach_block_until = 123456;
    source.m_strength_override = 61;
    source.GetRoster()->RememberManager(ObjectRef(3, ObjectType::kComputerManager));
    source.GetRoster()->managerArrivedAt = 4097;

    ByteWriter out;
    source.SaveRecord(out);
    ASSERT_EQ(out.size(), kClubSaveRecordSize);
    // The markers show that the parts are in place: 1111 fills the last four bytes, 316 to 319 of
    // 320, and 567 stands at offset 68 within the roster's part. A field added or widened before
    // either of them would shift it.
    ByteReader marker(out.data().data() + 316, 4);
    EXPECT_EQ(marker.u32(), 1111u);
    ByteReader rosterMarker(out.data().data() + 68, 4);
    EXPECT_EQ(rosterMarker.u32(), 567u);

    Club loaded;
    ByteReader in(out.data().data(), out.size());
    ASSERT_TRUE(loaded.LoadRecord(in));
    ByteWriter again;
    loaded.SaveRecord(again);
    EXPECT_EQ(again.data(), out.data());
    EXPECT_EQ(loaded.Checksum(), source.Checksum());
    EXPECT_EQ(loaded.m_first_kit_word, source.m_first_kit_word);
    EXPECT_EQ(loaded.m_second_kit_word, source.m_second_kit_word);
    EXPECT_EQ(loaded.m_scheme_strength_word, source.m_scheme_strength_word);
    EXPECT_EQ(loaded.GetTeamSheet()->club, ObjectRef(12, ObjectType::kClub));
    // After a load the sheet counts as changed.
    EXPECT_EQ(loaded.GetTeamSheet()->changed, 1);

    // The checksum sees cup entry 3 twice and leaves out the group counts.
    const std::uint32_t before = loaded.Checksum();
    // The index goes from 6 to 7, and one step counted twice makes before + 2. The group count of
    // 9 set afterwards adds nothing, so the sum stays there.
    loaded.m_cup_entries[3].index = 7;
    EXPECT_EQ(loaded.Checksum(), before + 2);
    loaded.m_group_counts[0] = 9;
    EXPECT_EQ(loaded.Checksum(), before + 2);

    // Saving leaves the club as it stands: counts gone stale since the last
    // roster change are written as they are, not counted again.
    loaded.m_group_counts = {9, 8, 7, 6, 30};
    ByteWriter stale;
    loaded.SaveRecord(stale);
    EXPECT_EQ(loaded.m_group_counts, (std::array<std::uint8_t, 5>{9, 8, 7, 6, 30}));
    Club reread;
    ByteReader staleIn(stale.data().data(), stale.size());
    // The load takes the counts as they are written too. A recount on either side would not give
    // 9, 8, 7, 6 and 30.
    ASSERT_TRUE(reread.LoadRecord(staleIn));
    EXPECT_EQ(reread.m_group_counts, loaded.m_group_counts);

    ByteReader short_record(out.data().data(), out.size() - 1);
    Club untouched;
    EXPECT_FALSE(untouched.LoadRecord(short_record));
}

// --- Roster -------------------------------------------------------------------

TEST_F(ClubTest, RosterMembersManagersAndSquadNumbers) {
    Club& club = AddClub(8);
    ClubRoster& roster = *club.GetRoster();
    Player& p = AddPlayer(1, kMidfield, 50, &club);
    EXPECT_EQ(p.GetClubRef(), club.m_ref);
    // AddPlayer has already put him on the roster. AddMember does not look for an existing entry,
    // so he is now listed twice and counted twice.
    roster.AddMember(p.GetRef());
    EXPECT_EQ(roster.CountMembers(3), 2);
    // Removing him sends him to no club, which releases him: the release
    // takes him off the roster, his second entry too.
    roster.RemoveMember(p.GetRef());
    EXPECT_EQ(roster.CountMembers(3), 0);
    EXPECT_EQ(p.GetTransferStatus(), kStatusReleased);
    // Removing somebody who is not on the roster changes nothing.
    roster.RemoveMember(ObjectRef(77, ObjectType::kPlayer));
    EXPECT_EQ(roster.CountMembers(0), 0);

    W().Clock().SetMinutes(5000);
    // Former managers are kept newest first: after 1 to 5 have come and gone, entry 0 holds
    // manager 5 and entry 3 manager 2. Leaving stamps the clock's 5,000 minutes, whereas
    // managerArrivedAt still reads 0.
    for (std::uint16_t m = 1; m <= 5; ++m) {
        roster.AppendMember(ObjectRef(m, ObjectType::kComputerManager));
        roster.RemoveMember(ObjectRef(m, ObjectType::kComputerManager));
    }
    EXPECT_EQ(roster.managerLeftAt, 5000u);
    EXPECT_EQ(roster.managerArrivedAt, 0u);
    EXPECT_EQ(roster.formerManagers[0], ObjectRef(5, ObjectType::kComputerManager));
    EXPECT_EQ(roster.formerManagers[3], ObjectRef(2, ObjectType::kComputerManager));
    EXPECT_EQ(roster.GetManager(), ObjectRef());

    // Squad numbers: 1 and 2 are worn; a defender wearing 2 gets 3, a
    // player wearing 0 the first free number from 30.
    Club& other = AddClub(9);
    Player& keeper = AddPlayer(10, kGoalkeeper, 50, &other);
    EXPECT_EQ(keeper.GetSquadNumber(), 30);
    // Changing the number by hand frees 30 again, which the last player of this test then
    // receives.
    keeper.SetSquadNumber(1);
    Player& back = AddPlayer(11, kLeftBack, 50, nullptr);
    // The number is set before he joins, because AddMember decides on the number worn at that
    // moment. 2 is free at this club, so he keeps it; the next defender finds it taken and moves
    // to 3.
    back.SetSquadNumber(2);
    other.GetRoster()->AddMember(back.GetRef());
    EXPECT_EQ(back.GetSquadNumber(), 2);
    Player& clash = AddPlayer(12, kCentreBack, 50, nullptr);
    clash.SetSquadNumber(2);
    other.GetRoster()->AddMember(clash.GetRef());
    EXPECT_EQ(clash.GetSquadNumber(), 3);
    Player& zero = AddPlayer(13, kForward, 50, &other);  // the keeper gave 30 up for 1
    EXPECT_EQ(zero.GetSquadNumber(), 30);
}

// --- Team sheets ----------------------------------------------------------------

TEST_F(ClubTest, SixteenFitPlayersGiveElevenAndFive) {
    Club& club = AddClub(2);
    // The first eleven match the slots of the 4-4-2 one for one, and a second keeper and four
    // outfield players remain for the bench. Ratings rise from 60 to 75 down the list, so player
    // 12, rated 71, beats player 1, rated 60, in goal.
    const std::uint8_t positions[16] = {kGoalkeeper, kLeftBack, kCentreBack, kCentreBack, 3,  9,
                                        kMidfield,   kMidfield, 10,          kForward,    15, kGoalkeeper,
                                        7,           18,        14,          kForward};
    for (std::uint16_t i = 0; i < 16; ++i)
        AddPlayer(static_cast<std::uint16_t>(i + 1), positions[i], 60 + i, &club);
    Tactic tactic;
    FourFourTwo(tactic);
    TeamSheet& sheet = *club.GetTeamSheet();
    // The flag is raised by hand so that the selection can be seen to lower it. It does so only
    // when the eleven and all the substitutes asked for were found.
    sheet.changed = 1;
    ASSERT_TRUE(sheet.AutoSelect(&tactic, 5, ObjectRef()));
    EXPECT_EQ(sheet.changed, 0);
    EXPECT_EQ(sheet.CountActiveStarters(), 11);
    EXPECT_EQ(sheet.starters[0].player, ObjectRef(12, ObjectType::kPlayer));  // the better keeper
    EXPECT_EQ(sheet.starters[0].position, kGoalkeeper);
    EXPECT_EQ(sheet.substitutes[0].player, ObjectRef(1, ObjectType::kPlayer));  // the other keeper
    EXPECT_EQ(sheet.substitutes[0].position, kGoalkeeper);
    for (std::size_t k = 0; k < 5; ++k) EXPECT_FALSE(sheet.substitutes[k].player.IsNull()) << k;
    EXPECT_FALSE(sheet.NeedsSelection(ObjectRef()));
    EXPECT_EQ(tactic.CheckSelection(club.m_ref, ObjectRef()), 0);  // the tactic's own slots are empty

    // A starter removed by hand: the sheet needs a new selection.
    sheet.RemovePlayer(sheet.starters[4].player);
    EXPECT_TRUE(sheet.NeedsSelection(ObjectRef()));
}

TEST_F(ClubTest, EqualScoresGoToTheFirstListedAndABenchWithoutKeeperTakesAnyone) {
    Club& club = AddClub(2);
    // Eleven for the slots, then two equal forwards and one more player.
    const std::uint8_t positions[14] = {kGoalkeeper, kLeftBack, kCentreBack, kCentreBack, 3,
                                        9,           kMidfield, kMidfield,   10,          kForward,
                                        kForward,    kForward,  kForward,    kMidfield};
    // Players 10 and 11 tie at 80 for the two forward slots, and 12 and 13 tie at 50 for the
    // bench. In both ties the one listed first is taken first.
    const std::int32_t ratings[14] = {70, 70, 70, 70, 70, 70, 70, 70, 70, 80, 80, 50, 50, 40};
    for (std::uint16_t i = 0; i < 14; ++i)
        AddPlayer(static_cast<std::uint16_t>(i + 1), positions[i], ratings[i], &club);
    // Fourteen stay fourteen: no generated player can fill the squad up.
    UseUpGeneratedPlayers();
    // Fourteen less eleven starters leaves three for a bench of five, and the only keeper is
    // already in goal.
    Tactic tactic;
    FourFourTwo(tactic);
    TeamSheet& sheet = *club.GetTeamSheet();
    sheet.changed = 1;
    ASSERT_TRUE(sheet.AutoSelect(&tactic, 5, ObjectRef()));
    EXPECT_EQ(sheet.starters[9].player, ObjectRef(10, ObjectType::kPlayer));
    EXPECT_EQ(sheet.starters[10].player, ObjectRef(11, ObjectType::kPlayer));
    // No keeper left: the first substitute is the best of any group (12
    // before the equal 13); only three remain, so three are written and the
    // changed flag stays.
    EXPECT_EQ(sheet.substitutes[0].player, ObjectRef(12, ObjectType::kPlayer));
    EXPECT_EQ(sheet.substitutes[1].player, ObjectRef(13, ObjectType::kPlayer));
    EXPECT_EQ(sheet.substitutes[2].player, ObjectRef(14, ObjectType::kPlayer));
    EXPECT_TRUE(sheet.substitutes[3].player.IsNull());
    EXPECT_EQ(sheet.changed, 1);
    EXPECT_TRUE(sheet.NeedsSelection(ObjectRef()));
}

TEST_F(ClubTest, ASuspendedStarterIsLeftOutAndTooFewPlayersFail) {
    Club& club = AddClub(2);
    // Players 1 and 17 are the two keepers, rated 90 and 60. Player 1 has to be picked whenever he
    // may play, so seeing 17 in goal can only come from the ban.
    for (std::uint16_t i = 0; i < 17; ++i) {
        AddPlayer(static_cast<std::uint16_t>(i + 1), i == 0 || i == 16 ? kGoalkeeper : kMidfield,
                  i == 0 ? 90 : 60, &club);
    }
    W().Clock().SetMinutes(100000);
    // The ban begins at minute 50,000 and the clock stands at 100,000, so it has begun but is
    // still in force.
    SetDomesticBanStart(W().Players().GetItem(1)->MatchCounters(), 50000);
    Tactic tactic;
    FourFourTwo(tactic);
    TeamSheet& sheet = *club.GetTeamSheet();
    const ObjectRef league(1, ObjectType::kLeagueDefinition);
    ASSERT_TRUE(sheet.AutoSelect(&tactic, 5, league));
    EXPECT_EQ(sheet.starters[0].player, ObjectRef(17, ObjectType::kPlayer));
    EXPECT_EQ(sheet.FindStarter(ObjectRef(1, ObjectType::kPlayer)), -1);
    // Without a competition no domestic ban applies, so the better keeper returns. Asked about the
    // league, the same sheet then needs a new selection because he is on it.
    ASSERT_TRUE(sheet.AutoSelect(&tactic, 5, ObjectRef()));
    EXPECT_EQ(sheet.starters[0].player, ObjectRef(1, ObjectType::kPlayer));
    EXPECT_TRUE(sheet.NeedsSelection(league));

    // Ten players for eleven slots: the squad is filled up to sixteen with
    // generated players and the selection succeeds.
    Club& small = AddClub(3);
    for (std::uint16_t i = 0; i < 10; ++i)
        AddPlayer(static_cast<std::uint16_t>(30 + i), kMidfield, 50, &small);
    EXPECT_TRUE(small.GetTeamSheet()->AutoSelect(&tactic, 5, ObjectRef()));
    EXPECT_EQ(small.GetTeamSheet()->CountActiveStarters(), 11);
    EXPECT_EQ(small.GetRoster()->CountMembers(ObjectType::kPlayer), 16);

    // When the player table can make no more players, ten stay ten: the
    // selection fails with the slots it filled.
    Club& smaller = AddClub(4);
    for (std::uint16_t i = 0; i < 10; ++i)
        AddPlayer(static_cast<std::uint16_t>(50 + i), kMidfield, 50, &smaller);
    // This must come after the club above, which still needed six generated players.
    UseUpGeneratedPlayers();
    EXPECT_FALSE(smaller.GetTeamSheet()->AutoSelect(&tactic, 5, ObjectRef()));
    // A failed selection is not undone: the ten starters it placed stay on the sheet, so the
    // return value has to be checked.
    EXPECT_EQ(smaller.GetTeamSheet()->CountActiveStarters(), 10);
    EXPECT_EQ(smaller.GetRoster()->CountMembers(ObjectType::kPlayer), 10);
}

TEST_F(ClubTest, TeamSheetRecordsRoundTrip) {
    Club& club = AddClub(2);
    TeamSheet& sheet = *club.GetTeamSheet();
    sheet.tactic = W().Tactics().GetTactic(3);
    sheet.starters[4] = SheetEntry{ObjectRef(44, ObjectType::kPlayer), 9};
    // The selection fills five substitutes in these tests, but the record keeps the places behind
    // them as well, here entry 10.
    sheet.substitutes[10] = SheetEntry{ObjectRef(45, ObjectType::kPlayer), 6};
    sheet.staff[1] = ObjectRef(7, ObjectType::kPhysio);
    sheet.changed = 1;
    // The world's tactic needs its number before the sheet is saved, since a file can name a
    // tactic but not keep a pointer to it.
    W().Tactics().GetTactic(3)->ref = ObjectRef(3, ObjectType::kTactic);
    ByteWriter out;
    sheet.SaveRecord(out);
    ASSERT_EQ(out.size(), TeamSheet::kSaveRecordSize);
    TeamSheet back;
    ByteReader in(out.data().data(), out.size());
    ASSERT_TRUE(back.LoadRecord(in));
    ByteWriter again;
    back.SaveRecord(again);
    EXPECT_EQ(again.data(), out.data());
    // The same pointer means that the load looked tactic 3 up in the world instead of making a
    // copy of it.
    EXPECT_EQ(back.tactic, W().Tactics().GetTactic(3));
    EXPECT_EQ(back.starters[4].position, 9);
    EXPECT_FALSE(back.ownTactic);

    // A sheet on a manager's own copy of tactic 3 marks its record, so that
    // the load can point it at that copy again (not at the world's tactic,
    // which a player's leaving would change in his place).
    Tactic copy;
    copy.CopyFrom(*W().Tactics().GetTactic(3));
    sheet.tactic = &copy;
    ByteWriter own;
    sheet.SaveRecord(own);
    // Byte 3 of the record is the mark, 1 for a manager's own copy.
    EXPECT_EQ(own.data()[3], 1);
    TeamSheet ownBack;
    ByteReader ownIn(own.data().data(), own.size());
    ASSERT_TRUE(ownBack.LoadRecord(ownIn));
    EXPECT_TRUE(ownBack.ownTactic);
    // The load itself still points at the world's tactic 3. The ownTactic flag tells whoever owns
    // the copy that the pointer has to be moved to it afterwards.
    EXPECT_EQ(ownBack.tactic, W().Tactics().GetTactic(3));
}

// --- A person's moves -------------------------------------------------------------

// Puts a message about `subject` (and `second`) into the current inbox.
void PutMessage(GameWorld& world, std::int32_t id, ObjectRef subject, ObjectRef second) {
    MessageManager& informer = world.Informer();
    std::unique_ptr<InboxMessage> message = InboxMessage::Create(1);
    message->id = id;
    message->subject = subject;
    message->secondRef = second;
    ASSERT_GT(informer.PutAt(informer.FindFreeSlot(), std::move(message)), 0);
}

// A move between clubs of different leagues clears the league statistics
// and keeps those of a cup both clubs play in; leaving a club deletes the
// messages whose subject or second reference is the person.
TEST_F(ClubTest, AMoveClearsTheLeftCompetitionsAndTheMessagesAboutThePerson) {
    Club& from = AddClub(1);
    Club& to = AddClub(2);
    from.m_league = ObjectRef(1, ObjectType::kLeagueDefinition);
    to.m_league = ObjectRef(2, ObjectType::kLeagueDefinition);
    // The shared cup is set up before anyone moves, since a move compares the competitions of the
    // two clubs at that moment.
    from.m_cup_entries[0].index = to.m_cup_entries[0].index = 30;
    Player& p = AddPlayer(5, kForward, 60, &from);
    Player& bystander = AddPlayer(6, kForward, 60, &from);
    p.Stats().Bucket(StatsKind::kLeague).words[0] = StatsBucket::Appearances::Set(0, 12);
    p.Stats().Bucket(StatsKind::kDomesticCup).words[0] = StatsBucket::Appearances::Set(0, 3);
    // He is the subject of one message and the second reference of the other, so both fields have
    // to be searched when he leaves. The bystander's message has the same id, 295, and must
    // survive.
    PutMessage(W(), 295, p.GetRef(), ObjectRef());
    PutMessage(W(), 94, ObjectRef(0, ObjectType::kGeneralNews), p.GetRef());
    PutMessage(W(), 295, bystander.GetRef(), ObjectRef());
    EXPECT_TRUE(GetPlayerServices().HasMessageAbout(94, p.GetRef()));
    EXPECT_TRUE(GetPlayerServices().HasMessageAbout(295, p.GetRef()));
    EXPECT_FALSE(GetPlayerServices().HasMessageAbout(94, bystander.GetRef()));
    EXPECT_FALSE(GetPlayerServices().HasMessageAbout(93, p.GetRef()));

    // This move takes two steps, with the player at no club in between. Only the league figures
    // are checked here, as no second club is there to share the cup when he leaves.
    from.GetRoster()->RemoveMember(p.GetRef());
    to.GetRoster()->AddMember(p.GetRef());
    EXPECT_EQ(p.GetClubRef(), to.m_ref);
    EXPECT_EQ(to.GetRoster()->CountMembers(3), 1);
    EXPECT_EQ(p.Stats().GetAppearances(StatsKind::kLeague), 0);
    EXPECT_FALSE(GetPlayerServices().HasMessageAbout(94, p.GetRef()));
    EXPECT_FALSE(GetPlayerServices().HasMessageAbout(295, p.GetRef()));
    EXPECT_TRUE(GetPlayerServices().HasMessageAbout(295, bystander.GetRef()));

    // Directly from one club to another: the cup both play in is kept.
    Player& q = AddPlayer(7, kForward, 60, &from);
    q.Stats().Bucket(StatsKind::kLeague).words[0] = StatsBucket::Appearances::Set(0, 12);
    q.Stats().Bucket(StatsKind::kDomesticCup).words[0] = StatsBucket::Appearances::Set(0, 3);
    // Here both clubs are known at once: leagues 1 and 2 differ, so the 12 appearances go, while
    // cup 30 is common to both and its 3 stay.
    q.SetClub(to.m_ref);
    EXPECT_EQ(q.Stats().GetAppearances(StatsKind::kLeague), 0);
    EXPECT_EQ(q.Stats().GetAppearances(StatsKind::kDomesticCup), 3);
}

// The seams answer from the real clubs: entries, facts, fit players and the
// player file's club test.
TEST_F(ClubTest, PlayerServicesAnswerFromTheClubsTable) {
    Club& club = AddClub(4);
    club.m_league = ObjectRef(3, ObjectType::kLeagueDefinition);
    club.m_cup_entries[1].index = 33;
    club.m_money = 260000;
    club.m_level_word = Club::Level::Set(club.m_level_word, 2);
    AddPlayer(1, kGoalkeeper, 50, &club);
    // Injury kind 0 means he is fit, so both players count.
    AddPlayer(2, kMidfield, 70, &club).GetInjury().kind = 0;
    PlayerServices& services = GetPlayerServices();
    ClubCompetitionEntries entries;
    ASSERT_TRUE(services.GetClubEntries(club.m_ref, &entries));
    EXPECT_EQ(entries.league, ObjectRef(3, ObjectType::kLeagueDefinition));
    EXPECT_EQ(entries.trophy, 33);
    // Club 5 was never added, so the answer is false. The caller has to check it before reading
    // the entries.
    EXPECT_FALSE(services.GetClubEntries(ObjectRef(5, ObjectType::kClub), &entries));
    ClubFacts facts;
    ASSERT_TRUE(services.GetClubFacts(club.m_ref, &facts));
    // The strength is (50 + 70) / 2 = 60, and 260,000 at level 2 is wealth class 4.
    EXPECT_EQ(facts.teamStrength, 60);
    EXPECT_EQ(facts.wealthClass, 4);
    EXPECT_EQ(services.CountFitPlayers(club.m_ref), 2);
    EXPECT_EQ(services.FitSquadTotal(club.m_ref), 2);
    // Entry 0 counts the keeper and entry 2 the midfielder.
    EXPECT_EQ(club.m_group_counts[0], 1);
    EXPECT_EQ(club.m_group_counts[2], 1);
    EXPECT_FALSE(services.IsHumanClub(club.m_ref));
    // The users table decides: the club's flag alone makes nobody its user.
    club.m_second_kit_word = Club::HumanManaged::Set(club.m_second_kit_word, 1);
    EXPECT_FALSE(services.IsHumanClub(club.m_ref));
    // The fixture makes no users table, so the test creates it before it can add the club's user.
    ASSERT_EQ(W().Users().Create(UserTable::kNewGameCapacity), 0);
    UserNameRecord record;
    record.club = club.m_ref;
    ASSERT_FALSE(W().Users().AddUser(record, true).IsNull());
    EXPECT_TRUE(services.IsHumanClub(club.m_ref));
}

// --- Squad and season operations ---------------------------------------------

TEST_F(ClubTest, RoleGroupsAreClearedTogetherAndStoredInTheirOrder) {
    Club& club = AddClub(4);
    for (std::uint16_t slot = 0; slot < 8; ++slot)
        club.m_role_holders[slot] = ObjectRef(static_cast<std::uint16_t>(slot + 1), ObjectType::kPlayer);
    // Roles 4 and 5 are stored in each other's place.
    EXPECT_EQ(club.GetRoleHolder(4), ObjectRef(6, ObjectType::kPlayer));
    EXPECT_EQ(club.GetRoleHolder(5), ObjectRef(5, ObjectType::kPlayer));
    EXPECT_EQ(club.GetRoleHolder(8), ObjectRef());
    EXPECT_EQ(club.GetRoleHolder(-1), ObjectRef());
    // Clearing one role clears its whole group: 5 takes 3 and 4 with it, and 2 takes 1. Role 0
    // stands alone and stays.
    club.ClearRole(5);
    for (std::int32_t role : {3, 4, 5}) EXPECT_EQ(club.GetRoleHolder(role), ObjectRef()) << role;
    club.ClearRole(2);
    EXPECT_EQ(club.GetRoleHolder(1), ObjectRef());
    EXPECT_EQ(club.GetRoleHolder(0), ObjectRef(1, ObjectType::kPlayer));
    // A role outside 0 to 7 is ignored, just as reading one gives a null reference.
    club.ClearRole(9);
    EXPECT_EQ(club.GetRoleHolder(7), ObjectRef(8, ObjectType::kPlayer));
    club.ClearRoleHolders();
    for (std::int32_t role = 0; role < 8; ++role) EXPECT_EQ(club.GetRoleHolder(role), ObjectRef()) << role;
}

TEST_F(ClubTest, PickedRolesShareTheirGroupsHolderAndNeverTheKeeper) {
    Club& club = AddClub(2);
    const std::uint8_t positions[16] = {kGoalkeeper, kLeftBack, kCentreBack, kCentreBack, 3,  9,
                                        kMidfield,   kMidfield, 10,          kForward,    15, kGoalkeeper,
                                        7,           18,        14,          kForward};
    for (std::uint16_t i = 0; i < 16; ++i) {
        Player& p = AddPlayer(static_cast<std::uint16_t>(i + 1), positions[i], 60 + i, &club);
        // Passing rises from 40 to 55 down the list while finishing falls from 70 to 55, so
        // picking by one or the other leads to different players.
        p.SetStoredAttribute(kAttributePassing, 40 + i);
        p.SetStoredAttribute(kAttributeFinishing, 70 - i);
    }
    // The club names its tactic by number, so the world's tactic 1 has to hold the formation
    // before the roles are picked.
    FourFourTwo(*W().Tactics().GetTactic(1));
    club.SetTactic(ObjectRef(1, ObjectType::kTactic));
    club.PickRoleHolders();
    const TeamSheet& sheet = *club.GetTeamSheet();
    // The test never calls AutoSelect itself; the eleven must already be on the sheet as a result
    // of the club's own calls.
    ASSERT_EQ(sheet.CountActiveStarters(), 11);
    EXPECT_FALSE(club.GetRoleHolder(0).IsNull());
    EXPECT_FALSE(club.GetRoleHolder(1).IsNull());
    EXPECT_EQ(club.GetRoleHolder(1), club.GetRoleHolder(2));
    EXPECT_FALSE(club.GetRoleHolder(3).IsNull());
    EXPECT_EQ(club.GetRoleHolder(3), club.GetRoleHolder(4));
    EXPECT_EQ(club.GetRoleHolder(3), club.GetRoleHolder(5));
    for (std::int32_t role = 0; role < 8; ++role)
        EXPECT_NE(club.GetRoleHolder(role), sheet.starters[0].player) << role;
    const Player* defender = refs::ToPlayer(club.GetRoleHolder(6));
    ASSERT_NE(defender, nullptr);
    EXPECT_EQ(PositionGroup(defender->GetPosition().Code()), kGroupDefender);
    // A holder who leaves is replaced in every role of his group.
    const ObjectRef captain = club.GetRoleHolder(0);
    club.GetTeamSheet()->RemovePlayer(captain);
    club.GetRoster()->RemoveMember(captain);
    club.OnPlayerLeft(captain);
    EXPECT_FALSE(club.GetRoleHolder(0).IsNull());
    EXPECT_NE(club.GetRoleHolder(0), captain);
}

TEST_F(ClubTest, RememberedTargetsAndLoanLists) {
    Club& club = AddClub(6);
    for (std::uint16_t i = 1; i <= 9; ++i) club.RememberTarget(ObjectRef(i, ObjectType::kPlayer));
    // The ninth replaces entry 0 and the cursor moves to 1.
    EXPECT_EQ(club.m_watch_list[0], ObjectRef(9, ObjectType::kPlayer));
    EXPECT_EQ(club.m_watch_cursor, 1);
    EXPECT_FALSE(club.IsRememberedTarget(ObjectRef(1, ObjectType::kPlayer)));
    EXPECT_TRUE(club.IsRememberedTarget(ObjectRef(5, ObjectType::kPlayer)));
    EXPECT_FALSE(club.IsRememberedTarget(ObjectRef(5, ObjectType::kComputerManager)));
    // A player already on the list is not entered twice, and the cursor does not move.
    club.RememberTarget(ObjectRef(5, ObjectType::kPlayer));
    EXPECT_EQ(club.m_watch_cursor, 1);
    club.ForgetTarget(ObjectRef(5, ObjectType::kPlayer));
    EXPECT_FALSE(club.IsRememberedTarget(ObjectRef(5, ObjectType::kPlayer)));
    // Forgetting player 5 left a gap at entry 4. The next target fills that gap instead of
    // replacing entry 1, where the cursor points, so older targets are lost only when the list is
    // full.
    club.RememberTarget(ObjectRef(20, ObjectType::kPlayer));
    EXPECT_EQ(club.m_watch_list[4], ObjectRef(20, ObjectType::kPlayer));

    // Unlike the watch list, a full loan list drops the newcomer: eight fit, and player 9 is not
    // entered.
    for (std::uint16_t i = 1; i <= 9; ++i) club.AddLoanPlayer(ObjectRef(i, ObjectType::kPlayer));
    EXPECT_EQ(club.m_loan_list[7], ObjectRef(8, ObjectType::kPlayer));
    club.RemoveLoanPlayer(ObjectRef(3, ObjectType::kPlayer));
    EXPECT_EQ(club.m_loan_list[2], ObjectRef());
    club.AddLoanPlayer(ObjectRef(1, ObjectType::kPlayer));  // found before the gap: nothing added
    EXPECT_EQ(club.m_loan_list[2], ObjectRef());
    // With player 3 gone, entry 2 is the only free place, so player 30 goes there and the list is
    // full again.
    club.AddLoanPlayer(ObjectRef(30, ObjectType::kPlayer));
    EXPECT_EQ(club.m_loan_list[2], ObjectRef(30, ObjectType::kPlayer));
    club.AddLoanPlayer(ObjectRef(31, ObjectType::kPlayer));  // full
    for (const ObjectRef& entry : club.m_loan_list) EXPECT_NE(entry, ObjectRef(31, ObjectType::kPlayer));
}

TEST_F(ClubTest, WindowPhasesAndTheReviewHour) {
    // The phases count back from the end of the window, in minutes. Phase 6 is the last 1,440 (one
    // day, from 98,560), phase 5 the last 10,080 (seven days, from 89,920), phase 4 the last
    // 43,200 (thirty days, from 56,800), and 3 everything before. Both ends belong to the window;
    // outside it, or when the end lies before the start, the phase is 1.
    struct Case {
        std::uint32_t now, start, end;
        std::int32_t phase;
    } cases[] = {
        {100, 200, 100000, 1},   {100001, 200, 100000, 1}, {500, 1000, 200, 1},     {100000, 200, 100000, 6},
        {98560, 200, 100000, 6}, {98559, 200, 100000, 5},  {89920, 200, 100000, 5}, {89919, 200, 100000, 4},
        {56800, 200, 100000, 4}, {56799, 200, 100000, 3},  {200, 200, 100000, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(Club::WindowPhase(c.now, c.start, c.end), c.phase) << c.now;

    Club& club = AddClub(23);
    club.m_league = ObjectRef(1, ObjectType::kLeagueDefinition);
    // The last day of the summer window: closed unless the late day counts.
    W().Clock().SetMinutes(PackedDate::Make(2006, 8, 31, 12, 0).ToMinutes());
    // The window dates are worked out from the clock, so this has to follow every jump to another
    // season.
    W().Clock().ComputeSeasonDates();
    EXPECT_EQ(club.TransferWindowState(false), 1);
    EXPECT_EQ(club.TransferWindowState(true), 6);
    EXPECT_EQ(club.NextWindowOpening(), PackedDate::Make(2007, 1, 1).ToMinutes());
    // Without a league there are no dates to look at, and the club is given phase 3, an open
    // window.
    club.m_league = ObjectRef();
    EXPECT_EQ(club.TransferWindowState(false), 3);

    // Club 23 at 10:00 with no days ahead: 02:00 the same day, already past.
    W().Clock().SetMinutes(PackedDate::Make(2006, 9, 4, 10, 0).ToMinutes());
    club.ScheduleReview(0);
    EXPECT_EQ(club.m_next_review_time, PackedDate::Make(2006, 9, 4, 2, 0).ToMinutes());
    // Only the day moves with the days ahead: three days after 4 September is the 7th, still at
    // 02:00.
    club.ScheduleReview(3);
    EXPECT_EQ(club.m_next_review_time, PackedDate::Make(2006, 9, 7, 2, 0).ToMinutes());
}

TEST_F(ClubTest, SquadCountsBestPlayerAndTrimming) {
    Club& club = AddClub(8);
    club.m_country = ObjectRef(29, ObjectType::kCountry);
    // Ratings run from 21 to 56, so player 36 is the best and players 1 and 2 are the weakest.
    // Every third player is from country 34, twelve in all, and players 10, 20 and 30 get status
    // 16.
    for (std::uint16_t i = 1; i <= 36; ++i) {
        Player& p = AddPlayer(i, kMidfield, 20 + i, &club);
        p.SetCountryRef(ObjectRef(i % 3 == 0 ? 34 : 29, ObjectType::kCountry));
        if (i % 10 == 0) p.StoreTransferStatus(16);
    }
    EXPECT_EQ(club.GetBestPlayer(), ObjectRef(36, ObjectType::kPlayer));
    EXPECT_EQ(club.CountWithTransferStatus(16), 3);
    EXPECT_EQ(club.CountInjuredPlayers(), 0);
    IndexList foreign;
    ASSERT_EQ(foreign.ResizeInts(5), 1);
    // Twelve players of country 34; five fit the list.
    EXPECT_EQ(club.ListForeignPlayers(foreign), 12);
    EXPECT_EQ(foreign.Count(), 5);
    EXPECT_EQ(*foreign.At(0), 3);

    ClubTable::TrimSquad(club);
    // The two lowest rated leave and become inactive.
    EXPECT_EQ(club.GetRoster()->CountMembers(ObjectType::kPlayer), 34);
    EXPECT_EQ(W().Players().GetItem(1)->IsActive(), 0);
    EXPECT_EQ(W().Players().GetItem(2)->IsActive(), 0);
    EXPECT_EQ(W().Players().GetItem(3)->IsActive(), 1);

    // The manager has the same index as an excluded player, which shows that the type is compared
    // as well. Player 1 appears twice, and both entries have to go.
    ObjectRef candidates[4] = {ObjectRef(1, ObjectType::kPlayer), ObjectRef(2, ObjectType::kComputerManager),
                               ObjectRef(3, ObjectType::kPlayer), ObjectRef(1, ObjectType::kPlayer)};
    RefList excluded;
    ASSERT_EQ(excluded.Resize(2), 1);
    excluded.Add(ObjectRef(1, ObjectType::kPlayer));
    excluded.Add(ObjectRef(2, ObjectType::kPlayer));
    // Excluded entries are blanked where they stand and the array keeps its length. The result is
    // therefore 4, not the two that remain, and callers must skip null references.
    EXPECT_EQ(Club::FilterCandidates(candidates, 4, excluded), 4);
    EXPECT_EQ(candidates[0], ObjectRef());
    EXPECT_EQ(candidates[1], ObjectRef(2, ObjectType::kComputerManager));
    EXPECT_EQ(candidates[3], ObjectRef());
    EXPECT_EQ(Club::FilterCandidates(nullptr, 4, excluded), 0);
}

// --- Board and chairman ---------------------------------------------------------

// The chairman's opinion on standing question 0, within 1..100; a fraction
// truncates (so 0.5 gives 0, as the staff's morale does).
TEST_F(ClubTest, ChairmanOpinionIsClampedAndTruncated) {
    Club& club = AddClub(6);
    test::FakePlayerServices services;
    struct Case {
        float opinion;
        std::int32_t expected;
    };
    // The limits apply before the fraction is cut off. -1 and 0 are raised to 1, but 0.5 is above
    // 0, is let through and then truncates to 0, so callers can meet a 0 despite the lower limit.
    for (const Case c : {Case{-1.0f, 1}, Case{0.0f, 1}, Case{0.5f, 0}, Case{42.9f, 42}, Case{100.0f, 100},
                         Case{100.5f, 100}, Case{1e9f, 100}}) {
        services.opinions[0] = c.opinion;
        services.opinions[1] = 77.0f;  // another question is not read
        EXPECT_EQ(club.ChairmanOpinion(), c.expected) << c.opinion;
    }
}

TEST_F(ClubTest, ChairmanFiguresFundsAndFinancialRating) {
    Club& club = AddClub(1);
    // The money figure is 5,000 plus what the draw leaves: 5,000 + 16,807 = 21,807, inside the
    // 5,000 to 24,999 checked for the other clubs.
    Club zero;
    // Index 0, counter 0: one step from 1 gives 16,807.
    EXPECT_EQ(zero.ChairmanMoneyFigure(), 21807);
    for (std::uint16_t i = 1; i < 40; ++i) {
        // Changing the index on the same object is enough to get another chairman, as his figures
        // are worked out from it on each call and not stored. This tries 39 of them against the
        // ranges.
        club.m_ref = ObjectRef(i, ObjectType::kClub);
        EXPECT_GE(club.ChairmanFigureA(), 40);
        EXPECT_LE(club.ChairmanFigureA(), 79);
        EXPECT_LE(club.ChairmanFigureB(), 99);
        const std::int32_t money = club.ChairmanMoneyFigure();
        EXPECT_TRUE(money >= 5000 && money <= 24999) << money;
        // Level 2 divides the wealth class's amount by 4.
        club.m_level_word = Club::Level::Set(club.m_level_word, 2);
        // At full value the five classes are worth 250,000, 1,000,000, 2,500,000, 10,000,000 and
        // 20,000,000; a quarter of each stands here. At level 0 there are no funds, whatever the
        // class.
        const std::int32_t amounts[] = {62500, 250000, 625000, 2500000, 5000000};
        EXPECT_EQ(club.ChairmanFunds(), amounts[club.ChairmanWealth()]);
        club.m_level_word = Club::Level::Set(club.m_level_word, 0);
        EXPECT_EQ(club.ChairmanFunds(), 0);
    }
    // A computer club's chairman comes from the club index and the world
    // seed alone; a human club without a user counts the counter as 0.
    club.m_ref = ObjectRef(1, ObjectType::kClub);
    EXPECT_EQ(club.ChairmanCounter(), 0u);
    // The seed is the club's index, 1, plus the world seed. Setting the human flag without a user
    // leaves it the same, because the counter still adds 0.
    EXPECT_EQ(club.ChairmanSeed(), 1u + W().WorldSeed());
    club.m_second_kit_word = Club::HumanManaged::Set(club.m_second_kit_word, 1);
    EXPECT_EQ(club.ChairmanSeed(), 1u + W().WorldSeed());
    club.m_second_kit_word = Club::HumanManaged::Set(club.m_second_kit_word, 0);

    // Neighbouring amounts show where the rating steps. Up to a million, each full 100,000 is
    // worth 2 points: 100,000 gives 34, 899,999 gives 48 and 900,000 gives 50. Any money at all
    // gives 32, none or a debt gives 30, and 100 is reached at 50,000,000.
    struct Case {
        std::int32_t money, rating;
    } ratings[] = {{50000000, 100}, {49999999, 98}, {20000000, 90}, {19999999, 88}, {6000000, 62},
                   {1000000, 52},   {999999, 50},   {900000, 50},   {899999, 48},   {100000, 34},
                   {99999, 32},     {1, 32},        {0, 30},        {-400, 30}};
    for (const Case& c : ratings) {
        club.m_money = c.money;
        EXPECT_EQ(club.FinancialRating(), c.rating) << c.money;
    }
}

TEST_F(ClubTest, BoardMoodAfterTheLeagueReviews) {
    Club& club = AddClub(3);
    // Mode 2 is the review at the end of the season and mode 1 the one midway. With twenty teams
    // and three going down, relegation starts at place 20 - 3 + 1 = 18, which costs more at the
    // end (mood 1) than midway (mood 2). Any other mode gives the neutral 3.
    struct Case {
        const char* name;
        std::uint32_t level, moodBefore;
        std::int32_t mode, position;
        std::uint32_t mood;
    } cases[] = {
        {"top_level_third_end", 1, 3, 2, 3, 5},
        {"top_level_fourth_end", 1, 3, 2, 4, 4},
        {"lower_last_promotion_place", 2, 3, 2, 2, 5},
        {"first_relegation_place_end", 2, 3, 2, 18, 1},
        {"first_relegation_place_mid", 2, 3, 1, 18, 2},
        {"mid_table", 2, 4, 2, 9, 3},
        {"mid_season_keeps_five", 1, 5, 1, 20, 5},
        {"end_of_season_lowers_five", 1, 5, 2, 20, 1},
        {"other_mode", 1, 5, 7, 1, 3},
    };
    for (const Case& c : cases) {
        // The club is used again for each case, so level and mood must both be set anew: a mood of
        // 5 survives a mid-season review even in last place, and one left over would change the
        // next result.
        club.m_level_word = Club::Level::Set(club.m_level_word, c.level);
        club.m_board_mood = c.moodBefore;
        // Twenty teams, two promotion and three relegation places.
        club.UpdateBoardMood(c.mode, c.position, 20, 2, 3);
        EXPECT_EQ(club.m_board_mood, c.mood) << c.name;
    }
}

TEST_F(ClubTest, ManagerCandidatesByAbilityGap) {
    Club& club = AddClub(3);
    // The generator's state is kept to show that clear cases are decided without a draw. A gap of
    // 10 is always accepted and one of 61 always refused; an extra draw would shift every later
    // random result.
    const std::uint32_t before = GlobalRandomState();
    EXPECT_TRUE(club.AcceptsCandidate(50, 60, false));
    EXPECT_FALSE(club.AcceptsCandidate(0, 61, false));
    // Neither answer drew from the generator.
    EXPECT_EQ(GlobalRandomState(), before);
    // Human candidates are refused while approaches are blocked.
    W().Clock().SetMinutes(1000000);
    // The block runs for 129,600 minutes, which is 90 days, from the clock's 1,000,000. It holds
    // for human candidates alone: the same abilities, 90 against 10, are accepted for a computer
    // manager.
    club.BlockApproaches();
    EXPECT_EQ(club.m_approach_block_until, 1129600u);
    EXPECT_FALSE(club.AcceptsCandidate(90, 10, true));
    EXPECT_TRUE(club.AcceptsCandidate(90, 10, false));
    // 55 below: accepted four times in five. Seed 4242, 1,000 candidates.
    SetGlobalRandomState(4242);
    std::int32_t accepted = 0;
    for (int i = 0; i < 1000; ++i) accepted += club.AcceptsCandidate(5, 60, false) ? 1 : 0;
    EXPECT_EQ(accepted, 783);
}

}  // namespace
}  // namespace varnok
