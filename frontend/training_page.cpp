// The training page ("Training"): the user's week as 7 x 6 pictures, a
// palette of the 12 session kinds and five bars with the share of each kind
// of work. Picking a cell and then a kind writes the kind into the cell.

#include <array>
#include <cstdio>

#include "frontend/menu_callbacks.h"
#include "frontend/page_binders.h"
#include "people/training_schedule.h"
#include "people/user_manager.h"
#include "ui/elements/element.h"
#include "ui/elements/element_id.h"
#include "ui/elements/texture.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/scene.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace {

constexpr std::int32_t kDays = 7;
constexpr std::int32_t kSlots = 6;
constexpr std::int32_t kKinds = 12;
constexpr std::int32_t kCategories = 5;

// The index is the day number passed to the schedule, with Sunday as 0.
constexpr const char* kDayPrefixes[kDays] = {"trn_SUN", "trn_MON", "trn_TUE", "trn_WED",
                                             "trn_THU", "trn_FRI", "trn_SAT"};
// The index is the session kind written into the schedule, so the order has to match the pictures
// in TrainingPictureName: entry 6 is trn_GYM here and trngym there.
constexpr const char* kPaletteNames[kKinds] = {"trn_REST",
                                               "trn_PENALTIES",
                                               "trn_SKILLS",
                                               "trn_SET_PIECES_FOR",
                                               "trn_SET_PIECES_AGAINST",
                                               "trn_TACTICAL_PLAY",
                                               "trn_GYM",
                                               "trn_SPEED",
                                               "trn_STAMINA",
                                               "trn_MATCH_PLAY",
                                               "trn_5_A-SIDE",
                                               "trn_ATTACK_VS_DEFENSE"};
// In the order of the category numbers that SessionCategory returns, since the counts are matched
// to the bars by index.
constexpr const char* kBarNames[kCategories] = {"PCSC_no_activity", "PCSC_tactical", "PCSC_physical",
                                                "PCSC_skill", "PCSC_match-play"};

// The chosen cell has to outlast the focus, which leaves the grid when a kind is picked. At the
// start it is day 0, slot 0, so a kind picked before any cell goes there.
struct TrainingPageState {
    std::array<std::array<ui::cUI_Element*, kSlots>, kDays> grid{};
    std::array<ui::cUI_Element*, kKinds> palette{};
    std::array<ui::cUI_Element*, kCategories> bars{};
    std::int32_t day = 0;
    std::int32_t slot = 0;
    std::int32_t kind = 0;
};
TrainingPageState g_page;

TrainingSchedule* UserSchedule() {
    UserManager* user = CurrentUserManager();
    return user ? &user->schedule : nullptr;
}

void ShowSession(ui::cUI_Element* cell, std::int32_t kind) {
    // The kind is checked because the cast below does not check it; a null cell or an element that
    // is no texture is passed over.
    if (!cell || cell->Kind() != ui::kKindTexture) return;
    static_cast<ui::cUI_Texture*>(cell)->SetBitmapByName(TrainingPictureName(kind));
}

void TrainingGridRefresh() {
    const TrainingSchedule* schedule = UserSchedule();
    if (!schedule) return;
    for (std::int32_t day = 0; day < kDays; ++day) {
        for (std::int32_t slot = 0; slot < kSlots; ++slot)
            ShowSession(g_page.grid[day][slot], schedule->GetSession(day, slot));
    }
}

void TrainingPageBind(ui::cUI_Element* element) {
    // Cleared before the scene is tested, so a failed bind leaves no pointers from an earlier one.
    // The chosen cell goes back to the first as well.
    g_page = TrainingPageState{};
    ui::cUI_Scene* scene = element ? element->scene : nullptr;
    if (!scene) return;
    char name[32];
    for (std::int32_t day = 0; day < kDays; ++day) {
        for (std::int32_t slot = 0; slot < kSlots; ++slot) {
            // The names count slots from 1: day 1, slot 0 is "trn_MON1".
            std::snprintf(name, sizeof(name), "%s%d", kDayPrefixes[day], slot + 1);
            g_page.grid[day][slot] = scene->FindElementByName(name);
        }
    }
    for (std::int32_t kind = 0; kind < kKinds; ++kind)
        g_page.palette[kind] = scene->FindElementByName(kPaletteNames[kind]);
    // This draws into the cells found above, so it has to come after the grid loop.
    TrainingGridRefresh();
    for (std::int32_t c = 0; c < kCategories; ++c) g_page.bars[c] = scene->FindElementByName(kBarNames[c]);
}

void TrainingPageUpdate(std::int32_t code) {
    const ui::cUI_Element* focused = ui::Input().focused;
    bool onPalette = false;
    for (std::int32_t day = 0; day < kDays; ++day) {
        for (std::int32_t slot = 0; slot < kSlots; ++slot) {
            // The test of focused keeps a cell that is null from matching when nothing has the
            // focus. With the focus off the grid, the last chosen day and slot stay.
            if (focused && g_page.grid[day][slot] == focused) {
                g_page.day = day;
                g_page.slot = slot;
            }
        }
    }
    for (std::int32_t kind = 0; kind < kKinds; ++kind) {
        if (focused && g_page.palette[kind] == focused) {
            g_page.kind = kind;
            onPalette = true;
        }
    }
    TrainingSchedule* schedule = UserSchedule();
    // Only the message that the focus has moved writes a session. Without that test, the frame
    // call would write the same kind again for as long as the focus rests on the palette.
    if (onPalette && code == kFocusMovedMessage && schedule) {
        schedule->SetSession(g_page.day, g_page.slot, g_page.kind);
        ShowSession(g_page.grid[g_page.day][g_page.slot], g_page.kind);
    }
    if (!schedule) return;
    // One counter more than there are bars: sessions of category 5 are counted but have no bar.
    std::array<std::int32_t, kCategories + 1> counts{};
    for (std::int32_t day = 0; day < kDays; ++day) {
        for (std::int32_t slot = 0; slot < kSlots; ++slot) {
            const std::int32_t category = TrainingSchedule::SessionCategory(schedule->GetSession(day, slot));
            if (category >= 0 && category <= kCategories) ++counts[category];
        }
    }
    constexpr std::int32_t kTotal = kDays * kSlots;
    for (std::int32_t c = 0; c < kCategories; ++c) {
        // The share is a whole percentage of all 42 sessions, rounded down: 21 give 50, 5 give 11.
        // A count of 0 is shown as 1, and the bars need not add up to 100.
        SetBarValue(g_page.bars[c], counts[c] == 0 ? 1 : counts[c] * 100 / kTotal);
    }
}

}  // namespace

const char* TrainingPictureName(std::int32_t kind) {
    constexpr const char* kPictures[kKinds] = {"trnrest", "trnpens", "trnskill", "trnspf",
                                               "trnspa",  "trntp",   "trngym",   "trnspd",
                                               "trnstam", "trnmp",   "trn5as",   "trnAvD"};
    // A kind out of range falls back to the first picture, "trnrest", so the result is never null.
    return kind >= 0 && kind < kKinds ? kPictures[kind] : kPictures[0];
}

std::int32_t TrainingPageCallback(ui::cUI_Element* element, std::int32_t code) {
    // Codes that PageCallbackRuns turns down are answered with 1, the same as those handled.
    if (!PageCallbackRuns(element, code)) return 1;
    switch (code) {
        case 0:
            TrainingPageBind(element);
            break;
        case 1:
            // The frame code follows the focus and refreshes the bars but cannot change the
            // schedule, as it differs from kFocusMovedMessage.
            TrainingPageUpdate(1);
            break;
        case kFocusMovedMessage:
            TrainingPageUpdate(kFocusMovedMessage);
            break;
        case 2:
            // Drops the element pointers, so a later update finds no cell, kind or bar until the
            // page is bound again.
            g_page = TrainingPageState{};
            break;
        default:
            break;
    }
    return 1;
}

}  // namespace varnok::frontend
