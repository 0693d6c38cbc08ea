/*
 * Keeps the state of one league or cup: its fixed data, its stage in the season, its award lists
 * and its save record. LoadFromRecord fills in identity, names, links and rules, and LoadRecord
 * then lays the saved progress over them; that order matters because the save record holds no
 * country, yet loading needs it. Events such as SetStage, OnStart and OnUserClubEntered change the
 * flags and the stage, while DailyTick hands out monthly awards and clears the one-day flags.
 * Questions about clubs and rounds are not answered from stored lists but by walking the current
 * system's competition slots from 1 and matching the definition index.
 */
#include "competitions/competition_definition.h"

#include <algorithm>
#include <cstring>

#include "base/news_feed.h"
#include "base/string_table.h"
#include "competitions/competition.h"
#include "competitions/competition_services.h"
#include "competitions/competition_system.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "people/person.h"
#include "people/player.h"
#include "people/user_manager.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// Language strings of the round names the definition itself chooses.
constexpr std::int32_t kCupLeagueStageName = 478;
constexpr std::int32_t kPlayOffName = 820;
constexpr std::int32_t kLeagueName = 415;

// The list index of each award kind and period, -1 for none.
std::int32_t AwardListIndex(std::int32_t kind, std::int32_t period) {
    // History lists get even indices and monthly lists odd ones. AwardListSize derives a list's
    // length from that parity, so a new kind must keep the pairing.
    if (period != CompetitionDefinition::kPeriodMonthly && period != CompetitionDefinition::kPeriodHistory)
        return -1;
    const bool monthly = period == CompetitionDefinition::kPeriodMonthly;
    switch (kind) {
        case CompetitionDefinition::kAwardPlayer:
            return monthly ? 1 : 0;
        case CompetitionDefinition::kAwardYoungPlayer:
            return monthly ? 3 : 2;
        case CompetitionDefinition::kAwardManager:
            return monthly ? 5 : 4;
        case CompetitionDefinition::kAwardTopScorer:
            // The top scorer has a history list but no monthly one, so callers have to cope with
            // -1 here.
            return monthly ? -1 : 6;
        default:
            return -1;
    }
}

bool IsTrophyId(std::int32_t id) {
    return id == 30 || id == 64 || id == 66;
}

// The type goes into the top byte and the index into the low 16 bits, with bits 16 to 23 left 0:
// type 3 with index 5 becomes 0x03000005. The save record and the checksum both use this form, and
// UnpackRef reverses it.
std::uint32_t PackRef(ObjectRef ref) {
    return (static_cast<std::uint32_t>(ref.type) << 24) | ref.index;
}

ObjectRef UnpackRef(std::uint32_t word) {
    return ObjectRef(static_cast<std::uint16_t>(word & 0xFFFFu), static_cast<std::uint8_t>(word >> 24));
}

// The save record's flags word.
constexpr std::uint32_t kSaveActive = 1u << 0;
constexpr std::uint32_t kSaveSeasonEnded = 1u << 1;
constexpr std::uint32_t kSaveSpareDaily = 1u << 2;
constexpr std::uint32_t kSaveSeasonRunning = 1u << 3;
constexpr std::uint32_t kSaveCupStage = 1u << 4;
// The spare flags take three bits, 5 to 7, so the next free single flag is bit 8. LoadRecord masks
// them with 0x7 to match.
constexpr std::uint32_t kSaveSpareShift = 5;
constexpr std::uint32_t kSaveTitleDecided = 1u << 8;
constexpr std::uint32_t kSaveUserEntry = 1u << 9;
constexpr std::uint32_t kSaveLeague = 1u << 10;
// The stage fields sit at a fixed byte offset behind the padding, so they can be read without
// walking the award entries.
constexpr std::size_t kSaveStageOffset = 2600;

std::uint32_t Bit(bool on, std::uint32_t bit) {
    return on ? bit : 0;
}

}  // namespace

// The length is checked before the first read, so a short record fails the reader and leaves the
// fields as they were. The layout is 44 bytes: three words, 2 skipped bytes, the directory id, 16
// bytes of name ids, 4 skipped bytes and two words.
bool CompetitionDefinitionRecord::Read(ByteReader& in) {
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    displayedStart = in.u32();
    kindWord = in.u32();
    displayedEnd = in.u32();
    in.skip(2);
    dataDirectoryId = in.i16();
    for (std::size_t i = 0; i < 4; ++i) {
        // The short name comes before the full name in each of the four language pairs; Write uses
        // the same order.
        shortNameIds[i] = in.i16();
        nameIds[i] = in.i16();
    }
    in.skip(4);
    idWord = in.u32();
    rulesWord = in.u32();
    return in.ok();
}

// Mirrors Read field by field and writes zeros where Read skips, so both must change together.
void CompetitionDefinitionRecord::Write(ByteWriter& out) const {
    out.u32(displayedStart);
    out.u32(kindWord);
    out.u32(displayedEnd);
    out.u16(0);
    out.i16(dataDirectoryId);
    for (std::size_t i = 0; i < 4; ++i) {
        out.i16(shortNameIds[i]);
        out.i16(nameIds[i]);
    }
    out.u32(0);
    out.u32(idWord);
    out.u32(rulesWord);
}

CompetitionDefinition::CompetitionDefinition() {
    Reset();
}

CompetitionDefinition::~CompetitionDefinition() {
    FreeAwardLists();
}

// Also serves the constructor. The award lists are released here and not made again, so award
// lookups give null until CreateAwardLists runs.
void CompetitionDefinition::Reset() {
    flags1_ = 0;
    flags2_ = 0;
    seasonStart_ = 0;
    seasonEnd_ = 0;
    dataDirectoryId_ = 0;
    nameIds_.fill(0);
    shortNameIds_.fill(0);
    ref_ = ObjectRef();
    country_ = ObjectRef();
    competitionCount_ = 0;
    endedCount_ = 0;
    links_.fill(ObjectRef());
    stage_ = 0;
    mainCompetition_ = ObjectRef();
    lastStage_ = 0;
    FreeAwardLists();
    displayedStart_ = 0;
    displayedEnd_ = 0;
}

// Returns 4 for a null record, leaving the definition unchanged, and 0 otherwise. Just the fields
// taken from the record are replaced: stage, season dates, counters and awards keep their values,
// so call Reset first when reusing an object.
std::int32_t CompetitionDefinition::LoadFromRecord(const CompetitionDefinitionRecord* record) {
    if (!record) return 4;
    const CompetitionDefinitionRecord& r = *record;
    // The object type comes from the low two bits of the kind word, whereas the European and
    // league flags further down are decided by the id.
    const std::uint8_t type = (r.kindWord & 0x3u) == CompetitionDefinitionRecord::kCupKind
                                  ? ObjectType::kCupDefinition
                                  : ObjectType::kLeagueDefinition;
    const auto id = static_cast<std::uint16_t>(CompetitionDefinitionRecord::IdField::Get(r.idWord));
    ref_ = ObjectRef(id, type);
    const auto first = static_cast<std::uint16_t>(CompetitionDefinitionRecord::FirstLinkField::Get(r.idWord));
    const auto second =
        static_cast<std::uint16_t>(CompetitionDefinitionRecord::SecondLinkField::Get(r.idWord));
    // The two European ids have no country, and their links point to cup definitions. For other
    // ids the same two link numbers mean league definitions.
    if (id == kEuropeanFirst || id == kEuropeanSecond) {
        flags1_ = EuropeanField::Set(flags1_, 1);
        country_ = ObjectRef();
        links_ = {ObjectRef(first, ObjectType::kCupDefinition),
                  ObjectRef(second, ObjectType::kCupDefinition)};
    } else {
        flags1_ = EuropeanField::Set(flags1_, 0);
        country_ =
            ObjectRef(static_cast<std::uint16_t>(CompetitionDefinitionRecord::CountryField::Get(r.idWord)),
                      ObjectType::kCountry);
        links_ = {ObjectRef(first, ObjectType::kLeagueDefinition),
                  ObjectRef(second, ObjectType::kLeagueDefinition)};
    }
    nameIds_ = r.nameIds;
    shortNameIds_ = r.shortNameIds;
    dataDirectoryId_ = r.dataDirectoryId;
    flags1_ = LevelField::Set(flags1_, CompetitionDefinitionRecord::LevelField::Get(r.rulesWord));
    flags1_ = PriorityField::Set(flags1_, CompetitionDefinitionRecord::PriorityField::Get(r.rulesWord));
    flags1_ = RoundCountField::Set(flags1_, CompetitionDefinitionRecord::RoundCountField::Get(r.idWord));
    flags1_ = PromotionField::Set(flags1_, CompetitionDefinitionRecord::PromotionField::Get(r.rulesWord));
    flags1_ = RelegationField::Set(flags1_, CompetitionDefinitionRecord::RelegationField::Get(r.rulesWord));
    flags2_ = FileField::Set(flags2_, CompetitionDefinitionRecord::FileField::Get(r.rulesWord));
    // Dropping the top bit keeps the value from turning negative in the signed field.
    displayedStart_ = static_cast<std::int32_t>(r.displayedStart & 0x7FFFFFFFu);
    displayedEnd_ = static_cast<std::int32_t>(r.displayedEnd & 0x7FFFFFFFu);
    // Ids 1 to 21 count as leagues. IsMainLeague uses the same range but leaves out five of them.
    flags2_ = LeagueField::Set(flags2_, id >= 1 && id <= 21 ? 1 : 0);
    return 0;
}

// Languages 4, 6 and 7 share the fourth name, and a language without a case of its own, such as 1
// or 5, gets the first. ShortNameIdForLanguage must keep the same mapping so that both names
// appear in one language.
std::int16_t CompetitionDefinition::NameIdForLanguage(std::int32_t language) const {
    switch (language) {
        case 2:
            return nameIds_[1];
        case 3:
            return nameIds_[2];
        case 4:
        case 6:
        case 7:
            return nameIds_[3];
        default:
            return nameIds_[0];
    }
}

std::int16_t CompetitionDefinition::ShortNameIdForLanguage(std::int32_t language) const {
    switch (language) {
        case 2:
            return shortNameIds_[1];
        case 3:
            return shortNameIds_[2];
        case 4:
        case 6:
        case 7:
            return shortNameIds_[3];
        default:
            return shortNameIds_[0];
    }
}

namespace {
std::int32_t GameLanguage() {
    GameWorld* world = CurrentWorld();
    // Without a world the language is 1, which selects the first name column.
    return world ? world->Language() : 1;
}
}  // namespace

const char* CompetitionDefinition::GetName() const {
    return WorldText(NameIdForLanguage(GameLanguage()));
}

const char* CompetitionDefinition::GetShortName() const {
    return WorldText(ShortNameIdForLanguage(GameLanguage()));
}

bool CompetitionDefinition::IsMainLeague() const {
    const std::int32_t id = Id();
    return id >= 1 && id <= 21 && id != 5 && id != 12 && id != 15 && id != 18 && id != 21;
}

// The league test comes first, then domestic cups are split by trophy id: league 1, domestic cup
// 2, domestic trophy 3, and 4 or 5 for the two European cups.
std::int32_t CompetitionDefinition::GetStatsKind() const {
    if (IsLeague()) return 1;
    const std::int32_t id = Id();
    if (!IsEuropean()) return IsTrophyId(id) ? 3 : 2;
    if (id == kEuropeanFirst) return 4;
    if (id == kEuropeanSecond) return 5;
    return 0;
}

bool CompetitionDefinition::IsDomesticCup() const {
    return ref_.type == ObjectType::kCupDefinition && !IsEuropean() && !IsTrophyId(Id());
}

bool CompetitionDefinition::IsDomesticTrophy() const {
    return ref_.type == ObjectType::kCupDefinition && !IsEuropean() && IsTrophyId(Id());
}

const char* CompetitionDefinition::GetTrophyModelName() const {
    if (Id() == kEuropeanFirst) return "tr_eurol";
    if (Id() == kEuropeanSecond) return "tr_euroc";
    if (IsDomesticCup()) return "tr_domc";
    if (IsDomesticTrophy()) return "tr_domt";
    // A reference that is neither a cup nor a league definition falls back to the first division
    // model, and league levels outside 1 to 3 share the fourth.
    if (ref_.type != ObjectType::kLeagueDefinition) return "tr_div1";
    switch (LeagueLevel()) {
        case 1:
            return "tr_div1";
        case 2:
            return "tr_div2";
        case 3:
            return "tr_div3";
        default:
            return "tr_div4";
    }
}

// Counts the last three rounds back from the final, so they get types 14, 15 and 16 however long
// the cup is; earlier rounds count up from 5. With 6 rounds, rounds 1 to 3 give 5, 6 and 7, and
// rounds 4 to 6 give 14, 15 and 16. With 2 rounds, round 1 is already 15. A round count of 0 gives
// 0.
std::int32_t CompetitionDefinition::RoundTypeForRound(std::int32_t round) const {
    const std::int32_t n = RoundCount();
    if (n == 0) return 0;
    if (round <= n - 3) return round + 4;
    return round - n + 16;
}

const char* CompetitionDefinition::GetRoundName(std::int32_t roundType) const {
    // Type 0 asks for the latest stage reached, which lastStage_ still holds after the stage
    // itself has gone back to 0. The dash appears when no stage has been recorded.
    std::int32_t t = roundType == 0 ? lastStage_ : roundType;
    if (t == 0) return "-";
    std::int32_t id = -1;
    // Types 1 to 4 depend on the kind of definition: type 1 is the league stage of a cup but the
    // league itself for a league, and types 2 to 4 are play-offs in leagues alone. The remaining
    // combinations use the general round names.
    if (ref_.type == ObjectType::kCupDefinition && t == 1) {
        id = kCupLeagueStageName;
    } else if (ref_.type == ObjectType::kLeagueDefinition && t >= 2 && t <= 4) {
        id = kPlayOffName;
    } else if (ref_.type == ObjectType::kLeagueDefinition && t == 1) {
        id = kLeagueName;
    } else {
        id = Competition::RoundTypeNameId(static_cast<std::uint32_t>(t));
    }
    return LanguageText(id);
}

float CompetitionDefinition::SeasonProgressAt(std::uint32_t now) const {
    // Both differences are unsigned: a start later than now gives a huge
    // numerator and so no progress.
    const std::uint32_t done = now - static_cast<std::uint32_t>(seasonStart_);
    const std::uint32_t length =
        static_cast<std::uint32_t>(seasonEnd_) - static_cast<std::uint32_t>(seasonStart_);
    // With start 1000, end 5000 and now 2000 this is 1000 / 4000 = 0.25. At 6000 it is 1.25, which
    // the next check turns into 0, so a season that is over reports no progress rather than full
    // progress.
    const float p = static_cast<float>(done) / static_cast<float>(length);
    // The negated comparison also catches the NaN of 0 / 0, when start, end and now are equal. A
    // plain p < 0 would let it through.
    if (!(p >= 0.0f) || p > 1.0f) return 0.0f;
    return p;
}

float CompetitionDefinition::GetSeasonProgress() const {
    GameWorld* world = CurrentWorld();
    return SeasonProgressAt(world ? world->Clock().GetMinutes() : 0);
}

// Null until a main competition has been set. Slot 0 is refused because competitions are numbered
// from 1.
Competition* CompetitionDefinition::GetCompetition() const {
    CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system || mainCompetition_.type == 0) return nullptr;
    const std::int32_t index = mainCompetition_.index;
    if (index < 1 || index >= system->SlotCount()) return nullptr;
    return system->GetCompetition(index);
}

std::int32_t CompetitionDefinition::SetStage(std::int32_t roundType) {
    // Setting the same stage again does nothing, so the semi-final message and the pre-season step
    // happen on a change of stage and not on repeated calls.
    if (roundType == stage_) return 1;
    stage_ = roundType;
    // Stage 0 and types from 17 up are not remembered. After SetStage(16) and then SetStage(0),
    // stage_ is 0 while lastStage_ stays 16, and GetRoundName(0) still names round type 16.
    if (roundType != 0 && roundType < 17) lastStage_ = roundType;
    if (roundType == 15) {
        if (GameWorld* world = CurrentWorld()) {
            world->Informer().PostMessage(GeneralNews(), kSemiFinalMessage, {MessageArg(ref_)});
        }
    }
    if (roundType == 1) UserPreSeason();
    return 1;
}

void CompetitionDefinition::UserPreSeason() const {
    // The user's pre-season: his league begins and his club is in its table.
    const Competition* competition = GetCompetition();
    UserManager* user = CurrentUserManager();
    const ObjectRef clubRef = CurrentUserClub();
    const Club* club = clubRef.IsNull() ? nullptr : refs::ToClub(clubRef);
    // The club must already be in the main competition's table, so that table has to be filled
    // before the stage is set to 1.
    if (!competition || !user || !club || competition->Table().GetClubRow(clubRef) == nullptr) return;
    // Stage 1 is also reached by cups with a league stage. Comparing with the club's own league
    // keeps those from arranging friendlies as well.
    if (club->m_league.index != ref_.index || club->m_league.type != ref_.type) return;
    user->ArrangeFriendlies();
}

std::int32_t CompetitionDefinition::OnStart(Competition* /*competition*/) {
    SetSeasonRunning(true);
    flags2_ = SpareFlagsField::Set(flags2_, 0);
    flags2_ = TitleDecidedField::Set(flags2_, 0);
    return 1;
}

std::int32_t CompetitionDefinition::OnLinkedEntry(Competition*, Competition*, CompetitionTableRow*,
                                                  ObjectRef) {
    return 1;
}

// Returns 1 when the entry was already handled or has been fully handled now, and 0 when there is
// no finished competition or no user club.
std::int32_t CompetitionDefinition::OnUserClubEntered(Competition* competition) {
    if (UserEntryField::Get(flags2_) != 0) return 1;
    // The flag is set before the checks below, so a call that ends with 0 uses up the entry too,
    // and later calls return at once until the flag is cleared.
    flags2_ = UserEntryField::Set(flags2_, 1);
    const ObjectRef user = CurrentUserClub();
    GameWorld* world = CurrentWorld();
    const auto post = [&](std::int32_t id) {
        // The message comes from the chairman reference that carries the same index as the user's
        // club.
        if (world && !user.IsNull())
            world->Informer().PostMessage(ObjectRef(user.index, ObjectType::kChairman), id, {});
    };
    // This message depends on the round type alone and goes out even if the competition is not
    // finished; the ones below need a finished one.
    if (competition && competition->RoundType() == 4) post(718);
    if (!competition || !competition->IsFinished()) return 0;
    Club* club = refs::ToClub(user);
    if (!club) return 0;
    if (IsLeague()) club->SeasonExpectation(true);
    if (Id() == kEuropeanSecond) {
        post(665);
        post(890);
    } else if (Id() == kEuropeanFirst) {
        post(659);
        post(887);
    }
    return 1;
}

bool CompetitionDefinition::HasClub(ObjectRef club, bool lastYear) const {
    CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system) return false;
    for (std::int32_t i = 1; i < system->SlotCount(); ++i) {
        Competition* competition = system->GetCompetition(i);
        // Only the index is compared, not the type, so league and cup definitions must not share
        // an id. The other slot walks here rely on the same rule.
        if (!competition || competition->Definition().index != ref_.index) continue;
        const CompetitionTable& table = lastYear ? competition->LastYearTable() : competition->Table();
        if (table.ContainsClub(club)) return true;
    }
    return false;
}

namespace {
// The competitions of a definition id that play and have a round type.
template <typename Fn>
void ForEachPlayingOfRound(std::int32_t id, std::int32_t roundType, Fn&& fn) {
    CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system) return;
    for (std::int32_t i = 1; i < system->SlotCount(); ++i) {
        Competition* competition = system->GetCompetition(i);
        if (!competition || competition->Definition().index != id || competition->PlayAmount() == 0 ||
            competition->RoundType() != static_cast<std::uint32_t>(roundType)) {
            continue;
        }
        fn(*competition);
    }
}
}  // namespace

// Walks the competitions twice, first to count the table rows and then to fill, because the list
// is allocated at its full size up front. Clubs are not checked for duplicates, unlike in
// ListClubs. When nothing matches, the list is left untouched.
std::int32_t CompetitionDefinition::ListClubsInRound(std::int32_t roundType, RefList& out) const {
    if (roundType <= 0) return 0;
    std::int32_t total = 0;
    ForEachPlayingOfRound(Id(), roundType, [&](Competition& c) { total += c.Table().RowCount(); });
    if (total == 0) return 0;
    out.Allocate(total);
    ForEachPlayingOfRound(Id(), roundType, [&](Competition& c) {
        // Table rows are numbered from 1, so the loop includes RowCount itself.
        for (std::int32_t r = 1; r <= c.Table().RowCount(); ++r) out.Add(c.Table().GetClubAt(r));
    });
    return out.Count();
}

std::int32_t CompetitionDefinition::ListCompetitionsOfRoundType(std::int32_t roundType, RefList& out) const {
    if (roundType <= 0) return 0;
    std::int32_t total = 0;
    ForEachPlayingOfRound(Id(), roundType, [&](Competition&) { ++total; });
    out.Allocate(total);
    ForEachPlayingOfRound(Id(), roundType, [&](Competition& c) { out.Add(c.GetRef()); });
    return out.Count();
}

std::int32_t CompetitionDefinition::ListClubs(RefList& out) const {
    CompetitionSystem* system = CurrentCompetitionSystem();
    GameWorld* world = CurrentWorld();
    if (!system || !world || competitionCount_ < 1) return 0;
    // The number of club slots is enough room because a club is added once at most, however many
    // tables it appears in.
    out.Allocate(std::max(world->Clubs().SlotCount(), 1));
    for (std::int32_t i = 1; i < system->SlotCount(); ++i) {
        Competition* competition = system->GetCompetition(i);
        if (!competition || competition->Definition().index != ref_.index) continue;
        CompetitionTable& table = competition->GetCurrentTable();
        for (std::int32_t r = 1; r <= table.RowCount(); ++r) {
            const ObjectRef club = table.GetClubAt(r);
            if (!out.ContainsRef(club)) out.Add(club);
        }
    }
    return out.Count();
}

// Gives at most one competition per round type, in round order rather than slot order. If slots 4
// and 9 both have round type 5, slot 9 overwrites slot 4 and is the one listed.
std::int32_t CompetitionDefinition::ListStageCompetitions(RefList& out) const {
    std::array<ObjectRef, 18> byRound{};
    if (CompetitionSystem* system = CurrentCompetitionSystem()) {
        for (std::int32_t i = 1; i < system->SlotCount(); ++i) {
            Competition* competition = system->GetCompetition(i);
            if (!competition || competition->Definition().index != ref_.index) continue;
            const std::uint32_t round = competition->RoundType();
            if (round < byRound.size()) byRound[round] = competition->GetRef();
        }
    }
    out.Allocate(static_cast<std::int32_t>(byRound.size()));
    // Round types 0 and 17 fit into the array but are left out of the result.
    for (std::size_t t = 1; t <= 16; ++t) {
        if (byRound[t].type != 0) out.Add(byRound[t]);
    }
    return out.Count();
}

// Running means that the competition has a non-zero play amount and that its fixtures have been
// made.
bool CompetitionDefinition::HasRunningCompetition() const {
    CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system) return false;
    for (std::int32_t i = 1; i < system->SlotCount(); ++i) {
        Competition* competition = system->GetCompetition(i);
        if (competition && competition->Definition().index == ref_.index && competition->PlayAmount() != 0 &&
            Competition::FixturesMadeField::Get(competition->Rules1()) != 0) {
            return true;
        }
    }
    return false;
}

std::int32_t CompetitionDefinition::AwardListSize(std::size_t list) {
    // Depends on the even and odd numbering in AwardListIndex. The save record is laid out with
    // these sizes too, so changing them moves the saved entries.
    return list % 2 == 0 ? kHistoryEntries : kMonthlyEntries;
}

// Replaces lists that already exist with empty ones, so awards recorded before are lost.
void CompetitionDefinition::CreateAwardLists() {
    for (std::size_t i = 0; i < kAwardLists; ++i) {
        awards_[i] = std::make_unique<AwardEntry[]>(static_cast<std::size_t>(AwardListSize(i)));
    }
}

void CompetitionDefinition::FreeAwardLists() {
    for (auto& list : awards_) list.reset();
}

// Sets size only when the kind and period have a list, and may still return null if the lists were
// not created. Callers must test the pointer before using size.
AwardEntry* CompetitionDefinition::AwardList(std::int32_t kind, std::int32_t period,
                                             std::int32_t& size) const {
    const std::int32_t index = AwardListIndex(kind, period);
    if (index < 0) return nullptr;
    size = AwardListSize(static_cast<std::size_t>(index));
    return awards_[static_cast<std::size_t>(index)].get();
}

AwardEntry* CompetitionDefinition::GetAwardEntry(std::int32_t kind, std::int32_t period,
                                                 std::int32_t index) const {
    std::int32_t size = 0;
    AwardEntry* list = AwardList(kind, period, size);
    if (!list || index < 0 || index >= size) return nullptr;
    return &list[index];
}

// The 0 is for an unknown kind. A known kind without such a list, like the monthly top scorer,
// clears nothing and still returns 1.
std::int32_t CompetitionDefinition::ClearAwards(std::int32_t kind, std::int32_t period) {
    if (kind != kAwardPlayer && kind != kAwardYoungPlayer && kind != kAwardManager && kind != kAwardTopScorer)
        return 0;
    std::int32_t size = 0;
    if (AwardEntry* list = AwardList(kind, period, size)) std::fill_n(list, size, AwardEntry{});
    return 1;
}

// Appends to the list by taking the first entry whose person index is 0. The result is 1 in every
// case, so it does not tell whether the award was stored.
std::int32_t CompetitionDefinition::RecordAward(std::int32_t kind, std::int32_t period, ObjectRef person,
                                                std::int32_t value) {
    std::int32_t size = 0;
    AwardEntry* list = AwardList(kind, period, size);
    if (!list) return 1;
    std::int32_t free = 0;
    while (free < size && list[free].person.index != 0) ++free;
    // A full list keeps its old entries and the new award is dropped.
    if (free >= size) return 1;
    GameWorld* world = CurrentWorld();
    // The July rule applies to an empty list alone; one that already has an entry still accepts
    // awards in that month.
    if (free == 0 && world) {
        PackedDate today;
        world->Clock().GetDate(today);
        // A new season's lists start filling only once July is over.
        if (today.Month() == 7) return 1;
    }
    // An entry with person index 0 counts as free, so storing one would leave a value in a place
    // that the next award takes.
    if (person.index == 0) return 1;
    AwardEntry& entry = list[free];
    entry.person = person;
    entry.value = value;
    if (Person* p = refs::ResolvePerson(person)) {
        entry.club = p->GetClubRef();
        if (person.type == ObjectType::kPlayer) {
            // A known-as name fills firstNameId alone and makes the next step skip the first name
            // and surname. For user managers neither name is stored.
            if (Player* player = refs::ToPlayer(person)) entry.firstNameId = player->GetKnownAsNameId();
        }
        if (entry.firstNameId == 0 && person.type != ObjectType::kUserManager) {
            entry.firstNameId = p->GetFirstNameId();
            entry.surnameId = p->GetSurnameId();
        }
    }
    return 1;
}

std::int32_t CompetitionDefinition::DailyTick() {
    GameWorld* world = CurrentWorld();
    // Monthly awards run before the flags are cleared, so they still see a season that ended the
    // day before.
    if (world && world->Clock().IsNewMonth()) MonthlyAwards();
    // The season-ended flag is seen for the rest of the day it was set.
    flags1_ = SeasonEndedField::Set(flags1_, 0);
    flags1_ = SpareDailyField::Set(flags1_, 0);
    CheckTitleDecided();
    return 0;
}

// A plain sum that wraps at 32 bits, so swapping two whole award entries does not change it. Lists
// that were not created add nothing.
std::uint32_t CompetitionDefinition::Checksum() const {
    std::uint32_t sum = PackRef(ref_);
    sum += SeasonRunningField::Get(flags1_) + SpareDailyField::Get(flags1_) + SeasonEndedField::Get(flags1_) +
           ActiveField::Get(flags1_);
    sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(endedCount_));
    sum += static_cast<std::uint32_t>(seasonEnd_);
    sum += static_cast<std::uint32_t>(seasonStart_);
    for (std::size_t l = 0; l < kAwardLists; ++l) {
        if (!awards_[l]) continue;
        for (std::int32_t i = 0; i < AwardListSize(l); ++i) {
            const AwardEntry& e = awards_[l][static_cast<std::size_t>(i)];
            sum += PackRef(e.club) + PackRef(e.person);
            // The 16-bit name ids are sign-extended before adding: 0xFFFF adds 0xFFFFFFFF, which
            // is minus 1, and not 65535. Dropping the casts would change the sum for ids from
            // 0x8000 up.
            sum +=
                static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(e.surnameId)));
            sum += static_cast<std::uint32_t>(
                static_cast<std::int32_t>(static_cast<std::int16_t>(e.firstNameId)));
            sum += static_cast<std::uint32_t>(e.value);
        }
    }
    return sum;
}

// Writes a 20-byte head, 16 bytes per award entry, padding up to byte 2600 and then 12 bytes of
// stage data and marker. A span shorter than the record size is left unwritten.
void CompetitionDefinition::SaveRecord(std::span<std::uint8_t> record) const {
    if (record.size() < kSaveRecordSize) return;
    ByteWriter out;
    const std::uint32_t flags =
        Bit(IsActive(), kSaveActive) | Bit(IsSeasonEnded(), kSaveSeasonEnded) |
        Bit(SpareDailyField::Get(flags1_) != 0, kSaveSpareDaily) |
        Bit(IsSeasonRunning(), kSaveSeasonRunning) | Bit(IsCupStage(), kSaveCupStage) |
        (SpareFlagsField::Get(flags2_) << kSaveSpareShift) | Bit(IsTitleDecided(), kSaveTitleDecided) |
        Bit(HasUserEntry(), kSaveUserEntry) | Bit(IsLeague(), kSaveLeague);
    out.u32(flags);
    out.i32(seasonStart_);
    out.i32(seasonEnd_);
    out.u32(PackRef(ref_));
    out.u16(static_cast<std::uint16_t>(endedCount_));
    out.u16(0);
    for (std::size_t l = 0; l < kAwardLists; ++l) {
        for (std::int32_t i = 0; i < AwardListSize(l); ++i) {
            // Lists that do not exist are written as empty entries, so the position of the later
            // lists does not depend on which ones were created.
            const AwardEntry e = awards_[l] ? awards_[l][static_cast<std::size_t>(i)] : AwardEntry{};
            out.u32(PackRef(e.person));
            out.u16(e.firstNameId);
            out.u16(e.surnameId);
            out.u32(PackRef(e.club));
            out.i32(e.value);
        }
    }
    // The awards must end by byte 2600, or this unsigned subtraction wraps round. After the
    // 20-byte head that leaves room for 161 entries over all the lists together.
    out.zeros(kSaveStageOffset - out.size());
    out.i32(stage_);
    out.i32(lastStage_);
    out.u32(kSaveMarker);
    std::copy(out.data().begin(), out.data().end(), record.begin());
}

void CompetitionDefinition::LoadRecord(std::span<const std::uint8_t> record) {
    if (record.size() < kSaveRecordSize) return;
    ByteReader in(record.first(kSaveRecordSize));
    const std::uint32_t flags = in.u32();
    // The country comes from LoadFromRecord, not from this record. An active definition marks its
    // country as active; an inactive one leaves the country's flag alone, since another definition
    // may have set it.
    if ((flags & kSaveActive) != 0 && country_.type == ObjectType::kCountry && country_.index != 0) {
        if (varnok::Country* country = refs::ToCountry(country_))
            country->flags |= varnok::Country::kFlagActive;
    }
    flags1_ = ActiveField::Set(flags1_, (flags & kSaveActive) != 0);
    flags1_ = SeasonEndedField::Set(flags1_, (flags & kSaveSeasonEnded) != 0);
    flags1_ = SpareDailyField::Set(flags1_, (flags & kSaveSpareDaily) != 0);
    flags1_ = SeasonRunningField::Set(flags1_, (flags & kSaveSeasonRunning) != 0);
    flags2_ = CupStageField::Set(flags2_, (flags & kSaveCupStage) != 0);
    flags2_ = SpareFlagsField::Set(flags2_, (flags >> kSaveSpareShift) & 0x7u);
    flags2_ = TitleDecidedField::Set(flags2_, (flags & kSaveTitleDecided) != 0);
    flags2_ = UserEntryField::Set(flags2_, (flags & kSaveUserEntry) != 0);
    flags2_ = LeagueField::Set(flags2_, (flags & kSaveLeague) != 0);
    seasonStart_ = in.i32();
    seasonEnd_ = in.i32();
    ref_ = UnpackRef(in.u32());
    endedCount_ = static_cast<std::int16_t>(in.u16());
    in.skip(2);
    FreeAwardLists();
    // Tests the active flag restored above, so the flags have to be set first. An inactive
    // definition ends up without lists, and its saved entries are not read.
    if (IsActive()) {
        CreateAwardLists();
        for (std::size_t l = 0; l < kAwardLists; ++l) {
            for (std::int32_t i = 0; i < AwardListSize(l); ++i) {
                AwardEntry& e = awards_[l][static_cast<std::size_t>(i)];
                e.person = UnpackRef(in.u32());
                e.firstNameId = in.u16();
                e.surnameId = in.u16();
                e.club = UnpackRef(in.u32());
                e.value = in.i32();
            }
        }
    }
    // Reads from the fixed offset with a second reader, because the first one stands in a
    // different place depending on whether the award entries were read.
    ByteReader tail(record.subspan(kSaveStageOffset, 8));
    stage_ = tail.i32();
    lastStage_ = tail.i32();
}

}  // namespace varnok
