/*
 * Runs the program as a loop of timed passes, each emptying the window's message queue before one
 * idle step. The application owns the document and the frame, and the frame owns the window and
 * the view, so tearing down follows that order of dependence. The quit state is held in
 * process-wide atomics instead of the application object: it outlasts a run, and ClearQuit must
 * come before another run in the same process or its loop ends at once.
 */
#include "platform/app_framework.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace varnok::platform {

namespace {

// Written by PostQuitMessage, which a signal handler may call: lock-free.
std::atomic<bool> g_quitPosted{false};
std::atomic<std::int32_t> g_quitCode{0};
std::atomic<bool> g_quitSignalled{false};
// An atomic built on a lock could deadlock when a signal handler interrupts the thread holding it,
// so such a platform fails to build.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<std::int32_t>::is_always_lock_free);

// The loop's pace: one pass every 16 ms (about 60 a second).
constexpr std::chrono::milliseconds kPassInterval{16};

}  // namespace

CDocument::~CDocument() = default;

bool CDocument::OnNewDocument() {
    return true;
}

CView::~CView() = default;

void CView::OnMessage(const WindowMessage&) {}

CFrameWnd::~CFrameWnd() {
    // The view goes before the window it draws into.
    view_.reset();
    window_.reset();
}

bool CFrameWnd::Create(const FrameCreateParams& params, std::unique_ptr<CView> view) {
    window_ = CreatePlatformWindow(params.backend, params.title.c_str(), params.width, params.height);
    if (!window_) return false;
    view_ = std::move(view);
    // Set before the view's OnCreate, so the view can already reach its frame and window there.
    if (view_) view_->frame_ = this;
    // A missing view is accepted. When the view refuses, the frame's own OnCreate is not called.
    if ((view_ && !view_->OnCreate()) || !OnCreate()) {
        view_.reset();
        window_.reset();
        return false;
    }
    return true;
}

HACCEL LoadAccelerators(std::int32_t) {
    return nullptr;
}

bool TranslateAccelerator(Window*, HACCEL, const WindowMessage&) {
    // No table can be loaded, so none holds a key to translate.
    return false;
}

void DestroyAcceleratorTable(HACCEL) {}

void CFrameWnd::ShowWindow(bool visible) {
    if (window_) window_->Show(visible);
}

void CFrameWnd::ActivateFrame() {
    if (!window_) return;
    if (window_->IsMinimised()) window_->Restore();
    window_->Show(true);
}

CCommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments) {
    CCommandLineInfo info;
    const auto refuse = [&info](std::string problem) {
        // Later faults do not replace the first, while the scan goes on to pick up the remaining
        // options.
        if (!info.valid) return;
        info.valid = false;
        info.problem = std::move(problem);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--headless") {
            info.headless = true;
        } else if (a == "--developer") {
            info.developer = true;
        } else if (a == "--help" || a == "-h") {
            info.help = true;
        } else if (a == "--frames") {
            if (i + 1 >= arguments.size()) {
                refuse("--frames needs a number of frames (0 or more)");
                continue;
            }
            // The value is consumed even when it is bad, so "--frames abc" gives one fault and
            // leaves `fileName` empty.
            const std::string& value = arguments[++i];
            // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE
            // would refuse a good number.
            errno = 0;
            char* end = nullptr;
            const long long n = std::strtoll(value.c_str(), &end, 10);
            // strtoll accepts leading spaces and a plus sign; requiring a digit first refuses "+5"
            // and " 5". The check of `end` refuses "12x".
            const bool digits = !value.empty() && (value[0] >= '0' && value[0] <= '9');
            if (!digits || *end != '\0' || errno == ERANGE || n < 0 || n > kMaxFrames) {
                refuse("--frames needs a number of frames (0 or more), not '" + value + "'");
                continue;
            }
            info.frames = n;
        } else if (!a.empty() && a[0] == '-') {
            refuse("unknown option " + a);
        } else {
            if (info.fileName.empty()) info.fileName = a;
            refuse("unexpected argument '" + a + "' (the game opens no file)");
        }
    }
    return info;
}

CWinApp::CWinApp() = default;

CWinApp::~CWinApp() {
    DestroyMainFrame();
}

std::int32_t CWinApp::ExitInstance() {
    DestroyMainFrame();
    // The templates go with the run: a new InitInstance adds its own.
    templates_.clear();
    return g_quitCode.load();
}

void CWinApp::OnIdle(std::int64_t) {}

void CWinApp::DispatchMessage(const WindowMessage& message) {
    if (!mainFrame_) return;
    if (message.type == WindowMessageType::kClose) {
        if (mainFrame_->OnClose()) PostQuitMessage(0);
        return;
    }
    // The frame sees a size message first, but it still goes on to PreTranslateMessage and the
    // view.
    if (message.type == WindowMessageType::kSize) mainFrame_->OnSizeMessage(message);
    if (mainFrame_->PreTranslateMessage(message)) return;
    if (CView* view = mainFrame_->GetActiveView()) view->OnMessage(message);
}

std::int32_t CWinApp::Run() {
    auto next = std::chrono::steady_clock::now();
    while (!QuitPosted()) {
        // With --frames 3, passes 0, 1 and 2 run; with 0 the loop ends before any message is
        // taken. `passes_` is not reset here, so it counts on if Run is called again on the same
        // object.
        if (commandLine_.frames >= 0 && passes_ >= commandLine_.frames) {
            PostQuitMessage(0);
            break;
        }
        if (Window* window = mainFrame_ ? mainFrame_->GetWindow() : nullptr) {
            WindowMessage message;
            while (!QuitPosted() && window->PollMessage(&message)) DispatchMessage(message);
        }
        if (QuitPosted()) break;
        OnIdle(passes_);
        ++passes_;
        next += kPassInterval;
        const auto now = std::chrono::steady_clock::now();
        // Deadlines advance from the previous deadline, so small sleeping errors do not add up.
        // After a 40 ms pass the deadline is moved to now, which prevents a burst of short passes
        // to catch up.
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else {
            next = now;
        }
    }
    return g_quitCode.load();
}

std::int32_t CWinApp::RunApplication(const std::vector<std::string>& arguments) {
    commandLine_ = ParseCommandLine(arguments);
    // A failed start skips the loop and ExitInstance, and answers `exitCode_` instead of the quit
    // code.
    if (!InitInstance()) {
        DestroyMainFrame();
        return exitCode_;
    }
    Run();
    return ExitInstance();
}

void CWinApp::PostQuitMessage(std::int32_t code) {
    // The code is stored before the flag, so a loop that sees the quit also reads its code.
    g_quitCode.store(code);
    g_quitPosted.store(true);
}

void CWinApp::PostQuitFromSignal(std::int32_t code) {
    g_quitSignalled.store(true);
    PostQuitMessage(code);
}

bool CWinApp::QuitFromSignal() {
    return g_quitSignalled.load();
}

bool CWinApp::QuitPosted() {
    return g_quitPosted.load();
}

std::int32_t CWinApp::QuitCode() {
    return g_quitCode.load();
}

void CWinApp::ClearQuit() {
    g_quitPosted.store(false);
    g_quitCode.store(0);
    g_quitSignalled.store(false);
}

void CWinApp::SetRegistryKey(const std::string& key) {
    profile_.SetPath(Profile::DefaultPath(key));
}

void CWinApp::LoadStdProfileSettings(std::int32_t maxRecentFiles) {
    // Cleared first, so a profile that cannot be loaded leaves an empty list.
    recentFiles_.clear();
    if (profile_.Path().empty() || !profile_.Load()) return;
    for (std::int32_t i = 1; i <= maxRecentFiles; ++i) {
        const std::string file = profile_.GetString("Recent File List", "File" + std::to_string(i), "");
        if (!file.empty()) recentFiles_.push_back(file);
    }
}

void CWinApp::AddDocTemplate(CSingleDocTemplate docTemplate) {
    templates_.push_back(std::move(docTemplate));
}

bool CWinApp::ProcessShellCommand(const CCommandLineInfo&) {
    if (templates_.empty()) return false;
    const CSingleDocTemplate& t = templates_.front();
    std::unique_ptr<CDocument> document = t.makeDocument ? t.makeDocument() : std::make_unique<CDocument>();
    std::unique_ptr<CFrameWnd> frame = t.makeFrame ? t.makeFrame() : std::make_unique<CFrameWnd>();
    if (!document || !frame || !document->OnNewDocument()) return false;
    std::unique_ptr<CView> view = t.makeView ? t.makeView() : std::make_unique<CView>();
    // Ownership moves into the frame below; this pointer still reaches the view for its initial
    // update.
    CView* made = view.get();
    if (!frame->Create(t.frame, std::move(view))) return false;
    // The members change only after every step has succeeded, so a failure keeps the current
    // document and frame.
    document_ = std::move(document);
    mainFrame_ = std::move(frame);
    if (made) made->OnInitialUpdate();
    return true;
}

void CWinApp::DestroyMainFrame() {
    // The frame takes its view with it before the document goes, so the view does not outlive the
    // document.
    mainFrame_.reset();
    document_.reset();
}

}  // namespace varnok::platform
