// The selectors that choose their variant list from the state of the world:
// the player's transfer status, the user club's league position, a kind the
// caller passes, a sponsor deal, the state of a transfer negotiation. Some
// act on the world as they choose: they pay a sponsor bonus or close a
// transfer record. Each stores its arguments and derives its slots as the
// deriving selectors do (selector_derivations.h).

#include <array>
#include <vector>

#include "base/club_chairman.h"
#include "base/dyn_array.h"
#include "base/list_row.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "base/stable_sort.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/contract.h"
#include "economy/contract_list.h"
#include "economy/finance_ledger.h"
#include "economy/loan.h"
#include "economy/money_formatter.h"
#include "economy/sponsor_contract.h"
#include "economy/transfer_record.h"
#include "inbox/message_definition.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/message_selectors.h"
#include "inbox/selector_derivations.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/match_report.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/player_ratings.h"
#include "people/player_value.h"
#include "world/club_table.h"
#include "world/current_world.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

using namespace derive;

namespace {

using R = ParamRef;
using I = ParamInt;

// Gives the slot itself and not a copy, so an assignment through it writes call.params, and later
// steps of the same selector read back what earlier steps stored. Many selectors below depend on
// this: they fill a club slot first and derive the manager, stadium or league from it.
ObjectRef& Ref(SelectorCall& call, ParamRef slot) {
    return call.params.Ref(slot);
}
// The counterpart of Ref for whole numbers. Wider figures such as a transfer fee are cast to 32
// bits by the selector before they are stored here.
std::int32_t& Int(SelectorCall& call, ParamInt slot) {
    return call.params.Int(slot);
}

// Stores the next argument in the slot; the refusal when it is not of the
// type (a manager: 4 or 23), else 0.
std::int32_t Take(SelectorCall& call, ParamRef slot, std::uint8_t type, std::uint8_t refusal) {
    // Reading the argument consumes it, so calls to Take must follow the order in which the poster
    // passed the arguments.
    const ObjectRef ref = call.args.NextRef();
    // The slot is written before the checks, so after a refusal it holds the rejected reference.
    // Callers return at once on a refusal and do not read it.
    Ref(call, slot) = ref;
    if (ref.IsNull()) return refusal;
    // A request for a computer manager is met by any reference IsManagerRef accepts, so a user
    // manager is not refused for its type number. The other types must match exactly.
    if (type == ObjectType::kComputerManager) return IsManagerRef(ref) ? 0 : refusal;
    return ref.type == type ? 0 : refusal;
}

// The calendar date of the clock's minutes.
// ---- Transfer status ----------------------------------------------------

// A status bit and the list it gives.
struct StatusList {
    // May combine several status bits. One shared bit is enough for a match, which is how the loan
    // entries cover both a listing by the club and one for playing time.
    std::uint16_t bits;
    VariantList list;
};

// A reference that does not resolve to a player gives status 0. No entry can match that in
// ByStatus, so such a player gets the list for players without a special status.
std::uint16_t StatusOf(ObjectRef player) {
    const Player* found = refs::ToPlayer(player);
    return found ? found->GetTransferStatus() : 0;
}

// The list of the first entry whose bits the status has; `otherwise` when
// none has.
VariantList ByStatus(std::uint16_t status, std::initializer_list<StatusList> entries,
                     const VariantList& otherwise) {
    // The order of the entries is their priority, as a player can carry several bits at once. With
    // entries for a club listing and then a transfer request, a player who has both bits gets the
    // club listing's texts. Moving an entry therefore changes which message such a player
    // produces.
    for (const StatusList& entry : entries)
        if ((status & entry.bits) != 0) return entry.list;
    return otherwise;
}

// Names both ids outright, so they need not be neighbours. Selectors use that to leave out a
// variant between them, as SelectIllness does with the first and third of its three texts.
VariantList Pair(std::int16_t a, std::int16_t b) {
    return VariantList::Of({a, b});
}
// Takes a first id and a count, where Pair takes the ids themselves.
VariantList Run(std::int32_t id, std::int32_t n) {
    return VariantList::Run(id, n);
}

// The player a negotiation message names into R0: its first argument is the
// player, or the negotiation (a transfer record) whose player it is, as the
// record's own steps post it. The refusal when there is no player.
std::int32_t TakeDealPlayer(SelectorCall& call) {
    // Either form of argument is turned into a player before the slot is written, so the callers
    // need not know which of the two the poster passed.
    const ObjectRef player = PlayerOfArgument(call.args.NextRef());
    Ref(call, R::R0) = player;
    return player.type == ObjectType::kPlayer && !player.IsNull() ? 0 : 1;
}

// TakeDealPlayer has to run first because StatusOf reads the player back from R0. A listing by the
// club outranks a transfer request, which outranks a listing for playing time; loan listings have
// no entry here and end in the general list of three. A result of 0 means the selector did not
// refuse; other values are refusal codes.
std::int32_t SelectNoBidsForPlayer(SelectorCall& call, const SelectorRow&) {
    if (TakeDealPlayer(call) != 0) return 1;
    return PickVariant(
        call,
        ByStatus(StatusOf(Ref(call, R::R0)),
                 {{kStatusListedByClub, Pair(msgid::kBidForListedPlayer, msgid::kBidForListedPlayer + 1)},
                  {kStatusTransferRequest,
                   Pair(msgid::kBidForPlayerAskingToLeave, msgid::kBidForPlayerAskingToLeave + 1)},
                  {kStatusListedPlayingTime,
                   Pair(msgid::kBidForPlayerWantingGames, msgid::kBidForPlayerWantingGames + 1)}},
                 Run(msgid::kNoBidsForPlayer, 3)));
}

// Needs a player and then a club. When the player is refused, the club argument is not read at
// all, since the second Take is skipped. The loan entry stands last, so a player listed both for
// sale and for loan gets one of the sale lists.
std::int32_t SelectTransferListingExpired(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 1) != 0 || Take(call, R::R3, ObjectType::kClub, 1) != 0)
        return 1;
    // Depends on R3 having passed its check, as the stadium is looked up from that club.
    Ref(call, R::R7) = StadiumOf(Ref(call, R::R3));
    return PickVariant(
        call,
        ByStatus(StatusOf(Ref(call, R::R0)),
                 {{kStatusListedByClub, Run(msgid::kInterestInListedPlayer, 4)},
                  {kStatusTransferRequest, Run(msgid::kInterestInRequestPlayer, 4)},
                  {kStatusListedPlayingTime, Run(msgid::kInterestInPlayingTimePlayer, 4)},
                  {kStatusLoanListedByClub | kStatusLoanListedPlayingTime, Run(msgid::kLoanInterest, 4)}},
                 Run(msgid::kTransferListingExpired, 4)));
}

// A listing by the club has no entry of its own. A player with that bit alone gets the general
// list, and one who has also asked to leave gets the transfer request's list.
std::int32_t SelectNotForSale(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 1) != 0 || Take(call, R::R3, ObjectType::kClub, 1) != 0)
        return 1;
    return PickVariant(call, ByStatus(StatusOf(Ref(call, R::R0)),
                                      {{kStatusTransferRequest, Run(msgid::kNotForSaleOnRequest, 3)},
                                       {kStatusListedPlayingTime, Run(msgid::kNotForSalePlayingTime, 3)}},
                                      Run(msgid::kNotForSale, 3)));
}

// Works like SelectTransferListingExpired with five texts per status and no loan entry: a player
// who is listed for loan alone falls through to the general list.
std::int32_t SelectPlayerWatched(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 1) != 0 || Take(call, R::R3, ObjectType::kClub, 1) != 0)
        return 1;
    // The stadium is that of the club passed as the second argument, not that of the player's own
    // club.
    Ref(call, R::R7) = StadiumOf(Ref(call, R::R3));
    return PickVariant(call, ByStatus(StatusOf(Ref(call, R::R0)),
                                      {{kStatusListedByClub, Run(msgid::kPlayerWatchedListedByClub, 5)},
                                       {kStatusTransferRequest, Run(msgid::kPlayerWatchedOnRequest, 5)},
                                       {kStatusListedPlayingTime, Run(msgid::kPlayerWatchedPlayingTime, 5)}},
                                      Run(msgid::kPlayerWatched, 5)));
}

// 1055 and 1065: five pairs from the id: listed by the club, at his own
// request, for playing time, loan listed, otherwise the id's own pair.
std::int32_t SelectStatusPairs(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 1) != 0 || Take(call, R::R3, ObjectType::kClub, 1) != 0)
        return 1;
    // The id that was posted tells the two messages apart further down, while the checks and the
    // slots are the same for both.
    const std::int16_t id = static_cast<std::int16_t>(call.id);
    const std::uint16_t status = StatusOf(Ref(call, R::R0));
    // Both branches test the same status bits in the same order and differ just in the ids they
    // give. A status added to one branch has to be added to the other as well if the two messages
    // are to keep reacting alike.
    if (id == msgid::kClubAskedAboutPlayer) {
        return PickVariant(
            call,
            ByStatus(
                status,
                {{kStatusListedByClub,
                  Pair(msgid::kClubAskedAboutListedPlayer, msgid::kClubAskedAboutListedPlayer + 1)},
                 {kStatusTransferRequest, Pair(msgid::kClubAskedAboutPlayerAskingToLeave,
                                               msgid::kClubAskedAboutPlayerAskingToLeave + 1)},
                 {kStatusListedPlayingTime, Pair(msgid::kClubAskedAboutPlayerWantingGames,
                                                 msgid::kClubAskedAboutPlayerWantingGames + 1)},
                 {kStatusLoanListedByClub | kStatusLoanListedPlayingTime,
                  Pair(msgid::kClubAskedAboutLoanListedPlayer, msgid::kClubAskedAboutLoanListedPlayer + 1)}},
                Pair(msgid::kClubAskedAboutPlayer, msgid::kClubAskedAboutPlayer + 1)));
    }
    // Reached for the other id registered with this selector, kClubAskedAboutOwnPlayer.
    return PickVariant(
        call, ByStatus(status,
                       {{kStatusListedByClub, Pair(msgid::kClubAskedAboutOwnListedPlayer,
                                                   msgid::kClubAskedAboutOwnListedPlayer + 1)},
                        {kStatusTransferRequest, Pair(msgid::kClubAskedAboutOwnPlayerAskingToLeave,
                                                      msgid::kClubAskedAboutOwnPlayerAskingToLeave + 1)},
                        {kStatusListedPlayingTime, Pair(msgid::kClubAskedAboutOwnPlayerWantingGames,
                                                        msgid::kClubAskedAboutOwnPlayerWantingGames + 1)},
                        {kStatusLoanListedByClub | kStatusLoanListedPlayingTime,
                         Pair(msgid::kClubAskedAboutOwnLoanListedPlayer,
                              msgid::kClubAskedAboutOwnLoanListedPlayer + 1)}},
                       Pair(msgid::kClubAskedAboutOwnPlayer, msgid::kClubAskedAboutOwnPlayer + 1)));
}

// Takes a single argument and derives the club from the player. Unlike most selectors here it does
// not refuse a player without a club; the missing club just narrows one of the lists.
std::int32_t SelectPlayerTransferNews(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 3) != 0) return 3;
    Ref(call, R::R3) = ClubOf(Ref(call, R::R0));
    // For a player without a club both entries are the clubless text, so the list keeps its two
    // entries and whichever is picked suits him. With a club the pick is between the text for a
    // club and the clubless one.
    const VariantList unsettled =
        Ref(call, R::R3).IsClub()
            ? VariantList::Of({msgid::kNewsPlayerUnsettled, msgid::kNewsPlayerUnsettledWithoutClub})
            : VariantList::Of(
                  {msgid::kNewsPlayerUnsettledWithoutClub, msgid::kNewsPlayerUnsettledWithoutClub});
    // Here playing time is tested before the transfer request, so a player with both bits gets the
    // kNewsPlayerAvailable texts. A contract that is ending counts only when no earlier entry
    // matches, and a player with none of these bits gets the three general texts.
    return PickVariant(
        call,
        ByStatus(
            StatusOf(Ref(call, R::R0)),
            {{kStatusListedByClub, Pair(msgid::kNewsPlayerListed, msgid::kNewsPlayerListed + 1)},
             {kStatusListedPlayingTime, Pair(msgid::kNewsPlayerAvailable, msgid::kNewsPlayerAvailable + 1)},
             {kStatusUnsettledPlayingTime,
              Pair(msgid::kNewsPlayerUnsettledPlayingTime, msgid::kNewsPlayerUnsettledPlayingTime + 1)},
             {kStatusTransferRequest, Pair(msgid::kNewsPlayerForSale, msgid::kNewsPlayerForSale + 1)},
             {kStatusUnsettledAboveClub, unsettled},
             {kStatusContractEnding,
              Pair(msgid::kNewsPlayerWillNotSignContract, msgid::kNewsPlayerWillNotSignContract + 1)}},
            Run(msgid::kPlayerTransferNews, 3)));
}

// The interested club goes into R3 and the player's present club into R4. The player himself is
// used to find that club and his status and is not stored in a slot by this selector.
std::int32_t SelectClubInterest(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R3, ObjectType::kClub, 4) != 0) return 4;
    const ObjectRef player = call.args.NextRef();
    if (player.IsNull() || player.type != ObjectType::kPlayer) return 3;
    // Not checked: a player without a club still gets a message, with whatever ClubOf gives in
    // this slot.
    Ref(call, R::R4) = ClubOf(player);
    // The priority differs from the other status selectors, as the listing by the club comes last.
    // A player listed both by his club and for playing time gets the kClubInterestUnsettled texts
    // here, but the club's listing texts in SelectPlayerWatched.
    return PickVariant(
        call,
        ByStatus(
            StatusOf(player),
            {{kStatusUnsettledPlayingTime | kStatusListedPlayingTime, Run(msgid::kClubInterestUnsettled, 5)},
             {kStatusUnsettledAboveClub | kStatusTransferRequest, Run(msgid::kClubInterestForSale, 5)},
             {kStatusListedByClub, Run(msgid::kClubInterestListedByClub, 5)}},
            Run(msgid::kClubInterest, 5)));
}

// 527: five-entry lists by the status, some of whose entries name the
// parties the other way round.
std::int32_t SelectBidMade(SelectorCall& call, const SelectorRow&) {
    // The record supplies all three parties, so the single argument is the negotiation. R3 starts
    // as the buyer and R4 as the seller, and the swap further down may exchange them.
    const TransferRecord* record = FindTransfer(call.args.NextRef());
    if (!record) return 1;
    Ref(call, R::R0) = record->GetPlayer();
    Ref(call, R::R3) = record->GetBuyer();
    Ref(call, R::R4) = record->GetSeller();
    // A seller that is not a club means there is no club to bid to, so the texts speak of a
    // contract offer. This returns before the five-entry lists, whose entries name two clubs.
    if (!Ref(call, R::R4).IsClub())
        return PickVariant(call, Pair(msgid::kNewsContractOffered, msgid::kNewsContractOffered + 1));
    const std::uint16_t status = StatusOf(record->GetPlayer());
    std::int16_t base = msgid::kBidMade;
    // Bit n belongs to entry n of the list. The starting value 1 << 2 is 4, so in the general list
    // just the entry at index 2 has the clubs exchanged.
    std::uint8_t swapped = 1u << 2;  // bit per index whose entry swaps the clubs
    // Each branch must set base and swapped together, because the mask describes the entries of
    // that one list. Here the mask is 1 + 8 = 9, so indexes 0 and 3 swap. The tests run in
    // priority order, like the entries given to ByStatus.
    if (status & kStatusListedByClub) {
        base = msgid::kBidMadeForListedPlayer;
        swapped = 1u << 0 | 1u << 3;
    } else if (status & kStatusTransferRequest) {
        base = msgid::kBidMadeForPlayerForSale;
        swapped = 1u << 1;
    } else if (status & kStatusListedPlayingTime) {
        base = msgid::kOfferMadeForPlayer;
        swapped = 1u << 3;
    }
    // One draw decides both the text and the swap. PickVariant is not used here because the
    // selector has to know the index before it can arrange the clubs for it. With index 3 and a
    // player listed by his club, the bit 8 is set in the mask 9, so the clubs change places and
    // the definition is base + 3.
    const std::uint32_t index = NextGlobalRandom() % 5u;
    if (swapped & (1u << index)) std::swap(Ref(call, R::R3), Ref(call, R::R4));
    call.chosen = call.manager.GetDefinition(base + static_cast<std::int32_t>(index));
    return 0;
}

// Refuses with 1 unless the record has a player, a buying club and a stadium for that club. The
// checks stand between the assignments because each derived slot needs the one before it.
std::int32_t SelectNewsBid(SelectorCall& call, const SelectorRow&) {
    const TransferRecord* record = FindTransfer(call.args.NextRef());
    if (!record) return 1;
    Ref(call, R::R0) = record->GetPlayer();
    Ref(call, R::R3) = record->GetBuyer();
    if (Ref(call, R::R0).type != ObjectType::kPlayer || !Ref(call, R::R3).IsClub()) return 1;
    // The manager is stored without a check, so a buyer without one does not stop the message.
    Ref(call, R::R8) = ManagerOf(Ref(call, R::R3));
    Ref(call, R::R7) = StadiumOf(Ref(call, R::R3));
    if (Ref(call, R::R7).type != ObjectType::kStadium) return 1;
    Ref(call, R::R4) = record->GetSeller();
    // For a seller that is not a club this returns 0 before any list is picked, so call.chosen is
    // left as it was on entry.
    if (!Ref(call, R::R4).IsClub()) return 0;
    return PickVariant(call, ByStatus(StatusOf(record->GetPlayer()),
                                      {{kStatusListedByClub, Run(msgid::kNewsBidListedByClub, 3)},
                                       {kStatusTransferRequest, Run(msgid::kNewsBidOnRequest, 3)},
                                       {kStatusListedPlayingTime, Run(msgid::kNewsBidPlayingTime, 3)}},
                                      Run(msgid::kNewsBid, 3)));
}

// ---- A kind chooses the list --------------------------------------------

std::int32_t SelectStadiumCompleted(SelectorCall& call, const SelectorRow&) {
    // The kind is the sole argument; the stadium comes from the user's club and not from the
    // poster.
    const std::int32_t kind = call.args.NextInt();
    // The stadium record the world keeps for the user: his club's ground.
    Ref(call, R::R7) = StadiumOf(CurrentUserClubRef());
    // Kinds 2 to 6 give 704 to 708, and every other value gives 703, so an unknown kind still has
    // a text. The cast brings the sum back to the 16-bit id type.
    const std::int16_t id = kind >= 2 && kind <= 6 ? static_cast<std::int16_t>(702 + kind) : 703;
    return PickVariant(call, VariantList::Of({id}));
}

// Both arguments are read before the kind is judged, so R9 is filled even when a kind outside 1 to
// 5 ends the selector with 0 and no pick.
std::int32_t SelectLeagueChanges(SelectorCall& call, const SelectorRow&) {
    const std::int32_t kind = call.args.NextInt();
    Ref(call, R::R9) = LeagueOf(call.args.NextRef());
    if (kind < 1 || kind > 5) return 0;
    // Each kind owns three ids in a row of blocks: kind 1 starts at the base id, and kind 4 starts
    // at the base id + 9.
    return PickVariant(call, Run(msgid::kLeagueChanges + 3 * (kind - 1), 3));
}

// The kind comes before the club in the arguments, so it has to be read first even though it is
// used last.
std::int32_t SelectSupportersUnrest(SelectorCall& call, const SelectorRow&) {
    const std::int32_t kind = call.args.NextInt();
    if (Take(call, R::R3, ObjectType::kClub, 4) != 0) return 4;
    // R13 and R3 hold the same club.
    Ref(call, R::R13) = Ref(call, R::R3);
    // For a club that is not run by a human the slot receives the club's own reference and not its
    // manager's. Code that reads R8 after this selector must therefore accept a club there.
    Ref(call, R::R8) = IsHumanClub(Ref(call, R::R3)) ? CurrentUserRef() : Ref(call, R::R3);
    switch (kind) {
        case 1:
            return PickVariant(call, Run(msgid::kSupportersUnrest, 3));
        case 2:
            return PickVariant(call, Run(msgid::kClubMessageKind2, 3));
        case 3:
            return PickVariant(call, Run(msgid::kClubMessageKind3, 3));
        case 4:
            return PickVariant(call, Run(msgid::kClubMessageKind4, 3));
        // An unknown kind ends with 0 and no pick, though the slots above are already written.
        default:
            return 0;
    }
}

// R8 for 2096 and 2251: the user when the player is at a human-run club,
// else the club's manager.
void UserOrManager(SelectorCall& call) {
    // Needs R0 and R3 to be filled already. The test looks at the club the player belongs to now,
    // while the manager comes from the club in R3; these are separate lookups and can concern
    // different clubs.
    Ref(call, R::R8) = IsHumanClub(ClubOf(Ref(call, R::R0))) ? CurrentUserRef() : ManagerOf(Ref(call, R::R3));
}

// The arguments come as club, player and kind. R8 is derived in between, once both slots it
// depends on have passed their checks.
std::int32_t SelectTalkAboutPlayer(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R3, ObjectType::kClub, 4) != 0) return 4;
    if (Take(call, R::R0, ObjectType::kPlayer, 3) != 0) return 3;
    UserOrManager(call);
    const std::int32_t kind = call.args.NextInt();
    // Kinds 2, 3 and 4 start at 2098, 2100 and 2102. Everything else, kind 1 included, starts at
    // 2096. The pick is then between that id and the next.
    const std::int16_t first = kind >= 2 && kind <= 4 ? static_cast<std::int16_t>(2094 + 2 * kind) : 2096;
    return PickVariant(call, Pair(first, static_cast<std::int16_t>(first + 1)));
}

// 2251: for kinds 1 and 2 a first message about the player's attribute 26
// (2259 below 60, when the stored value also takes his adjusted one; 2261
// from 60). The inner post resets the parameters; this selector's slots are
// written after it.
std::int32_t SelectTalkAboutPlayerSituation(SelectorCall& call, const SelectorRow&) {
    constexpr std::int32_t kAttribute = 26;
    // The arguments go into locals and not through Take, because a slot filled here would be lost
    // in the inner post below.
    const ObjectRef club = call.args.NextRef();
    if (club.IsNull() || club.type != ObjectType::kClub) return 4;
    const ObjectRef player = call.args.NextRef();
    if (player.IsNull() || player.type != ObjectType::kPlayer) return 3;
    const std::int32_t kind = call.args.NextInt();
    // Kinds 3 and 4 skip the training message. So does a player reference that does not resolve,
    // and the selector still goes on to its own message.
    if (kind == 1 || kind == 2) {
        if (Player* found = refs::ToPlayer(player)) {
            // Judged once, before the stored attribute changes, and used again for the message id.
            // Testing the attribute anew after the change could give the other answer and report
            // good training to a player who was just below the limit.
            const bool low = EffectiveAttribute(*found, kAttribute) < 60;
            // Below 60 the stored value becomes the one that shows as 60 for
            // his age.
            if (low) found->SetStoredAttribute(kAttribute, AttributeFromEffective(*found, 60));
            // This message is posted at once, apart from the one being selected. It is not taken
            // back if the pick at the end refuses.
            call.manager.PostMessage(player, low ? msgid::kTrainingStruggling : msgid::kTrainingDoingWell,
                                     {player});
        }
    }
    // R0 and R3 have to be in place before UserOrManager, which reads both.
    Ref(call, R::R3) = club;
    Ref(call, R::R0) = player;
    UserOrManager(call);
    if (kind < 1 || kind > 4) return 0;
    // Two ids per kind: kind 1 gives 2251 and 2252, kind 3 gives 2255 and 2256.
    const auto first = static_cast<std::int16_t>(2251 + 2 * (kind - 1));
    return PickVariant(call, Pair(first, static_cast<std::int16_t>(first + 1)));
}

// ---- The user club's league position ------------------------------------

// The user club's position (1 = top, -1 when absent) in a copy of the
// table sorted with mode 8; the table is the running league competition's
// own, or its second (last year's).
struct UserPosition {
    // Stays null when there is no competition system, no league for the club or no running
    // competition found for it; the position then keeps its -1.
    const Competition* competition = nullptr;
    std::int32_t position = -1;
};

// False means one thing: the user has no club. A league that is not found still gives true with
// position -1, and the caller treats that like a place outside the top.
bool FindUserPosition(bool second, UserPosition& out) {
    const ObjectRef club = CurrentUserClubRef();
    if (!club.IsClub()) return false;
    const ObjectRef league = LeagueOf(club);
    const CompetitionSystem* system = CurrentCompetitionSystem();
    out.competition = system && !league.IsNull() ? system->FindByDefinitionId(league.index) : nullptr;
    if (out.competition) {
        // The sort is made in a copy because the competition is read through a const pointer and
        // its own table must keep its order. The copy lives just long enough to look up the club's
        // row.
        CompetitionTable sorted;
        (second ? out.competition->LastYearTable() : out.competition->Table()).CopyTo(sorted, 8);
        out.position = sorted.GetClubRowIndex(club);
    }
    return true;
}

// 641 and 659..702: the user club's position chooses between a top list and
// the rest.
std::int32_t SelectByPosition(SelectorCall& call, const SelectorRow&) {
    // Just these two ids bring an argument with them. It has to be taken before the position is
    // looked up, so a wrong reference refuses with its own code, 9 or 7, and not with the 6 for a
    // missing user club.
    switch (call.id) {
        case msgid::kBoardOnLeagueTable:
            if (Take(call, R::R9, ObjectType::kLeagueDefinition, 9) != 0) return 9;
            break;
        case msgid::kReachedFinal:
            if (Take(call, R::R11, ObjectType::kCupDefinition, 7) != 0) return 7;
            break;
        default:
            break;
    }
    UserPosition at;
    // kBoardTopOfLeague is judged by the table of the current season, and the other six ids by
    // last year's. The flag is true for last year's table.
    if (!FindUserPosition(call.id != msgid::kBoardTopOfLeague, at)) return 6;
    const std::int32_t p = at.position;
    // The lower limit matters: an absent club has position -1, which would pass a plain p <= top.
    // With p = -1 every call gives false, and with p = 4 the answer is false for a top of 3 and
    // true for a top of 4 or 6.
    const auto within = [p](std::int32_t top) { return p >= 1 && p <= top; };
    switch (call.id) {
        case msgid::kBoardTopOfLeague:
            // This id brings no arguments, so both slots are filled from the user's club.
            Ref(call, R::R9) = LeagueOf(CurrentUserClubRef());
            Ref(call, R::R3) = CurrentUserClubRef();
            return PickVariant(call, within(3) ? Run(msgid::kBoardTopOfLeague, 3)
                                               : Run(msgid::kBoardLeagueFinishOutsideTop, 3));
        case msgid::kBoardLastSeasonStrong:
            return PickVariant(call, within(4) ? Run(msgid::kBoardLastSeasonStrong, 3)
                                               : Run(msgid::kBoardLastSeasonHopesBetter, 3));
        case msgid::kBoardLastSeasonPleased: {
            // In December the message ends with 0 and no pick, whatever the position is.
            if (WorldToday().Month() == 12) return 0;
            return PickVariant(call, within(6) ? VariantList::Of({msgid::kBoardLastSeasonPleased})
                                               : Run(msgid::kBoardLastSeasonExpectsImprovement, 3));
        }
        // Both outcomes are single texts, so the position alone decides and PickVariant has one
        // entry to choose from. The same holds for the next case.
        case msgid::kCupWinners:
            return PickVariant(call, VariantList::Of({static_cast<std::int16_t>(
                                         within(6) ? msgid::kCupWinners : msgid::kCupWinnersBoardThanks)}));
        case msgid::kChampionsOfEurope:
            return PickVariant(
                call, VariantList::Of({static_cast<std::int16_t>(
                          within(6) ? msgid::kChampionsOfEurope : msgid::kChampionsOfEuropeGreatestNight)}));
        case msgid::kBoardOnLeagueTable:
            return PickVariant(
                call, within(4) ? Run(msgid::kBoardOnLeagueTable, 3) : Run(msgid::kBoardOnLeagueTableLow, 3));
        // Of the ids installed for this selector, kReachedFinal is the one left for this branch.
        // Its cup was stored in R11 by the first switch.
        default:  // 671
            return PickVariant(call,
                               within(4) ? Run(msgid::kReachedFinal, 3) : Run(msgid::kBoardOnCompetition, 3));
    }
}

// 95: the club at the top of its league's table.
std::int32_t SelectNewsTopOfLeague(SelectorCall& call, const SelectorRow&) {
    // The user must have a club even though the story is about the club in the arguments, which
    // can be a different one.
    if (!CurrentUserClubRef().IsClub()) return 6;
    if (Take(call, R::R3, ObjectType::kClub, 1) != 0) return 1;
    Int(call, I::I80) = call.args.NextInt();
    Ref(call, R::R9) = LeagueOf(Ref(call, R::R3));
    const CompetitionSystem* system = CurrentCompetitionSystem();
    const Competition* league =
        system && !Ref(call, R::R9).IsNull() ? system->FindByDefinitionId(Ref(call, R::R9).index) : nullptr;
    if (!league) return 1;
    CompetitionTable sorted;
    league->Table().CopyTo(sorted, 8);
    // The claim in the news is checked here and not taken from the poster: unless the club stands
    // in row 1 of the sorted copy, the message is refused with 1.
    if (sorted.GetClubRowIndex(Ref(call, R::R3)) != 1) return 1;
    return PickVariant(call, Pair(msgid::kNewsTopOfLeague, msgid::kNewsTopOfLeague + 1));
}

// ---- Sponsor bonuses ----------------------------------------------------

// The user club's sponsor deal pays its bonus at once: amount / terms x P /
// 100. The payment stands even when the post is refused afterwards.
std::int32_t SelectSponsorBonus(SelectorCall& call, const SelectorRow&) {
    // Each id has its own percentage. The ids listed in InstallWorldSelectors but not named in
    // this switch use the default, which is how kSponsorBonusCup gets its 20 percent.
    std::int32_t percent = 0;
    switch (call.id) {
        case msgid::kLeagueChampions:
            percent = 20;
            break;
        case msgid::kCompetitionWon:
            percent = 15;
            break;
        case msgid::kCompetitionOurs:
        case msgid::kSponsorBonusLeague:
        case msgid::kSponsorBonusSeason:
            percent = 10;
            break;
        case msgid::kSponsorBonusLeagueRun:
            percent = 5;
            break;
        case msgid::kSponsorBonusEurope:
            percent = 50;
            break;
        default:
            percent = 20;
            break;  // 896
    }
    const ObjectRef club = CurrentUserClubRef();
    const GameWorld* world = CurrentWorld();
    // Everything the payment depends on is tested before any money moves. The world is tested
    // first because the contracts are read through it.
    if (!world || CurrentUserRef().IsNull() || !club.IsClub()) return 1;
    const ContractList& contracts = world->Contracts();
    const SponsorContract* deal = nullptr;
    // Passing null starts the search and passing the last node continues it. The loop stops at the
    // first contract held by the user's club, so a second one would have no effect.
    for (const ContractList::Node* node = contracts.FindNextBySourceType(nullptr, ObjectType::kFinanceRecord);
         node; node = contracts.FindNextBySourceType(node, ObjectType::kFinanceRecord)) {
        // A deal names the club as its holder; its own club slot holds the
        // sponsor's side of it ({club index, 28}).
        if (node->item && node->item->holder == club) {
            // A contract of another class gives null from the cast. The search still ends here,
            // and the test below then refuses.
            deal = dynamic_cast<const SponsorContract*>(node->item);
            break;
        }
    }
    // Also keeps the division below from dividing by zero.
    if (!deal || deal->years == 0) return 1;
    // A total of 1200 over 4 years gives 300 for a year, and at 15 percent a bonus of 45. Dividing
    // by the years first keeps the product with the percentage small.
    const std::int32_t bonus = deal->total / deal->years * percent / 100;
    // The order matters: from this call on the club has the money, and the argument checks below
    // can still refuse the message. Moving them above this line would change who gets paid.
    PostClubTransaction(club, ObjectRef(2, ObjectType::kFinanceRecord), bonus, 31);
    Int(call, I::I100) = bonus;
    // Just three of the ids carry a competition: the league title brings a league in R9, and the
    // two cup messages bring a cup in R11. The others have no argument to read.
    if (call.id == msgid::kLeagueChampions && Take(call, R::R9, ObjectType::kLeagueDefinition, 9) != 0)
        return 9;
    if ((call.id == msgid::kCompetitionWon || call.id == msgid::kCompetitionOurs) &&
        Take(call, R::R11, ObjectType::kCupDefinition, 7) != 0)
        return 7;
    // The posted id is itself the first of its three variants.
    return PickVariant(call, Run(call.id, 3));
}

// ---- Transfer records that the message closes ---------------------------

std::int32_t SelectNewsDealDoneOnContract(SelectorCall& call, const SelectorRow&) {
    // The buyer is not passed in. It is taken to be the club the player belongs to now, so this
    // selector expects the move to have been carried out already. The manager is checked before
    // the record is touched.
    const ObjectRef player = call.args.NextRef();
    if (player.IsNull() || player.type != ObjectType::kPlayer) return 1;
    const ObjectRef club = ClubOf(player);
    if (!club.IsClub()) return 1;
    const ObjectRef manager = ManagerOf(club);
    if (!IsManagerRef(manager)) return 1;
    TransferRecord* record = FindTransferOf(player, club);
    if (!record) return 1;
    // From here on the record is changed. The seller check just below can still refuse the
    // message, and the new state and deadline then stay, while Close is reached just on the path
    // to the end.
    record->SetState(TransferRecord::kClosed);
    record->SetDeadline(0);
    const ObjectRef seller = record->GetSeller();
    if (!seller.IsClub()) return 1;
    // The locals are copied into the slots only after the last check, so a refusal in this
    // selector leaves the slots as they were.
    Ref(call, R::R4) = seller;
    Ref(call, R::R0) = player;
    Ref(call, R::R3) = club;
    Ref(call, R::R8) = manager;
    Player* found = refs::ToPlayer(player);
    // Whole years, rounded down: 30 months left give 2, and 11 months give 0. A player who does
    // not resolve gives 0 as well.
    Int(call, I::I80) = found ? found->ContractMonthsLeft() / 12 : 0;
    Int(call, I::I104) = found ? GetValue(*found) : 0;
    // The result is kept so that the record can be closed afterwards. Close runs whether or not
    // PickVariant found a text.
    const std::int32_t result = PickVariant(call, Run(msgid::kNewsDealDoneOnContract, 4));
    record->Close();
    return result;
}

// The slots are filled from the record first and the record is closed last. A missing selling club
// refuses before that, so the record then stays as it was. Once the pick has been made, the record
// is closed even if the pick refused.
std::int32_t SelectNewsSigningCompleted(SelectorCall& call, const SelectorRow&) {
    TransferRecord* record = FindTransfer(call.args.NextRef());
    if (!record) return 1;
    Ref(call, R::R0) = record->GetPlayer();
    Ref(call, R::R3) = record->GetBuyer();
    Ref(call, R::R4) = record->GetSeller();
    if (!Ref(call, R::R4).IsClub()) return 1;
    Int(call, I::I100) = static_cast<std::int32_t>(record->GetFee());
    const std::int32_t result = PickVariant(call, Run(msgid::kNewsSigningCompleted, 3));
    record->Close();
    return result;
}

// The same story can be told from either side. A single draw sets which club goes into R3, whose
// manager goes into R8 and which of the two texts is used, so the three agree.
std::int32_t SelectNewsManagerDelightedWithSigning(SelectorCall& call, const SelectorRow&) {
    TransferRecord* record = FindTransfer(call.args.NextRef());
    if (!record) return 1;
    Ref(call, R::R0) = record->GetPlayer();
    Int(call, I::I100) = static_cast<std::int32_t>(record->GetFee());
    const bool buyerFirst = (NextGlobalRandom() & 1u) == 0;
    Ref(call, R::R3) = buyerFirst ? record->GetBuyer() : record->GetSeller();
    Ref(call, R::R4) = buyerFirst ? record->GetSeller() : record->GetBuyer();
    Ref(call, R::R8) = ManagerOf(Ref(call, R::R3));
    // Refusing here comes before Close and leaves the record open. Whether it refuses can depend
    // on the draw, since the manager tested is that of the buyer or of the seller.
    if (!IsManagerRef(Ref(call, R::R8))) return 5;
    // 272 goes with the buyer in R3 and 273 with the seller in R3.
    call.chosen = call.manager.GetDefinition(buyerFirst ? 272 : 273);
    record->Close();
    return 0;
}

// ---- Injuries, bans, fixtures and other conditions ----------------------

std::int32_t BanMatches(ObjectRef player) {
    // A player who does not resolve has no ban to report, so the count is 0.
    const Player* found = refs::ToPlayer(player);
    return found ? GetBanMatches(found->MatchCounters()) : 0;
}

// The player's club and its manager into R3 and R8: 4 without a club, 5
// for a manager of another type, 1 without one.
std::int32_t ClubAndManager(SelectorCall& call, std::uint8_t noClub, std::uint8_t wrongManager,
                            std::uint8_t noManager) {
    // R0 must hold the player already. The three refusal codes are the caller's choice:
    // SelectInjuryRecurrence passes 1, 5, 1, while several others pass 1 for all three and give a
    // single answer.
    Ref(call, R::R3) = ClubOf(Ref(call, R::R0));
    if (!Ref(call, R::R3).IsClub()) return noClub;
    Ref(call, R::R8) = ManagerOf(Ref(call, R::R3));
    // Tested before the type, because a null reference and a reference of the wrong type have
    // separate codes.
    if (Ref(call, R::R8).IsNull()) return noManager;
    return IsManagerRef(Ref(call, R::R8)) ? 0 : wrongManager;
}

// An injury's length as the messages give it: 0 days (under 14), 1 weeks
// (under 8), 2 months (weeks / 4); the figure goes into I80.
std::int32_t InjuryBand(SelectorCall& call) {
    const Player* found = refs::ToPlayer(Ref(call, R::R0));
    // The duration is kept in minutes. The division drops the part of a day that has begun, so one
    // and a half days count as 1.
    const std::int32_t days =
        found ? static_cast<std::int32_t>(found->GetInjury().duration / kMinutesPerDay) : 0;
    // The limits fit together without a gap: 13 days stay as 13 days in band 0, 14 days become 2
    // weeks in band 1, and 55 days are 7 weeks, still band 1.
    if (days < 14) {
        Int(call, I::I80) = days;
        return 0;
    }
    const std::int32_t weeks = days / 7;
    if (weeks < 8) {
        Int(call, I::I80) = weeks;
        return 1;
    }
    // A month counts as 4 weeks, rounded down: 56 days are 8 weeks and give 2 months, and 11 weeks
    // also give 2. The smallest figure in this band is therefore 2.
    Int(call, I::I80) = weeks / 4;
    return 2;
}

std::int32_t SelectCautionBanCoach(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 1) != 0) return 1;
    Ref(call, R::R3) = ClubOf(Ref(call, R::R0));
    if (!Ref(call, R::R3).IsClub()) return 1;
    // Derived while R3 still holds the player's own club. The swap below can put another club
    // there, and R9 must go on naming the league of the player.
    Ref(call, R::R9) = LeagueOf(Ref(call, R::R3));
    if (Ref(call, R::R9).type != ObjectType::kLeagueDefinition) return 1;
    const FixtureSystem* fixtures = CurrentFixtureSystem();
    // With no fixture system or no fixture ahead, R3 simply stays the player's own club.
    const Fixture* next = fixtures ? fixtures->FindNextFixture(Ref(call, R::R3), ObjectRef(), 0, 0) : nullptr;
    const PackedDate today = WorldToday();
    if (next) {
        const PackedDate day = next->GetDateTime();
        // Compares the calendar day alone, so a match later or earlier on the same day counts as
        // today's. In that case the club in R3 gives way to its opponent.
        if (day.Year() == today.Year() && day.Month() == today.Month() && day.Day() == today.Day())
            Ref(call, R::R3) = next->GetOpponent(Ref(call, R::R3));
    }
    Int(call, I::I80) = BanMatches(Ref(call, R::R0));
    // Exactly one match has its own texts. A count of 0 goes with the longer bans to the general
    // list.
    return PickVariant(
        call, Int(call, I::I80) == 1 ? Run(msgid::kSuspensionNextMatch, 3) : Run(msgid::kCautionBanCoach, 3));
}

// 930 and 1804: the player's last league fixture and its other club.
std::int32_t SelectLastFixtureBan(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 3) != 0) return 3;
    // The player's club stays in a local, as R3 is to hold the opponent.
    const ObjectRef club = ClubOf(Ref(call, R::R0));
    // The two messages share the steps but not the refusal codes: the domestic one tells a missing
    // club (4) from a missing fixture (2), and the European one gives 1 for both.
    if (!club.IsClub()) return call.id == msgid::kDomesticDismissalCoach ? 4 : 1;
    const Fixture* last = PreviousLeagueFixture(club);
    if (!last) return call.id == msgid::kDomesticDismissalCoach ? 2 : 1;
    // The European text names the competition, so the fixture must belong to a cup definition. The
    // check runs before R3 and I80 are written.
    if (call.id == msgid::kEuropeanDismissalCoach) {
        Ref(call, R::R11) = last->GetDefinitionRef();
        if (Ref(call, R::R11).type != ObjectType::kCupDefinition) return 1;
    }
    Ref(call, R::R3) = last->GetOpponent(club);
    Int(call, I::I80) = BanMatches(Ref(call, R::R0));
    if (call.id == msgid::kEuropeanDismissalCoach)
        return PickVariant(call, Run(msgid::kEuropeanDismissalCoach, 3));
    // Reached for the domestic message alone. A ban of one match has a single text of its own;
    // other counts choose between two.
    return PickVariant(call, Int(call, I::I80) == 1
                                 ? VariantList::Of({msgid::kDomesticDismissalOneMatch})
                                 : Pair(msgid::kDomesticDismissalCoach, msgid::kDomesticDismissalCoach + 1));
}

std::int32_t SelectPlayerLinked(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 1) != 0 || Take(call, R::R3, ObjectType::kClub, 1) != 0)
        return 1;
    // One draw in five tells the opposite story, that the player is happy where he is. R3 then
    // changes from the interested club to the player's own, and a player without a club refuses.
    if (NextGlobalRandom() % 5u == 4u) {
        Ref(call, R::R3) = ClubOf(Ref(call, R::R0));
        if (!Ref(call, R::R3).IsClub()) return 1;
        return PickVariant(call, VariantList::Of({msgid::kPlayerHappyAtClub}));
    }
    return PickVariant(call, Run(msgid::kPlayerLinked, 4));
}

// A refusal is possible just for the club argument. If either club does not resolve, the
// comparison counts as false.
std::int32_t SelectStrongerOpponent(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R3, ObjectType::kClub, 1) != 0) return 1;
    const Club* club = refs::ToClub(Ref(call, R::R3));
    const Club* user = refs::ToClub(CurrentUserClubRef());
    // Equal strengths are not stronger, so a club level with the user's gets the
    // kWeAreStrongerSide texts.
    const bool stronger = club && user && club->TeamStrength() > user->TeamStrength();
    return PickVariant(call, stronger ? Run(msgid::kStrongerOpponent, 3)
                                      : Pair(msgid::kWeAreStrongerSide, msgid::kWeAreStrongerSide + 1));
}

// The arguments come in the order fixture, run length, club. The fixture is passed as a pointer,
// and a null one refuses before the rest is read.
std::int32_t SelectNewsWinningRunEnded(SelectorCall& call, const SelectorRow&) {
    const Fixture* fixture = call.args.NextPointer<Fixture>();
    if (!fixture) return 1;
    Int(call, I::I80) = call.args.NextInt();
    const ObjectRef club = call.args.NextRef();
    if (!club.IsClub()) return 4;
    Ref(call, R::R3) = club;
    Ref(call, R::R4) = fixture->GetOpponent(club);
    // Manager and league are taken from the local club, so the swaps below change the order of the
    // two clubs in the slots but not whose manager and league are named.
    Ref(call, R::R8) = ManagerOrUserOf(club);
    Ref(call, R::R9) = LeagueOf(club);
    if (Ref(call, R::R8).type == ObjectType::kComputerManager) {
        if (NextGlobalRandom() & 1u) std::swap(Ref(call, R::R3), Ref(call, R::R4));
        return PickVariant(call, Pair(msgid::kNewsWinningRunEnded, msgid::kNewsWinningRunEnded + 1));
    }
    std::swap(Ref(call, R::R3), Ref(call, R::R4));
    return PickVariant(call, VariantList::Of({msgid::kNewsWinningRunEnded}));
}

// The run belongs to the beaten side: R3 is the winner of the fixture and R4 its opponent, and the
// manager in R8 is looked up from R4. These slots must be filled in this order, each from the one
// before it.
std::int32_t SelectNewsUnbeatenRunEnded(SelectorCall& call, const SelectorRow&) {
    const Fixture* fixture = call.args.NextPointer<Fixture>();
    if (!fixture) return 1;
    Int(call, I::I80) = call.args.NextInt();
    Ref(call, R::R3) = fixture->GetWinner();
    Ref(call, R::R4) = fixture->GetOpponent(Ref(call, R::R3));
    Ref(call, R::R8) = ManagerOrUserOf(Ref(call, R::R4));
    Ref(call, R::R7) = fixture->GetVenue();
    // The text for a user is in both lists. A club under a computer manager can get either text,
    // and any other gets the user's text alone.
    return PickVariant(call, Ref(call, R::R8).type == ObjectType::kComputerManager
                                 ? Pair(msgid::kNewsUnbeatenRunEnded, msgid::kNewsUnbeatenRunEndedForUser)
                                 : VariantList::Of({msgid::kNewsUnbeatenRunEndedForUser}));
}

// The club passed as the second argument stays in R3, while the manager comes from the club the
// player belongs to. The two lookups are kept apart through the local.
std::int32_t SelectMatchInjuryReport(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 3) != 0) return 3;
    if (Take(call, R::R3, ObjectType::kClub, 4) != 0) return 4;
    const ObjectRef own = ClubOf(Ref(call, R::R0));
    if (!own.IsClub()) return 4;
    Ref(call, R::R8) = ManagerOf(own);
    if (Ref(call, R::R8).IsNull()) return 1;
    if (!IsManagerRef(Ref(call, R::R8))) return 5;
    // InjuryBand does two things: it gives the band for this switch and stores the matching number
    // of days, weeks or months in I80. Text and figure therefore use the same unit.
    switch (InjuryBand(call)) {
        case 0:
            return PickVariant(call, Run(msgid::kMatchInjuryReport, 5));
        case 1:
            return PickVariant(call, Run(msgid::kInjuryReportWeeks, 5));
        default:
            return PickVariant(call, Run(msgid::kInjuryReportMonths, 5));
    }
}

// 2271 and 2274 share one selector.
std::int32_t SelectIllness(SelectorCall& call, const SelectorRow&) {
    // The answer does not depend on which of the two ids was posted. It depends on who runs the
    // player's club: a human gets the texts of kIllnessHumanClub, anyone else the news texts.
    if (Take(call, R::R0, ObjectType::kPlayer, 3) != 0) return 3;
    Ref(call, R::R3) = ClubOf(Ref(call, R::R0));
    if (!Ref(call, R::R3).IsClub()) return 1;
    if (IsHumanClub(Ref(call, R::R3))) {
        Ref(call, R::R8) = CurrentUserRef();
        if (Ref(call, R::R8).type != ObjectType::kUserManager) return 1;
        return PickVariant(call, Pair(msgid::kIllnessHumanClub, msgid::kIllnessHumanClub + 1));
    }
    const ObjectRef manager = ManagerOf(Ref(call, R::R3));
    // Without a manager the second of the three texts is left out, and R8 is not written by this
    // selector.
    if (!IsManagerRef(manager)) return PickVariant(call, Pair(msgid::kIllnessNews, msgid::kIllnessNews + 2));
    Ref(call, R::R8) = manager;
    return PickVariant(call, Run(msgid::kIllnessNews, 3));
}

// Each refusal of ClubAndManager is reported as 1. The stadium is looked up after it, as it needs
// the club in R3.
std::int32_t SelectNewsPlayerUnhappy(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 1) != 0) return 1;
    if (ClubAndManager(call, 1, 1, 1) != 0) return 1;
    Ref(call, R::R7) = StadiumOf(Ref(call, R::R3));
    // The player of a human-run club gets the happy texts, whatever his status is; no status is
    // read here.
    return PickVariant(call, IsHumanClub(Ref(call, R::R3))
                                 ? Pair(msgid::kNewsPlayerHappyAtClub, msgid::kNewsPlayerHappyAtClub + 1)
                                 : Pair(msgid::kNewsPlayerUnhappy, msgid::kNewsPlayerUnhappy + 1));
}

std::int32_t SelectNewsLoanJoined(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 1) != 0) return 1;
    if (ClubAndManager(call, 1, 1, 1) != 0) return 1;
    GameWorld* world = CurrentWorld();
    // The loan is found by the player and the club he belongs to now, so R3 is the club that has
    // him on loan. Its owner goes into R4 as the other party.
    const Loan* loan =
        world ? world->Loans().FindByPlayerAndClub(Ref(call, R::R0), Ref(call, R::R3)) : nullptr;
    // A loan in another state than running is treated like no loan at all.
    if (!loan || loan->GetState() != Loan::kRunning) return 1;
    Ref(call, R::R4) = loan->GetOwner();
    return PickVariant(call, loan->GetKind() == 0
                                 ? Pair(msgid::kNewsLoanJoined, msgid::kNewsLoanJoined + 1)
                                 : Pair(msgid::kNewsLoanRestOfSeason, msgid::kNewsLoanRestOfSeason + 1));
}

// Concerns the user's own players: a player at a club not run by a human refuses with 1.
std::int32_t SelectNewsPlayerWantsPlace(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 3) != 0) return 3;
    Ref(call, R::R3) = ClubOf(Ref(call, R::R0));
    if (!Ref(call, R::R3).IsClub() || !IsHumanClub(Ref(call, R::R3))) return 1;
    Ref(call, R::R8) = CurrentUserRef();
    return PickVariant(call, VariantList::Of({msgid::kNewsPlayerWantsPlace}));
}

std::int32_t SelectScoutReportRequest(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 1) != 0) return 1;
    Ref(call, R::R3) = ClubOf(Ref(call, R::R0));
    // A player without a club can get the second or fifth of the five texts; the other three are
    // kept for players with a club.
    return PickVariant(call, Ref(call, R::R3).IsClub()
                                 ? Run(msgid::kScoutReportRequest, 5)
                                 : Pair(msgid::kScoutReportRequest + 1, msgid::kScoutReportRequest + 4));
}

std::int32_t SelectPlayerNotInterested(SelectorCall& call, const SelectorRow&) {
    // Stored without a type check on purpose of the code below, where something other than a club
    // in R3 selects its own pair of texts. The record is looked up before that, so a missing
    // record refuses in either case.
    Ref(call, R::R3) = call.args.NextRef();
    const TransferRecord* record = FindTransfer(call.args.NextRef());
    if (!record) return 1;
    if (!Ref(call, R::R3).IsClub())
        return PickVariant(call, Pair(msgid::kOfferTurnedDownByPlayer, msgid::kOfferTurnedDownByPlayer + 1));
    // The club check comes first, so the flag for a free move counts just when a club is named.
    if (record->GetRecordFlags() & TransferRecord::kFlagFreeMove)
        return PickVariant(call, Run(msgid::kFreeTransferRefused, 3));
    return PickVariant(call, Run(msgid::kPlayerNotInterested, 5));
}

// Reads the player, then the two clubs. The record is found by the player and the second club, and
// the selector refuses when there is none between them.
std::int32_t SelectNegotiations(SelectorCall& call, const SelectorRow&) {
    if (TakeDealPlayer(call) != 0) return 1;
    Ref(call, R::R3) = call.args.NextRef();
    Ref(call, R::R4) = call.args.NextRef();
    const TransferRecord* record = FindTransferOf(Ref(call, R::R0), Ref(call, R::R4));
    if (!record) return 1;
    // Without a club in R3 the one from R4 takes its place, so both slots name the same club and
    // the text is 2342 or 2343. When R4 is not a club either, the refusal is 4.
    if (!Ref(call, R::R3).IsClub()) {
        Ref(call, R::R3) = Ref(call, R::R4);
        if (!Ref(call, R::R3).IsClub()) return 4;
        call.chosen = call.manager.GetDefinition((NextGlobalRandom() & 1u) ? 2343 : 2342);
        return 0;
    }
    if (record->GetRecordFlags() & TransferRecord::kFlagFreeMove) {
        // The draw picks the text and the order of the clubs together: 0 gives 2291 with the clubs
        // as passed, 1 and 2 give 2292 and 2293 with the clubs exchanged.
        const std::uint32_t pick = NextGlobalRandom() % 3u;
        if (pick != 0) std::swap(Ref(call, R::R3), Ref(call, R::R4));
        call.chosen = call.manager.GetDefinition(2291 + static_cast<std::int32_t>(pick));
        return 0;
    }
    const std::uint16_t status = StatusOf(Ref(call, R::R0));
    // Drawn once for all four lists, as each has five entries. The general list runs from 516 to
    // 520.
    const std::int32_t index = static_cast<std::int32_t>(NextGlobalRandom() % 5u);
    std::int32_t id = 516 + index;
    if (status & kStatusListedByClub) {
        id = 606 + index;
    } else if (status & kStatusTransferRequest) {
        id = 596 + index;
        // The first three texts of this list, 596 to 598, have the club of R4 in both slots; 599
        // and 600 keep the two clubs as passed.
        if (index <= 2) Ref(call, R::R3) = Ref(call, R::R4);
    } else if (status & kStatusListedPlayingTime) {
        id = 601 + index;
    }
    call.chosen = call.manager.GetDefinition(id);
    return 0;
}

// A fixture argument: the fixture object itself, or its reference (type
// 14), which the quick match passes for the injury it reports.
const Fixture* NextFixture(SelectorCall& call) {
    // Looks at the next argument without consuming it, because the two forms are read by different
    // calls. A call of NextRef on a pointer argument would take it in the wrong form.
    const MessageArg* arg = call.args.Peek();
    if (arg && arg->IsRef()) {
        const ObjectRef ref = call.args.NextRef();
        const FixtureSystem* fixtures = CurrentFixtureSystem();
        // The reference has been consumed even when it is not a fixture. The caller gets null in
        // that case and refuses.
        return ref.type == ObjectType::kFixture && fixtures ? fixtures->GetFixture(ref) : nullptr;
    }
    return call.args.NextPointer<Fixture>();
}

std::int32_t SelectMatchInjuryNews(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 3) != 0) return 3;
    const Fixture* fixture = NextFixture(call);
    if (!fixture) return 2;
    const ObjectRef club = ClubOf(Ref(call, R::R0));
    if (!club.IsClub()) return 4;
    const CompetitionDefinition* league = FindDefinition(LeagueOf(club));
    // The league must have the lowest bit of its first flags set; a club in any other league
    // refuses with 11, as it does in SelectManagerOnLeaguePosition.
    if (!league || (league->Flags1() & 1u) == 0) return 11;
    // Passes the code from ClubAndManager on unchanged: 4 for the club, 5 for a manager of another
    // type and 1 for none.
    if (std::int32_t refused = ClubAndManager(call, 4, 5, 1); refused != 0) return refused;
    Ref(call, R::R4) = fixture->GetOpponent(club);
    switch (InjuryBand(call)) {
        case 0:
            return PickVariant(call, Pair(msgid::kMatchInjuryNews, msgid::kMatchInjuryNews + 1));
        case 1:
            return PickVariant(call, Pair(msgid::kNewsInjuryWeeksOut, msgid::kNewsInjuryBlowWeeks));
        default:
            // In the band of months both club slots name the opponent.
            Ref(call, R::R3) = Ref(call, R::R4);
            return PickVariant(call, Pair(msgid::kNewsLongInjuryMonths, msgid::kNewsLongInjuryBadNews));
    }
}

std::int32_t SelectInjuryRecurrence(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 3) != 0) return 3;
    if (std::int32_t refused = ClubAndManager(call, 1, 5, 1); refused != 0) return refused;
    // Computed before the branch because both sides need it, and because it fills the figure in
    // I80 that goes with the texts.
    const std::int32_t band = InjuryBand(call);
    if (IsHumanClub(Ref(call, R::R3))) {
        // Indexed by the band, so the order must stay days, weeks, months as InjuryBand numbers
        // them, with one entry for each of its three results.
        constexpr std::int32_t kReports[] = {msgid::kMedicalReportDays, msgid::kMedicalReportWeeks,
                                             msgid::kMedicalReportMonths};
        return PickVariant(call, Run(kReports[band], 3));
    }
    switch (band) {
        case 0:
            return PickVariant(call, Pair(msgid::kInjuryRecurrence, msgid::kInjuryRecurrence + 1));
        case 1:
            return PickVariant(call,
                               Pair(msgid::kInjuryRecurrenceWeeks, msgid::kInjuryRecurrenceConfirmedWeeks));
        default:
            return PickVariant(call,
                               Pair(msgid::kInjuryRecurrenceMonths, msgid::kInjuryRecurrenceWithoutPlayer));
    }
}

// 93 and 94: the ban and bookings after the club's last league fixture.
std::int32_t SelectBanAfterFixture(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 1) != 0) return 1;
    if (ClubAndManager(call, 1, 1, 1) != 0) return 1;
    Ref(call, R::R9) = LeagueOf(Ref(call, R::R3));
    const Fixture* last = PreviousLeagueFixture(Ref(call, R::R3));
    if (!last) return 1;
    // The opponent is asked for from the side of the club in R3, which ClubAndManager stored
    // above.
    Ref(call, R::R4) = last->GetOpponent(Ref(call, R::R3));
    Int(call, I::I80) = BanMatches(Ref(call, R::R0));
    const Player* found = refs::ToPlayer(Ref(call, R::R0));
    Int(call, I::I84) = found ? found->MatchCounters().GetBookings() : 0;
    // Each of the two ids has a single text, its own, so the posted id is passed straight on.
    return PickVariant(call, VariantList::Of({static_cast<std::int16_t>(call.id)}));
}

// 101 and 103: the club's next league fixture, with the previous month.
std::int32_t SelectNextFixture(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R0, ObjectType::kPlayer, 1) != 0) return 1;
    Ref(call, R::R3) = ClubOf(Ref(call, R::R0));
    if (!Ref(call, R::R3).IsClub()) return 1;
    Ref(call, R::R9) = LeagueOf(Ref(call, R::R3));
    // Just this message names a manager. The other one is not refused for a club without a
    // manager.
    if (call.id == msgid::kNewsYoungPlayerOfMonth) {
        Ref(call, R::R8) = ManagerOf(Ref(call, R::R3));
        if (!IsManagerRef(Ref(call, R::R8))) return 1;
    }
    const Fixture* next = NextLeagueFixture(Ref(call, R::R3));
    if (!next) return 1;
    const std::int32_t month = WorldToday().Month();
    // The award is for the month before the current one. In January the month is 1 and the result
    // is 12, not 0; in May it is 4.
    Int(call, I::I60) = month <= 1 ? 12 : month - 1;
    const ObjectRef other = next->GetOpponent(Ref(call, R::R3));
    if (call.id == msgid::kNewsYoungPlayerOfMonth) {
        Ref(call, R::R4) = other;
        return PickVariant(call, Pair(msgid::kNewsYoungPlayerOfMonth, msgid::kNewsYoungPlayerOfMonth + 1));
    }
    // The draw chooses whose story it is. This text leaves the player's club in R3 and does not
    // use the opponent, so R4 is not written.
    if (NextGlobalRandom() & 1u) return PickVariant(call, VariantList::Of({msgid::kNewsPlayerOfMonth}));
    // For the text about the next opponent the clubs trade places: the player's club moves to R4
    // first, and the opponent then takes R3. In the reverse order the player's club would be lost.
    Ref(call, R::R4) = Ref(call, R::R3);
    Ref(call, R::R3) = other;
    return PickVariant(call, VariantList::Of({msgid::kNewsPlayerOfMonthNextOpponent}));
}

std::int32_t SelectNewsLeadersWillNotLetUp(SelectorCall& call, const SelectorRow&) {
    Ref(call, R::R9) = call.args.NextRef();
    const CompetitionSystem* system = CurrentCompetitionSystem();
    const Competition* running =
        system && !Ref(call, R::R9).IsNull() ? system->FindByDefinitionId(Ref(call, R::R9).index) : nullptr;
    if (!running) return 1;
    // Row 0 is never used by a table: as written, this finds no club.
    Ref(call, R::R3) = running->Table().GetClubAt(0);
    if (!Ref(call, R::R3).IsClub()) return 1;
    Ref(call, R::R8) = ManagerOf(Ref(call, R::R3));
    if (!IsManagerRef(Ref(call, R::R8))) return 1;
    return PickVariant(call, Run(msgid::kNewsLeadersWillNotLetUp, 5));
}

// There is one text, so the checks decide just whether it appears. The manager is tested before
// the league is looked up.
std::int32_t SelectNewsClubInForm(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R3, ObjectType::kClub, 4) != 0) return 4;
    Ref(call, R::R8) = ManagerOf(Ref(call, R::R3));
    if (!IsManagerRef(Ref(call, R::R8))) return 1;
    Ref(call, R::R9) = LeagueOf(Ref(call, R::R3));
    return PickVariant(call, VariantList::Of({msgid::kNewsClubInForm}));
}

// ---- Reports: titles, runs, fixtures, rankings --------------------------

// Posts another message from inside a selector. The post resets the shared
// parameters, so those this selector has written are kept aside and put
// back: the outer message shows its own slots, not the inner one's.
void PostInner(SelectorCall& call, ObjectRef subject, std::int32_t id,
               std::initializer_list<MessageArg> args) {
    // A full copy, covering reference and number slots alike. It covers just the parameters: the
    // arguments and the chosen definition of the outer call are not part of it.
    const MessageParameters kept = call.params;
    call.manager.PostMessage(subject, id, args);
    call.params = kept;
}

// Gives null when there is no competition system or no league for the club, so the callers need a
// single null test for all these cases.
const Competition* RunningLeague(ObjectRef club) {
    const CompetitionSystem* system = CurrentCompetitionSystem();
    const ObjectRef league = LeagueOf(club);
    return system && !league.IsNull() ? system->FindByDefinitionId(league.index) : nullptr;
}

std::int32_t PreviousMonth() {
    const std::int32_t month = WorldToday().Month();
    return month <= 1 ? 12 : month - 1;
}

// The arguments come as club, other club, two numbers and the league. They must be read in this
// order, and a further club follows when the first number is 1.
std::int32_t SelectNewsChampionsWithMatchesLeft(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R3, ObjectType::kClub, 4) != 0 || Take(call, R::R4, ObjectType::kClub, 4) != 0)
        return 4;
    Int(call, I::I80) = call.args.NextInt();
    Int(call, I::I84) = call.args.NextInt();
    if (Take(call, R::R9, ObjectType::kLeagueDefinition, 9) != 0) return 9;
    Ref(call, R::R8) = ManagerOrUserOf(Ref(call, R::R3));
    if (!IsManagerRef(Ref(call, R::R8))) return 1;
    if (Int(call, I::I80) == 1) {
        // With one match left, an extra club argument replaces the one already in R4. If it is
        // missing or not a club, the message refuses with 4.
        if (Take(call, R::R4, ObjectType::kClub, 4) != 0) return 4;
        return PickVariant(call, VariantList::Of({msgid::kNewsChampionsOneMatchLeft}));
    }
    return PickVariant(call, VariantList::Of({msgid::kNewsChampionsWithMatchesLeft}));
}

// 82 and 85..88 read the club's row in its running league.
struct LeagueRow {
    // Can be set while row is still null, for a club its table does not list. SelectNewsRelegation
    // and SelectNewsSeasonOver therefore test the row on their own.
    const Competition* competition = nullptr;
    const CompetitionTableRow* row = nullptr;
};

std::int32_t SelectNewsChampions(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R3, ObjectType::kClub, 4) != 0) return 4;
    const Competition* league = RunningLeague(Ref(call, R::R3));
    if (!league) return 9;
    Ref(call, R::R9) = LeagueOf(Ref(call, R::R3));
    // Points into the competition's own table, which this function does not change, so the figures
    // can be read from it further down.
    const CompetitionTableRow* row = league->Table().GetClubRow(Ref(call, R::R3));
    if (!row) return 1;
    Ref(call, R::R8) = ManagerOf(Ref(call, R::R3));
    if (Ref(call, R::R8).IsNull()) return 5;
    if (!IsManagerRef(Ref(call, R::R8))) return 1;
    const Fixture* next = NextLeagueFixture(Ref(call, R::R3));
    // Every text of this story needs an opponent ahead, so a finished fixture list refuses with 2,
    // even for an unbeaten champion.
    if (!next) return 2;
    Ref(call, R::R4) = next->GetOpponent(Ref(call, R::R3));
    if (!Ref(call, R::R4).IsClub()) return 2;
    // An unbeaten club has a text of its own and makes no draw here. It also keeps a figure of 0
    // defeats out of text 82 below.
    if (row->Lost() == 0) return PickVariant(call, VariantList::Of({msgid::kNewsClubUnbeaten}));
    // The draw is made here and not in PickVariant because the figure in I80 depends on the text:
    // 82 takes the defeats, 83 the points, and 84 does not set it.
    switch (NextGlobalRandom() % 3u) {
        case 0:
            Int(call, I::I80) = static_cast<std::int32_t>(row->Lost());
            call.chosen = call.manager.GetDefinition(82);
            return 0;
        case 1:
            Int(call, I::I80) = static_cast<std::int32_t>(row->Points());
            call.chosen = call.manager.GetDefinition(83);
            return 0;
        default:
            call.chosen = call.manager.GetDefinition(84);
            return 0;
    }
}

// The start of 85 and 88: the club, its league's running competition whose
// definition has a reference of type 21 or 38, the league and the manager.
std::int32_t LeagueReportStart(SelectorCall& call, LeagueRow& out, std::uint8_t emptyManager) {
    if (Take(call, R::R3, ObjectType::kClub, 4) != 0) return 4;
    out.competition = RunningLeague(Ref(call, R::R3));
    // A missing competition or definition leaves own as an empty reference. The type test below
    // then refuses, so the later use of out.competition is reached just with a competition in
    // place.
    const CompetitionDefinition* definition = out.competition ? out.competition->GetDefinition() : nullptr;
    const ObjectRef own = definition ? definition->GetRef() : ObjectRef();
    if (own.type != ObjectType::kLeagueDefinition && own.type != ObjectType::kCupDefinition) return 1;
    Ref(call, R::R9) = LeagueOf(Ref(call, R::R3));
    Ref(call, R::R8) = ManagerOf(Ref(call, R::R3));
    // The code for a missing manager differs between the callers: SelectNewsRelegation passes 5
    // and SelectNewsSeasonOver passes 1.
    if (Ref(call, R::R8).IsNull()) return emptyManager;
    if (!IsManagerRef(Ref(call, R::R8))) return 1;
    // May be null, and the function still returns 0. Checking the row is left to the caller.
    out.row = out.competition->Table().GetClubRow(Ref(call, R::R3));
    return 0;
}

std::int32_t SelectNewsRelegation(SelectorCall& call, const SelectorRow&) {
    LeagueRow at;
    if (std::int32_t refused = LeagueReportStart(call, at, 5); refused != 0) return refused;
    if (!at.row) return 1;
    // A club without a win has its own text, which comes before the draw. It also means that text
    // 86, which gives the number of wins, is used from 1 win upwards.
    if (at.row->Won() == 0) return PickVariant(call, VariantList::Of({msgid::kNewsClubWithoutWin}));
    switch (NextGlobalRandom() % 3u) {
        case 0:
            Int(call, I::I80) = static_cast<std::int32_t>(at.row->Points());
            call.chosen = call.manager.GetDefinition(85);
            return 0;
        case 1:
            Int(call, I::I80) = static_cast<std::int32_t>(at.row->Won());
            call.chosen = call.manager.GetDefinition(86);
            return 0;
        default:
            // This text alone replaces the league in R9 by the reference of the running
            // competition's definition. It also needs two figures, the defeats in I80 and the
            // matches played in I84.
            Ref(call, R::R9) = at.competition->GetDefinition()->GetRef();
            Int(call, I::I80) = static_cast<std::int32_t>(at.row->Lost());
            Int(call, I::I84) = static_cast<std::int32_t>(at.row->GamesPlayed());
            call.chosen = call.manager.GetDefinition(87);
            return 0;
    }
}

std::int32_t SelectNewsSeasonOver(SelectorCall& call, const SelectorRow&) {
    LeagueRow at;
    if (std::int32_t refused = LeagueReportStart(call, at, 1); refused != 0) return refused;
    // The place is looked up in the table as it stands, without a sorted copy, and goes into two
    // slots.
    const std::int32_t index = at.competition->Table().GetClubRowIndex(Ref(call, R::R3));
    Int(call, I::I80) = index;
    Int(call, I::I72) = index;
    if (!at.row) return 1;
    Int(call, I::I84) = static_cast<std::int32_t>(at.row->Points());
    // A place of 0 or a club without points ends with 0 and no pick.
    if (Int(call, I::I80) == 0 || Int(call, I::I84) == 0) return 0;
    return PickVariant(call, VariantList::Of({msgid::kNewsSeasonOver}));
}

// 111, 113, 115 and 117: the club's next league fixture.
std::int32_t SelectFixturePreview(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R3, ObjectType::kClub, 1) != 0) return 1;
    Int(call, I::I80) = call.args.NextInt();
    Ref(call, R::R8) = ManagerOf(Ref(call, R::R3));
    if (!IsManagerRef(Ref(call, R::R8))) return 1;
    const Fixture* next = NextLeagueFixture(Ref(call, R::R3));
    if (!next) return 1;
    Ref(call, R::R4) = next->GetOpponent(Ref(call, R::R3));
    if (!Ref(call, R::R4).IsClub()) return 1;
    // The text for the next opponent is alone in not getting the stadium and the league, so these
    // slots are not written for it.
    if (call.id != msgid::kPreviewNextOpponent) {
        Ref(call, R::R7) = StadiumOf(Ref(call, R::R3));
        Ref(call, R::R9) = LeagueOf(Ref(call, R::R3));
    }
    if (call.id == msgid::kPreviewNextOpponent || call.id == msgid::kPreviewWantsPoints)
        Int(call, I::I76) = static_cast<std::int32_t>(next->KickOffMinutes());
    // The posted id is not among its own variants here: the definition picked is
    // kNewsNextFixtureDate.
    if (call.id == msgid::kPreviewNextOpponent)
        return PickVariant(call, VariantList::Of({msgid::kNewsNextFixtureDate}));
    // The value is not used, but the call moves the global random sequence on by one. Taking it
    // out would change the next draw here and those that follow in the game.
    if (call.id == msgid::kPreviewHardGame) NextGlobalRandom();
    // The choice is between the posted id and the one after it.
    const std::int32_t first = call.id;
    call.chosen = call.manager.GetDefinition(first + static_cast<std::int32_t>(NextGlobalRandom() & 1u));
    return 0;
}

std::int32_t SelectManagerOnLeaguePosition(SelectorCall& call, const SelectorRow&) {
    // The manager comes before the club in the arguments, and each has its own refusal code.
    if (Take(call, R::R8, ObjectType::kComputerManager, 5) != 0) return 5;
    if (Take(call, R::R3, ObjectType::kClub, 4) != 0) return 4;
    const CompetitionDefinition* league = FindDefinition(LeagueOf(Ref(call, R::R3)));
    if (!league || (league->Flags1() & 1u) == 0) return 11;
    const CompetitionSystem* system = CurrentCompetitionSystem();
    const Competition* running = system ? system->FindByDefinitionId(league->GetRef().index) : nullptr;
    // The place is -1 when the league has no running competition. The message is not refused for
    // that, so the slots can hold -1.
    const std::int32_t index = running ? running->Table().GetClubRowIndex(Ref(call, R::R3)) : -1;
    Int(call, I::I80) = index;
    Int(call, I::I72) = index;
    Ref(call, R::R9) = league->GetRef();
    // Three texts, 66 to 68.
    call.chosen = call.manager.GetDefinition(66 + static_cast<std::int32_t>(NextGlobalRandom() % 3u));
    return 0;
}

std::int32_t SelectNewsCupFinalWon(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R3, ObjectType::kClub, 1) != 0) return 1;
    Ref(call, R::R11) = call.args.NextRef();
    if (!FindDefinition(Ref(call, R::R11))) return 1;
    // Stored without a check, so the message does not depend on the other club being given.
    Ref(call, R::R4) = call.args.NextRef();
    Ref(call, R::R8) = ManagerOf(Ref(call, R::R3));
    if (!IsManagerRef(Ref(call, R::R8))) return 1;
    const Person* manager = refs::ResolvePerson(Ref(call, R::R8));
    // The cast gives null for a person who is not a Manager, and the second test keeps computer
    // managers out. Just a human winner gets the additional message from the chairman.
    const auto* computer = dynamic_cast<const Manager*>(manager);
    if (computer && computer->IsHuman())
        PostInner(call, ChairmanOf(Ref(call, R::R3)), msgid::kReachedFinal, {Ref(call, R::R11)});
    // Comes after PostInner, so nothing done by the inner post can replace this choice.
    call.chosen = call.manager.GetDefinition(77 + static_cast<std::int32_t>(NextGlobalRandom() % 3u));
    return 0;
}

std::int32_t SelectNewsManagerOfMonth(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R8, ObjectType::kComputerManager, 5) != 0) return 5;
    // The club is derived from the manager, so a manager without a club refuses with 1.
    Ref(call, R::R3) = ClubOf(Ref(call, R::R8));
    if (!Ref(call, R::R3).IsClub()) return 1;
    Ref(call, R::R9) = LeagueOf(Ref(call, R::R3));
    const Competition* running = RunningLeague(Ref(call, R::R3));
    if (!running) return 1;
    const std::int32_t index = running->Table().GetClubRowIndex(Ref(call, R::R3));
    Int(call, I::I80) = index;
    Int(call, I::I72) = index;
    // The next fixture is looked up before the chairman's message is posted. A refusal here
    // therefore leaves no stray inner message behind.
    const Fixture* next = NextLeagueFixture(Ref(call, R::R3));
    if (!next) return 1;
    Ref(call, R::R4) = next->GetOpponent(Ref(call, R::R3));
    Int(call, I::I60) = PreviousMonth();
    // For the user's own manager the chairman adds a message. PostInner puts the slots back, so
    // the month, the place and the clubs written above are still there for the news itself.
    if (Ref(call, R::R3) == CurrentUserClubRef())
        PostInner(call, ChairmanOf(Ref(call, R::R3)), msgid::kChairmanOnLeague, {Ref(call, R::R3)});
    call.chosen = call.manager.GetDefinition(105 + static_cast<std::int32_t>(NextGlobalRandom() & 1u));
    return 0;
}

std::int32_t SelectNewsManagerOfSeason(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R8, ObjectType::kComputerManager, 1) != 0) return 1;
    Ref(call, R::R3) = ClubOf(Ref(call, R::R8));
    if (!Ref(call, R::R3).IsClub()) return 1;
    Ref(call, R::R9) = LeagueOf(Ref(call, R::R3));
    if (Ref(call, R::R9).type != ObjectType::kLeagueDefinition) return 1;
    // Chosen before the inner post, unlike in SelectNewsManagerOfMonth. The draw for this text
    // therefore comes ahead of draws the inner message may make.
    call.chosen = call.manager.GetDefinition(248 + static_cast<std::int32_t>(NextGlobalRandom() % 4u));
    if (Ref(call, R::R3) == CurrentUserClubRef())
        PostInner(call, ChairmanOf(Ref(call, R::R3)), msgid::kChairmanSeesManagerOnLeague,
                  {Ref(call, R::R3)});
    return 0;
}

std::int32_t SelectNewsManagerSigning(SelectorCall& call, const SelectorRow&) {
    TransferRecord* record = FindTransfer(call.args.NextRef());
    if (!record) return 1;
    // The record is marked closed before the parties are checked. A refusal further down leaves
    // this state and the cleared deadline in place, while Close is called at the end just when a
    // text was chosen.
    record->SetState(TransferRecord::kClosed);
    record->SetDeadline(0);
    Ref(call, R::R0) = record->GetPlayer();
    Ref(call, R::R3) = record->GetBuyer();
    Ref(call, R::R4) = record->GetSeller();
    if (!Ref(call, R::R4).IsClub()) return 1;
    Int(call, I::I100) = static_cast<std::int32_t>(record->GetFee());
    // A first condition on the selling club: it must have a manager or a user behind it. The slot
    // is then filled anew from the buying club in either branch.
    Ref(call, R::R8) = ManagerOrUserOf(Ref(call, R::R4));
    if (!IsManagerRef(Ref(call, R::R8))) return 1;
    std::int32_t chosen = 0;
    // The draw settles which text is tried, and there is no second attempt with the other. 270
    // needs a manager at the buying club, while 271 needs the user there; with 271 drawn for a
    // computer-run buyer the message refuses.
    if (NextGlobalRandom() & 1u) {
        Ref(call, R::R8) = ManagerOf(Ref(call, R::R3));
        if (!IsManagerRef(Ref(call, R::R8))) return 1;
        chosen = 270;
    } else {
        Ref(call, R::R8) = ManagerOrUserOf(Ref(call, R::R3));
        if (Ref(call, R::R8).type != ObjectType::kUserManager) return 1;
        chosen = 271;
    }
    call.chosen = call.manager.GetDefinition(chosen);
    record->Close();
    return 0;
}

// 142, 145 and 148: the three clubs first in a ranking of the definition's
// clubs (by strength, by strength from the weakest, by balance).
std::int32_t SelectRanking(SelectorCall& call, const SelectorRow&) {
    Ref(call, R::R9) = call.args.NextRef();
    const CompetitionDefinition* definition = FindDefinition(Ref(call, R::R9));
    const CompetitionSystem* system = CurrentCompetitionSystem();
    // The definition alone is not enough: its competition must also be found in the competition
    // system.
    if (!definition || !system || !system->FindByDefinitionId(definition->GetRef().index)) return 1;
    // The mode tells RankClubs what to rank by: 0 for the strongest, 1 for the weakest and 2, left
    // for the remaining id, for the richest.
    const std::int32_t mode = call.id == msgid::kNewsStrongestSides ? 0
                              : call.id == msgid::kNewsWeakestSides ? 1
                                                                    : 2;
    DynArray<ListRow> rows;
    // Asks for three rows and refuses with fewer, because rows 0 to 2 are read without a further
    // check.
    if (definition->RankClubs(mode, &rows, 3) <= 2) return 1;
    Ref(call, R::R3) = rows.Data()[0].ref;
    Ref(call, R::R4) = rows.Data()[1].ref;
    Ref(call, R::R5) = rows.Data()[2].ref;
    if (!Ref(call, R::R3).IsClub()) return 1;
    Ref(call, R::R8) = ManagerOf(Ref(call, R::R3));
    if (!IsManagerRef(Ref(call, R::R8))) return 1;
    // Just the ranking by money gives a figure, the one of the first club, rounded by RoundMoney
    // before it is cut to 32 bits.
    if (call.id == msgid::kNewsRichestSides)
        Int(call, I::I100) = static_cast<std::int32_t>(RoundMoney(rows.Data()[0].keys[1], 1));
    // The ids 142, 145 and 148 lie three apart, so the three variants of each start at the posted
    // id.
    return PickVariant(call, Run(call.id, 3));
}

// 2202 (22 December): the three best players of the year by average match
// rating, among those rated above 87 who played in more than half of their
// club's played matches.
std::int32_t SelectChristmas(SelectorCall& call, const SelectorRow&) {
    GameWorld* world = CurrentWorld();
    const FixtureSystem* fixtures = CurrentFixtureSystem();
    if (!world || !fixtures) return 1;
    struct Best {
        ObjectRef player, club;
        // Lower than an average of 0, so a place that is still empty gives way to a player with
        // any average from 0 up.
        std::int32_t average = -1;
    };
    Best best[3];
    ClubTable& clubs = world->Clubs();
    // Starts at 1, so slot 0 of the club table is not looked at. Empty slots further on give null
    // and are skipped.
    for (std::int32_t index = 1; index < clubs.SlotCount(); ++index) {
        const Club* club = clubs.GetItem(index);
        if (!club || !club->GetRoster()) continue;
        RefList played;
        FixtureFilter filter;
        // The filter writes the fixtures it finds into this list, while the call itself gives
        // their number. Both are used below: the list to look for the player, the number to judge
        // his share.
        filter.out = &played;
        filter.club = club->m_ref;
        filter.playedOnly = 1;
        const std::int32_t matches = fixtures->ListFixtures(filter);
        // A club that has not played yet has no appearances to count, so its squad is not read.
        if (matches <= 0) continue;
        RefList squad;
        club->GetRoster()->ListSquadPlayers(&squad);
        for (const ObjectRef& ref : squad) {
            const Player* player = refs::ToPlayer(ref);
            // Tested before the match reports are searched, so that search runs for few players.
            // 87 itself is not enough; 88 is.
            if (!player || player->CurrentRating() <= 87) continue;
            std::int32_t appeared = 0;
            for (const ObjectRef& fixtureRef : played) {
                const Fixture* fixture = fixtures->GetFixture(fixtureRef);
                // FindLine needs these two for its answer, but just the fact that a line was found
                // counts here.
                std::int32_t side = 0, line = 0;
                if (fixture && fixture->Report().FindLine(ref, side, line)) ++appeared;
            }
            // Doubling avoids a fraction. Of 10 matches a player needs 6, since 5 * 2 = 10 is not
            // more than 10; of 11 he also needs 6.
            if (appeared * 2 <= matches) continue;
            const std::int32_t average = AverageRating(*player);
            for (Best& slot : best) {
                // Strictly greater, so of two equal averages the player found first keeps the
                // higher place.
                if (average > slot.average) {
                    // Moves the lower places down from the end, so nothing is overwritten before
                    // it is copied. With 90 and 88 in the first two places, a new 89 skips the
                    // first, sends 88 to the third and takes the second. The break is needed, or
                    // the same player would be entered again below himself.
                    for (Best* move = &best[2]; move != &slot; --move) *move = *(move - 1);
                    slot = Best{ref, club->m_ref, average};
                    break;
                }
            }
        }
    }
    // The places fill from the top, so an empty third place means there are fewer than three
    // players.
    if (best[2].player.IsNull()) return 1;
    // Player and club of the same place are kept in step: R0 with R3, R1 with R4, R2 with R5.
    Ref(call, R::R0) = best[0].player;
    Ref(call, R::R1) = best[1].player;
    Ref(call, R::R2) = best[2].player;
    Ref(call, R::R3) = best[0].club;
    Ref(call, R::R4) = best[1].club;
    Ref(call, R::R5) = best[2].club;
    return PickVariant(call, Run(msgid::kChristmas, 3));
}

// ---- Table reports ------------------------------------------------------

// One of the six table reports: how the club is drawn from a copy sorted
// by points, which group its place in the table (sorted with mode 8) gives,
// and the new delivery delay of the definition picked.
struct TableReport {
    std::int32_t id;
    // The number of rows the draw can choose between; the index runs from 0 to k - 1.
    std::uint32_t k;
    // Both are added to the same index: a gives the row the club is read from in the copy sorted
    // by points, and b the place its position is then compared with.
    std::int32_t a, b;
    // The first has an effect just when the second is set, because the check for a manager lies
    // inside the step that looks him up.
    bool managerRequired, managerWanted;
    std::int32_t figureOffset;  // I80 and I72 = d + offset; -1 for none
    std::uint32_t delayModulo;  // 0 leaves the delay
};

// InstallWorldSelectors walks this table too, so an entry added here is registered without a
// further step. The remainder by k rules out k = 0 for an entry that takes the draw by points in
// SelectTableReport.
constexpr TableReport kTableReports[] = {
    {msgid::kLeagueReportClimbing, 3, 1, 0, false, false, -1, 0},
    {msgid::kLeagueReportBeyondExpectations, 2, 5, 4, false, false, -1, 7},
    {msgid::kLeagueReportManagerLiftsClub, 3, 7, 6, false, true, -1, 14},
    {msgid::kLeagueReportBetterThanDeserved, 4, 1, 0, true, true, 1, 3},
    {msgid::kLeagueReportTitleHunt, 5, 4, 0, true, true, 4, 4},
    {msgid::kLeagueReportAwayFromBottom, 0, 0, 0, true, true, -1, 5},
};

// Gives null for a reference of another type as well as for a missing system, so the callers have
// one test for a bad argument.
const Competition* CompetitionArgument(ObjectRef ref) {
    const CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system || ref.IsNull() || ref.type != ObjectType::kCompetitionNode) return nullptr;
    return system->GetCompetition(ref.index);
}

std::int32_t SelectTableReport(SelectorCall& call, const SelectorRow&) {
    const TableReport* report = nullptr;
    // Finds the entry for the posted id. The ids are registered from the same table, so an id
    // installed there has one.
    for (const TableReport& r : kTableReports)
        if (r.id == call.id) report = &r;
    if (!report) return 1;
    const Competition* competition = CompetitionArgument(call.args.NextRef());
    if (!competition) return 1;
    const std::int32_t kind = call.args.NextInt();
    const CompetitionDefinition* definition = competition->GetDefinition();
    Ref(call, R::R9) = definition ? definition->GetRef() : ObjectRef();
    const CompetitionTable& own = competition->Table();
    if (own.RowCount() <= 0) return 1;

    CompetitionTable byPosition;
    // This sorted copy is used for the club's position whichever way the club itself is drawn.
    own.CopyTo(byPosition, 8);
    std::int32_t place = 0;  // the row the club is taken from
    ObjectRef club;
    if (report->id == 1945) {
        // Counted from the bottom; a table of one club leaves nothing to draw.
        RefList clubs;
        const std::int32_t n = byPosition.ListClubs(clubs);
        const std::uint32_t draw = NextGlobalRandom();
        // A step of 1 to 6 places. With 20 clubs and a draw of 14, the remainder is 2, so c is 3
        // and the place is 17.
        std::int32_t c = static_cast<std::int32_t>(draw % 6u) + 1;
        if (n >= 1 && n <= 6) {
            if (n == 1) return 1;
            // In a small table the step is kept to n - 1 at most, so the place does not fall below
            // 1. With 4 clubs and a draw of 7, the remainder by 3 is 1, so c is 2 and the place is
            // 2.
            c = static_cast<std::int32_t>(draw % static_cast<std::uint32_t>(n - 1)) + 1;
        }
        place = n - c;
        club = own.GetClubAt(place);
    } else {
        CompetitionTable byPoints;
        own.CopyTo(byPoints, 1);
        // For k = 2, a = 5, b = 4 and an index of 1, the club is read from row 6 of the copy by
        // points and compared with place 5.
        const std::int32_t index = static_cast<std::int32_t>(NextGlobalRandom() % report->k);
        place = index + report->a;
        club = byPoints.GetClubAt(place);
        place = index + report->b;
    }
    // A row beyond the table's end holds no club.
    if (!club.IsClub()) return 1;
    Ref(call, R::R3) = club;
    const std::int32_t p = byPosition.GetClubRowIndex(club);
    // Positive when the club stands further down the table than the place it is compared with:
    // position 6 against place 5 gives 1.
    const std::int32_t d = p - place;
    // The three groups are d of 1 or more, d of -2 or less, and the two values between them, 0 and
    // -1.
    const std::int32_t group = d >= 1 ? 0 : d <= -2 ? 1 : 2;
    const std::int32_t third = kind == 0 ? 0 : kind == 1 ? 1 : 2;
    // The offset is added to the difference before it is shown: d = 2 with an offset of 4 gives 6.
    // Both slots get the same figure.
    if (report->figureOffset >= 0) {
        Int(call, I::I80) = d + report->figureOffset;
        Int(call, I::I72) = d + report->figureOffset;
    }
    if (report->managerWanted) {
        Ref(call, R::R8) = ManagerOf(club);
        // Reports that want a manager without requiring him go on with whatever ManagerOf gave.
        if (report->managerRequired && !IsManagerRef(Ref(call, R::R8))) return 1;
    }
    // Each report owns 27 ids: three groups of 9, each with three kinds of 3 texts. Group 1, kind
    // 1 and a draw of 2 give 9 + 3 + 2, so the id is the report's own + 14.
    std::int32_t chosen =
        report->id + 9 * group + 3 * third + static_cast<std::int32_t>(NextGlobalRandom() % 3u);
    // 1890 is the last of the 27 ids of report 1864. Without a manager in R8 the text before it is
    // used.
    if (report->id == 1864 && chosen == 1890 && !IsManagerRef(Ref(call, R::R8))) chosen = 1889;
    MessageDefinition* definitionChosen = call.manager.GetDefinition(chosen);
    call.chosen = definitionChosen;
    // A definition that was not found must not be touched, and a modulo of 0 would make the
    // remainder below undefined.
    if (definitionChosen && report->delayModulo != 0) {
        // Gives 1 up to the modulo: a modulo of 7 gives delays from 1 to 7.
        std::int32_t delay = static_cast<std::int32_t>(NextGlobalRandom() % report->delayModulo) + 1;
        // Keeps the lowest three bits, so the delay of this report lies between 0 and 7: 7 stays
        // 7, 8 becomes 0 and 9 becomes 1.
        if (report->id == 1864) delay &= 7;
        // The delay is set on the definition itself, so it belongs to the text and not to this one
        // posting.
        definitionChosen->SetDelay(delay);
    }
    return 0;
}

// 2044: a competition of exactly two clubs (a final): the closer their
// strengths, the more even the report.
std::int32_t SelectNewsFinalDrawn(SelectorCall& call, const SelectorRow&) {
    // The argument is checked here before CompetitionArgument is called, so a wrong reference (7)
    // can be told from a competition that does not exist (11).
    const ObjectRef ref = call.args.NextRef();
    if (ref.IsNull() || ref.type != ObjectType::kCompetitionNode) return 7;
    const Competition* competition = CompetitionArgument(ref);
    if (!competition) return 11;
    const CompetitionDefinition* definition = competition->GetDefinition();
    Ref(call, R::R11) = definition ? definition->GetRef() : ObjectRef();
    CompetitionTable sorted;
    competition->Table().CopyTo(sorted, 8);
    RefList clubs;
    // Any other number of clubs is not a final and refuses with 1. The two reads below rely on
    // this.
    if (sorted.ListClubs(clubs) != 2) return 1;
    const ObjectRef a = clubs.Data()[0];
    const ObjectRef b = clubs.Data()[1];
    // A missing definition gives 0, which leads to the same ids as every competition other than 31
    // and 32.
    const std::int32_t id = definition ? definition->GetRef().index : 0;
    // Nine ids in three blocks of three: entries 0 to 2 come from top and 3 to 8 from rest. For id
    // 31 the pool is 2032 to 2034 followed by 2026 to 2031.
    std::array<std::int16_t, 9> pool{};
    const std::int16_t top = id == 31 ? 2032 : id == 32 ? 2041 : 2050;
    const std::int16_t rest = id == 31 ? 2026 : id == 32 ? 2035 : 2044;
    for (std::int16_t i = 0; i < 3; ++i)
        pool[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(top + i);
    for (std::int16_t i = 0; i < 6; ++i)
        pool[static_cast<std::size_t>(i + 3)] = static_cast<std::int16_t>(rest + i);
    const Club* clubA = refs::ToClub(a);
    const Club* clubB = refs::ToClub(b);
    // A club that does not resolve makes the gap 0, so the sides count as even.
    const std::int32_t gap = clubA && clubB ? clubA->TeamStrength() - clubB->TeamStrength() : 0;
    std::size_t first = 0;
    bool aLeads = true;
    // Differences from -2 to 2 keep the first block and the clubs in table order. From 3 on,
    // either way, a draw chooses the second block with that order or the third block with the
    // clubs exchanged.
    if (gap < -2 || gap > 2) {
        if (NextGlobalRandom() & 1u) {
            first = 3;
        } else {
            first = 6;
            aLeads = false;
        }
    }
    Ref(call, R::R3) = aLeads ? a : b;
    Ref(call, R::R4) = aLeads ? b : a;
    // Follows the club that ended up in R3, so it has to come after the order is settled.
    Ref(call, R::R8) = ManagerOrUserOf(Ref(call, R::R3));
    return PickVariant(call, VariantList::Of({pool[first], pool[first + 1], pool[first + 2]}));
}

// ---- Completed transfers, sendings-off, league links --------------------

// Countries whose clubs count as near one another for transfer news.
bool InNearGroup(ObjectRef country) {
    if (country.IsNull()) return false;
    // Compares the index alone; the type of the reference plays no part, here and in
    // NearCountries.
    for (std::uint16_t index : {29, 64, 71, 76, 94})
        if (country.index == index) return true;
    return false;
}

// Two countries are near when they are the same country or both lie in the
// near group; an unknown country is near nothing.
bool NearCountries(ObjectRef a, ObjectRef b) {
    if (a.IsNull() || b.IsNull()) return false;
    // The test for the same country comes first, so two clubs of one country are near even when
    // that country is outside the group.
    return a.index == b.index || (InNearGroup(a) && InNearGroup(b));
}

// 72: the news of a completed transfer. The list depends on whether the
// seller is a club, whether the buyer is near it or the player, the
// player's rating and whether the buyer has a league fixture ahead.
std::int32_t SelectNewsSigningOnContract(SelectorCall& call, const SelectorRow&) {
    const TransferRecord* record = FindTransfer(call.args.NextRef());
    if (!record) return 1;
    Ref(call, R::R0) = record->GetPlayer();
    const Player* player =
        Ref(call, R::R0).type == ObjectType::kPlayer ? refs::ToPlayer(Ref(call, R::R0)) : nullptr;
    if (!player) return 1;
    const std::int32_t rating = player->CurrentRating();
    Ref(call, R::R3) = record->GetBuyer();
    if (!Ref(call, R::R3).IsClub()) return 1;
    Ref(call, R::R8) = ManagerOf(Ref(call, R::R3));
    if (!IsManagerRef(Ref(call, R::R8))) return 1;
    // May be null and is not a reason to refuse. It decides whether the texts about a coming match
    // take part.
    const Fixture* next = NextLeagueFixture(Ref(call, R::R3));
    const ObjectRef seller = record->GetSeller();
    // Stored before it is known to be a club, so R4 can hold something else for a free signing.
    // The branches below judge by the local.
    Ref(call, R::R4) = seller;
    // These slots are filled for every branch, because the text is drawn from a mixed list and can
    // need any of them.
    Int(call, I::I100) = static_cast<std::int32_t>(record->GetFee());
    Int(call, I::I80) = record->GetContractYears();
    Int(call, I::I104) = static_cast<std::int32_t>(record->GetWage());
    Ref(call, R::R7) = StadiumOf(Ref(call, R::R3));
    Ref(call, R::R9) = LeagueOf(Ref(call, R::R3));
    Ref(call, R::R12) = CountryOf(Ref(call, R::R3));
    const ObjectRef buyerCountry = Ref(call, R::R12);
    const ObjectRef playerCountry = player->GetCountryRef();
    // The limit is included: a rating of 85 counts as top, 84 does not.
    const bool top = rating >= 85;
    VariantList list;
    if (seller.IsClub()) {
        // One near country is enough, either that of the selling club or that of the player.
        const bool near =
            NearCountries(buyerCountry, CountryOf(seller)) || NearCountries(buyerCountry, playerCountry);
        if (near && !top) {
            // The two lists differ by one entry: kNewsSigningForNextGame is in the list just when
            // there is a next fixture.
            list =
                next ? VariantList::Of({msgid::kNewsSigningOnContract, msgid::kNewsSigningForNextGame,
                                        msgid::kNewsPlayerMoved, msgid::kNewsPlayerMoved + 1,
                                        msgid::kNewsManagerBringsPlayer, msgid::kNewsManagerBringsPlayer + 1,
                                        msgid::kNewsManagerBringsPlayer + 2})
                     : VariantList::Of({msgid::kNewsSigningOnContract, msgid::kNewsPlayerMoved,
                                        msgid::kNewsPlayerMoved + 1, msgid::kNewsManagerBringsPlayer,
                                        msgid::kNewsManagerBringsPlayer + 1,
                                        msgid::kNewsManagerBringsPlayer + 2});
        } else if (near) {
            // The fixture ahead gives the kick-off the text names; the
            // other club of the story stays the seller.
            if (next) Int(call, I::I76) = static_cast<std::int32_t>(next->KickOffMinutes());
            // Without a fixture ahead a single text is left for a top player.
            list = next ? VariantList::Of({msgid::kNewsStarSigningForNextMatch, msgid::kNewsStarSigning})
                        : VariantList::Of({msgid::kNewsStarSigning});
        } else {
            // For a move from further away the fixture plays no part. The rating chooses between
            // two lists of four texts each.
            list = top ? VariantList::Of(
                             {msgid::kNewsStarSigningFromAbroad, msgid::kNewsStarSigningFromAbroad + 1,
                              msgid::kNewsStarLeavesForAbroadDeal, msgid::kNewsStarLeavesForAbroadDeal + 1})
                       : VariantList::Of({msgid::kNewsSigningFromAbroad, msgid::kNewsSigningFromAbroad + 1,
                                          msgid::kNewsManagerSigningFromAbroad,
                                          msgid::kNewsManagerSigningFromAbroad + 1});
        }
    } else if (NearCountries(buyerCountry, playerCountry)) {
        // Without a selling club just the player's country can be compared. A top player has two
        // texts here and others have four, and the same split holds for the last branch.
        list = top ? Pair(msgid::kNewsTopFreeSigning, msgid::kNewsTopFreeSigning + 1)
                   : Run(msgid::kNewsFreeSigning, 4);
    } else {
        list = top ? Pair(msgid::kNewsTopFreeSigningFromAbroad, msgid::kNewsTopFreeSigningFromAbroad + 1)
                   : Run(msgid::kNewsFreeSigningFromAbroad, 4);
    }
    return PickVariant(call, list);
}

// 207: a player of the club sent off in its last match.
std::int32_t SelectNewsSendingOff(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R3, ObjectType::kClub, 4) != 0) return 4;
    // Not checked, so the message does not need a manager behind the club.
    Ref(call, R::R8) = ManagerOrUserOf(Ref(call, R::R3));
    const FixtureSystem* fixtures = CurrentFixtureSystem();
    const Fixture* last =
        fixtures ? fixtures->FindPreviousFixture(Ref(call, R::R3), ObjectRef(), 0) : nullptr;
    if (!last) return 2;
    // The lines of the report are kept by side, 0 for the home club. A club that is not at home is
    // taken to be the other one.
    const std::int32_t side = last->HomeRef() == Ref(call, R::R3) ? 0 : 1;
    const MatchReport& report = last->Report();
    constexpr std::int32_t kSentOffField = 18;
    // Goes through the club's lines in order and stops at the first player with a count of at
    // least 1, so with two sendings-off the earlier line is the one reported.
    for (std::int32_t line = 0; line < MatchReport::kLinesPerSide; ++line) {
        const ObjectRef player = report.GetLinePlayer(side, line);
        // Empty lines are skipped before the field is asked for.
        if (player.IsNull() || report.PlayerField(player, kSentOffField, nullptr) < 1) continue;
        Ref(call, R::R0) = player;
        if (player.type != ObjectType::kPlayer) return 1;
        return PickVariant(call, Pair(msgid::kNewsSendingOff, msgid::kNewsSendingOff + 1));
    }
    // No player of the club was sent off, so there is nothing to tell.
    return 1;
}

// 89: the club's points, with its league's linked competition.
std::int32_t SelectNewsLowerLeagueChampions(SelectorCall& call, const SelectorRow&) {
    if (Take(call, R::R3, ObjectType::kClub, 4) != 0) return 4;
    const CompetitionDefinition* league = FindDefinition(LeagueOf(Ref(call, R::R3)));
    const Competition* running = RunningLeague(Ref(call, R::R3));
    if (!league || !running) return 1;
    // The first link of the league's definition is the competition the news names beside it. An
    // empty link, or one that is neither a league nor a cup, refuses.
    Ref(call, R::R10) = league->FirstLink();
    if (Ref(call, R::R10).IsNull() || (Ref(call, R::R10).type != ObjectType::kLeagueDefinition &&
                                       Ref(call, R::R10).type != ObjectType::kCupDefinition))
        return 1;
    Ref(call, R::R9) = LeagueOf(Ref(call, R::R3));
    Ref(call, R::R8) = ManagerOf(Ref(call, R::R3));
    if (!IsManagerRef(Ref(call, R::R8))) return 1;
    const CompetitionTableRow* row = running->Table().GetClubRow(Ref(call, R::R3));
    if (!row) return 1;
    Int(call, I::I80) = static_cast<std::int32_t>(row->Points());
    return PickVariant(call, VariantList::Of({msgid::kNewsLowerLeagueChampions}));
}

// ---- Draws and rounds ---------------------------------------------------

// The first `count` clubs of the table other than the user's club into R3
// onwards; false when the table has fewer.
bool FirstClubsBesidesUser(SelectorCall& call, const CompetitionTable& table, std::int32_t count) {
    // There are four slots to fill, R3 to R6, so a larger count could not be stored.
    if (count > 4) return false;
    RefList clubs;
    table.ListClubs(clubs);
    const ObjectRef user = CurrentUserClubRef();
    std::int32_t taken = 0;
    for (const ObjectRef& club : clubs) {
        if (taken == count) break;
        // Rows without a club and the user's own club are passed over without using up a slot.
        if (!club.IsClub() || club == user) continue;
        constexpr ParamRef kSlots[] = {R::R3, R::R4, R::R5, R::R6};
        Ref(call, kSlots[taken]) = club;
        ++taken;
    }
    // On false some slots may already have been written; the callers refuse in that case.
    return taken == count;
}

// 1601: the user's club drawn into a round. A domestic draw names the round
// by its type; the European competitions have their own texts, and their
// group stage names the user's group opponents.
std::int32_t SelectNewsCupDraw(SelectorCall& call, const SelectorRow&) {
    Ref(call, R::R4) = CurrentUserClubRef();
    if (!Ref(call, R::R4).IsClub()) return 1;
    if (Take(call, R::R3, ObjectType::kClub, 1) != 0) return 1;
    // Covers a wrong argument, a missing competition and a missing definition with the one test
    // below.
    const Competition* competition = CompetitionArgument(call.args.NextRef());
    const CompetitionDefinition* definition = competition ? competition->GetDefinition() : nullptr;
    if (!definition) return 1;
    Ref(call, R::R11) = definition->GetRef();
    // League and country belong to the club drawn, and they are looked up before a group stage can
    // put another club into R3. The stadium is that of the user's club.
    Ref(call, R::R9) = LeagueOf(Ref(call, R::R3));
    Ref(call, R::R7) = StadiumOf(Ref(call, R::R4));
    Ref(call, R::R12) = CountryOf(Ref(call, R::R3));
    const std::int32_t r = static_cast<std::int32_t>(competition->RoundType());
    if (!definition->IsEuropean()) {
        // The position in this list sets the block of three texts. Round type 8 stands at index 3,
        // so its texts start at the base id + 9. The order of the entries must therefore match the
        // order of the texts.
        constexpr std::int32_t kRounds[] = {5, 6, 7, 8, 9, 10, 14, 15, 16};
        for (std::int32_t g = 0; g < 9; ++g)
            if (kRounds[g] == r) return PickVariant(call, Run(msgid::kNewsCupDraw + 3 * g, 3));
        // A round type outside the list has no texts and refuses.
        return 1;
    }
    if (definition->Id() == CompetitionDefinition::kEuropeanSecond) {
        switch (r) {
            // FirstClubsBesidesUser writes R3 to R6, so the club passed as an argument is replaced
            // by the first of the group opponents.
            case 1:
                // Four group opponents: a group short of them refuses.
                if (!FirstClubsBesidesUser(call, competition->Table(), 4)) return 1;
                return PickVariant(
                    call, Pair(msgid::kEuropeanSecondGroupDraw, msgid::kEuropeanSecondGroupDraw + 1));
            case 5:
                return PickVariant(
                    call, Pair(msgid::kEuropeanSecondRound5Draw, msgid::kEuropeanSecondRound5Draw + 1));
            case 7:
                return PickVariant(
                    call, Pair(msgid::kEuropeanSecondRound7Draw, msgid::kEuropeanSecondRound7Draw + 1));
            case 8:
                return PickVariant(
                    call, Pair(msgid::kEuropeanSecondRound8Draw, msgid::kEuropeanSecondRound8Draw + 1));
            case 14:
                return PickVariant(
                    call, Pair(msgid::kEuropeanSecondRound14Draw, msgid::kEuropeanSecondRound14Draw + 1));
            case 15:
                return PickVariant(
                    call, Pair(msgid::kEuropeanSecondRound15Draw, msgid::kEuropeanSecondRound15Draw + 1));
            case 16:
                return PickVariant(
                    call, Pair(msgid::kEuropeanSecondRound16Draw, msgid::kEuropeanSecondRound16Draw + 1));
            default:
                return 1;
        }
    }
    if (definition->Id() == CompetitionDefinition::kEuropeanFirst) {
        switch (r) {
            case 1:
                // Three opponents here, so R3 to R5 are written and R6 is not.
                if (!FirstClubsBesidesUser(call, competition->Table(), 3)) return 1;
                return PickVariant(call,
                                   Pair(msgid::kEuropeanFirstGroupDraw, msgid::kEuropeanFirstGroupDraw + 1));
            case 6:
                return PickVariant(
                    call, Pair(msgid::kEuropeanFirstRound6Draw, msgid::kEuropeanFirstRound6Draw + 1));
            case 14:
                return PickVariant(
                    call, Pair(msgid::kEuropeanFirstRound14Draw, msgid::kEuropeanFirstRound14Draw + 1));
            case 15:
                return PickVariant(call, VariantList::Of({msgid::kEuropeanFirstRound15Draw}));
            case 16:
                return PickVariant(
                    call, Pair(msgid::kEuropeanFirstRound16Draw, msgid::kEuropeanFirstRound16Draw + 1));
            default:
                return 1;
        }
    }
    // A European competition that is neither of the two ends with 0 and no pick.
    return 0;
}

// The clubs entered in the definition's current round, strongest first
// (equal strengths keep the round's order).
std::int32_t RoundClubsByStrength(const CompetitionDefinition& definition, std::vector<ObjectRef>& out) {
    RefList clubs;
    definition.ListClubsInRound(definition.Stage(), clubs);
    out.assign(clubs.begin(), clubs.end());
    // The sort is stable so that the round's own order decides between equal strengths. A club
    // that does not resolve counts as -1 and goes behind those of strength 0 or more.
    StableSort(out, [](const ObjectRef& a, const ObjectRef& b) {
        const Club* clubA = refs::ToClub(a);
        const Club* clubB = refs::ToClub(b);
        return (clubA ? clubA->TeamStrength() : -1) > (clubB ? clubB->TeamStrength() : -1);
    });
    return static_cast<std::int32_t>(out.size());
}

// The chosen club of a round report into R3 with its manager and stadium,
// and the definition base + index; a club without a manager takes the
// variant that names none.
std::int32_t PickRoundReport(SelectorCall& call, ObjectRef club, std::int32_t base, std::int32_t index) {
    // The caller has settled club, base and index together; this step adds the slots that depend
    // on the club and is shared by the semi-final and the earlier rounds.
    Ref(call, R::R3) = club;
    Ref(call, R::R8) = ManagerOf(club);
    Ref(call, R::R7) = StadiumOf(club);
    std::int32_t chosen = base + index;
    if (!IsManagerRef(Ref(call, R::R8))) {
        // Two ids are replaced by a neighbour when there is no manager to name. The other ids are
        // used as they are, whether or not R8 holds a manager.
        if (chosen == 2000) chosen = 2001;
        if (chosen == 2025) chosen = 2024;
    }
    call.chosen = call.manager.GetDefinition(chosen);
    return 0;
}

// 2017: the four semi-finalists; the story is about the favourite or one of
// the two outsiders.
std::int32_t SelectNewsCupSemiFinals(SelectorCall& call, const SelectorRow&) {
    Ref(call, R::R11) = call.args.NextRef();
    const CompetitionDefinition* definition = FindDefinition(Ref(call, R::R11));
    if (!definition) return 1;
    // The argument is replaced by the definition's own reference once it has been found.
    Ref(call, R::R11) = definition->GetRef();
    std::vector<ObjectRef> clubs;
    // The fixed reads of places 0, 2 and 3 below depend on there being four clubs.
    if (RoundClubsByStrength(*definition, clubs) != 4) return 7;
    std::int32_t base = msgid::kNewsCupSemiFinals;
    if (definition->IsEuropean()) {
        if (definition->Id() == CompetitionDefinition::kEuropeanFirst)
            base = msgid::kNewsEuropeanFirstSemiFinals;
        else if (definition->Id() == CompetitionDefinition::kEuropeanSecond)
            base = msgid::kNewsEuropeanSecondSemiFinals;
        else
            return 0;
    }
    // The list is sorted by strength, so g chooses the strongest, the third or the fourth club.
    // The second is not the subject of a story here.
    const std::int32_t g = static_cast<std::int32_t>(NextGlobalRandom() % 3u);
    const ObjectRef club = clubs[g == 0 ? 0u : g == 1 ? 2u : 3u];
    // Each of the three has its own block of three texts. With g = 2 and a second draw of 1, the
    // story is about the fourth club and uses the text at base + 7.
    const std::int32_t index = 3 * g + static_cast<std::int32_t>(NextGlobalRandom() % 3u);
    return PickRoundReport(call, club, base, index);
}

// 2008: a club of the current round by its place in strength (first, fifth,
// ninth or thirteenth); a place beyond the round's clubs refuses with 1.
std::int32_t SelectNewsStillInCup(SelectorCall& call, const SelectorRow&) {
    Ref(call, R::R11) = call.args.NextRef();
    const CompetitionDefinition* definition = FindDefinition(Ref(call, R::R11));
    if (!definition) return 1;
    Ref(call, R::R11) = definition->GetRef();
    std::vector<ObjectRef> clubs;
    const std::int32_t count = RoundClubsByStrength(*definition, clubs);
    std::int32_t base = msgid::kNewsStillInCup;
    // The base changes with the competition, while the layout of nine texts behind it stays the
    // same. A European competition that is neither of the two ends with 0 and no pick.
    if (definition->IsEuropean()) {
        if (definition->Id() == CompetitionDefinition::kEuropeanFirst)
            base = msgid::kNewsEuropeanFirstStillIn;
        else if (definition->Id() == CompetitionDefinition::kEuropeanSecond)
            base = msgid::kNewsEuropeanSecondStillIn;
        else
            return 0;
    }
    // Masking with 12 keeps two bits and leaves 0, 4, 8 or 12, which are the four places counted
    // from 0.
    const std::int32_t position = static_cast<std::int32_t>(NextGlobalRandom() & 12u);
    // With 8 clubs left, places 0 and 4 can be used, while 8 and 12 refuse. An empty round refuses
    // every draw.
    if (position >= count) return 1;
    // Places 4 and 8 share the middle block of texts. Place 8 with a second draw of 2 gives d = 1
    // and the text at base + 5.
    const std::int32_t d = position == 0 ? 0 : position == 12 ? 2 : 1;
    const std::int32_t index = 3 * d + static_cast<std::int32_t>(NextGlobalRandom() % 3u);
    return PickRoundReport(call, clubs[static_cast<std::size_t>(position)], base, index);
}

}  // namespace

// Binds message ids to the selectors above. Where one selector serves several ids it tells them
// apart by call.id, so an id added here also needs its place in that selector's own tests, or it
// will take the default path.
void InstallWorldSelectors(SelectorTable& table) {
    table.Set(msgid::kNoBidsForPlayer, &SelectNoBidsForPlayer);
    table.Set(msgid::kTransferListingExpired, &SelectTransferListingExpired);
    table.Set(msgid::kNotForSale, &SelectNotForSale);
    table.Set(msgid::kPlayerWatched, &SelectPlayerWatched);
    table.Set(msgid::kClubAskedAboutPlayer, &SelectStatusPairs);
    table.Set(msgid::kClubAskedAboutOwnPlayer, &SelectStatusPairs);
    table.Set(msgid::kPlayerTransferNews, &SelectPlayerTransferNews);
    table.Set(msgid::kClubInterest, &SelectClubInterest);
    table.Set(msgid::kBidMade, &SelectBidMade);
    table.Set(msgid::kNewsBid, &SelectNewsBid);

    table.Set(msgid::kStadiumCompleted, &SelectStadiumCompleted);
    table.Set(msgid::kLeagueChanges, &SelectLeagueChanges);
    table.Set(msgid::kSupportersUnrest, &SelectSupportersUnrest);
    table.Set(msgid::kTalkAboutPlayer, &SelectTalkAboutPlayer);
    table.Set(msgid::kTalkAboutPlayerSituation, &SelectTalkAboutPlayerSituation);

    for (std::int32_t id :
         {msgid::kBoardTopOfLeague, msgid::kBoardLastSeasonStrong, msgid::kBoardLastSeasonPleased,
          msgid::kCupWinners, msgid::kChampionsOfEurope, msgid::kBoardOnLeagueTable, msgid::kReachedFinal})
        table.Set(id, &SelectByPosition);
    table.Set(msgid::kNewsTopOfLeague, &SelectNewsTopOfLeague);

    // Eight ids share this selector, and each posting of one of them pays a bonus before its text
    // is picked.
    for (std::int32_t id : {msgid::kLeagueChampions, msgid::kCompetitionWon, msgid::kCompetitionOurs,
                            msgid::kSponsorBonusLeague, msgid::kSponsorBonusLeagueRun,
                            msgid::kSponsorBonusEurope, msgid::kSponsorBonusCup, msgid::kSponsorBonusSeason})
        table.Set(id, &SelectSponsorBonus);

    table.Set(msgid::kNewsDealDoneOnContract, &SelectNewsDealDoneOnContract);
    table.Set(msgid::kNewsSigningCompleted, &SelectNewsSigningCompleted);
    table.Set(msgid::kNewsManagerDelightedWithSigning, &SelectNewsManagerDelightedWithSigning);

    table.Set(msgid::kCautionBanCoach, &SelectCautionBanCoach);
    table.Set(msgid::kDomesticDismissalCoach, &SelectLastFixtureBan);
    table.Set(msgid::kEuropeanDismissalCoach, &SelectLastFixtureBan);
    table.Set(msgid::kPlayerLinked, &SelectPlayerLinked);
    table.Set(msgid::kStrongerOpponent, &SelectStrongerOpponent);
    table.Set(msgid::kNewsWinningRunEnded, &SelectNewsWinningRunEnded);
    table.Set(msgid::kNewsUnbeatenRunEnded, &SelectNewsUnbeatenRunEnded);
    table.Set(msgid::kMatchInjuryReport, &SelectMatchInjuryReport);
    table.Set(msgid::kIllnessNews, &SelectIllness);
    table.Set(msgid::kIllnessHumanClub, &SelectIllness);
    table.Set(msgid::kNewsPlayerUnhappy, &SelectNewsPlayerUnhappy);
    table.Set(msgid::kNewsLoanJoined, &SelectNewsLoanJoined);
    table.Set(msgid::kNewsPlayerWantsPlace, &SelectNewsPlayerWantsPlace);
    table.Set(msgid::kScoutReportRequest, &SelectScoutReportRequest);
    table.Set(msgid::kPlayerNotInterested, &SelectPlayerNotInterested);
    table.Set(msgid::kNegotiations, &SelectNegotiations);
    table.Set(msgid::kMatchInjuryNews, &SelectMatchInjuryNews);
    table.Set(msgid::kInjuryRecurrence, &SelectInjuryRecurrence);
    table.Set(msgid::kDismissalNews, &SelectBanAfterFixture);
    table.Set(msgid::kCautionBanNews, &SelectBanAfterFixture);
    table.Set(msgid::kNewsPlayerOfMonthNextOpponent, &SelectNextFixture);
    table.Set(msgid::kNewsYoungPlayerOfMonth, &SelectNextFixture);
    table.Set(msgid::kNewsLeadersWillNotLetUp, &SelectNewsLeadersWillNotLetUp);
    table.Set(msgid::kNewsClubInForm, &SelectNewsClubInForm);

    table.Set(msgid::kNewsChampionsWithMatchesLeft, &SelectNewsChampionsWithMatchesLeft);
    table.Set(msgid::kNewsChampions, &SelectNewsChampions);
    table.Set(msgid::kNewsRelegation, &SelectNewsRelegation);
    table.Set(msgid::kNewsSeasonOver, &SelectNewsSeasonOver);
    for (std::int32_t id : {msgid::kPreviewManagerReady, msgid::kPreviewNextOpponent, msgid::kPreviewHardGame,
                            msgid::kPreviewWantsPoints})
        table.Set(id, &SelectFixturePreview);
    table.Set(msgid::kManagerOnLeaguePosition, &SelectManagerOnLeaguePosition);
    table.Set(msgid::kNewsCupFinalWon, &SelectNewsCupFinalWon);
    table.Set(msgid::kNewsManagerOfMonth, &SelectNewsManagerOfMonth);
    table.Set(msgid::kNewsManagerOfSeason, &SelectNewsManagerOfSeason);
    table.Set(msgid::kNewsManagerSigning, &SelectNewsManagerSigning);
    for (std::int32_t id : {msgid::kNewsStrongestSides, msgid::kNewsWeakestSides, msgid::kNewsRichestSides})
        table.Set(id, &SelectRanking);
    table.Set(msgid::kChristmas, &SelectChristmas);

    // Takes the ids from the report table itself, so the table and the registrations cannot drift
    // apart.
    for (const TableReport& report : kTableReports) table.Set(report.id, &SelectTableReport);
    table.Set(msgid::kNewsFinalDrawn, &SelectNewsFinalDrawn);

    table.Set(msgid::kNewsSigningOnContract, &SelectNewsSigningOnContract);
    table.Set(msgid::kNewsSendingOff, &SelectNewsSendingOff);
    table.Set(msgid::kNewsLowerLeagueChampions, &SelectNewsLowerLeagueChampions);
    table.Set(msgid::kNewsCupDraw, &SelectNewsCupDraw);
    table.Set(msgid::kNewsCupSemiFinals, &SelectNewsCupSemiFinals);
    table.Set(msgid::kNewsStillInCup, &SelectNewsStillInCup);
}

}  // namespace varnok
