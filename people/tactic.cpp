/*
 * Converts tactics between packed file words, live line-ups and save records, and checks the
 * players placed in them. One table of bit fields drives both directions of the file conversion;
 * another turns the number in ref.index into formation and variant, so the style queries depend on
 * that number alone. LoadTactics reads the file and the set puts a record into the element of its
 * number, while the chunk functions write or refill the 28 elements in order. The tactics file
 * brings positions and settings but no players; those come from a club's sheet, another tactic or
 * a save record.
 */
#include "people/tactic.h"

#include <vector>

#include "base/byte_io.h"
#include "base/string_table.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/team_sheet.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/save_chunks.h"
#include "world/world_data_file.h"

namespace varnok {

namespace {

// Row n belongs to tactic number n, with row 0 as filler so that the number indexes directly. No
// pair occurs twice in rows 1..25, which keeps the reverse search in GetTacticIndex unambiguous.
struct TacticRow {
    std::int32_t formation;
    std::int32_t variant;
};
// Formation and style variant of tactic numbers 1..25.
constexpr TacticRow kTacticRows[kTacticCount + 1] = {
    {0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 5}, {3, 1}, {3, 2},
    {4, 0}, {4, 5}, {4, 1}, {4, 2}, {5, 0}, {5, 1}, {5, 2}, {6, 0}, {6, 1}, {6, 2}, {7, 0}, {7, 1}, {7, 2},
};
// Indexed by formation, not by tactic number: tactic 14 has row {4, 5}, so its text is element 4,
// "5-3-2".
constexpr const char* kFormationNames[kTacticFormations + 1] = {"",      "4-4-2", "4-3-3", "3-5-2",
                                                                "5-3-2", "5-4-1", "4-2-4", "4-5-1"};
// Language strings of the style variants 0..5.
constexpr std::int32_t kVariantStrings[] = {736, 731, 732, 735, 734, 733};

// Where one slot field sits in the file record.
enum class SlotField : std::uint8_t { kPosition, kA, kB, kC };
// Bits shift..shift+width-1 of one word belong to one field of one slot. {1, 20, 4, 1, kPosition}
// means that bits 20-23 of word 1 hold the position of slot 1. Entries must not overlap, nor touch
// bits 0-20 of word 0 (name and number), because ToFileRecord ORs them together.
struct FileField {
    std::uint8_t word;
    std::uint8_t shift;
    std::uint8_t width;
    std::uint8_t slot;
    SlotField field;
};
using F = SlotField;
// Every slot field of the 24-byte record; the reader and the writer both
// walk this table.
constexpr FileField kFileFields[] = {
    {0, 21, 5, 4, F::kPosition}, {0, 26, 5, 5, F::kPosition}, {0, 31, 1, 0, F::kB},
    {1, 0, 5, 6, F::kPosition},  {1, 5, 5, 7, F::kPosition},  {1, 10, 5, 8, F::kPosition},
    {1, 15, 5, 9, F::kPosition}, {1, 20, 4, 1, F::kPosition}, {1, 24, 4, 2, F::kPosition},
    {1, 28, 4, 3, F::kPosition}, {2, 0, 4, 10, F::kPosition}, {2, 4, 4, 1, F::kA},
    {2, 8, 4, 2, F::kA},         {2, 12, 4, 4, F::kA},        {2, 16, 4, 5, F::kA},
    {2, 20, 4, 5, F::kB},        {2, 24, 4, 6, F::kA},        {2, 28, 4, 6, F::kB},
    {3, 0, 4, 7, F::kA},         {3, 4, 4, 7, F::kB},         {3, 8, 4, 8, F::kA},
    {3, 12, 4, 8, F::kB},        {3, 16, 4, 9, F::kB},        {3, 20, 4, 10, F::kB},
    {3, 24, 4, 8, F::kC},        {3, 28, 3, 0, F::kPosition}, {3, 31, 1, 0, F::kC},
    {4, 0, 3, 0, F::kA},         {4, 3, 3, 1, F::kB},         {4, 6, 3, 2, F::kB},
    {4, 9, 3, 3, F::kA},         {4, 12, 3, 3, F::kB},        {4, 15, 3, 4, F::kB},
    {4, 18, 3, 9, F::kA},        {4, 21, 3, 10, F::kA},       {4, 24, 3, 4, F::kC},
    {4, 27, 3, 5, F::kC},        {4, 30, 1, 1, F::kC},        {4, 31, 1, 2, F::kC},
    {5, 0, 3, 6, F::kC},         {5, 3, 3, 7, F::kC},         {5, 6, 3, 9, F::kC},
    {5, 9, 3, 10, F::kC},        {5, 12, 1, 3, F::kC},
};

// Answers a reference so that the same mapping serves storing and reading. kC leaves the switch
// for the last return, which gives every path a result.
std::uint8_t& FieldOf(TacticSlot& slot, SlotField field) {
    switch (field) {
        case SlotField::kPosition:
            return slot.position;
        case SlotField::kA:
            return slot.settingA;
        case SlotField::kB:
            return slot.settingB;
        case SlotField::kC:
            break;
    }
    return slot.settingC;
}

}  // namespace

std::int32_t GetTacticIndex(std::int32_t formation, std::int32_t variant) {
    // Starts at 1 so that the filler row cannot match the pair (0, 0). Formation 3 with variant 5
    // gives 10.
    for (std::int32_t n = 1; n <= kTacticCount; ++n) {
        if (kTacticRows[n].formation == formation && kTacticRows[n].variant == variant) return n;
    }
    return -1;
}

// The array needs room for five values. The order is that of the list, not of the tactic numbers:
// formation 3 lists 0, 5, 2, 1, while tactics 9..12 have variants 0, 5, 1, 2. Use GetTacticIndex
// to get from a listed variant to its number.
std::int32_t ListTacticVariants(std::int32_t formation, std::int32_t* variants) {
    if (!variants || formation < 1 || formation > kTacticFormations) return 0;
    static constexpr std::int32_t kFirst[] = {0, 1, 2, 3, 4};
    static constexpr std::int32_t kWithFive[] = {0, 5, 2, 1};
    const std::int32_t* list = formation == 1                       ? kFirst
                               : (formation == 3 || formation == 4) ? kWithFive
                                                                    : kFirst;
    const std::int32_t count = formation == 1 ? 5 : (formation == 3 || formation == 4) ? 4 : 3;
    for (std::int32_t i = 0; i < count; ++i) variants[i] = list[i];
    return count;
}

const char* TacticVariantName(std::int32_t variant) {
    if (variant < 0 || variant > 5) return LanguageText(kNoTextId);
    return LanguageText(kVariantStrings[variant]);
}

const char* FormationName(std::int32_t tactic) {
    if (tactic < 1 || tactic > kTacticCount) return LanguageText(kNoTextId);
    return kFormationNames[kTacticRows[tactic].formation];
}

bool TacticFileRecord::Read(ByteReader& in) {
    // Read into a local array first, so a short record leaves the words as they were.
    std::array<std::uint32_t, 6> read{};
    for (std::uint32_t& w : read) w = in.u32();
    if (!in.ok()) return false;
    words = read;
    return true;
}

void TacticFileRecord::Write(ByteWriter& out) const {
    for (std::uint32_t w : words) out.u32(w);
}

const char* Tactic::GetName() const {
    return WorldText(nameId);
}

void Tactic::Reset() {
    ref = ObjectRef();
    nameId = 0;
    settingByte1 = 0;
    settingWord = 0;
    settingByte2 = 0;
    flagWord = 1;
    for (TacticSlot& slot : slots) slot = TacticSlot{};
    for (ObjectRef& sub : substitutes) sub = ObjectRef();
}

// The number is copied too, so the copy answers the same formation and style as its source. Only
// its address tells it from the set's element, and TeamSheet relies on that comparison to
// recognise a user's own tactic.
void Tactic::CopyFrom(const Tactic& other) {
    ref = other.ref;
    nameId = other.nameId;
    settingByte1 = other.settingByte1;
    settingWord = other.settingWord;
    settingByte2 = other.settingByte2;
    slots = other.slots;
    flagWord = other.flagWord;
    substitutes = other.substitutes;
}

std::int32_t Tactic::FormationType() const {
    const std::int32_t n = ref.index;
    // Numbers 1..5 are all formation 1, the same as the fallback, so the table is needed only from
    // 6 on.
    return n >= 6 && n <= kTacticCount ? kTacticRows[n].formation : 1;
}

std::int32_t Tactic::StyleVariant() const {
    const std::int32_t n = ref.index;
    return n >= 1 && n <= kTacticCount ? kTacticRows[n].variant : 0;
}

const char* Tactic::StyleName() const {
    const std::int32_t n = ref.index;
    // The range is tested here because StyleVariant answers 0 for a bad number, and 0 is a real
    // variant with a text of its own.
    if (n < 1 || n > kTacticCount) return LanguageText(kNoTextId);
    return TacticVariantName(StyleVariant());
}

// Players, settingD, the three tactic-wide settings and flagWord are not in the file and keep
// their present values.
bool Tactic::LoadFromFileRecord(const TacticFileRecord* record) {
    if (!record || record->Number() == 0) return false;
    ref = ObjectRef(static_cast<std::uint16_t>(record->Number()), ObjectType::kTactic);
    nameId = record->Name();
    for (const FileField& f : kFileFields) {
        // A width of 5 gives the mask 31. The widest field has 5 bits, so the masked value fits a
        // byte.
        const std::uint32_t mask = (1u << f.width) - 1u;
        FieldOf(slots[f.slot], f.field) =
            static_cast<std::uint8_t>((record->words[f.word] >> f.shift) & mask);
    }
    return true;
}

TacticFileRecord Tactic::ToFileRecord() const {
    TacticFileRecord record;
    // The number goes to bits 16-20 and is cut to five bits; number 14 adds 0xE0000.
    record.words[0] = nameId | ((static_cast<std::uint32_t>(ref.index) & 0x1Fu) << 16);
    for (const FileField& f : kFileFields) {
        const std::uint32_t mask = (1u << f.width) - 1u;
        // A copy, because FieldOf needs a slot it may change and this method is const.
        TacticSlot slot = slots[f.slot];
        // A value too wide for its field loses its high bits: position 9 in the three-bit field of
        // slot 0 is written as 1.
        record.words[f.word] |= (static_cast<std::uint32_t>(FieldOf(slot, f.field)) & mask) << f.shift;
    }
    return record;
}

// Eleven slots of 12 bytes, five substitutes of 2 and 14 closing bytes make the 156. LoadRecord
// reads in this same order, so a change here needs the same change there and in kSaveRecordSize.
void Tactic::SaveRecord(ByteWriter& out) const {
    for (const TacticSlot& slot : slots) {
        out.u16(slot.player.index);
        out.u8(slot.position);
        out.u8(slot.settingA);
        out.u8(slot.settingB);
        out.u8(slot.settingD);
        out.zeros(2);
        // Written sign-extended to 32 bits: 200 goes out as -56. The loader keeps the low byte and
        // gets 200 back.
        out.i32(static_cast<std::int8_t>(slot.settingC));
    }
    for (const ObjectRef& sub : substitutes) out.u16(sub.index);
    out.u16(nameId);
    out.u8(static_cast<std::uint8_t>(ref.index & 0xFFu));
    out.u8(settingByte1);
    out.u16(settingWord);
    out.u8(settingByte2);
    out.zeros(3);
    out.u32(flagWord);
}

bool Tactic::LoadRecord(ByteReader& in) {
    if (in.remaining() < kSaveRecordSize) return false;
    for (TacticSlot& slot : slots) {
        const std::uint16_t player = in.u16();
        // Types are not stored, so the loader supplies them. Index 0 becomes a default reference,
        // the same form that Reset and RemovePlayer leave in an empty slot.
        slot.player = player != 0 ? ObjectRef(player, ObjectType::kPlayer) : ObjectRef();
        slot.position = in.u8();
        slot.settingA = in.u8();
        slot.settingB = in.u8();
        slot.settingD = in.u8();
        in.skip(2);
        slot.settingC = static_cast<std::uint8_t>(in.u32() & 0xFFu);
    }
    for (ObjectRef& sub : substitutes) {
        const std::uint16_t player = in.u16();
        sub = player != 0 ? ObjectRef(player, ObjectType::kPlayer) : ObjectRef();
    }
    nameId = in.u16();
    const std::uint8_t number = in.u8();
    ref = number != 0 ? ObjectRef(number, ObjectType::kTactic) : ObjectRef();
    settingByte1 = in.u8();
    settingWord = in.u16();
    settingByte2 = in.u8();
    in.skip(3);
    flagWord = in.u32();
    return in.ok();
}

std::int32_t Tactic::FindStarter(ObjectRef player) const {
    for (std::int32_t i = 0; i < kTacticSlots; ++i) {
        if (slots[static_cast<std::size_t>(i)].player == player) return i;
    }
    return -1;
}

std::int32_t Tactic::FindSubstitute(ObjectRef player) const {
    for (std::int32_t i = 0; i < kTacticSubstitutes; ++i) {
        if (substitutes[static_cast<std::size_t>(i)] == player) return i;
    }
    return -1;
}

// Empties one place per call: a player found in a slot is not looked for among the substitutes.
// TeamSheet::RemovePlayer clears both.
bool Tactic::RemovePlayer(ObjectRef player) {
    if (std::int32_t slot = FindStarter(player); slot >= 0) {
        slots[static_cast<std::size_t>(slot)].player = ObjectRef();
        return true;
    }
    if (std::int32_t sub = FindSubstitute(player); sub >= 0) {
        substitutes[static_cast<std::size_t>(sub)] = ObjectRef();
        return true;
    }
    return false;
}

bool Tactic::CopyFromClubSheet(ObjectRef clubRef) {
    if (!clubRef.IsClub()) return false;
    Club* club = refs::ToClub(clubRef);
    if (!club || !club->GetTeamSheet()) return false;
    const TeamSheet& sheet = *club->GetTeamSheet();
    for (std::int32_t i = 0; i < kTacticSlots; ++i) {
        slots[static_cast<std::size_t>(i)].player = sheet.starters[static_cast<std::size_t>(i)].player;
    }
    for (std::int32_t i = 0; i < kTacticSubstitutes; ++i) {
        substitutes[static_cast<std::size_t>(i)] = sheet.substitutes[static_cast<std::size_t>(i)].player;
    }
    return true;
}

// The order of the tests decides the code when several apply: a suspended and injured player
// answers 2, not 5. The competition matters only for the suspension; the sheet is chosen by the
// club's league. Nothing stored in this tactic is consulted.
std::int32_t Tactic::CheckEntry(ObjectRef clubRef, ObjectRef playerRef, ObjectRef competition) const {
    const Player* player = refs::ToPlayer(playerRef);
    if (!player) return 0;
    if (!(player->GetClubRef() == clubRef)) return 3;
    Club* club = refs::ToClub(clubRef);
    TeamSheet* sheet = club ? club->GetTeamSheetForMatch(club->m_league) : nullptr;
    if (!sheet || (sheet->FindStarter(playerRef) < 0 && sheet->FindSubstitute(playerRef) < 0)) return 4;
    if (IsSuspendedFor(player->MatchCounters(), competition)) return 2;
    if (player->IsInjured()) return 5;
    return 1;
}

// A place whose reference leads to no player answers 0, so 1 needs all sixteen places filled.
std::int32_t Tactic::CheckSelection(ObjectRef club, ObjectRef competition) const {
    for (const TacticSlot& slot : slots) {
        const std::int32_t code = CheckEntry(club, slot.player, competition);
        if (code != 1) return code;
    }
    for (const ObjectRef& sub : substitutes) {
        const std::int32_t code = CheckEntry(club, sub, competition);
        if (code != 1) return code;
    }
    return 1;
}

void TacticSet::ResetAll() {
    for (Tactic& tactic : tactics_) tactic.Reset();
}

// Elements 0, 26 and 27 can be reached here although no file record is placed in them.
Tactic* TacticSet::GetTactic(std::int32_t number) {
    return number >= 0 && number < kTacticSetSize ? &tactics_[static_cast<std::size_t>(number)] : nullptr;
}

const Tactic* TacticSet::GetTactic(std::int32_t number) const {
    return number >= 0 && number < kTacticSetSize ? &tactics_[static_cast<std::size_t>(number)] : nullptr;
}

std::int32_t TacticSet::LoadFileImage(std::span<const std::uint8_t> file) {
    std::uint32_t count = 0;
    if (ReadWorldFileHeader(file, TacticFileRecord::kSize, count) != kTableOk) return kTableFailed;
    for (std::uint32_t r = 0; r < count; ++r) {
        ByteReader in(
            file.subspan(kWorldFileHeaderSize + static_cast<std::size_t>(r) * TacticFileRecord::kSize,
                         TacticFileRecord::kSize));
        TacticFileRecord record;
        if (!record.Read(in)) return kTableFailed;
        const std::int32_t number = record.Number();
        // Numbers 26..31 fit the field but name no tactic of the file.
        if (number == 0 || number > Tactic::kMaxFileNumber) continue;
        // Of two records with the same number the later one wins. Records placed before a failure
        // stay in the set.
        if (!tactics_[static_cast<std::size_t>(number)].LoadFromFileRecord(&record)) return kTableFailed;
    }
    return kTableOk;
}

std::int32_t LoadTactics(TacticSet& set, WadArchive* archive) {
    std::vector<std::uint8_t> file;
    // The size limit passed here is worked out from 32 records, one for each value of the five-bit
    // number.
    if (!ReadWorldFile(kTacticsFile, archive,
                       MaxWorldFileBytes(TacticFileRecord::kSize, TacticFileRecord::kMaxRecords), file))
        return 13;
    return set.LoadFileImage(file);
}

std::int32_t SaveTacticSet(TacticSet& set, SaveImage& image) {
    std::int32_t result = image.BeginChunk(kTacticsChunk, static_cast<std::int32_t>(Tactic::kSaveRecordSize),
                                           kTacticSetSize, 1);
    if (result != SaveImage::kOk) return result;
    set.GetTactic(0)->Reset();
    ByteWriter out;
    for (std::int32_t n = 0; n < kTacticSetSize; ++n) {
        // The writer is reused, so it must be emptied or the next write would repeat the earlier
        // records.
        out.clear();
        set.GetTactic(n)->SaveRecord(out);
        result = image.Write(out);
        if (result != SaveImage::kOk) return result;
    }
    return SaveImage::kOk;
}

std::int32_t LoadTacticSet(TacticSet& set, SaveImage& image) {
    std::int32_t result = image.FindChunk(kTacticsChunk, static_cast<std::int32_t>(Tactic::kSaveRecordSize));
    if (result != SaveImage::kOk) return result;
    std::uint8_t bytes[Tactic::kSaveRecordSize];
    for (std::int32_t n = 0; n < kTacticSetSize; ++n) {
        result = image.Read(bytes, static_cast<std::int32_t>(sizeof(bytes)));
        if (result != SaveImage::kOk) return result;
        Tactic& tactic = *set.GetTactic(n);
        // The answer of LoadRecord can be ignored because the buffer holds exactly the 156 bytes
        // it asks for. When a read fails, earlier elements are already replaced and later ones
        // keep their old contents.
        tactic.Reset();
        ByteReader in(bytes, sizeof(bytes));
        tactic.LoadRecord(in);
    }
    return SaveImage::kOk;
}

std::int32_t SaveTacticsChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    return world ? SaveTacticSet(world->Tactics(), image) : kSaveNoWorld;
}

std::int32_t LoadTacticsChunk(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    // The elements are refilled in place, so pointers to them, such as those held by team sheets,
    // stay valid.
    return world ? LoadTacticSet(world->Tactics(), image) : kSaveNoWorld;
}

}  // namespace varnok
