#pragma once
// Dialogs in windows of their own: a `DialogWindow` opens a window of the
// dialog's size, titled with its caption, and keeps it drawn; `Pump` hands
// the window's waiting messages to the dialog's session and redraws.
//
// `RunModalDialogWindow` is the modal runner the game installs: it opens the
// dialog's window and runs its own loop on it until the dialog ends (or the
// program is asked to quit), then closes the window. Message boxes are not
// dialogs of this kind (message_box.h).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/dialog_draw.h"
#include "platform/window.h"

namespace varnok::platform {

class DialogWindow {
public:
    DialogWindow(CDialog& dialog, WindowBackend backend);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // False when no window could be made (the dialog cannot be shown).
    bool IsOpen() const { return window_ != nullptr; }
    Window* GetWindow() const { return window_.get(); }
    DialogSession& Session() { return session_; }

    // Handles every waiting message and redraws after any. The number handled.
    std::int32_t Pump();
    // Draws the dialog and presents it; a changed caption becomes the
    // window's title.
    void Redraw();
    // The last drawing.
    const Canvas& Picture() const { return canvas_; }

private:
    CDialog& dialog_;
    DialogSession session_;
    std::unique_ptr<Window> window_;
    Canvas canvas_;
    std::string title_;
};

// The backend dialog windows open with (the game's: SDL; tests: the memory
// window). Answers the one replaced.
WindowBackend SetDialogWindowBackend(WindowBackend backend);
WindowBackend CurrentDialogWindowBackend();

// Called with every modal dialog's window once it is open and drawn, before
// its loop starts (a test posts its input there); null removes it.
using DialogWindowObserver = void (*)(DialogWindow& window);
DialogWindowObserver SetDialogWindowObserver(DialogWindowObserver observer);

// The modal runner (SetModalRunner): the dialog's result; -1 when its
// window cannot be opened; 2 when a quit request ends it.
std::int32_t RunModalDialogWindow(CDialog& dialog);

}  // namespace varnok::platform
