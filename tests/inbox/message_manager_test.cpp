/*
 * Exercises the inbox of a message manager: placing messages in numbered slots, finding, listing
 * and deleting them, declining approaches, and the daily update. Each test starts from a small set
 * of loaded definitions and puts messages straight into slots, so the expected results are plain
 * slot numbers. A message with a delay above zero is pending, and several lookups, lists and
 * deletions pass over it. Slot 100 is the match slot, which the daily countdown leaves alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "inbox/message_post_recorder.h"
#include "tests/inbox/inbox_fixture.h"
#include "world/game_clock.h"

namespace varnok::test {
namespace {

// Id 10 is the one definition of class 2; the other loaded ids are class 1. Tests of class filters
// depend on that difference.
class MessageManagerTest : public InboxTest {
protected:
    void SetUp() override {
        InboxTest::SetUp();
        Load(manager_,
             "1-9 | 0 | 1 | 0 | s | b\n"
             "10 | 0 | 2 | 0 | s | b\n"
             "42 | 0 | 1 | 0 | s | b\n"
             "280-282 | 0 | 1 | 0 | s | b\n"
             "431 | 0 | 1 | 0 | s | b\n");
    }

    // A message of definition `definitionId` placed in `slot` (the first
    // free slot when 0).
    InboxMessage* Place(std::int32_t definitionId, std::int32_t slot = 0, std::uint8_t delay = 0,
                        ObjectRef subject = ObjectRef(), ObjectRef second = ObjectRef()) {
        // An id without a definition still gives a message, of class 1 and with a null definition.
        const MessageDefinition* definition = manager_.GetDefinition(definitionId);
        auto message = InboxMessage::Create(definition ? definition->Class() : 1);
        InboxMessage* raw = message.get();
        raw->definition = definition;
        raw->id = definitionId;
        raw->delay = delay;
        raw->subject = subject;
        raw->secondRef = second;
        const std::int32_t at = slot != 0 ? slot : manager_.FindFreeSlot();
        // Ownership passes to the manager here, so the returned raw pointer is good only while the
        // message still exists there.
        EXPECT_EQ(manager_.PutAt(at, std::move(message)), at);
        return raw;
    }

    // Lists the occupied slots in ascending order, so a test can compare what is left after a
    // deletion with a plain list.
    std::vector<std::int32_t> Slots() const {
        std::vector<std::int32_t> slots;
        for (std::int32_t s = 1; s <= MessageManager::kInboxSlots; ++s) {
            if (manager_.GetMessage(s)) slots.push_back(s);
        }
        return slots;
    }

    MessageManager manager_;
};

TEST_F(MessageManagerTest, SlotsFillFromOneAndTheMatchSlotIsLast) {
    EXPECT_EQ(manager_.Inbox().Name(), "MessageCOL");
    // Slots 1 to 99 fill up first, so the next free one is 100, the match slot. An ordinary
    // message can therefore land there once the others are taken.
    for (std::int32_t i = 1; i <= 99; ++i) Place(1);
    EXPECT_EQ(manager_.FindFreeSlot(), 100);
    InboxMessage* last = Place(2);
    EXPECT_EQ(manager_.FindFreeSlot(), MessageManager::kNoSlot);
    EXPECT_EQ(manager_.MessageCount(), 100);

    // Taken slot or null message: -999 and the message stays with the caller.
    auto spare = InboxMessage::Create(1);
    EXPECT_EQ(manager_.PutAt(5, std::move(spare)), MessageManager::kNoSlot);
    // A refused PutAt must not move from its argument. The caller still owns the message and uses
    // it again below.
    EXPECT_NE(spare, nullptr);
    // Numbering starts at 1, so slot 0 is refused even for a good message.
    EXPECT_EQ(manager_.PutAt(0, std::move(spare)), MessageManager::kNoSlot);

    EXPECT_EQ(manager_.Remove(last), 0);
    // The spare was never accepted into a slot, so it is reported as not in the inbox, just like a
    // null pointer.
    EXPECT_EQ(manager_.Remove(spare.get()), MessageManager::kNotInInbox);
    EXPECT_EQ(manager_.Remove(nullptr), MessageManager::kNotInInbox);
    EXPECT_EQ(manager_.MessageCount(), 99);
}

TEST_F(MessageManagerTest, MoveToMatchSlotOnlyIntoAnEmptyMatchSlot) {
    InboxMessage* first = Place(1, 3);
    InboxMessage* second = Place(2, 4);
    manager_.MoveToMatchSlot(first);
    EXPECT_EQ(manager_.GetMessage(100), first);
    EXPECT_EQ(manager_.GetMessage(3), nullptr);
    // The match slot already holds the first message, so this call leaves the second in slot 4 and
    // neither is lost.
    manager_.MoveToMatchSlot(second);
    EXPECT_EQ(manager_.GetMessage(4), second);
    EXPECT_EQ(manager_.MessageCount(), 2);
    // Both messages have an empty subject, which type 0 matches. The lower slot wins, so the
    // answer is 4 and not 100.
    EXPECT_EQ(manager_.FindBySubjectType(0), 4);

    std::unique_ptr<InboxMessage> detached = manager_.Detach(second);
    EXPECT_EQ(detached.get(), second);
    // The first Detach handed ownership to the caller, so the pointer is still valid but no longer
    // found in the inbox, and the result is null.
    EXPECT_EQ(manager_.Detach(second), nullptr);
    EXPECT_EQ(manager_.MessageCount(), 1);
}

TEST_F(MessageManagerTest, LookupsAnswerTheFirstMatchingSlot) {
    // The first number of a reference is its index and the second its type, so the club is index 7
    // of type 15.
    const ObjectRef club(7, 15), record(3, 37);
    Place(1, 2, 0, club);
    Place(280, 5, 0, ObjectRef(4, 13), record);
    InboxMessage* variant = Place(282, 9, 2, club);
    variant->id = 280;  // posted as 280, chosen variant 282
    Place(10, 11, 0, ObjectRef(1, 14));

    // Slots 5 and 9 both carry id 280, and the lower one is returned.
    EXPECT_EQ(manager_.FindById(280), 5);
    EXPECT_EQ(manager_.FindById(3), -1);
    // Compares the definition's id instead of the message's own id, so it finds the variant in
    // slot 9 that was posted as 280.
    EXPECT_EQ(manager_.FindByTextId(282), 9);
    // Slot 2 has the right subject but id 1, and slot 5 has id 280 but another subject. Slot 9
    // matches on both, and its delay of 2 does not hide it from this lookup.
    EXPECT_EQ(manager_.FindByIdAndSubject(280, club), 9);
    EXPECT_EQ(manager_.FindByIdAndSecondRef(280, record), 5);
    EXPECT_EQ(manager_.FindBySubjectType(14), 11);
    // Class lookups see delivered messages only; a type excludes subjects of that type.
    EXPECT_EQ(manager_.FindByClass(2, 0), 11);
    EXPECT_EQ(manager_.FindByClass(2, 14), -1);
    // Slot 2 is class 1, but its subject has the excluded type 15, so the search goes on to slot
    // 5.
    EXPECT_EQ(manager_.FindByClass(1, 15), 5);
}

TEST_F(MessageManagerTest, ListsAndCountsSeeDeliveredMessagesOnly) {
    for (std::int32_t i = 0; i < 5; ++i) Place(1);
    Place(10);
    Place(2, 0, 3);  // pending
    // Five messages of id 1 and one of id 10 are delivered; the one with delay 3 is left out.
    EXPECT_EQ(manager_.CountEmails(), 6);

    IndexList three;
    three.ResizeInts(3);
    // The list has room for three slot numbers and is filled with 1, 2 and 3, but the return value
    // is the full total of 6. Callers must not use it as the number of entries written.
    EXPECT_EQ(manager_.ListDelivered(three), 6);
    ASSERT_EQ(three.Count(), 3);
    EXPECT_EQ(*three.At(2), 3);

    IndexList all;
    all.ResizeInts(10);
    EXPECT_EQ(manager_.ListDeliveredClass1(all), 5);

    RefList empty;
    // A list without capacity is left as it is: nothing is allocated and the result is 0.
    EXPECT_EQ(manager_.ListDeliveredRefs(empty), 0);
    EXPECT_EQ(empty.Capacity(), 0);
    RefList refs;
    refs.Allocate(4);
    refs.Add(ObjectRef(99, 99));
    // The old entry is dropped and filling starts at the front. Unlike ListDelivered, the result
    // here stops at the capacity, 4 of the 6 delivered. Each reference holds a slot number as its
    // index, with type 59.
    EXPECT_EQ(manager_.ListDeliveredRefs(refs), 4);
    EXPECT_EQ(*refs.At(0), ObjectRef(1, 59));
    EXPECT_EQ(*refs.At(3), ObjectRef(4, 59));
}

TEST_F(MessageManagerTest, DeletionsRemoveEveryMatch) {
    const ObjectRef player(12, 3), club(7, 15), loan(2, 54), record(5, 37);
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing and receive
        // the manager as an argument.
        void (*run)(MessageManager&);
        std::vector<std::int32_t> left;
    };
    // Slots: 1 player (second ref loan), 2 player, 3 club (second ref record),
    // 4 coach (index 0), 5 chairman, 6 press, 7 message 431, 8 pending, 9 fixture.
    auto fill = [&] {
        // Empties the slots left over from the previous case; otherwise placing into fixed slots
        // would fail on those still taken.
        manager_.Inbox().DeleteAll();
        Place(1, 1, 0, player, loan);
        Place(2, 2, 0, player);
        Place(3, 3, 0, club, record);
        Place(4, 4, 0, ObjectRef(0, 7));
        Place(5, 5, 0, ObjectRef(9, 13));
        Place(6, 6, 0, ObjectRef(0, 34));
        Place(431, 7, 0, ObjectRef(1, 61));
        Place(8, 8, 2, ObjectRef(3, 18));
        Place(9, 9, 0, ObjectRef(4, 14));
    };
    // Slots 1 and 2 share the player as subject, but only slot 1 has a loan as second reference,
    // so the deals case removes 1 and keeps 2. An empty second reference deletes nothing, although
    // several messages have none. Otherwise that call would wipe most of the inbox.
    const Case cases[] = {
        {"id", [](MessageManager& m) { m.DeleteAllWithId(2); }, {1, 3, 4, 5, 6, 7, 8, 9}},
        {"subject",
         [](MessageManager& m) { m.DeleteAllWithSubject(ObjectRef(12, 3)); },
         {3, 4, 5, 6, 7, 8, 9}},
        {"deals",
         [](MessageManager& m) { m.DeleteDealsWithSubject(ObjectRef(12, 3)); },
         {2, 3, 4, 5, 6, 7, 8, 9}},
        {"second_ref",
         [](MessageManager& m) { m.DeleteAllWithSecondRef(ObjectRef(5, 37)); },
         {1, 2, 4, 5, 6, 7, 8, 9}},
        {"empty_second_ref",
         [](MessageManager& m) { m.DeleteAllWithSecondRef(ObjectRef()); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"id_and_subject",
         [](MessageManager& m) { m.DeleteAllWithIdAndSubject(1, ObjectRef(12, 3)); },
         {2, 3, 4, 5, 6, 7, 8, 9}},
        {"id_and_second",
         [](MessageManager& m) { m.DeleteAllWithIdAndSecondRef(3, ObjectRef(5, 37)); },
         {1, 2, 4, 5, 6, 7, 8, 9}},
        {"delivered", [](MessageManager& m) { m.DeleteAllDelivered(); }, {8}},
        // Club-bound: people with an index, chairman, press, deals, fixtures,
        // the club itself and message 431; the coach without index and the
        // pending country message stay.
        {"club_bound", [](MessageManager& m) { m.DeleteClubBound(ObjectRef(7, 15)); }, {4, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        c.run(manager_);
        EXPECT_EQ(Slots(), c.left);
    }
}

// Handlers are plain functions and cannot reach the fixture, so the ids they see are kept in this
// shared list. It outlives each call, and a test has to clear it before a run it wants to check.
std::vector<std::int32_t>& Answered() {
    static std::vector<std::int32_t> ids;
    return ids;
}

std::int32_t RecordSecondAnswer(InboxMessage* message) {
    Answered().push_back(message->id);
    return 0;
}

TEST_F(MessageManagerTest, ApproachesAreDeclinedThroughTheirSecondAnswer) {
    // The first handler is left null, so whatever gets recorded came through the second answer.
    const MessageHandlerPair pairs[] = {{42, nullptr, &RecordSecondAnswer},
                                        {280, nullptr, &RecordSecondAnswer},
                                        {281, nullptr, &RecordSecondAnswer},
                                        {282, nullptr, &RecordSecondAnswer}};
    manager_.InstallHandlerPairs(pairs);
    Place(42);
    Place(280);
    Place(281);
    Place(1);

    Answered().clear();
    manager_.DeclineOpenApproaches();
    // Id 281 is not answered by this call, and the answered messages stay in their slots.
    EXPECT_EQ(Answered(), (std::vector<std::int32_t>{42, 280}));
    EXPECT_EQ(manager_.MessageCount(), 4);
    EXPECT_TRUE(manager_.SecondAnswerFlag());

    Answered().clear();
    manager_.DeclineAndRemoveApproaches();
    // Ids 42 and 280 are answered a second time because the first call left them in place. This
    // call includes 281 and removes all three, leaving the message of id 1 in slot 4.
    EXPECT_EQ(Answered(), (std::vector<std::int32_t>{42, 280, 281}));
    EXPECT_EQ(Slots(), (std::vector<std::int32_t>{4}));

    Place(42);
    manager_.DeclineApproachesAndClear();
    // The message of id 1 goes too, although it is not an approach.
    EXPECT_EQ(manager_.MessageCount(), 0);
}

GameClock ClockOn(std::int32_t day, std::int32_t month, bool newDay) {
    GameClock clock;
    // The parameters run day then month, while PackedDate::Make takes year, month, day. The
    // new-day flag is set after the game is started, so starting cannot overwrite it.
    clock.StartNewGame(PackedDate::Make(2006, month, day));
    if (newDay) clock.SetFlags(GameClock::kNewDay);
    return clock;
}

TEST_F(MessageManagerTest, DailyUpdateCountsDownOnANewDayButNeverTheMatchSlot) {
    InboxMessage* soon = Place(1, 1, 2);
    InboxMessage* match = Place(2, 100, 2);
    // Same date but no new-day flag, so the delay stays at 2. The two flagged updates that follow
    // bring it to 0.
    manager_.DailyUpdate(ClockOn(3, 3, false));
    EXPECT_EQ(soon->delay, 2);
    manager_.DailyUpdate(ClockOn(3, 3, true));
    manager_.DailyUpdate(ClockOn(4, 3, true));
    EXPECT_EQ(soon->delay, 0);
    EXPECT_EQ(match->delay, 2);
    manager_.DailyUpdate(ClockOn(5, 3, true));
    // A third new day must stop at 0, or a delivered message would become pending again.
    EXPECT_EQ(soon->delay, 0);
}

TEST_F(MessageManagerTest, DailyUpdatePurgesALoadedPurgeFlagAndPostsOnTwentySecondDecember) {
    // Created before the updates because the posts they make are read back through it.
    MessagePostRecorder recorder;
    Place(1);
    manager_.SetPurgeFlag(true);
    manager_.DailyUpdate(ClockOn(21, 12, true));
    EXPECT_EQ(manager_.MessageCount(), 0);
    // The update lowers the flag after purging, so messages that arrive later are not deleted on
    // the next day.
    EXPECT_FALSE(manager_.PurgeFlag());
    EXPECT_EQ(recorder.Count(MessageManager::kChristmasMessageId), 0);

    manager_.DailyUpdate(ClockOn(22, 12, false));
    EXPECT_EQ(recorder.Count(MessageManager::kChristmasMessageId), 0);
    // Needs both the date and the new-day flag; the call above had the date alone and posted
    // nothing.
    manager_.DailyUpdate(ClockOn(22, 12, true));
    ASSERT_EQ(recorder.Count(MessageManager::kChristmasMessageId), 1);
    EXPECT_EQ(recorder.Last(2202)->subject, ObjectRef(0, 61));
    EXPECT_TRUE(recorder.Last(2202)->args.empty());
}

TEST_F(MessageManagerTest, ClearEmptiesEverythingAndTheCarriedNumberKeepsTenBits) {
    Place(1);
    manager_.SetCurrentMessage(1);
    // The sum is 2047, which needs eleven bits. Only the low ten are kept, giving 1023.
    manager_.SetCarriedNumber(1023 + 1024);
    EXPECT_EQ(manager_.CarriedNumber(), 1023);
    manager_.SetSecondAnswerFlag(true);
    manager_.Clear();
    // No current message is -1 and not 0.
    EXPECT_EQ(manager_.CurrentMessage(), -1);
    EXPECT_EQ(manager_.StateWord(), 0u);
    EXPECT_EQ(manager_.MessageCount(), 0);
    // Definitions and texts go along with the messages, so they must be loaded again before the
    // manager can serve new messages with templates.
    EXPECT_EQ(manager_.DefinitionCount(), 0);
    EXPECT_FALSE(manager_.Texts().IsLoaded());
}

}  // namespace
}  // namespace varnok::test
