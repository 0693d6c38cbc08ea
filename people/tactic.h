#pragma once
// Tactics: the 25 ready-made line-ups. A tactic is a formation in one of its
// style variants, the playing position and three small settings of each of
// its eleven slots and, once a manager fills it, the player of each slot and
// five substitutes. The world keeps a set of 28 tactic slots (tactic number
// n in element n), loaded from "ASSETS\WORLD\TACTICS.BIN" and saved as the
// chunk "TACTICS".

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/object_ref.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class SaveImage;
class WadArchive;

inline constexpr std::int32_t kTacticSlots = 11;
inline constexpr std::int32_t kTacticSubstitutes = 5;
inline constexpr std::int32_t kTacticFormations = 7;
// The file numbers its tactics 1..kTacticCount.
inline constexpr std::int32_t kTacticCount = 25;
inline constexpr std::int32_t kTacticSetSize = 28;
// The default club tactic and the national teams' tactic.
inline constexpr std::int32_t kDefaultClubTactic = 1;
inline constexpr std::int32_t kNationalTactic = 14;

// Tactic number of a formation (1..7) and style variant; -1 for a pair that
// does not exist.
std::int32_t GetTacticIndex(std::int32_t formation, std::int32_t variant);
// Writes the variants of a formation (1: 0-4; 3 and 4: 0, 5, 2, 1; the
// others 0-2) and answers their count; 0 for a null array or a formation
// outside 1..7.
std::int32_t ListTacticVariants(std::int32_t formation, std::int32_t* variants);
// The language text of a style variant (string 306 for an unknown one);
// never null.
const char* TacticVariantName(std::int32_t variant);
// The formation text of a tactic number ("4-4-2" ...); language string 306
// outside 1..25; never null.
const char* FormationName(std::int32_t tactic);

struct TacticSlot {
    ObjectRef player;
    std::uint8_t position = 0;
    std::uint8_t settingA = 0;
    std::uint8_t settingB = 0;
    std::uint8_t settingC = 0;
    std::uint8_t settingD = 0;
};

// One 24-byte record of the tactics file: six little-endian words, the name
// in bits 0-15 and the tactic number in bits 16-20 of the first.
struct TacticFileRecord {
    static constexpr std::size_t kSize = 24;
    static constexpr std::uint32_t kNumberMask = 0x1Fu;
    // The file holds at most one record per number the field can take.
    static constexpr std::size_t kMaxRecords = std::size_t{kNumberMask} + 1;
    std::array<std::uint32_t, 6> words{};

    std::uint16_t Name() const { return static_cast<std::uint16_t>(words[0] & 0xFFFFu); }
    std::int32_t Number() const { return static_cast<std::int32_t>((words[0] >> 16) & kNumberMask); }
    // Reads 24 bytes; false when fewer remain.
    bool Read(ByteReader& in);
    void Write(ByteWriter& out) const;
};

class Tactic {
public:
    // The 156-byte record of the "TACTICS" chunk.
    static constexpr std::size_t kSaveRecordSize = 156;
    // The file's 5-bit tactic number may also say 26..31: only 1..25 name a tactic.
    static constexpr std::int32_t kMaxFileNumber = kTacticCount;

    Tactic() { Reset(); }
    virtual ~Tactic() = default;
    Tactic(const Tactic&) = delete;
    Tactic& operator=(const Tactic&) = delete;

    // The world string of the name; "" when there is none.
    virtual const char* GetName() const;

    // Number and type 0, name 0, the three settings 0, flag word 1, every
    // slot and substitute empty.
    void Reset();
    // Copies everything from another tactic (the manager's copy of a tactic).
    void CopyFrom(const Tactic& other);

    // Formation 1..7 of the number (1 for a number outside 6..25).
    std::int32_t FormationType() const;
    // Style variant 0..5 of the number (0 for any other number).
    std::int32_t StyleVariant() const;
    // The variant's text (string 306 for a number outside 1..25).
    const char* StyleName() const;

    // False for a null record or tactic number 0; otherwise the number (type
    // 22), the name and every slot's position and settings A-C.
    bool LoadFromFileRecord(const TacticFileRecord* record);
    // The file record of the tactic (the inverse of LoadFromFileRecord).
    TacticFileRecord ToFileRecord() const;
    // The chunk record (156 bytes).
    void SaveRecord(ByteWriter& out) const;
    // Restores the chunk record; false (the tactic unchanged) when fewer than
    // 156 bytes remain.
    bool LoadRecord(ByteReader& in);

    // Slot 0..10 / substitute 0..4 holding the player (index and type), or -1.
    std::int32_t FindStarter(ObjectRef player) const;
    std::int32_t FindSubstitute(ObjectRef player) const;
    // Empties the first slot holding him, else the first substitute; false
    // when he is in neither.
    bool RemovePlayer(ObjectRef player);
    // Copies the club's team sheet players into the slots (positions and
    // settings untouched) and the first five substitutes; false unless the
    // reference names an existing club.
    bool CopyFromClubSheet(ObjectRef club);
    // 0 no player; 3 not at the club; 4 not on the club's sheet for its
    // league (also when the club has no sheet); 2 suspended for the
    // competition; 5 injured; else 1.
    std::int32_t CheckEntry(ObjectRef club, ObjectRef player, ObjectRef competition) const;
    // CheckEntry for the eleven slots, then the five substitutes: the first
    // answer other than 1, else 1.
    std::int32_t CheckSelection(ObjectRef club, ObjectRef competition) const;

    ObjectRef ref;
    std::uint16_t nameId = 0;
    std::uint8_t settingByte1 = 0;
    std::uint16_t settingWord = 0;
    std::uint8_t settingByte2 = 0;
    std::array<TacticSlot, kTacticSlots> slots{};
    std::uint32_t flagWord = 1;
    std::array<ObjectRef, kTacticSubstitutes> substitutes{};
};

class TacticSet {
public:
    TacticSet() = default;
    TacticSet(const TacticSet&) = delete;
    TacticSet& operator=(const TacticSet&) = delete;

    void ResetAll();
    // Element `number` (0..27); null outside that range.
    Tactic* GetTactic(std::int32_t number);
    const Tactic* GetTactic(std::int32_t number) const;

    // Places the file's records (its bytes): 0; 4 for a bad header or a
    // record that cannot be read. Records numbered 0 or above 25 are skipped.
    std::int32_t LoadFileImage(std::span<const std::uint8_t> file);

private:
    std::array<Tactic, kTacticSetSize> tactics_;
};

inline constexpr const char* kTacticsFile = "ASSETS\\WORLD\\TACTICS.BIN";
inline constexpr const char* kTacticsChunk = "TACTICS";

// Loads the tactics file into the set: 0, 13 when it cannot be read (the set
// untouched), 4 for a malformed file.
std::int32_t LoadTactics(TacticSet& set, WadArchive* archive);
// The chunk pair of the current world's tactic set: 28 records of 156 bytes.
// Saving resets element 0 first; loading resets each element before it is
// restored. The image's code at the first failure; 4 without a world.
std::int32_t SaveTacticsChunk(SaveImage& image);
std::int32_t LoadTacticsChunk(SaveImage& image);
// The same on a given set.
std::int32_t SaveTacticSet(TacticSet& set, SaveImage& image);
std::int32_t LoadTacticSet(TacticSet& set, SaveImage& image);

}  // namespace varnok
