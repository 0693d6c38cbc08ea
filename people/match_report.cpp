/*
 * Keeps the record of one played match in a fixed byte array and works out player ratings from it.
 * Goals, bookings, substitutions, injuries and player lines are packed at fixed offsets, and
 * several of them share one 32-bit word, so writers change their own bits and keep the rest.
 * Adding an event fills the first free slot of a side, where player index 0 marks a slot as free.
 * Queries scan those slots again on each call instead of keeping totals. For a rating, RatePlayer
 * finds the player's line, gathers his figures and the goals of his time on the pitch, and passes
 * them through ComputeMatchRating to the weights for his position.
 */
#include "people/match_report.h"

#include <algorithm>

#include "people/player.h"
#include "people/stats_key_library.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// This word is shared: bits 0-13 hold the player who came on in side 1's third substitution,
// attendance starts at bit 14 and bit 31 marks extra time.
constexpr std::size_t kAttendanceWord = 12;
constexpr std::uint32_t kAttendanceShift = 14;
constexpr std::uint32_t kExtraTimeBit = 1u << 31;
// Also holds side 1's second substitution in bits 0-27, which is why the flag sits at bit 28.
constexpr std::size_t kShootoutWord = 136;
constexpr std::uint32_t kShootoutBit = 1u << 28;
constexpr std::uint32_t kScoreShift = 28;
// Player indexes are stored in 14 bits, so 16383 is the largest that fits.
constexpr std::uint32_t kIndexMask = 0x3FFF;
// One byte per goal slot: the minute in the low seven bits, the goal's flag in the top bit.
constexpr std::size_t kGoalMinutes[2] = {20, 28};
// The four scorer words of each side, two slots per word.
constexpr std::size_t kScorerWords[2][4] = {{4, 8, 72, 76}, {56, 60, 64, 68}};
// The 128 bytes between the two starts give side 0 room for 16 lines of 8 bytes.
constexpr std::size_t kLines[2] = {164, 292};
constexpr std::size_t kLineSize = 8;

// Bookings: five player words per side and the minute bytes in slot order.
constexpr std::size_t kBookingWords[2] = {80, 100};
// Side 1's last two slots lie in front of its first eight, so a minute byte must be looked up here
// and not computed from a start offset.
constexpr std::size_t kBookingMinutes[2][10] = {{36, 37, 38, 39, 40, 41, 42, 43, 44, 45},
                                                {48, 49, 50, 51, 52, 53, 54, 55, 46, 47}};
// The 12 bytes up to side 1's start, and from there up to the first player line, hold three
// entries each.
constexpr std::size_t kInjuries[2] = {140, 152};
constexpr std::size_t kInjurySize = 4;
// Side 0 substitutions: words 120, 124, 128 and minute bytes 0, 1, 2. Side
// 1: words 132 and 136 with minutes in bits 14-21 / 22-29 of offset 16; its
// third slot is split: player on in bits 0-13 of 12, player off in bits 0-13
// of 16, minute byte at 3.
constexpr std::size_t kSide0SubWords[3] = {120, 124, 128};
constexpr std::size_t kSide1SubWords[2] = {132, 136};
constexpr std::size_t kSide1SubMinuteWord = 16;
constexpr std::size_t kSide1ThirdOn = 12;
constexpr std::size_t kSide1ThirdOff = 16;
constexpr std::size_t kSide1ThirdMinute = 3;

bool ValidSide(std::int32_t side) {
    return side == 0 || side == 1;
}

bool ValidLine(std::int32_t side, std::int32_t line) {
    return ValidSide(side) && line >= 0 && line < MatchReport::kLinesPerSide;
}

}  // namespace

// Builds the value from single bytes, lowest first, so the stored layout does not depend on the
// machine's byte order.
std::uint32_t MatchReport::Word(std::size_t offset) const {
    return static_cast<std::uint32_t>(bytes_[offset]) |
           (static_cast<std::uint32_t>(bytes_[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes_[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes_[offset + 3]) << 24);
}

void MatchReport::SetWord(std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A plain sum of the bytes: two reports with the same bytes in a different order give the same
// value.
std::uint32_t MatchReport::Checksum() const {
    std::uint32_t sum = 0;
    for (std::uint8_t b : bytes_) sum += b;
    return sum;
}

void MatchReport::SetBytes(std::span<const std::uint8_t, kSize> bytes) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

std::uint32_t MatchReport::Attendance() const {
    return (Word(kAttendanceWord) >> kAttendanceShift) & kMaxAttendance;
}

void MatchReport::SetAttendance(std::uint32_t attendance) {
    // Only the attendance bits are replaced, since the word also holds a substitute and the
    // extra-time flag. A figure above the maximum loses its high bits; it is not held at the
    // maximum.
    const std::uint32_t mask = kMaxAttendance << kAttendanceShift;
    SetWord(kAttendanceWord,
            (Word(kAttendanceWord) & ~mask) | ((attendance & kMaxAttendance) << kAttendanceShift));
}

bool MatchReport::ExtraTimePlayed() const {
    return (Word(kAttendanceWord) & kExtraTimeBit) != 0;
}

void MatchReport::SetExtraTimePlayed(bool on) {
    const std::uint32_t w = Word(kAttendanceWord);
    SetWord(kAttendanceWord, on ? (w | kExtraTimeBit) : (w & ~kExtraTimeBit));
}

bool MatchReport::ShootoutPlayed() const {
    return (Word(kShootoutWord) & kShootoutBit) != 0;
}

void MatchReport::SetShootoutPlayed(bool on) {
    const std::uint32_t w = Word(kShootoutWord);
    SetWord(kShootoutWord, on ? (w | kShootoutBit) : (w & ~kShootoutBit));
}

std::int32_t MatchReport::ScoreNibble(std::int32_t side) const {
    if (!ValidSide(side)) return 0;
    // The score sits in the top four bits of the words at 4 and 8, above scorers of side 0. For
    // side 1 this is therefore the word at 8, not one of its own scorer words.
    return static_cast<std::int32_t>(Word(kScorerWords[0][side]) >> kScoreShift);
}

void MatchReport::SetScoreNibble(std::int32_t side, std::int32_t goals) {
    if (!ValidSide(side)) return;
    const std::size_t offset = kScorerWords[0][side];
    // Keeps the two scorers in the low 28 bits. Four bits hold 0..15, so 16 goals would be stored
    // as 0.
    SetWord(offset,
            (Word(offset) & 0x0FFFFFFFu) | ((static_cast<std::uint32_t>(goals) & 0xF) << kScoreShift));
}

// Two slots share a word, the odd one in bits 14-27. Slot 5 of side 0 is the upper half of the
// word at 72. The side is not checked here, so callers must have done it.
std::size_t MatchReport::GoalWord(std::int32_t side, std::int32_t slot, bool& high) {
    high = (slot % 2) != 0;
    return kScorerWords[side][slot / 2];
}

std::uint32_t MatchReport::GoalScorer(std::int32_t side, std::int32_t slot) const {
    bool high = false;
    const std::uint32_t word = Word(GoalWord(side, slot, high));
    return (high ? word >> 14 : word) & kIndexMask;
}

// Takes the first free slot, so goals are listed in the order they were added. When the slots are
// full the goal is dropped without notice.
void MatchReport::AddGoal(std::int32_t side, std::uint32_t scorer, std::int32_t minute, bool flag) {
    scorer &= kIndexMask;
    // The index is cut to 14 bits first, so 16384 becomes 0 and is refused as well; stored as 0,
    // it would leave the slot looking free.
    if (!ValidSide(side) || scorer == 0) return;
    for (std::int32_t slot = 0; slot < kGoalSlots; ++slot) {
        if (GoalScorer(side, slot) != 0) continue;
        bool high = false;
        const std::size_t offset = GoalWord(side, slot, high);
        const std::uint32_t shift = high ? 14 : 0;
        SetWord(offset, (Word(offset) & ~(kIndexMask << shift)) | (scorer << shift));
        // A flagged goal in minute 45 is stored as 45 + 128 = 173.
        bytes_[kGoalMinutes[side] + static_cast<std::size_t>(slot)] =
            static_cast<std::uint8_t>((static_cast<std::uint32_t>(minute) & 0x7F) | (flag ? 0x80 : 0));
        return;
    }
}

// Counts from the goal slots, not from the stored score nibble. The window includes its start and
// excludes its end, and -1 switches a limit off: from 30 and before 60 counts a goal in minute 30
// but not one in minute 60.
std::int32_t MatchReport::CountGoals(std::int32_t side, std::int32_t kind, std::int32_t before,
                                     std::int32_t from) const {
    if (!ValidSide(side)) return 0;
    if (kind != kGoalPlain && kind != kGoalFlagged && kind != kGoalAll) return 0;
    std::int32_t n = 0;
    for (std::int32_t slot = 0; slot < kGoalSlots; ++slot) {
        if (GoalScorer(side, slot) == 0) continue;
        const std::uint8_t minuteByte = bytes_[kGoalMinutes[side] + static_cast<std::size_t>(slot)];
        const bool flagged = (minuteByte & 0x80) != 0;
        if (kind == kGoalPlain && flagged) continue;
        if (kind == kGoalFlagged && !flagged) continue;
        const std::int32_t minute = minuteByte & 0x7F;
        if (before != -1 && minute >= before) continue;
        if (from != -1 && minute < from) continue;
        ++n;
    }
    return n;
}

std::size_t MatchReport::LineOffset(std::int32_t side, std::int32_t line) {
    return kLines[side] + static_cast<std::size_t>(line) * kLineSize;
}

ObjectRef MatchReport::GetLinePlayer(std::int32_t side, std::int32_t line) const {
    if (!ValidLine(side, line)) return ObjectRef();
    const std::uint32_t index = Word(LineOffset(side, line)) & kIndexMask;
    return index != 0 ? ObjectRef(static_cast<std::uint16_t>(index), ObjectType::kPlayer) : ObjectRef();
}

std::int32_t MatchReport::LineMinutes(std::int32_t side, std::int32_t line) const {
    if (!ValidLine(side, line)) return 0;
    return static_cast<std::int32_t>((Word(LineOffset(side, line) + 4) >> 16) & 0x7F);
}

std::int32_t MatchReport::LineShootout(std::int32_t side, std::int32_t line) const {
    if (!ValidLine(side, line)) return 0;
    return static_cast<std::int32_t>(Word(LineOffset(side, line)) >> 30);
}

// Changes only the player, the minutes and the shoot-out value. The other figures of the line
// stay, unlike in WriteLine, which replaces the whole line.
void MatchReport::SetLine(std::int32_t side, std::int32_t line, std::uint32_t player, std::int32_t minutes,
                          std::int32_t shootout) {
    if (!ValidLine(side, line)) return;
    const std::size_t offset = LineOffset(side, line);
    std::uint32_t w0 = Word(offset);
    // The combined mask keeps bits 14-29, where the stats key and figure6 lie.
    w0 = (w0 & ~kIndexMask & 0x3FFFFFFFu) | (player & kIndexMask) |
         ((static_cast<std::uint32_t>(shootout) & 3) << 30);
    SetWord(offset, w0);
    std::uint32_t w1 = Word(offset + 4);
    w1 = (w1 & ~(0x7Fu << 16)) | ((static_cast<std::uint32_t>(minutes) & 0x7F) << 16);
    SetWord(offset + 4, w1);
}

std::int32_t MatchReport::CountShootoutScorers(std::int32_t side) const {
    if (!ValidSide(side)) return 0;
    std::int32_t n = 0;
    // Value 2 means the player scored in the shoot-out; any other value adds nothing.
    for (std::int32_t line = 0; line < kLinesPerSide; ++line) n += LineShootout(side, line) == 2 ? 1 : 0;
    return n;
}

ObjectRef MatchLine::GetPlayer() const {
    const std::uint32_t index = player & kIndexMask;
    return index != 0 ? ObjectRef(static_cast<std::uint16_t>(index), ObjectType::kPlayer) : ObjectRef();
}

// Packs a line into two words and cuts each figure to its width without an error, so a success of
// 128 would read back as 0. ReadLine undoes the same layout, and the two must change together.
void MatchReport::WriteLine(std::int32_t side, std::int32_t line, const MatchLine& value) {
    if (!ValidLine(side, line)) return;
    const std::size_t offset = LineOffset(side, line);
    const std::uint32_t w0 = (value.player & kIndexMask) | ((value.statsKey & 0x7FF) << 14) |
                             ((static_cast<std::uint32_t>(value.figure6) & 0x1F) << 25) |
                             ((static_cast<std::uint32_t>(value.shootout) & 3) << 30);
    // The cast to an unsigned byte keeps a negative selection from spreading its sign bits over
    // the fields above it: -1 is stored as 255.
    const std::uint32_t w1 = static_cast<std::uint8_t>(value.selection) |
                             ((static_cast<std::uint32_t>(value.figure7) & 0xFF) << 8) |
                             ((static_cast<std::uint32_t>(value.minutes) & 0x7F) << 16) |
                             ((static_cast<std::uint32_t>(value.success) & 0x7F) << 23);
    SetWord(offset, w0);
    SetWord(offset + 4, w1);
}

MatchLine MatchReport::ReadLine(std::int32_t side, std::int32_t line) const {
    MatchLine out;
    if (!ValidLine(side, line)) return out;
    const std::size_t offset = LineOffset(side, line);
    const std::uint32_t w0 = Word(offset);
    const std::uint32_t w1 = Word(offset + 4);
    out.player = w0 & kIndexMask;
    out.statsKey = (w0 >> 14) & 0x7FF;
    out.figure6 = static_cast<std::int32_t>((w0 >> 25) & 0x1F);
    out.shootout = static_cast<std::int32_t>(w0 >> 30);
    // Goes back through a signed byte, so a stored 255 reads as -1 again.
    out.selection = static_cast<std::int8_t>(w1 & 0xFF);
    out.figure7 = static_cast<std::int32_t>((w1 >> 8) & 0xFF);
    out.minutes = static_cast<std::int32_t>((w1 >> 16) & 0x7F);
    out.success = static_cast<std::int32_t>((w1 >> 23) & 0x7F);
    return out;
}

std::array<MatchLine, MatchReport::kLinesPerSide> MatchReport::SideLines(std::int32_t side) const {
    std::array<MatchLine, kLinesPerSide> lines{};
    if (!ValidSide(side)) return lines;
    for (std::int32_t i = 0; i < kLinesPerSide; ++i) lines[static_cast<std::size_t>(i)] = ReadLine(side, i);
    return lines;
}

std::size_t MatchReport::BookingMinuteOffset(std::int32_t side, std::int32_t slot) const {
    return kBookingMinutes[side][slot];
}

// Packed like the goal scorers: slot 7 of side 0 is the upper half of the word at 80 + 3 * 4 = 92.
// Neither side nor slot is checked.
std::uint32_t MatchReport::BookingPlayer(std::int32_t side, std::int32_t slot) const {
    const std::uint32_t word = Word(kBookingWords[side] + static_cast<std::size_t>(slot / 2) * 4);
    return ((slot % 2) != 0 ? word >> 14 : word) & kIndexMask;
}

std::uint8_t MatchReport::BookingMinuteByte(std::int32_t side, std::int32_t slot) const {
    return bytes_[BookingMinuteOffset(side, slot)];
}

// Returns 1 when the booking was stored, and 0 for a bad side, a player index of 0 or a full list.
// Any colour other than 0 sets the top bit of the minute byte.
std::int32_t MatchReport::AddBooking(std::int32_t side, std::uint32_t player, std::int32_t minute,
                                     std::int32_t colour) {
    player &= kIndexMask;
    if (!ValidSide(side) || player == 0) return 0;
    for (std::int32_t slot = 0; slot < kBookingSlots; ++slot) {
        if (BookingPlayer(side, slot) != 0) continue;
        const std::size_t offset = kBookingWords[side] + static_cast<std::size_t>(slot / 2) * 4;
        const std::uint32_t shift = (slot % 2) != 0 ? 14 : 0;
        SetWord(offset, (Word(offset) & ~(kIndexMask << shift)) | (player << shift));
        bytes_[BookingMinuteOffset(side, slot)] =
            static_cast<std::uint8_t>((static_cast<std::uint32_t>(minute) & 0x7F) | (colour != 0 ? 0x80 : 0));
        return 1;
    }
    return 0;
}

// Returns 0 for a free slot or a bad argument and then leaves the three outputs as they were. The
// three storage layouts must match those AddSubstitution writes.
std::int32_t MatchReport::GetSubstitution(std::int32_t side, std::int32_t n, std::uint32_t& cameOn,
                                          std::uint32_t& wentOff, std::int32_t& minute) const {
    if (!ValidSide(side) || n < 0 || n >= kSubstitutionSlots) return 0;
    std::uint32_t on = 0, off = 0, minuteByte = 0;
    if (side == 0) {
        const std::uint32_t word = Word(kSide0SubWords[n]);
        off = word & kIndexMask;
        on = (word >> 14) & kIndexMask;
        minuteByte = bytes_[static_cast<std::size_t>(n)];
    } else if (n < 2) {
        const std::uint32_t word = Word(kSide1SubWords[n]);
        off = word & kIndexMask;
        on = (word >> 14) & kIndexMask;
        // The first two minutes of side 1 lie above the 14-bit index of the player who went off
        // third.
        minuteByte = (Word(kSide1SubMinuteWord) >> (n == 0 ? 14 : 22)) & 0xFF;
    } else {
        on = Word(kSide1ThirdOn) & kIndexMask;
        off = Word(kSide1ThirdOff) & kIndexMask;
        minuteByte = bytes_[kSide1ThirdMinute];
    }
    // The player who went off decides whether the slot is in use; the one who came on may be 0.
    if (off == 0) return 0;
    cameOn = on;
    wentOff = off;
    minute = static_cast<std::int32_t>(minuteByte & 0x7F);
    return 1;
}

void MatchReport::AddSubstitution(std::int32_t side, std::uint32_t cameOn, std::uint32_t wentOff,
                                  std::int32_t minute) {
    cameOn &= kIndexMask;
    wentOff &= kIndexMask;
    if (!ValidSide(side) || wentOff == 0) return;
    const std::uint32_t minuteByte = static_cast<std::uint32_t>(minute) & 0x7F;
    for (std::int32_t n = 0; n < kSubstitutionSlots; ++n) {
        std::uint32_t on = 0, off = 0;
        std::int32_t m = 0;
        // A nonzero answer means the slot is taken, so the substitution goes into the first free
        // one. With none free, nothing is stored.
        if (GetSubstitution(side, n, on, off, m)) continue;
        if (side == 0) {
            const std::size_t offset = kSide0SubWords[n];
            SetWord(offset, (Word(offset) & 0xF0000000u) | wentOff | (cameOn << 14));
            bytes_[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(minuteByte);
        } else if (n < 2) {
            // Bits 28-31 of the word are kept: offset 136 holds the shoot-out flag.
            const std::size_t offset = kSide1SubWords[n];
            SetWord(offset, (Word(offset) & 0xF0000000u) | wentOff | (cameOn << 14));
            const std::uint32_t shift = n == 0 ? 14 : 22;
            // Replaces one minute field and keeps the other one and the player index below them.
            SetWord(kSide1SubMinuteWord,
                    (Word(kSide1SubMinuteWord) & ~(0xFFu << shift)) | (minuteByte << shift));
        } else {
            // Only the low 14 bits may change: attendance and the extra-time flag share this word,
            // and the minutes of the first two substitutions share the next.
            SetWord(kSide1ThirdOn, (Word(kSide1ThirdOn) & ~kIndexMask) | cameOn);
            SetWord(kSide1ThirdOff, (Word(kSide1ThirdOff) & ~kIndexMask) | wentOff);
            bytes_[kSide1ThirdMinute] = static_cast<std::uint8_t>(minuteByte);
        }
        return;
    }
}

void MatchReport::SetMatchInjury(std::int32_t side, std::int32_t slot, const MatchInjury& injury) {
    if (!ValidSide(side) || slot < 0 || slot >= kInjurySlots) return;
    const std::size_t offset = kInjuries[side] + static_cast<std::size_t>(slot) * kInjurySize;
    // The index is stored as two whole bytes, lowest first, and is not cut to 14 bits as in the
    // other lists.
    bytes_[offset] = static_cast<std::uint8_t>(injury.player);
    bytes_[offset + 1] = static_cast<std::uint8_t>(injury.player >> 8);
    bytes_[offset + 2] = injury.kind;
    bytes_[offset + 3] = injury.minute;
}

MatchInjury MatchReport::GetMatchInjury(std::int32_t side, std::int32_t slot) const {
    MatchInjury out;
    if (!ValidSide(side) || slot < 0 || slot >= kInjurySlots) return out;
    const std::size_t offset = kInjuries[side] + static_cast<std::size_t>(slot) * kInjurySize;
    out.player = static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
    out.kind = bytes_[offset + 2];
    out.minute = bytes_[offset + 3];
    return out;
}

// Returns -1 when the side has no goal, so a goal in minute 0 can still be told apart.
std::int32_t MatchReport::LatestGoalMinute(std::int32_t side) const {
    if (!ValidSide(side)) return -1;
    std::int32_t latest = -1;
    for (std::int32_t slot = 0; slot < kGoalSlots; ++slot) {
        if (GoalScorer(side, slot) == 0) continue;
        latest = std::max(latest, static_cast<std::int32_t>(bytes_[kGoalMinutes[side] + slot] & 0x7F));
    }
    return latest;
}

// Colour 1 stands for a set top bit and 0 for a clear one; any other colour counts nothing.
std::int32_t MatchReport::CountCards(std::int32_t side, std::int32_t colour) const {
    if (!ValidSide(side)) return 0;
    std::int32_t n = 0;
    for (std::int32_t slot = 0; slot < kBookingSlots; ++slot) {
        if (BookingPlayer(side, slot) == 0) continue;
        const std::int32_t c = (BookingMinuteByte(side, slot) & 0x80) != 0 ? 1 : 0;
        n += c == colour ? 1 : 0;
    }
    return n;
}

// Fills the caller's arrays in slot order without sorting by minute. They must have room for
// kGoalSlots entries; the minutes array may be null.
std::int32_t MatchReport::ListGoals(std::int32_t side, ObjectRef* refs, std::int32_t* minutes,
                                    std::int32_t kind, std::int32_t before) const {
    if (!ValidSide(side) || !refs) return 0;
    std::int32_t n = 0;
    for (std::int32_t slot = 0; slot < kGoalSlots; ++slot) {
        const std::uint32_t scorer = GoalScorer(side, slot);
        if (scorer == 0) continue;
        const std::uint8_t minuteByte = bytes_[kGoalMinutes[side] + static_cast<std::size_t>(slot)];
        const bool flagged = (minuteByte & 0x80) != 0;
        if (kind == kGoalPlain && flagged) continue;
        if (kind == kGoalFlagged && !flagged) continue;
        if (kind != kGoalPlain && kind != kGoalFlagged && kind != kGoalAll) continue;
        const std::int32_t minute = minuteByte & 0x7F;
        if (before != -1 && minute >= before) continue;
        refs[n] = ObjectRef(static_cast<std::uint16_t>(scorer), ObjectType::kPlayer);
        if (minutes) minutes[n] = minute;
        ++n;
    }
    return n;
}

// The number is a slot, not a rank among the goals. The result holds the scorer in bits 0-13, the
// minute in bits 16-22 and the flag in bit 23: scorer 100 in minute 45, flagged, gives 100 +
// 2949120 + 8388608 = 11337828.
std::int32_t MatchReport::GetGoal(std::int32_t side, std::int32_t n, std::uint32_t& out) const {
    if (!ValidSide(side) || n < 0 || n >= kGoalSlots) return 0;
    const std::uint32_t scorer = GoalScorer(side, n);
    if (scorer == 0) return 0;
    const std::uint32_t minuteByte = bytes_[kGoalMinutes[side] + static_cast<std::size_t>(n)];
    out = scorer | ((minuteByte & 0x7F) << 16) | ((minuteByte >> 7) << 23);
    return 1;
}

// Uses the same packing as GetGoal, with the colour in bit 23.
std::int32_t MatchReport::GetBooking(std::int32_t side, std::int32_t n, std::uint32_t& out) const {
    if (!ValidSide(side) || n < 0 || n >= kBookingSlots) return 0;
    const std::uint32_t player = BookingPlayer(side, n);
    if (player == 0) return 0;
    const std::uint32_t minuteByte = BookingMinuteByte(side, n);
    out = player | ((minuteByte & 0x7F) << 16) | ((minuteByte >> 7) << 23);
    return 1;
}

// Searches side 0 first and returns the first match; side and line stay untouched when there is
// none.
bool MatchReport::FindLine(ObjectRef player, std::int32_t& side, std::int32_t& line) const {
    if (player.IsNull() || player.type != ObjectType::kPlayer) return false;
    // Lines hold 14-bit indexes, so the searched one is cut the same way. The test for 0 that
    // follows keeps an empty line from matching.
    const std::uint32_t index = player.index & kIndexMask;
    if (index == 0) return false;
    for (std::int32_t s = 0; s < 2; ++s) {
        for (std::int32_t i = 0; i < kLinesPerSide; ++i) {
            if ((Word(LineOffset(s, i)) & kIndexMask) != index) continue;
            side = s;
            line = i;
            return true;
        }
    }
    return false;
}

namespace {

bool IsActivePlayer(ObjectRef ref) {
    if (ref.IsNull() || ref.type != ObjectType::kPlayer) return false;
    const Player* player = refs::ToPlayer(ref);
    return player && player->IsActive() != 0;
}

}  // namespace

// Gives -1 only for a reference that is not an active player. An active player without a line gets
// 1, so a caller who must know whether he took part needs FindLine.
std::int32_t MatchReport::SideOfPlayer(ObjectRef player) const {
    if (!IsActivePlayer(player)) return -1;
    std::int32_t side = 1, line = 0;
    if (!FindLine(player, side, line)) return 1;
    return side;
}

bool MatchReport::FindMatchInjury(ObjectRef player, MatchInjury& out) const {
    if (player.IsNull() || player.type != ObjectType::kPlayer || player.index == 0) return false;
    for (std::int32_t side = 0; side < 2; ++side) {
        for (std::int32_t slot = 0; slot < kInjurySlots; ++slot) {
            const MatchInjury injury = GetMatchInjury(side, slot);
            // Compares the full 16-bit index, as SetMatchInjury stores it.
            if (injury.player != player.index) continue;
            out = injury;
            return true;
        }
    }
    return false;
}

// Counts flagged and plain goals alike. The index must not be 0, or the free slots would be
// counted.
std::int32_t MatchReport::GoalsOf(std::int32_t side, std::uint32_t index) const {
    std::int32_t n = 0;
    for (std::int32_t slot = 0; slot < kGoalSlots; ++slot) n += GoalScorer(side, slot) == index ? 1 : 0;
    return n;
}

// Gives 0 when he was not taken off, so callers read 0 as having stayed on.
std::int32_t MatchReport::WentOffMinute(std::int32_t side, std::uint32_t index) const {
    for (std::int32_t n = 0; n < kSubstitutionSlots; ++n) {
        std::uint32_t on = 0, off = 0;
        std::int32_t minute = 0;
        if (GetSubstitution(side, n, on, off, minute) && off == index) return minute;
    }
    return 0;
}

std::uint32_t MatchReport::ReplacementOf(std::int32_t side, std::uint32_t index) const {
    for (std::int32_t n = 0; n < kSubstitutionSlots; ++n) {
        std::uint32_t on = 0, off = 0;
        std::int32_t minute = 0;
        if (GetSubstitution(side, n, on, off, minute) && off == index) return on;
    }
    return 0;
}

// Returns the first match in slot order, which is the order of adding and not necessarily the
// earliest minute; 0 when there is none.
std::int32_t MatchReport::FirstBookingMinute(std::int32_t side, std::uint32_t index,
                                             std::int32_t colour) const {
    for (std::int32_t slot = 0; slot < kBookingSlots; ++slot) {
        if (BookingPlayer(side, slot) != index) continue;
        const std::uint8_t b = BookingMinuteByte(side, slot);
        if (((b & 0x80) != 0 ? 1 : 0) == colour) return b & 0x7F;
    }
    return 0;
}

std::int32_t MatchReport::BookingCount(std::int32_t side, std::uint32_t index, std::int32_t colour) const {
    std::int32_t n = 0;
    for (std::int32_t slot = 0; slot < kBookingSlots; ++slot) {
        if (BookingPlayer(side, slot) != index) continue;
        n += (((BookingMinuteByte(side, slot) & 0x80) != 0 ? 1 : 0) == colour) ? 1 : 0;
    }
    return n;
}

// Types 7 to 9 are answered from the goals or the score and need no lines; types 0 to 5 are summed
// over the side's player lines. Type 9 can return -1, for a side without a goal.
std::int32_t MatchReport::SideTotal(std::int32_t side, std::int32_t type, std::int32_t argument,
                                    const StatsKeyLibrary* library) const {
    if (!ValidSide(side)) return 0;
    switch (type) {
        case 7:
            return CountGoals(side, argument, -1, -1);
        case 8:
            return ScoreNibble(side);
        case 9:
            return LatestGoalMinute(side);
        default:
            break;
    }
    if (type < 0 || type > 5) return 0;
    std::int32_t sum = 0;
    for (const MatchLine& line : SideLines(side)) {
        if (line.player == 0) continue;
        const std::int32_t key = static_cast<std::int32_t>(line.statsKey);
        switch (type) {
            case 0:
                sum += line.figure7;
                break;
            case 1:
                sum += line.success;
                break;
            case 2:
                sum += line.figure6;
                break;
            case 3:
                // Argument 0 sums library figure 1 and argument 1 sums figure 2. Without a library
                // the types that depend on it stay at 0.
                if (library && argument == 0) sum += library->Figure(key, 1);
                if (library && argument == 1) sum += library->Figure(key, 2);
                break;
            case 4:
                sum += library ? library->Figure(key, 3) : 0;
                break;
            case 5:
                sum += library ? library->Figure(key, 5) : 0;
                break;
            default:
                break;
        }
    }
    return sum;
}

// Answers one question about one player, chosen by code. It gives 0 for an inactive player, one
// without a line or an unknown code, so 0 alone does not show that a figure was recorded.
std::int32_t MatchReport::PlayerField(ObjectRef player, std::int32_t code,
                                      const StatsKeyLibrary* library) const {
    if (!IsActivePlayer(player)) return 0;
    std::int32_t side = 0, lineNo = 0;
    if (!FindLine(player, side, lineNo)) return 0;
    const MatchLine line = ReadLine(side, lineNo);
    const std::uint32_t index = line.player;
    const std::int32_t key = static_cast<std::int32_t>(line.statsKey);
    // Figures kept in the library are looked up by the line's stats key; without a library they
    // read as 0.
    auto figure = [&](std::int32_t f) { return library ? library->Figure(key, f) : 0; };
    switch (code) {
        case 0:
            return line.figure7;
        case 1:
            return line.success;
        case 2:
            return GoalsOf(side, index);
        case 3: {
            MatchInjury injury;
            return FindMatchInjury(player, injury) ? injury.minute : 0;
        }
        case 5:
            return line.minutes;
        case 6:
            return FirstBookingMinute(side, index, kSendingOff);
        case 7:
            return FirstBookingMinute(side, index, kCaution);
        case 8:
            return WentOffMinute(side, index);
        case 9:
            return figure(1);
        case 10:
            return figure(2);
        case 12:
            return line.figure6;
        case 14:
            return figure(4);
        case 15:
            return figure(3);
        case 16:
            return figure(5);
        case 17:
            return BookingCount(side, index, kCaution);
        case 18:
            // Reduced to yes or no, unlike code 17, which returns the number of cautions.
            return BookingCount(side, index, kSendingOff) > 0 ? 1 : 0;
        case 21:
            return line.shootout != 0 ? 1 : 0;
        case 22:
            return line.shootout == 2 ? 1 : 0;
        case 23:
            return static_cast<std::int32_t>(ReplacementOf(side, index));
        case 24:
            return line.selection;
        case 25: {
            const std::int32_t rating = static_cast<std::int32_t>(RatePlayer(side, player, library) + 0.5f);
            // Lifts the 0 that RatePlayer gives for a position without weights to 4, so a player
            // with a line gets a mark from 4 to 10.
            return std::clamp(rating, 4, 10);
        }
        default:
            return 0;
    }
}

// Gathers the input for ComputeMatchRating. The side argument decides which goals count as his own
// team's, while his personal figures come from the side where his line was found.
float MatchReport::RatePlayer(std::int32_t side, ObjectRef player, const StatsKeyLibrary* library) const {
    std::int32_t lineSide = 0, lineNo = 0;
    if (!ValidSide(side) || !FindLine(player, lineSide, lineNo)) return 0.0f;
    const MatchLine line = ReadLine(lineSide, lineNo);
    const std::int32_t key = static_cast<std::int32_t>(line.statsKey);
    auto figure = [&](std::int32_t f) { return library ? library->Figure(key, f) : 0; };
    RatingInput input;
    input.player = player;
    input.side = side;
    input.goals0 = CountGoals(0, kGoalAll, -1, -1);
    input.goals1 = CountGoals(1, kGoalAll, -1, -1);
    input.figure4 = figure(4);
    input.figure3 = figure(3);
    input.figure2 = figure(2);
    input.figure1Less2 = figure(1) - figure(2);
    input.success = line.success;
    input.figure6 = line.figure6;
    // These are the goals stored under his name on his side; the rating adds half a mark for each.
    input.ownGoals = GoalsOf(lineSide, line.player);
    const std::int32_t wentOff = WentOffMinute(lineSide, line.player);
    if (wentOff != 0) input.wentOff = wentOff;
    // He came on for the player of whichever line of his side names him as
    // the replacement: that player's substitution minute starts his window.
    for (const MatchLine& other : SideLines(lineSide)) {
        if (other.player == 0 || ReplacementOf(lineSide, other.player) != line.player) continue;
        input.cameOn = WentOffMinute(lineSide, other.player);
        break;
    }
    // For a player who was on for only part of the match, just the goals of his window count. One
    // who came on in minute 60 is judged on goals from minute 60, one who went off then on goals
    // before it.
    if (input.wentOff != -1 || input.cameOn != -1) {
        input.goals0 = CountGoals(0, kGoalAll, input.wentOff, input.cameOn);
        input.goals1 = CountGoals(1, kGoalAll, input.wentOff, input.cameOn);
    }
    return static_cast<float>(ComputeMatchRating(input));
}

// Starts from 6 and adds or takes away by the weights. For code 1 with two goals scored, none
// conceded, success 80, figure6 3, figure2 1, figure3 1 and figure1Less2 2: 6 + 0.8 + 0.4 + 1.2 +
// 0.1 + 0.75 - 0.2 - 0.2 = 8.85, rounded to 9.
std::int32_t MatchRatingForPosition(std::int32_t code, const RatingInput& in) {
    const float s = static_cast<float>(in.side == 0 ? in.goals0 : in.goals1);
    const float g = static_cast<float>(in.side == 0 ? in.goals1 : in.goals0);
    const float p = static_cast<float>(in.success);
    const float f6 = static_cast<float>(in.figure6);
    const float own = static_cast<float>(in.ownGoals);
    const float f2 = static_cast<float>(in.figure2);
    const float f3 = static_cast<float>(in.figure3);
    const float f12 = static_cast<float>(in.figure1Less2);
    float total = 0.0f;
    // Per row: start factor, p factor, f6, f2, clean-sheet bonus, goals
    // against, f3 and (f1 - f2) factors.
    struct Weights {
        float start, p, f6, f2, clean, against, f3, f12;
    };
    // The defensive row reacts most to conceding: 0.4 off for each goal and 0.75 for a clean
    // sheet, against 0.2 and 0.25 in the attacking row. A success of 100 is worth half a mark here
    // and a full mark in the other two.
    constexpr Weights kDefence{0.4f, 0.5f, 0.4f, 0.1f, 0.75f, 0.4f, 0.2f, 0.1f};
    constexpr Weights kMidfield{0.3f, 1.0f, 0.2f, 0.3f, 0.5f, 0.3f, 0.2f, 0.1f};
    constexpr Weights kAttack{0.2f, 1.0f, 0.1f, 0.2f, 0.25f, 0.2f, 0.1f, 0.2f};
    const Weights* w = nullptr;
    switch (code) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 7:
        case 8:
            w = &kDefence;
            break;
        case 9:
        case 11:
        case 12:
        case 13:
        case 14:
        case 16:
        case 17:
        case 18:
            w = &kMidfield;
            break;
        case 6:
        case 15:
            w = &kAttack;
            break;
        // Code 5 uses no weight row, only goals and figure4. One goal scored, two conceded and a
        // figure4 of 5 give 6 + 0.4 + 1.0 - 0.8 = 6.6, so 7.
        case 5: {
            total = 6.0f + 0.4f * s;
            total = total + 0.2f * static_cast<float>(in.figure4);
            total = g == 0.0f ? total + 1.0f : total - 0.4f * g;
            break;
        }
        default:
            // 0 lies outside the 4..10 of a real mark and tells the caller that the position has
            // no rating.
            return 0;
    }
    if (w) {
        total = 6.0f + w->start * s;
        total = total + w->p * p / 100.0f;
        total = total + w->f6 * f6;
        total = total + 0.5f * own;
        total = total + w->f2 * f2;
        total = g == 0.0f ? total + w->clean : total - w->against * g;
        total = total - w->f3 * f3;
        total = total - w->f12 * f12;
    }
    // Adding one half before the cut rounds to the nearest whole mark; the clamp then catches very
    // good and very bad totals.
    const std::int32_t mark = static_cast<std::int32_t>(total + 0.5f);
    return std::clamp(mark, 4, 10);
}

std::int32_t ComputeMatchRating(const RatingInput& input) {
    // This test also makes sure the reference leads to a player, which the dereference below
    // depends on.
    if (!IsActivePlayer(input.player)) return 0;
    const Player* player = refs::ToPlayer(input.player);
    return MatchRatingForPosition(player->GetPosition().Code(), input);
}

}  // namespace varnok
