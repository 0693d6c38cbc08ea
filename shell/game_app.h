#pragma once
// The game application: the start-up sequence that brings up the base
// system, the frame window with its log and 3D view, the start-up movie,
// the archive, the 3D engine, the shared r2 tree, the menu callbacks, the
// UI system, sound and the view's UI camera, in that order, each step
// logging its title and "OK." or "Problem."; the registrations that follow
// the movie (flow chart, flow questions, exception flags); and the shutdown
// that takes everything down again in order.
//
// The movie thread only reports that the movie is over; the main loop does
// the registrations on the main thread once start-up has finished, so the
// flow chart is never built while start-up still runs and never on another
// thread.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/r2_tree.h"
#include "platform/app_framework.h"
#include "platform/dialog_model.h"
#include "platform/dialog_window.h"
#include "platform/menu_bar.h"
#include "platform/single_instance.h"
#include "shell/data_folder.h"
#include "shell/frame_rate.h"
#include "shell/frame_rules.h"
#include "shell/loop_clock.h"
#include "shell/main_frame_commands.h"
#include "shell/movie_player.h"

namespace varnok {
class CoreWorker;
class IDirect3DDevice9;
class GameWorld;
class WadArchive;
}  // namespace varnok

namespace varnok::engine {
struct Clump;
struct EngineCamera;
struct EngineTexture;
}  // namespace varnok::engine

namespace varnok::ui {
class cUI_Camera;
class cUI_Element;
class cUI_Scene;
class UIP_LISTVIEW;
struct Float3;
class cUI_System;
}  // namespace varnok::ui

namespace varnok::shell {

class cReportView;

inline constexpr const char* kInstanceMutexName = "Varnok-088FA840-B10D-11D3-BC36-006067709674";
// How long a second copy waits for the running copy's answer in all: the
// running copy answers once its window is up, which a loaded machine (or a
// sanitized build) may hold back for seconds.
inline constexpr std::chrono::seconds kAnswerPatience{30};
// The name the single-instance query stands under.
inline constexpr const char* kAreYouMeName = "UWM_ARE_YOU_ME-{4E7F6EC3-6ADC-11d3-BC36-006067709674}";
inline constexpr const char* kStartMovie = "Movies\\qnt_logo.avi";
inline constexpr const char* kFlowProject = "assets\\world\\varnok.prj";
inline constexpr std::int32_t kScreenWidth = 640;
inline constexpr std::int32_t kScreenHeight = 512;
// The usage --help prints (and a bad command line, on standard error).
inline constexpr const char* kUsage =
    "Usage: varnok [--headless] [--developer] [--frames N] [--help]\n"
    "  --headless   run without a window or sound; messages go to standard error only\n"
    "  --developer  show the developer menu bar (debug, memory and texture commands)\n"
    "  --frames N   end after N passes of the main loop (N from 0)\n"
    "  -h, --help   print this text and end\n"
    "The game data is read from $VARNOK_DATA, else from the program's folder or the\n"
    "'sample' folder beside it. Settings: $XDG_CONFIG_HOME/varnok/varnok.ini; saves,\n"
    "log and screenshots: $XDG_DATA_HOME/varnok. SIGINT and SIGTERM end the game.\n"
    "Exit status: 0 when the game ends, 1 when it cannot start (no display, no game\n"
    "data), 2 for a bad command line.\n";
// What the game writes to standard error once the first frame is on screen.
inline constexpr const char* kFirstFrameLine = "varnok: first frame presented";
// The copy to the window: nearest filtering at the UI's own width or height, else linear.
inline constexpr std::int32_t kBlitFilterNearest = 1;
inline constexpr std::int32_t kBlitFilterLinear = 6;
// The view's redraw timers: each one due asks for a paint of the window.
inline constexpr std::uint32_t kRedrawTimer = 1;
inline constexpr std::uint32_t kFrameRedrawTimer = 31268;

// The document: no data of its own; it carries the core flags dialog and
// the end-of-season switch (main_frame_commands.cpp).
class CVarnokDoc : public platform::CDocument {
public:
    bool OnNewDocument() override;
    void OnCommand(std::int32_t id);
};

// The 3D view: the client area. It shows the movie's frames while the movie
// plays and, on every paint, steps the flow chart and draws the current UI
// scene into the UI camera, whose image is then stretched over the main
// camera (the window) with one textured rectangle.
class c3D_View : public platform::CView {
public:
    ~c3D_View() override;
    void OnMessage(const platform::WindowMessage& message) override;

    // Shows the movie's newest frame, when there is one. True when shown.
    bool RepaintMovie();
    // The paint: the movie, the core worker's start, the flow chart's step
    // and the scene's drawing (guarded against re-entry).
    void OnPaint();
    // Draws the current scene: 1 when drawn. The first call only fixes the
    // UI's screen size; later ones draw into the UI camera and show it.
    std::int32_t Render();
    // Copies the UI camera's image to the main camera.
    void Blit();
    // Writes the camera's frame to the next free "screen%d.png" of the user
    // folder; false when the camera has no frame or the file cannot be written.
    bool SaveScreenshot(engine::EngineCamera* camera);
    // The view's creation: its scroll sizes cover the UI's screen.
    bool OnCreate() override;
    // Once the engine draws the whole window the background is left as it
    // is (true: erased); before that the window is cleared to black.
    bool OnEraseBkgnd();
    // A new client size: the main camera's rasters follow it.
    void OnSize(platform::WindowSizeType type, std::int32_t cx, std::int32_t cy);
    // The two redraw timers ask for a paint of the whole window; the repeat
    // timer gives the press under the held left button again.
    void OnTimer(std::uint32_t id);
    // Losing the focus stops the frame's redraw timer.
    void OnKillFocus();
    // Gives the blit's texture back (before the engine stops).
    void ReleaseDrawing();

    // Input (view_input.cpp): the window's key, button, wheel and timer
    // messages.
    void OnInputMessage(const platform::WindowMessage& message);
    // The element under a client-pixel point, or null: while a pop-up tree
    // menu is open only its nodes; else the first clickable, shown element
    // of the current scene's focus list whose rectangle holds the point.
    ui::cUI_Element* FindElementAt(float x, float y);
    void OnKeyDown(std::int32_t key);
    void OnKeyUp(std::int32_t key);
    void OnMouseMove(std::int32_t x, std::int32_t y);
    void OnLButtonDown(std::int32_t x, std::int32_t y);
    void OnLButtonUp(std::int32_t x, std::int32_t y);
    void OnLButtonDblClk(std::int32_t x, std::int32_t y);
    void OnRButtonDown(std::int32_t x, std::int32_t y);
    void OnRButtonUp(std::int32_t x, std::int32_t y);
    void OnMButtonUp();
    // 0 without a current scene or a focused element.
    std::int32_t OnMouseWheel(std::int32_t delta);
    // Timer 199, every 200 ms while the left button is held: the selection
    // box or slider under the pointer takes the press again.
    void OnRepeatTimer();
    static constexpr std::uint32_t kRepeatTimer = 199;
    static constexpr std::uint32_t kRepeatMilliseconds = 200;

    std::int32_t mouseX = 0;
    std::int32_t mouseY = 0;
    std::int32_t mouseMoved = 0;
    std::int32_t leftHeld = 0;
    std::int32_t controlHeld = 0;
    // The picture that follows the pointer while a line-up entry is dragged,
    // the line-up sheet it came from, and a slider dragged with the left button.
    engine::Clump* dragClump = nullptr;
    ui::UIP_LISTVIEW* dragSheet = nullptr;
    ui::cUI_Element* dragSlider = nullptr;
    // The sheet whose row the held left button was pressed on: only from
    // there can a line-up entry be dragged.
    ui::UIP_LISTVIEW* pressedSheet = nullptr;
    // Asks for a paint of the whole window, with the background erased
    // first when asked: the loop delivers it once no message waits. A new
    // window starts invalid.
    void Invalidate(bool erase = false) {
        invalid_ = true;
        erase_ = erase_ || erase;
    }
    bool Invalid() const { return invalid_; }
    bool ErasePending() const { return erase_; }

    // The scroll sizes: mapping mode 2, the total the UI's screen (640 x 480
    // before the UI exists), the page a tenth of the total and the line a
    // tenth of the page. The window has no scroll bars, so the position
    // stays at the origin.
    struct ScrollSizes {
        std::int32_t mapMode = 0;
        std::int32_t totalWidth = 0;
        std::int32_t totalHeight = 0;
        std::int32_t pageWidth = 0;
        std::int32_t pageHeight = 0;
        std::int32_t lineWidth = 0;
        std::int32_t lineHeight = 0;
    };
    const ScrollSizes& GetScrollSizes() const { return scrollSizes_; }
    std::int32_t ScrollX() const { return 0; }
    std::int32_t ScrollY() const { return 0; }

    // The size of the frame last presented.
    std::int32_t LastFrameWidth() const { return lastWidth_; }
    std::int32_t LastFrameHeight() const { return lastHeight_; }
    std::uint32_t FramesPresented() const { return presented_; }
    // The texture filter the last blit used (1 nearest, 6 linear; 0 before).
    std::int32_t LastBlitFilter() const { return lastBlitFilter_; }
    // Whether the last blit copied the UI's frame pixel for pixel instead of
    // drawing it as a textured quad (only where both give the same picture).
    bool LastBlitCopied() const { return lastBlitCopied_; }
    // Draws every blit as the textured quad (tests compare the two ways).
    void ForceTexturedBlit(bool on) { forceTexturedBlit_ = on; }
    // The path of the last screenshot written (empty before).
    const std::string& LastScreenshot() const { return lastScreenshot_; }

    // The engine's main camera (StartEngine3D) and the view's UI camera element.
    engine::EngineCamera* mainCamera = nullptr;
    std::int32_t paintGuard = 0;
    ui::cUI_Scene* currentScene = nullptr;
    std::unique_ptr<ui::cUI_Camera> uiCamera;
    std::int32_t firstFrame = 1;
    std::uint8_t screenshotRequested = 0;
    std::int32_t screenshotNumber = 1;

private:
    void PlaceDragClump(ui::cUI_Scene& scene, ui::Float3 point);
    void DropDragClump();
    bool Present(const std::vector<std::uint32_t>& pixels, std::int32_t width, std::int32_t height);
    void NotePresented(std::int32_t width, std::int32_t height);

    engine::EngineTexture* uiTexture_ = nullptr;
    bool invalid_ = true;
    bool erase_ = true;
    ScrollSizes scrollSizes_;
    std::int32_t lastWidth_ = 0;
    std::int32_t lastHeight_ = 0;
    std::uint32_t presented_ = 0;
    std::int32_t lastBlitFilter_ = 0;
    bool lastBlitCopied_ = false;
    bool forceTexturedBlit_ = false;
    std::string lastScreenshot_;
    // Whether a picture that could not be written was said (once a run).
    bool screenshotRefusalSaid_ = false;
};

// The main frame window: it owns the log window's view and answers the
// single-instance query.
class CMainFrame : public platform::CFrameWnd {
public:
    bool OnCreate() override;
    // Refused while the start-up movie plays.
    bool OnClose() override;
    // The single-instance query: 0xFA24 answers 0xFA24 and asks the frame to
    // come forward (done on the next pass of the loop); anything else 0.
    std::uint32_t OnAreYouMe(std::uint32_t message);
    // Comes forward when a query asked it to.
    void ServiceActivation();

    c3D_View* View() const { return static_cast<c3D_View*>(GetActiveView()); }

    // The menu commands and their states (main_frame_commands.cpp).
    void OnCommand(std::int32_t id);
    CommandState GetCommandState(std::int32_t id);
    bool LogBarVisible() const { return logBarVisible_; }
    cReportView* Log() const { return log_.get(); }
    // The placement written when the frame closes: the show state and the
    // restored window's place and client size.
    void SavePlacement();
    // The window to the stored place and size, fitted to the screen
    // (FitFramePlacement); what is given up is named in the log.
    void RestorePlacement(const FramePlacement& placement);
    // Keeps the whole window on its screen: too tall, the picture shrinks
    // (to its minimum at most); then it moves up as far as needed.
    void KeepOnScreen();
    // Remembers the window's place and size while it is in its normal state.
    void NoteNormalPlacement();
    // A resize: the dragged edge is told from the dimension that changed;
    // the client keeps the 640:557 aspect (corners stay) and at least
    // 640 x 512; the scene clock's resize bit is set and the frame-rate
    // window restarts.
    void OnSizeMessage(const platform::WindowMessage& message) override;

    // The bars (frame_bars.cpp), shown when a person runs the game: the menu
    // bar (menu 141, or 128 with --developer) on the window's top bar and
    // the log docked below the view while "System View" shows it. Pointer
    // messages on the bars, and all of them while a menu is dropped down,
    // go to the bars.
    bool PreTranslateMessage(const platform::WindowMessage& message) override;
    bool BarsShown() const { return barsShown_; }
    const platform::MenuBar& MenuBar() const { return menuBar_; }
    // A chosen menu command: the document's, the application's or the frame's.
    void RouteCommand(std::int32_t id);
    // How the menu shows a command: commands nothing handles are disabled.
    platform::MenuItemState MenuState(std::int32_t id);
    // Each idle pass: the log bar follows new lines, and the system
    // information window (a window of its own) is kept shown, drawn and
    // answering while it is visible.
    void ServiceBars();
    // The system information window's own window, while it is shown.
    platform::DialogWindow* SysInfoDialogWindow() const { return sysInfoWindow_.get(); }
    // The log bar's height while it is shown.
    static std::int32_t LogBarHeight();
    // Draws both bars afresh (after the font or "System View" changed).
    void RedrawBars();

private:
    void ShowBars(std::int32_t menuId);
    void DrawMenuBar();
    void DrawLogBar();
    void ChooseLoadFile();
    void ChooseSaveFile();
    void RunCredits();
    void WriteHeapFile(std::int32_t command);

    std::unique_ptr<cReportView> log_;
    bool logBarVisible_ = false;
    std::int32_t lastWidth_ = 0;
    std::int32_t lastHeight_ = 0;
    // The last place and size the window had while neither minimised nor
    // maximised: what a closed placement keeps.
    FrameRect normal_;
    bool haveNormal_ = false;
    // Whether a placement that could not be written was said (once a run).
    bool placementRefusalSaid_ = false;
    bool saveEnabled_ = false;
    std::atomic<bool> activateRequest_{false};
    platform::MenuBar menuBar_;
    bool barsShown_ = false;
    std::int32_t loggedNext_ = -1;
    std::size_t loggedCount_ = 0;
    std::unique_ptr<platform::DialogWindow> sysInfoWindow_;
};

class CGameApp : public platform::CWinApp {
public:
    CGameApp();
    ~CGameApp() override;

    // The live application, or null.
    static CGameApp* Instance();

    std::int32_t InitInstance() override;
    std::int32_t ExitInstance() override;
    // The main loop: one window message at a time, and an idle pass whenever
    // none waits; after every pass the device is validated. Ends on a quit
    // or after the passes the command line asked for.
    std::int32_t Run() override;
    // One pass of the loop: a waiting window message, else the view's paint
    // when the window is invalid, else an idle pass; then the device check.
    enum class LoopPass { kMessage, kPaint, kIdle };
    LoopPass RunPass(std::int64_t idlePassNumber);
    // One idle pass: the frame's activation, the registrations after the
    // movie, the input hold, the movie's frame, the scene clock, sound and
    // the paint, then the frame-rate measurement.
    void OnIdle(std::int64_t passNumber) override;
    // After every pass: a lost device runs the release and then the restore
    // callback. True when the device reported the loss.
    bool ValidateDevicePass();

    // 1 when a core worker step was started for the current world.
    std::int32_t StartCoreWorker();
    // The one core worker (null once the application has shut down).
    CoreWorker* Worker() const { return coreWorker_.get(); }

    // 1 when this is the only running copy.
    std::int32_t CheckSingleInstance();
    // Opens the archive; always 1 (a failure is in the log: "Problem.").
    std::int32_t StartWadSystem();
    bool WadSystemOpen() const;
    // 1 when the engine started.
    std::int32_t StartEngine3D();
    // 0 without a UI system.
    std::int32_t KickStart3DView();
    // 0: plays the start-up movie with the completion report; non-zero: the
    // report (the movie is over), which the main loop acts on.
    static void OnStartMovieFinished(std::int32_t flag);
    // On the main thread: the flow registrations once the movie has reported
    // and start-up has finished. True when they ran now.
    bool ServiceMovieCompletion();
    // The flow chart, its questions and the exception flags.
    void RegisterFlowSystem();
    // 1 when all three bindings succeed; 0 without a flow system.
    std::int32_t RegisterExceptionFlags();

    // Recording hook: called with each shutdown step's name as it runs.
    using ShutdownRecorder = void (*)(const char* step);
    void SetShutdownRecorder(ShutdownRecorder recorder) { shutdownRecorder_ = recorder; }
    // The window backend of the frame (the SDL window unless a test says otherwise).
    void SetWindowBackend(platform::WindowBackend backend) { backend_ = backend; }
    // The movie's clock (tests step it); null: the steady clock.
    void SetMovieClock(platform::MovieClock* clock) { movieClock_ = clock; }
    // The single-instance files' folder (default: the runtime folder).
    void SetInstanceFolder(std::string folder) { instanceFolder_ = std::move(folder); }
    // The loop's tick count and sleep (tests step it); also the UI clock's source.
    void SetLoopClock(LoopClock* clock) { loopClock_ = clock ? clock : &SteadyLoopClock(); }
    LoopClock& Clock() { return *loopClock_; }
    // Whether the application is active (the window's activation messages).
    void SetActive(bool active) { active_ = active; }
    bool IsActive() const { return active_; }
    const FrameRateMeter& FrameRate() const { return frameRate_; }
    // Starts a new frame-rate window now (after a resize).
    void RestartFrameRate() { frameRate_.Start(*loopClock_); }

    std::int32_t Started() const { return started_.load(); }
    bool EngineStarted() const { return engineStarted_ != 0; }
    bool FlowRegistered() const { return flowRegistered_; }
    bool MovieReported() const { return movieFinished_.load(); }
    MoviePlayer& Movie() { return *movie_; }
    ui::cUI_System* UiSystem() const { return ui_.get(); }
    WadArchive* Archive() const { return archive_.get(); }
    CMainFrame* Frame() const { return static_cast<CMainFrame*>(MainFrame()); }
    c3D_View* View() const;
    const std::string& WorkingDirectory() const { return workingDirectory_; }

private:
    void Record(const char* step);
    // What the game says when its window cannot open (`notOpened`) or opens
    // on no display a person sees, with SDL's reason when it gave one.
    std::string WindowRefusal(bool notOpened) const;
    // Waits for the worker's step, unregisters it from the front end and ends it.
    void StopCoreWorker();
    void StopEngine();

    std::atomic<std::int32_t> started_{0};
    std::int32_t engineStarted_ = 0;
    std::unique_ptr<ui::cUI_System> ui_;
    std::unique_ptr<CoreWorker> coreWorker_;
    std::unique_ptr<MoviePlayer> movie_;
    std::unique_ptr<WadArchive> archive_;
    std::int32_t language_ = 1;
    R2Tree sharedTree_;
    std::array<std::atomic<std::int32_t>, 5> exceptionWords_{};
    std::array<std::int32_t, 5> exceptionShadows_{};

    IDirect3DDevice9* device_ = nullptr;
    LoopClock* loopClock_ = &SteadyLoopClock();
    FrameRateMeter frameRate_;
    bool active_ = true;
    std::unique_ptr<platform::SingleInstanceLock> instanceLock_;
    platform::HACCEL accelerators_ = nullptr;
    std::string instanceFolder_;
    std::string workingDirectory_ = ".";
    std::atomic<bool> movieFinished_{false};
    bool flowRegistered_ = false;
    bool wadOpen_ = false;
    bool flowOpen_ = false;
    DataFolder data_;
    ShutdownRecorder shutdownRecorder_ = nullptr;
    platform::WindowBackend backend_ = platform::WindowBackend::kSdl;
    platform::MovieClock* movieClock_ = nullptr;
    bool modalRunnerInstalled_ = false;
    platform::ModalRunner previousModalRunner_ = nullptr;
};

// The shared r2 tree the UI reads r2 files with, or null before start-up.
R2Tree* SharedTree();

}  // namespace varnok::shell
