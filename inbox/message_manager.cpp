/*
 * Keeps posted messages in a slot table and finds, lists and deletes them by walking slots 1..100
 * with a test for each message. PutAt stamps a message with a rising serial when it places it.
 * Code that runs answer handlers relies on that number, because a handler may empty a slot or
 * refill it during the walk. Definitions point into texts the manager holds, so templates must be
 * gone before the texts are freed. DailyUpdate drives time: it purges if asked, counts delays
 * down, then posts the dated message.
 */
#include "inbox/message_manager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/news_feed.h"
#include "inbox/message_ids.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "world/game_clock.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// A message deleted with the club whatever it is about.
constexpr std::int32_t kClubBoundMessageId = msgid::kBigClub;

bool IsDeal(const ObjectRef& ref) {
    return ref.type == ObjectType::kTransferRecord || ref.type == ObjectType::kLoan;
}

bool IsOneOf(std::int32_t id, std::initializer_list<std::int32_t> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The club an offer came from still waits on a human manager's answer (an
// offer already answered has let it go).
bool ClubWaitsOnOffer(ObjectRef ref) {
    // A reference to something other than a club gives null here, so the answer is false and the
    // caller leaves that offer unanswered.
    const Club* club = ref.IsClub() ? refs::ToClub(ref) : nullptr;
    return club && club->m_pending_manager.type == ObjectType::kUserManager;
}

}  // namespace

MessageManager::MessageManager() {
    Clear();
}

MessageManager::~MessageManager() {
    // Runs while the definitions still exist, so that their templates are dropped before the texts
    // they point into.
    ReleaseTexts();
    definitions_.Clear();
    inbox_.Clear();
}

void MessageManager::Clear() {
    inbox_.Clear();
    definitions_.Clear();
    ReleaseTexts();
    // The serial counter is deliberately left running: a serial noted before a Clear cannot match
    // a message placed after it. The mask 0xFFF covers both flags (0x3) and the ten carried bits
    // (0x3FF shifted by 2, 0xFFC); higher bits of the word survive.
    currentMessage_ = -1;
    state_ &= ~kStateBits;
}

MessageDefinition* MessageManager::AddDefinition(std::int32_t id, std::int32_t messageClass,
                                                 std::int32_t delay, std::uint16_t bodyText,
                                                 std::uint16_t subjectText) {
    // Both texts are looked up before the slot is claimed, so a bad text number leaves the
    // definition table as it was.
    const char* body = texts_.GetString(bodyText);
    const char* subject = texts_.GetString(subjectText);
    if (!body || !subject) return nullptr;
    if (definitions_.AddAt(id) == kNoIndex) return nullptr;
    MessageDefinition* definition = definitions_.GetItem(id);
    definition->Refresh();
    definition->SetOwner(this);
    definition->Fill(id, delay, messageClass, bodyText, subjectText, body, subject);
    return definition;
}

MessageDefinition* MessageManager::GetDefinition(std::int32_t id) const {
    return definitions_.GetItem(id);
}

void MessageManager::ReleaseTexts() {
    // Templates go first: freeing the texts while definitions still held them would leave dangling
    // pointers.
    definitions_.ForEach([](MessageDefinition& definition) {
        definition.ClearTemplates();
        return 0;
    });
    texts_.Release();
}

// Takes the lowest empty slot, so slot 100, the match slot, is handed out only when 1..99 are
// taken. The slot count also bounds the walk: a table of 50 slots is searched up to 49, and the
// answer is then kNoSlot.
std::int32_t MessageManager::FindFreeSlot() const {
    for (std::int32_t slot = 1; slot <= kInboxSlots && slot < inbox_.SlotCount(); ++slot) {
        if (!inbox_.GetItem(slot)) return slot;
    }
    return kNoSlot;
}

std::int32_t MessageManager::PutAt(std::int32_t slot, std::unique_ptr<InboxMessage>&& message) {
    // The raw pointer is taken before the move, since a successful Put leaves the caller's pointer
    // empty. A refused message gets no serial. A message moved through here gets a new one, so a
    // serial noted before the move no longer finds it.
    InboxMessage* placed = message.get();
    if (inbox_.Put(slot, std::move(message)) == InboxTable::kNoSlot) return kNoSlot;
    placed->SetPlacement(this, ++nextSerial_);
    return slot;
}

std::unique_ptr<InboxMessage> MessageManager::Detach(const InboxMessage* message) {
    const std::int32_t slot = inbox_.SlotOf(message);
    return slot > 0 ? inbox_.Take(slot) : nullptr;
}

void MessageManager::MoveToMatchSlot(InboxMessage* message) {
    // Both tests must come before Detach. Once detached, the message is owned by a temporary, and
    // a refused PutAt would destroy it. A message already in the match slot stops at the first
    // test.
    if (inbox_.GetItem(kMatchSlot) || inbox_.SlotOf(message) < 0) return;
    PutAt(kMatchSlot, Detach(message));
}

std::int32_t MessageManager::Remove(InboxMessage* message) {
    const std::int32_t slot = inbox_.SlotOf(message);
    if (slot < 0) return kNotInInbox;
    // The message leaves the table before it is destroyed, so its slot is already empty while its
    // destructor runs.
    inbox_.Take(slot).reset();
    return 0;
}

// Answers the lowest matching slot, which need not hold the oldest message, because freed slots
// are reused. Pending messages match too unless the test itself asks for delivery.
template <typename Match>
std::int32_t MessageManager::FindFirst(Match&& match) const {
    for (std::int32_t slot = 1; slot <= kInboxSlots; ++slot) {
        const InboxMessage* message = inbox_.GetItem(slot);
        if (message && match(*message)) return slot;
    }
    return kNotFound;
}

// Removing a message empties its slot without shifting the others, so the walk can go on forward.
// Pending messages are tested as well as delivered ones.
template <typename Match>
void MessageManager::RemoveAll(Match&& match) {
    for (std::int32_t slot = 1; slot <= kInboxSlots; ++slot) {
        InboxMessage* message = inbox_.GetItem(slot);
        if (message && match(*message)) Remove(message);
    }
}

std::int32_t MessageManager::FindById(std::int32_t id) const {
    return FindFirst([&](const InboxMessage& m) { return m.id == id; });
}

std::int32_t MessageManager::FindByTextId(std::int32_t definitionId) const {
    // Compares the definition the selector chose, where FindById compares the id the message was
    // posted with. A message without a definition cannot match.
    return FindFirst(
        [&](const InboxMessage& m) { return m.definition && m.definition->Id() == definitionId; });
}

std::int32_t MessageManager::FindByIdAndSubject(std::int32_t id, const ObjectRef& subject) const {
    return FindFirst([&](const InboxMessage& m) { return m.id == id && m.subject.Equals(subject); });
}

std::int32_t MessageManager::FindByIdAndSecondRef(std::int32_t id, const ObjectRef& ref) const {
    return FindFirst([&](const InboxMessage& m) { return m.id == id && m.secondRef.Equals(ref); });
}

std::int32_t MessageManager::FindBySubjectType(std::uint8_t type) const {
    return FindFirst([&](const InboxMessage& m) { return m.subject.type == type; });
}

std::int32_t MessageManager::FindByClass(std::int32_t messageClass, std::uint8_t type) const {
    return FindFirst([&](const InboxMessage& m) {
        // Pending messages are passed over here, unlike in the other lookups. A nonzero type
        // excludes: with type 5, a message about type 5 is skipped and the search goes on.
        return m.IsDelivered() && m.definition && m.definition->Class() == messageClass &&
               (type == 0 || m.subject.type != type);
    });
}

std::int32_t MessageManager::CountEmails() const {
    std::int32_t count = 0;
    for (std::int32_t slot = 1; slot <= kInboxSlots; ++slot) {
        const InboxMessage* message = inbox_.GetItem(slot);
        if (message && message->IsDelivered()) ++count;
    }
    return count;
}

// The answer counts matches, not entries added, and entries already in the list stay. With
// capacity 20, 15 entries present and 8 matches, 5 slots are appended and the answer is 8. A
// caller must bound its reading by the list's own count.
template <typename Match>
std::int32_t MessageManager::ListMatching(IndexList& list, Match&& match) const {
    std::int32_t count = 0;
    for (std::int32_t slot = 1; slot <= kInboxSlots; ++slot) {
        const InboxMessage* message = inbox_.GetItem(slot);
        if (!message || !message->IsDelivered() || !match(*message)) continue;
        if (list.Count() < list.Capacity()) list.Add(slot);
        ++count;
    }
    return count;
}

std::int32_t MessageManager::ListDelivered(IndexList& list) const {
    return ListMatching(list, [](const InboxMessage&) { return true; });
}

std::int32_t MessageManager::ListDeliveredClass1(IndexList& list) const {
    return ListMatching(list,
                        [](const InboxMessage& m) { return m.definition && m.definition->Class() == 1; });
}

std::int32_t MessageManager::ListDeliveredRefs(RefList& list) const {
    if (list.Capacity() == 0) return 0;
    // The whole capacity is blanked, not just the used part, so entries beyond the final count
    // read as empty references. Unlike ListMatching, the walk below stops once the list is full.
    std::fill_n(list.Data(), list.Capacity(), ObjectRef());
    list.SetCount(0);
    for (std::int32_t slot = 1; slot <= kInboxSlots && list.Count() < list.Capacity(); ++slot) {
        const InboxMessage* message = inbox_.GetItem(slot);
        if (message && message->IsDelivered()) {
            list.Add(ObjectRef(static_cast<std::uint16_t>(slot), ObjectType::kInboxMessage));
        }
    }
    return list.Count();
}

void MessageManager::DeleteAllWithId(std::int32_t id) {
    RemoveAll([&](const InboxMessage& m) { return m.id == id; });
}

void MessageManager::DeleteAllWithIdAndSecondRef(std::int32_t id, const ObjectRef& ref) {
    RemoveAll([&](const InboxMessage& m) { return m.id == id && m.secondRef.Equals(ref); });
}

void MessageManager::DeleteAllWithIdAndSubject(std::int32_t id, const ObjectRef& subject) {
    RemoveAll([&](const InboxMessage& m) { return m.id == id && m.subject.Equals(subject); });
}

// The subject is compared again at each slot, so it must not refer to a field of a message in this
// inbox, which the walk may delete.
void MessageManager::DeleteAllWithSubject(const ObjectRef& subject) {
    RemoveAll([&](const InboxMessage& m) { return m.subject.Equals(subject); });
}

void MessageManager::DeleteDealsWithSubject(const ObjectRef& subject) {
    RemoveAll([&](const InboxMessage& m) { return m.subject.Equals(subject) && IsDeal(m.secondRef); });
}

void MessageManager::DeleteAllWithSecondRef(const ObjectRef& ref) {
    // PostMessage leaves the second reference empty, so without this test an empty argument would
    // match ordinary messages and delete them.
    if (ref.index == 0 && ref.type == 0) return;
    RemoveAll([&](const InboxMessage& m) { return m.secondRef.Equals(ref); });
}

void MessageManager::DeleteAllDelivered() {
    // A job offer left unanswered is turned down before it goes, so that the
    // club it came from stops waiting and looks for another manager. The
    // messages to delete are those delivered before any answer runs.
    std::vector<std::uint32_t> delivered;
    // Serials are noted instead of slots or pointers, because the answers below may delete
    // messages and reuse their slots.
    for (std::int32_t slot = 1; slot <= kInboxSlots; ++slot) {
        const InboxMessage* message = inbox_.GetItem(slot);
        if (message && message->IsDelivered()) delivered.push_back(message->Serial());
    }
    for (std::int32_t slot = 1; slot <= kInboxSlots; ++slot) {
        InboxMessage* message = inbox_.GetItem(slot);
        if (!message || !message->IsDelivered() || !IsOneOf(message->id, {42, 48, 51, 280})) continue;
        // Message 48 carries the offering club in its second reference, the other three in their
        // subject. An offer whose club no longer waits is deleted below without running its
        // answer.
        if (!ClubWaitsOnOffer(message->id == 48 ? message->secondRef : message->subject)) continue;
        if (const MessageDefinition* definition = message->GetDefinition())
            definition->CallSecondHandler(message);
    }
    // If answering serial 12 in slot 5 deletes it and posts serial 31 there, 31 is not in the
    // noted list and stays.
    RemoveAll([&](const InboxMessage& m) {
        return std::find(delivered.begin(), delivered.end(), m.Serial()) != delivered.end();
    });
}

void MessageManager::DeleteClubBound(const ObjectRef& club) {
    RemoveAll([&](const InboxMessage& m) {
        const std::uint8_t type = m.subject.type;
        // Index 0 names no particular person, so a message about player {0} stays unless another
        // condition catches it, while one about player {7} goes. The chairman, public and fixture
        // types below match whatever their index. No answer handler runs for what is deleted here.
        const bool clubPerson =
            m.subject.index != 0 &&
            (type == ObjectType::kCoach || type == ObjectType::kScout || type == ObjectType::kPhysio ||
             type == ObjectType::kCommercialManager || type == ObjectType::kPlayer);
        return clubPerson || type == ObjectType::kChairman || type == ObjectType::kPublic ||
               IsDeal(m.secondRef) || type == ObjectType::kClubBoundSubject || type == ObjectType::kFixture ||
               m.subject.Equals(club) || m.id == kClubBoundMessageId;
    });
}

// Pending messages are answered too, and nothing is deleted here. The handler may delete the
// message, so the pointer must not be used after the call.
void MessageManager::DeclineOpenApproaches() {
    for (std::int32_t slot = 1; slot <= kInboxSlots; ++slot) {
        InboxMessage* message = inbox_.GetItem(slot);
        if (!message || !IsOneOf(message->id, {42, 48, 51, 280})) continue;
        if (const MessageDefinition* definition = message->GetDefinition())
            definition->CallSecondHandler(message);
    }
}

void MessageManager::DeclineAndRemoveApproaches() {
    for (std::int32_t slot = 1; slot <= kInboxSlots; ++slot) {
        InboxMessage* message = inbox_.GetItem(slot);
        if (!message || !IsOneOf(message->id, {42, 280, 281, 282})) continue;
        // Read before the call, since the message may no longer exist afterwards.
        const std::uint32_t serial = message->Serial();
        if (const MessageDefinition* definition = message->GetDefinition())
            definition->CallSecondHandler(message);
        // The answer may already have deleted the message (and a new one may
        // have taken its slot).
        InboxMessage* still = inbox_.GetItem(slot);
        if (still && still->Serial() == serial) Remove(still);
    }
}

void MessageManager::DeclineApproachesAndClear() {
    // The answers need their messages, so they run before the table is emptied. Messages those
    // answers post are deleted as well, unlike in DeleteAllDelivered.
    DeclineOpenApproaches();
    inbox_.DeleteAll();
}

std::int32_t MessageManager::DailyUpdate(const GameClock& clock) {
    if (!clock.IsNewDay()) return 0;
    // A purge waits for the next new day, because the test above returns first. It comes before
    // the countdown so that no delay is counted on messages about to go.
    if (PurgeFlag()) {
        DeclineOpenApproaches();
        inbox_.DeleteAll();
        SetPurgeFlag(false);
    }
    // The match slot is not counted down.
    for (std::int32_t slot = 1; slot < kMatchSlot; ++slot) {
        InboxMessage* message = inbox_.GetItem(slot);
        // Stops at 0, which means delivered: a delay of 3 becomes 2, 1, then 0 on the third new
        // day.
        if (message && message->delay > 0) --message->delay;
    }
    const PackedDate date = clock.Date();
    // Posted after the countdown, so the new message keeps its full delay today.
    if (date.Day() == 22 && date.Month() == 12) {
        PostMessage(GeneralNews(), kChristmasMessageId);
    }
    return 0;
}

void MessageManager::SetCarriedNumber(std::int32_t value) {
    // The old ten bits are cleared before the new ones are merged, leaving both flags alone. With
    // state 0x3, the value 5 gives 0x17. Values outside 0..1023 wrap: 1024 reads back as 0 and -1
    // as 1023.
    state_ = (state_ & ~(kCarriedMask << kCarriedShift)) |
             ((static_cast<std::uint32_t>(value) & kCarriedMask) << kCarriedShift);
}

}  // namespace varnok
