#pragma once
// The message manager: the message definitions of the current language and
// the inbox of posted messages (the world member m_informer).
//
// The definitions load from the language folder's MESSAGES.BIN, .SOF and
// .SIN into a table of 2383 slots indexed by definition id. The inbox holds
// at most 100 messages in slots 1..100; slot 100 is the match slot. A
// message is delivered when its delay is 0: only delivered messages are
// listed, counted and shown; pending ones count down once a day.
//
// Posting (PostMessage) runs the id's variant selector, the relevance filter
// and builds the message's texts. Posting is not re-entrant: the core worker
// posts during the world tick and the UI thread posts from the user's
// answers only while the core is idle.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

#include "base/dyn_array.h"
#include "base/object_ref.h"
#include "base/string_table.h"
#include "base/world_table.h"
#include "inbox/inbox_message.h"
#include "inbox/inbox_table.h"
#include "inbox/message_args.h"
#include "inbox/message_definition.h"
#include "inbox/message_handler_pairs.h"
#include "inbox/message_ids.h"
#include "inbox/message_post_tally.h"
#include "inbox/message_selectors.h"

namespace varnok {

class GameClock;
class WadArchive;

class MessageManager {
public:
    static constexpr std::int32_t kInboxSlots = 100;
    static constexpr std::int32_t kMatchSlot = 100;
    static constexpr std::int32_t kDefinitionSlots = 2383;
    static constexpr const char* kInboxName = "MessageCOL";
    static constexpr const char* kDefinitionsName = "MesTempCOL";

    static constexpr std::int32_t kNoSlot = -999;
    static constexpr std::int32_t kNotFound = -1;
    // Remove's answer for a message that is not in the inbox.
    static constexpr std::int32_t kNotInInbox = 21;
    static constexpr std::int32_t kLoadFailed = 4;

    // The message posted every 22 December, about nobody.
    static constexpr std::int32_t kChristmasMessageId = msgid::kChristmas;

    // State word bits.
    static constexpr std::uint32_t kPurgeBit = 0x1;
    static constexpr std::uint32_t kSecondAnswerBit = 0x2;
    static constexpr std::uint32_t kCarriedShift = 2;
    static constexpr std::uint32_t kCarriedMask = 0x3FF;
    static constexpr std::uint32_t kStateBits = 0xFFF;

    // Empty tables, no texts, no current message.
    MessageManager();
    ~MessageManager();
    MessageManager(const MessageManager&) = delete;
    MessageManager& operator=(const MessageManager&) = delete;

    // Deletes every message and definition, releases the texts, sets the
    // current message to -1 and clears the state bits.
    void Clear();
    // A new game: Clear, both tables created, the definitions of the
    // language folder loaded (through the archive, loose files first; null
    // means loose files only), the selectors and handler pairs installed.
    // Always 0: a failed load leaves the game without messages and is logged.
    std::int32_t Init(std::string_view languageDir, WadArchive* archive);
    // The same with the three files given as bytes (copied).
    std::int32_t InitFromMemory(std::span<const std::uint8_t> bin, std::span<const std::uint8_t> sof,
                                std::span<const std::uint8_t> sin);
    // Loads the three message files of the folder into an emptied manager.
    // 0, or 4 when a file is missing, MESSAGES.BIN is malformed or
    // definitions are already loaded (nothing is then loaded). Records
    // that name a text outside the text files, or an id outside 1..2383 or
    // already defined, are skipped; skipped bad records are logged.
    std::int32_t LoadDefinitions(std::string_view languageDir, WadArchive* archive);
    // The same from the three files' bytes (copied).
    std::int32_t LoadDefinitionsFromMemory(std::span<const std::uint8_t> bin,
                                           std::span<const std::uint8_t> sof,
                                           std::span<const std::uint8_t> sin);
    // Makes the definition of an id in an empty slot, with the templates of
    // the two text numbers; null (nothing changes) for an id outside
    // 1..2383, a taken slot, or a text number without a text.
    MessageDefinition* AddDefinition(std::int32_t id, std::int32_t messageClass, std::int32_t delay,
                                     std::uint16_t bodyText, std::uint16_t subjectText);
    // The definition of an id; null when none.
    MessageDefinition* GetDefinition(std::int32_t id) const;
    std::int32_t DefinitionCount() const { return definitions_.UsedCount(); }
    // Frees the loaded texts; the definitions lose their templates.
    void ReleaseTexts();

    // Selectors and answers.
    // Fills the selector table and sets the handler pairs of MessageHandlerPairs.
    void InstallHandlers();
    // Sets the pairs on the definitions of their ids; an id without a
    // definition is skipped (and logged unless asked not to). Answers the
    // number of pairs set.
    std::int32_t InstallHandlerPairs(std::span<const MessageHandlerPair> pairs, bool logMissing = true);
    const SelectorTable& Selectors() const { return selectors_; }
    SelectorTable& Selectors() { return selectors_; }

    // Posts message `id` about `subject` with the arguments its selector
    // takes: the new message, or null when the id has no selector, the
    // selector refuses or chooses nothing, the filter refuses (while on) or
    // the inbox is full. The second reference stays empty.
    // Opens script n with the partner in the current user's script player
    // (its prompt emptied first) and stores the user as the player's user:
    // the player's answer to Open (0 without a user or a script).
    std::int32_t StartScript(std::int32_t n, const ObjectRef& partner);
    InboxMessage* PostMessage(const ObjectRef& subject, std::int32_t id, std::span<const MessageArg> args);
    InboxMessage* PostMessage(const ObjectRef& subject, std::int32_t id,
                              std::initializer_list<MessageArg> args = {}) {
        return PostMessage(subject, id, std::span<const MessageArg>(args.begin(), args.size()));
    }
    // Runs the id's selector alone on the given parameters (not reset here),
    // as the live match does for its one-off texts: the chosen definition,
    // or null when the id has no selector or it refuses.
    // `answer`, when given, takes the selector's own answer (0 to post, else
    // its refusal code).
    const MessageDefinition* RunSelector(std::int32_t id, std::span<const MessageArg> args,
                                         MessageParameters& params, std::int32_t* answer = nullptr);
    // What became of every post since the manager was made (not saved).
    const MessagePostTally& PostTally() const { return postTally_; }
    MessagePostTally& PostTally() { return postTally_; }
    // True when the definition concerns the user (see the posting flags),
    // judged on the parameters the selector stored.
    bool PassesFilter(const MessageDefinition& definition, const MessageParameters& params) const;

    // Inbox table.
    InboxTable& Inbox() { return inbox_; }
    const InboxTable& Inbox() const { return inbox_; }
    InboxMessage* GetMessage(std::int32_t slot) const { return inbox_.GetItem(slot); }
    std::int32_t MessageCount() const { return inbox_.UsedCount(); }
    // First empty slot 1..100, or -999.
    std::int32_t FindFreeSlot() const;
    // Places the message: the slot, or -999 (the message stays with the
    // caller) for a null message or a taken slot.
    std::int32_t PutAt(std::int32_t slot, std::unique_ptr<InboxMessage>&& message);
    // Takes the message out of its slot without deleting it; null when it
    // is not in the inbox.
    std::unique_ptr<InboxMessage> Detach(const InboxMessage* message);
    // Moves the message into the empty match slot; nothing when that slot is
    // taken or the message is not in the inbox.
    void MoveToMatchSlot(InboxMessage* message);
    // Deletes the message: 0, or 21 when it is null or not in the inbox.
    std::int32_t Remove(InboxMessage* message);
    std::int32_t DeleteMessage(InboxMessage* message) {
        Remove(message);
        return 0;
    }

    // Lookups: the first matching slot 1..100, or -1.
    std::int32_t FindById(std::int32_t id) const;
    // The message whose chosen variant has this definition id.
    std::int32_t FindByTextId(std::int32_t definitionId) const;
    std::int32_t FindByIdAndSubject(std::int32_t id, const ObjectRef& subject) const;
    std::int32_t FindByIdAndSecondRef(std::int32_t id, const ObjectRef& ref) const;
    // The subject's type equals `type` (its index is not looked at).
    std::int32_t FindBySubjectType(std::uint8_t type) const;
    // A delivered message of definition class `messageClass` whose subject
    // type, when `type` is not 0, differs from `type`.
    std::int32_t FindByClass(std::int32_t messageClass, std::uint8_t type) const;

    // Lists and counts of delivered messages.
    std::int32_t CountEmails() const;
    // Appends each delivered message's slot while the list has room; answers
    // the number of delivered messages (counting on past a full list).
    std::int32_t ListDelivered(IndexList& list) const;
    // The same for delivered messages of definition class 1.
    std::int32_t ListDeliveredClass1(IndexList& list) const;
    // 0 at once for a list of no capacity; otherwise empties the list and
    // appends {slot, 59} per delivered message while there is room; answers
    // the entries written.
    std::int32_t ListDeliveredRefs(RefList& list) const;

    // Deletions (each removes every match).
    void DeleteAllWithId(std::int32_t id);
    void DeleteAllWithIdAndSecondRef(std::int32_t id, const ObjectRef& ref);
    void DeleteAllWithIdAndSubject(std::int32_t id, const ObjectRef& subject);
    void DeleteAllWithSubject(const ObjectRef& subject);
    // Subject equal and second reference a transfer record (37) or loan (54).
    void DeleteDealsWithSubject(const ObjectRef& subject);
    // Nothing at all for the reference {0, 0}.
    void DeleteAllWithSecondRef(const ObjectRef& ref);
    void DeleteAllDelivered();
    // Everything bound to the user's club, run when his manager leaves it.
    void DeleteClubBound(const ObjectRef& club);

    // Answers given by the manager itself.
    // Runs the second answer of every message posted with 42, 48, 51 or 280.
    void DeclineOpenApproaches();
    // Runs the second answer of every message posted with 42, 280, 281 or
    // 282, then deletes it.
    void DeclineAndRemoveApproaches();
    // DeclineOpenApproaches, then every message is deleted.
    void DeclineApproachesAndClear();

    // The daily step, on a new day only: the purge left by a loaded game,
    // the delays of slots 1..99 counted down, and on 22 December message
    // 2202. Always 0.
    std::int32_t DailyUpdate(const GameClock& clock);

    // State.
    std::int32_t CurrentMessage() const { return currentMessage_; }
    void SetCurrentMessage(std::int32_t slot) { currentMessage_ = slot; }
    std::uint32_t StateWord() const { return state_; }
    bool PurgeFlag() const { return (state_ & kPurgeBit) != 0; }
    void SetPurgeFlag(bool on) { SetStateBit(kPurgeBit, on); }
    bool SecondAnswerFlag() const { return (state_ & kSecondAnswerBit) != 0; }
    void SetSecondAnswerFlag(bool on) { SetStateBit(kSecondAnswerBit, on); }
    // The 10-bit number two selectors exchange (saved with the inbox).
    std::int32_t CarriedNumber() const {
        return static_cast<std::int32_t>((state_ >> kCarriedShift) & kCarriedMask);
    }
    void SetCarriedNumber(std::int32_t value);

    // The loaded texts (MESSAGES.SOF/.SIN) the templates point into.
    const StringTable& Texts() const { return texts_; }

private:
    void SetStateBit(std::uint32_t bit, bool on) { state_ = on ? (state_ | bit) : (state_ & ~bit); }
    template <typename Match>
    std::int32_t FindFirst(Match&& match) const;
    template <typename Match>
    void RemoveAll(Match&& match);
    template <typename Match>
    std::int32_t ListMatching(IndexList& list, Match&& match) const;

    InboxTable inbox_;
    StringTable texts_;
    std::int32_t currentMessage_ = -1;
    std::uint32_t state_ = 0;
    std::uint32_t nextSerial_ = 0;
    WorldTable<MessageDefinition> definitions_;
    SelectorTable selectors_;
    MessagePostTally postTally_;
};

// The developer "Filters" switch (`CoreFlags::m_filters`): while on (as at
// start), posts pass the relevance filter; while off, every message a selector accepts is posted.
bool MessageFilterEnabled();
void SetMessageFilterEnabled(bool on);

}  // namespace varnok
