/*
 * Checks how a player's market value is worked out and cached, how long his contracts run and when
 * they are renewed, and how he answers contract offers from his own club and from others. The
 * simple tests build a Player directly, while the contract tests use a player and a contract
 * stored in the world's tables. Two pieces of state are shared: the game clock, which decides ages
 * and must be set before a player is made, and the global random state, which many expectations
 * pin to an exact number of draws. Offers go through a fake negotiation record with a plain score,
 * so each answer can be traced by hand.
 */
#include "people/player_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/packed_date.h"
#include "base/random.h"
#include "economy/contract_list.h"
#include "economy/player_contract.h"
#include "people/player.h"
#include "people/player_contract.h"
#include "people/player_database.h"
#include "tests/people/fake_career_services.h"
#include "tests/people/people_world.h"
#include "tests/support/random_states.h"

namespace varnok {
namespace {

constexpr std::uint32_t kYear = kMinutesPerYear;
// Seed byte 8: an outfield player declines from 30.
constexpr std::int32_t kSeed = 8;
constexpr std::uint8_t kDefender = 1;
constexpr std::uint8_t kGoalkeeper = 5;
constexpr std::uint8_t kAttacker = 6;
constexpr std::uint8_t kMidfielder = 11;
constexpr ObjectRef kClub{4, ObjectType::kClub};
// Index 321 also shapes expected results in RenewalDecision: the December talk day is 321 % 20 + 1
// = 2, and the log entry looked up there spells out "status 321 2048". A change of index has to be
// carried into that string.
constexpr ObjectRef kPlayerRef{321, ObjectType::kPlayer};

// Gives the state the generator should hold after n draws, so a test can check how many random
// numbers the code took as well as what it did with them. With n = 0 the seed comes back
// unchanged.
std::uint32_t Steps(std::uint32_t state, int n) {
    for (int i = 0; i < n; ++i) state = MinStdStep(state);
    return state;
}

using varnok::test::FirstState;

// Expected contract ends are compared to the minute, so the hour matters: contracts end at 12:00
// on a day in June.
std::uint32_t NoonInJune(std::int32_t year, std::uint32_t day) {
    return PackedDate::Make(static_cast<std::uint32_t>(year), 6, day, 12).ToMinutes();
}

class ValueTest : public ::testing::Test {
protected:
    // The random state is global and outlives the fixture. Without this reset a seed set in one
    // test would leak into the next and make results depend on test order.
    void TearDown() override { SetGlobalRandomState(kInitialGlobalRandomState); }

    // The birth date is counted back from the current game time, so the clock has to stand at its
    // final value before this is called. The extra 30 days put him well past his birthday, which
    // keeps the age at the given number of years and away from the edge. The default age factor of
    // 255 leaves the potential unreduced: 80 gives a rating of 80.
    void Make(Player& p, std::int32_t years, std::uint8_t position, std::int32_t potential,
              std::int32_t ageFactor = 255) {
        p.Person::SetRef(kPlayerRef);
        p.SetSeedByte(kSeed);
        p.SetPositionCode(position);
        p.SetStoredAttribute(Player::kAttributePotential, potential);
        p.SetAgeFactor(ageFactor);
        p.Person::SetBirthDate(CurrentGameMinutes() - static_cast<std::uint32_t>(years) * kYear -
                               30u * 1440u);
    }

    test::PeopleWorld world_{{}, {}};
    test::FakeCareerServices services_;
};

TEST_F(ValueTest, ValueHelpers) {
    // The lowest result is 100, and the step grows with the value: 250, then 500, 1,000 and 5,000.
    // A value exactly halfway goes down: 375 gives 250, 1,250 gives 1,000 and 22,500 gives 20,000,
    // while 1,251 already gives 1,500.
    const std::pair<float, float> rounding[] = {
        {0.0f, 100.0f},       {149.0f, 100.0f},     {150.0f, 250.0f},     {375.0f, 250.0f},
        {1000.0f, 1000.0f},   {1125.0f, 1000.0f},   {1250.0f, 1000.0f},   {1251.0f, 1500.0f},
        {875.0f, 750.0f},     {10250.0f, 10000.0f}, {10600.0f, 11000.0f}, {20001.0f, 20000.0f},
        {22500.0f, 20000.0f}, {25000.0f, 25000.0f},
    };
    for (auto [value, rounded] : rounding) EXPECT_EQ(RoundPlayerValue(value), rounded) << value;

    // Both ends of each age bracket are listed, so a limit moved by one year fails here.
    const std::pair<std::int32_t, float> ages[] = {
        {16, 0.8f}, {20, 0.8f}, {21, 0.9f}, {23, 0.9f}, {24, 1.0f}, {28, 1.0f},
        {29, 1.1f}, {30, 1.1f}, {31, 1.3f}, {33, 1.3f}, {34, 1.5f}, {40, 1.5f},
    };
    for (auto [age, factor] : ages) EXPECT_EQ(AgeValueFactor(age), factor) << age;

    EXPECT_EQ(PositionValueFactor(kDefender), 1.0f);
    EXPECT_EQ(PositionValueFactor(kGoalkeeper), 1.0f);
    EXPECT_EQ(PositionValueFactor(kMidfielder), 1.1f);
    EXPECT_EQ(PositionValueFactor(kAttacker), 1.2f);

    // Indexes outside the table are clamped: -3 reads like 0, and 104 gives the same top amount as
    // 101. ComputeValue relies on the upper clamp, since a high potential can push the index past
    // 100.
    const std::pair<std::int32_t, float> amounts[] = {
        {-3, 100.0f},    {0, 100.0f},      {9, 100.0f},      {10, 150.0f},  {25, 150.0f},
        {26, 200.0f},    {39, 250.0f},     {40, 500.0f},     {63, 2000.0f}, {84, 17500.0f},
        {99, 100000.0f}, {101, 120000.0f}, {104, 120000.0f},
    };
    for (auto [index, amount] : amounts) EXPECT_EQ(ValueTableAmount(index), amount) << index;
}

TEST_F(ValueTest, ComputeValueByAgeRatingAndPosition) {
    // The rating is potential x age factor / 255, rounded: 80 x 165 / 255 = 51.8 gives 52, and 90
    // x 200 / 255 = 70.6 gives 71. The product is then rounded as in ValueHelpers: 12,000 x 1.1 =
    // 13,200 becomes 13,000, and 120,000 x 0.8 x 1.2 = 115,200 becomes 115,000.
    const struct {
        std::int32_t age;
        std::uint8_t position;
        std::int32_t potential, ageFactor;
        float value;
    } cases[] = {
        {25, kMidfielder, 80, 255, 13000.0f},  // index 80: 12,000 x 1.1
        {20, kAttacker, 80, 165, 1000.0f},     // rating 52, potential counts: index 57
        {33, kDefender, 90, 200, 6500.0f},     // declining: rating 71 alone, x 1.3
        {18, kAttacker, 127, 255, 115000.0f},  // index 104 takes the top amount
    };
    for (const auto& c : cases) {
        Player p;
        Make(p, c.age, c.position, c.potential, c.ageFactor);
        EXPECT_EQ(ComputeValue(p), c.value) << c.age;
    }
}

TEST_F(ValueTest, ValueIsCachedUntilCleared) {
    Player p;
    Make(p, 25, kMidfielder, 80);
    EXPECT_EQ(GetValue(p), 13000);
    EXPECT_EQ(p.GetCachedValue(), 13000);
    // Changing an attribute does not drop the cached value, so GetValue still answers 13,000. A
    // cached value of 0 stands for "not computed", and storing 0 is what forces the new
    // calculation.
    p.SetStoredAttribute(Player::kAttributePotential, 90);
    EXPECT_EQ(GetValue(p), 13000);
    p.SetCachedValue(0);
    EXPECT_EQ(GetValue(p), 50000);
}

TEST_F(ValueTest, ContractLengthsAndRenewalChances) {
    const std::pair<std::int32_t, std::int32_t> preferred[] = {
        {10, 3}, {16, 3}, {18, 3}, {19, 4}, {20, 5}, {22, 5}, {23, 4}, {24, 4}, {25, 3},
        {28, 3}, {29, 4}, {31, 4}, {32, 3}, {33, 2}, {35, 2}, {36, 2}, {44, 2},
    };
    for (auto [age, years] : preferred) EXPECT_EQ(PreferredContractYears(age), years) << age;
    // The preferred length scores 10, as two years do at 50, and one year away from it scores 9 at
    // 36. A poor fit can go well below zero. Lengths of 0 and 9 lie outside the range of 1 to 8
    // years and score 0, which is therefore not the worst score.
    EXPECT_EQ(ContractYearsScore(36, 1), 9);
    EXPECT_EQ(ContractYearsScore(16, 8), -30);
    EXPECT_EQ(ContractYearsScore(50, 2), 10);
    EXPECT_EQ(ContractYearsScore(25, 0), 0);
    EXPECT_EQ(ContractYearsScore(25, 9), 0);

    const std::pair<std::int32_t, std::int32_t> chances[] = {
        {18, 100}, {28, 100}, {29, 95}, {30, 90}, {36, 90}};
    for (auto [age, chance] : chances) EXPECT_EQ(RenewalChance(age), chance) << age;
}

TEST_F(ValueTest, NewContractEndsAreInJuneAndClearTheValue) {
    Player p;
    Make(p, 25, kMidfielder, 80);
    // A deliberately wrong value. The cache is read directly further down, without GetValue, so
    // finding 13,000 there shows that setting the contract end has already replaced it.
    p.SetCachedValue(777);
    SetGlobalRandomState(4242);
    SetNewContractEnd(p);
    // 4242 steps to 71295294 (mod 4 = 2: three years on) and 2111614879
    // (mod 30 = 19: day 20).
    const std::uint32_t end = NoonInJune(2009, 20);
    EXPECT_EQ(GlobalRandomState(), 2111614879u);
    EXPECT_EQ(p.GetContractEnd(), end);
    EXPECT_EQ(p.GetContractTalkDate(), end - kYear);
    EXPECT_EQ(p.GetCachedValue(), 13000);

    // A renewal: the length he asks for at 20 is five years.
    // Seed 1 steps to 16807 (mod 30 = 7: day 8) and 282475249 (mod 20 = 9: no
    // news); seed 29 to 487403 (mod 30 = 23: day 24) and 1749331280 (mod 20 = 0: news).
    const struct {
        // Without an announcement the news roll is not drawn at all. Seed 29 shows it: its second
        // draw would give news, but with false the state stops at 487403 after the day draw.
        bool announce;
        std::uint32_t seed;
        std::uint32_t after;
        std::uint32_t day;
        bool news;
    } renewals[] = {
        {false, 29, 487403, 24, false}, {true, 1, 282475249, 8, false}, {true, 29, 1749331280, 24, true}};
    for (const auto& c : renewals) {
        services_.posted.clear();
        Player young;
        Make(young, 20, kMidfielder, 80);
        young.StoreTransferStatus(kStatusListedByClub);
        SetGlobalRandomState(c.seed);
        RenewContract(young, c.announce);
        EXPECT_EQ(GlobalRandomState(), c.after);
        EXPECT_EQ(young.GetContractEnd(), NoonInJune(2011, c.day));
        EXPECT_EQ(young.GetTransferStatus(), kStatusNormal);
        EXPECT_NE(young.GetCachedValue(), 0);
        EXPECT_EQ(services_.PostedIds(),
                  c.news ? std::vector<std::int32_t>{218} : std::vector<std::int32_t>{});
    }
    // A player on loan keeps his status.
    Player loaned;
    Make(loaned, 20, kMidfielder, 80);
    // The loan club is set along with the status, so he is on loan by both signs. The players in
    // the loop above had neither and went from listed back to normal.
    loaned.SetLoanClub(9);
    loaned.StoreTransferStatus(kStatusOnLoan);
    RenewContract(loaned, false);
    EXPECT_EQ(loaned.GetTransferStatus(), kStatusOnLoan);
}

TEST_F(ValueTest, RenewalDecision) {
    services_.AddCareerClub(kClub, 60, 3);
    const ObjectRef human{5, ObjectType::kClub};
    services_.AddCareerClub(human, 60, 3, true);
    const std::uint32_t june = CurrentGameMinutes();
    const std::uint32_t september = PackedDate::Make(2006, 9, 10).ToMinutes();
    // At 31 the chance is 90 %.
    const std::uint32_t hit = FirstState([](std::uint32_t s) { return MinStdStep(s) % 100 < 90; });
    const std::uint32_t miss = FirstState([](std::uint32_t s) { return MinStdStep(s) % 100 >= 90; });
    const std::uint32_t end = NoonInJune(2007, 15);
    // The talk date after a refusal in June: noon on 2 December 2006, with the day taken from the
    // player's index.
    const std::uint32_t december = PackedDate::Make(2006, 12, kPlayerRef.index % 20 + 1, 12).ToMinutes();
    // The draws column fixes the order of the checks. A player on loan leaves before the roll. The
    // human club, the missing club and the transfer request each use one draw although the roll
    // succeeds, so they are looked at after it. A renewal takes two more draws, three in total.
    const struct {
        const char* name;
        std::uint32_t now;
        ObjectRef club;
        std::uint16_t status;
        bool onLoan;
        std::uint32_t seed;
        int draws;
        bool renewed;
        std::uint32_t talkDate;
        bool contractEnding;
    } cases[] = {
        {"on loan", june, kClub, 1, true, hit, 0, false, 0, false},
        {"renewed", june, kClub, 1, false, hit, 3, true, 0, false},
        {"human club", june, human, 1, false, hit, 1, false, 0, false},
        {"no club", june, {}, 1, false, hit, 1, false, 0, false},
        {"refused in June", june, kClub, 1, false, miss, 1, false, december, false},
        {"transfer request", june, kClub, 32, false, hit, 1, false, december, false},
        {"refused later", september, kClub, 1, false, miss, 1, false, end + 1440, true},
    };
    for (const auto& c : cases) {
        services_.posted.clear();
        services_.log.clear();
        // The clock comes before Make, which derives the birth date from it. The other way round,
        // the September case would have an older player.
        world_.SetNow(c.now);
        Player p;
        Make(p, 31, kMidfielder, 70);
        p.Person::SetClub(c.club);
        p.StoreTransferStatus(c.status);
        if (c.onLoan) p.SetLoanClub(9);
        p.SetContractEnd(end);
        p.SetContractTalkDate(0);
        SetGlobalRandomState(c.seed);
        ConsiderRenewal(p);
        EXPECT_EQ(GlobalRandomState(), Steps(c.seed, c.draws)) << c.name;
        EXPECT_EQ(p.GetContractEnd() != end, c.renewed) << c.name;
        // A renewal writes a talk date of its own, so the 0 in that row is a filler and is not
        // compared.
        if (!c.renewed) {
            EXPECT_EQ(p.GetContractTalkDate(), c.talkDate) << c.name;
        }
        EXPECT_EQ(services_.LogOf("status 321 2048").size(), c.contractEnding ? 1u : 0u) << c.name;
    }
}

TEST_F(ValueTest, PayoffAndJoinBand) {
    Player p;
    Make(p, 25, kMidfielder, 80);
    EXPECT_EQ(ContractPayoff(p), 0);
    // The payoffs of contracts are shown on the sample world
    // (UserMarketWorldTest.contract_payoffs_read_the_players_contract).

    services_.joinChance = 30;
    EXPECT_EQ(JoinChanceBand(p, kClub), 2);
    // The index is the same as kClub's, so the type alone turns the band from 2 to 0.
    EXPECT_EQ(JoinChanceBand(p, ObjectRef{4, 13}), 0);
    EXPECT_EQ(JoinChanceBand(p, ObjectRef{0, 15}), 0);
    services_.joinChance = 0;
    EXPECT_EQ(JoinChanceBand(p, kClub), 0);
    services_.joinChance = 30;
    // From here on club and chance are again those that gave band 2. A generated player, and then
    // one whose index starts the youth range, gets 0 regardless of the chance.
    p.SetGenerated(1);
    EXPECT_EQ(JoinChanceBand(p, kClub), 0);
    p.SetGenerated(0);
    p.Person::SetRef({Player::kYouthIndexBase, ObjectType::kPlayer});
    EXPECT_EQ(JoinChanceBand(p, kClub), 0);
}

// What the player asks for when the record makes his asking terms.
struct AskingTerms {
    std::int32_t wage = 7000, years = 2, appearance = 250, cleanSheet = 250, signingFee = 1000;
    bool optionC = true, optionA = true;
};

// A negotiation record whose satisfaction score is wage / 100 plus a bonus
// the test sets, and whose per-term scores are the terms themselves.
class TestNegotiation : public ContractNegotiation {
public:
    explicit TestNegotiation(const AskingTerms& asking) : asking_(asking) {}

    // Passes on the asking terms and the required score, while everything else starts from the
    // defaults. The scoreBonus must stay behind: with a copied -10, a record starting from a wage
    // of 8,000 would have to rise to 11,000 to score 100, instead of 10,000.
    std::unique_ptr<ContractNegotiation> CreateForSameParties() const override {
        auto record = std::make_unique<TestNegotiation>(asking_);
        record->required = required;
        return record;
    }
    // The percentage scales the wage alone, in whole numbers. The flag is added to those already
    // set, and optionB, the fee and the payment terms keep their values.
    void MakeAskingTerms(std::int32_t percent) override {
        wage = asking_.wage * percent / 100;
        years = asking_.years;
        appearance = asking_.appearance;
        cleanSheet = asking_.cleanSheet;
        signingFee = asking_.signingFee;
        optionC = asking_.optionC;
        optionA = asking_.optionA;
        flags |= kFlagAskedTerms;
    }
    std::int32_t ScorePersonalTerms() const override { return wage / 100 + scoreBonus; }
    // Each mode step asks for 10 more: with the default 100, mode 1 needs a score of 110, which is
    // a wage of 11,000 without a bonus.
    std::int32_t ComputeRequiredSatisfaction(std::int32_t mode) const override {
        return required + 10 * mode;
    }
    // Scores are in different units, a wage divided by 100 beside bonuses in full, so they are
    // meaningful only when the same term is compared between two records.
    std::int32_t TermScore(ContractTerm term) const override {
        switch (term) {
            case ContractTerm::kWage:
                return wage / 100;
            case ContractTerm::kYears:
                return years;
            case ContractTerm::kFirstBonus:
                return appearance;
            case ContractTerm::kSecondBonus:
                return cleanSheet;
            case ContractTerm::kOptionC:
                return optionC ? 1 : 0;
            case ContractTerm::kOptionA:
                return optionA ? 1 : 0;
        }
        return 0;
    }
    bool ConflictsWithTransferList() const override { return conflict; }
    std::uint32_t GetFlags() const override { return flags; }
    void SetFlags(std::uint32_t f) override { flags = f; }
    std::int32_t GetAttempts() const override { return attempts; }
    void SetAttempts(std::int32_t a) override { attempts = a; }
    void SetState(std::int32_t s) override { state = s; }
    void SetDeadline(std::uint32_t m) override { deadline = static_cast<std::int32_t>(m); }
    std::int32_t GetWage() const override { return wage; }
    void SetWage(std::int32_t w) override { wage = w; }
    // The counter lets a test tell how many raises were made, apart from the wage they led to.
    void RaiseWage() override {
        wage += 500;
        ++raises;
    }
    std::int32_t GetContractYears() const override { return years; }
    void SetContractYears(std::int32_t y) override { years = y; }
    std::int32_t GetAppearanceBonus() const override { return appearance; }
    void SetAppearanceBonus(std::int32_t b) override { appearance = b; }
    std::int32_t GetCleanSheetBonus() const override { return cleanSheet; }
    void SetCleanSheetBonus(std::int32_t b) override { cleanSheet = b; }
    std::int32_t GetSigningFee() const override { return signingFee; }
    void SetSigningFee(std::int32_t f) override { signingFee = f; }
    void SetFee(std::int32_t f) override { fee = f; }
    void SetPaymentTerms(std::int32_t upfront, std::int32_t instalments) override {
        upfrontPercent = upfront;
        instalmentMonths = instalments;
    }
    bool GetOptionB() const override { return optionB; }
    void SetOptionB(bool set) override { optionB = set; }

    std::int32_t wage = 9000, years = 2, appearance = 250, cleanSheet = 250, signingFee = 1000;
    bool optionA = true, optionB = false, optionC = true, conflict = false;
    std::uint32_t flags = 0;
    // The -1 values mark fields nobody has written. Tests use them to tell an untouched record
    // from one that was given a real 0, such as the deadline of a closed negotiation.
    std::int32_t attempts = 3, state = 0, deadline = -1, fee = -1, upfrontPercent = -1, instalmentMonths = -1;
    std::int32_t required = 100, scoreBonus = 0, raises = 0;

private:
    AskingTerms asking_;
};

// The player of the world's table with a player contract with his club in
// the world's contract list: wage 8,000, bonuses 300 and 200, fee 50,000,
// one season left on 1 March 2007.
class ContractTermsTest : public ValueTest {
protected:
    void SetUp() override {
        // The clock is moved first because both the player's birth date and the contract's end are
        // computed from it.
        world_.World().Clock().StartNewGame(PackedDate::Make(2007, 3, 1, 12));
        now_ = world_.World().Clock().GetMinutes();
        Make(player_, 25, kMidfielder, 80);
        player_.Person::SetClub(kClub);
        player_.SetContractFlags(1);
        auto contract = std::make_unique<PlayerContract>();
        // Holder and club have to match the player's own reference and his club, since the
        // contract is found in the list by this pair.
        contract->holder = kPlayerRef;
        contract->club = kClub;
        contract->SetWage(8000);
        contract->SetGoalBonus(300);
        contract->SetCleanSheetBonus(200);
        contract->SetFee(50000);
        // Taken before the move, which leaves the local pointer null. The list owns the contract
        // from then on, so contract_ must not be used once the contract has been removed from the
        // list.
        contract_ = contract.get();
        ASSERT_NE(world_.World().Contracts().Add(std::move(contract)), 0);
        SetSeasonsLeft(1);
    }
    // An end date the given whole years (and a day) after 1 March.
    void SetSeasonsLeft(std::int32_t seasons) {
        contract_->end = now_ + static_cast<std::uint32_t>(seasons) * kYear + 1440u;
    }

    std::uint32_t now_ = 0;
    // Creates the player table, which has to exist before a player can be added, and returns a
    // reference into it. The check is an EXPECT because a fatal ASSERT cannot be used in a
    // function that returns a value.
    Player& TablePlayer() {
        EXPECT_EQ(world_.World().Players().Create(), 0);
        return test::AddTestPlayer(world_.World(), kPlayerRef.index, kMidfielder, 80);
    }

    // Bound while the fixture is being constructed, before SetUp runs. This works because world_
    // belongs to the base class and is therefore already built. SetUp calls Make on the same
    // player again after moving the clock.
    Player& player_ = TablePlayer();
    PlayerContract* contract_ = nullptr;
    AskingTerms asking_;
};

TEST_F(ContractTermsTest, CurrentTermsStartFromHisContract) {
    TestNegotiation record(asking_);
    player_.SetBetterThanTeam(1);
    EXPECT_EQ(MakeCurrentTerms(player_, record), 1);
    // Four raises of 500 lead from 8,000 to 10,000, where the score of 100 first meets the
    // required 100.
    EXPECT_EQ(record.wage, 10000);  // the contract's 8,000, raised until he is satisfied
    EXPECT_EQ(record.raises, 4);
    EXPECT_EQ(record.years, 3);  // he asks for 3, more than the season left
    // For each bonus the higher of contract and asking terms counts: 300 against 250 here, and 250
    // against 200 for the clean sheets.
    EXPECT_EQ(record.appearance, 300);
    EXPECT_EQ(record.cleanSheet, 250);
    EXPECT_TRUE(record.optionB);
    EXPECT_EQ(record.flags, ContractNegotiation::kFlagOwnClubTerms);
    EXPECT_EQ(record.signingFee, 0);
    EXPECT_EQ(record.fee, 50000);
    EXPECT_EQ(record.upfrontPercent, 100);
    EXPECT_EQ(record.instalmentMonths, 0);

    // The length is one more than the seasons left, but at least the three years he prefers at 25
    // and at most 8. So one season left gave 3, three give 4, and nine stop at 8.
    const std::pair<std::int32_t, std::int32_t> years[] = {{3, 4}, {5, 6}, {7, 8}, {9, 8}};
    for (auto [seasons, expected] : years) {
        SetSeasonsLeft(seasons);
        MakeCurrentTerms(player_, record);
        EXPECT_EQ(record.years, expected) << seasons;
    }
    // A player listed by his club, or one unsettled over playing time, gets the result 2 where he
    // got 1 before.
    player_.StoreTransferStatus(kStatusListedByClub);
    EXPECT_EQ(MakeCurrentTerms(player_, record), 2);
    player_.StoreTransferStatus(kStatusNormal | kStatusUnsettledPlayingTime);
    EXPECT_EQ(MakeCurrentTerms(player_, record), 2);

    // Terms no wage satisfies stop after a bounded number of raises.
    TestNegotiation greedy(asking_);
    // Against this bonus the wage would have to pass 100 million, some 200,000 raises away, so the
    // limit is what ends the loop.
    greedy.scoreBonus = -1000000;
    MakeCurrentTerms(player_, greedy);
    EXPECT_EQ(greedy.raises, kMaxWageRaises);

    // Without contract flags or without a contract the record is left alone.
    TestNegotiation untouched(asking_);
    // The two conditions are tried one at a time: first no flags while the contract exists, then
    // flags but no contract. The wage of 9,000 and the flags of 0 checked below are the record's
    // starting values.
    player_.SetContractFlags(0);
    EXPECT_EQ(MakeCurrentTerms(player_, untouched), -1);
    player_.SetContractFlags(2);
    world_.World().Contracts().RemoveBetween(kPlayerRef, kClub);
    EXPECT_EQ(MakeCurrentTerms(player_, untouched), -1);
    EXPECT_EQ(untouched.wage, 9000);
    EXPECT_EQ(untouched.flags, 0u);
}

TEST_F(ContractTermsTest, AnswerToHisOwnClub) {
    // His current terms: wage 10,000 (score 100), 3 years, bonuses 300 and
    // 250, both options.
    const struct {
        const char* name;
        std::int32_t wage, scoreBonus, years, appearance, cleanSheet;
        bool optionC, optionA;
        std::int32_t attempts, answer;
    } cases[] = {
        {"satisfied", 10000, 0, 3, 300, 250, true, true, 3, kOwnTermsAccepted},
        {"far too little", 7400, 0, 3, 300, 250, true, true, 3, kOwnTermsRefused},
        {"no attempts left", 8000, 0, 3, 300, 250, true, true, 0, kOwnTermsNoAttemptsLeft},
        {"wage", 8000, 0, 3, 300, 250, true, true, 3, kOwnTermsWantsWage},
        {"years", 10000, -10, 2, 300, 250, true, true, 3, kOwnTermsWantsYears},
        {"first bonus", 10000, -10, 3, 200, 250, true, true, 3, kOwnTermsWantsFirstBonus},
        {"second bonus", 10000, -10, 3, 300, 100, true, true, 3, kOwnTermsWantsSecondBonus},
        {"option C", 10000, -10, 3, 300, 250, false, true, 3, kOwnTermsWantsOptionC},
        {"option A", 10000, -10, 3, 300, 250, true, false, 3, kOwnTermsWantsOptionA},
        {"nothing short", 10000, -10, 3, 300, 250, true, true, 3, kOwnTermsWantsWage},
    };
    for (const auto& c : cases) {
        TestNegotiation offer(asking_);
        offer.flags = ContractNegotiation::kFlagOwnClubTerms;
        offer.wage = c.wage;
        offer.scoreBonus = c.scoreBonus;
        offer.years = c.years;
        offer.appearance = c.appearance;
        offer.cleanSheet = c.cleanSheet;
        offer.optionC = c.optionC;
        offer.optionA = c.optionA;
        offer.attempts = c.attempts;
        // Mode 1 is passed, yet a score of 100 is accepted where the mode would ask for 110: the
        // mode does not count in talks with his own club.
        EXPECT_EQ(EvaluateContractOffer(player_, offer, 1), c.answer) << c.name;
        // Only a counter uses up an attempt. Acceptance, refusal and running out of attempts leave
        // both the count and the offer as they were.
        bool countered = c.answer != kOwnTermsAccepted && c.answer != kOwnTermsRefused &&
                         c.answer != kOwnTermsNoAttemptsLeft;
        EXPECT_EQ(offer.attempts, countered ? c.attempts - 1 : c.attempts) << c.name;
        // A counter rewrites the offer with his current terms.
        EXPECT_EQ(offer.fee, countered ? 50000 : -1) << c.name;
    }
}

TEST_F(ContractTermsTest, AnswerToAnotherClub) {
    // He asks for wage 7,000, 2 years, signing fee 1,000 and bonuses of 250;
    // the offer scores its wage / 100 against a required 100 (+10 per mode).
    const struct {
        const char* name;
        std::int32_t wage, scoreBonus, years, signingFee, appearance, cleanSheet, attempts, mode;
        bool conflict;
        std::int32_t timer, answer;
        bool closed, rewritten;
    } cases[] = {
        {"conflict", 9000, 0, 2, 1000, 250, 250, 3, 0, true, -1, kOfferConflict, false, false},
        {"timer running", 9000, 0, 2, 1000, 250, 250, 3, 0, false, 100, kOfferTimerRunning, false, false},
        {"accepted", 10000, 0, 2, 1000, 250, 250, 3, 0, false, 99, kOfferAccepted, false, false},
        {"mode asks more", 10000, 0, 2, 1000, 250, 250, 3, 1, false, -1, kOfferWantsWage, false, true},
        {"far too little", 7400, 0, 2, 1000, 250, 250, 3, 0, false, -1, kOfferTalksClosed, true, false},
        {"no attempts left", 9000, 0, 2, 1000, 250, 250, 0, 0, false, -1, kOfferNoAttemptsLeft, true, false},
        {"wage", 6000, 30, 1, 0, 0, 0, 3, 0, false, -1, kOfferWantsWage, false, true},
        {"years", 9000, 0, 1, 0, 0, 0, 3, 0, false, -1, kOfferWantsYears, false, true},
        {"signing fee", 9000, 0, 2, 500, 0, 0, 3, 0, false, -1, kOfferWantsSigningFee, false, true},
        {"appearance", 9000, 0, 2, 1000, 100, 0, 3, 0, false, -1, kOfferWantsAppearanceBonus, false, true},
        {"clean sheet", 9000, 0, 2, 1000, 250, 100, 3, 0, false, -1, kOfferWantsCleanSheetBonus, false, true},
        {"nothing short", 9000, 0, 2, 1000, 250, 250, 3, 0, false, -1, kOfferWantsWage, false, true},
    };
    for (const auto& c : cases) {
        services_.timers.clear();
        // A timer of -1 means no entry at all, which is a different case from a stored low value.
        // The clear above keeps an entry from carrying over to the next row.
        if (c.timer >= 0) services_.timers[test::FakePlayerServices::Key(kPlayerRef)] = c.timer;
        TestNegotiation offer(asking_);
        offer.wage = c.wage;
        offer.scoreBonus = c.scoreBonus;
        offer.years = c.years;
        offer.signingFee = c.signingFee;
        offer.appearance = c.appearance;
        offer.cleanSheet = c.cleanSheet;
        offer.attempts = c.attempts;
        offer.conflict = c.conflict;
        EXPECT_EQ(EvaluateContractOffer(player_, offer, c.mode), c.answer) << c.name;
        EXPECT_EQ(offer.state, c.closed ? ContractNegotiation::kStateClosed : 0) << c.name;
        if (c.closed) {
            EXPECT_EQ(offer.deadline, 0) << c.name;
        }
        // A counter replaces the offer with what he asks for.
        EXPECT_EQ(offer.wage, c.rewritten ? asking_.wage : c.wage) << c.name;
        EXPECT_EQ(offer.attempts, c.rewritten ? c.attempts - 1 : c.attempts) << c.name;
    }
}

}  // namespace
}  // namespace varnok
