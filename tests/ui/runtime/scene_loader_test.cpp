/*
 * Builds scene files in memory, loads them and checks the element tree, the lookup tables and the
 * header values that result. SceneBytes writes a header and bare element records, EventBytes adds
 * event words behind one of them, and the tests hand the bytes to LoadSceneImage or place them in
 * a temporary menus folder for LoadScene. A second route starts from scene text:
 * SceneImageFromText turns it into a binary image, the loader reads that, and TextRoundTrip checks
 * that nothing is lost on the way back. The debug output hook and the platform base folder are
 * process-wide, so the tests that change them put the old value back.
 */
#include "ui/runtime/scene_loader.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/output_hooks.h"
#include "base/r2_tree.h"
#include "platform/path.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_session.h"
#include "tools/lib/r2_text.h"
#include "ui/elements/light.h"
#include "ui/elements/object.h"
#include "ui/elements/particle_emitter.h"
#include "ui/elements/poly.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/scene_text.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_hash.h"

namespace varnok::ui {
namespace {

using SceneLoaderTest = test::UISession;

// One element entry: a record of `kind` with id and parent id, then `extra` bytes.
struct Entry {
    // Kind and id are joined into one id word, so two entries may share an id when their kinds
    // differ.
    std::uint32_t kind;
    std::uint32_t id;
    std::uint32_t parent = 0;  // id of a poly parent, 0 for none
    // Only the count goes into the record. SceneBytes writes no event words, so a nonzero value
    // needs EventBytes to supply them, or else describes a damaged file.
    std::int16_t events = 0;
    const char* name = nullptr;
    // Zero bytes written after the record, filling the place of the block that some kinds store
    // there.
    std::size_t extra = 0;
};

// A marker no test uses as a real count. Zero or -1 would not serve as well, because negative
// counts such as -5 must reach the header unchanged.
constexpr std::int32_t kEntryCount = INT32_MIN;  // the header counts the entries given

// Lays out the header as two 4-byte words and 27 floats, 8 + 27 * 4 = 116 bytes, then one record
// per entry. A given count overrides the true number of entries, which is how the tests make a
// header that disagrees with its contents.
std::vector<std::uint8_t> SceneBytes(const std::vector<Entry>& entries, std::int32_t count = kEntryCount,
                                     float firstValue = 0.001f) {
    ByteWriter out;
    out.u32(0);
    out.i32(count != kEntryCount ? count : static_cast<std::int32_t>(entries.size()));
    for (int i = 0; i < 10; ++i) out.f32(i == 0 ? firstValue : 0.001f);
    for (int i = 0; i < 10; ++i) out.f32(10.0f + static_cast<float>(i));
    // The last value is 61 where a cleared scene holds 60, so a test can tell a value read from
    // the file from a default.
    for (float v : {60.0f, 85.0f, -60.0f, 45.0f, -45.0f, 0.0f, 61.0f}) out.f32(v);
    for (const Entry& e : entries) {
        ElementRecord r;
        r.id = IdWordToFile(MakeIdWord(e.kind, e.id));
        // The parent word is built with the poly kind whatever the child is, so an entry can only
        // name a poly as its parent. Zero means top level.
        r.parentId = e.parent ? IdWordToFile(MakeIdWord(kKindPoly, e.parent)) : 0;
        r.colours.fill(255);
        r.flags = (1u << 11) | (3u << 4);  // visible, layer 3
        r.evAmount = e.events;
        // The record stores a hash and not the name itself, so an entry without a name gets the
        // hash of the placeholder text.
        r.nameHash = HashNameLow(e.name ? e.name : "Not Defined");
        WriteElementRecord(out, r);
        out.zeros(e.extra);
    }
    return out.take();
}

// One poly with `events` events whose words follow its record.
std::vector<std::uint8_t> EventBytes(std::int16_t events, std::uint32_t word, std::uint32_t second = 0) {
    // Appending the words at the end puts them directly behind the record, because this single
    // poly is the last thing in the file and its kind has no block of its own.
    std::vector<std::uint8_t> bytes = SceneBytes({{kKindPoly, 1, 0, events}});
    ByteWriter out;
    out.u32(word);
    // The second word is written for two or more events, so a larger count than two would leave
    // the file short.
    if (events > 1) out.u32(second);
    bytes.insert(bytes.end(), out.data().begin(), out.data().end());
    return bytes;
}

// Lists the direct children in list order, with the kind removed from each id word; grandchildren
// are left out.
std::vector<std::uint32_t> ChildIds(const cUI_Element& e) {
    std::vector<std::uint32_t> ids;
    for (ElementNode* n = e.GetChildren().First(); n; n = n->next) ids.push_back(IdWordId(n->item->IdWord()));
    return ids;
}

// The folder part is cut at either kind of slash and the result goes under menus. Only the last
// extension changes, so Hub.x.mnu becomes Hub.x.mnb, and a name without an extension gets none.
TEST(SceneFile, PathOfAName) {
    struct Case {
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"Main.mnu", "menus\\Main.mnb"},
        {"C:\\work\\menus\\Main.mnu", "menus\\Main.mnb"},
        {"a/b/Hub.x.mnu", "menus\\Hub.x.mnb"},
        {"Plain", "menus\\Plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(SceneFilePath(c.name), c.path) << c.name;
}

// Zero and -1 mean different things: kinds 17 and 89 are stored as the common record alone, while
// -1 marks a kind that has no stored form, such as 3 or 90.
TEST(SceneFile, KindBlockSizes) {
    struct Case {
        std::uint32_t kind;
        std::int32_t bytes;
    };
    const Case cases[] = {{2, 52},   {4, 16},   {5, 8},   {8, 24},  {12, 156}, {17, 0},
                          {79, 20},  {85, 92},  {86, 32}, {87, 24}, {88, 28},  {89, 0},
                          {91, 100}, {92, 156}, {93, 28}, {3, -1},  {90, -1},  {0, -1}};
    for (const Case& c : cases) EXPECT_EQ(SceneKindBlockBytes(c.kind), c.bytes) << c.kind;
}

// A file with no elements is a valid load and answers 1, so callers cannot take success to mean
// that the tables exist.
TEST_F(SceneLoaderTest, EmptySceneHasNoTables) {
    cUI_Scene scene;
    ASSERT_EQ(LoadSceneImage(scene, SceneBytes({})), 1);
    EXPECT_TRUE(scene.Elements().IsEmpty());
    EXPECT_FALSE(scene.TablesBuilt());
}

// Entry 5 names parent 2 before 2 has been read, and 8 hangs under 5, so parents must be found
// whatever the file order. The result is 2 with children 5 and 7, 8 below 5, and 9 beside 2.
TEST_F(SceneLoaderTest, ChildBeforeParentAndTwoChildrenOfOneParent) {
    cUI_Scene scene;
    ASSERT_EQ(
        LoadSceneImage(
            scene,
            SceneBytes(
                {{kKindPoly, 5, 2}, {kKindPoly, 2}, {kKindPoly, 7, 2}, {kKindPoly, 9}, {kKindPoly, 8, 5}})),
        1);
    ASSERT_EQ(scene.Elements().Count(), 2);
    cUI_Element* parent = scene.Elements().First()->item;
    EXPECT_EQ(IdWordId(parent->IdWord()), 2u);
    EXPECT_EQ(ChildIds(*parent), (std::vector<std::uint32_t>{5, 7}));
    cUI_Element* five = parent->GetChildren().First()->item;
    EXPECT_EQ(five->GetParent(), parent);
    EXPECT_EQ(ChildIds(*five), (std::vector<std::uint32_t>{8}));
    // Top-level elements keep their file order too: 2 comes first and 9 last.
    EXPECT_EQ(IdWordId(scene.Elements().Last()->item->IdWord()), 9u);
    EXPECT_TRUE(scene.TablesBuilt());
    for (std::uint32_t id : {2u, 5u, 7u, 8u, 9u}) {
        cUI_Element* e = scene.FindElementById(MakeIdWord(kKindPoly, id));
        ASSERT_NE(e, nullptr) << id;
        EXPECT_EQ(e->scene, &scene);
        EXPECT_EQ(e->GetLayer(), 3);
    }
    EXPECT_EQ(scene.FindElementById(MakeIdWord(kKindPoly, 3)), nullptr);
    EXPECT_EQ(scene.FindElementById(MakeIdWord(kKindMenu, 2)), nullptr);  // same id, other kind
    // The serial counter now lies above every element id.
    EXPECT_EQ(System().Resources()->LastSerial(), 9u);
}

// An unresolved parent is not an error. The load still answers 1 and keeps the element, so a
// broken link costs the hierarchy but not the element.
TEST_F(SceneLoaderTest, ParentMissingStaysAtTopLevel) {
    cUI_Scene scene;
    ASSERT_EQ(LoadSceneImage(scene, SceneBytes({{kKindPoly, 1, 40}, {kKindPoly, 2, 2}})), 1);
    EXPECT_EQ(scene.Elements().Count(), 2);  // no parent 40; 2 cannot be its own parent
}

TEST_F(SceneLoaderTest, KindThatCreatesNothingIsSkipped) {
    cUI_Scene scene;
    // A camera (3) and a tree menu (90) cannot be stored: only their records are consumed.
    ASSERT_EQ(LoadSceneImage(scene, SceneBytes({{3, 1}, {kKindPoly, 2}, {90, 3}, {kKindPoly, 4}})), 1);
    // Poly 4 arrives only if each skipped entry used up exactly one record; a wrong length would
    // shift every entry after it.
    EXPECT_EQ(scene.Elements().Count(), 2);
}

TEST_F(SceneLoaderTest, HeaderValueTablesReadBack) {
    cUI_Scene scene;
    ASSERT_EQ(LoadSceneImage(scene, SceneBytes({{kKindPoly, 1}}, kEntryCount, 0.5f)), 1);
    EXPECT_FLOAT_EQ(scene.valueTable1[0], 0.5f);
    EXPECT_FLOAT_EQ(scene.valueTable1[9], 0.001f);
    // The second table is written as 10 plus the index, so entry 3 reads 13 and a shifted read
    // would show.
    EXPECT_FLOAT_EQ(scene.valueTable2[3], 13.0f);
    EXPECT_FLOAT_EQ(scene.valueGroup3[6], 61.0f);
    scene.Clear();
    // Clear brings back the default of 60 in place of the 61 that the file supplied.
    EXPECT_FLOAT_EQ(scene.valueGroup3[6], 60.0f);
}

// The hook receives nothing but the text, so the captured lines have to live outside the test
// body. Each is copied into a string.
std::vector<std::string> g_lines;
void Capture(const char* text) {
    g_lines.emplace_back(text);
}

// Every damaged file stops the load cleanly: answer 0, an empty scene, a log line.
TEST_F(SceneLoaderTest, DamagedFilesStopTheLoad) {
    struct Case {
        const char* fault;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> shortHeader = SceneBytes({});
    // Cuts the 116-byte header down to 100, inside its last group of floats.
    shortHeader.resize(100);
    std::vector<std::uint8_t> shortRecord = SceneBytes({{kKindPoly, 1}, {kKindPoly, 2}});
    // The first poly is complete and the second lacks its last 10 bytes, so the load must also
    // drop the element it had already read.
    shortRecord.resize(shortRecord.size() - 10);
    std::vector<std::uint8_t> shortKindBlock =
        SceneBytes({{kKindPoly, 1}, {kKindText, 2, 0, 0, nullptr, 100}});
    // A tab list (kind 87, a 24-byte block) that counts one tab entry the
    // file does not hold: the count stands 20 bytes into its block.
    std::vector<std::uint8_t> tabsBeyondTheFile = SceneBytes({{kKindPoly, 1}, {87, 2, 0, 0, nullptr, 24}});
    // With 188-byte records this is byte 116 + 376 + 20 = 512, the low byte of the count, which
    // turns zero tab entries into one.
    tabsBeyondTheFile[kSceneHeaderBytes + 2 * kElementRecordBytes + 20] = 1;
    // An event word holds the code in its low half and the action count in its high half, so
    // 0x00010065 is code 101 with one action. The events_missing case declares two events and
    // supplies no words, and count_beyond_the_entries promises three records but holds one.
    const Case cases[] = {
        {"empty_file", {}},
        {"short_header", shortHeader},
        {"short_record", shortRecord},
        {"count_beyond_the_entries", SceneBytes({{kKindPoly, 1}}, 3)},
        {"negative_count", SceneBytes({{kKindPoly, 1}}, -5)},
        {"kind_block_cut_short", shortKindBlock},
        {"tab_entries_beyond_the_file", tabsBeyondTheFile},
        {"events_missing", SceneBytes({{kKindPoly, 1, 0, 2}})},
        {"event_with_actions_of_unknown_length", EventBytes(1, 0x00010065u)},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t>& bytes = c.bytes;
        // Emptied for every case, since the check below expects exactly one line from each load.
        g_lines.clear();
        OutputHook saved = DebugOutputHook;
        DebugOutputHook = Capture;
        cUI_Scene scene;
        EXPECT_EQ(LoadSceneImage(scene, bytes), 0) << c.fault;
        // Put back straight after the load, so that later output goes to the usual hook again.
        DebugOutputHook = saved;
        EXPECT_TRUE(scene.Elements().IsEmpty()) << c.fault;
        EXPECT_FALSE(scene.TablesBuilt()) << c.fault;
        EXPECT_EQ(g_lines.size(), 1u) << c.fault;
    }
}

TEST_F(SceneLoaderTest, EventsOfAnElementLoad) {
    cUI_Scene scene;
    // Code 101 with no actions, then code 538 with an action count of 0x8000,
    // which reads as no actions.
    ASSERT_EQ(LoadSceneImage(scene, EventBytes(2, 0x00000065u, 0x8000021Au)), 1);
    cUI_Element* e = scene.FindElementById(MakeIdWord(kKindPoly, 1));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->EventSystem(), nullptr);
    EXPECT_EQ(e->EventSystem()->Count(), 2);
    EXPECT_NE(e->EventSystem()->Find(kTriggerReEntry), nullptr);
    // Loading adds the events but does not start them.
    EXPECT_FALSE(e->EventSystem()->Find(kTriggerCreate)->IsRunning());
    // A repeated code is not added.
    ASSERT_EQ(LoadSceneImage(scene, EventBytes(2, 0x00000065u, 0x00000065u)), 1);
    // The first element now has one event and not two, which also shows that a second load into
    // the same scene replaces the elements of the first.
    EXPECT_EQ(scene.Elements().First()->item->EventSystem()->Count(), 1);
}

// Damaged data read as the next entry: an element without events followed by
// stray event bytes makes the load stop at those bytes.
TEST_F(SceneLoaderTest, EventDataAfterAnElementWithoutEventsIsReadAsAnEntry) {
    // The header promises two entries but holds one record, so the loader tries to read a 188-byte
    // record from the 8 stray bytes and runs out.
    std::vector<std::uint8_t> bytes = SceneBytes({{kKindPoly, 1}}, 2);
    for (int i = 0; i < 8; ++i) bytes.push_back(0x01);
    cUI_Scene scene;
    EXPECT_EQ(LoadSceneImage(scene, bytes), 0);
}

// Points the platform's base folder at a temporary folder for the lifetime of the object. The old
// folder is saved before the constructor body sets the new one, and restored before the temporary
// folder is destroyed.
class SceneFolder {
public:
    SceneFolder() : previous_(platform::BaseFolder()) { platform::SetBaseFolder(dir_.path().string()); }
    ~SceneFolder() { platform::SetBaseFolder(previous_); }
    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        // The string is built from a byte range, so zero bytes in the image do not end it early.
        dir_.write(relative, std::string(bytes.begin(), bytes.end()));
    }

private:
    test::TempDir dir_;
    std::string previous_;
};

// Only the file name of the given path counts: D:\game\Main.mnu leads to menus\Main.mnb under the
// base folder. CountElements includes nested elements, so the poly and its child make 2.
TEST_F(SceneLoaderTest, LoadSceneFromTheMenusFolder) {
    SceneFolder folder;
    folder.Write("menus/Main.mnb", SceneBytes({{kKindPoly, 1}, {kKindPoly, 2, 1}}));
    cUI_Scene scene;
    ASSERT_EQ(LoadScene(&scene, "D:\\game\\Main.mnu"), 1);
    EXPECT_EQ(CountElements(scene.Elements()), 2);
}

// A file that cannot be found still empties the scene, so a caller must not expect the old menu to
// survive a failed load.
TEST_F(SceneLoaderTest, MissingFileGivesZeroAndAnEmptyScene) {
    SceneFolder folder;
    cUI_Scene scene;
    auto* stale = new cUI_Poly();
    stale->SetIdWord(MakeIdWord(kKindPoly, 1));
    scene.Elements().Append(stale);
    EXPECT_EQ(LoadScene(&scene, "Nowhere.mnu"), 0);
    EXPECT_TRUE(scene.Elements().IsEmpty());
}

// Unlike a missing file, a null or empty name is turned away before the scene is cleared, so the
// existing element stays. A null scene also answers 0.
TEST_F(SceneLoaderTest, NullOrEmptyNameLeavesTheSceneUntouched) {
    cUI_Scene scene;
    auto* e = new cUI_Poly();
    e->SetIdWord(MakeIdWord(kKindPoly, 1));
    scene.Elements().Append(e);
    EXPECT_EQ(LoadScene(&scene, nullptr), 0);
    EXPECT_EQ(LoadScene(&scene, ""), 0);
    EXPECT_EQ(LoadScene(nullptr, "Main.mnu"), 0);
    EXPECT_EQ(scene.Elements().Count(), 1);
}

// The scene writer's path: text sections -> elements -> binary scene -> loader.
// The binary scene of a scene text (false, with the reason, when the text
// does not read).
::testing::AssertionResult SceneImageFromText(const char* text, std::vector<std::uint8_t>& image) {
    R2Tree tree;
    tree.Init(65536, 65536, 65536);
    std::vector<std::uint8_t> data;
    std::string error;
    if (!R2TextToTree(text, tree, data, error)) return ::testing::AssertionFailure() << error;
    cUI_Scene source;
    if (!ReadSceneText(tree, source, error)) return ::testing::AssertionFailure() << error;
    // The image is plain bytes, so it stays valid after the tree and the source scene go out of
    // scope.
    image = WriteSceneImage(source);
    return ::testing::AssertionSuccess();
}

// The scene written as text and read into `again`.
::testing::AssertionResult TextRoundTrip(cUI_Scene& scene, cUI_Scene& again) {
    R2Tree out;
    out.Init(65536, 65536, 65536);
    if (!WriteSceneText(scene, out)) return ::testing::AssertionFailure() << "not written";
    std::string error;
    if (!ReadSceneText(out, again, error)) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
}

TEST_F(SceneLoaderTest, SceneBuiltFromTextLoadsIntoItsTree) {
    // The kind sits in the top byte of an id: 1493172225 is 0x59000001, kind 89 with id 1. The
    // label, id 3, comes before its parent in the text to test the ordering here as well.
    const char* text =
        "scene {\n"
        "  object_1 { \"[poly]\" { \"[base info]\" { string name = \"Button Label\"\n int id = 1493172227\n"
        "        int p_id = 1493172225\n float pos_x = 12.5\n int layer = 8 } } }\n"  // 0x59000003 under 1
        "  object_2 { \"[poly]\" { \"[base info]\" { string name = \"Panel\"\n int id = 1493172225\n"
        "        float width = 300\n float height = 200\n string callback = \"test1\" } } }\n"
        "  object_3 { \"[poly]\" { \"[base info]\" { string name = \"Shadow\"\n int id = 1493172226\n"
        "        int p_id = 1493172225\n \"[base_vcols]\" { float v0_a = 0 } } } }\n"
        "}\n";
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(SceneImageFromText(text, image));
    // Three polys without events or kind blocks take 116 + 3 * 188 = 680 bytes.
    EXPECT_EQ(image.size(), kSceneHeaderBytes + 3 * kElementRecordBytes);

    cUI_Scene scene;
    ASSERT_EQ(LoadSceneImage(scene, image), 1);
    ASSERT_EQ(scene.Elements().Count(), 1);
    cUI_Element* panel = scene.FindElementByName("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel, scene.Elements().First()->item);
    EXPECT_EQ(panel->GetWidth(), 300);
    EXPECT_EQ(panel->CallbackName(), "test1");
    // Children follow their order in the text, label 3 before shadow 2, and not the order of their
    // ids.
    EXPECT_EQ(ChildIds(*panel), (std::vector<std::uint32_t>{3, 2}));
    cUI_Element* label = scene.FindElementByName("Button Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetPosition().x, 12.5f);
    EXPECT_EQ(label->GetLayer(), 8);
    EXPECT_FALSE(label->HasName());  // the file keeps only the hash
    EXPECT_EQ(scene.FindElementByName("Shadow")->VertexColour(0).a, 0);

    // Written back as text, the scene reads and writes the same again.
    cUI_Scene again;
    ASSERT_TRUE(TextRoundTrip(scene, again));
    EXPECT_EQ(WriteSceneImage(again), WriteSceneImage(scene));
}

// The writer's records of the 3D kinds: poly and emitter the 188-byte
// common record only, the light 16 bytes more, the object 52 more; read
// back they keep their kinds and settings, and written as text and read
// again they write the same file.
TEST(SceneText, ThreeDimensionalKindsWriteTheirRecordSizes) {
    // The top byte of each id matches its block's kind: 67108866 is 0x04000002 (light, kind 4),
    // 33554435 is 0x02000003 (object, kind 2) and 285212676 is 0x11000004 (emitter, kind 17).
    const char* text =
        "scene {\n"
        "  object_1 { \"[poly]\" { \"[base info]\" { string name = \"P\"\n int id = 1493172225 } } }\n"
        "  object_2 { \"[light]\" { \"[base info]\" { string name = \"L\"\n int id = 67108866 }\n"
        "        int type = 0\n float m_ConeAngle = 90 } }\n"
        "  object_3 { \"[object]\" { \"[base info]\" { string name = \"O\"\n int id = 33554435 }\n"
        "        int env_on = 1\n int env_amat = 2\n float env_shiny = 0.5\n float bump_bumpiness = 6 } }\n"
        "  object_4 { \"[emitter]\" { \"[base info]\" { string name = \"E\"\n int id = 285212676 } } }\n"
        "}\n";
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(SceneImageFromText(text, image));
    // The light takes 188 + 16 = 204 bytes and the object 188 + 52 = 240, in line with the sizes
    // SceneKindBlockBytes gives for kinds 4 and 2.
    EXPECT_EQ(image.size(), kSceneHeaderBytes + 188u + 204u + 240u + 188u);
    cUI_Scene scene;
    ASSERT_EQ(LoadSceneImage(scene, image), 1);
    auto* light = dynamic_cast<cUI_Light*>(scene.FindElementByName("L"));
    auto* object = dynamic_cast<cUI_Object*>(scene.FindElementByName("O"));
    ASSERT_NE(dynamic_cast<cUI_Poly*>(scene.FindElementByName("P")), nullptr);
    ASSERT_NE(dynamic_cast<cUI_ParticleEmitter*>(scene.FindElementByName("E")), nullptr);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(light->type, 0);
    EXPECT_EQ(light->coneAngle, 90.0f);
    EXPECT_EQ(object->envOn, 1);
    EXPECT_EQ(object->envAmat, 2);
    EXPECT_EQ(object->envShiny, 0.5f);
    EXPECT_EQ(object->bumpBumpiness, 6.0f);
    cUI_Scene again;
    ASSERT_TRUE(TextRoundTrip(scene, again));
    EXPECT_EQ(WriteSceneImage(again), WriteSceneImage(scene));
}

// The text parses as a tree, so the failure comes from ReadSceneText, and its message must name
// the block for the writer of the scene to find it.
TEST(SceneText, UnknownKindBlockIsAnError) {
    R2Tree tree;
    tree.Init(4096, 4096, 4096);
    std::vector<std::uint8_t> data;
    std::string error;
    ASSERT_TRUE(R2TextToTree("scene { object_1 { \"[spinner]\" { } } }", tree, data, error)) << error;
    cUI_Scene scene;
    EXPECT_FALSE(ReadSceneText(tree, scene, error));
    EXPECT_NE(error.find("[spinner]"), std::string::npos) << error;
}

}  // namespace
}  // namespace varnok::ui
