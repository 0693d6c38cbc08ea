#pragma once
// The options dialog: the sound-effects volume (a track bar, 0..255) and
// the current user's match options, kept in his two option words: the
// stored match type (first word, bits 29-30), the game speed (second word,
// bits 0-1), match alerts (0x40) and the ball camera (0x80). A game-type
// click sets only the live match's display mode; the stored type is what
// the boxes show.

#include <cstdint>

#include "platform/dialog_model.h"

namespace varnok::ui {
class cUI_SoundManager;
}

namespace varnok::shell {

inline constexpr std::int32_t kOptionsDialogId = 140;
inline constexpr std::int32_t kOptionsVolume = 1046;
inline constexpr std::int32_t kOptionsFullMatch = 1047;
inline constexpr std::int32_t kOptionsKeyEvents = 1048;
inline constexpr std::int32_t kOptionsExtended = 1049;
inline constexpr std::int32_t kOptionsStatsOnly = 1050;
inline constexpr std::int32_t kOptionsSpeedNormal = 1053;  // 1053..1056: speeds 0..3
inline constexpr std::int32_t kOptionsAlertsOn = 1057;
inline constexpr std::int32_t kOptionsAlertsOff = 1058;
inline constexpr std::int32_t kOptionsCameraPitch = 1059;
inline constexpr std::int32_t kOptionsCameraBall = 1060;

class Dlg_OptionsMenu : public platform::CDialog {
public:
    // `sound` is the UI's sound manager (null: the volume shows 0 and
    // moving it does nothing).
    explicit Dlg_OptionsMenu(ui::cUI_SoundManager* sound);

    bool OnInitDialog() override;
    // Rebuilds every control from the world, the user and the volume.
    void Refresh();
    void OnCommand(std::int32_t id) override;
    // The volume takes the slider's position when the slider lets go.
    void OnTrackReleased(std::int32_t id) override;
    // The volume follows the slider while it moves.
    void PreTranslateMessage() override;

private:
    void SetVolumeFromSlider();

    ui::cUI_SoundManager* sound_;
};

}  // namespace varnok::shell
