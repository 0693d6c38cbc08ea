/*
 * Checks the vertex element encoders byte for byte against values worked by hand, then the
 * decoders, the choice of a texture coordinate type, tangent generation and, last, how the device
 * reads encoded bytes. The encoder tests hand a prefilled buffer to a lambda, so bytes written and
 * bytes left alone can both be seen. One sample, (0.25, 0.75, 1.0), runs through encoding,
 * decoding and drawing, so a change in rounding has to be carried through all three tables. Tests
 * that need index buffers or a frame use the driver fixture and must call Start() first; the
 * others work on plain memory.
 */
#include "engine3d/core/d3d9_vertex_encode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "d3d9_driver_fixture.h"
#include "engine3d/core/d3d9_vertex_buffer.h"
#include "platform/d3d9/d3d9_caps.h"

namespace varnok::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The colour test spells this value out as 0xEE for the gap between its elements, so the two have
// to change together.
constexpr std::uint8_t kUntouched = 0xEE;

// Encodes into a buffer of `size` bytes prefilled with kUntouched.
template <typename Encode>
Bytes Encoded(std::uint32_t size, Encode encode) {
    // The whole buffer is filled before the encoder runs, so a byte that differs from the filler
    // afterwards was written by it. The size must cover everything the lambda writes, since
    // nothing here checks the bounds.
    Bytes out(size, kUntouched);
    encode(out.data());
    return out;
}

TEST(VertexEncode, ElementSizesByType) {
    // Byte sizes of the declaration types 0..16, then an unknown type.
    const std::uint32_t sizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8, 0};
    // The place in the table is the type's number. Entries 15 and 16 are the half-float types,
    // which have a size although the 3-vector encoder does not write them; 17 is the unknown type
    // and has size 0.
    for (std::uint32_t type = 0; type < 18; ++type) EXPECT_EQ(GetDeclTypeSize(type), sizes[type]) << type;
}

struct Case {
    std::uint32_t type;
    // The length of this list also serves as the element size: the tests take their strides and
    // the expected return values from it.
    Bytes expected;
};

// Types without a scale round the value itself, so 0.25 becomes 0 and 0.75 becomes 1. Where there
// is a fourth component it is filled with the type's one: 1.0, 255, 32767, 65535 or plain 1. The
// two packed 10-bit types leave their top two bits at 0.
TEST(VertexEncode, Vec3EveryTypeFromHandWorkedBytes) {
    // (0.25, 0.75, 1.0): floats 0x3E800000, 0x3F400000, 0x3F800000; x255 gives
    // 63.75 -> 64, 191.25 -> 191; x32767 8191.75 -> 8192 (0x2000), 24575.25 ->
    // 24575 (0x5FFF); x65535 16383.75 -> 16384, 49151.25 -> 49151 (0xBFFF);
    // x511 127.75 -> 128, 383.25 -> 383 (0x17F), 511 (0x1FF).
    const std::vector<Case> cases = {
        {D3DDECLTYPE_FLOAT1, {0x00, 0x00, 0x80, 0x3E}},
        {D3DDECLTYPE_FLOAT2, {0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x40, 0x3F}},
        {D3DDECLTYPE_FLOAT3, {0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x40, 0x3F, 0x00, 0x00, 0x80, 0x3F}},
        {D3DDECLTYPE_FLOAT4,
         {0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x40, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F}},
        {D3DDECLTYPE_D3DCOLOR, {0xFF, 0xBF, 0x40, 0xFF}},  // x in byte 2, z in byte 0
        {D3DDECLTYPE_UBYTE4, {0x00, 0x01, 0x01, 0x01}},
        {D3DDECLTYPE_SHORT2, {0x00, 0x00, 0x01, 0x00}},
        {D3DDECLTYPE_SHORT4, {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00}},
        {D3DDECLTYPE_UBYTE4N, {0x40, 0xBF, 0xFF, 0xFF}},
        {D3DDECLTYPE_SHORT2N, {0x00, 0x20, 0xFF, 0x5F}},
        {D3DDECLTYPE_SHORT4N, {0x00, 0x20, 0xFF, 0x5F, 0xFF, 0x7F, 0xFF, 0x7F}},
        {D3DDECLTYPE_USHORT2N, {0x00, 0x40, 0xFF, 0xBF}},
        {D3DDECLTYPE_USHORT4N, {0x00, 0x40, 0xFF, 0xBF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {D3DDECLTYPE_UDEC3, {0x00, 0x04, 0x10, 0x00}},  // 0 | 1 << 10 | 1 << 20
        {D3DDECLTYPE_DEC3N, {0x80, 0xFC, 0xF5, 0x1F}},  // 0x80 | 0x17F << 10 | 0x1FF << 20
    };
    const EngineVector v[2] = {{0.25f, 0.75f, 1.0f}, {0.25f, 0.75f, 1.0f}};
    for (const Case& c : cases) {
        const std::uint32_t size = static_cast<std::uint32_t>(c.expected.size());
        // Two elements one byte apart beyond their size: the gap stays untouched.
        Bytes out = Encoded(2 * (size + 1), [&](std::uint8_t* p) {
            // The return value is the size of one element, not the stride and not the total for
            // both elements, so a caller can add it up to lay out a vertex.
            EXPECT_EQ(EncodeVec3Elements(c.type, p, v, 2, size + 1), size) << c.type;
        });
        // For FLOAT3 the first element fills bytes 0 to 11, byte 12 is the gap, the second fills
        // 13 to 24 and byte 25 is the end marker. An encoder that ignored the stride or wrote too
        // far would disturb one of the last three.
        Bytes first(out.begin(), out.begin() + size);
        Bytes second(out.begin() + size + 1, out.end() - 1);
        EXPECT_EQ(first, c.expected) << c.type;
        EXPECT_EQ(second, c.expected) << c.type;
        EXPECT_EQ(out[size], kUntouched) << c.type;
        EXPECT_EQ(out.back(), kUntouched) << c.type;
    }
}

TEST(VertexEncode, Vec3EdgeValuesClampAndUnhandledTypesWriteNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Edge {
        std::uint32_t type;
        EngineVector v;
        Bytes expected;
    };
    // Signed fields clamp to the full range of their bits, one step beyond what -1 encodes to: in
    // DEC3N -1 gives -511, while -3 is cut off at -512. NaN has to be caught separately, as it
    // compares false with both limits.
    const std::vector<Edge> cases = {
        // The normal (0, 0, -1): 0 | 0 << 10 | (-511 & 0x3FF) << 20 = 0x20100000.
        {D3DDECLTYPE_DEC3N, {0.0f, 0.0f, -1.0f}, {0x00, 0x00, 0x10, 0x20}},
        // Out of range: clamped to -512 (0x200) and 511, NaN to 0.
        {D3DDECLTYPE_DEC3N, {-3.0f, 9.0f, nan}, {0x00, 0xFE, 0x07, 0x00}},
        // 2 x 32767 clamps to 32767, -3 x 32767 to -32768 (0x8000).
        {D3DDECLTYPE_SHORT2N, {2.0f, -3.0f, 0.0f}, {0xFF, 0x7F, 0x00, 0x80}},
        {D3DDECLTYPE_UBYTE4N, {-1.0f, 300.0f, nan}, {0x00, 0xFF, 0x00, 0xFF}},
        {D3DDECLTYPE_USHORT2N, {-0.5f, 1e30f, 0.0f}, {0x00, 0x00, 0xFF, 0xFF}},
        {D3DDECLTYPE_UDEC3, {-4.0f, 5000.0f, 2.4f}, {0x00, 0xFC, 0x2F, 0x00}},  // 0 | 1023 << 10 | 2 << 20
        {D3DDECLTYPE_SHORT2, {1e9f, -1e9f, 0.0f}, {0xFF, 0x7F, 0x00, 0x80}},
    };
    for (const Edge& c : cases) {
        // Four bytes are enough because each type in this table is four bytes long. The types with
        // two components drop z, so its value there has no effect.
        Bytes out = Encoded(4, [&](std::uint8_t* p) { EncodeVec3Elements(c.type, p, &c.v, 1, 4); });
        EXPECT_EQ(out, c.expected) << c.type;
    }
    const EngineVector v{1.0f, 2.0f, 3.0f};
    // For these types the encoder returns 0 and leaves memory alone, which lets a caller tell an
    // unsupported type from a written one. The 2-vector encoder differs: it does store something
    // for FLOAT16_2.
    for (std::uint32_t type :
         {std::uint32_t{D3DDECLTYPE_FLOAT16_2}, std::uint32_t{D3DDECLTYPE_FLOAT16_4}, 99u}) {
        Bytes out =
            Encoded(8, [&](std::uint8_t* p) { EXPECT_EQ(EncodeVec3Elements(type, p, &v, 1, 8), 0u); });
        EXPECT_EQ(out, Bytes(8, kUntouched)) << type;
    }
    // A count of 0 writes nothing, even as a block copy.
    Bytes out = Encoded(
        12, [&](std::uint8_t* p) { EXPECT_EQ(EncodeVec3Elements(D3DDECLTYPE_FLOAT3, p, &v, 0, 12), 12u); });
    EXPECT_EQ(out, Bytes(12, kUntouched));
}

TEST(VertexEncode, PackedNormalsAndMorphsEncodeAsVectors) {
    // Bytes (64, -128, 0) / 128 = (0.5, -1, 0); SHORT2N: 16383.5 -> 16384
    // (0x4000), -32767 (0x8001).
    const std::uint8_t packed[4] = {64, 0x80, 0, 0x7F};
    // -128 / 128 is exactly -1 and scales to -32767, stored low byte first as 0x01 0x80. The clamp
    // limit -32768 would read 0x00 0x80, so the bytes show that the value was scaled and not cut
    // off.
    Bytes out = Encoded(4, [&](std::uint8_t* p) {
        EXPECT_EQ(EncodePackedNormalElements(D3DDECLTYPE_SHORT2N, p, packed, 1, 4), 4u);
    });
    EXPECT_EQ(out, (Bytes{0x00, 0x40, 0x01, 0x80}));
    // (0, 0, 0) to (1, 2, 4) at t = 0.25: (0.25, 0.5, 1) in UBYTE4N: 64, 128, 255.
    const EngineVector a{0.0f, 0.0f, 0.0f};
    const EngineVector b{1.0f, 2.0f, 4.0f};
    // The blend is a + t (b - a), worked out in floats before encoding. Here y is 0.5, and 0.5 x
    // 255 = 127.5 goes up to 128; encoding both ends first and blending the integers could round
    // differently.
    out = Encoded(4, [&](std::uint8_t* p) {
        EXPECT_EQ(EncodeMorphedVec3Elements(D3DDECLTYPE_UBYTE4N, p, &a, &b, 0.25f, 1, 4), 4u);
    });
    EXPECT_EQ(out, (Bytes{0x40, 0x80, 0xFF, 0xFF}));
}

TEST(VertexEncode, Vec2EveryTypeFromHandWorkedBytes) {
    // (0.25, 0.75), the same scales as the 3-vector table; z is 0.
    const std::vector<Case> cases = {
        {D3DDECLTYPE_FLOAT1, {0x00, 0x00, 0x80, 0x3E}},
        {D3DDECLTYPE_FLOAT3, {0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x40, 0x3F, 0x00, 0x00, 0x00, 0x00}},
        {D3DDECLTYPE_FLOAT4,
         {0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x40, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F}},
        {D3DDECLTYPE_D3DCOLOR, {0x00, 0xBF, 0x40, 0xFF}},
        {D3DDECLTYPE_UBYTE4, {0x00, 0x01, 0x00, 0x01}},
        {D3DDECLTYPE_SHORT2, {0x00, 0x00, 0x01, 0x00}},
        {D3DDECLTYPE_SHORT4, {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00}},
        {D3DDECLTYPE_UBYTE4N, {0x40, 0xBF, 0x00, 0xFF}},
        {D3DDECLTYPE_SHORT2N, {0x00, 0x20, 0xFF, 0x5F}},
        {D3DDECLTYPE_SHORT4N, {0x00, 0x20, 0xFF, 0x5F, 0x00, 0x00, 0xFF, 0x7F}},
        {D3DDECLTYPE_USHORT2N, {0x00, 0x40, 0xFF, 0xBF}},
        {D3DDECLTYPE_USHORT4N, {0x00, 0x40, 0xFF, 0xBF, 0x00, 0x00, 0xFF, 0xFF}},
        {D3DDECLTYPE_UDEC3, {0x00, 0x04, 0x00, 0x00}},  // 0 | 1 << 10
        {D3DDECLTYPE_DEC3N, {0x80, 0xFC, 0x05, 0x00}},  // 128 | 383 << 10
        // Half-float types take the first float as it stands.
        {D3DDECLTYPE_FLOAT16_2, {0x00, 0x00, 0x80, 0x3E}},
    };
    const EngineTexCoords uv{0.25f, 0.75f};
    for (const Case& c : cases) {
        const std::uint32_t size = static_cast<std::uint32_t>(c.expected.size());
        Bytes out = Encoded(size + 1, [&](std::uint8_t* p) {
            // The returned size is the type's full size even where z and w had to be made up: z is
            // stored as 0 and w as the type's one, so FLOAT4 ends in 0.0, 1.0.
            EXPECT_EQ(EncodeVec2Elements(c.type, p, &uv, 1, size + 1), GetDeclTypeSize(c.type)) << c.type;
        });
        EXPECT_EQ(Bytes(out.begin(), out.begin() + size), c.expected) << c.type;
        EXPECT_EQ(out.back(), kUntouched) << c.type;
    }
    // The packed FLOAT2 form is the array itself.
    const EngineTexCoords two[2] = {{0.25f, 0.75f}, {1.0f, 0.0f}};
    // The stride of 8 equals the element size, so the elements touch, and the second pair must
    // start right at byte 8.
    Bytes out = Encoded(
        16, [&](std::uint8_t* p) { EXPECT_EQ(EncodeVec2Elements(D3DDECLTYPE_FLOAT2, p, two, 2, 8), 8u); });
    EXPECT_EQ(out,
              (Bytes{0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x40, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0}));
}

// Rounding every weight by itself can miss the full scale: 0.5, 0.25, 0.125 and 0.125 in bytes
// would be 128 + 64 + 32 + 32 = 256. So one weight is stored as the full scale less the others,
// here 127. With two components that is the second weight, with more the first. Types without a
// scale store the weights as they come.
TEST(VertexEncode, BlendWeightsSumToTheFullScale) {
    struct Weights {
        std::uint32_t type;
        float w[4];
        Bytes expected;
    };
    // In the case that sums past one, 0.75 x 255 rounds to 191 twice, and 255 - 382 is negative.
    // Stored in a byte without a limit it would wrap to 129 and give the first bone a large false
    // weight.
    const std::vector<Weights> cases = {
        // 0.25 x 32767 = 8191.75 -> 8192, the second 32767 - 8192 = 24575.
        {D3DDECLTYPE_SHORT2N, {0.25f, 0.75f, 0.0f, 0.0f}, {0x00, 0x20, 0xFF, 0x5F}},
        // 16384 and 65535 - 16384 = 49151.
        {D3DDECLTYPE_USHORT2N, {0.25f, 0.75f, 0.0f, 0.0f}, {0x00, 0x40, 0xFF, 0xBF}},
        // y 63.75 -> 64, z 31.875 -> 32, w 32, x 255 - 128 = 127.
        {D3DDECLTYPE_UBYTE4N, {0.5f, 0.25f, 0.125f, 0.125f}, {0x7F, 0x40, 0x20, 0x20}},
        {D3DDECLTYPE_D3DCOLOR, {0.5f, 0.25f, 0.125f, 0.125f}, {0x20, 0x40, 0x7F, 0x20}},
        // A first weight of 1 or more is the whole weight.
        {D3DDECLTYPE_UBYTE4N, {1.0f, 0.3f, 0.0f, 0.0f}, {0xFF, 0x00, 0x00, 0x00}},
        {D3DDECLTYPE_D3DCOLOR, {1.0f, 0.3f, 0.0f, 0.0f}, {0x00, 0x00, 0xFF, 0x00}},
        // Weights summing past one: the complement stops at 0 rather than wrapping.
        {D3DDECLTYPE_UBYTE4N, {0.5f, 0.75f, 0.75f, 0.0f}, {0x00, 0xBF, 0xBF, 0x00}},
        // y 8191.75 -> 8192, z and w 4095.875 -> 4096, x 32767 - 16384 = 16383.
        {D3DDECLTYPE_SHORT4N,
         {0.5f, 0.25f, 0.125f, 0.125f},
         {0xFF, 0x3F, 0x00, 0x20, 0x00, 0x10, 0x00, 0x10}},
        // y 16383.75 -> 16384, z and w 8192 (8191.875), x 65535 - 32768 = 32767.
        {D3DDECLTYPE_USHORT4N,
         {0.5f, 0.25f, 0.125f, 0.125f},
         {0xFF, 0x7F, 0x00, 0x40, 0x00, 0x20, 0x00, 0x20}},
        // Third weight below one step: (128, 511 - 128, 0) = 0x80 | 383 << 10.
        {D3DDECLTYPE_DEC3N, {0.25f, 0.75f, 0.001f, 0.0f}, {0x80, 0xFC, 0x05, 0x00}},
        // y 127.75 -> 128, z 63.875 -> 64, x 511 - 192 = 319 (0x13F): 0x0402013F.
        {D3DDECLTYPE_DEC3N, {0.5f, 0.25f, 0.125f, 0.0f}, {0x3F, 0x01, 0x02, 0x04}},
        {D3DDECLTYPE_UBYTE4, {1.0f, 0.0f, 2.0f, 3.0f}, {0x01, 0x00, 0x02, 0x03}},
        {D3DDECLTYPE_UDEC3, {1.0f, 2.0f, 3.0f, 0.0f}, {0x01, 0x08, 0x30, 0x00}},  // 1 | 2 << 10 | 3 << 20
        {D3DDECLTYPE_FLOAT2, {0.25f, 0.75f, 0.5f, 0.5f}, {0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x40, 0x3F}},
    };
    for (const Weights& c : cases) {
        const std::uint32_t size = static_cast<std::uint32_t>(c.expected.size());
        Bytes out = Encoded(size, [&](std::uint8_t* p) {
            // The source is four floats for a vertex whatever the type stores, so SHORT2N reads
            // its pair from the front of the four.
            EXPECT_EQ(EncodeBlendWeightElements(c.type, p, c.w, 1, size), size) << c.type;
        });
        EXPECT_EQ(out, c.expected) << c.type;
    }
}

// Each index is looked up in the remap table and the result is stored as a plain integer, without
// scaling. The 16-bit types widen it, so the high byte is 0.
TEST(VertexEncode, BlendIndicesAreRemappedPerType) {
    std::uint8_t remap[256];
    // From entry 86 on the product no longer fits a byte and wraps (86 x 3 = 258 becomes 2). Only
    // entries 1 to 4 are read here.
    for (int i = 0; i < 256; ++i) remap[i] = static_cast<std::uint8_t>(i * 3);  // bone x 3
    const std::uint8_t indices[4] = {1, 2, 3, 4};                               // -> 3, 6, 9, 12
    const std::vector<Case> cases = {
        {D3DDECLTYPE_D3DCOLOR, {0x09, 0x06, 0x03, 0x0C}},  // index 0 in byte 2
        {D3DDECLTYPE_UBYTE4, {0x03, 0x06, 0x09, 0x0C}},
        {D3DDECLTYPE_SHORT2, {0x03, 0x00, 0x06, 0x00}},
        {D3DDECLTYPE_SHORT4, {0x03, 0x00, 0x06, 0x00, 0x09, 0x00, 0x0C, 0x00}},
    };
    for (const Case& c : cases) {
        const std::uint32_t size = static_cast<std::uint32_t>(c.expected.size());
        Bytes out = Encoded(size, [&](std::uint8_t* p) {
            EXPECT_EQ(EncodeBlendIndexElements(c.type, p, indices, remap, 1, size), size) << c.type;
        });
        EXPECT_EQ(out, c.expected) << c.type;
    }
    Bytes out = Encoded(4, [&](std::uint8_t* p) {
        // FLOAT1 cannot carry bone indices: the encoder reports 0 and the four bytes keep their
        // filler.
        EXPECT_EQ(EncodeBlendIndexElements(D3DDECLTYPE_FLOAT1, p, indices, remap, 1, 4), 0u);
    });
    EXPECT_EQ(out, Bytes(4, kUntouched));
}

TEST(VertexEncode, ColoursAreStoredBlueGreenRedAlphaAndReportTranslucency) {
    const EngineRgba opaque[2] = {{0x11, 0x22, 0x33, 0xFF}, {0x44, 0x55, 0x66, 0xFF}};
    // Elements of 4 bytes at a stride of 8 leave bytes 4 to 7 alone, where other parts of a vertex
    // would lie. False means that every alpha was 255.
    Bytes out = Encoded(12, [&](std::uint8_t* p) { EXPECT_FALSE(EncodeColourElements(p, opaque, 2, 8)); });
    EXPECT_EQ(out, (Bytes{0x33, 0x22, 0x11, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE, 0x66, 0x55, 0x44, 0xFF}));
    const EngineRgba mixed[2] = {{0x11, 0x22, 0x33, 0xFF}, {0x44, 0x55, 0x66, 0x80}};
    // Only the second colour is translucent, so the answer has to come from the whole array and
    // not from its first entry.
    out = Encoded(8, [&](std::uint8_t* p) { EXPECT_TRUE(EncodeColourElements(p, mixed, 2, 4)); });
    EXPECT_EQ(out, (Bytes{0x33, 0x22, 0x11, 0xFF, 0x66, 0x55, 0x44, 0x80}));
}

TEST(VertexEncode, DecodersInvertTheEncoders) {
    // What (0.25, 0.75, 1.0) reads back as: the stored integers over their
    // scales (8192 / 32767 = 0.2500076, 383 / 511 = 0.7495108, ...).
    struct Back {
        // Components a type does not store read back as 0, so FLOAT1 gives (0.25, 0, 0). The
        // made-up fourth component is not returned at all.
        std::uint32_t type;
        EngineVector v;
    };
    const std::vector<Back> cases = {
        {D3DDECLTYPE_FLOAT1, {0.25f, 0.0f, 0.0f}},
        {D3DDECLTYPE_FLOAT2, {0.25f, 0.75f, 0.0f}},
        {D3DDECLTYPE_FLOAT3, {0.25f, 0.75f, 1.0f}},
        {D3DDECLTYPE_FLOAT4, {0.25f, 0.75f, 1.0f}},
        {D3DDECLTYPE_D3DCOLOR, {0.2509804f, 0.7490196f, 1.0f}},
        {D3DDECLTYPE_UBYTE4, {0.0f, 1.0f, 1.0f}},
        {D3DDECLTYPE_SHORT2, {0.0f, 1.0f, 0.0f}},
        {D3DDECLTYPE_SHORT4, {0.0f, 1.0f, 1.0f}},
        {D3DDECLTYPE_UBYTE4N, {0.2509804f, 0.7490196f, 1.0f}},
        {D3DDECLTYPE_SHORT2N, {0.2500076f, 0.7499924f, 0.0f}},
        {D3DDECLTYPE_SHORT4N, {0.2500076f, 0.7499924f, 1.0f}},
        {D3DDECLTYPE_USHORT2N, {0.2500038f, 0.7499962f, 0.0f}},
        {D3DDECLTYPE_USHORT4N, {0.2500038f, 0.7499962f, 1.0f}},
        {D3DDECLTYPE_UDEC3, {0.0f, 1.0f, 1.0f}},
        {D3DDECLTYPE_DEC3N, {0.2504892f, 0.7495108f, 1.0f}},
    };
    const EngineVector v{0.25f, 0.75f, 1.0f};
    for (const Back& c : cases) {
        // Sixteen bytes hold the largest element, FLOAT4, and starting from zero keeps bytes of an
        // earlier type from reaching a decoder that reads too far.
        std::uint8_t element[16] = {};
        EncodeVec3Elements(c.type, element, &v, 1, 16);
        const EngineVector back = DecodeVec3Element(c.type, element);
        EXPECT_NEAR(back.x, c.v.x, 1e-6) << c.type;
        EXPECT_NEAR(back.y, c.v.y, 1e-6) << c.type;
        EXPECT_NEAR(back.z, c.v.z, 1e-6) << c.type;
        // The 2-vector decoder is given the bytes of the 3-vector encoder and must find the same
        // first two components, so both have to agree on where x and y lie, even in D3DCOLOR with
        // its reversed order.
        const EngineTexCoords uv = DecodeVec2Element(c.type, element);
        EXPECT_NEAR(uv.u, c.v.x, 1e-6) << c.type;
        EXPECT_NEAR(uv.v, c.v.y, 1e-6) << c.type;
    }
    // Signed fields read back negative; unsigned shorts above 32767 stay positive.
    const std::uint8_t dec3n[4] = {0x00, 0x00, 0x10, 0x20};  // (0, 0, -511)
    // An exact comparison works because -511 / 511 is exactly -1. The field has to be
    // sign-extended from 10 bits first; read as unsigned, 0x201 would be 513.
    EXPECT_EQ(DecodeVec3Element(D3DDECLTYPE_DEC3N, dec3n).z, -1.0f);
    const std::uint8_t ushort[4] = {0xFF, 0xFF, 0x00, 0x80};  // 65535, 32768
    // 32768 / 65535 is just over one half. Taken as a signed short the same bytes would come out
    // near -1.
    EXPECT_NEAR(DecodeVec2Element(D3DDECLTYPE_USHORT2N, ushort).v, 0.5000076f, 1e-6);
    const std::uint8_t half[8] = {0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C};
    // The input bytes are not zero, so a zero result shows that half-float elements are not
    // decoded rather than that they held nothing.
    const EngineVector none = DecodeVec3Element(D3DDECLTYPE_FLOAT16_4, half);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
}

// The choice looks at the range of all coordinates first and at the caps second. Within [0, 1] the
// order is USHORT2N, DEC3N, D3DCOLOR; within [-1, 1] it is SHORT2N, DEC3N, FLOAT2; anything wider
// stays FLOAT2.
TEST(VertexEncode, TexCoordTypeFollowsTheRangeAndTheCaps) {
    const std::uint32_t all = D3DDTCAPS_USHORT2N | D3DDTCAPS_SHORT2N | D3DDTCAPS_DEC3N;
    const EngineTexCoords unit[2] = {{0.0f, 1.0f}, {0.5f, 0.25f}};
    const EngineTexCoords signedUnit[2] = {{-1.0f, 1.0f}, {0.5f, 0.25f}};
    const EngineTexCoords wide[2] = {{0.0f, 1.0f}, {1.5f, 0.25f}};
    // NaN lies in no range, and a packed integer type could not hold it, so it has to end up in
    // the float type.
    const EngineTexCoords notNumber[1] = {{std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    struct Choice {
        const EngineTexCoords* uv;
        // With a count of 0 the array must not be read, although a valid pointer is passed.
        std::uint32_t count;
        std::uint32_t caps;
        std::uint32_t expected;
    };
    const std::vector<Choice> cases = {
        {unit, 2, all, D3DDECLTYPE_USHORT2N},
        {unit, 2, D3DDTCAPS_DEC3N | D3DDTCAPS_SHORT2N, D3DDECLTYPE_DEC3N},
        {unit, 2, D3DDTCAPS_SHORT2N, D3DDECLTYPE_D3DCOLOR},  // 8 bits per coordinate
        {unit, 2, 0, D3DDECLTYPE_D3DCOLOR},
        {signedUnit, 2, all, D3DDECLTYPE_SHORT2N},
        {signedUnit, 2, D3DDTCAPS_DEC3N | D3DDTCAPS_USHORT2N, D3DDECLTYPE_DEC3N},
        {signedUnit, 2, D3DDTCAPS_USHORT2N, D3DDECLTYPE_FLOAT2},
        {wide, 2, all, D3DDECLTYPE_FLOAT2},
        {notNumber, 1, all, D3DDECLTYPE_FLOAT2},
        {unit, 0, 0, D3DDECLTYPE_D3DCOLOR},  // no coordinates: the empty box lies within [0, 1]
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Choice& c = cases[i];
        EXPECT_EQ(ChooseTexCoordType(c.uv, c.count, c.caps), c.expected) << i;
    }
}

// Tangents read their triangles from a device index buffer.
class TangentGeneration : public testing::D3D9DriverTest {
protected:
    IDirect3DIndexBuffer9* Indices(const std::vector<std::uint16_t>& indices) {
        IDirect3DIndexBuffer9* buffer = nullptr;
        EXPECT_TRUE(CreateDeviceIndexBuffer16(static_cast<std::uint32_t>(indices.size()), &buffer));
        // Creation is checked with EXPECT because ASSERT cannot be used in a function that returns
        // a value. The test therefore goes on, and the null has to be stopped here before the
        // lock; callers check the result again.
        if (!buffer) return nullptr;
        void* data = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
        auto* bytes = static_cast<std::uint8_t*>(data);
        for (std::size_t i = 0; i < indices.size(); ++i) {
            // The indices are stored low byte first, two bytes each, as a 16-bit index buffer
            // holds them. The caller owns the buffer returned and has to release it.
            bytes[2 * i] = static_cast<std::uint8_t>(indices[i]);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(indices[i] >> 8);
        }
        buffer->Unlock();
        return buffer;
    }
    // FLOAT3 tangents of every vertex, prefilled with 7s.
    std::vector<EngineVector> Tangents(const std::vector<EngineVector>& positions,
                                       const std::vector<EngineTexCoords>& uv, IDirect3DIndexBuffer9* buffer,
                                       D3DPRIMITIVETYPE type, const std::vector<D3D9TangentMesh>& meshes,
                                       std::uint32_t expectedSize = 12) {
        // The 7s tell a tangent written as zero from one that was never written, which is how the
        // two kinds of failure in the tests below are kept apart.
        std::vector<EngineVector> out(positions.size(), EngineVector{7.0f, 7.0f, 7.0f});
        // A return of 12 is the size of a FLOAT3 element; 0 reports that no tangents were made.
        // EngineVector serves directly as the FLOAT3 output at a stride of 12.
        EXPECT_EQ(GenerateTangentElements(D3DDECLTYPE_FLOAT3, out.data(), positions.data(), uv.data(),
                                          static_cast<std::uint32_t>(positions.size()), 12, buffer, type,
                                          meshes.data(), static_cast<std::uint32_t>(meshes.size())),
                  expectedSize);
        return out;
    }
    static void ExpectVector(const EngineVector& v, float x, float y, float z, int vertex) {
        EXPECT_NEAR(v.x, x, 1e-6) << vertex;
        EXPECT_NEAR(v.y, y, 1e-6) << vertex;
        EXPECT_NEAR(v.z, z, 1e-6) << vertex;
    }
};

TEST_F(TangentGeneration, ListTrianglesAddTheirTextureDirectionAndSharedCornersAverage) {
    ASSERT_TRUE(Start());
    // 0-2: (0,0,0) (1,0,0) (0,1,0) with u along x: E1 (1,0,0), E2 (0,1,0),
    // dU1 1, dV1 0, dU2 0, dV2 1, det 1, T = E1 = (1,0,0).
    // 0, 3, 4: (0,1,0) with u 1 and (-1,0,0) with v 1: T = (0,1,0); corner 0
    // sums (1,1,0) -> (0.7071068, 0.7071068, 0).
    // 5-7: every corner at (0.5, 0.5): det 0, nothing added.
    // 8: referenced only by a triangle whose index lies past the vertices.
    const std::vector<EngineVector> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {-1, 0, 0},
                                                 {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 2, 2}};
    const std::vector<EngineTexCoords> uv = {{0, 0},       {1, 0},       {0, 1},       {1, 0},      {0, 1},
                                             {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.3f, 0.9f}};
    // Mesh 1 stores (0,1,2) and (0,3,4); mesh 2 stores (0,1,2) from minimum
    // index 5; mesh 3 stores (0, 1, 2) from 7, reaching 9 past the 9 vertices.
    IDirect3DIndexBuffer9* buffer = Indices({0, 1, 2, 0, 3, 4, 0, 1, 2, 0, 1, 2});
    ASSERT_NE(buffer, nullptr);
    // The three numbers of a mesh are its first index in the buffer, its index count and the
    // vertex number added to every index. {6, 3, 5} thus reads 0, 1, 2 and means vertices 5, 6, 7,
    // while {9, 3, 7} means 7, 8, 9. Vertex 9 does not exist, so the whole triangle is dropped.
    const std::vector<EngineVector> t =
        Tangents(positions, uv, buffer, D3DPT_TRIANGLELIST, {{0, 6, 0}, {6, 3, 5}, {9, 3, 7}});
    ExpectVector(t[0], 0.7071068f, 0.7071068f, 0.0f, 0);
    for (int v : {1, 2}) ExpectVector(t[v], 1.0f, 0.0f, 0.0f, v);
    for (int v : {3, 4}) ExpectVector(t[v], 0.0f, 1.0f, 0.0f, v);
    // These vertices gathered no direction. Their zero sum has to be written as zero and not
    // normalised, since dividing by its length would give NaN.
    for (int v : {5, 6, 7, 8}) ExpectVector(t[v], 0.0f, 0.0f, 0.0f, v);
    buffer->Release();
}

TEST_F(TangentGeneration, StripsSkipRepeatedCornersAndRangesPastTheBuffer) {
    ASSERT_TRUE(Start());
    // The unit quad 0-3 with u along x as a strip; the repeated 3 closes two
    // empty triangles. Every triangle's tangent is (1,0,0). The second mesh
    // starts inside the buffer but runs past its end and is left out.
    // Read, the second mesh's triangle (4, 5, 0) would add (1,0,0) to 4 and 5.
    const std::vector<EngineVector> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                                 {1, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    // The strip's second triangle (1, 2, 3) runs the other way round in texture space: its
    // determinant is -1 and the undivided direction is (-1, 0, 0). Dividing by the determinant,
    // sign included, gives (1, 0, 0); without the sign it would cancel the first triangle at the
    // corners they share.
    const std::vector<EngineTexCoords> uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 1}};
    IDirect3DIndexBuffer9* buffer = Indices({0, 1, 2, 3, 3, 3, 4, 5, 0});
    ASSERT_NE(buffer, nullptr);
    // {6, 4, 0} asks for indices 6 to 9, but the buffer holds nine and ends at 8. The mesh is
    // refused as a whole, so even its first triangle, which would fit, adds nothing.
    std::vector<EngineVector> t =
        Tangents(positions, uv, buffer, D3DPT_TRIANGLESTRIP, {{0, 6, 0}, {6, 4, 0}});
    for (int v : {0, 1, 2, 3}) ExpectVector(t[v], 1.0f, 0.0f, 0.0f, v);
    for (int v : {4, 5}) ExpectVector(t[v], 0.0f, 0.0f, 0.0f, v);

    // An index buffer that cannot be read writes nothing.
    control_->FailNextCalls(D3D9Call::kLockIndexBuffer, D3DERR_INVALIDCALL);
    // The 7s must survive, so the index buffer has to be locked before any tangent is cleared or
    // written.
    t = Tangents(positions, uv, buffer, D3DPT_TRIANGLESTRIP, {{0, 6, 0}}, 0);
    for (int v = 0; v < 6; ++v) ExpectVector(t[v], 7.0f, 7.0f, 7.0f, v);
    buffer->Release();
}

// The device reads what the encoders write: a screen quad whose diffuse
// colour is (0.25, 0.75, 1.0) encoded in each type shows the colour the
// decoder reads back from the same bytes.
class EncodedColourOnTheDevice : public testing::D3D9DriverTest {};

// Each drawn colour is compared twice, with a number from the table and with what the decoder
// makes of the same bytes. Encoder, decoder and device can therefore only pass together.
TEST_F(EncodedColourOnTheDevice, EveryTypeDrawsAsItDecodes) {
    ASSERT_TRUE(Start());
    constexpr std::uint32_t kStride = 32;  // POSITIONT float4, then up to 16 bytes of colour
    const float corners[4][2] = {{0, 0}, {kWidth, 0}, {0, kHeight}, {kWidth, kHeight}};
    // All four corners carry the same colour, so interpolation changes nothing and any inner pixel
    // shows the encoded value.
    const EngineVector colour[4] = {
        {0.25f, 0.75f, 1.0f}, {0.25f, 0.75f, 1.0f}, {0.25f, 0.75f, 1.0f}, {0.25f, 0.75f, 1.0f}};
    // The bytes of each type as the decoder reads them, times 255 (see the
    // decoder table): 0.2509804 x 255 = 64, 0.7490196 x 255 = 191 and so on.
    struct Expect {
        std::uint32_t type;
        std::uint32_t red, green, blue;
    };
    const std::vector<Expect> cases = {
        {D3DDECLTYPE_FLOAT1, 64, 0, 0},       {D3DDECLTYPE_FLOAT2, 64, 191, 0},
        {D3DDECLTYPE_FLOAT3, 64, 191, 255},   {D3DDECLTYPE_FLOAT4, 64, 191, 255},
        {D3DDECLTYPE_D3DCOLOR, 64, 191, 255}, {D3DDECLTYPE_UBYTE4, 0, 255, 255},
        {D3DDECLTYPE_SHORT2, 0, 255, 0},      {D3DDECLTYPE_SHORT4, 0, 255, 255},
        {D3DDECLTYPE_UBYTE4N, 64, 191, 255},  {D3DDECLTYPE_SHORT2N, 64, 191, 0},
        {D3DDECLTYPE_SHORT4N, 64, 191, 255},  {D3DDECLTYPE_USHORT2N, 64, 191, 0},
        {D3DDECLTYPE_USHORT4N, 64, 191, 255}, {D3DDECLTYPE_UDEC3, 0, 255, 255},
        {D3DDECLTYPE_DEC3N, 64, 191, 255},
    };
    // Lighting, blending and texturing are switched off so that the vertex colour reaches the
    // pixel unchanged; stage 0 passes on the diffuse colour and stage 1 ends the chain.
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetTexture(0, nullptr);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    for (const Expect& c : cases) {
        std::uint8_t vertices[4 * kStride] = {};
        for (int i = 0; i < 4; ++i) {
            const EngineVector position[1] = {{corners[i][0], corners[i][1], 0.5f}};
            EXPECT_EQ(EncodeVec3Elements(D3DDECLTYPE_FLOAT3, vertices + i * kStride, position, 1, 12), 12u);
            const float rhw[1] = {1.0f};
            // The encoder filled only the first 12 bytes, and POSITIONT needs a fourth float. A
            // value of 1 marks the corners as finished screen positions without perspective.
            std::memcpy(vertices + i * kStride + 12, rhw, 4);
        }
        // Starting at byte 16 with the full vertex as stride, one call writes the colour of all
        // four corners between the positions already there.
        ASSERT_NE(EncodeVec3Elements(c.type, vertices + 16, colour, 4, kStride), 0u) << c.type;
        const EngineVector decoded = DecodeVec3Element(c.type, vertices + 16);
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                              {0, 16, static_cast<BYTE>(c.type), 0, D3DDECLUSAGE_COLOR, 0},
                                              D3DDECL_END()};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK) << c.type;
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
        ASSERT_EQ(device_->SetVertexDeclaration(declaration), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, kStride), D3D_OK) << c.type;
        ASSERT_EQ(device_->EndScene(), D3D_OK);
        declaration->Release();
        const std::vector<std::uint32_t> pixels = BackBufferPixels();
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
        // The middle of the target is far from the quad's edges, so how edge pixels are filled
        // does not matter.
        const std::uint32_t p = pixels[static_cast<std::size_t>(kHeight / 2) * kWidth + kWidth / 2];
        const std::uint32_t got[3] = {(p >> 16) & 255u, (p >> 8) & 255u, p & 255u};
        const std::uint32_t want[3] = {c.red, c.green, c.blue};
        const float read[3] = {decoded.x, decoded.y, decoded.z};
        for (int k = 0; k < 3; ++k) {
            // One step of tolerance allows for rounding when the device turns its float colour
            // back into 8 bits.
            EXPECT_NEAR(static_cast<double>(got[k]), static_cast<double>(want[k]), 1.0) << c.type << " " << k;
            // The device limits a vertex colour to [0, 1] before it is drawn, so the decoded value
            // is limited the same way before the comparison.
            const float clamped = read[k] < 0.0f ? 0.0f : (read[k] > 1.0f ? 1.0f : read[k]);
            EXPECT_NEAR(static_cast<double>(got[k]), clamped * 255.0, 1.0) << c.type << " " << k;
        }
    }
}

}  // namespace
}  // namespace varnok::engine
