#include "base/zip_stream.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "base/adler32.h"
#include "base/block_heap.h"

namespace varnok {

static_assert(std::is_same_v<ZipStream::AllocHook, alloc_func>, "hook types must be zlib's");
static_assert(std::is_same_v<ZipStream::FreeHook, free_func>, "hook types must be zlib's");

namespace {

constexpr std::int32_t kBlockAlignment = 64;

// Clears the busy flag when an operation ends, whichever way it ends.
class BusyGuard {
public:
    explicit BusyGuard(std::atomic<bool>& busy) : busy_(busy) {}
    ~BusyGuard() { busy_.store(false, std::memory_order_release); }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    std::atomic<bool>& busy_;
};

// Ends a zlib stream that an early return leaves open.
class StreamEnd {
public:
    using EndFn = int (*)(z_streamp);
    StreamEnd(z_stream& stream, EndFn end) : stream_(stream), end_(end) {}
    ~StreamEnd() {
        if (end_) end_(&stream_);
    }
    // Ends the stream now; true when zlib reports no error.
    bool EndNow() {
        EndFn end = end_;
        end_ = nullptr;
        return end(&stream_) == Z_OK;
    }

private:
    z_stream& stream_;
    EndFn end_;
};

// The zlib wrapper around the deflate data: a two-byte header, and after
// the data the big-endian Adler-32 of the output. The wrapper is read here and
// the data inflated raw, so that the checksum runs through Adler32, several
// times faster than zlib's own; what is accepted is what zlib accepts.
constexpr std::uint32_t kHeaderSize = 2;
constexpr std::uint32_t kTrailerSize = 4;
constexpr unsigned kDeflateMethod = 8;
constexpr unsigned kMostWindowCode = 7;  // a 32 KiB window
constexpr unsigned kHeaderCheckDivisor = 31;
constexpr unsigned kPresetDictionaryBit = 0x20;
// Raw inflate with the largest window: a header's smaller window does not
// narrow what zlib accepts either.
constexpr int kRawLargestWindow = -15;

// True for a header zlib accepts without a preset dictionary (which no
// stream of ours has, and which zlib would fail for want of).
bool GoodHeader(const std::uint8_t* source, std::uint32_t length) {
    if (length < kHeaderSize) return false;
    const unsigned method = source[0];
    const unsigned flags = source[1];
    return (method << 8 | flags) % kHeaderCheckDivisor == 0 && (method & 0x0F) == kDeflateMethod &&
           (method >> 4) <= kMostWindowCode && (flags & kPresetDictionaryBit) == 0;
}

// True when the bytes left after the deflate data begin with `adler`.
bool GoodTrailer(const z_stream& stream, std::uint32_t adler) {
    if (stream.avail_in < kTrailerSize) return false;
    const Bytef* p = stream.next_in;
    const std::uint32_t stored = static_cast<std::uint32_t>(p[0]) << 24 |
                                 static_cast<std::uint32_t>(p[1]) << 16 |
                                 static_cast<std::uint32_t>(p[2]) << 8 | p[3];
    return stored == adler;
}

}  // namespace

// Where full work buffers go. With a destination, each is appended after a
// check that it fits the room; without one, a full work buffer means the
// result cannot be returned.
class ZipStream::Sink {
public:
    Sink(const std::uint8_t* work, std::uint8_t* destination, std::uint32_t room, std::int32_t overflowStatus)
        : work_(work), destination_(destination), room_(room), overflowStatus_(overflowStatus) {}

    std::uint8_t* Destination() const { return destination_; }
    std::uint64_t Copied() const { return copied_; }
    std::int32_t FailStatus() const { return failStatus_; }

    // Moves the first n bytes of the work buffer out; false with FailStatus set
    // when that is not possible.
    bool Drain(std::uint32_t n) {
        if (!destination_) {
            failStatus_ = kCompressFailed;
            return false;
        }
        if (n > room_ - copied_) {
            failStatus_ = overflowStatus_;
            return false;
        }
        if (n) std::memcpy(destination_ + copied_, work_, n);
        copied_ += n;
        return true;
    }

private:
    const std::uint8_t* work_;
    std::uint8_t* destination_;
    std::uint64_t room_;
    std::uint64_t copied_ = 0;
    std::int32_t overflowStatus_;
    std::int32_t failStatus_ = kDone;
};

void ZipStream::SetHeap(BlockHeap* heap) {
    Close();
    heap_ = heap;
    work_ = static_cast<std::uint8_t*>(AllocBlock(kWorkSize, "ZIP-WORK"));
    if (work_) std::memset(work_, 0, kWorkSize);
    busy_.store(false, std::memory_order_release);
    status_.store(work_ ? kDone : kCompressFailed, std::memory_order_relaxed);
}

void ZipStream::Close() {
    busy_.store(false, std::memory_order_release);
    if (work_) {
        std::memset(work_, 0, kWorkSize);
        FreeBlock(heap_, work_);
        work_ = nullptr;
    }
    status_.store(kDone, std::memory_order_relaxed);
}

void ZipStream::FreeBlock(BlockHeap* heap, void* block) {
    if (!block) return;
    if (heap)
        heap->Free(block);
    else
        std::free(block);
}

void* ZipStream::AllocBlock(std::uint32_t size, const char* tag) {
    // A zero-byte result still gets a real block, so success is never null.
    std::uint32_t bytes = size ? size : 1;
    if (heap_) return heap_->Alloc(static_cast<std::int32_t>(bytes), kBlockAlignment, tag);
    return std::malloc(bytes);
}

std::uint8_t* ZipStream::Fail(std::int32_t status) {
    status_.store(status, std::memory_order_relaxed);
    return nullptr;
}

// Hands over the result once the stream has ended: the last `produced` bytes
// of the work buffer join the destination, or the whole result (which then
// lies in the work buffer alone) is copied into a new block.
std::uint8_t* ZipStream::Finish(Sink& sink, std::uint32_t produced, std::uint32_t* length, const char* tag,
                                std::int32_t failStatus) {
    std::uint64_t total = sink.Copied() + produced;
    std::uint8_t* result = sink.Destination();
    if (result) {
        if (!sink.Drain(produced)) return Fail(sink.FailStatus());
    } else {
        result = static_cast<std::uint8_t*>(AllocBlock(produced, tag));
        if (!result) return Fail(failStatus);
        if (produced) std::memcpy(result, work_, produced);
    }
    *length = static_cast<std::uint32_t>(total);
    status_.store(kDone, std::memory_order_relaxed);
    return result;
}

std::uint8_t* ZipStream::Compress(const void* source, std::uint32_t sourceLength, void* destination,
                                  std::uint32_t* length) {
    if (!source || sourceLength == 0 || !length) return Fail(kBadArguments);
    bool idle = false;
    if (!busy_.compare_exchange_strong(idle, true, std::memory_order_acquire)) return Fail(kBusy);
    BusyGuard guard(busy_);
    if (!work_) return Fail(kCompressFailed);

    z_stream stream{};
    stream.zalloc = allocHook_;
    stream.zfree = freeHook_;
    stream.opaque = hookOpaque_;
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
        deflateEnd(&stream);
        return Fail(kCompressFailed);
    }
    StreamEnd end(stream, deflateEnd);

    std::uint8_t* target = destination && *length ? static_cast<std::uint8_t*>(destination) : nullptr;
    Sink sink(work_, target, *length, kDestinationTooSmall);
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    stream.avail_in = sourceLength;
    stream.next_out = work_;
    stream.avail_out = kWorkSize;
    for (;;) {
        int rc = deflate(&stream, stream.avail_in ? Z_NO_FLUSH : Z_FINISH);
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) return Fail(kCompressFailed);
        if (stream.avail_out == 0) {
            if (!sink.Drain(kWorkSize)) return Fail(sink.FailStatus());
            stream.next_out = work_;
            stream.avail_out = kWorkSize;
        } else if (rc == Z_BUF_ERROR) {
            return Fail(kCompressFailed);  // no progress possible
        }
    }
    std::uint32_t produced = kWorkSize - stream.avail_out;
    if (!end.EndNow()) return Fail(kCompressFailed);
    return Finish(sink, produced, length, "ZIP-COMP", kCompressFailed);
}

std::uint8_t* ZipStream::Decompress(const void* source, std::uint32_t sourceLength, void* destination,
                                    std::uint32_t* length) {
    if (!source || sourceLength == 0 || !length) return Fail(kBadArguments);
    bool idle = false;
    if (!busy_.compare_exchange_strong(idle, true, std::memory_order_acquire)) return Fail(kBusy);
    BusyGuard guard(busy_);
    if (!work_) return Fail(kDecompressFailed);
    const auto* bytes = static_cast<const std::uint8_t*>(source);
    if (!GoodHeader(bytes, sourceLength)) return Fail(kDecompressFailed);

    z_stream stream{};
    stream.zalloc = allocHook_;
    stream.zfree = freeHook_;
    stream.opaque = hookOpaque_;
    stream.next_in = const_cast<Bytef*>(bytes + kHeaderSize);
    stream.avail_in = sourceLength - kHeaderSize;
    if (inflateInit2(&stream, kRawLargestWindow) != Z_OK) {
        inflateEnd(&stream);
        return Fail(kDecompressFailed);
    }
    StreamEnd end(stream, inflateEnd);

    const std::uint32_t expected = *length;
    std::uint8_t* target = destination && expected ? static_cast<std::uint8_t*>(destination) : nullptr;
    if (target) {
        // With a destination the stream inflates straight into it. Output
        // that would pass its end leaves zlib without room and fails, as an
        // overflow of the work buffer's path does.
        // The whole stream is inflated in one call (Z_FINISH), so zlib keeps
        // no copy of its last 32 KiB as a window for a next call.
        stream.next_out = target;
        stream.avail_out = expected;
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END) return Fail(kDecompressFailed);
        const std::uint32_t produced = expected - stream.avail_out;
        if (!GoodTrailer(stream, Adler32(kAdler32Start, target, produced))) return Fail(kDecompressFailed);
        if (!end.EndNow()) return Fail(kDecompressFailed);
        *length = produced;
        status_.store(kDone, std::memory_order_relaxed);
        return target;
    }
    Sink sink(work_, target, expected, kDecompressFailed);
    stream.next_out = work_;
    stream.avail_out = kWorkSize;
    for (;;) {
        int rc = inflate(&stream, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR here means the input ended before the stream did.
        if (rc != Z_OK) return Fail(kDecompressFailed);
        if (stream.avail_out == 0) {
            // Without a destination the whole output must fit the work
            // buffer: a full one fails here.
            if (!sink.Drain(kWorkSize)) return Fail(sink.FailStatus());
            stream.next_out = work_;
            stream.avail_out = kWorkSize;
        }
    }
    std::uint32_t produced = kWorkSize - stream.avail_out;
    if (!GoodTrailer(stream, Adler32(kAdler32Start, work_, produced))) return Fail(kDecompressFailed);
    if (!end.EndNow()) return Fail(kDecompressFailed);
    if (expected != 0 && sink.Copied() + produced > expected) return Fail(kDecompressFailed);
    return Finish(sink, produced, length, "ZIP-DCMP", kDecompressFailed);
}

}  // namespace varnok
