/*
 * Checks how the inbox is written to a save chunk and read back. The tests fill a manager by slot
 * or by posting, save it to bytes, compare or alter those bytes, then load them into a manager
 * that has already parsed message source, because records find their definitions there by id. A
 * load returns 0 on success and a nonzero code when it refuses the data. The last test sends the
 * same chunk through a save file on disk.
 */
#include "inbox/inbox_chunk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/random.h"
#include "inbox/message_manager.h"
#include "tests/inbox/inbox_fixture.h"
#include "tests/support/temp_dir.h"
#include "world/save_image.h"

namespace varnok::test {
namespace {

// Two blocks of definitions, ids 1 to 3 and 280 to 282. Tests that drop or miss a definition rely
// on 281 and 282 being here.
constexpr const char* kSource =
    "1-3 | 0 | 1 | 0 | Subject %c | Body about %c\n"
    "280-282 | 2 | 3 | 0 | Job at %c | %c want you\n";

class InboxChunkTest : public InboxTest {
protected:
    // The base set-up installs world_ as the message world. Club 7 then gets the name that %c
    // prints for posts about it, and the user is given club 1.
    void SetUp() override {
        InboxTest::SetUp();
        MessageClubFacts club;
        club.name = "Weller";
        world_.clubs[7] = club;
        world_.GiveUserClub(1, MessageClubFacts());
        Load(manager_, kSource);
    }

    // A message of definition `definitionId` posted as `postedId` in `slot`.
    InboxMessage* Place(std::int32_t slot, std::int32_t postedId, std::int32_t definitionId,
                        const std::string& body, const std::string& subject) {
        // The definition must exist in the loaded source, since the result is used without a null
        // check. Texts are set directly, so no %c is expanded here.
        auto message = InboxMessage::Create(manager_.GetDefinition(definitionId)->Class());
        InboxMessage* raw = message.get();
        raw->id = postedId;
        raw->definition = manager_.GetDefinition(definitionId);
        raw->delay = 4;
        raw->subject = ObjectRef(7, 13);
        raw->secondRef = ObjectRef(300, 37);
        raw->body.SetText(body.c_str());
        raw->subjectText.SetText(subject.c_str());
        // The manager takes ownership; raw was taken before the move and stays usable while the
        // message remains in the inbox.
        EXPECT_EQ(manager_.PutAt(slot, std::move(message)), slot);
        return raw;
    }

    std::vector<std::uint8_t> Save(const MessageManager& manager) {
        ByteWriter out;
        WriteInboxChunkData(manager, out);
        return out.take();
    }

    MessageManager manager_;
};

TEST_F(InboxChunkTest, RecordsHoldTheirFieldsAndLoadIntoTheLowestSlots) {
    Place(3, 280, 282, "Weller want you", "Job at Weller");
    Place(50, 1, 2, "Second", "Two");
    Place(100, 2, 3, "Match", "Three");
    manager_.SetCurrentMessage(50);
    manager_.SetCarriedNumber(777);
    const std::vector<std::uint8_t> data = Save(manager_);
    // Three words of 12 bytes and three records of 496 bytes give 1500; empty slots take no space.
    ASSERT_EQ(data.size(), kInboxChunkWordsSize + 3 * kInboxChunkRecordSize);
    EXPECT_EQ(InboxChunkRecordCount(manager_), 3u);

    ByteReader words(data.data(), data.size());
    EXPECT_EQ(words.i32(), 50);
    EXPECT_EQ(words.u32(), 0u);
    EXPECT_EQ(words.u32(), 777u);
    ByteReader first(data.data() + 12, kInboxChunkRecordSize);
    // A reference is packed with its index in the low bits and its type in the top byte.
    EXPECT_EQ(first.u32(), 7u | 13u << 24);
    EXPECT_EQ(first.fixedString(350), "Weller want you");
    EXPECT_EQ(first.fixedString(130), "Job at Weller");
    EXPECT_EQ(first.u32(), 300u | 37u << 24);
    // The delay fills the low byte and the posted id starts at bit 8: 4 + 280 x 256 = 71684.
    EXPECT_EQ(first.u32(), 4u | 280u << 8);
    EXPECT_EQ(first.u32(), 282u);

    MessageManager loaded;
    Load(loaded, kSource);
    // The chunk has no word for this flag, so a load must leave the value set beforehand.
    loaded.SetSecondAnswerFlag(true);
    ByteReader in(data.data(), data.size());
    ASSERT_EQ(ReadInboxChunkData(loaded, in, 3), 0);
    EXPECT_EQ(loaded.MessageCount(), 3);
    // The current message comes back as the saved number; it is not renumbered with the slots.
    EXPECT_EQ(loaded.CurrentMessage(), 50);
    EXPECT_EQ(loaded.CarriedNumber(), 777);
    EXPECT_TRUE(loaded.SecondAnswerFlag());
    const InboxMessage* job = loaded.GetMessage(1);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->MessageClass(), 3);
    EXPECT_EQ(job->id, 280);
    EXPECT_EQ(job->definition->Id(), 282);
    // The lookup goes by the posted id 280, while the definition field keeps the chosen variant
    // 282.
    EXPECT_EQ(job->GetDefinition(), loaded.GetDefinition(280));
    EXPECT_EQ(job->delay, 4);
    EXPECT_EQ(job->secondRef, ObjectRef(300, 37));
    EXPECT_STREQ(job->body.GetText(), "Weller want you");
    EXPECT_STREQ(loaded.GetMessage(2)->subjectText.GetText(), "Two");
    EXPECT_STREQ(loaded.GetMessage(3)->body.GetText(), "Match");
    EXPECT_EQ(loaded.GetMessage(100), nullptr);
    // Saving the loaded inbox gives the same bytes (slots are not saved).
    EXPECT_EQ(Save(loaded), data);
}

TEST_F(InboxChunkTest, LongTextsAreCutToTheirFieldsWithATerminator) {
    Place(1, 1, 1, std::string(400, 'b'), std::string(200, 's'));
    const std::vector<std::uint8_t> data = Save(manager_);
    ASSERT_EQ(data.size(), kInboxChunkWordsSize + kInboxChunkRecordSize);
    // The body starts 4 bytes into the record and has 350 bytes: 349 characters and a zero. The
    // subject text follows at 354 with 130 bytes, so its zero is at 129.
    EXPECT_EQ(data[12 + 4 + 348], 'b');
    EXPECT_EQ(data[12 + 4 + 349], 0);
    EXPECT_EQ(data[12 + 354 + 129], 0);

    MessageManager loaded;
    Load(loaded, kSource);
    ByteReader in(data.data(), data.size());
    ASSERT_EQ(ReadInboxChunkData(loaded, in, 1), 0);
    EXPECT_EQ(loaded.GetMessage(1)->body.GetLength(), 349);
    EXPECT_EQ(loaded.GetMessage(1)->subjectText.GetLength(), 129);
}

TEST_F(InboxChunkTest, ARecordWithoutItsDefinitionIsSkippedAndLogged) {
    Place(1, 1, 1, "one", "1");
    Place(2, 280, 281, "two", "2");
    Place(3, 2, 2, "three", "3");
    std::vector<std::uint8_t> data = Save(manager_);

    MessageManager loaded;
    Load(loaded, "1-3 | 0 | 1 | 0 | s | b\n");
    ByteReader in(data.data(), data.size());
    // Skipping a record is not a failure: the load still returns 0 and the next record takes the
    // free slot, so "three" lands in slot 2.
    ASSERT_EQ(ReadInboxChunkData(loaded, in, 3), 0);
    EXPECT_EQ(loaded.MessageCount(), 2);
    EXPECT_STREQ(loaded.GetMessage(2)->body.GetText(), "three");
    EXPECT_TRUE(Logged("saved message 280 skipped: no definition 281"));

    // A negative 13-bit definition id names nothing either.
    data[12 + 496 + 492] = 0xFF;
    // Offset 492 of the second record is its definition word. Bytes FF 1F make 0x1FFF, all 13 bits
    // set, which is -1 when signed.
    data[12 + 496 + 493] = 0x1F;
    ByteReader again(data.data(), data.size());
    ASSERT_EQ(ReadInboxChunkData(loaded, again, 3), 0);
    // The count is still 2 after a second load into the same manager, so a load replaces the
    // messages instead of adding to them.
    EXPECT_EQ(loaded.MessageCount(), 2);
    EXPECT_TRUE(Logged("no definition -1"));
}

TEST_F(InboxChunkTest, ThePurgeWordOnlySetsTheFlagAndBadDataChangesNothing) {
    Place(1, 1, 1, "one", "1");
    std::vector<std::uint8_t> data = Save(manager_);

    MessageManager loaded;
    Load(loaded, kSource);
    loaded.SetPurgeFlag(true);
    ByteReader in(data.data(), data.size());
    ASSERT_EQ(ReadInboxChunkData(loaded, in, 1), 0);
    // The saved purge word is 0 here, and a zero word does not clear a flag that is already set.
    EXPECT_TRUE(loaded.PurgeFlag());
    // Byte 4 is the low byte of the second word, the purge word.
    data[4] = 1;
    MessageManager purged;
    Load(purged, kSource);
    ByteReader withPurge(data.data(), data.size());
    ASSERT_EQ(ReadInboxChunkData(purged, withPurge, 1), 0);
    EXPECT_TRUE(purged.PurgeFlag());

    // Too short for its count, or more messages than the inbox holds.
    Place(2, 1, 1, "kept", "k");
    manager_.SetCurrentMessage(2);
    const std::vector<std::uint8_t> cut(data.begin(), data.end() - 1);
    ByteReader shortIn(cut.data(), cut.size());
    EXPECT_EQ(ReadInboxChunkData(manager_, shortIn, 1), 4);
    // Eight bytes cannot hold the three leading words, so even a count of 0 is refused.
    ByteReader words(data.data(), 8);
    EXPECT_EQ(ReadInboxChunkData(manager_, words, 0), 4);
    // The buffer is long enough for 101 records, so the refusal comes from the count and gives 1,
    // not the 4 of short data.
    std::vector<std::uint8_t> many(kInboxChunkWordsSize + 101 * kInboxChunkRecordSize, 0);
    ByteReader tooMany(many.data(), many.size());
    EXPECT_EQ(ReadInboxChunkData(manager_, tooMany, 101), 1);
    EXPECT_EQ(manager_.MessageCount(), 2);
    EXPECT_EQ(manager_.CurrentMessage(), 2);

    // A saved current message outside the inbox reads as none.
    data[0] = 0x70;
    // This load is accepted, so the current message 2 that survived the refusals is replaced.
    ByteReader badCurrent(data.data(), data.size());
    ASSERT_EQ(ReadInboxChunkData(manager_, badCurrent, 1), 0);
    EXPECT_EQ(manager_.CurrentMessage(), -1);
}

// The chunk pair the save registry runs, through a real save file.
TEST_F(InboxChunkTest, TheChunkPairSavesAndLoadsTheWorldsInbox) {
    GameWorld world;
    MessageManager& informer = world.Informer();
    Load(informer, kSource);
    // A fixed state makes any random draw during posting repeat from run to run.
    SetGlobalRandomState(1);
    ASSERT_NE(informer.PostMessage(ObjectRef(7, 13), 1), nullptr);
    ASSERT_NE(informer.PostMessage(ObjectRef(7, 13), 280, {ObjectRef(7, 15)}), nullptr);
    // Moving the first message to slot 100 puts it behind 280 in slot order, so after the load 280
    // is in slot 1 and this one in slot 2.
    informer.MoveToMatchSlot(informer.GetMessage(1));
    // Copied into a string because DeleteAll below removes the message that holds the text.
    const std::string firstBody = informer.GetMessage(100)->body.GetText();

    TempDir dir;
    const std::string path = (dir.path() / "inbox.sav").string();
    SaveImage image;
    ASSERT_EQ(image.Register(&LoadInbox, &SaveInbox), 1);
    std::vector<std::uint8_t> buffer(SaveImage::kDefaultBufferSize);
    ASSERT_EQ(image.Save(path.c_str(), buffer.data(), nullptr, static_cast<std::int32_t>(buffer.size())), 0);
    ASSERT_EQ(image.Chunks().size(), 1u);
    EXPECT_EQ(image.Chunks()[0].name, kInboxChunkName);

    // Emptied first, so that whatever is found afterwards came from the file.
    informer.Inbox().DeleteAll();
    ASSERT_EQ(image.Load(path.c_str(), buffer.data(), nullptr, static_cast<std::int32_t>(buffer.size())), 0);
    EXPECT_EQ(informer.MessageCount(), 2);
    EXPECT_EQ(informer.GetMessage(1)->id, 280);
    EXPECT_STREQ(informer.GetMessage(2)->body.GetText(), firstBody.c_str());
    // Message 1 stores no parameters, so its %c reads an empty slot.
    EXPECT_EQ(firstBody, "Body about ");
    EXPECT_STREQ(informer.GetMessage(1)->body.GetText(), "Weller want you");
}

}  // namespace
}  // namespace varnok::test
