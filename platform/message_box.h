#pragma once
// Message boxes. The program asks through `ShowMessageBox`; what happens is
// the installed policy's choice: the standard policy writes the message to
// standard error and, when a display is in use, also shows SDL's message box
// (a headless run, or a machine without a display, only gets the text).
// Tests install a policy of their own that records what was asked.

#include <cstdint>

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

}  // namespace varnok::platform
