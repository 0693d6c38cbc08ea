/*
 * Checks how space for plug-in data is laid out behind an object, in which order plug-in callbacks
 * run, and how plug-in data travels through stream chunks. The registries live at file scope and
 * outlast each test; they shrink back to their base size when an engine session ends, so a
 * registration is accepted only inside a session. Tests that compare call order share one log,
 * which the fixtures clear before each test. Registration must also come before the engine is
 * started, so the stream fixture adds its plug-ins first and calls Start last.
 */
#include "engine3d/core/plugin_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "engine3d/core/stream.h"
#include "engine_test_support.h"

namespace varnok::engine {
namespace {

using testing::EngineSession;

constexpr std::int32_t RoundUp(std::int32_t value) {
    // Adding the alignment less one before the integer division rounds up, and leaves exact
    // multiples alone. With an alignment of 8, 100 gives 107 / 8 * 8 = 104, and 104 gives 111 / 8
    // * 8 = 104.
    return (value + kPluginDataAlignment - 1) / kPluginDataAlignment * kPluginDataAlignment;
}

// An object kind of 100 bytes without plug-ins.
EnginePluginRegistry g_thingRegistry = MakePluginRegistry(100);
// One with room for its base and two small plug-ins only.
EnginePluginRegistry g_smallRegistry = MakePluginRegistry(100, RoundUp(100) + 2 * RoundUp(4));

// The callbacks are plain functions without a context argument, so they record their calls here.
// It keeps its content between tests unless SetUp clears it.
std::vector<std::string> g_calls;

void* Construct(void* object, std::int32_t offset, std::int32_t size) {
    g_calls.push_back("construct " + std::to_string(size));
    // Fills the plug-in's bytes with its own size, so a test can tell from a byte whose data it
    // is: a plug-in of size 2 leaves two bytes of value 2.
    std::memset(PluginData(object, offset), size, static_cast<std::size_t>(size));
    return object;
}
void* FailingConstruct(void*, std::int32_t, std::int32_t size) {
    // Logs before it fails, so the log shows that the registry got as far as this constructor.
    g_calls.push_back("construct " + std::to_string(size));
    return nullptr;
}
void* Destruct(void* object, std::int32_t, std::int32_t size) {
    g_calls.push_back("destruct " + std::to_string(size));
    return object;
}
void* Copy(void* destination, const void* source, std::int32_t offset, std::int32_t size) {
    g_calls.push_back("copy " + std::to_string(size));
    // PluginData takes a non-const object, hence the cast; the source is only read.
    std::memcpy(PluginData(destination, offset), PluginData(const_cast<void*>(source), offset),
                static_cast<std::size_t>(size));
    return destination;
}

// Leaves the engine initialised but not started, the state in which plug-ins may be added. The
// test framework builds a new fixture for each test, so session_ ends after each one and takes its
// registrations with it; that is why different tests can use the same ids and still expect the
// first offset behind the base.
class PluginRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        ASSERT_TRUE(session_.initialised());
    }
    EngineSession session_;
};

TEST_F(PluginRegistryTest, OffsetsFollowTheObjectAndAreAligned) {
    const std::int32_t first = PluginRegistryAdd(&g_thingRegistry, 6, 0x700, nullptr, nullptr, nullptr);
    const std::int32_t second = PluginRegistryAdd(&g_thingRegistry, 4, 0x701, nullptr, nullptr, nullptr);
    EXPECT_EQ(first, RoundUp(100));
    // The 6 bytes take up a whole aligned slot, so the next plug-in starts at a multiple of the
    // alignment and not 6 bytes further on.
    EXPECT_EQ(second, first + RoundUp(6));
    EXPECT_EQ(g_thingRegistry.size, second + RoundUp(4));
    EXPECT_EQ(first % alignof(void*), 0);
    EXPECT_EQ(second % alignof(void*), 0);
    // The base size stays at the unrounded 100, since it is what the registry returns to at
    // shutdown.
    EXPECT_EQ(g_thingRegistry.baseSize, 100);

    // Registering the same id again is harmless: the same offset, no growth.
    const std::int32_t sizeBefore = g_thingRegistry.size;
    // The id alone decides: the size of 64 differs from the 6 registered before and is ignored.
    EXPECT_EQ(PluginRegistryAdd(&g_thingRegistry, 64, 0x700, nullptr, nullptr, nullptr), first);
    EXPECT_EQ(g_thingRegistry.size, sizeBefore);

    // -1 cannot be mistaken for an offset, because plug-in data starts behind the object's own
    // bytes.
    EXPECT_EQ(PluginRegistryAdd(&g_thingRegistry, -1, 0x702, nullptr, nullptr, nullptr), -1);
}

TEST_F(PluginRegistryTest, MaximumSizeRefusesWithoutError) {
    ASSERT_GE(PluginRegistryAdd(&g_smallRegistry, 4, 1, nullptr, nullptr, nullptr), 0);
    ASSERT_GE(PluginRegistryAdd(&g_smallRegistry, 4, 2, nullptr, nullptr, nullptr), 0);
    // Two slots fill the registry to the last byte. One more byte would need a whole further slot,
    // so even size 1 is turned down.
    EXPECT_EQ(g_smallRegistry.size, g_smallRegistry.maximumSize);
    EXPECT_EQ(PluginRegistryAdd(&g_smallRegistry, 1, 3, nullptr, nullptr, nullptr), -1);
}

TEST_F(PluginRegistryTest, ConstructDestructAndCopyRunInTheirOrders) {
    // The sizes 1, 2 and 3 double as labels: they appear in the log and as the fill value of each
    // plug-in's data.
    const std::int32_t a = PluginRegistryAdd(&g_thingRegistry, 1, 1, Construct, Destruct, Copy);
    const std::int32_t b = PluginRegistryAdd(&g_thingRegistry, 2, 2, Construct, Destruct, Copy);
    const std::int32_t c = PluginRegistryAdd(&g_thingRegistry, 3, 3, Construct, Destruct, Copy);
    PluginRegistryAdd(&g_thingRegistry, 4, 4, nullptr, nullptr, nullptr);  // pass-through defaults

    std::vector<unsigned char> source(static_cast<std::size_t>(g_thingRegistry.size), 0);
    // The filler differs from every value the constructors write, so bytes that the copy leaves
    // alone can be recognised.
    std::vector<unsigned char> copy(source.size(), 0xEE);
    ASSERT_EQ(PluginRegistryConstructExtensions(&g_thingRegistry, source.data()), &g_thingRegistry);
    EXPECT_EQ(source[a], 1);
    // Looks at the last byte of the two, which shows that the constructor was given the full size.
    EXPECT_EQ(source[b + 1], 2);
    EXPECT_EQ(source[c + 2], 3);
    ASSERT_EQ(PluginRegistryCopyExtensions(&g_thingRegistry, copy.data(), source.data()), &g_thingRegistry);
    EXPECT_EQ(copy[c + 2], 3);
    EXPECT_EQ(copy[0], 0xEE);  // the object's own part is not the registry's business
    ASSERT_EQ(PluginRegistryDestructExtensions(&g_thingRegistry, source.data()), &g_thingRegistry);
    // Construction and copying follow the order of registration, destruction runs backwards. The
    // fourth plug-in has no callbacks, so it adds nothing to the log and does not stop the others.
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"construct 1", "construct 2", "construct 3", "copy 1", "copy 2",
                                        "copy 3", "destruct 3", "destruct 2", "destruct 1"}));
}

TEST_F(PluginRegistryTest, FailingConstructorUndoesTheOnesBefore) {
    PluginRegistryAdd(&g_thingRegistry, 1, 1, Construct, Destruct, nullptr);
    PluginRegistryAdd(&g_thingRegistry, 2, 2, Construct, Destruct, nullptr);
    PluginRegistryAdd(&g_thingRegistry, 3, 3, FailingConstruct, Destruct, nullptr);
    PluginRegistryAdd(&g_thingRegistry, 4, 4, Construct, Destruct, nullptr);
    std::vector<unsigned char> object(static_cast<std::size_t>(g_thingRegistry.size));
    EXPECT_EQ(PluginRegistryConstructExtensions(&g_thingRegistry, object.data()), nullptr);
    // The third constructor fails, so the second and first are undone in reverse order. The failed
    // plug-in's own destructor is not called, and the fourth plug-in is never reached.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"construct 1", "construct 2", "construct 3", "destruct 2",
                                                 "destruct 1"}));
}

std::int32_t Rights(void* object, std::int32_t offset, std::int32_t, std::uint32_t extra) {
    *static_cast<std::uint32_t*>(PluginData(object, offset)) = extra;
    // Non-zero tells the registry that the plug-in took the right. With extra 0 the word is stored
    // all the same, but the plug-in reports that it declined.
    return extra != 0;
}

TEST_F(PluginRegistryTest, RenderRightGoesToThePluginThatTakesIt) {
    const std::int32_t offset = PluginRegistryAdd(&g_thingRegistry, 4, 0x120, nullptr, nullptr, nullptr);
    PluginRegistryAdd(&g_thingRegistry, 4, 0x121, nullptr, nullptr, nullptr);
    // Callbacks are attached to a plug-in that is already registered, and the call answers with
    // its offset. For an id the registry does not know, such as 0x999, it answers -1.
    ASSERT_EQ(PluginRegistryAddCallbacks(&g_thingRegistry, 0x120, nullptr, Rights), offset);
    EXPECT_EQ(PluginRegistryAddCallbacks(&g_thingRegistry, 0x999, nullptr, Rights), -1);

    std::vector<unsigned char> object(static_cast<std::size_t>(g_thingRegistry.size));
    EXPECT_EQ(PluginRegistryApplyRenderRight(&g_thingRegistry, 0x120, object.data(), 7), &g_thingRegistry);
    std::uint32_t stored = 0;
    std::memcpy(&stored, object.data() + offset, sizeof(stored));
    EXPECT_EQ(stored, 7u);
    // Null covers three cases here: the callback declines, the plug-in 0x121 has no callback for
    // rights, and the id 0x122 was never registered.
    EXPECT_EQ(PluginRegistryApplyRenderRight(&g_thingRegistry, 0x120, object.data(), 0), nullptr);
    EXPECT_EQ(PluginRegistryApplyRenderRight(&g_thingRegistry, 0x121, object.data(), 7), nullptr);
    EXPECT_EQ(PluginRegistryApplyRenderRight(&g_thingRegistry, 0x122, object.data(), 7), nullptr);
}

TEST(PluginRegistryLayer, ShutdownReturnsRegistriesToTheirBaseSizeInBothFreeListModes) {
    for (std::uint32_t flags : {0u, kEngineFlagDirectEntries}) {
        {
            // The inner block ends the session before the checks below, which look at the state
            // after shutdown.
            EngineSession session(flags);
            ASSERT_TRUE(session.initialised());
            ASSERT_GE(PluginRegistryAdd(&g_thingRegistry, 8, 1, nullptr, nullptr, nullptr), 0);
            ASSERT_GE(PluginRegistryAdd(&g_smallRegistry, 4, 1, nullptr, nullptr, nullptr), 0);
            EXPECT_GT(g_engineRegistry.size, g_engineRegistry.baseSize);
        }
        // Back to exactly 100, not to the rounded offset at which the first plug-in had been
        // placed.
        EXPECT_EQ(g_thingRegistry.size, 100) << flags;
        EXPECT_EQ(g_thingRegistry.firstEntry, nullptr);
        EXPECT_EQ(g_smallRegistry.size, 100);
        EXPECT_EQ(g_engineRegistry.size, static_cast<std::int32_t>(sizeof(EngineInstance)));
        EXPECT_EQ(g_engineRegistry.lastEntry, nullptr);
        // The registry entries were allocated during the session, so an entry that shutdown
        // forgets would still be listed here.
        EXPECT_TRUE(testing::CountingMemory::live.empty()) << flags;
    }
    // No layer, no registration.
    EXPECT_EQ(PluginRegistryAdd(&g_thingRegistry, 8, 1, nullptr, nullptr, nullptr), -1);
}

TEST(PluginRegistryLayer, RegistrationIsRefusedWhileAnEngineIsOpen) {
    EngineSession session;
    // Start opens the engine, and from then on objects may exist whose size is fixed. A registry
    // that still grew would hand out offsets beyond their end.
    ASSERT_TRUE(session.Start());
    EXPECT_EQ(PluginRegistryAdd(&g_thingRegistry, 8, 1, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(g_thingRegistry.size, 100);
    EXPECT_EQ(testing::TakeError().code, kErrPluginRegistration);
    // The engine's own plug-ins come under the same rule as those of other object kinds.
    EXPECT_EQ(EngineRegisterPlugin(8, 0x999, nullptr, nullptr), -1);
}

// ---- Extension chunks in streams --------------------------------------------

// A plug-in whose data is one 32-bit word, written only when it is non-zero.
std::int32_t WordSize(const void* object, std::int32_t offset, std::int32_t) {
    std::uint32_t word = 0;
    std::memcpy(&word, static_cast<const unsigned char*>(object) + offset, sizeof(word));
    // A size of 0 makes the registry leave out the whole sub-chunk, its header included.
    return word != 0 ? 4 : 0;
}
// The length is what WordSize reported, so it is 4 whenever this is called. Returning the stream
// signals success, null a failure.
EngineStream* WordWrite(EngineStream* stream, std::int32_t length, const void* object, std::int32_t offset,
                        std::int32_t) {
    return StreamWriteInt32s(stream, static_cast<const unsigned char*>(object) + offset,
                             static_cast<std::uint32_t>(length));
}
EngineStream* WordRead(EngineStream* stream, std::int32_t length, void* object, std::int32_t offset,
                       std::int32_t) {
    // Logs the length stored in the sub-chunk, which may differ from the space reserved: plug-in
    // 0x51 owns 8 bytes but reads 4.
    g_calls.push_back("read " + std::to_string(length));
    return StreamReadWords(stream, PluginData(object, offset), static_cast<std::uint32_t>(length));
}
EngineStream* RefusingRead(EngineStream*, std::int32_t, void*, std::int32_t, std::int32_t) {
    return nullptr;
}
// Logs the reserved size, not a stored length, because it also runs for plug-ins that had no data
// in the stream. Non-zero means success.
std::int32_t Always(void*, std::int32_t, std::int32_t size) {
    g_calls.push_back("always " + std::to_string(size));
    return 1;
}
std::int32_t AlwaysFails(void*, std::int32_t, std::int32_t) {
    return 0;
}

// Registers two plug-ins that share the word callbacks, with 4 and 8 bytes of space, so the log
// can tell them apart by size.
class ExtensionStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        ASSERT_TRUE(session_.initialised());
        first_ = PluginRegistryAdd(&g_thingRegistry, 4, 0x50, nullptr, nullptr, nullptr);
        second_ = PluginRegistryAdd(&g_thingRegistry, 8, 0x51, nullptr, nullptr, nullptr);
        PluginRegistryAddStream(&g_thingRegistry, 0x50, WordRead, WordWrite, WordSize);
        PluginRegistryAddStream(&g_thingRegistry, 0x51, WordRead, WordWrite, WordSize);
        // Must stay last, because plug-ins cannot be added once the engine is open. Attaching
        // further callbacks to them still works afterwards, and some tests rely on that.
        ASSERT_TRUE(session_.Start());
    }

    // The registry's size includes the plug-in space, so this must run after the registrations.
    // Zeroed words count as nothing to write.
    std::vector<unsigned char> NewObject() { return std::vector<unsigned char>(g_thingRegistry.size, 0); }

    static void SetWord(std::vector<unsigned char>& object, std::int32_t offset, std::uint32_t word) {
        std::memcpy(object.data() + offset, &word, sizeof(word));
    }
    static std::uint32_t Word(const std::vector<unsigned char>& object, std::int32_t offset) {
        std::uint32_t word = 0;
        std::memcpy(&word, object.data() + offset, sizeof(word));
        return word;
    }

    // The bytes the registry writes for `object`.
    std::vector<std::uint8_t> Write(const std::vector<unsigned char>& object) {
        EngineStream* stream = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
        EXPECT_NE(stream, nullptr);
        EXPECT_EQ(PluginRegistryWriteExtensions(&g_thingRegistry, stream, object.data()), &g_thingRegistry);
        EngineMemoryBlock block{};
        // Closing a write stream hands its buffer over through the block. It then belongs to the
        // caller, who copies it and gives it back with EngineFree.
        StreamClose(stream, &block);
        std::vector<std::uint8_t> bytes(block.start, block.start + block.length);
        EngineFree(block.start);
        return bytes;
    }

    // Takes the bytes by value because the block needs a non-const pointer. The stream reads
    // straight from this copy, so it is closed before the copy goes away.
    EnginePluginRegistry* Read(std::vector<std::uint8_t> bytes, std::vector<unsigned char>& object) {
        EngineMemoryBlock block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
        EngineStream* stream = StreamOpen(kStreamMemory, kStreamRead, &block);
        EnginePluginRegistry* result = PluginRegistryReadExtensions(&g_thingRegistry, stream, object.data());
        StreamClose(stream, nullptr);
        return result;
    }

    // A chunk header is 12 bytes: type, length and library version. The length counts only what
    // follows the header, so a single word has length 4.
    static void Header(ByteWriter& w, std::uint32_t type, std::uint32_t length) {
        w.u32(type);
        w.u32(length);
        w.u32(0x1C02000A);
    }

    EngineSession session_;
    std::int32_t first_ = -1;
    std::int32_t second_ = -1;
};

TEST_F(ExtensionStreamTest, WrittenDataReadsBackAndSizeMatches) {
    std::vector<unsigned char> object = NewObject();
    SetWord(object, first_, 0xA1B2C3D4);
    EXPECT_EQ(PluginRegistryGetExtensionsSize(&g_thingRegistry, object.data()),
              16);  // only the non-zero word
    SetWord(object, second_, 77);
    // Each word costs 12 bytes of header and 4 of data, so two make 32. The header of the
    // surrounding extension chunk is not counted, and the same 32 is the length written into it
    // below.
    EXPECT_EQ(PluginRegistryGetExtensionsSize(&g_thingRegistry, object.data()), 32);

    const std::vector<std::uint8_t> bytes = Write(object);
    ByteWriter expected;
    Header(expected, 3, 32);
    Header(expected, 0x50, 4);
    expected.u32(0xA1B2C3D4);
    Header(expected, 0x51, 4);
    expected.u32(77);
    EXPECT_EQ(bytes, expected.data());

    std::vector<unsigned char> copy = NewObject();
    ASSERT_EQ(Read(bytes, copy), &g_thingRegistry);
    EXPECT_EQ(Word(copy, first_), 0xA1B2C3D4u);
    EXPECT_EQ(Word(copy, second_), 77u);
}

TEST_F(ExtensionStreamTest, NothingToWriteGivesAnEmptyExtensionChunk) {
    const std::vector<std::uint8_t> bytes = Write(NewObject());
    ByteWriter expected;
    // The extension chunk is written even when it is empty, so a reader can rely on finding one.
    Header(expected, 3, 0);
    EXPECT_EQ(bytes, expected.data());
    std::vector<unsigned char> object = NewObject();
    EXPECT_EQ(Read(bytes, object), &g_thingRegistry);
}

TEST_F(ExtensionStreamTest, UnknownIdsAreSkippedAndAlwaysCallbacksRun) {
    ASSERT_EQ(PluginRegistryAddCallbacks(&g_thingRegistry, 0x50, Always, nullptr), first_);
    ASSERT_EQ(PluginRegistryAddCallbacks(&g_thingRegistry, 0x51, Always, nullptr), second_);
    ByteWriter w;
    Header(w, 1, 4);  // a chunk before the extension chunk is passed over
    w.u32(0);
    // The length is 33: a header and 5 bytes for the unknown id, then a header and 4 bytes for
    // 0x51. The odd 5 shows that skipping goes by the exact length, without padding.
    Header(w, 3, 12 + 5 + 12 + 4);
    Header(w, 0x999, 5);
    w.bytes("junk!", 5);
    Header(w, 0x51, 4);
    w.u32(1234);
    w.u32(0xFEEDFACE);  // what follows the chunk stays unread

    std::vector<unsigned char> object = NewObject();
    ASSERT_EQ(Read(w.data(), object), &g_thingRegistry);
    EXPECT_EQ(Word(object, second_), 1234u);
    EXPECT_EQ(Word(object, first_), 0u);
    // The always callbacks come after the sub-chunks, in the order of registration. Plug-in 0x50
    // gets its call although the stream holds nothing for it.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"read 4", "always 4", "always 8"}));

    EngineMemoryBlock block{const_cast<std::uint8_t*>(w.data().data()), static_cast<std::uint32_t>(w.size())};
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamRead, &block);
    // Skipping also passes over the leading chunk of type 1 and stops right behind the extension
    // chunk, so the next word read is the marker.
    ASSERT_EQ(PluginRegistrySkipExtensions(&g_thingRegistry, stream), &g_thingRegistry);
    std::uint32_t after = 0;
    EXPECT_EQ(StreamRead(stream, &after, 4), 4u);
    EXPECT_EQ(after, 0xFEEDFACEu);
    StreamClose(stream, nullptr);
}

TEST_F(ExtensionStreamTest, BadChunksFailTheRead) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        ByteWriter w;  // a sub-chunk claiming more than the extension chunk holds
        // 16 is the true length, a 12-byte header and one word, so only the 40 claimed by the
        // sub-chunk is wrong.
        Header(w, 3, 16);
        Header(w, 0x51, 40);
        w.u32(1);
        cases.push_back({"sub_chunk_overruns_extension", w.take()});
    }
    {
        ByteWriter w;  // fewer bytes left than a sub-chunk header
        Header(w, 3, 6);
        w.zeros(6);
        cases.push_back({"extension_too_short_for_header", w.take()});
    }
    {
        ByteWriter w;  // the data ends inside the sub-chunk
        // Here the lengths agree with each other, 12 + 4 = 16, but the 4 bytes of data are absent.
        Header(w, 3, 16);
        Header(w, 0x999, 4);
        cases.push_back({"truncated_sub_chunk", w.take()});
    }
    {
        ByteWriter w;  // written by a newer library
        // Written by hand because Header always stores the same version. An empty extension chunk
        // reads well otherwise, so the version is what makes this one fail.
        w.u32(3);
        w.u32(0);
        w.u32(0x1C03000A);
        cases.push_back({"unreadable_version", w.take()});
    }
    cases.push_back({"no_extension_chunk", {}});
    for (const Case& c : cases) {
        std::vector<unsigned char> object = NewObject();
        EXPECT_EQ(Read(c.bytes, object), nullptr) << c.name;
        EXPECT_NE(testing::TakeError().code, kErrNone) << c.name;
    }
}

TEST_F(ExtensionStreamTest, FailingReadOrAlwaysCallbackFailsTheObject) {
    std::vector<unsigned char> source = NewObject();
    // Gives the stream a sub-chunk for 0x51, without which the refusing reader further down would
    // never be called.
    SetWord(source, second_, 5);
    const std::vector<std::uint8_t> bytes = Write(source);
    std::vector<unsigned char> object = NewObject();

    // The stream has no data for 0x50, yet its always callback can still fail the whole object.
    PluginRegistryAddCallbacks(&g_thingRegistry, 0x50, AlwaysFails, nullptr);
    EXPECT_EQ(Read(bytes, object), nullptr);
    PluginRegistryAddCallbacks(&g_thingRegistry, 0x50, nullptr, nullptr);
    PluginRegistryAddStream(&g_thingRegistry, 0x51, RefusingRead, WordWrite, WordSize);
    EXPECT_EQ(Read(bytes, object), nullptr);
}

}  // namespace
}  // namespace varnok::engine
