// Fuzzes the engine's streams and extension chunks. Input: a byte of
// operations (two bits each), then the bytes of a memory read stream. The
// operations read chunk headers, find chunks, read strings into a short
// buffer and into a new one, read words, and read extension chunks into an
// object with two plug-ins, until the stream fails. No read may leave the
// stream's bytes or a plug-in's block.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/plugin_registry.h"
#include "engine3d/core/stream.h"

using namespace varnok::engine;

namespace {

constexpr std::int32_t kObjectSize = 16;
EnginePluginRegistry g_objects = MakePluginRegistry(kObjectSize);
std::int32_t g_wordsOffset = -1;
std::int32_t g_bytesOffset = -1;

// Reads up to its 8-byte block of words; the rest of the chunk is skipped.
EngineStream* ReadWords(EngineStream* stream, std::int32_t length, void* object, std::int32_t offset,
                        std::int32_t size) {
    if (length < 0) return nullptr;
    const std::int32_t take = length < size ? length & ~3 : size;
    if (take > 0 && !StreamReadWords(stream, PluginData(object, offset), static_cast<std::uint32_t>(take))) {
        return nullptr;
    }
    return length > take ? StreamSkip(stream, static_cast<std::uint32_t>(length - take)) : stream;
}

// Reads raw bytes up to its 5-byte block.
EngineStream* ReadBytes(EngineStream* stream, std::int32_t length, void* object, std::int32_t offset,
                        std::int32_t size) {
    if (length < 0) return nullptr;
    const std::int32_t take = length < size ? length : size;
    if (take > 0 && StreamRead(stream, PluginData(object, offset), static_cast<std::uint32_t>(take)) !=
                        static_cast<std::uint32_t>(take)) {
        return nullptr;
    }
    return length > take ? StreamSkip(stream, static_cast<std::uint32_t>(length - take)) : stream;
}

bool Started() {
    static const bool started = [] {
        if (EngineInit(nullptr, 0, 0x10000) == 0) return false;
        g_wordsOffset = PluginRegistryAdd(&g_objects, 8, 0x7F001, nullptr, nullptr, nullptr);
        g_bytesOffset = PluginRegistryAdd(&g_objects, 5, 0x7F002, nullptr, nullptr, nullptr);
        PluginRegistryAddStream(&g_objects, 0x7F001, ReadWords, nullptr, nullptr);
        PluginRegistryAddStream(&g_objects, 0x7F002, ReadBytes, nullptr, nullptr);
        // The device parameters hold the window handle.
        static void* window = &window;
        return EngineOpen(&window) != 0 && EngineStart() != 0;
    }();
    return started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || !Started()) return 0;
    const std::uint8_t ops = data[0];
    // A copy of exactly the stream's bytes, so a read past them is seen.
    const std::size_t length = size - 1;
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[length == 0 ? 1 : length]);
    if (length > 0) std::memcpy(copy.get(), data + 1, length);
    EngineMemoryBlock block{copy.get(), static_cast<std::uint32_t>(length)};
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamRead, &block);
    if (!stream) std::abort();

    std::vector<std::uint8_t> object(static_cast<std::size_t>(g_objects.size), 0);
    for (int step = 0; step < 64; ++step) {
        bool ok = true;
        switch ((ops >> (2 * (step % 4))) & 3) {
            case 0: {
                EngineChunkHeaderInfo info{};
                ok = StreamReadChunkInfo(stream, &info) != nullptr;
                if (ok && !info.isComplex) ok = StreamSkip(stream, info.length) != nullptr;
                break;
            }
            case 1: {
                char small[6];
                ok = StreamReadString(small, sizeof small, stream) != nullptr;
                if (ok && std::strlen(small) >= sizeof small) std::abort();
                break;
            }
            case 2: {
                char* text = StreamReadString(nullptr, 0, stream);
                ok = text != nullptr;
                if (text) {
                    (void)std::strlen(text);
                    EngineFree(text);
                }
                break;
            }
            default:
                ok = PluginRegistryReadExtensions(&g_objects, stream, object.data()) != nullptr;
                break;
        }
        if (!ok) break;
    }
    StreamClose(stream, nullptr);
    EngineError error{};
    ErrorGet(&error);
    return 0;
}
