/*
 * Carries out the main frame's menu commands and keeps the window's size and place. A command
 * arrives by id in OnCommand, which switches something, runs a modal dialog or sends a click to a
 * named element of the current scene; GetCommandState says for an id whether its item is enabled
 * or checked. The helpers at the top reach the UI through the application object and give null
 * when a link in that chain is absent. The window methods share normal_, the last rectangle noted
 * while the window was neither minimised nor maximised, which SavePlacement stores.
 */
#include "shell/main_frame_commands.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/base_system.h"
#include "base/core_flags.h"
#include "base/heap_manager.h"
#include "base/output_hooks.h"
#include "base/string_table.h"
#include "frontend/save_slots.h"
#include "platform/dialog_model.h"
#include "platform/file_chooser.h"
#include "platform/message_box.h"
#include "platform/path.h"
#include "platform/profile.h"
#include "shell/core_flags_dialog.h"
#include "shell/frame_rules.h"
#include "shell/game_app.h"
#include "shell/log_window.h"
#include "shell/options_dialog.h"
#include "shell/world_dialog_guard.h"
#include "shell/world_views.h"
#include "ui/elements/element.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_clock.h"
#include "ui/runtime/sound_manager.h"
#include "ui/runtime/texgraph.h"
#include "ui/runtime/ui_message.h"
#include "ui/runtime/ui_system.h"
#include "world/game_world.h"

namespace varnok::shell {
namespace {

ui::cUI_System* UiSystem() {
    CGameApp* app = CGameApp::Instance();
    return app ? app->UiSystem() : nullptr;
}

ui::cUI_Scene* CurrentScene() {
    ui::cUI_System* system = UiSystem();
    return system ? system->CurrentScene() : nullptr;
}

// Null covers a missing application, system, scene or element alike, so callers need one test.
// GetCommandState uses that test to enable the load command.
ui::cUI_Element* SceneElement(const char* name) {
    ui::cUI_Scene* scene = CurrentScene();
    return scene ? scene->FindElementByName(name) : nullptr;
}

CoreWorker* Worker() {
    CGameApp* app = CGameApp::Instance();
    return app ? app->Worker() : nullptr;
}

// The heap commands write the heap lines into their file while they run.
std::FILE* g_heapFile = nullptr;
// The hook is handed only the text, so the file it writes to has to be in g_heapFile before the
// hook is installed.
void WriteHeapLine(const char* text) {
    if (g_heapFile && text) std::fprintf(g_heapFile, "%s\n", text);
}

}  // namespace

// Callers can pass the result straight on as a C string: a missing table or an unknown id gives
// "", not null.
const char* GameString(std::int32_t id) {
    const StringTable* strings = LanguageStrings();
    const char* text = strings ? strings->GetString(id) : nullptr;
    return text ? text : "";
}

bool CVarnokDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    SetTitle(" ");
    return true;
}

void CVarnokDoc::OnCommand(std::int32_t id) {
    if (id == kCmdSetFlags) {
        // Declared before the dialog, so it is destroyed after it and spans the whole modal run.
        // The other commands that take this scope keep the same order.
        WorldDialogScope hold(Worker());
        cDlg_DebugFlags dialog(GetCoreFlags());
        platform::DoModal(dialog);
    } else if (id == kCmdEndOfSeason) {
        // Without a current world the command does nothing. The flag is ORed in, so the other
        // system flags stay as they were.
        if (CurrentWorld()) GetCoreFlags().m_system_flags |= kSystemFlagSkipUserMatches;
    }
}

// Sends debug output to a file for the length of one command. An id that is neither of the two
// tested ones gets the basic file, and mode "w" replaces what an earlier run left.
void CMainFrame::WriteHeapFile(std::int32_t command) {
    const char* file = command == kCmdHeapCheck       ? "heapcheck.txt"
                       : command == kCmdHeapReportAll ? "heapreportall.txt"
                                                      : "heapreportbasic.txt";
    const std::string path = platform::UserDataFolder() + "/" + file;
    g_heapFile = platform::OpenFile(path, "w");
    if (!g_heapFile) return;
    // The hook is swapped only once the file is open, so a failed open leaves debug output going
    // where it went before.
    OutputHook saved = DebugOutputHook;
    DebugOutputHook = WriteHeapLine;
    if (command == kCmdHeapCheck) {
        Base().Heaps().CheckAll();
        WriteDebugLine("Completed Heap Check");
    } else if (command == kCmdHeapReportAll) {
        Base().Heaps().ReportAll();
        WriteDebugLine("Completed Heap Report");
    } else {
        WriteDebugLine("Completed Heap Basic Report");
    }
    // The old hook returns before the file is closed; the other way round, a debug line could be
    // written to a closed file.
    DebugOutputHook = saved;
    std::fclose(g_heapFile);
    g_heapFile = nullptr;
}

void CMainFrame::ChooseLoadFile() {
    std::string path;
    if (!platform::ChooseOpenFile(GameString(kStringLoadTitle), frontend::SlotFolder(), path)) return;
    // The path becomes current before the click is posted, so it is in place whenever the click is
    // handled. It stays current even if the scene has no "pc_load" element.
    frontend::SetCurrentSlotPath(path);
    if (ui::cUI_Element* load = SceneElement("pc_load")) {
        // Finding the element went through the UI system and the current scene, so both exist here
        // and need no further null test.
        UiSystem()->SoundManager().CloseAllStreams();
        ui::PostUIMessage(CurrentScene()->Messages(), kClickMessage, ui::kUserSender, load->IdWord(), 0, 0, 0,
                          0, 0);
    }
}

// Only chooses the slot; no save is written here. When the chooser returns false, the current path
// has not been touched.
void CMainFrame::ChooseSaveFile() {
    std::string path;
    if (!platform::ChooseSaveFile(GameString(kStringSaveTitle), frontend::SlotFolder(), path)) return;
    // Declining to overwrite keeps the slot that was current, so the save
    // that follows cannot replace the file the player refused to lose.
    const std::string previous = frontend::CurrentSlotPath();
    frontend::SetCurrentSlotPath(path);
    if (platform::FileExists(path) &&
        platform::ShowMessageBox(GameString(kStringOverwriteCaption), GameString(kStringOverwriteText),
                                 platform::MessageBoxButtons::kYesNo) != platform::MessageBoxAnswer::kYes) {
        frontend::SetCurrentSlotPath(previous);
    }
}

void CMainFrame::RunCredits() {
    ui::cUI_System* system = UiSystem();
    ui::cUI_Element* credits = SceneElement("pc_credits");
    ui::cFR_Node* node = system ? system->Flow().Menus().GetActiveMenu() : nullptr;
    // Both are needed before anything changes: otherwise the menu could be told to exit with no
    // credits click to follow, or the click sent with the menu still staying.
    if (!credits || !node) return;
    node->SetRet(false);
    node->SetExit(true);
    CurrentScene()->Messages().Send(kClickMessage, ui::kUserSender, credits->IdWord(), 0, 0, 0, 0, 0);
}

void CMainFrame::OnCommand(std::int32_t id) {
    switch (id) {
        case kCmdSystemView:
            logBarVisible_ = !logBarVisible_;
            RedrawBars();
            // The log docked below grows the window: it stays on the screen.
            KeepOnScreen();
            break;
        case kCmdHeapCheck:
        case kCmdHeapReportAll:
        case kCmdHeapReportBasic:
            WriteHeapFile(id);
            break;
        case kCmdShowDebugStats:
            if (ui::cUI_Scene* scene = CurrentScene()) scene->displayFlags ^= ui::kDisplayDebugStatistics;
            break;
        case kCmdSaveTextureGraph:
            if (ui::cUI_System* system = UiSystem())
                system->TextureGraph().Write(ui::TexGraph::UserFilePath().c_str());
            break;
        case kCmdTextureHits:
            if (ui::cUI_System* system = UiSystem()) system->TextureGraph().Report();
            break;
        case kCmdOptions:
        case kCmdOptions2: {
            WorldDialogScope hold(Worker());
            ui::cUI_System* system = UiSystem();
            Dlg_OptionsMenu dialog(system ? &system->SoundManager() : nullptr);
            platform::DoModal(dialog);
            break;
        }
        case kCmdShowStandings: {
            WorldDialogScope hold(Worker());
            cDlg_ShowStandings standings;
            platform::DoModal(standings);
            break;
        }
        case kCmdViewClubs: {
            WorldDialogScope hold(Worker());
            CClubView view;
            platform::DoModal(view);
            break;
        }
        case kCmdMessagesEditor: {
            cMessagesEditor editor;
            platform::DoModal(editor);
            break;
        }
        case kCmdLoad:
            ChooseLoadFile();
            break;
        case kCmdSave:
            ChooseSaveFile();
            break;
        case kCmdExit:
            // OnClose can refuse: the quit message is posted only when it returns true.
            if (OnClose()) platform::CWinApp::PostQuitMessage(0);
            break;
        case kCmdCredits:
            RunCredits();
            break;
        case kCmdSystemInformation:
            if (SysInfoWindow().Visible()) {
                SysInfoWindow().Hide();
            } else {
                SysInfoWindow().ShowAndRefresh(UiSystem());
            }
            break;
        default:
            break;
    }
}

CommandState CMainFrame::GetCommandState(std::int32_t id) {
    CommandState state;
    switch (id) {
        case kCmdSystemView:
            state.checked = logBarVisible_;
            break;
        case kCmdLoad:
            state.enabled = SceneElement("pc_load") != nullptr;
            break;
        case kCmdSave:
        case kCmdCredits: {
            ui::cUI_System* system = UiSystem();
            ui::cFR_Node* node = system && CurrentScene() ? system->Flow().Menus().GetActiveMenu() : nullptr;
            // The cast to cFR_Menu below depends on this test: a node of another kind is not cast
            // and passes on an empty name.
            const bool menu = node && node->Kind() == 1;
            const std::string name = menu ? static_cast<ui::cFR_Menu*>(node)->fileName : std::string();
            // The previous answer goes in and the new one is kept, so the result can depend on
            // earlier calls. Save and credits share this one remembered value, and asking about
            // either updates it.
            saveEnabled_ = SaveCommandEnabled(system && CurrentScene(), menu, name, saveEnabled_);
            state.enabled = saveEnabled_;
            break;
        }
        case kCmdSystemInformation:
            // Created is asked first, so Visible is not called on a window that has yet to be
            // made.
            state.checked = SysInfoWindow().Created() && SysInfoWindow().Visible();
            break;
        default:
            break;
    }
    return state;
}

// Stores how the window is shown apart from its normal rectangle. A window noted at 100,50 with an
// 800 by 600 client and then maximised is saved as maximised with {100, 50, 900, 650}, so the size
// to go back to is not lost.
void CMainFrame::SavePlacement() {
    platform::Window* window = GetWindow();
    if (!window) return;
    platform::Profile profile(platform::Profile::DefaultPath("varnok"));
    profile.Load();
    FramePlacement placement;
    placement.show = window->IsMinimised()   ? kShowMinimised
                     : window->IsMaximised() ? kShowMaximised
                                             : kShowNormal;
    // Picks up a move made since the rectangle was last noted; a minimised or maximised window
    // keeps the older one.
    if (placement.show == kShowNormal) NoteNormalPlacement();
    const platform::ClientSize size = window->GetClientSize();
    // If no normal rectangle was ever noted, the current client size at the origin stands in.
    placement.normal = haveNormal_ ? normal_ : FrameRect{0, 0, size.width, size.height};
    // A settings folder that takes no file (read-only, say) is said once.
    if (!WriteFramePlacement(profile, placement) && !placementRefusalSaid_) {
        placementRefusalSaid_ = true;
        LogLine(("The window's place is not kept: " + profile.Path() + " cannot be written.").c_str());
    }
}

// Each early return leaves the earlier rectangle in force. The rectangle joins the window's
// position to its client size, without the bars, which is the size RestorePlacement hands to
// SetClientSize.
void CMainFrame::NoteNormalPlacement() {
    platform::Window* window = GetWindow();
    if (!window || window->IsMinimised() || window->IsMaximised()) return;
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (!window->GetPosition(&x, &y)) return;
    const platform::ClientSize size = window->GetClientSize();
    if (size.width <= 0 || size.height <= 0) return;
    normal_ = {x, y, x + size.width, y + size.height};
    haveNormal_ = true;
}

void CMainFrame::RestorePlacement(const FramePlacement& placement) {
    platform::Window* window = GetWindow();
    if (!window) return;
    // The stored place and size, fitted to the screen the window is on.
    const platform::ClientSize screen = window->ScreenSize();
    std::vector<std::string> refused;
    // The stored size is the client's alone, so the height of the bars is passed separately for
    // the fit to the screen.
    const FramePlacement fitted = FitFramePlacement(placement, screen.width, screen.height,
                                                    window->TopBar() + window->BottomBar(), &refused);
    for (const std::string& what : refused) LogLine(("Window placement: " + what + " refused").c_str());
    const platform::ClientSize client = window->GetClientSize();
    // The size is set only when it differs; the position is set either way.
    if (client.width != fitted.normal.Width() || client.height != fitted.normal.Height())
        window->SetClientSize(fitted.normal.Width(), fitted.normal.Height());
    window->SetPosition(fitted.normal.left, fitted.normal.top);
}

void CMainFrame::KeepOnScreen() {
    platform::Window* window = GetWindow();
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (!window || window->IsMaximised() || window->IsMinimised() || !window->GetPosition(&x, &y)) return;
    const platform::ClientSize screen = window->ScreenSize();
    if (screen.width <= 0 || screen.height <= 0) return;
    const platform::ClientSize client = window->GetClientSize();
    const std::int32_t bars = window->TopBar() + window->BottomBar();
    // Too tall for the screen: the picture shrinks (keeping its aspect, not
    // below its minimum) until the window fits.
    if (client.height + bars > screen.height && client.height > kMinClientHeight) {
        const std::int32_t height = std::max(kMinClientHeight, screen.height - bars);
        // Only the height is known: the aspect rule, applied as for a drag of the bottom edge,
        // fills in the width. The bars are already taken off the height, hence the 0 for them.
        FrameRect rect{0, 0, 0, height};
        ApplySizingAspect(kEdgeBottom, rect, 0, 0);
        window->SetClientSize(std::max(kMinClientWidth, rect.Width()), height);
    }
    // Then it moves up as far as its bottom needs.
    const std::int32_t outer = window->GetClientSize().height + bars;
    // On a screen 1080 high, a window at y = 200 with an outer height of 920 moves up to 160. If
    // it is still taller than the screen, 0 wins, so the top stays visible and the bottom runs
    // over.
    const std::int32_t top = std::max(0, std::min(y, screen.height - outer));
    if (top != y) window->SetPosition(x, top);
}

// Corrects a restored window's new size to the aspect and the minimum, remembers the result, and
// asks the window for it if it differs from the size reported.
void CMainFrame::OnSizeMessage(const platform::WindowMessage& message) {
    if (message.sizeType != platform::WindowSizeType::kRestored || message.width <= 0 || message.height <= 0)
        return;
    // A last width of 0 means there is no earlier size to compare with, so no edge is inferred.
    const std::int32_t edge =
        lastWidth_ == 0 ? 0 : InferSizingEdge(lastWidth_, lastHeight_, message.width, message.height);
    // The rule holds for the outer window: the client with the menu and log
    // bars above and below it.
    platform::Window* window = GetWindow();
    const std::int32_t bars = window ? window->TopBar() + window->BottomBar() : 0;
    // The bars are added for the rule and taken off again after it: a 600 high client with 60 of
    // bars goes in as 660.
    FrameRect outer{0, 0, message.width, message.height + bars};
    ApplySizingAspect(edge, outer, 0, bars);
    std::int32_t width = outer.Width();
    std::int32_t height = outer.Height() - bars;
    RaiseMinTrackSize(0, 0, 0, 0, width, height);
    // The corrected size is stored before SetClientSize is called, so the message that call causes
    // is compared with the size asked for, not with the one being replaced.
    lastWidth_ = width;
    lastHeight_ = height;
    // The window may still have its uncorrected size here; the message that follows the correction
    // notes the rectangle again.
    NoteNormalPlacement();
    if (ui::cUI_System* system = UiSystem()) system->Clock().statusBits |= kClockResizeBit;
    if (CGameApp* app = CGameApp::Instance()) app->RestartFrameRate();
    // The corrected size comes back as one more size message, which then
    // changes nothing.
    if ((width != message.width || height != message.height) && GetWindow())
        GetWindow()->SetClientSize(width, height);
    // The bars are as wide as the window.
    DrawMenuBar();
    DrawLogBar();
}

}  // namespace varnok::shell
