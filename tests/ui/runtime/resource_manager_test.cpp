/*
 * Takes resources through registration, lookup, reference counting, loading and release, using
 * files put into the session's folder or packed into an archive. AddResource turns a name and a
 * kind into an id word, and FindById or FindByName leads from there to the resource. A picture
 * gets its texture only when EnsureTextureLoaded asks for it, and releasing or removing the
 * resource gives up the manager's hold on the engine object. Later tests cover texture pages, PNG
 * decoding, the two texture lookups the engine side uses, numbered animation frames and the
 * archive's badges.
 */
#include "ui/runtime/resource_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/image.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/scene_world.h"
#include "tests/support/sample_data.h"
#include "tests/support/ui_device_session.h"
#include "tools/lib/wad_writer.h"
#include "tools/tool_file_io.h"

namespace varnok::ui {
namespace {

using test::Bytes;
using test::SolidPng;

using ResourceManagerTest = test::UIDeviceSession;

TEST_F(ResourceManagerTest, SameFileNameTwiceGivesTheFirstIdWordAndKeepsItsCount) {
    const std::uint32_t first = Manager().AddResource("textures\\ball.png", kResourceTexture, false);
    // An id word is the serial times 256 plus the kind, and serials begin at 1, so a valid word is
    // at least 256.
    ASSERT_GE(first, 256u);
    EXPECT_EQ(first & 0xFF, kResourceTexture);
    cUI_Resource* ball = Manager().FindById(first);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->Name(), "ball.png");  // the file name part only
    ball->AddRef();
    // Another directory, another case and another kind: the same resource.
    EXPECT_EQ(Manager().AddResource("elsewhere/BALL.PNG", kResourceEmitter, false), first);
    // The repeated AddResource took no reference: the count is still the 1 from AddRef. It also
    // ignored the new kind, since the id word it returned still carries the texture kind.
    EXPECT_EQ(ball->RefCount(), 1);
    EXPECT_EQ(Manager().Resources().Count(), 1);
}

TEST_F(ResourceManagerTest, StartingCountsAndWhatReleasingToZeroLeaves) {
    // startCount is the reference count straight after AddResource; survivesRelease tells whether
    // the resource can still be found after one release.
    struct Case {
        const char* name;
        std::uint8_t kind;
        bool keep;
        std::int16_t startCount;
        bool survivesRelease;
    };
    const Case cases[] = {
        {"stadium.dff", kResourceModel, false, 1, false},  // no model file: registered without a clump
        {"ball.png", kResourceTexture, true, 0, true},     {"ball2.png", kResourceTexture, false, 0, false},
        {"run.anm", kResourceAnimation, true, 0, false},  // keep counts only for pictures
        {"sparks.emt", kResourceEmitter, false, 0, false},
    };
    // Pictures are refused without a file, so ball2 needs one. The model, animation and emitter
    // rows register without any.
    Put("textures/ball2.PNG", SolidPng(1, 1, 1, 2, 3));
    for (const Case& c : cases) {
        const std::uint32_t id = Manager().AddResource(c.name, c.kind, c.keep);
        ASSERT_NE(id, 0u) << c.name;
        cUI_Resource* r = Manager().FindById(id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->RefCount(), c.startCount) << c.name;
        EXPECT_EQ(r->EngineObject(), nullptr) << c.name;  // nothing built before first use
        // Down to zero (kind 2 from one, the others from zero to minus one).
        EXPECT_EQ(Manager().ReleaseById(id), 1);
        // Only the picture registered with keep is still there after its release. The animation
        // asked for keep too and went all the same.
        EXPECT_EQ(Manager().FindById(id) != nullptr, c.survivesRelease) << c.name;
    }
}

// The result of ReadFile is not checked here, because an ASSERT cannot be used in a function that
// returns a value. Callers must check the size before using the bytes.
Bytes SampleCube() {
    Bytes bytes;
    varnok::tools::ReadFile(test::SampleDataFolder() + "/Objects/cube.mdl", bytes);
    return bytes;
}

// Collects the geometry of each atomic in the clump. The lambda captures nothing so that it can
// serve as a plain callback, and the vector reaches it through the void pointer. The pointers are
// borrowed: no reference is taken, so they are good only while the clump lives.
std::vector<engine::Geometry*> AtomicGeometries(engine::Clump* clump) {
    std::vector<engine::Geometry*> geometries;
    engine::ForEachClumpAtomic(
        clump,
        [](engine::Atomic* a, void* out) {
            static_cast<std::vector<engine::Geometry*>*>(out)->push_back(a->geometry);
            return a;
        },
        &geometries);
    return geometries;
}

TEST_F(ResourceManagerTest, AModelIsReadFromTheObjectsFolderIntoAClumpAndReleasedFromItsWorld) {
    const Bytes cube = SampleCube();
    ASSERT_FALSE(cube.empty());
    Put("Objects/cube.mdl", cube);
    // The mesh folder in the name is not where the file is looked for.
    const std::uint32_t id = Manager().AddResource("meshes\\cube.mdl", kResourceModel, false);
    ASSERT_NE(id, 0u);
    cUI_Resource* r = Manager().FindById(id);
    ASSERT_NE(r, nullptr);
    // EngineObject is untyped. The cast is right only because the resource was registered as
    // kResourceModel.
    auto* clump = static_cast<engine::Clump*>(r->EngineObject());
    ASSERT_NE(clump, nullptr);
    // The sample cube: one atomic whose geometry has 4 vertices on each of 6 faces.
    const std::vector<engine::Geometry*> geometries = AtomicGeometries(clump);
    ASSERT_EQ(geometries.size(), 1u);
    ASSERT_NE(geometries[0], nullptr);
    EXPECT_EQ(geometries[0]->vertexCount, 24);
    // Two triangles on each of the six faces.
    EXPECT_EQ(geometries[0]->triangleCount, 12);
    // Releasing the last reference takes the clump out of the world it was put in.
    const engine::EngineBoundingBox box{{10, 10, 10}, {-10, -10, -10}};
    engine::SceneWorld* world = engine::CreateSceneWorld(&box);
    ASSERT_NE(world, nullptr);
    ASSERT_NE(engine::AddClumpToSceneWorld(world, clump), nullptr);
    EXPECT_EQ(world->clumpCount, 1u);
    // A model starts with a count of one, so this single release destroys the clump. From here on
    // clump and geometries point at freed objects, and only the world may be looked at.
    EXPECT_EQ(Manager().ReleaseById(id), 1);
    EXPECT_EQ(Manager().FindById(id), nullptr);
    EXPECT_EQ(world->clumpCount, 0u);
    // The world goes last, since the release above still had to take the clump out of it.
    engine::DestroySceneWorld(world);
}

TEST_F(ResourceManagerTest, AModelFileCutShortOrAbsentRegistersWithoutAClump) {
    Bytes cut = SampleCube();
    ASSERT_GT(cut.size(), 200u);
    // Cutting the tail leaves a valid beginning, so reading fails partway through and not at the
    // first bytes.
    cut.erase(cut.end() - 100, cut.end());
    Put("Objects/cut.mdl", cut);
    for (const char* name : {"cut.mdl", "absent.mdl"}) {
        const std::uint32_t id = Manager().AddResource(name, kResourceModel, false);
        ASSERT_NE(id, 0u) << name;
        // A damaged file and an absent one end alike: the id word is valid but there is no clump,
        // so users of a model must check EngineObject for null.
        EXPECT_EQ(Manager().FindById(id)->EngineObject(), nullptr) << name;
        EXPECT_EQ(Manager().ReleaseById(id), 1);
    }
}

TEST_F(ResourceManagerTest, RefusedNamesKindsAndIds) {
    EXPECT_EQ(Manager().AddResource(nullptr, kResourceTexture, false), 0u);
    EXPECT_EQ(Manager().AddResource("ball", 0, false), 0u);
    EXPECT_EQ(Manager().AddResource("ball", 96, false), 0u);
    EXPECT_EQ(Manager().AddResource("ball", 5, false), 0u);  // a kind nothing loads
    EXPECT_EQ(Manager().AddResource("", kResourceEmitter, false), 0u);
    EXPECT_EQ(Manager().AddResource(std::string(257, 'a').c_str(), kResourceEmitter, false), 0u);
    // A texture whose file cannot be found is refused, while the emitter in the next call
    // registers without a file.
    EXPECT_EQ(Manager().AddResource("absent.png", kResourceTexture, false), 0u);
    const std::uint32_t id = Manager().AddResource("sparks", kResourceEmitter, false);
    ASSERT_NE(id, 0u);
    // Masking leaves only the kind and drops the serial.
    EXPECT_EQ(Manager().ReleaseById(id & 0xFF), 0);  // below 256 names nothing
    // Adding 256 keeps the kind and moves to the next serial, which has not been given out.
    EXPECT_EQ(Manager().ReleaseById(id + 256), 0);
    EXPECT_EQ(Manager().ReleaseByName(nullptr), 0);
    EXPECT_EQ(Manager().ReleaseByName("nothing"), 0);
    EXPECT_EQ(Manager().RemoveByName("nothing"), 0);
    // Only "sparks" is registered, so none of the refused calls left an entry behind.
    EXPECT_EQ(Manager().Resources().Count(), 1);
}

TEST_F(ResourceManagerTest, BackgroundNeedsItsFileAndKeepsItsBytes) {
    EXPECT_EQ(Manager().AddResource("pitch", kResourceBackground, false), 0u);
    EXPECT_EQ(Manager().Resources().Count(), 0);
    const Bytes png = SolidPng(2, 2, 0, 90, 0);
    Put("BG/pitch.PNG", png);
    // The folder in the name is dropped and the extension is supplied by the loader:
    // "menus\\pitch" is read from BG/pitch.PNG.
    const std::uint32_t id = Manager().AddResource("menus\\pitch", kResourceBackground, false);
    ASSERT_NE(id, 0u);
    cUI_Resource* r = Manager().FindById(id);
    // The file is read at registration and its bytes wait unchanged for the first use.
    EXPECT_EQ(r->KeptData(), png);
    // Not kept: the bytes go once the texture is built.
    ASSERT_TRUE(r->EnsureTextureLoaded(1));
    ASSERT_NE(r->Texture(), nullptr);
    EXPECT_TRUE(r->KeptData().empty());
}

TEST_F(ResourceManagerTest, TextureIsBuiltOnFirstUseFromTheKeptBytes) {
    const std::uint32_t id = Manager().AddResource("ball", kResourceTexture, true);
    cUI_Resource* r = Manager().FindById(id);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->EnsureTextureLoaded(1));
    engine::EngineTexture* texture = r->Texture();
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->raster, nullptr);
    EXPECT_EQ(texture->raster->width, 4);
    EXPECT_EQ(texture->raster->height, 2);
    EXPECT_STREQ(texture->name, "ball");
    EXPECT_FALSE(r->KeptData().empty());  // kept: the bytes stay for a rebuild
    EXPECT_TRUE(r->EnsureTextureLoaded(1));
    // A second call finds the texture in place and does not build another, so pointers handed out
    // earlier stay good.
    EXPECT_EQ(r->Texture(), texture);
    // Not a picture kind.
    const std::uint32_t sparks = Manager().AddResource("sparks", kResourceEmitter, false);
    EXPECT_FALSE(Manager().FindById(sparks)->EnsureTextureLoaded(1));
}

TEST_F(ResourceManagerTest, UndecodableTextureStaysRegisteredWithoutATexture) {
    Put("textures/broken.PNG", Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
    const std::uint32_t id = Manager().AddResource("broken", kResourceTexture, false);
    ASSERT_NE(id, 0u);
    cUI_Resource* r = Manager().FindById(id);
    // The answer is true although nothing could be decoded. It does not promise a texture, so
    // callers must still check Texture for null.
    EXPECT_TRUE(r->EnsureTextureLoaded(1));
    EXPECT_EQ(r->Texture(), nullptr);
}

TEST_F(ResourceManagerTest, RemovedResourceStillReferencedElsewhereKeepsItsTexture) {
    const std::uint32_t id = Manager().AddResource("ball", kResourceTexture, false);
    cUI_Resource* r = Manager().FindById(id);
    ASSERT_TRUE(r->EnsureTextureLoaded(1));
    engine::EngineTexture* texture = engine::TextureAddReference(r->Texture());  // another holder
    ASSERT_EQ(texture->referenceCount, 2);
    // Two references less the manager's own one leave 1 extra.
    EXPECT_EQ(Manager().CountExtraTextureRefs(), 1);
    EXPECT_EQ(Manager().RemoveByName("ball.png"), 0);  // names compare as registered: "ball"
    EXPECT_EQ(Manager().RemoveByName("BALL"), 1);
    EXPECT_EQ(Manager().FindById(id), nullptr);
    // Only the manager's own reference went; the other holder's texture lives.
    EXPECT_EQ(texture->referenceCount, 1);
    EXPECT_STREQ(texture->name, "ball");
    // The test holds the last reference, taken with TextureAddReference, and has to give it back
    // itself.
    engine::TextureDestroy(texture);
}

TEST_F(ResourceManagerTest, TexturePagesTakeSlotsOneToNineOnce) {
    Put("textures/PROGCTRL.PNG", SolidPng(8, 8, 1, 1, 1));
    Put("textures/FLAGPAGE.PNG", SolidPng(8, 8, 2, 2, 2));
    // Slots run from 1 to 9, so 0 and 10 are refused even though "ball" can be loaded.
    EXPECT_EQ(Manager().SetTexturePage(0, "ball"), nullptr);
    EXPECT_EQ(Manager().SetTexturePage(10, "ball"), nullptr);
    // The answer is 1 even though one page has no file. A missing page only leaves its slot empty.
    EXPECT_EQ(Manager().LoadTexturePages(), 1);
    ASSERT_NE(Manager().GetTexturePage(1), nullptr);
    EXPECT_EQ(Manager().GetTexturePage(2), nullptr);  // "KVPAGE2" has no file
    ASSERT_NE(Manager().GetTexturePage(3), nullptr);
    EXPECT_NE(Manager().GetTexturePage(1)->Texture(), nullptr);
    EXPECT_EQ(Manager().GetTexturePage(1)->Flags(), kResourceKeep | kResourcePage);
    // A filled slot keeps its page, while slot 2, left empty above, can still be given one.
    EXPECT_EQ(Manager().SetTexturePage(1, "ball"), nullptr);  // filled
    EXPECT_NE(Manager().SetTexturePage(2, "ball"), nullptr);
    EXPECT_EQ(Manager().GetTexturePage(0), nullptr);
    EXPECT_EQ(Manager().GetTexturePage(10), nullptr);
    // Reset drops kept pages as well and sets the serial back to 0. Later resources reuse old
    // serials, so id words from before a Reset must not be used again.
    Manager().Reset();
    EXPECT_EQ(Manager().GetTexturePage(1), nullptr);
    EXPECT_EQ(Manager().Resources().Count(), 0);
    EXPECT_EQ(Manager().LastSerial(), 0u);
}

TEST_F(ResourceManagerTest, PngReadFromMemoryNeverRunsPastTheBlock) {
    const Bytes png = SolidPng(3, 3, 9, 8, 7);
    struct Case {
        const char* fault;
        std::size_t length;
        bool decodes;
    };
    // A PNG ends with a 12-byte IEND chunk, so taking 20 bytes off also removes the 8 bytes before
    // it. The signature alone is 8 bytes.
    const Case cases[] = {
        {"whole_file", png.size(), true},
        {"cut_in_the_pixel_data", png.size() - 20, false},
        {"signature_only", 8, false},
        {"empty_block", 0, false},
    };
    for (const Case& c : cases) {
        // The block is copied to exactly its length, so a read past it would
        // leave the allocation.
        const Bytes block(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(c.length));
        engine::EngineImage* image = ReadPngImageFromMemory(block.data(), block.size());
        EXPECT_EQ(image != nullptr, c.decodes) << c.fault;
        if (image) {
            EXPECT_EQ(image->width, 3);
            EXPECT_EQ(image->pixels[0], 9);
            engine::ImageDestroy(image);
        }
        // A failed decode can leave an engine error pending; it is fetched here so that it does
        // not reach the next case.
        engine::EngineError discard;
        engine::ErrorGet(&discard);
    }
}

TEST_F(ResourceManagerTest, TextureHookFallsBackToTempAndFiltersLinearly) {
    Put("textures/temp.PNG", SolidPng(1, 1, 5, 5, 5));
    ASSERT_NE(Manager().AddResource("temp", kResourceTexture, true), 0u);
    // An empty name gives the "temp" texture.
    engine::EngineTexture* temp = LoadTextureThroughResources("", nullptr);
    ASSERT_NE(temp, nullptr);
    EXPECT_STREQ(temp->name, "temp");
    EXPECT_EQ(engine::TextureFilterMode(temp->filterAddressing), 6u);
    // The extension is dropped and case ignored, so this meets the same resource and returns the
    // same texture.
    EXPECT_EQ(LoadTextureThroughResources("TEMP.png", nullptr), temp);
    // A name that is given but unknown gets nothing here, even with "temp" registered.
    // LoadTextureBySearch differs: it falls back to "temp" in that case too.
    EXPECT_EQ(LoadTextureThroughResources("nothing", nullptr), nullptr);
}

TEST_F(ResourceManagerTest, SerialsPassEveryResource) {
    Manager().AddResource("a", kResourceEmitter, false);
    Manager().AddResource("b", kResourceEmitter, false);
    EXPECT_EQ(Manager().LastSerial(), 2u);
    // The next serial is one past the last one given out: 2 + 1.
    EXPECT_EQ(Manager().NextUniqueSerial(), 3u);
}

TEST_F(ResourceManagerTest, FrameNamesUseThreeDigitsOnlyAbove100Frames) {
    struct Case {
        std::int32_t count;
        const char* first;
    };
    // The limit lies between 100 and 101: exactly 100 frames still use two digits.
    const Case cases[] = {{100, "spin01"}, {101, "spin001"}, {1, "spin01"}};
    for (const Case& c : cases) {
        cUI_TextureFrames frames(nullptr, c.count, "spin", 5, 0);
        EXPECT_EQ(frames.FrameName(1), c.first) << c.count;
    }
    cUI_TextureFrames once(nullptr, 2, "spin", 15, 1);
    EXPECT_FALSE(once.Loops());
    // The speed is given in tenths, so 15 becomes 1.5.
    EXPECT_FLOAT_EQ(once.Speed(), 1.5f);
}

TEST_F(ResourceManagerTest, FrameCountPastTheTableIsHeldAt200) {
    Put("animtest/spin001.png", Bytes(7, 1));
    Put("animtest/spin200.png", Bytes(5, 2));
    Put("animtest/spin201.png", Bytes(3, 3));  // past the table: never read
    // 255 is held to 200, which is still above 100, so the file names carry three digits.
    cUI_TextureFrames frames(nullptr, 255, "spin", 5, 0);
    EXPECT_EQ(frames.FrameCount(), 200);
    frames.LoadFrames();
    // The three files differ in size, so the sum shows which were read; with spin201 it would be
    // 15. The absent frames 2 to 199 add nothing and do not stop the load.
    EXPECT_EQ(frames.TotalBytes(), 12);  // 7 + 5
    EXPECT_EQ(frames.FrameData(0), Bytes(7, 1));
    // File names count from 1 and FrameData from 0, so spin200 is frame 199.
    EXPECT_EQ(frames.FrameData(199), Bytes(5, 2));
    frames.FreeFrames();
    EXPECT_EQ(frames.TotalBytes(), 0);
    EXPECT_TRUE(frames.FrameData(0).empty());
}

}  // namespace
}  // namespace varnok::ui

namespace varnok::ui {
namespace {

TEST_F(ResourceManagerTest, ModelTexturesAreSearchedByNameElseTemp) {
    // Found by the search: a texture of the file's name with filter mode 6.
    engine::EngineTexture* ball = LoadTextureBySearch("ball", "");
    ASSERT_NE(ball, nullptr);
    EXPECT_STREQ(ball->name, "ball");
    EXPECT_EQ(engine::TextureFilterMode(ball->filterAddressing), engine::kTextureFilterLinearMipLinear);
    engine::TextureDestroy(ball);
    // Nothing found and no "temp": nothing.
    EXPECT_EQ(LoadTextureBySearch("absent", ""), nullptr);
    // With "temp" registered, a missing or empty name falls back to it.
    Put("textures/temp.PNG", SolidPng(2, 2, 9, 9, 9));
    ASSERT_NE(Manager().AddResource("temp", kResourceTexture, true), 0u);
    engine::EngineTexture* temp = LoadTextureBySearch("absent", "");
    ASSERT_NE(temp, nullptr);
    // The fallback hands out the resource's own texture, not a copy.
    EXPECT_EQ(temp, Manager().FindByName("temp")->Texture());
    EXPECT_EQ(LoadTextureBySearch("", ""), temp);
    // The caller owns one reference on each: the resource's texture stays.
    engine::TextureDestroy(temp);
    // The two lookups that returned temp each added a reference, so two are given back. A third
    // destroy would take the one the resource holds.
    engine::TextureDestroy(temp);
    EXPECT_NE(Manager().FindByName("temp")->Texture()->raster, nullptr);
}

TEST_F(ResourceManagerTest, SystemResourcesRegisterTheArchivesBadgesAsKeptTextures) {
    WadWriter writer;
    std::string error;
    const Bytes badge = SolidPng(2, 2, 1, 2, 3);
    ASSERT_TRUE(writer.AddFile("BADGES\\CLUB1.PNG", badge, WadStorage::Stored, false, error));
    ASSERT_TRUE(writer.AddFile("BADGES\\CLUB2.PNG", badge, WadStorage::Stored, false, error));
    Bytes toc, data;
    ASSERT_TRUE(writer.Build(toc, data, error));
    WadArchive archive;
    ASSERT_EQ(archive.OpenFromMemory(toc, data), WadArchive::kDone);
    // The system is given a pointer to a local archive, so the session's own archive has to be put
    // back before this test ends.
    system_->SetArchive(&archive);
    EXPECT_EQ(Manager().LoadSystemResources(8), 1);
    for (const char* name : {"CLUB1", "CLUB2"}) {
        // The badges are found by bare file name, without the folder or the extension.
        cUI_Resource* r = Manager().FindByName(name);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_TRUE(r->Kept()) << name;
        EXPECT_EQ(r->Kind(), kResourceTexture) << name;
    }
    // A second call meets a registered badge first and registers nothing new.
    const std::int32_t count = Manager().Resources().Count();
    EXPECT_EQ(Manager().LoadSystemResources(8), 1);
    EXPECT_EQ(Manager().Resources().Count(), count);
    system_->SetArchive(nullptr);
    // Without an archive there is nothing to register from, and the answer is 0.
    EXPECT_EQ(Manager().LoadSystemResources(8), 0);
    system_->SetArchive(&archive_);
}

}  // namespace
}  // namespace varnok::ui
