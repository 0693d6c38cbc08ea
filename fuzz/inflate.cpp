// Feeds arbitrary bytes to the decompressor: into a new block, and into a
// destination whose room is taken from the first input bytes. Whatever the
// input, a result must be reported only with a length inside its target, a
// stream must be accepted exactly when zlib's uncompress accepts it, and bytes
// that compress must come back unchanged.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/zip_stream.h"

namespace {

void CheckNewBlock(varnok::ZipStream& zip, const std::uint8_t* data, std::uint32_t size) {
    std::uint32_t length = 0;
    std::uint8_t* block = zip.Decompress(data, size, nullptr, &length);
    if (block) {
        if (length > varnok::ZipStream::kWorkSize) std::abort();
        // Touch every byte so the sanitizer sees any block shorter than claimed.
        volatile std::uint8_t sum = 0;
        for (std::uint32_t i = 0; i < length; ++i) sum = sum + block[i];
        varnok::ZipStream::FreeBlock(nullptr, block);
    } else if (zip.Status() == varnok::ZipStream::kDone) {
        std::abort();
    }
}

void CheckDestination(varnok::ZipStream& zip, const std::uint8_t* data, std::uint32_t size) {
    if (size < 3) return;
    // Up to 1 MiB of room, so streams larger than the work buffer are reached.
    std::uint32_t room = (data[0] | (data[1] << 8) | (data[2] << 16)) % (1u << 20) + 1;
    std::vector<std::uint8_t> dest(room);
    std::uint32_t length = room;
    std::uint8_t* result = zip.Decompress(data + 3, size - 3, dest.data(), &length);
    if (result && (result != dest.data() || length > room)) std::abort();
    // zlib's own uncompress accepts exactly the same streams, with the same
    // output.
    std::vector<std::uint8_t> zlibDest(room);
    uLongf zlibLength = room;
    const bool zlibAccepts = uncompress(zlibDest.data(), &zlibLength, data + 3, size - 3) == Z_OK;
    if (zlibAccepts != (result != nullptr)) std::abort();
    if (result && (zlibLength != length || std::memcmp(zlibDest.data(), dest.data(), length) != 0))
        std::abort();
}

void CheckRoundTrip(varnok::ZipStream& zip, const std::uint8_t* data, std::uint32_t size) {
    if (size == 0) return;
    std::uint32_t packedLength = 0;
    std::uint8_t* packed = zip.Compress(data, size, nullptr, &packedLength);
    if (!packed) std::abort();
    std::vector<std::uint8_t> back(size);
    std::uint32_t length = size;
    std::uint8_t* result = zip.Decompress(packed, packedLength, back.data(), &length);
    varnok::ZipStream::FreeBlock(nullptr, packed);
    if (!result || length != size || std::memcmp(back.data(), data, size) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Inputs this small always compress into the work buffer.
    if (size > 300000) return 0;
    static varnok::ZipStream zip;
    static bool ready = false;
    if (!ready) {
        zip.SetHeap(nullptr);
        ready = true;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(size);
    CheckNewBlock(zip, data, n);
    CheckDestination(zip, data, n);
    CheckRoundTrip(zip, data, n);
    return 0;
}
