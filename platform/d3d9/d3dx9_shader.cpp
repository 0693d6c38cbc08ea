/*
 * Turns shader text into tokens and hands them back in reference-counted byte buffers. The public
 * entry checks its arguments, sends the text to the pixel or the vertex assembler according to its
 * first statement, and copies either the tokens or the error text into a new buffer. The vertex
 * assembler works line by line: the version first, then input declarations, then instructions. The
 * version, the declared inputs and usages and the tokens so far persist between lines, and later
 * checks and encodings depend on them. Its caller's token list is written only once the whole text
 * is accepted.
 */
#include "platform/d3d9/d3dx9_shader.h"

#include <atomic>
#include <cstring>
#include <string_view>

#include "platform/d3d9/d3d9_constants.h"
#include "platform/d3d9/pixel_program.h"
#include "platform/d3d9/shader_tokens.h"

namespace varnok {

namespace {

using namespace shader_tokens;

// Starts with one reference, which belongs to whoever asked for the buffer. It deletes itself, so
// it must be created with new.
class MemoryBuffer final : public ID3DXBuffer {
public:
    explicit MemoryBuffer(DWORD bytes) : bytes_(bytes, 0) {}
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is kept in a local because refs_ is gone after the delete. The atomic
        // decrement lets just one caller see zero.
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    // The vector is never resized, so this pointer holds until the last Release.
    void* GetBufferPointer() override { return bytes_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

private:
    std::vector<std::uint8_t> bytes_;
    std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT D3DXCreateBuffer(DWORD bytes, ID3DXBuffer** buffer) {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = new MemoryBuffer(bytes);
    return D3D_OK;
}

namespace shader_asm {

namespace {

// What an opcode reads and the models that know it.
struct OpcodeInfo {
    const char* name;
    DWORD opcode;
    // Operands after the destination. Instruction expects sources + 1 operands, with nop handled
    // apart.
    int sources;
    bool scalar;     // reads one component of its source
    int matrixRows;  // 0, or rows of the matrix its second source starts
    bool v11;        // known to vs_1_1
    bool v20;        // known to vs_2_0 and vs_2_x
};

// Matched against lowered text, so names here must be lower case. Only mova is unknown to vs_1_1,
// where mov loads the address register instead.
constexpr OpcodeInfo kOpcodes[] = {
    {"nop", kOpNop, 0, false, 0, true, true},    {"mov", kOpMov, 1, false, 0, true, true},
    {"mova", kOpMova, 1, false, 0, false, true}, {"add", kOpAdd, 2, false, 0, true, true},
    {"mul", kOpMul, 2, false, 0, true, true},    {"mad", kOpMad, 3, false, 0, true, true},
    {"dp3", kOpDp3, 2, false, 0, true, true},    {"dp4", kOpDp4, 2, false, 0, true, true},
    {"m4x4", kOpM4x4, 2, false, 4, true, true},  {"m4x3", kOpM4x3, 2, false, 3, true, true},
    {"m3x3", kOpM3x3, 2, false, 3, true, true},  {"max", kOpMax, 2, false, 0, true, true},
    {"slt", kOpSlt, 2, false, 0, true, true},    {"rsq", kOpRsq, 1, true, 0, true, true},
    {"rcp", kOpRcp, 1, true, 0, true, true},     {"expp", kOpExpp, 1, true, 0, true, true},
};

struct UsageName {
    const char* name;
    DWORD usage;
};

// The names hold no digits, because Declaration cuts the text at the first digit and reads the
// rest as the usage index: dcl_texcoord3 is texcoord with index 3.
constexpr UsageName kUsages[] = {
    {"position", D3DDECLUSAGE_POSITION},
    {"blendweight", D3DDECLUSAGE_BLENDWEIGHT},
    {"blendindices", D3DDECLUSAGE_BLENDINDICES},
    {"normal", D3DDECLUSAGE_NORMAL},
    {"psize", D3DDECLUSAGE_PSIZE},
    {"texcoord", D3DDECLUSAGE_TEXCOORD},
    {"tangent", D3DDECLUSAGE_TANGENT},
    {"binormal", D3DDECLUSAGE_BINORMAL},
    {"color", D3DDECLUSAGE_COLOR},
    {"fog", D3DDECLUSAGE_FOG},
    {"depth", D3DDECLUSAGE_DEPTH},
    {"sample", D3DDECLUSAGE_SAMPLE},
};

// The carriage return is stripped as well because Run splits on line feeds only, so text with CRLF
// endings leaves one at the end of each line. The result still points into the caller's text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Changes A to Z only, independent of the locale, so that opcodes, registers and masks can be
// written in either case.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// A decimal number of at most four digits; false for anything else.
bool ParseNumber(std::string_view s, int* out) {
    s = Trim(s);
    // At most four digits keeps the value within 9999, so the sum below cannot overflow an int.
    if (s.empty() || s.size() > 4) return false;
    int value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    *out = value;
    return true;
}

// The -1 for an unknown letter also serves the write mask check, where it can never exceed the
// previous component.
int ComponentIndex(char c) {
    switch (c) {
        case 'x':
            return 0;
        case 'y':
            return 1;
        case 'z':
            return 2;
        case 'w':
            return 3;
        default:
            return -1;
    }
}

struct Register {
    DWORD type = 0;
    // For a relative constant this is the fixed part of the index, to which the address component
    // is added.
    int number = 0;
    bool relative = false;
    int addressComponent = 0;  // of a0, for relative constants
};

// "r3", "v14", "c7", "c[5 + 2]", "c[a0.x + 9]", "oPos", "oFog", "oD1", "oT2", "a0".
bool ParseRegister(std::string_view text, Register* reg, std::string* error) {
    std::string name = Lower(Trim(text));
    // Accepts 0 to limit - 1 after the prefix. A failure is final: a name such as rx is reported
    // as out of range and not tried as another kind of register.
    auto numbered = [&](std::size_t prefix, DWORD type, int limit) {
        int n = 0;
        if (!ParseNumber(std::string_view(name).substr(prefix), &n) || n >= limit) {
            *error = "register out of range: " + name;
            return false;
        }
        reg->type = type;
        reg->number = n;
        return true;
    };
    // Position and fog share one register type and differ only in their number.
    if (name == "opos") {
        reg->type = kRegRasterOut;
        reg->number = static_cast<int>(kRasterOutPosition);
        return true;
    }
    if (name == "ofog") {
        reg->type = kRegRasterOut;
        reg->number = static_cast<int>(kRasterOutFog);
        return true;
    }
    if (name == "a0") {
        reg->type = kRegAddress;
        reg->number = 0;
        return true;
    }
    if (name.size() >= 3 && name[0] == 'o' && name[1] == 'd')
        return numbered(2, kRegAttributeOut, kColourOutputs);
    if (name.size() >= 3 && name[0] == 'o' && name[1] == 't')
        return numbered(2, kRegTexCoordOut, kTexCoordOutputs);
    if (name.size() >= 2 && name[0] == 'r') return numbered(1, kRegTemp, kTempRegisters);
    if (name.size() >= 2 && name[0] == 'v') return numbered(1, kRegInput, kInputRegisters);
    // The bracketed form is left to the index parser below.
    if (name.size() >= 2 && name[0] == 'c' && name[1] != '[') return numbered(1, kRegConst, 256);
    if (name.size() >= 3 && name[0] == 'c' && name[1] == '[' && name.back() == ']') {
        // A sum of numbers with at most one address-register component.
        std::string_view inside = std::string_view(name).substr(2, name.size() - 3);
        int offset = 0;
        bool haveAddress = false;
        int sign = 1;
        std::size_t pos = 0;
        bool expectTerm = true;
        // Each pass takes one term, with the sign that preceded it. c[a0.x + 9] sets the address
        // component, then adds 9 to the offset; c[5 + 2] ends as plain c7. pos may equal the
        // length: after a trailing sign, as in c[5 +], one more pass meets an empty term and
        // fails. A leading sign fails the same way.
        while (pos <= inside.size()) {
            std::size_t next = inside.find_first_of("+-", pos);
            std::string_view term =
                Trim(inside.substr(pos, next == std::string_view::npos ? next : next - pos));
            if (term.empty()) {
                *error = "bad constant index: " + name;
                return false;
            }
            if (term.size() == 4 && term.substr(0, 3) == "a0." && ComponentIndex(term[3]) >= 0) {
                // The address component may be added once and never subtracted, so c[5 - a0.x] and
                // c[a0.x + a0.y] are both refused.
                if (haveAddress || sign < 0) {
                    *error = "bad relative address: " + name;
                    return false;
                }
                haveAddress = true;
                reg->addressComponent = ComponentIndex(term[3]);
            } else {
                int n = 0;
                if (!ParseNumber(term, &n)) {
                    *error = "bad constant index: " + name;
                    return false;
                }
                offset += sign * n;
            }
            expectTerm = false;
            if (next == std::string_view::npos) break;
            sign = inside[next] == '-' ? -1 : 1;
            pos = next + 1;
            expectTerm = true;
        }
        // The fixed part must lie in 0 to 255 by itself, even beside an address register: c[a0.x -
        // 3] is refused, while c[9 - 2] is c7.
        if (expectTerm || offset < 0 || offset > 255) {
            *error = "constant index out of range: " + name;
            return false;
        }
        reg->type = kRegConst;
        reg->number = offset;
        reg->relative = haveAddress;
        return true;
    }
    *error = "unknown register: " + name;
    return false;
}

// Splits "reg.suffix" at the last dot outside brackets.
void SplitSuffix(std::string_view text, std::string_view* reg, std::string_view* suffix) {
    // An index can hold a dot of its own, so a dot before the closing bracket is no suffix: c[a0.x
    // + 9] has none, c[a0.x + 9].xy has xy. Without a suffix the view's data() is null, while
    // "r0." gives an empty view that is not null; callers rely on that difference.
    std::size_t close = text.rfind(']');
    std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || (close != std::string_view::npos && dot < close)) {
        *reg = text;
        *suffix = {};
        return;
    }
    *reg = text.substr(0, dot);
    *suffix = text.substr(dot + 1);
}

struct Destination {
    Register reg;
    // Bit 0 is x and bit 3 is w. Without a suffix all four components are written.
    DWORD mask = 0xF;
};

bool ParseDestination(std::string_view text, Destination* dst, std::string* error) {
    std::string_view regText, suffix;
    SplitSuffix(Trim(text), &regText, &suffix);
    if (!ParseRegister(regText, &dst->reg, error)) return false;
    // Output and address registers pass here; which opcode may load a0 is decided in Instruction.
    if (dst->reg.type == kRegInput || dst->reg.type == kRegConst) {
        *error = "cannot write an input or constant register";
        return false;
    }
    if (suffix.data() == nullptr || (suffix.empty() && text.find('.') == std::string_view::npos)) {
        dst->mask = 0xF;
        return true;
    }
    std::string mask = Lower(suffix);
    DWORD bits = 0;
    int last = -1;
    for (char c : mask) {
        int i = ComponentIndex(c);
        // Components must rise strictly, so yx and xx fail, and so does an unknown letter, since
        // last starts at -1. The mask xz gives 1 | 4 = 5.
        if (i <= last) {
            *error = "bad write mask: " + mask;
            return false;
        }
        bits |= 1u << i;
        last = i;
    }
    // Reached by a bare trailing dot, as in "r0.", where the loop had nothing to read.
    if (bits == 0) {
        *error = "empty write mask";
        return false;
    }
    dst->mask = bits;
    return true;
}

struct Source {
    Register reg;
    bool negate = false;
    // Two bits for each component read, the first in the lowest bits.
    DWORD swizzle = kIdentitySwizzle;
};

bool ParseSource(std::string_view text, Source* src, std::string* error) {
    text = Trim(text);
    // The sign must come off first, because ParseRegister would refuse a name that begins with it.
    if (!text.empty() && text.front() == '-') {
        src->negate = true;
        text = Trim(text.substr(1));
    }
    std::string_view regText, suffix;
    SplitSuffix(text, &regText, &suffix);
    if (!ParseRegister(regText, &src->reg, error)) return false;
    if (src->reg.type != kRegTemp && src->reg.type != kRegInput && src->reg.type != kRegConst) {
        *error = "cannot read an output or address register";
        return false;
    }
    if (suffix.data() == nullptr) return true;
    std::string swizzle = Lower(suffix);
    if (swizzle.empty() || swizzle.size() > 4) {
        *error = "bad swizzle: " + swizzle;
        return false;
    }
    DWORD bits = 0;
    int component = 0;
    // A short swizzle repeats its last letter: yz is read as y, z, z, z, which packs to 1 | 2 << 2
    // | 2 << 4 | 2 << 6 = 0xA9.
    for (int i = 0; i < 4; ++i) {
        if (i < static_cast<int>(swizzle.size())) {
            component = ComponentIndex(swizzle[static_cast<std::size_t>(i)]);
            if (component < 0) {
                *error = "bad swizzle: " + swizzle;
                return false;
            }
        }
        bits |= static_cast<DWORD>(component) << (2 * i);
    }
    src->swizzle = bits;
    return true;
}

bool IsReplicate(DWORD swizzle) {
    DWORD c = swizzle & 3u;
    return swizzle == (c | (c << 2) | (c << 4) | (c << 6));
}

// Holds the state of a single text. Run moves the tokens away and nothing resets the version or
// the declarations, so each text needs a fresh object, which Assemble provides.
class Assembler {
public:
    bool Run(const std::string& text, std::vector<DWORD>* tokens, std::string* error) {
        std::size_t start = 0;
        int line = 0;
        // The bound includes the length itself, so empty text, or text ending in a line feed,
        // yields one last empty line, which Line accepts.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            ++line;
            std::string message;
            if (!Line(std::string_view(text).substr(start, end - start), &message)) {
                *error = "line " + std::to_string(line) + ": " + message;
                return false;
            }
            start = end + 1;
        }
        // Reached when the text holds nothing but blank lines and comments.
        if (version_ == 0) {
            *error = "no version line";
            return false;
        }
        out_.push_back(kOpEnd);
        *tokens = std::move(out_);
        return true;
    }

private:
    bool Line(std::string_view line, std::string* error) {
        // A marker that is absent gives npos, the largest value, so the minimum is the earlier
        // marker, or npos when the line has no comment.
        std::size_t comment = std::min(line.find("//"), line.find(';'));
        if (comment != std::string_view::npos) line = line.substr(0, comment);
        line = Trim(line);
        if (line.empty()) return true;
        std::size_t space = line.find_first_of(" \t");
        std::string op = Lower(line.substr(0, space));
        std::string_view rest =
            space == std::string_view::npos ? std::string_view{} : Trim(line.substr(space));
        // Until a version is set, any statement is taken for the version line, so an instruction
        // placed first fails as an unknown version.
        if (version_ == 0) return Version(op, rest, error);
        if (op == "vs_1_1" || op == "vs_2_0" || op == "vs_2_x") {
            *error = "second version line";
            return false;
        }
        std::vector<std::string_view> operands;
        if (!rest.empty()) {
            std::size_t pos = 0;
            // Empty operands are kept: "mov r0," counts as two operands and then fails when the
            // empty one is read as a register.
            while (true) {
                std::size_t comma = rest.find(',', pos);
                operands.push_back(
                    Trim(rest.substr(pos, comma == std::string_view::npos ? comma : comma - pos)));
                if (comma == std::string_view::npos) break;
                pos = comma + 1;
            }
        }
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (op.rfind("dcl_", 0) == 0) return Declaration(op.substr(4), operands, error);
        return Instruction(op, operands, error);
    }

    bool Version(const std::string& op, std::string_view rest, std::string* error) {
        if (!rest.empty()) {
            *error = "unexpected text after the version";
            return false;
        }
        if (op == "vs_1_1") {
            version_ = D3DVS_VERSION(1, 1);
        } else if (op == "vs_2_0" || op == "vs_2_x") {
            version_ = D3DVS_VERSION(2, 0);
        } else {
            *error = "unknown version: " + op;
            return false;
        }
        out_.push_back(version_);
        return true;
    }

    bool Model2() const { return version_ >= D3DVS_VERSION(2, 0); }

    // Only model 2 tokens carry the number of tokens that follow. Under vs_1_1 the field stays
    // zero.
    DWORD InstructionToken(DWORD opcode, DWORD following) const {
        return opcode | (Model2() ? (following << kLengthShift) : 0u);
    }

    bool Declaration(const std::string& usageText, const std::vector<std::string_view>& operands,
                     std::string* error) {
        if (seenInstruction_) {
            *error = "declaration after an instruction";
            return false;
        }
        // Without digits the whole text is the name and the index stays 0, so dcl_position means
        // the same as dcl_position0.
        std::size_t digits = usageText.find_first_of("0123456789");
        std::string name = usageText.substr(0, digits);
        int index = 0;
        if (digits != std::string::npos && (!ParseNumber(usageText.substr(digits), &index) || index > 15)) {
            *error = "bad usage index: " + usageText;
            return false;
        }
        const UsageName* usage = nullptr;
        for (const UsageName& u : kUsages) {
            if (name == u.name) usage = &u;
        }
        if (!usage) {
            *error = "unknown usage: " + name;
            return false;
        }
        if (operands.size() != 1) {
            *error = "a declaration names one register";
            return false;
        }
        std::string_view regText, suffix;
        SplitSuffix(operands[0], &regText, &suffix);
        Register reg;
        if (!ParseRegister(regText, &reg, error)) return false;
        if (reg.type != kRegInput) {
            *error = "only input registers are declared";
            return false;
        }
        DWORD mask = 0xF;
        // The destination parser is borrowed with a placeholder r0, so a declaration's mask obeys
        // the same rules of order, and "v0." fails as an empty mask.
        if (suffix.data() != nullptr) {
            Destination d;
            if (!ParseDestination(std::string("r0.") + std::string(suffix), &d, error)) return false;
            mask = d.mask;
        }
        DWORD bit = 1u << reg.number;
        if (declared_ & bit) {
            *error = "input declared twice";
            return false;
        }
        // A key holds the usage above the low eight bits and the index, at most 15, within them:
        // usage 5 with index 3 is 0x503. Texcoord 0 and texcoord 1 can therefore stand side by
        // side, while a second texcoord 0 is refused.
        for (DWORD key : usages_) {
            if (key == ((usage->usage << 8) | static_cast<DWORD>(index))) {
                *error = "usage declared twice";
                return false;
            }
        }
        usages_.push_back((usage->usage << 8) | static_cast<DWORD>(index));
        declared_ |= bit;
        // Two tokens follow: the usage with its index, then the input register with its mask.
        out_.push_back(InstructionToken(kOpDcl, 2));
        out_.push_back(EncodeUsage(usage->usage, static_cast<DWORD>(index)));
        out_.push_back(EncodeRegister(kRegInput, static_cast<DWORD>(reg.number)) | (mask << kWriteMaskShift));
        return true;
    }

    bool Instruction(const std::string& op, const std::vector<std::string_view>& operands,
                     std::string* error) {
        const OpcodeInfo* info = nullptr;
        for (const OpcodeInfo& o : kOpcodes) {
            // An opcode the current model lacks is treated like a misspelt one, so mova under
            // vs_1_1 is an unknown instruction.
            if (op == o.name && (Model2() ? o.v20 : o.v11)) info = &o;
        }
        if (!info) {
            *error = "unknown instruction: " + op;
            return false;
        }
        // Set for nop too, so even a nop closes the declaration section.
        seenInstruction_ = true;
        if (info->opcode == kOpNop) {
            if (!operands.empty()) {
                *error = "nop takes no operands";
                return false;
            }
            out_.push_back(InstructionToken(kOpNop, 0));
            return true;
        }
        if (static_cast<int>(operands.size()) != info->sources + 1) {
            *error = op + " takes " + std::to_string(info->sources + 1) + " operands";
            return false;
        }
        Destination dst;
        if (!ParseDestination(operands[0], &dst, error)) return false;
        bool toAddress = dst.reg.type == kRegAddress;
        if (toAddress) {
            // vs_1_1 loads a0.x with mov; later models only with mova (any components).
            bool allowed = Model2() ? info->opcode == kOpMova : (info->opcode == kOpMov && dst.mask == 1u);
            if (!allowed) {
                *error = "the address register is loaded by " + std::string(Model2() ? "mova" : "mov a0.x");
                return false;
            }
        } else if (info->opcode == kOpMova) {
            *error = "mova writes the address register";
            return false;
        }
        // These matrix products yield three components, so the mask must be exactly x, y and z: 1
        // + 2 + 4 = 7. Since an absent mask means 0xF, .xyz has to be written out.
        if (info->opcode == kOpM4x3 || info->opcode == kOpM3x3) {
            if (dst.mask != 0x7u) {
                *error = op + " writes .xyz";
                return false;
            }
        }
        std::vector<Source> sources(static_cast<std::size_t>(info->sources));
        for (int i = 0; i < info->sources; ++i) {
            if (!ParseSource(operands[static_cast<std::size_t>(i) + 1], &sources[static_cast<std::size_t>(i)],
                             error))
                return false;
        }
        int constantsRead = 0;
        Register firstConstant;
        for (int i = 0; i < info->sources; ++i) {
            const Source& s = sources[static_cast<std::size_t>(i)];
            // Declarations cannot follow instructions, so declared_ is already complete here and a
            // missing bit is a real omission.
            if (s.reg.type == kRegInput && !(declared_ & (1u << s.reg.number))) {
                *error = "input v" + std::to_string(s.reg.number) + " is not declared";
                return false;
            }
            // The vs_1_1 encoding below marks relative addressing with a single bit and has no
            // place to name a component, so only x can be meant.
            if (s.reg.relative && !Model2() && s.reg.addressComponent != 0) {
                *error = "vs_1_1 addresses constants with a0.x only";
                return false;
            }
            if (s.reg.type == kRegConst) {
                // One constant register may be read several times: mul r0, c4.x, c4.y passes,
                // while c4 beside c5 does not. c4 and c[a0.x + 4] count as different registers
                // although their numbers match.
                bool same = constantsRead > 0 && firstConstant.number == s.reg.number &&
                            firstConstant.relative == s.reg.relative &&
                            (!s.reg.relative || firstConstant.addressComponent == s.reg.addressComponent);
                if (constantsRead > 0 && !same) {
                    *error = "one constant register per instruction";
                    return false;
                }
                firstConstant = s.reg;
                ++constantsRead;
            }
            // Under model 2, rcp r0, r1 fails because a missing swizzle means xyzw; r1.x passes.
            // vs_1_1 text is not held to this.
            if (info->scalar && Model2() && !IsReplicate(s.swizzle)) {
                *error = op + " needs a single-component source";
                return false;
            }
        }
        if (info->matrixRows > 0) {
            const Source& m = sources[1];
            if (m.swizzle != kIdentitySwizzle || m.negate) {
                *error = "the matrix operand takes no swizzle or negation";
                return false;
            }
            // The rows are consecutive registers starting at the operand. m4x4 with c252 ends at
            // 255 and passes; with c253 it would end at 256 and fails.
            int last = m.reg.number + info->matrixRows - 1;
            int limit = m.reg.type == kRegTemp    ? static_cast<int>(kTempRegisters)
                        : m.reg.type == kRegInput ? static_cast<int>(kInputRegisters)
                                                  : 256;
            if (last >= limit) {
                *error = "matrix runs past the register file";
                return false;
            }
        }
        // Gathered apart from out_ because the instruction token goes first and, under model 2,
        // must already hold their count.
        std::vector<DWORD> params;
        params.push_back(EncodeRegister(dst.reg.type, static_cast<DWORD>(dst.reg.number)) |
                         (dst.mask << kWriteMaskShift));
        for (const Source& s : sources) {
            DWORD token = EncodeRegister(s.reg.type, static_cast<DWORD>(s.reg.number)) |
                          (s.swizzle << kSwizzleShift) |
                          ((s.negate ? kSourceModNegate : 0u) << kSourceModShift);
            if (s.reg.relative) token |= kRelativeBit;
            params.push_back(token);
            // Model 2 names the address component in a token of its own after the source,
            // replicated into all four swizzle slots. mov r0, c[a0.x + 9] thus has three parameter
            // tokens, against two under vs_1_1.
            if (s.reg.relative && Model2()) {
                DWORD c = static_cast<DWORD>(s.reg.addressComponent);
                params.push_back(EncodeRegister(kRegAddress, 0) |
                                 ((c | (c << 2) | (c << 4) | (c << 6)) << kSwizzleShift));
            }
        }
        out_.push_back(InstructionToken(info->opcode, static_cast<DWORD>(params.size())));
        out_.insert(out_.end(), params.begin(), params.end());
        return true;
    }

    // Zero means that no version line has been read yet.
    DWORD version_ = 0;
    bool seenInstruction_ = false;
    // Bit n is set once input register vn has been declared.
    DWORD declared_ = 0;
    std::vector<DWORD> usages_;
    std::vector<DWORD> out_;
};

}  // namespace

bool Assemble(const std::string& text, std::vector<DWORD>* tokens, std::string* error) {
    Assembler assembler;
    return assembler.Run(text, tokens, error);
}

}  // namespace shader_asm

HRESULT D3DXAssembleShader(const char* text, UINT length, const D3DXMACRO* defines, ID3DXInclude* include,
                           DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errors) {
    (void)flags;
    // Both outputs are cleared before the arguments are checked, so a failed call does not leave a
    // stale pointer in either.
    if (shader) *shader = nullptr;
    if (errors) *errors = nullptr;
    if (!text || !shader || defines || include) return D3DERR_INVALIDCALL;
    std::vector<DWORD> tokens;
    std::string error;
    // The copy goes by length, so the text needs no terminating zero.
    const std::string source(text, length);
    const bool assembled = pixel_program::IsPixelProgramText(source)
                               ? pixel_program::Assemble(source, &tokens, &error)
                               : shader_asm::Assemble(source, &tokens, &error);
    if (!assembled) {
        if (errors) {
            // The extra byte holds the terminating zero, so the message can be read as a C string;
            // GetBufferSize counts that byte too.
            D3DXCreateBuffer(static_cast<DWORD>(error.size() + 1), errors);
            std::memcpy((*errors)->GetBufferPointer(), error.c_str(), error.size() + 1);
        }
        return D3DXERR_INVALIDDATA;
    }
    // Buffers are sized in bytes, not tokens: five tokens take 20 bytes.
    DWORD bytes = static_cast<DWORD>(tokens.size() * sizeof(DWORD));
    D3DXCreateBuffer(bytes, shader);
    std::memcpy((*shader)->GetBufferPointer(), tokens.data(), bytes);
    return D3D_OK;
}

}  // namespace varnok
