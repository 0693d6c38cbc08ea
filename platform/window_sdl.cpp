// The SDL window backend. Without SDL in the build the factory answers null.
#include "platform/window_sdl.h"

#ifdef VARNOK_HAVE_SDL2

#include <SDL.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace varnok::platform {

namespace {

// Declared early because the map below stores pointers to the class before its definition.
class SdlWindow;

// SDL's event queue is shared by every window: whichever window polls first
// drains it and hands each event to the window it belongs to.
std::unordered_map<std::uint32_t, SdlWindow*>& LiveWindows() {
    // Created on first use and keyed by SDL window id. The pointers do not own their windows: the
    // constructor adds an entry and the destructor removes it. There is no lock, so windows must
    // be created, polled and destroyed on one thread.
    static std::unordered_map<std::uint32_t, SdlWindow*> windows;
    return windows;
}

// Maps a run of consecutive SDL codes onto a run of virtual keys, or gives 0 outside it. SDLK_c
// lies 2 past SDLK_a, so base 'A' (65) yields 67. No base in use is 0, so 0 can only mean no
// match.
std::int32_t KeyFromRange(SDL_Keycode code, SDL_Keycode first, SDL_Keycode last, std::int32_t base) {
    return code >= first && code <= last ? base + static_cast<std::int32_t>(code - first) : 0;
}

// The virtual-key code of an SDL key, or 0 for keys the game never sees.
std::int32_t VirtualKeyFromSdl(SDL_Keycode code) {
    if (std::int32_t key = KeyFromRange(code, SDLK_a, SDLK_z, 'A')) return key;
    if (std::int32_t key = KeyFromRange(code, SDLK_0, SDLK_9, '0')) return key;
    if (std::int32_t key = KeyFromRange(code, SDLK_F1, SDLK_F12, kKeyF1)) return key;
    // SDL places keypad 0 after keypad 9, so the run starts at 1 and the switch handles 0 by
    // itself. Keypad 3 gives 96 + 1 + 2 = 99.
    if (std::int32_t key = KeyFromRange(code, SDLK_KP_1, SDLK_KP_9, kKeyNumpad0 + 1)) return key;
    switch (code) {
        case SDLK_BACKSPACE:
            return kKeyBackspace;
        case SDLK_TAB:
            return kKeyTab;
        case SDLK_RETURN:
            return kKeyEnter;
        case SDLK_KP_ENTER:
            return kKeyEnter;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return kKeyShift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return kKeyControl;
        case SDLK_LALT:
        case SDLK_RALT:
            return kKeyAlt;
        case SDLK_PAUSE:
            return kKeyPause;
        case SDLK_CAPSLOCK:
            return kKeyCapsLock;
        case SDLK_ESCAPE:
            return kKeyEscape;
        case SDLK_SPACE:
            return kKeySpace;
        case SDLK_PAGEUP:
            return kKeyPageUp;
        case SDLK_PAGEDOWN:
            return kKeyPageDown;
        case SDLK_END:
            return kKeyEnd;
        case SDLK_HOME:
            return kKeyHome;
        case SDLK_LEFT:
            return kKeyLeft;
        case SDLK_UP:
            return kKeyUp;
        case SDLK_RIGHT:
            return kKeyRight;
        case SDLK_DOWN:
            return kKeyDown;
        case SDLK_PRINTSCREEN:
            return kKeyPrintScreen;
        case SDLK_INSERT:
            return kKeyInsert;
        case SDLK_DELETE:
            return kKeyDelete;
        case SDLK_KP_0:
            return kKeyNumpad0;
        case SDLK_KP_MULTIPLY:
            return kKeyNumpadMultiply;
        case SDLK_KP_PLUS:
            return kKeyNumpadPlus;
        case SDLK_KP_MINUS:
            return kKeyNumpadMinus;
        case SDLK_KP_PERIOD:
            return kKeyNumpadDecimal;
        case SDLK_KP_DIVIDE:
            return kKeyNumpadDivide;
        case SDLK_SEMICOLON:
            return kKeySemicolon;
        case SDLK_EQUALS:
            return kKeyEquals;
        case SDLK_COMMA:
            return kKeyComma;
        case SDLK_MINUS:
            return kKeyMinus;
        case SDLK_PERIOD:
            return kKeyPeriod;
        case SDLK_SLASH:
            return kKeySlash;
        case SDLK_BACKQUOTE:
            return kKeyBackquote;
        case SDLK_LEFTBRACKET:
            return kKeyLeftBracket;
        case SDLK_BACKSLASH:
            return kKeyBackslash;
        case SDLK_RIGHTBRACKET:
            return kKeyRightBracket;
        case SDLK_QUOTE:
            return kKeyQuote;
        default:
            return 0;
    }
}

// Owns one SDL window and one count on SDL's video subsystem, which CreateSdlWindow took before
// constructing it. Events arrive through DrainSdlEvents, which finds the window by id and calls
// Translate or PostClose; those queue the messages.
class SdlWindow final : public Window {
public:
    SdlWindow(SDL_Window* window) : window_(window), id_(SDL_GetWindowID(window)) {
        LiveWindows()[id_] = this;
    }

    ~SdlWindow() override {
        // The entry goes first so that no later event is routed to a dying window. The SDL window
        // must be destroyed while video is still up. SDL counts the subsystem's users, so other
        // open windows keep it running.
        LiveWindows().erase(id_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    const char* BackendName() const override { return "sdl"; }
    std::uint32_t Id() const { return id_; }

    ClientSize GetClientSize() const override {
        // The empty size comes from the minimised flag, because SDL may go on reporting the size
        // the window had before.
        if (IsMinimised()) {
            return {0, 0};
        }
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        return {width, height};
    }

    bool SetClientSize(std::int32_t width, std::int32_t height) override {
        // A zero side is refused here, while the memory window accepts it.
        if (width < 1 || height < 1 || width > kMaxWindowSide || height > kMaxWindowSide) {
            return false;
        }
        SDL_SetWindowSize(window_, width, height);
        // Reports the requested size at once. When SDL's own event for the same change is drained
        // later, PostSize finds it equal to the last report and drops it; if the system granted
        // another size, that one is reported then.
        PostSize(width, height);
        return true;
    }

    bool IsMinimised() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }
    bool IsMaximised() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0; }
    // Posts nothing itself: the size message follows when SDL's restored event is drained.
    void Restore() override { SDL_RestoreWindow(window_); }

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

    bool Present(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                 std::int32_t pitchBytes) override;

    // Turns one SDL event addressed to this window into its message.
    void Translate(const SDL_Event& event);
    // Only passes the request on; the window stays open until its owner destroys it.
    void PostClose() {
        WindowMessage message;
        message.type = WindowMessageType::kClose;
        PostMessage(message);
    }

protected:
    void CollectEvents() override;

private:
    void PostSize(std::int32_t width, std::int32_t height) {
        WindowMessage message;
        message.type = WindowMessageType::kSize;
        message.width = width;
        message.height = height;
        // Minimised is tested first, so a window carrying both flags counts as minimised and its
        // size becomes 0 x 0.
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

    // Owned: destroyed with this object.
    SDL_Window* window_;
    std::uint32_t id_;
    // Last position seen in a motion or button event; wheel messages take their place from it.
    std::int32_t pointerX_ = 0;
    std::int32_t pointerY_ = 0;
    WindowMessage lastSize_;
    // False until the first size report. Without it the default lastSize_, 0 x 0 and restored,
    // would pass for a report already made.
    bool haveLastSize_ = false;
};

// Empties SDL's queue, handing each event to the window it names, whichever window asked. Events
// of other kinds, or for a window no longer in the map, are discarded.
void DrainSdlEvents() {
    // Windows already told to close during this drain. Closing the last window makes SDL send both
    // a close event and a quit; when both are drained together, the set reduces them to one
    // message. It starts empty on each call, so a quit drained later posts again.
    std::unordered_set<SdlWindow*> closed;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Each kind of event keeps its window id in its own member of the SDL_Event union, so it
        // must be read according to the type.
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
        // Events can outlive their window in SDL's queue, and input without a focused window
        // carries no usable id.
        if (found == LiveWindows().end()) {
            continue;
        }
        // Handled here and not in Translate because the set of closed windows lives here;
        // TranslateWindowEvent ignores close events.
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
    // One poll fills the queues of all live SDL windows, not just this one's.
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
            // Reads the present size instead of the event's data, since maximise, restore and
            // minimise events carry none. When several changes are waiting, the first event
            // already reports the final size and PostSize drops the equal ones after it.
            SDL_GetWindowSize(window_, &width, &height);
            PostSize(width, height);
            return;
        }
        // Activation follows the focus of this one window: moving the focus between two windows of
        // the program tells one it lost it and the other it gained it.
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            message.type = WindowMessageType::kActivateApp;
            message.active = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            PostMessage(message);
            return;
        default:
            return;
    }
}

void SdlWindow::TranslateButton(const SDL_MouseButtonEvent& event, bool pressed) {
    WindowMessage message;
    message.x = event.x;
    message.y = event.y;
    // Stored before the button is examined, so even a button that posts no message updates the
    // position used by the wheel.
    pointerX_ = event.x;
    pointerY_ = event.y;
    // The second press of a double click arrives as a double-click message.
    const bool doubleClick = pressed && event.clicks >= 2 && event.clicks % 2 == 0;
    switch (event.button) {
        case SDL_BUTTON_LEFT:
            message.type = !pressed      ? WindowMessageType::kLButtonUp
                           : doubleClick ? WindowMessageType::kLButtonDblClk
                                         : WindowMessageType::kLButtonDown;
            break;
        case SDL_BUTTON_RIGHT:
            message.type = !pressed      ? WindowMessageType::kRButtonUp
                           : doubleClick ? WindowMessageType::kRButtonDblClk
                                         : WindowMessageType::kRButtonDown;
            break;
        case SDL_BUTTON_MIDDLE:
            // There is no double-click message for the middle button, so its second press is
            // another down.
            message.type = pressed ? WindowMessageType::kMButtonDown : WindowMessageType::kMButtonUp;
            break;
        // Extra buttons, such as the side ones, have no message type.
        default:
            return;
    }
    PostMessage(message);
}

void SdlWindow::Translate(const SDL_Event& event) {
    WindowMessage message;
    switch (event.type) {
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // The sym code follows the keyboard layout, so letters match what the key types and
            // not where it sits.
            message.key = VirtualKeyFromSdl(event.key.keysym.sym);
            // A key without a virtual code is dropped on both press and release, so handlers never
            // see half a pair.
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
            // Flipped scrolling reports the opposite sign. Negating it keeps positive as away from
            // the user: a flipped -1 becomes 1 and a delta of 120.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                notches = -notches;
            }
            // A purely sideways scroll has y = 0 and posts nothing.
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

// Stretches the frame onto the window's surface, directly when the pixel layouts match and through
// an SDL blit otherwise, then shows the result.
bool SdlWindow::Present(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                        std::int32_t pitchBytes) {
    if (!IsUsableFrame(pixels, width, height, pitchBytes)) {
        return false;
    }
    // Fetched for every frame because a resize invalidates the earlier surface. It belongs to the
    // window and must not be freed here.
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) {
        return false;
    }
    if (target->w <= 0 || target->h <= 0) {
        return true;
    }
    const std::uint32_t format = target->format->format;
    // Despite its name, RGB888 in SDL2 is a 32-bit format with an unused top byte, so the 0xFF
    // alpha that StretchFrame writes does no harm.
    if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
        // The window stores the same 32-bit layout: stretch straight into it.
        if (SDL_LockSurface(target) != 0) {
            return false;
        }
        // Uses the surface's own pitch, as its rows may be longer than width x 4 bytes.
        StretchFrame(pixels, width, height, pitchBytes, static_cast<std::uint32_t*>(target->pixels),
                     target->w, target->h, target->pitch);
        SDL_UnlockSurface(target);
    } else {
        // Wraps the caller's pixels without copying them. The cast drops const only to satisfy
        // SDL; the blit just reads them, and freeing the surface leaves the pixels to the caller.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint32_t*>(pixels), width, height, 32, pitchBytes, SDL_PIXELFORMAT_ARGB8888);
        if (!source) {
            return false;
        }
        // A surface with alpha blends by default, so frame pixels with low alpha would let the old
        // picture show through. The window shows colour only.
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        const int result = SDL_BlitScaled(source, nullptr, target, nullptr);
        // Freed before the result is checked, so a failed blit does not leak it.
        SDL_FreeSurface(source);
        if (result != 0) {
            return false;
        }
    }
    // Nothing drawn above is visible until this call copies the surface to the screen.
    return SDL_UpdateWindowSurface(window_) == 0;
}

}  // namespace

bool SdlWindowBackendBuilt() {
    return true;
}

bool SdlVideoIsOffscreen() {
    // Before video is initialised there is no current driver, and the answer is false.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver && (SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0);
}

std::uint32_t SdlWindowId(const Window* window) {
    // The cast gives null for a null pointer or a window of another backend, and both answer 0.
    const auto* sdl = dynamic_cast<const SdlWindow*>(window);
    return sdl ? sdl->Id() : 0;
}

std::unique_ptr<Window> CreateSdlWindow(const char* title, std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1 || width > kMaxWindowSide || height > kMaxWindowSide) {
        return nullptr;
    }
    // Takes one count on the video subsystem. The failure path below gives it back; after success
    // the window's destructor does.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_RESIZABLE);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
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

std::unique_ptr<Window> CreateSdlWindow(const char*, std::int32_t, std::int32_t) {
    return nullptr;
}

}  // namespace varnok::platform

#endif
