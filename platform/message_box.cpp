/*
 * Turns a request for a message box into an answer through a replaceable policy function held in
 * an atomic. ShowMessageBox calls that function; the standard one prints the text and then, if a
 * dialog can be shown, builds it, runs it modally and translates its result with MessageBoxResult.
 * When no dialog is shown, or it ends with a negative result, Unanswered supplies the reply. The
 * dialog wraps and measures its text first and takes its own size from that.
 */
#include "platform/message_box.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dialog_canvas.h"
#include "platform/dialog_draw.h"
#include "platform/dialog_model.h"

namespace varnok::platform {

namespace {

std::atomic<bool> g_textOnly{false};

// An OK/Cancel box that is not shown counts as agreed (kOk), while one that is shown and dismissed
// gives kCancel through MessageBoxResult.
MessageBoxAnswer Unanswered(MessageBoxButtons buttons) {
    return buttons == MessageBoxButtons::kYesNo ? MessageBoxAnswer::kNo : MessageBoxAnswer::kOk;
}

constexpr std::int32_t kBoxMargin = 12;
constexpr std::int32_t kBoxTextWidth = 420;
constexpr std::int32_t kButtonWidth = 75;
constexpr std::int32_t kButtonHeight = 23;
constexpr std::int32_t kButtonGap = 8;

// The text broken at spaces (and at its own line breaks) into lines no wider
// than `width` in the dialog font; a word wider than that stands alone.
std::vector<std::string> WrapText(const std::string& text, std::int32_t width) {
    const DialogFont* font = CurrentDialogFont();
    // Without a font each line measures 0, so only the text's own line breaks split it.
    const auto wide = [font](const std::string& line) { return font ? font->TextWidth(line) : 0; };
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The <= allows a last pass at the very end of the text: an empty text gives one empty line,
    // and a text ending in a line break gives an empty line after it.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        std::size_t at = 0;
        while (at <= paragraph.size()) {
            const std::size_t space = std::min(paragraph.find(' ', at), paragraph.size());
            const std::string word = paragraph.substr(at, space - at);
            const std::string longer = line.empty() ? word : line + " " + word;
            // The check for an empty line keeps a word that is too wide from pushing an empty line
            // ahead of itself.
            if (!line.empty() && wide(longer) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            at = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

class MessageBoxDialog : public CDialog {
public:
    MessageBoxDialog(const char* title, const char* text, MessageBoxButtons buttons) {
        const std::vector<std::string> lines = WrapText(text ? text : "", kBoxTextWidth);
        const DialogFont* font = CurrentDialogFont();
        std::int32_t textWidth = 0;
        for (const std::string& line : lines)
            textWidth = std::max(textWidth, font ? font->TextWidth(line) : 0);
        const std::int32_t row = DialogSession::RowHeight();
        const bool two = buttons != MessageBoxButtons::kOk;
        const std::int32_t buttonsWidth = two ? 2 * kButtonWidth + kButtonGap : kButtonWidth;
        // The buttons set the least width: two of them take 2 x 75 + 8 = 158, with the margins
        // 182.
        const std::int32_t width = std::max(textWidth, buttonsWidth) + 2 * kBoxMargin;
        const std::int32_t textHeight = static_cast<std::int32_t>(lines.size()) * row;
        // Three lines in rows of 16 pixels would make 12 + 48 + 12 + 23 + 12 = 107.
        const std::int32_t height = kBoxMargin + textHeight + kBoxMargin + kButtonHeight + kBoxMargin;
        model_ = DialogModel(0, title ? title : "", width, height);
        std::int32_t y = kBoxMargin;
        for (const std::string& line : lines) {
            model_.Add(-1, ControlKind::kStatic, line, {kBoxMargin, y, width - 2 * kBoxMargin, row});
            y += row;
        }
        const std::int32_t buttonY = height - kBoxMargin - kButtonHeight;
        // The buttons are right-aligned as a group, so a single button sits where the second of
        // two would.
        std::int32_t x = width - kBoxMargin - buttonsWidth;
        const char* first = buttons == MessageBoxButtons::kYesNo ? "&Yes" : "OK";
        model_.Add(1, ControlKind::kButton, first, {x, buttonY, kButtonWidth, kButtonHeight});
        x += kButtonWidth + kButtonGap;
        if (two) {
            const char* second = buttons == MessageBoxButtons::kYesNo ? "&No" : "Cancel";
            model_.Add(2, ControlKind::kButton, second, {x, buttonY, kButtonWidth, kButtonHeight});
        }
    }
};

MessageBoxAnswer StandardPolicy(const char* title, const char* text, MessageBoxButtons buttons) {
    // Written before the dialog can block, so the message is out while the box still waits.
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    if (g_textOnly.load()) return Unanswered(buttons);
    if (ModalRunnerInstalled() && CurrentDialogFont()) {
        const std::unique_ptr<CDialog> dialog = MakeMessageBoxDialog(title, text, buttons);
        const std::int32_t result = DoModal(*dialog);
        if (result >= 0) return MessageBoxResult(result, buttons);
    }
    // Nothing else is opened: a box of another kind (SDL's own) waits for a
    // click whatever signal comes and is laid out for no screen in
    // particular, so without the game's dialog the text above is all.
    return Unanswered(buttons);
}

std::atomic<MessageBoxPolicy> g_policy{StandardPolicy};

}  // namespace

std::unique_ptr<CDialog> MakeMessageBoxDialog(const char* title, const char* text,
                                              MessageBoxButtons buttons) {
    return std::make_unique<MessageBoxDialog>(title, text, buttons);
}

MessageBoxAnswer MessageBoxResult(std::int32_t result, MessageBoxButtons buttons) {
    switch (buttons) {
        case MessageBoxButtons::kOk:
            return MessageBoxAnswer::kOk;
        case MessageBoxButtons::kYesNo:
            // Only 1, the first button, confirms; every other result counts as No.
            return result == 1 ? MessageBoxAnswer::kYes : MessageBoxAnswer::kNo;
        case MessageBoxButtons::kOkCancel:
            break;
    }
    return result == 1 ? MessageBoxAnswer::kOk : MessageBoxAnswer::kCancel;
}

MessageBoxPolicy SetMessageBoxPolicy(MessageBoxPolicy policy) {
    // g_policy never holds null, which lets ShowMessageBox call it unchecked. The first
    // replacement returns the standard policy itself, so a caller can pass the result back to
    // restore what was there.
    return g_policy.exchange(policy ? policy : StandardPolicy);
}

void SetMessageBoxesTextOnly(bool textOnly) {
    g_textOnly.store(textOnly);
}

MessageBoxAnswer ShowMessageBox(const char* title, const char* text, MessageBoxButtons buttons) {
    return g_policy.load()(title, text, buttons);
}

}  // namespace varnok::platform
