// The BMP reader: uncompressed rows of 1, 4, 8, 15, 16, 24 and 32 bits per
// pixel and 8-bit run-length rows, into a new engine image.
#include <cstring>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/image.h"
#include "engine3d/core/stream.h"
#include "engine3d/world/image_readers.h"

namespace varnok::engine {

namespace {

constexpr std::uint32_t kHintRow = 0x10406;
// Both header sizes include their own 4-byte size field, which is why the reads below ask for 4
// bytes less.
constexpr std::uint32_t kCoreHeader = 12;
constexpr std::uint32_t kInfoHeader = 40;
// Larger info headers than this are not BMP files.
constexpr std::uint32_t kLargestInfoHeader = 1024;
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;

// BMP numbers are little-endian; putting them together byte by byte works for any host byte order
// and alignment.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Only records the error; the caller still has to return false or null itself.
void Fail(std::int32_t code) {
    EngineRaiseError(kBmpReaderPluginId, code);
}

// A short read counts as a failure, so a truncated file ends the load.
bool ReadExactly(EngineStream* stream, void* buffer, std::uint32_t length) {
    return StreamRead(stream, buffer, length) == length;
}

// Filled by ReadHeaders and range-checked by ReadBmpImageFromStream before ReadPixels relies on
// it. The 12-byte header form has no compression or colour count, so those keep their defaults.
struct BmpHeader {
    std::uint32_t dataOffset = 0;
    std::uint32_t infoSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // rows, always positive
    bool topDown = false;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = kCompressionNone;
    std::uint32_t coloursUsed = 0;
};

// Steps 1-2: the file header and the info header; false with the error set.
bool ReadHeaders(EngineStream* stream, BmpHeader& header) {
    // The 14-byte file header plus the first 4 bytes of the info header, whose size decides how
    // the rest is laid out.
    std::uint8_t file[18];
    if (!ReadExactly(stream, file, sizeof file)) return false;
    // The letters "BM" read as a little-endian word.
    if (U16(file) != 0x4D42) {
        Fail(kErrImageFormat);
        return false;
    }
    header.dataOffset = U32(file + 10);
    header.infoSize = U32(file + 14);
    if (header.infoSize != kCoreHeader &&
        (header.infoSize < kInfoHeader || header.infoSize > kLargestInfoHeader)) {
        Fail(kErrImageFormat);
        return false;
    }
    // The size field has already been read, so offsets here are 4 less than in the header: the bit
    // count at header offset 14 is at info + 10.
    std::uint8_t info[kInfoHeader - 4];
    if (header.infoSize == kCoreHeader) {
        if (!ReadExactly(stream, info, kCoreHeader - 4)) return false;
        // Sizes in the short header are read as signed 16-bit values. A negative width is turned
        // down by the range check later, while a negative height means the top row comes first.
        header.width = static_cast<std::int16_t>(U16(info));
        const std::int32_t height = static_cast<std::int16_t>(U16(info + 2));
        header.topDown = height < 0;
        header.height = height < 0 ? -height : height;
        header.bitsPerPixel = U16(info + 6);
        return true;
    }
    if (!ReadExactly(stream, info, sizeof info)) return false;
    // Later header versions append fields the reader does not use.
    if (header.infoSize > kInfoHeader && !StreamSkip(stream, header.infoSize - kInfoHeader)) return false;
    header.width = static_cast<std::int32_t>(U32(info));
    // Held in 64 bits so that the lowest 32-bit value can be negated without overflow. A negative
    // height whose magnitude is over the limit becomes 0, which the later range check rejects.
    const std::int64_t height = static_cast<std::int32_t>(U32(info + 4));
    header.topDown = height < 0;
    header.height =
        static_cast<std::int32_t>(height < 0 ? (-height > kImageMaxDimension ? 0 : -height) : height);
    header.bitsPerPixel = U16(info + 10);
    header.compression = U32(info + 12);
    header.coloursUsed = U32(info + 28);
    return true;
}

// Bits a pixel takes in a row: 15-bit pixels are stored in 16 bits.
std::uint32_t StoredBits(std::uint32_t bits) {
    return bits == 15 ? 16 : bits;
}

bool SupportedBits(std::uint32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// Step 11: one file row (packed as stored) into image row `y`.
void ConvertRow(const BmpHeader& header, const std::uint8_t* row, EngineImage* image, std::int32_t y) {
    // Paletted rows become one index per byte, even for 4-bit images; the other depths become red,
    // green, blue and alpha bytes.
    std::uint8_t* out = image->pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(image->stride);
    const std::int32_t width = header.width;
    switch (header.bitsPerPixel) {
        case 1:
            // The leftmost pixel is the top bit of its byte: x = 10 reads byte 1 shifted right by
            // 5.
            for (std::int32_t x = 0; x < width; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 4:
            // Even pixels are in the high half of the byte, so 0x3A gives index 3 and then index
            // 10.
            for (std::int32_t x = 0; x < width; ++x) out[x] = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
            break;
        case 8:
            std::memcpy(out, row, static_cast<std::size_t>(width));
            break;
        case 15:
        case 16:
            for (std::int32_t x = 0; x < width; ++x) {
                const std::uint32_t v = U16(row + 2 * x);
                std::uint8_t* p = out + 4 * x;
                // 15-bit pixels split 5-5-5 and 16-bit pixels 5-6-5. Each channel is moved to the
                // top of its byte with the low bits left zero, so a full 5-bit channel gives 248
                // and a full 6-bit one 252.
                if (header.bitsPerPixel == 15) {
                    p[0] = static_cast<std::uint8_t>((v >> 7) & 0xF8);
                    p[1] = static_cast<std::uint8_t>((v >> 2) & 0xF8);
                } else {
                    p[0] = static_cast<std::uint8_t>((v >> 8) & 0xF8);
                    p[1] = static_cast<std::uint8_t>((v >> 3) & 0xFC);
                }
                p[2] = static_cast<std::uint8_t>((v << 3) & 0xF8);
                p[3] = 255;
            }
            break;
        default: {  // 24 and 32: blue, green, red (and an unused byte)
            // The fourth byte of a 32-bit pixel is ignored and alpha is set to 255.
            const std::int32_t step = header.bitsPerPixel == 24 ? 3 : 4;
            for (std::int32_t x = 0; x < width; ++x) {
                const std::uint8_t* in = row + step * x;
                std::uint8_t* p = out + 4 * x;
                p[0] = in[2];
                p[1] = in[1];
                p[2] = in[0];
                p[3] = 255;
            }
            break;
        }
    }
}

// Rows are stored bottom first unless the height was negative: with 4 rows, file row 0 becomes
// image row 3.
std::int32_t ImageRowOf(const BmpHeader& header, std::int32_t fileRow) {
    return header.topDown ? fileRow : header.height - 1 - fileRow;
}

// Step 9: 8-bit run-length rows. Runs and literals that reach past the row's
// end are clipped to it; rows past the image's end are not decoded.
bool DecodeRle(EngineStream* stream, const BmpHeader& header, std::uint8_t* row, std::uint32_t rowBytes,
               EngineImage* image) {
    std::int32_t fileRow = 0;
    std::uint32_t x = 0;
    // Pixels the data does not mention stay index 0, which is why the buffer is cleared here and
    // after every finished row.
    std::memset(row, 0, rowBytes);
    while (fileRow < header.height) {
        std::uint8_t pair[2];
        if (!ReadExactly(stream, pair, 2)) return false;
        // A non-zero first byte is a run: the pair 3, 7 writes index 7 three times.
        if (pair[0] > 0) {
            for (std::uint32_t i = 0; i < pair[0] && x < rowBytes; ++i) row[x++] = pair[1];
            continue;
        }
        // 0, 0 ends the row and 0, 1 ends the image. Both write out the current row first, so a
        // last row without its own end mark is kept. Once the last row has been written the loop
        // stops without looking for the end-of-image pair.
        if (pair[1] == 0 || pair[1] == 1) {
            ConvertRow(header, row, image, ImageRowOf(header, fileRow));
            ++fileRow;
            x = 0;
            std::memset(row, 0, rowBytes);
            if (pair[1] == 1) break;
            continue;
        }
        // The pair 0, 2 would move the position within the image; it is not supported and fails
        // the load.
        if (pair[1] == 2) {
            Fail(kErrImageFormat);
            return false;
        }
        std::uint8_t literal[256];
        // Literals are padded to an even length, so 3 indices take 4 bytes. The largest count,
        // 255, rounds up to 256 and just fits the buffer. The whole block is read before clipping,
        // which keeps the stream at the next pair.
        const std::uint32_t count = pair[1] + (pair[1] & 1u);
        if (!ReadExactly(stream, literal, count)) return false;
        for (std::uint32_t i = 0; i < pair[1] && x < rowBytes; ++i) row[x++] = literal[i];
    }
    return true;
}

bool ReadPalette(EngineStream* stream, const BmpHeader& header, EngineImage* image,
                 std::uint32_t* bytesRead) {
    const std::uint32_t most = 1u << header.bitsPerPixel;
    std::uint32_t entries = most;
    // A colour count of zero or above the maximum for the depth means a full table. With 4 bits
    // per pixel and a count of 10, 40 bytes are read and entries 10 to 15 keep the black set by
    // ReadPixels.
    if (header.infoSize != kCoreHeader && header.coloursUsed > 0 && header.coloursUsed <= most) {
        entries = header.coloursUsed;
    }
    // The 12-byte header form stores three bytes per colour, the others four. The fourth is
    // ignored, as alpha is set to 255.
    const std::uint32_t entryBytes = header.infoSize == kCoreHeader ? 3 : 4;
    std::uint8_t file[256 * 4];
    if (!ReadExactly(stream, file, entries * entryBytes)) return false;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint8_t* in = file + i * entryBytes;
        std::uint8_t* p = image->palette + 4 * i;
        p[0] = in[2];
        p[1] = in[1];
        p[2] = in[0];
        p[3] = 255;
    }
    *bytesRead = entries * entryBytes;
    return true;
}

EngineImage* ReadPixels(EngineStream* stream, const BmpHeader& header) {
    // 1-bit and 4-bit files share the 4-bit image depth, 8-bit files keep theirs, and the rest
    // expand to 32 bits.
    const std::int32_t depth = header.bitsPerPixel <= 4 ? 4 : header.bitsPerPixel == 8 ? 8 : 32;
    EngineImage* image = ImageCreate(header.width, header.height, depth);
    if (!image) return nullptr;
    if (!ImageAllocatePixelBuffer(image)) {
        ImageDestroy(image);
        return nullptr;
    }
    // Rows a run-length image never reaches stay index 0; unlisted palette
    // entries are opaque black.
    std::memset(image->pixels, 0,
                static_cast<std::size_t>(image->stride) * static_cast<std::size_t>(image->height));
    // Counts the bytes taken from the stream so far, to find the gap before the pixel data. A
    // 40-byte header with 256 four-byte colours gives 14 + 40 + 1024 = 1078.
    std::uint32_t consumed = 14 + header.infoSize;
    if (image->palette) {
        const std::uint32_t entries = 1u << depth;
        for (std::uint32_t i = 0; i < entries; ++i) {
            std::uint8_t* p = image->palette + 4 * i;
            p[0] = p[1] = p[2] = 0;
            p[3] = 255;
        }
        std::uint32_t paletteBytes = 0;
        if (!ReadPalette(stream, header, image, &paletteBytes)) {
            ImageDestroy(image);
            return nullptr;
        }
        consumed += paletteBytes;
    }
    // Reading only goes forward, so an offset at or before the current position skips nothing and
    // the rows are read from here.
    if (header.dataOffset > consumed && !StreamSkip(stream, header.dataOffset - consumed)) {
        ImageDestroy(image);
        return nullptr;
    }
    // Row size in whole bytes, then rounded up to a multiple of 4 as stored in the file. Five
    // 24-bit pixels need 15 bytes and occupy 16.
    const std::uint32_t packedBytes =
        (StoredBits(header.bitsPerPixel) * static_cast<std::uint32_t>(header.width) + 7) / 8;
    const std::uint32_t rowBytes = (packedBytes + 3) & ~3u;
    auto* row = static_cast<std::uint8_t*>(EngineMalloc(rowBytes, kHintRow));
    if (!row) {
        Fail(kErrOutOfMemory);
        ImageDestroy(image);
        return nullptr;
    }
    bool ok = true;
    // At 24 and 32 bits the compression field is not consulted here and the rows are read as plain
    // ones.
    if (header.compression != kCompressionNone && header.bitsPerPixel != 24 && header.bitsPerPixel != 32) {
        if (header.compression == kCompressionRle8) {
            // The unpadded size is passed, so runs are clipped at the last pixel and not at the
            // row padding.
            ok = DecodeRle(stream, header, row, packedBytes, image);
        } else {
            Fail(kErrImageFormat);
            ok = false;
        }
    } else {
        for (std::int32_t fileRow = 0; ok && fileRow < header.height; ++fileRow) {
            // The padding is read along with the pixels; leaving it behind would shift every
            // following row.
            ok = ReadExactly(stream, row, rowBytes);
            if (ok) ConvertRow(header, row, image, ImageRowOf(header, fileRow));
        }
    }
    // Freed before the result is checked, so both outcomes release the row buffer.
    EngineFree(row);
    if (!ok) {
        ImageDestroy(image);
        return nullptr;
    }
    return image;
}

}  // namespace

// All header checks come before ReadPixels, which sizes its allocations and loops from these
// values. The stream stays open for the caller on success and on failure.
EngineImage* ReadBmpImageFromStream(EngineStream* stream) {
    BmpHeader header;
    if (!ReadHeaders(stream, header)) return nullptr;
    if (header.compression == kCompressionRle4) {
        Fail(kErrImageFormat);
        return nullptr;
    }
    if (!SupportedBits(header.bitsPerPixel)) {
        Fail(kErrImageDepth);
        return nullptr;
    }
    // The product is taken in 64 bits so that it cannot overflow before it is compared with the
    // pixel limit.
    if (header.width < 1 || header.height < 1 || header.width > kImageMaxDimension ||
        header.height > kImageMaxDimension ||
        static_cast<std::int64_t>(header.width) * header.height > kImageMaxPixels) {
        Fail(kErrImageFormat);
        return nullptr;
    }
    return ReadPixels(stream, header);
}

EngineImage* ReadBmpImage(const char* fileName) {
    if (fileName == nullptr) {
        Fail(kErrInvalidArgument);
        return nullptr;
    }
    EngineStream* stream = StreamOpen(kStreamNamedFile, kStreamRead, fileName);
    if (!stream) return nullptr;
    // The stream opened here is closed whether or not an image came back.
    EngineImage* image = ReadBmpImageFromStream(stream);
    StreamClose(stream, nullptr);
    return image;
}

std::int32_t RegisterImageReaders() {
    // Both registrations are attempted even if the first fails, and the result is 1 only when both
    // succeed. BMP is registered with a null third argument, where PNG passes its write function.
    const std::int32_t bmp = ImageRegisterFormat("bmp", ReadBmpImage, nullptr);
    const std::int32_t png = ImageRegisterFormat("png", ReadPngImage, WritePngImage);
    return bmp && png ? 1 : 0;
}

}  // namespace varnok::engine
