/*
 * Shows a modal dialog in a platform window. Polled messages go through the session to the dialog,
 * then the model is drawn into the canvas and presented. The backend and observer are process-wide
 * and read as each dialog opens, so they must be set before that.
 */
#include "platform/dialog_window.h"

#include <chrono>
#include <thread>

#include "platform/app_framework.h"

namespace varnok::platform {

namespace {

WindowBackend g_backend = WindowBackend::kSdl;
DialogWindowObserver g_observer = nullptr;

// How long the modal loop rests when its window has nothing to do.
constexpr std::chrono::milliseconds kModalRest{10};

}  // namespace

DialogWindow::DialogWindow(CDialog& dialog, WindowBackend backend)
    : dialog_(dialog),
      session_(dialog),
      window_(CreatePlatformWindow(backend, dialog.Model().caption.c_str(), dialog.Model().width,
                                   dialog.Model().height)),
      canvas_(dialog.Model().width, dialog.Model().height),
      title_(dialog.Model().caption) {}

DialogWindow::~DialogWindow() = default;

std::int32_t DialogWindow::Pump() {
    if (!window_) return 0;
    std::int32_t handled = 0;
    WindowMessage message;
    // Ended is tested before polling, so messages behind the one that ended the dialog are not
    // taken from the window.
    while (!dialog_.Ended() && window_->PollMessage(&message)) {
        session_.OnMessage(message);
        ++handled;
    }
    // One redraw serves the whole batch: five waiting messages cost one frame, and none cost
    // nothing.
    if (handled != 0) Redraw();
    return handled;
}

void DialogWindow::Redraw() {
    if (!window_) return;
    if (dialog_.Model().caption != title_) {
        title_ = dialog_.Model().caption;
        window_->SetTitle(title_.c_str());
    }
    session_.Draw(canvas_);
    window_->Present(canvas_.Pixels().data(), canvas_.Width(), canvas_.Height(), canvas_.PitchBytes());
}

WindowBackend SetDialogWindowBackend(WindowBackend backend) {
    const WindowBackend previous = g_backend;
    g_backend = backend;
    return previous;
}

WindowBackend CurrentDialogWindowBackend() {
    return g_backend;
}

DialogWindowObserver SetDialogWindowObserver(DialogWindowObserver observer) {
    const DialogWindowObserver previous = g_observer;
    g_observer = observer;
    return previous;
}

std::int32_t RunModalDialogWindow(CDialog& dialog) {
    DialogWindow shown(dialog, g_backend);
    if (!shown.IsOpen()) return -1;
    // Pump draws only after a message, so the first frame has to be presented here.
    shown.Redraw();
    // Runs before the loop, so an observer that ends the dialog makes the loop be skipped.
    if (g_observer) g_observer(shown);
    while (!dialog.Ended()) {
        if (CWinApp::QuitPosted()) {
            // Gives the same result as Escape when the application is quitting.
            dialog.EndDialog(2);
            break;
        }
        // Rests only after an empty poll, so waiting input is handled without delay and an idle
        // dialog does not spin.
        if (shown.Pump() == 0) std::this_thread::sleep_for(kModalRest);
    }
    return dialog.Result();
}

}  // namespace varnok::platform
