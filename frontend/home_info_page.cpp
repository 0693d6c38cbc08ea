// The home screen's information panel ("Home Info"): today's six training
// sessions of the user and five bars of how his coaches, physio, scouts,
// commercial manager and supporters rate him (100 less each one's standing
// opinion of him), the club's next match, why FAST FWD did not start
// when it did not, and the slot a save was just written to.

#include <array>
#include <cstdio>
#include <cstring>

#include "base/dyn_array.h"
#include "base/packed_date.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/field_text.h"
#include "frontend/front_end_words.h"
#include "frontend/menu_callbacks.h"
#include "frontend/page_binders.h"
#include "frontend/save_slots.h"
#include "inbox/standing/manager_standing.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/person.h"
#include "people/staff.h"
#include "people/training_schedule.h"
#include "people/user_manager.h"
#include "ui/elements/element.h"
#include "ui/elements/element_id.h"
#include "ui/elements/texture.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "world/current_world.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace {

constexpr std::int32_t kSessions = 6;
constexpr std::int32_t kScoutRoom = 10;
// The home and away words; their first letter marks the side.
constexpr std::int32_t kHomeWord = 917;
constexpr std::int32_t kAwayWord = 918;
// Why FAST FWD did not start, by FastForwardRefusal (1..5).
constexpr std::int32_t kRefusalWords[] = {980, 981, 982, 976, 977};
// A save just written: "Game saved in slot" and its number.
constexpr std::int32_t kSavedWords = 984;

struct HomeInfoState {
    std::array<ui::cUI_Element*, kSessions> training{};
    ui::cUI_Element* coaches = nullptr;
    ui::cUI_Element* physio = nullptr;
    ui::cUI_Element* scouts = nullptr;
    ui::cUI_Element* commercial = nullptr;
    ui::cUI_Element* supporters = nullptr;
    ui::cUI_Element* nextMatch = nullptr;
    ui::cUI_Element* notice = nullptr;
    std::int32_t weekday = -1;
    // The world change count the panel was last drawn at: a day passed on
    // the open screen (next day) shows the new day's sessions and match.
    std::uint32_t seenChanges = 0;
    // The loaded-game count it was bound at: after a load, the panel is
    // bound afresh for the loaded game.
    std::uint32_t seenLoads = 0;
};
HomeInfoState g_page;

// 100 less the person's opinion of the manager on the question.
float Confidence(ObjectRef person, std::int32_t question) {
    const GameWorld* world = CurrentWorld();
    return 100.0f - (world ? world->Standing().GetQuestionOpinion(person, question) : 0.0f);
}

// Today's day of the week; 0 without a world.
std::int32_t Weekday() {
    return CurrentWorld() ? WorldToday().DayOfWeek() : 0;
}

void ClearFlowObject(ui::cUI_Element* element) {
    ui::cUI_Scene* scene = element ? element->scene : nullptr;
    if (scene && scene->flowNode) scene->flowNode->context = ObjectRef{};
}

void Show(ui::cUI_Element* element, bool shown) {
    if (element) element->SetShown(shown);
}

// A bar's value: the figure truncated to whole points.
void SetValue(ui::cUI_Element* element, float value) {
    SetBarValue(element, static_cast<std::int32_t>(value));
}

// A bar's people: their summed confidence and how many counted.
struct Tally {
    float sum = 0.0f;
    std::int32_t count = 0;
    void Add(const Person* person, std::int32_t question) {
        if (!person) return;
        sum += Confidence(person->GetRef(), question);
        ++count;
    }
};

Tally CoachTally(const ClubRoster& roster) {
    Tally tally;
    tally.Add(roster.GetFirstTeamCoach(), 5);
    tally.Add(roster.GetFitnessCoach(), 3);
    tally.Add(roster.GetGoalkeepingCoach(), 3);
    tally.Add(roster.GetYouthCoach(), 3);
    return tally;
}

Tally ScoutTally(const ClubRoster& roster) {
    Tally tally;
    RefList scouts;
    if (!scouts.Allocate(kScoutRoom)) return tally;
    roster.ListMembers(ObjectType::kScout, scouts);
    for (const ObjectRef& scout : scouts) {
        if (scout.type != ObjectType::kScout) continue;
        tally.sum += Confidence(scout, 2);
        ++tally.count;
    }
    return tally;
}

// Nobody counts: hidden. Otherwise shown, and given the mean when the sum
// is above 0 (a sum of 0 keeps the bar's value).
void ShowMean(ui::cUI_Element* bar, const Tally& tally) {
    if (tally.count == 0) {
        Show(bar, false);
        return;
    }
    Show(bar, true);
    if (tally.sum > 0.0f) SetValue(bar, tally.sum / static_cast<float>(tally.count));
}

void ShowOne(ui::cUI_Element* bar, const Person* person, std::int32_t question) {
    if (!person) {
        Show(bar, false);
        return;
    }
    SetValue(bar, Confidence(person->GetRef(), question));
    Show(bar, true);
}

void LoadTraining(const UserManager& user) {
    for (std::int32_t n = 0; n < kSessions; ++n) {
        ui::cUI_Element* picture = g_page.training[n];
        if (!picture || picture->Kind() != ui::kKindTexture) continue;
        const std::int32_t kind = user.schedule.GetSession(g_page.weekday, n);
        static_cast<ui::cUI_Texture*>(picture)->SetBitmapByName(TrainingPictureName(kind));
    }
}

Club* UserClub() {
    const GameWorld* world = CurrentWorld();
    return world ? world->Users().GetCurrentClub() : nullptr;
}

// Sets a text the page writes itself; with the flow trace on, a text that
// comes to show another text says so, as the data fields' texts do.
void ShowHomeText(ui::cUI_Element& element, const char* text) {
    const char* shown = element.GetText();
    if (!shown || std::strcmp(shown, text) != 0) ui::TraceShown(element, "text", text);
    element.SetDataText(text);
}

// "Sat 5th Aug: Northbridge (H), Premier Division" for the club's next
// fixture ("..., Friendly" for a friendly); "-" when it has none.
void ShowNextMatch(const Club& club) {
    if (!g_page.nextMatch) return;
    GameWorld* world = CurrentWorld();
    const FixtureSystem* fixtures = world ? world->Competitions().GetFixtureSystem() : nullptr;
    const Fixture* fixture = fixtures ? fixtures->FindClubNextMatch(club.m_ref) : nullptr;
    const Club* opponent = fixture ? refs::ToClub(fixture->GetOpponent(club.m_ref)) : nullptr;
    if (!opponent) {
        ShowHomeText(*g_page.nextMatch, "-");
        return;
    }
    char date[64] = {};
    GameClock::FormatDate(date, sizeof(date), GameClock::kShortDay, fixture->KickOffMinutes(), nullptr,
                          CurrentCalendarTexts());
    const bool atHome = fixture->HomeRef().index == club.m_ref.index;
    const char side = LanguageText(atHome ? kHomeWord : kAwayWord)[0];
    // A friendly is made in the league's competition but named as a friendly.
    const CompetitionDefinition* definition = refs::ToCompetition(fixture->GetDefinitionRef());
    const char* competition = fixture->IsFriendly() ? LanguageText(kFriendlyTextId)
                              : definition          ? definition->GetName()
                                                    : "";
    char text[256];
    if (*competition) {
        std::snprintf(text, sizeof(text), "%s: %s (%c), %s", date, opponent->GetName(), side, competition);
    } else {
        std::snprintf(text, sizeof(text), "%s: %s (%c)", date, opponent->GetName(), side);
    }
    ShowHomeText(*g_page.nextMatch, text);
}

// The notice says why FAST FWD did not start, or that a save was written
// and where, once; a day passed clears it.
void ShowNotice(bool dayPassed) {
    if (!g_page.notice) return;
    const std::int32_t refusal = FastForwardRefused;
    if (refusal >= kFastForwardInSeason && refusal <= kFastForwardMatchToday) {
        ShowHomeText(*g_page.notice, LanguageText(kRefusalWords[refusal - 1]));
        FastForwardRefused = kFastForwardStarted;
    } else if (SavedSlotNotice > 0) {
        char text[128];
        std::snprintf(text, sizeof(text), "%s %d.", LanguageText(kSavedWords), SavedSlotNotice);
        ShowHomeText(*g_page.notice, text);
        SavedSlotNotice = 0;
    } else if (dayPassed) {
        ShowHomeText(*g_page.notice, " ");
    }
}

void HomeInfoBind(ui::cUI_Element* element) {
    ClearFlowObject(element);
    const UserManager* user = CurrentUserManager();
    Club* club = UserClub();
    ui::cUI_Scene* scene = element ? element->scene : nullptr;
    if (!user || !club || !club->m_roster || !scene) return;
    g_page = HomeInfoState{};
    g_page.weekday = Weekday();
    g_page.seenChanges = ui::WorldChangeCount();
    g_page.seenLoads = LoadedGameCount;
    char name[32];
    for (std::int32_t n = 0; n < kSessions; ++n) {
        std::snprintf(name, sizeof(name), "val_training_%d", n + 1);
        g_page.training[n] = scene->FindElementByName(name);
    }
    LoadTraining(*user);
    const ClubRoster& roster = *club->m_roster;
    g_page.coaches = scene->FindElementByName("PCSC_confidence_coaches");
    ShowMean(g_page.coaches, CoachTally(roster));
    g_page.physio = scene->FindElementByName("PCSC_confidence_physio");
    ShowOne(g_page.physio, roster.GetPhysio(), 2);
    g_page.scouts = scene->FindElementByName("PCSC_confidence_scouts");
    ShowMean(g_page.scouts, ScoutTally(roster));
    g_page.commercial = scene->FindElementByName("PCSC_confidence_commercial_manager");
    ShowOne(g_page.commercial, roster.GetCommercialManager(), 3);
    g_page.supporters = scene->FindElementByName("PCSC_confidence_supporters");
    const GameWorld* world = CurrentWorld();
    const float opinion =
        world->Standing().GetQuestionOpinion(ObjectRef(club->m_ref.index, ObjectType::kChairman), 0);
    SetValue(g_page.supporters, static_cast<float>(100 - static_cast<std::int32_t>(opinion)));
    g_page.nextMatch = scene->FindElementByName("HomeNextMatch");
    ShowNextMatch(*club);
    g_page.notice = scene->FindElementByName("HomeNotice");
    // A notice kept from a game left by a load is blanked.
    ShowNotice(true);
}

void HomeInfoRefresh() {
    const UserManager* user = CurrentUserManager();
    Club* club = UserClub();
    if (!g_page.physio || !user || !club || !club->m_roster) return;
    const bool dayPassed = g_page.seenChanges != ui::WorldChangeCount();
    g_page.seenChanges = ui::WorldChangeCount();
    const std::int32_t today = Weekday();
    if (today != g_page.weekday) {
        g_page.weekday = today;
        LoadTraining(*user);
    }
    const ClubRoster& roster = *club->m_roster;
    ShowMean(g_page.coaches, CoachTally(roster));
    ShowMean(g_page.scouts, ScoutTally(roster));
    ShowOne(g_page.commercial, roster.GetCommercialManager(), 3);
    ShowOne(g_page.physio, roster.GetPhysio(), 2);
    ShowNextMatch(*club);
    ShowNotice(dayPassed);
}

}  // namespace

void SetBarValue(ui::cUI_Element* bar, std::int32_t value) {
    if (!bar) return;
    bar->SetDataValue(value);
    bar->SetFlagA(ui::flag_a::kRebuildDirty, true);
}

std::int32_t HomeInfoPageCallback(ui::cUI_Element* element, std::int32_t code) {
    if (!PageCallbackRuns(element, code)) return 1;
    switch (code) {
        case ui::kTriggerReEntry:
            // Home shown again: the slot screens' words about the last load
            // or save are over. Shown again over a loaded game (the load
            // screen opens over home), every field is the loaded game's.
            ClearSlotMessage();
            if (g_page.seenLoads != LoadedGameCount) {
                HomeInfoBind(element);
            } else {
                HomeInfoRefresh();
            }
            break;
        case 0:
            ClearSlotMessage();
            HomeInfoBind(element);
            break;
        case 1:
            if (g_page.supporters) ClearFlowObject(g_page.supporters);
            if (g_page.physio && g_page.seenChanges != ui::WorldChangeCount()) HomeInfoRefresh();
            break;
        case 2:
            g_page = HomeInfoState{};
            break;
        default:
            break;
    }
    return 1;
}

}  // namespace varnok::frontend
