// The standard message box while dialogs are shown in windows of their own:
// the box is such a dialog, each button gives its answer, a quit (as a
// signal posts) ends it with the cautious answer, and its text is broken
// into lines that fit the box.

#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/app_framework.h"
#include "platform/dialog_canvas.h"
#include "platform/dialog_model.h"
#include "platform/dialog_window.h"

namespace varnok::platform {
namespace {

// Every printable character 6 pixels wide.
std::shared_ptr<DialogFont> EvenFont() {
    // All characters share one 6 x 10 glyph, which fills the page exactly with its 60 coverage
    // bytes. Text width is then 6 times the length, so line breaks can be worked out by hand.
    auto font = std::make_shared<DialogFont>();
    font->lineHeight = 10;
    font->pageWidth = 6;
    font->pageHeight = 10;
    font->coverage.assign(60, 255);
    for (int code = 32; code < 127; ++code)
        font->glyphs[static_cast<std::size_t>(code)] = {0, 0, 6, 10, true};
    return font;
}

// Set before the box is shown, because ShowMessageBox returns only once the box has been answered.
std::int32_t g_button = 0;  // the button the observer clicks (0: none)

// Observer of shown dialog windows: it posts a press and a release at the centre of the chosen
// button, which the dialog's own loop then handles like a real click. With 0, or an id the dialog
// lacks, it posts nothing.
void ClickButton(DialogWindow& shown) {
    const Control* button = g_button ? shown.Session().Dialog().Model().Find(g_button) : nullptr;
    if (!button) return;
    for (WindowMessageType type : {WindowMessageType::kLButtonDown, WindowMessageType::kLButtonUp}) {
        WindowMessage message;
        message.type = type;
        message.x = button->rect.x + button->rect.w / 2;
        message.y = button->rect.y + button->rect.h / 2;
        shown.GetWindow()->PostMessage(message);
    }
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The setters below change state shared by the whole process, and three of them return the
        // earlier value, which is kept for TearDown.
        ASSERT_TRUE(SetDialogFont(EvenFont()));
        previousBackend_ = SetDialogWindowBackend(WindowBackend::kNull);
        previousRunner_ = SetModalRunner(RunModalDialogWindow);
        previousObserver_ = SetDialogWindowObserver(ClickButton);
        SetMessageBoxesTextOnly(false);
    }
    void TearDown() override {
        SetDialogFont(nullptr);
        SetDialogWindowBackend(previousBackend_);
        SetModalRunner(previousRunner_);
        SetDialogWindowObserver(previousObserver_);
        // A quit left pending would end the next dialog as soon as it opened.
        CWinApp::ClearQuit();
    }
    // These values count only if SetUp stops at its font check: TearDown still runs then and
    // installs them.
    WindowBackend previousBackend_ = WindowBackend::kSdl;
    ModalRunner previousRunner_ = nullptr;
    DialogWindowObserver previousObserver_ = nullptr;
};

TEST_F(MessageBoxTest, EachButtonGivesItsAnswerAndAQuitEndsTheBoxWithTheCautiousOne) {
    // Button 1 is OK or Yes and button 2 is No or Cancel. A quit gives the answer that agrees to
    // nothing, except in the box with OK alone, which has no other answer.
    const struct {
        MessageBoxButtons buttons;
        std::int32_t click;  // 0: a quit is posted instead
        MessageBoxAnswer answer;
    } cases[] = {
        {MessageBoxButtons::kOk, 1, MessageBoxAnswer::kOk},
        {MessageBoxButtons::kOk, 0, MessageBoxAnswer::kOk},
        {MessageBoxButtons::kYesNo, 1, MessageBoxAnswer::kYes},
        {MessageBoxButtons::kYesNo, 2, MessageBoxAnswer::kNo},
        {MessageBoxButtons::kYesNo, 0, MessageBoxAnswer::kNo},
        {MessageBoxButtons::kOkCancel, 1, MessageBoxAnswer::kOk},
        {MessageBoxButtons::kOkCancel, 2, MessageBoxAnswer::kCancel},
        {MessageBoxButtons::kOkCancel, 0, MessageBoxAnswer::kCancel},
    };
    for (const auto& c : cases) {
        // Removes the quit posted by an earlier case, which would otherwise answer this box before
        // its button is clicked.
        CWinApp::ClearQuit();
        g_button = c.click;
        // Posted before the box exists, so the box must notice a quit that is already waiting.
        if (c.click == 0) CWinApp::PostQuitFromSignal(0);
        EXPECT_EQ(ShowMessageBox("Varnok", "Quit?", c.buttons), c.answer)
            << static_cast<int>(c.buttons) << " " << c.click;
    }
}

TEST_F(MessageBoxTest, TheTextIsBrokenIntoLinesThatFitTheBoxAndTheButtonsStandInIt) {
    const std::string text(60, 'x');
    // The last line has 30 characters, 180 pixels, and so stays whole after the forced break.
    const std::string words = text + " " + text + " " + text + "\nLooked in: /a/very/long/folder";
    const std::unique_ptr<CDialog> box =
        MakeMessageBoxDialog("Varnok", words.c_str(), MessageBoxButtons::kOkCancel);
    const DialogModel& model = box->Model();
    // Each static control holds one line of text, so the order of the controls gives the order of
    // the lines.
    std::vector<std::string> lines;
    for (const Control& control : model.controls) {
        EXPECT_GE(control.rect.x, 0);
        EXPECT_LE(control.rect.x + control.rect.w, model.width);
        EXPECT_LE(control.rect.y + control.rect.h, model.height);
        if (control.kind == ControlKind::kStatic) {
            lines.push_back(control.text);
            EXPECT_LE(CurrentDialogFont()->TextWidth(control.text), control.rect.w) << control.text;
        }
    }
    // A 60-letter word is 360 pixels: two with their space (726) do not fit 420.
    EXPECT_EQ(lines, (std::vector<std::string>{text, text, text, "Looked in: /a/very/long/folder"}));
    // Both buttons must be there before the text of the second is read through its pointer.
    ASSERT_NE(model.Find(1), nullptr);
    ASSERT_NE(model.Find(2), nullptr);
    EXPECT_EQ(model.Find(2)->text, "Cancel");
}

}  // namespace
}  // namespace varnok::platform
