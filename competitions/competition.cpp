/*
 * Keeps the rules, season dates and two tables of one competition, and moves them between text
 * blocks, a binary file and a fixed-size save record. The text and binary readers supply the
 * rules, while the save record carries just the state that changes during play, so the rules must
 * be read before a record is loaded. Small settings are packed as bit fields in two shared words,
 * rules1_ and rules2_. Daily work, rescheduling and match-day counts go through the calendar of
 * the current competition system, which is looked up on every call and may be absent. Names,
 * priority and season state come from the definition that definition_ refers to.
 */
#include "competitions/competition.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/byte_io.h"
#include "base/r2_cursor.h"
#include "base/r2_values.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_services.h"
#include "competitions/competition_system.h"
#include "world/current_world.h"
#include "world/game_world.h"

namespace varnok {

namespace {

// Names given to the two tables when LoadRecord creates them again.
constexpr const char* kThisYearName = "Comp Table";
constexpr const char* kLastYearName = "LY Comp Table";

// Reset values of the two calendar bounds.
constexpr std::uint32_t kFirstDayResetYear = 2100;
// With the first day in 2100 and the last in 1990 the range starts out reversed, so a minimum and
// a maximum taken over dates between those years would replace both bounds.
constexpr std::uint32_t kLastDayResetYear = 1990;

// A rule value: stored with its field's width by the caller.
std::uint32_t IntOf(R2Block& block, const char* key, std::int32_t fallback) {
    return static_cast<std::uint32_t>(R2Int(block, key, fallback));
}

// Minutes are the form in which dates enter the save record and the checksum; DateFromMinutes
// turns them back.
std::uint32_t MinutesOf(PackedDate date) {
    return date.ToMinutes();
}

PackedDate DateFromMinutes(std::uint32_t minutes) {
    PackedDate date;
    // Minutes outside the calendar leave the date unset.
    date.SetFromMinutes(minutes);
    return date;
}

void SetDateOnly(PackedDate& date, std::uint32_t year) {
    date.SetYear(year);
    date.SetMonth(1);
    date.SetDay(1);
}

}  // namespace

Competition::Competition() {
    // During construction this runs the Competition version even for a derived object, whose own
    // members do not exist yet.
    Reset();
}

Competition::~Competition() = default;

void Competition::Reset() {
    CompetitionNode::Reset();
    endCounters_ = {};
    seasonStart_ = PackedDate();
    seasonEnd_ = PackedDate();
    // Set returns the whole word with one field replaced, so the result must be assigned back.
    // Fields not named in this method, such as the round type, team amount and substitute limits,
    // keep their values.
    rules1_ = PointsDrawField::Set(rules1_, 0);
    rules1_ = PointsWinField::Set(rules1_, 0);
    rules1_ = FixturesMadeField::Set(rules1_, 0);
    rules1_ = FinishedField::Set(rules1_, 0);
    rules1_ = HasCalendarField::Set(rules1_, 0);
    rules1_ = OneYearSeasonField::Set(rules1_, 0);
    rules2_ = PlayAmountField::Set(rules2_, 0);
    spareWord_ = 0;
    savedWord_ = 0;
    fileWords_ = {};
    // These two flags reset to one, unlike the others: a fresh competition is closed and allows
    // home matches.
    rules1_ = ClosedField::Set(rules1_, 1);
    rules1_ = CanPlayAtHomeField::Set(rules1_, 1);
    attMod_ = 1.0f;
    definition_ = ObjectRef();
    table_.Clear();
    lastYearTable_.Clear();
    SetDateOnly(firstDay_, kFirstDayResetYear);
    SetDateOnly(lastDay_, kLastDayResetYear);
}

void PoolCompetition::Reset() {
    // The base part is reset first, then the words that only a pool has.
    Competition::Reset();
    words = {};
}

// A pool counts as active without any definition. Other rounds need a reference that resolves to
// an active definition; index 0 means there is none.
bool Competition::IsActive() const {
    if (RoundType() == kRoundPool) return true;
    if (definition_.index == 0) return false;
    const CompetitionDefinition* definition = GetDefinition();
    return definition && definition->IsActive();
}

// Builds the definition reference for an id from the binary file. Round types 1 to 4 and pools
// point to a league definition and the rest to a cup: id 5 gives a league in round type 1 but a
// cup in round type 5. A pool with id 0 has no definition.
ObjectRef Competition::FileDefinitionRef(std::uint32_t accessId, std::uint32_t roundType) {
    if (accessId == kNoDefinitionAccess) return ObjectRef();
    if (roundType == kRoundPool && accessId == 0) return ObjectRef();
    std::uint8_t type = ObjectType::kCupDefinition;
    if (roundType == 1 || roundType == 2 || roundType == 3 || roundType == 4 || roundType == kRoundPool) {
        type = ObjectType::kLeagueDefinition;
    }
    // This comes last because it overrides the round type: ids 31 and 32 are cups even in round
    // type 1.
    if (accessId == 31 || accessId == 32) type = ObjectType::kCupDefinition;
    return ObjectRef(static_cast<std::uint16_t>(accessId), type);
}

// The text form follows narrower rules than the binary one: a pool gets no definition whatever its
// id, and kRoundLeague is the one round type that leads to a league definition.
ObjectRef Competition::TextDefinitionRef(std::uint32_t accessId, std::uint32_t roundType) {
    if (accessId == kNoDefinitionAccess || roundType == kRoundPool) return ObjectRef();
    return ObjectRef(static_cast<std::uint16_t>(accessId),
                     roundType == kRoundLeague ? ObjectType::kLeagueDefinition : ObjectType::kCupDefinition);
}

bool Competition::ReadText(R2Block* block) {
    if (!CompetitionNode::ReadText(block)) return false;
    R2Block object, compRules, matchRules, firstYear;
    block->FindBlock(2, object, "object");
    block->FindBlock(2, compRules, "comp rules");
    block->FindBlock(2, matchRules, "match rules");
    block->FindBlock(2, firstYear, "[FYClubs]");
    // All four blocks are required. The check comes before any rule is stored, so a missing block
    // leaves the rules as they were, although the node part has been read by then.
    if (!R2BlockFound(object) || !R2BlockFound(compRules) || !R2BlockFound(matchRules) ||
        !R2BlockFound(firstYear)) {
        return false;
    }

    char attText[64];
    R2Node attValue;
    compRules.FindValue("att_mod", attValue);
    // The value is text that may end in an f, as the fallback does; strtof stops there, so "1.25f"
    // gives 1.25. A missing value gives zero, whereas ReadBinary sets 1.0.
    attValue.GetString(attText, sizeof(attText), "0.0f");
    attMod_ = std::strtof(attText, nullptr);

    rules1_ = TeamAmountField::Set(rules1_, IntOf(compRules, "team_amount", 0));
    // Held in a local until the round type is stored, because the kind of definition depends on
    // both.
    const std::uint32_t accessId = IntOf(compRules, "access_id", 0);
    rules1_ = RoundTypeField::Set(rules1_, IntOf(compRules, "round_type", 0));
    rules1_ = PointsWinField::Set(rules1_, IntOf(compRules, "points_win", 3));
    rules1_ = PointsDrawField::Set(rules1_, IntOf(compRules, "points_draw", 1));
    rules2_ = PlayAmountField::Set(rules2_, IntOf(compRules, "play_amount", 0));
    rules1_ = CanPlayAtHomeField::Set(rules1_, IntOf(compRules, "can_play_at_home", 1));

    rules1_ = BenchSubsField::Set(rules1_, IntOf(matchRules, "bench_subs", 5));
    rules2_ = MaxSubsField::Set(rules2_, IntOf(matchRules, "max_subs", 3));
    rules2_ = ExtraTimeField::Set(rules2_, IntOf(matchRules, "extra_time", 0));
    rules2_ = PenaltiesField::Set(rules2_, IntOf(matchRules, "penalties", 0));
    rules2_ = AwayGoalsField::Set(rules2_, IntOf(matchRules, "away_goals", 0));
    rules2_ = NumPenTakersField::Set(rules2_, IntOf(matchRules, "num_pen_takers", 5));
    rules2_ = ReplayAllowedField::Set(rules2_, IntOf(matchRules, "replay_allowed", 0));

    definition_ = TextDefinitionRef(accessId, RoundType());
    const std::uint32_t round = RoundType();
    if (round >= 2 && round <= 4) {
        // This changes the definition object itself, not just this competition, so others that
        // refer to the same definition see the mark too.
        if (CompetitionDefinition* definition = GetDefinition()) definition->SetCupStage();
    }

    CompetitionSystem* system = CurrentCompetitionSystem();
    // A bad day is the one calendar result that fails the read. Without a current system the
    // calendar is skipped and reading still succeeds, whereas ReadBinary fails in that case.
    if (system && system->Calendar().ReadText(*this, block, "calendar") == CompetitionCalendar::kTextBadDay) {
        return false;
    }
    table_.SetOwner(this);
    table_.ReadFirstYearClubs(&firstYear, static_cast<std::int32_t>(TeamAmount()));
    lastYearTable_.SetOwner(this);
    // Last year's table starts as a copy, so it has content before a first season has been played.
    lastYearTable_.CopyFrom(table_);
    return true;
}

// Reads a 40-byte header, then the first-year clubs, the outputs and the calendar block. The parts
// follow each other without offsets, so every read and skip must keep its size and place.
bool Competition::ReadBinary(ByteReader& in) {
    const std::uint32_t typedId = in.u32();
    in.skip(4);  // the kind word: the system chose this object's kind by it
    const std::uint32_t a = in.u32();
    const std::uint32_t b = in.u32();
    in.skip(8);
    const std::uint32_t reserved1 = in.u32();
    const std::uint32_t reserved2 = in.u32();
    in.skip(4);
    const std::int32_t outputs = in.i16();
    const std::int32_t firstYear = in.i8();
    in.skip(1);
    // One check covers the whole header. Negative counts must be refused here, since the casts to
    // an unsigned size below would turn them into huge ones.
    if (!in.ok() || outputs < 0 || firstYear < 0) return false;
    SetRef(RefFromTypedId(typedId));

    // Unpacks the two rule words, passing over bits 17, 27 and 30 of the first. For example, 1283
    // in the first word means home matches allowed (bit 0), round type 1 (bits 1 to 5) and 20
    // teams (bits 6 to 13).
    rules1_ = CanPlayAtHomeField::Set(rules1_, a & 0x1u);
    rules1_ = RoundTypeField::Set(rules1_, (a >> 1) & 0x1Fu);
    rules1_ = TeamAmountField::Set(rules1_, (a >> 6) & 0xFFu);
    rules2_ = PlayAmountField::Set(rules2_, (a >> 14) & 0x7u);
    rules1_ = PointsWinField::Set(rules1_, (a >> 18) & 0x7u);
    rules1_ = PointsDrawField::Set(rules1_, (a >> 21) & 0x7u);
    rules1_ = BenchSubsField::Set(rules1_, (a >> 24) & 0x7u);
    rules2_ = MaxSubsField::Set(rules2_, (a >> 28) & 0x3u);
    rules2_ = ExtraTimeField::Set(rules2_, (a >> 31) & 0x1u);
    rules2_ = PenaltiesField::Set(rules2_, b & 0x3u);
    rules2_ = AwayGoalsField::Set(rules2_, (b >> 2) & 0x3u);
    rules2_ = NumPenTakersField::Set(rules2_, (b >> 4) & 0xFu);
    rules2_ = ReplayAllowedField::Set(rules2_, (b >> 8) & 0x1u);
    // RoundType() must already hold the value unpacked above, as it decides between league and
    // cup.
    definition_ = FileDefinitionRef((b >> 9) & 0xFFFFu, RoundType());
    attMod_ = 1.0f;
    fileWords_ = {reserved1, reserved2};

    // Each club takes two bytes; the length is checked before the list is reserved and filled.
    if (!in.has(static_cast<std::size_t>(firstYear) * 2)) return false;
    std::vector<ObjectRef> clubs;
    clubs.reserve(static_cast<std::size_t>(firstYear));
    for (std::int32_t i = 0; i < firstYear; ++i) clubs.emplace_back(in.u16(), ObjectType::kClub);
    // An odd count is followed by two bytes of padding: five clubs take 12 bytes, not 10.
    if (firstYear % 2 != 0) in.skip(2);
    table_.SetOwner(this);
    table_.SetFirstYearClubs(clubs, firstYear);

    if (!ReadOutputs(in, outputs)) return false;
    CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system || !system->Calendar().ReadFileBlock(*this, in)) return false;
    return in.ok();
}

// Adds rules, flags, dates and both tables into an unsigned sum that wraps on overflow. attMod_
// and endCounters_ take no part, so a difference in them does not show here.
std::uint32_t Competition::Checksum() const {
    std::uint32_t sum = (static_cast<std::uint32_t>(definition_.type) << 24) | definition_.index;
    sum += NumPenTakersField::Get(rules2_) + AwayGoalsField::Get(rules2_) + PlayAmountField::Get(rules2_) +
           PenaltiesField::Get(rules2_) + ReplayAllowedField::Get(rules2_) + ExtraTimeField::Get(rules2_) +
           TeamAmountField::Get(rules1_) + RoundTypeField::Get(rules1_) + BenchSubsField::Get(rules1_) +
           CanPlayAtHomeField::Get(rules1_) + PointsWinField::Get(rules1_) + PointsDrawField::Get(rules1_) +
           MaxSubsField::Get(rules2_);
    sum += FinishedField::Get(rules1_) + HasCalendarField::Get(rules1_) + OneYearSeasonField::Get(rules1_) +
           FixturesMadeField::Get(rules1_) + ClosedField::Get(rules1_);
    sum += savedWord_ + spareWord_ + fileWords_[0] + fileWords_[1];
    sum += MinutesOf(firstDay_) + MinutesOf(lastDay_) + MinutesOf(seasonStart_) + MinutesOf(seasonEnd_);
    sum += table_.Checksum() + lastYearTable_.Checksum();
    return sum;
}

// A pool has a fixed name, other competitions take their definition's, and world text 0 is the
// fallback when no definition is found.
const char* Competition::GetName() const {
    if (RoundType() == kRoundPool) return "Pool";
    if (IsCompetition()) {
        if (const CompetitionDefinition* definition = GetDefinition()) return definition->GetName();
    }
    return WorldText(0);
}

// The calendar decides what today's entries mean for this competition; without a current system
// nothing happens and the result is 0.
std::int32_t Competition::DailyTick(PackedDate today) {
    CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system) return 0;
    return system->Calendar().DispatchDay(*this, today);
}

// The base versions of this and the following day handlers do nothing and return 1.
std::int32_t Competition::OnDayExtra(const DayEntry&, Competition&) {
    return 1;
}
std::int32_t Competition::OnNewWeek(const DayEntry&) {
    return 1;
}
std::int32_t Competition::OnNewMonth(const DayEntry&) {
    return 1;
}
std::int32_t Competition::OnNewYear(const DayEntry&) {
    return 1;
}
std::int32_t Competition::OnMatchDayEve(const DayEntry&) {
    return 1;
}

std::int32_t Competition::CountRemainingMatchDays() const {
    const CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system) return 0;
    PackedDate today;
    if (GameWorld* world = CurrentWorld()) world->Clock().GetDate(today);
    // The mask joins both match-day flags. Without a current world the date passed is still unset.
    return system->Calendar().CountDays(*this, &today, DayEntry::kMatch | DayEntry::kMatchSecond, 0);
}

CompetitionDefinition* Competition::GetDefinition() const {
    // An index or type of zero means no definition, so callers must be ready for null.
    if (definition_.index == 0 || definition_.type == 0) return nullptr;
    return FindDefinition(definition_);
}

// Maps a round type to a language text number. Runs of types map to runs of texts, so type 7 gives
// 741 + 2 = 743. Types outside the listed ranges, including 0, give 306.
std::int32_t Competition::RoundTypeNameId(std::uint32_t roundType) {
    if (roundType == 1) return 415;
    if (roundType >= 2 && roundType <= 4) return 820;
    if (roundType >= 5 && roundType <= 13) return 741 + static_cast<std::int32_t>(roundType - 5);
    if (roundType >= 14 && roundType <= 16) return 479 + static_cast<std::int32_t>(roundType - 14);
    if (roundType == 17) return 825;
    return 306;
}

const char* Competition::RoundTypeName(std::uint32_t roundType) {
    return LanguageText(RoundTypeNameId(roundType));
}

CompetitionTable& Competition::GetCurrentTable() {
    // The const overload holds the rule; as_const selects it, and without it this method would
    // call itself forever. Casting const away is valid because this object is not const here.
    return const_cast<CompetitionTable&>(std::as_const(*this).GetCurrentTable());
}

const CompetitionTable& Competition::GetCurrentTable() const {
    const CompetitionDefinition* definition = GetDefinition();
    // Between seasons, once this competition is finished and its definition's season is not
    // running, the table to show is last year's. Without a definition it is this year's.
    if (IsFinished() && definition && !definition->IsSeasonRunning()) return lastYearTable_;
    return table_;
}

std::int32_t Competition::GetDefinitionValue() const {
    const CompetitionDefinition* definition = GetDefinition();
    // The low byte of the priority, 0 to 255, or 50 when there is no definition.
    return definition ? (definition->Priority() & 0xFF) : 50;
}

bool Competition::IsEuropean() const {
    const CompetitionDefinition* definition = GetDefinition();
    return definition && definition->IsEuropean();
}

bool Competition::IsLeagueStage() const {
    const CompetitionDefinition* definition = GetDefinition();
    // Both tests are needed, because a league definition can also own rounds of other types.
    return definition && definition->IsLeague() && RoundType() == kRoundLeague;
}

std::int32_t Competition::RemoveFixtures() {
    if (FixtureSystem* fixtures = CurrentFixtureSystem()) fixtures->RemoveCompetitionFixtures(*this);
    // The flag is cleared even when no fixture system exists.
    rules1_ = FixturesMadeField::Set(rules1_, 0);
    return 1;
}

// Finds another day for a match and returns it without moving anything. Later days are tried
// first, then earlier ones; null means that no day suits or that a system is absent.
const DayEntry* Competition::Reschedule(const DayEntry& entry, ObjectRef home, ObjectRef away) const {
    const CompetitionSystem* system = CurrentCompetitionSystem();
    const FixtureSystem* fixtures = system ? system->GetFixtureSystem() : nullptr;
    if (!fixtures) return nullptr;
    const CompetitionCalendar& calendar = system->Calendar();
    // A day suits when the fixture search for the two clubs finds nothing on its date.
    const auto isFree = [&](const DayEntry& day) {
        return !fixtures->FindClubFixtureOnDay(FixtureSystem::EntryDate(*this, day, false), home, away);
    };
    // An entry already on a free day looks ahead among free days, others among reschedule days.
    // The backward search uses reschedule days in both cases.
    const std::uint32_t forwardMask =
        (entry.dayType & DayEntry::kFree) != 0 ? DayEntry::kFree : DayEntry::kReschedule;
    for (const DayEntry* day = calendar.NextDay(*this, &entry, forwardMask); day;
         day = calendar.NextDay(*this, day, forwardMask)) {
        if (isFree(*day)) return day;
    }
    for (const DayEntry* day = calendar.PrevDay(*this, &entry, DayEntry::kReschedule); day;
         day = calendar.PrevDay(*this, day, DayEntry::kReschedule)) {
        if (isFree(*day)) return day;
    }
    return nullptr;
}

std::int32_t Competition::CountTotalMatches() const {
    const std::int32_t teams = static_cast<std::int32_t>(TeamAmount());
    const std::int32_t plays = static_cast<std::int32_t>(PlayAmount());
    // In a league each round has teams / 2 matches: 20 teams playing twice give 2 * 19 * 10 = 380.
    // Otherwise a single round is counted, so 16 teams playing once give 8.
    std::int32_t n = RoundType() == kRoundLeague ? plays * (teams - 1) * (teams / 2) : plays * (teams / 2);
    // Leaves room for replays, a quarter more plus one: 8 matches become 8 + 2 + 1 = 11.
    if (ReplayAllowed()) n = n + n / 4 + 1;
    return n;
}

void Competition::SaveRecord(std::span<std::uint8_t> record) const {
    // A span that is too short is left untouched, and the caller gets no sign of it.
    if (record.size() < kRecordSize) return;
    // Zeroing first gives the gaps between the parts a fixed content.
    std::fill(record.begin(), record.begin() + kRecordSize, 0);
    std::uint32_t flags = 0;
    // LoadRecord unpacks the same bit positions, so both must change together. A closed
    // competition with a calendar and no other flag gives 1 + 8 = 9.
    flags |= ClosedField::Get(rules1_);
    flags |= FixturesMadeField::Get(rules1_) << 1;
    flags |= FinishedField::Get(rules1_) << 2;
    flags |= HasCalendarField::Get(rules1_) << 3;
    flags |= OneYearSeasonField::Get(rules1_) << 4;
    ByteWriter out;
    out.u32(flags);
    out.u32(savedWord_);
    // LoadRecord reads the four dates back in this order.
    out.u32(MinutesOf(firstDay_));
    out.u32(MinutesOf(lastDay_));
    out.u32(MinutesOf(seasonStart_));
    out.u32(MinutesOf(seasonEnd_));
    std::copy(out.data().begin(), out.data().end(), record.begin());
    table_.SaveRecord(record.subspan(kThisYearTableOffset, CompetitionTable::kRecordSize));
    lastYearTable_.SaveRecord(record.subspan(kLastYearTableOffset, CompetitionTable::kRecordSize));
    ByteWriter marker;
    marker.u32(kRecordMarker);
    std::copy(marker.data().begin(), marker.data().end(), record.begin() + kMarkerOffset);
}

// Restores what SaveRecord wrote into a competition whose rules are already read. A short record
// changes nothing.
void Competition::LoadRecord(std::span<const std::uint8_t> record) {
    if (record.size() < kRecordSize) return;
    ByteReader in(record.data(), kRecordSize);
    const std::uint32_t flags = in.u32();
    rules1_ = ClosedField::Set(rules1_, flags & 0x1u);
    rules1_ = FixturesMadeField::Set(rules1_, (flags >> 1) & 0x1u);
    rules1_ = FinishedField::Set(rules1_, (flags >> 2) & 0x1u);
    rules1_ = HasCalendarField::Set(rules1_, (flags >> 3) & 0x1u);
    rules1_ = OneYearSeasonField::Set(rules1_, (flags >> 4) & 0x1u);
    savedWord_ = in.u32();
    firstDay_ = DateFromMinutes(in.u32());
    lastDay_ = DateFromMinutes(in.u32());
    seasonStart_ = DateFromMinutes(in.u32());
    seasonEnd_ = DateFromMinutes(in.u32());

    table_.Clear();
    // The record does not hold the team amount, so the table is made from the rule read earlier.
    // It has to be cleared, created and given its owner before its own record is loaded.
    table_.Create(kThisYearName, static_cast<std::int32_t>(TeamAmount()));
    table_.SetOwner(this);
    table_.LoadRecord(record.subspan(kThisYearTableOffset, CompetitionTable::kRecordSize));
    lastYearTable_.Clear();
    lastYearTable_.Create(kLastYearName, static_cast<std::int32_t>(TeamAmount()));
    lastYearTable_.SetOwner(this);
    lastYearTable_.LoadRecord(record.subspan(kLastYearTableOffset, CompetitionTable::kRecordSize));
}

}  // namespace varnok
