/*
 * Exercises engine streams over memory, caller callbacks and files, together with the chunk
 * headers, strings and words carried on them. The fixture brings the engine up for each
 * StreamTest, while the stamp and path tests run without it. Most tests either build bytes by hand
 * and read them through a MemoryReader, or write to a memory stream and collect the result with
 * Finish. A failing call is checked twice, by its null, zero or short result and by the error code
 * it leaves, which TakeError collects before the next step.
 */
#include "engine3d/core/stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/world/file_device.h"
#include "engine3d/world/file_system.h"
#include "tests/engine3d/core/chunk_bytes.h"
#include "tests/support/temp_dir.h"

namespace varnok::engine {
namespace {

using testing::Append32;
using testing::AppendHeader;
using testing::Bytes;
using testing::MemoryReader;

// A started engine on the null driver: the stream module is open.
class StreamTest : public ::testing::Test {
protected:
    // The engine goes through init, open and start in that order, and TearDown undoes the steps in
    // reverse. The module offset is checked after init, before anything relies on the stream
    // module.
    void SetUp() override {
        ASSERT_NE(EngineInit(nullptr, 0, 0x10000), 0);
        ASSERT_GE(g_streamModuleOffset, 0);
        ASSERT_NE(EngineOpen(&window_), 0);
        ASSERT_NE(EngineStart(), 0);
        TakeError();
    }
    void TearDown() override {
        EngineStop();
        EngineClose();
        EngineShutdown();
    }
    static EngineError TakeError() {
        EngineError e{};
        ErrorGet(&e);
        return e;
    }
    // Finishes a memory write stream and returns its bytes.
    static Bytes Finish(EngineStream* stream) {
        // Closing with an output block hands the stream's buffer to the caller, so the bytes are
        // copied out before the block is freed.
        EngineMemoryBlock out{};
        EXPECT_EQ(StreamClose(stream, &out), 1);
        Bytes bytes(out.start, out.start + out.length);
        EngineFree(out.start);
        return bytes;
    }

    // Points at itself only to give EngineOpen a non-null address; no real window stands behind
    // it.
    void* window_ = &window_;
};

TEST_F(StreamTest, MemoryReadsStopAtTheEnd) {
    const Bytes ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MemoryReader reader(ten);
    std::uint8_t buffer[16] = {};
    // A plain read is allowed to be short: it delivers the 10 bytes there are, returns that count
    // and still records the end of the stream.
    EXPECT_EQ(StreamRead(reader.get(), buffer, 16), 10u);
    EXPECT_EQ(buffer[9], 9);
    EXPECT_EQ(TakeError().code, kCoreErrEndOfStream);

    MemoryReader skipper(ten);
    EXPECT_EQ(StreamSkip(skipper.get(), 4), skipper.get());
    EXPECT_EQ(StreamSkip(skipper.get(), 0), skipper.get());
    // From position 4 a skip of 7 would reach 11, past the 10 bytes. It fails, yet the position
    // moves to the end instead of staying at 4, so the read below gets nothing.
    EXPECT_EQ(StreamSkip(skipper.get(), 7), nullptr);
    EXPECT_EQ(skipper.get()->memory.position, 10u);
    EXPECT_EQ(TakeError().code, kCoreErrEndOfStream);
    EXPECT_EQ(StreamRead(skipper.get(), buffer, 1), 0u);
}

TEST_F(StreamTest, MemoryWritesGrowTheBuffer) {
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    ASSERT_NE(stream, nullptr);
    // No buffer exists until the first write, which is why size and buffer are checked step by
    // step from here.
    EXPECT_EQ(stream->memory.buffer, nullptr);
    const Bytes first(512, 0xAB);
    ASSERT_EQ(StreamWrite(stream, first.data(), 4), stream);
    // The size field is the capacity and not the bytes written: 4 bytes reserve 512. The next 508
    // fill that exactly without growth, and 600 more raise it to 512 + 600 = 1112.
    EXPECT_EQ(stream->memory.size, 512u);
    ASSERT_EQ(StreamWrite(stream, first.data(), 508), stream);
    EXPECT_EQ(stream->memory.size, 512u);
    const Bytes second(600, 0xCD);
    ASSERT_EQ(StreamWrite(stream, second.data(), 600), stream);
    EXPECT_EQ(stream->memory.size, 1112u);
    const Bytes written = Finish(stream);
    ASSERT_EQ(written.size(), 1112u);
    EXPECT_EQ(written[511], 0xAB);
    EXPECT_EQ(written[512], 0xCD);

    // Appending continues an engine-allocated block.
    auto* start = static_cast<std::uint8_t*>(EngineMalloc(3, kHintStream));
    // The block has to come from EngineMalloc because Finish gives the final block to EngineFree.
    // The test does not touch start again after the open, since growing the buffer may move it.
    std::memcpy(start, "abc", 3);
    const EngineMemoryBlock block{start, 3};
    stream = StreamOpen(kStreamMemory, kStreamAppend, &block);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(StreamWrite(stream, "de", 2), stream);
    const Bytes appended = Finish(stream);
    EXPECT_EQ(std::string(appended.begin(), appended.end()), "abcde");

    // The caller's block of a read stream is never written.
    const Bytes mine{1, 2, 3};
    MemoryReader reader(mine);
    EXPECT_EQ(StreamWrite(reader.get(), "x", 1), nullptr);
    EXPECT_EQ(TakeError().code, kCoreErrStreamAccessMode);
}

TEST_F(StreamTest, OpenFailuresRecordTheirReason) {
    struct Case {
        std::int32_t type;
        std::int32_t access;
        const void* source;
        std::int32_t code;
    };
    const EngineMemoryBlock block{nullptr, 0};
    // The first two rows fail on the access value and the third on the type. The last two have a
    // usable type and access but no file behind them: one passes a null file, the other a name
    // while no file-system manager is open.
    const Case cases[] = {
        {kStreamMemory, 4, &block, kCoreErrStreamAccessMode},
        {kStreamNamedFile, 0, "x.bin", kCoreErrStreamAccessMode},
        {7, kStreamRead, &block, kCoreErrStreamType},
        {kStreamOpenFile, kStreamRead, nullptr, kErrFileOpen},
        {kStreamNamedFile, kStreamRead, "no-manager.bin", kErrFileOpen},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StreamOpen(c.type, c.access, c.source), nullptr);
        EXPECT_EQ(TakeError().code, c.code);
    }
}

TEST(LibraryStamp, PacksVersionAndBuild) {
    // The stamp comes apart by hand: 0x37002 less 0x30000 is 0x7002, its 0x7000 part moved up 14
    // bits is 0x1C000000, its low 2 moved up 16 bits is 0x00020000, and build 10 fills the low
    // half as 0x000A.
    EXPECT_EQ(PackLibraryStamp(0x37002, 10), 0x1C02000Au);
    // Each step of 0x101 raises the low byte and the byte above it by one, so both packed parts of
    // the version change. The loop runs through 32 versions, from 0x35000 to 0x36F1F.
    for (std::uint32_t version = 0x35000; version <= 0x37002; version += 0x101) {
        std::uint32_t v = 0;
        std::uint32_t b = 0;
        UnpackLibraryStamp(PackLibraryStamp(version, 0x1234), &v, &b);
        EXPECT_EQ(v, version);
        EXPECT_EQ(b, 0x1234u);
    }
    std::uint32_t v = 0;
    // Starts at 99 so that the zero checked below must have been written by the call.
    std::uint32_t b = 99;
    // The old form is just the version without its low byte: 0x0310 moved up 8 bits is 0x31000.
    UnpackLibraryStamp(0x0310, &v, &b);  // an old stamp: version only
    EXPECT_EQ(v, 0x31000u);
    EXPECT_EQ(b, 0u);
}

TEST_F(StreamTest, ChunkHeadersRoundTrip) {
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    ASSERT_EQ(StreamWriteChunkHeader(stream, 0x10, 8, kLibraryVersion, kLibraryBuild), stream);
    const Bytes bytes = Finish(stream);
    Bytes expected;
    AppendHeader(expected, 0x10, 8);
    // The expected bytes come from the test helper and not from the stream code, so a mistake
    // shared by the writer and the reader cannot cancel itself out.
    EXPECT_EQ(bytes, expected);

    MemoryReader reader(bytes);
    EngineChunkHeaderInfo info{};
    ASSERT_EQ(StreamReadChunkInfo(reader.get(), &info), reader.get());
    EXPECT_EQ(info.type, 0x10u);
    EXPECT_EQ(info.length, 8u);
    EXPECT_EQ(info.version, kLibraryVersion);
    EXPECT_EQ(info.build, kLibraryBuild);
    EXPECT_EQ(info.isComplex, 1);
    // Only the type is changed here while isComplex stays 1, so the answer 0 has to be worked out
    // from the type.
    info.type = kChunkStruct;
    EXPECT_EQ(IsComplexChunkType(&info), 0);
}

TEST_F(StreamTest, FindChunkSkipsOthersAndChecksTheVersion) {
    Bytes bytes;
    AppendHeader(bytes, kChunkStruct, 4);
    Append32(bytes, 0xDEADBEEF);
    AppendHeader(bytes, kChunkExtension, 4);
    Append32(bytes, 77);
    MemoryReader reader(bytes);
    std::uint32_t length = 0;
    std::uint32_t version = 0;
    // The search has to use the first chunk's length to step over its 4 payload bytes. It stops
    // just after the matching header, which is why the next read yields the payload, 77.
    ASSERT_EQ(StreamFindChunk(reader.get(), kChunkExtension, &length, &version), 1);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(version, kLibraryVersion);
    std::uint32_t word = 0;
    ASSERT_NE(StreamReadWords(reader.get(), &word, 4), nullptr);
    EXPECT_EQ(word, 77u);

    // No such chunk: the search ends at the end of the data.
    MemoryReader missing(bytes);
    EXPECT_EQ(StreamFindChunk(missing.get(), 9, nullptr, nullptr), 0);
    EXPECT_NE(TakeError().code, kErrNone);

    // An old stamp and a newer version are refused.
    for (const std::uint32_t stamp : {0x0310u, PackLibraryStamp(0x37003, 0), PackLibraryStamp(0x34FFF, 0)}) {
        // The chunk type matches at once, so the stamp alone causes the refusal: 0x0310 unpacks to
        // 0x31000, 0x37003 is one above the newest version used here, and 0x34FFF lies just below
        // 0x35000.
        Bytes old;
        AppendHeader(old, kChunkStruct, 0, stamp);
        MemoryReader oldReader(old);
        EXPECT_EQ(StreamFindChunk(oldReader.get(), kChunkStruct, nullptr, nullptr), 0);
        EXPECT_EQ(TakeError().code, kErrUnsupportedVersion);
    }
}

TEST_F(StreamTest, StringChunksArePaddedToFourBytes) {
    struct Case {
        const char* text;
        std::uint32_t size;
    };
    // The size is the text plus its terminator, rounded up to a multiple of 4: three characters
    // need 4 bytes, while four need 5 and so take 8. A null text counts as an empty one.
    const Case cases[] = {{"", 4}, {"abc", 4}, {"abcd", 8}, {"abcdefg", 8}, {nullptr, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(StreamGetStringSize(c.text), c.size);
    }
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    ASSERT_NE(StreamWriteString("abc", stream), nullptr);
    ASSERT_NE(StreamWriteString(nullptr, stream), nullptr);
    const Bytes bytes = Finish(stream);
    Bytes expected;
    AppendHeader(expected, kChunkString, 4);
    expected.insert(expected.end(), {'a', 'b', 'c', 0});
    AppendHeader(expected, kChunkString, 4);
    expected.insert(expected.end(), {0, 0, 0, 0});
    EXPECT_EQ(bytes, expected);
}

TEST_F(StreamTest, ReadStringHonoursTheCallersCapacity) {
    Bytes bytes;
    AppendHeader(bytes, kChunkStruct, 4);  // skipped on the way
    Append32(bytes, 1);
    AppendHeader(bytes, kChunkString, 8);
    bytes.insert(bytes.end(), {'a', 'b', 'c', 'd', 'e', 'f', 0, 0});
    AppendHeader(bytes, kChunkWideString, 8);
    bytes.insert(bytes.end(), {'x', 0, 'y', 0, 0, 0, 0, 0});
    AppendHeader(bytes, kChunkString, 4);
    bytes.insert(bytes.end(), {'z', 'z', 'z', 'z'});  // no terminator in the payload

    MemoryReader reader(bytes);
    char small[3] = {'#', '#', '#'};
    // Three bytes of room hold two characters and the terminator. The rest of the payload must
    // still be consumed, or the next call would look for a header in the middle of this chunk.
    ASSERT_EQ(StreamReadString(small, sizeof small, reader.get()), small);
    EXPECT_STREQ(small, "ab");
    char tiny[2];
    ASSERT_EQ(StreamReadString(tiny, sizeof tiny, reader.get()), tiny);  // the wide chunk, cut to fit
    EXPECT_STREQ(tiny, "x");
    // With a null buffer the reader allocates the string itself and the caller frees it with
    // EngineFree. The result is terminated although the 4 payload bytes hold no zero, so the block
    // needs room for a fifth byte.
    char* owned = StreamReadString(nullptr, 0, reader.get());
    ASSERT_NE(owned, nullptr);
    EXPECT_STREQ(owned, "zzzz");
    EngineFree(owned);

    // A wide chunk read whole keeps the low bytes: 'a', 'b', 0, 0.
    Bytes wide;
    AppendHeader(wide, kChunkWideString, 8);
    wide.insert(wide.end(), {'a', 0, 'b', 0, 0, 0, 0, 0});
    MemoryReader wideReader(wide);
    char* text = StreamReadString(nullptr, 0, wideReader.get());
    ASSERT_NE(text, nullptr);
    // Eight payload bytes make four characters, and the fifth byte compared is the added
    // terminator.
    EXPECT_EQ(std::memcmp(text, "ab\0\0", 5), 0);
    EngineFree(text);

    char buffer[4];
    MemoryReader empty(Bytes{});
    // The stream is empty as well, but the zero capacity is what gets reported.
    EXPECT_EQ(StreamReadString(buffer, 0, empty.get()), nullptr);
    EXPECT_EQ(TakeError().code, kErrInvalidArgument);
}

TEST_F(StreamTest, TruncatedStreamsFailWithoutReadingPastTheirEnd) {
    Bytes full;
    AppendHeader(full, kChunkStruct, 12);
    Append32(full, 1);
    Append32(full, 2);
    Append32(full, 3);
    AppendHeader(full, kChunkString, 8);
    full.insert(full.end(), {'h', 'e', 'l', 'l', 'o', 0, 0, 0});
    AppendHeader(full, kChunkWideString, 4);
    full.insert(full.end(), {'w', 0, 0, 0});

    // Reads the three chunks in order and succeeds only when all of them arrive with the right
    // contents, so a cut anywhere must make it return false.
    const auto readAll = [](EngineStream* stream) {
        std::uint32_t words[3] = {};
        char narrow[16];
        if (!StreamFindChunk(stream, kChunkStruct, nullptr, nullptr) || !StreamReadWords(stream, words, 12) ||
            !StreamReadString(narrow, sizeof narrow, stream)) {
            return false;
        }
        char* wide = StreamReadString(nullptr, 0, stream);
        const bool ok = wide != nullptr && words[2] == 3 && std::strcmp(narrow, "hello") == 0 &&
                        std::strcmp(wide, "w") == 0;
        EngineFree(wide);
        return ok;
    };
    // The chunks take 24, 20 and 16 bytes with their 12-byte headers, so the cuts run from 0 to
    // 59. Even the last one, which loses only a padding zero after the wide text, has to fail.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        MemoryReader reader(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_FALSE(readAll(reader.get())) << "cut at " << cut;
        // A failed read may leave the position at the cut but never beyond it.
        EXPECT_LE(reader.get()->memory.position, cut);
        TakeError();
    }
    MemoryReader whole(full);
    EXPECT_TRUE(readAll(whole.get()));

    // A chunk that claims more than the stream holds allocates nothing.
    Bytes lying;
    AppendHeader(lying, kChunkString, 0xFFFFFFF0u);
    lying.insert(lying.end(), {'a', 0, 0, 0});
    // A null buffer makes the reader size its own block from the chunk length, so the claimed
    // 0xFFFFFFF0 has to be checked against the 4 bytes really left.
    MemoryReader liar(lying);
    EXPECT_EQ(StreamReadString(nullptr, 0, liar.get()), nullptr);
}

TEST_F(StreamTest, WordsAreLittleEndianAndShortReadsFail) {
    std::vector<float> floats(100);
    for (std::size_t i = 0; i < floats.size(); ++i) {
        // Multiples of one half in this range are exact in a float, so the values read back can be
        // compared for equality.
        floats[i] = static_cast<float>(i) * 0.5f - 3.0f;
    }
    const std::int32_t ints[2] = {-2, 0x01020304};
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    ASSERT_NE(StreamWriteInt32s(stream, ints, sizeof ints), nullptr);
    ASSERT_NE(StreamWriteFloats(stream, floats.data(), 400), nullptr);  // more than one 256-byte piece
    const Bytes bytes = Finish(stream);
    ASSERT_EQ(bytes.size(), 408u);
    // The lowest byte comes first: -2 is 0xFFFFFFFE and starts with FE, and 0x01020304 is stored
    // as 4, 3, 2, 1.
    EXPECT_EQ((Bytes{bytes.begin(), bytes.begin() + 8}), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}));

    MemoryReader reader(bytes);
    std::int32_t readInts[2] = {};
    std::vector<float> readFloats(100);
    ASSERT_NE(StreamReadWords(reader.get(), readInts, 8), nullptr);
    // Lengths are in bytes, so 100 floats are 400; the same call serves integers and floats, as
    // both are 32-bit words.
    ASSERT_NE(StreamReadWords(reader.get(), readFloats.data(), 400), nullptr);
    EXPECT_EQ(readInts[0], -2);
    EXPECT_EQ(readInts[1], 0x01020304);
    EXPECT_EQ(readFloats, floats);

    // Fewer bytes than asked is a failure, not a partial success.
    MemoryReader shortReader(Bytes{1, 2, 3, 4, 5, 6});
    std::uint32_t two[2];
    EXPECT_EQ(StreamReadWords(shortReader.get(), two, 8), nullptr);
}

// State shared between the test and its callbacks through userData, since lambdas that capture
// nothing are needed to convert to plain function pointers.
struct CallbackLog {
    std::string written;
    std::uint32_t skipped = 0;
    int closes = 0;
    bool failWrites = false;
};

TEST_F(StreamTest, CallbackStreamsCallTheCallersFunctions) {
    CallbackLog log;
    StreamCallbacks callbacks{};
    callbacks.userData = &log;
    callbacks.close = [](void* user) {
        ++static_cast<CallbackLog*>(user)->closes;
        return 1;
    };
    callbacks.read = [](void*, void* buffer, std::uint32_t length) {
        std::memset(buffer, 'r', length);
        return length;
    };
    callbacks.write = [](void* user, const void* data, std::uint32_t length) -> std::int32_t {
        auto* l = static_cast<CallbackLog*>(user);
        if (l->failWrites) {
            return 0;
        }
        l->written.append(static_cast<const char*>(data), length);
        return 1;
    };
    callbacks.skip = [](void* user, std::uint32_t length) -> std::int32_t {
        static_cast<CallbackLog*>(user)->skipped += length;
        return 1;
    };
    EngineStream* stream = StreamOpen(kStreamCallbacks, kStreamWrite, &callbacks);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(StreamWrite(stream, "hi", 2), stream);
    // The stream was opened for writing, yet skips and reads are passed on too; a callback stream
    // does not apply the access check that memory streams do.
    EXPECT_EQ(StreamSkip(stream, 5), stream);
    char buffer[3] = {};
    EXPECT_EQ(StreamRead(stream, buffer, 2), 2u);
    EXPECT_STREQ(buffer, "rr");
    log.failWrites = true;
    // A zero from the write callback has to surface as a null stream, both here and through the
    // word writer below.
    EXPECT_EQ(StreamWrite(stream, "x", 1), nullptr);
    const std::int32_t words[1] = {7};
    EXPECT_EQ(StreamWriteInt32s(stream, words, 4), nullptr);
    EXPECT_EQ(StreamClose(stream, nullptr), 1);
    // The two failed writes added nothing to the log.
    EXPECT_EQ(log.written, "hi");
    EXPECT_EQ(log.skipped, 5u);
    EXPECT_EQ(log.closes, 1);
}

TEST_F(StreamTest, FileStreamsGoThroughTheFileSystem) {
    test::TempDir dir;
    // The manager must be open before a device is registered, and making the device the default
    // lets the plain names below resolve without a prefix.
    OpenFileSystemManager(0);
    const std::string root = dir.path().string() + "\\";
    EngineFileSystem* device = CreateWin32FileSystem(5, root.c_str(), "fs");
    ASSERT_NE(device, nullptr);
    RegisterFileSystem(device);
    SetDefaultFileSystem(device);

    EngineStream* stream = StreamOpen(kStreamNamedFile, kStreamWrite, "Cube.dff");
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(StreamWriteString("cube", stream), nullptr);
    ASSERT_EQ(StreamClose(stream, nullptr), 1);
    // The name differs only in case from the one written, and both must reach the same file;
    // otherwise the text added here would be missing from the read below.
    stream = StreamOpen(kStreamNamedFile, kStreamAppend, "CUBE.DFF");
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(StreamWriteString("tail", stream), nullptr);
    ASSERT_EQ(StreamClose(stream, nullptr), 1);

    // A file the caller opened stays open after its stream closes.
    EngineFile* file = OpenEngineFile("cube.dff", "rb");
    ASSERT_NE(file, nullptr);
    stream = StreamOpen(kStreamOpenFile, kStreamRead, file);
    ASSERT_NE(stream, nullptr);
    char text[8];
    ASSERT_NE(StreamReadString(text, sizeof text, stream), nullptr);
    EXPECT_STREQ(text, "cube");
    ASSERT_NE(StreamReadString(text, sizeof text, stream), nullptr);
    EXPECT_STREQ(text, "tail");
    EXPECT_EQ(StreamRead(stream, text, 4), 0u);
    EXPECT_EQ(TakeError().code, kCoreErrEndOfStream);
    ASSERT_EQ(StreamClose(stream, nullptr), 1);
    EXPECT_NE(EngineFileGetHandle(file), -1);
    // Closing the stream left the position at the end, so the file is rewound before a second
    // stream reads it.
    EXPECT_EQ(SeekEngineFile(file, 0, 0), 0);
    stream = StreamOpen(kStreamOpenFile, kStreamRead, file);
    EXPECT_EQ(StreamFindChunk(stream, kChunkWideString, nullptr, nullptr), 0);  // runs off the end
    StreamClose(stream, nullptr);
    // Neither stream closed the file, so this is its only close, and it comes before the manager
    // shuts down.
    CloseEngineFile(file);
    TakeError();

    EXPECT_EQ(StreamOpen(kStreamNamedFile, kStreamRead, "missing.dff"), nullptr);
    EXPECT_EQ(TakeError().code, kErrFileOpen);
    CloseFileSystemManager();

    // With the manager closed the core has no file operations: file streams
    // are refused instead of reaching a closed manager.
    EXPECT_EQ(StreamOpen(kStreamNamedFile, kStreamRead, "cube.dff"), nullptr);
    EXPECT_EQ(TakeError().code, kErrFileOpen);
}

TEST(PathIsAbsolute, BackslashOrDriveLetter) {
    struct Case {
        const char* path;
        std::int32_t absolute;
    };
    // A leading backslash is enough, and so is a letter with a colon, even without a backslash
    // after it as in z:a.png. A digit before the colon or a leading forward slash does not count,
    // and empty and null paths are relative.
    const Case cases[] = {{"\\textures\\a.png", 1}, {"C:\\a.png", 1}, {"z:a.png", 1}, {"textures\\a.png", 0},
                          {"1:\\a.png", 0},         {"/a.png", 0},    {"", 0},        {nullptr, 0}};
    for (const Case& c : cases) {
        // The null path is replaced in the message because a null character pointer must not be
        // streamed.
        EXPECT_EQ(PathIsAbsolute(c.path), c.absolute) << (c.path ? c.path : "(null)");
    }
}

}  // namespace
}  // namespace varnok::engine
