// Reading the stored textures of a portable dictionary, before any raster
// exists: image counts, names and the bounds of the stored fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/image.h"
#include "engine3d/core/portable_texture_dictionary.h"
#include "engine3d/core/texture.h"
#include "tests/engine3d/core/engine_test_support.h"
#include "tests/engine3d/core/texture_dictionary_bytes.h"

namespace varnok::engine {
namespace {

using namespace testing;

// Holds the session by pointer so that TearDown can end it and then look for memory still
// allocated. Each test is thereby a leak check too, including those that make a read fail.
class PortableEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        session_ = std::make_unique<EngineSession>();
        ASSERT_TRUE(session_->Start());
        TakeError();
    }
    void TearDown() override {
        session_.reset();
        EXPECT_TRUE(CountingMemory::live.empty());
    }
    std::unique_ptr<EngineSession> session_;
};

TEST_F(PortableEntryTest, HeaderNamesFillingAll32BytesAreReadWithoutTheirNeighbours) {
    const std::string name(32, 'n');
    const std::string mask(32, 'm');
    // The names fill their 32-byte fields and leave no room for a terminator in the stream. The
    // entry must therefore hold 32 characters and add the terminator itself.
    MemoryReader reader(HeaderLayoutTexture(name, mask, 1, 0x1102, {ImageChunkBytes(2, 2, 32, 0x10203040)}));
    PortableTextureEntry entry{};
    ASSERT_EQ(PortableTextureReadEntry(reader.get(), kPortableHeaderLayout, &entry), 1);
    EXPECT_EQ(std::string(entry.name), name);      // not run on into the mask field
    EXPECT_EQ(std::string(entry.maskName), mask);  // nor into the image count
    EXPECT_EQ(entry.imageCount, 1);
    EXPECT_EQ(entry.word, 0x1102u);
    PortableTextureReleaseEntry(&entry);
    // A texture keeps 31 of the 32 characters.
    EngineTexture* texture = TextureCreate(nullptr);
    TextureSetName(texture, entry.name);
    EXPECT_EQ(std::string(texture->name), std::string(31, 'n'));
    TextureDestroy(texture);
}

TEST_F(PortableEntryTest, ImageCountOutside1To16IsRefusedBeforeAnyImageIsRead) {
    struct Case {
        const char* fault;
        std::int32_t count;
        bool reads;
    };
    // 0 and 17 lie directly outside the permitted range, -1 and the largest signed value far
    // outside it. The last case shows that the same bytes are readable when the count is right.
    const Case cases[] = {
        {"zero_images", 0, false},       {"negative_images", -1, false},
        {"seventeen_images", 17, false}, {"huge_image_count", 0x7FFFFFFF, false},
        {"one_image", 1, true},
    };
    for (const std::uint16_t layout : {kPortableHeaderLayout, kPortableChunkLayout}) {
        for (const Case& c : cases) {
            // Only one image is stored whatever the count says.
            const std::vector<Bytes> images{ImageChunkBytes(1, 1, 32, 0xFFFFFFFF)};
            MemoryReader reader(layout == kPortableHeaderLayout
                                    ? HeaderLayoutTexture("t", "", c.count, 0x1101, images)
                                    : ChunkLayoutTexture(c.count, images, 0x1101, "t", ""));
            PortableTextureEntry entry{};
            EXPECT_EQ(PortableTextureReadEntry(reader.get(), layout, &entry), c.reads ? 1 : 0)
                << c.fault << " layout " << layout;
            // A refused entry reports no images, so the release call below suits both outcomes.
            EXPECT_EQ(entry.imageCount, c.reads ? 1 : 0) << c.fault;
            const EngineError error = TakeError();
            if (!c.reads) {
                EXPECT_EQ(static_cast<std::uint32_t>(error.code), 0x8000001Au) << c.fault;
            }
            PortableTextureReleaseEntry(&entry);
        }
    }
}

TEST_F(PortableEntryTest, BadEntriesKeepNoImages) {
    Bytes truncatedSecondImage = ChunkLayoutTexture(
        2, {ImageChunkBytes(4, 4, 32, 0x11223344), ImageChunkBytes(2, 2, 32, 0x11223344)}, 0x1101, "t", "");
    // Keeps the 4 bytes of the count, the whole first image and 30 bytes of the second, so one
    // image has been read when the data ends.
    truncatedSecondImage.resize(4 + ImageChunkBytes(4, 4, 32, 0).size() + 30);
    Bytes missingTextureChunk = ChunkLayoutTexture(1, {ImageChunkBytes(4, 4, 8, 3)}, 0x1101, "t", "");
    // Ends exactly behind the image, so the texture chunk that should follow is absent altogether.
    missingTextureChunk.resize(4 + ImageChunkBytes(4, 4, 8, 3).size());
    Bytes shortHeader = HeaderLayoutTexture("t", "", 1, 0x1101, {});
    // The two name fields alone take 64 of these 70 bytes, which leaves too little for the rest of
    // the header.
    shortHeader.resize(70);
    struct Case {
        const char* fault;
        std::uint16_t layout;
        Bytes bytes;
    };
    const Case cases[] = {
        {"truncated_second_image", kPortableChunkLayout, truncatedSecondImage},
        {"missing_texture_chunk", kPortableChunkLayout, missingTextureChunk},
        {"short_header", kPortableHeaderLayout, shortHeader},
    };
    for (const Case& c : cases) {
        MemoryReader reader(c.bytes);
        PortableTextureEntry entry{};
        EXPECT_EQ(PortableTextureReadEntry(reader.get(), c.layout, &entry), 0) << c.fault;
        // No release call follows. The failed read must have freed the images it had already taken
        // in, or TearDown finds them.
        EXPECT_EQ(entry.imageCount, 0) << c.fault;
        EXPECT_NE(TakeError().code, kErrNone) << c.fault;
    }
}

TEST_F(PortableEntryTest, ChunkLayoutNamesLongerThanTheReadBufferAreCut) {
    const std::string name(200, 'a');
    MemoryReader reader(ChunkLayoutTexture(1, {ImageChunkBytes(1, 1, 32, 0)}, 0x0302, name, "mask"));
    PortableTextureEntry entry{};
    ASSERT_EQ(PortableTextureReadEntry(reader.get(), kPortableChunkLayout, &entry), 1);
    // 127 characters and the terminator make 128. The mask name below still reads correctly, so
    // the other 73 characters are passed over and not taken for the next string.
    EXPECT_EQ(std::string(entry.name), std::string(127, 'a'));
    EXPECT_STREQ(entry.maskName, "mask");
    EXPECT_EQ(entry.word, 0x3302u);  // V addressing takes U
    PortableTextureReleaseEntry(&entry);
}

TEST_F(PortableEntryTest, NullDeviceMakesNoRasterAndTheFailedDictionaryLeavesNothing) {
    // The stored texture is well formed. The read fails only when a raster is needed, because this
    // fixture starts the engine without a real graphics device.
    Bytes body = DictionaryHead(1, kPortableChunkLayout);
    AppendBytes(body, ChunkLayoutTexture(1, {ImageChunkBytes(2, 2, 32, 0)}, 0x1102, "t", ""));
    EngineTextureDictionary* before = GetCurrentTextureDictionary();
    MemoryReader reader(body);
    EXPECT_EQ(PortableTextureDictionaryRead(reader.get()), nullptr);
    EXPECT_EQ(GetCurrentTextureDictionary(), before);
    EXPECT_EQ(TextureFindInDictionaries("t"), nullptr);
}

}  // namespace
}  // namespace varnok::engine
