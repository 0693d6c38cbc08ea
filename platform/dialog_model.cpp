/*
 * Finds a dialog's controls by id, reads and changes them, and starts modal dialogs through one
 * process-wide runner pointer. The shorthands all go through Find, which scans in the order of
 * adding, so a shared id reaches just the first control. DoModal runs no loop itself: the
 * installed runner does, and its return value is handed back unchanged.
 */
#include "platform/dialog_model.h"

#include <utility>

namespace varnok::platform {

Control& DialogModel::Add(std::int32_t id, ControlKind kind, std::string text, ControlRect rect) {
    Control control;
    control.id = id;
    control.kind = kind;
    control.text = std::move(text);
    control.rect = rect;
    controls.push_back(std::move(control));
    return controls.back();
}

Control* DialogModel::Find(std::int32_t id) {
    for (Control& control : controls) {
        if (control.id == id) return &control;
    }
    return nullptr;
}

const Control* DialogModel::Find(std::int32_t id) const {
    for (const Control& control : controls) {
        if (control.id == id) return &control;
    }
    return nullptr;
}

void DialogModel::SetText(std::int32_t id, const std::string& text) {
    if (Control* control = Find(id)) control->text = text;
}

std::string DialogModel::Text(std::int32_t id) const {
    const Control* control = Find(id);
    return control ? control->text : std::string();
}

void DialogModel::SetCheck(std::int32_t id, bool checked) {
    if (Control* control = Find(id)) control->checked = checked;
}

bool DialogModel::Checked(std::int32_t id) const {
    const Control* control = Find(id);
    return control && control->checked;
}

void DialogModel::Enable(std::int32_t id, bool enabled) {
    if (Control* control = Find(id)) control->enabled = enabled;
}

// A missing id reads as disabled, although a newly added control starts enabled.
bool DialogModel::Enabled(std::int32_t id) const {
    const Control* control = Find(id);
    return control && control->enabled;
}

std::uint32_t DialogModel::SelectedData(std::int32_t id, std::uint32_t fallback) const {
    const Control* control = Find(id);
    // With three items, selections 0 to 2 pass, while -1 and a stale 3 give the fallback. A
    // control that fills only its rows has no items, so it gives the fallback too.
    if (!control || control->selection < 0 ||
        control->selection >= static_cast<std::int32_t>(control->items.size())) {
        return fallback;
    }
    return control->items[static_cast<std::size_t>(control->selection)].data;
}

namespace {
ModalRunner g_modalRunner = nullptr;
}

ModalRunner SetModalRunner(ModalRunner runner) {
    ModalRunner previous = g_modalRunner;
    g_modalRunner = runner;
    return previous;
}

bool ModalRunnerInstalled() {
    return g_modalRunner != nullptr;
}

std::int32_t DoModal(CDialog& dialog) {
    // Must come before OnInitDialog, or it would wipe out an EndDialog called there. It leaves the
    // old result in place.
    dialog.Restart();
    // OnInitDialog runs even without a runner, so its changes to the model still happen.
    if (!dialog.OnInitDialog() || !g_modalRunner) return -1;
    return g_modalRunner(dialog);
}

}  // namespace varnok::platform
