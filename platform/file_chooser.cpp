/*
 * Runs a small modal dialog that ends with a path inside one folder. Both public functions go
 * through one helper, which builds the dialog, runs it and hands the path out when the result is 1
 * and the path fits. The edit line is the meeting point: picking a row merely copies its name
 * there, and the accept command reads the name back from it, so typed and picked names pass the
 * same checks.
 */
#include "platform/file_chooser.h"

#include <cctype>
#include <utility>

#include "platform/path.h"

namespace varnok::platform {
namespace {

bool IsSaveName(const std::string& name) {
    // On a shorter name size() - 4 would wrap round; ".sav" alone, exactly four characters,
    // passes.
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".sav";
}

bool AcceptableName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

std::int32_t Choose(const std::string& title, const std::string& folder, bool save, std::string& out) {
    out.clear();
    CFileChooser chooser(title, folder, save);
    if (DoModal(chooser) != 1) return 0;
    if (!ChooserPathFits(chooser.Chosen())) return 0;
    out = chooser.Chosen();
    return 1;
}

}  // namespace

CFileChooser::CFileChooser(std::string title, std::string folder, bool save)
    : folder_(std::move(folder)), save_(save) {
    model_ = DialogModel(save ? 2 : 1, std::move(title), 360, 300);
    Control& list = model_.Add(kChooserList, ControlKind::kList, "", {8, 8, 344, 220});
    list.columns.push_back({"*.sav", 320});
    model_.Add(-1, ControlKind::kStatic, "File name:", {8, 236, 80, 18});
    model_.Add(kChooserEdit, ControlKind::kEdit, "", {92, 236, 260, 18});
    model_.Add(1, ControlKind::kButton, save ? "Save" : "Open", {184, 268, 80, 24});
    model_.Add(kChooserCancel, ControlKind::kButton, "Cancel", {272, 268, 80, 24});
}

bool CFileChooser::OnInitDialog() {
    Control* list = model_.Find(kChooserList);
    list->rows.clear();
    list->selection = -1;
    std::uint32_t index = 0;
    for (const std::string& name : ListFolder(folder_)) {
        // The index advances for accepted names alone: files "a.sav", "b.txt" and "c.sav" give
        // rows 0 and 1.
        if (IsSaveName(name) && FileExists(folder_ + "/" + name)) list->rows.push_back({{name}, index++});
    }
    model_.SetText(kChooserEdit, "");
    chosen_.clear();
    return true;
}

void CFileChooser::OnSelChange(std::int32_t id) {
    const Control* list = model_.Find(kChooserList);
    // A selection of -1 means no row; the range is checked before the value becomes an index.
    if (id != kChooserList || list->selection < 0 ||
        list->selection >= static_cast<std::int32_t>(list->rows.size())) {
        return;
    }
    model_.SetText(kChooserEdit, list->rows[static_cast<std::size_t>(list->selection)].cells[0]);
}

void CFileChooser::OnListDoubleClick(std::int32_t id, std::int32_t row) {
    Control* list = model_.Find(kChooserList);
    if (id != kChooserList) return;
    // The row is selected first because OnSelChange reads the selection from the list; OnCommand
    // then reads the edit line that it filled.
    list->selection = row;
    OnSelChange(id);
    OnCommand(1);
}

void CFileChooser::OnCommand(std::int32_t id) {
    if (id == kChooserCancel) {
        EndDialog(0);
        return;
    }
    if (id != 1) return;
    const std::string name = model_.Text(kChooserEdit);
    // A refused name returns without ending the dialog, so it stays open for another try.
    if (!AcceptableName(name)) return;
    // Opening wants a file that is there.
    if (!save_ && !FileExists(folder_ + "/" + name)) return;
    chosen_ = folder_ + "/" + name;
    EndDialog(1);
}

bool ChooserPathFits(const std::string& path) {
    return path.size() <= kChooserMaxPath;
}

std::int32_t ChooseOpenFile(const std::string& title, const std::string& folder, std::string& out) {
    return Choose(title, folder, false, out);
}

std::int32_t ChooseSaveFile(const std::string& title, const std::string& folder, std::string& out) {
    return Choose(title, folder, true, out);
}

}  // namespace varnok::platform
