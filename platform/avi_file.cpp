/*
 * Reads, decodes and writes uncompressed AVI data held in memory. ReadAviMovie walks the RIFF tree
 * with ReadChunks, takes the picture format from the header list through ReadVideoStream, and then
 * records where each frame's bytes start in the movi list. No pixels are copied at that stage:
 * DecodeAviFrame later uses the stored offsets on the same file bytes and turns one frame into
 * top-down pixels. WriteAviMovie goes the other way and builds a complete file, filling in list
 * sizes once their contents are written.
 */
#include "platform/avi_file.h"

#include "base/byte_io.h"

namespace varnok::platform {

namespace {

// Packs the first character into the lowest byte, to match ids read as little-endian numbers:
// "RIFF" becomes 0x46464952. The array reference accepts only four characters plus the terminator,
// so a literal of another length does not compile.
constexpr std::uint32_t FourCC(const char (&text)[5]) {
    return std::uint32_t{static_cast<std::uint8_t>(text[0])} |
           (std::uint32_t{static_cast<std::uint8_t>(text[1])} << 8) |
           (std::uint32_t{static_cast<std::uint8_t>(text[2])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(text[3])} << 24);
}

constexpr std::uint32_t kRiff = FourCC("RIFF");
constexpr std::uint32_t kAvi = FourCC("AVI ");
constexpr std::uint32_t kList = FourCC("LIST");
constexpr std::uint32_t kHdrl = FourCC("hdrl");
constexpr std::uint32_t kStrl = FourCC("strl");
constexpr std::uint32_t kMovi = FourCC("movi");
constexpr std::uint32_t kAvih = FourCC("avih");
constexpr std::uint32_t kStrh = FourCC("strh");
constexpr std::uint32_t kStrf = FourCC("strf");
constexpr std::uint32_t kVids = FourCC("vids");
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kDefaultFrameMicroseconds = 40000;

// One entry of a RIFF list. The offset counts from the start of the whole file, not of the
// enclosing list, so nested lists and frame offsets need no rebasing.
struct Chunk {
    std::uint32_t id = 0;
    std::size_t offset = 0;  // of the chunk's data
    std::size_t size = 0;
};

// The chunks of [begin, end), each checked to lie inside it.
bool ReadChunks(std::span<const std::uint8_t> file, std::size_t begin, std::size_t end,
                std::vector<Chunk>* chunks, std::string* error) {
    // The view is cut at end but still starts at byte 0, which keeps reader positions equal to
    // file offsets.
    ByteReader reader(file.subspan(0, end));
    reader.seek(begin);
    while (reader.ok() && reader.position() < end) {
        // One to seven stray bytes after the last chunk are an error, while an empty range simply
        // yields no chunks.
        if (!reader.has(8)) {
            *error = "a chunk header runs past the end of the file";
            return false;
        }
        Chunk chunk;
        chunk.id = reader.u32();
        chunk.size = reader.u32();
        chunk.offset = reader.position();
        // Comparing with the space left, rather than adding size to offset, cannot overflow on a
        // huge size field.
        if (chunk.size > end - chunk.offset) {
            *error = "a chunk runs past the end of its list";
            return false;
        }
        chunks->push_back(chunk);
        // Chunks are padded to an even size.
        const std::size_t padded = chunk.size + (chunk.size & 1);
        // The pad byte of the last chunk may be absent. A chunk of 5 bytes with 5 left would skip
        // 6, so the skip is held to 5 and the walk ends cleanly.
        if (!reader.skip(padded < end - chunk.offset ? padded : end - chunk.offset)) break;
    }
    return true;
}

// The list type of a LIST chunk (0 when it is not a list).
std::uint32_t ListType(std::span<const std::uint8_t> file, const Chunk& chunk) {
    // A nonzero result also promises at least four data bytes, which is why callers may start
    // reading the list's children at offset + 4 without passing its end.
    if (chunk.id != kList || chunk.size < 4) return 0;
    ByteReader reader(file.subspan(chunk.offset, 4));
    return reader.u32();
}

// Returns false only for a broken or unplayable stream. A stream of another kind returns true and
// leaves found untouched, so the caller goes on looking.
bool ReadVideoStream(std::span<const std::uint8_t> file, const Chunk& strl, AviMovie* movie, bool* found,
                     std::string* error) {
    std::vector<Chunk> parts;
    if (!ReadChunks(file, strl.offset + 4, strl.offset + strl.size, &parts, error)) return false;
    bool video = false;
    for (const Chunk& part : parts) {
        if (part.id == kStrh && part.size >= 4) {
            ByteReader reader(file.subspan(part.offset, 4));
            // The stream header decides how the following strf is read, so it has to come first; a
            // format chunk met before a vids header is passed over.
            video = reader.u32() == kVids;
        } else if (part.id == kStrf && video) {
            if (part.size < 40) {
                *error = "the video format is too short";
                return false;
            }
            ByteReader reader(file.subspan(part.offset, 40));
            reader.u32();  // header size
            const std::int32_t width = reader.i32();
            const std::int32_t height = reader.i32();
            reader.u16();  // planes
            const std::uint16_t bits = reader.u16();
            const std::uint32_t compression = reader.u32();
            if (compression != kBiRgb) {
                *error = "the video is compressed; only uncompressed frames can be played";
                return false;
            }
            if (bits != 24 && bits != 32) {
                *error = "only 24- and 32-bit frames can be played";
                return false;
            }
            // The lower bound on height also keeps the negation below from overflowing, since the
            // most negative 32-bit value has no positive counterpart.
            if (width <= 0 || width > kMaxAviSide || height == 0 || height < -kMaxAviSide ||
                height > kMaxAviSide) {
                *error = "the frame size is out of range";
                return false;
            }
            movie->width = width;
            movie->height = height < 0 ? -height : height;
            movie->topDown = height < 0;
            movie->bitsPerPixel = bits;
            // Rows are rounded up to whole 32-bit words. A 24-bit row 5 pixels wide has 120 bits,
            // and (120 + 31) / 32 = 4 words, so it takes 16 bytes for 15 bytes of colour.
            const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
            movie->frameBytes = rowBytes * static_cast<std::size_t>(movie->height);
            *found = true;
            return true;
        }
    }
    return true;
}

}  // namespace

// The movie is reset first and filled in as parsing goes on, so after a false return it may hold
// some fields and must not be used.
bool ReadAviMovie(std::span<const std::uint8_t> file, AviMovie* movie, std::string* error) {
    std::string scratch;
    // With a null error the messages go to a local string, so the code below and the helpers can
    // write them without checking.
    if (!error) error = &scratch;
    *movie = AviMovie{};
    ByteReader header(file);
    const std::uint32_t riff = header.u32();
    const std::uint32_t riffSize = header.u32();
    const std::uint32_t form = header.u32();
    // The one ok() test covers all three reads. The end computation below subtracts 12 from the
    // file size and depends on this check having passed.
    if (!header.ok() || riff != kRiff || form != kAvi) {
        *error = "not an AVI file";
        return false;
    }
    // A RIFF size beyond the bytes present is cut to them.
    const std::size_t end = riffSize - 4 <= file.size() - 12 ? 12 + (riffSize - 4) : file.size();
    // RIFF size counts the form type, hence the minus 4: in a 1000-byte file a size of 992 gives
    // 12 + 988 = 1000.
    std::vector<Chunk> top;
    if (!ReadChunks(file, 12, end, &top, error)) return false;
    bool haveVideo = false;
    // Points into top, which must not grow once this is set. The first movi list is kept and later
    // ones are ignored.
    const Chunk* movi = nullptr;
    for (const Chunk& chunk : top) {
        const std::uint32_t type = ListType(file, chunk);
        if (type == kHdrl) {
            std::vector<Chunk> parts;
            if (!ReadChunks(file, chunk.offset + 4, chunk.offset + chunk.size, &parts, error)) return false;
            for (const Chunk& part : parts) {
                if (part.id == kAvih && part.size >= 4) {
                    ByteReader reader(file.subspan(part.offset, 4));
                    // The frame time is the first field of the main header, so four bytes are
                    // enough to read it.
                    movie->microsecondsPerFrame = reader.u32();
                } else if (ListType(file, part) == kStrl && !haveVideo) {
                    // Once a video stream is accepted, later streams are not parsed at all, so
                    // their contents cannot cause a refusal.
                    if (!ReadVideoStream(file, part, movie, &haveVideo, error)) return false;
                }
            }
        } else if (type == kMovi && !movi) {
            movi = &chunk;
        }
    }
    if (!haveVideo) {
        *error = "the file holds no video stream";
        return false;
    }
    // Done after the whole header walk, so the default also covers a file without an avih chunk.
    if (movie->microsecondsPerFrame == 0) movie->microsecondsPerFrame = kDefaultFrameMicroseconds;
    if (!movi) {
        *error = "the file holds no frames";
        return false;
    }
    std::vector<Chunk> frames;
    if (!ReadChunks(file, movi->offset + 4, movi->offset + movi->size, &frames, error)) return false;
    for (const Chunk& frame : frames) {
        // "00db" / "00dc": stream 0, a frame of pixels.
        const char kind0 = static_cast<char>((frame.id >> 16) & 0xFF);
        // The id is little-endian, so its characters come out from the low byte up: "00db" is
        // 0x62643030, with the stream number in the low half and the kind in the high half. A
        // chunk such as "01wb" is skipped.
        const char kind1 = static_cast<char>((frame.id >> 24) & 0xFF);
        const bool stream0 = (frame.id & 0xFFFF) == (std::uint32_t{'0'} | (std::uint32_t{'0'} << 8));
        if (!stream0 || kind0 != 'd' || (kind1 != 'b' && kind1 != 'c')) continue;
        // Extra bytes after the pixels are accepted, but an empty frame chunk is refused.
        if (frame.size < movie->frameBytes) {
            *error = "a frame is shorter than the frame size";
            return false;
        }
        if (movie->frameOffsets.size() >= kMaxAviFrames) {
            *error = "too many frames";
            return false;
        }
        movie->frameOffsets.push_back(frame.offset);
    }
    if (movie->frameOffsets.empty()) {
        *error = "the file holds no frames";
        return false;
    }
    return true;
}

bool DecodeAviFrame(std::span<const std::uint8_t> file, const AviMovie& movie, std::size_t index,
                    std::vector<std::uint32_t>* pixels) {
    if (index >= movie.frameOffsets.size()) return false;
    const std::size_t offset = movie.frameOffsets[index];
    // The range is checked again because the span is passed in separately from the movie.
    // Subtracting the offset only after comparing it avoids wraparound, and the height test
    // protects the division below.
    if (offset > file.size() || movie.frameBytes > file.size() - offset || movie.height <= 0) return false;
    const std::size_t width = static_cast<std::size_t>(movie.width);
    const std::size_t height = static_cast<std::size_t>(movie.height);
    const std::size_t rowBytes = movie.frameBytes / height;
    const std::size_t bytesPerPixel = static_cast<std::size_t>(movie.bitsPerPixel) / 8;
    pixels->assign(width * height, 0xFF000000u);
    for (std::size_t y = 0; y < height; ++y) {
        // For a bottom-up movie of height 3, output row 0 comes from stored row 2.
        const std::size_t sourceRow = movie.topDown ? y : height - 1 - y;
        const std::uint8_t* row = file.data() + offset + sourceRow * rowBytes;
        std::uint32_t* out = pixels->data() + y * width;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* p = row + x * bytesPerPixel;
            // Bytes are stored blue, green, red, so 10 20 30 in hex becomes 0xFF302010. The fourth
            // byte of a 32-bit pixel is ignored.
            out[x] = 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
        }
    }
    return true;
}

std::vector<std::uint8_t> WriteAviMovie(std::int32_t width, std::int32_t height,
                                        std::uint32_t microsecondsPerFrame,
                                        const std::vector<std::vector<std::uint32_t>>& frames) {
    // An empty result is the only failure signal. The side limits also keep one frame's byte count
    // well within 32 bits.
    if (width <= 0 || height <= 0 || width > kMaxAviSide || height > kMaxAviSide || frames.empty()) return {};
    const std::size_t pixelCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (const auto& frame : frames) {
        if (frame.size() != pixelCount) return {};
    }
    const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(width) * 24 + 31) / 32) * 4;
    const std::uint32_t frameBytes = rowBytes * static_cast<std::uint32_t>(height);
    ByteWriter w;
    w.u32(kRiff);
    // Keeps the position of a size field written as zero and patched later. The list sizes below
    // work the same way.
    const std::size_t riffSize = w.size();
    w.u32(0);
    w.u32(kAvi);
    // hdrl: the main header and one video stream.
    w.u32(kList);
    const std::size_t hdrlSize = w.size();
    w.u32(0);
    w.u32(kHdrl);
    w.u32(kAvih);
    w.u32(56);
    w.u32(microsecondsPerFrame);
    // The added 1 rounds the frame rate up: 40000 microseconds gives 25 + 1 frames' worth of
    // bytes. Zero is replaced by 1 to avoid dividing by it.
    w.u32(frameBytes * (1000000 / (microsecondsPerFrame ? microsecondsPerFrame : 1) + 1));  // max bytes/s
    w.u32(0);     // padding granularity
    w.u32(0x10);  // has an index
    w.u32(static_cast<std::uint32_t>(frames.size()));
    w.u32(0);  // initial frames
    w.u32(1);  // streams
    w.u32(frameBytes);
    w.u32(static_cast<std::uint32_t>(width));
    w.u32(static_cast<std::uint32_t>(height));
    w.zeros(16);
    w.u32(kList);
    const std::size_t strlSize = w.size();
    w.u32(0);
    w.u32(kStrl);
    w.u32(kStrh);
    w.u32(56);
    w.u32(kVids);
    w.u32(FourCC("DIB "));
    w.u32(0);                     // flags
    w.u32(0);                     // priority, language
    w.u32(0);                     // initial frames
    // Scale over rate is the frame time in seconds: 1000000 / 40000 gives 25 frames a second.
    w.u32(microsecondsPerFrame);  // scale
    w.u32(1000000);               // rate: rate / scale frames a second
    w.u32(0);                     // start
    w.u32(static_cast<std::uint32_t>(frames.size()));
    w.u32(frameBytes);   // suggested buffer size
    w.u32(0xFFFFFFFFu);  // quality
    w.u32(0);            // sample size
    w.u16(0);
    w.u16(0);
    w.u16(static_cast<std::uint16_t>(width));
    w.u16(static_cast<std::uint16_t>(height));
    w.u32(kStrf);
    w.u32(40);
    w.u32(40);
    w.i32(width);
    w.i32(height);  // bottom-up rows
    w.u16(1);
    w.u16(24);
    w.u32(kBiRgb);
    w.u32(frameBytes);
    w.zeros(16);
    // A size leaves out its own four bytes and the id before it. Here that gives 4 + (8 + 56) + (8
    // + 40) = 116.
    w.patchU32(strlSize, static_cast<std::uint32_t>(w.size() - strlSize - 4));
    w.patchU32(hdrlSize, static_cast<std::uint32_t>(w.size() - hdrlSize - 4));
    // movi: the frames, bottom row first.
    w.u32(kList);
    const std::size_t moviSize = w.size();
    w.u32(0);
    w.u32(kMovi);
    std::vector<std::uint32_t> offsets;
    for (const auto& frame : frames) {
        // Index offsets count from the movi type word and point at the frame's chunk header, so
        // the first is 4 and each next one is 8 + frameBytes further.
        offsets.push_back(static_cast<std::uint32_t>(w.size() - moviSize - 4));
        w.u32(FourCC("00db"));
        w.u32(frameBytes);
        for (std::int32_t y = height - 1; y >= 0; --y) {
            const std::uint32_t* row =
                frame.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            for (std::int32_t x = 0; x < width; ++x) {
                w.u8(static_cast<std::uint8_t>(row[x]));
                w.u8(static_cast<std::uint8_t>(row[x] >> 8));
                w.u8(static_cast<std::uint8_t>(row[x] >> 16));
            }
            // Fills the row to its 4-byte boundary: one zero byte at width 5, none at width 4.
            // Frame sizes are thus multiples of 4 and need no chunk padding.
            w.zeros(rowBytes - static_cast<std::uint32_t>(width) * 3);
        }
    }
    w.patchU32(moviSize, static_cast<std::uint32_t>(w.size() - moviSize - 4));
    // idx1: one key-frame entry per frame.
    w.u32(FourCC("idx1"));
    w.u32(static_cast<std::uint32_t>(frames.size() * 16));
    for (std::uint32_t offset : offsets) {
        w.u32(FourCC("00db"));
        w.u32(0x10);
        w.u32(offset);
        w.u32(frameBytes);
    }
    // The outer size covers everything after the first eight bytes, so it is patched last, once
    // the index is in place.
    w.patchU32(riffSize, static_cast<std::uint32_t>(w.size() - 8));
    return w.take();
}

}  // namespace varnok::platform
