/*
 * Two debug windows built as control models. The flags dialog is driven by one table, kFlagBoxes,
 * which lays out the check boxes, gives them their first state and maps a click to the flag it
 * flips, directly in the CoreFlags it was given. The system information window is filled by
 * Refresh, which reads the UI system's counters, clears them and keeps peaks and frame rates
 * between calls. ShowAndRefresh stores the system that the Reset button later works on.
 */
#include "shell/core_flags_dialog.h"

#include <cstdio>
#include <string>

#include "base/core_flags.h"
#include "base/ptr_list.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene_clock.h"
#include "ui/runtime/ui_system.h"

namespace varnok::shell {
namespace {

using platform::ControlKind;
using platform::ControlRect;

// One check box and the flag behind it. The pointer to member lets the same table serve whichever
// CoreFlags object the dialog holds.
struct FlagBox {
    std::int32_t id;
    const char* text;
    RelaxedWord CoreFlags::*field;  // null: the skip-user-matches bit
};

// The order counts: the constructor pairs each row with the rectangle at the same index. A new row
// needs its own rectangle in the same place.
constexpr FlagBox kFlagBoxes[] = {
    {1003, "User Sackings", &CoreFlags::m_user_sackings},
    {1009, "Club Always Accept Manager", &CoreFlags::m_club_always_accepts_manager},
    {kFlagSkipUserMatches, "Skip User Matches", nullptr},
    {1002, "User Transfer Offers", &CoreFlags::m_user_transfer_offers},
    {1004, "Background Transfers", &CoreFlags::m_background_transfers},
    {1008, "Players Always Accept Offers", &CoreFlags::m_players_always_accept},
    {1000, "Scout Reports", &CoreFlags::m_scout_reports},
    {1001, "Coach Reports", &CoreFlags::m_coach_reports},
    {1006, "Injury Reports", &CoreFlags::m_injury_reports},
    {1005, "Account Reports", &CoreFlags::m_account_reports},
    {1010, "Ban Reports", &CoreFlags::m_ban_reports},
    {1007, "Appointments", &CoreFlags::m_appointments},
    {1012, "Filters", &CoreFlags::m_filters},
    {1050, "Run Forever", &CoreFlags::m_run_forever},
};

std::string Whole(std::int32_t value) {
    return std::to_string(value);
}

// The frame rate as a whole number for the lowest and average rates. A frame
// measured at 0 ms gives an infinite rate (a step backwards a negative one);
// a rate outside the int range, or not a number, gives 0 and is left out like
// any rate of 10 or less.
std::int32_t WholeRate(float rate) {
    // Written as a negated range test because each comparison with a NaN is false, so NaN ends
    // here too. Converting such a value to an integer would be undefined behaviour. A rate of 59.9
    // passes and is cut to 59.
    if (!(rate > -2147483648.0f && rate < 2147483648.0f)) return 0;
    return static_cast<std::int32_t>(rate);
}

// Four decimals, so 59.5 gives "59.5000". The largest float has 39 digits before the point, which
// with sign and decimals still fits the 64 characters.
std::string Fixed4(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.04f", static_cast<double>(value));
    return text;
}

}  // namespace

// Keeps a reference to the flags, not a copy, so they must outlive the dialog.
cDlg_DebugFlags::cDlg_DebugFlags(CoreFlags& flags) : flags_(flags) {
    model_ = platform::DialogModel(kCoreFlagsDialogId, "Set Core Flags", 440, 300);
    model_.Add(-1, ControlKind::kGroup, "Logic", {8, 8, 208, 84});
    model_.Add(-1, ControlKind::kGroup, "Transfers", {224, 8, 208, 84});
    model_.Add(-1, ControlKind::kGroup, "Reports", {8, 100, 208, 124});
    model_.Add(-1, ControlKind::kGroup, "Meetings", {224, 100, 208, 64});
    // Three boxes in each of the first two groups, five reports, two meetings.
    const ControlRect places[] = {
        {16, 24, 192, 16},  {16, 44, 192, 16},   {16, 64, 192, 16},   {232, 24, 192, 16}, {232, 44, 192, 16},
        {232, 64, 192, 16}, {16, 116, 192, 16},  {16, 136, 192, 16},  {16, 156, 192, 16}, {16, 176, 192, 16},
        {16, 196, 192, 16}, {232, 116, 192, 16}, {232, 136, 192, 16}, {232, 180, 192, 16}};
    // Walks the rectangles in step with the table, 14 of each. The last one, for "Run Forever",
    // lies below the Meetings group and belongs to no frame.
    std::size_t place = 0;
    for (const FlagBox& box : kFlagBoxes) model_.Add(box.id, ControlKind::kCheck, box.text, places[place++]);
    model_.Add(1, ControlKind::kButton, "OK", {352, 268, 80, 24});
}

// Null for an unknown id and also for the skip-user-matches box, which is a bit in a shared word
// and has no field of its own; OnCommand deals with that one before it asks here.
RelaxedWord* cDlg_DebugFlags::Field(std::int32_t id) const {
    for (const FlagBox& box : kFlagBoxes) {
        if (box.id == id && box.field) return &(flags_.*box.field);
    }
    return nullptr;
}

// Takes the check marks from the flags as they stand now, so changes made elsewhere since the
// dialog was built are shown. Any non-zero word counts as on.
bool cDlg_DebugFlags::OnInitDialog() {
    for (const FlagBox& box : kFlagBoxes) {
        const bool on = box.field ? (flags_.*box.field).load() != 0
                                  : (flags_.m_system_flags.load() & kSystemFlagSkipUserMatches) != 0;
        model_.SetCheck(box.id, on);
    }
    return true;
}

// A click changes the flag at once. OK therefore only closes the dialog, and there is nothing to
// apply or to take back.
void cDlg_DebugFlags::OnCommand(std::int32_t id) {
    if (id == 1) {
        EndDialog(1);
        return;
    }
    if (id == kFlagSkipUserMatches) {
        if (flags_.m_system_flags.load() & kSystemFlagSkipUserMatches) {
            // Only this one bit is changed, since the word may carry other system flags.
            flags_.m_system_flags &= ~kSystemFlagSkipUserMatches;
        } else {
            flags_.m_system_flags |= kSystemFlagSkipUserMatches;
        }
        return;
    }
    // The new value comes from the flag itself, not from the box: 0 becomes 1 and any other value
    // becomes 0. Ids without a field are ignored.
    if (RelaxedWord* field = Field(id)) *field = field->load() == 0 ? 1u : 0u;
}

// The ids given to the edit fields here are the ones Refresh writes to, so both must change
// together. Each counter row has three fields: the latest count, the last one that was not zero,
// and the highest.
cDlg_Sys_Info::cDlg_Sys_Info() {
    model_ = platform::DialogModel(kSysInfoDialogId, "System Information", 460, 330);
    model_.Add(-1, ControlKind::kGroup, "Graphics", {8, 8, 444, 84});
    model_.Add(-1, ControlKind::kStatic, "Total Geom Creations Per Frame", {16, 24, 200, 16});
    model_.Add(1023, ControlKind::kEdit, "", {220, 24, 70, 18});
    model_.Add(1024, ControlKind::kEdit, "", {296, 24, 70, 18});
    model_.Add(1025, ControlKind::kEdit, "", {372, 24, 70, 18});
    model_.Add(-1, ControlKind::kStatic, "Total G Subs PF", {16, 46, 200, 16});
    model_.Add(1026, ControlKind::kEdit, "", {220, 46, 70, 18});
    model_.Add(1027, ControlKind::kEdit, "", {296, 46, 70, 18});
    model_.Add(1028, ControlKind::kEdit, "", {372, 46, 70, 18});
    model_.Add(-1, ControlKind::kStatic, "FPS / Speed Scaler", {16, 68, 200, 16});
    model_.Add(1051, ControlKind::kEdit, "", {220, 68, 108, 18});
    model_.Add(1052, ControlKind::kEdit, "", {334, 68, 108, 18});
    model_.Add(-1, ControlKind::kGroup, "Data", {8, 96, 444, 40});
    model_.Add(-1, ControlKind::kStatic, "Total Data Primes Per Frame", {16, 112, 200, 16});
    model_.Add(1048, ControlKind::kEdit, "", {220, 112, 70, 18});
    model_.Add(1049, ControlKind::kEdit, "", {296, 112, 70, 18});
    model_.Add(1050, ControlKind::kEdit, "", {372, 112, 70, 18});
    model_.Add(-1, ControlKind::kGroup, "GFX", {8, 140, 444, 84});
    model_.Add(-1, ControlKind::kStatic, "Vram Refs", {16, 156, 90, 16});
    model_.Add(1056, ControlKind::kEdit, "", {110, 156, 90, 18});
    model_.Add(-1, ControlKind::kStatic, "Res Refs", {230, 156, 90, 16});
    model_.Add(1057, ControlKind::kEdit, "", {330, 156, 90, 18});
    model_.Add(-1, ControlKind::kStatic, "Lowest FPS", {16, 178, 90, 16});
    model_.Add(1058, ControlKind::kEdit, "", {110, 178, 90, 18});
    model_.Add(-1, ControlKind::kStatic, "Average FPS", {230, 178, 90, 16});
    model_.Add(1059, ControlKind::kEdit, "", {330, 178, 90, 18});
    model_.Add(-1, ControlKind::kStatic, "Primable Max", {16, 200, 90, 16});
    model_.Add(1060, ControlKind::kEdit, "", {110, 200, 90, 18});
    model_.Add(-1, ControlKind::kGroup, "SYSTEM", {8, 228, 444, 40});
    model_.Add(-1, ControlKind::kStatic, "Menus", {16, 244, 50, 16});
    model_.Add(1053, ControlKind::kEdit, "", {70, 244, 60, 18});
    model_.Add(-1, ControlKind::kStatic, "Purgable", {150, 244, 60, 16});
    model_.Add(1054, ControlKind::kEdit, "", {214, 244, 60, 18});
    model_.Add(-1, ControlKind::kStatic, "Active", {294, 244, 50, 16});
    model_.Add(1055, ControlKind::kEdit, "", {348, 244, 60, 18});
    model_.Add(kSysInfoReset, ControlKind::kButton, "Reset", {372, 296, 80, 24});
    // Has to come after the last Add, because it marks only the controls already in the model.
    for (platform::Control& control : model_.controls) {
        if (control.kind == ControlKind::kEdit) control.readOnly = true;
    }
}

// Remembers the system for a later Reset, so the pointer must stay valid while the button can be
// pressed.
void cDlg_Sys_Info::ShowAndRefresh(ui::cUI_System* system) {
    created_ = 1;
    visible_ = true;
    system_ = system;
    Refresh(system);
}

// Does nothing before the first showing. Peaks and rates are kept, so the window continues from
// them when shown again.
void cDlg_Sys_Info::Hide() {
    if (created_) visible_ = false;
}

// Reading a counter also sets it back to zero, so the figures cover the time since the previous
// call. They are per frame only if this runs once a frame. Without a system nothing is touched.
void cDlg_Sys_Info::Refresh(ui::cUI_System* system) {
    if (!system) return;
    struct Counter {
        std::int32_t* value;
        std::int32_t* highest;
        std::int32_t fields[3];
    };
    // Points at the live counters in the system, paired with the peaks held in this window and the
    // three fields of each row.
    const Counter counters[] = {{&system->geomCreations, &highestGeom_, {1023, 1024, 1025}},
                                {&system->geomSubs, &highestSubs_, {1026, 1027, 1028}},
                                {&system->dataFieldRefreshes, &highestPrimes_, {1048, 1049, 1050}}};
    for (const Counter& counter : counters) {
        const std::int32_t value = *counter.value;
        model_.SetText(counter.fields[0], Whole(value));
        // A zero leaves the second field alone, so a short burst stays readable. After counts of
        // 12 and then 0 the row shows 0, 12 and a highest of 12, if no earlier count was higher.
        if (value != 0) model_.SetText(counter.fields[1], Whole(value));
        if (value > *counter.highest) {
            *counter.highest = value;
            model_.SetText(counter.fields[2], Whole(value));
        }
        *counter.value = 0;
    }

    ui::cUI_SceneClock& clock = system->Clock();
    model_.SetText(1051, Fixed4(clock.frameRate));
    const std::int32_t whole = WholeRate(clock.frameRate);
    // The test uses the rate after cutting, so 10.9 becomes 10 and is left out, while 11.0 counts.
    // Left-out frames change neither the lowest rate nor the average.
    if (whole > 10) {
        if (whole < lowestRate_) lowestRate_ = whole;
        // A running average in which the newest rate weighs half: from 40, a rate of 60 gives 50
        // and another 60 gives 55. Older frames fade quickly, so it is not the mean of the whole
        // run.
        averageRate_ = (clock.frameRate + averageRate_) / 2.0f;
        model_.SetText(1059, Whole(static_cast<std::int32_t>(averageRate_)));
    }
    model_.SetText(1052, Fixed4(clock.Scale()));

    std::int32_t open = 0;
    std::int32_t purgable = 0;
    std::int32_t active = 0;
    // One walk over the open nodes gathers all three counts. A node can add to both purgable and
    // active.
    for (auto* node = system->Flow().Menus().OpenNodes().First(); node; node = node->next) {
        ++open;
        if (node->item->GetExit()) ++purgable;
        if (node->item->IsMenu() && node->item->IsActive()) ++active;
    }
    model_.SetText(1053, Whole(open));
    model_.SetText(1054, Whole(purgable));
    model_.SetText(1055, Whole(active));

    // Without a resource manager the two texture fields keep their earlier text.
    if (ui::cUI_ResourceManager* resources = system->Resources()) {
        model_.SetText(1056, Whole(resources->CountExtraTextureRefs()));
        model_.SetText(1057, Whole(resources->SumTextureRefCounts()));
    }
    // Written even when no rate has counted yet, so after a Reset the field shows
    // kSysInfoLowestStart until a lower rate above 10 arrives.
    model_.SetText(1058, Whole(lowestRate_));
    model_.SetText(1060, Whole(system->primableMax));
}

void cDlg_Sys_Info::OnReset(ui::cUI_System* system) {
    spare_[0] = spare_[1] = 0;
    // With the peaks at 0, the next count above zero becomes the new highest and rewrites its
    // field.
    highestGeom_ = highestPrimes_ = highestSubs_ = 0;
    if (system) {
        system->geomSubs = 0;
        system->dataFieldRefreshes = 0;
    }
    model_.SetText(1023, "0");
    model_.SetText(1050, "0");
    lowestRate_ = kSysInfoLowestStart;
}

// The system is null if the window was never shown; OnReset accepts that and then resets only the
// window's own values.
void cDlg_Sys_Info::OnCommand(std::int32_t id) {
    if (id == kSysInfoReset) OnReset(system_);
}

// Built on the first call and shared by all callers, so the peaks and rates last until the program
// ends.
cDlg_Sys_Info& SysInfoWindow() {
    static cDlg_Sys_Info window;
    return window;
}

}  // namespace varnok::shell
