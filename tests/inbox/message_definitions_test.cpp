/*
 * Checks how a message manager turns a binary record file and its string table into definitions,
 * both from memory and from a language folder. The tests write records by hand, load them, and
 * read back the definitions, the return codes and the log. One bad record costs only itself, while
 * a malformed record file or a missing file leaves the manager with no definitions at all. The
 * last test turns to what happens after loading: handlers are attached to definitions, called, and
 * emptied by a reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base_system.h"
#include "inbox/message_files.h"
#include "platform/path.h"
#include "tests/inbox/inbox_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/string_table_text.h"

namespace varnok::test {
namespace {

// Message files built field by field: records over a text table.
struct MessageFiles {
    // A position in this list is the text number used by the last two arguments of a record, body
    // first and subject second. Numbers 0 to 3 exist, so 4 is the first one that names no text.
    std::vector<std::string> texts{"Body %c", "Subject", "Other body", "Other subject"};
    std::vector<MessageFileRecord> records;

    std::vector<std::uint8_t> Bin() const { return BuildMessageFile(records); }
    StringTableImage Strings() const { return BuildStringTableImage(texts); }
    void LoadInto(MessageManager& manager) const {
        // The images built here are gone once the function returns, yet tests read templates
        // afterwards, so the manager must not keep pointers into them.
        const StringTableImage strings = Strings();
        manager.InitFromMemory(Bin(), strings.sof, strings.sin);
    }
};

using MessageDefinitionsTest = InboxTest;

// The record's trailing 0 and 1 select "Body %c" and "Subject". The second record uses texts 2 and
// 3, so a mix-up between records or between body and subject would show.
TEST_F(MessageDefinitionsTest, RecordsBecomeDefinitionsWithTheirFieldsAndTemplates) {
    MessageFiles files;
    // Flags 0, 2 and 9 (the meeting kind); bits 27-31 set to show they carry nothing.
    MessageFileRecord record = MessageFileRecord::Make(42, 5, 3, 0x205, 0, 1);
    record.packed |= 0xF8000000u;
    files.records = {record, MessageFileRecord::Make(7, 0, 1, 0, 2, 3)};
    MessageManager manager;
    files.LoadInto(manager);

    ASSERT_EQ(manager.DefinitionCount(), 2);
    const MessageDefinition* definition = manager.GetDefinition(42);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->Id(), 42);
    EXPECT_EQ(definition->Delay(), 5);
    EXPECT_EQ(definition->Class(), 3);
    EXPECT_EQ(definition->Flags(), 0x205u);
    EXPECT_TRUE(definition->HasFlag(MessageDefinition::kMeetingFlag));
    EXPECT_STREQ(definition->BodyTemplate(), "Body %c");
    EXPECT_STREQ(definition->SubjectTemplate(), "Subject");
    EXPECT_EQ(definition->Owner(), &manager);
    EXPECT_STREQ(manager.GetDefinition(7)->BodyTemplate(), "Other body");
    // Set high bits in the packed word are not worth a log line either.
    EXPECT_TRUE(log().empty());
}

TEST_F(MessageDefinitionsTest, FirstRecordOfAnIdWinsAndIdsOutsideTheTableMakeNothing) {
    MessageFiles files;
    // Id 9 comes twice with delays 1 and 2, and the delay read back tells which record won. Ids 0
    // and 2500 make nothing, so the count of 2 stands for ids 9 and 2383.
    files.records = {MessageFileRecord::Make(9, 1, 1, 0, 0, 1), MessageFileRecord::Make(9, 2, 2, 0, 2, 3),
                     MessageFileRecord::Make(0, 0, 1, 0, 0, 1), MessageFileRecord::Make(2500, 0, 1, 0, 0, 1),
                     MessageFileRecord::Make(2383, 0, 1, 0, 0, 1)};
    MessageManager manager;
    files.LoadInto(manager);
    EXPECT_EQ(manager.DefinitionCount(), 2);
    EXPECT_EQ(manager.GetDefinition(9)->Delay(), 1);
    EXPECT_NE(manager.GetDefinition(2383), nullptr);
    EXPECT_EQ(manager.GetDefinition(2500), nullptr);
}

// Texts that lie outside the text files: the record alone is skipped (and a
// later good record of the same id still counts).
TEST_F(MessageDefinitionsTest, ARecordNamingAMissingTextIsSkippedAndLogged) {
    MessageFiles files;
    // Record 1 asks for body text 4 and record 2 for subject text 60000, neither of which exists.
    // Record 3 repeats id 6 with valid texts, so a skipped record must not reserve its id.
    files.records = {MessageFileRecord::Make(5, 0, 1, 0, 0, 1), MessageFileRecord::Make(6, 0, 1, 0, 4, 1),
                     MessageFileRecord::Make(7, 0, 1, 0, 0, 60000),
                     MessageFileRecord::Make(6, 0, 1, 0, 2, 1)};
    StringTableImage strings = files.Strings();
    // Text 3's offset points past the end of MESSAGES.SIN.
    strings.sof[12] = 0xFF;
    // Offsets are four bytes each, so text 3 starts at byte 3 * 4 = 12. Setting the two low bytes
    // makes its offset at least 65535, far beyond these short texts.
    strings.sof[13] = 0xFF;
    files.records.push_back(MessageFileRecord::Make(8, 0, 1, 0, 3, 1));
    MessageManager manager;
    manager.InitFromMemory(files.Bin(), strings.sof, strings.sin);

    EXPECT_NE(manager.GetDefinition(5), nullptr);
    ASSERT_NE(manager.GetDefinition(6), nullptr);
    EXPECT_STREQ(manager.GetDefinition(6)->BodyTemplate(), "Other body");
    EXPECT_EQ(manager.GetDefinition(7), nullptr);
    EXPECT_EQ(manager.GetDefinition(8), nullptr);
    // Record numbers in the log count from zero, so record 1 is the second in the list.
    EXPECT_TRUE(Logged("record 1 (id 6) skipped: its body text"));
    EXPECT_TRUE(Logged("record 2 (id 7) skipped: its subject text"));
    EXPECT_TRUE(Logged("record 4 (id 8) skipped"));
}

// Subject text 1 is intact, so body text 3 alone gets the record refused. Templates are read as C
// strings, and one without its NUL would be read past the end of the table.
TEST_F(MessageDefinitionsTest, AnUnterminatedLastTextIsRefused) {
    MessageFiles files;
    files.records = {MessageFileRecord::Make(5, 0, 1, 0, 3, 1)};
    StringTableImage strings = files.Strings();
    strings.sin.pop_back();  // the last text loses its NUL
    MessageManager manager;
    manager.InitFromMemory(files.Bin(), strings.sof, strings.sin);
    EXPECT_EQ(manager.GetDefinition(5), nullptr);
}

TEST_F(MessageDefinitionsTest, AMalformedBinLoadsNothing) {
    MessageFiles files;
    files.records = {MessageFileRecord::Make(5, 0, 1, 0, 0, 1), MessageFileRecord::Make(6, 0, 1, 0, 0, 1)};
    const StringTableImage strings = files.Strings();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bin;
        const char* logged;
    };
    std::vector<std::uint8_t> overCount = files.Bin();
    // The count occupies bytes 8 to 11, low byte first.
    overCount[8] = 3;  // three records claimed, two present
    std::vector<std::uint8_t> negative = files.Bin();
    // The top byte carries the sign, so the count of 2 becomes 0x80000002, a negative number. A
    // check against an upper limit alone would let it through.
    negative[11] = 0x80;
    std::vector<std::uint8_t> cut = files.Bin();
    cut.resize(20);
    const Case cases[] = {
        {"count_past_the_end", overCount, "record count 3 does not fit"},
        {"negative_count", negative, "does not fit"},
        {"cut_record", cut, "record count 2 does not fit a file of 20 bytes"},
        {"short_header", std::vector<std::uint8_t>(10, 0), "shorter than its header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, "does not fit" from the first case would still be in the log and satisfy
        // the second one.
        log().clear();
        MessageManager manager;
        EXPECT_EQ(manager.LoadDefinitionsFromMemory(c.bin, strings.sof, strings.sin),
                  MessageManager::kLoadFailed);
        EXPECT_EQ(manager.DefinitionCount(), 0);
        // The string table passed in is valid, yet it must not stay loaded when the records are
        // rejected.
        EXPECT_FALSE(manager.Texts().IsLoaded());
        EXPECT_TRUE(Logged(c.logged)) << (log().empty() ? "" : log().back());
    }
}

TEST_F(MessageDefinitionsTest, LoadingFromTheLanguageFolderNeedsAllThreeFiles) {
    Base().Start();
    TempDir dir;
    const std::string saved = platform::BaseFolder();
    platform::SetBaseFolder(dir.path().string());
    MessageFiles files;
    files.records = {MessageFileRecord::Make(5, 0, 1, 0, 0, 1)};
    const StringTableImage strings = files.Strings();
    const std::vector<std::uint8_t> bin = files.Bin();
    // The three names differ in letter case and the folder is later given with a backslash, so the
    // lookup has to cope with both.
    dir.write("english/MESSAGES.BIN", std::string(bin.begin(), bin.end()));
    dir.write("english/messages.sof", std::string(strings.sof.begin(), strings.sof.end()));
    platform::InvalidatePathCache();

    MessageManager manager;
    // Init returns 0 even though a file is missing, so the failure has to be read from the
    // definition count and the log. LoadDefinitions does report it.
    EXPECT_EQ(manager.Init(".\\english", nullptr), 0);
    EXPECT_EQ(manager.DefinitionCount(), 0);
    EXPECT_TRUE(Logged("MESSAGES.SIN is missing"));
    manager.Clear();
    EXPECT_EQ(manager.LoadDefinitions("", nullptr), MessageManager::kLoadFailed);
    EXPECT_TRUE(Logged("no language folder"));

    dir.write("english/Messages.sin", std::string(strings.sin.begin(), strings.sin.end()));
    // The earlier attempt looked for this file and did not find it, so the path cache is dropped
    // before trying again.
    platform::InvalidatePathCache();
    EXPECT_EQ(manager.Init(".\\english", nullptr), 0);
    ASSERT_NE(manager.GetDefinition(5), nullptr);
    EXPECT_STREQ(manager.GetDefinition(5)->SubjectTemplate(), "Subject");
    // A loaded set is never replaced under the messages that point into it.
    EXPECT_EQ(manager.LoadDefinitions(".\\english", nullptr), MessageManager::kLoadFailed);

    // Released texts leave no template pointing into freed memory.
    manager.ReleaseTexts();
    // The definition itself survives the release, so callers must expect a null template on a
    // definition that exists.
    EXPECT_EQ(manager.GetDefinition(5)->BodyTemplate(), nullptr);
    platform::SetBaseFolder(saved);
    platform::InvalidatePathCache();
}

// Returns 7 so that its result differs from the 1 given when no handler runs.
std::int32_t CountingHandler(InboxMessage*) {
    return 7;
}

TEST_F(MessageDefinitionsTest, HandlerPairsGoOnDefinitionsAndMissingOnesAreLogged) {
    MessageManager manager;
    Load(manager, "5 | 0 | 1 | 0 | s | b\n");
    const MessageHandlerPair pairs[] = {{5, &CountingHandler, nullptr},
                                        {6, &CountingHandler, &CountingHandler}};
    // The result counts the pairs that found a definition: id 5 does, id 6 does not.
    EXPECT_EQ(manager.InstallHandlerPairs(pairs), 1);
    EXPECT_TRUE(Logged("message 6 has answers but no definition"));

    const MessageDefinition* definition = manager.GetDefinition(5);
    auto message = InboxMessage::Create(1);
    // Raised first so that the first answer can be seen to lower it.
    manager.SetSecondAnswerFlag(true);
    EXPECT_EQ(definition->CallFirstHandler(message.get()), 7);
    EXPECT_FALSE(manager.SecondAnswerFlag());
    // No second handler, or no message: 1 and nothing changes.
    EXPECT_EQ(definition->CallSecondHandler(message.get()), 1);
    EXPECT_FALSE(manager.SecondAnswerFlag());
    EXPECT_EQ(definition->CallFirstHandler(nullptr), 1);

    // Reset empties the handlers and templates but keeps the kind and flags.
    manager.GetDefinition(5)->Reset();
    EXPECT_EQ(definition->FirstHandler(), nullptr);
    // The id is cleared as well, although the definition is still the one reached under 5 in the
    // manager.
    EXPECT_EQ(definition->Id(), 0);
    EXPECT_EQ(definition->Class(), 1);
}

}  // namespace
}  // namespace varnok::test
