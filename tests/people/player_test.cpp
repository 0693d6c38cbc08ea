/*
 * Checks how a Player stores, derives and resets its data: packed bit fields, attributes, names,
 * club, contract dates, injury, position, status texts and totals. A table of accessor functions
 * drives one loop over the packed words, and the other tests compare small tables of inputs with
 * expected results. Building, resetting and destroying a Player each step the global random
 * generator, so a test that checks draws seeds it first and the fixture restores it afterwards.
 * Names, texts and the clock come from a PeopleWorld, which must be set up before the calls that
 * read them.
 */
#include "people/player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/output_hooks.h"
#include "base/random.h"
#include "tests/people/people_world.h"

namespace varnok {
namespace {

// Leaves the global generator as a new game finds it.
class PlayerTest : public ::testing::Test {
protected:
    // Runs after the test body's players are gone, so the draws taken by their destructors are
    // undone as well and no later test depends on how many players this one made.
    void TearDown() override { SetGlobalRandomState(kInitialGlobalRandomState); }
};

// One packed field of a player word: where it lies and how it is reached.
struct FieldCase {
    const char* name;
    // The field covers bits shift to shift + width - 1 of its word, counted from the lowest bit.
    unsigned shift, width;
    // Reads the whole word, so a check can see the neighbouring bits as well as the field itself.
    std::uint32_t (*word)(const Player&);
    void (*setWord)(Player&, std::uint32_t);
    std::int32_t (*get)(const Player&);
    // Takes a full signed value on purpose: the loop passes one that is too large for the field to
    // see it cut down to the width.
    void (*set)(Player&, std::int32_t);
    void (*add)(Player&, std::int32_t);  // null for fields that are not counters
};

// Each macro expands to several initialisers separated by commas, so their order in a row must
// follow the members of FieldCase: WORD fills word and setWord, FIELD fills get and set. The
// lambdas capture nothing, which is what lets them convert to plain function pointers.
#define WORD(Name)                                       \
    [](const Player& p) { return p.Get##Name##Word(); }, \
        [](Player& p, std::uint32_t w) { p.Set##Name##Word(w); }
#define FIELD(Name)                                                           \
    [](const Player& p) { return static_cast<std::int32_t>(p.Get##Name()); }, \
        [](Player& p, std::int32_t v) { p.Set##Name(v); }
// Fills get, set and add together, so a COUNTER row ends there, while a FIELD row has to supply
// its own nullptr for add.
#define COUNTER(Name) FIELD(Name), [](Player& p, std::int32_t d) { p.Add##Name(d); }

// Rows that share a word must not overlap. The season word, for example, is filled completely: 7 +
// 5 + 7 + 5 + 7 + 1 = 32 bits. The state word uses 8 + 2 + 1 + 5 + 1 + 2 + 1 = 20, which leaves
// bits 20-31 without a field. The generated row spells out its lambdas because its getter is
// IsGenerated, a name FIELD cannot form.
const FieldCase kFields[] = {
    {"month domestic rating sum", 0, 14, WORD(DomesticRatings), COUNTER(MonthDomesticRatingSum)},
    {"season domestic rating sum", 14, 18, WORD(DomesticRatings), COUNTER(SeasonDomesticRatingSum)},
    {"week rating sum", 0, 12, WORD(WeeklyRatings), COUNTER(WeekRatingSum)},
    {"last week average", 12, 10, WORD(WeeklyRatings), FIELD(LastWeekAverage), nullptr},
    {"last month average", 22, 10, WORD(WeeklyRatings), FIELD(LastMonthAverage), nullptr},
    {"spare counter", 0, 10, WORD(SpareCounter), FIELD(SpareCounter), nullptr},
    {"domestic goals", 0, 7, WORD(Season), COUNTER(DomesticGoals)},
    {"european goals", 7, 5, WORD(Season), COUNTER(EuropeanGoals)},
    {"domestic appearances", 12, 7, WORD(Season), COUNTER(DomesticAppearances)},
    {"european appearances", 19, 5, WORD(Season), COUNTER(EuropeanAppearances)},
    {"morale", 24, 7, WORD(Season), COUNTER(Morale)},
    {"over fourteen appearances", 31, 1, WORD(Season), FIELD(OverFourteenAppearances), nullptr},
    {"european rating sum", 0, 15, WORD(Form), COUNTER(EuropeanRatingSum)},
    {"settling months", 15, 4, WORD(Form), COUNTER(SettlingMonths)},
    {"seed byte", 19, 8, WORD(Form), FIELD(SeedByte), nullptr},
    {"squad status", 27, 2, WORD(Form), FIELD(SquadStatus), nullptr},
    {"week match count", 29, 3, WORD(Form), COUNTER(WeekMatchCount)},
    {"cached value", 0, 18, WORD(Value), FIELD(CachedValue), nullptr},
    {"contract flags", 18, 2, WORD(Value), FIELD(ContractFlags), nullptr},
    {"played two last month", 20, 1, WORD(Value), FIELD(PlayedTwoLastMonth), nullptr},
    {"not selectable", 21, 1, WORD(Value), FIELD(NotSelectable), nullptr},
    {"loyalty payments", 22, 2, WORD(Value), COUNTER(LoyaltyPayments)},
    {"age factor", 24, 8, WORD(Value), FIELD(AgeFactor), nullptr},
    {"agent", 0, 8, WORD(State), FIELD(Agent), nullptr},
    {"hold months", 8, 2, WORD(State), COUNTER(HoldMonths)},
    {"better than team", 10, 1, WORD(State), FIELD(BetterThanTeam), nullptr},
    {"month domestic matches", 11, 5, WORD(State), COUNTER(MonthDomesticMatches)},
    {"generated", 16, 1, WORD(State),
     [](const Player& p) { return static_cast<std::int32_t>(p.IsGenerated()); },
     [](Player& p, std::int32_t v) { p.SetGenerated(v); }, nullptr},
    {"month countdown", 17, 2, WORD(State), COUNTER(MonthCountdown)},
    {"database flag F", 19, 1, WORD(State), FIELD(DatabaseFlagF), nullptr},
    {"talk availability", 15, 4, WORD(SecondFlag), FIELD(TalkAvailability), nullptr},
    {"recorded age", 21, 6, [](const Player& p) { return p.GetAttributeWord(5); },
     [](Player& p, std::uint32_t w) { p.SetAttributeWord(5, w); }, FIELD(RecordedAge), nullptr},
};

#undef WORD
#undef FIELD
#undef COUNTER

TEST_F(PlayerTest, EveryPackedFieldReadsBackAndWrapsInsideItsWidth) {
    for (const FieldCase& f : kFields) {
        // A shift by the full 32 bits is undefined in C++, hence the separate case for a field as
        // wide as its word. For hold months, width 2 and shift 8, max is 3 and mask is 0x300.
        const std::uint32_t max = f.width == 32 ? 0xFFFFFFFFu : (1u << f.width) - 1u;
        const std::uint32_t mask = max << f.shift;
        // On the empty word a stray set bit shows up, on the full word a stray cleared bit, and
        // the mixed pattern has both kinds of neighbour at once.
        for (std::uint32_t pattern : {0x00000000u, 0xFFFFFFFFu, 0xA5C3965Au}) {
            Player p;
            f.setWord(p, pattern);
            // The bits outside the field as they were before any write; each later check expects
            // exactly these plus the field's own value.
            const std::uint32_t others = pattern & ~mask;

            f.set(p, static_cast<std::int32_t>(max));
            EXPECT_EQ(f.get(p), static_cast<std::int32_t>(max)) << f.name;
            EXPECT_EQ(f.word(p), others | mask) << f.name;

            f.set(p, 1);
            EXPECT_EQ(f.get(p), 1) << f.name;
            EXPECT_EQ(f.word(p), others | (1u << f.shift)) << f.name;

            // One past the top wraps to 0 and never touches a neighbour.
            f.set(p, static_cast<std::int32_t>(max + 1));
            EXPECT_EQ(f.get(p), 0) << f.name;
            EXPECT_EQ(f.word(p), others) << f.name;

            // The field holds 0 here, so -1 must borrow inside the field and +2 must carry out of
            // it without reaching the next one. With 2 bits: 0 - 1 gives 3, then 3 + 2 = 5 is
            // stored as 1.
            if (f.add) {
                f.add(p, -1);
                EXPECT_EQ(f.get(p), static_cast<std::int32_t>(max)) << f.name;
                f.add(p, 2);
                EXPECT_EQ(f.get(p), 1) << f.name;
                EXPECT_EQ(f.word(p), others | (1u << f.shift)) << f.name;
            }
        }
    }
}

TEST_F(PlayerTest, AttributesArePackedFourToAWord) {
    for (std::int32_t index = Player::kFirstAttribute; index <= Player::kLastAttribute; ++index) {
        // Attribute numbers start at 4 and each takes 7 bits. Attribute 9 lies in word (9 - 4) / 4
        // = 1 at shift (5 % 4) * 7 = 7. Four of them fill bits 0-27, and the checks on the full
        // words prove that bits 28-31 survive a write.
        const std::int32_t word = (index - 4) / 4;
        const unsigned shift = static_cast<unsigned>((index - 4) % 4) * 7;
        Player p;
        for (std::int32_t w = 0; w < Player::kAttributeWordCount; ++w) p.SetAttributeWord(w, 0xFFFFFFFFu);
        p.SetStoredAttribute(index, 0);
        EXPECT_EQ(p.GetAttributeWord(word), 0xFFFFFFFFu & ~(0x7Fu << shift)) << index;
        p.SetStoredAttribute(index, 0x55);
        EXPECT_EQ(p.GetStoredAttribute(index), 0x55) << index;
        EXPECT_EQ((p.GetAttributeWord(word) >> shift) & 0x7Fu, 0x55u) << index;
        p.SetStoredAttribute(index, 130);  // 7 bits
        EXPECT_EQ(p.GetStoredAttribute(index), 2) << index;
        // A write must stay in its own word; the other words still hold the all-ones fill from the
        // start of the round.
        for (std::int32_t w = 0; w < Player::kAttributeWordCount; ++w) {
            if (w != word) {
                EXPECT_EQ(p.GetAttributeWord(w), 0xFFFFFFFFu) << index << " word " << w;
            }
        }
    }
    // Numbers just outside the range, 3 and 27, are ignored on writing, and 27 reads as 0. Without
    // that guard 27 would land on bits 21-27 of the last word, where the recorded age is kept.
    Player p;
    p.SetStoredAttribute(3, 50);
    p.SetStoredAttribute(27, 50);
    for (std::int32_t w = 0; w < Player::kAttributeWordCount; ++w) EXPECT_EQ(p.GetAttributeWord(w), 0u);
    EXPECT_EQ(p.GetStoredAttribute(27), 0);
    // Word 6 keeps the recorded age beside attributes 24-26.
    p.SetStoredAttribute(26, 127);
    // Attribute 26 takes bits 14-20 and the age starts at bit 21, so setting the age after a full
    // attribute shows that the two do not disturb each other.
    p.SetRecordedAge(33);
    EXPECT_EQ(p.GetStoredAttribute(26), 127);
    EXPECT_EQ(p.GetRecordedAge(), 33);
}

TEST_F(PlayerTest, ConstructionResetAndDestructionEachDrawTheSeedOnce) {
    // 4242 steps to 71295294, 2111614879 and 596521031; the seed byte is
    // the low byte of each draw + 10 (72, then 169), kept in form word bits 19-26.
    SetGlobalRandomState(4242);
    {
        Player p;
        EXPECT_EQ(GlobalRandomState(), 71295294u);
        EXPECT_EQ(p.GetSeedByte(), 72);
        EXPECT_EQ(p.GetFormWord(), 72u << 19);
        // With every bit set beforehand, the check after Reset proves that the whole form word is
        // cleared and only the new seed byte is written.
        p.SetFormWord(0xFFFFFFFFu);
        p.Reset();
        EXPECT_EQ(GlobalRandomState(), 2111614879u);
        EXPECT_EQ(p.GetFormWord(), 169u << 19);
    }
    EXPECT_EQ(GlobalRandomState(), 596521031u);
}

// Every value is first moved away from its reset state, so a field that Reset forgets shows up
// below. Reset is not a plain wipe: the club, the disciplinary words and the bits that belong to
// no field in the counter and state words stay, while morale and the age factor get starting
// values other than 0.
TEST_F(PlayerTest, ResetReturnsTheRecordToANewPlayer) {
    Player p;
    p.SetRef({77, 3});
    p.SetActive(1);
    p.SetFirstNameId(5);
    p.SetClub({9, 15});
    p.SetKnownAsNameId(8);
    p.SetSquadNumber(10);
    p.SetLoanSquadNumber(11);
    p.SetSpareRef({3, 3});
    for (std::int32_t w = 0; w < Player::kAttributeWordCount; ++w) p.SetAttributeWord(w, 0x0FFFFFFFu);
    p.SetPositionCode(14);
    p.SetLastInjuryWord(0x01020304u);
    p.GetInjury() = Injury{12, 100, 200, 1};
    p.StoreTransferStatus(kStatusOnLoan);
    p.MatchCounters().SetWord(0, 555);
    p.SetLoanClub(4);
    p.SetLoanMarker(6);
    p.SetContractEnd(999999);
    p.SetRelativeRating(-12);
    p.SetFixedAskingPrice(250000);
    p.Stats().Bucket(0).words[1] = 0xFFFFFFFFu;
    p.Stats().Bucket(5).words[0] = 0xFFFFFFFFu;
    p.SetDomesticRatingsWord(0xFFFFFFFFu);
    p.SetWeeklyRatingsWord(0xFFFFFFFFu);
    p.SetSpareCounterWord(0xFFFFFFFFu);
    p.SetRecentMatchCount(20);
    p.SetRecentMatchBits(0xFFFFFu);
    p.SetSeasonWord(0xFFFFFFFFu);
    // The top byte, the age factor, is left at 0 here, so the 255 expected below can only come
    // from Reset.
    p.SetValueWord(0x00FFFFFFu);
    p.SetStateWord(0xFFFFFFFFu);
    p.SetSecondFlagWord(0xFFFFFFFFu);

    EXPECT_EQ(p.Reset(), 0);
    EXPECT_TRUE(p.GetRef().IsNull());
    EXPECT_EQ(p.GetFirstNameId(), 0);
    EXPECT_EQ(p.StoredClubRef(), ObjectRef(9, 15));  // the club stays
    EXPECT_EQ(p.GetKnownAsNameId(), 0);
    EXPECT_EQ(p.GetSquadNumber(), 0);
    EXPECT_EQ(p.GetLoanSquadNumber(), 0);
    EXPECT_TRUE(p.GetSpareRef().IsNull());
    EXPECT_EQ(p.GetSpareRef().type, 0);
    for (std::int32_t w = 0; w < Player::kAttributeWordCount; ++w) EXPECT_EQ(p.GetAttributeWord(w), 0u);
    EXPECT_EQ(p.GetPosition().Code(), 0);
    EXPECT_EQ(p.GetLastInjuryWord(), 0u);
    EXPECT_EQ(p.GetInjury().kind, 0);
    EXPECT_EQ(p.GetInjury().start, 0u);
    EXPECT_EQ(p.GetInjury().duration, 0u);
    EXPECT_EQ(p.GetInjury().flag, 0);
    EXPECT_EQ(p.GetTransferStatus(), kStatusNormal);
    EXPECT_EQ(p.MatchCounters().Word(0), 555u);  // the disciplinary record is not the reset's
    EXPECT_EQ(p.GetLoanClub(), 0);
    EXPECT_EQ(p.GetLoanMarker(), 0);
    EXPECT_EQ(p.GetContractEnd(), 0u);
    // The talk date is stored apart from the contract end and has to be cleared too.
    // SetContractEnd(0) would not do: the contract table further down shows it giving 0u -
    // 525600u.
    EXPECT_EQ(p.GetContractTalkDate(), 0u);
    EXPECT_EQ(p.GetRelativeRating(), 0);
    EXPECT_EQ(p.GetFixedAskingPrice(), Player::kNoAskingPrice);
    for (int kind = 0; kind < PlayerStats::kBucketCount; ++kind) {
        for (std::uint32_t w : p.Stats().Bucket(kind).words) EXPECT_EQ(w, 0u) << kind;
    }
    EXPECT_EQ(p.GetDomesticRatingsWord(), 0u);
    EXPECT_EQ(p.GetWeeklyRatingsWord(), 0u);
    EXPECT_EQ(p.GetSpareCounterWord(), 0xFFFFFC00u);  // only bits 0-9 are the counter
    EXPECT_EQ(p.GetRecentMatchCount(), 0u);
    EXPECT_EQ(p.GetRecentMatchBits(), 0u);
    // Morale starts at bit 24, and 50 << 24 is 0x32000000; the goals, appearances and the top flag
    // are all 0.
    EXPECT_EQ(p.GetSeasonWord(), 0x32000000u);
    EXPECT_EQ(p.GetMorale(), 50);
    EXPECT_EQ(p.GetValueWord(), 0xFF000000u);
    EXPECT_EQ(p.GetAgeFactor(), 255);
    EXPECT_EQ(p.GetStateWord(), 0xFFF00000u);  // bits 20-31 unused, kept
    EXPECT_EQ(p.GetSecondFlagWord(), 0u);
    // The mask leaves out bits 19-26, the seed byte, because this test sets no generator state and
    // the byte depends on the draw.
    EXPECT_EQ(p.GetFormWord() & ~0x7F80000u, 0u);
}

TEST_F(PlayerTest, CurrentRatingFollowsPotentialAndAgeFactor) {
    struct Case {
        std::int32_t ageFactor, potential, rating;
    };
    // The expected ratings fit potential * ageFactor / 255, rounded to the nearest whole number
    // and held to 1..99. So 25 and 90 give 8.8, stored as 9; 128 and 80 give 40.2, so 40; 255 and
    // 127 stop at 99; 0 and 80 are raised to 1.
    const Case cases[] = {{255, 0, 1},   {255, 100, 99}, {255, 127, 99}, {255, 64, 64}, {0, 80, 1},
                          {128, 80, 40}, {25, 90, 9},    {200, 51, 40},  {254, 99, 99}, {1, 127, 1}};
    Player p;
    for (const Case& c : cases) {
        p.SetAgeFactor(c.ageFactor);
        p.SetStoredAttribute(Player::kAttributePotential, c.potential);
        EXPECT_EQ(p.CurrentRating(), c.rating) << c.ageFactor << "/" << c.potential;
        EXPECT_EQ(p.GetAbility(), c.rating);
    }
    // A reset player is at his peak: his rating is his potential.
    p.Reset();
    p.SetStoredAttribute(Player::kAttributePotential, 73);
    EXPECT_EQ(p.GetAbility(), 73);
}

// Being active takes both the flag and a reference of type 3. The index does not matter, as {0, 3}
// still counts, and with type 7 the flag alone is not enough.
TEST_F(PlayerTest, ActiveOnlyAsAPlayerReference) {
    Player p;
    p.SetActive(1);
    p.SetRef({0, 3});
    EXPECT_EQ(p.IsActive(), 1);
    p.SetRef({5, 7});
    EXPECT_EQ(p.IsActive(), 0);
    p.SetRef({5, 3});
    p.SetActive(0);
    EXPECT_EQ(p.IsActive(), 0);
}

TEST_F(PlayerTest, KnownAsNameReplacesEveryName) {
    // The names are looked up by id in this world, so it must outlive the calls below.
    test::PeopleWorld world({{1, "Carlos"}, {2, "Dantas"}, {3, "Cadu"}}, {});
    Player p;
    p.SetFirstNameId(1);
    p.SetSurnameId(2);
    p.SetKnownAsNameId(3);
    char name[32];
    EXPECT_STREQ(p.GetFirstName(), "Cadu");
    EXPECT_STREQ(p.GetSurname(), "Cadu");
    p.GetFullName(name, sizeof(name));
    EXPECT_STREQ(name, "Cadu");
    p.GetShortName(name, sizeof(name));
    EXPECT_STREQ(name, "Cadu");
    // Id 0 means there is no such name, and the stored first name and surname, untouched all
    // along, come back.
    p.SetKnownAsNameId(0);
    EXPECT_STREQ(p.GetFirstName(), "Carlos");
    EXPECT_STREQ(p.GetSurname(), "Dantas");
    p.GetFullName(name, sizeof(name));
    EXPECT_STREQ(name, "Carlos Dantas");
    p.GetShortName(name, sizeof(name));
    EXPECT_STREQ(name, "C Dantas");
}

TEST_F(PlayerTest, ClubAgeAndContractDatesFollowTheClock) {
    test::PeopleWorld world({}, {});
    const std::uint32_t now = 110000000u;
    world.SetNow(now);

    Player p;
    // The loan club is given as a bare number and comes back as a reference of type 15. It hides
    // the player's own club in GetClubRef only; StoredClubRef still gives the club that holds him.
    p.SetClub({30, 15});
    EXPECT_EQ(p.GetClubRef(), ObjectRef(30, 15));
    p.SetLoanClub(41);
    EXPECT_EQ(p.GetClubRef(), ObjectRef(41, 15));
    EXPECT_EQ(p.StoredClubRef(), ObjectRef(30, 15));
    EXPECT_TRUE(p.IsOnLoan());

    // A birth date of 0 stands for an unknown one and reads as exactly 18 years of 525600 minutes
    // before the current time. Any other value, even 5, is returned as stored.
    p.SetBirthDate(0);
    EXPECT_EQ(p.GetBirthDate(), now - 18u * 525600u);
    EXPECT_EQ(p.GetAge(), 18u);
    p.SetBirthDate(5);
    EXPECT_EQ(p.GetBirthDate(), 5u);

    struct Contract {
        std::uint32_t end, talk;
        std::int32_t monthsLeft;
    };
    // The talk date fits the first of three choices: the end less 525600 if that is not before
    // now, else the end less 263520 (183 days) if that is not before now, else the end plus 1440.
    // With 300000 minutes left the first lies in the past and the second is now + 36480. An end of
    // 0 wraps to 4294441696, which passes the first test. Months are whole ones with the rest
    // dropped.
    const Contract contracts[] = {
        {now + 600000, now + 600000 - 525600, 13},  // over a year away: talks a year before
        {now + 525600, now, 12},                    // exactly a year: talks from today
        {now + 300000, now + 300000 - 263520, 6},   // under a year: half a year before
        {now + 100000, now + 100000 + 1440, 2},     // too close: the day after it ends
        {now - 50000, now - 50000 + 1440, 0},       // already ended
        {0, 0u - 525600u, 0},                       // no contract: the unsigned rule puts talks out of reach
    };
    for (const Contract& c : contracts) {
        p.SetContractEnd(c.end);
        EXPECT_EQ(p.GetContractEnd(), c.end);
        EXPECT_EQ(p.GetContractTalkDate(), c.talk) << c.end;
        EXPECT_EQ(p.ContractMonthsLeft(), c.monthsLeft) << c.end;
    }

    // The injury ends at start + duration, here now + 1, so it still lasts. With a duration of 100
    // it ends exactly now and no longer counts.
    p.GetInjury() = Injury{4, now - 100, 101, 0};
    EXPECT_TRUE(p.IsInjured());
    p.GetInjury().duration = 100;
    EXPECT_FALSE(p.IsInjured());
    // Kind 0 means no injury, however much time its duration would leave.
    p.GetInjury() = Injury{0, now, 5000, 0};
    EXPECT_FALSE(p.IsInjured());
    p.GetInjury().Clear();
    EXPECT_EQ(p.GetInjury().start, now);
}

TEST_F(PlayerTest, NormalisePositionFoldsTheDeepWideMidfielders) {
    // The output hook is a plain function pointer, so its lambda cannot capture a local; the list
    // has to be static. It therefore keeps its content between runs of this test in one process,
    // and is cleared first.
    static std::vector<std::string> lines;
    lines.clear();
    DebugOutputHook = [](const char* text) { lines.emplace_back(text); };
    struct Case {
        std::uint8_t given, stored;
    };
    // Only 9 and 10 are folded, to 2 and 4. The codes 0 and 19 are stored unchanged but each write
    // a line of debug output.
    const Case cases[] = {{9, 2}, {10, 4}, {1, 1}, {8, 8}, {11, 11}, {18, 18}, {0, 0}, {19, 19}};
    Player p;
    for (const Case& c : cases) {
        p.SetPositionCode(c.given);
        p.NormalisePosition();
        EXPECT_EQ(p.GetPosition().Code(), c.stored) << int(c.given);
    }
    // The hook is put back before the comparison so that later tests do not write into this list.
    // Exactly two lines in this order also prove that the valid codes report nothing.
    DebugOutputHook = &NoOutput;
    EXPECT_EQ(lines, (std::vector<std::string>{"Undefined Position (0)", "Undefined Position (19)"}));
}

TEST_F(PlayerTest, StatusPredicatesAndTexts) {
    struct Pred {
        std::uint32_t status;
        bool listed, loanListed, released, unsettled;
    };
    // The status is a set of bits and each predicate looks only at its own, so one status can
    // satisfy two of them: 2 | 32 is both listed and unsettled, and 256 | 4 is loan listed and
    // unsettled.
    const Pred preds[] = {{1, false, false, false, false},        {2 | 32, true, false, false, true},
                          {8, false, false, false, true},         {16, true, false, false, false},
                          {128, true, false, false, false},       {256 | 4, false, true, false, true},
                          {512, false, true, false, false},       {1024, false, false, true, false},
                          {16384 | 2, false, false, false, true}, {2048, false, false, false, false}};
    for (const Pred& c : preds) {
        EXPECT_EQ(IsTransferListedStatus(c.status), c.listed) << c.status;
        EXPECT_EQ(IsLoanListedStatus(c.status), c.loanListed) << c.status;
        EXPECT_EQ(IsReleasedStatus(c.status), c.released) << c.status;
        EXPECT_EQ(IsUnsettledStatus(c.status), c.unsettled) << c.status;
    }

    test::PeopleWorld world({}, {{333, "Normal"}, {334, "Free"}, {756, "Loan 256"}});
    struct Text {
        std::uint16_t index;
        bool atClub, generated;
        std::uint16_t status;
        std::int32_t id;
    };
    // Combined bits can have a text of their own: 32 alone gives 755 and 2 alone 752, but 32 | 2
    // gives 336; likewise 256 gives 756 and 256 | 2 gives 335. Without a club, index 5 reads 334
    // despite its listing bit, whereas index 50000 and a generated player get 333.
    const Text texts[] = {
        {5, true, false, 1, 333},       {5, true, false, 256, 756}, {5, true, false, 512, 757},
        {5, true, false, 256 | 2, 335}, {5, true, false, 32, 755},  {5, true, false, 64, 754},
        {5, true, false, 16, 753},      {5, true, false, 128, 336}, {5, true, false, 32 | 2, 336},
        {5, true, false, 2, 752},       {5, true, false, 4, 751},   {5, true, false, 8, 339},
        {5, true, false, 1024, 334},    {5, false, false, 32, 334}, {5, true, false, 16384, 333},
        {50000, false, false, 32, 333}, {5, false, true, 32, 333},
    };
    for (const Text& c : texts) {
        // A new player for each row, because the club is set only when the row asks for one and
        // would otherwise carry over from the row before.
        Player p;
        p.SetRef({c.index, 3});
        if (c.atClub) p.SetClub({2, 15});
        p.SetGenerated(c.generated ? 1 : 0);
        p.StoreTransferStatus(c.status);
        EXPECT_EQ(p.TransferStatusTextId(), c.id) << c.index << "/" << c.status;
    }
    Player p;
    p.SetRef({5, 3});
    p.SetClub({2, 15});
    p.StoreTransferStatus(256);
    EXPECT_STREQ(p.TransferStatusText(), "Loan 256");
    p.StoreTransferStatus(4);
    EXPECT_STREQ(p.TransferStatusText(), "");  // no text 751 in the table
    EXPECT_FALSE(p.IsFreeAgent());
    // The type of the club reference decides here: the index stays 2 and the status stays 4, yet
    // type 13 in place of 15 makes him a free agent.
    p.SetClub({2, 13});
    EXPECT_TRUE(p.IsFreeAgent());
}

TEST_F(PlayerTest, ListTotals) {
    Player p;
    for (int kind = 0; kind < PlayerStats::kBucketCount; ++kind) {
        std::uint32_t& w = p.Stats().Bucket(kind).words[1];
        // All other bits of the word are set, so a total that failed to mask out the goals would
        // come out far too large. The buckets hold 10 to 15, and the season's sum is 65 without
        // the first.
        w = StatsBucket::Goals::Set(0xFFFFFFFFu, static_cast<std::uint32_t>(kind + 10));
    }
    EXPECT_EQ(p.GetSeasonGoals(), 11 + 12 + 13 + 14 + 15);  // bucket 0 is not part of the season

    // Bookings take 6 bits from bit 17. Clearing them in a full word must leave the dismissals at
    // their 5-bit maximum of 31, and 67 is cut to 67 - 64 = 3.
    p.MatchCounters().SetWord(2, 0xFFFFFFFFu);
    p.MatchCounters().SetBookings(0);
    EXPECT_EQ(p.GetBookings(), 0);
    EXPECT_EQ(p.GetDismissals(), 31);
    p.MatchCounters().SetBookings(67);  // 6 bits
    EXPECT_EQ(p.GetBookings(), 3);
    EXPECT_EQ(p.MatchCounters().Word(2), (0xFFFFFFFFu & ~(0x3Fu << 17)) | (3u << 17));

    // The European count is at its 5-bit maximum, and the total of 131 is more than the 7 bits of
    // the domestic field could hold, so the sum must be formed outside the packed word.
    p.SetDomesticAppearances(100);
    p.SetEuropeanAppearances(31);
    EXPECT_EQ(p.GetAppearances(), 131);
}

// Reset clears words 0-2 but only bits 0-18 of word 3; bits 19-31 keep their value, which gives
// 0xFFF80000 from a full word. Player::Reset leaves these counters alone, so clearing them takes
// this separate call.
TEST(PlayerMatchCountersTest, ResetKeepsThePlayersBitsOfWordThree) {
    PlayerMatchCounters c;
    for (int i = 0; i < PlayerMatchCounters::kWordCount; ++i) c.SetWord(i, 0xFFFFFFFFu);
    c.Reset();
    EXPECT_EQ(c.Word(0), 0u);
    EXPECT_EQ(c.Word(1), 0u);
    EXPECT_EQ(c.Word(2), 0u);
    EXPECT_EQ(c.Word(3), 0xFFF80000u);
}

}  // namespace
}  // namespace varnok
