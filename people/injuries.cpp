/*
 * Starts, applies and ends injuries and illnesses, with one table row per kind supplying the
 * figures for each step. A daily check that hits fills a copy of the player's injury through
 * Injury::StartNow and passes it to SetInjury, which stores it, lowers his fitness and lets a
 * computer club react. EndInjury later reads the same row to choose between recovery and the end
 * of his career, and keeps the healed kind for CheckRecurrence to roll on. The random choices
 * share the global generator, so adding, dropping or moving a draw shifts the results that follow.
 */
#include "people/injuries.h"

#include <cmath>

#include "base/news_feed.h"
#include "base/random.h"
#include "base/string_table.h"
#include "base/time_units.h"
#include "inbox/message_ids.h"
#include "people/player.h"
#include "people/player_career.h"
#include "people/player_ratings.h"
#include "people/player_services.h"
#include "world/game_world.h"

namespace varnok {

namespace {

// grade, fitness loss, recovery %, min weeks, max weeks, spare, fitness
// after, recurrence weight, name id, goalkeeper only.
constexpr InjuryKindInfo kInjuryKinds[kInjuryKindCount + 1] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 84, 0},  // none
    {'A', 100, 90, 16, 32, 80, 50, 50, 85, 0},
    {'A', 100, 80, 40, 78, 100, 50, 50, 86, 0},
    {'A', 100, 90, 16, 40, 50, 50, 50, 87, 0},
    {'A', 100, 80, 26, 52, 100, 50, 50, 88, 0},
    {'A', 100, 90, 12, 26, 50, 50, 50, 89, 0},
    {'A', 100, 90, 12, 52, 90, 50, 50, 90, 0},
    {'B', 100, 90, 12, 26, 50, 50, 50, 92, 0},
    {'B', 100, 90, 6, 52, 30, 50, 50, 94, 0},
    {'B', 100, 90, 6, 40, 30, 50, 50, 95, 0},
    {'B', 100, 100, 6, 12, 0, 80, 50, 96, 0},
    {'B', 100, 100, 6, 20, 0, 80, 50, 97, 0},
    {'B', 100, 100, 6, 8, 0, 90, 50, 98, 0},
    {'B', 100, 100, 3, 6, 0, 60, 50, 99, 0},
    {'B', 100, 100, 6, 12, 0, 50, 50, 100, 0},
    {'B', 100, 100, 6, 8, 0, 90, 50, 101, 0},
    {'B', 100, 90, 6, 8, 0, 50, 50, 102, 0},
    {'B', 100, 90, 6, 8, 0, 60, 50, 103, 0},
    {'B', 100, 100, 3, 12, 20, 70, 50, 105, 0},
    {'B', 100, 100, 5, 10, 30, 70, 50, 106, 0},
    {'B', 100, 100, 8, 12, 100, 50, 50, 107, 0},
    {'C', 100, 100, 2, 12, 0, 50, 50, 109, 0},
    {'C', 100, 100, 2, 4, 0, 70, 50, 110, 0},
    {'C', 100, 100, 8, 16, 50, 50, 50, 111, 0},
    {'C', 100, 100, 2, 12, 0, 50, 50, 112, 0},
    {'C', 100, 100, 2, 12, 0, 50, 50, 113, 0},
    {'C', 100, 100, 4, 8, 0, 80, 50, 114, 1},
    {'C', 100, 100, 2, 3, 0, 80, 50, 115, 1},
    {'D', 20, 100, 0, 0, 0, 0, 50, 116, 0},
    {'D', 30, 100, 1, 3, 0, 0, 50, 117, 0},
    {'D', 30, 100, 1, 3, 0, 0, 50, 118, 0},
    {'D', 30, 100, 1, 3, 0, 0, 50, 119, 0},
    {'D', 30, 100, 1, 3, 0, 0, 50, 121, 0},
    {'D', 30, 100, 1, 2, 0, 0, 50, 122, 0},
    {'E', 20, 100, 0, 0, 0, 0, 0, 123, 0},
    {'E', 20, 100, 0, 0, 0, 0, 0, 124, 0},
    {'E', 20, 100, 0, 0, 0, 0, 0, 125, 0},
    {'E', 20, 100, 0, 0, 0, 0, 0, 126, 0},
};

// The kinds of each grade: first kind and count.
struct GradeList {
    std::int32_t first;
    std::uint32_t count;
};
// These ranges must follow the row order of kInjuryKinds: A is 1 to 6, B 7 to 20, C 21 to 27 and D
// 28 to 33, with the illnesses from 34. Moving or adding a row means changing them too.
constexpr GradeList kGradeA{1, 6};
constexpr GradeList kGradeB{7, 14};
constexpr GradeList kGradeC{21, 7};
constexpr GradeList kGradeD{28, 6};

constexpr std::uint32_t kShortBaseMinutes = 2u * kMinutesPerDay;
constexpr std::uint32_t kShortSpanDays = 6;
constexpr float kRecurrenceDays = 36500.0f;
constexpr std::int32_t kMinSquadForRecurrence = 15;
constexpr std::int32_t kMinFitForIllness = 17;
constexpr std::uint32_t kIllnessOneIn = 5000;
// Any fixed value from 0 to 4999 gives the same chance, as the draw only has to match one
// remainder.
constexpr std::uint32_t kIllnessHit = 999;
constexpr std::int32_t kPoorestWealthClasses = 2;
constexpr std::int32_t kReplacedSquadStatus = 2;
constexpr std::int32_t kLoanRatingBand = 10;

// Message ids.
constexpr std::int32_t kRecurrenceMessage = msgid::kInjuryRecurrence;
constexpr std::int32_t kIllnessHumanMessage = msgid::kIllnessHumanClub;
constexpr std::int32_t kIllnessNews = msgid::kIllnessNews;
constexpr std::int32_t kCareerOverMessage = msgid::kCareerOver;
constexpr std::int32_t kLongLayOffMessage = msgid::kLongLayOff;
constexpr std::int32_t kIllnessOverMessage = msgid::kIllnessOver;
constexpr std::int32_t kRecoveredMessage = msgid::kRecovered;
constexpr std::int32_t kLongLayOffNews = msgid::kLongLayOffNews;

// For grade C a draw of 16 gives 21 + 16 % 7 = 23. Kinds 26 and 27 can come out as well, so the
// caller has to check IsGoalkeeperOnlyKind.
std::int32_t DrawFrom(GradeList grade) {
    return grade.first + static_cast<std::int32_t>(NextGlobalRandom() % grade.count);
}

bool AtHumanClub(ObjectRef club) {
    return club.IsClub() && GetPlayerServices().IsHumanClub(club);
}

// A human-managed club hears from its physio, or from the club itself when
// it has none.
ObjectRef ClubSender(ObjectRef club) {
    ObjectRef physio = GetPlayerServices().ClubPhysio(club);
    // The chairman's reference reuses the club's index, so club 12 without a physio writes as
    // chairman 12.
    return physio.IsNull() ? ObjectRef(club.index, ObjectType::kChairman) : physio;
}

// Works on a copy, so the player's record changes only inside SetInjury, together with his
// fitness.
void StartAndApply(Player& player, std::int32_t kind, ObjectRef club, std::uint8_t flag) {
    Injury injury = player.GetInjury();
    injury.StartNow(kind, club, flag);
    SetInjury(player, injury);
}

// The rows the rules read: the fixed table, or one a test puts in.
const InjuryKindInfo* g_kindRows = kInjuryKinds;

}  // namespace

// Keeps the pointer and copies nothing, so the caller's rows must stay alive until the fixed table
// is put back.
void SetInjuryKindTableForTests(const InjuryKindInfo* rows) {
    g_kindRows = rows ? rows : kInjuryKinds;
}

// Row 0 has no grade, fitness loss or week bounds, so a bad kind costs no fitness and never reads
// outside the table.
const InjuryKindInfo& InjuryKindRow(std::int32_t kind) {
    if (kind < 1 || kind > kInjuryKindCount) return g_kindRows[0];
    return g_kindRows[kind];
}

bool IsIllnessKind(std::int32_t kind) {
    return InjuryKindRow(kind).grade == 'E';
}

bool IsGoalkeeperOnlyKind(std::int32_t kind) {
    return InjuryKindRow(kind).goalkeeperOnly != 0;
}

const char* InjuryKindName(std::int32_t kind) {
    const StringTable* strings = LanguageStrings();
    const char* text = strings ? strings->GetString(InjuryKindRow(kind).nameId) : nullptr;
    return text ? text : "";
}

// The kind has to be set before DrawDuration, which looks up its row.
void Injury::StartNow(std::int32_t newKind, ObjectRef club, std::uint8_t newFlag) {
    kind = newKind;
    flag = newFlag;
    start = CurrentGameMinutes();
    DrawDuration(club);
}

void Injury::Start(std::int32_t newKind, ObjectRef club) {
    kind = newKind;
    DrawDuration(club);
}

void Injury::DrawDuration(ObjectRef club) {
    const InjuryKindInfo& row = InjuryKindRow(kind);
    if (row.minWeeks == 0 && row.maxWeeks == 0) {
        duration = kShortBaseMinutes + (NextGlobalRandom() % kShortSpanDays) * kMinutesPerDay;
    } else {
        // The + 1 makes the upper bound reachable. Kind 1 lasts 16 to 32 weeks, so u = 0.5 gives
        // trunc(0.5 * 17) = 8 and a length of 24 weeks.
        float u = UnitFromDraw(NextGlobalRandom());
        auto weeks =
            static_cast<std::int32_t>(std::trunc(u * static_cast<float>(row.maxWeeks - row.minWeeks + 1)));
        duration = static_cast<std::uint32_t>(row.minWeeks + weeks) * kMinutesPerWeek;
    }
    std::int32_t percent = 0;
    // The reduction applies to short and long durations alike: 25 percent off 24 weeks leaves 18.
    if (club.IsClub() && GetPlayerServices().MedicalInjuryReduction(club, &percent)) {
        float cut = std::trunc(static_cast<float>(duration) * static_cast<float>(percent) / 100.0f);
        duration -= static_cast<std::uint32_t>(cut);
    }
}

std::uint32_t Injury::MinutesSinceStart() const {
    return CurrentGameMinutes() - start;
}

const char* Injury::KindName() const {
    return InjuryKindName(kind);
}

// One u is tested from the worst grade down, so a grade barred by maxGrade hands its share to the
// next lighter one allowed. With maxGrade 4 the shares are 2, 5.5, 42.5 and 50 percent for A to D.
// With maxGrade 2 a u of 0.01 fails the first two tests and lands in C, whose share is then 50
// percent.
std::int32_t Injury::DrawKind(std::int32_t maxGrade) {
    float u = UnitFromDraw(NextGlobalRandom());
    if (u <= 0.02f && maxGrade >= 4) return DrawFrom(kGradeA);
    if (u <= 0.075f && maxGrade >= 3) return DrawFrom(kGradeB);
    if (u <= 0.5f && maxGrade >= 2) return DrawFrom(kGradeC);
    return DrawFrom(kGradeD);
}

// The limits are cumulative: 2 percent A, 13 B, 35 C, 30 D and the last 20 illnesses, where two
// bits of the second draw choose among kinds 34 to 37.
std::int32_t Injury::DrawAnyKind() {
    float u = UnitFromDraw(NextGlobalRandom());
    if (u <= 0.02f) return DrawFrom(kGradeA);
    if (u <= 0.15f) return DrawFrom(kGradeB);
    if (u <= 0.5f) return DrawFrom(kGradeC);
    if (u <= 0.8f) return DrawFrom(kGradeD);
    return kFirstIllnessKind + static_cast<std::int32_t>(NextGlobalRandom() & 3u);
}

void SetInjury(Player& player, const Injury& injury) {
    player.GetInjury() = injury;
    SetFitness(player, GetAttribute5Raw(player) - InjuryKindRow(injury.kind).fitnessLoss);

    ObjectRef club = player.GetClubRef();
    if (!club.IsClub()) return;
    PlayerServices& services = GetPlayerServices();
    // Human-managed clubs stop here, so neither the recount nor the loan bid is made for them.
    if (services.IsHumanClub(club)) return;
    services.RecountSquadGroups(club);
    ClubFacts facts;
    // A squad status of 2 or more brings no bid. The bid is for the same position within 10 points
    // of the team's strength, so 60 to 80 for a strength of 70.
    if (injury.kind != 0 && services.GetClubFacts(club, &facts) &&
        facts.wealthClass <= kPoorestWealthClasses && player.GetSquadStatus() < kReplacedSquadStatus) {
        services.BidForLoan(club, player.GetPosition().Code(), facts.teamStrength - kLoanRatingBand,
                            facts.teamStrength + kLoanRatingBand);
    }
}

void CheckRecurrence(Player& player) {
    std::int32_t kind = player.GetLastInjuryKind();
    if (player.IsInjured() || kind == 0) return;
    float u = UnitFromDraw(NextGlobalRandom());
    // A weight of 50 gives 50 / 36500, about one day in 730. Illness rows have weight 0, which the
    // strict comparison below never lets through, so an illness does not recur.
    float chance = static_cast<float>(InjuryKindRow(kind).recurrenceWeight) / kRecurrenceDays;
    ObjectRef club = player.GetClubRef();
    if (!(u < chance) || !club.IsClub()) return;
    PlayerServices& services = GetPlayerServices();
    if (services.FitSquadTotal(club) <= kMinSquadForRecurrence) return;

    StartAndApply(player, kind, club, 1);
    const ObjectRef sender = services.IsHumanClub(club) ? ClubSender(club) : GeneralNews();
    services.PostMessage(MakeMessage(sender, kRecurrenceMessage, {player.GetRef()}));
}

void CheckIllness(Player& player) {
    if (player.IsInjured()) return;
    // The draw comes before the club is looked up, so an uninjured player without a club uses one
    // too.
    if (NextGlobalRandom() % kIllnessOneIn != kIllnessHit) return;
    ObjectRef club = player.GetClubRef();
    if (!club.IsClub()) return;
    PlayerServices& services = GetPlayerServices();
    if (services.CountFitPlayers(club) < kMinFitForIllness) return;

    std::int32_t kind = kFirstIllnessKind + static_cast<std::int32_t>(NextGlobalRandom() % 4u);
    StartAndApply(player, kind, club, 0);
    if (services.IsHumanClub(club)) {
        services.PostMessage(MakeMessage(ClubSender(club), kIllnessHumanMessage, {player.GetRef()}));
    } else {
        services.PostMessage(MakeMessage(GeneralNews(), kIllnessNews, {player.GetRef()}));
    }
}

void EndInjury(Player& player) {
    Injury& injury = player.GetInjury();
    // A spent injury keeps its kind until this method clears it; that state, kind set but no
    // longer active, is the one that passes.
    if (injury.kind == 0 || injury.IsActive()) return;
    const InjuryKindInfo& row = InjuryKindRow(injury.kind);
    ObjectRef club = player.GetClubRef();
    bool human = AtHumanClub(club);

    float u = UnitFromDraw(NextGlobalRandom());
    // With 80 percent recovery a u above 0.8 ends the career, about one case in five. With 100
    // percent it cannot happen.
    if (u > static_cast<float>(row.recoveryPercent) / 100.0f) {
        // The message needs the player's reference, so it goes out before EndCareer gives up his
        // record. The return keeps the recovery steps below from touching that record.
        if (human)
            GetPlayerServices().PostMessage(
                MakeMessage(ClubSender(club), kCareerOverMessage, {player.GetRef()}));
        EndCareer(player);
        return;
    }

    std::uint32_t days = injury.MinutesSinceStart() / kMinutesPerDay;
    bool longLayOff = days > 14 && days / 7 > 8;
    // Counts whole weeks, then whole blocks of four: 84 days make 12 weeks and 3 blocks, while 83
    // days make only 11 and 2. The days run from the start to now, not to the drawn end.
    bool veryLong = longLayOff && days / 7 / 4 >= 3;
    if (human) {
        std::int32_t id = veryLong ? kLongLayOffMessage
                                   : (IsIllnessKind(injury.kind) ? kIllnessOverMessage : kRecoveredMessage);
        GetPlayerServices().PostMessage(MakeMessage(ClubSender(club), id, {player.GetRef()}));
    } else if (veryLong) {
        GetPlayerServices().PostMessage(MakeMessage(GeneralNews(1), kLongLayOffNews, {player.GetRef()}));
    }

    SetFitness(player, row.fitnessAfter);
    // Must come before the kind is cleared below, because CheckRecurrence starts from this value.
    player.SetLastInjuryKind(injury.kind);
    injury.kind = 0;
    injury.start = 0;
    injury.duration = 0;
    // Unlike SetInjury, this recounts human-managed clubs as well, once the player's record no
    // longer holds the injury.
    if (club.IsClub()) GetPlayerServices().RecountSquadGroups(club);
}

}  // namespace varnok
