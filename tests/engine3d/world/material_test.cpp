/*
 * Checks materials and material lists: reference counts, growth, copying, transparency, and the
 * chunk format they are read from and written to. MaterialBytes describes one material,
 * AppendMaterial turns it into a chunk, and MaterialListBody puts such chunks behind a count and
 * an index table, so tests can build sound and broken input without using the writer. The bytes
 * then go through MemoryReader to the stream reading functions. Tests run inside the engine
 * session that the fixture starts, and several end by checking that LiveMaterials is back to 0,
 * which shows that no reference was left over.
 */
#include "engine3d/world/material.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"
#include "tests/engine3d/core/chunk_bytes.h"
#include "tests/engine3d/core/engine_test_support.h"

namespace varnok::engine {
namespace {

using testing::Append32;
using testing::AppendEmptyExtension;
using testing::AppendFloat;
using testing::AppendHeader;
using testing::Bytes;
using testing::EngineSession;
using testing::MemoryReader;
using testing::TakeError;

// Material chunks as files hold them, built field by field.
struct MaterialBytes {
    // The defaults give an opaque white untextured material, so a test sets just the fields it is
    // about.
    std::uint8_t colour[4] = {255, 255, 255, 255};
    std::uint32_t textured = 0;
    float ambient = 1.0f;
    float specular = 1.0f;
    float diffuse = 1.0f;
    // Sets both the declared length and the number of bytes written: 8 cuts the record off after
    // the colour, 32 adds four filler bytes behind the full 28.
    std::uint32_t structLength = kMaterialStructBytes;  // bytes of the record that are written
    // Goes into the header of this material's struct; the list's own struct takes its stamp from
    // MaterialListBody.
    std::uint32_t structStamp = testing::kCurrentStamp;
    std::string textureName;  // a texture chunk follows when textured
};

// Pads with zeros to a multiple of four and keeps at least one terminating zero. For "grass", (5 +
// 4) & ~3 is 8, so three zeros follow; a text of four characters also gives 8, and an empty one
// gives 4, both with four zeros.
void AppendString(Bytes& bytes, const std::string& text) {
    const std::uint32_t padded = static_cast<std::uint32_t>((text.size() + 4) & ~std::size_t{3});
    AppendHeader(bytes, kChunkString, padded);
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.insert(bytes.end(), padded - text.size(), 0);
}

// Builds the children in body first, because the material's header has to state the length of
// everything inside it before that content is written.
void AppendMaterial(Bytes& bytes, const MaterialBytes& m) {
    Bytes body;
    Bytes record;
    // The record is seven 4-byte fields, 28 bytes in all: a zero word, the colour, another zero
    // word, the textured flag and three floats. Fields have no tags, so their order here must
    // match the order in which they are read.
    Append32(record, 0);
    record.insert(record.end(), m.colour, m.colour + 4);
    Append32(record, 0);
    Append32(record, m.textured);
    AppendFloat(record, m.ambient);
    AppendFloat(record, m.specular);
    AppendFloat(record, m.diffuse);
    record.resize(m.structLength, 0xEE);  // a longer record carries bytes no field reads
    AppendHeader(body, kChunkStruct, m.structLength, m.structStamp);
    body.insert(body.end(), record.begin(), record.end());
    if (m.textured) {
        Bytes texture;
        // Inside the texture chunk come a 4-byte struct, the texture name, a second string left
        // empty and an extension. The malformed-input test cuts this layout at a fixed distance
        // from its end, so a change here moves that cut.
        AppendHeader(texture, kChunkStruct, 4);
        Append32(texture, 0x1102);
        AppendString(texture, m.textureName);
        AppendString(texture, "");
        AppendEmptyExtension(texture);
        AppendHeader(body, kChunkTexture, static_cast<std::uint32_t>(texture.size()));
        body.insert(body.end(), texture.begin(), texture.end());
    }
    AppendEmptyExtension(body);
    AppendHeader(bytes, kChunkMaterial, static_cast<std::uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
}

// A material list chunk body: the struct with the count and indices, then the
// material chunks. `structExtra` adds bytes to the struct's declared length.
Bytes MaterialListBody(std::int32_t count, const std::vector<std::int32_t>& indices,
                       const std::vector<MaterialBytes>& materials,
                       std::uint32_t stamp = testing::kCurrentStamp) {
    Bytes bytes;
    // The declared length follows the number of indices passed, not count, so a test can make the
    // two disagree. Three indices give 4 + 4 * 3 = 16 bytes.
    AppendHeader(bytes, kChunkStruct, static_cast<std::uint32_t>(4 + 4 * indices.size()), stamp);
    Append32(bytes, static_cast<std::uint32_t>(count));
    for (std::int32_t index : indices) {
        Append32(bytes, static_cast<std::uint32_t>(index));
    }
    // Each index of -1 takes the next material chunk in order, so valid input has exactly as many
    // materials as entries of -1.
    for (const MaterialBytes& m : materials) {
        AppendMaterial(bytes, m);
    }
    return bytes;
}

// Reads a material chunk body (after the chunk's own header).
Material* ReadMaterialChunk(const Bytes& chunk) {
    // MaterialStreamRead starts behind the material's own header, so that header is dropped. The
    // copy is a named local so that it outlives the reader built on it.
    Bytes body(chunk.begin() + kChunkHeaderBytes, chunk.end());
    MemoryReader reader(body);
    return MaterialStreamRead(reader.get());
}

// Stands in for loading a texture from outside: a name that the current dictionary lacks finds
// nothing, so no test depends on files.
EngineTexture* LoadNothing(const char*, const char*) {
    return nullptr;
}

// Starts an engine session with the material module attached and gives the tests a count of live
// materials.
class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session_.initialised());
        // The module is attached between initialising the session and starting it; the tests then
        // find its block through g_materialModuleOffset.
        ASSERT_GE(MaterialModuleAttach(), 0);
        ASSERT_TRUE(session_.Start());
        TextureSetLoadCallback(LoadNothing);
        // Drops any error left by the setup, so that a later TakeError reports what the test
        // itself caused.
        TakeError();
    }
    // Counts the entries in use in the module's free list. A material that still has a reference
    // shows up here, which makes this the leak check of the tests.
    int LiveMaterials() { return testing::UsedEntries(Block()->freeList); }
    static MaterialModuleBlock* Block() {
        return static_cast<MaterialModuleBlock*>(EngineModuleBlock(g_materialModuleOffset));
    }
    EngineSession session_;
};

TEST_F(MaterialTest, CreateGivesWhiteUntexturedMaterialAndReleaseFreesIt) {
    Material* material = CreateMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->texture, nullptr);
    EXPECT_EQ(material->pipeline, nullptr);
    // Compared as vectors of int so that a failure prints all four channels as numbers.
    EXPECT_EQ(std::vector<int>(material->colour, material->colour + 4),
              (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(material->ambient, 1.0f);
    EXPECT_EQ(material->specular, 1.0f);
    EXPECT_EQ(material->diffuse, 1.0f);
    EXPECT_EQ(material->referenceCount, 1);
    // The count goes from 1 to 2, so the first release leaves the material alive and the second
    // one frees its entry.
    AddMaterialReference(material);
    EXPECT_EQ(ReleaseMaterial(material), 1);
    EXPECT_EQ(LiveMaterials(), 1);
    ReleaseMaterial(material);
    EXPECT_EQ(LiveMaterials(), 0);
}

TEST_F(MaterialTest, RepeatedIndexSharesOneMaterial) {
    MaterialBytes red;
    red.colour[0] = 200;
    MaterialBytes blue;
    blue.colour[2] = 100;
    // Entries 0 and 1 are -1 and take the red and the blue chunk; entry 2 is 0 and repeats entry
    // 0. Three entries therefore need just two material chunks.
    const Bytes body = MaterialListBody(3, {-1, -1, 0}, {red, blue});
    MemoryReader reader(body);
    MaterialList list{};
    ASSERT_EQ(MaterialListStreamRead(reader.get(), &list), &list);
    ASSERT_EQ(list.count, 3);
    // Reading sizes the array to the count exactly, unlike appending, which grows in steps of
    // twenty.
    EXPECT_EQ(list.capacity, 3);
    EXPECT_EQ(list.materials[0], list.materials[2]);
    // The list holds one reference per entry and none is left over from creating the materials:
    // red has two entries, blue has one.
    EXPECT_EQ(list.materials[0]->referenceCount, 2);
    EXPECT_EQ(list.materials[1]->referenceCount, 1);
    EXPECT_EQ(list.materials[0]->colour[0], 200);
    EXPECT_EQ(list.materials[1]->colour[2], 100);
    // Red sits at 0 and 2, and the search reports 2, the last match.
    EXPECT_EQ(MaterialListFind(&list, list.materials[0]), 2);
    EXPECT_EQ(MaterialListFind(&list, list.materials[1]), 1);
    MaterialListDestroy(&list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.materials, nullptr);
    EXPECT_EQ(LiveMaterials(), 0);
}

TEST_F(MaterialTest, EmptyListChunkReadsAsEmptyList) {
    // A struct that holds a count of 0 and no indices is valid input; the list then has no array
    // at all.
    const Bytes body = MaterialListBody(0, {}, {});
    MemoryReader reader(body);
    MaterialList list{};
    ASSERT_EQ(MaterialListStreamRead(reader.get(), &list), &list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, 0);
    EXPECT_EQ(list.materials, nullptr);
}

TEST_F(MaterialTest, AppendGrowsCapacityByTwenty) {
    MaterialList list{};
    MaterialListInit(&list);
    Material* material = CreateMaterial();
    std::vector<std::int32_t> capacities;
    // The first append allocates twenty slots, which last up to index 19; the one at index 20
    // raises the capacity to 40.
    for (int i = 0; i < 21; ++i) {
        ASSERT_EQ(MaterialListAppend(&list, material), i);
        capacities.push_back(list.capacity);
    }
    EXPECT_EQ(capacities[0], 20);
    EXPECT_EQ(capacities[19], 20);
    EXPECT_EQ(capacities[20], 40);
    // One reference from CreateMaterial plus 21 from the list. Destroying the list gives back its
    // 21 and leaves the caller's own.
    EXPECT_EQ(material->referenceCount, 22);
    MaterialListDestroy(&list);
    EXPECT_EQ(material->referenceCount, 1);
    ReleaseMaterial(material);
}

TEST_F(MaterialTest, AppendThatCannotGrowFailsWithOutOfMemory) {
    MaterialList list{};
    MaterialListInit(&list);
    Material* material = CreateMaterial();
    // With failAfter at 0 the next allocation fails, and a new list must allocate on its first
    // append. The value -1 switches the failure off again before anything else runs.
    testing::CountingMemory::failAfter = 0;
    EXPECT_EQ(MaterialListAppend(&list, material), -1);
    testing::CountingMemory::failAfter = -1;
    EXPECT_EQ(TakeError().code, kErrOutOfMemory);
    // A failed append changes nothing: the count stays 0 and the material gains no reference, so
    // the caller's single release is still right.
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(material->referenceCount, 1);
    ReleaseMaterial(material);
}

TEST_F(MaterialTest, CopyAddsOneReferenceAndClearsSpareSlots) {
    MaterialList source{};
    MaterialListInit(&source);
    Material* a = CreateMaterial();
    Material* b = CreateMaterial();
    // After the three appends a has 1 + 2 = 3 references and b has 1 + 1 = 2. The copy then adds
    // two and one more.
    MaterialListAppend(&source, a);
    MaterialListAppend(&source, b);
    MaterialListAppend(&source, a);
    MaterialList copy{};
    ASSERT_EQ(MaterialListCopy(&copy, &source), &copy);
    EXPECT_EQ(copy.count, 3);
    // The copy takes over the capacity of 20, not just the count of 3, so slots 3 to 19 exist and
    // have to read as null.
    EXPECT_EQ(copy.capacity, 20);
    EXPECT_NE(copy.materials, source.materials);
    EXPECT_EQ(copy.materials[2], a);
    EXPECT_EQ(copy.materials[3], nullptr);
    EXPECT_EQ(copy.materials[19], nullptr);
    // Own reference + two entries in each list.
    EXPECT_EQ(a->referenceCount, 5);
    EXPECT_EQ(b->referenceCount, 3);

    MaterialList empty{};
    MaterialListInit(&empty);
    MaterialList emptyCopy{};
    ASSERT_EQ(MaterialListCopy(&emptyCopy, &empty), &emptyCopy);
    EXPECT_EQ(emptyCopy.materials, nullptr);

    // A copy that gets no memory returns null and must not have taken references, so a still
    // stands at 5.
    MaterialList failed{};
    testing::CountingMemory::failAfter = 0;
    EXPECT_EQ(MaterialListCopy(&failed, &source), nullptr);
    testing::CountingMemory::failAfter = -1;
    EXPECT_EQ(TakeError().code, kErrOutOfMemory);
    EXPECT_EQ(a->referenceCount, 5);

    MaterialListDestroy(&copy);
    MaterialListDestroy(&source);
    ReleaseMaterial(a);
    ReleaseMaterial(b);
    EXPECT_EQ(LiveMaterials(), 0);
}

TEST_F(MaterialTest, TexturesAreReferencedBeforeTheOldOneIsReleased) {
    EngineTexture* texture = TextureCreate(nullptr);
    Material* material = CreateMaterial();
    // The count of 2 is the creator's reference plus the material's. Taking the new reference
    // before dropping the old one matters when both are the same texture and the material holds
    // its last reference: the other order would free it in between.
    SetMaterialTexture(material, texture);
    EXPECT_EQ(texture->referenceCount, 2);
    SetMaterialTexture(material, texture);  // the same one again: unchanged
    EXPECT_EQ(texture->referenceCount, 2);
    EXPECT_EQ(material->texture, texture);
    SetMaterialTexture(material, nullptr);
    EXPECT_EQ(texture->referenceCount, 1);
    SetMaterialTexture(material, texture);
    ReleaseMaterial(material);  // the last reference drops the texture's too
    EXPECT_EQ(texture->referenceCount, 1);
    TextureDestroy(texture);
}

TEST_F(MaterialTest, TransparencyFollowsAlphaAndRasterFormat) {
    struct Case {
        const char* name;
        std::uint8_t alpha;
        std::uint32_t rasterFormat;  // 0: no texture raster
        bool transparent;
    };
    // Either an alpha below 255 or a raster format with alpha makes a material transparent. The
    // 8888 case adds the mipmap bit to show that other format bits do not hide the pixel format.
    const Case cases[] = {
        {"opaque_untextured", 255, 0, false},
        {"alpha_254", 254, 0, true},
        {"alpha_0", 0, 0, true},
        {"raster_565", 255, kRasterFormat565, false},
        {"raster_888", 255, kRasterFormat888, false},
        {"raster_1555", 255, kRasterFormat1555, true},
        {"raster_4444", 255, kRasterFormat4444, true},
        {"raster_8888_mipmapped", 255, kRasterFormat8888 | kRasterFormatMipmap, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Material* material = CreateMaterial();
        material->colour[3] = c.alpha;
        EngineRaster raster{};
        EngineTexture* texture = nullptr;
        if (c.rasterFormat) {
            // The raster keeps its format in one byte, which holds bits 8 to 15 of the format
            // constants, hence the shift.
            raster.format = static_cast<std::uint8_t>(c.rasterFormat >> 8);
            texture = TextureCreate(nullptr);
            texture->raster = &raster;
            SetMaterialTexture(material, texture);
        }
        EXPECT_EQ(MaterialIsTransparent(material), c.transparent);
        if (texture) {
            texture->raster = nullptr;  // the raster lives on the stack
            TextureDestroy(texture);
        }
        ReleaseMaterial(material);
    }
}

TEST_F(MaterialTest, MissingTextureLeavesMaterialUntextured) {
    MaterialBytes m;
    m.textured = 1;
    // The dictionary has no such name and LoadNothing returns null. The read still succeeds, and
    // the ambient value shows that the rest of the record was kept.
    m.textureName = "nowhere";
    m.ambient = 0.25f;
    Bytes chunk;
    AppendMaterial(chunk, m);
    Material* material = ReadMaterialChunk(chunk);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->texture, nullptr);
    EXPECT_EQ(material->ambient, 0.25f);
    ReleaseMaterial(material);
}

TEST_F(MaterialTest, TextureFoundInDictionaryIsTaken) {
    EngineTexture* texture = TextureCreate(nullptr);
    TextureSetName(texture, "grass");
    TextureDictionaryAddTexture(GetCurrentTextureDictionary(), texture);
    MaterialBytes m;
    m.textured = 1;
    m.textureName = "GRASS";  // names match ignoring case
    Bytes chunk;
    AppendMaterial(chunk, m);
    Material* material = ReadMaterialChunk(chunk);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->texture, texture);
    // One reference belongs to the creator and one to the material; being in the dictionary does
    // not add to the count.
    EXPECT_EQ(texture->referenceCount, 2);
    ReleaseMaterial(material);
    EXPECT_EQ(texture->referenceCount, 1);
    TextureDestroy(texture);
}

TEST_F(MaterialTest, StructLengthOtherThanRecord) {
    // long_struct: 4 bytes past the record are skipped and the next chunk is read.
    MaterialBytes longer;
    longer.structLength = 32;
    longer.diffuse = 0.5f;
    longer.colour[1] = 7;
    // short_struct: the record stops after the colour; the rest reads as 0.
    MaterialBytes shorter;
    // Eight bytes cover the leading zero word and the four colour bytes. Ambient and diffuse must
    // then come out as 0, not as the 1 that CreateMaterial gives.
    shorter.structLength = 8;
    shorter.colour[0] = 9;
    // The longer record comes first, so the second material is found only if the four extra bytes
    // were skipped.
    const Bytes body = MaterialListBody(2, {-1, -1}, {longer, shorter});
    MemoryReader reader(body);
    MaterialList list{};
    ASSERT_EQ(MaterialListStreamRead(reader.get(), &list), &list);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.materials[0]->diffuse, 0.5f);
    EXPECT_EQ(list.materials[0]->colour[1], 7);
    EXPECT_EQ(list.materials[1]->colour[0], 9);
    EXPECT_EQ(list.materials[1]->ambient, 0.0f);
    EXPECT_EQ(list.materials[1]->diffuse, 0.0f);
    MaterialListDestroy(&list);
}

TEST_F(MaterialTest, MalformedListChunksFailAndReleaseEverything) {
    const MaterialBytes plain;
    MaterialBytes badVersion;
    badVersion.structStamp = 0x0C02000A;  // version 0x33002, older than the oldest readable
    MaterialBytes textureMissing;
    textureMissing.textured = 1;
    textureMissing.textureName = "x";
    struct Case {
        const char* name;
        Bytes body;
        std::int32_t error;
    };
    Bytes truncatedMaterial = MaterialListBody(2, {-1, -1}, {plain, plain});
    // Ten bytes off the end cut into the 12-byte extension header that closes the second material;
    // the first one is whole by then and has to be released.
    truncatedMaterial.resize(truncatedMaterial.size() - 10);
    Bytes textureChunkCut = MaterialListBody(2, {-1, -1}, {plain, textureMissing});
    // The 40 bytes removed are the material's extension (12), the texture's extension (12) and the
    // empty second string (12 + 4), so the data stops right behind the texture name.
    textureChunkCut.resize(textureChunkCut.size() - 40);
    Bytes countBeyondStruct = MaterialListBody(1, {-1}, {plain});
    // Byte 12 is the low byte of the count, just behind the struct's header. The declared length
    // of 8 has room for one index only.
    countBeyondStruct[12] = 2;  // two indices claimed, one present
    Bytes structWithoutCount;
    // Two bytes are too few for the 4-byte count.
    AppendHeader(structWithoutCount, kChunkStruct, 2);
    structWithoutCount.push_back(0);
    structWithoutCount.push_back(0);
    // A struct claiming about 4 GB of indices over eight bytes fails on the
    // missing bytes (the fuzz target, under its memory limit, shows that no
    // buffer is sized from the claim).
    Bytes claimedGigabytes;
    AppendHeader(claimedGigabytes, kChunkStruct, 0xFFFFFFF0u);
    // The first four bytes are the count, and the other eight are all the index data there is.
    for (std::uint8_t b : {0xF0, 0xFF, 0xFF, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) {
        claimedGigabytes.push_back(b);
    }
    // An index may only name an earlier entry, so naming itself, a later one or one past the end
    // is a read error. Several cases fail after the first material was read, which exercises the
    // release of entries already filled.
    const Case cases[] = {
        {"bad_list_version", MaterialListBody(1, {-1}, {plain}, 0x0C02000A), kErrUnsupportedVersion},
        {"bad_material_version", MaterialListBody(2, {-1, -1}, {plain, badVersion}), kErrUnsupportedVersion},
        {"index_names_itself", MaterialListBody(2, {-1, 1}, {plain}), kErrRead},
        {"index_names_later_entry", MaterialListBody(3, {-1, 2, -1}, {plain, plain}), kErrRead},
        {"index_beyond_list", MaterialListBody(2, {-1, 40}, {plain}), kErrRead},
        {"negative_count", MaterialListBody(-1, {-1}, {plain}), kErrRead},
        {"count_beyond_struct", countBeyondStruct, kErrRead},
        {"struct_without_count", structWithoutCount, kErrRead},
        {"material_chunk_missing", MaterialListBody(2, {-1, -1}, {plain}), kCoreErrEndOfStream},
        {"truncated_material", truncatedMaterial, kCoreErrEndOfStream},
        {"texture_chunk_cut", textureChunkCut, kCoreErrEndOfStream},
        {"struct_claims_gigabytes", claimedGigabytes, kCoreErrEndOfStream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryReader reader(c.body);
        MaterialList list{};
        EXPECT_EQ(MaterialListStreamRead(reader.get(), &list), nullptr);
        EXPECT_EQ(TakeError().code, c.error);
        // A failed read leaves the list empty, so the caller has nothing to destroy.
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.capacity, 0);
        EXPECT_EQ(list.materials, nullptr);
        EXPECT_EQ(LiveMaterials(), 0);
    }
}

TEST_F(MaterialTest, WrittenListReadsBackTheSame) {
    EngineTexture* texture = TextureCreate(nullptr);
    TextureSetName(texture, "kit");
    TextureDictionaryAddTexture(GetCurrentTextureDictionary(), texture);

    Material* a = CreateMaterial();
    a->colour[0] = 10;
    a->colour[3] = 128;
    a->specular = 0.75f;
    SetMaterialTexture(a, texture);
    Material* b = CreateMaterial();
    b->ambient = 0.5f;
    MaterialList list{};
    MaterialListInit(&list);
    MaterialListAppend(&list, a);
    MaterialListAppend(&list, b);
    MaterialListAppend(&list, a);

    EngineStream* out = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(MaterialListStreamWrite(&list, out), &list);
    EngineMemoryBlock written{};
    StreamClose(out, &written);
    // MaterialListStreamGetSize leaves out the list chunk's own header, so that is added for the
    // comparison.
    ASSERT_EQ(static_cast<std::int32_t>(written.length),
              kChunkHeaderBytes + MaterialListStreamGetSize(&list));
    // Closing the stream hands its buffer to the caller, who copies it and must free it.
    Bytes bytes(written.start, written.start + written.length);
    EngineFree(written.start);
    // The list header, then the count and indices -1, -1, 0 (the third repeats the first).
    EXPECT_EQ(bytes[0], kChunkMaterialList);
    const std::uint32_t indices[] = {3, 0xFFFFFFFF, 0xFFFFFFFF, 0};
    for (int i = 0; i < 4; ++i) {
        std::uint32_t value = 0;
        // Offset 24 lies behind two 12-byte headers, the list's and its struct's. The value is
        // copied out because the byte buffer promises no alignment for a 32-bit read.
        std::memcpy(&value, bytes.data() + 24 + 4 * i, 4);
        EXPECT_EQ(value, indices[i]) << i;
    }

    Bytes body(bytes.begin() + kChunkHeaderBytes, bytes.end());
    MemoryReader reader(body);
    MaterialList read{};
    ASSERT_EQ(MaterialListStreamRead(reader.get(), &read), &read);
    ASSERT_EQ(read.count, 3);
    EXPECT_EQ(read.materials[0], read.materials[2]);
    EXPECT_EQ(read.materials[0]->colour[0], 10);
    EXPECT_EQ(read.materials[0]->colour[3], 128);
    EXPECT_EQ(read.materials[0]->specular, 0.75f);
    // The file holds only the name "kit"; the same texture comes back because the dictionary still
    // contains it.
    EXPECT_EQ(read.materials[0]->texture, texture);
    EXPECT_EQ(read.materials[1]->ambient, 0.5f);
    EXPECT_EQ(read.materials[1]->texture, nullptr);

    MaterialListDestroy(&read);
    MaterialListDestroy(&list);
    ReleaseMaterial(a);
    ReleaseMaterial(b);
    // The lists and both materials are gone, so just the creator's reference remains.
    EXPECT_EQ(texture->referenceCount, 1);
    TextureDestroy(texture);
    EXPECT_EQ(LiveMaterials(), 0);
}

}  // namespace
}  // namespace varnok::engine
