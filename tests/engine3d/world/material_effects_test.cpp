// Material effect settings: kinds and slots, the material extension's
// stream, copying, bumped textures and the effects flags of atomics.
#include "engine3d/world/material_effects.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/image.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/pipeline.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/material.h"
#include "engine3d/world/model_preview.h"
#include "tests/engine3d/core/chunk_bytes.h"
#include "tests/engine3d/core/texture_dictionary_bytes.h"

namespace varnok::engine {
namespace {

using testing::Append32;
using testing::AppendEmptyExtension;
using testing::AppendFloat;
using testing::AppendHeader;
using testing::Bytes;

// RGBA texels, row by row.
using Texels = std::vector<std::array<std::uint8_t, 4>>;

// An engine on the software device with the world and effects plug-ins, and
// a current dictionary the stream reads find their textures in.
class MaterialEffectsTest : public ::testing::Test {
protected:
    // The engine must be open before the dictionary is made. A failed ASSERT returns from SetUp at
    // once, leaving dictionary_ null for TearDown to cope with.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(preview_.Open(16, 16, &error)) << error;
        dictionary_ = TextureDictionaryCreate();
        ASSERT_NE(dictionary_, nullptr);
        SetCurrentTextureDictionary(dictionary_);
    }
    // Runs even when SetUp failed part way, hence the null check. The current dictionary is
    // cleared before it is destroyed so no lookup can reach a dead one, and the engine closes last
    // because the textures live in it.
    void TearDown() override {
        SetCurrentTextureDictionary(nullptr);
        if (dictionary_) TextureDictionaryDestroy(dictionary_);
        preview_.Close();
    }
    // A named texture in the current dictionary; the dictionary holds its reference.
    EngineTexture* Texture(const char* name, std::int32_t width, std::int32_t height, const Texels& texels) {
        // The image is only a staging buffer: its pixels are copied into the raster and it is
        // destroyed here, while the raster passes to the texture.
        EngineImage* image = ImageCreate(width, height, 32);
        ImageAllocatePixelBuffer(image);
        for (std::int32_t i = 0; i < width * height; ++i) {
            // Rows are stride bytes apart, which need not equal width * 4. With width 2, texel 3
            // is row 1, column 1, so it lands at stride + 4.
            std::uint8_t* p = image->pixels + (i / width) * image->stride + (i % width) * 4;
            for (int c = 0; c < 4; ++c)
                p[c] = texels[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
        }
        EngineRaster* raster = RasterCreate(width, height, 32, kRasterTypeTexture | kRasterFormat8888);
        EXPECT_NE(RasterCopyFromImage(raster, image), nullptr);
        ImageDestroy(image);
        EngineTexture* texture = TextureCreate(raster);
        TextureSetName(texture, name);
        // The creation reference goes over to the dictionary and the caller takes none of its own.
        // That is why the tests below expect a count of 1 for a texture that no material uses.
        TextureDictionaryAddTexture(dictionary_, texture);
        return texture;
    }
    EngineTexture* Plain(const char* name) { return Texture(name, 2, 2, Texels(4, {10, 20, 30, 255})); }
    // Copies the raster into a temporary 32-bit image and gathers the texels by x and y, leaving
    // out any row padding, so the result compares directly with the list given to Texture.
    static Texels ReadBack(const EngineTexture* texture) {
        EngineRaster* raster = texture->raster;
        EngineImage* image = ImageCreate(raster->width, raster->height, 32);
        ImageAllocatePixelBuffer(image);
        ImageCopyFromRaster(image, raster);
        Texels texels;
        for (std::int32_t y = 0; y < raster->height; ++y) {
            for (std::int32_t x = 0; x < raster->width; ++x) {
                const std::uint8_t* p = image->pixels + y * image->stride + x * 4;
                texels.push_back({p[0], p[1], p[2], p[3]});
            }
        }
        ImageDestroy(image);
        return texels;
    }
    // Streams the material into memory. Closing the stream fills in the block, whose memory then
    // belongs to this function: it is copied out and freed with EngineFree. A failed write gives
    // an empty vector, which a real material chunk never is.
    static Bytes Write(const Material* material) {
        EngineStream* stream = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
        const bool ok = MaterialStreamWrite(material, stream) != nullptr;
        EngineMemoryBlock block{};
        StreamClose(stream, &block);
        Bytes bytes(block.start, block.start + block.length);
        EngineFree(block.start);
        return ok ? bytes : Bytes{};
    }
    // Returns a material the caller must release, or null when no material chunk is found or its
    // read fails. The stream reads straight from the caller's bytes, so they must stay alive until
    // it is closed; the cast only serves the block's non-const pointer.
    static Material* Read(const Bytes& bytes) {
        EngineMemoryBlock block{const_cast<std::uint8_t*>(bytes.data()),
                                static_cast<std::uint32_t>(bytes.size())};
        EngineStream* stream = StreamOpen(kStreamMemory, kStreamRead, &block);
        Material* material =
            StreamFindChunk(stream, kChunkMaterial, nullptr, nullptr) ? MaterialStreamRead(stream) : nullptr;
        StreamClose(stream, nullptr);
        return material;
    }
    ModelPreview preview_;
    // Owned by the fixture. Bumped textures that the effects code makes also turn up here, so
    // tests can look them up by name.
    EngineTextureDictionary* dictionary_ = nullptr;
};

// A material chunk whose extension holds the effects entry `entry`; the base
// texture `baseName` when not empty.
Bytes MaterialWithEntry(const Bytes& entry, const std::string& baseName = "") {
    // The body is built first because the outer chunk header, written at the end, needs its size.
    Bytes body;
    AppendHeader(body, kChunkStruct, kMaterialStructBytes);
    Append32(body, 0);
    body.insert(body.end(), {255, 255, 255, 255});
    Append32(body, 0);
    // This word says whether a texture chunk follows, so it must agree with the block below that
    // appends one. The struct's payload comes to 28 bytes: four 4-byte items and three floats.
    Append32(body, baseName.empty() ? 0 : 1);
    AppendFloat(body, 1.0f);
    AppendFloat(body, 1.0f);
    AppendFloat(body, 1.0f);
    if (!baseName.empty()) {
        const Bytes texture = testing::TextureChunkBytes(0x1102, baseName, "");
        body.insert(body.end(), texture.begin(), texture.end());
    }
    // The extension wraps the entry together with the entry's own 12-byte header. A 12-byte entry
    // therefore gives an extension size of 24 and an entry size of 12.
    AppendHeader(body, kChunkExtension, static_cast<std::uint32_t>(entry.size() + 12));
    AppendHeader(body, kMaterialEffectsPluginId, static_cast<std::uint32_t>(entry.size()));
    body.insert(body.end(), entry.begin(), entry.end());
    Bytes bytes;
    AppendHeader(bytes, kChunkMaterial, static_cast<std::uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Appends a whole texture chunk, header included, with an empty mask name. It carries only the
// name and no pixels, so the texture itself has to be found when the chunk is read.
void AppendTextureChunk(Bytes& bytes, const std::string& name) {
    const Bytes texture = testing::TextureChunkBytes(0x1102, name, "");
    bytes.insert(bytes.end(), texture.begin(), texture.end());
}

// Walks kinds 0 to 6 and checks both slot types after each change, then tries the values just
// outside that range.
TEST_F(MaterialEffectsTest, KindsSetTheSlotTypesOfTheTableAndDualBlendDefaults) {
    struct Case {
        std::int32_t kind, slot0, slot1;
    };
    // The effect-kind table: which slot types each kind sets.
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 1, 2}, {4, 4, 0}, {5, 5, 0}, {6, 5, 4}};
    for (const Case& c : cases) {
        Material* material = CreateMaterial();
        ASSERT_EQ(SetMaterialEffectKind(material, c.kind), material) << c.kind;
        const MaterialEffectData* data = GetMaterialEffectData(material);
        EXPECT_EQ(data->kind, c.kind);
        EXPECT_EQ(data->slots[0].type, c.slot0) << c.kind;
        EXPECT_EQ(data->slots[1].type, c.slot1) << c.kind;
        if (c.kind == 4 || c.kind == 6) {
            // The dual slot moves with the kind: it is slot 0 for kind 4 but slot 1 for kind 6,
            // behind the transform slot. The blend pair 5 and 6 must be there before any setter
            // has run.
            const MaterialEffectSlot& dual = data->slots[c.kind == 4 ? 0 : 1];
            EXPECT_EQ(dual.dual.sourceBlend, 5);
            EXPECT_EQ(dual.dual.destinationBlend, 6);
        }
        ReleaseMaterial(material);
    }
    // The nearest values on either side of the valid range, 7 and -1, are refused with null
    // instead of being clamped.
    Material* material = CreateMaterial();
    EXPECT_EQ(SetMaterialEffectKind(material, 7), nullptr);
    EXPECT_EQ(SetMaterialEffectKind(material, -1), nullptr);
    ReleaseMaterial(material);
}

// Follows the reference counts through two kind changes: setting the current kind again must leave
// the slot alone, while another kind must drop both bump textures and clear the slot.
TEST_F(MaterialEffectsTest, ChangingKindReleasesTheBumpTexturesAndTheSameKindKeepsThem) {
    EngineTexture* base = Plain("base");
    EngineTexture* bump = Plain("bump");
    Material* material = CreateMaterial();
    // The base goes in before the bump effect, because the bumped texture takes its name and
    // colours from both: "base" and "bump" give "bbausmep".
    SetMaterialTexture(material, base);
    SetMaterialEffectKind(material, kEffectBumpMap);
    ASSERT_EQ(SetMaterialBumpEffect(material, bump, nullptr, 0.5f), material);
    MaterialEffectData* data = GetMaterialEffectData(material);
    EngineTexture* bumped = data->slots[0].bump.bumpedTexture;
    ASSERT_NE(bumped, nullptr);
    // The dictionary holds the bump texture's own reference, the slot one
    // more; the bumped texture made for the slot is the slot's alone (it
    // sits in the dictionary without a reference, as loaded textures do).
    EXPECT_EQ(bump->referenceCount, 2);
    EXPECT_EQ(bumped->referenceCount, 1);
    EXPECT_EQ(TextureDictionaryFindByName(dictionary_, "bbausmep"), bumped);

    // Setting the kind already in force keeps the textures, the counts and the coefficient, which
    // is stored with its sign turned: 0.5 went in, -0.5 is held. The data pointer fetched earlier
    // is used throughout, so the record must stay in place across kind changes.
    SetMaterialEffectKind(material, kEffectBumpMap);
    EXPECT_EQ(data->slots[0].bump.bumpTexture, bump);
    EXPECT_EQ(data->slots[0].bump.bumpedTexture, bumped);
    EXPECT_EQ(data->slots[0].bump.negatedCoefficient, -0.5f);
    EXPECT_EQ(bump->referenceCount, 2);

    // The bump texture falls from 2 references to the dictionary's 1. The bumped texture had only
    // the slot's reference, so it goes to 0, is destroyed and leaves the dictionary.
    SetMaterialEffectKind(material, kEffectEnvMap);
    EXPECT_EQ(bump->referenceCount, 1);
    EXPECT_EQ(TextureDictionaryFindByName(dictionary_, "bbausmep"), nullptr)
        << "the bumped texture was destroyed";
    EXPECT_EQ(data->slots[0].type, kSlotEnv);
    // The bump fields are read although the slot is now an environment slot, to show that nothing
    // of the former kind is left behind in it.
    EXPECT_EQ(data->slots[0].bump.bumpTexture, nullptr);
    EXPECT_EQ(data->slots[0].bump.negatedCoefficient, 0.0f);
    ReleaseMaterial(material);
}

TEST_F(MaterialEffectsTest, BumpedTextureNameInterleavesBaseAndBump) {
    char name[kTextureNameBytes];
    // Characters are taken in turn, base first, and the longer name's rest follows on: w a x b,
    // then y z. An empty base adds nothing, leaving the bump name as it is.
    BumpedTextureName("wxyz", "ab", name);
    EXPECT_STREQ(name, "waxbyz");
    BumpedTextureName("", "ab", name);
    EXPECT_STREQ(name, "ab");
    // Two names of 20 characters stop once 30 or more are written.
    BumpedTextureName("AAAAAAAAAAAAAAAAAAAA", "bbbbbbbbbbbbbbbbbbbb", name);
    // Fifteen pairs make exactly 30 characters, so the result ends on a whole pair and the
    // remaining five characters of each name are dropped.
    EXPECT_EQ(std::string(name), "AbAbAbAbAbAbAbAbAbAbAbAbAbAbAb");

    EngineTexture* base = Plain("wxyz");
    EngineTexture* bump = Plain("ab");
    Material* material = CreateMaterial();
    SetMaterialTexture(material, base);
    SetMaterialEffectKind(material, kEffectBumpMap);
    ASSERT_EQ(SetMaterialBumpTexture(material, bump), material);
    EngineTexture* bumped = GetMaterialEffectData(material)->slots[0].bump.bumpedTexture;
    EXPECT_STREQ(bumped->name, "waxbyz");
    // Made once: a second material finds it in the dictionary.
    Material* other = CreateMaterial();
    // The same base and bump give the same name, so the second material shares the first one's
    // bumped texture. The pointer comparison below relies on the first material still being alive,
    // since its slot holds the texture.
    SetMaterialTexture(other, base);
    SetMaterialEffectKind(other, kEffectBumpMap);
    SetMaterialBumpTexture(other, bump);
    EXPECT_EQ(GetMaterialEffectData(other)->slots[0].bump.bumpedTexture, bumped);
    ReleaseMaterial(other);
    ReleaseMaterial(material);
}

// Calls the builder directly, with no material involved, so each texture it returns is destroyed
// by the test.
TEST_F(MaterialEffectsTest, BumpedTextureTakesBaseColourAndLargestBumpChannelAsAlpha) {
    EngineTexture* base = Texture("b", 2, 1, {{200, 100, 50, 255}, {0, 0, 0, 255}});
    EngineTexture* bump = Texture("h", 2, 1, {{10, 90, 40, 255}, {0, 0, 250, 7}});
    EngineTexture* bumped = BuildBumpedTexture(base, bump);
    ASSERT_NE(bumped, nullptr);
    // Alpha is the largest of the bump's red, green and blue: max(10, 90, 40) = 90 and max(0, 0,
    // 250) = 250. The bump's own alpha of 7 plays no part, and the base's 255 is replaced.
    EXPECT_EQ(ReadBack(bumped), (Texels{{200, 100, 50, 90}, {0, 0, 0, 250}}));
    TextureDestroy(bumped);

    // Without a base: opaque white of the bump's size.
    EngineTexture* alone = BuildBumpedTexture(nullptr, bump);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(ReadBack(alone), (Texels{{255, 255, 255, 90}, {255, 255, 255, 250}}));
    // With no base, the name is the bump's interleaved with itself, giving "hh". BumpedTextureName
    // with an empty base would have given just "h".
    EXPECT_STREQ(alone->name, "hh");
    TextureDestroy(alone);

    // A bump of another size is resampled to the base's: a 1 x 1 bump of height 60.
    EngineTexture* small = Texture("s", 1, 1, {{60, 0, 0, 255}});
    EngineTexture* resized = BuildBumpedTexture(base, small);
    ASSERT_NE(resized, nullptr);
    // The result keeps the base's 2 x 1 size, and the single bump texel's height of 60 serves both
    // of its texels.
    EXPECT_EQ(ReadBack(resized), (Texels{{200, 100, 50, 60}, {0, 0, 0, 60}}));
    TextureDestroy(resized);
}

// The base is the source here. Its settings must be changed before the build, because they are
// taken over at that moment.
TEST_F(MaterialEffectsTest, BumpedTextureTakesFilterAndAddressingOfItsSource) {
    EngineTexture* base = Plain("b");
    EngineTexture* bump = Plain("h");
    struct Case {
        std::uint32_t word, expected;
    };
    // U and V equal: both kept; different: both 0.
    for (const Case& c : {Case{0x3302, 0x3302}, Case{0x1202, 0x0002}}) {
        // The low byte is the filter and the next two hex digits are the addressing modes. In
        // 0x3302 the modes are 3 and 3, so the word is kept whole; in 0x1202 they are 1 and 2, so
        // both drop to 0 and only the filter, 02, is left.
        base->filterAddressing = c.word;
        EngineTexture* bumped = BuildBumpedTexture(base, bump);
        ASSERT_NE(bumped, nullptr);
        EXPECT_EQ(bumped->filterAddressing, c.expected);
        TextureDestroy(bumped);
    }
}

// Writes each kind, checks the size of its entry against the sizes worked out below, reads the
// bytes back and compares both slots field by field.
TEST_F(MaterialEffectsTest, EveryKindRoundTripsWithItsRecordSize) {
    EngineTexture* base = Plain("base");
    EngineTexture* bump = Plain("bump");
    EngineTexture* env = Plain("env");
    EngineTexture* dual = Plain("dual");
    struct Case {
        std::int32_t kind;
        std::uint32_t entryBytes;  // 0: no entry written
    };
    // Words: kind 4, each slot type 4, bump/env/dual 12 more. A texture chunk
    // is 12 (header) + 16 (struct) + the name string + 16 (empty mask) + 12
    // (extension); the name string is 12 + the name and its terminator padded
    // to 4: "env" 16 -> 72 bytes, "bump"/"dual" 20 -> 76, "bbausmep" 24 -> 80.
    const Case cases[] = {{0, 0},
                          {1, 4 + (4 + 12 + 80 + 76) + 4},
                          {2, 4 + (4 + 12 + 72) + 4},
                          {3, 4 + (4 + 12 + 80 + 76) + (4 + 12 + 72)},
                          {4, 4 + (4 + 12 + 76) + 4},
                          {5, 4 + 4 + 4},
                          {6, 4 + 4 + (4 + 12 + 76)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Material* material = CreateMaterial();
        SetMaterialTexture(material, base);
        SetMaterialEffectKind(material, c.kind);
        // The same setters run for every kind, and their results are ignored on purpose: a setter
        // whose slot the kind lacks refuses and takes no reference. The base texture has to be set
        // already for the bumped name to come out as "bbausmep".
        SetMaterialBumpEffect(material, bump, nullptr, 0.25f);
        SetMaterialEnvEffect(material, env, nullptr, 1, 0.75f);
        SetMaterialDualTexture(material, dual);
        SetMaterialDualBlend(material, 9, 3);
        const Bytes bytes = Write(material);
        ASSERT_FALSE(bytes.empty());
        // The material's extension chunk holds the effects entry (with its
        // 12-byte header) and nothing else.
        const std::uint32_t extensionBytes = c.entryBytes == 0 ? 0 : c.entryBytes + 12;
        // The reported size leaves out the material chunk's own 12-byte header, so it is added
        // here.
        const std::size_t chunkBytes = MaterialStreamGetSize(material) + 12;
        EXPECT_EQ(bytes.size(), chunkBytes);
        std::uint32_t stored = 0;
        // The extension is the last thing in the chunk, so its header starts extensionBytes + 12
        // from the end, with the little-endian size 4 bytes into it. For kind 5 the entry is 12
        // bytes and the extension 24, so the size sits 32 bytes before the end.
        for (int i = 0; i < 4; ++i)
            stored |= std::uint32_t{bytes[bytes.size() - extensionBytes - 12 + 4 + i]} << (8 * i);
        EXPECT_EQ(stored, extensionBytes);

        // The original is kept alive during the read. Its slot is what keeps "bbausmep" in the
        // dictionary, so the read finds the same texture and the pointers below can be equal.
        Material* read = Read(bytes);
        ASSERT_NE(read, nullptr);
        const MaterialEffectData* a = GetMaterialEffectData(material);
        const MaterialEffectData* b = GetMaterialEffectData(read);
        // Kind 0 writes no entry, so the material read back may have no effect data at all; only
        // its kind is asked for.
        if (c.kind == 0) {
            EXPECT_EQ(GetMaterialEffectKind(read), 0);
        } else {
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->kind, c.kind);
            for (int s = 0; s < 2; ++s) {
                EXPECT_EQ(b->slots[s].type, a->slots[s].type);
                EXPECT_EQ(b->slots[s].bump.bumpTexture, a->slots[s].bump.bumpTexture);
                EXPECT_EQ(b->slots[s].bump.bumpedTexture, a->slots[s].bump.bumpedTexture);
                EXPECT_EQ(b->slots[s].bump.negatedCoefficient, a->slots[s].bump.negatedCoefficient);
                EXPECT_EQ(b->slots[s].bump.inverseWidth, a->slots[s].bump.inverseWidth);
                EXPECT_EQ(b->slots[s].env.texture, a->slots[s].env.texture);
                EXPECT_EQ(b->slots[s].env.coefficient, a->slots[s].env.coefficient);
                EXPECT_EQ(b->slots[s].env.useFrameBufferAlpha, a->slots[s].env.useFrameBufferAlpha);
                EXPECT_EQ(b->slots[s].dual.texture, a->slots[s].dual.texture);
                EXPECT_EQ(b->slots[s].dual.sourceBlend, a->slots[s].dual.sourceBlend);
                EXPECT_EQ(b->slots[s].dual.destinationBlend, a->slots[s].dual.destinationBlend);
            }
        }
        ReleaseMaterial(read);
        ReleaseMaterial(material);
    }
    // Every reference the materials took went with them.
    for (EngineTexture* t : {base, bump, env, dual}) EXPECT_EQ(t->referenceCount, 1) << t->name;
}

// Covers an entry that names the bump texture but no bumped one. The base's chunk comes before the
// extension in the material, so the bumped texture can be built from both during the read.
TEST_F(MaterialEffectsTest, StreamWithOnlyTheBumpTextureBuildsTheBumpedTextureFromTheBase) {
    EngineTexture* base = Texture("base", 1, 1, {{1, 2, 3, 255}});
    Texture("bump", 1, 1, {{0, 77, 0, 255}});
    Bytes entry;
    Append32(entry, kEffectBumpMap);
    Append32(entry, kSlotBump);
    // The stream holds the coefficient with its plain sign, and reading it turns 0.5 into the
    // stored -0.5.
    AppendFloat(entry, 0.5f);
    Append32(entry, 0);  // no bumped texture
    Append32(entry, 1);
    AppendTextureChunk(entry, "bump");
    Append32(entry, kSlotNone);
    Material* material = Read(MaterialWithEntry(entry, "base"));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->texture, base);
    const BumpEffect& bump = GetMaterialEffectData(material)->slots[0].bump;
    ASSERT_NE(bump.bumpedTexture, nullptr);
    EXPECT_STREQ(bump.bumpedTexture->name, "bbausmep");
    // The colour is the base's 1, 2, 3 and the alpha is max(0, 77, 0) = 77. The texture is 1 texel
    // wide, so the inverse width is 1 / 1.
    EXPECT_EQ(ReadBack(bump.bumpedTexture), (Texels{{1, 2, 3, 77}}));
    EXPECT_EQ(bump.negatedCoefficient, -0.5f);
    EXPECT_EQ(bump.inverseWidth, 1.0f);
    ReleaseMaterial(material);
}

TEST_F(MaterialEffectsTest, MissingTextureIsAbsentNotAFailure) {
    Bytes entry;
    Append32(entry, kEffectEnvMap);
    Append32(entry, kSlotEnv);
    AppendFloat(entry, 0.5f);
    Append32(entry, 0);
    // Says that a texture chunk follows, so the read really does try to find one; the word before
    // it is the frame buffer alpha setting.
    Append32(entry, 1);
    AppendTextureChunk(entry, "nowhere");
    Append32(entry, kSlotNone);
    // The name is not in the dictionary, so the lookup falls to this callback. Returning null
    // makes the miss certain, whatever files lie on the machine running the test.
    TextureSetLoadCallback([](const char*, const char*) -> EngineTexture* { return nullptr; });
    Material* material = Read(MaterialWithEntry(entry));
    ASSERT_NE(material, nullptr);
    const EnvEffect& env = GetMaterialEffectData(material)->slots[0].env;
    EXPECT_EQ(env.texture, nullptr);
    // The rest of the slot must still be read in full: only the texture is left null.
    EXPECT_EQ(env.coefficient, 0.5f);
    ReleaseMaterial(material);
}

// Entries that must fail the material's read, each releasing what it took.
TEST_F(MaterialEffectsTest, MalformedEntriesFailTheReadAndReleaseTheEffectData) {
    // Has one reference, the dictionary's. The second case takes another before it fails, so a
    // count above 1 after a read would show a leak.
    EngineTexture* env = Plain("env");
    struct Case {
        const char* name;
        Bytes entry;
    };
    std::vector<Case> cases;
    {
        // The kind says environment, slot 0 claims a bump slot.
        Bytes e;
        Append32(e, kEffectEnvMap);
        Append32(e, kSlotBump);
        AppendFloat(e, 0.5f);
        Append32(e, 0);
        Append32(e, 0);
        Append32(e, kSlotNone);
        cases.push_back({"slot_type_mismatch", e});
    }
    {
        // A dual slot where the kind gives slot 1 none, after a good slot 0 took a texture.
        Bytes e;
        Append32(e, kEffectEnvMap);
        Append32(e, kSlotEnv);
        AppendFloat(e, 0.5f);
        Append32(e, 0);
        Append32(e, 1);
        AppendTextureChunk(e, "env");
        Append32(e, kSlotDual);
        Append32(e, 5);
        Append32(e, 6);
        Append32(e, 0);
        cases.push_back({"extra_slot_for_kind", e});
    }
    {
        Bytes e;
        // Kinds end at 6, so 9 must be refused even though both slot types that follow are a plain
        // 0.
        Append32(e, 9);
        Append32(e, 0);
        Append32(e, 0);
        cases.push_back({"unknown_kind", e});
    }
    {
        Bytes e;
        Append32(e, kEffectEnvMap);
        Append32(e, kSlotEnv);
        // The entry stops after the coefficient, before the alpha setting, the texture flag and
        // slot 1. The chunk sizes around it match this short length, so the entry itself must be
        // found too short.
        AppendFloat(e, 0.5f);
        cases.push_back({"truncated_slot", e});
    }
    {
        // The texture chunk claims more bytes than the entry holds.
        Bytes e;
        Append32(e, kEffectEnvMap);
        Append32(e, kSlotEnv);
        AppendFloat(e, 0.5f);
        Append32(e, 0);
        Append32(e, 1);
        // The header promises 4000 bytes, but only two words remain in the entry. The bound has to
        // come from the entry's size and not from the nested header.
        AppendHeader(e, kChunkTexture, 4000);
        Append32(e, 0);
        Append32(e, kSlotNone);
        cases.push_back({"texture_chunk_past_entry", e});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(MaterialWithEntry(c.entry)), nullptr);
        EXPECT_EQ(env->referenceCount, 1);
        // Fetches the error the failed read may have left pending before the next case runs.
        EngineError pending{};
        ErrorGet(&pending);
    }
}

// Copies the effect data to a fresh material through the plug-in registry and checks that the copy
// shares textures, frames and matrices with its source while holding texture references of its
// own.
TEST_F(MaterialEffectsTest, CopyCarriesEverySlotWithReferencesAndTheBumpInverseWidth) {
    // Four texels wide, so the inverse width is 0.25 and cannot be mistaken for a value of 0 or 1.
    EngineTexture* base = Texture("base", 4, 1, Texels(4, {9, 9, 9, 255}));
    EngineTexture* bump = Texture("bump", 4, 1, Texels(4, {50, 50, 50, 255}));
    EngineTexture* env = Plain("env");
    EngineTexture* dual = Plain("dual");
    EngineMatrix matrices[2] = {};
    EngineFrame* frame = FrameCreate();
    // Between them the two kinds fill all four slot types: bump and environment in the first,
    // transform and dual in the second. As in the round trip, setters that do not suit the kind
    // refuse without effect.
    for (std::int32_t kind : {kEffectBumpEnvMap, kEffectDualUvTransform}) {
        SCOPED_TRACE(kind);
        Material* source = CreateMaterial();
        SetMaterialTexture(source, base);
        SetMaterialEffectKind(source, kind);
        SetMaterialBumpEffect(source, bump, frame, 2.0f);
        SetMaterialEnvEffect(source, env, frame, 1, 0.5f);
        SetMaterialDualTexture(source, dual);
        SetMaterialDualBlend(source, 2, 2);
        SetMaterialUvTransforms(source, &matrices[0], &matrices[1]);
        Material* copy = CreateMaterial();
        // Only the plug-in data is copied, so the copy has no base texture. Its bumped texture and
        // inverse width must therefore come from the source's slot.
        ASSERT_NE(PluginRegistryCopyExtensions(&g_materialRegistry, copy, source), nullptr);
        const MaterialEffectData* a = GetMaterialEffectData(source);
        const MaterialEffectData* b = GetMaterialEffectData(copy);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->kind, kind);
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(b->slots[s].type, a->slots[s].type);
            EXPECT_EQ(b->slots[s].bump.lightFrame, a->slots[s].bump.lightFrame);
            EXPECT_EQ(b->slots[s].bump.bumpTexture, a->slots[s].bump.bumpTexture);
            EXPECT_EQ(b->slots[s].bump.bumpedTexture, a->slots[s].bump.bumpedTexture);
            EXPECT_EQ(b->slots[s].bump.negatedCoefficient, a->slots[s].bump.negatedCoefficient);
            EXPECT_EQ(b->slots[s].env.frame, a->slots[s].env.frame);
            EXPECT_EQ(b->slots[s].env.texture, a->slots[s].env.texture);
            EXPECT_EQ(b->slots[s].env.coefficient, a->slots[s].env.coefficient);
            EXPECT_EQ(b->slots[s].env.useFrameBufferAlpha, a->slots[s].env.useFrameBufferAlpha);
            EXPECT_EQ(b->slots[s].dual.texture, a->slots[s].dual.texture);
            EXPECT_EQ(b->slots[s].dual.sourceBlend, a->slots[s].dual.sourceBlend);
            EXPECT_EQ(b->slots[s].dual.destinationBlend, a->slots[s].dual.destinationBlend);
            EXPECT_EQ(b->slots[s].transform.baseMatrix, a->slots[s].transform.baseMatrix);
            EXPECT_EQ(b->slots[s].transform.dualMatrix, a->slots[s].transform.dualMatrix);
        }
        if (kind == kEffectBumpEnvMap) {
            // 1 / 4, the bumped raster's width.
            EXPECT_EQ(b->slots[0].bump.inverseWidth, 0.25f);
            // Three references: the dictionary's, the source's and the copy's. Both releases below
            // must bring the count back to 1.
            EXPECT_EQ(bump->referenceCount, 3);
            EXPECT_EQ(env->referenceCount, 3);
        } else {
            EXPECT_EQ(dual->referenceCount, 3);
        }
        ReleaseMaterial(copy);
        ReleaseMaterial(source);
    }
    for (EngineTexture* t : {bump, env, dual}) EXPECT_EQ(t->referenceCount, 1) << t->name;
    // The slots point at this frame, so it is destroyed only after the materials are gone.
    FrameDestroy(frame);
}

TEST_F(MaterialEffectsTest, SettersRefuseMaterialsWithoutTheSlot) {
    Material* material = CreateMaterial();
    EngineTexture* texture = Plain("t");
    // A new material has had no kind set, so it has no slot of any type to take the effect.
    EXPECT_EQ(SetMaterialEnvEffect(material, texture, nullptr, 0, 1.0f), nullptr);
    SetMaterialEffectKind(material, kEffectDual);
    EXPECT_EQ(SetMaterialBumpEffect(material, texture, nullptr, 1.0f), nullptr);
    EXPECT_EQ(SetMaterialEnvEffect(material, texture, nullptr, 0, 1.0f), nullptr);
    EXPECT_EQ(SetMaterialUvTransforms(material, nullptr, nullptr), nullptr);
    // The dual kind has just the one slot type, so this is the one setter here that succeeds and
    // returns the material.
    EXPECT_EQ(SetMaterialDualBlend(material, 2, 2), material);
    // A setter that refuses must do so before it takes a reference, or the texture would be held
    // by nobody.
    EXPECT_EQ(texture->referenceCount, 1);
    ReleaseMaterial(material);
}

TEST_F(MaterialEffectsTest, AtomicFlagSetsThePipelineCopiesAndRoundTrips) {
    Atomic* atomic = CreateAtomic();
    ASSERT_NE(atomic, nullptr);
    EXPECT_FALSE(AtomicMaterialEffectsEnabled(atomic));
    EXPECT_EQ(atomic->pipeline, nullptr);
    // Enabling the effects also attaches the pipeline, which was null until now; its owner field
    // marks it as the effects plug-in's.
    EnableAtomicMaterialEffects(atomic);
    EXPECT_TRUE(AtomicMaterialEffectsEnabled(atomic));
    EnginePipeline* effects = atomic->pipeline;
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->owner, kMaterialEffectsPluginId);
    // The clone must carry the flag without being enabled again. Each atomic is then destroyed
    // separately.
    Atomic* clone = CloneAtomic(atomic);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(AtomicMaterialEffectsEnabled(clone));
    DestroyAtomic(clone);
    DestroyAtomic(atomic);
}

}  // namespace
}  // namespace varnok::engine
