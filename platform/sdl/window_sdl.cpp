// The SDL window backend. Without SDL in the build the factory answers null.
#include "platform/window_sdl.h"

#ifdef VARNOK_HAVE_SDL2

#include <SDL.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace varnok::platform {

namespace {

class SdlWindow;

// SDL's event queue is shared by every window: whichever window polls first
// drains it and hands each event to the window it belongs to.
std::unordered_map<std::uint32_t, SdlWindow*>& LiveWindows() {
    static std::unordered_map<std::uint32_t, SdlWindow*> windows;
    return windows;
}

// The live windows that hold the input focus. The application is active
// while any of its windows has the focus: the focus moving between its own
// windows (the game window and a dialog of its own) does not deactivate it.
std::unordered_set<std::uint32_t>& FocusedWindows() {
    static std::unordered_set<std::uint32_t> windows;
    return windows;
}

// Whether a focus gain of another live window waits in SDL's queue: the
// focus is passing from one window of the application to another.
bool FocusPassesToAnotherWindow(std::uint32_t losing) {
    SDL_Event pending[32];
    const int count = SDL_PeepEvents(pending, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i) {
        const SDL_WindowEvent& event = pending[i].window;
        if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED && event.windowID != losing &&
            LiveWindows().count(event.windowID) != 0)
            return true;
    }
    return false;
}

// The one table from SDL's input to the window messages the game handles:
// keys to their virtual-key codes, and mouse buttons to their messages.
// Letters, digits, F1..F12 and the numeric pad's digits are ranges; every
// other key is a row. An SDL key without a row is never seen by the game.
struct KeyRange {
    SDL_Keycode first;
    SDL_Keycode last;
    std::int32_t key;
};
constexpr KeyRange kKeyRanges[] = {
    {SDLK_a, SDLK_z, 'A'},
    {SDLK_0, SDLK_9, '0'},
    {SDLK_F1, SDLK_F12, kKeyF1},
    {SDLK_KP_1, SDLK_KP_9, kKeyNumpad0 + 1},
};
struct KeyRow {
    SDL_Keycode sdl;
    std::int32_t key;
};
constexpr KeyRow kKeyRows[] = {
    {SDLK_BACKSPACE, kKeyBackspace},
    {SDLK_TAB, kKeyTab},
    {SDLK_RETURN, kKeyEnter},
    {SDLK_KP_ENTER, kKeyEnter},
    {SDLK_LSHIFT, kKeyShift},
    {SDLK_RSHIFT, kKeyShift},
    {SDLK_LCTRL, kKeyControl},
    {SDLK_RCTRL, kKeyControl},
    {SDLK_LALT, kKeyAlt},
    {SDLK_RALT, kKeyAlt},
    {SDLK_PAUSE, kKeyPause},
    {SDLK_CAPSLOCK, kKeyCapsLock},
    {SDLK_ESCAPE, kKeyEscape},
    {SDLK_SPACE, kKeySpace},
    {SDLK_PAGEUP, kKeyPageUp},
    {SDLK_PAGEDOWN, kKeyPageDown},
    {SDLK_END, kKeyEnd},
    {SDLK_HOME, kKeyHome},
    {SDLK_LEFT, kKeyLeft},
    {SDLK_UP, kKeyUp},
    {SDLK_RIGHT, kKeyRight},
    {SDLK_DOWN, kKeyDown},
    {SDLK_PRINTSCREEN, kKeyPrintScreen},
    {SDLK_INSERT, kKeyInsert},
    {SDLK_DELETE, kKeyDelete},
    {SDLK_KP_0, kKeyNumpad0},
    {SDLK_KP_MULTIPLY, kKeyNumpadMultiply},
    {SDLK_KP_PLUS, kKeyNumpadPlus},
    {SDLK_KP_MINUS, kKeyNumpadMinus},
    {SDLK_KP_PERIOD, kKeyNumpadDecimal},
    {SDLK_KP_DIVIDE, kKeyNumpadDivide},
    {SDLK_SEMICOLON, kKeySemicolon},
    {SDLK_EQUALS, kKeyEquals},
    {SDLK_COMMA, kKeyComma},
    {SDLK_MINUS, kKeyMinus},
    {SDLK_PERIOD, kKeyPeriod},
    {SDLK_SLASH, kKeySlash},
    {SDLK_BACKQUOTE, kKeyBackquote},
    {SDLK_LEFTBRACKET, kKeyLeftBracket},
    {SDLK_BACKSLASH, kKeyBackslash},
    {SDLK_RIGHTBRACKET, kKeyRightBracket},
    {SDLK_QUOTE, kKeyQuote},
};
// A button's press, second press of a double click, and release. The middle
// button has no double click of its own: its second press is a press.
struct ButtonRow {
    std::uint8_t sdl;
    WindowMessageType down;
    WindowMessageType doubleClick;
    WindowMessageType up;
};
constexpr ButtonRow kButtonRows[] = {
    {SDL_BUTTON_LEFT, WindowMessageType::kLButtonDown, WindowMessageType::kLButtonDblClk,
     WindowMessageType::kLButtonUp},
    {SDL_BUTTON_RIGHT, WindowMessageType::kRButtonDown, WindowMessageType::kRButtonDblClk,
     WindowMessageType::kRButtonUp},
    {SDL_BUTTON_MIDDLE, WindowMessageType::kMButtonDown, WindowMessageType::kMButtonDown,
     WindowMessageType::kMButtonUp},
};

// The virtual-key code of an SDL key, or 0 for keys the game never sees.
std::int32_t VirtualKeyFromSdl(SDL_Keycode code) {
    for (const KeyRange& range : kKeyRanges) {
        if (code >= range.first && code <= range.last)
            return range.key + static_cast<std::int32_t>(code - range.first);
    }
    for (const KeyRow& row : kKeyRows) {
        if (row.sdl == code) return row.key;
    }
    return 0;
}

class SdlWindow final : public Window {
public:
    SdlWindow(SDL_Window* window) : window_(window), id_(SDL_GetWindowID(window)) {
        LiveWindows()[id_] = this;
    }

    ~SdlWindow() override {
        LiveWindows().erase(id_);
        FocusedWindows().erase(id_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    const char* BackendName() const override { return "sdl"; }
    void SetTitle(const char* title) override { SDL_SetWindowTitle(window_, title ? title : ""); }
    std::uint32_t Id() const { return id_; }

    void IconChanged() override {
        if (IconSide() <= 0) return;
        // SDL copies the picture into the window manager's icon.
        SDL_Surface* icon =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(IconPixels().data()), IconSide(),
                                               IconSide(), 32, IconSide() * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!icon) return;
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }

    ClientSize WindowSize() const override {
        if (IsMinimised()) {
            return {0, 0};
        }
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        return {width, height};
    }

    bool ResizeWindow(std::int32_t width, std::int32_t height) override {
        if (width < 1 || height < 1 || width > kMaxWindowSide || height > kMaxWindowSide) {
            return false;
        }
        SDL_SetWindowSize(window_, width, height);
        PostSize(width, height);
        return true;
    }

    bool IsMinimised() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }
    bool IsMaximised() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0; }
    void Restore() override { SDL_RestoreWindow(window_); }
    void Maximise() override { SDL_MaximizeWindow(window_); }

    bool GetPosition(std::int32_t* x, std::int32_t* y) const override {
        int left = 0;
        int top = 0;
        SDL_GetWindowPosition(window_, &left, &top);
        if (x) *x = left;
        if (y) *y = top;
        return true;
    }
    void SetPosition(std::int32_t x, std::int32_t y) override { SDL_SetWindowPosition(window_, x, y); }
    ClientSize ScreenSize() const override {
        SDL_Rect area{};
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0) return {};
        return {area.w, area.h};
    }

    void Show(bool visible) override {
        if (visible) {
            SDL_ShowWindow(window_);
            if (IsMinimised()) {
                SDL_RestoreWindow(window_);
            }
        } else {
            SDL_HideWindow(window_);
        }
    }

    bool IsVisible() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0; }

    bool PresentWindow(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                       std::int32_t pitchBytes) override;

    // Turns one SDL event addressed to this window into its message.
    void Translate(const SDL_Event& event);
    void PostClose() {
        WindowMessage message;
        message.type = WindowMessageType::kClose;
        PostMessage(message);
    }

protected:
    void CollectEvents() override;
    std::uint64_t TimerClock() const override { return SDL_GetTicks64(); }
    void CaptureChanged(bool captured) override { SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE); }

private:
    void PostSize(std::int32_t width, std::int32_t height) {
        WindowMessage message;
        message.type = WindowMessageType::kSize;
        message.width = width;
        message.height = height;
        message.sizeType = IsMinimised()   ? WindowSizeType::kMinimised
                           : IsMaximised() ? WindowSizeType::kMaximised
                                           : WindowSizeType::kRestored;
        if (message.sizeType == WindowSizeType::kMinimised) {
            message.width = 0;
            message.height = 0;
        }
        // Several SDL events may report one change; the game hears it once.
        if (haveLastSize_ && lastSize_.width == message.width && lastSize_.height == message.height &&
            lastSize_.sizeType == message.sizeType) {
            return;
        }
        lastSize_ = message;
        haveLastSize_ = true;
        PostMessage(message);
    }
    void TranslateWindowEvent(const SDL_WindowEvent& event);
    void TranslateButton(const SDL_MouseButtonEvent& event, bool pressed);

    SDL_Window* window_;
    std::uint32_t id_;
    std::int32_t pointerX_ = 0;
    std::int32_t pointerY_ = 0;
    WindowMessage lastSize_;
    bool haveLastSize_ = false;
};

void DrainSdlEvents() {
    std::unordered_set<SdlWindow*> closed;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        std::uint32_t windowId = 0;
        switch (event.type) {
            case SDL_QUIT:
                // The last window was closed or the process was asked to stop:
                // every window not already told hears a close request.
                for (auto& [id, window] : LiveWindows()) {
                    if (closed.insert(window).second) {
                        window->PostClose();
                    }
                }
                continue;
            case SDL_WINDOWEVENT:
                windowId = event.window.windowID;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                windowId = event.key.windowID;
                break;
            case SDL_MOUSEMOTION:
                windowId = event.motion.windowID;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                windowId = event.button.windowID;
                break;
            case SDL_MOUSEWHEEL:
                windowId = event.wheel.windowID;
                break;
            default:
                continue;
        }
        const auto found = LiveWindows().find(windowId);
        if (found == LiveWindows().end()) {
            continue;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
            if (closed.insert(found->second).second) {
                found->second->PostClose();
            }
            continue;
        }
        found->second->Translate(event);
    }
}

void SdlWindow::CollectEvents() {
    DrainSdlEvents();
}

void SdlWindow::TranslateWindowEvent(const SDL_WindowEvent& event) {
    WindowMessage message;
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MINIMIZED: {
            int width = 0;
            int height = 0;
            SDL_GetWindowSize(window_, &width, &height);
            PostSize(width, height);
            return;
        }
        case SDL_WINDOWEVENT_EXPOSED:
            // Uncovered (a dialog over it closed): the last picture again.
            Repaint();
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A window that loses the focus loses the mouse capture with it.
            if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                LoseCapture();
                FocusedWindows().erase(id_);
                // The application stays active while the focus stays with
                // one of its windows.
                if (!FocusedWindows().empty() || FocusPassesToAnotherWindow(id_)) return;
            } else {
                FocusedWindows().insert(id_);
            }
            // Every window of the application hears its activation change.
            message.type = WindowMessageType::kActivateApp;
            message.active = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            for (auto& [id, window] : LiveWindows()) window->PostMessage(message);
            return;
        default:
            return;
    }
}

void SdlWindow::TranslateButton(const SDL_MouseButtonEvent& event, bool pressed) {
    pointerX_ = event.x;
    pointerY_ = event.y;
    for (const ButtonRow& row : kButtonRows) {
        if (row.sdl != event.button) continue;
        WindowMessage message;
        message.x = event.x;
        message.y = event.y;
        // The second press of a double click arrives as a double-click message.
        const bool doubleClick = pressed && event.clicks >= 2 && event.clicks % 2 == 0;
        message.type = !pressed ? row.up : doubleClick ? row.doubleClick : row.down;
        PostMessage(message);
        return;
    }
}

void SdlWindow::Translate(const SDL_Event& event) {
    WindowMessage message;
    switch (event.type) {
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            message.key = VirtualKeyFromSdl(event.key.keysym.sym);
            if (message.key == 0) {
                return;
            }
            message.type =
                event.type == SDL_KEYDOWN ? WindowMessageType::kKeyDown : WindowMessageType::kKeyUp;
            message.repeat = event.key.repeat != 0;
            PostMessage(message);
            return;
        case SDL_MOUSEMOTION:
            pointerX_ = event.motion.x;
            pointerY_ = event.motion.y;
            message.type = WindowMessageType::kMouseMove;
            message.x = pointerX_;
            message.y = pointerY_;
            PostMessage(message);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            TranslateButton(event.button, event.type == SDL_MOUSEBUTTONDOWN);
            return;
        case SDL_MOUSEWHEEL: {
            std::int32_t notches = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                notches = -notches;
            }
            if (notches == 0) {
                return;
            }
            message.type = WindowMessageType::kMouseWheel;
            message.wheelDelta = notches * kWheelDelta;
            message.x = pointerX_;
            message.y = pointerY_;
            PostMessage(message);
            return;
        }
        default:
            return;
    }
}

bool SdlWindow::PresentWindow(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                              std::int32_t pitchBytes) {
    if (!IsUsableFrame(pixels, width, height, pitchBytes)) {
        return false;
    }
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) {
        return false;
    }
    if (target->w <= 0 || target->h <= 0) {
        return true;
    }
    const std::uint32_t format = target->format->format;
    if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
        // The window stores the same 32-bit layout: stretch straight into it.
        if (SDL_LockSurface(target) != 0) {
            return false;
        }
        StretchFrame(pixels, width, height, pitchBytes, static_cast<std::uint32_t*>(target->pixels),
                     target->w, target->h, target->pitch);
        SDL_UnlockSurface(target);
    } else {
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint32_t*>(pixels), width, height, 32, pitchBytes, SDL_PIXELFORMAT_ARGB8888);
        if (!source) {
            return false;
        }
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        const int result = SDL_BlitScaled(source, nullptr, target, nullptr);
        SDL_FreeSurface(source);
        if (result != 0) {
            return false;
        }
    }
    return SDL_UpdateWindowSurface(window_) == 0;
}

// Why the last window did not open ("" when it did).
std::mutex& OpenProblemMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& OpenProblem() {
    static std::string problem;
    return problem;
}

}  // namespace

bool SdlWindowBackendBuilt() {
    return true;
}

bool SdlVideoIsOffscreen() {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver && (SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0);
}

std::uint32_t SdlWindowId(const Window* window) {
    const auto* sdl = dynamic_cast<const SdlWindow*>(window);
    return sdl ? sdl->Id() : 0;
}

std::string SdlWindowOpenProblem() {
    std::lock_guard<std::mutex> lock(OpenProblemMutex());
    return OpenProblem();
}

std::unique_ptr<Window> CreateSdlWindow(const char* title, std::int32_t width, std::int32_t height) {
    // SDL's own words for a window that does not open, kept before anything
    // else can overwrite them.
    const auto refuse = [](const std::string& why) -> std::unique_ptr<Window> {
        std::lock_guard<std::mutex> lock(OpenProblemMutex());
        OpenProblem() = why;
        return nullptr;
    };
    if (width < 1 || height < 1 || width > kMaxWindowSide || height > kMaxWindowSide) {
        return refuse("no window can be " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels");
    }
    // The window is presented through its plain surface; without this SDL
    // may back that surface with an accelerated renderer's texture, which
    // starts a GL context (and, on a software GL, its worker threads) to
    // copy every frame once more. Default priority: the environment's
    // SDL_FRAMEBUFFER_ACCELERATION still wins.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return refuse(std::string("SDL's video did not start: ") + SDL_GetError());
    }
    SDL_Window* window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_RESIZABLE);
    if (!window) {
        const std::string why = std::string("SDL made no window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return refuse(why);
    }
    {
        std::lock_guard<std::mutex> lock(OpenProblemMutex());
        OpenProblem().clear();
    }
    return std::make_unique<SdlWindow>(window);
}

}  // namespace varnok::platform

#else  // no SDL in the build

namespace varnok::platform {

bool SdlWindowBackendBuilt() {
    return false;
}

bool SdlVideoIsOffscreen() {
    return false;
}

std::uint32_t SdlWindowId(const Window*) {
    return 0;
}

std::string SdlWindowOpenProblem() {
    return "this copy was built without SDL";
}

std::unique_ptr<Window> CreateSdlWindow(const char*, std::int32_t, std::int32_t) {
    return nullptr;
}

}  // namespace varnok::platform

#endif
