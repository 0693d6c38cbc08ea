#pragma once
// The world's transfer market: a fixed table of 256 negotiations
// (TransferRecord) with the generator and serial counter the transfer code
// shares, and behind it the history of 2,500 completed moves. Saved as the
// chunks "TRANSFERS" (one 80-byte record per negotiation in use) and
// "COMP_TRANS" (one 24-byte record per completed move). Also here: the
// chance that a player is willing to talk to a club, and the contracts a
// whole club's players are given.

#include <cstdint>
#include <vector>

#include "base/object_ref.h"
#include "base/random.h"
#include "economy/transfer_record.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class SaveImage;
struct TransferPlayerFacts;

// One completed move.
struct TransferHistoryEntry {
    static constexpr std::size_t kSaveSize = 24;
    static constexpr std::uint8_t kSaveTag = 211;

    ObjectRef player;
    ObjectRef buyer;
    // None for a free agent.
    ObjectRef seller;
    std::uint32_t time = 0;
    std::uint32_t fee = 0;
    // The player's transfer status at the time, kept in 32 bits.
    std::uint32_t status = 0;

    bool InUse() const { return player.type == ObjectType::kPlayer; }
    // Fills the entry with now and the player's transfer status (the status
    // is left as it was when the first reference is not a player).
    void Set(ObjectRef player, ObjectRef buyer, ObjectRef seller, std::uint32_t fee);
    // The three references (each index + type x 2^24), time, fee and status.
    std::uint32_t Checksum() const;
    void ToSaveRecord(ByteWriter& out) const;
    // False (entry unchanged) when fewer than 24 bytes remain or the tag is
    // not 211.
    bool Assign(ByteReader& in);
    // Cleared, status 1.
    void Clear();
};

class TransferList {
public:
    static constexpr std::int32_t kRecords = 256;
    static constexpr std::int32_t kHistoryEntries = 2500;
    static constexpr std::uint32_t kInitialRandomState = 1234567;
    static constexpr std::uint16_t kLastSerial = 65534;

    // Answers of the chunk loaders beyond the save image's own codes.
    static constexpr std::int32_t kTooManyRecords = 20;
    static constexpr std::int32_t kBadRecord = 4;

    static constexpr const char* kTransfersChunk = "TRANSFERS";
    static constexpr const char* kHistoryChunk = "COMP_TRANS";

    // A reset list with every history entry's references cleared.
    TransferList();
    TransferList(const TransferList&) = delete;
    TransferList& operator=(const TransferList&) = delete;

    // Random state 1234567, serial, high-water count, user-talk flag and the
    // bids turned away 0, every record cleared.
    void Reset();
    void Clear() { Reset(); }
    // A reset and the history cleared.
    void NewGame();

    // Walking (slots 0..255 in order, free slots skipped).
    TransferRecord* FirstUsed();
    // The first record in use after `after` (the first when null).
    TransferRecord* NextUsed(const TransferRecord* after);
    std::int32_t CountUsed() const;
    // Moves the records in use, in slot order, to the given slots (one each,
    // all different, each below kRecords): the layout a save kept, whose
    // records a load reads into the first slots. False, with nothing moved,
    // when the slots do not fit the records.
    bool PlaceRecords(const std::vector<std::uint16_t>& slots);
    TransferRecord& Slot(std::int32_t slot) { return records_[static_cast<std::size_t>(slot)]; }
    const TransferRecord& Slot(std::int32_t slot) const { return records_[static_cast<std::size_t>(slot)]; }

    // Finding.
    TransferRecord* FindById(ObjectRef ownRef);
    TransferRecord* FindByPlayerAndBuyer(ObjectRef player, ObjectRef buyer);
    TransferRecord* FindByPlayer(ObjectRef player);
    TransferRecord* FindByBuyer(ObjectRef buyer);
    TransferRecord* FindNextByPlayer(const TransferRecord* after, ObjectRef player);
    // The player's record in states 12..16.
    TransferRecord* FindAgreedByPlayer(ObjectRef player);
    // The player's record whose buyer is the current user's club.
    TransferRecord* FindRecordOfUserBuyer(ObjectRef player);
    // Another record of the same player is in a state above 5.
    bool PlayerHasAdvancedBid(const TransferRecord* record);
    // Among the other records of the player in a state above 5, the first
    // the player prefers (satisfaction more than 5 higher, or within 5 and a
    // stronger buyer); the record itself when none.
    TransferRecord* FindBetterBid(TransferRecord* record);

    // Bulk changes: the records go to state 3, due now.
    // Every other record of the player, its messages deleted.
    void CancelOtherBids(ObjectRef player, const TransferRecord* except);
    // Every record of the buyer, its messages deleted.
    void CancelBidsByBuyer(ObjectRef buyer);
    void CloseRecord(TransferRecord* record);
    // Every other record of the record's player (messages kept).
    void CloseOtherRecordsForPlayer(const TransferRecord* record);
    // The player's records in states 1, 3, 4; 1 as soon as a record of the
    // player is in a state other than 1, 3, 4, 5, else 0.
    std::int32_t SettleStaleBids(ObjectRef player);
    // Message 482 about each of the player's records' buyers, then state 2
    // due in 14 days.
    void ExpireBidsForPlayer(ObjectRef player);

    // Adds a copy of the record with a new own reference: 1, or 0 when the
    // record has no player or the list is full and no computer bid may make
    // room for the current user's bid. The record goes into the first free
    // slot after the last used one (the first free slot when there is
    // none), so that the used records stand in the order a load of the
    // list's save puts them.
    std::int32_t Add(const TransferRecord& record);
    // A club starts a bid for a player: a record with the bid the club
    // would make (random payment terms when asked) added to the list. The
    // added record; null when the player or club does not exist, the club
    // already bids for him, it is his own club, or the list refuses.
    TransferRecord* StartBid(ObjectRef player, ObjectRef buyer, bool randomTerms);
    // One day's pass: the used records moved to the front of the table in
    // their order (as a load of the list's save stands), then every record
    // processed in slot order and closed when it is finished; the users'
    // talk views reset when a talk changed. Always 0.
    std::int32_t DailyPass();
    // Moves the used records to the front of the table, keeping their order.
    void CloseGaps();

    // The current user's bid actions (1 add and shortlist, 2 shortlist, 3
    // free move, 4 shortlist only when room, 5 off the shortlist): 1 done,
    // 0 refused.
    std::int32_t UserBidAction(const TransferRecord* record, std::int32_t action);
    // The serial counter, then advanced; 0 (which means "none" in a
    // reference) is never given out.
    std::uint16_t NextSerial();

    // History.
    std::int32_t CountHistory() const;
    // Records a completed move in the first free or year-old entry.
    void RecordMove(ObjectRef player, ObjectRef buyer, ObjectRef seller, std::uint32_t fee);
    const TransferHistoryEntry& HistoryEntry(std::int32_t i) const {
        return history_[static_cast<std::size_t>(i)];
    }
    // The wrapping sum of the checksums of the entries in use.
    std::uint32_t HistoryChecksum() const;

    // The chunks' data. Loading replaces the table (or the history) only
    // when every record reads; on failure nothing changes.
    void WriteRecords(ByteWriter& out) const;
    // 0; kTooManyRecords for more than 256 records; kBadRecord when a
    // record is short or malformed.
    std::int32_t ReadRecords(ByteReader& in, std::uint32_t count);
    void WriteHistory(ByteWriter& out) const;
    // 0; kTooManyRecords for more than 2,500 entries; kBadRecord when an
    // entry is short or malformed.
    std::int32_t ReadHistory(ByteReader& in, std::uint32_t count);

    MinStdRandom& Random() { return random_; }
    std::uint16_t SerialCounter() const { return serial_; }
    void SetSerialCounter(std::uint16_t serial) { serial_ = serial; }
    std::int32_t HighWater() const { return highWater_; }
    // The bids Add turned away for want of a slot since the list was made or
    // last reset: a count for the world's reports, not saved.
    std::int64_t TurnedAway() const { return turnedAway_; }
    std::uint8_t UserTalkFlag() const { return userTalk_; }
    void SetUserTalkFlag(std::uint8_t flag) { userTalk_ = flag; }
    // What a load gives back: the generator's state, the serial counter,
    // the user-talk flag and the high-water count.
    void RestoreState(std::uint32_t random, std::uint16_t serial, std::uint8_t talk, std::int32_t highWater) {
        random_.Seed(random);
        serial_ = serial;
        userTalk_ = talk;
        highWater_ = highWater;
    }

private:
    MinStdRandom random_{kInitialRandomState};
    std::uint16_t serial_ = 0;
    std::int32_t highWater_ = 0;
    std::uint8_t userTalk_ = 0;
    std::int64_t turnedAway_ = 0;
    std::vector<TransferRecord> records_;
    std::vector<TransferHistoryEntry> history_;
};

// The chunk pairs of the current world's list: 0, the image's error code,
// kSaveNoWorld without a world, or the Read answers above.
std::int32_t SaveTransfersChunk(SaveImage& image);
std::int32_t LoadTransfersChunk(SaveImage& image);
std::int32_t SaveTransferHistoryChunk(SaveImage& image);
std::int32_t LoadTransferHistoryChunk(SaveImage& image);
// The chunk "TRANSTATE": the list's generator, serial counter, high-water
// count and user-talk flag (one 12-byte record), so that a loaded game gives
// its new records the references and draws the saved one would. A file
// without it loads as before (the serial then follows the highest loaded
// reference).
std::int32_t SaveTransferStateChunk(SaveImage& image);
std::int32_t LoadTransferStateChunk(SaveImage& image);

// Every player on the club's roster gets a contract with it on the terms he
// asks for (no signing-on fee) and the fee his club would be paid.
void MakeClubPlayerContracts(ObjectRef club);

// Percent 0..100 that the player is willing to talk to the club.
std::int32_t PlayerJoinChance(ObjectRef player, ObjectRef club, std::int32_t adjustment);
// The same with the player's facts already looked up (for a pass that asks
// several questions of each player).
std::int32_t PlayerJoinChance(const TransferPlayerFacts& player, ObjectRef club, std::int32_t adjustment);
// A global draw MinStdRandomInRange(0, 100) below the chance.
bool PlayerWillTalk(ObjectRef player, ObjectRef club);

}  // namespace varnok
