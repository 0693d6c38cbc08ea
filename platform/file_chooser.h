#pragma once
// The load and save file choosers: a dialog listing the "*.sav" files of
// one folder (sorted) with an edit line for the name. Choosing a row puts
// its name in the edit line; OK ends with the folder's path of that name.
// Names holding a path separator or naming a parent folder are refused, so
// a chosen file is always in the folder.

#include <cstdint>
#include <string>

#include "platform/dialog_model.h"

namespace varnok::platform {

inline constexpr std::int32_t kChooserList = 100;
inline constexpr std::int32_t kChooserEdit = 101;
inline constexpr std::int32_t kChooserCancel = 2;
// The longest path a chooser hands back (a 260-character buffer with its end).
inline constexpr std::size_t kChooserMaxPath = 259;
// A chosen path fits that buffer.
bool ChooserPathFits(const std::string& path);

class CFileChooser : public CDialog {
public:
    CFileChooser(std::string title, std::string folder, bool save);

    // Lists the folder's "*.sav" files (any case of the extension).
    bool OnInitDialog() override;
    void OnSelChange(std::int32_t id) override;
    void OnListDoubleClick(std::int32_t id, std::int32_t row) override;
    // 1 (OK): ends with 1 when the edit line holds an acceptable name;
    // 2 (Cancel): ends with 0.
    void OnCommand(std::int32_t id) override;

    // The chosen file's path (empty until OK was accepted).
    const std::string& Chosen() const { return chosen_; }

private:
    std::string folder_;
    bool save_;
    std::string chosen_;
};

// Runs a chooser modally. `out` is emptied first and gets the path when one
// is chosen. 1 when chosen; 0 when cancelled, nothing could be shown or the
// path is longer than the buffer (then `out` stays empty).
std::int32_t ChooseOpenFile(const std::string& title, const std::string& folder, std::string& out);
std::int32_t ChooseSaveFile(const std::string& title, const std::string& folder, std::string& out);

}  // namespace varnok::platform
