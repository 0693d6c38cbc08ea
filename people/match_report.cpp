#include "people/match_report.h"

#include <algorithm>

namespace varnok {

namespace {

constexpr std::size_t kAttendanceWord = 12;
constexpr std::uint32_t kAttendanceShift = 14;
constexpr std::uint32_t kExtraTimeBit = 1u << 31;
constexpr std::size_t kShootoutWord = 136;
constexpr std::uint32_t kShootoutBit = 1u << 28;
constexpr std::uint32_t kScoreShift = 28;
constexpr std::uint32_t kIndexMask = 0x3FFF;
constexpr std::size_t kGoalMinutes[2] = {20, 28};
// The four scorer words of each side, two slots per word.
constexpr std::size_t kScorerWords[2][4] = {{4, 8, 72, 76}, {56, 60, 64, 68}};
constexpr std::size_t kLines[2] = {164, 292};
constexpr std::size_t kLineSize = 8;

bool ValidSide(std::int32_t side) {
    return side == 0 || side == 1;
}

bool ValidLine(std::int32_t side, std::int32_t line) {
    return ValidSide(side) && line >= 0 && line < MatchReport::kLinesPerSide;
}

}  // namespace

std::uint32_t MatchReport::Word(std::size_t offset) const {
    return static_cast<std::uint32_t>(bytes_[offset]) | (static_cast<std::uint32_t>(bytes_[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes_[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes_[offset + 3]) << 24);
}

void MatchReport::SetWord(std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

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
    const std::uint32_t mask = kMaxAttendance << kAttendanceShift;
    SetWord(kAttendanceWord, (Word(kAttendanceWord) & ~mask) | ((attendance & kMaxAttendance) << kAttendanceShift));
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
    return static_cast<std::int32_t>(Word(kScorerWords[0][side]) >> kScoreShift);
}

void MatchReport::SetScoreNibble(std::int32_t side, std::int32_t goals) {
    if (!ValidSide(side)) return;
    const std::size_t offset = kScorerWords[0][side];
    SetWord(offset, (Word(offset) & 0x0FFFFFFFu) | ((static_cast<std::uint32_t>(goals) & 0xF) << kScoreShift));
}

std::size_t MatchReport::GoalWord(std::int32_t side, std::int32_t slot, bool& high) {
    high = (slot % 2) != 0;
    return kScorerWords[side][slot / 2];
}

std::uint32_t MatchReport::GoalScorer(std::int32_t side, std::int32_t slot) const {
    bool high = false;
    const std::uint32_t word = Word(GoalWord(side, slot, high));
    return (high ? word >> 14 : word) & kIndexMask;
}

void MatchReport::AddGoal(std::int32_t side, std::uint32_t scorer, std::int32_t minute, bool flag) {
    scorer &= kIndexMask;
    if (!ValidSide(side) || scorer == 0) return;
    for (std::int32_t slot = 0; slot < kGoalSlots; ++slot) {
        if (GoalScorer(side, slot) != 0) continue;
        bool high = false;
        const std::size_t offset = GoalWord(side, slot, high);
        const std::uint32_t shift = high ? 14 : 0;
        SetWord(offset, (Word(offset) & ~(kIndexMask << shift)) | (scorer << shift));
        bytes_[kGoalMinutes[side] + static_cast<std::size_t>(slot)] =
            static_cast<std::uint8_t>((static_cast<std::uint32_t>(minute) & 0x7F) | (flag ? 0x80 : 0));
        return;
    }
}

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
    return index != 0 ? ObjectRef(static_cast<std::uint16_t>(index), ObjectRef::kTypePlayer) : ObjectRef();
}

std::int32_t MatchReport::LineMinutes(std::int32_t side, std::int32_t line) const {
    if (!ValidLine(side, line)) return 0;
    return static_cast<std::int32_t>((Word(LineOffset(side, line) + 4) >> 16) & 0x7F);
}

std::int32_t MatchReport::LineShootout(std::int32_t side, std::int32_t line) const {
    if (!ValidLine(side, line)) return 0;
    return static_cast<std::int32_t>(Word(LineOffset(side, line)) >> 30);
}

void MatchReport::SetLine(std::int32_t side, std::int32_t line, std::uint32_t player, std::int32_t minutes,
                          std::int32_t shootout) {
    if (!ValidLine(side, line)) return;
    const std::size_t offset = LineOffset(side, line);
    std::uint32_t w0 = Word(offset);
    w0 = (w0 & ~kIndexMask & 0x3FFFFFFFu) | (player & kIndexMask) | ((static_cast<std::uint32_t>(shootout) & 3) << 30);
    SetWord(offset, w0);
    std::uint32_t w1 = Word(offset + 4);
    w1 = (w1 & ~(0x7Fu << 16)) | ((static_cast<std::uint32_t>(minutes) & 0x7F) << 16);
    SetWord(offset + 4, w1);
}

std::int32_t MatchReport::CountShootoutScorers(std::int32_t side) const {
    if (!ValidSide(side)) return 0;
    std::int32_t n = 0;
    for (std::int32_t line = 0; line < kLinesPerSide; ++line) n += LineShootout(side, line) == 2 ? 1 : 0;
    return n;
}

}  // namespace varnok
