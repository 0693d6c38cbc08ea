#pragma once
// The conversation-script player. One script runs at a time for the human
// user: Open loads the script of the world's language, Present fills the
// prompt (what the other side says and up to four answers), Advance moves
// through the tree after the user picked an answer, and Resume goes on after
// a deferred action's form was closed. Nodes change and test the script
// timers about the conversation partner; action nodes run the records of
// the script action table.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/object_ref.h"
#include "inbox/scripts/conversation_script.h"

namespace varnok {

class TimerTable;
class UserManager;

// The page the front end shows.
struct ScriptPrompt {
    static constexpr std::size_t kTextSize = 256;
    static constexpr std::int32_t kAnswers = 4;

    char statement[kTextSize] = {};
    char answers[kAnswers][kTextSize] = {};
    // Set by the front end before Advance; -1 none.
    std::int32_t chosenAnswer = -1;
    // The last deferred action's Finish result.
    std::int32_t actionResult = 0;
    std::int32_t attachments[ScriptNode::kAttachments][2] = {};
    std::int32_t answerCount = 0;
    // A deferred action waiting for its form; 0 none.
    std::int32_t pendingAction = 0;

    // Empties the texts, chosen answer -1, the rest 0.
    void Clear();
};

class ScriptPlayer {
public:
    // The world's language codes and their script folders.
    static constexpr std::int32_t kEnglish = 1;

    ScriptPlayer();
    ~ScriptPlayer();
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    // Opens script n for the partner: 0 when a node is current already, when
    // the language has no script folder, or when no file (or no sound file)
    // could be read; else 1 with the opening answers in the prompt.
    std::int32_t Open(std::int32_t n, ScriptPrompt& prompt, ObjectRef partner);
    // The same with the file's bytes given (the language's file search done).
    std::int32_t OpenFromBytes(std::int32_t n, std::vector<std::uint8_t> file, ScriptPrompt& prompt,
                               ObjectRef partner);
    std::int32_t Present(ScriptPrompt& prompt);
    // After the front end stored the chosen answer: 0 when nothing could be
    // done, else 1.
    std::int32_t Advance(ScriptPrompt& prompt);
    // After a pending action's form was closed; 1.
    std::int32_t Resume(ScriptPrompt& prompt);
    // No current node and an empty statement.
    bool IsIdle() const;
    // The current node's one step is an action (a form the partner waits
    // for, or what his words do).
    bool IsAtAction() const;
    // Releases the file and the nodes; 0 when no file was held.
    std::int32_t Close();
    // Everything released and cleared.
    void Reset();

    // The user manager of the stored user reference, null unless a
    // non-empty type-23 reference names one.
    UserManager* GetUserManager() const;

    ObjectRef Partner() const { return partner_; }
    void SetPartner(ObjectRef partner) { partner_ = partner; }
    ObjectRef User() const { return user_; }
    void SetUser(ObjectRef user) { user_ = user; }
    std::int32_t ScriptNumber() const { return scriptNumber_; }
    std::int32_t ResultCode() const { return resultCode_; }
    bool Finished() const { return finished_ != 0; }
    std::int32_t CurrentNode() const { return current_; }
    bool HoldsFile() const { return held_; }
    const ConversationScript& Script() const { return script_; }
    ScriptPrompt& Prompt() { return prompt_; }
    const ScriptPrompt& Prompt() const { return prompt_; }

    // The form a deferred action's Begin left for the front end: a plain
    // little-endian record (script_forms.h); empty when there is none, and
    // then no Finish runs.
    std::span<const std::uint8_t> Buffer() const { return buffer_; }
    std::vector<std::uint8_t>& MutableBuffer() { return buffer_; }
    bool HasForm() const { return !buffer_.empty(); }
    void SetBuffer(std::vector<std::uint8_t> form) { buffer_ = std::move(form); }
    void ClearBuffer() { buffer_.clear(); }

    // The timers the nodes test and change: the current world's, or the one
    // given (tests); null when there is neither.
    void UseTimers(TimerTable* timers) { timers_ = timers; }

    // The script file's name for a language code and script number (n + 1
    // in the name); empty for a language without a script folder.
    static std::string ScriptPath(std::int32_t language, std::int32_t n);
    // Language 1's second place.
    static std::string FallbackPath(std::int32_t n);

private:
    const ScriptNode& Node(std::int32_t i) const;
    TimerTable* Timers() const;
    std::int32_t FirstChild(std::int32_t i) const { return Node(i).children[0]; }
    bool IsActionNode(std::int32_t i) const { return i != 0 && Node(i).type == ScriptNode::kAction; }
    void CopyText(char* field, std::uint16_t text) const;
    void CopyVariantText(char* field, const ScriptNode& node) const;
    void ApplyEffects(const ScriptNode& node, std::int32_t sign);
    std::int32_t HeldValue(const TimerEntry& record) const;
    void MarkDealInConversation() const;

    bool AllUnconditional() const;
    bool IsScoredNode() const;
    bool HasConditionalChildren() const;
    bool IsAtEnd() const;
    void ChooseRandomChild(ScriptPrompt& prompt);
    void ChooseByRequirements(ScriptPrompt& prompt);
    void ChooseByScore(ScriptPrompt& prompt);
    std::int32_t RunAction(ScriptPrompt& prompt);
    std::int32_t FindChildByKey(std::int32_t node, std::int32_t key) const;
    std::int32_t FindEntryNode(std::int32_t n) const;
    void End();
    void SetFinished(const ScriptPrompt& prompt) {
        finished_ = prompt.pendingAction == 0 && prompt.answerCount == 0 ? 1 : 0;
    }

    std::vector<std::uint8_t> buffer_;
    ConversationScript script_;
    bool held_ = false;
    std::int32_t current_ = 0;
    ObjectRef partner_;
    std::int32_t scriptNumber_ = 0;
    std::int32_t resultCode_ = 0;
    std::uint8_t finished_ = 0;
    ObjectRef user_;
    ScriptPrompt prompt_;
    TimerTable* timers_ = nullptr;
};

}  // namespace varnok
