// The token layout of vertex programs: what the assembler writes and the
// device's interpreter reads. A program is a version token, then
// instructions (an opcode token followed by a destination and source
// parameter tokens), then the end token.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9_types.h"

namespace varnok::shader_tokens {

// Opcodes (low 16 bits of an instruction token).
inline constexpr DWORD kOpNop = 0;
inline constexpr DWORD kOpMov = 1;
inline constexpr DWORD kOpAdd = 2;
inline constexpr DWORD kOpMad = 4;
inline constexpr DWORD kOpMul = 5;
inline constexpr DWORD kOpRcp = 6;
inline constexpr DWORD kOpRsq = 7;
inline constexpr DWORD kOpDp3 = 8;
inline constexpr DWORD kOpDp4 = 9;
inline constexpr DWORD kOpMax = 11;
inline constexpr DWORD kOpSlt = 12;
inline constexpr DWORD kOpM4x4 = 20;
inline constexpr DWORD kOpM4x3 = 21;
inline constexpr DWORD kOpM3x3 = 23;
inline constexpr DWORD kOpDcl = 31;
inline constexpr DWORD kOpMova = 46;
inline constexpr DWORD kOpExpp = 78;
inline constexpr DWORD kOpComment = 0xFFFE;
inline constexpr DWORD kOpEnd = 0xFFFF;

// Bits 24-27 of an instruction token of a 2.0 program: the tokens that follow it.
inline constexpr DWORD kLengthShift = 24;

// Register types (split over bits 28-30 and 11-12 of a parameter token).
inline constexpr DWORD kRegTemp = 0;
inline constexpr DWORD kRegInput = 1;
inline constexpr DWORD kRegConst = 2;
inline constexpr DWORD kRegAddress = 3;
inline constexpr DWORD kRegRasterOut = 4;     // 0 oPos, 1 oFog
inline constexpr DWORD kRegAttributeOut = 5;  // oD0, oD1
inline constexpr DWORD kRegTexCoordOut = 6;   // oT0 ..

inline constexpr DWORD kRasterOutPosition = 0;
inline constexpr DWORD kRasterOutFog = 1;

// Parameter token fields.
inline constexpr DWORD kParamBit = 0x80000000u;
inline constexpr DWORD kRegNumberMask = 0x7FFu;
inline constexpr DWORD kRelativeBit = 0x2000u;
inline constexpr DWORD kWriteMaskShift = 16;  // destination: 4 bits, x = bit 0
inline constexpr DWORD kSwizzleShift = 16;    // source: 2 bits per component
inline constexpr DWORD kSourceModShift = 24;  // source: 4 bits
inline constexpr DWORD kSourceModNegate = 1;
inline constexpr DWORD kIdentitySwizzle = 0xE4;  // x y z w

// Register sizes of the vertex-program models.
inline constexpr DWORD kTempRegisters = 12;
inline constexpr DWORD kInputRegisters = 16;
inline constexpr DWORD kTexCoordOutputs = 8;
inline constexpr DWORD kColourOutputs = 2;

constexpr DWORD RegisterType(DWORD token) {
    return ((token >> 28) & 7u) | ((token >> 8) & 0x18u);
}
constexpr DWORD EncodeRegister(DWORD type, DWORD number) {
    return kParamBit | ((type & 7u) << 28) | ((type & 0x18u) << 8) | (number & kRegNumberMask);
}

// Declaration token (after a dcl instruction): usage in bits 0-4, usage index in bits 16-19.
constexpr DWORD EncodeUsage(DWORD usage, DWORD index) {
    return kParamBit | (usage & 0x1Fu) | ((index & 0xFu) << 16);
}

}  // namespace varnok::shader_tokens
