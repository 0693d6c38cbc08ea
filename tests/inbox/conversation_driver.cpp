/*
 * Plays a scripted conversation from start to finish and keeps a record of each page it reaches.
 * AnswerMessage runs one of a message's two handlers and starts a fresh record; Play then feeds
 * the moves to the script player, stepping over plain statements between them, and Leave clears up
 * once the script has ended. The script player's own prompt is the state they share, so a step
 * taken by one method is what the next one reads.
 */
#include "tests/inbox/conversation_driver.h"

#include "inbox/inbox_message.h"
#include "inbox/message_definition.h"
#include "inbox/message_manager.h"
#include "inbox/scripts/script_actions.h"
#include "inbox/scripts/script_player.h"

namespace varnok::test {

namespace {

// Far more pages than any sample talk has: a script that never ends is
// reported instead of looping.
constexpr std::size_t kMostPages = 200;

}  // namespace

ConversationMove ConversationMove::Answer(std::int32_t index) {
    ConversationMove move;
    move.index_ = index;
    return move;
}

ConversationMove ConversationMove::Accept() {
    ConversationMove move;
    move.form_ = true;
    return move;
}

ConversationDriver::ConversationDriver(ScriptPlayer& player, MessageManager& informer)
    : player_(player), informer_(informer) {}

std::int32_t ConversationDriver::AnswerMessage(std::int32_t slot, bool first) {
    InboxMessage* message = informer_.GetMessage(slot);
    if (!message) return -1;
    informer_.SetCurrentMessage(slot);
    const MessageDefinition* definition = message->GetDefinition();
    if (!definition) return -1;
    const std::int32_t status =
        first ? definition->CallFirstHandler(message) : definition->CallSecondHandler(message);
    // The old record goes only after a handler has run; both early returns of -1 leave the
    // previous pages and error in place.
    pages_.clear();
    error_.clear();
    Record();
    return status;
}

std::int32_t ConversationDriver::AnswerFirst(std::int32_t id) {
    const std::int32_t slot = informer_.FindById(id);
    return slot < 0 ? -1 : AnswerMessage(slot, true);
}

void ConversationDriver::Record() {
    const ScriptPrompt& prompt = player_.Prompt();
    ConversationPage page;
    page.statement = prompt.statement;
    for (std::int32_t i = 0; i < ScriptPrompt::kAnswers; ++i) {
        // Blank answer texts are skipped, so a position in the recorded list matches a move's
        // index only when no blank precedes it.
        if (prompt.answers[i][0] != '\0') page.answers.emplace_back(prompt.answers[i]);
    }
    page.pendingAction = prompt.pendingAction;
    page.screen = ScriptActionScreen(prompt.pendingAction);
    page.form.assign(player_.Buffer().begin(), player_.Buffer().end());
    page.node = player_.CurrentNode();
    pages_.push_back(std::move(page));
}

// The number is that of the last recorded page, counted from 1: with three pages recorded the text
// starts "page 3: ".
bool ConversationDriver::Fail(std::string why) {
    error_ = "page " + std::to_string(pages_.size()) + ": " + why;
    return false;
}

bool ConversationDriver::Ended() const {
    return player_.CurrentNode() == 0;
}

// A running talk whose page offers neither answers nor a form shows a
// statement that the user clicks on: the next step runs what follows it.
bool ConversationDriver::MoveOnStatements() {
    ScriptPrompt& prompt = player_.Prompt();
    while (!Ended() && prompt.pendingAction == 0 && prompt.answerCount == 0) {
        if (pages_.size() >= kMostPages) return Fail("the talk does not end");
        prompt.chosenAnswer = 0;
        if (player_.Advance(prompt) == 0) return Fail("a statement leads nowhere");
        Record();
    }
    return true;
}

bool ConversationDriver::Play(const std::vector<ConversationMove>& moves) {
    ScriptPrompt& prompt = player_.Prompt();
    // A second Play continues the same record, so the page already on show is not recorded twice.
    if (pages_.empty()) Record();
    for (const ConversationMove& move : moves) {
        if (!MoveOnStatements()) return false;
        if (Ended()) return Fail("a move after the talk ended");
        if (prompt.pendingAction != 0) {
            if (!move.IsForm())
                return Fail("an answer while form " + std::to_string(prompt.pendingAction) + " waits");
            if (!move.Edit(player_.MutableBuffer())) return Fail("the buffer holds no such form");
            player_.Resume(prompt);
        } else {
            if (move.IsForm()) return Fail("a form while answers wait");
            // Indices count from 0: with three answers 0 to 2 pass, and 3 is reported as "answer 3
            // of 3".
            if (move.Index() < 0 || move.Index() >= prompt.answerCount) {
                return Fail("answer " + std::to_string(move.Index()) + " of " +
                            std::to_string(prompt.answerCount));
            }
            prompt.chosenAnswer = move.Index();
            if (player_.Advance(prompt) == 0) return Fail("the answer leads nowhere");
        }
        Record();
    }
    // True means every move was taken, not that the talk is over: it may have stopped at a page
    // that wants an answer or a form.
    return MoveOnStatements();
}

bool ConversationDriver::Leave() {
    if (!Ended()) return false;
    ScriptPrompt& prompt = player_.Prompt();
    if (prompt.answerCount == 0) prompt.Clear();
    if (player_.IsIdle()) {
        // The message is looked up through the current slot, so it must be deleted before that
        // slot is set to -1.
        if (InboxMessage* open = informer_.GetMessage(informer_.CurrentMessage()))
            informer_.DeleteMessage(open);
        informer_.SetCurrentMessage(-1);
    }
    return true;
}

}  // namespace varnok::test
