#pragma once
// The world's table of all players ("Players"): slot i holds the player whose
// own reference is {i, 3}. Slots 1..14226 are meant for the players of the
// player database files and the rest for players the game generates; at most
// 999 generated players exist at a time.
//
// Players live in a pool heap of player-sized elements owned by the table
// and are constructed in place; emptying a slot destroys the player and
// gives his element back. The table keeps its own slots (rather than
// WorldTable's) because it must empty single slots and place its items in
// the pool; it offers the same operations under the same names.
//
// The table also writes and reads the players' save chunks "BOT_AM" (the
// number of generated players), "PL_AM" (the number of the others) and
// "PLAYER" (one 240-byte record per player, in slot order).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "base/object_ref.h"
#include "base/world_table.h"

namespace varnok {

class CountryTable;
class MinStdRandom;
class GameClock;
class Player;
class PoolHeap;
class SaveImage;
class WadArchive;

// The current user's youth candidate i (0..4), held by his manager object;
// null when there is no current user. The users table installs the source;
// while none is installed no candidate exists.
using YouthCandidateSource = Player* (*)(std::int32_t candidate);
extern YouthCandidateSource YouthCandidateHook;

class PlayerDatabase : public WorldTableBase {
public:
    static constexpr const char* kTableName = "Players";
    static constexpr const char* kPoolName = "Players";
    static constexpr std::int32_t kDatabaseSlots = 14226;
    static constexpr std::int32_t kGeneratedSlots = 1000;
    // Slots 1..kCapacity; slot 0 stays empty.
    static constexpr std::int32_t kCapacity = kDatabaseSlots + kGeneratedSlots + 1;
    static constexpr std::int32_t kMaxGenerated = 999;
    // The value kept with the pool heap (its growth step).
    static constexpr std::int32_t kPoolGrowth = 10;
    // A loaded game's pool holds its database players and this many more.
    static constexpr std::uint32_t kLoadSpareElements = 1000;
    // Indices kYouthIndexBase .. + 4 name the current user's youth candidates.
    static constexpr std::uint32_t kYouthIndexBase = 50000;
    static constexpr std::int32_t kYouthCandidates = 5;
    // "%s\PLAYERS.BIN" in a data folder.
    static constexpr const char* kFileName = "PLAYERS.BIN";
    static constexpr std::uint32_t kFileRecordSize = 48;
    static constexpr std::int32_t kMissingFile = 13;
    // A save whose count of database players is negative.
    static constexpr std::int32_t kBadPlayerCount = 9;
    // Random slot draws before GetRandomItem takes the next occupied slot.
    static constexpr std::int32_t kMaxRandomDraws = 10000;

    using ItemFn = std::int32_t (*)(Player* item, void* user);

    PlayerDatabase();
    ~PlayerDatabase() override;

    // Destroys every player and the pool, frees the slots; generated count 0.
    void Clear() override;

    // Clears, then sets up kCapacity free slots named "Players" and a pool
    // heap for as many players. 0, or 4 (the table cleared) when memory runs
    // out.
    std::int32_t Create();

    // A new player constructed in place in the pool, in a free slot
    // 0 < index < slot count; the index, or kNoIndex (nothing changed) for
    // any other index, an occupied slot or a full pool.
    std::int32_t AddAt(std::int32_t index);
    // The same at the lowest free slot; kNoIndex when none is free.
    std::int32_t AddAtFirstFree();

    // The player in a slot; null for a free slot or an index out of range.
    Player* GetItem(std::int32_t index) const {
        return IsValidIndex(index) ? items_[static_cast<std::size_t>(index)] : nullptr;
    }
    // GetItem for indices below 50000; 50000..50004 give the current user's
    // youth candidates (null without a current user); any other index null.
    Player* GetPlayer(std::uint32_t index) const;
    // A random player: slots 1 .. slot count - 1 are drawn on the generator
    // (the global one when null) until one is occupied, at most
    // kMaxRandomDraws times; after that the first occupied slot from the last
    // drawn one on (wrapping around) is taken. Null when the table is empty.
    Player* GetRandomItem(MinStdRandom* generator = nullptr) const;

    // Calls fn for every player in slot order; 4 as soon as a call answers
    // non-zero, 0 after the last (0 at once for a null fn).
    std::int32_t ForEach(ItemFn fn, void* user) {
        if (!fn) return kTableOk;
        return ForEach([fn, user](Player& p) { return fn(&p, user); });
    }
    template <typename Fn>
    requires std::is_invocable_v<Fn&, Player&> std::int32_t ForEach(Fn&& fn) {
        for (std::int32_t i = 1; i < slotCount_; ++i) {
            Player* p = items_[static_cast<std::size_t>(i)];
            if (p && fn(*p) != 0) return kTableFailed;
        }
        return kTableOk;
    }
    template <typename Fn>
    requires std::is_invocable_v<Fn&, const Player&>
    void ForEachConst(Fn&& fn) const {
        for (std::int32_t i = 1; i < slotCount_; ++i) {
            if (const Player* p = items_[static_cast<std::size_t>(i)]) fn(*p);
        }
    }

    // Calls fn for every player whose position code `admits` holds and whose
    // current rating lies in lowest..highest, in slot order: the players
    // ForEachConst hands over that pass both tests, in the same order. The
    // slots come from an index by position code and
    // rating, made again once a position, a rating's parts or a slot have
    // changed since, so a pass touches only the players in the band.
    template <typename Fn>
    requires std::is_invocable_v<Fn&, const Player&>
    void ForEachAdmittedInRatingBandConst(const std::array<bool, 256>& admits, std::uint32_t lowest,
                                          std::uint32_t highest, Fn&& fn) const {
        for (const std::int32_t i : SlotsInRatingBand(admits, lowest, highest)) {
            if (const Player* p = items_[static_cast<std::size_t>(i)]) fn(*p);
        }
    }

    // Destroys every player and frees the handed-out index lists; used and
    // generated counts 0. The slots and the pool stay.
    void DeleteAll();
    // Destroys the player of a type-3 reference with a non-zero index and an
    // occupied slot, empties the slot and lowers the used and generated
    // counts: 1, else 0. Callers pass generated players only.
    std::int32_t DeleteGeneratedPlayer(ObjectRef ref);
    // A new generated player at the first free slot: the generated flag,
    // Generate for the club (no country, age limit 35, the club's rating
    // range), his own reference {index, 3} (which fixes his potential and
    // rescales his attributes), the generated count raised. His reference;
    // empty when 999 generated players exist, no slot is free or the table
    // holds no template (the slot is freed again).
    ObjectRef CreateGeneratedPlayer(ObjectRef club, ObjectRef country);
    // Destroys every generated player, emptying his slot and lowering the
    // used and generated counts; 1.
    std::int32_t DeleteAllGenerated();
    // Clears every player's statistics of buckets 1 to 5; 1.
    std::int32_t ClearAllStatistics();

    // On a step that begins a new day (nothing otherwise, and nothing with
    // mode 1 before the table is created): every active player's day, in
    // slot order (PlayerDailyUpdate). 0.
    std::int32_t DailyUpdate(const GameClock& clock, std::int32_t mode);
    // Players whose career ended (at a season's end, early on 1 July, or
    // made a manager): each record was reused as a new youngster. Counted
    // since the table was created or loaded; not saved.
    std::int32_t RetiredThisRun() const { return retiredThisRun_; }
    void CountRetirement() { ++retiredThisRun_; }

    // Wrapping 32-bit sum of every player's checksum, in slot order.
    std::uint32_t Checksum() const;

    // Loads the players of "<folder>\PLAYERS.BIN" read through `archive`
    // (loose files only when null). 0; 13 when the file is missing; 4 for a
    // file whose header or record count does not fit it (nothing loaded),
    // or at the first record that cannot be placed (the players before it
    // stay). Records with index 0 or an occupied slot are skipped, and so
    // are records whose club does not exist unless their flag L is set.
    std::int32_t LoadFile(const char* folder, WadArchive* archive);
    // The same from the file's bytes.
    std::int32_t LoadFileImage(std::span<const std::uint8_t> file);

    // The save chunk pair's work, on this table (see SavePlayerChunks).
    std::int32_t SaveChunks(SaveImage& image) const;
    std::int32_t LoadChunks(SaveImage& image, CountryTable* countries);

    std::int32_t GeneratedCount() const { return generatedCount_; }
    std::int32_t DatabaseSlots() const { return databaseSlots_; }
    std::int32_t GeneratedSlots() const { return generatedSlots_; }
    // The pool the players live in; null before Create.
    const PoolHeap* Pool() const { return pool_.get(); }

private:
    // Makes a pool of `count` player elements; false when it cannot.
    bool MakePool(std::uint32_t count);
    // Destroys the player in a slot and empties it (used count lowered).
    void DestroyAt(std::int32_t index);
    // Ends every player and empties every slot, then drops the pool whole
    // instead of handing each element back to it first. A player's destructor
    // only resets fields whose storage goes with the pool, apart from its one
    // draw from the game's random stream: the players' storage is dropped
    // without running it, and the stream skips as many draws.
    void DestroyAllWithPool();
    void ReleaseSlots();
    // The occupied slots whose position code `admits` holds and whose
    // current rating lies in lowest..highest, in slot order.
    std::vector<std::int32_t> SlotsInRatingBand(const std::array<bool, 256>& admits, std::uint32_t lowest,
                                                std::uint32_t highest) const;
    // Makes the index by position code and rating again when a position, a
    // rating's parts or a slot changed since it was made.
    void MakeRatingIndex() const;

    std::unique_ptr<Player*[]> items_;
    // The occupied slots ordered by position code, then current rating, then
    // slot; ratingStarts_[code * kRatingKeys + rating] is the first of that
    // code and rating, ratingStarts_[256 * kRatingKeys] their count.
    static constexpr std::int32_t kRatingKeys = 100;
    mutable std::vector<std::int32_t> ratingSlots_;
    mutable std::vector<std::int32_t> ratingStarts_;
    mutable std::uint64_t ratingIndexPositionEpoch_ = 0;
    mutable std::uint64_t ratingIndexRatingEpoch_ = 0;
    mutable bool ratingIndexMade_ = false;
    std::unique_ptr<PoolHeap> pool_;
    std::int32_t generatedCount_ = 0;
    std::int32_t retiredThisRun_ = 0;
    std::int32_t databaseSlots_ = 0;
    std::int32_t generatedSlots_ = 0;
};

// Stores in every country of the table the number of players whose
// nationality it is.
void CountCountryPlayers(CountryTable& countries, const PlayerDatabase& players);

// The save chunk pair of the players ("BOT_AM", "PL_AM", "PLAYER"), on the
// current world's table.
// Saving writes the number of generated players, the number of the others,
// then one record per player in slot order; the first failing write's code.
// Loading refuses (4) counts beyond the table's capacity, a "PLAYER" chunk
// whose count differs from their sum and a negative count of database
// players (9), before anything changes; then every player is destroyed, the
// pool made again for the database players plus 1000, and each record
// placed at its index (4 for an index the table refuses, the image's code
// for a failed read: the players placed before stay). Finally the countries
// recount their players. Both answer kSaveNoWorld without a current world.
std::int32_t SavePlayerChunks(SaveImage& image);
std::int32_t LoadPlayerChunks(SaveImage& image);

}  // namespace varnok
