/*
 * Row-vector matrix and vector arithmetic. The point and direction transforms extend their vector
 * to four components, with w as 1 or 0, and go through the one four-component transform; the
 * transposed product likewise chains the multiply and the transpose. Results are built in locals
 * before they are stored, which is what lets a caller pass one object as both input and output.
 */
#include "platform/d3d9/d3dx9.h"

namespace varnok {

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) out->m[r][c] = r == c ? 1.0f : 0.0f;
    }
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    // Every element needs a row of a and a column of b, so writing straight into out would spoil
    // later sums when out is a or b.
    D3DXMATRIX product;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            product.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c] +
                              a->m[r][3] * b->m[3][c];
        }
    }
    *out = product;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    D3DXMATRIX transposed;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) transposed.m[r][c] = m->m[c][r];
    }
    *out = transposed;
    return out;
}

D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, a, b);
    return D3DXMatrixTranspose(out, &product);
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    float in[4] = {v->x, v->y, v->z, v->w};
    float result[4];
    for (int c = 0; c < 4; ++c) {
        result[c] = in[0] * m->m[0][c] + in[1] * m->m[1][c] + in[2] * m->m[2][c] + in[3] * m->m[3][c];
    }
    *out = D3DXVECTOR4{result[0], result[1], result[2], result[3]};
    return out;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    // w = 1 brings in row 3, the translation: (1, 2, 3) moved by (10, 0, 0) becomes (11, 2, 3, 1).
    D3DXVECTOR4 point{v->x, v->y, v->z, 1.0f};
    return D3DXVec4Transform(out, &point, m);
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    D3DXVECTOR4 h;
    D3DXVec3Transform(&h, v, m);
    if (h.w != 0.0f) {
        *out = D3DXVECTOR3{h.x / h.w, h.y / h.w, h.z / h.w};
    } else {
        *out = D3DXVECTOR3{h.x, h.y, h.z};
    }
    return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    // With w = 0 row 3 adds nothing, so that same matrix leaves (1, 2, 3) unchanged.
    D3DXVECTOR4 direction{v->x, v->y, v->z, 0.0f};
    D3DXVECTOR4 h;
    D3DXVec4Transform(&h, &direction, m);
    *out = D3DXVECTOR3{h.x, h.y, h.z};
    return out;
}

}  // namespace varnok
