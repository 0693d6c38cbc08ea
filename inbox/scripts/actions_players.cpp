// Script actions on a player the talk is about: his transfer status, his
// place in the squad, his release, the position and renewal forms. Without
// the player (or the user's club where one is needed) the actions do
// nothing and answer 0.

#include <algorithm>
#include <array>
#include <vector>

#include "base/dyn_array.h"
#include "base/news_feed.h"
#include "base/object_types.h"
#include "base/stable_sort.h"
#include "base/time_units.h"
#include "economy/contract_list.h"
#include "economy/finance_ledger.h"
#include "economy/loan.h"
#include "economy/player_contract.h"
#include "economy/transfer_list.h"
#include "economy/transfer_negotiation.h"
#include "economy/transfer_record.h"
#include "inbox/inbox_message.h"
#include "inbox/message_ids.h"
#include "inbox/scripts/script_action_families.h"
#include "inbox/scripts/script_context.h"
#include "inbox/scripts/script_forms.h"
#include "inbox/scripts/script_player.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_club.h"
#include "people/player_contract.h"
#include "people/player_status.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// Each action finds its player through the talk partner, the current message or bid, or a form in
// the script buffer, then reads or changes his state and returns a small number as the answer.
// Squad places come from one ranking by current rating, which the banding action and the release
// share. Forms take two steps: a begin action encodes the form into the buffer and its answer
// action decodes it again, so both must use the same form type. The table at the end ties action
// numbers to these functions.
constexpr std::int32_t kReleasePayment = 50;
// Places count from 0, so places 0 to 14 of the rating order cannot be released.
constexpr std::int32_t kKeptPlayers = 15;
// A release needs a squad larger than this: with 17 players one may go, with 16 none.
constexpr std::int32_t kSmallestSquad = 16;

// The partner player, else the player of the bid the message names.
Player* PartnerOrBidPlayer(const ScriptPlayer& p) {
    if (Player* player = script::PartnerPlayer(p)) return player;
    const TransferRecord* bid = script::CurrentBid();
    return bid ? refs::ToPlayer(bid->GetPlayer()) : nullptr;
}

// The current message's subject as a player.
Player* SubjectPlayer() {
    const InboxMessage* message = script::CurrentMessage();
    return message && message->subject.type == ObjectType::kPlayer ? refs::ToPlayer(message->subject)
                                                                   : nullptr;
}

// With orBid set, the player of the message's bid stands in when the talk has no partner player;
// of the wrappers below only ListByClub asks for that.
std::int32_t SetStatus(const ScriptPlayer& p, std::uint16_t status, bool orBid) {
    Player* player = orBid ? PartnerOrBidPlayer(p) : script::PartnerPlayer(p);
    if (player) SetTransferStatus(*player, status);
    return 0;
}
std::int32_t MarkTransferRequest(ScriptPlayer& p) {
    return SetStatus(p, kStatusTransferRequest, false);
}
std::int32_t ListForPlayingTime(ScriptPlayer& p) {
    return SetStatus(p, kStatusListedPlayingTime, false);
}
std::int32_t ListByClub(ScriptPlayer& p) {
    return SetStatus(p, kStatusListedByClub, true);
}
std::int32_t MarkContractEnding(ScriptPlayer& p) {
    return SetStatus(p, kStatusContractEnding, false);
}

std::int32_t BranchByTransferStatus(ScriptPlayer& p) {
    const Player* player = PartnerOrBidPlayer(p);
    if (!player) return 0;
    if (player->IsFreeAgent()) return 7;
    const std::uint16_t s = player->GetTransferStatus();
    // Several bits may be set at once, so the order of the tests decides the answer. A status of
    // 0x22 matches 0x2 first and gives 4, not 5; a status with none of the tested bits gives 1.
    if (s & 0xC) return 2;
    if (s & 0xC0) return 3;
    if (s & 0x2) return 4;
    if (s & 0x20) return 5;
    if (s & 0x10) return 6;
    return 1;
}

std::int32_t DelistPlayer(ScriptPlayer& p) {
    Player* player = PartnerOrBidPlayer(p);
    if (!player) return 0;
    const std::uint16_t s = player->GetTransferStatus();
    // The first matching flag picks the news, and it has to be read before the status is reset
    // below. With none of the three flags the id stays 0 and no news goes out, but the status
    // still returns to normal.
    const std::int32_t id = (s & kStatusListedByClub)        ? msgid::kNewsDelistedByClub
                            : (s & kStatusListedPlayingTime) ? msgid::kNewsDelistedPlayingTime
                            : (s & kStatusTransferRequest)   ? msgid::kNewsDelistedAfterRequest
                                                             : 0;
    if (id != 0) PostWorldMessage(GeneralNews(), id, {player->GetRef()});
    SetTransferStatus(*player, kStatusNormal);
    return 0;
}

// The club's squad players, best current rating first (equal ones keep
// their roster order).
std::vector<ObjectRef> SquadBestFirst(const Club& club) {
    std::vector<ObjectRef> squad;
    const ClubRoster* roster = club.GetRoster();
    if (!roster) return squad;
    RefList list;
    roster->ListSquadPlayers(&list);
    for (const ObjectRef& ref : list) {
        // Only references that resolve to a player get in, which is why the sort below can
        // dereference both sides without a null check.
        if (const Player* player = refs::ToPlayer(ref)) squad.push_back(player->GetRef());
    }
    StableSort(squad, [](const ObjectRef& a, const ObjectRef& b) {
        return refs::ToPlayer(a)->CurrentRating() > refs::ToPlayer(b)->CurrentRating();
    });
    return squad;
}

// The place counts from 0 for the best player; -1 means he is not in the list.
std::int32_t PlaceOf(const std::vector<ObjectRef>& squad, ObjectRef player) {
    const auto it = std::find(squad.begin(), squad.end(), player);
    return it == squad.end() ? -1 : static_cast<std::int32_t>(it - squad.begin());
}

std::int32_t BandSubjectSquadPlace(ScriptPlayer& p) {
    const Player* player = SubjectPlayer();
    const Club* club = script::UserClub(p);
    if (!player || !club) return 0;
    const std::int32_t place = PlaceOf(SquadBestFirst(*club), player->GetRef());
    // A player missing from the squad list shares answer 4 with those ranked below the 26th. The
    // limits are places from 0, so the 3rd best (place 2) gives 1, the 16th best (place 15) gives
    // 2 and the 26th best (place 25) gives 3.
    if (place < 0) return 4;
    if (place <= 2) return 1;
    if (place <= 15) return 2;
    if (place <= 25) return 3;
    return 4;
}

// What the club owes the player for the rest of his contract: his weekly
// wage for every week left.
std::int64_t ContractPayOff(const Player& player) {
    GameWorld* world = script::World();
    const Contract* contract = world ? world->Contracts().FindPlayerContract(player.GetRef()) : nullptr;
    // The kind must be checked before the downcast below, since the lookup returns the base
    // Contract. Any other kind counts as nothing owed.
    if (!contract || contract->GetKind() != kPlayerContractKind) return 0;
    const std::uint32_t now = script::Now();
    // Both times are unsigned, so the comparison keeps an expired contract from wrapping to a huge
    // number of weeks. The division drops a started week: 10 days left count as one week.
    const std::uint32_t weeks = contract->end > now ? (contract->end - now) / kMinutesPerWeek : 0;
    // The wage is widened before multiplying, so a high wage over many weeks does not overflow 32
    // bits.
    return static_cast<std::int64_t>(static_cast<const PlayerContract*>(contract)->GetWage()) * weeks;
}

// Both refusals come before the first change, so a refused release leaves the player, squad and
// bids untouched and only posts a message under the chairman's reference.
std::int32_t ReleaseSubjectPlayer(ScriptPlayer& p) {
    Player* player = SubjectPlayer();
    Club* club = script::UserClub(p);
    UserManager* user = script::User(p);
    GameWorld* world = script::World();
    if (!player || !club || !user || !world) return 0;
    const ObjectRef chairman = ChairmanOf(club->m_ref);
    const std::int64_t owed = ContractPayOff(*player);
    // A balance exactly equal to the pay-off is enough: 5000 owed from 5000 passes, from 4999 it
    // is refused.
    if (user->ledger.balance - owed < 0) {
        PostWorldMessage(chairman, msgid::kCannotAffordRelease, {player->GetRef()});
        return 0;
    }
    const std::vector<ObjectRef> squad = SquadBestFirst(*club);
    const std::int32_t place = PlaceOf(squad, player->GetRef());
    // A place of -1 does not count as kept, so the lower bound is needed; without it a player
    // outside the list would pass for one of the best.
    const bool kept = place >= 0 && place < kKeptPlayers;
    if (kept || static_cast<std::int32_t>(squad.size()) <= kSmallestSquad) {
        PostWorldMessage(chairman, msgid::kReleaseLeavesSquadShort, {player->GetRef()});
        return 0;
    }
    // The clean-up below uses this one reference to clear the tactics, the roster, the bids and
    // the loans before the player's club is emptied.
    const ObjectRef ref = player->GetRef();
    user->ReplacePlayerInTactics(ref);
    if (ClubRoster* roster = club->GetRoster()) roster->RemoveMember(ref);
    world->Transfers().CancelOtherBids(ref, nullptr);
    world->Loans().EndLoansOfPlayer(ref);
    if (!player->IsOnLoan()) player->StoreTransferStatus(kStatusNormal);
    player->SetClub(ObjectRef());
    // The pay-off was worked out as 64 bits and is capped here, because a plain cast of a larger
    // amount could turn negative.
    PostClubTransaction(ref, club->m_ref, static_cast<std::int32_t>(std::min<std::int64_t>(owed, INT32_MAX)),
                        kReleasePayment);
    return 0;
}

std::int32_t BranchOnLastContractSeason(ScriptPlayer& p) {
    const Player* player = script::PartnerPlayer(p);
    GameWorld* world = script::World();
    if (!player || !world) return 0;
    const Contract* contract = world->Contracts().FindPlayerContract(player->GetRef());
    if (!contract) return 0;
    // Answers 1 when no further season is left on the contract and 2 otherwise; a player without
    // any contract has already left with 0.
    return contract->GetSeasonsLeft(world->Clock()) == 0 ? 1 : 2;
}

std::int32_t BeginPositionForm(ScriptPlayer& p) {
    const Player* player = script::PartnerPlayer(p);
    if (!player) return 0;
    PositionForm form;
    form.player = player->GetRef();
    // The row holds value, minimum, maximum and step: the player's present position, selectable
    // from 1 to 18 one at a time. AskToPlayPosition clamps to the same range, so change both
    // together.
    form.position = FormRow{player->GetPosition().Code(), 1, 18, 1};
    p.SetBuffer(EncodeForm(form));
    return 0;
}

// The player is asked to play the chosen position: 1 (he will; it becomes
// his position), 2 (he cannot) or 3 (it is his already).
std::int32_t AskToPlayPosition(ScriptPlayer& p) {
    PositionForm form;
    if (!DecodeForm(p.Buffer(), form)) return 0;
    // The player comes from the form, not from the talk partner, so the answer concerns the one
    // the form was opened for.
    Player* player = refs::ToPlayer(form.player);
    if (!player) return 0;
    // Clamping comes before the narrowing to 8 bits; otherwise a value such as 257 would wrap to 1
    // and look valid.
    const auto target = static_cast<std::uint8_t>(form.position.Clamped(1, 18));
    const std::int32_t answer = CanPlayPosition(*player, target);
    if (answer == kPositionCanPlay) player->SetPositionCode(target);
    return answer;
}

// --- Renewal -----------------------------------------------------------------

FormRow Row(std::uint32_t value, std::int32_t minimum, std::int32_t maximum, std::int32_t step) {
    // The comparison is made unsigned, so a value above the signed range ends at the maximum
    // instead of turning negative. Only the top is limited here: a value under the minimum goes
    // into the row as it is. The maximum itself must not be negative.
    const auto v =
        static_cast<std::int32_t>(std::min<std::uint32_t>(value, static_cast<std::uint32_t>(maximum)));
    return FormRow{v, minimum, maximum, step};
}

std::int32_t BeginPlayerRenewalForm(ScriptPlayer& p) {
    const Player* player = script::PartnerPlayer(p);
    if (!player || !player->GetClubRef().IsClub()) return 0;
    // This record is local scratch space: the player's own club is entered as buyer, and
    // MakeCurrentTerms works on it through the view. The rows below then start from what the
    // record holds.
    TransferRecord record = TransferRecord::Empty();
    record.SetPlayer(player->GetRef());
    record.SetBuyer(player->GetClubRef());
    TransferNegotiation view(record);
    // A negative result leaves the buffer unwritten, so no form is begun.
    if (MakeCurrentTerms(*player, view) < 0) return 0;
    TermsForm form;
    form.buyer = record.GetBuyer();
    form.player = record.GetPlayer();
    form.wage = Row(record.GetWage(), 250, 250000, 0);
    form.years = Row(record.GetContractYears(), 1, 8, 1);
    form.goalBonus = Row(record.GetGoalBonus(), 0, 50000, 0);
    // A renewal has no signing-on fee: the row stays empty.
    form.signingFee = FormRow{};
    form.cleanSheetBonus = Row(record.GetCleanSheetBonus(), 0, 50000, 0);
    // The three options are yes/no values carried as rows from 0 to 1 with step 1.
    form.optionB = Row(record.GetOptionB() ? 1 : 0, 0, 1, 1);
    form.optionC = Row(record.GetOptionC() ? 1 : 0, 0, 1, 1);
    form.optionA = Row(record.GetOptionA() ? 1 : 0, 0, 1, 1);
    p.SetBuffer(EncodeForm(form));
    return 0;
}

std::int32_t PlayerAnswersRenewal(ScriptPlayer& p) {
    TermsForm form;
    GameWorld* world = script::World();
    if (!world || !DecodeForm(p.Buffer(), form)) return 0;
    const Player* player = refs::ToPlayer(form.player);
    if (!player) return 0;
    // The offer is rebuilt from the form alone, so what the player judges, and what is later
    // applied to his contract, are the terms as edited on the form.
    TransferRecord record = TransferRecord::Empty();
    record.SetPlayer(form.player);
    record.SetBuyer(form.buyer);
    form.ApplyPersonalTerms(record);
    // The flag is added with OR so that head flags already in the record survive. It must be set
    // before the verdict is asked for, because the verdict reads this record.
    record.SetHeadFlags(record.GetHeadFlags() | TransferRecord::kHeadSigningFeeSatisfies);
    const std::int32_t verdict = PlayerVerdictOnRecord(record, 0);
    if (verdict == kOwnTermsAccepted) {
        Contract* contract = world->Contracts().FindPlayerContract(form.player);
        // The contract is rewritten only after acceptance and only if it is a player contract,
        // which the cast relies on. The verdict is returned either way.
        if (contract && contract->GetKind() == kPlayerContractKind) {
            static_cast<PlayerContract*>(contract)->ApplyTerms(record);
        }
    }
    return verdict;
}

// Plain actions fill the first slot. Form actions leave it empty and use the second to write the
// buffer and the third to read it, so 100 and 105 must keep their matching pairs.
constexpr std::array kEntries{
    ScriptActionEntry{10, {&BranchByTransferStatus, nullptr, nullptr}},
    ScriptActionEntry{97, {&DelistPlayer, nullptr, nullptr}},
    ScriptActionEntry{98, {&BandSubjectSquadPlace, nullptr, nullptr}},
    ScriptActionEntry{99, {&ReleaseSubjectPlayer, nullptr, nullptr}},
    ScriptActionEntry{100, {nullptr, &BeginPositionForm, &AskToPlayPosition}},
    ScriptActionEntry{101, {&MarkTransferRequest, nullptr, nullptr}},
    ScriptActionEntry{102, {&ListForPlayingTime, nullptr, nullptr}},
    ScriptActionEntry{103, {&ListByClub, nullptr, nullptr}},
    ScriptActionEntry{105, {nullptr, &BeginPlayerRenewalForm, &PlayerAnswersRenewal}},
    ScriptActionEntry{106, {&BranchOnLastContractSeason, nullptr, nullptr}},
    ScriptActionEntry{108, {&MarkContractEnding, nullptr, nullptr}},
};

}  // namespace

// The span points into a table with static storage, so callers may keep it for the whole run.
std::span<const ScriptActionEntry> PlayerActionEntries() {
    return kEntries;
}

}  // namespace varnok
