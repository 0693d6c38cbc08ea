/*
 * Checks textures and texture dictionaries, from naming and reference counts to the chunk that
 * stores a texture in a model file, on an in-memory raster device and without image files. The
 * fixture starts an engine session for each test and installs a load callback, so a find that
 * misses the current dictionary ends in LoadLog::Load, which makes an empty texture and notes how
 * it was called. Chunk tests feed bytes to TextureReadFromStream, then compare the texture, the
 * log and the recorded error. The log and the raster device are static, so SetUp resets both
 * before the engine starts.
 */
#include "engine3d/core/texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/stream.h"
#include "tests/engine3d/core/chunk_bytes.h"
#include "tests/engine3d/core/engine_test_support.h"
#include "tests/engine3d/core/memory_raster_device.h"

namespace varnok::engine {
namespace {

using testing::AppendEmptyExtension;
using testing::AppendHeader;
using testing::Bytes;
using testing::MemoryRasterDevice;
using testing::MemoryReader;
using testing::TakeError;

// A load callback that makes a raster-less texture of the asked name, or
// refuses names starting with "missing".
struct LoadLog {
    // Stays 0 when a dictionary answers the request, which is how a test tells a hit from a load.
    static inline int calls = 0;
    static inline std::string lastMask;
    // -1 means that no load has run, since the switches themselves read 0 or 1.
    static inline std::int32_t mipmappingSeen = -1;
    static inline std::int32_t autoMipmappingSeen = -1;
    static EngineTexture* Load(const char* name, const char* mask) {
        ++calls;
        // A null mask is logged as a word of its own, to keep it apart from an empty mask name.
        lastMask = mask ? mask : "<none>";
        // The switches are sampled inside the callback because a chunk read changes them just for
        // the load and puts them back before it returns.
        mipmappingSeen = TextureGetMipmapping();
        autoMipmappingSeen = TextureGetAutoMipmapping();
        if (std::strncmp(name, "missing", 7) == 0) return nullptr;
        EngineTexture* texture = TextureCreate(nullptr);
        TextureSetName(texture, name);
        return texture;
    }
    static void Reset() {
        calls = 0;
        lastMask.clear();
        mipmappingSeen = autoMipmappingSeen = -1;
    }
};

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryRasterDevice::Reset();
        LoadLog::Reset();
        // The driver has to be chosen before the session starts the engine on it.
        ASSERT_TRUE(EngineSetDriver(MemoryRasterDevice::Driver()));
        session_ = std::make_unique<testing::EngineSession>();
        ASSERT_TRUE(session_->Start());
        TextureSetLoadCallback(LoadLog::Load);
        // Clears anything recorded during the start, so that the next TakeError shows the test's
        // own error.
        TakeError();
    }
    void TearDown() override { session_.reset(); }

    // Gives a texture without a raster and with one reference. Adding it to a dictionary hands
    // that reference over instead of taking another, so the dictionary's end is also the texture's
    // unless somebody else holds it.
    static EngineTexture* Named(const char* name) {
        EngineTexture* texture = TextureCreate(nullptr);
        TextureSetName(texture, name);
        return texture;
    }

    std::unique_ptr<testing::EngineSession> session_;
};

TEST_F(TextureTest, NewTextureHasOneReferenceWrapInBothAxesAndNearestFiltering) {
    EngineTexture* texture = TextureCreate(nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->referenceCount, 1);
    // The low byte is the filter mode, bits 8 to 11 the U addressing and bits 12 to 15 the V
    // addressing: here 1, 1 and 1.
    EXPECT_EQ(texture->filterAddressing, 0x1101u);
    EXPECT_EQ(texture->dictionary, nullptr);
    EXPECT_STREQ(texture->name, "");
    EXPECT_STREQ(texture->maskName, "");
    TextureDestroy(texture);
}

TEST_F(TextureTest, ModuleStartsWithACurrentDefaultDictionaryAndBothSwitchesOff) {
    EngineTextureDictionary* current = GetCurrentTextureDictionary();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->type, 6);
    EXPECT_EQ(TextureGetMipmapping(), 0);
    EXPECT_EQ(TextureGetAutoMipmapping(), 0);
}

TEST_F(TextureTest, NamesMatchIgnoringOnlyTheCaseOfAsciiLetters) {
    struct Case {
        const char* stored;
        const char* asked;
        bool found;
    };
    // The bracket and \xC4 pairs would match under a blind 0x20 fold: 0x5B | 0x20 is 0x7B, and
    // 0xC4 | 0x20 is 0xE4. The fold therefore has to test for A to Z first.
    const Case cases[] = {
        {"Grass01", "gRASS01", true},
        {"grass01", "grass01", true},
        {"grass_01", "grass-01", false},  // '_' and '-' are not letters
        {"grass", "grass ", false},
        {"\xC4rger", "\xE4rger", false},  // letters outside A-Z keep their case
        {"[a]", "{a}", false},            // '[' and '{' differ by 0x20 but are not letters
    };
    for (const Case& c : cases) {
        // A dictionary for each case keeps one case's texture from answering another's search.
        EngineTextureDictionary* dictionary = TextureDictionaryCreate();
        EngineTexture* texture = TextureDictionaryAddTexture(dictionary, Named(c.stored));
        EXPECT_EQ(TextureDictionaryFindByName(dictionary, c.asked), c.found ? texture : nullptr)
            << c.stored << " / " << c.asked;
        TextureDictionaryDestroy(dictionary);
    }
}

TEST_F(TextureTest, DictionaryKeepsNewestFirstAndFindsTheNewestOfTwoEqualNames) {
    EngineTextureDictionary* dictionary = TextureDictionaryCreate();
    EngineTexture* older = TextureDictionaryAddTexture(dictionary, Named("wall"));
    EngineTexture* newer = TextureDictionaryAddTexture(dictionary, Named("WALL"));
    EXPECT_EQ(TextureDictionaryFindByName(dictionary, "Wall"), newer);
    EXPECT_EQ(TextureDictionaryCount(dictionary), 2);
    // Moving a texture into another dictionary takes it out of the first.
    EngineTextureDictionary* other = TextureDictionaryCreate();
    // No removal comes first: the add itself unlinks the texture from its old dictionary, and a
    // texture is in one dictionary at most.
    TextureDictionaryAddTexture(other, newer);
    EXPECT_EQ(newer->dictionary, other);
    EXPECT_EQ(TextureDictionaryFindByName(dictionary, "wall"), older);
    EXPECT_EQ(TextureDictionaryCount(dictionary), 1);
    TextureDictionaryDestroy(other);
    TextureDictionaryDestroy(dictionary);
}

TEST_F(TextureTest, SecondFindOrLoadReturnsTheSameTextureWithTwoReferences) {
    EngineTexture* first = TextureFindOrLoad("stone", nullptr);
    ASSERT_NE(first, nullptr);
    // The dictionary and the first caller share the single reference the load made; entering the
    // dictionary adds none.
    EXPECT_EQ(first->referenceCount, 1);
    EXPECT_EQ(first->dictionary, GetCurrentTextureDictionary());
    // The name matches in spite of its case, and the mask plays no part in the match, so the
    // callback is not run for it. Each such hit adds one reference.
    EngineTexture* second = TextureFindOrLoad("STONE", "mask");
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->referenceCount, 2);
    EXPECT_EQ(LoadLog::calls, 1);
}

TEST_F(TextureTest, FailedLoadRecordsTextureNotFound) {
    EXPECT_EQ(TextureFindOrLoad("missing_pitch", nullptr), nullptr);
    // Kept in a variable because taking the error clears it, and two of its fields are compared.
    const EngineError error = TakeError();
    EXPECT_EQ(error.pluginId, kEngineCorePluginId);
    EXPECT_EQ(error.code, 22);
    EXPECT_EQ(LoadLog::lastMask, "<none>");
}

TEST_F(TextureTest, WithoutCurrentDictionaryEveryDictionaryIsSearchedNewestFirst) {
    EngineTextureDictionary* older = TextureDictionaryCreate();
    EngineTextureDictionary* newer = TextureDictionaryCreate();
    EngineTexture* inOlder = TextureDictionaryAddTexture(older, Named("ball"));
    EngineTexture* inNewer = TextureDictionaryAddTexture(newer, Named("Ball"));
    // With no current dictionary the search goes through all of them, and the newer one is met
    // first although the older holds the same name.
    SetCurrentTextureDictionary(nullptr);
    EXPECT_EQ(TextureFindInDictionaries("ball"), inNewer);
    SetCurrentTextureDictionary(older);
    EXPECT_EQ(TextureFindInDictionaries("ball"), inOlder);
    // With a current dictionary the others are not searched.
    SetCurrentTextureDictionary(TextureDictionaryCreate());
    EXPECT_EQ(TextureFindInDictionaries("ball"), nullptr);
    // Destroying the current dictionary also resets the current pointer to null, so later finds do
    // not go through a dead one.
    TextureDictionaryDestroy(GetCurrentTextureDictionary());
    EXPECT_EQ(GetCurrentTextureDictionary(), nullptr);
    TextureDictionaryDestroy(older);
    TextureDictionaryDestroy(newer);
}

TEST_F(TextureTest, OverlongNameKeeps31CharactersAndRecordsTheError) {
    EngineTexture* texture = TextureCreate(nullptr);
    const std::string forty(40, 'x');
    TextureSetName(texture, forty.c_str());
    // The name field has 32 bytes: 31 characters and the terminator.
    EXPECT_EQ(std::string(texture->name), std::string(31, 'x'));
    EXPECT_EQ(static_cast<std::uint32_t>(TakeError().code), 0x8000001Eu);
    TextureSetMaskName(texture, std::string(31, 'm').c_str());  // 31 fits
    EXPECT_EQ(std::strlen(texture->maskName), 31u);
    // Exactly 31 characters are stored whole and leave no error, which fixes the limit from the
    // other side.
    EXPECT_EQ(TakeError().code, kErrNone);
    TextureDestroy(texture);
}

TEST_F(TextureTest, DestroyingADictionaryLeavesTexturesReferencedElsewhereAliveInNoDictionary) {
    EngineTextureDictionary* dictionary = TextureDictionaryCreate();
    EngineRaster* raster = RasterCreate(4, 4, 0, kRasterTypeTexture);
    ASSERT_NE(raster, nullptr);
    EngineTexture* shared = TextureDictionaryAddTexture(dictionary, TextureCreate(raster));
    // Brings the count to 2. The dictionary gives up one reference when it goes, so the texture
    // lives on with 1.
    TextureAddReference(shared);
    EngineTexture* alone = TextureDictionaryAddTexture(dictionary, Named("alone"));
    (void)alone;
    TextureDictionaryDestroy(dictionary);
    EXPECT_EQ(shared->referenceCount, 1);
    EXPECT_EQ(shared->dictionary, nullptr);
    // The one entry left is the shared texture's raster; the other texture never had one.
    EXPECT_EQ(MemoryRasterDevice::storage.size(), 1u);
    // The last reference takes the raster with it.
    TextureDestroy(shared);
    EXPECT_TRUE(MemoryRasterDevice::storage.empty());
}

// Uses no fixture, because the session has to end inside the test for its release to be seen.
TEST(TextureModule, ClosingTheEngineReleasesTheDefaultDictionaryAndItsTextures) {
    MemoryRasterDevice::Reset();
    ASSERT_TRUE(EngineSetDriver(MemoryRasterDevice::Driver()));
    {
        // The inner scope ends the session and closes the engine before the two checks behind it
        // run.
        testing::EngineSession session;
        ASSERT_TRUE(session.Start());
        EngineTexture* texture = TextureCreate(RasterCreate(2, 2, 0, kRasterTypeTexture));
        TextureDictionaryAddTexture(GetCurrentTextureDictionary(), texture);
        EXPECT_EQ(MemoryRasterDevice::storage.size(), 1u);
    }
    EXPECT_TRUE(MemoryRasterDevice::storage.empty());
    EXPECT_TRUE(testing::CountingMemory::live.empty());
}

// ---- The texture chunk ----

// The body of a texture chunk as a model file holds it.
Bytes TextureChunkBody(std::uint32_t word, const std::string& name, const std::string& mask,
                       std::uint32_t stamp = testing::kCurrentStamp) {
    Bytes bytes;
    AppendHeader(bytes, kChunkStruct, 4, stamp);
    testing::Append32(bytes, word);
    for (const std::string* text : {&name, &mask}) {
        // Rounds up to a multiple of 4 that leaves room for at least one zero: 0 characters take 4
        // bytes, 3 take (3 + 4) & ~3 = 4, and 4 take 8.
        const std::uint32_t padded = (static_cast<std::uint32_t>(text->size()) + 4) & ~3u;
        // The caller's stamp goes into the struct header alone; the strings get the default one.
        AppendHeader(bytes, kChunkString, padded);
        Bytes chars(padded, 0);
        std::memcpy(chars.data(), text->data(), text->size());
        bytes.insert(bytes.end(), chars.begin(), chars.end());
    }
    AppendEmptyExtension(bytes);
    return bytes;
}

TEST_F(TextureTest, ChunkSizeCountsFourHeadersTheWordAndBothPaddedStrings) {
    EngineTexture* texture = Named("abc");  // 3 characters pad to 4; the empty mask to 4
    // Four headers of 12 make 48, the word adds 4 and the strings 4 + 4, which is 60. The longer
    // name below takes 8 instead of 4, hence 64.
    EXPECT_EQ(TextureStreamGetSize(texture), 60);
    TextureSetName(texture, "abcd");  // 4 characters need 8 with the terminator
    EXPECT_EQ(TextureStreamGetSize(texture), 64);
    TextureDestroy(texture);
}

TEST_F(TextureTest, WrittenChunkReadsBackThroughTheLoader) {
    EngineTexture* texture = Named("turf");
    TextureSetMaskName(texture, "turfmask");
    texture->filterAddressing = 0x3304;
    EngineStream* out = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    ASSERT_NE(TextureStreamWrite(texture, out), nullptr);
    EngineMemoryBlock block{};
    // Closing a memory stream opened for writing hands its block to the caller, who copies it here
    // and then has to free it.
    StreamClose(out, &block);
    Bytes written(block.start, block.start + block.length);
    EngineFree(block.start);
    // Body 52 + "turf" (8) + "turfmask" (12); a raster-less texture has no bit 16.
    ASSERT_EQ(written.size(), 12u + 72u);
    TextureDestroy(texture);

    SetCurrentTextureDictionary(TextureDictionaryCreate());
    // The reader expects to stand behind the texture chunk's own header, so those 12 bytes are
    // left out.
    MemoryReader reader(Bytes(written.begin() + 12, written.end()));
    EngineTexture* read = TextureReadFromStream(reader.get());
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->name, "turf");
    EXPECT_EQ(LoadLog::lastMask, "turfmask");
    EXPECT_EQ(read->filterAddressing, 0x3304u);
    // Filter mode 4 loads with mip levels, made automatically (bit 16 clear).
    EXPECT_EQ(LoadLog::mipmappingSeen, 1);
    EXPECT_EQ(LoadLog::autoMipmappingSeen, 1);
}

TEST_F(TextureTest, VAddressingTakesUOnlyWhenItsNibbleIsZero) {
    struct Case {
        std::uint32_t stored;
        std::uint32_t kept;
    };
    const Case cases[] = {{0x0302, 0x3302}, {0x2302, 0x2302}, {0x0002, 0x0002}};
    for (const Case& c : cases) {
        // The name is the same in each case. In one shared dictionary the second read would find
        // the first texture and leave its filter word alone.
        SetCurrentTextureDictionary(TextureDictionaryCreate());
        MemoryReader reader(TextureChunkBody(c.stored, "fresh", ""));
        EngineTexture* texture = TextureReadFromStream(reader.get());
        ASSERT_NE(texture, nullptr);
        // In 0x0302 the V nibble is 0 and U is 3, so V becomes 3. In 0x2302 V is already 2 and
        // stays, and in 0x0002 there is no U value to take over.
        EXPECT_EQ(texture->filterAddressing, c.kept) << std::hex << c.stored;
    }
}

TEST_F(TextureTest, NonMipmappedFilterTurnsMipmappingOffForTheLoadAndRestoresTheSwitches) {
    // Both switches start on, so the zeros the callback sees must come from filter mode 2, and the
    // ones read afterwards from the restore.
    TextureSetMipmapping(1);
    TextureSetAutoMipmapping(1);
    MemoryReader reader(TextureChunkBody(0x1102, "plain", ""));
    ASSERT_NE(TextureReadFromStream(reader.get()), nullptr);
    EXPECT_EQ(LoadLog::mipmappingSeen, 0);
    EXPECT_EQ(LoadLog::autoMipmappingSeen, 0);
    EXPECT_EQ(TextureGetMipmapping(), 1);
    EXPECT_EQ(TextureGetAutoMipmapping(), 1);
    // Bit 16 asks for explicit mip levels.
    MemoryReader explicitLevels(TextureChunkBody(0x11006, "levels", ""));
    ASSERT_NE(TextureReadFromStream(explicitLevels.get()), nullptr);
    EXPECT_EQ(LoadLog::mipmappingSeen, 1);
    // Word 0x11006 has filter mode 6 and bit 16 set: levels are wanted, but they are to be loaded
    // and not generated, although the automatic switch is on outside the read.
    EXPECT_EQ(LoadLog::autoMipmappingSeen, 0);
}

TEST_F(TextureTest, ExistingTextureKeepsItsFilterWordAndTheChunkIsConsumed) {
    EngineTexture* existing = TextureDictionaryAddTexture(GetCurrentTextureDictionary(), Named("kept"));
    // Differs from the chunk's word in each nibble that is set, so an overwrite could not go
    // unnoticed.
    existing->filterAddressing = 0x2201;
    Bytes bytes = TextureChunkBody(0x3306, "KEPT", "");
    testing::Append32(bytes, 0xA5A5A5A5);  // what follows the chunk
    MemoryReader reader(bytes);
    EXPECT_EQ(TextureReadFromStream(reader.get()), existing);
    EXPECT_EQ(existing->referenceCount, 2);
    EXPECT_EQ(existing->filterAddressing, 0x2201u);
    EXPECT_EQ(LoadLog::calls, 0);
    std::uint32_t next = 0;
    // Reading the marker next proves that the stream stands right behind the chunk, even though
    // the texture came from the dictionary.
    EXPECT_EQ(StreamRead(reader.get(), &next, 4), 4u);
    EXPECT_EQ(next, 0xA5A5A5A5u);
}

TEST_F(TextureTest, OverlongStoredNamesAreCutToTheReadersBuffer) {
    // 300-character names must not overrun the 128-byte buffers.
    const std::string name = "long" + std::string(296, 'n');
    const std::string mask = std::string(300, 'm');
    MemoryReader reader(TextureChunkBody(0x1101, name, mask));
    EngineTexture* texture = TextureReadFromStream(reader.get());
    ASSERT_NE(texture, nullptr);
    // 127 characters and the terminator fill the 128-byte buffer.
    EXPECT_EQ(LoadLog::lastMask, std::string(127, 'm'));
    // The name is cut twice: to 127 characters by the reader, then to 31 when the callback names
    // the texture.
    EXPECT_EQ(std::string(texture->name), name.substr(0, 31));
}

TEST_F(TextureTest, BadTextureChunksFailCleanly) {
    struct Case {
        const char* fault;
        Bytes bytes;
        // 0 means that some error must be recorded, without fixing which.
        std::uint32_t code;
    };
    Bytes shortStruct;
    // The header announces 2 bytes where the struct needs the 4 of the filter word.
    AppendHeader(shortStruct, kChunkStruct, 2);
    shortStruct.push_back(1);
    shortStruct.push_back(1);
    Bytes truncated = TextureChunkBody(0x1101, "cut", "");
    // The body ends with an empty extension, a bare 12-byte header, so taking 6 bytes off leaves
    // half of it.
    truncated.resize(truncated.size() - 6);  // inside the extension header
    Bytes missingMask = TextureChunkBody(0x1101, "nomask", "");
    // Keeps the struct (12 + 4) and the name string (12 + 8, as 6 characters pad to 8) and ends
    // where the mask's header would begin.
    missingMask.resize(12 + 4 + 12 + 8);
    const Case cases[] = {
        {"old_library_stamp", TextureChunkBody(0x1101, "old", "", PackLibraryStamp(0x34000, 10)),
         0x80000004u},
        {"short_struct", shortStruct, 0x8000001Au},
        {"truncated_extension", truncated, 0},
        {"missing_mask_string", missingMask, 0},
        {"empty", Bytes{}, 0},
    };
    for (const Case& c : cases) {
        MemoryReader reader(c.bytes);
        EXPECT_EQ(TextureReadFromStream(reader.get()), nullptr) << c.fault;
        const EngineError error = TakeError();
        if (c.code != 0) {
            EXPECT_EQ(static_cast<std::uint32_t>(error.code), c.code) << c.fault;
        } else {
            EXPECT_NE(error.code, kErrNone) << c.fault;
        }
    }
    // A texture loaded for a chunk whose extension is cut goes again.
    EXPECT_EQ(TextureDictionaryCount(GetCurrentTextureDictionary()), 0);
}

}  // namespace
}  // namespace varnok::engine
