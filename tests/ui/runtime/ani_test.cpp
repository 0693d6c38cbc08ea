// The timed actions: both factories and both file forms of every kind, the
// motion and colour profiles, the clock rules and the appearance kinds.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "tests/support/sample_scene_session.h"
#include "tests/support/ui_session.h"
#include "tools/lib/r2_text.h"
#include "ui/elements/element_id.h"
#include "ui/elements/poly.h"
#include "ui/elements/text.h"
#include "ui/elements/texture.h"
#include "ui/runtime/ani_kinds.h"
#include "ui/runtime/event.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/scene.h"

namespace varnok::ui {
namespace {

// Text element 5 in file form (kind in the top byte).
constexpr const char* kText5 = "201326597";

// Parses R2 text into a tree. The tree has to be initialised with its capacities before the parser
// fills it. A parse error is reported with EXPECT because a function that returns a value cannot
// use ASSERT, so the caller still gets a tree after a failure and the log shows the parser's
// message together with the text.
std::unique_ptr<R2Tree> ParseText(const std::string& text) {
    auto tree = std::make_unique<R2Tree>();
    tree->Init(1 << 16, 1 << 16, 1 << 16);
    std::vector<std::uint8_t> data;
    std::string error;
    EXPECT_TRUE(R2TextToTree(text, *tree, data, error)) << error << "\n" << text;
    return tree;
}

// The actions of an "[ani_sys]" text read into a timeline; false when the
// timeline refused the text.
bool ReadActions(const std::string& aniBlocks, cUI_AniList& list) {
    // Wraps the blocks in the "[ani_sys]" section that the timeline reader looks for below the
    // root. The tree is held in a local until ReadText has returned, because the root block is
    // positioned on that tree.
    std::unique_ptr<R2Tree> tree = ParseText("\"[ani_sys]\" {\n" + aniBlocks + "\n}\n");
    R2Block root;
    root.SetToRoot(*tree);
    return list.ReadText(root, false);
}

// Gives the text form of one action, for comparing two actions by their written keys. Writing
// needs an open block, so the action goes inside an "actions" wrapper; tests that read the text
// back must strip that wrapper first.
std::string ActionText(const cUI_Ani& action) {
    R2Tree tree;
    tree.Init(1 << 16, 1 << 16, 1 << 16);
    tree.BeginBlock("actions");
    action.WriteText(tree);
    tree.EndBlock("actions");
    std::string text;
    std::string error;
    EXPECT_TRUE(R2TreeToText(tree, {}, text, error)) << error;
    return text;
}

// Gives the binary form of one action: its header followed by the kind's data, with no count in
// front. That is why the tests pass the count 1 to ReadBinary themselves.
std::vector<std::uint8_t> ActionBytes(const cUI_Ani& action) {
    ByteWriter out;
    action.WriteBinary(out);
    return out.data();
}

// Returns null for an empty list, so a failed read shows up as a failed assertion where the caller
// checks for it. The action still belongs to the list and must not be deleted or used after it.
cUI_Ani* First(const cUI_AniList& list) {
    return list.Actions().First() ? list.Actions().First()->item : nullptr;
}

// Builds one "[ani]" block. The kind is written twice, in the outer block and in "[ani_base]", and
// the kind's own keys follow the base block. The window 3 to 40 differs from the constructor's 0
// to 1, so a reader that ignored the times would be caught.
std::string AniBlock(std::int32_t kind, std::int32_t category, const std::string& keys) {
    return "\"[ani]\" { int event_type = " + std::to_string(kind) +
           " \"[ani_base]\" { int event_type = " + std::to_string(kind) +
           " int trans_type = " + std::to_string(category) + " int t_start = 3 int t_end = 40 } " + keys +
           " }";
}

// One row per action kind, with what is expected after construction, after reading text and in the
// binary form. The two categories differ for kind 24 alone: it is constructed with 5, and the text
// reader makes it 9 even though the block says 5.
struct KindCase {
    std::int32_t kind;
    std::int32_t category;      // the constructor's
    std::int32_t textCategory;  // after reading the text form
    // Size of the kind's own data, without the 8 header bytes that come before it in the file.
    std::int32_t dataBytes;
    // Empty for the kinds that store no data of their own: 5, 16, 27, 28 and 34, whose dataBytes
    // is 0.
    std::string keys;  // non-default values of the kind's own keys
};

// The table must hold one row for each kind the factories know; a new kind needs a new row and a
// higher count in the tests. The vertex keys of kinds 9 and 10 deliberately leave the corners
// unequal, because uniform colours are written out as kinds 29 and 30 and the kind would then not
// survive the binary round trip.
const std::vector<KindCase>& Kinds() {
    static const std::vector<KindCase> kinds = {
        {1, 1, 1, 28,
         "float sx_pos = 1 float sy_pos = 2 float sz_pos = 3 float dx_pos = 4 float dy_pos = 5 float dz_pos "
         "= 6 "
         "float max_vel_in_time = 0.25 float max_vel_out_time = 0.75"},
        {2, 1, 1, 12, "float x = 1.5 float y = -2 float z = 3"},
        {3, 1, 1, 28, "float dx_pos = 10 float dy_pos = 20 float dz_pos = 30 float max_vel_in_time = 0.5"},
        {4, 2, 2, 12, "float x = 90 float y = 45 float z = 10"},
        {5, 2, 2, 0, ""},
        {6, 2, 2, 28, "float sx_pos = 10 float dz_pos = 180 float max_vel_out_time = 0.5"},
        {7, 3, 3, 12, "float x = 2 float y = 3 float z = 4"},
        {8, 3, 3, 32,
         "float fx_pos = 1 float fy_pos = 1 float fz_pos = 1 float tx_pos = 2 float ty_pos = 3 float tz_pos "
         "= 1 "
         "float max_vel_in_time = 0.2 int set_start_to_end = 1"},
        {9, 4, 4, 20, "\"[ani_vcols]\" { float v0_r = 0.2 float v1_g = 0 float v3_a = 0.6 }"},
        {10, 4, 4, 36,
         "\"[start]\" { float v2_g = 0 } \"[dest]\" { float v3_b = 0.2 float v0_a = 0.4 } "
         "float max_vel_in_time = 0.1 float max_vel_out_time = 0.9"},
        {11, 5, 5, 4, std::string("int parent = ") + kText5},
        {12, 6, 6, 16, "string filename = \"Pics\\\\Logo.PNG\""},
        {13, 9, 9, 4, "int time = 7"},
        {14, 9, 9, 8, std::string("int receiver = ") + kText5 + " int mess = 401"},
        {15, 5, 5, 76,
         "int font_index = 2 string string = \"hello\" int just = 2 int d_Style = 3 float s_speed = 0.5 "
         "bool capitals = 1"},
        {16, 9, 9, 0, ""},
        {17, 8, 8, 12,
         "int receiver = 1493172225 int mess = 402 int s_time = 3 int dir = 788529153 int imm = 1 int "
         "grouping = 4"},
        {18, 9, 9, 12,
         "int receiver = 1493172225 int rec_time = 5 int mess = 403 int dir = 48 int grouping = 2"},
        {19, 1, 1, 4, "int layer = 7"},
        {20, 9, 9, 4, "int out_index = 2"},
        {23, 5, 5, 16, std::string("int child = ") + kText5 + " float x = 1 float y = 2 float z = 3"},
        {24, 5, 9, 8, std::string("int receiver = ") + kText5 + " int state = 1"},
        {26, 5, 5, 40, std::string("int item = ") + kText5 + " string text = \"ab\" bool deleteprev = 1"},
        {27, 9, 9, 0, ""},
        {28, 9, 9, 0, ""},
        {29, 4, 4, 8, "\"[ani_vcols]\" { float v0_r = 0.2 }"},
        {30, 4, 4, 12,
         "\"[start]\" { float v0_g = 0.4 } \"[dest]\" { float v0_a = 0 } float max_vel_in_time = 0.5"},
        {32, 7, 7, 8,
         "int Index = 1 int StartVol = 0 int EndVol = 200 int StartPan = 0 int EndPan = 255 int Looping = 1"},
        {33, 7, 7, 12, "string FileName = \"music\" int Vol = 100 int Loop = 0"},
        {34, 7, 7, 0, ""},
    };
    return kinds;
}

using AniTest = test::UISession;

TEST_F(AniTest, EveryKindIsMadeByBothFactoriesAndKeepsEveryFieldThroughBothForms) {
    // Codes 1 to 34 without 21, 22, 25 and 31 make 30 kinds. The check stops a row from being
    // dropped without notice.
    ASSERT_EQ(Kinds().size(), 30u);
    for (const KindCase& c : Kinds()) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        std::unique_ptr<cUI_Ani> made(cUI_AniList::CreateAction(c.kind));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Kind(), c.kind);
        EXPECT_EQ(made->Category(), c.category);
        // A new action covers the window 0 to 1 until SetTimes or a reader changes it.
        EXPECT_EQ(made->GetStart(), 0);
        EXPECT_EQ(made->GetEnd(), 1);

        cUI_AniList fromText;
        ASSERT_TRUE(ReadActions(AniBlock(c.kind, c.category, c.keys), fromText));
        cUI_Ani* action = First(fromText);
        ASSERT_NE(action, nullptr);
        // Reading must also link the action to its timeline, since an action reaches its clock
        // through owner.
        EXPECT_EQ(action->owner, &fromText);
        EXPECT_EQ(action->Kind(), c.kind);
        EXPECT_EQ(action->Category(), c.textCategory);
        EXPECT_EQ(action->GetStart(), 3);
        EXPECT_EQ(action->GetEnd(), 40);
        // Nothing here calls ComputeEndTime, so the text reader has to work out the end time
        // itself from the actions it read.
        EXPECT_EQ(fromText.GetEndTime(), 40);
        const std::string text = ActionText(*action);
        // The keys given are not the defaults: each is written back.
        if (!c.keys.empty()) {
            EXPECT_NE(text, ActionText(*made)) << text;
        }

        // Binary: the header and the kind's data, read back equal.
        const std::vector<std::uint8_t> bytes = ActionBytes(*action);
        // The header takes 8 bytes: two 16-bit values and a 32-bit word that carries the kind from
        // bit 4 upwards. Kind 1 therefore takes 8 + 28 = 36 bytes and kind 5, with no data, just
        // 8.
        EXPECT_EQ(bytes.size(), 8u + static_cast<std::size_t>(c.dataBytes));
        cUI_AniList fromBinary;
        ByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(fromBinary.ReadBinary(in, 1));
        // Nothing may be left over. A reader that took too few bytes would start the next action
        // of a real file in the wrong place.
        EXPECT_EQ(in.remaining(), 0u);
        ASSERT_NE(First(fromBinary), nullptr);
        EXPECT_EQ(First(fromBinary)->Kind(), c.kind);
        // Comparing both forms covers more than either one alone: the text shows the named keys,
        // and the bytes also show fields that the text does not carry.
        EXPECT_EQ(ActionText(*First(fromBinary)), text);
        EXPECT_EQ(ActionBytes(*First(fromBinary)), bytes);

        // Text written and read again.
        cUI_AniList again;
        // Cuts out what lies between the first opening and the last closing brace, which removes
        // the "actions" wrapper of ActionText and leaves the bare "[ani]" block. ReadActions then
        // puts its own "[ani_sys]" around it.
        const std::string block = text.substr(text.find('{') + 1, text.rfind('}') - text.find('{') - 1);
        ASSERT_TRUE(ReadActions(block, again));
        ASSERT_NE(First(again), nullptr);
        EXPECT_EQ(ActionText(*First(again)), text);

        // A clone is equal in every stored field.
        std::unique_ptr<cUI_Ani> clone(action->Clone());
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(ActionBytes(*clone), bytes);
        EXPECT_EQ(ActionText(*clone), text);
        // Assign copies only the base fields; AssignFrom everything.
        std::unique_ptr<cUI_Ani> assigned(cUI_AniList::CreateAction(c.kind));
        // After Assign the target should look like a new action that was given just the times and
        // the category. The kind's own data must still be at its defaults, which is why the
        // comparison is with fresh and not with the source.
        assigned->Assign(*action);
        std::unique_ptr<cUI_Ani> fresh(cUI_AniList::CreateAction(c.kind));
        fresh->SetTimes(3, 40);
        fresh->SetCategory(c.textCategory);
        EXPECT_EQ(ActionText(*assigned), ActionText(*fresh));
        // Runs on the same object, so AssignFrom has to replace the kind's data that Assign left
        // alone.
        assigned->AssignFrom(*action);
        EXPECT_EQ(ActionBytes(*assigned), bytes);
    }
}

// Separates what belongs to a running action from what is stored. A clone that took over the
// channel or the pending node would act on something the original started.
TEST_F(AniTest, ClonesLeaveRunTimeStateBehindAndBinaryOnlyFieldsSurvive) {
    cUI_Ani_Sound sound;
    sound.channel = 5;
    sound.started = true;
    sound.data.index = 3;
    std::unique_ptr<cUI_Ani> soundCopy(sound.Clone());
    const auto* sc = dynamic_cast<const cUI_Ani_Sound*>(soundCopy.get());
    // The value -1 stands for no channel, the state of a sound that has not been started. The
    // stored index must still come across.
    EXPECT_EQ(sc->channel, -1);
    EXPECT_FALSE(sc->started);
    EXPECT_EQ(sc->data.index, 3);
    cUI_Ani_Exit exit;
    // Lives on the stack, so the exit action may only point to it. Neither the clone, nor Reset,
    // nor the destructor may delete the node.
    cFR_If pending;
    exit.pendingNode = &pending;
    exit.data.outIndex = 4;
    std::unique_ptr<cUI_Ani> exitCopy(exit.Clone());
    EXPECT_EQ(dynamic_cast<const cUI_Ani_Exit*>(exitCopy.get())->pendingNode, nullptr);
    EXPECT_EQ(dynamic_cast<const cUI_Ani_Exit*>(exitCopy.get())->data.outIndex, 4);
    // Reset goes further than cloning: it drops the pending node and also returns the stored index
    // from 4 to 0.
    exit.Reset();
    EXPECT_EQ(exit.pendingNode, nullptr);
    EXPECT_EQ(exit.data.outIndex, 0);
    // Only the binary form carries the scale's x factor and the captured base.
    cUI_Ani_Scale_To scale;
    scale.data.targetXFactor = 2.5f;
    ANI_Add_Delta_Pos add;
    add.data.basePos = Float3{7, 8, 9};
    // The casts give both pointers the same type, which the braced list needs before the loop can
    // deduce its element type.
    for (const cUI_Ani* a : {static_cast<const cUI_Ani*>(&scale), static_cast<const cUI_Ani*>(&add)}) {
        const std::vector<std::uint8_t> bytes = ActionBytes(*a);
        cUI_AniList list;
        ByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(list.ReadBinary(in, 1));
        EXPECT_EQ(ActionBytes(*First(list)), bytes);
    }
    cUI_AniList fromText;
    ASSERT_TRUE(ReadActions(AniBlock(8, 3, "float tx_pos = 2"), fromText));
    // Text has no key for this factor, so an action read from text ends up with 1.0 and not with a
    // value left over from elsewhere.
    EXPECT_FLOAT_EQ(dynamic_cast<cUI_Ani_Scale_To*>(First(fromText))->data.targetXFactor, 1.0f);
}

TEST_F(AniTest, CodesThatNameNoKindAreRefusedByBothFactories) {
    // The gaps between the known codes (21, 22, 25, 31), zero, and codes past the last kind, 34.
    // Giving one of these numbers to a new kind means removing it here.
    for (std::int32_t code : {0, 21, 22, 25, 31, 35, 40, 63}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(cUI_AniList::CreateAction(code), nullptr);
        // The length is -1 and not 0, because 0 is a valid length for kinds without data, such as
        // 5 or 16.
        EXPECT_EQ(AniDataLength(code), -1);
        ByteWriter out;
        // Builds a header by hand: the window 0 to 1, then the kind shifted up by 4 bits. The 64
        // zero bytes after it make sure the action is refused for its kind and not for lack of
        // input.
        out.i16(0);
        out.i16(1);
        out.u32(static_cast<std::uint32_t>(code) << 4);
        out.zeros(64);
        ByteReader in(out.data().data(), out.size());
        cUI_AniList list;
        EXPECT_FALSE(list.ReadBinary(in, 1));
        // A refused action must not stay behind in the list half made.
        EXPECT_EQ(list.Actions().Count(), 0);
        cUI_AniList text;
        EXPECT_FALSE(ReadActions(AniBlock(code, 0, ""), text));
    }
}

// When all four corners share a colour, the writer chooses the shorter single-colour kind. The
// action in memory keeps its own kind, 9 or 10; the change shows only once the bytes are read
// back.
TEST_F(AniTest, UniformColoursAreWrittenAsTheSingleColourKinds) {
    cUI_Ani_Set_Colour set;
    set.data.colours.fill(Colour4{10, 20, 30, 40});
    ANI_Colour fade;
    fade.data.start.fill(Colour4{1, 2, 3, 4});
    fade.data.end.fill(Colour4{5, 6, 7, 8});
    fade.data.easeIn = 9;
    for (const cUI_Ani* action : {static_cast<const cUI_Ani*>(&set), static_cast<const cUI_Ani*>(&fade)}) {
        const std::vector<std::uint8_t> bytes = ActionBytes(*action);
        cUI_AniList list;
        ByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(list.ReadBinary(in, 1));
        const std::int32_t single = action->Kind() == 9 ? 29 : 30;
        EXPECT_EQ(First(list)->Kind(), single);
        // Kind 29 has 8 data bytes and kind 30 has 12, so with the 8-byte header the totals are 16
        // and 20. Without the shortening they would be 28 and 44.
        EXPECT_EQ(bytes.size(), single == 29 ? 16u : 20u);
    }
    cUI_AniList list;
    std::vector<std::uint8_t> bytes = ActionBytes(fade);
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(list.ReadBinary(in, 1));
    // The object that was read is of another class than the one written, so code that casts to
    // ANI_Colour after loading has to expect null here. The colours and the ease value must still
    // carry over.
    const auto* read = dynamic_cast<ANI_Colour_Single*>(First(list));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->data.start, (Colour4{1, 2, 3, 4}));
    EXPECT_EQ(read->data.end, (Colour4{5, 6, 7, 8}));
    EXPECT_EQ(read->data.easeIn, 9);
}

// A key that is missing from the text does not leave the constructor's value in place; the reader
// supplies a default of its own. Changing either set of defaults alters what existing files mean
// or what newly made actions do.
TEST_F(AniTest, TextReaderDefaultsDifferFromTheConstructors) {
    cUI_AniList list;
    ASSERT_TRUE(
        ReadActions("\"[ani]\" { int event_type = 8 \"[ani_base]\" { int event_type = 8 } }\n"
                    "\"[ani]\" { int event_type = 18 \"[ani_base]\" { int event_type = 18 } }\n"
                    "\"[ani]\" { int event_type = 15 }",
                    list));
    // The third block has no "[ani_base]" at all and is still accepted. The actions keep the order
    // of the text, which the First, next and Last lookups below rely on.
    ASSERT_EQ(list.Actions().Count(), 3);
    auto* scale = dynamic_cast<cUI_Ani_Scale_To*>(list.Actions().First()->item);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->data.start, (Float3{0, 0, 0}));
    EXPECT_EQ(scale->data.target, (Float3{0, 0, 0}));
    // The same field has two defaults: scale 1 on each axis from the constructor, but 0 when the
    // text leaves the target out.
    EXPECT_EQ(cUI_Ani_Scale_To().data.target, (Float3{1, 1, 1}));
    EXPECT_EQ(scale->Category(), 0);
    EXPECT_EQ(scale->GetStart(), 0);
    EXPECT_EQ(scale->GetEnd(), 1);
    auto* setTime = dynamic_cast<ANI_ExtSetTime*>(list.Actions().First()->next->item);
    ASSERT_NE(setTime, nullptr);
    // The reader's default is -1 while the constructor starts at 0, so a missing rec_time stays
    // distinguishable from a time of zero.
    EXPECT_EQ(setTime->data.time, -1);
    EXPECT_EQ(ANI_ExtSetTime().data.time, 0);
    auto* chars = dynamic_cast<cUI_Ani_Set_Char*>(list.Actions().Last()->item);
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(chars->data.string, "");
    EXPECT_EQ(cUI_Ani_Set_Char().data.string, "Not Def");
    EXPECT_FLOAT_EQ(chars->Speed(), 0.2f);
}

// A file-form target word: kind in the top byte, id below.
TEST_F(AniTest, TargetWordsAreRotatedBetweenFileAndMemory) {
    cUI_AniList list;
    ASSERT_TRUE(ReadActions(AniBlock(24, 5, "int receiver = 201326597"), list));
    const auto* activate = dynamic_cast<ANI_Activate*>(First(list));
    ASSERT_NE(activate, nullptr);
    // 201326597 is 12 * 16777216 + 5, so the top byte holds kind 12 and the rest id 5. Code in
    // memory must compare with MakeIdWord values and not with the number as the file has it.
    EXPECT_EQ(activate->data.receiver, MakeIdWord(12, 5));
    std::unique_ptr<cUI_Ani> copy(activate->Clone());
    copy->ReplaceTarget(MakeIdWord(12, 5), MakeIdWord(8, 9));
    EXPECT_EQ(dynamic_cast<ANI_Activate*>(copy.get())->data.receiver, MakeIdWord(8, 9));
    // The receiver is now (8, 9), so it no longer matches the word to be replaced. ReplaceTarget
    // must leave a target alone unless it equals the old word, otherwise renaming one element
    // would redirect actions aimed at others.
    copy->ReplaceTarget(MakeIdWord(12, 5), MakeIdWord(2, 2));
    EXPECT_EQ(dynamic_cast<ANI_Activate*>(copy.get())->data.receiver, MakeIdWord(8, 9));
}

TEST_F(AniTest, TheTextFormKeepsWhatItUsedToLose) {
    cUI_Ani_Set_Char chars;
    chars.data.fontIndex = 1;
    // The arguments are speed, display style, justification and capitals. 0.29 has no exact binary
    // value, so the packed word survives the trip through text only if writing and reading the
    // speed lead back to the same packed bits.
    chars.SetPacked(0.29f, 4, 1, false);
    const std::string text = ActionText(chars);
    EXPECT_NE(text.find("font_index = 1"), std::string::npos) << text;
    EXPECT_NE(text.find("d_style = 4"), std::string::npos) << text;
    cUI_AniList list;
    const std::string block = text.substr(text.find('{') + 1, text.rfind('}') - text.find('{') - 1);
    ASSERT_TRUE(ReadActions(block, list));
    const auto* read = dynamic_cast<cUI_Ani_Set_Char*>(First(list));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->data.fontIndex, 1);
    EXPECT_EQ(read->DrawStyle(), 4);
    EXPECT_EQ(read->data.packed, chars.data.packed);
    // Files written with the other spelling read too.
    cUI_AniList other;
    ASSERT_TRUE(ReadActions(AniBlock(15, 5, "int d_Style = 2"), other));
    EXPECT_EQ(dynamic_cast<cUI_Ani_Set_Char*>(First(other))->DrawStyle(), 2);
}

// The fields are filled to the last byte, so no zero ends the string. The reader has to stop at
// the field's width by itself and must neither run into the following data nor take bytes of the
// next action.
TEST_F(AniTest, StringFieldsWithoutTerminatorAreReadWithinTheirField) {
    struct Case {
        std::int32_t kind;
        std::size_t offset;  // of the string in the data
        std::size_t width;
        // One less than the width for kinds 15, 26 and 33, where the last byte is left for the
        // terminator. Kind 12 is stricter and keeps 13 characters of its 16-byte field.
        std::size_t kept;
    };
    for (const Case& c : {Case{15, 4, 68, 67}, Case{26, 4, 32, 31}, Case{33, 0, 9, 8}, Case{12, 0, 16, 13}}) {
        SCOPED_TRACE(c.kind);
        ByteWriter out;
        out.i16(0);
        out.i16(5);
        out.u32(static_cast<std::uint32_t>(c.kind) << 4);
        // The buffer has exactly the kind's data length and starts out zeroed, so the field under
        // test is the only part with unusual content.
        std::vector<std::uint8_t> data(static_cast<std::size_t>(AniDataLength(c.kind)), 0);
        for (std::size_t i = 0; i < c.width; ++i) data[c.offset + i] = 'x';
        if (c.kind == 26) data[0] = 5;  // an item word
        out.bytes(data.data(), data.size());
        out.bytes("yyyy", 4);  // what follows in the file
        ByteReader in(out.data().data(), out.size());
        cUI_AniList list;
        ASSERT_TRUE(list.ReadBinary(in, 1));
        // The four 'y' bytes must still be unread: an overlong string may not change how much
        // input an action consumes.
        EXPECT_EQ(in.remaining(), 4u);
        const cUI_Ani* a = First(list);
        std::string s;
        if (c.kind == 15) s = dynamic_cast<const cUI_Ani_Set_Char*>(a)->data.string;
        if (c.kind == 26) s = dynamic_cast<const cUI_Ani_Text_Set*>(a)->data.text;
        if (c.kind == 33) s = dynamic_cast<const cUI_Ani_StreamSound*>(a)->data.fileName;
        if (c.kind == 12) s = dynamic_cast<const cUI_Ani_Set_BMP*>(a)->data.name;
        EXPECT_EQ(s, std::string(c.kept, 'x'));
    }
    cUI_AniList list;
    ASSERT_TRUE(ReadActions(AniBlock(33, 7, "string FileName = \"averylongname\""), list));
    // The text reader applies the same limit as the binary field: of the 13 letters given, the 8
    // that fit into 9 bytes with a terminator are kept.
    EXPECT_EQ(dynamic_cast<cUI_Ani_StreamSound*>(First(list))->data.fileName, "averylon");
}

// ---- profiles ----

TEST(MotionProfile, TableOfPhases) {
    struct Case {
        const char* name;
        float s, e, now;
        std::int32_t start, end;
        std::uint8_t in, out;
        float expected;
    };
    // With 64 and 191 the ease-in lasts 100 * 64 / 255 = 25.098 units. At 10 the covered area is
    // 10 * 10 / (2 * 25.098) = 1.992, and 1.992 / 74.5 of the way is 2.674. At 50 it is 50 -
    // 12.549 = 37.451, giving 50.27. The ease-out mirrors the ease-in: at 90 the result is 100 -
    // 2.674. An empty window or a zero area would divide by zero, so those cases give the end
    // value.
    const Case cases[] = {
        {"linear halfway", 0, 100, 50, 0, 100, 0, 255, 50},
        {"linear quarter, offset window", 10, 20, 35, 10, 50, 0, 255, 16.25f},
        {"before the window", 3, 9, -1, 0, 10, 0, 255, 3},
        {"past the window", 3, 9, 10.5f, 0, 10, 0, 255, 9},
        {"eased, in the ease-in", 0, 100, 10, 0, 100, 64, 191, 2.674077f},
        {"eased, cruise", 0, 100, 50, 0, 100, 64, 191, 50.269772f},
        {"eased, in the ease-out", 0, 100, 90, 0, 100, 64, 191, 97.325923f},
        {"eased, at the start", 0, 100, 0, 0, 100, 64, 191, 0},
        {"eased, at the end", 0, 100, 100, 0, 100, 64, 191, 100},
        {"no window gives the end", 0, 100, 5, 5, 5, 0, 255, 100},
        {"no window, eased", 0, 100, 5, 5, 5, 64, 191, 100},
        {"no area gives the end", 0, 100, 5, 0, 10, 255, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(MotionProfile(c.s, c.e, c.now, c.start, c.end, c.in, c.out), c.expected, 1e-4);
    }
    // The cruise speed is 100 / D with D = 74.5.
    EXPECT_NEAR(MotionProfile(0, 100, 60, 0, 100, 64, 191) - MotionProfile(0, 100, 50, 0, 100, 64, 191),
                1000.0f / 74.5f, 1e-3);
}

// Uses 0 and 255 as ease values, the linear profile, so the results depend on the conversion
// alone. Cutting off the fraction would give 127 and not 128 halfway from 0 to 255.
TEST(ColourProfile, ChannelsConvertBackRounded) {
    struct Case {
        std::uint8_t s, e;
        float now;
        std::int32_t start, end;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {0, 255, 10, 0, 10, 255},  // the fraction 1.0 gives 255
        {0, 255, 5, 0, 10, 128},   // 127.5 + 0.5
        {255, 0, 0, 0, 10, 255},
        {10, 20, 3, 3, 3, 20},  // no window: the end colour
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProfileChannel(c.s, c.e, c.now, c.start, c.end, 0, 255), c.expected);
}

// ---- running on a timeline ----

class AniRunTest : public test::UISession {
protected:
    // A running event of the element holding the actions, in order.
    cUI_Event& Event(cUI_Element& element, std::vector<cUI_Ani*> actions, std::int32_t code = 101) {
        // The tests create the event and its actions with new and never delete them: the element's
        // event system takes the event, and the timeline takes the actions. An action must
        // therefore not be put into two events or live on the stack.
        auto* event = new cUI_Event();
        event->triggerCode = code;
        for (cUI_Ani* a : actions) event->timeline.AddAction(a);
        // Comes after the last AddAction, because the end time depends on the windows of the
        // actions already in the timeline.
        event->timeline.ComputeEndTime();
        EXPECT_EQ(element.EnsureEventSystem().AddEvent(event, &element), 1);
        event->SetActive(true, 0);
        return *event;
    }
    // Stops as soon as the clock has reached t, before the actions have run at t. StepTo(event, 5)
    // runs the times 0 to 4, and one more Step runs time 5. A one-shot can carry the clock beyond
    // t, and an event that ends also ends the loop.
    static void StepTo(cUI_Event& event, float t) {
        while (event.IsRunning() && event.timeline.current < t) event.timeline.Step(0, 1);
    }
};

TEST_F(AniRunTest, DefaultColourSingleFadesWhiteOutLinearly) {
    cUI_Poly element;
    auto* fade = new ANI_Colour_Single();
    fade->SetTimes(0, 10);
    cUI_Event& event = Event(element, {fade});
    event.timeline.Step(0, 1);
    EXPECT_EQ(element.VertexColour(2), (Colour4{255, 255, 255, 255}));
    StepTo(event, 5);
    event.timeline.Step(0, 1);  // runs at 5
    // Halfway through the window alpha stands at 127.5, which the vertex holds as 127.
    EXPECT_EQ(element.VertexColour(3), (Colour4{255, 255, 255, 127}));
    StepTo(event, 11);
    EXPECT_EQ(element.VertexColour(0), (Colour4{255, 255, 255, 0}));
}

// A one-shot does its work on its first pass and then moves the clock to the end of its own
// window. Actions whose window lies inside the part jumped over are never run, so overlapping a
// one-shot with others is not harmless.
TEST_F(AniRunTest, OneShotJumpsItsClockAndSkipsTheWindowsInsideIt) {
    cUI_Poly element;
    element.SetPosition({1, 2, 3});
    auto* colour = new cUI_Ani_Set_Colour_Single();
    colour->SetTimes(10, 50);
    colour->data.colour = Colour4{1, 2, 3, 4};
    auto* pos = new cUI_Ani_Set_Pos();
    pos->SetTimes(20, 30);
    pos->data.value = Float3{9, 9, 9};
    cUI_Event& event = Event(element, {colour, pos});
    StepTo(event, 10);
    event.timeline.Step(0, 1);
    EXPECT_EQ(element.VertexColour(0), (Colour4{1, 2, 3, 4}));
    // The colour runs at 10, moves the clock to its end at 50, and the step then adds 1. The
    // position action's window, 20 to 30, falls within that jump, so the element stays where it
    // was.
    EXPECT_FLOAT_EQ(event.timeline.current, 51.0f);
    EXPECT_EQ(element.GetPosition(), (Float3{1, 2, 3}));
}

TEST_F(AniRunTest, ContinuousKindsFollowTheClockAndShortOnesJumpIt) {
    cUI_Poly element;
    auto* move = new cUI_Ani_Move();
    move->SetTimes(0, 10);
    move->data.dest = Float3{100, 50, 0};
    cUI_Event& event = Event(element, {move});
    StepTo(event, 4);
    event.timeline.Step(0, 1);
    // Time 4 of 10 is 0.4 of the way from the origin to (100, 50, 0). The clock moves on by a
    // single unit, since a continuous action must not jump it.
    EXPECT_EQ(element.GetPosition(), (Float3{40, 20, 0}));
    EXPECT_FLOAT_EQ(event.timeline.current, 5.0f);

    cUI_Scene scene;  // angles are set only while the UI shows a scene
    System().SetCurrentScene(&scene);
    cUI_Poly other;
    auto* shortScale = new cUI_Ani_Set_Scale();
    shortScale->SetTimes(3, 4);
    shortScale->data.value = Float3{2, 2, 2};
    auto* same = new cUI_Ani_Set_Rotation();
    same->SetTimes(6, 6);
    same->data.value = Float3{0, 0, 30};
    cUI_Event& e2 = Event(other, {shortScale, same});
    StepTo(e2, 3);
    e2.timeline.Step(0, 1);
    EXPECT_FLOAT_EQ(e2.timeline.current, 5.0f);  // jumped to 4, then one step
    // A window of no length runs once, on the pass that crosses it.
    for (int i = 0; i < 3; ++i) e2.timeline.Step(0, 1);
    EXPECT_NEAR(other.GetWorldAngles().z, 30.0f, 1e-4);
    // The scene is a local of this test, so the UI has to let go of it before it is destroyed.
    System().SetCurrentScene(nullptr);
}

TEST_F(AniRunTest, ScaleToSetStartToEndStartsTheNextCycleFromTheTarget) {
    cUI_Poly element;
    auto* scale = new cUI_Ani_Scale_To();
    scale->SetTimes(0, 4);
    scale->data.start = Float3{1, 1, 1};
    scale->data.target = Float3{3, 3, 3};
    // Flag 1 is the set_start_to_end key of the text form: when a cycle is over, the start takes
    // the target's value.
    scale->data.flags = 1;
    cUI_Event& event = Event(element, {scale});
    StepTo(event, 100);
    EXPECT_FALSE(event.IsRunning());
    // The action changes its own stored start while running, so playing the event again does not
    // repeat the first cycle. This is still readable here because the finished event stays with
    // its element.
    EXPECT_EQ(scale->data.start, (Float3{3, 3, 3}));
    scale->data.target = Float3{5, 5, 5};
    event.SetActive(true, 0);
    event.timeline.Step(0, 1);
    // The restart begins at the scale 3 that the last cycle reached, not at the original 1, so
    // there is no visible jump.
    EXPECT_NEAR(element.GetWorldScale(false).x, 3.0f, 1e-5);
    event.timeline.Step(0, 1);
    event.timeline.Step(0, 1);  // 2 of 4: halfway from 3 to 5
    EXPECT_NEAR(element.GetWorldScale(false).x, 4.0f, 1e-5);
}

// The offset grows with the clock while the base is fixed early: it is read at time 0 and again at
// time 1, and kept from then on. Other actions can thus place the element at the start, but later
// moves are overwritten.
TEST_F(AniRunTest, AddDeltaPosAddsToThePositionReadInItsFirstTwoUnits) {
    cUI_Poly element;
    element.SetPosition({10, 0, 0});
    auto* add = new ANI_Add_Delta_Pos();
    add->SetTimes(0, 10);
    add->data.delta = Float3{100, 0, 0};
    cUI_Event& event = Event(element, {add});
    event.timeline.Step(0, 1);  // 0: base 10
    EXPECT_FLOAT_EQ(element.GetPosition().x, 10.0f);
    element.SetPosition({50, 0, 0});  // another action moves it
    event.timeline.Step(0, 1);        // 1: base read again
    // Base 50 plus a tenth of 100 gives 60.
    EXPECT_FLOAT_EQ(element.GetPosition().x, 60.0f);
    element.SetPosition({70, 0, 0});
    event.timeline.Step(0, 1);  // 2: base kept
    // Base 50 plus 20 gives 70. Reading the base again would have given 70 + 20 = 90, so the
    // result shows that the move to 70 was ignored.
    EXPECT_FLOAT_EQ(element.GetPosition().x, 70.0f);
    StepTo(event, 11);
    EXPECT_FLOAT_EQ(element.GetPosition().x, 150.0f);
}

// ---- appearance in a live scene ----

class LiveSceneTest : public AniRunTest {
protected:
    // The base class goes first because System() belongs to the session it sets up. The scene must
    // be live and current before a test adds elements, since actions look up their targets through
    // it.
    void SetUp() override {
        AniRunTest::SetUp();
        scene_.mode = cUI_Scene::kModeLive;
        System().SetCurrentScene(&scene_);
    }
    // Runs in the reverse order of SetUp: the UI first forgets the scene, then the elements go,
    // and the session they worked with ends last.
    void TearDown() override {
        System().SetCurrentScene(nullptr);
        scene_.Clear();
        AniRunTest::TearDown();
    }
    // Makes an element that belongs to scene_, so tests must not delete it. The id word and the
    // scene pointer are set before it joins the list; actions find their targets by that word, so
    // it has to be unique within a test.
    template <typename T>
    T* Add(std::uint32_t kind, std::uint32_t id) {
        auto* e = new T();
        e->SetIdWord(MakeIdWord(kind, id));
        e->scene = &scene_;
        scene_.Elements().Append(e);
        return e;
    }
    cUI_Scene scene_;
};

// Adding a character stops at eight: "abcdefg" still takes one, "abcdefgh" does not. A string
// given to an element without text is not cut, as "hello world" shows. Flag 2 removes the whole
// text, also when flag 1 is set with it. Text that becomes empty is null afterwards, not "".
TEST_F(LiveSceneTest, TextSetWorksAsAKeyPad) {
    struct Case {
        const char* before;  // null: no text
        const char* add;
        std::uint8_t flags;
        const char* after;  // null: no text
    };
    const Case cases[] = {
        {"abcdefg", "h", 0, "abcdefgh"},
        {"abcdefgh", "i", 0, "abcdefgh"},
        {nullptr, "hello world", 0, "hello world"},
        {"a", "", 1, nullptr},
        {nullptr, "", 1, nullptr},
        {"abc", "", 2, nullptr},
        {"abc", "", 3, nullptr},
    };
    auto* text = Add<cUI_Text>(kKindText, 5);
    cUI_Poly* owner = Add<cUI_Poly>(kKindPoly, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after ? c.after : "(none)");
        text->SetString(c.before);
        auto* set = new cUI_Ani_Text_Set();
        set->SetTimes(0, 3);
        // The action runs on the polygon but changes the text element with this id word, so the
        // key and the display can be separate elements.
        set->data.item = MakeIdWord(kKindText, 5);
        set->data.text = c.add;
        set->data.flags = c.flags;
        // Removes the event of the previous case, whose action would otherwise remain on the owner
        // beside the new one.
        owner->EnsureEventSystem().Clear();
        cUI_Event& event = Event(*owner, {set});
        event.timeline.Step(0, 1);
        // The action is a one-shot, and the clock jumps to its end at 3 and then steps to 4. This
        // also holds when the text was full or already empty, so a key press that changes nothing
        // does not delay the sequence.
        EXPECT_FLOAT_EQ(event.timeline.current, 4.0f);
        if (c.after)
            EXPECT_STREQ(text->GetText(), c.after);
        else
            EXPECT_EQ(text->GetText(), nullptr);
    }
}

TEST_F(LiveSceneTest, SetCharGivesATextElementItsStringFontAndStyle) {
    auto* text = Add<cUI_Text>(kKindText, 5);
    auto* chars = new cUI_Ani_Set_Char();
    chars->SetTimes(0, 1);
    chars->data.string = "Menu";
    chars->data.fontIndex = 3;
    chars->SetPacked(0.5f, 3, 2, true);
    cUI_Event& event = Event(*text, {chars});
    EXPECT_EQ(event.timeline.Step(0, 1), kAniContinue);
    // The capitals flag, the last argument of SetPacked, turns "Menu" into upper case on the
    // element. The action's own string is not what gets displayed.
    EXPECT_STREQ(text->GetText(), "MENU");
    EXPECT_EQ(text->FontIndex(), 3);
    EXPECT_EQ(text->Justification(), 2);
    EXPECT_EQ(text->DisplayStyle(), 3);
    EXPECT_FLOAT_EQ(text->typingSpeed, 0.5f);

    // Not a text element: nothing, the clock left alone.
    cUI_Poly* poly = Add<cUI_Poly>(kKindPoly, 1);
    auto* other = new cUI_Ani_Set_Char();
    other->SetTimes(0, 30);
    cUI_Event& e2 = Event(*poly, {other});
    e2.timeline.Step(0, 1);
    // The window is 0 to 30, so a jump would have left the clock at 31. On an element that is no
    // text the action does not count as done and takes no time away from the other actions.
    EXPECT_FLOAT_EQ(e2.timeline.current, 1.0f);
    // No element: the timeline holds.
    cUI_Ani_Set_Char lone;
    EXPECT_EQ(lone.Update(0, 1), kAniHold);
}

TEST_F(LiveSceneTest, SetBmpNamesThePictureByItsLowerCaseFileName) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    // The folder is cut off at either kind of slash, then the last extension, and the rest becomes
    // lower case. Only the last dot counts, so "Cup.x.BMP" gives "cup.x". Names without folder or
    // extension, the single blank and the empty name pass through unchanged.
    for (const Case& c : {Case{"Pics\\Logo.PNG", "logo"}, Case{"a/b/Cup.x.BMP", "cup.x"},
                          Case{"plain", "plain"}, Case{" ", " "}, Case{"", ""}}) {
        cUI_Ani_Set_BMP bmp;
        bmp.data.name = c.stored;
        EXPECT_EQ(bmp.PictureName(), c.shown);
    }
    // Only texture elements take a picture; others leave the clock alone.
    cUI_Poly* poly = Add<cUI_Poly>(kKindPoly, 1);
    auto* bmp = new cUI_Ani_Set_BMP();
    bmp->SetTimes(0, 20);
    bmp->data.name = "logo";
    cUI_Event& event = Event(*poly, {bmp});
    event.timeline.Step(0, 1);
    EXPECT_FLOAT_EQ(event.timeline.current, 1.0f);
    auto* texture = Add<cUI_Texture>(kKindTexture, 2);
    auto* blank = new cUI_Ani_Set_BMP();
    blank->SetTimes(0, 20);
    blank->data.name = " ";
    cUI_Event& e2 = Event(*texture, {blank});
    e2.timeline.Step(0, 1);
    // On a texture element even the blank name counts as done: the clock jumps to 20 and then
    // steps to 21, unlike on the polygon above.
    EXPECT_FLOAT_EQ(e2.timeline.current, 21.0f);
}

TEST_F(LiveSceneTest, SetLayerKeepsTheLayersLowBits) {
    cUI_Poly* poly = Add<cUI_Poly>(kKindPoly, 1);
    auto* layer = new cUI_Ani_Set_Layer();
    layer->data.layer = 7;
    // The layer action keeps the default window 0 to 1, so the first step already runs it.
    Event(*poly, {layer}).timeline.Step(0, 1);
    EXPECT_EQ(poly->GetDrawLayer(), 7);
}

// A cycle would make any walk over parents or children endless. The actions must treat such a
// target like one that does not exist and leave the tree as it was, which is also why the cases
// can share one tree.
TEST_F(LiveSceneTest, ReparentingRefusesACycleAsForAMissingElement) {
    cUI_Poly* a = Add<cUI_Poly>(kKindPoly, 1);
    cUI_Poly* b = Add<cUI_Poly>(kKindPoly, 2);
    b->SetParent(a, &scene_, true);
    ASSERT_EQ(b->GetParent(), a);
    struct Case {
        cUI_Element* actor;
        bool child;  // Set_Child, else Set_Parent
        std::uint32_t target;
    };
    const Case cases[] = {
        {a, false, MakeIdWord(kKindPoly, 2)},  // a under its own child
        {a, false, MakeIdWord(kKindPoly, 1)},  // a under itself
        {b, true, MakeIdWord(kKindPoly, 1)},   // b's parent as b's child
        {a, true, MakeIdWord(kKindPoly, 1)},   // a its own child
        {a, false, MakeIdWord(kKindPoly, 9)},  // missing
    };
    for (const Case& c : cases) {
        cUI_Ani* action;
        if (c.child) {
            auto* s = new cUI_Ani_Set_Child();
            s->data.child = c.target;
            action = s;
        } else {
            auto* s = new cUI_Ani_Set_Parent();
            s->data.parent = c.target;
            action = s;
        }
        action->SetTimes(0, 5);
        c.actor->EnsureEventSystem().Clear();
        Event(*c.actor, {action}).timeline.Step(0, 1);
        EXPECT_EQ(a->GetParent(), nullptr);
        EXPECT_EQ(b->GetParent(), a);
        // Just a is left at the top level, as b moved under it. A refused move must not take an
        // element off one list without putting it on another, or add it twice.
        EXPECT_EQ(scene_.Elements().Count(), 1);
    }
    // A sound move still works.
    cUI_Poly* c = Add<cUI_Poly>(kKindPoly, 3);
    auto* child = new cUI_Ani_Set_Child();
    child->data.child = MakeIdWord(kKindPoly, 3);
    child->data.position = Float3{4, 5, 0};
    b->EnsureEventSystem().Clear();
    Event(*b, {child}).timeline.Step(0, 1);
    EXPECT_EQ(c->GetParent(), b);
    // The child is placed at the position stored in the action, as well as being moved from the
    // top level to b.
    EXPECT_EQ(c->GetPosition(), (Float3{4, 5, 0}));
}

// The actions of the sample's animated screens, as their scenes hold them.
class SampleSceneAniTest : public test::SampleSceneSession {
protected:
    // Walks the tree depth first: an element's own actions come before those of its children.
    // Elements without an event system are skipped, but their children are still visited.
    static void Collect(ElementList& list, std::vector<cUI_Ani*>& out) {
        for (auto* node = list.First(); node; node = node->next) {
            if (cUI_Event_Sys* events = node->item->EventSystem()) {
                for (auto* e = events->Events().First(); e; e = e->next) {
                    for (auto* a = e->item->timeline.Actions().First(); a; a = a->next)
                        out.push_back(a->item);
                }
            }
            Collect(node->item->GetChildren(), out);
        }
    }
    // The pointers belong to the scene the renderer holds, so they must not be used after another
    // scene is loaded. If loading fails the result is empty, which is why callers check for that
    // before using it.
    std::vector<cUI_Ani*> SceneActions(const char* scene) {
        std::vector<cUI_Ani*> actions;
        Load(scene);
        if (!HasFatalFailure()) Collect(renderer_.Scene().Elements(), actions);
        return actions;
    }
};

TEST_F(SampleSceneAniTest, EveryKindAndEveryActionOfTheScenesAnswersTheReservedQueriesAlike) {
    std::set<std::int32_t> kinds;
    for (std::int32_t kind = 1; kind <= 34; ++kind) {
        const std::unique_ptr<cUI_Ani> action(cUI_AniList::CreateAction(kind));
        if (!action) continue;
        kinds.insert(kind);
        EXPECT_FALSE(action->ReservedQueryA()) << kind;
        EXPECT_EQ(action->ReservedQueryB(), 1) << kind;
    }
    // The loop skips codes that make no action, so without this count a factory that made nothing
    // would pass.
    EXPECT_EQ(kinds.size(), 30u);
    for (const char* scene : {"menus\\ANIMMENU.mnb", "menus\\BUSYMENU.mnb"}) {
        SCOPED_TRACE(scene);
        const std::vector<cUI_Ani*> actions = SceneActions(scene);
        // An empty list would let the loop below pass without checking anything.
        EXPECT_FALSE(actions.empty());
        for (const cUI_Ani* action : actions) {
            EXPECT_FALSE(action->ReservedQueryA()) << action->Kind();
            EXPECT_EQ(action->ReservedQueryB(), 1) << action->Kind();
        }
    }
}

TEST_F(SampleSceneAniTest, TheSceneTimeOffsetIsTheClockOfTheActionsTimelineSinceItsStart) {
    const std::vector<cUI_Ani*> actions = SceneActions("menus\\BUSYMENU.mnb");
    ASSERT_FALSE(actions.empty());
    cUI_Ani& action = *actions.front();
    ASSERT_NE(action.owner, nullptr);
    const struct {
        std::int16_t start;
        // The offset is the clock minus the start: 25 - 10 = 15. It is not limited at zero, so
        // before the action begins it is negative: 4.5 - 10 = -5.5. These values are exact as
        // floats, which allows the plain comparison.
        float clock, offset;
    } cases[] = {{10, 25.0f, 15.0f}, {10, 4.5f, -5.5f}, {0, 0.0f, 0.0f}, {40, 40.0f, 0.0f}};
    for (const auto& c : cases) {
        action.SetStart(c.start);
        // Moves the clock of the timeline that holds the action; the action keeps no time of its
        // own.
        action.owner->SetTime(c.clock);
        EXPECT_EQ(action.GetSceneTimeOffset(), c.offset) << c.start << " at " << c.clock;
    }
    // An action in no timeline has no clock.
    const std::unique_ptr<cUI_Ani> loose(cUI_AniList::CreateAction(13));
    ASSERT_NE(loose, nullptr);
    // A start other than zero shows that the result really is 0 without a timeline, and not the
    // -10 that a clock of zero would give.
    loose->SetStart(10);
    EXPECT_EQ(loose->GetSceneTimeOffset(), 0.0f);
}

}  // namespace
}  // namespace varnok::ui
