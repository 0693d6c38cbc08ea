/*
 * Runs a dialog's mouse and keyboard input and paints its controls. OnMessage sorts window
 * messages into presses, releases, wheel turns and keys, which change the dialog's model and call
 * its handlers; Draw paints from that same model, so a change shows at the next Draw. Between
 * messages the session remembers the pressed control, the dragged track bar, the open combo box
 * and the focused edit field by id, with 0 for none, and the scroll positions by list id. Hit
 * testing and painting share the geometry helpers and RowHeight, so a layout change has to keep
 * both in step.
 */
#include "platform/dialog_draw.h"

#include <algorithm>
#include <string>

namespace varnok::platform {

namespace {

constexpr std::int32_t kCheckSide = 13;
// Serves both as the width of a track bar's thumb and as the least width of a list's scroll thumb.
constexpr std::int32_t kThumbWidth = 10;
constexpr std::int32_t kComboArrow = 16;
// The height of a list's horizontal scroll bar and the pixels one wheel
// notch with Shift held moves its columns.
constexpr std::int32_t kScrollBarHeight = 12;
constexpr std::int32_t kWheelColumnStep = 30;

// The right and bottom edges are outside: x = 10 and w = 5 covers 10 to 14, so two controls that
// touch do not both claim a pixel.
bool Inside(const ControlRect& r, std::int32_t x, std::int32_t y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

std::int32_t TextTop(const ControlRect& r) {
    const DialogFont* font = CurrentDialogFont();
    const std::int32_t line = font ? font->lineHeight : 0;
    // Centres one line of text. A line taller than the rectangle starts at its top edge, not above
    // it.
    return r.y + std::max(0, (r.h - line) / 2);
}

// The keys an edit field types: letters (upper case with Shift), digits,
// the space and the characters a file name or a number needs.
char TypedCharacter(std::int32_t key, bool shift) {
    // Letter keys arrive as their upper-case codes, so lower case is derived here. A digit stays a
    // digit with Shift held, and a key that types nothing gives 0, which KeyDown tests for.
    if (key >= 'A' && key <= 'Z') return static_cast<char>(shift ? key : key - 'A' + 'a');
    if (key >= '0' && key <= '9') return static_cast<char>(key);
    if (key >= kKeyNumpad0 && key <= kKeyNumpad0 + 9) return static_cast<char>('0' + key - kKeyNumpad0);
    switch (key) {
        case kKeySpace:
            return ' ';
        case kKeyPeriod:
        case kKeyNumpadDecimal:
            return '.';
        case kKeyMinus:
        case kKeyNumpadMinus:
            return shift ? '_' : '-';
        case kKeyComma:
            return ',';
        default:
            return 0;
    }
}

// The dropped-down entries of a combo box: below it, one row each, as many
// as fit above the dialog's bottom edge (the wheel scrolls the rest).
ControlRect DropDownRect(const Control& combo, std::int32_t dialogHeight) {
    const std::int32_t row = DialogSession::RowHeight();
    // The control's rectangle may be taller than the closed box that is drawn, so the list starts
    // below the drawn part.
    const std::int32_t y = combo.rect.y + std::min(combo.rect.h, row + 4);
    // With the list starting at 100 in a dialog 200 high and rows of 16, (200 - 100 - 2) / 16 = 6
    // rows fit; ten items then give 6 rows and a height of 98. One row is kept even without items
    // or room.
    const std::int32_t room = std::max<std::int32_t>(1, (dialogHeight - y - 2) / row);
    const std::int32_t rows =
        std::clamp<std::int32_t>(static_cast<std::int32_t>(combo.items.size()), 1, room);
    return {combo.rect.x, y, combo.rect.w, rows * row + 2};
}

// The list's columns side by side, in pixels.
std::int32_t ColumnsWidth(const Control& list) {
    std::int32_t width = 0;
    for (const ListColumn& column : list.columns) width += column.width;
    return width;
}

// The pixels of a list inside its border.
std::int32_t ListInnerWidth(const Control& list) {
    // The 4 is the two-pixel bevel on the left and on the right.
    return std::max(0, list.rect.w - 4);
}

// How far a list's columns can move left: the part of them wider than the
// list (0 when they fit, and the list shows no scroll bar).
std::int32_t ListMaxLeft(const Control& list) {
    return std::max(0, ColumnsWidth(list) - ListInnerWidth(list));
}

// The horizontal scroll bar along the list's bottom edge, inside its border.
ControlRect ListScrollBar(const Control& list) {
    const ControlRect& r = list.rect;
    return {r.x + 2, r.y + r.h - 2 - kScrollBarHeight, ListInnerWidth(list), kScrollBarHeight};
}

// The scroll bar's thumb for columns moved `left` pixels: as wide as the
// shown part of the columns is of all of them.
ControlRect ListScrollThumb(const Control& list, std::int32_t left) {
    const ControlRect bar = ListScrollBar(list);
    const std::int32_t total = std::max(1, ColumnsWidth(list));
    // A bar of 200 pixels over 400 pixels of columns gives a thumb of 200 * 200 / 400 = 100. The
    // lower bound keeps the thumb visible when the columns are very wide.
    const std::int32_t width = std::clamp(bar.w * bar.w / total, kThumbWidth, bar.w);
    const std::int32_t maxLeft = std::max(1, ListMaxLeft(list));
    // Scales the columns' travel to the thumb's. With a bar of 200, a thumb of 100 and a maxLeft
    // of 200, a shift of 50 moves the thumb 25 pixels, and the full shift brings it to the bar's
    // right end.
    return {bar.x + left * (bar.w - width) / maxLeft, bar.y, width, bar.h};
}

}  // namespace

std::int32_t DialogSession::RowHeight() {
    const DialogFont* font = CurrentDialogFont();
    // The two extra pixels leave room around the text, which the rows draw one pixel down. Without
    // a font the height is 16, so it can be divided by.
    return std::max<std::int32_t>(16, font ? font->lineHeight + 2 : 0);
}

Control* DialogSession::ControlAt(std::int32_t x, std::int32_t y) {
    // Later controls lie over earlier ones (a group box holds its boxes).
    auto& controls = dialog_.Model().controls;
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        // Groups, captions and icons are passed over so that a press reaches what lies beneath
        // them. A disabled control is still returned and covers those below it, so callers test
        // `enabled` themselves.
        if (!it->visible || it->kind == ControlKind::kGroup || it->kind == ControlKind::kStatic ||
            it->kind == ControlKind::kIcon)
            continue;
        if (Inside(it->rect, x, y)) return &*it;
    }
    return nullptr;
}

std::int32_t DialogSession::ListTop(std::int32_t id) const {
    const auto found = listTop_.find(id);
    // A list that was never scrolled has no entry and starts at row 0.
    return found == listTop_.end() ? 0 : found->second;
}

std::int32_t DialogSession::ListLeft(const Control& list) const {
    const auto found = listLeft_.find(list.id);
    // Clamped again on reading, because the columns or the list may have changed size since the
    // position was stored.
    return std::clamp(found == listLeft_.end() ? 0 : found->second, 0, ListMaxLeft(list));
}

void DialogSession::ScrollListTo(const Control& list, std::int32_t left) {
    listLeft_[list.id] = std::clamp(left, 0, ListMaxLeft(list));
}

void DialogSession::OnMessage(const WindowMessage& message) {
    // Runs ahead of the message's own handling, also for the types that are ignored below.
    dialog_.PreTranslateMessage();
    switch (message.type) {
        case WindowMessageType::kLButtonDown:
            PressAt(message.x, message.y, false);
            break;
        case WindowMessageType::kLButtonDblClk:
            PressAt(message.x, message.y, true);
            break;
        case WindowMessageType::kLButtonUp:
            ReleaseAt(message.x, message.y);
            break;
        case WindowMessageType::kMouseMove:
            // Dragging only updates the position; the dialog hears of it through OnTrackReleased
            // when the button comes up.
            if (Control* track = dialog_.Model().Find(dragTrack_)) MoveTrack(*track, message.x);
            break;
        case WindowMessageType::kMouseWheel:
            // An open drop-down takes the wheel wherever the pointer is, ahead of a list
            // underneath.
            if (const Control* combo = dialog_.Model().Find(openCombo_)) {
                const std::int32_t items = static_cast<std::int32_t>(combo->items.size());
                // The division comes first, so less than a full notch moves nothing and two
                // notches move six rows. Turning up gives a positive delta and goes back towards
                // the first item. The last item is the furthest top position.
                dropTop_ =
                    std::clamp(dropTop_ - message.wheelDelta / kWheelDelta * 3, 0, std::max(0, items - 1));
            } else if (Control* list = ControlAt(message.x, message.y);
                       list && list->kind == ControlKind::kList && shift_) {
                // With Shift held the wheel moves the columns sideways.
                ScrollListTo(*list, ListLeft(*list) - message.wheelDelta / kWheelDelta * kWheelColumnStep);
            } else if (list && list->kind == ControlKind::kList) {
                const std::int32_t rows = static_cast<std::int32_t>(list->rows.size());
                std::int32_t& top = listTop_[list->id];
                // The same three rows a notch as in the drop-down. The limit is the last row, and
                // an empty list stays at 0.
                top = std::clamp(top - message.wheelDelta / kWheelDelta * 3, 0, std::max(0, rows - 1));
            }
            break;
        case WindowMessageType::kKeyDown:
            // Enter answers on its release, and only after a press of its
            // own here: the repeats of a key held since another box closed
            // (its release lost with that box) answer nothing.
            if (message.key == kKeyEnter) {
                if (!message.repeat) enterPressed_ = true;
                break;
            }
            // Nor does a held Escape cancel box after box.
            if (message.key == kKeyEscape && message.repeat) break;
            KeyDown(message.key);
            break;
        case WindowMessageType::kKeyUp:
            if (message.key == kKeyShift) shift_ = false;
            if (message.key == kKeyEnter && enterPressed_) {
                enterPressed_ = false;
                KeyDown(kKeyEnter);
            }
            break;
        case WindowMessageType::kClose:
            // Closing the window gives the same result, 2, as Escape and as button 2. A dialog
            // that has already ended keeps its first result.
            if (!dialog_.Ended()) dialog_.EndDialog(2);
            break;
        default:
            break;
    }
}

// Answers whether the press fell inside the list. The drop-down is closed before anything else, so
// it is already shut when OnSelChange runs.
bool DialogSession::ChooseFromDropDown(std::int32_t x, std::int32_t y) {
    Control* combo = dialog_.Model().Find(openCombo_);
    openCombo_ = 0;
    if (!combo) return false;
    const ControlRect area = DropDownRect(*combo, dialog_.Model().height);
    if (!Inside(area, x, y)) return false;
    // The 1 is the list's top border. With the area at 100, rows of 16 and three items scrolled
    // off, a press at y = 135 gives 34 / 16 = 2, plus 3, so item 5.
    const std::int32_t row = (y - area.y - 1) / RowHeight() + dropTop_;
    // A list scrolled towards its end has blank rows below the last item, and pressing one of them
    // chooses nothing.
    if (row >= 0 && row < static_cast<std::int32_t>(combo->items.size())) {
        combo->selection = row;
        // Called even when the chosen item was already selected, unlike for a list's rows.
        dialog_.OnSelChange(combo->id);
    }
    return true;
}

void DialogSession::PressAt(std::int32_t x, std::int32_t y, bool doubleClick) {
    // An open drop-down takes the press; a press elsewhere only closes it.
    if (openCombo_ != 0) {
        ChooseFromDropDown(x, y);
        return;
    }
    Control* control = ControlAt(x, y);
    // A press takes the focus from the edit field wherever it lands, and only an enabled, writable
    // field takes it again below.
    focusEdit_ = 0;
    if (!control || !control->enabled) return;
    switch (control->kind) {
        case ControlKind::kButton:
        case ControlKind::kCheck:
            // Nothing is triggered yet: ReleaseAt makes it a click if the button comes up over the
            // same control.
            pressed_ = control->id;
            break;
        case ControlKind::kCombo:
            openCombo_ = control->id;
            // The list opens at its first item, whatever the current selection is.
            dropTop_ = 0;
            break;
        case ControlKind::kEdit:
            if (!control->readOnly) focusEdit_ = control->id;
            break;
        case ControlKind::kTrackBar:
            dragTrack_ = control->id;
            // The thumb jumps to the pointer at once, so a press without any movement also sets
            // the position.
            MoveTrack(*control, x);
            break;
        case ControlKind::kList: {
            // This is a distance in pixels from the inner edge of the top border, not a row
            // number. It becomes an index only after the header's height is taken off.
            const std::int32_t row = y - control->rect.y - 2;
            if (ListMaxLeft(*control) > 0 && Inside(ListScrollBar(*control), x, y)) {
                // The scroll bar: a page of columns towards the side pressed.
                const ControlRect thumb = ListScrollThumb(*control, ListLeft(*control));
                const std::int32_t page = ListInnerWidth(*control);
                // Both tests use the thumb as it stood at the press, so at most one of them
                // scrolls. A press on the thumb itself moves nothing, and ScrollListTo keeps the
                // page within the columns.
                if (x < thumb.x) ScrollListTo(*control, ListLeft(*control) - page);
                if (x >= thumb.x + thumb.w) ScrollListTo(*control, ListLeft(*control) + page);
                break;
            }
            if (row < RowHeight()) {
                // The header: the column under the pointer.
                std::int32_t left = control->rect.x + 2 - ListLeft(*control);
                // Walks the columns' right edges. A list at x = 10 scrolled by 20 starts at -8, so
                // widths of 100 and 50 end at 92 and 142, and a press at 95 reports column 1. A
                // press to the right of the last column reports none.
                for (std::size_t c = 0; c < control->columns.size(); ++c) {
                    left += control->columns[c].width;
                    if (x < left) {
                        dialog_.OnColumnClick(control->id, static_cast<std::int32_t>(c));
                        break;
                    }
                }
                break;
            }
            // With rows of 16, a distance of 40 and five rows scrolled off, (40 - 16) / 16 = 1,
            // plus 5, gives row 6.
            const std::int32_t index = (row - RowHeight()) / RowHeight() + ListTop(control->id);
            if (index < 0 || index >= static_cast<std::int32_t>(control->rows.size())) break;
            // Pressing the selected row again does not report a change, but a double click is
            // still reported, after any change of selection.
            if (control->selection != index) {
                control->selection = index;
                dialog_.OnSelChange(control->id);
            }
            if (doubleClick) dialog_.OnListDoubleClick(control->id, index);
            break;
        }
        default:
            break;
    }
}

void DialogSession::ReleaseAt(std::int32_t x, std::int32_t y) {
    // A drag ends wherever the button is released, even off the track bar. The last pointer
    // position is applied before the dialog is told, so the handler sees the final value.
    if (Control* track = dialog_.Model().Find(dragTrack_)) {
        dragTrack_ = 0;
        MoveTrack(*track, x);
        dialog_.OnTrackReleased(track->id);
        return;
    }
    // The press is forgotten whatever follows, so releasing over another control cancels it.
    const std::int32_t pressed = pressed_;
    pressed_ = 0;
    Control* control = ControlAt(x, y);
    // A click is a press and a release on the same control.
    if (control && control->id == pressed && control->enabled) Click(*control);
}

void DialogSession::Click(Control& control) {
    // The check mark flips before OnCommand, so the handler sees the new state.
    if (control.kind == ControlKind::kCheck) control.checked = !control.checked;
    const std::int32_t id = control.id;
    dialog_.OnCommand(id);
    // Buttons 1 and 2 end the dialog with their own id as the result, unless OnCommand has already
    // ended it. A handler that must keep the dialog open cannot do so merely by returning.
    if ((id == 1 || id == 2) && control.kind == ControlKind::kButton && !dialog_.Ended())
        dialog_.EndDialog(id);
}

void DialogSession::MoveTrack(Control& track, std::int32_t x) {
    const std::int32_t span = std::max(1, track.rect.w - kThumbWidth);
    // Half the thumb's width is taken off so that the thumb's centre follows the pointer. A
    // pointer past either end is held at that end.
    const std::int32_t along = std::clamp(x - track.rect.x - kThumbWidth / 2, 0, span);
    // Adding span / 2 rounds to the nearest step. For a bar at x = 0 with width 110 and a range of
    // 0 to 10, span is 100: x = 59 gives (540 + 50) / 100 = 5 and x = 60 gives (550 + 50) / 100 =
    // 6.
    track.position = track.rangeMin + (along * (track.rangeMax - track.rangeMin) + span / 2) / span;
}

void DialogSession::KeyDown(std::int32_t key) {
    if (key == kKeyShift) {
        // The held state is kept from Shift's own key messages; it selects upper case when typing
        // and sideways scrolling on the wheel.
        shift_ = true;
        return;
    }
    if (key == kKeyEscape) {
        // Escape first closes an open drop-down, and only another press ends the dialog.
        if (openCombo_ != 0) {
            openCombo_ = 0;
        } else if (!dialog_.Ended()) {
            dialog_.EndDialog(2);
        }
        return;
    }
    if (key == kKeyEnter) {
        // Enter acts as a click on button 1 and so runs its OnCommand before the dialog ends. If
        // that button is absent or disabled, Enter does nothing. OnMessage calls this on the key's
        // release.
        if (Control* ok = dialog_.Model().Find(1); ok && ok->enabled && ok->kind == ControlKind::kButton)
            Click(*ok);
        return;
    }
    Control* edit = dialog_.Model().Find(focusEdit_);
    if (!edit || !edit->enabled) return;
    if (key == kKeyBackspace) {
        // Editing happens at the end of the text only: Backspace takes the last char and typing
        // appends.
        if (!edit->text.empty()) edit->text.pop_back();
        return;
    }
    if (const char c = TypedCharacter(key, shift_)) edit->text += c;
}

// ---- drawing ----

void DialogSession::Draw(Canvas& canvas) const {
    canvas.ResetClip();
    canvas.Fill(0, 0, canvas.Width(), canvas.Height(), kColourFace);
    // Controls are painted in model order, so later ones cover earlier ones, which matches the
    // backwards search in ControlAt. The drop-down comes last because it lies over other controls.
    for (const Control& control : dialog_.Model().controls) {
        if (control.visible) DrawControl(canvas, control);
    }
    if (const Control* combo = dialog_.Model().Find(openCombo_)) DrawDropDown(canvas, *combo);
    canvas.ResetClip();
}

void DialogSession::DrawControl(Canvas& canvas, const Control& control) const {
    const ControlRect& r = control.rect;
    const std::uint32_t text = control.enabled ? kColourText : kColourGreyText;
    canvas.ResetClip();
    switch (control.kind) {
        case ControlKind::kGroup: {
            // An etched frame with its caption over the top edge.
            const std::int32_t top = r.y + RowHeight() / 2;
            // The frame's top line runs through the middle of the caption's row. The second frame,
            // one pixel further in and lighter, makes the line look etched.
            canvas.Frame(r.x, top, r.w, r.h - (top - r.y), kColourShadow);
            canvas.Frame(r.x + 1, top + 1, r.w - 2, r.h - (top - r.y) - 2, kColourLight);
            if (!control.text.empty()) {
                const std::int32_t width = ShownTextWidth(control.text);
                // Wipes the part of the frame behind the caption, so it has to come after both
                // frames and before the text.
                canvas.Fill(r.x + 6, r.y, width + 4, RowHeight(), kColourFace);
                canvas.Text(r.x + 8, r.y + 1, control.text, text);
            }
            break;
        }
        case ControlKind::kStatic:
            canvas.SetClip(r.x, r.y, r.w, r.h);
            canvas.Text(r.x, TextTop(r), control.text, text);
            break;
        case ControlKind::kIcon:
            canvas.Picture(r.x, r.y, control.picture, r.w, r.h);
            break;
        case ControlKind::kButton: {
            // Follows the press and not the pointer, so the button stays down until the release
            // even when the pointer has left it. The caption moves by one pixel with it.
            const bool down = pressed_ == control.id;
            canvas.Fill(r.x, r.y, r.w, r.h, kColourFace);
            canvas.Bevel(r.x, r.y, r.w, r.h, !down);
            canvas.SetClip(r.x + 2, r.y + 2, r.w - 4, r.h - 4);
            const std::int32_t width = ShownTextWidth(control.text);
            canvas.Text(r.x + (r.w - width) / 2 + (down ? 1 : 0), TextTop(r) + (down ? 1 : 0), control.text,
                        text);
            break;
        }
        case ControlKind::kCheck: {
            const std::int32_t top = r.y + (r.h - kCheckSide) / 2;
            canvas.Fill(r.x, top, kCheckSide, kCheckSide, control.enabled ? kColourWindow : kColourFace);
            canvas.Bevel(r.x, top, kCheckSide, kCheckSide, false);
            if (control.checked) {
                // A tick: down from the left, then up to the right.
                for (std::int32_t i = 0; i < 3; ++i) canvas.Fill(r.x + 3 + i, top + 5 + i, 1, 3, text);
                // The strokes join up: the first covers columns 3 to 5 going down from 5 to 7, the
                // second columns 6 to 9 going up from 6 to 3, with three pixels of height in each
                // column.
                for (std::int32_t i = 0; i < 4; ++i) canvas.Fill(r.x + 6 + i, top + 6 - i, 1, 3, text);
            }
            canvas.SetClip(r.x, r.y, r.w, r.h);
            canvas.Text(r.x + kCheckSide + 4, TextTop(r), control.text, text);
            break;
        }
        case ControlKind::kEdit: {
            canvas.Fill(r.x, r.y, r.w, r.h,
                        control.enabled && !control.readOnly ? kColourWindow : kColourFace);
            canvas.Bevel(r.x, r.y, r.w, r.h, false);
            canvas.SetClip(r.x + 2, r.y + 2, r.w - 4, r.h - 4);
            const std::int32_t width = canvas.Text(r.x + 4, TextTop(r), control.text, text);
            // Text answers the full width it advanced, so the caret stands right after the last
            // character, where typing appends.
            if (focusEdit_ == control.id) canvas.VLine(r.x + 4 + width, r.y + 3, r.h - 6, kColourText);
            break;
        }
        case ControlKind::kCombo: {
            // The same height limit as in DropDownRect, so the opened list touches the bottom of
            // the closed box.
            const std::int32_t h = std::min(r.h, RowHeight() + 4);
            canvas.Fill(r.x, r.y, r.w, h, control.enabled ? kColourWindow : kColourFace);
            canvas.Bevel(r.x, r.y, r.w, h, false);
            const std::int32_t arrowX = r.x + r.w - kComboArrow - 2;
            canvas.Fill(arrowX, r.y + 2, kComboArrow, h - 4, kColourFace);
            canvas.Bevel(arrowX, r.y + 2, kComboArrow, h - 4, true);
            // Four lines of 8, 6, 4 and 2 pixels, each starting one pixel further in, form a
            // triangle pointing down.
            for (std::int32_t i = 0; i < 4; ++i)
                canvas.HLine(arrowX + 4 + i, r.y + h / 2 - 2 + i, 8 - 2 * i, text);
            // A selection outside the items, such as -1, leaves the box empty.
            if (control.selection >= 0 &&
                control.selection < static_cast<std::int32_t>(control.items.size())) {
                // The clip ends at the arrow button, so a long item cannot run over it.
                canvas.SetClip(r.x + 2, r.y + 2, arrowX - r.x - 2, h - 4);
                canvas.Text(r.x + 4, r.y + (h - RowHeight()) / 2 + 1,
                            control.items[static_cast<std::size_t>(control.selection)].text, text);
            }
            break;
        }
        case ControlKind::kList:
            DrawList(canvas, control);
            break;
        case ControlKind::kTrackBar: {
            const std::int32_t mid = r.y + r.h / 2;
            canvas.Bevel(r.x + kThumbWidth / 2, mid - 2, r.w - kThumbWidth, 4, false);
            const std::int32_t range = std::max(1, control.rangeMax - control.rangeMin);
            const std::int32_t along = std::clamp(control.position - control.rangeMin, 0, range);
            // The reverse of MoveTrack: width 110, range 0 to 10 and position 5 put the thumb at 5
            // * 100 / 10 = 50, with its centre at 55. A position outside the range is drawn at the
            // nearer end, and an empty range divides by 1.
            const std::int32_t thumbX = r.x + along * (r.w - kThumbWidth) / range;
            canvas.Fill(thumbX, r.y, kThumbWidth, r.h, kColourFace);
            canvas.Bevel(thumbX, r.y, kThumbWidth, r.h, true);
            break;
        }
    }
    canvas.ResetClip();
}

void DialogSession::DrawList(Canvas& canvas, const Control& control) const {
    const ControlRect& r = control.rect;
    const std::int32_t row = RowHeight();
    canvas.Fill(r.x, r.y, r.w, r.h, kColourWindow);
    canvas.Bevel(r.x, r.y, r.w, r.h, false);
    const bool scrolls = ListMaxLeft(control) > 0;
    // The rows end above the scroll bar when the columns are wider than the list.
    const std::int32_t bottom = scrolls ? ListScrollBar(control).y : r.y + r.h - 2;
    const std::int32_t shift = ListLeft(control);
    // Keeps the header and rows off the border and off the scroll bar's strip.
    canvas.SetClip(r.x + 2, r.y + 2, r.w - 4, bottom - r.y - 2);
    std::int32_t left = r.x + 2 - shift;
    for (const ListColumn& column : control.columns) {
        canvas.Fill(left, r.y + 2, column.width, row, kColourFace);
        canvas.Bevel(left, r.y + 2, column.width, row, true);
        // A title longer than its column is cut at the column's edge, as
        // its cells are, never run on under the next title.
        const std::int32_t clipX = std::max(left, r.x + 2);
        const std::int32_t clipRight = std::min(left + column.width, r.x + r.w - 2);
        // A column scrolled wholly out of view has no visible width and its title is skipped.
        if (clipRight > clipX) {
            canvas.SetClip(clipX, r.y + 2, clipRight - clipX, row);
            canvas.Text(left + 4, r.y + 3, column.title, kColourText);
        }
        // The title's clip was narrowed to its own column; without this the next header cell would
        // be cut away.
        canvas.SetClip(r.x + 2, r.y + 2, r.w - 4, bottom - r.y - 2);
        left += column.width;
    }
    const std::int32_t first = ListTop(control.id);
    std::int32_t y = r.y + 2 + row;
    // The test on y lets a last row that fits only in part be drawn, and the clip cuts it at the
    // bottom.
    for (std::int32_t i = first; i < static_cast<std::int32_t>(control.rows.size()) && y < bottom; ++i) {
        const ListRow& line = control.rows[static_cast<std::size_t>(i)];
        const bool chosen = i == control.selection;
        // The highlight spans the list's full inner width and does not move with the columns.
        if (chosen) canvas.Fill(r.x + 2, y, r.w - 4, row, kColourHighlight);
        std::int32_t cellX = r.x + 2 - shift;
        for (std::size_t c = 0; c < line.cells.size(); ++c) {
            // A row may have more cells than the list has columns; an extra cell is given the
            // list's own width.
            const std::int32_t width = c < control.columns.size() ? control.columns[c].width : r.w;
            const std::int32_t clipX = std::max(cellX, r.x + 2);
            const std::int32_t clipRight = std::min(cellX + width, r.x + r.w - 2);
            if (clipRight > clipX) {
                canvas.SetClip(clipX, r.y + 2, clipRight - clipX, bottom - r.y - 2);
                canvas.Text(cellX + 4, y + 1, line.cells[c], chosen ? kColourHighlightText : kColourText);
            }
            cellX += width;
        }
        canvas.SetClip(r.x + 2, r.y + 2, r.w - 4, bottom - r.y - 2);
        y += row;
    }
    if (scrolls) {
        const ControlRect bar = ListScrollBar(control);
        const ControlRect thumb = ListScrollThumb(control, shift);
        // The clip so far ended above the scroll bar, so it is widened to the whole inside of the
        // border before the bar is drawn.
        canvas.SetClip(r.x + 2, r.y + 2, r.w - 4, r.h - 4);
        canvas.Fill(bar.x, bar.y, bar.w, bar.h, kColourFace);
        canvas.Fill(thumb.x, thumb.y, thumb.w, thumb.h, kColourFace);
        canvas.Bevel(thumb.x, thumb.y, thumb.w, thumb.h, true);
    }
}

// Uses the same rectangle, row height and dropTop_ as ChooseFromDropDown, so the item painted
// under the pointer is the one a press selects.
void DialogSession::DrawDropDown(Canvas& canvas, const Control& combo) const {
    const ControlRect area = DropDownRect(combo, dialog_.Model().height);
    canvas.ResetClip();
    canvas.Fill(area.x, area.y, area.w, area.h, kColourWindow);
    canvas.Frame(area.x, area.y, area.w, area.h, kColourText);
    canvas.SetClip(area.x + 1, area.y + 1, area.w - 2, area.h - 2);
    std::int32_t y = area.y + 1;
    // dropTop_ is clamped to 0 or more wherever it is scrolled, so the conversion to an unsigned
    // index is sound. Drawing stops at the list's lower edge or after the last item.
    for (std::size_t i = static_cast<std::size_t>(dropTop_); i < combo.items.size() && y < area.y + area.h;
         ++i) {
        const bool chosen = static_cast<std::int32_t>(i) == combo.selection;
        if (chosen) canvas.Fill(area.x + 1, y, area.w - 2, RowHeight(), kColourHighlight);
        canvas.Text(area.x + 4, y + 1, combo.items[i].text, chosen ? kColourHighlightText : kColourText);
        y += RowHeight();
    }
    canvas.ResetClip();
}

}  // namespace varnok::platform
