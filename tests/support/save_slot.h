#pragma once
// A save slot of a test: the slot file "Varnok_1.SAV" in the test's own
// folder and the buffer a save image works in, with what the save tests do
// to it: save and load through an image, read the image's logical stream,
// find a chunk's first record in the last save, and write bytes over the
// saved file's stream to damage it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/world/save_file_bytes.h"
#include "world/save_image.h"

namespace varnok::test {

class SaveSlot {
public:
    explicit SaveSlot(const std::filesystem::path& folder)
        : path_((folder / "Varnok_1.SAV").string()), buffer_(SaveImage::kDefaultBufferSize, 0) {}

    const std::string& Path() const { return path_; }
    std::int32_t Save(SaveImage& image) {
        return image.Save(path_.c_str(), buffer_.data(), nullptr, SaveImage::kDefaultBufferSize);
    }
    std::int32_t Load(SaveImage& image) {
        return image.Load(path_.c_str(), buffer_.data(), nullptr, SaveImage::kDefaultBufferSize);
    }

    // The image's logical stream as its registered pairs write it now.
    static std::vector<std::uint8_t> Stream(SaveImage& image) {
        std::vector<std::uint8_t> out;
        EXPECT_EQ(image.CaptureLogicalStream(out), 0);
        return out;
    }
    // The stream offset of a chunk's first record in the image's last save;
    // 0, with a failure, when the save held no such chunk.
    static std::uint64_t RecordOffset(const SaveImage& image, const char* chunk) {
        for (const SaveChunkMark& mark : image.Chunks()) {
            if (mark.name == chunk) return mark.offset + SaveChunkHeader::kSize;
        }
        ADD_FAILURE() << "no chunk " << chunk;
        return 0;
    }
    // Rewrites the saved file with `bytes` put over its stream at `offset`.
    void Patch(std::uint64_t offset, const std::vector<std::uint8_t>& bytes) const {
        SaveFileContents file = ReadSaveFile(path_);
        ASSERT_TRUE(file.ok);
        ASSERT_TRUE(file.Patch(offset, bytes));
        WriteSaveFile(path_, file);
    }

private:
    std::string path_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace varnok::test
