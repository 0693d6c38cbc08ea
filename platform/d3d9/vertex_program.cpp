/*
 * Decodes Direct3D vertex shader tokens, versions 1.1 and 2.0, into a list of instructions and
 * runs that list for one vertex at a time. Decode does the checking: register ranges, source
 * modifiers, operand counts and which opcode may write the address register. Run then walks code_
 * and, for each instruction, fetches the sources, computes a result and stores it under the write
 * mask. Run relies on those checks, since it indexes destination registers without testing them,
 * so Decode must have returned true first.
 */
#include "platform/d3d9/vertex_program.h"

#include <cmath>
#include <limits>

namespace varnok::vertex_program {

namespace {

using namespace shader_tokens;

// matrixRows is 0 for ordinary operations. For the matrix ones it is the number of consecutive
// registers read from the second source.
struct OpShape {
    DWORD opcode;
    int sources;
    int matrixRows;
};

// An opcode missing from this table makes Decode fail. A new entry also needs a case in Run, whose
// switch skips opcodes it does not know.
constexpr OpShape kShapes[] = {
    {kOpMov, 1, 0}, {kOpMova, 1, 0}, {kOpAdd, 2, 0},  {kOpMul, 2, 0},  {kOpMad, 3, 0},
    {kOpDp3, 2, 0}, {kOpDp4, 2, 0},  {kOpM4x4, 2, 4}, {kOpM4x3, 2, 3}, {kOpM3x3, 2, 3},
    {kOpMax, 2, 0}, {kOpSlt, 2, 0},  {kOpRsq, 1, 0},  {kOpRcp, 1, 0},  {kOpExpp, 1, 0},
};

const OpShape* FindShape(DWORD opcode) {
    for (const OpShape& s : kShapes) {
        if (s.opcode == opcode) return &s;
    }
    return nullptr;
}

// The limits match the arrays that Run's store indexes directly, so widening one here means
// enlarging the array behind it.
bool DestinationAllowed(DWORD type, DWORD number) {
    switch (type) {
        case kRegTemp:
            return number < kTempRegisters;
        case kRegAddress:
            return number == 0;
        case kRegRasterOut:
            return number == kRasterOutPosition || number == kRasterOutFog;
        case kRegAttributeOut:
            return number < kColourOutputs;
        case kRegTexCoordOut:
            return number < kTexCoordOutputs;
        default:
            return false;
    }
}

// Output registers cannot be read back, and the address register is reachable only through
// relative addressing.
bool SourceAllowed(DWORD type, DWORD number) {
    switch (type) {
        case kRegTemp:
            return number < kTempRegisters;
        case kRegInput:
            return number < kInputRegisters;
        case kRegConst:
            return number < 256;
        default:
            return false;
    }
}

// Reads a component of the address register into an integer index, keeping
// values far outside the constant file far outside it.
int AddressValue(float value) {
    // NaN is the one value unequal to itself. It and the large values are handled before the cast,
    // because converting a float that does not fit in an int is undefined behaviour.
    if (!(value == value)) return std::numeric_limits<int>::min();
    if (value > 1.0e6f) return 1000000;
    if (value < -1.0e6f) return -1000000;
    return static_cast<int>(value);
}

float Reciprocal(float s) {
    // One gives exactly one, and zero of either sign gives positive infinity, where a plain
    // division by -0 would give negative infinity.
    if (s == 1.0f) return 1.0f;
    if (s == 0.0f) return std::numeric_limits<float>::infinity();
    return 1.0f / s;
}

float ReciprocalRoot(float s) {
    // The root is taken of the magnitude, so a negative input gives a number instead of NaN.
    s = std::fabs(s);
    if (s == 1.0f) return 1.0f;
    if (s == 0.0f) return std::numeric_limits<float>::infinity();
    return 1.0f / std::sqrt(s);
}

}  // namespace

// Resets the program and then reads tokens until the end token; running out of tokens first is a
// failure. version_ is set last, so it stays 0 after a failure, although inputs_ and code_ may
// hold what was read up to that point.
bool Program::Decode(const DWORD* tokens, std::size_t count) {
    version_ = 0;
    inputs_.clear();
    code_.clear();
    if (!tokens || count < 2) return false;
    DWORD version = tokens[0];
    if (version != D3DVS_VERSION(1, 1) && version != D3DVS_VERSION(2, 0)) return false;
    bool model2 = version == D3DVS_VERSION(2, 0);
    std::size_t at = 1;
    auto next = [&](DWORD* token) {
        if (at >= count) return false;
        *token = tokens[at++];
        return true;
    };
    // Reads one source operand, which takes two tokens when a version 2.0 program uses relative
    // addressing and one otherwise. Skipping that extra token would misread the rest of the
    // stream.
    auto readSource = [&](Operand* op) {
        DWORD t = 0;
        if (!next(&t) || !(t & kParamBit)) return false;
        op->type = RegisterType(t);
        op->number = t & kRegNumberMask;
        DWORD swizzle = (t >> kSwizzleShift) & 0xFFu;
        // Two bits select the component for each position, lowest first: 0xE4 gives 0, 1, 2, 3,
        // the identity, and 0x00 repeats x.
        for (int i = 0; i < 4; ++i) op->swizzle[i] = static_cast<std::uint8_t>((swizzle >> (2 * i)) & 3u);
        DWORD modifier = (t >> kSourceModShift) & 0xFu;
        if (modifier > kSourceModNegate) return false;
        op->negate = modifier == kSourceModNegate;
        op->relative = (t & kRelativeBit) != 0;
        if (!SourceAllowed(op->type, op->number)) return false;
        if (op->relative) {
            if (op->type != kRegConst) return false;
            if (model2) {
                DWORD a = 0;
                if (!next(&a) || !(a & kParamBit) || RegisterType(a) != kRegAddress ||
                    (a & kRegNumberMask) != 0)
                    return false;
                op->addressComponent = (a >> kSwizzleShift) & 3u;
            } else {
                // Version 1.1 has no address token; the index is always the x component of the
                // address register.
                op->addressComponent = 0;
            }
        }
        return true;
    };
    while (true) {
        DWORD t = 0;
        if (!next(&t)) return false;
        // The end token is tested as a whole word, before the opcode is cut out of its low half.
        if (t == kOpEnd) break;
        if (t & kParamBit) return false;
        DWORD opcode = t & 0xFFFFu;
        if (opcode == kOpComment) {
            std::size_t skip = (t >> 16) & 0x7FFFu;
            // Comparing with what is left, rather than adding skip to at first, keeps the sum from
            // wrapping. at never exceeds count, so the subtraction cannot go below zero.
            if (skip > count - at) return false;
            at += skip;
            continue;
        }
        if (opcode == kOpNop) continue;
        if (opcode == kOpDcl) {
            DWORD usage = 0, reg = 0;
            if (!next(&usage) || !next(&reg) || !(usage & kParamBit) || !(reg & kParamBit)) return false;
            if (RegisterType(reg) != kRegInput || (reg & kRegNumberMask) >= kInputRegisters) return false;
            InputBinding b;
            b.reg = reg & kRegNumberMask;
            b.usage = usage & 0x1Fu;
            b.usageIndex = (usage >> 16) & 0xFu;
            if (b.usage > D3DDECLUSAGE_SAMPLE) return false;
            // A second declaration of the same input register is rejected, so a register has at
            // most one binding.
            for (const InputBinding& earlier : inputs_) {
                if (earlier.reg == b.reg) return false;
            }
            inputs_.push_back(b);
            continue;
        }
        const OpShape* shape = FindShape(opcode);
        if (!shape) return false;
        if (opcode == kOpMova && !model2) return false;
        Instruction ins;
        ins.opcode = opcode;
        ins.sources = shape->sources;
        DWORD d = 0;
        if (!next(&d) || !(d & kParamBit)) return false;
        ins.dst.type = RegisterType(d);
        ins.dst.number = d & kRegNumberMask;
        ins.dst.mask = (d >> kWriteMaskShift) & 0xFu;
        if (!DestinationAllowed(ins.dst.type, ins.dst.number) || (d & kRelativeBit)) return false;
        // The address register is written by mova in version 2.0 and by mov in 1.1. The next check
        // is the reverse: mova may write nothing else.
        if (ins.dst.type == kRegAddress && (model2 ? opcode != kOpMova : opcode != kOpMov)) return false;
        if (opcode == kOpMova && ins.dst.type != kRegAddress) return false;
        for (int i = 0; i < shape->sources; ++i) {
            if (!readSource(&ins.src[i])) return false;
        }
        if (shape->matrixRows > 0) {
            const Operand& m = ins.src[1];
            DWORD limit = m.type == kRegTemp ? kTempRegisters : m.type == kRegInput ? kInputRegisters : 256u;
            // A matrix must fit in its register file: four rows from constant 252 end at 255 and
            // pass, while 253 fails. A relative index is known only at run time, so fetch checks
            // it there.
            if (!m.relative && m.number + static_cast<DWORD>(shape->matrixRows) > limit) return false;
        }
        code_.push_back(ins);
    }
    version_ = version;
    return true;
}

// Temporaries and the address register start afresh on each call, so nothing carries over between
// vertices. inputs must hold kInputRegisters entries, and constants four floats for each of
// constantCount registers. Outputs that the program does not write keep what the caller put there.
void Program::Run(const Vec4* inputs, const float* constants, std::uint32_t constantCount,
                  Outputs* out) const {
    Vec4 temps[kTempRegisters];
    int address[4] = {0, 0, 0, 0};
    bool model2 = version_ == D3DVS_VERSION(2, 0);

    // The register a source names, `row` registers further on (matrix rows).
    auto fetch = [&](const Operand& op, std::uint32_t row) -> Vec4 {
        Vec4 raw;
        switch (op.type) {
            case kRegTemp: {
                std::uint32_t n = op.number + row;
                if (n < kTempRegisters) raw = temps[n];
                break;
            }
            case kRegInput: {
                std::uint32_t n = op.number + row;
                if (n < kInputRegisters) raw = inputs[n];
                break;
            }
            case kRegConst: {
                // The sum is 64 bits wide so that even the extreme index from a NaN address cannot
                // overflow. An index outside the constants leaves raw at its default value.
                std::int64_t n = static_cast<std::int64_t>(op.number) + row;
                if (op.relative) n += address[op.addressComponent];
                if (n >= 0 && n < static_cast<std::int64_t>(constantCount)) {
                    const float* c = constants + 4 * n;
                    raw = Vec4{{c[0], c[1], c[2], c[3]}};
                }
                break;
            }
            default:
                break;
        }
        Vec4 v;
        // The swizzle comes first and the sign applies to the components it picked.
        for (int i = 0; i < 4; ++i) {
            float f = raw.v[op.swizzle[i]];
            v.v[i] = op.negate ? -f : f;
        }
        return v;
    };

    // Writes the components selected by the mask. Fog and address have their own handling and
    // return early; the other registers share the loop at the end.
    auto store = [&](const Operand& dst, const Vec4& value) {
        Vec4* target = nullptr;
        switch (dst.type) {
            case kRegTemp:
                target = &temps[dst.number];
                break;
            case kRegAttributeOut:
                target = &out->colour[dst.number];
                break;
            case kRegTexCoordOut:
                target = &out->texCoord[dst.number];
                break;
            case kRegRasterOut:
                if (dst.number == kRasterOutPosition) {
                    target = &out->position;
                } else {
                    // oFog is a single value: the first written component.
                    for (int i = 0; i < 4; ++i) {
                        if (dst.mask & (1u << i)) {
                            out->fog = value.v[i];
                            out->fogWritten = true;
                            break;
                        }
                    }
                    return;
                }
                break;
            case kRegAddress:
                for (int i = 0; i < 4; ++i) {
                    if (!(dst.mask & (1u << i))) continue;
                    // Version 1.1 rounds down and 2.0 rounds to nearest, so 2.7 selects 2 or 3.
                    float f = model2 ? std::round(value.v[i]) : std::floor(value.v[i]);
                    address[i] = AddressValue(f);
                }
                return;
            default:
                return;
        }
        for (int i = 0; i < 4; ++i) {
            if (dst.mask & (1u << i)) target->v[i] = value.v[i];
        }
    };

    auto dot = [](const Vec4& a, const Vec4& b, int n) {
        float sum = a.v[0] * b.v[0];
        for (int i = 1; i < n; ++i) sum += a.v[i] * b.v[i];
        return sum;
    };
    auto replicate = [](float f) { return Vec4{{f, f, f, f}}; };

    // The result is built in r and stored after all sources have been read, so an instruction may
    // write a register that it also reads, even a matrix row.
    for (const Instruction& ins : code_) {
        Vec4 r;
        switch (ins.opcode) {
            case kOpMov:
            case kOpMova:
                r = fetch(ins.src[0], 0);
                break;
            case kOpAdd: {
                Vec4 a = fetch(ins.src[0], 0), b = fetch(ins.src[1], 0);
                for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] + b.v[i];
                break;
            }
            case kOpMul: {
                Vec4 a = fetch(ins.src[0], 0), b = fetch(ins.src[1], 0);
                for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] * b.v[i];
                break;
            }
            case kOpMad: {
                Vec4 a = fetch(ins.src[0], 0), b = fetch(ins.src[1], 0), c = fetch(ins.src[2], 0);
                for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] * b.v[i] + c.v[i];
                break;
            }
            case kOpDp3:
                r = replicate(dot(fetch(ins.src[0], 0), fetch(ins.src[1], 0), 3));
                break;
            case kOpDp4:
                r = replicate(dot(fetch(ins.src[0], 0), fetch(ins.src[1], 0), 4));
                break;
            case kOpM4x4:
            case kOpM4x3:
            case kOpM3x3: {
                Vec4 a = fetch(ins.src[0], 0);
                // The name gives width by rows: m4x3 makes three 4-component dot products and m3x3
                // three 3-component ones. With three rows, r's fourth component keeps its default.
                int rows = ins.opcode == kOpM4x4 ? 4 : 3;
                int width = ins.opcode == kOpM3x3 ? 3 : 4;
                for (int row = 0; row < rows; ++row)
                    r.v[row] = dot(a, fetch(ins.src[1], static_cast<std::uint32_t>(row)), width);
                break;
            }
            case kOpMax: {
                Vec4 a = fetch(ins.src[0], 0), b = fetch(ins.src[1], 0);
                // If either value is NaN the comparison is false and b is taken.
                for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] >= b.v[i] ? a.v[i] : b.v[i];
                break;
            }
            case kOpSlt: {
                Vec4 a = fetch(ins.src[0], 0), b = fetch(ins.src[1], 0);
                for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] < b.v[i] ? 1.0f : 0.0f;
                break;
            }
            case kOpRcp:
                // Scalar operations read the last component after the swizzle; a source that
                // repeats one component has it there.
                r = replicate(Reciprocal(fetch(ins.src[0], 0).v[3]));
                break;
            case kOpRsq:
                r = replicate(ReciprocalRoot(fetch(ins.src[0], 0).v[3]));
                break;
            case kOpExpp: {
                float s = fetch(ins.src[0], 0).v[3];
                if (model2) {
                    r = replicate(std::exp2(s));
                } else {
                    // Version 1.1 returns separate parts: for s = 2.5 they are 2^2 = 4, the
                    // fraction 0.5, the full 2^2.5 of about 5.66, and 1.
                    float whole = std::floor(s);
                    r = Vec4{{std::exp2(whole), s - whole, std::exp2(s), 1.0f}};
                }
                break;
            }
            default:
                continue;
        }
        store(ins.dst, r);
    }
}

}  // namespace varnok::vertex_program
