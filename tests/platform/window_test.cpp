/*
 * Exercises window creation, messages and presenting against a window held in memory, and against
 * an SDL window under SDL's dummy video driver. Input is scripted on the memory window or pushed
 * into SDL's event queue, then collected through PollMessage and compared in order; presented
 * frames are read back as pixels. The present sink is checked as the link from a window handle to
 * a frame's destination. Handle lookup, registered sinks and installed SDL hooks are shared by the
 * whole process, so tests that change them also put them back. The SDL fixture and its tests are
 * built only with VARNOK_HAVE_SDL2.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/backend_hooks.h"
#include "platform/sdl/sdl_backends.h"
#include "platform/window_null.h"
#include "platform/window_present_sink.h"
#include "platform/window_sdl.h"

#ifdef VARNOK_HAVE_SDL2
#include <SDL.h>
#endif

using namespace varnok::platform;

namespace {

// Polls until the window has nothing more to give, which leaves its queue empty. Tests use it both
// to collect messages in order and to discard earlier ones so that a later count starts from zero.
std::vector<WindowMessage> Drain(Window& window) {
    std::vector<WindowMessage> messages;
    WindowMessage message;
    while (window.PollMessage(&message)) {
        messages.push_back(message);
    }
    return messages;
}

// The cast is unchecked, so the window must come from CreateNullWindow or the kNull backend. The
// reference is good only while the unique_ptr still holds the window.
NullWindow& AsNull(std::unique_ptr<Window>& window) {
    return *static_cast<NullWindow*>(window.get());
}

TEST(NullWindow, HandleNamesTheLiveWindowOnly) {
    auto window = CreatePlatformWindow(WindowBackend::kNull, "main", 640, 512);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->BackendName(), "null");
    EXPECT_EQ(window->GetClientSize().width, 640);
    EXPECT_EQ(window->GetClientSize().height, 512);

    NativeWindowHandle handle = window->Handle();
    EXPECT_EQ(WindowFromHandle(handle), window.get());
    // The address of a local is a non-null pointer that names no window, so the lookup must
    // recognise its own handles rather than accept whatever isn't null.
    int notAWindow = 0;
    EXPECT_EQ(WindowFromHandle(&notAWindow), nullptr);
    EXPECT_EQ(WindowFromHandle(nullptr), nullptr);
    // The handle was copied out beforehand and now names a destroyed window; destruction has to
    // end the lookup for it.
    window.reset();
    EXPECT_EQ(WindowFromHandle(handle), nullptr);
}

TEST(NullWindow, RefusesSizesOutsideTheRange) {
    EXPECT_EQ(CreatePlatformWindow(WindowBackend::kNull, "w", 0, 10), nullptr);
    // One past the largest side, the nearest size that must fail.
    EXPECT_EQ(CreatePlatformWindow(WindowBackend::kNull, "w", 10, kMaxWindowSide + 1), nullptr);
    EXPECT_EQ(CreateNullWindow("w", -1, 10), nullptr);
    auto empty = CreateNullWindow("w", 0, 0);  // a memory window may start empty
    ASSERT_NE(empty, nullptr);
    // A refused resize must also be silent: the count below would be 1 if a size message had been
    // posted for it.
    EXPECT_FALSE(empty->SetClientSize(-5, 10));
    EXPECT_EQ(empty->PendingMessageCount(), 0u);
}

TEST(NullWindow, PresentStretchesTheFrameIntoTheClientArea) {
    auto window = CreateNullWindow("w", 4, 2);
    NullWindow& memory = AsNull(window);
    // A 2 x 1 frame with a padded row: every pixel doubles horizontally and
    // vertically, and the window drops the alpha.
    const std::uint32_t frame[3] = {0x00112233u, 0x80445566u, 0xDEADBEEFu};
    // The pitch of 12 bytes is three pixels for a visible width of two, so 0xDEADBEEF is padding
    // and must not show. Window columns 0 to 3 take source columns 0, 0, 1, 1, and both rows take
    // the only source row.
    ASSERT_TRUE(window->Present(frame, 2, 1, 12));
    const std::vector<std::uint32_t> expected = {0xFF112233u, 0xFF112233u, 0xFF445566u, 0xFF445566u,
                                                 0xFF112233u, 0xFF112233u, 0xFF445566u, 0xFF445566u};
    EXPECT_EQ(memory.Frame(), expected);
    EXPECT_EQ(memory.PresentCount(), 1u);

    // A shrinking present samples every other pixel.
    const std::uint32_t wide[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Eight columns into four: window column x takes source column 2x, so the row shows 1, 3, 5, 7
    // and column 3 holds 7.
    ASSERT_TRUE(window->Present(wide, 8, 1, 32));
    EXPECT_EQ(memory.PixelAt(0, 0), 0xFF000001u);
    EXPECT_EQ(memory.PixelAt(3, 1), 0xFF000007u);
    EXPECT_EQ(memory.PixelAt(4, 0), 0u);  // outside the client area
}

TEST(NullWindow, PresentRefusesUnusableFrames) {
    auto window = CreateNullWindow("w", 4, 4);
    const std::uint32_t pixels[16] = {};
    struct Case {
        const std::uint32_t* pixels;
        std::int32_t width, height, pitch;
    };
    // Each case spoils one argument of an otherwise usable 4 x 4 frame, whose rows need 16 bytes.
    // A pitch of 18 is long enough but can't be divided into 4-byte pixels.
    const Case cases[] = {
        {nullptr, 4, 4, 16}, {pixels, 0, 4, 16},
        {pixels, 4, -1, 16}, {pixels, 4, 4, 12},  // pitch shorter than a row
        {pixels, 4, 4, 18},                       // pitch not a whole number of pixels
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(window->Present(c.pixels, c.width, c.height, c.pitch)) << c.width << "x" << c.height;
    }
    // A refused frame must not count as presented either.
    EXPECT_EQ(AsNull(window).PresentCount(), 0u);
}

TEST(NullWindow, ResizeMinimiseAndMaximiseReportSizeMessages) {
    auto window = CreateNullWindow("w", 100, 80);
    NullWindow& memory = AsNull(window);
    ASSERT_TRUE(window->SetClientSize(320, 200));
    // While minimised the window reports an empty client area but remembers 320 x 200, which
    // returns with the restore below.
    memory.Minimise();
    EXPECT_TRUE(window->IsMinimised());
    EXPECT_EQ(window->GetClientSize().width, 0);
    window->Show(true);  // showing restores a minimised window
    // Maximising the memory window changes the reported state and not the size, hence 320 x 200
    // again in the last row expected below.
    memory.Maximise();

    const std::vector<WindowMessage> messages = Drain(*window);
    // One message for each of the resize, the minimise, the restore and the maximise. The check is
    // fatal because the loop indexes the four expected rows by message.
    ASSERT_EQ(messages.size(), 4u);
    const struct {
        std::int32_t width, height;
        WindowSizeType type;
    } expected[] = {{320, 200, WindowSizeType::kRestored},
                    {0, 0, WindowSizeType::kMinimised},
                    {320, 200, WindowSizeType::kRestored},
                    {320, 200, WindowSizeType::kMaximised}};
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].type, WindowMessageType::kSize);
        EXPECT_EQ(messages[i].width, expected[i].width) << i;
        EXPECT_EQ(messages[i].height, expected[i].height) << i;
        EXPECT_EQ(messages[i].sizeType, expected[i].type) << i;
    }
    // A frame presented after the resize fills the new client area.
    const std::uint32_t red = 0xFFFF0000u;
    // A single pixel stretched over the whole client area; the far corner (319, 199) shows that
    // the frame follows the new size and not the original 100 x 80.
    ASSERT_TRUE(window->Present(&red, 1, 1, 4));
    EXPECT_EQ(memory.Frame().size(), 320u * 200u);
    EXPECT_EQ(memory.PixelAt(319, 199), red);
}

TEST(NullWindow, PostedMessagesArriveInOrderFromAnyThread) {
    auto window = CreateNullWindow("w", 8, 8);
    WindowMessage key;
    key.type = WindowMessageType::kKeyDown;
    key.key = kKeyEnter;
    window->PostMessage(key);
    std::thread other([&] {
        for (int i = 0; i < 100; ++i) {
            WindowMessage wheel;
            wheel.type = WindowMessageType::kMouseWheel;
            wheel.wheelDelta = i;
            window->PostMessage(wheel);
        }
    });
    // Joining before the drain makes the order certain: the key posted first, then the wheel
    // messages 0 to 99 as the other thread sent them.
    other.join();
    const std::vector<WindowMessage> messages = Drain(*window);
    ASSERT_EQ(messages.size(), 101u);
    EXPECT_EQ(messages[0].key, kKeyEnter);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(messages[static_cast<std::size_t>(i) + 1].wheelDelta, i);
    }
    // Polling an empty queue must answer false and leave the caller's message as it was, so the
    // arbitrary 77 has to survive.
    WindowMessage untouched;
    untouched.key = 77;
    EXPECT_FALSE(window->PollMessage(&untouched));
    EXPECT_EQ(untouched.key, 77);
}

TEST(NullWindow, TimersPostOncePerDueIntervalOnTheWindowsClock) {
    auto window = CreateNullWindow("timers", 8, 8);
    NullWindow& w = AsNull(window);
    w.SetTimer(199, 200);
    w.SetTimer(5, 50);
    EXPECT_TRUE(Drain(w).empty());
    // By 199 timer 5 has passed 50, 100 and 150 but posts one message for all of them, while timer
    // 199 is still 1 short of its interval.
    w.AdvanceTime(199);
    std::vector<WindowMessage> due = Drain(w);
    ASSERT_EQ(due.size(), 1u);  // only timer 5 (due at 50)
    EXPECT_EQ(due[0].type, WindowMessageType::kTimer);
    EXPECT_EQ(due[0].timerId, 5u);
    // Timer 199 is due at 200; a timer late by several intervals posts once.
    w.AdvanceTime(1);
    due = Drain(w);
    // The clock stands at 200. A timer 5 held to multiples of 50 would be due now as well and give
    // a second message; after a late post its next interval is counted afresh.
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].timerId, 199u);
    // A killed timer's waiting message goes with it.
    w.AdvanceTime(50);
    w.PostMessage(WindowMessage{});
    WindowMessage first;
    ASSERT_TRUE(w.PollMessage(&first));  // timer 5 is queued behind the posted message
    // KillTimer answers whether the timer was running, so the second call for the same id gives
    // false.
    EXPECT_TRUE(w.KillTimer(5));
    EXPECT_FALSE(w.KillTimer(5));
    EXPECT_TRUE(Drain(w).empty());
    EXPECT_FALSE(w.TimerRunning(5));
    w.AdvanceTime(150);
    due = Drain(w);
    // The clock is at 400, one interval of 200 after timer 199 last posted, and the killed timer 5
    // adds nothing.
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].timerId, 199u);
    // Starting it again restarts its interval.
    w.AdvanceTime(150);
    w.SetTimer(199, 200);
    // The restart happened at 550, which moves the next post to 750. At 650 nothing may arrive,
    // though the old schedule would have posted at 600.
    w.AdvanceTime(100);
    EXPECT_TRUE(Drain(w).empty());
}

TEST(NullWindow, ReleasingOrLosingTheCaptureReportsItOnce) {
    auto window = CreateNullWindow("capture", 8, 8);
    NullWindow& w = AsNull(window);
    w.ReleaseCapture();  // not held: nothing to report
    EXPECT_TRUE(Drain(w).empty());
    w.SetCapture();
    EXPECT_TRUE(w.HasCapture());
    w.ReleaseCapture();
    w.ReleaseCapture();
    std::vector<WindowMessage> messages = Drain(w);
    // Two releases, one message: only the one that actually gave up the capture reports it.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, WindowMessageType::kCaptureChanged);
    w.SetCapture();
    // Loss from outside has to look the same to the receiver as a release: the capture is gone and
    // one kCaptureChanged arrives.
    w.TakeCaptureAway();
    EXPECT_FALSE(w.HasCapture());
    messages = Drain(w);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, WindowMessageType::kCaptureChanged);
}

TEST(NullWindow, ScriptedInputPostsWhatASdlWindowWould) {
    auto window = CreateNullWindow("script", 64, 48);
    NullWindow& w = AsNull(window);
    w.PressKey(kKeyEnter);
    w.Click(10, 20);
    w.Click(10, 20);  // the pointer is there: no second move
    w.Wheel(-2);
    // A wheel movement of zero posts nothing, so the list below holds a single wheel message.
    w.Wheel(0);
    // The button event lies away from the last pointer position, so a move to (30, 5) is posted
    // ahead of it, as with the first click.
    w.Button(WindowMessageType::kMButtonUp, 30, 5);
    const std::vector<WindowMessage> m = Drain(w);
    const WindowMessageType expected[] = {WindowMessageType::kKeyDown,   WindowMessageType::kKeyUp,
                                          WindowMessageType::kMouseMove, WindowMessageType::kLButtonDown,
                                          WindowMessageType::kLButtonUp, WindowMessageType::kLButtonDown,
                                          WindowMessageType::kLButtonUp, WindowMessageType::kMouseWheel,
                                          WindowMessageType::kMouseMove, WindowMessageType::kMButtonUp};
    ASSERT_EQ(m.size(), std::size(expected));
    for (std::size_t i = 0; i < m.size(); ++i) EXPECT_EQ(m[i].type, expected[i]) << i;
    EXPECT_EQ(m[0].key, kKeyEnter);
    EXPECT_EQ(m[3].x, 10);
    EXPECT_EQ(m[3].y, 20);
    // The script counts wheel steps, while the message carries them multiplied by kWheelDelta.
    EXPECT_EQ(m[7].wheelDelta, -2 * kWheelDelta);
    EXPECT_EQ(m[7].x, 10);  // the wheel carries the last pointer position
    EXPECT_EQ(m[9].x, 30);
}

TEST(WindowPresentSink, AnswersForItsWindowWhileItLives) {
    auto window = CreateNullWindow("w", 4, 2);
    NativeWindowHandle handle = window->Handle();
    // Constructing the sink registers it under the handle, which is why the lookup below finds it
    // without a separate call.
    auto sink = std::make_unique<WindowPresentSink>(handle);
    EXPECT_EQ(varnok::FindPresentSink(handle), sink.get());

    varnok::UINT width = 0, height = 0;
    ASSERT_TRUE(sink->GetClientSize(&width, &height));
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 2u);
    const std::uint32_t frame[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The arguments run pitch, width, height here, unlike Window::Present, which takes the pitch
    // last. The frame is 4 x 2 with 16-byte rows, so pixel (3, 1) is the eighth value.
    sink->PresentFrame(frame, 16, 4, 2);
    EXPECT_EQ(AsNull(window).PixelAt(3, 1), 0xFF000008u);

    AsNull(window).Minimise();  // an empty client area gives no size to take
    EXPECT_FALSE(sink->GetClientSize(&width, &height));

    // A sink registered later for the same window is not removed by the first.
    varnok::MemoryPresentSink other(8, 8);
    // The later registration replaces the first for this handle. The first sink's destructor may
    // therefore remove an entry only if it is still its own, or it would cut off the newer sink.
    varnok::RegisterPresentSink(handle, &other);
    sink.reset();
    EXPECT_EQ(varnok::FindPresentSink(handle), &other);
    // The registration was made by hand, so it is undone by hand before the handle is used for
    // another sink.
    varnok::UnregisterPresentSink(handle);

    // A sink that outlives its window draws nowhere.
    WindowPresentSink orphan(handle);
    window.reset();
    EXPECT_FALSE(orphan.GetClientSize(&width, &height));
    // There is nothing to read back once the window is gone; the call only has to return without
    // drawing.
    orphan.PresentFrame(frame, 16, 4, 2);
}

#ifdef VARNOK_HAVE_SDL2

// The SDL backend under SDL's dummy video driver: events pushed into SDL's
// queue come out as the game's messages.
class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver already chosen in the environment. The variable has
        // to be in place before the window is created, since SDL reads it when its video part
        // starts.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        UseSdlBackends();
        window_ = CreatePlatformWindow(WindowBackend::kSdl, "sdl test", 64, 48);
        if (!window_) {
            // Skipping in SetUp also keeps the test body from running, so the tests can use
            // window_ without checking it for null.
            GTEST_SKIP() << "SDL video is not available";
        }
        Drain(*window_);  // whatever SDL says about the new window
        id_ = SdlWindowId(window_.get());
        ASSERT_NE(id_, 0u);
    }

    // The window id decides which window receives the event. SDL_PushEvent copies the event into
    // SDL's queue, so the local may go out of scope on return.
    void PushKey(std::uint32_t type, SDL_Keycode code, bool repeat = false) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = id_;
        event.key.keysym.sym = code;
        event.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&event);
    }
    // SDL reports a double click through the click count of an ordinary button-down event, so the
    // helper lets the caller set it.
    void PushButton(std::uint32_t type, std::uint8_t button, std::uint8_t clicks, std::int32_t x,
                    std::int32_t y) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = id_;
        event.button.button = button;
        event.button.clicks = clicks;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
    // Takes the id as an argument, unlike the other helpers, so that tests can address a second
    // window or one that doesn't exist.
    void PushWindowEvent(std::uint8_t what, std::uint32_t windowId) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = windowId;
        event.window.event = what;
        SDL_PushEvent(&event);
    }

    std::unique_ptr<Window> window_;
    std::uint32_t id_ = 0;
};

TEST_F(SdlWindowTest, KeysBecomeVirtualKeyMessages) {
    // Several SDL keys may share one message key: the right Ctrl gives the general control key and
    // the keypad Enter the ordinary one. Letters arrive from SDL in lower case and leave in upper
    // case.
    const struct {
        SDL_Keycode sdl;
        std::int32_t key;
    } table[] = {{SDLK_LEFT, kKeyLeft},
                 {SDLK_a, 'A'},
                 {SDLK_9, '9'},
                 {SDLK_KP_PLUS, kKeyNumpadPlus},
                 {SDLK_KP_0, kKeyNumpad0},
                 {SDLK_KP_5, kKeyNumpad0 + 5},
                 {SDLK_EQUALS, kKeyEquals},
                 {SDLK_MINUS, kKeyMinus},
                 {SDLK_BACKSPACE, kKeyBackspace},
                 {SDLK_PAGEUP, kKeyPageUp},
                 {SDLK_RCTRL, kKeyControl},
                 {SDLK_PRINTSCREEN, kKeyPrintScreen},
                 {SDLK_F12, kKeyF1 + 11},
                 {SDLK_KP_ENTER, kKeyEnter}};
    for (const auto& row : table) {
        PushKey(SDL_KEYDOWN, row.sdl);
    }
    PushKey(SDL_KEYDOWN, SDLK_APPLICATION);  // a key the game never sees
    PushKey(SDL_KEYDOWN, SDLK_DOWN, true);
    PushKey(SDL_KEYUP, SDLK_DOWN);

    const std::vector<WindowMessage> messages = Drain(*window_);
    // Beyond the table come only the repeated press and the release of Down; the application key
    // must leave no message at all.
    ASSERT_EQ(messages.size(), std::size(table) + 2);
    for (std::size_t i = 0; i < std::size(table); ++i) {
        EXPECT_EQ(messages[i].type, WindowMessageType::kKeyDown);
        EXPECT_EQ(messages[i].key, table[i].key) << i;
        EXPECT_FALSE(messages[i].repeat);
    }
    EXPECT_TRUE(messages[std::size(table)].repeat);
    EXPECT_EQ(messages.back().type, WindowMessageType::kKeyUp);
    EXPECT_EQ(messages.back().key, kKeyDown);
}

TEST_F(SdlWindowTest, MouseButtonsDoubleClicksAndTheWheel) {
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 10, 20);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 10, 20);
    // A second press with a click count of 2 becomes kLButtonDblClk in place of kLButtonDown, not
    // in addition to it.
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 11, 21);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 5, 6);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 7, 8);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = id_;
    wheel.wheel.y = -2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&wheel);
    wheel.wheel.y = 1;
    // A flipped wheel reports its direction reversed, so y = 1 has to come out as one step of
    // -kWheelDelta.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&wheel);

    const std::vector<WindowMessage> m = Drain(*window_);
    ASSERT_EQ(m.size(), 7u);
    EXPECT_EQ(m[0].type, WindowMessageType::kLButtonDown);
    EXPECT_EQ(m[0].x, 10);
    EXPECT_EQ(m[0].y, 20);
    EXPECT_EQ(m[1].type, WindowMessageType::kLButtonUp);
    EXPECT_EQ(m[2].type, WindowMessageType::kLButtonDblClk);
    EXPECT_EQ(m[3].type, WindowMessageType::kRButtonDown);
    EXPECT_EQ(m[4].type, WindowMessageType::kMButtonUp);
    EXPECT_EQ(m[5].type, WindowMessageType::kMouseWheel);
    EXPECT_EQ(m[5].wheelDelta, -2 * kWheelDelta);
    EXPECT_EQ(m[5].x, 7);  // the wheel reports the last pointer position
    EXPECT_EQ(m[6].wheelDelta, -kWheelDelta);
}

TEST_F(SdlWindowTest, ActivationCloseAndEventsOfOtherWindows) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, id_);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, id_);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, id_ + 1000);  // no such window: dropped
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE, id_);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);  // follows the close of the last window: not a second close

    const std::vector<WindowMessage> m = Drain(*window_);
    // Five events go in and three messages come out: the two focus changes and the close. The
    // foreign window's focus and the quit add nothing.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].type, WindowMessageType::kActivateApp);
    EXPECT_TRUE(m[0].active);
    EXPECT_FALSE(m[1].active);
    EXPECT_EQ(m[2].type, WindowMessageType::kClose);
}

// The focus passing from the game window to a dialog window of its own
// (and back) keeps the application active; it turns inactive only when no
// window of it holds the focus.
TEST_F(SdlWindowTest, FocusMovingToOwnDialogKeepsTheApplicationActive) {
    std::unique_ptr<Window> dialog = CreatePlatformWindow(WindowBackend::kSdl, "dialog", 32, 24);
    ASSERT_NE(dialog, nullptr);
    // Both queues are emptied first, so messages caused by opening the dialog aren't counted in
    // the first step.
    Drain(*dialog);
    Drain(*window_);
    const std::uint32_t dialogId = SdlWindowId(dialog.get());
    struct Step {
        std::vector<std::pair<std::uint8_t, std::uint32_t>> events;
        std::vector<bool> heard;  // the game window's activation messages
    };
    // Each step continues from the focus state the previous one left, so the order of the rows
    // matters. In the second and third rows a loss and a gain arrive together and the game window
    // must hear a single true, with no false between or after.
    const Step steps[] = {
        {{{SDL_WINDOWEVENT_FOCUS_GAINED, id_}}, {true}},
        // lost, then gained by the dialog in the same batch of events
        {{{SDL_WINDOWEVENT_FOCUS_LOST, id_}, {SDL_WINDOWEVENT_FOCUS_GAINED, dialogId}}, {true}},
        // back from the dialog to the game window
        {{{SDL_WINDOWEVENT_FOCUS_GAINED, id_}, {SDL_WINDOWEVENT_FOCUS_LOST, dialogId}}, {true}},
        {{{SDL_WINDOWEVENT_FOCUS_LOST, id_}}, {false}},
        // the dialog's own focus alone activates the application, and losing it deactivates it
        {{{SDL_WINDOWEVENT_FOCUS_GAINED, dialogId}, {SDL_WINDOWEVENT_FOCUS_LOST, dialogId}}, {true, false}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        // The whole batch is queued before any window is polled, so a loss can be judged together
        // with the gain that follows it.
        for (const auto& [what, id] : steps[i].events) PushWindowEvent(what, id);
        // The dialog is polled before the game window. Events taken from SDL's queue on its behalf
        // must still give the game window its activation messages.
        Drain(*dialog);
        std::vector<bool> heard;
        for (const WindowMessage& message : Drain(*window_))
            if (message.type == WindowMessageType::kActivateApp) heard.push_back(message.active);
        EXPECT_EQ(heard, steps[i].heard) << "step " << i;
    }
}

TEST_F(SdlWindowTest, LosingTheFocusLosesTheCapture) {
    window_->SetCapture();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, id_);
    const std::vector<WindowMessage> m = Drain(*window_);
    // The order counts: the capture is reported lost before the application turns inactive, so a
    // drag can end before the deactivation is handled.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].type, WindowMessageType::kCaptureChanged);
    EXPECT_EQ(m[1].type, WindowMessageType::kActivateApp);
    EXPECT_FALSE(m[1].active);
    EXPECT_FALSE(window_->HasCapture());
}

// The window surface is a plain one: SDL is told not to back it with an
// accelerated renderer's texture (a GL context), at the hint's default
// priority, so the environment's setting still wins.
TEST_F(SdlWindowTest, TheWindowSurfaceIsNotAskedOfAnAcceleratedRenderer) {
    const char* set = std::getenv("SDL_FRAMEBUFFER_ACCELERATION");
    const bool hadSetting = set != nullptr;
    // The value is copied because the pointer from getenv may no longer be good once setenv has
    // run. With nothing in the environment, the hint is expected to be 0.
    const std::string setting = set ? set : "0";
    const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(std::string(hint), setting);
    // With the hint at default priority, SDL_GetHint prefers the environment, so the new value
    // must show at once. The variable is put back, or removed if it was absent, to keep later
    // tests unaffected.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "opengl", 1);
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION), "opengl");
    if (hadSetting)
        setenv("SDL_FRAMEBUFFER_ACCELERATION", setting.c_str(), 1);
    else
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
}

TEST_F(SdlWindowTest, ResizeAndPresentReachTheWindowSurface) {
    ASSERT_TRUE(window_->SetClientSize(32, 16));
    const std::vector<WindowMessage> m = Drain(*window_);
    ASSERT_EQ(m.size(), 1u);  // SDL's own report of the change is not repeated
    EXPECT_EQ(m[0].type, WindowMessageType::kSize);
    EXPECT_EQ(m[0].width, 32);
    EXPECT_EQ(m[0].height, 16);
    EXPECT_EQ(window_->GetClientSize().width, 32);

    std::vector<std::uint32_t> frame(16 * 8, 0xFF00FF00u);
    frame[0] = 0xFF0000FFu;
    // A 16 x 8 frame in a 32 x 16 window doubles every pixel both ways; the pitch is 16 pixels of
    // 4 bytes.
    ASSERT_TRUE(window_->Present(frame.data(), 16, 8, 16 * 4));
    // The surface belongs to the SDL window, so it is only read here and not freed.
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(id_));
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, 32);
    // Rows are stepped by the surface's own pitch in bytes and colours go through its format,
    // since padding and channel order are SDL's choice. The read takes four bytes per pixel, and
    // the result leaves out alpha.
    auto pixel = [&](int x, int y) {
        std::uint8_t r = 0, g = 0, b = 0;
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        SDL_GetRGB(*reinterpret_cast<const std::uint32_t*>(row + x * 4), surface->format, &r, &g, &b);
        return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
    };
    EXPECT_EQ(pixel(1, 1), 0x0000FFu);  // the first source pixel covers 2 x 2
    EXPECT_EQ(pixel(2, 0), 0x00FF00u);
    EXPECT_EQ(pixel(31, 15), 0x00FF00u);
}

#endif  // VARNOK_HAVE_SDL2

TEST(SdlWindowBackend, AutoFallsBackToAWorkingWindow) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    UseSdlBackends();
    auto window = CreatePlatformWindow(WindowBackend::kAuto, "auto", 16, 16);
    ASSERT_NE(window, nullptr);
    // Without SDL compiled in, kAuto must still yield a window, the memory one, while asking for
    // an SDL window directly gives null.
    if (!SdlWindowBackendBuilt()) {
        EXPECT_STREQ(window->BackendName(), "null");
        EXPECT_EQ(CreateSdlWindow("x", 16, 16), nullptr);
    }
    // The id is nonzero exactly when the window is an SDL one, so this holds whichever backend
    // kAuto settled on.
    EXPECT_EQ(SdlWindowId(window.get()) != 0, std::string(window->BackendName()) == "sdl");
}

// A program that has not installed the SDL backends (every tool) opens no SDL
// window: kSdl answers null and kAuto the memory window.
TEST(SdlWindowBackend, WithoutTheInstalledBackendsNoSdlWindowOpens) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // The hooks are shared by the process, so the installed set is kept and put back at the end
    // for whatever runs next.
    const SdlBackendHooks installed = InstalledSdlBackends();
    // A default-constructed set stands for a program that never installed the SDL backends,
    // whatever earlier tests did.
    InstallSdlBackendHooks(SdlBackendHooks{});
    EXPECT_EQ(CreatePlatformWindow(WindowBackend::kSdl, "sdl", 16, 16), nullptr);
    const auto window = CreatePlatformWindow(WindowBackend::kAuto, "auto", 16, 16);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->BackendName(), "null");
    InstallSdlBackendHooks(installed);
}

}  // namespace
