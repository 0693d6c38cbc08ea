/*
 * Exercises BaseString through its public calls and compares the resulting text, with null and
 * empty kept apart by Show. The table-driven tests build a new string for each row, so one row
 * cannot affect the next; the exception is Format, which reuses one string to show that old text
 * is replaced. Case conversion reaches its CharMap through SetStringCharMap and not through an
 * argument, so a fixture installs the map before the test and removes it afterwards.
 */
#include "base/base_string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "base/byte_io.h"
#include "base/char_map.h"
#include "tests/support/case_map.h"

using namespace varnok;

namespace {

// The text as a std::string, with null shown as "<null>" so the two kinds of
// empty string can be told apart in a failure message.
std::string Show(const BaseString& s) {
    return s.GetText() == nullptr ? "<null>" : s.GetText();
}

// The accented case map: 0xC9 / 0xE9 pair as well as the ASCII letters.
void LoadAccentedMap(CharMap& map) {
    // ASSERT_EQ returns from the enclosing function when it fails, so this helper has to return
    // void.
    const std::vector<std::uint8_t> file = test::CaseMapFile(true);
    ASSERT_EQ(map.LoadFromBytes(file.data(), file.size()), 1);
}

// Hands the flagged conversions a map for the length of a test.
class BaseStringCase : public ::testing::Test {
protected:
    void SetUp() override {
        LoadAccentedMap(map_);
        SetStringCharMap(&map_);
    }
    // The pointer is cleared while map_ still exists; the fixture and its map are destroyed right
    // after TearDown.
    void TearDown() override { SetStringCharMap(nullptr); }

    CharMap map_;
};

}  // namespace

// Constructing from "" keeps a buffer, while SetText("") leaves the string null. Both count as
// empty in all queries, and even a search for "" finds nothing in them.
TEST(BaseString, NullAndEmptyTextAreBothEmpty) {
    BaseString none;
    BaseString fromEmpty("");
    BaseString fromNull(nullptr);
    BaseString set;
    set.SetText("");

    EXPECT_EQ(Show(none), "<null>");
    EXPECT_EQ(Show(fromNull), "<null>");
    EXPECT_EQ(Show(fromEmpty), "");  // holds a one-byte buffer
    EXPECT_EQ(Show(set), "<null>");
    for (const BaseString* s : {&none, &fromEmpty, &fromNull, &set}) {
        EXPECT_EQ(s->IsEmpty(), 1);
        EXPECT_EQ(s->GetLength(), 0);
        EXPECT_EQ(s->FindChar('a'), -1);
        EXPECT_EQ(s->FindText(""), -1);
    }
    EXPECT_EQ(none.Equals(fromEmpty), 1);
    EXPECT_EQ(fromEmpty.Equals(none), 1);
    EXPECT_EQ(none.Equals(BaseString("x")), 0);
    EXPECT_EQ(BaseString("x").Equals(fromEmpty), 0);
}

TEST(BaseString, CopiesOwnTheirText) {
    BaseString a("club");
    BaseString b(a);
    BaseString c;
    c = a;
    ASSERT_NE(b.GetText(), a.GetText());
    ASSERT_NE(c.GetText(), a.GetText());
    // The source is changed only after both copies exist, so a shared buffer would show up as
    // "player" in b or c.
    a.SetText("player");
    EXPECT_EQ(Show(b), "club");
    EXPECT_EQ(Show(c), "club");

    // Self-assignment (through a second name, as code meets it) keeps the text.
    const BaseString& same = c;
    c = same;
    EXPECT_EQ(Show(c), "club");
    // The source holds an empty buffer of its own, yet the copy ends up null, as after
    // SetText("").
    c.CopyFrom(BaseString(""));
    EXPECT_EQ(Show(c), "<null>");

    BaseString moved(std::move(b));
    EXPECT_EQ(Show(moved), "club");
}

TEST(BaseString, SetTextFromItsOwnBuffer) {
    BaseString s("ASSETS\\WORLD\\CLUBS.BIN");
    // Skipping the 7 characters of "ASSETS\" makes the source overlap the buffer being replaced.
    // Releasing that buffer before the copy is done would lose the text.
    s.SetText(s.GetText() + 7);  // a text inside the string itself
    EXPECT_EQ(Show(s), "WORLD\\CLUBS.BIN");
    s.SetText(s.GetText());
    EXPECT_EQ(Show(s), "WORLD\\CLUBS.BIN");
    // The argument is the string's own buffer again, so it has to stay readable until both halves
    // of the doubled text are written.
    s.AppendText(s.GetText());
    EXPECT_EQ(Show(s), "WORLD\\CLUBS.BINWORLD\\CLUBS.BIN");
}

TEST(BaseString, Searches) {
    const BaseString s("a\\b\\c");
    EXPECT_EQ(s.FindChar('\\'), 1);
    EXPECT_EQ(s.FindLastChar('\\'), 3);
    EXPECT_EQ(s.FindChar('z'), -1);
    EXPECT_EQ(s.FindLastChar('z'), -1);
    // The terminator is not part of the text, so a search for it fails.
    EXPECT_EQ(s.FindChar('\0'), -1);
    EXPECT_EQ(s.FindText("b\\c"), 2);
    EXPECT_EQ(s.FindText("c\\"), -1);
    EXPECT_EQ(s.FindText(nullptr), -1);
    EXPECT_EQ(BaseString("abcabc").FindText("bc"), 1);
}

TEST(BaseString, Comparisons) {
    struct Case {
        const char* self;  // null: a null string
        const char* arg;
        int differs;
    };
    // An empty string, null or not, matches only a null argument. Both rows that pair it with ""
    // expect 1, even where the string was itself built from "".
    const Case cases[] = {
        {nullptr, nullptr, 0}, {nullptr, "", 1},  {"", nullptr, 0},  {"", "", 1},
        {"abc", nullptr, 1},   {"abc", "abc", 0}, {"abc", "ABC", 1}, {"abc", "ab", 1},
    };
    for (const Case& c : cases) {
        BaseString s(c.self);
        SCOPED_TRACE(std::string(c.self ? c.self : "<null>") + " vs " + (c.arg ? c.arg : "<null>"));
        EXPECT_EQ(s.DiffersFrom(c.arg), c.differs);
    }

    EXPECT_EQ(BaseString("Clubs.Bin").CompareNoCase("CLUBS.BIN"), 0);
    EXPECT_LT(BaseString("b").CompareNoCase("A"), 0);  // the argument is the left side
    EXPECT_GT(BaseString("A").CompareNoCase("b"), 0);
    // With the argument on the left, "AB" is a prefix of "abc" and sorts before it, hence the
    // negative result.
    EXPECT_LT(BaseString("abc").CompareNoCase("AB"), 0);
    // The same rule as for DiffersFrom: an empty string equals null but not "".
    EXPECT_EQ(BaseString().CompareNoCase(""), 1);
    EXPECT_EQ(BaseString().CompareNoCase(nullptr), 0);
    EXPECT_EQ(BaseString("x").CompareNoCase(nullptr), 1);
    // Only ASCII letters fold: 0xC9 and 0xE9 stay different.
    EXPECT_NE(BaseString("\xC9").CompareNoCase("\xE9"), 0);
}

TEST(BaseString, AppendConcatAndLeft) {
    BaseString s;
    // Appending nothing to a null string must leave it null and not turn it into an empty text.
    s.AppendText(nullptr);
    EXPECT_EQ(Show(s), "<null>");
    s.AppendText("");
    EXPECT_EQ(Show(s), "<null>");
    s.AppendString(BaseString("AS"));
    s.AppendText("SETS");
    EXPECT_EQ(Show(s), "ASSETS");

    const BaseString joined = s.Concat("\\WORLD");
    EXPECT_EQ(Show(joined), "ASSETS\\WORLD");
    EXPECT_EQ(Show(s), "ASSETS");

    struct Case {
        int n;
        const char* expected;
    };
    // A negative count, or one at or beyond the length, yields the whole text. Zero yields null,
    // not "".
    const Case cases[] = {{-1, "abc"}, {100, "abc"}, {3, "abc"}, {2, "ab"}, {1, "a"}, {0, "<null>"}};
    const BaseString abc("abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(Show(abc.Left(c.n)), c.expected);
    }
    EXPECT_EQ(BaseString().Left(2).IsEmpty(), 1);
}

TEST(BaseString, ReplaceAll) {
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        int count;
        const char* expected;
    };
    // The scan runs left to right and goes on behind each match, so "aaa" has one "aa" and keeps
    // its last "a". A result without characters becomes null. An empty or null pattern, or a null
    // replacement, counts 0 and changes nothing.
    const Case cases[] = {
        {"aaaa", "aa", "b", 2, "bb"},      {"aaa", "aa", "b", 1, "ba"},
        {"abc", "abc", "", 1, "<null>"},   {"a.b.c", ".", "\\", 2, "a\\b\\c"},
        {"x", "x", "longer", 1, "longer"}, {"abc", "z", "y", 0, "abc"},
        {"abc", "", "y", 0, "abc"},        {"abc", nullptr, "y", 0, "abc"},
        {"abc", "b", nullptr, 0, "abc"},   {nullptr, "a", "b", 0, "<null>"},
    };
    for (const Case& c : cases) {
        BaseString s(c.text);
        SCOPED_TRACE(c.text ? c.text : "<null>");
        EXPECT_EQ(s.ReplaceAll(c.find, c.replacement), c.count);
        EXPECT_EQ(Show(s), c.expected);
    }
}

TEST(BaseString, Trims) {
    struct Case {
        const char* text;
        const char* left;
        const char* right;
    };
    const Case cases[] = {
        {"a  ", "a  ", "a"},
        {"   ", "", ""},  // everything removed: an empty text, not null
        {" \t\r\na b\n", "a b\n", " \t\r\na b"},
        {"ab", "ab", "ab"},
        {"", "", ""},
        {nullptr, "<null>", "<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "<null>");
        BaseString l(c.text);
        l.TrimLeft();
        EXPECT_EQ(Show(l), c.left);
        BaseString r(c.text);
        r.TrimRight();
        EXPECT_EQ(Show(r), c.right);
    }
}

TEST(BaseString, FormatPrintsAndReportsTruncationAtItsLimit) {
    BaseString s;
    // The result is the length written: 7 for "ASSETS\", 5 for "WORLD", then a space, a digit and
    // the '!', together 15.
    EXPECT_EQ(s.Format("ASSETS\\%s %d%c", "WORLD", 7, '!'), 15);
    EXPECT_EQ(Show(s), "ASSETS\\WORLD 7!");
    // The arguments may come from the string being formatted.
    EXPECT_EQ(s.Format("[%s]", s.GetText()), 17);
    EXPECT_EQ(Show(s), "[ASSETS\\WORLD 7!]");

    EXPECT_EQ(s.Format("%s", ""), 0);
    EXPECT_EQ(Show(s), "<null>");

    const int limit = BaseString::kFormatBufferSize - 1;  // 10,239 characters
    struct Case {
        int length;
        int result;
        int stored;
    };
    // One byte of the buffer is needed for the terminator, so 10,239 characters fit and return
    // their count. One more returns -1, but the text is still stored, cut to the limit.
    const Case cases[] = {{limit, limit, limit}, {limit + 1, -1, limit}, {20000, -1, limit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(static_cast<std::size_t>(c.length), 'x');
        EXPECT_EQ(s.Format("%s", text.c_str()), c.result);
        ASSERT_EQ(s.GetLength(), c.stored);
        EXPECT_EQ(std::string(s.GetText()), text.substr(0, static_cast<std::size_t>(c.stored)));
    }
}

TEST_F(BaseStringCase, MapTablesOrAsciiRules) {
    struct Case {
        std::int32_t flag;
        const char* text;
        const char* upper;
        const char* lower;
    };
    // Some literals are split after the accented byte because a hex escape takes in every hex
    // digit that follows: "\xC9COLE" would read the C as part of the number.
    const Case cases[] = {
        {1, "\xE9lan Vert 9", "\xC9LAN VERT 9", "\xE9lan vert 9"},
        {1,
         "\xC9"
         "COLE",
         "\xC9"
         "COLE",
         "\xE9"
         "cole"},
        {0, "\xE9lan Vert 9", "\xE9LAN VERT 9", "\xE9lan vert 9"},  // ASCII rules: 0xE9 stays
        {0,
         "\xC9"
         "COLE",
         "\xC9"
         "COLE",
         "\xC9"
         "cole"},
        {0x100,
         "\xE9"
         "a",
         "\xE9"
         "A",
         "\xE9"
         "a"},  // only the flag's low byte selects the map
        {1, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flag << " " << c.text);
        BaseString up(c.text);
        up.MakeUpper(c.flag);
        EXPECT_EQ(Show(up), c.upper);
        BaseString down(c.text);
        down.MakeLower(c.flag);
        EXPECT_EQ(Show(down), c.lower);
        char plain[32];
        // UpperCaseText changes its argument in place, so the literal is first copied into a
        // writable array.
        std::strcpy(plain, c.text);
        UpperCaseText(plain, c.flag);
        EXPECT_STREQ(plain, c.upper);
    }
    BaseString none;
    none.MakeUpper(1);
    EXPECT_EQ(Show(none), "<null>");
    // A null pointer must simply be ignored; getting past this call is the whole check.
    UpperCaseText(nullptr, 1);
}
