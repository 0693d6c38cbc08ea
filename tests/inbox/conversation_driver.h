#pragma once
// Plays a conversation the way the front end does: the user answers an
// inbox message (its response handler usually opens a script), picks one
// answer after another, fills in the forms that deferred actions leave in
// the player's buffer and closes them, and the front end tidies up once the
// talk is over. Every page the user saw is kept, with the form as it was
// shown before the user changed it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "inbox/scripts/script_forms.h"

namespace varnok {
class InboxMessage;
class MessageManager;
class ScriptPlayer;
}  // namespace varnok

namespace varnok::test {

// What the user sees between two moves.
struct ConversationPage {
    std::string statement;
    std::vector<std::string> answers;
    // The deferred action whose form is shown; 0 none.
    std::int32_t pendingAction = 0;
    // The form screen the conversation question answers for it; 0 none.
    std::int32_t screen = 0;
    // The form as its Begin left it (empty without one).
    std::vector<std::uint8_t> form;
    // The player's current node (0 once the talk has ended).
    std::int32_t node = 0;
};

// One move of the user: an answer on a page with answers, or the form of a
// pending action changed (or left as it is) and closed.
class ConversationMove {
public:
    static ConversationMove Answer(std::int32_t index);
    // Closes the form as it was shown.
    static ConversationMove Accept();
    // Reads the form, lets `edit` change it and writes it back; the move
    // fails when the buffer does not hold a whole form of that kind.
    template <typename Form>
    static ConversationMove Fill(std::function<void(Form&)> edit) {
        ConversationMove move;
        move.form_ = true;
        move.edit_ = [edit = std::move(edit)](std::vector<std::uint8_t>& bytes) {
            Form form;
            if (!DecodeForm(bytes, form)) return false;
            edit(form);
            bytes = EncodeForm(form);
            return true;
        };
        return move;
    }

    bool IsForm() const { return form_; }
    std::int32_t Index() const { return index_; }
    bool Edit(std::vector<std::uint8_t>& bytes) const { return !edit_ || edit_(bytes); }

private:
    bool form_ = false;
    std::int32_t index_ = 0;
    std::function<bool(std::vector<std::uint8_t>&)> edit_;
};

class ConversationDriver {
public:
    ConversationDriver(ScriptPlayer& player, MessageManager& informer);

    // The user opens the message in `slot` and gives its first (or second)
    // answer: the message becomes the open one and its handler runs. The
    // handler's status; -1 when the slot holds no message.
    std::int32_t AnswerMessage(std::int32_t slot, bool first = true);
    // The message posted with `id` answered by its first answer; -1 when no
    // such message waits.
    std::int32_t AnswerFirst(std::int32_t id);

    // Plays the moves in order from the page the player shows. Pages that
    // show a statement alone are moved on as the user's click does. False
    // (with the reason in Error) when a move does not fit its page: an
    // answer the page does not offer, an answer while a form waits, a form
    // while answers wait, any move after the talk ended.
    bool Play(const std::vector<ConversationMove>& moves);

    // The talk has ended: the player has no current node.
    bool Ended() const;
    // What the front end does once the talk has ended: the prompt emptied
    // and the open message deleted. False while the talk goes on.
    bool Leave();

    const std::vector<ConversationPage>& Pages() const { return pages_; }
    const ConversationPage& Last() const { return pages_.back(); }
    const std::string& Error() const { return error_; }

    // The form of the last page read as `Form`; false when there is none
    // of that kind.
    template <typename Form>
    bool ShownForm(Form& form) const {
        return !pages_.empty() && DecodeForm(pages_.back().form, form);
    }

private:
    void Record();
    bool MoveOnStatements();
    bool Fail(std::string why);

    ScriptPlayer& player_;
    MessageManager& informer_;
    std::vector<ConversationPage> pages_;
    std::string error_;
};

}  // namespace varnok::test
