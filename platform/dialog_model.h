#pragma once
// Dialogs as data: a dialog is a caption and a list of controls (buttons,
// check boxes, group boxes, labels, edit fields, combo boxes, report lists,
// a track bar and icons), each with its id, text, enabled and checked state and
// its contents. A dialog class derives from `CDialog`, fills its controls in
// its constructor and answers the notifications below; the immediate-mode
// drawing layer shows a `DialogModel` and turns clicks into these calls, and
// tests call them directly without drawing anything.

#include <cstdint>
#include <string>
#include <vector>

namespace varnok::platform {

enum class ControlKind : std::uint8_t {
    kButton,
    kCheck,
    kGroup,
    kStatic,
    kEdit,
    kCombo,
    kList,
    kTrackBar,
    kIcon
};

// A place in the dialog, in pixels from its client area's top left.
struct ControlRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
};

struct ComboItem {
    std::string text;
    std::uint32_t data = 0;
};

struct ListColumn {
    std::string title;
    std::int32_t width = 0;
};

struct ListRow {
    std::vector<std::string> cells;
    std::uint32_t data = 0;
};

struct Control {
    std::int32_t id = 0;
    ControlKind kind = ControlKind::kStatic;
    std::string text;
    ControlRect rect;
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    // An edit field the user cannot type into (it only shows a value).
    bool readOnly = false;
    // Combo box entries and the chosen one (-1: none); a list's chosen row.
    std::vector<ComboItem> items;
    std::int32_t selection = -1;
    // Report list columns and rows.
    std::vector<ListColumn> columns;
    std::vector<ListRow> rows;
    // Track bar range and position.
    std::int32_t rangeMin = 0;
    std::int32_t rangeMax = 0;
    std::int32_t position = 0;
    // An icon's picture: rect.w x rect.h pixels (0xAARRGGBB).
    std::vector<std::uint32_t> picture;
};

class DialogModel {
public:
    DialogModel() = default;
    DialogModel(std::int32_t resourceId, std::string caption, std::int32_t width, std::int32_t height)
        : resourceId(resourceId), caption(std::move(caption)), width(width), height(height) {}

    // Appends a control; returns it (valid until the next Add).
    Control& Add(std::int32_t id, ControlKind kind, std::string text, ControlRect rect);
    // The control with `id`, or null. Ids that several labels share (-1)
    // find the first.
    Control* Find(std::int32_t id);
    const Control* Find(std::int32_t id) const;

    // Shorthands that do nothing for a missing id.
    void SetText(std::int32_t id, const std::string& text);
    std::string Text(std::int32_t id) const;
    void SetCheck(std::int32_t id, bool checked);
    bool Checked(std::int32_t id) const;
    void Enable(std::int32_t id, bool enabled);
    bool Enabled(std::int32_t id) const;
    // The item data of the combo's selection; `fallback` without one.
    std::uint32_t SelectedData(std::int32_t id, std::uint32_t fallback = 0) const;

    std::int32_t resourceId = 0;
    std::string caption;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<Control> controls;
};

// The base of every dialog: its model and the notifications a dialog
// answers. Every handler's default does nothing.
class CDialog {
public:
    virtual ~CDialog() = default;

    // Before the dialog is first shown; false refuses to show it.
    virtual bool OnInitDialog() { return true; }
    // A button or check box was clicked (a check box is already toggled).
    virtual void OnCommand(std::int32_t id) { (void)id; }
    // A combo box's selection changed.
    virtual void OnSelChange(std::int32_t id) { (void)id; }
    // A row of a list was double-clicked.
    virtual void OnListDoubleClick(std::int32_t id, std::int32_t row) {
        (void)id;
        (void)row;
    }
    // A list's column header was clicked.
    virtual void OnColumnClick(std::int32_t id, std::int32_t column) {
        (void)id;
        (void)column;
    }
    // A track bar let go of the mouse.
    virtual void OnTrackReleased(std::int32_t id) { (void)id; }
    // Every input event passes here first.
    virtual void PreTranslateMessage() {}

    // Button 1 (OK or "Exit"), Escape or the window's close end a modal dialog.
    void EndDialog(std::int32_t result) {
        ended_ = true;
        result_ = result;
    }
    bool Ended() const { return ended_; }
    std::int32_t Result() const { return result_; }
    // A new showing starts not ended.
    void Restart() { ended_ = false; }

    DialogModel& Model() { return model_; }
    const DialogModel& Model() const { return model_; }

protected:
    DialogModel model_;

private:
    bool ended_ = false;
    std::int32_t result_ = 0;
};

// Runs a shown modal dialog until it ends (the drawing layer's loop, or a
// test's scripted clicks). Answers the dialog's result.
using ModalRunner = std::int32_t (*)(CDialog& dialog);
// Installs a runner; null removes it. Returns the one replaced.
ModalRunner SetModalRunner(ModalRunner runner);
// True while a runner is installed (dialogs can be shown).
bool ModalRunnerInstalled();
// OnInitDialog, then the installed runner. -1 when the dialog refuses to
// show or no runner is installed (nowhere to show it: a headless run).
std::int32_t DoModal(CDialog& dialog);

}  // namespace varnok::platform
