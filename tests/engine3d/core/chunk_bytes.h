#pragma once
// Byte builders for engine stream fixtures and a memory reader over them.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine3d/core/stream.h"

namespace varnok::engine::testing {

using Bytes = std::vector<std::uint8_t>;

// The stamp of every header this engine writes (version 0x37002, build 10).
inline constexpr std::uint32_t kCurrentStamp = 0x1C02000A;

inline void Append32(Bytes& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

inline void AppendFloat(Bytes& bytes, float value) {
    Append32(bytes, std::bit_cast<std::uint32_t>(value));
}

inline void AppendHeader(Bytes& bytes, std::uint32_t type, std::uint32_t length,
                         std::uint32_t stamp = kCurrentStamp) {
    Append32(bytes, type);
    Append32(bytes, length);
    Append32(bytes, stamp);
}

// An empty extension chunk (no plug-in data).
inline void AppendEmptyExtension(Bytes& bytes) {
    AppendHeader(bytes, kChunkExtension, 0);
}

// A memory read stream over its own heap copy of exactly the given bytes, so
// a read past the end would touch memory outside the allocation.
class MemoryReader {
public:
    explicit MemoryReader(const Bytes& bytes) : copy_(new std::uint8_t[bytes.empty() ? 1 : bytes.size()]) {
        if (!bytes.empty()) {
            std::memcpy(copy_.get(), bytes.data(), bytes.size());
        }
        const EngineMemoryBlock block{copy_.get(), static_cast<std::uint32_t>(bytes.size())};
        stream_ = StreamOpen(kStreamMemory, kStreamRead, &block);
    }
    ~MemoryReader() {
        if (stream_) {
            StreamClose(stream_, nullptr);
        }
    }
    MemoryReader(const MemoryReader&) = delete;
    MemoryReader& operator=(const MemoryReader&) = delete;
    EngineStream* get() const { return stream_; }

private:
    std::unique_ptr<std::uint8_t[]> copy_;
    EngineStream* stream_ = nullptr;
};

}  // namespace varnok::engine::testing
