/*
 * Works out and pays the television money of the current user's club and keeps the one deal it
 * comes from. Update renews a deal that is past its end and reports kActionDue on days when
 * something may be payable; DoPeriodicAction then reads the world's clock again to decide which
 * payment that is. CountryScale cuts amounts to the share of the club's country. The deal sits in
 * the world's contract list while the world also points at it, a pointer set by CreateForNewGame
 * and FindAfterLoad.
 */
#include "economy/tv_contract.h"

#include "base/byte_io.h"
#include "base/club_chairman.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_table.h"
#include "economy/contract_list.h"
#include "economy/finance_ledger.h"
#include "economy/finance_world.h"
#include "economy/money.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "world/country.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

constexpr std::int32_t kSeasonMonth = 7;
constexpr std::int32_t kSeasonDay = 20;
constexpr std::int32_t kAugust = 8;
// The parties the payments come from.
constexpr ObjectRef kSeasonPayer{1, ObjectType::kLeagueDefinition};
constexpr ObjectRef kParachutePayer{2, ObjectType::kLeagueDefinition};
constexpr ObjectRef kMeritPayer{3, ObjectType::kLeagueDefinition};

// Indexed by DivisionSlot, as are the two tables below. A paid month gives a tenth of the base
// less one step for each place below the top: with the full country share, fifth place in division
// 1 gets 3,900,000 / 10 - 4 x 15,000 = 330,000.
constexpr std::array<std::int32_t, TvContract::kDivisions> kMeritBase{3900000, 500000, 150000, 100000};
constexpr std::array<std::int32_t, TvContract::kDivisions> kMeritStep{15000, 1000, 400, 350};
constexpr std::array<std::int32_t, TvContract::kDivisions> kSeasonPayment{6000000, 650000, 300000, 200000};
constexpr std::array<std::int32_t, TvContract::kFurtherValues> kFurther{
    184523, 0,     50000,  25000,  25000, 10000,  25000, 10000, 75000,
    75000,  18750, 150000, 150000, 18750, 750000, 0,     0};
constexpr std::array<std::uint8_t, TvContract::kPercentBytes> kPercents{
    1,  2,  2,  0, 1,  2,   5,   0,  2,   5,   10,  0,   5,   20,  20,  0,
    25, 50, 50, 0, 50, 100, 100, 50, 100, 100, 100, 100, 100, 100, 100, 100};

// True through the whole of 20 July, so callers pair it with IsNewDay to act on it once.
bool IsSeasonDay(const GameClock& clock) {
    const PackedDate date = clock.Date();
    return date.Month() == kSeasonMonth && date.Day() == kSeasonDay;
}

// The tenths of an amount a club of a country that is not a main country
// receives.
constexpr std::int64_t kOtherCountryTenths = 3;

// The tenths of an amount a club of the country receives.
std::int64_t TenthsOf(std::int32_t country) {
    const MainCountryFigures* figures = MainCountryFiguresOf(country);
    return figures ? figures->tvTenths : kOtherCountryTenths;
}

// The country of the club's league definition; empty when it has none.
ObjectRef LeagueCountryOf(const Club& club) {
    const CompetitionDefinition* league = nullptr;
    club.RunningLeague(&league);
    return league ? league->Country() : ObjectRef();
}

// The club's place in its league's current table (1 = top); 0 when it has
// no running league or is not in its table.
std::int32_t LeaguePositionOf(const Club& club) {
    Competition* competition = club.RunningLeague();
    if (!competition) return 0;
    const std::int32_t row = competition->GetCurrentTable().GetClubRowIndex(club.m_ref);
    return row > 0 ? row : 0;
}

}  // namespace

// The product is taken in 64 bits before the division, since nine tenths of an amount above about
// 238 million would overflow 32 bits halfway. The division drops fractions: three tenths of
// 650,000 is 195,000, of 15 it is 4.
std::int32_t CountryScale(ObjectRef country, std::int32_t amount) {
    const Country* found = refs::ToCountry(country);
    if (!found || (found->flags & Country::kFlagLoaded) == 0) return 0;
    const std::int64_t tenths = TenthsOf(country.index);
    if (tenths == 10) return amount;
    return NarrowMoney(static_cast<std::int64_t>(amount) * tenths / 10);
}

// Numbers outside 1 to 3, with 0 and negatives among them, share the last slot, so the result is a
// valid index into the four-entry arrays: 2 gives 1, 5 gives 3.
std::size_t TvContract::DivisionSlot(std::int32_t division) {
    return division >= 1 && division <= 3 ? static_cast<std::size_t>(division - 1) : kDivisions - 1;
}

// A reset deal is inactive, so Update leaves it alone until active is set. The constructor runs
// this too.
void TvContract::Reset() {
    Contract::Reset();
    active = 0;
    meritBase = kMeritBase;
    meritStep = kMeritStep;
    seasonPayment = kSeasonPayment;
    further = kFurther;
    percents = kPercents;
}

std::int32_t TvContract::Update(const GameClock& clock) {
    if (active == 0) return kRunning;
    // Expiry is looked at before payments, and the step that renews reports nothing due. The
    // comparison is strict: the deal still runs at the very minute it ends.
    if (end < clock.GetMinutes()) {
        RenewDeal(clock);
        return kRunning;
    }
    if (clock.IsNewDay() && (IsSeasonDay(clock) || clock.IsNewMonth())) return kActionDue;
    return kRunning;
}

void TvContract::RenewDeal(const GameClock& clock) {
    const std::uint32_t now = clock.GetMinutes();
    start = now;
    // Drawn before the percentage. Both come from the global random sequence, so swapping them or
    // adding a draw changes the numbers that follow.
    const std::uint32_t years = NextGlobalRandom() % 3 + 2;
    const PackedDate today = clock.Date();
    end = PackedDate::Make(static_cast<std::uint32_t>(today.Year()) + years,
                           static_cast<std::uint32_t>(today.Month()), static_cast<std::uint32_t>(today.Day()))
              .ToMinutes();
    // One percentage from 105 to 110 serves all four divisions. It works on the amounts as they
    // stand, so raises compound: 6,000,000 at 107 becomes 6,420,000, and the next renewal starts
    // from there. meritStep is not raised, so a lost place costs the same against a larger base.
    const std::int64_t percent = static_cast<std::int64_t>(NextGlobalRandom() % 6) + 105;
    for (std::size_t i = 0; i < kDivisions; ++i) {
        meritBase[i] = NarrowMoney(static_cast<std::int64_t>(meritBase[i]) * percent / 100);
        seasonPayment[i] = NarrowMoney(static_cast<std::int64_t>(seasonPayment[i]) * percent / 100);
    }
    // The new term and amounts are already in place here; the switch holds back only the message.
    // The amount told is the division's payment before any country share.
    if (GetContractSwitches().accountReports != 0) return;
    FinanceWorld& users = GetFinanceWorld();
    const ObjectRef userClub = users.CurrentUserClub();
    ClubFinanceFacts facts;
    users.GetClubFinanceFacts(userClub, &facts);
    PostWorldMessage(ChairmanOf(userClub), kRenewalMessage,
                     {seasonPayment[DivisionSlot(facts.division)], static_cast<std::int32_t>(years)});
}

std::int32_t TvContract::DoPeriodicAction(std::int32_t) {
    const GameWorld* world = CurrentWorld();
    FinanceWorld& users = GetFinanceWorld();
    const ObjectRef clubRef = users.CurrentUserClub();
    const Club* club = refs::ToClub(clubRef);
    if (!world || !club) return 1;
    const GameClock& clock = world->Clock();
    ClubFinanceFacts facts;
    users.GetClubFinanceFacts(clubRef, &facts);
    const std::size_t slot = DivisionSlot(facts.division);
    const ObjectRef country = LeagueCountryOf(*club);

    if (clock.IsNewDay() && IsSeasonDay(clock)) {
        // Divisions 1 and 2 get the country's share, the lower slots the full sum: at eight
        // tenths, division 2 receives 520,000 of 650,000 while division 3 receives its 300,000
        // whole.
        if (IsMainCountry(country.index)) {
            const std::int32_t amount =
                slot < 2 ? CountryScale(country, seasonPayment[slot]) : seasonPayment[slot];
            PostClubTransaction(clubRef, kSeasonPayer, amount, kSeasonCategory);
        }
        // Stands outside the main-country test and takes no country share: half the top division's
        // payment, 3,000,000 at the default amounts, whatever division the club is in now.
        const FinanceLedger* ledger = users.CurrentUserLedger();
        if (ledger && (ledger->flags & FinanceLedger::kRelegationMask) != 0) {
            PostClubTransaction(clubRef, kParachutePayer, seasonPayment[0] / 2, kSeasonCategory);
        }
    }
    const std::int32_t month = clock.Date().Month();
    // Leaving out July and August makes ten paying months, which matches the tenth of the base
    // paid in each.
    if (clock.IsNewMonth() && month != kSeasonMonth && month != kAugust) {
        // A club with no place in its league's table has no position to be
        // paid for: position 0 would earn one step more than the champions.
        const std::int64_t position = LeaguePositionOf(*club);
        if (position < 1) return 1;
        // Base and step are scaled separately. At three tenths, fifth place in division 1 gets
        // 117,000 - 4 x 4,500 = 99,000.
        const std::int64_t merit =
            static_cast<std::int64_t>(CountryScale(country, meritBase[slot] / 10)) -
            static_cast<std::int64_t>(CountryScale(country, meritStep[slot])) * (position - 1);
        if (merit != 0) PostClubTransaction(clubRef, kMeritPayer, NarrowMoney(merit), kMeritCategory);
    }
    return 1;
}

// The term and the payment amounts are not part of the sum, so two deals that differ only in those
// give the same value.
std::uint32_t TvContract::Checksum() const {
    std::uint32_t sum = static_cast<std::uint32_t>(further[kFurtherValues - 1]);
    for (const std::uint8_t p : percents) sum += p;
    return sum;
}

// After the base part come 152 bytes: 4 for active, 32 for base and step in pairs by division,
// then 16, 68 and 32. LoadRecord has to read the same order and widths, and kRecordSize has to
// follow any change.
void TvContract::SaveRecord(ByteWriter& out) const {
    Contract::SaveRecord(out);
    out.u32(active);
    for (std::size_t i = 0; i < kDivisions; ++i) {
        out.i32(meritBase[i]);
        out.i32(meritStep[i]);
    }
    for (const std::int32_t v : seasonPayment) out.i32(v);
    for (const std::int32_t v : further) out.i32(v);
    for (const std::uint8_t p : percents) out.u8(p);
}

bool TvContract::LoadRecord(ByteReader& in) {
    // Reading goes into a temporary that replaces this deal only once the whole record has been
    // read, so a short record leaves the deal as it was.
    TvContract read;
    // The qualified call reads the base part alone; a plain read.LoadRecord would come back into
    // this method without end.
    if (!read.Contract::LoadRecord(in)) return false;
    read.active = static_cast<std::uint8_t>(in.u32());
    for (std::size_t i = 0; i < kDivisions; ++i) {
        read.meritBase[i] = in.i32();
        read.meritStep[i] = in.i32();
    }
    for (std::int32_t& v : read.seasonPayment) v = in.i32();
    for (std::int32_t& v : read.further) v = in.i32();
    for (std::uint8_t& p : read.percents) p = in.u8();
    if (!in.ok()) return false;
    *this = read;
    return true;
}

std::int32_t TvContract::CreateForNewGame() {
    GameWorld* world = CurrentWorld();
    if (!world) return 1;
    if (world->TvDeal()) return 1;
    auto made = std::make_unique<TvContract>();
    // Taken before the move empties made: the list owns the deal from then on, and the world's
    // pointer is good only while the list holds it.
    TvContract* deal = made.get();
    world->Contracts().Add(std::move(made));
    world->SetTvDeal(deal);
    return 1;
}

std::int32_t TvContract::FindAfterLoad() {
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    for (ContractList::Node* node = world->Contracts().First(); node; node = node->next) {
        if (auto* deal = dynamic_cast<TvContract*>(node->item)) {
            world->SetTvDeal(deal);
            return 1;
        }
    }
    // Clears a pointer that could still name a deal from before the load.
    world->SetTvDeal(nullptr);
    return 0;
}

std::unique_ptr<Contract> MakeTvContractKind() {
    return std::make_unique<TvContract>();
}

}  // namespace varnok
