#pragma once
// The developer windows over the core switches and the UI's per-frame
// counters: "Set Core Flags" (one check box per switch, each click toggles
// its switch at once) and "System Information" (the frame's geometry,
// sub-count and data-prime counters with their highest values, the frame
// rate with its lowest and average, the speed scale, the resource
// reference counts and the open flow nodes).

#include <cstdint>

#include "platform/dialog_model.h"

namespace varnok {
struct CoreFlags;
class RelaxedWord;
}  // namespace varnok

namespace varnok::ui {
class cUI_System;
}

namespace varnok::shell {

inline constexpr std::int32_t kCoreFlagsDialogId = 134;
inline constexpr std::int32_t kFlagSkipUserMatches = 1011;

class cDlg_DebugFlags : public platform::CDialog {
public:
    explicit cDlg_DebugFlags(CoreFlags& flags);

    // Every box from its switch.
    bool OnInitDialog() override;
    // A box toggles its switch (0 becomes 1, anything else 0; 1011 the
    // skip-user-matches bit); button 1 ends the dialog.
    void OnCommand(std::int32_t id) override;

private:
    RelaxedWord* Field(std::int32_t id) const;

    CoreFlags& flags_;
};

inline constexpr std::int32_t kSysInfoDialogId = 145;
inline constexpr std::int32_t kSysInfoReset = 1042;
inline constexpr std::int32_t kSysInfoLowestStart = 9999999;

class cDlg_Sys_Info : public platform::CDialog {
public:
    cDlg_Sys_Info();

    // Makes the window on the first call, shows it and refreshes it.
    void ShowAndRefresh(ui::cUI_System* system);
    // Hides the window once it exists.
    void Hide();
    bool Visible() const { return visible_; }
    bool Created() const { return created_ != 0; }

    // Writes the fields from the UI system (nothing without one) and
    // clears its three per-frame counters.
    void Refresh(ui::cUI_System* system);
    // "Reset": the highest values, the spare words and the UI's sub-count
    // and data-prime counters to 0; 1023 and 1050 read "0"; the lowest frame
    // rate starts over (the average stays).
    void OnReset(ui::cUI_System* system);
    void OnCommand(std::int32_t id) override;
    // The system the window's own "Reset" button acts on.
    void SetSystem(ui::cUI_System* system) { system_ = system; }

    std::int32_t HighestGeom() const { return highestGeom_; }
    std::int32_t LowestRate() const { return lowestRate_; }
    float AverageRate() const { return averageRate_; }

private:
    std::int32_t created_ = 0;
    std::int32_t spare_[2] = {0, 0};
    std::int32_t highestGeom_ = 0;
    std::int32_t highestPrimes_ = 0;
    std::int32_t highestSubs_ = 0;
    std::int32_t lowestRate_ = kSysInfoLowestStart;
    float averageRate_ = 0;
    bool visible_ = false;
    ui::cUI_System* system_ = nullptr;
};

// The one system-information window of the program.
cDlg_Sys_Info& SysInfoWindow();

}  // namespace varnok::shell
