#pragma once
// Message boxes. The program asks through `ShowMessageBox`; what happens is
// the installed policy's choice. The standard policy writes the message to
// standard error and then, unless boxes are text-only (a headless run):
// - while dialogs are shown in windows of their own (a modal runner is
//   installed) and their font is loaded, shows the box as such a dialog,
//   which a quit (SIGINT, SIGTERM) ends like any modal dialog;
// - else nothing more (no dialog font before the data is read, no window):
//   the text is all, and the box answers as if it could not be shown.
// Tests install a policy of their own that records what was asked.

#include <cstdint>
#include <memory>

namespace varnok::platform {

// Which buttons the box offers; the answer names the button chosen.
enum class MessageBoxButtons : std::uint32_t { kOk, kYesNo, kOkCancel };
enum class MessageBoxAnswer : std::uint32_t { kOk, kYes, kNo, kCancel };

using MessageBoxPolicy = MessageBoxAnswer (*)(const char* title, const char* text, MessageBoxButtons buttons);

// Installs a policy; null puts the standard one back. Returns the one replaced.
MessageBoxPolicy SetMessageBoxPolicy(MessageBoxPolicy policy);
// Keeps the standard policy from opening a window (headless runs).
void SetMessageBoxesTextOnly(bool textOnly);

// Asks through the installed policy. A box that cannot be shown answers
// kOk for an OK or OK/Cancel box and kNo for a yes/no box.
MessageBoxAnswer ShowMessageBox(const char* title, const char* text,
                                MessageBoxButtons buttons = MessageBoxButtons::kOk);

class CDialog;
// The dialog the standard policy shows: the text in lines that fit the
// box, and the buttons (1 for OK or Yes, 2 for Cancel or No) at the bottom.
// Its result as an answer: 1 the first button; 2 (also Escape, the close
// box or a quit) the second, or OK for a box with one button.
std::unique_ptr<CDialog> MakeMessageBoxDialog(const char* title, const char* text, MessageBoxButtons buttons);
MessageBoxAnswer MessageBoxResult(std::int32_t result, MessageBoxButtons buttons);

}  // namespace varnok::platform
