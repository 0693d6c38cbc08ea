// The widgets' text blocks and binary records: round trips, the text
// form's defaults that differ from the reset values, and the tab list's
// limit of 20 tabs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_io.h"
#include "tests/support/element_text.h"
#include "tests/support/ui_session.h"
#include "ui/elements/box_widget.h"
#include "ui/elements/button.h"
#include "ui/elements/element_record.h"
#include "ui/elements/scaler.h"
#include "ui/elements/select_box.h"
#include "ui/elements/tab_list.h"
#include "ui/elements/tick_box.h"
#include "ui/elements/widget_kinds.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_loader.h"
#include "ui/runtime/scene_text.h"

namespace varnok::ui {
namespace {

using WidgetFormsTest = test::UISession;

// Reads a widget from its kind block holding `keys` after the frame block.
template <typename W>
bool ReadWidget(W& w, const std::string& keys) {
    // The frame block comes first and carries an empty "[base info]", because a frame refuses its
    // text without one. With that part present, the outcome of the read depends on `keys`, which
    // sit directly in the kind block beside the frame block. An empty `keys` therefore leaves the
    // widget with the text form's defaults.
    return test::ReadElementDocument(w, std::string("object_1 {\n \"") + W::kBlockName +
                                            "\" {\n  \"[UIP_FRAME]\" {\n   \"[base info]\" {\n   }\n  }\n" +
                                            keys + "\n }\n}\n");
}

std::string WriteWidget(cUI_Element& w) {
    return test::WriteElementText(w);
}

// Writes the element's binary entry and reads it back through the kind
// table: the record has `recordBytes` (the loader's size of the kind), then
// `extraBytes` of the kind's further data (no events follow).
template <typename W>
std::unique_ptr<W> BinaryCopy(W& w, std::size_t recordBytes, std::size_t extraBytes = 0) {
    // Gives null when the entry reads back as a type other than W, so callers check the pointer
    // before using it. The kind comes from the record, which is why each caller sets an id word
    // with its kind before calling.
    ByteWriter out;
    // These checks are EXPECT and not ASSERT because gtest's fatal assertions only compile in
    // functions returning void. A failure here is recorded and the copy still goes on.
    EXPECT_EQ(w.WriteBinary(out), 1);
    EXPECT_EQ(out.size(), recordBytes + extraBytes);
    ByteReader in(out.data());
    ElementRecord record;
    EXPECT_TRUE(ReadElementRecord(in, record));
    // `recordBytes` counts the common element record as well, while the loader's size covers just
    // the kind's own block after it, hence the subtraction.
    EXPECT_EQ(SceneKindBlockBytes(record.Kind()),
              static_cast<std::int32_t>(recordBytes - kElementRecordBytes));
    // `in` already stands behind the common record, so the kind's reader takes up its own block
    // from there.
    cUI_Element* read = ReadWidgetKind(record.Kind(), in, record);
    EXPECT_TRUE(in.ok());
    // Nothing may be left over: a reader that takes fewer bytes than the writer puts out would
    // shift each later element in a scene.
    EXPECT_EQ(in.remaining(), 0u);
    return std::unique_ptr<W>(dynamic_cast<W*>(read));
}

TEST_F(WidgetFormsTest, EmptyKindBlocksReadTheTextDefaults) {
    UIP_TICKBOX tick;
    ASSERT_TRUE(ReadWidget(tick, ""));
    EXPECT_EQ(tick.textPos, 0);  // reset gives 1 (below)
    EXPECT_STREQ(tick.Title(), "");
    UIP_SCALER scaler;
    ASSERT_TRUE(ReadWidget(scaler, ""));
    EXPECT_EQ(scaler.Value(), 0);     // reset gives 100
    EXPECT_EQ(scaler.MaxValue(), 0);  // reset gives 100
    EXPECT_FALSE(scaler.Has(UIP_SCALER::kDataColouring));
    EXPECT_TRUE(scaler.Has(UIP_SCALER::kCanAnimate));
    UIP_SELECTBOX select;
    // Checked before the read as well, so the 0 below is shown to come from the text default and
    // not from a fresh select box.
    EXPECT_EQ(select.localField, 69);
    ASSERT_TRUE(ReadWidget(select, ""));
    EXPECT_EQ(select.localField, 0);  // reset gives 69, no field
    EXPECT_EQ(select.Justify(), 1);
    EXPECT_TRUE(select.ForceUpper());
    UIP_BUTTON button;
    ASSERT_TRUE(ReadWidget(button, ""));
    EXPECT_STREQ(button.Title(), "");
    EXPECT_EQ(button.FixLR(), 1);
    EXPECT_EQ(button.minWidth, -1);
    UIP_BOX box;
    ASSERT_TRUE(ReadWidget(box, ""));
    EXPECT_EQ(box.style, 1);
    EXPECT_EQ(box.lineSpacing, 20);
    // Without its own block a widget refuses the text and stays as it was.
    UIP_BOX other;
    // 0 differs from the text default of 1, so a refused read that had still applied defaults
    // would show up in the check below.
    other.style = 0;
    // The frame block is complete, "[base info]" included, but stands directly under the object.
    // The missing "[UIP_BOX]" level is thus the sole reason for the refusal.
    EXPECT_FALSE(test::ReadElementDocument(
        other, "object_1 {\n \"[UIP_FRAME]\" {\n  \"[base info]\" {\n  }\n }\n}\n"));
    EXPECT_EQ(other.style, 0);
}

TEST_F(WidgetFormsTest, ResetValuesWriteOnlyTheKeysThatDifferFromTheTextDefaults) {
    // A fresh tick box writes its position (1, text default 0) and title.
    UIP_TICKBOX tick;
    const std::string t = WriteWidget(tick);
    EXPECT_NE(t.find("m_text_pos = 1"), std::string::npos) << t;
    EXPECT_NE(t.find("\"Tick Box\""), std::string::npos) << t;
    // A key is left out when the value equals what an empty block would read as, so the missing
    // font and colour keys mean that reset and text default agree there.
    EXPECT_EQ(t.find("m_font_id"), std::string::npos) << t;
    EXPECT_EQ(t.find("m_text_colour_r"), std::string::npos) << t;
    UIP_SCALER scaler;
    const std::string s = WriteWidget(scaler);
    EXPECT_NE(s.find("m_value = 100"), std::string::npos) << s;
    // Data colouring is on after a reset but off by text default, so it has to be written.
    // Can-animate is on in both, so its key is left out below.
    EXPECT_NE(s.find("m_data_colouring = 1"), std::string::npos) << s;
    EXPECT_EQ(s.find("m_can_animate"), std::string::npos) << s;
    UIP_BOX box;
    const std::string b = WriteWidget(box);
    // Style 1 is the text default, and a fresh box has the same value.
    EXPECT_EQ(b.find("m_style"), std::string::npos) << b;
    EXPECT_NE(b.find("[UIP_FRAME]"), std::string::npos) << b;
}

TEST_F(WidgetFormsTest, TextFormsReadBackWhatTheyWrite) {
    UIP_BUTTON button;
    button.SetTitle("Continue");
    button.SetFixLR(2);
    button.SetStyle(1);
    button.minWidth = 41;
    UIP_BUTTON button2;
    // Puts button2 at the text defaults first, so the second read has to replace values already
    // read: FixLR goes from 1 to 2 and the minimum width from -1 to 41.
    ASSERT_TRUE(ReadWidget(button2, ""));
    ASSERT_TRUE(test::ReadElementDocument(button2, WriteWidget(button)));
    EXPECT_STREQ(button2.Title(), "Continue");
    EXPECT_EQ(button2.FixLR(), 2);
    EXPECT_EQ(button2.Style(), 1);
    EXPECT_EQ(button2.minWidth, 41);

    UIP_TICKBOX tick;
    ASSERT_TRUE(ReadWidget(
        tick,
        "int m_text_pos = 2\n string m_title = \"Music\"\n int m_font_id = 2\n"
        " int m_text_shadow_colour_r = 10\n int m_text_colour_b = 200\n int m_text_colour_a = 128"));
    EXPECT_EQ(tick.textPos, 2);
    EXPECT_STREQ(tick.Title(), "Music");
    EXPECT_EQ(tick.fontId, 2);
    // Only the red key was given, so the other three channels show the shadow's text default of
    // 255. The text colour below differs: its missing red and green read as 0.
    EXPECT_EQ(tick.shadowColour, (Colour4{10, 255, 255, 255}));
    EXPECT_EQ(tick.textColour, (Colour4{0, 0, 200, 128}));
    const std::string tw = WriteWidget(tick);
    EXPECT_NE(tw.find("m_text_shadow_colour_r = 10"), std::string::npos) << tw;
    EXPECT_NE(tw.find("m_text_colour_a = 128"), std::string::npos) << tw;

    UIP_SCALER scaler;
    ASSERT_TRUE(ReadWidget(scaler,
                           "int m_value = 40\n int m_max_value = 80\n int m_text_style = 3\n"
                           " int m_vertical = 1\n int m_can_animate = 0\n int m_scale_from_right = 1"));
    EXPECT_EQ(scaler.Value(), 40);
    EXPECT_EQ(scaler.MaxValue(), 80);
    EXPECT_EQ(scaler.TextStyle(), 3);
    EXPECT_TRUE(scaler.Has(UIP_SCALER::kVertical));
    // The default is on, so this shows that an explicit 0 is honoured and not taken for a missing
    // key. The same holds for the select box's upper case below.
    EXPECT_FALSE(scaler.Has(UIP_SCALER::kCanAnimate));
    EXPECT_TRUE(scaler.Has(UIP_SCALER::kScaleFromRight));

    UIP_SELECTBOX select;
    ASSERT_TRUE(ReadWidget(select,
                           "int m_justify = 2\n int m_ss_controller = 1\n int m_local_field = 12\n"
                           " int m_local_context = 4\n int m_style = 3\n int m_force_uppercase = 0"));
    EXPECT_EQ(select.Justify(), 2);
    EXPECT_TRUE(select.IsController());
    EXPECT_EQ(select.localField, 12);
    EXPECT_EQ(select.localContext, 4);
    EXPECT_EQ(select.Style(), 3);
    EXPECT_FALSE(select.ForceUpper());
}

TEST_F(WidgetFormsTest, BinaryRecordsHaveTheirSizesAndReadBack) {
    UIP_BUTTON button;
    button.SetIdWord(MakeIdWord(kKindButton, 5));
    button.SetTitle("Continue");
    button.SetFixLR(0);
    button.SetStyle(2);
    button.minWidth = 60;
    auto b = BinaryCopy(button, UIP_BUTTON::kRecordBytes);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->Title(), "Continue");
    EXPECT_EQ(b->FixLR(), 0);
    EXPECT_EQ(b->Style(), 2);
    EXPECT_EQ(b->minWidth, 60);

    UIP_TICKBOX tick;
    tick.SetIdWord(MakeIdWord(kKindTickBox, 6));
    tick.textPos = 3;
    tick.fontId = 2;
    // Eight different channel values across the two colours, so swapped channels or swapped
    // colours cannot pass.
    tick.textColour = Colour4{1, 2, 3, 4};
    tick.shadowColour = Colour4{5, 6, 7, 8};
    tick.SetTitle("Sound");
    auto t = BinaryCopy(tick, UIP_TICKBOX::kRecordBytes);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->textPos, 3);
    EXPECT_EQ(t->fontId, 2);
    EXPECT_EQ(t->textColour, (Colour4{1, 2, 3, 4}));
    EXPECT_EQ(t->shadowColour, (Colour4{5, 6, 7, 8}));
    EXPECT_STREQ(t->Title(), "Sound");

    UIP_SCALER scaler;
    scaler.SetIdWord(MakeIdWord(kKindScaler, 7));
    scaler.SetFlags(0x6Au);  // text style 2, data colouring, vertical, from the right
    scaler.SetMaxValue(250);
    // 30 is neither the reset value of 100 nor the maximum, so the 100 read back below can only be
    // the new scaler's own reset value.
    scaler.SetDataValue(30);
    auto s = BinaryCopy(scaler, UIP_SCALER::kRecordBytes);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Flags(), 0x6Au);
    EXPECT_EQ(s->MaxValue(), 250);
    EXPECT_EQ(s->Value(), 100);  // the binary form carries no value

    UIP_SELECTBOX select;
    select.SetIdWord(MakeIdWord(kKindSelectBox, 8));
    select.SetJustify(5);
    select.SetController(true);
    select.SetStyle(2);
    select.SetForceUpper(false);
    select.localField = 77;
    select.localContext = 9;
    auto sb = BinaryCopy(select, UIP_SELECTBOX::kRecordBytes);
    ASSERT_NE(sb, nullptr);
    EXPECT_EQ(sb->Justify(), 5);
    EXPECT_TRUE(sb->IsController());
    EXPECT_EQ(sb->Style(), 2);
    EXPECT_FALSE(sb->ForceUpper());
    EXPECT_EQ(sb->localField, 77);
    EXPECT_EQ(sb->localContext, 9);

    UIP_BOX box;
    box.SetIdWord(MakeIdWord(kKindBox, 9));
    box.style = 7;
    // A negative spacing shows that the sign survives the record.
    box.lineSpacing = -3;
    auto bx = BinaryCopy(box, UIP_BOX::kRecordBytes);
    ASSERT_NE(bx, nullptr);
    EXPECT_EQ(bx->style, 7);
    EXPECT_EQ(bx->lineSpacing, -3);

    UIP_TABLIST tabs;
    tabs.SetIdWord(MakeIdWord(kKindTabList, 10));
    tabs.AddTab("Squad", MakeIdWord(kKindMenu, 3));
    tabs.AddTab("Staff", MakeIdWord(kKindMenu, 4));
    tabs.RebuildTabArray();
    // The tabs follow the fixed record one entry each, so two tabs add two entries to the expected
    // size.
    auto tl = BinaryCopy(tabs, UIP_TABLIST::kRecordBytes, 2 * UIP_TABLIST::kEntryBytes);
    ASSERT_NE(tl, nullptr);
    ASSERT_EQ(tl->TotalTabs(), 2);
    EXPECT_STREQ(tl->Tab(1)->text.data(), "Staff");
    EXPECT_EQ(tl->Tab(1)->itemLink, MakeIdWord(kKindMenu, 4));
}

TEST_F(WidgetFormsTest, TabTextBlocksSkipMissingTabsAndASecondReadReplaces) {
    UIP_TABLIST tabs;
    // The count says 3 but there is no "t_1". Its place is not kept: "Three" moves up to index 1
    // and the list ends with 2 tabs.
    const std::string keys =
        "int m_total_tabs = 3\n \"t_0\" {\n string m_text = \"One\"\n int m_item_link = 83886083\n "
        "}\n"  // 0x05000003
        " \"t_2\" {\n string m_text = \"Three\"\n }";
    ASSERT_TRUE(ReadWidget(tabs, keys));
    ASSERT_EQ(tabs.TotalTabs(), 2);
    EXPECT_STREQ(tabs.Tab(0)->text.data(), "One");
    EXPECT_EQ(tabs.Tab(0)->itemLink, MakeIdWord(kKindMenu, 3));
    EXPECT_STREQ(tabs.Tab(1)->text.data(), "Three");
    // Still 2 tabs and not 4 after this, so a read drops the earlier tabs before adding its own.
    ASSERT_TRUE(ReadWidget(tabs, keys));
    EXPECT_EQ(tabs.TotalTabs(), 2);
    // The writer gives the link back in file form.
    const std::string text = WriteWidget(tabs);
    EXPECT_NE(text.find("m_item_link = 83886083"), std::string::npos) << text;
    // The count written is that of the tabs held, 2, and not the 3 of the text that was read.
    EXPECT_NE(text.find("m_total_tabs = 2"), std::string::npos) << text;
}

// A scene whose tab list stores 23 tabs: the list keeps 20, and the element
// after it still reads from the right place.
TEST_F(WidgetFormsTest, SurplusTabEntriesAreReadPastAndTheSceneStaysInStep) {
    cUI_Scene scene;
    auto* tabs = new UIP_TABLIST();
    tabs->SetIdWord(MakeIdWord(kKindTabList, 1));
    // Fills the list exactly to its limit, so each entry added to the image later is surplus.
    for (int i = 0; i < 20; ++i) tabs->AddTab(("Tab " + std::to_string(i)).c_str(), 0);
    tabs->RebuildTabArray();
    auto* box = new UIP_BOX();
    box->SetIdWord(MakeIdWord(kKindBox, 2));
    box->style = 2;
    // The tab list must go before the box: its entries then lie directly in front of the box's
    // record, and a wrong skip would garble the box.
    scene.Elements().Append(tabs);
    scene.Elements().Append(box);
    std::vector<std::uint8_t> image = WriteSceneImage(scene);
    // Three more entries after the twentieth, and the count raised to 23.
    const std::size_t countAt = kSceneHeaderBytes + kElementRecordBytes + 20;
    // This 20 counts tabs, whereas the one in `countAt` is a byte offset into the tab list's own
    // block. kRecordBytes already includes the common element record, so that is not added again.
    const std::size_t entriesEnd =
        kSceneHeaderBytes + UIP_TABLIST::kRecordBytes + 20 * UIP_TABLIST::kEntryBytes;
    // Changing one byte is enough, since 20, 23 and the later 60 all fit in it.
    image[countAt] = 23;
    std::vector<std::uint8_t> extra(3 * UIP_TABLIST::kEntryBytes, 0);
    extra[0] = 'X';
    // The insertion point lies behind the count, so `countAt` still points at the right byte when
    // it is used again below.
    image.insert(image.begin() + static_cast<std::ptrdiff_t>(entriesEnd), extra.begin(), extra.end());
    cUI_Scene loaded;
    ASSERT_EQ(LoadSceneImage(loaded, image), 1);
    auto* readTabs = dynamic_cast<UIP_TABLIST*>(loaded.FindElementById(MakeIdWord(kKindTabList, 1)));
    auto* readBox = dynamic_cast<UIP_BOX*>(loaded.FindElementById(MakeIdWord(kKindBox, 2)));
    ASSERT_NE(readTabs, nullptr);
    ASSERT_NE(readBox, nullptr);
    EXPECT_EQ(readTabs->TotalTabs(), 20);
    // The twentieth tab is still the original one, so the surplus entries are dropped and do not
    // push out earlier tabs.
    EXPECT_STREQ(readTabs->Tab(19)->text.data(), "Tab 19");
    // Had the loader stopped after 20 entries, the box would have been read three entries too
    // early.
    EXPECT_EQ(readBox->style, 2);
    // A count beyond the bytes stops the load instead of reading past them.
    image[countAt] = 60;
    // The image holds 23 entries and then the box, far short of the 60 now claimed, so the load
    // reports 0.
    EXPECT_EQ(LoadSceneImage(loaded, image), 0);
}

TEST_F(WidgetFormsTest, SceneTextNamesEveryWidgetBlock) {
    // The names are listed by hand, so a new widget kind is checked here only once its block name
    // is added.
    for (const char* name : {UIP_BUTTON::kBlockName, UIP_TICKBOX::kBlockName, UIP_SCALER::kBlockName,
                             UIP_SELECTBOX::kBlockName, UIP_BOX::kBlockName, UIP_TABLIST::kBlockName}) {
        std::unique_ptr<cUI_Element> e(CreateElementForTextBlock(name));
        ASSERT_NE(e, nullptr) << name;
        EXPECT_TRUE(e->IsWidgetKind()) << name;
    }
}

}  // namespace
}  // namespace varnok::ui
