// Pixel programs of version 1.1: the assembler that turns their text into
// tokens and the interpreter the rasteriser runs per pixel instead of the
// texture-stage cascade.
//
// The programs read the colours sampled on stages 0..3 (t0..t3, loaded by
// "tex"), the two vertex colours (v0, v1) and eight constants (c0..c7), and
// compute in two temporaries (r0, r1); r0 is the pixel's colour. Every value
// lies in -1..1, as the hardware of this version keeps it; r0 is clamped to
// 0..1 when written out. Instructions: tex, mov, add, sub, mul, mad, lrp,
// dp3; source modifiers "-" (negate) and "1-" (complement); replicate
// swizzles .r/.g/.b/.a (also .x/.y/.z/.w); write masks of the components
// in order (".rgb", ".a", ".xyz" ...).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9_types.h"

namespace varnok::pixel_program {

inline constexpr int kTextures = 4;
inline constexpr int kTemps = 2;
inline constexpr int kConstants = 8;

using Vec4 = std::array<float, 4>;

// True when the text's first statement is a pixel program version ("ps_1_1" or "ps.1.1").
bool IsPixelProgramText(const std::string& text);
// Tokens of the text (version token, instructions, end token), or false
// with the first error ("line N: ...").
bool Assemble(const std::string& text, std::vector<DWORD>* tokens, std::string* error);

struct Source {
    DWORD type = 0;
    DWORD number = 0;
    std::uint8_t swizzle[4] = {0, 1, 2, 3};
    DWORD modifier = 0;
};

struct Instruction {
    DWORD opcode = 0;
    DWORD destType = 0;
    DWORD destNumber = 0;
    DWORD writeMask = 0xF;
    int sourceCount = 0;
    Source sources[3];
};

struct Inputs {
    Vec4 textures[kTextures] = {};
    Vec4 colours[2] = {};
    const float* constants = nullptr;  // kConstants x 4 floats
};

class Program {
public:
    // Checks and reads tokens of a version 1.1 program; false for anything
    // the interpreter does not run (an unknown opcode or register, a read of
    // a texture register no "tex" loaded).
    bool Decode(const DWORD* tokens, std::size_t count);
    // The stages whose textures the program samples (bit n: stage n).
    std::uint32_t TextureMask() const { return textureMask_; }
    // r0 after the program ran, each component in 0..1.
    Vec4 Run(const Inputs& inputs) const;

private:
    std::vector<Instruction> instructions_;
    std::uint32_t textureMask_ = 0;
};

}  // namespace varnok::pixel_program
