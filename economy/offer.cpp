/*
 * Runs a club's shop, training centre and medical centre: it prices level upgrades, posts the
 * facilities' income and fees, and saves their state. GetDueState tells whether DoWeekly has work,
 * and nothing periodic is posted unless the level is 1 to 3. An upgrade goes from MakeRandom,
 * which fills the terms, to Accept, which turns them into a contract that FindContract looks up by
 * club and facility reference. The medical centre adds a chain of dates, from topLevelDate to
 * eventDate, that leads to treatment requests. World, clock and global random numbers are shared
 * state, so the time and order of calls matter.
 */
#include "economy/offer.h"

#include <array>

#include "base/byte_io.h"
#include "base/club_chairman.h"
#include "base/dyn_array.h"
#include "base/random.h"
#include "base/time_units.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "economy/contract_list.h"
#include "economy/finance_ledger.h"
#include "economy/finance_world.h"
#include "economy/money.h"
#include "economy/shop_contract.h"
#include "inbox/message_ids.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/person.h"
#include "people/player.h"
#include "world/country.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

constexpr std::int32_t kStrongClub = 75;

constexpr std::int32_t kRunningFeeCategory = 34;
constexpr std::int32_t kShopIncomeCategory = 33;
constexpr std::int32_t kMedicalFeeCategory = 38;
constexpr std::int32_t kTreatmentFeeCategory = 37;

// Levels 1..3; index 0 is no level (nothing is paid).
constexpr std::array<std::int32_t, 4> kShopFee{0, 1250, 2500, 5000};
constexpr std::array<std::int32_t, 4> kTrainingFee{0, 2500, 500, 10000};
// Posted on a new-month step by FacMedOffer::GetDueState, whereas the shop and training tables are
// read in DoWeekly.
constexpr std::array<std::int32_t, 4> kMedicalFee{0, 8000, 25000, 48000};

// Cost is base plus 0 to spread - 1 thousands; duration is weekBase plus 0 to weekSpread - 1
// weeks. The first row of kQuotes gives 200000 to 250000 and 6 to 10 weeks. Both spreads are
// divisors in Quote, so neither may be 0.
struct QuoteRow {
    std::int32_t base;
    std::uint32_t spread;
    std::uint32_t weekSpread;
    std::uint32_t weekBase;
};
constexpr std::array<QuoteRow, 3> kQuotes{{{200000, 51, 5, 6}, {400000, 101, 6, 10}, {600000, 101, 6, 14}}};
constexpr std::array<QuoteRow, 3> kMedicalQuotes{
    {{150000, 51, 5, 4}, {300000, 101, 5, 6}, {500000, 101, 5, 8}}};

// The ability band of the club's first member of the type; 0 without one.
std::int32_t MemberBand(const Club* club, std::uint8_t type, ObjectRef* who = nullptr) {
    // This exit leaves *who untouched, so callers pass in a null reference. They test that
    // reference, not the band, to learn whether the member exists, because 0 also comes back when
    // the reference doesn't resolve to a person.
    if (!club || !club->GetRoster()) return 0;
    const ObjectRef member = club->GetRoster()->FirstOfType(type);
    if (who) *who = member;
    const Person* person = refs::ToPerson(member);
    return person ? person->GetAbilityBand() : 0;
}

// With the row {400000, 101, 6, 10}, x1 = 120 and x2 = 13, the cost is 400000 + 19 * 1000 = 419000
// and the work takes 1 + 10 = 11 weeks. Completion is counted in game minutes from now.
std::uint32_t Quote(const QuoteRow& row, std::uint32_t x1, std::uint32_t x2, UpgradeTerms& terms) {
    terms.cost = row.base + static_cast<std::int32_t>(x1 % row.spread) * 1000;
    terms.weeks = static_cast<std::uint8_t>(x2 % row.weekSpread + row.weekBase);
    terms.completion = CurrentGameMinutes() + terms.weeks * kMinutesPerWeek;
    return terms.completion;
}

void WriteOfferHead(ByteWriter& out, const Offer& offer) {
    out.u32(offer.ownRef.index | (static_cast<std::uint32_t>(offer.ownRef.type) << 16));
    out.u32(offer.eventDate);
    // Club index in bits 0-15, the in-progress bit in bit 16, the level in bits 17-19. Club 12 at
    // level 2 with work running gives 12 + 65536 + 262144 = 327692. LoadRecord unpacks the same
    // layout, so the two must change together.
    out.u32(offer.club.index | ((offer.flags & Offer::kUpgradeInProgress) << 16) |
            ((static_cast<std::uint32_t>(offer.level) & 7u) << 17));
}

}  // namespace

void Offer::Reset() {
    ownRef = ObjectRef();
    club = ObjectRef();
    eventDate = 0;
    level = 0;
    // Other flag bits survive a reset, just as LoadRecord replaces this one bit alone.
    flags &= ~kUpgradeInProgress;
}

void Offer::Setup(ObjectRef clubRef, std::uint8_t type) {
    // The call is virtual, so a medical centre also drops its dates and request here. It must come
    // first, since it clears the references and level set below. A club that can't be resolved
    // leaves the level at 0, which posts no fees.
    Reset();
    ownRef = ObjectRef(clubRef.index, type);
    club = clubRef;
    if (const Club* found = clubRef.IsClub() ? refs::ToClub(clubRef) : nullptr) {
        level = found->TeamStrength() < kStrongClub ? 1 : 2;
    }
}

std::int32_t Offer::GetDueState(const GameClock& clock) {
    return clock.IsNewWeek() ? 2 : 1;
}

std::int32_t GetOfferTypeName(std::int32_t level) {
    switch (level) {
        case 1:
            return 567;
        case 2:
            return 695;
        case 3:
            return 566;
        default:
            return 306;
    }
}

std::int32_t Offer::GetCaption() const {
    return GetOfferTypeName(level);
}

void Offer::QuoteDraws(std::uint32_t& x1, std::uint32_t& x2) const {
    const GameWorld* world = CurrentWorld();
    // The seed depends on the club and the world, not on the facility or target level. Asking
    // again therefore repeats the cost and weeks, and only the completion date moves with the
    // clock.
    const std::uint32_t seed =
        ((static_cast<std::uint32_t>(club.type) << 24) + club.index + (world ? world->WorldSeed() : 0)) &
        kMinStdModulus;
    // A multiplicative generator started at 0 would stay at 0, so that seed is replaced by 1.
    MinStdRandom generator(seed == 0 ? 1 : seed);
    x1 = generator.Next();
    x2 = generator.Next();
}

std::uint32_t Offer::QuoteToLevel(std::int32_t targetLevel, UpgradeTerms& terms, bool medical) const {
    // Clearing first means a rejected target still reports both levels, but with cost, weeks and
    // completion at 0.
    terms = UpgradeTerms{};
    terms.levelThen = level;
    terms.targetLevel = targetLevel;
    if (targetLevel < 1 || targetLevel > kTopLevel) return 0;
    std::uint32_t x1 = 0;
    std::uint32_t x2 = 0;
    QuoteDraws(x1, x2);
    const auto& table = medical ? kMedicalQuotes : kQuotes;
    return Quote(table[static_cast<std::size_t>(targetLevel - 1)], x1, x2, terms);
}

std::uint32_t Offer::MakeRandom(std::int32_t targetLevel, UpgradeTerms& terms) const {
    return QuoteToLevel(targetLevel, terms, false);
}

std::int32_t Offer::Accept(const UpgradeTerms& terms) {
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    auto contract = std::make_unique<ShopContract>();
    // The club and ownRef given here are the pair FindContract searches with. The list takes
    // ownership of the contract.
    contract->Init(club, ownRef, terms, ObjectRef(), CurrentGameMinutes());
    flags |= kUpgradeInProgress;
    return world->Contracts().Add(std::move(contract));
}

Contract* Offer::FindContract() const {
    const GameWorld* world = CurrentWorld();
    return world ? world->Contracts().FindActiveByClubAndHolder(club, ownRef) : nullptr;
}

std::int32_t Offer::SaveRecord(ByteWriter& out, std::size_t size) const {
    if (size < static_cast<std::size_t>(kRecordSize)) return -1;
    WriteOfferHead(out, *this);
    return kRecordSize;
}

bool Offer::LoadRecord(ByteReader& in) {
    const std::uint32_t own = in.u32();
    const std::uint32_t date = in.u32();
    const std::uint32_t word = in.u32();
    // All three words are read before any field is assigned, so a short record leaves the object
    // as it was.
    if (!in.ok()) return false;
    ownRef = ObjectRef(static_cast<std::uint16_t>(own), static_cast<std::uint8_t>(own >> 16));
    eventDate = date;
    const std::uint16_t clubIndex = static_cast<std::uint16_t>(word);
    // The record holds no club type: index 0 stands for no club, and any other index becomes a
    // club reference.
    club = clubIndex != 0 ? ObjectRef(clubIndex, ObjectType::kClub) : ObjectRef();
    flags = (flags & ~kUpgradeInProgress) | ((word >> 16) & 1u);
    level = static_cast<std::int32_t>((word >> 17) & 7u);
    return true;
}

std::uint32_t Offer::Checksum() const {
    // Types are shifted into the top byte to keep them apart from the 16-bit indexes. The sum is
    // unsigned and may wrap.
    return static_cast<std::uint32_t>(level) + (static_cast<std::uint32_t>(ownRef.type) << 24) +
           ownRef.index + (static_cast<std::uint32_t>(club.type) << 24) + club.index +
           (flags & kUpgradeInProgress) + eventDate;
}

// ---- the club shop ----

std::int32_t ShopIncome(ObjectRef clubRef, std::int64_t a) {
    // Without a user ledger the income is 0, and DoWeekly then posts the running fee alone.
    FinanceLedger* ledger = GetFinanceWorld().FindUserLedger(clubRef);
    if (!ledger) return 0;
    const Club* found = refs::ToClub(clubRef);
    std::int64_t d = a;
    if (!ledger->starSigning.IsNull()) {
        const ObjectRef star = ledger->starSigning;
        if (found && found->GetBestPlayer() == star) {
            const Player* player = refs::ToPlayer(star);
            const bool native = player && found && player->GetCountryRef() == found->m_country;
            PostWorldMessage(ChairmanOf(clubRef), native ? msgid::kShirtSales : msgid::kPlayerWatchedByClubs,
                             {star});
            d = a * 120 / 100;
        } else {
            d = a * 105 / 100;
        }
        // The signing is used up by one call, so the 20 or 5 percent rise applies once. Calling
        // this function just to preview the income would consume it.
        ledger->starSigning = ObjectRef();
    }
    static constexpr std::array<std::int64_t, 7> kShare{0, 40, 42, 44, 46, 48, 50};
    ObjectRef manager;
    const std::int32_t band = MemberBand(found, ObjectType::kCommercialManager, &manager);
    std::int64_t share = 30;
    // Without a manager the share stays at 30 percent. With one it follows the band, from 40 at
    // band 1 to 50 at band 6, and a band outside 1-6 gives 0.
    if (!manager.IsNull()) share = band >= 1 && band <= 6 ? kShare[static_cast<std::size_t>(band)] : 0;
    // The arithmetic stays in 64 bits until the share is taken. A base of 33000 with no star
    // signing gives 9900 without a manager and 15180 with one of band 4.
    return NarrowMoney(d * share / 100);
}

std::int32_t FacClubOffer::DoWeekly(std::int32_t) {
    const std::int32_t lvl = ValidLevel();
    if (lvl == 0) return 1;
    const Club* found = refs::ToClub(club);
    const std::int32_t b = found ? found->LeaguePositionPercent() : 100;
    const std::int64_t f = found ? found->ScaledFanBase() : 0;
    // Percent of the fan base and the level's multiplier by league position share.
    struct Band {
        std::int32_t upTo;
        std::int64_t percent;
        std::array<std::int64_t, 3> multiplier;
    };
    // Rows must stay in rising order of upTo, because the loop takes the first that fits. At
    // position 20 with a fan base of 50000 and level 2, the second row applies: 11 percent is
    // 5500, times 6 is 33000.
    static constexpr std::array<Band, 6> kBands{{{15, 12, {5, 7, 10}},
                                                 {34, 11, {4, 6, 9}},
                                                 {50, 10, {3, 5, 8}},
                                                 {67, 9, {2, 4, 7}},
                                                 {88, 8, {1, 3, 6}},
                                                 {100, 7, {1, 2, 5}}}};
    std::int64_t product = 0;
    for (const Band& band : kBands) {
        if (b <= band.upTo) {
            product = f * band.percent / 100 * band.multiplier[static_cast<std::size_t>(lvl - 1)];
            break;
        }
    }
    const std::int32_t income = ShopIncome(club, product);
    if (income != 0) PostClubTransaction(club, ownRef, income, kShopIncomeCategory);
    PostClubTransaction(ownRef, club, kShopFee[static_cast<std::size_t>(lvl)], kRunningFeeCategory);
    return 1;
}

// The shop numbers its levels differently from GetOfferTypeName: 566 is its level 2, but level 3
// there.
std::int32_t FacClubOffer::GetCaption() const {
    switch (level) {
        case 1:
            return 567;
        case 2:
            return 566;
        case 3:
            return 568;
        default:
            return 306;
    }
}

// ---- the training centre ----

std::int32_t FacTranOffer::DoWeekly(std::int32_t) {
    const std::int32_t lvl = ValidLevel();
    if (lvl != 0)
        PostClubTransaction(ownRef, club, kTrainingFee[static_cast<std::size_t>(lvl)], kRunningFeeCategory);
    return 1;
}

// ---- the medical centre ----

void FacMedOffer::Reset() {
    Offer::Reset();
    topLevelDate = 0;
    ClearRequest();
}

void FacMedOffer::ClearRequest() {
    requestingClub = ObjectRef();
    fee = 0;
    players = 0;
    further = 0;
}

// This is more than a query: it moves the dates on and posts the monthly fee, so an extra call on
// the same new-month step would post the fee again.
std::int32_t FacMedOffer::GetDueState(const GameClock& clock) {
    const std::uint32_t now = clock.GetMinutes();
    // The top-level date is the upgrade's completion, ahead of now until the
    // work ends: only a date more than a year past counts (an unsigned
    // difference from a later date would wrap and count at once).
    if (topLevelDate != 0 && now > topLevelDate && now - topLevelDate > kMinutesPerYear) {
        // The top-level date is spent here and eventDate takes over, so the first request falls
        // due 90 days after this step.
        eventDate = now + kRequestInterval;
        topLevelDate = 0;
        return 1;
    }
    // DoWeekly repeats this test on eventDate, so keep the two in agreement. A date of 0 means no
    // request is scheduled.
    if (eventDate != 0 && eventDate < now) return 2;
    if (clock.IsNewMonth()) {
        const std::int32_t lvl = ValidLevel();
        if (lvl != 0)
            PostClubTransaction(club, ownRef, kMedicalFee[static_cast<std::size_t>(lvl)],
                                kMedicalFeeCategory);
    }
    return 1;
}

void FacMedOffer::MakeRequest() {
    ClearRequest();
    const std::uint8_t count = static_cast<std::uint8_t>(NextGlobalRandom() % 5);
    // One player's fee is 15000 to 20000. With 3 players and a draw of 2 it is 17000 * 3 = 51000,
    // while a count of 0 keeps the single fee.
    std::int32_t amount = 15000 + static_cast<std::int32_t>(NextGlobalRandom() % 6) * 1000;
    if (count != 0) amount *= count;
    const Club* own = refs::ToClub(club);
    GameWorld* world = CurrentWorld();
    if (!own || !world) return;
    const ObjectRef country = own->m_country;
    bool main = false;
    for (std::uint16_t number : kMainCountries) main = main || country.index == number;
    if (!main) return;
    RefList definitions;
    if (!definitions.Resize(64)) return;
    const std::int32_t n = world->Definitions().ListCountryDefinitions(definitions, country, 1);
    // One of the competitions after the first; with fewer than two there is
    // no other competition to ask from.
    if (n < 2) return;
    // Skips entry 0: with n = 4 the draw gives 0 to 2 and the pick is 1 to 3. The check above also
    // keeps the divisor from being 0.
    const std::int32_t pick =
        static_cast<std::int32_t>(NextGlobalRandom() % static_cast<std::uint32_t>(n - 1)) + 1;
    const ObjectRef* definition = definitions.At(pick);
    if (!definition) return;
    RefList clubs;
    if (!clubs.Resize(500)) return;
    const std::int32_t m = world->Competitions().ListClubsOfDefinition(*definition, &clubs);
    if (m < 1) return;
    const ObjectRef* chosen =
        clubs.At(static_cast<std::int32_t>(NextGlobalRandom() % static_cast<std::uint32_t>(m)));
    if (!chosen) return;
    // The request is stored only once a club is found, so every early return leaves it cleared.
    requestingClub = *chosen;
    fee = amount;
    players = count;
}

std::int32_t FacMedOffer::DoWeekly(std::int32_t) {
    const std::uint32_t now = CurrentGameMinutes();
    if (eventDate == 0 || eventDate >= now) return 1;
    // About half the attempts stop here with eventDate unchanged, so the centre stays due and
    // tries again on a later step.
    if (NextGlobalRandom() % 2 == 0) return 1;
    FinanceWorld& users = GetFinanceWorld();
    if (users.CurrentUserRef().IsNull() || !users.UserClubFlag()) return 1;
    MakeRequest();
    PostWorldMessage(ChairmanOf(users.CurrentUserClub()),
                     players < 2 ? msgid::kMedicalCentreRequest : msgid::kMedicalCentreRequestMany,
                     {requestingClub, fee, static_cast<std::int32_t>(players)});
    // Counted from the old due date rather than from now, so a late request doesn't push back the
    // ones after it.
    eventDate += kRequestInterval;
    return 1;
}

std::uint32_t FacMedOffer::MakeRandom(std::int32_t targetLevel, UpgradeTerms& terms) const {
    return QuoteToLevel(targetLevel, terms, true);
}

std::int32_t FacMedOffer::Accept(const UpgradeTerms& terms) {
    // Must run first: it adds the contract that FindContract looks for below.
    const std::int32_t added = Offer::Accept(terms);
    const Club* found = refs::ToClub(club);
    ObjectRef physio;
    const std::int32_t band = MemberBand(found, ObjectType::kPhysio, &physio);
    const Contract* contract = FindContract();
    // Only an upgrade to level 3 with a physio of band 5 or 6 at the time of acceptance starts the
    // request chain. The contract's end becomes the date GetDueState waits a year beyond.
    if (!physio.IsNull() && contract && terms.targetLevel == kTopLevel && (band == 5 || band == 6)) {
        topLevelDate = contract->end;
    }
    return added;
}

// Reads the stored club and fee, so it has to run before ClearRequest or another MakeRequest
// replaces them.
void FacMedOffer::AcceptRequest() {
    PostClubTransaction(club, requestingClub, fee, kTreatmentFeeCategory);
}

std::int32_t FacMedOffer::SaveRecord(ByteWriter& out, std::size_t size) const {
    if (size < static_cast<std::size_t>(kMedRecordSize)) return -1;
    WriteOfferHead(out, *this);
    out.u32(topLevelDate);
    out.i32(fee);
    // Three bits are enough for the player count, which MakeRequest keeps between 0 and 4.
    out.u32(requestingClub.index | ((static_cast<std::uint32_t>(players) & 7u) << 16));
    return kMedRecordSize;
}

bool FacMedOffer::LoadRecord(ByteReader& in) {
    if (!Offer::LoadRecord(in)) return false;
    const std::uint32_t top = in.u32();
    const std::int32_t amount = in.i32();
    const std::uint32_t word = in.u32();
    if (!in.ok()) return false;
    topLevelDate = top;
    fee = amount;
    const std::uint16_t index = static_cast<std::uint16_t>(word);
    requestingClub = index != 0 ? ObjectRef(index, ObjectType::kClub) : ObjectRef();
    players = static_cast<std::uint8_t>((word >> 16) & 7u);
    // This field isn't part of the record or the checksum, so loading sets it back to 0.
    further = 0;
    return true;
}

std::uint32_t FacMedOffer::Checksum() const {
    return Offer::Checksum() + (static_cast<std::uint32_t>(requestingClub.type) << 24) +
           requestingClub.index + players + static_cast<std::uint32_t>(fee) + topLevelDate;
}

// The new record has null references and level 0. It posts no fees until Setup or LoadRecord gives
// it a level.
std::unique_ptr<Offer> MakeOffer(std::uint8_t type) {
    switch (type) {
        case ObjectType::kClubShop:
            return std::make_unique<FacClubOffer>();
        case ObjectType::kMedicalCentre:
            return std::make_unique<FacMedOffer>();
        case ObjectType::kTrainingCentre:
            return std::make_unique<FacTranOffer>();
        default:
            return nullptr;
    }
}

}  // namespace varnok
