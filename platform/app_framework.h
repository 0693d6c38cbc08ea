#pragma once
// The application, document, frame and view classes the shell derives from,
// thin over the platform window.
//
// `CWinApp` runs the program: `RunApplication` parses the command line,
// calls InitInstance, runs the message loop when that succeeds and ends with
// ExitInstance. The loop (`Run`) takes the frame window's messages, hands a
// close request to the frame and everything else to the view, then gives the
// application one idle pass (`OnIdle`); it ends when a quit is posted
// (`PostQuitMessage`, which a signal handler may call) or after the number of
// passes the command line asked for.
//
// `ProcessShellCommand` makes the document, the frame window and its view
// from the registered template: the frame creates the platform window (SDL,
// or the memory window in tests) and the view is its client area.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/window.h"

namespace varnok::platform {

class CFrameWnd;
class CView;

class CDocument {
public:
    virtual ~CDocument();
    // A new, empty document. False stops the shell command.
    virtual bool OnNewDocument();
    void SetTitle(std::string title) { title_ = std::move(title); }
    const std::string& GetTitle() const { return title_; }

private:
    std::string title_;
};

class CView {
public:
    virtual ~CView();
    // The view's own creation, once its frame's window exists and before
    // the frame's own OnCreate. False refuses the frame.
    virtual bool OnCreate() { return true; }
    // After the frame window exists: the view's own set-up.
    virtual void OnInitialUpdate() {}
    // Input and size messages of the client area.
    virtual void OnMessage(const WindowMessage& message);
    CFrameWnd* GetParentFrame() const { return frame_; }

private:
    friend class CFrameWnd;
    CFrameWnd* frame_ = nullptr;
};

struct FrameCreateParams {
    std::string title;
    std::int32_t width = 640;
    std::int32_t height = 512;
    WindowBackend backend = WindowBackend::kSdl;
};

// Keyboard accelerator tables of the program's resources. The game's
// resources hold none: loading any id answers null, and a null table
// translates nothing, so every message goes the plain way.
struct AcceleratorTable;
using HACCEL = AcceleratorTable*;
HACCEL LoadAccelerators(std::int32_t resourceId);
// True when the table turned the message into a command for the window.
bool TranslateAccelerator(Window* window, HACCEL table, const WindowMessage& message);
void DestroyAcceleratorTable(HACCEL table);

class CFrameWnd {
public:
    virtual ~CFrameWnd();
    // Creates the window and then calls OnCreate. False (no window kept)
    // when the window cannot be made or OnCreate refuses.
    bool Create(const FrameCreateParams& params, std::unique_ptr<CView> view);
    // The frame's own part of creation (bars, timers). False refuses.
    virtual bool OnCreate() { return true; }
    // The user asked to close the window: true lets the program quit.
    virtual bool OnClose() { return true; }
    // A size message, before the view gets it.
    virtual void OnSizeMessage(const WindowMessage& message) { (void)message; }
    // Every other message first: true when the frame took it (its bars),
    // and the view does not get it.
    virtual bool PreTranslateMessage(const WindowMessage& message) {
        (void)message;
        return false;
    }

    Window* GetWindow() const { return window_.get(); }
    NativeWindowHandle GetSafeHwnd() const { return window_ ? window_->Handle() : nullptr; }
    CView* GetActiveView() const { return view_.get(); }
    void ShowWindow(bool visible);
    // Brings the window forward: shown, and restored when minimised.
    void ActivateFrame();

private:
    std::unique_ptr<Window> window_;
    std::unique_ptr<CView> view_;
};

// The document template: makes the three objects of a new document.
struct CSingleDocTemplate {
    std::function<std::unique_ptr<CDocument>()> makeDocument;
    std::function<std::unique_ptr<CFrameWnd>()> makeFrame;
    std::function<std::unique_ptr<CView>()> makeView;
    FrameCreateParams frame;
};

struct CCommandLineInfo {
    std::string fileName;      // a file to open (the first argument that is not an option)
    bool headless = false;     // --headless
    bool developer = false;    // --developer: the frame shows the developer menu
    bool help = false;         // --help or -h: the usage is asked for
    std::int64_t frames = -1;  // --frames N: passes of the loop before it ends; -1 without end
    bool valid = true;         // false for an option that is not known or lacks its value
    std::string problem;       // what was wrong when not valid
};

// The largest pass count --frames takes.
inline constexpr std::int64_t kMaxFrames = 1000000000000;

// Reads the options the program knows. An unknown option, a --frames value
// that is not a whole number from 0 to kMaxFrames, or an argument that is no
// option (a file name; the program opens none) makes the line invalid, with
// the first fault in `problem`. --help is kept even beside a fault.
CCommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments);

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The start-up; 0 makes the program end at once (with ExitCode()).
    virtual std::int32_t InitInstance() { return 1; }
    // The shutdown after the loop; answers the program's exit code.
    virtual std::int32_t ExitInstance();
    // The message loop; answers the quit code.
    virtual std::int32_t Run();
    // One pass of work when no message waits. `passNumber` counts from 0.
    virtual void OnIdle(std::int64_t passNumber);

    // InitInstance, Run, ExitInstance; answers the process's exit code.
    std::int32_t RunApplication(const std::vector<std::string>& arguments);

    // Ends the loop at its next pass with `code`. Safe from a signal handler.
    static void PostQuitMessage(std::int32_t code);
    // The same for a quit asked by a signal (SIGINT, SIGTERM): it also ends
    // any modal box or dialog that is up. Safe from a signal handler.
    static void PostQuitFromSignal(std::int32_t code);
    static bool QuitPosted();
    // True when the posted quit came from a signal.
    static bool QuitFromSignal();
    // The code the last posted quit carries.
    static std::int32_t QuitCode();
    // Forgets a posted quit (a new run in the same process).
    static void ClearQuit();

    // The settings: "<settings folder>/<key>.ini" once SetRegistryKey named it.
    void SetRegistryKey(const std::string& key);
    // Loads the profile and its recent-file list of at most `maxRecentFiles`.
    void LoadStdProfileSettings(std::int32_t maxRecentFiles);
    const std::vector<std::string>& RecentFiles() const { return recentFiles_; }

    void AddDocTemplate(CSingleDocTemplate docTemplate);
    // A new document with its frame and view; false when any of them fails.
    bool ProcessShellCommand(const CCommandLineInfo& info);

    CFrameWnd* MainFrame() const { return mainFrame_.get(); }
    CDocument* Document() const { return document_.get(); }
    Profile& GetProfile() { return profile_; }
    const CCommandLineInfo& CommandLine() const { return commandLine_; }
    void SetCommandLine(const CCommandLineInfo& info) { commandLine_ = info; }
    // The exit code when InitInstance answers 0 (0 unless set).
    std::int32_t ExitCode() const { return exitCode_; }
    void SetExitCode(std::int32_t code) { exitCode_ = code; }

protected:
    // Hands one window message on: a close request to the frame, the rest to the view.
    void DispatchMessage(const WindowMessage& message);
    // Drops the document, frame and view (ExitInstance).
    void DestroyMainFrame();

private:
    Profile profile_;
    std::vector<std::string> recentFiles_;
    std::vector<CSingleDocTemplate> templates_;
    std::unique_ptr<CDocument> document_;
    std::unique_ptr<CFrameWnd> mainFrame_;
    CCommandLineInfo commandLine_;
    std::int64_t passes_ = 0;
    std::int32_t exitCode_ = 0;
};

}  // namespace varnok::platform
