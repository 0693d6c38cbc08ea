// The main frame's bars: the menu bar atop the game view and the log docked
// below it, drawn by the frame on its window's bars; and the system
// information window, which lives in a window of its own.
#include <algorithm>
#include <cstdio>

#include "platform/dialog_canvas.h"
#include "platform/dialog_draw.h"
#include "shell/core_flags_dialog.h"
#include "shell/frame_menus.h"
#include "shell/game_app.h"
#include "shell/log_window.h"

namespace varnok::shell {

namespace {

// Log lines shown at once, not counting the header row.
constexpr std::int32_t kLogRows = 8;
constexpr std::int32_t kNumberColumn = 50;

// Tells the mouse messages, which the bars may take, from the rest, which PreTranslateMessage lets
// pass on.
bool IsPointer(const platform::WindowMessage& message) {
    switch (message.type) {
        case platform::WindowMessageType::kMouseMove:
        case platform::WindowMessageType::kLButtonDown:
        case platform::WindowMessageType::kLButtonUp:
        case platform::WindowMessageType::kLButtonDblClk:
        case platform::WindowMessageType::kRButtonDown:
        case platform::WindowMessageType::kRButtonUp:
        case platform::WindowMessageType::kRButtonDblClk:
        case platform::WindowMessageType::kMButtonDown:
        case platform::WindowMessageType::kMButtonUp:
        case platform::WindowMessageType::kMouseWheel:
            return true;
        default:
            return false;
    }
}

}  // namespace

// One header row more than the log lines, plus two pixels of border above and below: with a row of
// 16 the bar is 9 * 16 + 4 = 148 high.
std::int32_t CMainFrame::LogBarHeight() {
    return (kLogRows + 1) * platform::DialogSession::RowHeight() + 4;
}

void CMainFrame::ShowBars(std::int32_t menuId) {
    platform::Window* window = GetWindow();
    if (!window) return;
    menuBar_.SetMenus(FrameMenus(menuId));
    // Set before the drawing, since DrawMenuBar returns at once while the bars are not shown.
    barsShown_ = true;
    DrawMenuBar();
    window->Repaint();
}

void CMainFrame::DrawMenuBar() {
    platform::Window* window = GetWindow();
    if (!window || !barsShown_) return;
    // The bars' heights follow the font's line (installed after the frame).
    window->SetBars(platform::MenuBar::Height(), logBarVisible_ ? LogBarHeight() : 0);
    const std::int32_t width = window->GetClientSize().width;
    if (width <= 0) return;
    const platform::Canvas bar = menuBar_.DrawBar(width);
    window->SetBarPicture(platform::WindowArea::kTopBar, bar.Pixels(), bar.Width());
    const platform::ControlRect drop = menuBar_.DropDownRect();
    // A drop-down of no width means no menu is open; the empty overlay then replaces the picture
    // of one drawn earlier. Item states are asked for at each drawing, so an open menu shows them
    // as they are at that moment.
    if (drop.w > 0) {
        const platform::Canvas picture =
            menuBar_.DrawDropDown([this](std::int32_t id) { return MenuState(id); });
        window->SetOverlay(drop.x, drop.y, picture.Width(), picture.Height(), picture.Pixels());
    } else {
        window->SetOverlay(0, 0, 0, 0, {});
    }
}

void CMainFrame::DrawLogBar() {
    platform::Window* window = GetWindow();
    if (!window || !barsShown_ || !logBarVisible_ || !log_) return;
    const std::int32_t width = window->GetClientSize().width;
    if (width <= 0) return;
    const std::int32_t row = platform::DialogSession::RowHeight();
    platform::Canvas bar(width, LogBarHeight(), platform::kColourWindow);
    bar.Bevel(0, 0, width, LogBarHeight(), false);
    // Keeps the text inside the two-pixel border, so that a long log line cannot run over the
    // frame's right edge.
    bar.SetClip(2, 2, width - 4, LogBarHeight() - 4);
    bar.Fill(2, 2, kNumberColumn, row, platform::kColourFace);
    bar.Bevel(2, 2, kNumberColumn, row, true);
    bar.Fill(2 + kNumberColumn, 2, width - 4 - kNumberColumn, row, platform::kColourFace);
    bar.Bevel(2 + kNumberColumn, 2, width - 4 - kNumberColumn, row, true);
    bar.Text(6, 3, "No.", platform::kColourText);
    bar.Text(6 + kNumberColumn, 3, "Comment", platform::kColourText);
    // The newest lines, the last one at the bottom (the list keeps its
    // newest line in view).
    std::int32_t y = 2 + row;
    // Lines start right under the header: with a row of 16 the first is at y = 18 and the second
    // at 34. Fewer lines than kLogRows leave the lower rows blank.
    for (const cReportView::Line& line : log_->LastLines(kLogRows)) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", line.number);
        bar.Text(6, y + 1, number, platform::kColourText);
        bar.Text(6 + kNumberColumn, y + 1, line.text, platform::kColourText);
        bar.HLine(2, y + row - 1, width - 4, platform::kColourFace);
        y += row;
    }
    bar.VLine(2 + kNumberColumn, 2 + row, LogBarHeight() - row - 4, platform::kColourFace);
    window->SetBarPicture(platform::WindowArea::kBottomBar, bar.Pixels(), bar.Width());
    // Notes which state of the log the picture shows; ServiceBars compares against it to decide
    // whether a new drawing is due.
    loggedCount_ = log_->LineCount();
    loggedNext_ = log_->NextNumber();
}

void CMainFrame::RedrawBars() {
    platform::Window* window = GetWindow();
    if (!window || !barsShown_) return;
    DrawMenuBar();
    DrawLogBar();
    window->Repaint();
}

// Returns true when the bars have used up the message. Escape is taken only while a menu is open,
// so at other times it goes on like other keys.
bool CMainFrame::PreTranslateMessage(const platform::WindowMessage& message) {
    platform::Window* window = GetWindow();
    if (!barsShown_ || !window) return false;
    if (message.type == platform::WindowMessageType::kKeyDown && message.key == platform::kKeyEscape &&
        menuBar_.OpenMenu() >= 0) {
        menuBar_.Close();
        DrawMenuBar();
        window->Repaint();
        return true;
    }
    if (!IsPointer(message)) return false;
    // The log bar only shows lines.
    if (message.area == platform::WindowArea::kBottomBar) return true;
    platform::WindowMessage atWindow = message;
    // The menu bar works in window coordinates, while a client position starts below the top bar.
    // With a top bar of 20, client y = 5 becomes 25; without this, clicks on an open drop-down
    // over the game view would miss their items.
    if (message.area == platform::WindowArea::kClient) atWindow.y += window->TopBar();
    const std::int32_t openBefore = menuBar_.OpenMenu();
    bool consumed = false;
    const std::int32_t command = menuBar_.OnMouse(
        atWindow, [this](std::int32_t id) { return MenuState(id); }, &consumed);
    // Mouse moves that neither open nor close a menu nor pick a command cause no redrawing here.
    if (menuBar_.OpenMenu() != openBefore || command != 0) {
        DrawMenuBar();
        window->Repaint();
    }
    // Runs after the repaint because a command may hold up this call for long: the About box is
    // modal, and the bar should be up to date behind it.
    if (command != 0) RouteCommand(command);
    return consumed;
}

platform::MenuItemState CMainFrame::MenuState(std::int32_t id) {
    // A command nothing handles is shown disabled and unchecked without asking GetCommandState
    // about it.
    if (!CommandHandled(id)) return {false, false};
    const CommandState state = GetCommandState(id);
    return {state.enabled, state.checked};
}

void CMainFrame::RouteCommand(std::int32_t id) {
    CGameApp* app = CGameApp::Instance();
    switch (id) {
        case kCmdSetFlags:
        case kCmdEndOfSeason:
        case kCmdNextMatch:
        case kCmdFileOpen:
        case kCmdFileSave:
            // These commands belong to the document. Without an application, or with a document of
            // another class, the pointer is null and the command is dropped.
            if (auto* document = app ? dynamic_cast<CVarnokDoc*>(app->Document()) : nullptr)
                document->OnCommand(id);
            return;
        case kCmdAbout:
            ShowAboutBox();
            return;
        default:
            if (CommandHandled(id)) OnCommand(id);
            return;
    }
}

// Needs to be called again and again: each call brings the log's picture up to date and gives the
// system information window one turn of pumping and redrawing. The window object exists only while
// the dialog is marked visible, so hiding the dialog from elsewhere destroys the window on the
// next call.
void CMainFrame::ServiceBars() {
    if (!barsShown_) return;
    if (logBarVisible_ && log_ && (log_->NextNumber() != loggedNext_ || log_->LineCount() != loggedCount_)) {
        DrawLogBar();
        if (GetWindow()) GetWindow()->Repaint();
    }
    cDlg_Sys_Info& info = SysInfoWindow();
    if (!info.Visible()) {
        sysInfoWindow_.reset();
        return;
    }
    if (!sysInfoWindow_) {
        // Done before the window is made, because Ended is tested right after the first Pump and
        // has to speak of this showing, not of an earlier one.
        info.Restart();
        sysInfoWindow_ =
            std::make_unique<platform::DialogWindow>(info, platform::CurrentDialogWindowBackend());
    }
    sysInfoWindow_->Pump();
    // Closing its window (or Escape) hides it; "System Information" shows it again.
    if (info.Ended()) {
        // Hide comes first so that the next call finds the dialog not visible and does not build
        // the window again. The return is needed as well: after the reset there is no window left
        // to redraw.
        info.Hide();
        info.Restart();
        sysInfoWindow_.reset();
        return;
    }
    sysInfoWindow_->Redraw();
}

}  // namespace varnok::shell
