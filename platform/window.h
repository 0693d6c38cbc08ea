#pragma once
// The platform window: the client area the engine draws into and the source
// of the window messages the game handles.
//
// A window has a client size in pixels, a native handle (the opaque value the
// engine and the device pass around as "the window") and a queue of messages.
// `PollMessage` first turns whatever the backend has collected (keys, mouse
// buttons, the wheel, activation, size changes, close requests) into
// `WindowMessage`s and then hands them out in arrival order. `Present` copies
// a 32-bit frame into the client area, stretched to it when the sizes differ.
//
// Backends: SDL (a real window; headless under SDL_VIDEODRIVER=dummy) and a
// memory window (window_null.h) for headless runs and tests. Only the backend
// files include SDL. Windows are used from the thread that created them;
// `PostMessage` alone may be called from any thread.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace varnok::platform {

// The value the engine holds for a window. It is the window's address, but
// callers never dereference it: `WindowFromHandle` answers null for a handle
// that names no live window.
using NativeWindowHandle = void*;

enum class WindowMessageType : std::uint32_t {
    kKeyDown,         // key: a key was pressed (or repeats while held)
    kKeyUp,           // key: a key was released
    kMouseMove,       // x, y
    kLButtonDown,     // x, y
    kLButtonUp,       // x, y
    kLButtonDblClk,   // x, y: the second press of a double click
    kRButtonDown,     // x, y
    kRButtonUp,       // x, y
    kRButtonDblClk,   // x, y
    kMButtonDown,     // x, y
    kMButtonUp,       // x, y
    kMouseWheel,      // wheelDelta, x, y (the last pointer position)
    kActivateApp,     // active
    kSize,            // width, height, sizeType
    kClose,           // the user asked to close the window
    kTimer,           // timerId: a timer started with SetTimer is due
    kCaptureChanged,  // the window lost the mouse capture (released, or taken by the system)
};

// Where a pointer message happened: in the client area, or on one of the
// bars the frame draws above and below it (window.h: SetBars). Its x and y
// are then relative to that area's top left.
enum class WindowArea : std::uint32_t {
    kClient = 0,
    kTopBar = 1,
    kBottomBar = 2,
};

// How the window was sized (the kind a size message reports).
enum class WindowSizeType : std::uint32_t {
    kRestored = 0,
    kMinimised = 1,
    kMaximised = 2,
};

// One notch of the mouse wheel.
inline constexpr std::int32_t kWheelDelta = 120;

struct WindowMessage {
    WindowMessageType type = WindowMessageType::kMouseMove;
    std::int32_t key = 0;  // virtual-key code (kKey... below)
    bool repeat = false;   // a key-down that repeats a held key
    std::int32_t x = 0;    // pointer position in client pixels
    std::int32_t y = 0;
    std::int32_t wheelDelta = 0;  // multiples of kWheelDelta, positive away from the user
    bool active = false;          // activation: gained (true) or lost
    std::int32_t width = 0;       // size: the new client size (0 x 0 when minimised)
    std::int32_t height = 0;
    WindowSizeType sizeType = WindowSizeType::kRestored;
    std::uint32_t timerId = 0;
    WindowArea area = WindowArea::kClient;  // pointer messages: where
};

// Virtual-key codes the game's key handlers compare against. Letters and
// digits use their upper-case character codes ('A' .. 'Z', '0' .. '9').
inline constexpr std::int32_t kKeyBackspace = 8;
inline constexpr std::int32_t kKeyTab = 9;
inline constexpr std::int32_t kKeyEnter = 13;
inline constexpr std::int32_t kKeyShift = 16;
inline constexpr std::int32_t kKeyControl = 17;
inline constexpr std::int32_t kKeyAlt = 18;
inline constexpr std::int32_t kKeyPause = 19;
inline constexpr std::int32_t kKeyCapsLock = 20;
inline constexpr std::int32_t kKeyEscape = 27;
inline constexpr std::int32_t kKeySpace = 32;
inline constexpr std::int32_t kKeyPageUp = 33;
inline constexpr std::int32_t kKeyPageDown = 34;
inline constexpr std::int32_t kKeyEnd = 35;
inline constexpr std::int32_t kKeyHome = 36;
inline constexpr std::int32_t kKeyLeft = 37;
inline constexpr std::int32_t kKeyUp = 38;
inline constexpr std::int32_t kKeyRight = 39;
inline constexpr std::int32_t kKeyDown = 40;
inline constexpr std::int32_t kKeyPrintScreen = 44;
inline constexpr std::int32_t kKeyInsert = 45;
inline constexpr std::int32_t kKeyDelete = 46;
inline constexpr std::int32_t kKeyNumpad0 = 96;  // .. kKeyNumpad0 + 9
inline constexpr std::int32_t kKeyNumpadMultiply = 106;
inline constexpr std::int32_t kKeyNumpadPlus = 107;
inline constexpr std::int32_t kKeyNumpadMinus = 109;
inline constexpr std::int32_t kKeyNumpadDecimal = 110;
inline constexpr std::int32_t kKeyNumpadDivide = 111;
inline constexpr std::int32_t kKeyF1 = 112;  // .. kKeyF1 + 11 for F12
inline constexpr std::int32_t kKeySemicolon = 186;
inline constexpr std::int32_t kKeyEquals = 187;
inline constexpr std::int32_t kKeyComma = 188;
inline constexpr std::int32_t kKeyMinus = 189;
inline constexpr std::int32_t kKeyPeriod = 190;
inline constexpr std::int32_t kKeySlash = 191;
inline constexpr std::int32_t kKeyBackquote = 192;
inline constexpr std::int32_t kKeyLeftBracket = 219;
inline constexpr std::int32_t kKeyBackslash = 220;
inline constexpr std::int32_t kKeyRightBracket = 221;
inline constexpr std::int32_t kKeyQuote = 222;

struct ClientSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class Window {
public:
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    NativeWindowHandle Handle() { return static_cast<NativeWindowHandle>(this); }

    // "sdl" or "null".
    virtual const char* BackendName() const = 0;
    // The window's title (null: none).
    virtual void SetTitle(const char* title) = 0;

    // The client area: the window less its bars ({0, 0} while minimised).
    ClientSize GetClientSize() const;
    // Resizes the client area to width x height (both >= 0; the SDL backend
    // needs >= 1) and reports it with a size message, as a user's resize
    // would. False, with nothing changed, when the size is refused.
    bool SetClientSize(std::int32_t width, std::int32_t height);

    virtual bool IsMinimised() const = 0;
    virtual bool IsMaximised() const = 0;
    // Leaves the minimised or maximised state (a maximised window keeps its
    // size until it is resized).
    virtual void Restore() = 0;
    // What the maximise button does: the state changes and a size message
    // reports it.
    virtual void Maximise() = 0;

    // The window's top left on the screen; false where the backend cannot
    // tell (the place is then left alone).
    virtual bool GetPosition(std::int32_t* x, std::int32_t* y) const = 0;
    virtual void SetPosition(std::int32_t x, std::int32_t y) = 0;
    // The size of the screen the window is on ({0, 0} when not known).
    virtual ClientSize ScreenSize() const = 0;

    // Shows (restoring it when minimised) or hides the window.
    virtual void Show(bool visible) = 0;
    virtual bool IsVisible() const = 0;

    // Copies a frame of 0xAARRGGBB pixels (rows `pitchBytes` apart) into the
    // client area, stretched to the client size; the window shows colour only.
    // False for an unusable frame (null pixels, a size <= 0, a pitch shorter
    // than a row) or when the backend cannot draw; an empty client area takes
    // any valid frame and shows nothing.
    bool Present(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                 std::int32_t pitchBytes);

    // The frame's bars: `top` rows above the client area and `bottom` rows
    // below it that the frame draws itself (a menu bar, a docked log). The
    // client keeps its size: the window grows or shrinks by the change.
    // Pointer messages over a bar come with that bar's area (WindowMessage).
    void SetBars(std::int32_t top, std::int32_t bottom);
    std::int32_t TopBar() const { return topBar_; }
    std::int32_t BottomBar() const { return bottomBar_; }
    // A bar's picture: window-width x bar-height pixels (0xAARRGGBB); a
    // picture of another size leaves the bar blank until the next one.
    void SetBarPicture(WindowArea bar, std::vector<std::uint32_t> pixels, std::int32_t width);
    // A picture laid over the window (a dropped-down menu), in window
    // pixels; an empty one removes it.
    void SetOverlay(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                    std::vector<std::uint32_t> pixels);
    // Shows the bars, the overlay and the last client frame again (also
    // when the window is uncovered).
    bool Repaint();

    // The window's big icon: a square of `side` x `side` pixels
    // (0xAARRGGBB). Pixels of another count remove it.
    void SetIcon(std::vector<std::uint32_t> pixels, std::int32_t side);
    const std::vector<std::uint32_t>& IconPixels() const { return icon_; }
    std::int32_t IconSide() const { return iconSide_; }

    // Timers: a due timer posts one timer message per PollMessage that finds
    // it due, then waits its interval again (from the backend's clock). A
    // second SetTimer with the same id restarts it. KillTimer also drops the
    // timer's waiting messages; it answers false for an id that does not run.
    void SetTimer(std::uint32_t id, std::uint32_t milliseconds);
    bool KillTimer(std::uint32_t id);
    bool TimerRunning(std::uint32_t id) const;

    // The mouse capture: while held, the pointer's messages keep coming to
    // this window when the pointer leaves it. Releasing it (or losing it to
    // the system) posts a capture-changed message.
    void SetCapture();
    void ReleaseCapture();
    bool HasCapture() const { return captured_; }

    // Takes the oldest waiting message into `out`, collecting the backend's
    // events and due timers first. False (out untouched) when none waits.
    bool PollMessage(WindowMessage* out);
    // Queues a message behind the waiting ones. Safe from any thread.
    void PostMessage(const WindowMessage& message);
    std::size_t PendingMessageCount() const;

protected:
    Window();
    // The backend's side: the whole window's size ({0, 0} minimised), its
    // resize (reported with a size message of the whole size) and the copy
    // of a whole-window frame to the screen.
    virtual ClientSize WindowSize() const = 0;
    virtual bool ResizeWindow(std::int32_t width, std::int32_t height) = 0;
    virtual bool PresentWindow(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                               std::int32_t pitchBytes) = 0;
    // Moves the backend's pending events into the queue (PostMessage).
    virtual void CollectEvents() {}
    // The backend's clock for timers, in milliseconds.
    virtual std::uint64_t TimerClock() const = 0;
    // The backend's side of the capture (the SDL backend asks SDL for it).
    virtual void CaptureChanged(bool /*captured*/) {}
    // The backend's side of the icon (the SDL backend gives it to SDL).
    virtual void IconChanged() {}
    // The capture was lost to the system: capture-changed, once.
    void LoseCapture();

private:
    struct Timer {
        std::uint32_t id = 0;
        std::uint32_t interval = 0;
        std::uint64_t due = 0;
    };
    void PostDueTimers();
    // A waiting message as the game sees it: sizes and pointer positions
    // of the client area, or of the bar the pointer is over.
    void ToClientArea(WindowMessage& message) const;
    bool Compose();

    std::vector<Timer> timers_;
    std::int32_t topBar_ = 0;
    std::int32_t bottomBar_ = 0;
    std::vector<std::uint32_t> topPicture_;
    std::vector<std::uint32_t> bottomPicture_;
    std::int32_t topPictureWidth_ = 0;
    std::int32_t bottomPictureWidth_ = 0;
    std::int32_t overlayX_ = 0;
    std::int32_t overlayY_ = 0;
    std::int32_t overlayWidth_ = 0;
    std::int32_t overlayHeight_ = 0;
    std::vector<std::uint32_t> overlay_;
    std::vector<std::uint32_t> icon_;
    std::int32_t iconSide_ = 0;
    // The last client frame (tightly packed) and the whole window as shown.
    std::vector<std::uint32_t> lastFrame_;
    std::int32_t lastFrameWidth_ = 0;
    std::int32_t lastFrameHeight_ = 0;
    std::vector<std::uint32_t> composed_;
    bool captured_ = false;
    mutable std::mutex queueMutex_;
    std::deque<WindowMessage> queue_;
};

// The live window a handle names, or null (null handle, destroyed window, or
// a value that never was a window).
Window* WindowFromHandle(NativeWindowHandle handle);

enum class WindowBackend : std::uint32_t {
    kAuto,  // SDL when installed and it can open a window, else the memory window
    kSdl,
    kNull,
};

// A new window with the given client size (width and height >= 1, at most
// kMaxWindowSide). Null when the backend cannot make one.
inline constexpr std::int32_t kMaxWindowSide = 16384;
std::unique_ptr<Window> CreatePlatformWindow(WindowBackend backend, const char* title, std::int32_t width,
                                             std::int32_t height);

// Shared by the backends: copies an 0xAARRGGBB frame into a 32-bit target
// (rows `targetPitchBytes` apart) by nearest-pixel stretching, alpha set to 0xFF.
void StretchFrame(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                  std::int32_t pitchBytes, std::uint32_t* target, std::int32_t targetWidth,
                  std::int32_t targetHeight, std::int32_t targetPitchBytes);
// True when the frame arguments describe readable pixels.
bool IsUsableFrame(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                   std::int32_t pitchBytes);

}  // namespace varnok::platform
