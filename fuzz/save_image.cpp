// Fuzzes the save image through the chunk loaders a world registers.
//
// A sample world is saved once; its blocks are inflated and kept. Input: a
// mode byte, then
//  - mode even: edits to the saved blocks, each {u8 block, u16 offset, u8
//    length, bytes}; the bytes are XORed in at the offset (length 0 cuts the
//    block there). Edited blocks are compressed again, so the chunk loaders
//    see damaged records inside sound blocks.
//  - mode odd: the file's own bytes (block headers and compressed data),
//    padded with filler to the save length.
// Every load answers 0 or a code, never a crash or a bad read.

#include "world/save_image.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/zip_stream.h"
#include "fuzz/sample_world.h"

using namespace varnok;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Saved {
    std::string path;
    Bytes buffer;
    std::vector<Bytes> raw;     // each block inflated
    std::vector<Bytes> packed;  // each block as the file holds it, header included
};

std::uint32_t U32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void PutU32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Bytes ReadAll(const std::string& path) {
    Bytes out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    std::uint8_t chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        out.insert(out.end(), chunk, chunk + got);
    std::fclose(f);
    return out;
}

Bytes Pack(ZipStream& zip, const Bytes& raw) {
    Bytes out;
    if (raw.empty()) {
        PutU32(out, 0);
        PutU32(out, 0);
        return out;
    }
    std::uint32_t length = 0;
    std::uint8_t* block = zip.Compress(raw.data(), static_cast<std::uint32_t>(raw.size()), nullptr, &length);
    if (!block) std::abort();
    PutU32(out, length);
    PutU32(out, static_cast<std::uint32_t>(raw.size()));
    out.insert(out.end(), block, block + length);
    ZipStream::FreeBlock(nullptr, block);
    return out;
}

Saved& Pristine() {
    static Saved saved = [] {
        Saved s;
        GameWorld& world = fuzz::SampleWorld();
        s.path = "/dev/shm/varnok-fuzz-save-" + std::to_string(getpid()) + ".sav";
        s.buffer.assign(SaveImage::kDefaultBufferSize, 0);
        if (world.Image().Save(s.path.c_str(), s.buffer.data(), nullptr, SaveImage::kDefaultBufferSize) != 0)
            std::abort();
        const Bytes file = ReadAll(s.path);
        ZipStream zip;
        zip.SetHeap(nullptr);
        std::size_t at = 0;
        while (at + 8 <= file.size()) {
            const std::uint32_t packed = U32(file, at);
            const std::uint32_t rawLength = U32(file, at + 4);
            if (packed == 0xEFEFEFEFu || packed > file.size() - at - 8) break;
            Bytes raw(rawLength);
            std::uint32_t length = rawLength;
            if (!zip.Decompress(file.data() + at + 8, packed, raw.data(), &length) || length != rawLength)
                std::abort();
            s.raw.push_back(raw);
            s.packed.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                                  file.begin() + static_cast<std::ptrdiff_t>(at + 8 + packed));
            at += 8 + packed;
        }
        if (s.raw.empty()) std::abort();
        return s;
    }();
    return saved;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    // The rest of the save length is filler, as a save pads it.
    if (bytes.size() < SaveImage::kFileSize) {
        static const Bytes filler(SaveImage::kFileSize, SaveImage::kWipeByte);
        std::fwrite(filler.data(), 1, SaveImage::kFileSize - bytes.size(), f);
    }
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Saved& saved = Pristine();
    GameWorld& world = fuzz::SampleWorld();
    Bytes file;
    if (data[0] & 1) {
        file.assign(data + 1, data + size);
        if (file.size() > SaveImage::kFileSize) return 0;
    } else {
        std::vector<Bytes> raw = saved.raw;
        std::vector<bool> edited(raw.size(), false);
        std::size_t at = 1;
        while (at + 4 <= size) {
            const std::size_t block = data[at] % raw.size();
            Bytes& target = raw[block];
            const std::size_t offset = (data[at + 1] | (data[at + 2] << 8)) % (target.size() + 1);
            const std::size_t length = data[at + 3];
            at += 4;
            edited[block] = true;
            if (length == 0) {
                target.resize(offset);
                continue;
            }
            for (std::size_t i = 0; i < length && at < size; ++i, ++at) {
                if (offset + i < target.size()) target[offset + i] ^= data[at];
            }
        }
        ZipStream zip;
        zip.SetHeap(nullptr);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const Bytes piece = edited[i] ? Pack(zip, raw[i]) : saved.packed[i];
            file.insert(file.end(), piece.begin(), piece.end());
        }
    }
    WriteFile(saved.path, file);
    const std::int32_t code =
        world.Image().Load(saved.path.c_str(), saved.buffer.data(), nullptr, SaveImage::kDefaultBufferSize);
    if (code != 0) {
        // Back to the sound world, so the next input starts from it.
        WriteFile(saved.path, [&] {
            Bytes whole;
            for (const Bytes& piece : saved.packed) whole.insert(whole.end(), piece.begin(), piece.end());
            return whole;
        }());
        if (world.Image().Load(saved.path.c_str(), saved.buffer.data(), nullptr,
                               SaveImage::kDefaultBufferSize) != 0) {
            std::abort();
        }
    }
    return 0;
}
