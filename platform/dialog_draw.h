#pragma once
// The immediate-mode side of the dialogs: a `DialogSession` draws a shown
// dialog's model into a canvas and turns the window messages of its window
// (client pixels) into the dialog's handlers: a button's or check box's
// click (a check box toggles first), a combo box's choice from its drop-down
// list, a list's row choice (a selection change, as for a combo box), double click and header click, typing
// into an edit field, and a track bar's drag and release. Every message passes the dialog's
// PreTranslateMessage first. Escape and the window's close end the dialog with 2; Enter pressed and
// released in the dialog clicks button 1 (a held key's repeats do not); button 1 or 2 clicked ends it
// with its id when its handler did not.
// A list whose columns are wider than itself moves them sideways: a press on
// its bottom scroll bar beside the thumb moves them a page, the wheel with
// Shift held a few pixels.
//
// Disabled and hidden controls take no input; read-only edits take no keys.

#include <cstdint>
#include <map>

#include "platform/dialog_canvas.h"
#include "platform/dialog_model.h"
#include "platform/window.h"

namespace varnok::platform {

class DialogSession {
public:
    explicit DialogSession(CDialog& dialog) : dialog_(dialog) {}

    // Handles one message of the dialog's window.
    void OnMessage(const WindowMessage& message);
    // Draws the whole dialog (its client area) into `canvas`.
    void Draw(Canvas& canvas) const;

    CDialog& Dialog() { return dialog_; }
    // The open combo box (0: none).
    std::int32_t OpenCombo() const { return openCombo_; }

    // The height of one text row: list rows, combo entries, the menu bars.
    static std::int32_t RowHeight();

private:
    Control* ControlAt(std::int32_t x, std::int32_t y);
    void PressAt(std::int32_t x, std::int32_t y, bool doubleClick);
    void ReleaseAt(std::int32_t x, std::int32_t y);
    void KeyDown(std::int32_t key);
    void Click(Control& control);
    void MoveTrack(Control& track, std::int32_t x);
    bool ChooseFromDropDown(std::int32_t x, std::int32_t y);
    std::int32_t ListTop(std::int32_t id) const;
    // How far the list's columns are moved left (pixels; 0 when they fit).
    std::int32_t ListLeft(const Control& list) const;
    void ScrollListTo(const Control& list, std::int32_t left);
    void DrawControl(Canvas& canvas, const Control& control) const;
    void DrawList(Canvas& canvas, const Control& control) const;
    void DrawDropDown(Canvas& canvas, const Control& combo) const;

    CDialog& dialog_;
    std::int32_t focusEdit_ = 0;
    std::int32_t pressed_ = 0;
    std::int32_t dragTrack_ = 0;
    std::int32_t openCombo_ = 0;
    // The first entry shown of the open drop-down.
    std::int32_t dropTop_ = 0;
    bool shift_ = false;
    // Enter was pressed (not repeated) in this dialog and not yet released.
    bool enterPressed_ = false;
    // The first row shown of each list.
    std::map<std::int32_t, std::int32_t> listTop_;
    // How far each list's columns are moved left, in pixels.
    std::map<std::int32_t, std::int32_t> listLeft_;
};

}  // namespace varnok::platform
