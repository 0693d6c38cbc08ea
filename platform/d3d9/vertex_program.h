// The interpreter of vertex programs: a decoded program runs once per vertex
// over input, temporary, address and constant registers and fills the
// outputs the rasteriser draws from.
//
// Defined results kept per model:
// - vs_1_1 loads a0.x with mov, rounding down; vs_2_0 loads a0 with mova,
//   rounding to the nearest integer (halves away from zero).
// - rcp and rsq read one component (w when the swizzle does not replicate
//   one); rcp(1) and rsq(1) are exactly 1, rcp(0) and rsq(0) are +infinity,
//   rsq takes the absolute value.
// - expp on vs_1_1 writes (2^floor(s), s - floor(s), 2^s, 1); on vs_2_0 it
//   writes 2^s to every component.
// - A constant read outside the constant file (relative addressing past
//   either end) reads zeros.
// Unwritten outputs keep oPos (0, 0, 0, 1), oD0 (1, 1, 1, 1), oD1 (0, 0, 0, 0),
// oT (0, 0, 0, 1) and oFog 1 (no fog).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9_types.h"
#include "platform/d3d9/shader_tokens.h"

namespace varnok::vertex_program {

struct Vec4 {
    float v[4] = {0, 0, 0, 0};
};

// One declared input: register vN reads the element of `usage` / `usageIndex`.
struct InputBinding {
    std::uint32_t reg = 0;
    std::uint32_t usage = 0;
    std::uint32_t usageIndex = 0;
};

struct Operand {
    std::uint32_t type = 0;
    std::uint32_t number = 0;
    std::uint32_t mask = 0xF;                // destinations
    std::uint8_t swizzle[4] = {0, 1, 2, 3};  // sources
    bool negate = false;
    bool relative = false;
    std::uint32_t addressComponent = 0;
};

struct Instruction {
    std::uint32_t opcode = 0;
    Operand dst;
    Operand src[3];
    int sources = 0;
};

struct Outputs {
    Vec4 position{{0, 0, 0, 1}};
    Vec4 colour[shader_tokens::kColourOutputs] = {Vec4{{1, 1, 1, 1}}, Vec4{{0, 0, 0, 0}}};
    Vec4 texCoord[shader_tokens::kTexCoordOutputs] = {
        Vec4{{0, 0, 0, 1}}, Vec4{{0, 0, 0, 1}}, Vec4{{0, 0, 0, 1}}, Vec4{{0, 0, 0, 1}},
        Vec4{{0, 0, 0, 1}}, Vec4{{0, 0, 0, 1}}, Vec4{{0, 0, 0, 1}}, Vec4{{0, 0, 0, 1}}};
    float fog = 1.0f;
    bool fogWritten = false;
};

class Program {
public:
    // Decodes a token stream; false for anything but a well-formed vs_1_1 or
    // vs_2_0 program of the instructions above (a program that would read past
    // its tokens, an unknown opcode or register, a bad operand).
    bool Decode(const DWORD* tokens, std::size_t count);

    const std::vector<InputBinding>& Inputs() const { return inputs_; }
    const std::vector<Instruction>& Instructions() const { return code_; }

    // Runs the program for one vertex. `inputs` holds the 16 input registers;
    // `constants` holds `constantCount` registers of four floats.
    void Run(const Vec4* inputs, const float* constants, std::uint32_t constantCount, Outputs* out) const;

private:
    DWORD version_ = 0;
    std::vector<InputBinding> inputs_;
    std::vector<Instruction> code_;
};

}  // namespace varnok::vertex_program
