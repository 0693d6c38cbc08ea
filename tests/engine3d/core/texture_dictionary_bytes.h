#pragma once
// Byte builders for texture fixtures: image chunks, texture chunks and the
// two layouts of a texture dictionary, written field by field.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/core/stream.h"
#include "tests/engine3d/core/chunk_bytes.h"

namespace varnok::engine::testing {

// An image chunk (type 24) of a w x h image: 32-bit pixels are `rgba`
// repeated; 4- and 8-bit images hold index `rgba & 0xFF` everywhere and a
// palette whose entry i is (i, 255 - i, 7, 255).
inline Bytes ImageChunkBytes(std::int32_t width, std::int32_t height, std::int32_t depth,
                             std::uint32_t rgba) {
    const std::int32_t stride = ((depth + 7) / 8 * width + 3) & ~3;
    const std::uint32_t paletteBytes = depth == 32 ? 0 : 4u << depth;
    const std::uint32_t structBytes = 16 + static_cast<std::uint32_t>(stride * height) + paletteBytes;
    Bytes bytes;
    AppendHeader(bytes, 24, 12 + structBytes);
    AppendHeader(bytes, kChunkStruct, structBytes);
    Append32(bytes, static_cast<std::uint32_t>(width));
    Append32(bytes, static_cast<std::uint32_t>(height));
    Append32(bytes, static_cast<std::uint32_t>(depth));
    Append32(bytes, static_cast<std::uint32_t>(stride));
    for (std::int32_t y = 0; y < height; ++y) {
        Bytes row(static_cast<std::size_t>(stride), 0);
        for (std::int32_t x = 0; x < width; ++x) {
            if (depth == 32) {
                for (int c = 0; c < 4; ++c)
                    row[static_cast<std::size_t>(x * 4 + c)] =
                        static_cast<std::uint8_t>(rgba >> (24 - 8 * c));
            } else {
                row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(rgba & 0xFF);
            }
        }
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    for (std::uint32_t i = 0; i < paletteBytes / 4; ++i) {
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7, 255});
    }
    return bytes;
}

inline void AppendBytes(Bytes& to, const Bytes& from) {
    to.insert(to.end(), from.begin(), from.end());
}

inline void AppendStringChunk(Bytes& bytes, const std::string& text) {
    const std::uint32_t padded = (static_cast<std::uint32_t>(text.size()) + 4) & ~3u;
    AppendHeader(bytes, kChunkString, padded);
    Bytes chars(padded, 0);
    std::memcpy(chars.data(), text.data(), text.size());
    AppendBytes(bytes, chars);
}

// A texture chunk (type 6) with its header.
inline Bytes TextureChunkBytes(std::uint32_t word, const std::string& name, const std::string& mask) {
    Bytes body;
    AppendHeader(body, kChunkStruct, 4);
    Append32(body, word);
    AppendStringChunk(body, name);
    AppendStringChunk(body, mask);
    AppendEmptyExtension(body);
    Bytes bytes;
    AppendHeader(bytes, 6, static_cast<std::uint32_t>(body.size()));
    AppendBytes(bytes, body);
    return bytes;
}

// The head of a dictionary body: texture count and layout.
inline Bytes DictionaryHead(std::uint16_t count, std::uint16_t layout) {
    return Bytes{static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                 static_cast<std::uint8_t>(layout), static_cast<std::uint8_t>(layout >> 8)};
}

// One texture of the header layout: 32-byte name and mask fields (filled to
// their last byte when the text is 32 characters long), N and the word.
inline Bytes HeaderLayoutTexture(const std::string& name, const std::string& mask, std::int32_t count,
                                 std::uint32_t word, const std::vector<Bytes>& images) {
    Bytes bytes;
    for (const std::string* text : {&name, &mask}) {
        Bytes field(32, 0);
        std::memcpy(field.data(), text->data(), text->size() < 32 ? text->size() : 32);
        AppendBytes(bytes, field);
    }
    Append32(bytes, static_cast<std::uint32_t>(count));
    Append32(bytes, word);
    for (const Bytes& image : images) AppendBytes(bytes, image);
    return bytes;
}

inline Bytes ChunkLayoutTexture(std::int32_t count, const std::vector<Bytes>& images, std::uint32_t word,
                                const std::string& name, const std::string& mask) {
    Bytes bytes;
    Append32(bytes, static_cast<std::uint32_t>(count));
    for (const Bytes& image : images) AppendBytes(bytes, image);
    AppendBytes(bytes, TextureChunkBytes(word, name, mask));
    return bytes;
}

}  // namespace varnok::engine::testing
