// The selectors that store their arguments, derive further parameters from
// the world (the club of a person, a club's league, stadium, country and
// manager, the user and his club, the parties of a transfer or a loan) and
// pick a definition at random from a fixed list. Most are rows of data for
// DeriveAndPick; the few whose lookups are not one of the shared steps have
// a small function of their own.

#include "base/packed_date.h"
#include "base/random.h"
#include "competitions/competition_definition.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/contract.h"
#include "economy/contract_list.h"
#include "economy/loan.h"
#include "economy/player_price.h"
#include "economy/sponsor_contract.h"
#include "economy/transfer_record.h"
#include "economy/user_stadium.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/message_selectors.h"
#include "inbox/selector_derivations.h"
#include "people/club.h"
#include "people/person.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/player_value.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

using namespace derive;

namespace {

using R = ParamRef;
using I = ParamInt;
using S = DeriveStep;

// The type a reference step's result must have to count as found.
bool StepResultFits(DeriveStep::Op op, ObjectRef ref) {
    // A null reference fails for every operation, so the type tests below only have to sort out
    // references that name something.
    if (ref.IsNull()) return false;
    switch (op) {
        case DeriveStep::kClubOf:
        case DeriveStep::kUserClub:
            return ref.type == ObjectType::kClub;
        case DeriveStep::kLeagueOf:
            return ref.type == ObjectType::kLeagueDefinition;
        case DeriveStep::kStadiumOf:
            return ref.type == ObjectType::kStadium;
        case DeriveStep::kCountryOf:
        case DeriveStep::kPersonCountry:
            return ref.type == ObjectType::kCountry;
        case DeriveStep::kManagerOf:
        case DeriveStep::kManagerOrUserOf:
        case DeriveStep::kStaffManagerOf:
            return IsManagerRef(ref);
        case DeriveStep::kUser:
            return ref.type == ObjectType::kUserManager;
        // kCopy lands here: a copied reference may be of any type, and being non-null is enough.
        default:
            return true;
    }
}

// Returns a reference to the slot, so RunDerivations can both read and write through it. The index
// is not checked here: the caller must pass kScratchSlot or a valid index into refs.
ObjectRef& RefSlot(SelectorCall& call, std::uint8_t slot) {
    return slot == kScratchSlot ? call.scratch : call.params.refs[slot];
}

// Does one step's lookup without storing anything; RunDerivations writes the result and applies
// the refusal. A null result means nothing was found, or that the operation is not one of the
// reference kind.
ObjectRef DeriveRef(DeriveStep::Op op, ObjectRef from) {
    switch (op) {
        case DeriveStep::kClubOf:
            return ClubOf(from);
        case DeriveStep::kLeagueOf:
            return LeagueOf(from);
        case DeriveStep::kStadiumOf:
            return StadiumOf(from);
        case DeriveStep::kCountryOf:
            return CountryOf(from);
        case DeriveStep::kPersonCountry: {
            const Person* person = refs::ResolvePerson(from);
            // A reference that resolves to no person gives a null country, which refuses the
            // message only if the step carries a refusal code.
            return person ? person->GetCountryRef() : ObjectRef();
        }
        case DeriveStep::kManagerOf:
            return ManagerOf(from);
        case DeriveStep::kManagerOrUserOf:
            return ManagerOrUserOf(from);
        case DeriveStep::kStaffManagerOf:
            return StaffManagerOf(from);
        case DeriveStep::kUser:
            // The user and the user's club come from the current game and ignore `from`, so the
            // source slot written in such a step has no effect.
            return CurrentUserRef();
        case DeriveStep::kUserClub:
            return CurrentUserClubRef();
        case DeriveStep::kCopy:
            return from;
        default:
            return ObjectRef();
    }
}

// The integer counterpart of DeriveRef. It cannot refuse: a person or player that does not resolve
// gives 0, and the message goes on with that number.
std::int32_t DeriveInt(SelectorCall& call, DeriveStep::Op op, ObjectRef from) {
    switch (op) {
        case DeriveStep::kAge: {
            const Person* person = refs::ResolvePerson(from);
            return person ? static_cast<std::int32_t>(person->GetAge()) : 0;
        }
        case DeriveStep::kCarriedNumber:
            // Reads the number SelectGoalDrought left with the message manager, so the value comes
            // from an earlier message and not from this call's arguments.
            return call.manager.CarriedNumber();
        case DeriveStep::kContractMonths: {
            const Player* player = refs::ToPlayer(from);
            return player ? player->ContractMonthsLeft() : 0;
        }
        case DeriveStep::kMarketValue:
            // The club is looked up again from the player, so this step does not depend on R3
            // having been filled by an earlier one.
            return static_cast<std::int32_t>(PlayerValue(from, ClubOf(from), false, false));
        case DeriveStep::kWageLevel: {
            Player* player = refs::ToPlayer(from);
            return player ? GetValue(*player) : 0;
        }
        case DeriveStep::kOne:
            return 1;
        default:
            return 0;
    }
}

// A row of steps over a fixed list, for the ids of a group.
void Group(SelectorTable& table, std::initializer_list<ArgRule> args, std::initializer_list<DeriveStep> steps,
           std::int32_t length, std::initializer_list<std::int16_t> ids) {
    // The row is built anew for each id because its list starts at that id. With length 2, id 165
    // picks from 165 and 166, and id 167 from 167 and 168.
    for (std::int16_t id : ids)
        table.Set(id, &DeriveAndPick, SelectorRow::Make(args, steps, VariantList::Run(id, length)));
}

void Row(SelectorTable& table, std::int16_t id, std::initializer_list<ArgRule> args,
         std::initializer_list<DeriveStep> steps, const VariantList& list) {
    // Unlike Group, the caller supplies the list, so it may start at another id or join ids that
    // do not follow each other.
    table.Set(id, &DeriveAndPick, SelectorRow::Make(args, steps, list));
}

constexpr ArgRule PlayerArg(std::uint8_t refusal = 1, ParamRef slot = R::R0) {
    // The refusal is the code given back when the argument does not fit. Callers choose it per
    // message, so changing the default of 1 changes the answer of every row that relies on it.
    return ArgRule::Ref(slot, ObjectType::kPlayer, refusal);
}
constexpr ArgRule ClubArg(std::uint8_t refusal = 1, ParamRef slot = R::R3) {
    return ArgRule::Ref(slot, ObjectType::kClub, refusal);
}
constexpr ArgRule ManagerArg(std::uint8_t refusal = 1) {
    // Two types are named because the manager of a club may be a computer manager or the user, and
    // both go into R8.
    return ArgRule::Ref(R::R8, ObjectType::kComputerManager, refusal, ObjectType::kUserManager);
}
constexpr ArgRule StaffArg(std::uint8_t type, std::uint8_t refusal = 1) {
    return ArgRule::Ref(R::R13, type, refusal);
}

// The club of the player in R0 into R3.
constexpr DeriveStep PlayersClub(std::uint8_t refusal = 0) {
    // With refusal 0 a player without a club leaves a null R3 and the row carries on; with
    // PlayersClub(4) the same player ends the selection with code 4.
    return S::Ref(S::kClubOf, R::R3, R::R0, refusal);
}
constexpr DeriveStep ClubsLeague(std::uint8_t refusal = 0) {
    // Reads R3, so it must stand after the argument or step that fills R3. Placed before
    // PlayersClub it would look up the league of whatever the slot held earlier. The stadium and
    // manager steps below have the same need.
    return S::Ref(S::kLeagueOf, R::R9, R::R3, refusal);
}
constexpr DeriveStep ClubsStadium(std::uint8_t refusal = 0) {
    return S::Ref(S::kStadiumOf, R::R7, R::R3, refusal);
}
constexpr DeriveStep ClubsManager(std::uint8_t refusal = 0) {
    return S::Ref(S::kManagerOf, R::R8, R::R3, refusal);
}

// 2230: the league of the player's club (a player without a club refuses),
// the number into I80 and into the manager's carried number, which 2056,
// 2331 and 2333 read back later.
std::int32_t SelectGoalDrought(SelectorCall& call, const SelectorRow& row) {
    // Any code other than 0 is handed back unchanged and nothing is picked. The other selectors
    // treat refusals from StoreArguments and RunDerivations the same way.
    if (std::int32_t refused = StoreArguments(call, row); refused != 0) return refused;
    const ObjectRef club = ClubOf(call.params.Ref(R::R0));
    if (!club.IsClub()) return 1;
    call.params.Ref(R::R9) = LeagueOf(club);
    // Saved only after both checks, so a refused message leaves the previously carried number in
    // place for the ids that read it.
    call.manager.SetCarriedNumber(call.params.Int(I::I80));
    return PickVariant(call, row.list);
}

// 750: the player's club must have a manager and be buying him; the record's
// selling club then takes R3.
std::int32_t SelectClubWantsPlayer(SelectorCall& call, const SelectorRow& row) {
    if (std::int32_t refused = StoreArguments(call, row); refused != 0) return refused;
    // The steps must run before the transfer lookup, which needs the player's club in R3.
    if (std::int32_t refused = RunDerivations(call, row); refused != 0) return refused;
    const TransferRecord* record = FindTransferOf(call.params.Ref(R::R0), call.params.Ref(R::R3));
    if (!record) return 1;
    const ObjectRef seller = record->GetSeller();
    if (!seller.IsClub()) return 1;
    // R8 was derived while R3 still held the player's club. After this line R3 names the seller,
    // but R8 still names the manager of the player's club, so the steps must not be run again
    // afterwards.
    call.params.Ref(R::R3) = seller;
    return PickVariant(call, row.list);
}

// 230: the injury's length in whole 30-day periods.
std::int32_t SelectLongLayOffNews(SelectorCall& call, const SelectorRow& row) {
    if (std::int32_t refused = StoreArguments(call, row); refused != 0) return refused;
    const Player* player = refs::ToPlayer(call.params.Ref(R::R0));
    // The division drops the remainder: 65 days is 93,600 minutes, and divided by 43,200 that
    // gives 2. An injury shorter than one period gives 0, as does a player who does not resolve.
    call.params.Int(I::I80) =
        player ? static_cast<std::int32_t>(player->GetInjury().duration / kMinutesPerMonth) : 0;
    // This row's steps write only R3 and R8, so the number stored in I80 above survives them.
    if (std::int32_t refused = RunDerivations(call, row); refused != 0) return refused;
    return PickVariant(call, row.list);
}

// 2241: the 7-bit fitness figure the player's record keeps beside his
// condition.
std::int32_t SelectNewsFineAttacker(SelectorCall& call, const SelectorRow& row) {
    if (std::int32_t refused = StoreArguments(call, row); refused != 0) return refused;
    if (std::int32_t refused = RunDerivations(call, row); refused != 0) return refused;
    const Player* player = refs::ToPlayer(call.params.Ref(R::R0));
    // The mask drops the top bit of the stored byte: 0xD0 (208) becomes 0x50 (80). The result
    // therefore stays within 0 to 127.
    call.params.Int(I::I80) = player ? player->GetStoredAttribute(Player::kAttributeFitness) & 0x7F : 0;
    return PickVariant(call, row.list);
}

// 2227: the season's dismissals (domestic and European) and cautions
// (domestic and European) of the player.
std::int32_t SelectRepeatOffender(SelectorCall& call, const SelectorRow& row) {
    if (std::int32_t refused = StoreArguments(call, row); refused != 0) return refused;
    // Both numbers are written only when the player resolves; otherwise I80 and I84 keep what they
    // held and a definition is still picked.
    if (const Player* player = refs::ToPlayer(call.params.Ref(R::R0))) {
        const PlayerMatchCounters& counters = player->MatchCounters();
        // The European dismissals are a bit field inside the word named domestic, so they are
        // unpacked from it here, while the European cautions come from their own helper.
        const std::uint32_t domestic = counters.Word(BookingFields::kDomesticWord);
        call.params.Int(I::I80) = counters.GetDismissals() +
                                  static_cast<std::int32_t>(BookingFields::EuropeanDismissals::Get(domestic));
        call.params.Int(I::I84) = counters.GetBookings() + GetEuropeanBookings(counters);
    }
    return PickVariant(call, row.list);
}

// 2104, 2106, 2108 and 2110: R8 is the user when the player is at a
// human-run club.
std::int32_t SelectUserOfPlayersClub(SelectorCall& call, const SelectorRow& row) {
    if (std::int32_t refused = StoreArguments(call, row); refused != 0) return refused;
    if (std::int32_t refused = RunDerivations(call, row); refused != 0) return refused;
    // The club tested is the one the player belongs to, not the club that the first argument put
    // in R3. For a club not run by a human, R8 is left as it was.
    if (IsHumanClub(ClubOf(call.params.Ref(R::R0)))) call.params.Ref(R::R8) = CurrentUserRef();
    return PickVariant(call, row.list);
}

// 1769: the club's money, 0 when it is negative.
std::int32_t SelectClubBalance(SelectorCall& call, const SelectorRow& row) {
    if (std::int32_t refused = StoreArguments(call, row); refused != 0) return refused;
    const Club* club = refs::ToClub(call.params.Ref(R::R3));
    const std::int32_t money = club ? static_cast<std::int32_t>(club->GetMoney()) : 0;
    // A balance of -250,000 is shown as 0, while 250,000 passes unchanged. A club that does not
    // resolve also gives 0.
    call.params.Int(I::I100) = money < 0 ? 0 : money;
    return PickVariant(call, row.list);
}

// 638: the venue club must exist; the home club of its next league fixture.
std::int32_t SelectNextMatchAtStadium(SelectorCall& call, const SelectorRow& row) {
    if (std::int32_t refused = StoreArguments(call, row); refused != 0) return refused;
    // The reference must lead to a real club object, not just have the club type. This comes
    // before the steps because they read the stadium from the same scratch reference.
    if (!refs::ToClub(call.scratch)) return 4;
    if (std::int32_t refused = RunDerivations(call, row); refused != 0) return refused;
    const Fixture* next = NextLeagueFixture(call.scratch);
    const Club* home = next ? next->GetHomeClub() : nullptr;
    if (!home) return 1;
    // R7 already holds the stadium of the club in the scratch slot. R3 takes the home side of the
    // fixture, which is the other club when the scratch club plays away.
    call.params.Ref(R::R3) = home->m_ref;
    return PickVariant(call, row.list);
}

// 933: the away club of the given club's next league fixture.
std::int32_t SelectPlayerReadyForMatch(SelectorCall& call, const SelectorRow& row) {
    if (std::int32_t refused = StoreArguments(call, row); refused != 0) return refused;
    const FixtureSystem* fixtures = CurrentFixtureSystem();
    // A missing fixture system, no coming fixture and a fixture without an away club all end in
    // the same refusal, code 1, through the null checks here and below.
    const Fixture* next = fixtures ? fixtures->FindNextFixture(call.scratch, ObjectRef(), 0, 0) : nullptr;
    const Club* away = next ? next->GetAwayClub() : nullptr;
    if (!away) return 1;
    call.params.Ref(R::R3) = away->m_ref;
    return PickVariant(call, row.list);
}

// 2224: a third argument, a club, names the stadium only.
std::int32_t SelectPlayingAtStadium(SelectorCall& call, const SelectorRow& row) {
    if (std::int32_t refused = StoreArguments(call, row); refused != 0) return refused;
    // The third argument waits in the scratch slot so that it does not overwrite R3, which keeps
    // the first club. The stadium found is not checked, so a null one does not stop the message.
    call.params.Ref(R::R7) = StadiumOf(call.scratch);
    return PickVariant(call, row.list);
}

// 875: the sponsor deal whose source the finance reference is.
std::int32_t SelectSponsorNewDeal(SelectorCall& call, const SelectorRow& row) {
    if (std::int32_t refused = StoreArguments(call, row); refused != 0) return refused;
    const GameWorld* world = CurrentWorld();
    const Contract* contract =
        world && !call.scratch.IsNull() ? world->Contracts().FindBySource(call.scratch) : nullptr;
    // A dynamic_cast of a null pointer gives null, so the one test below covers no world, a null
    // reference, no contract found and a contract of another kind.
    const auto* deal = dynamic_cast<const SponsorContract*>(contract);
    // A deal of zero years is refused too, so I80 is not 0 when a definition is picked.
    if (!deal || deal->years == 0) return 1;
    call.params.Int(I::I80) = deal->years;
    call.params.Int(I::I100) = deal->total;
    return PickVariant(call, row.list);
}

// The transfer record the first argument names (a packed reference).
const TransferRecord* RecordArgument(SelectorCall& call) {
    // Reading an argument moves the call on to the next one, so this must run once per call and
    // before anything else takes an argument.
    return FindTransfer(call.args.NextRef());
}

// 2303, 2372, 2375, 2300: the parties of a transfer record.
std::int32_t SelectTransferParties(SelectorCall& call, const SelectorRow& row) {
    // The rows of these ids hold no argument rules or steps; only their list is used. Every
    // parameter comes from the record.
    const TransferRecord* record = RecordArgument(call);
    if (!record) return 1;
    MessageParameters& p = call.params;
    const ObjectRef buyer = record->GetBuyer();
    const ObjectRef seller = record->GetSeller();
    // The id decides which parties must exist. kTransferTalks needs both clubs, kOfferMade only
    // the buyer, and the default case both clubs and a player.
    switch (call.id) {
        case msgid::kTransferTalks:
            p.Ref(R::R3) = buyer;
            p.Ref(R::R4) = seller;
            if (!buyer.IsClub() || !seller.IsClub()) return 1;
            break;
        case msgid::kOfferMade:
            p.Ref(R::R3) = buyer;
            if (!buyer.IsClub()) return 1;
            break;
        default:  // 2375 and 2300
            p.Ref(R::R3) = buyer;
            p.Ref(R::R4) = seller;
            p.Ref(R::R0) = record->GetPlayer();
            if (!buyer.IsClub() || !seller.IsClub() || p.Ref(R::R0).type != ObjectType::kPlayer) return 1;
            // The fee is filled in only for kDealDone; the other id that reaches this case leaves
            // I100 untouched.
            if (call.id == msgid::kDealDone) p.Int(I::I100) = static_cast<std::int32_t>(record->GetFee());
            break;
    }
    return PickVariant(call, row.list);
}

// 569: the parties of a loan; the borrowing club's manager is required.
std::int32_t SelectNewsLoanAgreed(SelectorCall& call, const SelectorRow& row) {
    const Loan* loan = FindLoan(call.args.NextRef());
    if (!loan) return 1;
    MessageParameters& p = call.params;
    p.Ref(R::R0) = loan->GetPlayer();
    p.Ref(R::R3) = loan->GetBorrower();
    p.Ref(R::R4) = loan->GetOwner();
    if (p.Ref(R::R0).type != ObjectType::kPlayer || !p.Ref(R::R3).IsClub() || !p.Ref(R::R4).IsClub())
        return 1;
    // Uses R3, which was set to the borrower and checked to be a club just above, so the check has
    // to stay first.
    p.Ref(R::R8) = ManagerOf(p.Ref(R::R3));
    if (!IsManagerRef(p.Ref(R::R8))) return 1;
    return PickVariant(call, row.list);
}

// 775: a transfer record, else a loan; the league of the buyer unless the
// seller's window is closed (state 1) or the buyer is no club.
std::int32_t SelectDealLeaving(SelectorCall& call, const SelectorRow& row) {
    // The reference is read once and tried against both kinds of deal. A second NextRef for the
    // loan would take the next argument instead.
    const ObjectRef ref = call.args.NextRef();
    ObjectRef player, seller, buyer;
    if (const TransferRecord* record = FindTransfer(ref)) {
        player = record->GetPlayer();
        seller = record->GetSeller();
        buyer = record->GetBuyer();
    } else if (const Loan* loan = FindLoan(ref)) {
        player = loan->GetPlayer();
        // A loan is mapped onto the roles of a transfer, the owner as seller and the borrower as
        // buyer, so that the rest of the function handles both alike.
        seller = loan->GetOwner();
        buyer = loan->GetBorrower();
    } else {
        return 1;
    }
    MessageParameters& p = call.params;
    p.Ref(R::R0) = player;
    if (player.type != ObjectType::kPlayer) return 1;
    p.Ref(R::R3) = seller;
    // Answers 9 where a wrong player answers 1. The player is tested first, so a deal with neither
    // gives 1.
    if (!seller.IsClub()) return 9;
    // The buyer is stored without a refusal. When it is not a club the message still goes out, and
    // R9 falls back to the seller's league.
    p.Ref(R::R4) = buyer;
    const Club* sellingClub = refs::ToClub(seller);
    // A seller that does not resolve counts as an open window, so the buyer's league is used if
    // the buyer is a club.
    const bool windowClosed = sellingClub && sellingClub->TransferWindowState(false) == 1;
    p.Ref(R::R9) = !windowClosed && buyer.IsClub() ? LeagueOf(buyer) : LeagueOf(seller);
    return PickVariant(call, row.list);
}

// 2263: a fixture of the user's club: the other club, the venue and the
// fixture's competition definition (a friendly: the fixture).
std::int32_t SelectMatchDay(SelectorCall& call, const SelectorRow& row) {
    const ObjectRef ref = call.args.NextRef();
    const FixtureSystem* fixtures = CurrentFixtureSystem();
    // The type is tested before the lookup, so a reference of another kind gives a null fixture
    // and is refused below with code 1.
    const Fixture* fixture =
        ref.type == ObjectType::kFixture && fixtures ? fixtures->GetFixture(ref) : nullptr;
    const ObjectRef userClub = CurrentUserClubRef();
    if (!fixture || userClub.IsNull()) return 1;
    const Club* home = fixture->GetHomeClub();
    const Club* away = fixture->GetAwayClub();
    const bool atHome = home && home->m_ref == userClub;
    const bool awayTeam = away && away->m_ref == userClub;
    // A fixture between two other clubs is refused, which also guarantees that `other` below is
    // the opponent of the user's club.
    if (!atHome && !awayTeam) return 1;
    const Club* other = atHome ? away : home;
    if (!other) return 1;
    call.params.Ref(R::R3) = other->m_ref;
    call.params.Ref(R::R7) = fixture->GetVenue();
    // A friendly is made in the league's competition; the fixture itself
    // stands for the competition, so that the message names a friendly.
    call.params.Ref(R::R9) = fixture->IsFriendly() ? fixture->GetRef() : fixture->GetDefinitionRef();
    return PickVariant(call, row.list);
}

// 2211 and 2215: a fixture object, a number and a club; its opponent in the
// fixture and the league of the fixture's home club (2215 also the manager
// or user of the club, required).
std::int32_t SelectFixtureRun(SelectorCall& call, const SelectorRow& row) {
    // The arguments are read in the order fixture pointer, number, club. The poster must pass them
    // in that order, since each read takes the next one.
    const Fixture* fixture = call.args.NextPointer<Fixture>();
    if (!fixture) return 1;
    call.params.Int(I::I80) = call.args.NextInt();
    const ObjectRef club = call.args.NextRef();
    call.params.Ref(R::R3) = club;
    if (!club.IsClub()) return 4;
    call.params.Ref(R::R4) = fixture->GetOpponent(club);
    const Club* home = fixture->GetHomeClub();
    // The league is that of the home side even when the club of the run plays away. Without a home
    // club R9 is cleared and the message goes on.
    call.params.Ref(R::R9) = home ? home->m_league : ObjectRef();
    if (call.id == msgid::kNewsWinningRun) {
        call.params.Ref(R::R8) = ManagerOrUserOf(club);
        // Only the winning run needs a manager, and it has its own code 5; the unbeaten run skips
        // this block and leaves R8 alone.
        if (!IsManagerRef(call.params.Ref(R::R8))) return 5;
    }
    return PickVariant(call, row.list);
}

// 772: 772..774 for a player with a club, else 774.
std::int32_t SelectPlayerInTheNews(SelectorCall& call, const SelectorRow& row) {
    if (std::int32_t refused = StoreArguments(call, row); refused != 0) return refused;
    if (std::int32_t refused = RunDerivations(call, row); refused != 0) return refused;
    // The step for this id has refusal 0, so a player without a club gets this far with R3 not a
    // club. The list can be chosen only after that step has run.
    const bool hasClub = call.params.Ref(R::R3).IsClub();
    return PickVariant(call, hasClub ? VariantList::Run(msgid::kPlayerInTheNews, 3)
                                     : VariantList::Of({msgid::kPlayerInTheNewsWithoutClub}));
}

// 224: the user's stadium project as building starts: the seats of its
// target level and the expected completion date (minutes, month, day).
std::int32_t SelectNewsStadiumWorkBegins(SelectorCall& call, const SelectorRow& row) {
    if (std::int32_t refused = StoreArguments(call, row); refused != 0) return refused;
    // The club was taken by StoreArguments, so the project is the second argument; reading it
    // earlier would take the club's place.
    const UserStadium* project = call.args.NextPointer<UserStadium>();
    if (!project) return 1;
    call.params.Int(I::I80) = StadiumLevelCapacity(project->targetLevel);
    const std::uint32_t completion = project->GetCompletionDate();
    PackedDate date;
    date.SetFromMinutes(completion);
    // The date goes out in two forms: the raw minutes in I76, and its month and day, unpacked by
    // PackedDate, in I60 and I84.
    call.params.Int(I::I76) = static_cast<std::int32_t>(completion);
    call.params.Int(I::I60) = date.Month();
    call.params.Int(I::I84) = date.Day();
    return PickVariant(call, row.list);
}

// 226: the new stadium opens: the user's club and the seats of its level.
std::int32_t SelectNewsNewStadiumOpens(SelectorCall& call, const SelectorRow& row) {
    const UserStadium* project = call.args.NextPointer<UserStadium>();
    if (!project) return 1;
    call.params.Ref(R::R3) = CurrentUserClubRef();
    // Uses the current level, where the message for the start of work uses the target level,
    // because here the new stadium is already open. The project is the first argument this time,
    // as the row has no argument rules.
    call.params.Int(I::I80) = StadiumLevelCapacity(project->currentLevel);
    return PickVariant(call, row.list);
}

void Special(SelectorTable& table, std::int16_t id, MessageSelector fn, std::initializer_list<ArgRule> args,
             std::initializer_list<DeriveStep> steps, const VariantList& list) {
    // The steps given here run only if `fn` calls RunDerivations itself. SelectTransferParties,
    // for example, reads nothing from the row but its list.
    table.Set(id, fn, SelectorRow::Make(args, steps, list));
}

}  // namespace

// Runs the row's steps in the order written, so a later step can read a slot an earlier one
// filled. The first refusal stops the run and is returned; 0 means every step was done.
std::int32_t RunDerivations(SelectorCall& call, const SelectorRow& row) {
    for (std::size_t i = 0; i < row.stepCount; ++i) {
        const DeriveStep& step = row.steps[i];
        // A source outside the slots is replaced by a null reference instead of being used as an
        // index. Operations that need no source still work then.
        const ObjectRef from =
            step.src == kScratchSlot || step.src < kParamRefCount ? RefSlot(call, step.src) : ObjectRef();
        // Relies on the order of the operations: kAge and those after it produce integers, and
        // `dst` then indexes ints, not refs. A new reference operation must be placed before kAge.
        // Integer steps ignore their refusal code.
        if (step.op >= DeriveStep::kAge) {
            call.params.ints[step.dst] = DeriveInt(call, step.op, from);
            continue;
        }
        const ObjectRef result = DeriveRef(step.op, from);
        // The result is stored before it is tested, so a refused row leaves the parameters partly
        // filled, with the unfit reference in its slot.
        RefSlot(call, step.dst) = result;
        if (step.refusal != 0 && !StepResultFits(step.op, result)) return step.refusal;
    }
    return 0;
}

// The arguments come first because the steps read the slots they fill, and the pick comes last, so
// no definition is chosen for a refused message.
std::int32_t DeriveAndPick(SelectorCall& call, const SelectorRow& row) {
    if (std::int32_t refused = StoreArguments(call, row); refused != 0) return refused;
    if (std::int32_t refused = RunDerivations(call, row); refused != 0) return refused;
    return PickVariant(call, row.list);
}

void InstallDerivedSelectors(SelectorTable& table) {
    const auto Run = [](std::int32_t id, std::int32_t n) { return VariantList::Run(id, n); };

    // A player alone, or with a club or any reference.
    Group(table, {PlayerArg()}, {}, 5, {msgid::kCoachReportPlayer});
    Group(table, {PlayerArg()}, {}, 3, {msgid::kCoachReportGoalkeeper, msgid::kPlayerImpressed});
    Group(table, {PlayerArg(), ClubArg()}, {}, 3, {msgid::kPlayerOnFormerClub});
    // The reference given in R11 is copied to R9 as well, so the message can reach it through
    // either slot.
    Row(table, msgid::kNewsNamedInCupSquad, {PlayerArg(), ArgRule::AnyRef(R::R11)},
        {S::Ref(S::kCopy, R::R9, R::R11)}, Run(msgid::kNewsNamedInCupSquad, 3));
    Row(table, msgid::kShirtSales, {PlayerArg(3)}, {S::Ref(S::kPersonCountry, R::R12, R::R0)},
        Run(msgid::kShirtSales, 3));

    // A player and his club.
    for (std::int16_t id : {msgid::kRetirementNews, msgid::kNewsPlayerRetires})
        Row(table, id, {PlayerArg()}, {PlayersClub(4), S::Int(S::kAge, I::I80)},
            Run(msgid::kRetirementNews, 3));
    // Refusal 0 lets these two go out for a player without a club. The retirement rows above
    // demand one and answer 4.
    Group(table, {PlayerArg(3)}, {PlayersClub()}, 2,
          {msgid::kInEuropeanTeamOfSeason, msgid::kSeveralInEuropeanTeamOfSeason});
    Row(table, msgid::kNewsDelistedByClub, {PlayerArg(3)},
        {PlayersClub(1), S::Ref(S::kManagerOrUserOf, R::R8, R::R3)},
        VariantList::Of({msgid::kNewsDelistedByClub}));
    Row(table, msgid::kNewsPlayerOfSeason, {PlayerArg()}, {PlayersClub(1), ClubsLeague()},
        VariantList::Of({msgid::kNewsPlayerOfSeason}));
    Group(table, {PlayerArg()}, {PlayersClub(1), ClubsManager(1), ClubsLeague()}, 2,
          {msgid::kNewsYoungPlayerOfSeason});
    Group(table, {PlayerArg()}, {PlayersClub(1), ClubsLeague(1)}, 3, {msgid::kPlayerWorstDiscipline});
    Group(table, {PlayerArg(), ArgRule::Int(I::I80)}, {PlayersClub(1), ClubsLeague(1)}, 4,
          {msgid::kNewsTopScorer});
    Special(table, msgid::kClubWantsPlayer, &SelectClubWantsPlayer, {PlayerArg()},
            {PlayersClub(1), ClubsManager(1)}, Run(msgid::kClubWantsPlayer, 5));
    Group(table, {PlayerArg()}, {PlayersClub(1)}, 5, {msgid::kScoutPlayerReport});
    Special(table, msgid::kLongLayOffNews, &SelectLongLayOffNews, {PlayerArg(3)},
            {PlayersClub(4), ClubsManager(1)}, Run(msgid::kLongLayOffNews, 3));
    Group(table, {PlayerArg()}, {PlayersClub(), ClubsLeague()}, 3, {msgid::kInTeamOfSeason});
    Group(table, {PlayerArg(3)}, {PlayersClub(), ClubsLeague()}, 3, {msgid::kSeveralInTeamOfSeason});
    Group(table, {PlayerArg(3)}, {PlayersClub(), ClubsLeague()}, 2,
          {msgid::kNewsFineMidfielder, msgid::kNewsFineWideMidfielder, msgid::kNewsFineDefender,
           msgid::kNewsFineGoalkeeper});
    Special(table, msgid::kNewsFineAttacker, &SelectNewsFineAttacker, {PlayerArg(3)},
            {PlayersClub(), ClubsLeague()}, Run(msgid::kNewsFineAttacker, 2));
    // The order of the rules is the order of the arguments: the first number goes to I84 and the
    // second to I80.
    Group(table, {PlayerArg(3), ArgRule::Int(I::I84), ArgRule::Int(I::I80)}, {PlayersClub(), ClubsLeague()},
          3, {2233});
    // No steps are listed because SelectGoalDrought finds the league itself and leaves R3
    // unfilled.
    Special(table, msgid::kGoalDrought, &SelectGoalDrought, {PlayerArg(3), ArgRule::Int(I::I80)}, {},
            Run(msgid::kGoalDrought, 3));

    // A player, his club and its manager.
    Group(table, {PlayerArg()}, {PlayersClub(1), ClubsManager(1)}, 3,
          {msgid::kNewsTransferRequest, msgid::kNewsUnsettledPlayingTime, msgid::kNewsListedPlayingTime,
           msgid::kNewsManagerPleasedWithProgress});
    // The list joins the row's own id with a pair that starts at another constant, which a run
    // from the id does not express.
    Row(table, msgid::kNewsManagerWantsPlayerToStay, {PlayerArg()}, {PlayersClub(1), ClubsManager(1)},
        VariantList::Of({msgid::kNewsManagerWantsPlayerToStay, msgid::kNewsManagerPromisesFuture,
                         msgid::kNewsManagerPromisesFuture + 1}));
    // Each id owns a pair, so the ids listed go up by at least two: 165 covers 165 and 166, and
    // 260 covers 260 and 261. An id added between them would share definitions with its neighbour.
    Group(
        table, {PlayerArg()}, {PlayersClub(1), ClubsManager(1)}, 2,
        {165, 167, 169, 171, 173, 175, 177, 179, 181, 183, 185, 187, 189, 191, 193, 195, 197, 199, 258, 260});
    Group(table, {PlayerArg()}, {PlayersClub(1), ClubsManager(1), S::Int(S::kMarketValue, I::I100)}, 3,
          {209});
    Group(table, {PlayerArg(3)},
          {PlayersClub(1), ClubsManager(1), S::Int(S::kWageLevel, I::I104), S::Int(S::kOne, I::I108),
           S::Int(S::kContractMonths, I::I80)},
          3, {218});
    // I80 takes the number saved by message 2230, so these two make sense only after it has been
    // picked.
    Group(table, {PlayerArg(3)},
          {PlayersClub(), S::Ref(S::kManagerOrUserOf, R::R8, R::R3), S::Int(S::kCarriedNumber, I::I80)}, 2,
          {2331, 2333});
    // The first player goes to R1 and the second to R0. The club and the manager are therefore
    // those of the second player.
    Group(table, {PlayerArg(3, R::R1), PlayerArg(3)}, {PlayersClub(), ClubsManager(5)}, 2,
          {msgid::kNewsPlayerRival});
    // The R0 given to the user step is a placeholder, since that step ignores its source. A club
    // without a stadium refuses with 12 here, while the next row accepts it.
    Row(table, msgid::kPressPlayerWantsSupporters, {PlayerArg(3)},
        {PlayersClub(), S::Ref(S::kUser, R::R8, R::R0), ClubsStadium(12)},
        Run(msgid::kPressPlayerWantsSupporters, 2));
    Row(table, msgid::kPressPlayerAsksToSeeManager, {PlayerArg(3)},
        {PlayersClub(), S::Ref(S::kUser, R::R8, R::R0), ClubsStadium()},
        Run(msgid::kPressPlayerAsksToSeeManager, 2));
    Group(table, {PlayerArg(3)}, {PlayersClub(), ClubsStadium()}, 2, {msgid::kNewsPlayerHappyAtClub});
    // R8 is written twice. The user step refuses with 1 when there is no user, and the manager
    // step then replaces the user with the manager of the player's club.
    Group(table, {PlayerArg(3)}, {PlayersClub(), S::Ref(S::kUser, R::R8, R::R0, 1), ClubsManager(1)}, 3,
          {2236});
    Special(table, msgid::kRepeatOffender, &SelectRepeatOffender, {PlayerArg(3)}, {},
            Run(msgid::kRepeatOffender, 3));
    Group(table, {StaffArg(ObjectType::kPhysio), PlayerArg(3)}, {}, 3, {msgid::kPhysioTreatment});

    // A member of staff, his club and who manages him.
    const auto staffSteps = {S::Ref(S::kClubOf, R::R3, R::R13, 1), S::Ref(S::kStaffManagerOf, R::R8, R::R13)};
    // Coaches answer 10 when the argument is of the wrong type, where the other staff below use
    // the default 1. The steps are shared: the club must be found, or the row refuses with 1.
    Group(table, {StaffArg(ObjectType::kCoach, 10)}, staffSteps, 2,
          {msgid::kCoachDismissalNotice1, msgid::kCoachDismissalNotice2, msgid::kCoachDismissalNotice3,
           msgid::kCoachDismissalNotice4});
    Group(table, {StaffArg(ObjectType::kScout)}, staffSteps, 2, {msgid::kScoutTalk});
    Group(table, {StaffArg(ObjectType::kPhysio)}, staffSteps, 2, {msgid::kPhysioTalk});
    Group(table, {StaffArg(ObjectType::kCommercialManager)}, staffSteps, 2, {msgid::kCommercialManagerTalk});

    // A manager and his club.
    Group(table, {ManagerArg(5)}, {S::Int(S::kAge, I::I80, R::R8), S::Ref(S::kClubOf, R::R3, R::R8)}, 3,
          {221});
    Group(table, {ManagerArg()}, {S::Ref(S::kClubOf, R::R3, R::R8, 1)}, 2,
          {msgid::kBoardWarning, msgid::kBoardMoney, msgid::kNewsBookings});

    // A club.
    for (std::int16_t id :
         {msgid::kFormTalkFirst, msgid::kFormTalkSecond, msgid::kTeamTalkFirst, msgid::kTeamTalkSecond})
        Special(table, id, &SelectUserOfPlayersClub, {ClubArg(4), PlayerArg(3)}, {}, Run(id, 2));
    Group(table, {ClubArg(4)}, {ClubsStadium()}, 3, {msgid::kStadiumNotSupported});
    Group(table, {ClubArg()}, {}, 2, {msgid::kNewsClubInFormAgain});
    Group(table, {ClubArg(4)}, {ClubsStadium()}, 7, {msgid::kClubPlans});
    // The amount comes before the club among the arguments, so the rules must keep this order even
    // though the steps use only the club.
    Group(table, {ArgRule::Int(I::I100), ClubArg(4)}, {ClubsStadium()}, 3, {msgid::kGroundBookingOffered});
    Special(table, msgid::kPlayingAtStadium, &SelectPlayingAtStadium,
            {ClubArg(4), ArgRule::Int(I::I80), ArgRule::Scratch(ObjectType::kClub, 4)}, {},
            Run(msgid::kPlayingAtStadium, 3));
    Special(table, msgid::kClubBalance, &SelectClubBalance, {ClubArg(4)}, {}, Run(msgid::kClubBalance, 3));
    Group(table, {ClubArg()}, {S::Ref(S::kCountryOf, R::R12, R::R3, 1)}, 3, {msgid::kBigClub});
    Group(table, {ClubArg(4), ArgRule::Int(I::I100), ArgRule::Int(I::I80)}, {}, 3,
          {msgid::kMedicalCentreRequest, msgid::kMedicalCentreRequestMany});
    // The club stays in the scratch slot and only its league reaches the parameters, in R9. The
    // next row starts from the same argument but also copies the club to R3.
    Group(table, {ArgRule::Scratch(ObjectType::kClub, 1)}, {S::FromScratch(S::kLeagueOf, R::R9)}, 5,
          {msgid::kChairmanOnLeague});
    Group(table, {ArgRule::Scratch(ObjectType::kClub, 1)},
          {S::FromScratch(S::kLeagueOf, R::R9), S::Ref(S::kUser, R::R8, R::R0),
           S::FromScratch(S::kCopy, R::R3)},
          3, {747});
    // The manager step reads R3, so R8 is the manager of the first club; the second club only
    // fills R4.
    Group(table, {ClubArg(4), ClubArg(4, R::R4)}, {ClubsManager()}, 2,
          {msgid::kNewsRivalry, msgid::kNewsLookingForwardToMatch});
    Group(table, {ClubArg(4), ClubArg(4, R::R4)}, {ClubsLeague()}, 3, {msgid::kNewsTitleMeeting});
    Group(table, {ClubArg(4), ClubArg(4, R::R4)}, {ClubsLeague(), S::Int(S::kCarriedNumber, I::I80)}, 3,
          {2056});
    Group(table, {ClubArg(), ClubArg(1, R::R4), ArgRule::Int(I::I100)}, {ClubsLeague(1)}, 3,
          {msgid::kMatchDaySponsorship});
    Special(table, msgid::kNextMatchAtStadium, &SelectNextMatchAtStadium,
            {ArgRule::Scratch(ObjectType::kClub, 4)}, {S::FromScratch(S::kStadiumOf, R::R7, 1)},
            Run(msgid::kNextMatchAtStadium, 3));
    Special(table, msgid::kPlayerReadyForMatch, &SelectPlayerReadyForMatch,
            {PlayerArg(), ArgRule::Scratch(0, 0)}, {}, Run(msgid::kPlayerReadyForMatch, 3));

    // The user and his club.
    const auto userClub = S::Ref(S::kUserClub, R::R3, R::R3, 1);
    // The user's club takes no argument, and the R3 named as its source is ignored. Without a
    // user's club the shared step refuses with 1.
    Group(table, {}, {userClub}, 3,
          {msgid::kBoardOnClubAndStadium2, msgid::kBoardMessage2, msgid::kBoardMessage3,
           msgid::kBoardMessage4});
    Group(table, {}, {userClub}, 2, {msgid::kBoardMessage1});
    Row(table, msgid::kBoardOnClubAndStadium1, {}, {S::Ref(S::kUser, R::R8, R::R8), userClub, ClubsStadium()},
        Run(msgid::kBoardOnClubAndStadium1, 3));
    // Two runs of three are joined into one list of six, and the pick is made from all of them.
    Row(table, msgid::kBoardGroundNews, {}, {userClub, ClubsStadium()},
        VariantList::Of({msgid::kBoardGroundNews, msgid::kBoardGroundNews + 1, msgid::kBoardGroundNews + 2,
                         msgid::kBoardGroundWorkGoingWell, msgid::kBoardGroundWorkGoingWell + 1,
                         msgid::kBoardGroundWorkGoingWell + 2}));
    Row(table, msgid::kBoardOnClubPlace, {}, {userClub, ClubsLeague(1)}, Run(msgid::kBoardOnClubPlace, 3));
    // The user's club is written to the scratch slot, so the league can be derived from it while
    // R3 stays untouched. The step has refusal 0, so it does not stop the message by itself.
    Row(table, msgid::kTelevisionRenewal, {ArgRule::Int(I::I100), ArgRule::Int(I::I80)},
        {DeriveStep{S::kUserClub, kScratchSlot, kScratchSlot, 0}, S::FromScratch(S::kLeagueOf, R::R9)},
        Run(msgid::kTelevisionRenewal, 3));
    Special(table, msgid::kSponsorNewDeal, &SelectSponsorNewDeal,
            {ArgRule::Scratch(ObjectType::kFinanceRecord, 1)}, {}, Run(msgid::kSponsorNewDeal, 3));

    // Transfers and loans.
    for (std::int16_t id : {msgid::kTransferTalks, msgid::kOfferMade, msgid::kTransferAgreed})
        Special(table, id, &SelectTransferParties, {}, {}, Run(id, 3));
    // Registered apart from the loop above because kDealDone has two definitions, not three.
    Special(table, msgid::kDealDone, &SelectTransferParties, {}, {}, Run(msgid::kDealDone, 2));
    Special(table, msgid::kNewsLoanAgreed, &SelectNewsLoanAgreed, {}, {}, Run(msgid::kNewsLoanAgreed, 3));
    Special(table, msgid::kDealLeaving, &SelectDealLeaving, {}, {}, Run(msgid::kDealLeaving, 5));

    // Fixtures.
    Special(table, msgid::kMatchDay, &SelectMatchDay, {}, {}, VariantList::Of({msgid::kMatchDay}));
    Special(table, msgid::kNewsUnbeatenRun, &SelectFixtureRun, {}, {}, Run(msgid::kNewsUnbeatenRun, 2));
    Special(table, msgid::kNewsWinningRun, &SelectFixtureRun, {}, {}, Run(msgid::kNewsWinningRun, 2));

    // The row's list is left empty because SelectPlayerInTheNews builds its own, depending on
    // whether the step found a club.
    Special(table, msgid::kPlayerInTheNews, &SelectPlayerInTheNews, {PlayerArg()}, {PlayersClub()},
            VariantList());

    // The user's stadium project.
    Special(table, msgid::kNewsStadiumWorkBegins, &SelectNewsStadiumWorkBegins, {ClubArg(4)}, {},
            Run(msgid::kNewsStadiumWorkBegins, 2));
    Special(table, msgid::kNewsNewStadiumOpens, &SelectNewsNewStadiumOpens, {}, {},
            Run(msgid::kNewsNewStadiumOpens, 2));
}

}  // namespace varnok
