#include "base/zip_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/block_heap.h"
#include "base/random.h"

namespace varnok {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kWork = ZipStream::kWorkSize;

// Bytes that deflate cannot shrink.
Bytes Noise(std::size_t n, std::uint32_t seed) {
    MinStdRandom random(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(random.Next() >> 7);
    return out;
}

// Bytes that deflate shrinks a lot: a short text repeated with a counter.
Bytes Text(std::size_t n) {
    Bytes out;
    out.reserve(n);
    for (std::uint32_t line = 0; out.size() < n; ++line) {
        std::string s = "line " + std::to_string(line % 97) + " of the fixture list\n";
        out.insert(out.end(), s.begin(), s.end());
    }
    out.resize(n);
    return out;
}

// A zlib stream made by zlib itself, independent of the class under test.
Bytes Deflated(const Bytes& raw) {
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, raw.data(), raw.size()), Z_OK);
    out.resize(size);
    return out;
}

// Takes over a block returned by a stream without a heap.
Bytes TakeBlock(std::uint8_t* block, std::uint32_t length) {
    Bytes out(block, block + length);
    ZipStream::FreeBlock(nullptr, block);
    return out;
}

class ZipStreamTest : public testing::Test {
protected:
    void SetUp() override { zip.SetHeap(nullptr); }

    // Inflates into a new block; empty on failure (check the status).
    Bytes Inflate(const Bytes& packed, std::uint32_t expected = 0) {
        std::uint32_t length = expected;
        std::uint8_t* block =
            zip.Decompress(packed.data(), static_cast<std::uint32_t>(packed.size()), nullptr, &length);
        return block ? TakeBlock(block, length) : Bytes();
    }

    ZipStream zip;
};

TEST_F(ZipStreamTest, RoundTripsOfSeveralSizes) {
    const struct {
        const char* name;
        Bytes raw;
    } cases[] = {
        {"one byte", Bytes{0x5A}},
        {"small text", Text(1000)},
        {"incompressible", Noise(300000, 99)},
        {"exactly the work buffer", Text(kWork)},
        {"four times the work buffer", Text(4 * kWork + 123)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t size = static_cast<std::uint32_t>(c.raw.size());
        std::uint32_t packedLength = 0;
        std::uint8_t* packed = zip.Compress(c.raw.data(), size, nullptr, &packedLength);
        ASSERT_NE(packed, nullptr);
        EXPECT_EQ(zip.Status(), ZipStream::kDone);
        const Bytes z = TakeBlock(packed, packedLength);
        // Plain zlib reads what the stream wrote.
        Bytes check(c.raw.size());
        uLongf checkLength = check.size();
        ASSERT_EQ(uncompress(check.data(), &checkLength, z.data(), z.size()), Z_OK);
        EXPECT_EQ(check, c.raw);

        // Into a destination of exactly the right size.
        Bytes out(c.raw.size());
        std::uint32_t length = size;
        EXPECT_EQ(zip.Decompress(z.data(), packedLength, out.data(), &length), out.data());
        EXPECT_EQ(zip.Status(), ZipStream::kDone);
        EXPECT_EQ(length, size);
        EXPECT_EQ(out, c.raw);

        // Into a new block, which only works while the output fits the work buffer.
        Bytes block = Inflate(z);
        if (size <= kWork) {
            EXPECT_EQ(zip.Status(), ZipStream::kDone);
            EXPECT_EQ(block, c.raw);
        } else {
            EXPECT_EQ(zip.Status(), ZipStream::kCompressFailed);
        }
    }
}

TEST_F(ZipStreamTest, EmptyStreamInflatesToAnEmptyBlock) {
    const Bytes z = Deflated(Bytes());
    std::uint32_t length = 0;
    std::uint8_t* block = zip.Decompress(z.data(), static_cast<std::uint32_t>(z.size()), nullptr, &length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(zip.Status(), ZipStream::kDone);
    EXPECT_EQ(length, 0u);
    ZipStream::FreeBlock(nullptr, block);
}

TEST_F(ZipStreamTest, BadArgumentsAreRefused) {
    const Bytes raw = Text(100);
    const Bytes z = Deflated(raw);
    std::uint32_t length = 0;
    using Op = std::uint8_t* (ZipStream::*)(const void*, std::uint32_t, void*, std::uint32_t*);
    for (Op op : {&ZipStream::Compress, &ZipStream::Decompress}) {
        EXPECT_EQ((zip.*op)(nullptr, 10, nullptr, &length), nullptr);
        EXPECT_EQ(zip.Status(), ZipStream::kBadArguments);
        EXPECT_EQ((zip.*op)(z.data(), 0, nullptr, &length), nullptr);
        EXPECT_EQ(zip.Status(), ZipStream::kBadArguments);
        EXPECT_EQ((zip.*op)(z.data(), static_cast<std::uint32_t>(z.size()), nullptr, nullptr), nullptr);
        EXPECT_EQ(zip.Status(), ZipStream::kBadArguments);
    }
    // The stream is still usable.
    EXPECT_EQ(Inflate(z), raw);
}

TEST_F(ZipStreamTest, OperationsWithoutAWorkBufferFailCleanly) {
    ZipStream fresh;
    const Bytes raw = Text(100);
    const Bytes z = Deflated(raw);
    std::uint32_t length = 0;
    EXPECT_EQ(fresh.Compress(raw.data(), 100, nullptr, &length), nullptr);
    EXPECT_EQ(fresh.Status(), ZipStream::kCompressFailed);
    EXPECT_EQ(fresh.Decompress(z.data(), static_cast<std::uint32_t>(z.size()), nullptr, &length), nullptr);
    EXPECT_EQ(fresh.Status(), ZipStream::kDecompressFailed);
    zip.Close();
    EXPECT_EQ(zip.Decompress(z.data(), static_cast<std::uint32_t>(z.size()), nullptr, &length), nullptr);
    EXPECT_EQ(zip.Status(), ZipStream::kDecompressFailed);
}

TEST_F(ZipStreamTest, CompressedResultMustFitItsTarget) {
    const Bytes noise = Noise(1 << 20, 7);
    std::uint32_t length = 0;
    // Without a destination the result must fit the work buffer.
    EXPECT_EQ(zip.Compress(noise.data(), 1 << 20, nullptr, &length), nullptr);
    EXPECT_EQ(zip.Status(), ZipStream::kCompressFailed);

    // A destination that is too small, for a result below and above the work buffer's size.
    for (std::uint32_t size : {1000u, 1u << 20}) {
        SCOPED_TRACE(size);
        Bytes dest(size + 16, 0xEE);
        length = size - 1;
        EXPECT_EQ(zip.Compress(noise.data(), size, dest.data(), &length), nullptr);
        EXPECT_EQ(zip.Status(), ZipStream::kDestinationTooSmall);
        for (std::size_t i = size - 1; i < dest.size(); ++i)
            ASSERT_EQ(dest[i], 0xEE) << "written past the room";
    }

    // A destination with room takes even a result larger than the work buffer.
    Bytes dest(compressBound(1 << 20));
    length = static_cast<std::uint32_t>(dest.size());
    ASSERT_EQ(zip.Compress(noise.data(), 1 << 20, dest.data(), &length), dest.data());
    EXPECT_GT(length, kWork);
    dest.resize(length);
    Bytes back(1 << 20);
    std::uint32_t backLength = 1 << 20;
    ASSERT_NE(zip.Decompress(dest.data(), length, back.data(), &backLength), nullptr);
    EXPECT_EQ(back, noise);
}

TEST_F(ZipStreamTest, OutputLongerThanExpectedFailsWithoutWritingPastTheRoom) {
    const Bytes raw = Text(3 * kWork + 5000);
    const Bytes z = Deflated(raw);
    const std::uint32_t zLength = static_cast<std::uint32_t>(z.size());
    // Rooms that end inside the first, inside a later and right at a work buffer.
    for (std::uint32_t room : {100u, 2 * kWork + 77, 3 * kWork, 3 * kWork + 4999}) {
        SCOPED_TRACE(room);
        Bytes dest(room + 64, 0xEE);
        std::uint32_t length = room;
        EXPECT_EQ(zip.Decompress(z.data(), zLength, dest.data(), &length), nullptr);
        EXPECT_EQ(zip.Status(), ZipStream::kDecompressFailed);
        for (std::size_t i = room; i < dest.size(); ++i) ASSERT_EQ(dest[i], 0xEE) << "written past the room";
    }
    // Without a destination an expected length below the true one fails too,
    // and one above it reports the true length.
    const Bytes small = Text(5000);
    const Bytes zSmall = Deflated(small);
    EXPECT_TRUE(Inflate(zSmall, 4999).empty());
    EXPECT_EQ(zip.Status(), ZipStream::kDecompressFailed);
    std::uint32_t length = 6000;
    std::uint8_t* block =
        zip.Decompress(zSmall.data(), static_cast<std::uint32_t>(zSmall.size()), nullptr, &length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(length, 5000u);
    EXPECT_EQ(TakeBlock(block, length), small);
}

TEST_F(ZipStreamTest, OutputBeyondTheWorkBufferNeedsADestination) {
    EXPECT_EQ(Inflate(Deflated(Text(kWork))).size(), kWork);
    EXPECT_TRUE(Inflate(Deflated(Text(kWork + 1))).empty());
    EXPECT_EQ(zip.Status(), ZipStream::kCompressFailed);
}

TEST_F(ZipStreamTest, TruncatedInputFails) {
    // Every prefix of a small stream, and cuts of a stream larger than the work
    // buffer decompressed into a destination.
    const Bytes small = Deflated(Text(3000));
    for (std::uint32_t cut = 1; cut < small.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_TRUE(Inflate(Bytes(small.begin(), small.begin() + cut)).empty());
        EXPECT_EQ(zip.Status(), ZipStream::kDecompressFailed);
    }
    const Bytes raw = Noise(2 * kWork, 3);
    const Bytes big = Deflated(raw);
    Bytes dest(raw.size());
    for (std::size_t cut : {big.size() / 3, big.size() - 1}) {
        std::uint32_t length = static_cast<std::uint32_t>(raw.size());
        EXPECT_EQ(zip.Decompress(big.data(), static_cast<std::uint32_t>(cut), dest.data(), &length), nullptr);
        EXPECT_EQ(zip.Status(), ZipStream::kDecompressFailed);
    }
}

TEST_F(ZipStreamTest, CorruptInputFailsOrGivesTheOriginal) {
    const Bytes raw = Text(20000);
    const Bytes z = Deflated(raw);
    // A bad header and a bad checksum are always caught.
    Bytes badHeader = z;
    badHeader[0] ^= 0x01;
    EXPECT_TRUE(Inflate(badHeader).empty());
    EXPECT_EQ(zip.Status(), ZipStream::kDecompressFailed);
    Bytes badChecksum = z;
    badChecksum.back() ^= 0x40;
    EXPECT_TRUE(Inflate(badChecksum).empty());
    EXPECT_EQ(zip.Status(), ZipStream::kDecompressFailed);

    // Any damaged byte either fails or (in padding bits) still gives the
    // original bytes; it never passes with other data.
    for (std::size_t i = 0; i < z.size(); ++i) {
        Bytes damaged = z;
        damaged[i] ^= 0xA5;
        Bytes out(raw.size() + 32, 0xEE);
        std::uint32_t length = static_cast<std::uint32_t>(raw.size());
        std::uint8_t* result =
            zip.Decompress(damaged.data(), static_cast<std::uint32_t>(damaged.size()), out.data(), &length);
        if (result) {
            EXPECT_EQ(Bytes(out.begin(), out.begin() + raw.size()), raw) << "byte " << i;
        } else {
            EXPECT_EQ(zip.Status(), ZipStream::kDecompressFailed) << "byte " << i;
        }
        for (std::size_t k = raw.size(); k < out.size(); ++k) ASSERT_EQ(out[k], 0xEE);
    }
}

// What zlib's uncompress accepts, the stream accepts, into a destination and
// into a new block alike: every one of the 65,536 two-byte headers on one
// stream's data, the stream with bytes after its checksum, with a damaged
// checksum, and with its checksum cut short.
TEST_F(ZipStreamTest, AcceptsExactlyTheWrappersZlibAccepts) {
    const Bytes raw = Text(600);
    const Bytes z = Deflated(raw);
    auto zlibAccepts = [&](const Bytes& packed) {
        Bytes out(raw.size());
        uLongf length = out.size();
        return uncompress(out.data(), &length, packed.data(), packed.size()) == Z_OK &&
               length == raw.size() && out == raw;
    };
    auto check = [&](const Bytes& packed) {
        const bool expected = zlibAccepts(packed);
        Bytes out(raw.size());
        std::uint32_t length = static_cast<std::uint32_t>(raw.size());
        const bool intoDestination = zip.Decompress(packed.data(), static_cast<std::uint32_t>(packed.size()),
                                                    out.data(), &length) != nullptr;
        EXPECT_EQ(intoDestination, expected);
        if (intoDestination) {
            EXPECT_EQ(out, raw);
        }
        const Bytes block = Inflate(packed);
        EXPECT_EQ(block == raw, expected);
        if (!expected) {
            EXPECT_EQ(zip.Status(), ZipStream::kDecompressFailed);
        }
    };
    std::int32_t accepted = 0;
    for (std::uint32_t header = 0; header < 0x10000; ++header) {
        SCOPED_TRACE(header);
        Bytes packed = z;
        packed[0] = static_cast<std::uint8_t>(header >> 8);
        packed[1] = static_cast<std::uint8_t>(header);
        accepted += zlibAccepts(packed) ? 1 : 0;
        check(packed);
        if (HasFailure()) return;
    }
    // Method 8 with each of the 8 window sizes: of the flag bytes that pass
    // the divisor check, 32 in all lack the dictionary bit.
    EXPECT_EQ(accepted, 32);
    Bytes longer = z;
    longer.insert(longer.end(), {0x00, 0x11, 0x22});
    check(longer);
    for (std::size_t back = 1; back <= 4; ++back) {
        SCOPED_TRACE(back);
        Bytes badChecksum = z;
        badChecksum[z.size() - back] ^= 0x01;
        check(badChecksum);
        check(Bytes(z.begin(), z.end() - static_cast<std::ptrdiff_t>(back)));
    }
}

// An allocation hook that starts a second operation on the same stream while
// the first is running.
struct Reentry {
    ZipStream* zip = nullptr;
    std::int32_t innerStatus = 0;
    bool tried = false;
};
void* ReenteringAlloc(void* opaque, unsigned items, unsigned size) {
    auto* r = static_cast<Reentry*>(opaque);
    if (!r->tried) {
        r->tried = true;
        const std::uint8_t byte = 1;
        std::uint32_t length = 0;
        EXPECT_EQ(r->zip->Compress(&byte, 1, nullptr, &length), nullptr);
        r->innerStatus = r->zip->Status();
    }
    return std::calloc(items, size);
}
void PlainFree(void*, void* address) {
    std::free(address);
}

TEST_F(ZipStreamTest, SecondOperationWhileBusyIsRefused) {
    Reentry reentry{&zip};
    zip.SetAllocHooks(&ReenteringAlloc, &PlainFree, &reentry);
    const Bytes raw = Text(5000);
    std::uint32_t length = 0;
    std::uint8_t* packed = zip.Compress(raw.data(), 5000, nullptr, &length);
    EXPECT_TRUE(reentry.tried);
    EXPECT_EQ(reentry.innerStatus, ZipStream::kBusy);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(zip.Status(), ZipStream::kDone);
    EXPECT_FALSE(zip.IsBusy());
    EXPECT_EQ(Inflate(TakeBlock(packed, length)), raw);
}

TEST(ZipStreamHeapTest, WorkBufferAndResultsComeFromTheHeap) {
    BlockHeap heap;
    ASSERT_EQ(heap.Create(2 << 20, "zip test", 0), 1);
    const Bytes raw = Text(50000);
    {
        ZipStream zip;
        zip.SetHeap(&heap);
        EXPECT_EQ(heap.CountUsedBlocks(), 1);  // the work buffer
        std::uint32_t length = 0;
        std::uint8_t* packed = zip.Compress(raw.data(), 50000, nullptr, &length);
        ASSERT_NE(packed, nullptr);
        EXPECT_EQ(heap.Contains(packed), 1);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(packed) % 64, 0u);
        std::uint32_t rawLength = 0;
        std::uint8_t* back = zip.Decompress(packed, length, nullptr, &rawLength);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(heap.Contains(back), 1);
        EXPECT_EQ(Bytes(back, back + rawLength), raw);
        ZipStream::FreeBlock(&heap, packed);
        ZipStream::FreeBlock(&heap, back);
    }  // closing releases the work buffer
    EXPECT_EQ(heap.CountUsedBlocks(), 0);
    EXPECT_EQ(heap.Check(), 0);
}

}  // namespace
}  // namespace varnok
