/*
 * Supplies the main frame's menu tables, the rule for which commands count as handled, and the
 * About box. The frame takes its menus from FrameMenus, asks CommandHandled both when drawing an
 * item's state and when routing a picked command, and calls ShowAboutBox for the About command.
 * The tables hold only ids and labels; enabled and checked states are found elsewhere at drawing
 * time.
 */
#include "shell/frame_menus.h"

#include <iterator>

#include "platform/dialog_model.h"
#include "shell/app_icon.h"
#include "shell/main_frame_commands.h"

namespace varnok::shell {

namespace {

using platform::Menu;

// Dialog 100: the application's icon, the caption, the legal notice and OK.
class CAboutDlg : public platform::CDialog {
public:
    CAboutDlg() {
        model_ = platform::DialogModel(100, "Galdric 2006/2007", 420, 150);
        platform::Control& icon =
            model_.Add(kAboutIcon, platform::ControlKind::kIcon, "", {16, 16, kAppIconSide, kAppIconSide});
        icon.picture = AppIconPixels();
        model_.Add(-1, platform::ControlKind::kStatic, "Galdric 2006/2007", {64, 16, 340, 18});
        for (std::size_t i = 0; i < std::size(kAboutNotice); ++i) {
            // The notice lines are 18 pixels apart, at y = 44, 62 and 80. The button starts at
            // 116, so one more line (98 to 116) just fits; beyond that the button and the dialog's
            // height have to move.
            model_.Add(-1, platform::ControlKind::kStatic, kAboutNotice[i],
                       {64, 44 + static_cast<std::int32_t>(i) * 18, 340, 18});
        }
        model_.Add(1, platform::ControlKind::kButton, "OK", {324, 116, 80, 24});
    }
    void OnCommand(std::int32_t id) override {
        // Only the button with id 1 ends the dialog; the static texts carry id -1 and do nothing
        // here.
        if (id == 1) EndDialog(1);
    }
};

}  // namespace

std::vector<Menu> FrameMenus(std::int32_t resourceId) {
    // Only the developer id is tested: any other id, not just the player's, gets the short player
    // menu.
    if (resourceId == kDeveloperMenuId) {
        // The options, choosers and credits have their commands (and the
        // choosers and credits their enabled states) but no item of their
        // own in the menu's list; the developer's "File" menu carries them.
        return {
            {"&File",
             {{kCmdOptions, "&Options..."},
              {kCmdLoad, "&Load..."},
              {kCmdSave, "&Save..."},
              {kCmdCredits, "&Credits"},
              {0, ""},
              {kCmdExit, "E&xit"}}},
            {"&Edit",
             {{kCmdEditUndo, "&Undo\tCtrl+Z"},
              {0, ""},
              {kCmdEditCut, "Cu&t\tCtrl+X"},
              {kCmdEditCopy, "&Copy\tCtrl+C"},
              {kCmdEditPaste, "&Paste\tCtrl+V"}}},
            {"&View", {{kCmdStatusBar, "&Status Bar"}, {kCmdSystemView, "System View"}}},
            {"&Debug Options",
             {{kCmdSetFlags, "Set &Flags"},
              {kCmdEndOfSeason, "Goto End Of &Season"},
              {kCmdNextMatch, "Goto Next &Match"},
              {kCmdShowDebugStats, "Show Debug Stats"},
              {kCmdShowStandings, "Show Standings"},
              {kCmdViewClubs, "View Clubs"},
              {kCmdMessagesEditor, "Messages Editor"},
              {kCmdSystemInformation, "System Information"}}},
            {"&Memory",
             {{kCmdHeapCheck, "Heap Check"},
              {kCmdHeapReportAll, "Heap Report ALL"},
              {kCmdHeapReportBasic, "Heap Report Basic"}}},
            {"&Help", {{kCmdAbout, "&About Varnok..."}}},
            {"Textures",
             {{kCmdSaveTextureGraph, "Save Texture Graph"}, {kCmdTextureHits, "View Current Texture Hits"}}},
        };
    }
    return {
        {"&File", {{kCmdExit, "E&xit"}}},
        {"Window", {{kCmdAbout, "&About Varnok/2007"}}},
    };
}

// Lists the exceptions, so a new command counts as handled unless it is added here. Such an id is
// then routed to the frame's OnCommand, and its menu state comes from GetCommandState.
bool CommandHandled(std::int32_t id) {
    switch (id) {
        case kCmdEditUndo:
        case kCmdEditCut:
        case kCmdEditCopy:
        case kCmdEditPaste:
        case kCmdStatusBar:
            return false;
        default:
            return true;
    }
}

void ShowAboutBox() {
    CAboutDlg about;
    // Blocks until the box is ended, so the dialog can live on the stack; its result is not
    // needed.
    platform::DoModal(about);
}

}  // namespace varnok::shell
