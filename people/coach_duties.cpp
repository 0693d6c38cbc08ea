// What a coach does for the human manager: assessments of players with
// their comment texts, and friendly matches for the manager's club.

#include <cstdio>
#include <vector>

#include "base/byte_io.h"
#include "base/random.h"
#include "base/random_range.h"
#include "base/string_table.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/fixture_system.h"
#include "people/club.h"
#include "people/coach_assessment.h"
#include "people/player.h"
#include "people/player_career.h"
#include "people/staff.h"
#include "people/staff_text.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// A stored assessment becomes a comment in two steps: a TextId function compares ratings, ages or
// squad status to choose a set of ids, and Pick takes one id from the set by the coach's role and
// the variant. The Text functions then copy that string into the caller's buffer. AssessPlayer
// fills such a record and hands it to the staff services. ArrangeFriendlyMatches stands apart: it
// draws random opponents from running competitions and tries them on the user club's free days,
// with limits on each search.
constexpr std::int32_t kSquadRoleLowBand = 811;

// Ids by variant: roles other than goalkeeping, then the goalkeeping coach.
struct TextIds {
    std::int32_t other[3];
    // These sets repeat their second id, so variants 1 and 2 give a goalkeeping coach the same
    // text.
    std::int32_t keeper[3];
};
constexpr TextIds kLevelHigh{{570, 590, 610}, {630, 639, 639}};
constexpr TextIds kLevelEven{{571, 591, 611}, {631, 640, 640}};
constexpr TextIds kLevelPromising{{573, 593, 613}, {648, 649, 649}};
constexpr TextIds kLevelLow{{572, 592, 612}, {632, 641, 641}};
constexpr TextIds kDevelopYoung{{579, 599, 619}, {638, 647, 647}};
constexpr TextIds kDevelopOld{{578, 598, 618}, {637, 646, 646}};
constexpr TextIds kDevelopPeak{{577, 597, 617}, {636, 645, 645}};
constexpr TextIds kRoleInSquad{{576, 596, 616}, {635, 644, 644}};
constexpr TextIds kRoleOutside{{574, 594, 614}, {633, 642, 642}};

}  // namespace

// The field order has to match Read, and the sizes must add up to kSize: two slots of 4 bytes, 4
// for the date and 4 single bytes.
void CoachAssessment::Write(ByteWriter& out) const {
    player.WriteSlot(out);
    coach.WriteSlot(out);
    out.u32(date);
    out.u8(coachAbility);
    out.u8(teamStrength);
    out.u8(rating);
    out.u8(spare);
}

bool CoachAssessment::Read(ByteReader& in) {
    // The length is tested before any field is read, so short input leaves the record unchanged.
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    player = ObjectRef::ReadSlot(in);
    coach = ObjectRef::ReadSlot(in);
    date = in.u32();
    coachAbility = in.u8();
    teamStrength = in.u8();
    rating = in.u8();
    spare = in.u8();
    return in.ok();
}

std::int32_t CoachAssessment::Variant() const {
    // Date and team strength are not part of the seed, so assessing again with an unchanged rating
    // gives the same variant.
    MinStdRandom generator(PackedTypeIndex(player) + PackedTypeIndex(coach) + rating);
    return static_cast<std::int32_t>(generator.Next() % 3);
}

namespace {

// The id of the set for the assessment's coach role and variant; 0 without
// a player of type 3 or a coach of type 7.
std::int32_t Pick(const CoachAssessment& a, const TextIds& ids) {
    if (a.player.IsNull() || a.player.type != ObjectType::kPlayer || a.coach.type != ObjectType::kCoach)
        return 0;
    const Coach* coach = refs::ToCoach(a.coach);
    // A coach who no longer resolves is treated as a non-goalkeeping one, so the comment can still
    // be written.
    const bool keeper = coach && coach->role == Coach::kGoalkeeping;
    const std::int32_t v = a.Variant();
    return keeper ? ids.keeper[v] : ids.other[v];
}

// Band 0 covers both a wrong reference type and a coach who no longer exists.
std::int32_t CoachBand(const CoachAssessment& a) {
    if (a.coach.type != ObjectType::kCoach) return 0;
    const Coach* coach = refs::ToCoach(a.coach);
    return coach ? AbilityBand(coach->GetAbility()) : 0;
}

}  // namespace

std::int32_t CoachAssessment::LevelTextId() const {
    // With strength 64, a rating of 70 gives 6 and the high text, 60 gives -4 and the even text,
    // and 59 gives -5 and falls through to the tests below.
    const std::int32_t d = static_cast<std::int32_t>(rating) - static_cast<std::int32_t>(teamStrength);
    if (d >= 6) return Pick(*this, kLevelHigh);
    if (d >= -4) return Pick(*this, kLevelEven);
    const Player* p = refs::ToPlayer(player);
    // This looks at the player's rating now, not the stored one, so the text can change to the
    // promising set without a new assessment. A player who no longer exists gets the low text.
    if (p && teamStrength < p->CurrentRating() && static_cast<std::int32_t>(p->GetAge()) < PeakAge(*p)) {
        return Pick(*this, kLevelPromising);
    }
    return Pick(*this, kLevelLow);
}

std::int32_t CoachAssessment::DevelopmentTextId() const {
    const Player* p = refs::ToPlayer(player);
    if (!p) return 0;
    const std::int32_t age = static_cast<std::int32_t>(p->GetAge());
    if (age < PeakAge(*p)) return Pick(*this, kDevelopYoung);
    if (age > DeclineAge(*p)) return Pick(*this, kDevelopOld);
    // Both the peak age and the decline age themselves belong to this middle set.
    return Pick(*this, kDevelopPeak);
}

std::int32_t CoachAssessment::SquadRoleTextId() const {
    if (player.IsNull() || player.type != ObjectType::kPlayer) return 0;
    // Tested before Pick looks at the coach, so a missing coach, with band 0, also gets this
    // string.
    if (CoachBand(*this) <= 2) return kSquadRoleLowBand;
    const Player* p = refs::ToPlayer(player);
    if (!p) return 0;
    return Pick(*this, p->GetSquadStatus() != 0 ? kRoleInSquad : kRoleOutside);
}

void CoachAssessment::LevelText(char* buffer, std::size_t size) const {
    // With id 0 the buffer is not touched, not even ended, so the caller has to initialise it.
    if (const std::int32_t id = LevelTextId(); id != 0) CopyLanguageString(id, buffer, size);
}

std::int32_t CoachAssessment::DevelopmentText(char* buffer, std::size_t size) const {
    if (const std::int32_t id = DevelopmentTextId(); id != 0) CopyLanguageString(id, buffer, size);
    // The band is returned even when no text was written.
    return CoachBand(*this);
}

std::int32_t CoachAssessment::SquadRoleText(char* buffer, std::size_t size) const {
    if (const std::int32_t id = SquadRoleTextId(); id != 0) CopyLanguageString(id, buffer, size);
    return CoachBand(*this);
}

// --- Coach -------------------------------------------------------------------

void Coach::AssessPlayer(ObjectRef player) const {
    const Club* club = refs::ToClub(GetClubRef());
    // Coaches of clubs without a human manager store nothing.
    if (!club || !club->IsHumanManaged() || !player.IsPlayer()) return;
    const Player* assessed = refs::ToPlayer(player);
    CoachAssessment assessment;
    assessment.player = player;
    assessment.coach = GetRef();
    assessment.coachAbility = static_cast<std::uint8_t>(GetAbility());
    assessment.teamStrength = static_cast<std::uint8_t>(club->TeamStrength());
    // A player reference that does not resolve is still stored, with a rating of 0.
    assessment.rating = static_cast<std::uint8_t>(assessed ? assessed->CurrentRating() : 0);
    GetStaffServices().AddCoachAssessment(assessment);
}

namespace {

// Guards on the random searches: they stop rather than draw forever when
// the world holds no definition, no running competition or no table row.
constexpr std::int32_t kMaxPicks = 5000;
// Three separate counters: picks counts attempts to find a definition, draws those with a
// competition running, and rounds the outer passes plus the definitions passed over.
constexpr std::int32_t kMaxDraws = 500;
constexpr std::int32_t kMaxRounds = 50;

// A random filled slot of the definitions table; null when none is found.
CompetitionDefinition* DrawDefinition(CompetitionDefinitionTable& definitions) {
    const std::int32_t slots = definitions.SlotCount();
    // Slot 0 is not drawn, so at least two slots are needed for the range 1 to slots - 1.
    if (slots < 2 || definitions.UsedCount() == 0) return nullptr;
    // The number of tries grows with the table: 50 slots allow 400. A sparse table can still end
    // with null although it holds entries.
    for (std::int32_t tries = 0; tries < 8 * slots; ++tries) {
        if (CompetitionDefinition* d = definitions.GetItem(MinStdRandomInRange(1, slots - 1))) return d;
    }
    return nullptr;
}

// A random filled row's club of the table; empty when none is found.
ObjectRef DrawRowClub(const CompetitionTable& table) {
    const std::int32_t slots = table.SlotCount();
    if (slots < 2 || table.RowCount() == 0) return ObjectRef();
    for (std::int32_t tries = 0; tries < 8 * slots; ++tries) {
        const ObjectRef club = table.GetClubAt(MinStdRandomInRange(1, slots - 1));
        if (!club.IsNull()) return club;
    }
    return ObjectRef();
}

}  // namespace

std::int32_t Coach::ArrangeFriendlyMatches(std::int32_t n) const {
    if (n > 10) n = 10;
    GameWorld* world = CurrentWorld();
    const ObjectRef clubRef = GetStaffServices().CurrentUserClub();
    Club* club = refs::ToClub(clubRef);
    if (!world || !club || !world->Competitions().GetFixtureSystem()) return 0;
    std::vector<const DayEntry*> freeDays;
    world->Competitions().GetFixtureSystem()->ListFreeDays(club->m_league, &freeDays, clubRef, ObjectRef());
    // Keeps freeDays[k] in range: n falls by one whenever k rises by one, so k stays below the
    // size while n is above 0.
    if (n > static_cast<std::int32_t>(freeDays.size())) n = static_cast<std::int32_t>(freeDays.size());
    std::int32_t arranged = 0, rounds = 0, draws = 0, picks = 0;
    std::size_t k = 0;
    while (n > 0) {
        ++rounds;
        CompetitionDefinition* definition = nullptr;
        Competition* competition = nullptr;
        while (!definition) {
            if (++picks > kMaxPicks) return arranged;
            CompetitionDefinition* drawn = DrawDefinition(world->Definitions());
            if (!drawn) return arranged;
            if (!drawn->HasRunningCompetition() || !drawn->GetCompetition()) {
                // Raises the round count without testing it here, so many idle definitions can
                // make the outer loop end after its next booking attempt.
                ++rounds;
                continue;
            }
            if (++draws > kMaxDraws) return arranged;
            if (drawn->GetCompetition()->IsActive() && IsMainCountry(drawn->Country().index)) {
                definition = drawn;
                competition = drawn->GetCompetition();
            }
        }
        const ObjectRef opponentRef = DrawRowClub(competition->GetCurrentTable());
        const Club* opponent = refs::ToClub(opponentRef);
        // Skips the round test at the bottom. The search still ends, as each pass raises picks and
        // draws, whose limits return what was arranged so far.
        if (!opponent || opponent->IsHumanManaged()) continue;
        const bool atHome = NextGlobalRandom() % 2 != 0;
        // A refused booking leaves k alone, so the same day is tried again with another opponent.
        if (club->ArrangeFriendly(freeDays[k], opponentRef, atHome)) {
            --n;
            ++k;
            ++arranged;
        }
        if (rounds > kMaxRounds) break;
    }
    return arranged;
}

}  // namespace varnok
