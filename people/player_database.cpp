/*
 * Owns the table of players: an array of pointers indexed by slot, whose Player objects live in a
 * memory pool. Create must succeed before players can be added; after that they arrive from the
 * world file, from a save or by generation, and loops over the table start at slot 1. The used and
 * generated counts are kept in step with the slots, and saving relies on the used count. Making
 * and destroying a player draws from the global random stream, so the bulk paths that skip
 * constructors and destructors advance the stream by hand. A rating index, rebuilt when the
 * position or rating epoch has moved, answers searches by position code and rating.
 */
#include "people/player_database.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/object_types.h"
#include "base/pool_heap.h"
#include "base/random.h"
#include "base/random_range.h"
#include "people/player.h"
#include "people/player_daily.h"
#include "people/player_generation.h"
#include "people/player_record_io.h"
#include "world/country.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/save_chunks.h"
#include "world/save_image.h"
#include "world/world_data_file.h"

namespace varnok {

// While this is null, GetPlayer returns null for every youth candidate index.
YouthCandidateSource YouthCandidateHook = nullptr;

namespace {

// Players are constructed in place in pool elements, so an element's data must be aligned at least
// as strictly as a Player needs.
static_assert(alignof(Player) <= PoolHeap::kDataAlignment, "pool elements must keep a player's alignment");
static_assert(sizeof(Player) % alignof(Player) == 0);

// Saving and loading find the chunks by these same names, so a changed name makes existing saves
// unreadable here.
constexpr const char* kGeneratedCountChunk = "BOT_AM";
constexpr const char* kDatabaseCountChunk = "PL_AM";
constexpr const char* kPlayerChunk = "PLAYER";
constexpr std::int32_t kCountRecordSize = 4;
constexpr std::int32_t kChunkOptions = 1;
// Pool elements a load takes under one hold of the pool's lock.
constexpr std::int32_t kLoadBatch = 64;

// Reads one 4-byte count chunk.
std::int32_t ReadCountChunk(SaveImage& image, const char* name, std::int32_t& count) {
    std::int32_t result = image.FindChunk(name, kCountRecordSize);
    if (result != SaveImage::kOk) return result;
    std::uint8_t bytes[kCountRecordSize] = {};
    result = image.Read(bytes, kCountRecordSize);
    if (result != SaveImage::kOk) return result;
    ByteReader in(bytes, sizeof(bytes));
    count = in.i32();
    return SaveImage::kOk;
}

std::int32_t WriteCountChunk(SaveImage& image, const char* name, std::int32_t count) {
    std::int32_t result = image.BeginChunk(name, kCountRecordSize, 1, kChunkOptions);
    if (result != SaveImage::kOk) return result;
    ByteWriter out;
    out.i32(count);
    return image.Write(out);
}

// One count per country slot (none without a country table).
std::size_t CountrySlots(const CountryTable* countries) {
    return countries && countries->SlotCount() > 0 ? static_cast<std::size_t>(countries->SlotCount()) : 0;
}

// A player without a valid country reference, or with one beyond the table, is left out of the
// counts. An empty vector, used when there is no country table, therefore counts nobody.
void CountForCountry(std::vector<std::int32_t>& counts, const Player& player) {
    const ObjectRef& country = player.GetCountryRef();
    if (country.type == ObjectType::kCountry && country.index < counts.size()) ++counts[country.index];
}

// Overwrites the count of each country it visits, so one that has lost its last player goes back
// to 0 instead of keeping an old number.
void StoreCountryCounts(CountryTable& countries, const std::vector<std::int32_t>& counts) {
    countries.ForEach([&counts](Country& country) {
        country.playerCount = country.ref.index < counts.size() ? counts[country.ref.index] : 0;
        return 0;
    });
}

}  // namespace

PlayerDatabase::PlayerDatabase() = default;

PlayerDatabase::~PlayerDatabase() {
    ReleaseSlots();
}

// The players go before the pool and the array, since the objects lie in pool memory and are found
// through the array. Without an array there is nothing to destroy, so this can run on a table that
// was never created.
void PlayerDatabase::ReleaseSlots() {
    if (items_) DestroyAllWithPool();
    items_.reset();
    pool_.reset();
    usedCount_ = 0;
    generatedCount_ = 0;
}

void PlayerDatabase::Clear() {
    ReleaseSlots();
    ClearBaseState();
    databaseSlots_ = 0;
    generatedSlots_ = 0;
}

// The old pool is dropped first, with the memory of any player still in it, so no slot may point
// into it at this moment. On failure the table is left without a pool, and AddAt then refuses to
// add.
bool PlayerDatabase::MakePool(std::uint32_t count) {
    pool_.reset();
    auto pool = std::unique_ptr<PoolHeap>(new (std::nothrow) PoolHeap());
    if (!pool ||
        pool->Create(static_cast<std::uint32_t>(sizeof(Player)), count, kPoolName, kPoolGrowth) != 1) {
        return false;
    }
    pool_ = std::move(pool);
    return true;
}

std::int32_t PlayerDatabase::Create() {
    Clear();
    // One pointer more than the capacity, because slot 0 is left out and players use 1 to
    // kCapacity. The closing parentheses set every pointer to null, which is what marks a slot as
    // free.
    items_.reset(new (std::nothrow) Player*[static_cast<std::size_t>(kCapacity) + 1]());
    if (!items_ || !MakePool(static_cast<std::uint32_t>(kCapacity))) {
        Clear();
        return kTableFailed;
    }
    SetName(kTableName);
    slotCount_ = kCapacity + 1;
    SetFlags(kFlagCreated);
    databaseSlots_ = kDatabaseSlots;
    generatedSlots_ = kGeneratedSlots;
    return kTableOk;
}

// Returns kNoIndex, changing nothing in the table, for a bad index, an occupied slot, a missing
// pool or a failed allocation. The object is built by placement new, so it must be removed through
// DestroyAt or DestroyAllWithPool and never with delete.
std::int32_t PlayerDatabase::AddAt(std::int32_t index) {
    if (!IsValidIndex(index) || items_[static_cast<std::size_t>(index)] || !pool_) return kNoIndex;
    void* memory = pool_->Alloc(static_cast<std::int32_t>(sizeof(Player)), alignof(Player), kPoolName);
    if (!memory) return kNoIndex;
    items_[static_cast<std::size_t>(index)] = new (memory) Player();
    ++usedCount_;
    // Moving the epoch makes the rating index stale, so the next search by rating finds the new
    // player.
    MovePlayerPositionEpoch();
    return index;
}

// Rebuilds the index only when an epoch has moved since the last build, so repeated searches
// between changes cost nothing extra. After a build, the players of one key lie in ratingSlots_
// from ratingStarts_[key] up to, but not including, ratingStarts_[key + 1].
void PlayerDatabase::MakeRatingIndex() const {
    const std::uint64_t positionEpoch = PlayerPositionEpoch();
    const std::uint64_t ratingEpoch = PlayerRatingEpoch();
    const std::size_t keys = 256 * static_cast<std::size_t>(kRatingKeys);
    if (ratingIndexMade_ && ratingIndexPositionEpoch_ == positionEpoch &&
        ratingIndexRatingEpoch_ == ratingEpoch && ratingStarts_.size() == keys + 1) {
        return;
    }
    const auto slots = static_cast<std::size_t>(slotCount_ < 0 ? 0 : slotCount_);
    // A counting sort: the slots are placed in slot order, so each code and
    // rating keeps its players in slot order.
    std::vector<std::uint16_t> keyOf(slots, 0);
    ratingStarts_.assign(keys + 1, 0);
    std::size_t used = 0;
    for (std::size_t i = 1; i < slots; ++i) {
        const Player* p = items_[i];
        if (!p) continue;
        const std::int32_t rating = std::clamp(p->CurrentRating(), 0, kRatingKeys - 1);
        // The key puts all ratings of one position code side by side, so a rating band within a
        // code is one unbroken range.
        const std::size_t key = static_cast<std::size_t>(p->GetPosition().Code()) * kRatingKeys +
                                static_cast<std::size_t>(rating);
        keyOf[i] = static_cast<std::uint16_t>(key);
        // Counting one place further on lets the running sum below turn counts into start offsets.
        // Players with keys 5, 5 and 7 put 2 at entry 6 and 1 at entry 8; after the sum, entry 5
        // holds 0, entries 6 and 7 hold 2 and entry 8 holds 3.
        ++ratingStarts_[key + 1];
        ++used;
    }
    for (std::size_t k = 1; k <= keys; ++k) ratingStarts_[k] += ratingStarts_[k - 1];
    ratingSlots_.assign(used, 0);
    // A working copy of the start offsets, moved on as each slot is placed, so ratingStarts_
    // itself keeps the range borders.
    std::vector<std::int32_t> next(ratingStarts_.begin(), ratingStarts_.end() - 1);
    for (std::size_t i = 1; i < slots; ++i) {
        if (!items_[i]) continue;
        ratingSlots_[static_cast<std::size_t>(next[keyOf[i]]++)] = static_cast<std::int32_t>(i);
    }
    ratingIndexPositionEpoch_ = positionEpoch;
    ratingIndexRatingEpoch_ = ratingEpoch;
    ratingIndexMade_ = true;
}

// Both ends of the band are included. A band that is reversed or starts above the highest key
// gives an empty result, while an upper end that is too high is cut down to the last key.
std::vector<std::int32_t> PlayerDatabase::SlotsInRatingBand(const std::array<bool, 256>& admits,
                                                            std::uint32_t lowest,
                                                            std::uint32_t highest) const {
    std::vector<std::int32_t> found;
    if (lowest >= static_cast<std::uint32_t>(kRatingKeys) || lowest > highest) return found;
    if (highest >= static_cast<std::uint32_t>(kRatingKeys)) highest = kRatingKeys - 1;
    MakeRatingIndex();
    for (std::size_t code = 0; code < admits.size(); ++code) {
        if (!admits[code]) continue;
        const std::size_t first = code * kRatingKeys + lowest;
        // The end offset is the start of the next key. For the last code and the highest rating
        // that is the extra entry at the end of ratingStarts_, which is why the array holds one
        // more entry than there are keys.
        const std::size_t last = code * kRatingKeys + highest + 1;
        const auto from = ratingSlots_.begin() + ratingStarts_[first];
        const auto to = ratingSlots_.begin() + ratingStarts_[last];
        found.insert(found.end(), from, to);
    }
    // Each code and rating keeps its slots in order; the band's are put in
    // slot order together.
    std::sort(found.begin(), found.end());
    return found;
}

std::int32_t PlayerDatabase::AddAtFirstFree() {
    for (std::int32_t i = 1; i < slotCount_; ++i) {
        if (!items_[static_cast<std::size_t>(i)]) return AddAt(i);
    }
    return kNoIndex;
}

// Indexes from kYouthIndexBase on do not name table slots: the base is subtracted and the hook is
// asked for that candidate. The result is null for a candidate number out of range.
Player* PlayerDatabase::GetPlayer(std::uint32_t index) const {
    if (index >= kYouthIndexBase) {
        const std::uint32_t candidate = index - kYouthIndexBase;
        if (candidate >= static_cast<std::uint32_t>(kYouthCandidates) || !YouthCandidateHook) return nullptr;
        return YouthCandidateHook(static_cast<std::int32_t>(candidate));
    }
    return GetItem(static_cast<std::int32_t>(index));
}

// Draws random slots until one is occupied, so the number of draws depends on how full the table
// is. An empty table returns null without drawing, which leaves the generator where it was.
Player* PlayerDatabase::GetRandomItem(MinStdRandom* generator) const {
    if (usedCount_ < 1) return nullptr;
    std::int32_t slot = 1;
    for (std::int32_t draw = 0; draw < kMaxRandomDraws; ++draw) {
        slot = MinStdRandomInRange(generator, 1, slotCount_ - 1);
        if (Player* p = GetItem(slot)) return p;
    }
    // A nearly empty table: the next occupied slot from the last draw on.
    for (std::int32_t step = 0; step < slotCount_ - 1; ++step) {
        // Walks once round slots 1 to slotCount_ - 1, wrapping at the end. With slotCount_ 6 and a
        // last draw of 4 the order is 4, 5, 1, 2, 3.
        const std::int32_t i = (slot - 1 + step) % (slotCount_ - 1) + 1;
        if (Player* p = GetItem(i)) return p;
    }
    return nullptr;
}

// The index is not checked here, so callers must pass one inside the table; an empty slot is
// ignored. The slot is cleared before the destructor runs, so code reached from there no longer
// finds the player in the table. The generated count is left to the caller.
void PlayerDatabase::DestroyAt(std::int32_t index) {
    Player*& slot = items_[static_cast<std::size_t>(index)];
    if (!slot) return;
    Player* player = slot;
    slot = nullptr;
    player->~Player();
    if (pool_) pool_->Free(player);
    --usedCount_;
}

// Drops all players at once by discarding their pool, without running a destructor. The slot array
// stays, so the table can be filled again, but MakePool must come first.
void PlayerDatabase::DestroyAllWithPool() {
    std::uint64_t players = 0;
    for (std::int32_t i = 1; i < slotCount_; ++i) {
        Player*& slot = items_[static_cast<std::size_t>(i)];
        if (!slot) continue;
        ++players;
        slot = nullptr;
    }
    // Stands in for the one draw each skipped destructor would have made, so the random stream
    // ends up where destroying the players singly would leave it.
    SkipGlobalRandom(players);
    pool_.reset();
    FreeIssuedLists();
    usedCount_ = 0;
    generatedCount_ = 0;
}

// Unlike DestroyAllWithPool this runs each destructor and keeps the pool, so players can be added
// again straight away.
void PlayerDatabase::DeleteAll() {
    for (std::int32_t i = 1; i < slotCount_; ++i) DestroyAt(i);
    FreeIssuedLists();
    usedCount_ = 0;
    generatedCount_ = 0;
}

// Returns 1 when a player was removed and 0 when the reference does not lead to one in the table.
std::int32_t PlayerDatabase::DeleteGeneratedPlayer(ObjectRef ref) {
    if (ref.type != ObjectType::kPlayer || ref.index == 0 || !GetItem(ref.index)) return 0;
    DestroyAt(ref.index);
    if (generatedCount_ > 0) --generatedCount_;
    return 1;
}

// Returns an empty reference when the limit of generated players is reached, no slot is free or
// Generate fails. He is marked as generated before Generate runs, but counted only once it has
// succeeded, so the failure path has no count to undo.
ObjectRef PlayerDatabase::CreateGeneratedPlayer(ObjectRef club, ObjectRef /*country*/) {
    constexpr std::int32_t kGeneratedAgeLimit = 35;
    if (generatedCount_ + 1 > kMaxGenerated) return ObjectRef();
    const std::int32_t index = AddAtFirstFree();
    if (index == kNoIndex) return ObjectRef();
    Player& player = *GetItem(index);
    player.SetGenerated(1);
    if (Generate(player, club, ObjectRef(), kGeneratedAgeLimit, 0, 0) == 0) {
        DestroyAt(index);
        return ObjectRef();
    }
    const ObjectRef ref(static_cast<std::uint16_t>(index), ObjectType::kPlayer);
    player.SetRef(ref);
    ++generatedCount_;
    return ref;
}

// Does nothing unless the clock has just begun a new day. Time and month flag are read once, so
// all players of the pass see the same minute, which the club memo depends on.
std::int32_t PlayerDatabase::DailyUpdate(const GameClock& clock, std::int32_t mode) {
    if (!clock.IsNewDay()) return kTableOk;
    if (mode == 1 && slotCount_ == 0) return kTableOk;
    const std::uint32_t now = clock.GetMinutes();
    const bool newMonth = clock.IsNewMonth();
    // Slot by slot: a day may empty or fill other slots (a retired player
    // made a computer manager, a generated player), so each slot is read
    // when its turn comes.
    ClubDayMemo clubs;
    for (std::int32_t i = 1; i < slotCount_; ++i) {
        Player* player = items_[static_cast<std::size_t>(i)];
        if (!player || !player->IsActive()) continue;
        PlayerDailyUpdate(*player, now, newMonth, &clubs);
    }
    return kTableOk;
}

// DestroyAt does not touch the generated count, so it is lowered here for each player removed,
// stopping at 0.
std::int32_t PlayerDatabase::DeleteAllGenerated() {
    for (std::int32_t i = 1; i < slotCount_; ++i) {
        Player* p = items_[static_cast<std::size_t>(i)];
        if (!p || !p->IsGenerated()) continue;
        DestroyAt(i);
        if (generatedCount_ > 0) --generatedCount_;
    }
    return 1;
}

std::int32_t PlayerDatabase::ClearAllStatistics() {
    ForEach([](Player& p) {
        p.Stats().ClearKind(StatsKind::kAllGroup);
        return 0;
    });
    return 1;
}

// The sum wraps at 32 bits and does not depend on the order of the players, so two players who
// swap slots change it only if their own checksums change.
std::uint32_t PlayerDatabase::Checksum() const {
    std::uint32_t sum = 0;
    ForEachConst([&sum](const Player& p) { sum += p.Checksum(); });
    return sum;
}

std::int32_t PlayerDatabase::LoadFile(const char* folder, WadArchive* archive) {
    if (!folder) return kMissingFile;
    const std::string path = std::string(folder) + "\\" + kFileName;
    // The size limit passed to the reader allows for as many records as the index field can tell
    // apart.
    std::vector<std::uint8_t> file;
    // One record per index the record's index field can name.
    constexpr std::size_t kMaxRecords = std::size_t{PlayerFileRecord::IndexBits::kMax} + 1;
    if (!ReadWorldFile(path.c_str(), archive, MaxWorldFileBytes(kFileRecordSize, kMaxRecords), file))
        return kMissingFile;
    return LoadFileImage(file);
}

// Adds the file's players to whatever the table already holds. A failure partway leaves the
// players loaded so far in place, so the caller must clear the table if it wants none of them.
std::int32_t PlayerDatabase::LoadFileImage(std::span<const std::uint8_t> file) {
    std::uint32_t count = 0;
    if (ReadWorldFileHeader(file, kFileRecordSize, count) != kTableOk) return kTableFailed;
    for (std::uint32_t r = 0; r < count; ++r) {
        ByteReader in(file.subspan(kWorldFileHeaderSize + static_cast<std::size_t>(r) * kFileRecordSize,
                                   kFileRecordSize));
        PlayerFileRecord record;
        if (!record.Read(in)) return kTableFailed;
        const auto index = static_cast<std::int32_t>(record.Index());
        if (index == 0) continue;
        // An occupied slot keeps its player, so of two records with the same index the first wins.
        // An index outside the table passes this test and, unless the club test below skips the
        // record, makes AddAt fail and ends the load.
        if (IsValidIndex(index) && GetItem(index)) continue;
        if (!record.HasLoadFlagL() && !PlayerClubExists(record.ClubIndex())) continue;
        if (AddAt(index) == kNoIndex) return kTableFailed;
        GetItem(index)->LoadFromFileRecord(&record);
    }
    return kTableOk;
}

// Writes the two counts first and then one record per occupied slot, the order in which LoadChunks
// asks for them. The player chunk announces usedCount_ records, so that count must match the
// occupied slots exactly.
std::int32_t PlayerDatabase::SaveChunks(SaveImage& image) const {
    std::int32_t generated = 0;
    std::int32_t others = 0;
    ForEachConst([&](const Player& p) { ++(p.IsGenerated() ? generated : others); });

    std::int32_t result = WriteCountChunk(image, kGeneratedCountChunk, generated);
    if (result != SaveImage::kOk) return result;
    result = WriteCountChunk(image, kDatabaseCountChunk, others);
    if (result != SaveImage::kOk) return result;
    result = image.BeginChunk(kPlayerChunk, static_cast<std::int32_t>(PlayerSaveRecord::kSize), usedCount_,
                              kChunkOptions);
    if (result != SaveImage::kOk) return result;

    ByteWriter out;
    for (std::int32_t i = 1; i < slotCount_; ++i) {
        const Player* p = items_[static_cast<std::size_t>(i)];
        if (!p) continue;
        PlayerSaveRecord record;
        p->SaveRecord(record);
        out.clear();
        record.Write(out);
        result = image.Write(out);
        if (result != SaveImage::kOk) return result;
    }
    return SaveImage::kOk;
}

// Replaces all players with those of the save. Errors found in the counts or the chunk header
// return with the old players intact; after that point the old ones are gone, and a failure leaves
// the players read so far in the table with the country counts not updated.
std::int32_t PlayerDatabase::LoadChunks(SaveImage& image, CountryTable* countries) {
    std::int32_t generated = 0;
    std::int32_t others = 0;
    std::int32_t result = ReadCountChunk(image, kGeneratedCountChunk, generated);
    if (result != SaveImage::kOk) return result;
    result = ReadCountChunk(image, kDatabaseCountChunk, others);
    if (result != SaveImage::kOk) return result;
    if (others < 0) return kBadPlayerCount;

    // Every count is checked against the table before anything changes.
    const std::int32_t capacity = slotCount_ - 1;
    // The last test subtracts instead of adding, because the sum of two large counts from the save
    // could overflow. With a capacity of 100 and 70 others, up to 30 generated players pass.
    if (!IsCreated() || generated < 0 || others > capacity || generated > capacity - others) {
        return kTableFailed;
    }
    result = image.FindChunk(kPlayerChunk, static_cast<std::int32_t>(PlayerSaveRecord::kSize));
    if (result != SaveImage::kOk) return result;
    if (image.LastHeader().count != static_cast<std::uint32_t>(generated + others)) return kTableFailed;

    // The pool is made anew for the loaded players, so the old ones are
    // destroyed without giving their elements back one by one.
    DestroyAllWithPool();
    // Sized for the database players plus some spare elements, not for the generated ones as well;
    // further elements depend on the growth set in MakePool.
    if (!MakePool(static_cast<std::uint32_t>(others) + kLoadSpareElements)) return kTableFailed;

    // Each player is made as a copy of one new player, in pool elements
    // taken a batch at a time. A new player's constructor resets him, with
    // one draw from the game's random stream, and a loaded player used to be
    // reset once more (one more draw); the copies run neither, so the stream
    // skips two draws for each player made (one of them the model's own),
    // whether the load ends well or not. The model is never destroyed: its
    // destructor would draw again.
    alignas(Player) std::byte modelMemory[sizeof(Player)];
    const Player* model = nullptr;
    std::uint64_t made = 0;
    void* batch[kLoadBatch];
    std::uint32_t batchSize = 0;
    std::uint32_t batchNext = 0;
    auto finish = [&](std::int32_t code) {
        // Elements taken and not used go back, the last first, so the pool's
        // next allocation is the first of them, as it would have been.
        while (batchSize > batchNext) pool_->Free(batch[--batchSize]);
        // Three players made are worth six draws, one of which the model's constructor has really
        // taken, so five are skipped. With none made there was no model either, and the test keeps
        // the subtraction from going below zero.
        if (made > 0) SkipGlobalRandom(2 * made - 1);
        // Slots were filled without AddAt and records loaded without moving
        // the epochs: views by position code and rating are stale.
        MovePlayerPositionEpoch();
        MovePlayerRatingEpoch();
        return code;
    };

    // Each player counts for his country as he is loaded, while he is in the
    // cache.
    std::vector<std::int32_t> countryCounts(CountrySlots(countries));
    const std::int32_t total = generated + others;
    for (std::int32_t r = 0; r < total; ++r) {
        const std::uint8_t* bytes = nullptr;
        result = image.ReadView(static_cast<std::int32_t>(PlayerSaveRecord::kSize), bytes);
        if (result != SaveImage::kOk) return finish(result);
        ByteReader in(bytes, PlayerSaveRecord::kSize);
        PlayerSaveRecord record;
        record.Read(in);
        const std::int32_t index = record.person.ref.index;
        // A record that names a bad slot, or one already filled by an earlier record, ends the
        // load before an element is used for it.
        if (!IsValidIndex(index) || items_[static_cast<std::size_t>(index)]) return finish(kTableFailed);
        if (batchNext == batchSize) {
            // The last batch asks for no more than the records still to come: 130 players are
            // taken as 64, 64 and 2. If the pool hands out fewer than wanted, the next batch is
            // simply taken earlier.
            const auto wanted = static_cast<std::uint32_t>(std::min<std::int32_t>(kLoadBatch, total - r));
            batchSize = pool_->AllocElements(batch, wanted);
            batchNext = 0;
            if (batchSize == 0) return finish(kTableFailed);
        }
        if (!model) model = new (modelMemory) Player();
        Player& player = *Player::PlaceCopy(batch[batchNext++], *model);
        items_[static_cast<std::size_t>(index)] = &player;
        ++usedCount_;
        ++made;
        // The copy still carries the model's values until this call, and the steps below read his
        // club, generated mark and country, so they must come after it.
        player.LoadRecordKeepingEpochs(record);
        player.AttachToClub();
        if (player.IsGenerated()) ++generatedCount_;
        CountForCountry(countryCounts, player);
    }
    if (countries) StoreCountryCounts(*countries, countryCounts);
    return finish(SaveImage::kOk);
}

// Counts afresh from the whole table, for use when the players did not come through LoadChunks,
// which does its own counting.
void CountCountryPlayers(CountryTable& countries, const PlayerDatabase& players) {
    std::vector<std::int32_t> counts(CountrySlots(&countries));
    players.ForEachConst([&counts](const Player& p) { CountForCountry(counts, p); });
    StoreCountryCounts(countries, counts);
}

std::int32_t SavePlayerChunks(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    return world->Players().SaveChunks(image);
}

// Passes the world's country table along, so a successful load also refreshes the player count of
// each country. Without a current world it returns kSaveNoWorld and reads nothing from the image.
std::int32_t LoadPlayerChunks(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    return world->Players().LoadChunks(image, &world->Countries());
}

}  // namespace varnok
