// The user's 19,480-byte save record and his checksum. Every field is
// written and read one by one, little-endian, at fixed offsets; the flag
// bits that have no field of their own travel in three packed words.

#include <bit>
#include <cstring>

#include "base/byte_io.h"
#include "economy/finance_ledger_image.h"
#include "people/player_record_io.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"

namespace varnok {

namespace {

// A bit field of a word: `width` bits at `at`.
constexpr std::uint32_t Bits(std::uint32_t word, unsigned at, unsigned width) {
    // Brings the field down to bit 0 and masks off what lies above it. The width must stay below
    // 32, since shifting by the full word size is undefined. For word 0xA00, at 9 and width 3,
    // 0xA00 >> 9 is 5, and 5 & 7 gives 5.
    return (word >> at) & ((1u << width) - 1u);
}
constexpr std::uint32_t Place(std::uint32_t value, unsigned at, unsigned width) {
    // The value is masked before the shift, so one too large loses its high bits instead of
    // spilling into the next field: 9 in a 3-bit field is stored as 1, and -1 cast to unsigned as
    // 7.
    return (value & ((1u << width) - 1u)) << at;
}

// Where a flag bit or field travels in a packed word: the word it belongs
// to (userFlags or userFlags2), its mask there and its first bit in the
// packed word.
struct PackedFlag {
    // A pointer to member, so that one table row serves packing, unpacking and the compile-time
    // coverage checks alike.
    std::uint32_t UserManager::*word;
    std::uint32_t mask;
    unsigned at;
};

// These four bits fill the gap in word 1 between the request at bits 21 to 23 and the one at bits
// 28 to 30. Bit 31 stays zero.
constexpr PackedFlag kWord1Flags[] = {
    {&UserManager::userFlags, kUserFlagSeasonReviewed, 24},
    {&UserManager::userFlags, kUserFlagStadiumCompleted, 25},
    {&UserManager::userFlags, kUserFlagSpare26, 26},
    {&UserManager::userFlags, kUserFlagClubJoined, 27},
};

// The positions are part of the save format and do not follow the numbering of the flags. A mask
// of several bits needs as many free bits from its position on: the dismissals start at 3 and the
// next row at 5, so they have two. The asserts below compare masks, not positions, so a new row
// must be given free bits by hand.
constexpr PackedFlag kWord2Flags[] = {
    {&UserManager::userFlags, kUserFlagsDismissals, 3},
    {&UserManager::userFlags, kUserFlagSpare6, 5},
    {&UserManager::userFlags, kUserFlagSpare8, 6},
    {&UserManager::userFlags, kUserFlagBoardImpatient, 7},
    {&UserManager::userFlags, kUserFlagSpare10, 8},
    {&UserManager::userFlags, kUserFlagEuropeanClub, 9},
    {&UserManager::userFlags, kUserFlagSpare13, 10},
    {&UserManager::userFlags, kUserFlagSpare14, 11},
    {&UserManager::userFlags, kUserFlagCoachArrangesFriendlies, 12},
    {&UserManager::userFlags, kUserFlagSpare16, 13},
    {&UserManager::userFlags, kUserFlagSpare17, 14},
    {&UserManager::userFlags, kUserFlagSpare18, 15},
    {&UserManager::userFlags, kUserFlagSpare19, 16},
    {&UserManager::userFlags, kUserFlagClubEvents, 17},
    {&UserManager::userFlags, kUserFlagSpare22, 18},
    {&UserManager::userFlags, kUserFlagSpare20, 19},
    {&UserManager::userFlags, kUserFlagSpare23, 20},
    {&UserManager::userFlags, kUserFlagSpare24, 21},
    {&UserManager::userFlags, kUserFlagSpare25, 22},
    {&UserManager::userFlags, kUserFlagBoardAppealed, 23},
    {&UserManager::userFlags, kUserFlagsMatchDisplay, 24},
    {&UserManager::userFlags2, kUserFlags2GameSpeed, 26},
    {&UserManager::userFlags2, kUserFlag2ChairmanGrant, 28},
    {&UserManager::userFlags2, kUserFlags2Media, 29},
};

// Packed word 3: the two options-dialog switches.
constexpr PackedFlag kWord3Flags[] = {
    {&UserManager::userFlags2, kUserFlag2MatchAlerts, 0},
    {&UserManager::userFlags2, kUserFlag2BallCamera, 1},
};

// The bits of `word` that the packed words carry.
template <std::size_t N>
constexpr std::uint32_t PackedBits(const PackedFlag (&flags)[N], std::uint32_t UserManager::*word) {
    // Rows that belong to the other flag word are passed over, which lets word 2 mix bits of both
    // and still be checked for each word separately.
    std::uint32_t bits = 0;
    for (const PackedFlag& f : flags)
        if (f.word == word) bits |= f.mask;
    return bits;
}

// Every bit of the first word is saved (bits 0 and 1 in bytes of their own)
// but the three that are not; the second word's byte is saved whole.
static_assert((PackedBits(kWord1Flags, &UserManager::userFlags) |
               PackedBits(kWord2Flags, &UserManager::userFlags) | kUserFlagSpare0 | kUserFlagSpare1) ==
              ~kUserFlagsNotSaved);
// A bit of the second word's low byte that is dropped from both tables, or a mask that reaches
// above bit 7, stops the build here.
static_assert((PackedBits(kWord2Flags, &UserManager::userFlags2) |
               PackedBits(kWord3Flags, &UserManager::userFlags2)) == 0xFFu);

template <std::size_t N>
std::uint32_t PackFlags(const UserManager& u, const PackedFlag (&flags)[N]) {
    std::uint32_t packed = 0;
    // FlagField gives the field as a number counted from bit 0, so the shift alone puts it at its
    // packed position, wherever the mask lies in the flag word.
    for (const PackedFlag& f : flags) packed |= FlagField(u.*f.word, f.mask) << f.at;
    return packed;
}

template <std::size_t N>
void UnpackFlags(UserManager& u, const PackedFlag (&flags)[N], std::uint32_t packed) {
    for (const PackedFlag& f : flags) {
        // The width comes from the number of bits in the mask, which holds only for masks whose
        // bits are adjacent. A mask of 0x6 gives width 2.
        const unsigned width = static_cast<unsigned>(std::popcount(f.mask));
        // Only the bits under the mask are replaced. Flag bits that no table row names keep the
        // value they had before the load.
        u.*f.word = WithFlagField(u.*f.word, f.mask, Bits(packed, f.at, width));
    }
}

// Word 1: dormant codes 1, 2, 7, 3, 4, 5, 6; medical request; four flag
// bits; club-shop request.
std::uint32_t PackWord1(const UserManager& u) {
    // The seventh code, c[6], sits between the second and the third: a value of 5 there becomes 5
    // << 6, or 0x140. UnpackWord1 repeats every position by hand, so a change here must be made
    // there too.
    const auto& c = u.dormantCodes;
    const auto code = [&](std::size_t i) { return static_cast<std::uint32_t>(c[i]); };
    return Place(code(0), 0, 3) | Place(code(1), 3, 3) | Place(code(6), 6, 3) | Place(code(2), 9, 3) |
           Place(code(3), 12, 3) | Place(code(4), 15, 3) | Place(code(5), 18, 3) |
           Place(static_cast<std::uint32_t>(u.facilityRequests[0]), 21, 3) | PackFlags(u, kWord1Flags) |
           Place(static_cast<std::uint32_t>(u.facilityRequests[1]), 28, 3);
}

// The 3-bit fields come back without a sign, so codes and requests are restored as 0 to 7. A code
// of -1, packed as 7, would return as 7.
void UnpackWord1(UserManager& u, std::uint32_t w) {
    auto& c = u.dormantCodes;
    c[0] = static_cast<std::int32_t>(Bits(w, 0, 3));
    c[1] = static_cast<std::int32_t>(Bits(w, 3, 3));
    c[6] = static_cast<std::int32_t>(Bits(w, 6, 3));
    c[2] = static_cast<std::int32_t>(Bits(w, 9, 3));
    c[3] = static_cast<std::int32_t>(Bits(w, 12, 3));
    c[4] = static_cast<std::int32_t>(Bits(w, 15, 3));
    c[5] = static_cast<std::int32_t>(Bits(w, 18, 3));
    u.facilityRequests[0] = static_cast<std::int32_t>(Bits(w, 21, 3));
    u.facilityRequests[1] = static_cast<std::int32_t>(Bits(w, 28, 3));
    UnpackFlags(u, kWord1Flags, w);
}

// Word 2: training-centre request; the other saved flag bits and fields.
std::uint32_t PackWord2(const UserManager& u) {
    // The request takes bits 0 to 2, just below the first row of kWord2Flags at bit 3.
    return Place(static_cast<std::uint32_t>(u.facilityRequests[2]), 0, 3) | PackFlags(u, kWord2Flags);
}

void UnpackWord2(UserManager& u, std::uint32_t w) {
    u.facilityRequests[2] = static_cast<std::int32_t>(Bits(w, 0, 3));
    UnpackFlags(u, kWord2Flags, w);
}

// The flag bits the checksum counts one by one (each 0 or 1); it adds the
// fields as numbers.
constexpr std::uint32_t kChecksumUserFlagBits =
    kUserFlagBoardAppealed | kUserFlagSpare26 | kUserFlagSpare25 | kUserFlagSpare24 | kUserFlagSpare23 |
    kUserFlagSpare22 | kUserFlagClubEvents | kUserFlagSpare20 | kUserFlagSpare19 | kUserFlagSpare18 |
    kUserFlagSpare17 | kUserFlagSpare16 | kUserFlagCoachArrangesFriendlies | kUserFlagSpare14 |
    kUserFlagSpare13 | kUserFlagClubJoined | kUserFlagSpare10 | kUserFlagStadiumCompleted |
    kUserFlagSeasonReviewed | kUserFlagSpare1 | kUserFlagSpare0;
// The game speed is added as a number at the end of Checksum. The chairman grant and the media
// field of the same word are saved but not counted.
constexpr std::uint32_t kChecksumUserFlag2Bits = kUserFlag2MatchAlerts | kUserFlag2BallCamera;

void WriteName(ByteWriter& out, const char (&name)[UserManager::kNameSize]) {
    // The length stops one short of the field size, so at least one zero byte always follows the
    // text. Zeros also replace whatever lies behind the terminator in memory, which keeps
    // leftovers of a longer earlier name out of the record.
    std::size_t length = strnlen(name, UserManager::kNameSize - 1);
    out.bytes(name, length);
    out.zeros(UserManager::kNameSize - length);
}

// A stored name is taken only up to the field's last byte, which is
// always the terminator.
void ReadName(ByteReader& in, char (&name)[UserManager::kNameSize]) {
    // Cleared first, so that no part of the old name remains should the reader deliver less than
    // the whole field.
    std::memset(name, 0, sizeof(name));
    in.bytes(name, UserManager::kNameSize);
    name[UserManager::kNameSize - 1] = '\0';
}

// Eight bytes for each honour: definition, a zero, the club index in two bytes, club type, season
// and two zeros. The club is written by hand here and not through WriteSlot, with its index ahead
// of its type.
void WriteHonour(ByteWriter& out, const Honour& h) {
    out.u8(h.definition);
    out.u8(0);
    out.u16(h.club.index);
    out.u8(h.club.type);
    out.u8(h.season);
    out.zeros(2);
}

// Must take the same eight bytes as WriteHonour, the two gaps included, or each later honour and
// field would be read from the wrong offset.
Honour ReadHonour(ByteReader& in) {
    Honour h;
    h.definition = in.u8();
    in.skip(1);
    h.club.index = in.u16();
    h.club.type = in.u8();
    h.season = in.u8();
    in.skip(2);
    return h;
}

// The type goes in the top byte, so references with the same index but different types add
// different amounts: type 2 with index 5 gives 0x02000005.
std::uint32_t RefWord(const ObjectRef& ref) {
    return (static_cast<std::uint32_t>(ref.type) << 24) | ref.index;
}

}  // namespace

// The order of the calls is the file format. ReadSaveRecord repeats it step by step, with a skip
// for every run of zeros, so a field added, moved or resized here needs the same change there and
// must keep the total at kSaveRecordSize.
void UserManager::WriteSaveRecord(ByteWriter& out) const {
    Manager::WriteSaveRecord(out);
    WriteName(out, firstName);
    WriteName(out, surname);
    WriteLedgerImage(ledger, out);
    out.u8(isCurrent);
    // The day of the month a jobless user hears of a job, so that a loaded
    // game offers on the day the saved one would have.
    out.u8(jobOfferDay);
    out.zeros(2);
    schedule.WriteImage(out);
    // All slots are written, empty ones included, to keep the size fixed. The club takes the low
    // 16 bits and the flag bit 16: club 300 with the flag set is 0x1012C.
    for (const JobApplication& application : jobApplications) {
        out.u32(application.club | (static_cast<std::uint32_t>(application.flag & 1u) << 16));
    }
    out.zeros(4);
    out.i32(jobsTaken);
    for (const ObjectRef& ref : transferTalks) ref.WriteSlot(out);
    for (std::int8_t status : talkStatus) out.i8(status);
    for (std::uint8_t flag : talkDailyFlags) out.u8(flag);
    out.i32(lastWindowState);
    recordPurchase.ToSaveRecord(out);
    recordSale.ToSaveRecord(out);
    for (const ObjectRef& ref : shortlist) ref.WriteSlot(out);
    for (const ObjectRef& ref : staffApplicants) ref.WriteSlot(out);
    out.zeros(8);
    out.i32(careerEarnings);
    out.i8(expectationCountdown);
    out.u8(static_cast<std::uint8_t>(FlagField(userFlags, kUserFlagSpare0)));
    out.u8(static_cast<std::uint8_t>(FlagField(userFlags, kUserFlagSpare1)));
    out.u8(chairmanSeed);
    out.i32(chairmanFunds);
    out.u32(PackWord1(*this));
    out.u32(PackWord2(*this));
    out.u32(PackFlags(*this, kWord3Flags));
    dormantRef.WriteSlot(out);
    out.i32(dormantValue);
    out.u8(dormantByte);
    out.zeros(3);
    for (const ScoutReportSlot& slot : scoutReports) {
        slot.report.Write(out);
        out.u32(slot.date);
    }
    for (const CoachAssessment& assessment : coachAssessments) assessment.Write(out);
    for (const Player& youth : youthCandidates) {
        PlayerSaveRecord record;
        youth.SaveRecord(record);
        record.Write(out);
    }
    out.u16(dormantWord);
    out.zeros(2);
    // Without a sheet, zeros of the same length hold its place, so the tactics and everything
    // after them stay at their offsets. The record has no mark for this case: on load, the sheet
    // found then decides whether the block is read or skipped.
    if (const TeamSheet* sheet = GetClubTeamSheet()) {
        sheet->SaveRecord(out);
    } else {
        out.zeros(TeamSheet::kSaveRecordSize);
    }
    for (std::int32_t n = 0; n < kTacticSetSize; ++n) tactics.GetTactic(n)->SaveRecord(out);
    for (const Honour& honour : honours) WriteHonour(out, honour);
    out.bytes(positionHistory.data(), positionHistory.size());
    out.zeros(2);
    out.i32(teamInstructions.mode);
    out.i32(teamInstructions.style);
    for (float level : teamInstructions.levels) out.f32(level);
    for (const ObjectRef& ref : penaltyOrder) ref.WriteSlot(out);
}

bool UserManager::ReadSaveRecord(ByteReader& in) {
    // A record that is too short is refused before any field changes. Failures further down return
    // false with the earlier fields already overwritten, so after false the user must not be taken
    // as loaded.
    if (!in.has(kSaveRecordSize)) {
        in.fail();
        return false;
    }
    if (!Manager::ReadSaveRecord(in)) return false;
    ReadName(in, firstName);
    ReadName(in, surname);
    if (!ReadLedgerImage(ledger, in)) return false;
    isCurrent = in.u8();
    // 0 (a save without the day) or a day no month has keeps the day drawn
    // when the user was made.
    const std::uint8_t offerDay = in.u8();
    if (offerDay >= 1 && offerDay <= 31) jobOfferDay = offerDay;
    in.skip(2);
    if (!schedule.ReadImage(in)) return false;
    // Only the applications made come back as entries: the empty slots of
    // the saved buffer would otherwise fill the list for good.
    jobApplications.fill(JobApplication{});
    jobApplicationCount = 0;
    for (std::int32_t i = 0; i < kJobApplicationSlots; ++i) {
        const std::uint32_t word = in.u32();
        if ((word & 0xFFFFu) == 0) continue;
        // The count moves only for slots with a club, so the entries close up at the front: saved
        // clubs 12, 0, 40 become entries 0 and 1 with a count of 2. Each pass adds at most one,
        // which keeps the index below kJobApplicationSlots. Checksum relies on this, as it reads
        // only the counted entries.
        JobApplication& entry = jobApplications[static_cast<std::size_t>(jobApplicationCount++)];
        entry.club = static_cast<std::uint16_t>(word & 0xFFFFu);
        entry.flag = static_cast<std::uint8_t>((word >> 16) & 1u);
    }
    in.skip(4);
    jobsTaken = in.i32();
    for (ObjectRef& ref : transferTalks) ref = ObjectRef::ReadSlot(in);
    for (std::int8_t& status : talkStatus) status = in.i8();
    for (std::uint8_t& flag : talkDailyFlags) flag = in.u8();
    lastWindowState = in.i32();
    // The purchase must be read first, as it was written first. The || keeps that order and leaves
    // the sale unread when the purchase fails.
    if (!recordPurchase.Assign(in) || !recordSale.Assign(in)) return false;
    for (ObjectRef& ref : shortlist) ref = ObjectRef::ReadSlot(in);
    for (ObjectRef& ref : staffApplicants) ref = ObjectRef::ReadSlot(in);
    in.skip(8);
    careerEarnings = in.i32();
    expectationCountdown = in.i8();
    // Both bytes are read into locals because C++ does not fix the order in which function
    // arguments are evaluated; inside the nested call below, the two could be swapped.
    const std::uint8_t bit0 = in.u8();
    const std::uint8_t bit1 = in.u8();
    userFlags = WithFlagField(WithFlagField(userFlags, kUserFlagSpare0, bit0), kUserFlagSpare1, bit1);
    chairmanSeed = in.u8();
    chairmanFunds = in.i32();
    UnpackWord1(*this, in.u32());
    UnpackWord2(*this, in.u32());
    UnpackFlags(*this, kWord3Flags, in.u32());
    // Of the bits the record does not carry, the one the join clears is
    // cleared by every load too; the others keep their value.
    userFlags &= ~kUserFlagSpare7;
    dormantRef = ObjectRef::ReadSlot(in);
    dormantValue = in.i32();
    dormantByte = in.u8();
    in.skip(3);
    for (ScoutReportSlot& slot : scoutReports) {
        if (!slot.report.Read(in)) return false;
        slot.date = in.u32();
    }
    for (CoachAssessment& assessment : coachAssessments) {
        if (!assessment.Read(in)) return false;
    }
    for (Player& youth : youthCandidates) {
        PlayerSaveRecord record;
        record.Read(in);
        // The record's Read result is not used, so the reader's own state is tested, and before
        // the reset: after a failed read this candidate keeps his old data.
        if (!in.ok()) return false;
        youth.Reset();
        youth.LoadRecord(record);
    }
    dormantWord = in.u16();
    in.skip(2);
    if (TeamSheet* sheet = GetClubTeamSheet()) {
        if (!sheet->LoadRecord(in)) return false;
    } else {
        in.skip(TeamSheet::kSaveRecordSize);
    }
    for (std::int32_t n = 0; n < kTacticSetSize; ++n) {
        Tactic* tactic = tactics.GetTactic(n);
        // Reset first, so the saved data goes into a fresh tactic and not over the one in use
        // before the load.
        tactic->Reset();
        if (!tactic->LoadRecord(in)) return false;
    }
    // His club's sheet took his own tactic when it was saved: it takes his
    // copy again, not the world's tactic of that number.
    if (TeamSheet* sheet = GetClubTeamSheet(); sheet && sheet->ownTactic && sheet->tactic) {
        // This has to wait until both the sheet and the user's tactics are loaded. When the set
        // has no tactic under that index, the sheet keeps the one it points to.
        if (Tactic* own = tactics.GetTactic(static_cast<std::int32_t>(sheet->tactic->ref.index)))
            sheet->tactic = own;
    }
    for (Honour& honour : honours) honour = ReadHonour(in);
    in.bytes(positionHistory.data(), positionHistory.size());
    in.skip(2);
    teamInstructions.mode = in.i32();
    teamInstructions.style = in.i32();
    for (float& level : teamInstructions.levels) level = in.f32();
    for (ObjectRef& ref : penaltyOrder) ref = ObjectRef::ReadSlot(in);
    // Not part of the record, so a load that gets this far sets it from the user's own reference.
    scriptPartner = GetRef();
    // Catches a failure in the reads above whose results were not tested one by one.
    return in.ok();
}

// A plain sum that wraps at 32 bits, so the order of entries makes no difference to it. It covers
// part of the record only: the job offer day, the jobs taken, the facility requests, the youth
// candidates and the team instructions, among others, are not added here.
std::uint32_t UserManager::Checksum() const {
    std::uint32_t sum = Manager::Checksum();
    for (const char* name : {firstName, surname}) {
        // Stops at the terminator, so bytes behind it do not count. The cast makes characters
        // above 127 add the same amount whether plain char is signed or not.
        for (std::size_t i = 0; i < kNameSize && name[i]; ++i) sum += static_cast<std::uint8_t>(name[i]);
    }
    sum += ledger.Checksum();
    sum += isCurrent;
    sum += static_cast<std::uint32_t>(schedule.Checksum());
    for (std::int32_t i = 0; i < jobApplicationCount; ++i) {
        const JobApplication& application = jobApplications[static_cast<std::size_t>(i)];
        // Only the flag's lowest bit counts, the same bit that the record stores, so the sum is
        // equal before saving and after loading.
        sum += application.club + (application.flag & 1u);
    }
    for (const ObjectRef& ref : transferTalks) sum += ref.index;
    // The status is widened with its sign before it joins the unsigned sum, so -1 adds 0xFFFFFFFF,
    // which lowers the sum by one.
    for (std::int8_t status : talkStatus)
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(status));
    for (std::uint8_t flag : talkDailyFlags) sum += flag;
    sum += static_cast<std::uint32_t>(lastWindowState);
    for (const ObjectRef& ref : shortlist) sum += ref.index;
    for (std::uint8_t position : positionHistory) {
        // The history holds unsigned bytes but is counted as signed ones: 200 counts as -56.
        // Dropping the inner cast would change the checksum for values above 127.
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(position)));
    }
    sum += static_cast<std::uint32_t>(std::popcount(userFlags & kChecksumUserFlagBits));
    sum += FlagField(userFlags, kUserFlagsDismissals);
    sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(expectationCountdown));
    for (std::int32_t code : dormantCodes) sum += static_cast<std::uint32_t>(code);
    sum += static_cast<std::uint32_t>(chairmanFunds);
    sum += static_cast<std::uint32_t>(careerEarnings);
    for (const ObjectRef& ref : staffApplicants) sum += ref.index;
    // The type of the honour's club is saved but left out of the sum.
    for (const Honour& honour : honours) sum += honour.definition + honour.club.index + honour.season;
    for (std::int32_t n = 0; n < kTacticSetSize; ++n) {
        for (const TacticSlot& slot : tactics.GetTactic(n)->slots) sum += slot.player.index + slot.position;
    }
    // Here the whole reference counts, type included, while the transfer talks, shortlist and
    // staff applicants above add the index alone.
    for (const ScoutReportSlot& slot : scoutReports) sum += RefWord(slot.report.player) + slot.date;
    for (const CoachAssessment& assessment : coachAssessments)
        sum += RefWord(assessment.player) + assessment.date;
    for (const ObjectRef& ref : penaltyOrder) sum += RefWord(ref);
    sum += recordPurchase.Checksum();
    sum += recordSale.Checksum();
    sum += static_cast<std::uint32_t>(std::popcount(userFlags2 & kChecksumUserFlag2Bits)) +
           FlagField(userFlags, kUserFlagsMatchDisplay) + FlagField(userFlags2, kUserFlags2GameSpeed);
    return sum;
}

}  // namespace varnok
