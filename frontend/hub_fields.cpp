// The hub and option screens' data fields (context 19): the date line, the
// ten UI switches, the four front-end options, the busy screen's stop
// button, the watched match's continue, skip and menu buttons; and the
// friendly match's three settings (context 20, field 50 of context 4) with
// the field that hands them to the user's conversation.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/output_hooks.h"
#include "base/packed_date.h"
#include "competitions/competition.h"
#include "competitions/competition_calendar.h"
#include "competitions/competition_system.h"
#include "competitions/fixture_system.h"
#include "frontend/field_registrars.h"
#include "frontend/field_text.h"
#include "frontend/flow_words.h"
#include "frontend/front_end_words.h"
#include "frontend/match_view_state.h"
#include "frontend/page_binders.h"
#include "frontend/page_callback_codes.h"
#include "frontend/save_slots.h"
#include "inbox/scripts/script_forms.h"
#include "inbox/scripts/script_player.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/user_manager.h"
#include "ui/elements/button.h"
#include "ui/elements/element.h"
#include "ui/elements/element_id.h"
#include "ui/elements/list_view.h"
#include "ui/elements/nav_store.h"
#include "ui/elements/select_box.h"
#include "ui/elements/sheet_page.h"
#include "ui/elements/sheet_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/event.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/sound_manager.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_system.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace {

constexpr std::int32_t kHubContext = 19;
constexpr std::int32_t kFriendlyContext = 20;
constexpr std::int32_t kClubContext = 4;
constexpr std::uint32_t kKindButton = 92;
constexpr std::uint8_t kGreyedAlpha = 100;

constexpr std::int32_t kContinueString = 877;
constexpr std::int32_t kPauseString = 878;
constexpr std::int32_t kCarryOnString = 879;
constexpr std::int32_t kHomeString = 452;
// The away word of the match pages: the hub's first row holds string 900
// ("Inbox"), which must not name the friendly's venue.
constexpr std::int32_t kAwayString = 918;

// A counter of range lo..hi: a count query reports the word in m_row and
// answers `count`; otherwise the box's step moves it one within the range.
std::int32_t CounterField(ui::cUI_FieldRequest* request, std::int32_t& word, std::int32_t lo, std::int32_t hi,
                          std::int32_t count) {
    if (request->IsCountQuery()) {
        request->row = word;
        return count;
    }
    if (request->step == ui::UIP_SELECTBOX::kStepRight) ++word;
    if (request->step == ui::UIP_SELECTBOX::kStepLeft) --word;
    word = std::clamp(word, lo, hi);
    request->value = word;
    request->Format("%d", word);
    return 1;
}

std::int32_t ToggleField(ui::cUI_FieldRequest* request, std::int32_t& word) {
    if (request->mode) word = word == 0 ? 1 : 0;
    request->value = word;
    return 1;
}

std::int32_t HubFieldDateNow(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    const std::uint32_t now = world->Clock().GetMinutes();
    char date[64] = {};
    GameClock::FormatDate(date, sizeof(date), GameClock::kDotted, now, nullptr, CurrentCalendarTexts());
    request->SetText(date);
    request->value = static_cast<std::int32_t>(now);
    return 1;
}

std::int32_t HubFieldListDate(ui::cUI_FieldRequest* request) {
    ui::cUI_SheetSource* holder = request->owner ? request->owner->GetRowSource() : nullptr;
    DynArray<std::int32_t>* minutes = holder ? holder->GetValueRows() : nullptr;
    const std::int32_t* entry = minutes ? minutes->At(request->row) : nullptr;
    if (!entry) return 0;
    request->value = *entry;
    char date[64] = {};
    GameClock::FormatDate(date, sizeof(date), GameClock::kDayMonthYear, static_cast<std::uint32_t>(*entry),
                          nullptr, CurrentCalendarTexts());
    request->SetText(date);
    return 1;
}

template <std::int32_t Field>
std::int32_t HubFieldToggle(ui::cUI_FieldRequest* request) {
    return ToggleField(request, UiConditionToggle[Field - 424]);
}

std::int32_t HubFieldCoreBusyStop(ui::cUI_FieldRequest* request) {
    if (!request->mode || !CurrentUserManager()) return 0;
    FastForwardStopRequest = 1;
    ui::cUI_Scene* scene = request->owner ? request->owner->scene : nullptr;
    ui::cUI_Element* busy = scene ? scene->FindElementByName("MENU_CORE_BUSY") : nullptr;
    if (busy) {
        for (const std::int32_t code : {ui::kTriggerCreate, ui::kTriggerReEntry}) {
            ui::cUI_Event* event = busy->EventSystem() ? busy->EventSystem()->Find(code) : nullptr;
            if (event) {
                event->timeline.SetTime(0.0f);
                event->SetActive(false, 0);
            }
        }
    }
    return 0;
}

std::int32_t HubFieldCounterA(ui::cUI_FieldRequest* request) {
    return CounterField(request, HubCounterA, 0, 10, 10);
}

std::int32_t HubFieldCounterB(ui::cUI_FieldRequest* request) {
    return CounterField(request, HubCounterB, 0, 10, 10);
}

std::int32_t HubFieldMatchSpeed(ui::cUI_FieldRequest* request) {
    return CounterField(request, Options().matchSpeed, 1, 8, 8);
}

std::int32_t HubFieldMatchReactions(ui::cUI_FieldRequest* request) {
    return ToggleField(request, Options().matchReactions);
}

std::int32_t HubFieldMatchAlerts(ui::cUI_FieldRequest* request) {
    return ToggleField(request, Options().matchAlerts);
}

std::int32_t HubFieldSfxVolume(ui::cUI_FieldRequest* request) {
    const std::int32_t result = CounterField(request, Options().sfxVolume, 0, 10, 10);
    if (ui::cUI_System* system = ui::cUI_System::Instance()) {
        const float share = static_cast<float>(Options().sfxVolume) / 10.0f;
        system->SoundManager().SetSfxVolume(static_cast<std::int32_t>(share * 255.0f));
    }
    return result;
}

std::int32_t HubFieldDataParentTitle(ui::cUI_FieldRequest* request) {
    ui::cUI_Element* parent = request->owner ? request->owner->GetNavStore().GetDataParent() : nullptr;
    if (!parent) return 0;
    if (parent->Kind() == ui::kKindSpreadSheet) {
        if (const ui::UIP_PAGE* page = static_cast<ui::UIP_LISTVIEW*>(parent)->CurrentPage()) {
            request->SetText(page->Name().c_str());
        }
    }
    return 1;
}

// Greys the button out of the focus order, or brings it back.
void SetButtonLive(ui::cUI_FieldRequest* request, bool live) {
    request->colour = {255, 255, 255, live ? std::uint8_t{255} : kGreyedAlpha};
    request->owner->SetFocusable(live);
    if (ui::cUI_Scene* scene = request->owner->scene) {
        scene->FocusList().MarkRebuild();
        scene->FocusList().Refresh(scene);
    }
}

std::int32_t HubFieldMatchContinue(ui::cUI_FieldRequest* request) {
    if (request->mode) MatchView.m_continue_pressed = 1;
    if (!request->owner || request->owner->Kind() != kKindButton) return 1;
    SetButtonLive(request, MatchView.m_skipping == 0 && MatchView.m_skip_pressed == 0);
    auto* button = static_cast<ui::UIP_BUTTON*>(request->owner);
    const LiveMatch* live = CurrentLiveMatch();
    const std::int32_t phase = live ? live->ScreenMode() : 0;
    std::int32_t title = 0;
    if (!MatchView.m_kickoff_done) {
        title = kContinueString;
    } else if (!MatchView.m_skipping && phase == LiveMatch::kScreenPaused) {
        title = kCarryOnString;
    } else if (live) {
        const std::int32_t state = live->CurrentPlayState();
        if (state == kPhaseBeforeKickOff) {
            title = kContinueString;
        } else if (state == kPhaseMatchOver || state == kPhaseHalfTime) {
            title = kCarryOnString;
        } else if (phase == LiveMatch::kScreenPlaying) {
            title = MatchView.m_paused ? kContinueString : kPauseString;
        }
    }
    if (title != 0) button->SetTitle(LanguageText(title));
    return 1;
}

std::int32_t HubFieldMatchSkip(ui::cUI_FieldRequest* request) {
    const LiveMatch* live = CurrentLiveMatch();
    // Skip plays the rest of the match at once, from any moment before full
    // time (the walk-out, play, a break, a stop in play): only a match that
    // is over has nothing to skip.
    const bool over = !live || live->CurrentPlayState() == LiveMatch::kEndPhase;
    if (request->mode && !over) MatchView.m_skip_pressed = 1;
    // While the flow trace is on, a press says whether it was taken.
    if (request->mode && ui::FlowTraceEnabled())
        WriteDebugLine(over ? "Flow: skip refused, the match is over" : "Flow: skip taken");
    if (!request->owner || request->owner->Kind() != kKindButton) return 1;
    if (MatchView.m_skipping || MatchView.m_skip_pressed || over) {
        if (MatchView.m_skip_pressed && request->owner->scene) {
            if (ui::cUI_Element* start = request->owner->scene->FindElementByName("PCB_start")) {
                start->SetFlagA(ui::flag_a::kDataDirty, true);
                start->RefreshDataField();
            }
        }
        SetButtonLive(request, false);
    } else {
        SetButtonLive(request, true);
    }
    return 1;
}

std::int32_t HubFieldMatchMenuRequest(ui::cUI_FieldRequest* request) {
    if (request->mode) MatchView.m_menu_request = 1;
    return 1;
}

std::int32_t HubFieldSetFlagOff(ui::cUI_FieldRequest* request) {
    if (request->mode) GameModeChoice = 0;
    return 0;
}

std::int32_t HubFieldSetFlagOn(ui::cUI_FieldRequest* request) {
    if (request->mode) GameModeChoice = 1;
    return 0;
}

// The friendly form's opponent line while no club is chosen, and its date
// box when the club has no free day left.
constexpr std::int32_t kNoOpponentString = 1070;
constexpr std::int32_t kNoFreeDayString = 1073;

std::int32_t FriendlyFieldOpponent(ui::cUI_FieldRequest* request) {
    const Club* club = refs::GetClub(request->inputRef);
    if (!club) return 0;
    request->SetText(club->GetName());
    request->resultRef = club->m_ref;
    // Every row of the club list reads this field as it is drawn; only the
    // row the user picks (the activated cell) becomes the opponent, not
    // whichever row was drawn last. The chosen row stands in yellow, whichever
    // row the cursor is on.
    if (request->mode) FriendlySettings.opponent = club->m_ref;
    if (FriendlySettings.opponent == club->m_ref) {
        const ui::UIColour yellow = ui::g_ui_colours.yellow;
        request->colour = {yellow.r, yellow.g, yellow.b, yellow.a};
    }
    return 1;
}

// The form's line naming the opponent ARRANGE books: the chosen club, or
// that none is chosen yet.
std::int32_t FriendlyFieldChosenOpponent(ui::cUI_FieldRequest* request) {
    const Club* club = FriendlySettings.opponent.IsClub() ? refs::ToClub(FriendlySettings.opponent) : nullptr;
    request->SetText(club ? club->GetName() : LanguageText(kNoOpponentString));
    request->resultRef = club ? club->m_ref : ObjectRef();
    return 1;
}

std::int32_t FriendlyFieldDate(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    const Club* club = world ? world->Users().GetCurrentClub() : nullptr;
    FixtureSystem* fixtures = world ? world->Competitions().GetFixtureSystem() : nullptr;
    if (!club || !fixtures) return 0;
    std::vector<const DayEntry*> days;
    fixtures->ListFreeDays(club->m_league, &days, club->m_ref, ObjectRef());
    if (days.size() > 100) days.resize(100);
    if (request->IsCountQuery()) return static_cast<std::int32_t>(days.size());
    // No day left to offer: the box says so, and no day is chosen.
    if (days.empty()) {
        request->SetText(LanguageText(kNoFreeDayString));
        FriendlySettings.date = 0;
        return 1;
    }
    if (request->row < 0 || request->row >= static_cast<std::int32_t>(days.size()) || !days[request->row])
        return 0;
    const DayEntry& day = *days[request->row];
    const Competition* league = club->RunningLeague();
    if (!league) return 0;
    // The day the friendly is booked on: the calendar's day moved into the
    // season by whole weeks, as the fixture is made.
    const PackedDate date = FixtureSystem::EntryDate(*league, day, true);
    char text[64] = {};
    GameClock::FormatDate(text, sizeof(text), GameClock::kDashed, date.ToMinutes(), &date,
                          CurrentCalendarTexts());
    request->SetText(text);
    // The conversation's action finds the day by the calendar's own minute
    // count, so that is what the choice keeps.
    FriendlySettings.date = day.date;
    return 1;
}

std::int32_t FriendlyFieldHomeAway(ui::cUI_FieldRequest* request) {
    if (request->IsCountQuery()) return 2;
    request->value = request->row != 0 ? 1 : 0;
    request->SetText(LanguageText(request->value ? kHomeString : kAwayString));
    FriendlySettings.homeAway = request->value;
    return 1;
}

std::int32_t FriendlyFieldCommit(ui::cUI_FieldRequest* request) {
    if (!request->mode) return 1;
    GameWorld* world = CurrentWorld();
    ScriptPlayer* player = world ? world->GetUserScriptPlayer() : nullptr;
    if (!player) return 1;
    FriendlyDateForm form;
    form.ref = FriendlySettings.opponent;
    form.date = FriendlySettings.date;
    form.home = FriendlySettings.homeAway & 0xFF;
    player->SetBuffer(EncodeForm(form));
    return 1;
}

}  // namespace

std::int32_t FriendlyPageCallback(ui::cUI_Element*, std::int32_t code) {
    // The form opens (or comes back) with no club chosen: a club picked on
    // an earlier form, or in a game since left, is no choice of this one.
    // The day and the venue are what their boxes show, written as they are
    // shown.
    if (code == kBind || code == ui::kTriggerReEntry) FriendlySettings.opponent = ObjectRef{};
    return 1;
}

void RegisterHubFields(ui::cUI_DataRegistry& registry) {
    registry.RegisterField(kHubContext, 223, HubFieldDateNow, 0);
    registry.RegisterField(kHubContext, 414, HubFieldListDate, 0);
    registry.RegisterField(kHubContext, 424, HubFieldToggle<424>, 0);
    registry.RegisterField(kHubContext, 425, HubFieldToggle<425>, 0);
    registry.RegisterField(kHubContext, 426, HubFieldToggle<426>, 0);
    registry.RegisterField(kHubContext, 427, HubFieldToggle<427>, 0);
    registry.RegisterField(kHubContext, 428, HubFieldToggle<428>, 0);
    registry.RegisterField(kHubContext, 429, HubFieldToggle<429>, 0);
    registry.RegisterField(kHubContext, 430, HubFieldToggle<430>, 0);
    registry.RegisterField(kHubContext, 431, HubFieldToggle<431>, 0);
    registry.RegisterField(kHubContext, 432, HubFieldToggle<432>, 0);
    registry.RegisterField(kHubContext, 433, HubFieldToggle<433>, 0);
    registry.RegisterField(kHubContext, 438, HubFieldCoreBusyStop, 0);
    registry.RegisterField(kHubContext, 499, HubFieldCounterA, 0);
    registry.RegisterField(kHubContext, 500, HubFieldCounterB, 0);
    registry.RegisterField(kHubContext, 501, HubFieldMatchSpeed, 0);
    registry.RegisterField(kHubContext, 502, HubFieldMatchReactions, 0);
    registry.RegisterField(kHubContext, 503, HubFieldMatchAlerts, 0);
    registry.RegisterField(kHubContext, 504, HubFieldSfxVolume, 0);
    registry.RegisterField(kHubContext, 531, HubFieldDataParentTitle, 0);
    registry.RegisterField(kHubContext, 661, HubFieldMatchContinue, 0);
    registry.RegisterField(kHubContext, 662, HubFieldMatchSkip, 0);
    registry.RegisterField(kHubContext, 663, HubFieldMatchMenuRequest, 0);
    registry.RegisterField(kHubContext, 215, HubFieldSetFlagOff, 0);
    registry.RegisterField(kHubContext, 216, HubFieldSetFlagOn, 0);
}

void RegisterFriendlyFields(ui::cUI_DataRegistry& registry) {
    registry.RegisterField(kClubContext, 50, FriendlyFieldOpponent, 0);
    registry.RegisterField(kFriendlyContext, 644, FriendlyFieldChosenOpponent, 0);
    registry.RegisterField(kFriendlyContext, 48, FriendlyFieldDate, 0);
    registry.RegisterField(kFriendlyContext, 49, FriendlyFieldHomeAway, 0);
    registry.RegisterField(kFriendlyContext, 51, FriendlyFieldCommit, 0);
}

}  // namespace varnok::frontend
