/*
 * Walks a conversation through the nodes of a loaded script, filling a prompt with a statement and
 * answers as it goes. Open reads and decodes a script and offers the opening lines; Advance takes
 * the chosen answer, picks a branch by chance, score or requirements and has Present show the node
 * it lands on. A deferred action stops the walk with its number in the prompt until Resume reads
 * the form back. current_ is the shared position: 0 means no node is current, and Open and Advance
 * check it. Effects change timer values held for the partner, and later branch tests read those
 * values.
 */
#include "inbox/scripts/script_player.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/random.h"
#include "economy/loan.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "economy/transfer_world.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/scripts/script_actions.h"
#include "inbox/scripts/timer_table.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/world_data_file.h"

namespace varnok {

namespace {

constexpr std::int32_t kMaxCandidates = 20;
constexpr std::int32_t kTopScore = 100;

// Copies at most 255 bytes and the terminator: a longer script text is cut.
void CopyCut(char* field, std::string_view text) {
    const std::size_t n = std::min(text.size(), ScriptPrompt::kTextSize - 1);
    // An empty view may hold no pointer at all.
    if (n != 0) std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

const ScriptNode& EmptyNode() {
    static const ScriptNode node;
    return node;
}

struct Candidate {
    std::int32_t node = 0;
    std::int32_t requiredAverage = 0;
    std::int32_t heldAverage = 0;
};

}  // namespace

void ScriptPrompt::Clear() {
    statement[0] = '\0';
    for (auto& answer : answers) answer[0] = '\0';
    chosenAnswer = -1;
    actionResult = 0;
    for (auto& pair : attachments) pair[0] = pair[1] = 0;
    answerCount = 0;
    pendingAction = 0;
}

ScriptPlayer::ScriptPlayer() {
    prompt_.Clear();
    Reset();
}

ScriptPlayer::~ScriptPlayer() {
    Reset();
}

void ScriptPlayer::Reset() {
    script_ = ConversationScript{};
    held_ = false;
    current_ = 0;
    resultCode_ = 0;
    scriptNumber_ = 0;
    finished_ = 0;
    buffer_.clear();
    prompt_.Clear();
}

// Drops the script but leaves resultCode_, scriptNumber_ and the prompt, so the outcome can still
// be read after the talk. Replacing script_ frees the nodes, so a ScriptNode reference taken
// before this call must not be used after it. 0 when no script was held.
std::int32_t ScriptPlayer::Close() {
    if (!held_) return 0;
    script_ = ConversationScript{};
    held_ = false;
    buffer_.clear();
    current_ = 0;
    return 1;
}

bool ScriptPlayer::IsIdle() const {
    return current_ == 0 && prompt_.statement[0] == '\0';
}

UserManager* ScriptPlayer::GetUserManager() const {
    return user_.IsUser() ? refs::ToUser(user_) : nullptr;
}

std::string ScriptPlayer::ScriptPath(std::int32_t language, std::int32_t n) {
    const char* format = nullptr;
    switch (language) {
        case 1:
            format = "EngScr\\%08d.esc";
            break;
        case 2:
            format = "FreScr\\%08d.fsc";
            break;
        case 3:
            format = "GerScr\\%08d.gsc";
            break;
        case 4:
            format = "ItaScr\\%08d.isc";
            break;
        case 6:
            format = "RusScr\\%08d.isc";
            break;
        case 7:
            format = "DutScr\\%08d.isc";
            break;
        default:
            return {};
    }
    char path[64];
    // File names count from 1: script 41 in language 1 is EngScr\00000042.esc.
    std::snprintf(path, sizeof(path), format, n + 1);
    return path;
}

std::string ScriptPlayer::FallbackPath(std::int32_t n) {
    char path[64];
    std::snprintf(path, sizeof(path), "Scripts\\%08d.esc", n + 1);
    return path;
}

// An index outside the script, or a player without a script, gets the shared empty node, so
// callers can follow a child or parent index without testing it first.
const ScriptNode& ScriptPlayer::Node(std::int32_t i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= script_.nodes.size()) return EmptyNode();
    return script_.nodes[static_cast<std::size_t>(i)];
}

TimerTable* ScriptPlayer::Timers() const {
    if (timers_) return timers_;
    GameWorld* world = CurrentWorld();
    return world ? &world->Timers() : nullptr;
}

std::int32_t ScriptPlayer::Open(std::int32_t n, ScriptPrompt& prompt, ObjectRef partner) {
    if (current_ != 0) return 0;
    GameWorld* world = CurrentWorld();
    const std::int32_t language = world ? world->Language() : kEnglish;
    const std::string path = ScriptPath(language, n);
    if (path.empty()) return 0;
    WadArchive* archive = world ? world->Archive() : nullptr;
    std::vector<std::uint8_t> file;
    if (!ReadWorldFile(path.c_str(), archive, kMaxConversationScriptBytes, file)) {
        if (language != kEnglish ||
            !ReadWorldFile(FallbackPath(n).c_str(), archive, kMaxConversationScriptBytes, file))
            return 0;
    }
    return OpenFromBytes(n, std::move(file), prompt, partner);
}

std::int32_t ScriptPlayer::OpenFromBytes(std::int32_t n, std::vector<std::uint8_t> file, ScriptPrompt& prompt,
                                         ObjectRef partner) {
    if (current_ != 0) return 0;
    ConversationScript script;
    if (DecodeConversationScript(std::move(file), script) != ScriptLoad::kOk) return 0;
    script_ = std::move(script);
    held_ = true;
    buffer_.clear();
    partner_ = partner;
    scriptNumber_ = n;
    resultCode_ = 0;
    current_ = FindEntryNode(n);
    prompt.Clear();
    const ScriptNode& start = Node(current_);
    std::int32_t count = 0;
    // The start node's own text comes first and its alternatives follow without gaps: with slots 0
    // and 2 filled, the prompt gets answers 0, 1 and 2 and answerCount 3.
    CopyText(prompt.answers[count++], start.text);
    for (std::int32_t slot = 0; slot < 3; ++slot) {
        if (start.alternatives[static_cast<std::size_t>(slot)] == 0) continue;
        CopyText(prompt.answers[count++], Node(start.alternatives[static_cast<std::size_t>(slot)]).text);
    }
    prompt.answerCount = count;
    SetFinished(prompt);
    MarkDealInConversation();
    return 1;
}

// The deal the opening message is about learns that a conversation runs.
void ScriptPlayer::MarkDealInConversation() const {
    GameWorld* world = CurrentWorld();
    if (!world) return;
    const InboxMessage* message = world->Informer().GetMessage(world->Informer().CurrentMessage());
    if (!message) return;
    const ObjectRef deal = message->secondRef;
    if (deal.type == ObjectType::kTransferRecord) {
        if (TransferRecord* record = world->Transfers().FindById(deal)) {
            record->SetRecordFlags(record->GetRecordFlags() | TransferRecord::kFlagConversation);
        }
    } else if (deal.type == ObjectType::kLoan) {
        if (Loan* loan = world->Loans().FindById(deal)) loan->SetFlags(loan->GetFlags() | Loan::kFlagUser);
    }
}

std::int32_t ScriptPlayer::FindEntryNode(std::int32_t n) const {
    for (const ScriptNode& node : script_.nodes) {
        if (node.entryId == n) return node.index;
    }
    return 0;
}

void ScriptPlayer::CopyText(char* field, std::uint16_t text) const {
    CopyCut(field, script_.Text(text));
}

// The node's own text or, with v alternatives, one drawn among v + 1.
void ScriptPlayer::CopyVariantText(char* field, const ScriptNode& node) const {
    const std::int32_t v = node.VariantCount();
    if (v > 0) {
        // With v = 2 the draw is 0, 1 or 2: 0 and 1 take that alternative, 2 falls through to the
        // node's own text, so each has about one chance in three.
        const std::uint32_t r = NextGlobalRandom() % static_cast<std::uint32_t>(v + 1);
        if (static_cast<std::int32_t>(r) != v) {
            CopyText(field, Node(node.alternatives[r]).text);
            return;
        }
    }
    CopyText(field, node.text);
}

std::int32_t ScriptPlayer::HeldValue(const TimerEntry& record) const {
    const TimerTable* timers = Timers();
    if (!timers) return 0;
    return timers->ValueOf(record.key, partner_);
}

// sign +1 when a node is presented, -1 when it was chosen as an answer.
void ScriptPlayer::ApplyEffects(const ScriptNode& node, std::int32_t sign) {
    TimerTable* timers = Timers();
    if (!timers) return;
    const std::int32_t n = node.EffectCount();
    for (std::int32_t i = 0; i < n; ++i) {
        const TimerEntry& effect = node.effects[static_cast<std::size_t>(i)];
        if (!effect.IsActive()) continue;
        const std::int32_t delta = sign * effect.value;
        const std::int32_t at = timers->Find(0, effect.key, partner_);
        if (at >= 0) {
            TimerEntry& entry = timers->GetEntryUnchecked(at);
            entry.SetValue(entry.value + delta);
        } else if (delta > 0) {
            // No value is held yet, so a record is made for the partner; a delta of 0 or less has
            // nothing to lower and is dropped. Subject and value are set after CopyFrom so that
            // the copy cannot replace them.
            TimerEntry made;
            made.CopyFrom(effect);
            made.subject = partner_;
            made.SetValue(delta);
            timers->Add(made);
        }
    }
}

std::int32_t ScriptPlayer::Present(ScriptPrompt& prompt) {
    prompt.Clear();
    // Idle: no current node (the statement was just emptied).
    if (current_ == 0) return 1;
    std::int32_t cur = current_;
    if (Node(cur).type == ScriptNode::kEnd) {
        // End reads the result from the first child of current_, so the player steps back to the
        // parent first. ChooseRandomChild can lead here when it draws an end node.
        current_ = Node(cur).parent;
        End();
        return 1;
    }
    const ScriptNode& shown = Node(cur);
    if (shown.type == ScriptNode::kAction || shown.hidden) {
        CopyCut(prompt.statement, " ");
    } else {
        CopyVariantText(prompt.statement, shown);
    }
    ApplyEffects(shown, +1);
    for (std::int32_t i = 0; i < ScriptNode::kAttachments; ++i) {
        prompt.attachments[i][0] = shown.attachments[static_cast<std::size_t>(i)][0];
        prompt.attachments[i][1] = shown.attachments[static_cast<std::size_t>(i)][1];
    }
    if (shown.link != 0) {
        // A link leads to the parent of its target, so the walk goes on with the target and its
        // siblings as the choices. Statement, effects and attachments still come from the node
        // that was shown.
        current_ = Node(shown.link).parent;
        cur = current_;
    }
    const std::int32_t first = FirstChild(cur);
    if (IsActionNode(first)) {
        // A deferred action is not started here: the prompt goes out without answers, and
        // RunAction starts the action on a later Advance. The exception is a hidden node under an
        // action node, where the walk returns to that parent and offers its children.
        if (Node(first).deferred != 0) {
            const std::int32_t parent = Node(cur).parent;
            if (!(IsActionNode(parent) && Node(cur).hidden)) return 1;
            current_ = parent;
            cur = parent;
        } else {
            // The action's answer is not used here; the walk moves onto the action node and goes
            // on with its children. RunAction is where the answer picks a branch.
            ScriptActions().Run(Node(first).action, *this);
            current_ = first;
            cur = first;
        }
    }
    const ScriptNode& node = Node(cur);
    // A statement followed by an end node closes the talk in the same call, so the text goes out
    // with the result code already set. Index 0 is tested because it means no child, whatever type
    // node 0 has.
    if (Node(node.children[0]).type == ScriptNode::kEnd && node.children[0] != 0) {
        End();
        return 1;
    }
    if (node.ChildCount() == 0) {
        Close();
        return 1;
    }
    std::int32_t count = 0;
    for (std::int32_t slot = 0; slot < ScriptPrompt::kAnswers; ++slot) {
        const std::uint16_t child = node.children[static_cast<std::size_t>(slot)];
        if (child == 0) continue;
        // Answers keep their slot, gaps included, because Advance uses chosenAnswer as an index
        // into the same children: with children in slots 0 and 2, choosing the second text means
        // chosenAnswer 2, though answerCount is 2.
        CopyVariantText(prompt.answers[slot], Node(child));
        ++count;
    }
    prompt.answerCount = count;
    return 1;
}

std::int32_t ScriptPlayer::Advance(ScriptPrompt& prompt) {
    std::int32_t i = prompt.chosenAnswer;
    if (i < 0 || i > 3) i = 0;
    if (current_ == 0) return 0;
    const ScriptNode& cur = Node(current_);
    // On a continuation node, or before an action, there is no answer to follow, so the player
    // stays where it is and chosenAnswer is ignored.
    if (cur.type != ScriptNode::kContinuation && !IsActionNode(cur.children[0])) {
        const std::uint16_t child = cur.children[static_cast<std::size_t>(i)];
        // An answer the prompt did not offer.
        if (child == 0) return 0;
        current_ = child;
    }
    ApplyEffects(Node(current_), -1);
    if (Node(current_).link != 0) current_ = Node(Node(current_).link).parent;

    // The order of the tests matters. AllUnconditional also takes a plain end child, which
    // ChooseRandomChild hands to Present; IsAtEnd is left with an end node that has requirements
    // of its own. HasConditionalChildren does not look for a conditional child itself and relies
    // on AllUnconditional having failed. A node without requirements that has one conditional and
    // two free children matches no test and answers 0.
    if (AllUnconditional()) {
        ChooseRandomChild(prompt);
    } else if (IsScoredNode()) {
        ChooseByScore(prompt);
    } else if (HasConditionalChildren()) {
        ChooseByRequirements(prompt);
    } else if (IsAtAction()) {
        RunAction(prompt);
    } else if (IsAtEnd()) {
        End();
    } else {
        return 0;
    }
    SetFinished(prompt);
    return 1;
}

bool ScriptPlayer::IsAtAction() const {
    const ScriptNode& cur = Node(current_);
    return cur.ChildCount() == 1 && IsActionNode(cur.children[0]);
}

bool ScriptPlayer::IsAtEnd() const {
    const ScriptNode& cur = Node(current_);
    return cur.RequirementCount() == 0 && cur.ChildCount() == 1 && cur.children[0] != 0 &&
           Node(cur.children[0]).type == ScriptNode::kEnd;
}

bool ScriptPlayer::AllUnconditional() const {
    const ScriptNode& cur = Node(current_);
    if (cur.RequirementCount() != 0 || IsAtAction()) return false;
    for (std::uint16_t child : cur.children) {
        if (child != 0 && Node(child).RequirementCount() != 0) return false;
    }
    return true;
}

bool ScriptPlayer::IsScoredNode() const {
    const ScriptNode& cur = Node(current_);
    if (cur.RequirementCount() == 0 || IsAtAction() || IsAtEnd()) return false;
    for (std::uint16_t child : cur.children) {
        if (child == 0) continue;
        if (Node(child).RequirementCount() != 0 || IsActionNode(child)) return false;
    }
    return true;
}

bool ScriptPlayer::HasConditionalChildren() const {
    const ScriptNode& cur = Node(current_);
    if (cur.RequirementCount() != 0 || IsAtAction() || IsAtEnd()) return false;
    std::int32_t free = 0;
    for (std::uint16_t child : cur.children) {
        if (child != 0 && Node(child).RequirementCount() == 0) ++free;
    }
    // At most one free child is allowed, which makes it the clear fallback in ChooseByRequirements
    // when no conditional child passes.
    return free <= 1;
}

void ScriptPlayer::ChooseRandomChild(ScriptPrompt& prompt) {
    const ScriptNode& cur = Node(current_);
    const std::int32_t n = cur.ChildCount();
    if (n == 0) {
        Close();
        Present(prompt);
        return;
    }
    // The draw reaches slots 0 to n - 1, so the children must fill them from the front without
    // gaps.
    current_ = cur.children[NextGlobalRandom() % static_cast<std::uint32_t>(n)];
    Present(prompt);
}

void ScriptPlayer::ChooseByRequirements(ScriptPrompt& prompt) {
    const ScriptNode& cur = Node(current_);
    Candidate candidates[kMaxCandidates];
    std::int32_t count = 0;
    for (std::uint16_t child : cur.children) {
        if (child == 0) continue;
        const ScriptNode& node = Node(child);
        const std::int32_t n = node.RequirementCount();
        if (n == 0) continue;
        bool passes = true;
        for (std::int32_t r = 0; r < n && passes; ++r) {
            const TimerEntry& need = node.requirements[static_cast<std::size_t>(r)];
            if (!need.IsActive()) continue;
            const TimerTable* timers = Timers();
            const std::int32_t at = timers ? timers->Find(0, need.key, partner_) : -1;
            passes = at >= 0 && timers->GetEntry(at)->value >= need.value;
        }
        if (!passes || count == kMaxCandidates) continue;
        Candidate& c = candidates[count++];
        c.node = child;
        std::int32_t read = 0;
        std::int32_t required = 0;
        std::int32_t held = 0;
        // Averages use whole division and stop at the first requirement of value 0. Requirements
        // 30 and 50 against held 40 and 61 give a required average of 40 and a held average of 50.
        for (; read < n; ++read) {
            const TimerEntry& need = node.requirements[static_cast<std::size_t>(read)];
            if (need.value == 0) break;
            required += need.value;
            held += HeldValue(need);
        }
        c.requiredAverage = read > 0 ? required / read : 0;
        c.heldAverage = read > 0 ? held / read : 0;
    }
    if (count > 0) {
        // Highest held average, then highest required average, then a draw.
        std::int32_t best = candidates[0].heldAverage;
        for (std::int32_t i = 1; i < count; ++i) best = std::max(best, candidates[i].heldAverage);
        std::int32_t tied = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            // tied never passes i, so the array is packed in place without losing an unread entry.
            // Held averages 50, 50 and 40 leave two; required averages 40 and 30 then leave the
            // first, and no draw is made.
            if (candidates[i].heldAverage == best) candidates[tied++] = candidates[i];
        }
        if (tied > 1) {
            std::int32_t need = candidates[0].requiredAverage;
            for (std::int32_t i = 1; i < tied; ++i) need = std::max(need, candidates[i].requiredAverage);
            std::int32_t still = 0;
            for (std::int32_t i = 0; i < tied; ++i) {
                if (candidates[i].requiredAverage == need) candidates[still++] = candidates[i];
            }
            tied = still;
        }
        const std::int32_t pick =
            tied > 1 ? static_cast<std::int32_t>(NextGlobalRandom() % static_cast<std::uint32_t>(tied)) : 0;
        current_ = candidates[pick].node;
    } else {
        // No conditional child passed, so the free child is taken. Without one, a child is drawn
        // even though its requirements failed, and the talk goes on.
        std::int32_t free = 0;
        for (std::uint16_t child : cur.children) {
            if (child != 0 && Node(child).RequirementCount() == 0) {
                free = child;
                break;
            }
        }
        if (free != 0) {
            current_ = free;
        } else {
            const std::int32_t n = cur.ChildCount();
            if (n == 0) {
                Close();
            } else {
                current_ = cur.children[NextGlobalRandom() % static_cast<std::uint32_t>(n)];
            }
        }
    }
    Present(prompt);
}

void ScriptPlayer::ChooseByScore(ScriptPrompt& prompt) {
    const ScriptNode& cur = Node(current_);
    const std::int32_t records = cur.RequirementCount();
    std::int32_t sum = 0;
    for (std::int32_t r = 0; r < records; ++r) {
        const TimerEntry& need = cur.requirements[static_cast<std::size_t>(r)];
        if (need.IsActive()) sum += HeldValue(need);
    }
    const std::int32_t average = records > 0 ? sum / records : 0;
    const std::int32_t c = cur.ChildCount();
    // A scored node without answers ends the talk instead of dividing by 0.
    if (c == 0) {
        Close();
        Present(prompt);
        return;
    }
    if (average <= kTopScore) {
        // Four children give bands ending at 25, 50, 75 and 100. An average of 60 falls in band 2
        // and picks child 4 - 1 - 2 = 1, so high scores pick early children and a negative one
        // picks the last. The last band ends at exactly 100 so that rounding in step cannot leave
        // 100 outside.
        const float step = static_cast<float>(kTopScore) / static_cast<float>(c);
        std::int32_t band = c - 1;
        for (std::int32_t k = 0; k < c; ++k) {
            const float upper = k == c - 1 ? static_cast<float>(kTopScore) : static_cast<float>(k + 1) * step;
            if (static_cast<float>(average) <= upper) {
                band = k;
                break;
            }
        }
        current_ = cur.children[static_cast<std::size_t>(c - 1 - band)];
    }
    Present(prompt);
}

std::int32_t ScriptPlayer::RunAction(ScriptPrompt& prompt) {
    const std::int32_t actionNode = FirstChild(current_);
    current_ = actionNode;
    const ScriptNode& node = Node(actionNode);
    const std::int32_t a = node.action;
    if (node.deferred != 0) {
        // Begin leaves its form in the buffer, and the method returns without Present, so the
        // statement stays up and current_ rests on the action node until Resume.
        ScriptActions().Begin(a, *this);
        prompt.pendingAction = a;
        return 1;
    }
    // node refers into script_, so a Run function must not close or replace the script.
    const std::int32_t r = ScriptActions().Run(a, *this);
    const std::int32_t first = node.children[0];
    if (first != 0) {
        // The key on the first child decides for the whole set: if it is 0, the action's answer is
        // ignored and the first child taken. An answer that matches no child leaves the player on
        // the action node for Present.
        if (Node(first).answerKey != 0) {
            const std::int32_t found = FindChildByKey(actionNode, r);
            if (found < 0) {
                Close();
            } else if (found > 0) {
                current_ = found;
            }
        } else {
            current_ = first;
        }
    } else if (node.link != 0) {
        if (Node(node.link).answerKey == 0) {
            current_ = node.link;
        } else if (FindChildByKey(actionNode, r) < 0) {
            // With no children, FindChildByKey answers -1 for r = 0 and the talk closes. Another r
            // leaves the player on the action node, whose link Present then follows.
            Close();
        }
    } else {
        Close();
    }
    Present(prompt);
    return 1;
}

// Three kinds of answer: a child's index, 0 for no match, and -1 for a node without children asked
// for key 0, which callers take as the end of the talk.
std::int32_t ScriptPlayer::FindChildByKey(std::int32_t i, std::int32_t key) const {
    const ScriptNode& node = Node(i);
    if (node.ChildCount() == 0) return key == 0 ? -1 : 0;
    for (std::uint16_t child : node.children) {
        if (child != 0 && Node(child).answerKey == key) return child;
    }
    return 0;
}

std::int32_t ScriptPlayer::Resume(ScriptPrompt& prompt) {
    if (IsAtEnd()) {
        End();
        return 1;
    }
    const std::int32_t pending = prompt.pendingAction;
    if (pending != 0) {
        // A Begin that could build no form (no deal, no user) leaves nothing
        // for Finish to read: the action then answers 0.
        prompt.actionResult = HasForm() ? ScriptActions().Finish(pending, *this) : 0;
        // The form is used up; left in place, it could be taken for the next action's form if that
        // Begin built none.
        buffer_.clear();
        if (prompt.actionResult != 0) {
            const std::int32_t found = FindChildByKey(current_, prompt.actionResult);
            if (found < 0) {
                Close();
            } else {
                current_ = found;
            }
        } else {
            const std::int32_t first = FirstChild(current_);
            if (first != 0 && !Node(first).hidden) current_ = first;
        }
    } else {
        const std::int32_t n = Node(current_).ChildCount();
        if (n == 0) {
            Close();
        } else {
            current_ = Node(current_).children[NextGlobalRandom() % static_cast<std::uint32_t>(n)];
        }
    }
    // Present clears the prompt, pendingAction and actionResult included, so the same action is
    // not finished twice.
    Present(prompt);
    SetFinished(prompt);
    return 1;
}

void ScriptPlayer::End() {
    const std::int32_t first = FirstChild(current_);
    current_ = first;
    // The code must be read before Close, which drops the nodes and sets current_ to 0.
    resultCode_ = Node(first).resultCode;
    Close();
}

}  // namespace varnok
