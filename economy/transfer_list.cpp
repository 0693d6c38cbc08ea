/*
 * Keeps the transfer negotiations in a table of fixed size and the completed moves in a second
 * one. Add copies a bid into a slot and numbers it; the searches walk the used slots in order
 * through NextUsed, and the closing methods change a bid's state in place. RecordMove fills the
 * history. The chunk functions save and load both tables, and separately the random state and
 * counters, for the current world's list. The last part stands apart from the tables: it makes
 * contracts for a whole club and works out the chance that a player joins a club.
 */
#include "economy/transfer_list.h"

#include <vector>

#include "base/byte_io.h"
#include "base/random_range.h"
#include "base/time_units.h"
#include "economy/player_contract.h"
#include "economy/player_price.h"
#include "economy/record_chunks.h"
#include "economy/transfer_world.h"
#include "inbox/message_ids.h"
#include "people/player_services.h"
#include "people/transfer_status.h"
#include "world/game_world.h"
#include "world/save_chunks.h"
#include "world/save_image.h"

namespace varnok {

namespace {

constexpr std::int32_t kExpiryMessage = msgid::kTransferListingExpired;

// Ends a negotiation by state and deadline alone. The slot is not emptied here, so a loop that
// holds the record can go on to the next one from it.
void CloseNow(TransferRecord& record) {
    record.SetState(TransferRecord::kClosed);
    record.SetDeadline(0);
}

// A player whose facts can't be found counts as not being at a user's club.
bool PlayerAtUserClub(ObjectRef player) {
    TransferPlayerFacts facts;
    return GetTransferWorld().GetPlayer(player, &facts) && IsUserManagedClub(facts.club);
}

// States a replacement never takes: the user is waited on, or the deal is
// being decided.
bool ProtectedState(std::uint32_t state) {
    return state == 2 || state == 5 || state == 10 || state == 11 || state == 14;
}

}  // namespace

// ---- History entries -------------------------------------------------------

void TransferHistoryEntry::Set(ObjectRef p, ObjectRef b, ObjectRef s, std::uint32_t amount) {
    TransferWorld& world = GetTransferWorld();
    player = p;
    buyer = b;
    seller = s;
    time = world.Now();
    fee = amount;
    TransferPlayerFacts facts;
    if (p.IsPlayer() && world.GetPlayer(p, &facts)) status = facts.transferStatus;
}

std::uint32_t TransferHistoryEntry::Checksum() const {
    return RefWord(player) + RefWord(buyer) + RefWord(seller) + time + fee + status;
}

void TransferHistoryEntry::ToSaveRecord(ByteWriter& out) const {
    player.WriteSlot(out);
    buyer.WriteSlot(out);
    seller.WriteSlot(out);
    out.u32(time);
    out.u32(fee);
    out.u16(static_cast<std::uint16_t>(status));
    out.u8(kSaveTag);
    out.u8(0);
}

// Reads into a temporary entry and copies it over only when the bytes sufficed and the tag
// matched, so a bad record leaves this entry unchanged. The fields must be read in the order
// ToSaveRecord writes them, including the unused last byte.
bool TransferHistoryEntry::Assign(ByteReader& in) {
    if (!in.has(kSaveSize)) {
        in.fail();
        return false;
    }
    TransferHistoryEntry e;
    e.player = ObjectRef::ReadSlot(in);
    e.buyer = ObjectRef::ReadSlot(in);
    e.seller = ObjectRef::ReadSlot(in);
    e.time = in.u32();
    e.fee = in.u32();
    e.status = in.u16();
    const std::uint8_t tag = in.u8();
    in.u8();
    if (!in.ok() || tag != kSaveTag) return false;
    *this = e;
    return true;
}

void TransferHistoryEntry::Clear() {
    *this = TransferHistoryEntry{};
    status = 1;
}

// ---- The list --------------------------------------------------------------

TransferList::TransferList()
    : records_(kRecords, TransferRecord::Empty()), history_(kHistoryEntries, TransferHistoryEntry{}) {
    Reset();
}

// Empties the negotiations and puts the random state and the counters back to their start, but
// leaves the history alone; NewGame clears that too.
void TransferList::Reset() {
    random_.Seed(kInitialRandomState);
    serial_ = 0;
    highWater_ = 0;
    userTalk_ = 0;
    turnedAway_ = 0;
    for (TransferRecord& record : records_) record = TransferRecord::Empty();
}

void TransferList::NewGame() {
    Reset();
    for (TransferHistoryEntry& entry : history_) entry.Clear();
}

TransferRecord* TransferList::FirstUsed() {
    return NextUsed(nullptr);
}

// Uses only the address of the given record, which must lie in records_; its content may have
// changed since it was found. nullptr starts at slot 0. Pointers handed out here are no longer
// valid after PlaceRecords or ReadRecords has replaced the table, and may point at another bid
// after CloseGaps.
TransferRecord* TransferList::NextUsed(const TransferRecord* after) {
    std::size_t slot = 0;
    if (after) slot = static_cast<std::size_t>(after - records_.data()) + 1;
    for (; slot < records_.size(); ++slot) {
        if (records_[slot].InUse()) return &records_[slot];
    }
    return nullptr;
}

// Moves the used records to the front in their present order: used slots 0, 3 and 5 become 0, 1
// and 2.
void TransferList::CloseGaps() {
    std::size_t to = 0;
    for (std::size_t from = 0; from < records_.size(); ++from) {
        if (!records_[from].InUse()) continue;
        // A record already in place must be skipped, as the copy followed by the emptying would
        // wipe it out.
        if (from != to) {
            records_[to] = records_[from];
            records_[from] = TransferRecord::Empty();
        }
        ++to;
    }
}

std::int32_t TransferList::CountUsed() const {
    std::int32_t used = 0;
    for (const TransferRecord& record : records_) used += record.InUse() ? 1 : 0;
    return used;
}

// Spreads the used records over given slots: the first used record goes to slots[0], the second to
// slots[1] and so on. With records in slots 0 and 1 and the numbers {4, 2}, the first moves to 4
// and the second to 2. The new table is built aside, so on failure the present one stays.
bool TransferList::PlaceRecords(const std::vector<std::uint16_t>& slots) {
    std::vector<TransferRecord> placed(kRecords, TransferRecord::Empty());
    std::vector<bool> taken(kRecords, false);
    std::size_t next = 0;
    for (const TransferRecord& record : records_) {
        if (!record.InUse()) continue;
        // Refuses a list with too few numbers, a number outside the table, or one given twice,
        // which would overwrite a record just placed.
        if (next >= slots.size() || slots[next] >= kRecords || taken[slots[next]]) return false;
        taken[slots[next]] = true;
        placed[slots[next++]] = record;
    }
    // Numbers left over mean that the list was made for another count of records.
    if (next != slots.size()) return false;
    records_ = std::move(placed);
    return true;
}

TransferRecord* TransferList::FindById(ObjectRef ownRef) {
    for (TransferRecord* r = FirstUsed(); r; r = NextUsed(r)) {
        if (r->GetOwnRef() == ownRef) return r;
    }
    return nullptr;
}

TransferRecord* TransferList::FindByPlayerAndBuyer(ObjectRef player, ObjectRef buyer) {
    for (TransferRecord* r = FirstUsed(); r; r = NextUsed(r)) {
        if (r->GetPlayer() == player && r->GetBuyer() == buyer) return r;
    }
    return nullptr;
}

TransferRecord* TransferList::FindByPlayer(ObjectRef player) {
    return FindNextByPlayer(nullptr, player);
}

TransferRecord* TransferList::FindByBuyer(ObjectRef buyer) {
    for (TransferRecord* r = FirstUsed(); r; r = NextUsed(r)) {
        if (r->GetBuyer() == buyer) return r;
    }
    return nullptr;
}

// Continues the search behind a record found earlier, so a loop over one player's bids meets each
// of them once, in slot order.
TransferRecord* TransferList::FindNextByPlayer(const TransferRecord* after, ObjectRef player) {
    for (TransferRecord* r = NextUsed(after); r; r = NextUsed(r)) {
        if (r->GetPlayer() == player) return r;
    }
    return nullptr;
}

TransferRecord* TransferList::FindAgreedByPlayer(ObjectRef player) {
    for (TransferRecord* r = FindByPlayer(player); r; r = FindNextByPlayer(r, player)) {
        // Relies on the numeric order of the states: every state from kMedical to kCompletion,
        // both included, counts as agreed.
        if (r->GetState() >= TransferRecord::kMedical && r->GetState() <= TransferRecord::kCompletion)
            return r;
    }
    return nullptr;
}

TransferRecord* TransferList::FindRecordOfUserBuyer(ObjectRef player) {
    for (TransferRecord* r = FindByPlayer(player); r; r = FindNextByPlayer(r, player)) {
        if (IsUserManagedClub(r->GetBuyer())) return r;
    }
    return nullptr;
}

// Tells whether a different bid for the same player has got past kUserSellerChooses. The given
// record's own state plays no part.
bool TransferList::PlayerHasAdvancedBid(const TransferRecord* record) {
    if (!record) return false;
    for (TransferRecord* r = FindByPlayer(record->GetPlayer()); r;
         r = FindNextByPlayer(r, record->GetPlayer())) {
        if (r != record && r->GetState() > TransferRecord::kUserSellerChooses) return true;
    }
    return false;
}

// Returns the first rival in slot order that beats this bid, not the best of all, and the record
// itself when none does. A caller therefore compares the result with what it passed in; nullptr
// comes back only for nullptr.
TransferRecord* TransferList::FindBetterBid(TransferRecord* record) {
    if (!record) return nullptr;
    const std::int32_t own = record->ScorePersonalTerms(nullptr);
    const std::int32_t ownStrength = MarketClub(record->GetBuyer()).teamStrength;
    for (TransferRecord* r = FindByPlayer(record->GetPlayer()); r;
         r = FindNextByPlayer(r, record->GetPlayer())) {
        // Only rivals past kUserSellerChooses compete; earlier ones are passed over whatever they
        // offer.
        if (r == record || r->GetState() <= TransferRecord::kUserSellerChooses) continue;
        const std::int32_t other = r->ScorePersonalTerms(nullptr);
        const std::int32_t gap = other - own;
        // A lead of more than 5 points wins outright; within 5 either way the stronger team
        // decides. Against an own score of 40, a rival with 46 wins, one with 35 to 45 wins only
        // if its club is stronger, and one with 34 loses.
        if (gap > 5) return r;
        if (gap >= -5 && gap <= 5 && MarketClub(r->GetBuyer()).teamStrength > ownStrength) return r;
    }
    return record;
}

// Closes the player's bids except the given one; with nullptr as the exception it closes them all.
void TransferList::CancelOtherBids(ObjectRef player, const TransferRecord* except) {
    for (TransferRecord* r = FindByPlayer(player); r; r = FindNextByPlayer(r, player)) {
        if (r == except) continue;
        // Messages are found by the bid's own reference, so those about this bid go and those
        // about the player's other bids stay.
        GetTransferWorld().DeleteMessagesWithSecondRef(r->GetOwnRef());
        CloseNow(*r);
    }
}

void TransferList::CancelBidsByBuyer(ObjectRef buyer) {
    for (TransferRecord* r = FirstUsed(); r; r = NextUsed(r)) {
        if (r->GetBuyer() != buyer) continue;
        GetTransferWorld().DeleteMessagesWithSecondRef(r->GetOwnRef());
        CloseNow(*r);
    }
}

void TransferList::CloseRecord(TransferRecord* record) {
    if (record) CloseNow(*record);
}

// Unlike CancelOtherBids this deletes no messages, and nullptr does nothing instead of closing
// every bid.
void TransferList::CloseOtherRecordsForPlayer(const TransferRecord* record) {
    if (!record) return;
    for (TransferRecord* r = FindByPlayer(record->GetPlayer()); r;
         r = FindNextByPlayer(r, record->GetPlayer())) {
        if (r != record) CloseNow(*r);
    }
}

// Returns 1 as soon as it meets a bid that is still being negotiated, and 0 when there is none.
// Stale bids in slots before that one are closed by then, those behind it are not reached. Bids in
// kUserSellerChooses stay open and don't lead to a 1.
std::int32_t TransferList::SettleStaleBids(ObjectRef player) {
    for (TransferRecord* r = FindByPlayer(player); r; r = FindNextByPlayer(r, player)) {
        const std::uint32_t state = r->GetState();
        if (state == TransferRecord::kNew || state == TransferRecord::kClosed ||
            state == TransferRecord::kUserSellerHolds) {
            CloseNow(*r);
        } else if (state != TransferRecord::kUserSellerChooses) {
            return 1;
        }
    }
    return 0;
}

// Applies to the player's bids in whatever state they are. Each buyer is told, and the bid goes to
// kWaiting with a fortnight set as its deadline instead of being closed.
void TransferList::ExpireBidsForPlayer(ObjectRef player) {
    for (TransferRecord* r = FindByPlayer(player); r; r = FindNextByPlayer(r, player)) {
        PostTransferMessage(r->GetBuyer(), kExpiryMessage, {r->GetOwnRef(), r->GetBuyer()}, r->GetOwnRef());
        r->SetDeadline(kMinutesPerFortnight);
        r->SetState(TransferRecord::kWaiting);
    }
}

std::uint16_t TransferList::NextSerial() {
    // 0 is the empty reference: the counter skips it when it wraps (or after
    // a reset).
    if (serial_ == 0 || serial_ > kLastSerial) serial_ = 1;
    const std::uint16_t serial = serial_;
    // At kLastSerial the counter goes to 0, which the next call turns into 1: the serials run up
    // to kLastSerial, then 1, 2 and on.
    serial_ = serial_ >= kLastSerial ? 0 : static_cast<std::uint16_t>(serial_ + 1);
    return serial;
}

// Stores a copy, so the flag and the new own reference appear in the table and not in the caller's
// record. Returns 0 when the record names no player or no slot can be had, else 1.
std::int32_t TransferList::Add(const TransferRecord& record) {
    if (!record.GetPlayer().IsPlayer()) return 0;
    TransferWorld& world = GetTransferWorld();
    TransferRecord incoming = record;
    TransferPlayerFacts player;
    // -1 stands for no set price, so a price of 0 sets the flag as well.
    if (world.GetPlayer(record.GetPlayer(), &player) && player.setPrice != -1) {
        incoming.SetRecordFlags(
            static_cast<std::uint8_t>(incoming.GetRecordFlags() | TransferRecord::kFlagSetPrice));
    }
    // The first free slot after the last used one keeps the used records in
    // the order of their adding, the order a save writes them in and a load
    // puts them back in; a saved and loaded game then adds where the
    // unbroken one does.
    TransferRecord* slot = nullptr;
    // Ends up one past the last used slot, or 0 in an empty table. With slots 0, 1 and 3 used the
    // new record goes to 4, not into the gap at 2.
    std::size_t after = records_.size();
    while (after > 0 && !records_[after - 1].InUse()) --after;
    if (after < records_.size()) slot = &records_[after];
    // Reached with no slot only when the last one is in use; then the first gap is taken.
    for (std::size_t i = 0; !slot && i < records_.size(); ++i) {
        if (!records_[i].InUse()) slot = &records_[i];
    }
    if (!slot) {
        // A full list makes room only for the current user's bid, in place
        // of the least advanced computer negotiation not about a user's
        // player.
        const ObjectRef userClub = world.CurrentUserClub();
        if (!userClub.IsNull() && record.GetBuyer() == userClub) {
            for (TransferRecord& r : records_) {
                if (ProtectedState(r.GetState()) || r.GetBuyer() == userClub ||
                    PlayerAtUserClub(r.GetPlayer()))
                    continue;
                // The lowest state number counts as least advanced; among equals the one in the
                // lowest slot is replaced.
                if (!slot || r.GetState() < slot->GetState()) slot = &r;
            }
        }
        if (!slot) {
            ++turnedAway_;
            return 0;
        }
    }
    *slot = incoming;
    // The serial is drawn only now that a slot is certain, so a bid that was turned away uses up
    // no number.
    slot->SetOwnRef(ObjectRef(NextSerial(), ObjectType::kTransferRecord));
    const std::int32_t used = CountUsed();
    if (used > highWater_) highWater_ = used;
    return 1;
}

// Carries out the user's choice for a bid. Actions 1 and 3 place the bid and shortlist the player,
// 2 and 4 only shortlist him, 5 takes him off the list, and other numbers do nothing and return 1.
// The result of Add is not passed on, so a 1 doesn't say that the bid found a slot.
std::int32_t TransferList::UserBidAction(const TransferRecord* record, std::int32_t action) {
    if (!record) return 0;
    TransferWorld& world = GetTransferWorld();
    const ObjectRef buyer = record->GetBuyer();
    const ObjectRef player = record->GetPlayer();
    switch (action) {
        case 1:
            Add(*record);
            world.AddToShortlist(buyer, player);
            return 1;
        case 2:
            world.AddToShortlist(buyer, player);
            return 1;
        case 3: {
            // A free move needs a player whose contract is ending; otherwise neither the bid nor
            // the shortlist entry is made.
            TransferPlayerFacts facts;
            if (!world.GetPlayer(player, &facts) || (facts.transferStatus & kStatusContractEnding) == 0)
                return 0;
            TransferRecord freeMove = *record;
            freeMove.SetRecordFlags(
                static_cast<std::uint8_t>(freeMove.GetRecordFlags() | TransferRecord::kFlagFreeMove));
            Add(freeMove);
            world.AddToShortlist(buyer, player);
            return 1;
        }
        case 4:
            // The same step as action 2, but here a -1 from the shortlist is reported as 0.
            return world.AddToShortlist(buyer, player) == -1 ? 0 : 1;
        case 5:
            world.RemoveFromShortlist(buyer, player);
            return 1;
        default:
            return 1;
    }
}

std::int32_t TransferList::CountHistory() const {
    std::int32_t used = 0;
    for (const TransferHistoryEntry& entry : history_) used += entry.InUse() ? 1 : 0;
    return used;
}

// Takes the first entry that is unused or more than a year old, so the entries are not in order of
// time. If there is none, the move isn't entered in the history; NoteUserDeal has been called by
// then in either case.
void TransferList::RecordMove(ObjectRef player, ObjectRef buyer, ObjectRef seller, std::uint32_t fee) {
    TransferWorld& world = GetTransferWorld();
    world.NoteUserDeal(buyer, seller, player, fee);
    const std::uint32_t now = world.Now();
    for (TransferHistoryEntry& entry : history_) {
        // The first test keeps the unsigned difference from wrapping: an entry dated later than
        // now would otherwise look immensely old and be overwritten. An entry exactly one year old
        // is still kept.
        const bool old = now > entry.time && now - entry.time > kMinutesPerYear;
        if (!entry.InUse() || old) {
            entry.Set(player, buyer, seller, fee);
            return;
        }
    }
}

// A plain sum over the used entries doesn't depend on their slots, so packing them to the front on
// loading leaves it unchanged.
std::uint32_t TransferList::HistoryChecksum() const {
    std::uint32_t sum = 0;
    for (const TransferHistoryEntry& entry : history_) sum += entry.InUse() ? entry.Checksum() : 0;
    return sum;
}

void TransferList::WriteRecords(ByteWriter& out) const {
    for (const TransferRecord& record : records_) {
        if (record.InUse()) record.SaveToSaveRecord(out);
    }
}

// Record i of the save goes to slot i, so gaps between the used slots are gone after a load.
// Everything is read into a new table first; an excessive count or a bad record leaves the present
// one as it is.
std::int32_t TransferList::ReadRecords(ByteReader& in, std::uint32_t count) {
    if (count > static_cast<std::uint32_t>(kRecords)) return kTooManyRecords;
    std::vector<TransferRecord> loaded(kRecords, TransferRecord::Empty());
    std::uint32_t highest = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!loaded[i].LoadFromSaveRecord(in)) return kBadRecord;
        if (loaded[i].GetOwnRef().index > highest) highest = loaded[i].GetOwnRef().index;
    }
    records_ = std::move(loaded);
    // Continues behind the highest number in the save: 41 gives 42, and an empty save gives 1.
    // After kLastSerial the counter is 0, which NextSerial turns into 1.
    serial_ = static_cast<std::uint16_t>(highest + 1 > kLastSerial ? 0 : highest + 1);
    return 0;
}

void TransferList::WriteHistory(ByteWriter& out) const {
    for (const TransferHistoryEntry& entry : history_) {
        if (entry.InUse()) entry.ToSaveRecord(out);
    }
}

std::int32_t TransferList::ReadHistory(ByteReader& in, std::uint32_t count) {
    if (count > static_cast<std::uint32_t>(kHistoryEntries)) return kTooManyRecords;
    std::vector<TransferHistoryEntry> loaded(kHistoryEntries, TransferHistoryEntry{});
    // Entries the save doesn't fill get the same cleared form that NewGame gives them.
    for (TransferHistoryEntry& entry : loaded) entry.Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!loaded[i].Assign(in)) return kBadRecord;
    }
    history_ = std::move(loaded);
    return 0;
}

// ---- Chunks ----------------------------------------------------------------

std::int32_t SaveTransfersChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    ByteWriter data;
    world->Transfers().WriteRecords(data);
    // The count and the data must agree; they do because CountUsed and WriteRecords both go by
    // InUse.
    return SaveRecordChunk(image, TransferList::kTransfersChunk, TransferRecord::kSaveSize,
                           world->Transfers().CountUsed(), data);
}

std::int32_t LoadTransfersChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    std::vector<std::uint8_t> bytes;
    std::uint32_t count = 0;
    const std::int32_t result =
        LoadRecordChunk(image, TransferList::kTransfersChunk, TransferRecord::kSaveSize,
                        TransferList::kRecords, bytes, count);
    if (result != SaveImage::kOk) return result;
    ByteReader in(bytes.data(), bytes.size());
    return world->Transfers().ReadRecords(in, count);
}

namespace {

constexpr const char* kTransferStateChunk = "TRANSTATE";
// Random state 4 bytes, serial counter 2, talk flag 1, a filler byte and high water 4 make 12; a
// field added on saving must change this size and the loader too.
constexpr std::size_t kTransferStateSize = 12;

}  // namespace

std::int32_t SaveTransferStateChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    TransferList& list = world->Transfers();
    ByteWriter data;
    data.u32(list.Random().State());
    data.u16(list.SerialCounter());
    data.u8(list.UserTalkFlag());
    data.u8(0);
    data.u32(static_cast<std::uint32_t>(list.HighWater()));
    return SaveRecordChunk(image, kTransferStateChunk, kTransferStateSize, 1, data);
}

// Has to run after LoadTransfersChunk, because ReadRecords works out a serial counter from the
// saved records and would replace the exact one restored here.
std::int32_t LoadTransferStateChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    bool present = false;
    std::int32_t result = image.PeekChunk(kTransferStateChunk, present);
    // A save without this chunk is no error: kOk is returned and the list's state stays as it is.
    if (result != SaveImage::kOk || !present) return result;
    std::vector<std::uint8_t> bytes;
    std::uint32_t count = 0;
    result = LoadRecordChunk(image, kTransferStateChunk, kTransferStateSize, 1, bytes, count);
    if (result != SaveImage::kOk) return result;
    if (count != 1) return kChunkBadRecord;
    ByteReader in(bytes.data(), bytes.size());
    const std::uint32_t state = in.u32();
    const std::uint16_t serial = in.u16();
    const std::uint8_t talk = in.u8();
    in.u8();
    const std::uint32_t highWater = in.u32();
    // All values are checked before RestoreState, so a bad chunk changes nothing. A serial of 0 is
    // accepted, as it is the counter's form after a wrap or a reset.
    if (!in.ok() || serial > TransferList::kLastSerial ||
        highWater > static_cast<std::uint32_t>(TransferList::kRecords)) {
        return kChunkBadRecord;
    }
    world->Transfers().RestoreState(state, serial, talk, static_cast<std::int32_t>(highWater));
    return SaveImage::kOk;
}

std::int32_t SaveTransferHistoryChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    ByteWriter data;
    world->Transfers().WriteHistory(data);
    return SaveRecordChunk(image, TransferList::kHistoryChunk, TransferHistoryEntry::kSaveSize,
                           world->Transfers().CountHistory(), data);
}

// Loads only the history; the negotiations have a chunk of their own. An error from the chunk
// reader is returned before ReadHistory can touch the list.
std::int32_t LoadTransferHistoryChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    std::vector<std::uint8_t> bytes;
    std::uint32_t count = 0;
    const std::int32_t result =
        LoadRecordChunk(image, TransferList::kHistoryChunk, TransferHistoryEntry::kSaveSize,
                        TransferList::kHistoryEntries, bytes, count);
    if (result != SaveImage::kOk) return result;
    ByteReader in(bytes.data(), bytes.size());
    return world->Transfers().ReadHistory(in, count);
}

// ---- Contracts for a whole club -------------------------------------------

void MakeClubPlayerContracts(ObjectRef club) {
    // Each player gets his contract by way of a bid from his own club. The record is local and
    // never enters the transfer table; it only carries the terms to MakePlayerContract.
    for (const ObjectRef& player : GetTransferWorld().ClubPlayers(club)) {
        TransferRecord record;
        record.InitBid(player, club);
        record.PrepareBid(0, false);
        record.MakeAskingTerms();
        // Set after the asking terms are made, so that no signing fee from them gets into the
        // contract.
        record.SetSigningFee(0);
        MakePlayerContract(record);
    }
}

// ---- Join chance -----------------------------------------------------------

namespace {

// Gain on the club's level for the league position of a user club.
std::int32_t LeagueRowGain(const TransferClubFacts& club) {
    if (!club.leagueStarted) return 0;
    const std::int32_t row = club.leagueRow;
    const std::int32_t teams = club.leagueTeams;
    if (row <= 3) return 2;
    if (row <= 6) return 1;
    // With 18 teams, rows 16 and up give -2, rows 14 and 15 give -1 and rows 7 to 13 give 0. The
    // top rows are tested first, so in a very small league they win over the bottom ones.
    if (row > teams - 3) return -2;
    if (row > teams - 5) return -1;
    return 0;
}

// Abilities from 50 to 75 change nothing. A negative one gives 0 too, instead of falling into the
// lowest band.
std::int32_t ManagerGain(std::int32_t ability) {
    if (ability < 0) return 0;
    if (ability <= 24) return -2;
    if (ability <= 49) return -1;
    if (ability >= 76 && ability <= 90) return 1;
    if (ability > 90) return 2;
    return 0;
}

// One falling line of the chance: up to a gap of offset it is 100, and each point beyond costs
// slope percent. With {20, -1} a gap of 1 lies two points beyond and gives 60.
struct ChanceColumn {
    std::int32_t slope;
    std::int32_t offset;
};

// Builds a level for the target club from its strength and several gains, measures how far the
// player or his present club stands above it, and reads the chance from a line chosen by his
// status. A higher level lowers the gap and so raises the chance.
std::int32_t JoinChance(const TransferClubFacts& target, bool haveClub, const TransferPlayerFacts& facts,
                        std::int32_t adjustment) {
    TransferWorld& world = GetTransferWorld();
    std::int32_t level = target.teamStrength;
    if (haveClub && target.humanManaged) {
        if (world.UserReputationFlag()) level += 2;
        level += LeagueRowGain(target);
    }
    level += ManagerGain(target.managerAbility);
    if (target.salesClass == 1) level += 3;
    if (target.salesClass == 2) level -= 3;
    TransferClubFacts own;
    const bool hasClub = world.GetClub(facts.club, &own);
    // A level of 0 on either side leaves this gain out. From level 3 to level 1 the difference is
    // -2 and gains 8; the way back is +2 and costs 4. Limiting it to -3..3 keeps the index within
    // the seven gains.
    if (hasClub && haveClub && target.level != 0 && own.level != 0) {
        constexpr std::int32_t gains[7] = {12, 8, 4, 0, -2, -4, -6};
        std::int32_t delta = target.level - own.level;
        if (delta < -3) delta = -3;
        if (delta > 3) delta = 3;
        level += gains[delta + 3];
    }

    const std::int32_t mix = AbilityMix(facts);
    // A player without a club gets the lowest gap the limit below allows, as there is no club
    // strength to compare.
    const std::int32_t strengthGap = hasClub ? own.teamStrength - level : -10;
    const std::int32_t mixGap = mix - level;
    const std::uint16_t status = facts.transferStatus;
    std::int32_t column = 0;
    std::int32_t d = 0;
    // The first matching status decides, so the order matters: a player who is listed and whose
    // contract is ending is treated as ending. Some cases compare his club's strength with the
    // level, others his own ability mix.
    if (status & kStatusContractEnding) {
        column = 5;
        d = strengthGap;
    } else if (status & kStatusReleased) {
        column = 6;
        d = mixGap;
    } else if (status & kStatusListedByClub) {
        column = 2;
        d = strengthGap;
    } else if (status & (kStatusUnsettledPlayingTime | kStatusListedPlayingTime)) {
        column = 3;
        d = mixGap;
    } else if ((status & (kStatusUnsettledAboveClub | kStatusTransferRequest)) || facts.premiumClass == 0) {
        column = 4;
        d = strengthGap;
    } else if (facts.premiumClass == 1) {
        column = 0;
        d = strengthGap;
    } else {
        column = 1;
        d = mixGap;
    }
    // A positive adjustment narrows the gap and helps the club: 3 points are worth up to 30
    // percent on a line of slope 10 and 60 on one of slope 20.
    d -= adjustment;
    if (d < -10) d = -10;
    if (d > 30) d = 30;
    ChanceColumn columns[7] = {{20, -1}, {10, -1}, {10, 5}, {10, 16}, {20, -5}, {20, 0}, {10, 10}};
    // From a rating of 70 two of the lines start falling earlier: in column 3 a gap of 16 gives 30
    // instead of 100. The array is local, so the change lasts for this call only.
    if (facts.currentRating >= 70) {
        columns[3].offset = 9;
        columns[6].offset = 5;
    }
    const ChanceColumn& c = columns[column];
    const std::int32_t chance = 100 - c.slope * (d - c.offset);
    return chance < 0 ? 0 : (chance > 100 ? 100 : chance);
}

}  // namespace

// The switch is tested before the player is looked up, so with it on, a human-managed club gets
// 100 even for a player who can't be found. In other cases an unknown player gives 0.
std::int32_t PlayerJoinChance(ObjectRef player, ObjectRef club, std::int32_t adjustment) {
    TransferWorld& world = GetTransferWorld();
    TransferClubFacts target;
    const bool haveClub = world.GetClub(club, &target);
    if (haveClub && target.humanManaged && GetTransferSwitches().playersAlwaysAccept != 0) return 100;
    TransferPlayerFacts facts;
    if (!world.GetPlayer(player, &facts)) return 0;
    return JoinChance(target, haveClub, facts, adjustment);
}

// For a caller that already holds the player's facts: they are used as passed, without a lookup
// that could fail.
std::int32_t PlayerJoinChance(const TransferPlayerFacts& player, ObjectRef club, std::int32_t adjustment) {
    TransferClubFacts target;
    const bool haveClub = GetTransferWorld().GetClub(club, &target);
    if (haveClub && target.humanManaged && GetTransferSwitches().playersAlwaysAccept != 0) return 100;
    return JoinChance(target, haveClub, player, adjustment);
}

bool PlayerWillTalk(ObjectRef player, ObjectRef club) {
    // The draw must be below the chance, so a chance of 0 never succeeds. Each call draws anew,
    // and asking twice can give two different answers.
    return MinStdRandomInRange(0, 100) < PlayerJoinChance(player, club, 0);
}

}  // namespace varnok
