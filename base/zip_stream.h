#pragma once
// Compression and decompression of whole memory blocks in the zlib format
// (header and checksum), through one fixed work buffer per stream.
//
// Use: construct, SetHeap (allocates the work buffer), run one or more
// operations, Close. A stream belongs to one caller; an operation started
// while another runs on the same stream is refused with kBusy. Failures are
// a null result and a status code; nothing is thrown or logged.

#include <atomic>
#include <cstdint>

namespace varnok {

class BlockHeap;

class ZipStream {
public:
    static constexpr std::uint32_t kWorkSize = 409600;

    // Status of the last operation.
    static constexpr std::int32_t kDone = 1;  // also the initial value
    static constexpr std::int32_t kBadArguments = 2;
    static constexpr std::int32_t kBusy = 3;
    // Compression failed, or the result does not fit the work buffer when no
    // destination was given.
    static constexpr std::int32_t kCompressFailed = 4;
    // Decompression failed (bad or truncated data), or more output than the
    // expected length.
    static constexpr std::int32_t kDecompressFailed = 5;
    // Compressed output longer than the destination length given.
    static constexpr std::int32_t kDestinationTooSmall = 6;

    // zlib's allocation function types; null hooks select zlib's own.
    using AllocHook = void* (*)(void* opaque, unsigned items, unsigned size);
    using FreeHook = void (*)(void* opaque, void* address);

    ZipStream() = default;
    ~ZipStream() { Close(); }
    ZipStream(const ZipStream&) = delete;
    ZipStream& operator=(const ZipStream&) = delete;

    // Releases a previous work buffer, keeps the heap (null: the general
    // allocator) and allocates a zero-filled work buffer from it. Every
    // operation needs this first. Status 1, or 4 when the buffer cannot be had.
    void SetHeap(BlockHeap* heap);
    // Zero-fills and releases the work buffer; status 1. Not to be called
    // while an operation runs.
    void Close();

    // Compresses sourceLength bytes at source at zlib's default level.
    // - With a destination and a non-zero *length (its room): the result goes
    //   there and the destination comes back; kDestinationTooSmall when it
    //   does not fit.
    // - Otherwise: the result, at most kWorkSize bytes, comes back in a new
    //   block that the caller frees (std::free, or the heap's Free when one
    //   was set).
    // *length receives the compressed size. Null on failure.
    std::uint8_t* Compress(const void* source, std::uint32_t sourceLength, void* destination,
                           std::uint32_t* length);

    // Decompresses a complete zlib stream of sourceLength bytes. *length is
    // the expected size, or 0 when unknown.
    // - With a destination and a non-zero *length (its room): the output goes
    //   there and the destination comes back. More output than *length fails
    //   with kDecompressFailed before a byte is written past the room.
    // - Otherwise (a destination with *length 0 is not written): the output,
    //   at most kWorkSize bytes and at most a non-zero *length, comes back in a
    //   new block that the caller frees as above (a zero-byte output still
    //   gives a valid block).
    // *length receives the decompressed size. Corrupt or truncated input gives
    // kDecompressFailed and null.
    std::uint8_t* Decompress(const void* source, std::uint32_t sourceLength, void* destination,
                             std::uint32_t* length);

    std::int32_t Status() const { return status_.load(std::memory_order_relaxed); }
    bool IsBusy() const { return busy_.load(std::memory_order_relaxed); }
    // Allocation functions handed to zlib on each operation.
    void SetAllocHooks(AllocHook alloc, FreeHook free, void* opaque) {
        allocHook_ = alloc;
        freeHook_ = free;
        hookOpaque_ = opaque;
    }

    // Frees a block returned by an operation of a stream that used `heap`.
    static void FreeBlock(BlockHeap* heap, void* block);

private:
    class Sink;

    std::uint8_t* Fail(std::int32_t status);
    void* AllocBlock(std::uint32_t size, const char* tag);
    std::uint8_t* Finish(Sink& sink, std::uint32_t produced, std::uint32_t* length, const char* tag,
                         std::int32_t failStatus);

    std::uint8_t* work_ = nullptr;
    std::atomic<std::int32_t> status_{kDone};
    std::atomic<bool> busy_{false};
    AllocHook allocHook_ = nullptr;
    FreeHook freeHook_ = nullptr;
    void* hookOpaque_ = nullptr;
    BlockHeap* heap_ = nullptr;
};

}  // namespace varnok
