// The D3DX9 matrix and vector routines.
#include <gtest/gtest.h>

#include "platform/d3d9/d3dx9.h"

namespace varnok::test {
namespace {

// Entry (r, c) is start + 4r + c, so all sixteen entries differ and a mixed-up row and column
// cannot pass unseen. The starts used here are whole or half numbers, so the products and sums are
// exact in float and can be compared with EXPECT_EQ.
D3DXMATRIX Numbered(float start) {
    D3DXMATRIX m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) m.m[r][c] = start + static_cast<float>(r * 4 + c);
    }
    return m;
}

// Vectors are rows multiplied from the left, so the offset stands in row 3; in column 3 it would
// feed w instead.
D3DXMATRIX Translation(float x, float y, float z) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

TEST(D3DX9Math, MultiplyAppliesTheLeftMatrixFirst) {
    D3DXMATRIX a = Numbered(1.0f);
    D3DXMATRIX b = Numbered(-3.0f);
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, &a, &b);
    // Row 0 of a is (1, 2, 3, 4); column 0 of b is (-3, 1, 5, 9).
    EXPECT_EQ(product.m[0][0], 1.0f * -3.0f + 2.0f * 1.0f + 3.0f * 5.0f + 4.0f * 9.0f);
    // Aliased output: the result replaces an operand only after it is computed.
    D3DXMATRIX aliased = a;
    D3DXMatrixMultiply(&aliased, &aliased, &b);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(aliased.m[r][c], product.m[r][c]);
    }
    // A translation then a scale moves the point before scaling it.
    D3DXMATRIX move = Translation(1.0f, 0.0f, 0.0f);
    D3DXMATRIX scale;
    D3DXMatrixIdentity(&scale);
    scale.m[0][0] = 2.0f;
    D3DXMATRIX both;
    // The origin goes to x = 1 and is then doubled to 2. With the operands swapped it would be
    // scaled first, stay at 0 and end at 1.
    D3DXMatrixMultiply(&both, &move, &scale);
    D3DXVECTOR3 origin{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 moved;
    D3DXVec3TransformCoord(&moved, &origin, &both);
    EXPECT_EQ(moved.x, 2.0f);
}

TEST(D3DX9Math, MultiplyTransposeIsTheTransposedProduct) {
    D3DXMATRIX a = Numbered(0.5f);
    D3DXMATRIX b = Numbered(2.0f);
    D3DXMATRIX product;
    D3DXMATRIX expected;
    D3DXMATRIX got;
    D3DXMatrixMultiply(&product, &a, &b);
    D3DXMatrixTranspose(&expected, &product);
    D3DXMatrixMultiplyTranspose(&got, &a, &b);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Compared by swapped indices as well as with D3DXMatrixTranspose, so an error in that
            // routine cannot hide one here.
            EXPECT_EQ(got.m[r][c], product.m[c][r]);
            EXPECT_EQ(got.m[r][c], expected.m[r][c]);
        }
    }
    // Transposing twice gives the product back. Source and destination are the same matrix, so an
    // entry must not be overwritten before its mirror entry has been read.
    D3DXMatrixTranspose(&got, &got);
    EXPECT_EQ(got.m[1][2], product.m[1][2]) << "in-place transpose";
}

TEST(D3DX9Math, VectorTransforms) {
    D3DXMATRIX m = Translation(10.0f, 20.0f, 30.0f);
    // With the scale of 2 on x, the point gets x = 1 * 2 + 10 = 12 and z = 1 + 30 = 31, while the
    // direction gets only the scale.
    m.m[0][0] = 2.0f;
    D3DXVECTOR3 v{1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 point;
    D3DXVECTOR3 direction;
    D3DXVec3TransformCoord(&point, &v, &m);
    D3DXVec3TransformNormal(&direction, &v, &m);
    EXPECT_EQ(point.x, 12.0f);
    EXPECT_EQ(point.z, 31.0f);
    EXPECT_EQ(direction.x, 2.0f);
    EXPECT_EQ(direction.y, 1.0f) << "no translation for directions";
    // A projective matrix: the result is divided by w.
    D3DXMATRIX projective;
    D3DXMatrixIdentity(&projective);
    projective.m[2][3] = 1.0f;  // w = z
    // Clearing this entry removes the constant 1 from w, which leaves w = 2 for the vector below
    // and gives (4, 6, 2) / 2 = (2, 3, 1).
    projective.m[3][3] = 0.0f;
    D3DXVECTOR3 far{4.0f, 6.0f, 2.0f};
    D3DXVec3TransformCoord(&point, &far, &projective);
    EXPECT_EQ(point.x, 2.0f);
    EXPECT_EQ(point.y, 3.0f);
    EXPECT_EQ(point.z, 1.0f);
    D3DXVECTOR4 h;
    // The four-component transform leaves the division to the caller, so w comes back as it is.
    D3DXVec3Transform(&h, &far, &projective);
    EXPECT_EQ(h.w, 2.0f);
}

}  // namespace
}  // namespace varnok::test
