/*
 * Lays out the options window and keeps its controls in step with the sound manager's volume and
 * the current user's option words. Refresh is the one path from stored state to the controls: it
 * runs when the dialog opens, after a command other than Exit and after the slider is released.
 * Clicks travel the other way, changing the live match or the user's second option word before
 * Refresh redraws the boxes from what is stored. The user is looked up afresh each time and not
 * kept between calls.
 */
#include "shell/options_dialog.h"

#include "match/live/live_match.h"
#include "people/user_manager.h"
#include "ui/runtime/sound_manager.h"
#include "world/game_world.h"
#include "world/user_table.h"

namespace varnok::shell {
namespace {

using platform::ControlKind;

// The Game Type boxes by stored match type 0..3, and the display mode each
// click hands to the live match.
constexpr std::int32_t kTypeBoxes[4] = {kOptionsStatsOnly, kOptionsKeyEvents, kOptionsExtended,
                                        kOptionsFullMatch};
// Refresh clears and enables the boxes through this list, so a check box left out of it would keep
// an old mark.
constexpr std::int32_t kCheckIds[12] = {
    kOptionsFullMatch, kOptionsKeyEvents, kOptionsExtended,    kOptionsStatsOnly, 1053, 1054, 1055, 1056,
    kOptionsAlertsOn,  kOptionsAlertsOff, kOptionsCameraPitch, kOptionsCameraBall};

}  // namespace

// Only builds the layout; ranges, marks and enabled states come from Refresh through OnInitDialog.
// The sound manager is held as a plain pointer and not owned.
Dlg_OptionsMenu::Dlg_OptionsMenu(ui::cUI_SoundManager* sound) : sound_(sound) {
    model_ = platform::DialogModel(kOptionsDialogId, "Galdric 2006/2007 Options", 420, 300);
    model_.Add(-1, ControlKind::kGroup, "Volume", {8, 8, 404, 64});
    model_.Add(-1, ControlKind::kStatic, "Master Volume", {16, 24, 100, 16});
    model_.Add(-1, ControlKind::kStatic, "Minimum", {120, 48, 60, 16});
    model_.Add(-1, ControlKind::kStatic, "Maximum", {340, 48, 64, 16});
    model_.Add(kOptionsVolume, ControlKind::kTrackBar, "", {120, 24, 284, 20});
    model_.Add(-1, ControlKind::kGroup, "Match Optoins", {8, 80, 404, 180});
    model_.Add(-1, ControlKind::kGroup, "Game Type", {16, 96, 190, 80});
    model_.Add(kOptionsFullMatch, ControlKind::kCheck, "Full Match", {24, 112, 90, 16});
    model_.Add(kOptionsExtended, ControlKind::kCheck, "Extended", {24, 132, 90, 16});
    model_.Add(kOptionsKeyEvents, ControlKind::kCheck, "Key Events", {114, 112, 90, 16});
    model_.Add(kOptionsStatsOnly, ControlKind::kCheck, "Stats Only", {114, 132, 90, 16});
    model_.Add(-1, ControlKind::kGroup, "Game Speed", {214, 96, 190, 80});
    model_.Add(1053, ControlKind::kCheck, "Normal", {222, 112, 90, 16});
    model_.Add(1054, ControlKind::kCheck, "Medium", {222, 132, 90, 16});
    model_.Add(1055, ControlKind::kCheck, "Fast", {312, 112, 90, 16});
    model_.Add(1056, ControlKind::kCheck, "Very Fast", {312, 132, 90, 16});
    model_.Add(-1, ControlKind::kGroup, "Match Alerts", {16, 184, 190, 56});
    model_.Add(kOptionsAlertsOn, ControlKind::kCheck, "On", {24, 204, 80, 16});
    model_.Add(kOptionsAlertsOff, ControlKind::kCheck, "Off", {114, 204, 80, 16});
    model_.Add(-1, ControlKind::kGroup, "Camera Mode", {214, 184, 190, 56});
    model_.Add(kOptionsCameraPitch, ControlKind::kCheck, "Full Match", {222, 204, 90, 16});
    model_.Add(kOptionsCameraBall, ControlKind::kCheck, "Ball Camera", {312, 204, 90, 16});
    model_.Add(1, ControlKind::kButton, "Exit", {332, 268, 80, 24});
}

bool Dlg_OptionsMenu::OnInitDialog() {
    Refresh();
    return true;
}

void Dlg_OptionsMenu::Refresh() {
    // Cleared before the early return below, so no mark of an earlier user stays when there is
    // none now.
    for (std::int32_t id : kCheckIds) model_.SetCheck(id, false);
    if (platform::Control* slider = model_.Find(kOptionsVolume)) {
        slider->rangeMin = 0;
        slider->rangeMax = 255;
        // The low byte alone is used, which keeps the position within the 0 to 255 range.
        slider->position = sound_ ? (sound_->GetSfxVolume() & 0xFF) : 0;
        slider->enabled = true;
    }
    UserManager* user = CurrentWorld() ? CurrentUserManager() : nullptr;
    // Must come before the full match case below, which turns the speed boxes off again.
    for (std::int32_t id : kCheckIds) model_.Enable(id, user != nullptr);
    if (!user) return;

    // The field is two bits wide, so its values 0 to 3 all fall inside kTypeBoxes; a stored 2, for
    // example, checks Extended.
    const std::uint32_t type = FlagField(user->userFlags, kUserFlagsMatchDisplay);
    model_.SetCheck(kTypeBoxes[type], true);
    // The speed boxes are off for the full match.
    if (kTypeBoxes[type] == kOptionsFullMatch) {
        for (std::int32_t id = 1053; id <= 1056; ++id) model_.Enable(id, false);
    }
    // The speed is an offset from the first speed box: a stored 2 checks 1055, Fast.
    model_.SetCheck(1053 + static_cast<std::int32_t>(FlagField(user->userFlags2, kUserFlags2GameSpeed)),
                    true);
    model_.SetCheck((user->userFlags2 & kUserFlag2MatchAlerts) ? kOptionsAlertsOn : kOptionsAlertsOff, true);
    model_.SetCheck((user->userFlags2 & kUserFlag2BallCamera) ? kOptionsCameraBall : kOptionsCameraPitch,
                    true);
}

void Dlg_OptionsMenu::OnCommand(std::int32_t id) {
    // Handled before the user lookup, so the dialog can be closed without a world or user.
    if (id == 1) {
        EndDialog(1);
        return;
    }
    GameWorld* world = CurrentWorld();
    UserManager* user = world ? CurrentUserManager() : nullptr;
    if (!user) {
        Refresh();
        return;
    }
    // The world is not null from here on, because a user is only looked up when there is one.
    switch (id) {
        case kOptionsFullMatch:
            world->GetLiveMatch().SetDisplayMode(LiveMatch::kDisplayFullMatch);
            break;
        case kOptionsExtended:
            world->GetLiveMatch().SetDisplayMode(LiveMatch::kDisplayExtended);
            break;
        case kOptionsKeyEvents:
            world->GetLiveMatch().SetDisplayMode(LiveMatch::kDisplayKeyEvents);
            break;
        case kOptionsStatsOnly:
            world->GetLiveMatch().SetDisplayMode(LiveMatch::kDisplayStatsOnly);
            break;
        case 1053:
        case 1054:
        case 1055:
        case 1056:
            // Reverses the offset used in Refresh: a click on 1056 passes 3 as the new speed.
            user->userFlags2 =
                WithFlagField(user->userFlags2, kUserFlags2GameSpeed, static_cast<std::uint32_t>(id - 1053));
            break;
        case kOptionsAlertsOn:
            user->userFlags2 |= kUserFlag2MatchAlerts;
            break;
        case kOptionsAlertsOff:
            user->userFlags2 &= ~kUserFlag2MatchAlerts;
            break;
        case kOptionsCameraPitch:
            user->userFlags2 &= ~kUserFlag2BallCamera;
            break;
        case kOptionsCameraBall:
            user->userFlags2 |= kUserFlag2BallCamera;
            break;
        default:
            break;
    }
    // Redrawing from stored state makes each group of check boxes act as a single choice.
    Refresh();
}

void Dlg_OptionsMenu::SetVolumeFromSlider() {
    const platform::Control* slider = model_.Find(kOptionsVolume);
    // The position is passed on unscaled, since Refresh gives the slider the volume's own range.
    if (sound_ && slider) sound_->SetSfxVolume(slider->position);
}

void Dlg_OptionsMenu::OnTrackReleased(std::int32_t id) {
    if (id != kOptionsVolume) return;
    SetVolumeFromSlider();
    Refresh();
}

void Dlg_OptionsMenu::PreTranslateMessage() {
    // Leaves out Refresh, so the controls are not rebuilt while the slider is being moved.
    SetVolumeFromSlider();
}

}  // namespace varnok::shell
