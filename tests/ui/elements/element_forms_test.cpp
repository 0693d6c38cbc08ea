// The element's "[base info]" text block and its 188-byte binary record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "tests/support/element_text.h"
#include "tests/support/ui_session.h"
#include "tools/lib/r2_text.h"
#include "ui/elements/element.h"
#include "ui/elements/element_record.h"
#include "ui/elements/poly.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_hash.h"

namespace varnok::ui {
namespace {

using ElementFormsTest = test::UISession;

// Reads a poly from text: `baseKeys` go inside "[base info]" of "[poly]".
bool ReadPoly(cUI_Poly& poly, const std::string& baseKeys, bool partial = false) {
    return test::ReadElementBlock(poly, "[poly]", baseKeys, "", partial);
}

// The result is a complete text document, so TextRoundTrip can hand it straight to R2TextToTree
// and read it back.
std::string WriteText(cUI_Poly& poly) {
    return test::WriteElementText(poly);
}

// The block is present but holds no keys, so each value checked here is what the text reader
// leaves for an absent key. These defaults are separate from Reset's, as filterMode shows, so
// changing one set does not change the other.
TEST_F(ElementFormsTest, EmptyBaseInfoGivesTheReaderDefaults) {
    cUI_Poly p;
    ASSERT_TRUE(ReadPoly(p, ""));
    EXPECT_FALSE(p.HasName());
    EXPECT_FALSE(p.FlagA(flag_a::kLocked));
    for (int bit : {flag_a::kClickable, flag_a::kSelectable, flag_a::kVisible, flag_a::kPreload,
                    flag_a::kLocalise, flag_a::kPcsx, flag_a::kPcpx, flag_a::kPcpy, flag_a::kInheritPos,
                    flag_a::kInheritAngles, flag_a::kInheritScale}) {
        EXPECT_TRUE(p.FlagA(bit)) << bit;
    }
    // kPcsy is off although kPcsx, kPcpx and kPcpy are on, so these flags can't share one default.
    EXPECT_FALSE(p.FlagA(flag_a::kPcsy));
    EXPECT_FALSE(p.FlagA(flag_a::kInheritColour));
    EXPECT_EQ(p.GetScale(), (Float3{1, 1, 1}));
    EXPECT_EQ(p.GetLayer(), 5);
    EXPECT_EQ(p.srcBlend, 5);
    EXPECT_EQ(p.destBlend, 6);
    EXPECT_EQ(p.filterMode, 6);  // the text reader's default, not Reset's 1
    EXPECT_EQ(p.addrMode, 3);
    EXPECT_EQ(p.GetFocusOrder(), -1);
    EXPECT_EQ(p.grouping, -1);
}

// One block carries values that are stored as given, converted or turned down, so each expectation
// below pins one key's rule. A key that breaks its rule doesn't fail the read: ReadPoly still
// succeeds and the field gets a fallback.
TEST_F(ElementFormsTest, TextKeysAndTheirConversions) {
    cUI_Poly p;
    ASSERT_TRUE(ReadPoly(
        p,
        "string name = \"Panel\"\n int layer = 0\n int id = 201326599\n"  // 0x0C000007
        " int p_id = 1493172225\n"                                        // 0x59000001
        " string res_file = \"pics\\\\panel.png\"\n int ih_colour = 6\n int locked = 2\n"
        " int side_lock = 31\n float width = 99.9\n string callback = \"test3\"\n"
        " \"[base_vcols]\" {\n float v1_a = 0.5\n float v1_r = 1\n float v1_g = 0\n float v1_b = 0.2\n }\n"
        " int m_nds_field = 800\n int m_nds_exit = 7\n int m_nds_monitor = 2\n"));
    EXPECT_EQ(p.Name(), "Panel");
    EXPECT_EQ(p.NameHash(), HashNameLow("Panel"));
    // Layer 0 is not kept: it reads as the default layer 5, the same result the binary record
    // gives for zero layer bits.
    EXPECT_EQ(p.GetLayer(), 5);
    // The file keeps the kind in the top byte and the number below it, while the id word in memory
    // has the kind in the low byte and the number above. So 0x0C000007 becomes 0x0000070C, and the
    // parent id 0x59000001 becomes 0x00000159.
    EXPECT_EQ(p.IdWord(), 0x0000070Cu);
    EXPECT_EQ(p.GetParentIdWord(), 0x00000159u);
    // Only the part after the last path separator is stored.
    EXPECT_STREQ(p.ResourceName(), "panel.png");
    EXPECT_TRUE(p.FlagA(flag_a::kInheritColour));  // any non-zero value
    EXPECT_FALSE(p.FlagA(flag_a::kLocked));        // lowest bit of 2
    // 31 comes out as 15, the largest value four bits can hold.
    EXPECT_EQ(p.SideLock(), 15);
    // The fraction is dropped, not rounded: 99.9 gives 99.
    EXPECT_EQ(p.GetWidth(), 99);
    EXPECT_EQ(p.CallbackName(), "test3");
    // 0.5 x 255 + 0.5 = 128; keys missing from the block read as 1.0 (255).
    EXPECT_EQ(p.VertexColour(1), (Colour4{255, 0, 51, 128}));
    // The text has no keys for vertex 0 at all, so its four channels take the same 1.0 default and
    // give 255.
    EXPECT_EQ(p.VertexColour(0), (Colour4{255, 255, 255, 255}));
    EXPECT_EQ(p.GetNavStore().GetField(), 0);  // outside 0..705
    EXPECT_EQ(p.GetNavStore().GetExit(), 7);
    EXPECT_EQ(p.GetNavStore().monitor, 0);
}

// Sizes beyond 16 bits are held at the nearest limit instead of overflowing.
TEST_F(ElementFormsTest, SizesOutsideSixteenBitsAreClamped) {
    struct Case {
        const char* keys;
        float width, height;
    };
    // Fractions are cut towards zero, so -12.9 gives -12 and not -13. NaN has no nearest limit and
    // becomes 0, while infinity is held at 32767. The last case leaves height out, which reads as
    // 0.
    const Case cases[] = {
        {"float width = 40000\n float height = -40000", 32767, -32768},
        {"float width = nan\n float height = inf", 0, 32767},
        {"float width = -12.9", -12, 0},
    };
    for (const Case& c : cases) {
        cUI_Poly p;
        ASSERT_TRUE(ReadPoly(p, c.keys));
        EXPECT_EQ(p.GetWidth(), c.width) << c.keys;
        EXPECT_EQ(p.GetHeight(), c.height) << c.keys;
    }
}

// The limit of 30 characters applies to the file name after its directories are removed, and both
// '\' and '/' count as separators. A longer name is not shortened: the stored name stays empty, so
// a cut name can't point at a different resource.
TEST_F(ElementFormsTest, LongResourceNamesAreRefused) {
    struct Case {
        const char* path;
        const char* stored;
    };
    const Case cases[] = {
        {"a\\b/c.png", "c.png"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},  // 30 characters
        {"dir\\1234567890123456789012345678901", ""},                          // 31 characters
    };
    for (const Case& c : cases) {
        cUI_Poly p;
        p.SetResourceName(c.path);
        EXPECT_STREQ(p.ResourceName(), c.stored) << c.path;
    }
}

// A non-zero ev_amount makes the reader create the event system and fill it from "[ev_sys]". With
// 0 the pointer stays null, so callers have to test EventSystem() before using it.
TEST_F(ElementFormsTest, EventAmountCreatesTheEventSystem) {
    cUI_Poly p;
    ASSERT_TRUE(ReadPoly(p,
                         "int ev_amount = 2\n \"[ev_sys]\" { \"[event]\" { int e_type = 101 }\n"
                         " \"[event]\" { int e_type = 301 } \"[event]\" { int e_type = 101 } }\n"));
    ASSERT_NE(p.EventSystem(), nullptr);
    // The repeated code 101 is not added.
    EXPECT_EQ(p.EventSystem()->Count(), 2);
    EXPECT_NE(p.EventSystem()->Find(kTriggerFocus), nullptr);
    // Each event points back at the element that owns it, so the reader has to set this link as it
    // adds the event.
    EXPECT_EQ(p.EventSystem()->Find(kTriggerFocus)->element, &p);
    cUI_Poly none;
    ASSERT_TRUE(ReadPoly(none, "int ev_amount = 0\n"));
    EXPECT_EQ(none.EventSystem(), nullptr);
}

// The text is well formed but describes a "[text]" element, so parsing succeeds and the refusal
// comes from the poly's own reader, which looks for "[poly]".
TEST_F(ElementFormsTest, MissingKindBlockIsRefused) {
    R2Tree tree;
    tree.Init(4096, 4096, 4096);
    std::vector<std::uint8_t> data;
    std::string error;
    ASSERT_TRUE(R2TextToTree("object_1 { \"[text]\" { \"[base info]\" { } } }", tree, data, error)) << error;
    R2Block root;
    root.SetToRoot(tree);
    cUI_Poly p;
    EXPECT_EQ(p.ReadText(root, false), 0);
}

// Some keys are written even when nothing was set, others only when they differ from the default.
// The name falls back to "Not Defined", and the colours take four channels for each of four
// vertices, 16 keys in all. The parent id and the layer are left out, which relies on the reader
// supplying the same defaults.
TEST_F(ElementFormsTest, DefaultElementStillWritesNameIdAndAllColourKeys) {
    cUI_Poly p;
    p.SetIdWord(MakeIdWord(kKindPoly, 1));
    const std::string text = WriteText(p);
    EXPECT_NE(text.find("string name = \"Not Defined\""), std::string::npos) << text;
    EXPECT_NE(text.find("int id = 1493172225"), std::string::npos) << text;
    int colourKeys = 0;
    // Restarting one character past the last match keeps the search from finding the same key
    // again.
    for (std::size_t at = text.find("float v"); at != std::string::npos; at = text.find("float v", at + 1))
        ++colourKeys;
    EXPECT_EQ(colourKeys, 16);
    EXPECT_EQ(text.find("p_id"), std::string::npos);
    EXPECT_EQ(text.find("layer"), std::string::npos);
}

TEST_F(ElementFormsTest, TextRoundTrip) {
    cUI_Poly p;
    p.SetIdWord(MakeIdWord(kKindPoly, 9));
    p.SetName("Header Bar");
    p.SetPosition({320, 40, 2});
    p.SetScale({2, 1, 1});
    p.SetWidth(600);
    p.SetHeight(32);
    p.SetLayer(7);
    // Alpha 0 is a useful value here: a missing colour key reads as 255, so a writer that left out
    // zeros would turn this vertex opaque.
    p.SetVertexColour(3, Colour4{10, 20, 30, 0});
    p.SetFlagB(flag_b::kForcePrime, true);
    p.SetFocusOrder(3);
    p.GetNavStore().SetContext(4);
    // 600 lies inside the accepted range 0..705; a field outside it would come back as 0 and break
    // the comparison.
    p.GetNavStore().SetField(600);
    p.GetNavStore().dataParent = 0x205;
    p.SetCallbackName("formation");
    const std::string first = WriteText(p);

    R2Tree tree;
    tree.Init(65536, 65536, 65536);
    std::vector<std::uint8_t> data;
    std::string error;
    ASSERT_TRUE(R2TextToTree(first, tree, data, error)) << error;
    R2Block root;
    root.SetToRoot(tree);
    cUI_Poly q;
    ASSERT_EQ(q.ReadText(root, false), 1);
    EXPECT_EQ(q.IdWord(), p.IdWord());
    EXPECT_EQ(q.GetPosition(), p.GetPosition());
    EXPECT_EQ(q.VertexColour(3), (Colour4{10, 20, 30, 0}));
    EXPECT_EQ(q.GetNavStore().dataParent, 0x205u);
    // Writing the copy again and comparing whole texts covers the fields that have no expectation
    // of their own, such as the scale, the focus order and the callback name.
    EXPECT_EQ(WriteText(q), first);
}

// The record packs the layer from bit 4 upwards, clickable in bit 10 and focusable in bit 21. For
// example 9 << 4 gives layer 9, while zero layer bits mean the default 5. Focusable also switches
// clickable on, but a menu kind overrides both bits.
TEST_F(ElementFormsTest, RecordFlagsAndOverrides) {
    struct Case {
        const char* fault;
        std::uint32_t kind;
        std::uint32_t flags;
        int layer;
        bool clickable;
    };
    const Case cases[] = {
        {"layer_bits_zero", kKindPoly, 0, 5, false},
        {"layer_nine", kKindPoly, 9u << 4, 9, false},
        {"clickable_bit", kKindPoly, 1u << 10, 5, true},
        {"focusable_forces_clickable", kKindPoly, 1u << 21, 5, true},
        {"menu_never_clickable", kKindMenu, (1u << 10) | (1u << 21), 5, false},
    };
    for (const Case& c : cases) {
        ElementRecord r;
        // The kind is taken from the id in the record, not from the C++ class: the same cUI_Poly
        // follows the menu rule when the id says kKindMenu. Ids need IdWordToFile here because the
        // record holds them in file order.
        r.id = IdWordToFile(MakeIdWord(c.kind, 4));
        r.flags = c.flags;
        cUI_Poly p;
        p.ReadRecord(r);
        EXPECT_EQ(p.GetLayer(), c.layer) << c.fault;
        EXPECT_EQ(p.FlagA(flag_a::kClickable), c.clickable) << c.fault;
        EXPECT_TRUE(p.FlagA(flag_a::kSelectable)) << c.fault;  // no record bit: Reset's value
        EXPECT_TRUE(p.FlagA(flag_a::kLocalise)) << c.fault;
    }
}

TEST_F(ElementFormsTest, RecordRoundTripThroughBytes) {
    cUI_Poly p;
    p.SetIdWord(MakeIdWord(kKindPoly, 0x123));
    p.SetParentIdWord(MakeIdWord(kKindPoly, 0x122));
    p.SetPosition({1.5f, -2, 3});
    p.SetWidth(-7);
    p.SetVertexColour(0, Colour4{9, 8, 7, 6});
    p.SetLayer(31);
    p.SetSideLock(5);
    p.SetFlagA(flag_a::kLocked, true);
    p.SetFlagB(flag_b::kShowContextMenu, true);
    p.SetFlagB(flag_b::kFocusable, true);
    p.SetFocusOrder(-300);
    p.SetResourceName("123456789012345678901234567890");
    p.SetCallbackName("a_callback_name_of_more_than_31_chars");
    p.GetNavStore().index = 1023;
    p.GetNavStore().SetExit(25);
    p.GetNavStore().SetNavBack(true);

    // PrepareRecord supplies the starting record and WriteRecord then fills in the element's
    // values, so the order matters.
    ElementRecord r = cUI_Element::PrepareRecord();
    p.WriteRecord(r);
    ByteWriter out;
    WriteElementRecord(out, r);
    ASSERT_EQ(out.size(), kElementRecordBytes);
    // Unnamed: the record holds the hash of "Not Defined".
    EXPECT_EQ(r.nameHash, HashNameLow("Not Defined"));
    // The writer leaves the top six flag bits clear.
    EXPECT_EQ(r.flags >> 26, 0u);

    ByteReader in(out.data().data(), out.size());
    ElementRecord back;
    ASSERT_TRUE(ReadElementRecord(in, back));
    cUI_Poly q;
    q.ReadRecord(back);
    EXPECT_EQ(q.IdWord(), p.IdWord());
    EXPECT_EQ(q.GetParentIdWord(), p.GetParentIdWord());
    EXPECT_EQ(q.GetPosition(), p.GetPosition());
    EXPECT_EQ(q.GetWidth(), -7);
    EXPECT_EQ(q.VertexColour(0), (Colour4{9, 8, 7, 6}));
    EXPECT_EQ(q.GetLayer(), 31);
    EXPECT_EQ(q.SideLock(), 5);
    EXPECT_TRUE(q.FlagA(flag_a::kLocked));
    EXPECT_TRUE(q.FlagB(flag_b::kShowContextMenu));
    EXPECT_TRUE(q.IsFocusable());
    // The focusable bit alone is enough to bring the element back as clickable.
    EXPECT_TRUE(q.FlagA(flag_a::kClickable));
    EXPECT_EQ(q.GetFocusOrder(), -300);
    EXPECT_STREQ(q.ResourceName(), "123456789012345678901234567890");
    // The callback is cut to 31 characters, unlike an overlong resource name, which is dropped.
    // "_chars" is lost here.
    EXPECT_EQ(q.CallbackName(), "a_callback_name_of_more_than_31");
    EXPECT_EQ(q.GetNavStore().index, 1023);
    EXPECT_EQ(q.GetNavStore().GetExit(), 25);
    EXPECT_TRUE(q.GetNavStore().GetNavBack());
    EXPECT_EQ(q.NameHash(), HashNameLow("Not Defined"));
}

// Both arrays are filled to the last byte, leaving no zero to stop at. The reader has to end by
// length, after 31 and 30 characters, or it would run on into whatever follows the field.
TEST_F(ElementFormsTest, RecordTextsWithoutTerminatorStayInTheirFields) {
    ElementRecord r;
    r.id = IdWordToFile(MakeIdWord(kKindPoly, 1));
    r.callback.fill('c');
    r.resFile.fill('r');
    cUI_Poly p;
    p.ReadRecord(r);
    EXPECT_EQ(p.CallbackName(), std::string(31, 'c'));
    EXPECT_EQ(std::string(p.ResourceName()), std::string(30, 'r'));
}

// One byte short of a full record is enough to be refused. The width is preset to 5 because the
// input is all zeros: a reader that stored fields before noticing the shortage would leave 0
// there.
TEST(ElementRecordBytes, ShortRecordIsRefused) {
    std::vector<std::uint8_t> bytes(kElementRecordBytes - 1, 0);
    ByteReader in(bytes.data(), bytes.size());
    ElementRecord r;
    r.width = 5;
    EXPECT_FALSE(ReadElementRecord(in, r));
    EXPECT_EQ(r.width, 5);
}

}  // namespace
}  // namespace varnok::ui
