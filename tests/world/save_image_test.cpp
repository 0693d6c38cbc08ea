/*
 * Tests the save image by itself, with no game world: a registered pair of functions writes and
 * reads chunks that each test lays out in a shared plan. The plan and the log are statics, because
 * the registered functions are plain pointers that cannot carry state, and the fixture clears both
 * before each test. Tests fill the plan, save, inspect or damage the file with helpers that use
 * zlib directly, then load and compare the records read back. The later tests cover error codes,
 * size bounds, and what a save may replace or must leave alone.
 */
#include "world/save_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/output_hooks.h"
#include "base/random.h"
#include "tests/support/temp_dir.h"
#include "tests/world/save_file_bytes.h"
#include "world/save_pieces.h"
#include "world/save_result_text.h"

using namespace varnok;
using varnok::test::ReadFileBytes;
using varnok::test::ReadSaveFile;
using varnok::test::SaveFileContents;
using varnok::test::WriteFileBytes;

namespace {

using Bytes = std::vector<std::uint8_t>;

// What the test pair writes and reads: chunks of records.
struct PlannedChunk {
    // Name, record size and count go into the header as they stand. They need not agree with the
    // records below, which lets a test write or request lengths the header does not state.
    std::string name;
    std::int32_t recordSize = 1;
    std::int32_t count = 0;
    std::vector<Bytes> records;
};

// Holds both the script for the two functions and what they observed. A default-constructed plan
// saves no chunks and succeeds.
struct Plan {
    std::vector<PlannedChunk> chunks;
    // When set, the loader reads these chunks instead (to mismatch the save).
    std::vector<PlannedChunk> loadChunks;
    // A separate flag, so that an empty list of load chunks can also be chosen.
    bool useLoadChunks = false;
    // The save function's answer after it wrote everything.
    std::int32_t saveResult = 0;
    std::vector<Bytes> loaded;
    std::int32_t loadCalls = 0;
    bool sawSaving = false;
    bool sawLoading = false;
};

// The one instance outlives each test, so SetUp has to assign a fresh plan.
Plan& P() {
    static Plan plan;
    return plan;
}

// Writes the planned chunks in order and stops at the first error, handing the image's code back
// unchanged. The planned result is returned only after the whole stream was written, which makes a
// save fail at its latest point.
std::int32_t SavePlan(SaveImage& image) {
    P().sawSaving = image.IsSaving() && !image.IsLoading();
    for (const PlannedChunk& c : P().chunks) {
        std::int32_t r = image.BeginChunk(c.name.c_str(), c.recordSize, c.count, 1);
        if (r != 0) return r;
        for (const Bytes& rec : c.records) {
            r = image.Write(rec.data(), static_cast<std::int32_t>(rec.size()));
            if (r != 0) return r;
        }
    }
    return P().saveResult;
}

// Reads the chunks in plan order, asking for as many bytes as each planned record has. A record is
// kept only when its read succeeded, so after an error the list holds just those before it.
std::int32_t LoadPlan(SaveImage& image) {
    ++P().loadCalls;
    P().sawLoading = image.IsLoading() && !image.IsSaving();
    for (const PlannedChunk& c : P().useLoadChunks ? P().loadChunks : P().chunks) {
        std::int32_t r = image.FindChunk(c.name.c_str(), c.recordSize);
        if (r != 0) return r;
        for (const Bytes& rec : c.records) {
            Bytes got(rec.size());
            r = image.Read(got.data(), static_cast<std::int32_t>(got.size()));
            if (r != 0) return r;
            P().loaded.push_back(got);
        }
    }
    return 0;
}

// The same seed gives the same bytes, so a test can rebuild a chunk instead of storing it. The
// bytes hardly compress, which keeps packed blocks about as long as their raw data.
Bytes Noise(std::size_t size, std::uint32_t seed) {
    MinStdRandom random(seed);
    Bytes out(size);
    for (std::uint8_t& b : out) b = static_cast<std::uint8_t>(random.Next() >> 7);
    return out;
}

PlannedChunk Chunk(const std::string& name, std::size_t recordSize, std::size_t count, std::uint32_t seed) {
    PlannedChunk c{name, static_cast<std::int32_t>(recordSize), static_cast<std::int32_t>(count), {}};
    // Record i uses seed + i, so neighbouring records differ and a load that mixed up their order
    // would be noticed.
    for (std::size_t i = 0; i < count; ++i)
        c.records.push_back(Noise(recordSize, seed + static_cast<std::uint32_t>(i)));
    return c;
}

std::vector<Bytes> AllRecords(const std::vector<PlannedChunk>& chunks) {
    std::vector<Bytes> out;
    for (const PlannedChunk& c : chunks) out.insert(out.end(), c.records.begin(), c.records.end());
    return out;
}

// A static, because the output hook is a plain function pointer with no room for a target.
std::vector<std::string>& Log() {
    static std::vector<std::string> lines;
    return lines;
}
void RecordLog(const char* text) {
    Log().emplace_back(text);
}

// Registers the plan's functions with one image and gives it a temporary folder. The image is kept
// for a whole test, so its file name, marks and last error carry over from one call to the next.
class SaveImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        P() = Plan{};
        Log().clear();
        DebugOutputHook = &RecordLog;
        ASSERT_EQ(image_.Register(&LoadPlan, &SavePlan), 1);
    }
    // The hook is global, so it is put back before other tests write output.
    void TearDown() override { DebugOutputHook = &NoOutput; }

    std::filesystem::path Slot() const { return dir_.path() / "Varnok_1.SAV"; }

    std::int32_t SaveTo(const std::filesystem::path& path,
                        std::int32_t bufferSize = SaveImage::kDefaultBufferSize) {
        // Makes the buffer exactly as long as the length passed on and clears it, so a load cannot
        // find bytes left there by the save.
        buffer_.assign(static_cast<std::size_t>(bufferSize), 0);
        return image_.Save(path.string().c_str(), buffer_.data(), nullptr, bufferSize);
    }
    std::int32_t LoadFrom(const std::filesystem::path& path,
                          std::int32_t bufferSize = SaveImage::kDefaultBufferSize) {
        // Cleared before each load, so an empty list afterwards means that this load read no
        // record.
        P().loaded.clear();
        buffer_.assign(static_cast<std::size_t>(bufferSize), 0);
        return image_.Load(path.string().c_str(), buffer_.data(), nullptr, bufferSize);
    }
    // The order of a directory listing is not specified, so compare the result directly only when
    // one name is expected.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
            names.push_back(e.path().filename().string());
        return names;
    }

    test::TempDir dir_;
    SaveImage image_;
    Bytes buffer_;
};

// Builds a header by hand, independently of the image's own writer.
Bytes ExpectedHeader(std::uint16_t count, std::uint16_t size, std::uint8_t options, const std::string& name) {
    // Layout: count and size as 16-bit words, low byte first, two zero bytes, the option byte at
    // 6, and the name from byte 7.
    Bytes out{static_cast<std::uint8_t>(count),
              static_cast<std::uint8_t>(count >> 8),
              static_cast<std::uint8_t>(size),
              static_cast<std::uint8_t>(size >> 8),
              0,
              0,
              options};
    for (char c : name) out.push_back(static_cast<std::uint8_t>(c));
    // A name of 19 characters ends at byte 26, so the zeros up to 28 also terminate it.
    out.resize(28, 0);
    return out;
}

TEST_F(SaveImageTest, ChunkHeaderBytes) {
    struct Case {
        const char* name;
        std::int32_t recordSize, count, options;
        Bytes expected;
    };
    // The size field counts the header too: TIME gives 28 + 72 = 100. USER gives 28 + 4 × 19,480 =
    // 77,948, of which 12,412 remains after dropping 65,536.
    const Case cases[] = {
        {"TIME", 72, 1, 1, ExpectedHeader(1, 100, 3, "TIME")},
        // 65,536 records store count 0; the size keeps its low 16 bits.
        {"PLAYER", 240, 65536, 1, ExpectedHeader(0, 28, 3, "PLAYER")},
        {"USER", 19480, 4, 1, ExpectedHeader(4, 77948 - 65536, 3, "USER")},
        // A long name keeps its first 19 characters; option bit 0 clear sets no bits.
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", 4, 2, 2, ExpectedHeader(2, 36, 0, "ABCDEFGHIJKLMNOPQRS")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A lambda without captures can become a function pointer and may still use a static, so
        // the current case reaches it this way.
        static const Case* current;
        current = &c;
        SaveImage image;
        image.Register(&LoadPlan, [](SaveImage& img) {
            return img.BeginChunk(current->name, current->recordSize, current->count, current->options);
        });
        Bytes stream;
        ASSERT_EQ(image.CaptureLogicalStream(stream), 0);
        EXPECT_EQ(stream, c.expected);
        EXPECT_EQ(image.ChunkOptions(), 0) << "capture leaves no chunk options behind";
    }
}

TEST_F(SaveImageTest, SavedFileIsFixedSizeBlocksOfTheLogicalStream) {
    // The stream is 3 × 28 + 1,200 + 700 + 600 = 2,584 bytes. Blocks hold at most 511 bytes of it,
    // so there must be at least six.
    P().chunks = {Chunk("ALPHA", 40, 30, 1), Chunk("BETA", 7, 100, 50), Chunk("GAMMA", 200, 3, 900)};
    const std::int32_t kSmallBuffer = 512;
    ASSERT_EQ(SaveTo(Slot(), kSmallBuffer), 0);
    EXPECT_EQ(std::filesystem::file_size(Slot()), test::kSaveFileSize);
    // A copy taken right after the save, so that it does not depend on what the capture and the
    // load do to the image's own marks.
    const std::vector<SaveChunkMark> marks = image_.Chunks();

    Bytes logical;
    ASSERT_EQ(image_.CaptureLogicalStream(logical), 0);
    SaveFileContents file = ReadSaveFile(Slot(), kSmallBuffer);
    ASSERT_TRUE(file.ok);
    ASSERT_GT(file.blocks.size(), 5u);
    // The first block holds the header and twelve records, 28 + 480 = 508 bytes. Zlib adds some
    // bytes to data it cannot shrink, which can take such a block past the 512-byte buffer.
    bool packedLonger = false;
    for (const auto& block : file.blocks) {
        EXPECT_LT(block.raw.size(), static_cast<std::size_t>(kSmallBuffer));
        packedLonger = packedLonger || block.packedLength > static_cast<std::uint32_t>(kSmallBuffer);
    }
    EXPECT_EQ(file.Stream(), logical);
    // Incompressible records make blocks longer than the buffer; they load all the same.
    EXPECT_TRUE(packedLonger);
    ASSERT_EQ(LoadFrom(Slot(), kSmallBuffer), 0);
    EXPECT_EQ(P().loaded, AllRecords(P().chunks));
    EXPECT_EQ(logical.size(), 3 * 28 + 40 * 30 + 7 * 100 + 200 * 3u);

    // The chunk marks point at the headers in the stream.
    ASSERT_EQ(marks.size(), 3u);
    for (const SaveChunkMark& mark : marks) {
        ASSERT_LT(mark.offset + 28, logical.size());
        // The name begins 7 bytes into the header and ends at a zero byte, so it can be read as a
        // C string.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&logical[mark.offset + 7])), mark.name);
    }
    EXPECT_EQ(marks[1].offset, 28 + 40 * 30u);
}

TEST_F(SaveImageTest, SaveLoadSaveGivesTheSameStreamAndFile) {
    // Over 132,000 bytes of records against a buffer of 51,200, so the stream spans several blocks
    // and chunks cross their boundaries.
    P().chunks = {Chunk("ALPHA", 40, 300, 1), Chunk("BETA", 1000, 120, 7), Chunk("GAMMA", 4, 1, 3)};
    ASSERT_EQ(SaveTo(Slot()), 0);
    EXPECT_TRUE(P().sawSaving);
    const Bytes first = ReadFileBytes(Slot());

    ASSERT_EQ(LoadFrom(Slot()), 0);
    EXPECT_TRUE(P().sawLoading);
    EXPECT_EQ(P().loaded, AllRecords(P().chunks));
    EXPECT_EQ(image_.Chunks().size(), 3u);
    // After a load the last header is that of the last chunk found.
    EXPECT_EQ(image_.LastHeader().name, "GAMMA");

    const std::filesystem::path again = dir_.path() / "Varnok_2.SAV";
    ASSERT_EQ(SaveTo(again), 0);
    // The second save goes to another path, so equal files mean that neither the file name nor the
    // moment of saving is stored in them.
    EXPECT_EQ(ReadFileBytes(again), first);
    EXPECT_EQ(ReadSaveFile(again).Stream(), ReadSaveFile(Slot()).Stream());
    EXPECT_FALSE(image_.IsSavingOrLoading());
    EXPECT_EQ(image_.State() & SaveImage::kStateOpen, 0);
}

TEST_F(SaveImageTest, AWriteThatWouldFillTheBufferStartsANewBlock) {
    // Header 28 + 32 = 60 bytes; a 40-byte write would end exactly on the
    // 100-byte buffer, so it opens the next block.
    P().chunks = {PlannedChunk{"FIT", 32, 2, {Noise(32, 1), Noise(40, 2)}}};
    ASSERT_EQ(SaveTo(Slot(), 100), 0);
    SaveFileContents file = ReadSaveFile(Slot(), 100);
    ASSERT_EQ(file.blocks.size(), 2u);
    EXPECT_EQ(file.blocks[0].raw.size(), 60u);
    EXPECT_EQ(file.blocks[1].raw.size(), 40u);
    ASSERT_EQ(LoadFrom(Slot(), 100), 0);
    EXPECT_EQ(P().loaded, AllRecords(P().chunks));
}

// A chunk of one-byte records may be longer than the block buffer: one
// write of it is refused, the same bytes written and read in pieces come
// back whole.
TEST_F(SaveImageTest, AByteRunLongerThanTheBufferIsWrittenAndReadInPieces) {
    // Statics let the captureless functions below reach the data. They outlive the test body,
    // which is why the second one is cleared.
    static Bytes run;
    static Bytes got;
    run = Noise(60000, 9);
    got.clear();
    SaveImage image;
    image.Register(
        [](SaveImage& img) {
            std::int32_t r = img.FindChunk("RUN", 1);
            if (r != SaveImage::kOk) return r;
            // The count comes from the header's 16-bit field. 60,000 fits below 65,536, so it
            // comes back unchanged.
            got.resize(img.LastHeader().count);
            return ReadInPieces(img, got.data(), got.size());
        },
        [](SaveImage& img) {
            const std::int32_t r = img.BeginChunk("RUN", 1, static_cast<std::int32_t>(run.size()), 0);
            // The chunk has to be begun once before its bytes go out in pieces. The pieces belong
            // to that one header and add none of their own.
            return r != SaveImage::kOk ? r : WriteInPieces(img, run.data(), run.size());
        });
    buffer_.assign(SaveImage::kDefaultBufferSize, 0);
    ASSERT_EQ(image.Save(Slot().string().c_str(), buffer_.data(), nullptr, SaveImage::kDefaultBufferSize), 0);
    ASSERT_EQ(image.Load(Slot().string().c_str(), buffer_.data(), nullptr, SaveImage::kDefaultBufferSize), 0);
    // Compared inside EXPECT_TRUE, so a failure does not print two runs of 60,000 bytes.
    EXPECT_TRUE(got == run);

    SaveImage whole;
    // The loader is not called here, but Register refuses a pair with a null function.
    whole.Register(&LoadPlan, [](SaveImage& img) {
        const std::int32_t r = img.BeginChunk("RUN", 1, static_cast<std::int32_t>(run.size()), 0);
        return r != SaveImage::kOk ? r : img.Write(run.data(), static_cast<std::int32_t>(run.size()));
    });
    const std::filesystem::path other = dir_.path() / "Varnok_2.SAV";
    EXPECT_EQ(whole.Save(other.string().c_str(), buffer_.data(), nullptr, SaveImage::kDefaultBufferSize),
              SaveImage::kRecordTooLong);
}

TEST_F(SaveImageTest, BlocksPastTheFixedSizeGetNoFillerAndACutLastBlockIsRefused) {
    // Incompressible records, one block each, reaching past 3,000,000 bytes.
    PlannedChunk big{"BIG", 50000, 61, {}};
    // 61 × 50,000 is 3,050,000 bytes, more than the fixed file length. Two such records do not fit
    // into one 51,200-byte buffer, so each gets its own block.
    for (std::uint32_t i = 0; i < 61; ++i) big.records.push_back(Noise(50000, 100 + i));
    P().chunks = {big};
    ASSERT_EQ(SaveTo(Slot()), 0);
    SaveFileContents file = ReadSaveFile(Slot());
    ASSERT_TRUE(file.ok);
    EXPECT_GT(file.fileSize, test::kSaveFileSize);
    // The last block ends where the file ends, so no filler was added.
    EXPECT_EQ(file.blocksEnd, file.fileSize);
    // The whole file loads back; a loader that reads one chunk more finds
    // the file ended where its header would be.
    ASSERT_EQ(LoadFrom(Slot()), 0);
    EXPECT_EQ(P().loaded, big.records);
    P().loadChunks = {big, Chunk("MORE", 8, 1, 1)};
    P().useLoadChunks = true;
    // The loaders did run here, since the blocks themselves are sound. The error comes from asking
    // for a header after the last one.
    EXPECT_EQ(LoadFrom(Slot()), SaveImage::kTruncated);
    EXPECT_TRUE(image_.LastLoadRanLoaders());
    P().useLoadChunks = false;

    // block_length_past_end: the last block announces more bytes than
    // remain. The blocks are read whole before any loader runs.
    Bytes bytes = ReadFileBytes(Slot());
    // Cuts into the last block's packed bytes while its length field still states the full number.
    bytes.resize(bytes.size() - 100);
    WriteFileBytes(Slot(), bytes);
    EXPECT_EQ(LoadFrom(Slot()), SaveImage::kTruncated);
    EXPECT_TRUE(P().loaded.empty());
    EXPECT_FALSE(image_.LastLoadRanLoaders());
}

TEST_F(SaveImageTest, DamagedFilesGiveErrorCodes) {
    P().chunks = {Chunk("ALPHA", 40, 30, 1), Chunk("BETA", 7, 10, 50)};
    ASSERT_EQ(SaveTo(Slot()), 0);
    const Bytes good = ReadFileBytes(Slot());
    const SaveFileContents layout = ReadSaveFile(Slot());
    ASSERT_EQ(layout.blocks.size(), 1u);
    // With a single block this is also where the filler begins, so half of it lies inside the
    // packed bytes.
    const std::size_t blocksEnd = layout.blocksEnd;

    struct Fixture {
        const char* name;
        // Works on a fresh copy of the good file. Bytes 0 to 3 are the first block's packed
        // length, 4 to 7 its raw length, and the packed bytes start at 8.
        std::function<void(Bytes&)> damage;
        std::int32_t code;
        // Whether the load functions ran at all: the blocks are read whole
        // first, so damage to them is refused with nothing loaded.
        bool loadRan;
    };
    // not_a_save: a file of the right length that does not begin with a
    // block, as a text file put in a slot's place.
    const auto text = [](Bytes& b) {
        // The first four characters, read as a packed length low byte first, give 0x20746F6E, far
        // beyond what a block may have.
        const std::string line = "not a save file\n";
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(line[i % line.size()]);
    };
    // The length rows are refused by the numbers alone. Where the lengths are plausible, as in the
    // corrupt and half-cut rows, the error comes from unpacking.
    const Fixture fixtures[] = {
        {"truncated_image", [&](Bytes& b) { b.resize(blocksEnd / 2); }, SaveImage::kTruncated, false},
        {"padding_short", [](Bytes& b) { b.pop_back(); }, SaveImage::kTruncated, false},
        {"empty_file", [](Bytes& b) { b.clear(); }, SaveImage::kTruncated, false},
        {"block_too_long", [](Bytes& b) { test::PutU32(b, 0, SaveImage::MaxPackedLength(51200) + 1); },
         SaveImage::kNotASave, false},
        {"raw_too_long", [](Bytes& b) { test::PutU32(b, 4, 51201); }, SaveImage::kRawTooLong, false},
        {"raw_length_int_max", [](Bytes& b) { test::PutU32(b, 4, 0x7FFFFFFFu); }, SaveImage::kRawTooLong,
         false},
        {"raw_length_lies", [](Bytes& b) { test::PutU32(b, 4, test::GetU32(b, 4) + 1); },
         SaveImage::kBadBlock, false},
        {"empty_block",
         [](Bytes& b) {
             test::PutU32(b, 0, 0);
             test::PutU32(b, 4, 0);
         },
         SaveImage::kNotASave, false},
        {"corrupt_block", [&](Bytes& b) { b[8 + (blocksEnd - 8) / 2] ^= 0x5A; }, SaveImage::kBadBlock, false},
        {"cut_in_half_and_padded",
         [&](Bytes& b) { std::fill(b.begin() + static_cast<std::ptrdiff_t>(blocksEnd / 2), b.end(), 0); },
         SaveImage::kBadBlock, false},
        {"not_a_save", text, SaveImage::kNotASave, false},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        Bytes bytes = good;
        f.damage(bytes);
        WriteFileBytes(Slot(), bytes);
        // Reset in each round so that the count below belongs to this load alone.
        P().loadCalls = 0;
        EXPECT_EQ(LoadFrom(Slot()), f.code);
        EXPECT_EQ(image_.LastError(), f.code);
        EXPECT_EQ(P().loadCalls, f.loadRan ? 1 : 0);
        EXPECT_EQ(image_.LastLoadRanLoaders(), f.loadRan);
        EXPECT_FALSE(image_.IsSavingOrLoading());
    }
    // A path with no file gives the same code as one that cannot be opened.
    EXPECT_EQ(LoadFrom(dir_.path() / "missing.sav"), SaveImage::kNoFile);
}

// More stream or more file than any world writes is refused, by the
// lengths the blocks state, before a block is unpacked (the bounds
// themselves still load); a corrupt first block shows that nothing was.
TEST_F(SaveImageTest, AFileOrStreamPastWhatAWorldWritesIsRefusedBeforeItIsUnpacked) {
    P().chunks = {Chunk("ALPHA", 40, 30, 1)};
    ASSERT_EQ(SaveTo(Slot()), 0);
    const Bytes good = ReadFileBytes(Slot());
    ASSERT_EQ(good.size(), SaveImage::kFileSize);
    const Bytes whole = test::ZeroBlock(51200);
    // Blocks whose stream sums to `stream`: whole buffers, then the rest;
    // padded with filler to the save length.
    const auto streamOf = [&](std::uint32_t stream, Bytes first) {
        // The first block comes on top of the stated length. An intact or corrupt 51,200-byte
        // block added to a stream at the bound takes the total past it.
        Bytes b = std::move(first);
        for (std::uint32_t n = 0; n < stream / 51200; ++n) b.insert(b.end(), whole.begin(), whole.end());
        if (stream % 51200 != 0) {
            const Bytes rest = test::ZeroBlock(stream % 51200);
            b.insert(b.end(), rest.begin(), rest.end());
        }
        // The larger of the two lengths is used, so blocks already longer than a normal save are
        // not cut off.
        b.resize(std::max<std::size_t>(b.size(), SaveImage::kFileSize), SaveImage::kWipeByte);
        return b;
    };
    // A block whose lengths are sound and whose packed bytes are not.
    Bytes corrupt = test::ZeroBlock(51200);
    // Filling starts at byte 8 and spares the two lengths, so only unpacking could find the
    // damage.
    std::fill(corrupt.begin() + 8, corrupt.end(), 0x5A);
    // Adds filler behind a good save, so the stream stays the same and only the file's length
    // changes.
    const auto padded = [&](std::size_t length) {
        Bytes b = good;
        b.resize(length, SaveImage::kWipeByte);
        return b;
    };
    // The corrupt row must answer "too large": a load that unpacked as it went would report a bad
    // block first. The row at the stream bound reaches the loader, which finds zeros where the
    // name ALPHA should be.
    const struct {
        const char* name;
        Bytes bytes;
        std::int32_t code;
        bool loadRan;
    } fixtures[] = {
        {"many_small_blocks", test::ManySmallBlocks(SaveImage::kFileSize), SaveImage::kTooLarge, false},
        {"corrupt_block_then_past_the_bound", streamOf(SaveImage::kMaxStreamBytes, corrupt),
         SaveImage::kTooLarge, false},
        {"stream_at_the_bound", streamOf(SaveImage::kMaxStreamBytes, {}), SaveImage::kChunkNameMismatch,
         true},
        {"stream_a_byte_past_the_bound", streamOf(SaveImage::kMaxStreamBytes + 1, {}), SaveImage::kTooLarge,
         false},
        {"file_at_its_bound", padded(SaveImage::kMaxFileLength), SaveImage::kOk, true},
        {"file_a_byte_past_its_bound", padded(SaveImage::kMaxFileLength + 1), SaveImage::kTooLarge, false},
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.name);
        WriteFileBytes(Slot(), f.bytes);
        P().loadCalls = 0;
        EXPECT_EQ(LoadFrom(Slot()), f.code);
        EXPECT_EQ(image_.LastLoadRanLoaders(), f.loadRan);
        EXPECT_EQ(P().loadCalls, f.loadRan ? 1 : 0);
        // A load must leave the file as it found it, whether accepted or refused.
        EXPECT_EQ(ReadFileBytes(Slot()), f.bytes);
    }
    EXPECT_NE(std::string(SaveResultText(SaveImage::kTooLarge)), "unknown error");
    EXPECT_STREQ(LoadRefusalWord(SaveImage::kTooLarge), "too large");
}

TEST_F(SaveImageTest, LoadersThatDoNotMatchTheFileGiveErrorCodes) {
    P().chunks = {Chunk("ALPHA", 40, 3, 1), Chunk("BETA", 8, 2, 9)};
    ASSERT_EQ(SaveTo(Slot()), 0);

    struct Fixture {
        const char* name;
        std::function<void(std::vector<PlannedChunk>&)> change;
        std::int32_t code;
    };
    const Fixture fixtures[] = {
        {"chunk_name_mismatch", [](auto& c) { c[1].name = "GAMMA"; }, SaveImage::kChunkNameMismatch},
        {"read_past_block_end", [](auto& c) { c[1].records.back().push_back(0); }, SaveImage::kPastBlockEnd},
        // One chunk more than the file holds: its header would come from the filler.
        {"read_into_filler", [](auto& c) { c.push_back(c[0]); }, SaveImage::kBlockTooLong},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        // Starts from the saved layout in each round, so every row differs from the file in one
        // respect.
        P().loadChunks = P().chunks;
        f.change(P().loadChunks);
        P().useLoadChunks = true;
        Log().clear();
        EXPECT_EQ(LoadFrom(Slot()), f.code);
        // Sound blocks reach the loaders, which refuse the records part-way.
        EXPECT_TRUE(image_.LastLoadRanLoaders());
    }
    // The mismatch names both chunks in the log.
    P().loadChunks = P().chunks;
    // The loader still uses the second list, because the flag remains set from the loop. With the
    // first name wrong, the load stops before it reads a record.
    P().loadChunks[0].name = "OMEGA";
    Log().clear();
    EXPECT_EQ(LoadFrom(Slot()), SaveImage::kChunkNameMismatch);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_NE(Log()[0].find("\"ALPHA\""), std::string::npos);
    EXPECT_NE(Log()[0].find("\"OMEGA\""), std::string::npos);
    EXPECT_TRUE(P().loaded.empty());
}

TEST_F(SaveImageTest, AFailedSaveLeavesTheEarlierSaveIntact) {
    P().chunks = {Chunk("ALPHA", 40, 30, 1)};
    ASSERT_EQ(SaveTo(Slot()), 0);
    const Bytes earlier = ReadFileBytes(Slot());
    // The save writes under this name beside the slot, so something already standing there blocks
    // it before the slot is touched.
    const std::filesystem::path temp = Slot().string() + SaveImage::kTempSuffix;

    struct Fixture {
        const char* name;
        std::function<void()> arrange;
        std::int32_t code;
    };
    const Fixture fixtures[] = {
        {"save_function_fails", [] { P().saveResult = 77; }, 77},
        {"folder_at_the_temporary_name", [&] { std::filesystem::create_directory(temp); },
         SaveImage::kTemporaryInTheWay},
        // Never written through: the file the link names never appears.
        {"link_at_the_temporary_name",
         [&] { std::filesystem::create_symlink(dir_.path() / "elsewhere", temp); },
         SaveImage::kTemporaryInTheWay},
        {"record_fills_buffer", [] { P().chunks.push_back(Chunk("HUGE", 51200, 1, 5)); },
         SaveImage::kRecordTooLong},
        // More stream than a load takes: no file is written that no load
        // would take.
        {"stream_past_the_bound",
         [] {
             constexpr std::size_t kRecord = 50000;
             // Division rounds down, so one record more takes the total past the bound. Zeros pack
             // to very little, so the file's own length stays out of play.
             const std::size_t count = SaveImage::kMaxStreamBytes / kRecord + 1;
             P().chunks.push_back({"ZEROS", static_cast<std::int32_t>(kRecord),
                                   static_cast<std::int32_t>(count),
                                   std::vector<Bytes>(count, Bytes(kRecord, 0))});
         },
         SaveImage::kTooLarge},
        // Bytes that do not pack, more of them than a load takes in a file
        // (a stream well inside its own bound): refused the same way.
        {"file_past_the_bound",
         [] {
             constexpr std::size_t kRecord = 50000;
             // Two extra records leave a margin of over 50,000 bytes, even if the packed data came
             // out slightly shorter than the raw data.
             const std::size_t count = SaveImage::kMaxFileLength / kRecord + 2;
             ASSERT_LT(count * kRecord, std::size_t{SaveImage::kMaxStreamBytes});
             std::vector<Bytes> records(count, Bytes(kRecord));
             // The state must not start at zero, because these shifts and exclusive-ors turn zero
             // into zero and the records would then pack away.
             std::uint32_t noise = 2463534242u;
             for (Bytes& record : records) {
                 for (std::uint8_t& byte : record) {
                     noise ^= noise << 13;
                     noise ^= noise >> 17;
                     noise ^= noise << 5;
                     byte = static_cast<std::uint8_t>(noise >> 24);
                 }
             }
             P().chunks.push_back({"NOISE", static_cast<std::int32_t>(kRecord),
                                   static_cast<std::int32_t>(count), std::move(records)});
         },
         SaveImage::kTooLarge},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        // Puts back a plan that would succeed, since several rows add a chunk or set a failing
        // result.
        P().chunks = {Chunk("OTHER", 64, 500, 9)};
        P().saveResult = 0;
        f.arrange();
        EXPECT_EQ(SaveTo(Slot()), f.code);
        EXPECT_EQ(image_.LastError(), f.code);
        // The name of the obstacle is filled in just for the row code that reports one. Otherwise
        // it must be empty and hold nothing from the round before.
        EXPECT_EQ(image_.InTheWay(), f.code == SaveImage::kTemporaryInTheWay ? temp.string() : std::string());
        EXPECT_EQ(ReadFileBytes(Slot()), earlier);
        EXPECT_FALSE(image_.IsSaving());
        // Removes the arranged folder or the link itself, not what the link names. The single name
        // left in the folder then shows that the link's target was not created.
        std::filesystem::remove(temp);
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"Varnok_1.SAV"});
    }
    // The earlier save still loads.
    P().chunks = {Chunk("ALPHA", 40, 30, 1)};
    EXPECT_EQ(LoadFrom(Slot()), 0);
}

TEST_F(SaveImageTest, RegistryLimitsAndReset) {
    SaveImage image;
    // Register answers 1 for a pair it took and 0 for one it refused.
    for (std::int32_t i = 0; i < SaveImage::kMaxPairs; ++i)
        ASSERT_EQ(image.Register(&LoadPlan, &SavePlan), 1);
    EXPECT_EQ(image.Register(&LoadPlan, &SavePlan), 0);
    EXPECT_EQ(image.PairCount(), SaveImage::kMaxPairs);
    image.Reset();
    EXPECT_EQ(image.PairCount(), 0);
    // The registry was emptied just before, so these refusals are due to the null function and not
    // to a full table.
    EXPECT_EQ(image.Register(nullptr, &SavePlan), 0);
    EXPECT_EQ(image.Register(&LoadPlan, nullptr), 0);
    EXPECT_EQ(image.PairCount(), 0);
    // Asking for an index in an empty registry gives null.
    EXPECT_EQ(image.LoadFunction(0), nullptr);
    EXPECT_EQ(image.FileName(), "core.sav");
}

TEST_F(SaveImageTest, CallsOutsideASaveOrLoadAndBadArgumentsAreRefused) {
    std::uint8_t bytes[8] = {};
    // With no save or load open, valid arguments give "no file". The null pointers below are
    // reported by their own codes, so arguments are checked before the open state.
    EXPECT_EQ(image_.Write(bytes, 4), SaveImage::kNoFile);
    EXPECT_EQ(image_.Read(bytes, 4), SaveImage::kNoFile);
    EXPECT_EQ(image_.Write(nullptr, 4), SaveImage::kNullSource);
    EXPECT_EQ(image_.Read(nullptr, 4), SaveImage::kNullDestination);
    EXPECT_EQ(image_.BeginChunk("X", 0, 1, 1), SaveImage::kBadRecordSize);
    EXPECT_EQ(image_.BeginChunk(nullptr, 4, 1, 1), SaveImage::kNullName);
    EXPECT_EQ(image_.FindChunk(nullptr, 4), SaveImage::kNullName);

    const std::string slot = Slot().string();
    EXPECT_EQ(image_.Save(slot.c_str(), nullptr, nullptr, 100), SaveImage::kBadBuffer);
    EXPECT_EQ(image_.Save(slot.c_str(), bytes, nullptr, 0), SaveImage::kBadBuffer);
    // 300 characters are more than the 255 bytes that usual Linux file systems allow in one name.
    const std::string longPath = (dir_.path() / std::string(300, 'a')).string();
    EXPECT_EQ(SaveTo(longPath), SaveImage::kNoFile);
    // The two calls with a bad buffer named this slot, and neither may have created it.
    EXPECT_FALSE(std::filesystem::exists(Slot()));

    // An empty path saves under the previous name again.
    P().chunks = {Chunk("ALPHA", 4, 1, 1)};
    ASSERT_EQ(SaveTo(Slot()), 0);
    // Two records instead of one make the stream 28 + 8 = 36 bytes, so the length below proves
    // that the second save replaced the first.
    P().chunks = {Chunk("ALPHA", 4, 2, 1)};
    ASSERT_EQ(SaveTo(""), 0);
    EXPECT_EQ(image_.FileName(), slot);
    EXPECT_EQ(ReadSaveFile(Slot()).Stream().size(), 28 + 8u);
}

// Runs the rest of a scope as an ordinary user when the tests run as root,
// for whom every file is writable.
class OrdinaryUser {
public:
    // Changes just the effective user id, so the process can still return to 0 afterwards. Run by
    // an ordinary user, it changes nothing.
    OrdinaryUser() : switched_(::geteuid() == 0 && ::seteuid(kNobody) == 0) {}
    ~OrdinaryUser() {
        // Switches back only if the constructor did switch, as the call would fail for a user who
        // was not root.
        if (switched_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    // A copy would restore the user a second time, or too early, so copying is ruled out.
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    bool switched_;
};

// What is at the slot's path decides how a save treats it: a regular file is
// replaced, a link is written through, anything else (or a file that may not
// be written) is refused and left exactly as it was.
TEST_F(SaveImageTest, SaveTargetsAreCheckedAsOpeningThemForWritingWould) {
    namespace fs = std::filesystem;
    // The earlier save and the new one use different plans, so the length of a stream tells which
    // of the two a file holds.
    P().chunks = {Chunk("ALPHA", 40, 30, 1)};
    const fs::path earlierFile = dir_.path() / "earlier.sav";
    ASSERT_EQ(SaveTo(earlierFile), 0);
    const Bytes earlier = ReadFileBytes(earlierFile);
    P().chunks = {Chunk("OTHER", 64, 500, 9)};
    const fs::path slot = Slot();
    const fs::path real = dir_.path() / "real.sav";
    const fs::path pipe = dir_.path() / "pipe";

    struct Fixture {
        const char* name;
        std::function<void()> arrange;
        std::int32_t code;
        std::function<void()> check;
    };
    // For a pipe the refusal has to come without a plain open for writing, which would wait until
    // someone reads from it.
    const Fixture fixtures[] = {
        {"folder_at_slot", [&] { fs::create_directory(slot); }, SaveImage::kNoFile,
         [&] { EXPECT_TRUE(fs::is_directory(slot)); }},
        {"pipe_at_slot", [&] { ASSERT_EQ(::mkfifo(slot.c_str(), 0644), 0); }, SaveImage::kNoFile,
         [&] { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(slot))); }},
        {"link_to_pipe",
         [&] {
             ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
             fs::create_symlink(pipe, slot);
         },
         SaveImage::kNoFile,
         [&] {
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(slot)));
             EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
         }},
        {"link_to_earlier_save",
         [&] {
             fs::copy_file(earlierFile, real);
             // The link's text is relative and resolves from its own folder. It must read the same
             // afterwards, with the new 28 + 32,000 bytes in the file it leads to.
             fs::create_symlink("real.sav", slot);
         },
         0,
         [&] {
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(slot)));
             EXPECT_EQ(fs::read_symlink(slot), "real.sav");
             EXPECT_EQ(ReadSaveFile(real).Stream().size(), 28u + 64u * 500u);
         }},
        {"link_to_no_file_yet", [&] { fs::create_symlink(real, slot); }, 0,
         [&] {
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(slot)));
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real)));
         }},
        {"link_loop", [&] { fs::create_symlink(slot, slot); }, SaveImage::kNoFile,
         [&] { EXPECT_TRUE(fs::is_symlink(fs::symlink_status(slot))); }},
        {"earlier_save_kept_its_mode",
         [&] {
             fs::copy_file(earlierFile, slot);
             fs::permissions(slot, fs::perms(0640));
         },
         0, [&] { EXPECT_EQ(fs::status(slot).permissions() & fs::perms::mask, fs::perms(0640)); }},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        // Removes what the last round left at these names. On a link this takes away the link and
        // not its target, and a name with nothing there is no error.
        for (const fs::path& p : {slot, real, pipe}) fs::remove(p);
        f.arrange();
        EXPECT_EQ(SaveTo(slot), f.code);
        // A refusal names the slot's own name, whatever a link there leads to.
        EXPECT_EQ(image_.InTheWay(), f.code == 0 ? std::string() : slot.string());
        f.check();
        // The temporary file may stand beside the slot or beside the link's target, so both names
        // are checked. Using the link's own status also finds a link that leads nowhere.
        EXPECT_FALSE(fs::exists(fs::symlink_status(slot.string() + SaveImage::kTempSuffix)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(real.string() + SaveImage::kTempSuffix)));
    }
}

// A slot its owner made read-only is refused, as opening it would be; the
// same slot writable by everyone is replaced by the same user.
TEST_F(SaveImageTest, AReadOnlySlotIsRefusedAndKept) {
    namespace fs = std::filesystem;
    P().chunks = {Chunk("ALPHA", 40, 30, 1)};
    ASSERT_EQ(SaveTo(Slot()), 0);
    const Bytes earlier = ReadFileBytes(Slot());
    // The other user must be able to create and rename files in this folder. Without that the
    // writable case would fail as well, for a reason that has nothing to do with the slot's mode.
    fs::permissions(dir_.path(), fs::perms::all);
    P().chunks = {Chunk("OTHER", 64, 500, 9)};

    struct Case {
        fs::perms mode;
        std::int32_t code;
    };
    // The refused case comes first because it needs the earlier file in place. The second case
    // replaces that file.
    for (const Case& c : {Case{fs::perms(0444), SaveImage::kNoFile}, Case{fs::perms(0666), 0}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        fs::permissions(Slot(), c.mode);
        {
            // The inner scope ends before the checks and the next change of mode, which need the
            // original user again.
            OrdinaryUser user;
            EXPECT_EQ(SaveTo(Slot()), c.code);
        }
        // Both directions in one check: the content is unchanged exactly when the save was
        // refused.
        EXPECT_EQ(ReadFileBytes(Slot()) == earlier, c.code != 0);
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"Varnok_1.SAV"});
    }
}

}  // namespace
