/*
 * Checks the text form of the messages and the sample data made with it. The first tests parse
 * source lines, build the game's file images from them and read the records back, or feed in bad
 * lines and look at the error. The others load the sample messages, either by starting a whole
 * sample world or by reading one language's three files into a manager, and confirm that the ids
 * the game uses have a subject and a body. The last group expands templates with chosen numbers to
 * judge the wording. All but the parser tests need the sample data folder.
 */
#include "tools/lib/message_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "inbox/message_files.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/message_parameters.h"
#include "inbox/message_tokens.h"
#include "tests/inbox/inbox_fixture.h"
#include "tests/support/sample_data.h"
#include "world/new_game.h"

namespace varnok::test {
namespace {

// Returns false only when the file cannot be opened; an empty file gives true and an empty buffer.
bool ReadBytes(const std::string& path, std::vector<std::uint8_t>& out) {
    // Binary mode keeps the bytes as they are; text mode could translate line ends on some
    // platforms and shift the contents.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The sample data set's messages of one language, loaded as the game loads
// them.
bool LoadSampleLanguage(const std::string& folder, const char* language, MessageManager& manager) {
    const std::string base = folder + "/" + language + "/";
    std::vector<std::uint8_t> bin, sof, sin;
    // The manager is touched only after all three files were read, so a missing file leaves it as
    // it was.
    if (!ReadBytes(base + kMessagesBinFile, bin) || !ReadBytes(base + kMessagesSofFile, sof) ||
        !ReadBytes(base + kMessagesSinFile, sin))
        return false;
    manager.InitFromMemory(bin, sof, sin);
    return true;
}

TEST(MessageSource, ParsesRunsFlagsEscapesAndBodiesWithBars) {
    // Mixes both line endings, a comment, a blank line and leading blanks, none of which may end
    // up in the parsed fields.
    const char* source =
        "# comment\r\n"
        "\n"
        "  5-7 | 2 | 3 | 0, 9 | Meeting at %c | Come at %t | bring tea\\n\r\n"
        "2383 | 0 | 1 | - | \\x41ll | %pf %ps\n";
    std::vector<MessageSourceEntry> entries;
    std::string error;
    ASSERT_TRUE(ParseMessageSource(source, entries, error)) << error;
    ASSERT_EQ(entries.size(), 2u);
    // Comment and blank lines are counted, so the number matches what an editor shows.
    EXPECT_EQ(entries[0].line, 3);
    EXPECT_EQ(entries[0].firstId, 5);
    EXPECT_EQ(entries[0].lastId, 7);
    EXPECT_EQ(entries[0].delay, 2);
    EXPECT_EQ(entries[0].messageClass, 3);
    // Flags are bit numbers: 0 and 9 give 0x1 + 0x200 = 0x201.
    EXPECT_EQ(entries[0].flags, 0x201u);
    EXPECT_EQ(entries[0].subject, "Meeting at %c");
    // Only the first five bars separate fields, and later ones belong to the body. The written
    // escape becomes a real line feed, while the carriage return at the end of the line is
    // dropped.
    EXPECT_EQ(entries[0].body, "Come at %t | bring tea\n");
    EXPECT_EQ(entries[1].flags, 0u);
    // The escape \x41 is the letter A, followed by the plain "ll".
    EXPECT_EQ(entries[1].subject, "All");

    MessageFilesImage image;
    ASSERT_TRUE(BuildMessageFiles(entries, image, error)) << error;
    std::vector<MessageFileRecord> records;
    ASSERT_TRUE(ReadMessageFileRecords(image.bin, records, error)) << error;
    // The run 5 to 7 expands to three records and 2383 adds the fourth.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].Id(), 5);
    EXPECT_EQ(records[3].Id(), 2383);
    // A run shares its two texts.
    EXPECT_EQ(records[0].bodyText, records[2].bodyText);
    // Sharing is between the ids of a run, not between the two texts of one message.
    EXPECT_NE(records[0].bodyText, records[0].subjectText);
    EXPECT_EQ(image.sof.size(), 4u * 4u);
}

TEST(MessageSource, RejectsMalformedLinesNamingTheLine) {
    // Holds one bad line and a fragment its error must contain. The values sit just past the
    // limits where there is one: ids 0 and 2384, delay 8, class 4, flag 10.
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"5 | 0 | 1 | 0 | s", "expected 6 fields"},
        {"0 | 0 | 1 | 0 | s | b", "ids '0'"},
        {"2384 | 0 | 1 | 0 | s | b", "within 1..2383"},
        {"7-5 | 0 | 1 | 0 | s | b", "ids '7-5'"},
        {"5 | 8 | 1 | 0 | s | b", "delay '8' is not 0..7"},
        {"5 | 0 | 4 | 0 | s | b", "class '4'"},
        {"5 | 0 | 1 | 10 | s | b", "flags must be"},
        {"5 | 0 | 1 | 1,,2 | s | b", "flags must be"},
        {"5 | 0 | 1 | 0 |  | b", "the subject is empty"},
        {"5 | 0 | 1 | 0 | s | %pn here", "'%pn' is not a token"},
        {"5 | 0 | 1 | 0 | 50% | b", "'%' is not a token"},
        {"5 | 0 | 1 | 0 | s | bad \\q", "unknown escape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Starts with one entry so that the size check at the end proves a failed parse neither
        // adds to nor clears the caller's list.
        std::vector<MessageSourceEntry> entries(1);
        std::string error;
        EXPECT_FALSE(ParseMessageSource(std::string("# first\n") + c.line + "\n", entries, error));
        EXPECT_NE(error.find("line 2: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(entries.size(), 1u);
    }
    std::vector<MessageSourceEntry> entries;
    std::string error;
    // The clash is between a single id and a run that contains it, and it is reported at the later
    // line.
    EXPECT_FALSE(ParseMessageSource("1-3 | 0 | 1 | 0 | s | b\n3 | 0 | 1 | 0 | s | b\n", entries, error));
    EXPECT_NE(error.find("line 2: id 3 is defined twice"), std::string::npos) << error;
}

using SampleMessagesTest = InboxTest;

// The sample data set's English messages load with the new game's fourth
// stage, and every message the built simulation can post has its texts.
TEST_F(SampleMessagesTest, EveryPostableMessageHasItsDefinitions) {
    // Static because the hook below is a lambda without captures, which can still reach a static
    // variable.
    static std::vector<std::string> progress;
    // The static list survives if the test is repeated in one process, so old entries have to go
    // first.
    progress.clear();
    NewGameProgressHook = [](const char* text) {
        progress.emplace_back(text);
        return std::int32_t{1};
    };
    std::unique_ptr<GameWorld> world = StartSampleWorld();
    // Put back before the first assertion, since a failing ASSERT leaves the test at once and the
    // hook would stay installed for later tests.
    NewGameProgressHook = &SilentProgress;
    ASSERT_NE(world, nullptr) << "no sample data folder";
    // Guards the two indexed reads that follow.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress[1], "Init m_pstrings\n");
    EXPECT_EQ(progress[2], "Init m_informer\n");
    // The streamed front() is evaluated only when the check fails, and then the log has an entry.
    EXPECT_TRUE(log().empty()) << log().front();

    const MessageManager& informer = world->Informer();
    // One more than the usable slots, in keeping with the first post landing at index 1.
    EXPECT_EQ(informer.Inbox().SlotCount(), MessageManager::kInboxSlots + 1);
    EXPECT_EQ(informer.Selectors().Count(), 457);
    // The same id may be added several times, which only repeats its check.
    std::vector<std::int32_t> needed;
    for (std::int32_t id = 0; id < SelectorTable::kSize; ++id) {
        const SelectorSlot* slot = informer.Selectors().Get(id);
        if (!slot) continue;
        needed.push_back(id);
        // Takes in the variants as well as the posted id, because a list can reach far from it, as
        // 25 does with 1219 to 1221.
        for (std::size_t v = 0; v < slot->row.list.count; ++v) needed.push_back(slot->row.list.ids[v]);
    }
    // Lists chosen by an argument, and the further variants of ids the code
    // posts (the posted ids themselves are swept from their table below).
    for (std::int32_t id = 709; id <= 714; ++id) needed.push_back(id);
    // Ends at 2143, the last variant that 2136 chooses, for kind 4.
    for (std::int32_t id = 2112; id <= 2143; ++id) needed.push_back(id);
    for (std::int32_t id :
         {780, 781, 782, 928, 929, 1807, 1808, 1809, 931, 932, 1805, 1806, 2228, 2229, 2203, 2204}) {
        needed.push_back(id);
    }
    // Every definition the deriving and world-reading selectors can pick,
    // including the lists they choose in code.
    const std::pair<std::int32_t, std::int32_t> picked[] = {
        {22, 24},     {59, 62},     {66, 71},     {77, 88},     {90, 96},     {101, 107},   {109, 112},
        {114, 120},   {122, 123},   {125, 126},   {128, 129},   {140, 206},   {209, 212},   {215, 223},
        {230, 243},   {248, 256},   {258, 265},   {270, 273},   {344, 346},   {372, 376},   {407, 408},
        {431, 433},   {482, 485},   {489, 491},   {516, 520},   {524, 536},   {540, 548},   {569, 571},
        {584, 646},   {659, 665},   {668, 676},   {697, 708},   {718, 720},   {742, 760},   {767, 769},
        {772, 779},   {789, 843},   {849, 857},   {875, 877},   {919, 935},   {950, 955},   {959, 966},
        {997, 999},   {1021, 1023}, {1055, 1074}, {1093, 1095}, {1149, 1161}, {1180, 1185}, {1192, 1206},
        {1225, 1230}, {1234, 1282}, {1769, 1771}, {1780, 1781}, {1785, 1796}, {1801, 1809}, {2053, 2058},
        {2096, 2111}, {2144, 2146}, {2148, 2151}, {2202, 2204}, {2207, 2218}, {2224, 2259}, {2261, 2261},
        {2263, 2263}, {2271, 2275}, {2291, 2296}, {2300, 2311}, {2331, 2334}, {2342, 2347}, {2372, 2376},
        {72, 75},     {131, 139},   {266, 269},   {2278, 2289}, {207, 208},   {89, 89},     {1601, 1629},
        {1632, 1641}, {1644, 1650}, {1652, 1653}, {2367, 2368}, {1972, 2025}};
    for (const auto& [first, last] : {std::pair{1810, 1971}, std::pair{2026, 2052}, std::pair{224, 227}}) {
        for (std::int32_t id = first; id <= last; ++id) needed.push_back(id);
    }
    for (const auto& [first, last] : picked) {
        for (std::int32_t id = first; id <= last; ++id) needed.push_back(id);
    }
    needed.insert(needed.end(), msgid::kPosted.begin(), msgid::kPosted.end());
    for (std::int32_t id : needed) {
        const MessageDefinition* definition = informer.GetDefinition(id);
        EXPECT_NE(definition, nullptr) << "message " << id;
        // Moving on instead of stopping lets a single run name every missing id, and avoids
        // reading through a null definition.
        if (!definition) continue;
        EXPECT_GT(std::string(definition->BodyTemplate()).size(), 0u) << id;
        EXPECT_GT(std::string(definition->SubjectTemplate()).size(), 0u) << id;
    }
}

// Every id the code can post, from the one table the posting code names its
// ids from, has texts in every language of the sample data set.
TEST_F(SampleMessagesTest, EveryIdInThePostedTableIsDefinedInEveryLanguage) {
    const std::string folder = SampleDataFolder();
    ASSERT_FALSE(folder.empty()) << "no sample data folder";
    for (const char* language : {"english", "french"}) {
        // A new manager for each language, so an English definition cannot stand in for a missing
        // French one.
        MessageManager manager;
        ASSERT_TRUE(LoadSampleLanguage(folder, language, manager)) << language;
        // Gathers five tables into one list, as the posted ids alone would leave out reactions,
        // watched matches and script answers.
        std::vector<std::int32_t> posted(msgid::kPosted.begin(), msgid::kPosted.end());
        posted.insert(posted.end(), msgid::kStandingReactions.begin(), msgid::kStandingReactions.end());
        posted.insert(posted.end(), msgid::kWatchedMatchPosted.begin(), msgid::kWatchedMatchPosted.end());
        posted.insert(posted.end(), msgid::kWatchedMatchAnnounced.begin(),
                      msgid::kWatchedMatchAnnounced.end());
        posted.insert(posted.end(), msgid::kScriptAnswersPosted.begin(), msgid::kScriptAnswersPosted.end());
        for (std::int32_t id : posted) {
            const MessageDefinition* definition = manager.GetDefinition(id);
            // Unlike the sweep above, this stops the whole test at the first missing id.
            ASSERT_NE(definition, nullptr) << language << " message " << id;
            EXPECT_GT(std::string(definition->BodyTemplate()).size(), 0u) << language << " " << id;
            EXPECT_GT(std::string(definition->SubjectTemplate()).size(), 0u) << language << " " << id;
        }
    }
    // The table names each id once.
    std::vector<std::int32_t> ids(msgid::kPosted.begin(), msgid::kPosted.end());
    // Compares each pair once. Only kPosted is held to this rule; the other four tables are not
    // looked at for repeats.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        for (std::size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_NE(ids[i], ids[j]) << "id " << ids[i] << " twice";
    }
}

// The suspension news (after a sending-off, after a caution ban) is posted
// for whatever ban the player has, one match as often as more; in every
// language its text reads right for one (it once read "misses the next 1
// matches").
TEST(SampleMessageLanguages, TheSuspensionNewsReadsRightForABanOfOneMatch) {
    const std::string folder = SampleDataFolder();
    ASSERT_FALSE(folder.empty()) << "no sample data folder";
    for (const char* language : {"english", "french"}) {
        MessageManager manager;
        ASSERT_TRUE(LoadSampleLanguage(folder, language, manager)) << language;
        for (std::int32_t id : {msgid::kDismissalNews, msgid::kCautionBanNews}) {
            const MessageDefinition* definition = manager.GetDefinition(id);
            ASSERT_NE(definition, nullptr) << language << " " << id;
            MessageParameters params;
            // One match is the case in question. The second number is 5, so it cannot supply the
            // digit 1 looked for below.
            params.Int(ParamInt::I80) = 1;
            params.Int(ParamInt::I84) = 5;
            char text[512] = {};
            ExpandMessageTokens(text, sizeof(text), definition->BodyTemplate(), params);
            const std::string body = text;
            // The number must still appear, so a text that merely drops it does not pass.
            EXPECT_NE(body.find('1'), std::string::npos) << language << " " << id << ": " << body;
            // One English and two French wordings that are wrong after a 1; each is looked for in
            // both languages, which does no harm.
            for (const char* plural : {"1 matches", "1 matchs", "1 prochains"})
                EXPECT_EQ(body.find(plural), std::string::npos) << language << " " << id << ": " << body;
        }
    }
}

// A title decided on the season's last day is posted with no match left
// (message 80; with one left it is message 81), and the television deal's
// renewal (919, and its variants 920 and 921) with the money of the user's
// division and the years the deal runs: in every language that has them
// the numbers read as what they count (they once read "with 0 matches left"
// and "3 clubs took part").
TEST(SampleMessageLanguages, TheTitleNewsAndTheTelevisionDealSayWhatTheirNumbersCount) {
    const std::string folder = SampleDataFolder();
    ASSERT_FALSE(folder.empty()) << "no sample data folder";
    // Expands a body with the count, a fixed 7 and the money in the three number fields that these
    // texts may use.
    const auto body = [](const MessageDefinition& definition, std::int32_t count, std::int32_t money) {
        MessageParameters params;
        params.Int(ParamInt::I80) = count;
        params.Int(ParamInt::I84) = 7;
        params.Int(ParamInt::I100) = money;
        char text[512] = {};
        ExpandMessageTokens(text, sizeof(text), definition.BodyTemplate(), params);
        return std::string(text);
    };
    // Counts the texts really judged, because the loop below can skip some.
    std::int32_t renewalTexts = 0;
    for (const char* language : {"english", "french"}) {
        MessageManager manager;
        ASSERT_TRUE(LoadSampleLanguage(folder, language, manager)) << language;
        const MessageDefinition* title = manager.GetDefinition(msgid::kNewsChampionsWithMatchesLeft);
        ASSERT_NE(title, nullptr) << language;
        const std::string lastDay = body(*title, 0, 0);
        // The 7 comes from the lambda, and "7 points" reads the same in English and French, so one
        // check serves both.
        EXPECT_NE(lastDay.find("7 points"), std::string::npos) << language << ": " << lastDay;
        for (const char* wrong : {"0 matches", "0 matchs"})
            EXPECT_EQ(lastDay.find(wrong), std::string::npos) << language << ": " << lastDay;
        // Covers the renewal and its two variants, 919 to 921.
        for (std::int32_t id = msgid::kTelevisionRenewal; id <= msgid::kTelevisionRenewal + 2; ++id) {
            const MessageDefinition* renewal = manager.GetDefinition(id);
            // A language need not have all three, so a missing one is passed over here and the
            // count at the end guards against too many gaps.
            if (!renewal) continue;
            // The money, 6420000, contains no 3, so a 3 in the text points to the count of years.
            const std::string text = body(*renewal, 3, 6420000);
            // A text that does not mention the years has nothing to get wrong and is not counted.
            if (text.find('3') == std::string::npos) continue;
            ++renewalTexts;
            EXPECT_TRUE(text.find("3 years") != std::string::npos || text.find("3 ans") != std::string::npos)
                << language << " " << id << ": " << text;
        }
    }
    // Without this lower limit the test would pass even if both skips above had left nothing to
    // judge.
    EXPECT_GE(renewalTexts, 2);
}

// Every message id the id table names, read from the table's own source so
// that a name added later is swept too, has a subject and a body in every
// language of the sample data set.
TEST(SampleMessageLanguages, EveryNamedMessageIdHasATextInEveryLanguage) {
    std::ifstream header(SourceDataFolder() + "/../inbox/message_ids.h");
    ASSERT_TRUE(header) << "no message id table";
    std::stringstream text;
    text << header.rdbuf();
    // Kept in a named string because the regex iterators point into it while the loop runs.
    const std::string source = text.str();
    std::set<std::int32_t> named;
    // Matches only constants set to a plain decimal number in exactly this layout, and the group
    // captures the digits. An id written as an expression, or spaced differently, is not swept.
    const std::regex constant(R"(std::int32_t k\w+ = (\d+);)");
    for (std::sregex_iterator it(source.begin(), source.end(), constant), end; it != end; ++it)
        named.insert(std::stoi((*it)[1]));
    // Fails if the pattern no longer fits the header, which would otherwise leave an empty set and
    // a loop that checks nothing.
    ASSERT_GT(named.size(), 250u);
    const std::string folder = SampleDataFolder();
    for (const char* language : {"english", "french"}) {
        MessageManager manager;
        ASSERT_TRUE(LoadSampleLanguage(folder, language, manager)) << language;
        for (std::int32_t id : named) {
            const MessageDefinition* definition = manager.GetDefinition(id);
            EXPECT_NE(definition, nullptr) << language << " message " << id;
            // Carries on after a missing definition, so one run lists all the gaps of both
            // languages.
            if (!definition) continue;
            EXPECT_GT(std::string(definition->BodyTemplate()).size(), 0u) << language << " " << id;
            EXPECT_GT(std::string(definition->SubjectTemplate()).size(), 0u) << language << " " << id;
        }
    }
}

}  // namespace
}  // namespace varnok::test
