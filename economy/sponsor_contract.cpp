/*
 * Gives a club its sponsor: draws the terms from its division and strength, pays the total in
 * yearly instalments and renews the deal on expiry. CreateForClub adds the contract to the world's
 * list; Update then compares the clock with end and interval, and either asks for
 * DoPeriodicAction, which posts the payment, or calls NewTerms for a club with a user ledger.
 * Terms come from the global generator, so changing the order or number of draws changes later
 * random results.
 */
#include "economy/sponsor_contract.h"

#include <array>

#include "base/byte_io.h"
#include "base/club_chairman.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "economy/contract_list.h"
#include "economy/finance_ledger.h"
#include "economy/finance_world.h"
#include "economy/money.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

PackedDate DateOf(std::uint32_t minutes) {
    PackedDate date;
    date.SetFromMinutes(minutes);
    return date;
}

std::uint32_t MinutesOf(std::int32_t year, std::int32_t month, std::int32_t day) {
    return PackedDate::Make(static_cast<std::uint32_t>(year), static_cast<std::uint32_t>(month),
                            static_cast<std::uint32_t>(day))
        .ToMinutes();
}

const CompetitionDefinition* LeagueOf(const Club* club) {
    const GameWorld* world = CurrentWorld();
    if (!club || !world || club->m_league.IsNull()) return nullptr;
    return world->Definitions().Find(club->m_league);
}

// The division of the club's league (its level when it has none).
std::int32_t DivisionOf(const Club* club) {
    if (const CompetitionDefinition* league = LeagueOf(club)) return league->LeagueLevel();
    return club ? static_cast<std::int32_t>(club->LevelValue()) : 0;
}

}  // namespace

void SponsorContract::Reset() {
    Contract::Reset();
    sponsorNumber = 0;
    total = 0;
    years = 0;
    firstPaymentDue = 1;
}

std::int32_t SponsorYearlyAmount(ObjectRef clubRef) {
    const Club* club = refs::ToClub(clubRef);
    // Up to three either way of the strength; a missing club counts as 0 and so lands on the
    // lowest amounts.
    const std::int32_t s =
        (club ? club->TeamStrength() : 0) + static_cast<std::int32_t>(NextGlobalRandom() % 7) - 3;
    struct Row {
        std::int32_t above;
        std::int32_t base;
        std::uint32_t spread;
        std::int32_t step;
    };
    static constexpr std::array<Row, 14> kRows{{{96, 5000000, 51, 100000},
                                                {91, 4000000, 61, 100000},
                                                {86, 3000000, 51, 100000},
                                                {81, 2000000, 41, 100000},
                                                {76, 1000000, 21, 100000},
                                                {71, 1000000, 11, 100000},
                                                {66, 500000, 11, 100000},
                                                {61, 500000, 6, 100000},
                                                {56, 200000, 9, 100000},
                                                {51, 200000, 4, 100000},
                                                {46, 100000, 5, 100000},
                                                {41, 100000, 4, 100000},
                                                {36, 100000, 3, 100000},
                                                {31, 100000, 2, 100000}}};
    for (const Row& row : kRows) {
        // Rows run from the highest threshold down, so the first match is the right band: 80
        // passes 76 and gives 1,000,000 to 3,000,000 in steps of 100,000.
        if (s > row.above)
            return row.base + static_cast<std::int32_t>(NextGlobalRandom() % row.spread) * row.step;
    }
    // 31 and below: 50,000 to 100,000 in steps of 10,000.
    return 50000 + static_cast<std::int32_t>(NextGlobalRandom() % 6) * 10000;
}

void SponsorContract::MakeTerms() {
    // The club field can hold a finance-record reference, as CreateForClub sets it, so only its
    // index is used to name the club.
    const Club* owner = refs::ToClub(ObjectRef(club.index, ObjectType::kClub));
    const std::int32_t division = DivisionOf(owner);
    const std::uint32_t r = NextGlobalRandom();
    // Number ranges by division: 20..53 in 1, 8..43 in 2 and 1..19 elsewhere; they overlap.
    if (division == 1)
        sponsorNumber = static_cast<std::int32_t>(r % 34 + 20);
    else if (division == 2)
        sponsorNumber = static_cast<std::int32_t>(r % 36 + 8);
    else
        sponsorNumber = static_cast<std::int32_t>(r % 19 + 1);
    years = static_cast<std::uint8_t>(NextGlobalRandom() % 3 + 2);
    const std::int64_t yearly = SponsorYearlyAmount(ObjectRef(club.index, ObjectType::kClub));
    // total covers the whole deal, not one year; the product is taken in 64 bits before narrowing.
    total = NarrowMoney(yearly * years);
}

std::uint32_t SponsorEndDate(ObjectRef holder, std::int32_t years, std::uint32_t now) {
    if (!holder.IsClub()) return 0;
    const CompetitionDefinition* league = LeagueOf(refs::ToClub(holder));
    std::uint32_t base = league ? static_cast<std::uint32_t>(league->SeasonStart()) : 0;
    if (base == 0) base = now;
    const PackedDate date = DateOf(base);
    std::int32_t year = date.Year() + years;
    // base can lie ahead of now, and then the year still running counts as the first. With a base
    // in August 2001 and three years, signing in July 2001 ends on 30 August 2003, signing in
    // September 2001 on 30 August 2004.
    if (now < base) --year;
    return MinutesOf(year, date.Month(), 30) + (base % kMinutesPerDay);
}

void SponsorContract::CreateForClub(ObjectRef clubRef) {
    GameWorld* world = CurrentWorld();
    if (!world) return;
    auto contract = std::make_unique<SponsorContract>();
    const std::uint32_t now = world->Clock().GetMinutes();
    contract->source = ObjectRef(clubRef.index, ObjectType::kFinanceRecord);
    contract->holder = clubRef;
    contract->club = ObjectRef(clubRef.index, ObjectType::kFinanceRecord);
    contract->start = now;
    // In July and August the contract lasts only one to four days: years stays 0, so nothing is
    // paid, and Update makes the real terms at the end if a user runs the club.
    contract->end = now + (NextGlobalRandom() % 4 + 1) * kMinutesPerDay;
    contract->interval = contract->end;
    const PackedDate today = world->Clock().Date();
    const std::int32_t month = today.Month();
    // In the other months a deal already under way is set up until early July. With the flag
    // cleared and interval equal to end, it pays nothing before it expires.
    if (month <= 6 || month >= 9) {
        const std::uint32_t renewal =
            month <= 6 ? MinutesOf(today.Year(), 7, 5) : MinutesOf(today.Year() + 1, 7, 3);
        contract->end = renewal;
        contract->interval = renewal;
        contract->MakeTerms();
        contract->firstPaymentDue = 0;
    }
    world->Contracts().Add(std::move(contract));
}

void SponsorContract::NewTerms(std::uint32_t now) {
    // MakeTerms must come first, since the end date is counted from the years it draws.
    MakeTerms();
    start = now;
    end = SponsorEndDate(holder, years, now);
    interval = start + kMinutesPerYear;
    firstPaymentDue = 1;
    PostWorldMessage(ChairmanOf(holder), kNewDealMessage,
                     {ObjectRef(holder.index, ObjectType::kFinanceRecord)});
}

std::int32_t SponsorContract::Update(const GameClock& clock) {
    const std::uint32_t now = clock.GetMinutes();
    if (now < end) {
        if (firstPaymentDue != 0) return kActionDue;
        return interval >= now ? kRunning : kActionDue;
    }
    // A user who manages the club renews it; nobody else does.
    if (GetFinanceWorld().FindUserLedger(holder)) NewTerms(now);
    // Without a user the expired contract isn't reported as ended and is tested again at the next
    // update, so a user who arrives later still gets a new deal.
    return kRunning;
}

std::int32_t SponsorContract::DoPeriodicAction(std::int32_t) {
    const GameWorld* world = CurrentWorld();
    const std::uint32_t now = world ? world->Clock().GetMinutes() : 0;
    // Zero years means no terms yet; leaving here also avoids dividing by zero.
    if (years == 0) return 1;
    const std::int32_t instalment = total / years;
    if (firstPaymentDue != 0) {
        PostClubTransaction(holder, ObjectRef(holder.index, ObjectType::kFinanceRecord), instalment,
                            kFirstPaymentCategory);
        // interval stays as it is, since NewTerms already set it a year after the start. 6,000,000
        // over three years pays 2,000,000 now and 2,000,000 at each yearly date before the end.
        firstPaymentDue = 0;
        return 1;
    }
    if (interval < now) {
        PostClubTransaction(holder, ObjectRef(holder.index, ObjectType::kFinanceRecord), instalment,
                            kYearlyPaymentCategory);
        interval += kMinutesPerYear;
    }
    return 1;
}

std::uint32_t SponsorContract::Checksum() const {
    std::uint32_t sum = BaseChecksum();
    for (std::uint32_t word : {static_cast<std::uint32_t>(sponsorNumber), static_cast<std::uint32_t>(total),
                               static_cast<std::uint32_t>(years)}) {
        // Sums the four bytes of each word, so 0x00010203 adds 6.
        sum += (word & 0xFF) + ((word >> 8) & 0xFF) + ((word >> 16) & 0xFF) + (word >> 24);
    }
    return sum + firstPaymentDue;
}

void SponsorContract::SaveRecord(ByteWriter& out) const {
    Contract::SaveRecord(out);
    out.i32(sponsorNumber);
    out.i32(total);
    // years and the flag are single bytes widened to 32-bit words in the record; loading narrows
    // them back.
    out.u32(years);
    out.u32(firstPaymentDue);
}

bool SponsorContract::LoadRecord(ByteReader& in) {
    if (!Contract::LoadRecord(in)) return false;
    const std::int32_t number = in.i32();
    const std::int32_t amount = in.i32();
    const std::uint32_t y = in.u32();
    const std::uint32_t due = in.u32();
    if (!in.ok()) return false;
    sponsorNumber = number;
    total = amount;
    years = static_cast<std::uint8_t>(y);
    firstPaymentDue = static_cast<std::uint8_t>(due);
    return true;
}

std::unique_ptr<Contract> MakeSponsorContractKind() {
    return std::make_unique<SponsorContract>();
}

}  // namespace varnok
