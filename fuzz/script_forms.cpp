// Fuzzes the forms the front end hands back in the conversation player's
// buffer, and every reader of them, on the sample world (whose user
// manages club 1).
//
// Input: a selector byte, three bytes of the player's partner reference
// (16-bit index, 8-bit type), then the buffer. The selector's low bits pick
// what reads the buffer: a deferred script action's Finish, the expiring
// contracts list's Apply, or the release of the scout a list form names;
// bits 6-7 pick the message the user is answering: none, one about a bid of
// his club, or one about a loan to it. Before that every form kind is decoded
// from the bytes: a decoded form must write back exactly the bytes it read.

#include "inbox/scripts/script_forms.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "base/object_types.h"
#include "economy/loan.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "fuzz/sample_world.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/message_responses.h"
#include "inbox/scripts/script_actions.h"
#include "inbox/scripts/script_player.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/user_table.h"

using namespace varnok;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// A form that reads from the bytes writes back the bytes it read.
template <typename Form>
void CheckRoundTrip(std::span<const std::uint8_t> bytes) {
    Form form;
    if (!DecodeForm(bytes, form)) return;
    const std::vector<std::uint8_t> written = EncodeForm(form);
    Check(written.size() <= bytes.size());
    for (std::size_t i = 0; i < written.size(); ++i) Check(written[i] == bytes[i]);
}

template <typename Form>
void CheckListRoundTrip(std::span<const std::uint8_t> bytes) {
    Form form;
    if (!form.Decode(bytes)) return;
    const std::vector<std::uint8_t> written = form.Encode();
    Check(written.size() <= bytes.size());
    for (std::size_t i = 0; i < written.size(); ++i) Check(written[i] == bytes[i]);
}

// The deferred records (those with a Finish).
std::vector<std::int32_t> FinishRecords() {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < ScriptActionTable::kCount; ++i) {
        const ScriptAction* a = ScriptActions().Get(i);
        if (a && a->finish) out.push_back(i);
    }
    return out;
}

// The first player of a club other than the user's, not on loan.
Player* ForeignPlayer(GameWorld& world, std::int32_t skip) {
    for (std::int32_t i = 1; i < world.Players().DatabaseSlots(); ++i) {
        Player* p = world.Players().GetItem(i);
        if (!p || !p->GetClubRef().IsClub() || p->GetClubRef().index == 1 || p->IsOnLoan()) continue;
        if (skip-- > 0) continue;
        return p;
    }
    return nullptr;
}

// The deal the answered message is about: a live bid or loan of the user's
// club, made again when an earlier input ended it.
ObjectRef Deal(GameWorld& world, bool loan) {
    static ObjectRef bid;
    static ObjectRef lent;
    const ObjectRef club(1, ObjectType::kClub);
    if (loan) {
        Loan* found = lent.IsNull() ? nullptr : world.Loans().FindById(lent);
        if (!found || !found->InUse()) {
            Player* p = ForeignPlayer(world, 1);
            found = p ? world.Loans().RequestLoan(p->GetRef(), club) : nullptr;
        }
        lent = found ? found->GetOwnRef() : ObjectRef();
        return lent;
    }
    TransferRecord* found = bid.IsNull() ? nullptr : world.Transfers().FindById(bid);
    if (!found || !found->InUse()) {
        Player* p = ForeignPlayer(world, 0);
        found = p ? world.Transfers().StartBid(p->GetRef(), club, false) : nullptr;
    }
    bid = found ? found->GetOwnRef() : ObjectRef();
    return bid;
}

// Makes a message about the deal the current one (none for a null deal).
void Answering(GameWorld& world, ObjectRef deal) {
    MessageManager& informer = world.Informer();
    informer.SetCurrentMessage(-1);
    if (deal.IsNull()) return;
    auto message = InboxMessage::Create(1);
    message->id = 489;
    message->subject = ObjectRef(1, ObjectType::kClub);
    message->secondRef = deal;
    const std::int32_t slot = informer.FindFreeSlot();
    if (slot < 1 || informer.PutAt(slot, std::move(message)) < 1) return;
    informer.SetCurrentMessage(slot);
}

void DropCurrentMessage(GameWorld& world) {
    MessageManager& informer = world.Informer();
    const std::int32_t slot = informer.CurrentMessage();
    if (InboxMessage* m = slot > 0 ? informer.GetMessage(slot) : nullptr) informer.DeleteMessage(m);
    informer.SetCurrentMessage(-1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    GameWorld& world = fuzz::SampleWorld();
    RegisterActionHandlers();
    static const std::vector<std::int32_t> records = FinishRecords();
    Check(!records.empty());

    const std::span<const std::uint8_t> bytes(data + 4, size - 4);
    CheckRoundTrip<BidForm>(bytes);
    CheckRoundTrip<LoanForm>(bytes);
    CheckRoundTrip<TermsForm>(bytes);
    CheckRoundTrip<ManagerTermsForm>(bytes);
    CheckRoundTrip<StaffTermsForm>(bytes);
    CheckRoundTrip<PositionForm>(bytes);
    CheckRoundTrip<FriendlyDateForm>(bytes);
    CheckListRoundTrip<ExpiringContractsForm>(bytes);
    CheckListRoundTrip<ScoutListForm>(bytes);
    CheckListRoundTrip<ScoutComparisonForm>(bytes);

    ScriptPlayer* player = world.GetUserScriptPlayer();
    const UserManager* user = CurrentUserManager();
    if (!player || !user) return 0;
    player->SetUser(user->GetRef());
    player->SetPartner(ObjectRef(static_cast<std::uint16_t>(data[1] | (data[2] << 8)), data[3]));
    player->SetBuffer(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));

    const std::uint8_t deal = static_cast<std::uint8_t>(data[0] >> 6);
    Answering(world, deal == 1 ? Deal(world, false) : deal == 2 ? Deal(world, true) : ObjectRef());

    const std::uint32_t pick = data[0] & 0x3Fu;
    const std::size_t count = records.size();
    if (pick < count) {
        ScriptActions().Finish(records[pick], *player);
    } else {
        switch ((pick - count) % 3) {
            case 0:
                Check(ExpiringContractsForm::Apply(*player) == 0);
                break;
            case 1:
                Check(ReleaseFormScout(*player) == 0);
                break;
            default:
                Check(ReleaseFormScoutInState5(*player) == 0);
                break;
        }
    }
    player->ClearBuffer();
    DropCurrentMessage(world);
    return 0;
}
