#include "platform/d3d9/vertex_format.h"

#include <gtest/gtest.h>

namespace varnok {
namespace {

TEST(VertexFormat, FvfCodesDecodeToTheirSizesAndOffsets) {
    // Sizes and offsets counted by hand from the element widths: position 12
    // (16 with RHW or W), 4 per beta, normal 12, point size, diffuse and
    // specular 4 each, texture sets 4 per float.
    struct Case {
        std::uint32_t fvf;
        std::uint32_t size;
        std::uint32_t diffuseOffset;  // 0 when absent
        std::uint32_t lastTexOffset;  // offset of the last texture set, 0 when none
    };
    const Case cases[] = {
        {D3DFVF_XYZ, 12, 0, 0},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28, 16, 20},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, 36, 24, 28},
        {D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL, 36, 0, 0},
        {D3DFVF_XYZB5 | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, 44, 36, 0},
        {D3DFVF_XYZW | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE1(1), 32, 0, 28},
        {D3DFVF_DIFFUSE | D3DFVF_TEX8, 68, 0, 60},  // no position: valid, eight two-float sets
    };
    for (const Case& c : cases) {
        FvfLayout layout;
        ASSERT_TRUE(DecodeFvf(c.fvf, &layout)) << std::hex << c.fvf;
        EXPECT_EQ(layout.vertexSize, c.size) << std::hex << c.fvf;
        EXPECT_EQ(FvfVertexSize(c.fvf), c.size) << std::hex << c.fvf;
        if (c.diffuseOffset) {
            EXPECT_EQ(layout.diffuse.offset, c.diffuseOffset) << std::hex << c.fvf;
        }
        if (layout.texCoordCount) {
            EXPECT_EQ(layout.texCoord[layout.texCoordCount - 1].offset, c.lastTexOffset) << std::hex << c.fvf;
        }
    }
    // Blend weights: three betas with packed indices leave two float weights.
    FvfLayout skinned;
    ASSERT_TRUE(DecodeFvf(D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4, &skinned));
    EXPECT_EQ(skinned.blendWeight.type, static_cast<std::uint32_t>(D3DDECLTYPE_FLOAT2));
    EXPECT_EQ(skinned.blendWeight.offset, 12u);
}

TEST(VertexFormat, InvalidCodesAreRefused) {
    const std::uint32_t bad[] = {0x4004u, 0x900u, 0xF00u};  // unknown position, 9 and 15 texture sets
    for (std::uint32_t fvf : bad) {
        FvfLayout layout;
        EXPECT_FALSE(DecodeFvf(fvf, &layout)) << std::hex << fvf;
        EXPECT_EQ(FvfVertexSize(fvf), 0u) << std::hex << fvf;
    }
}

TEST(VertexFormat, DeclarationTypeSizes) {
    const std::uint32_t sizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8, 0};
    for (std::uint32_t type = 0; type <= D3DDECLTYPE_UNUSED; ++type) {
        EXPECT_EQ(DeclTypeSize(type), sizes[type]) << type;
    }
}

}  // namespace
}  // namespace varnok
