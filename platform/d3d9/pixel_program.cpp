/*
 * Assembles pixel programs of version 1.1 into tokens and evaluates such tokens in software, one
 * set of inputs at a time. Assemble writes the version, then an opcode, a destination and the
 * sources for each statement, then the end token. Decode reads that layout back into instructions
 * and checks every register number and modifier. Run relies on those checks and indexes its
 * register arrays without testing again, so tokens have to pass through Decode first.
 */
#include "platform/d3d9/pixel_program.h"

#include <algorithm>
#include <string_view>

#include "platform/d3d9/shader_tokens.h"

namespace varnok::pixel_program {

namespace {

using namespace shader_tokens;

// The one version token that Assemble writes and Decode accepts.
inline constexpr DWORD kVersion11 = 0xFFFF0101u;
inline constexpr DWORD kOpSub = 3;
inline constexpr DWORD kOpLrp = 18;
inline constexpr DWORD kOpTex = 66;
inline constexpr DWORD kRegTexture = 3;
// Source modifier for one minus the value, written as a 1- prefix.
inline constexpr DWORD kModComplement = 6;

struct OpInfo {
    const char* name;
    DWORD opcode;
    int sources;
};

// Assemble searches this table by name and Decode by opcode. An arithmetic entry added here also
// needs its own case in Run, because the default there computes dp3.
constexpr OpInfo kOps[] = {{"tex", kOpTex, 0}, {"mov", kOpMov, 1}, {"add", kOpAdd, 2}, {"sub", kOpSub, 2},
                           {"mul", kOpMul, 2}, {"mad", kOpMad, 3}, {"lrp", kOpLrp, 3}, {"dp3", kOpDp3, 2}};

// Null marks an opcode outside the table, which makes Decode refuse the program.
const OpInfo* FindOp(DWORD opcode) {
    for (const OpInfo& op : kOps) {
        if (op.opcode == opcode) return &op;
    }
    return nullptr;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The statement of a line without its comment.
std::string_view Statement(std::string_view line) {
    // An absent marker gives npos, so the minimum is the earlier marker, or the whole line when
    // there is none.
    const std::size_t semicolon = line.find(';');
    const std::size_t slashes = line.find("//");
    return Trim(line.substr(0, std::min(semicolon, slashes)));
}

// Position and colour letters name the same four slots, so .xyz and .rgb are equal. An unknown
// letter gives -1.
int Component(char c) {
    switch (c) {
        case 'x':
        case 'r':
            return 0;
        case 'y':
        case 'g':
            return 1;
        case 'z':
        case 'b':
            return 2;
        case 'w':
        case 'a':
            return 3;
        default:
            return -1;
    }
}

// "r0", "t2", "v1", "c7": type and number within the register file.
bool ParseRegister(std::string_view s, DWORD* type, DWORD* number) {
    // Names are exactly one letter and one digit, so r10 fails here whatever the register count.
    if (s.size() != 2 || s[1] < '0' || s[1] > '9') return false;
    const DWORD n = static_cast<DWORD>(s[1] - '0');
    switch (s[0]) {
        case 'r':
            *type = kRegTemp;
            // The comma expression stores the number only when it is in range, then answers true.
            return n < kTemps && (*number = n, true);
        case 't':
            *type = kRegTexture;
            return n < kTextures && (*number = n, true);
        case 'v':
            *type = kRegInput;
            return n < 2 && (*number = n, true);
        case 'c':
            *type = kRegConst;
            return n < kConstants && (*number = n, true);
        default:
            return false;
    }
}

bool ParseDestination(std::string_view s, DWORD* token) {
    const std::size_t dot = s.find('.');
    DWORD type = 0;
    DWORD number = 0;
    if (!ParseRegister(s.substr(0, dot), &type, &number)) return false;
    DWORD mask = 0xF;
    if (dot != std::string_view::npos) {
        mask = 0;
        int last = -1;
        for (char c : s.substr(dot + 1)) {
            const int k = Component(c);
            // Letters must rise strictly, so gr and rr fail, and an unknown letter fails as -1.
            // The mask rgb gives 1 | 2 | 4 = 7.
            if (k <= last) return false;
            mask |= 1u << k;
            last = k;
        }
        if (mask == 0) return false;
    }
    *token = EncodeRegister(type, number) | (mask << kWriteMaskShift);
    return true;
}

bool ParseSource(std::string_view s, DWORD* token) {
    DWORD modifier = 0;
    // The 1 and the minus must touch: "1-r0" and "1- r0" are read as complements, "1 -r0" is
    // refused.
    if (s.substr(0, 2) == "1-") {
        modifier = kModComplement;
        s = Trim(s.substr(2));
    } else if (!s.empty() && s[0] == '-') {
        modifier = kSourceModNegate;
        s = Trim(s.substr(1));
    }
    const std::size_t dot = s.find('.');
    DWORD type = 0;
    DWORD number = 0;
    if (!ParseRegister(s.substr(0, dot), &type, &number)) return false;
    DWORD swizzle = kIdentitySwizzle;
    if (dot != std::string_view::npos) {
        const std::string_view parts = s.substr(dot + 1);
        if (parts.empty() || parts.size() > 4) return false;
        swizzle = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            // A short selector repeats its last letter: .a packs to 0xFF, and .rg is read as r, g,
            // g, g, which packs to 0x54.
            const int k = Component(parts[std::min(i, parts.size() - 1)]);
            if (k < 0) return false;
            swizzle |= static_cast<DWORD>(k) << (2 * i);
        }
    }
    *token = EncodeRegister(type, number) | (swizzle << kSwizzleShift) | (modifier << kSourceModShift);
    return true;
}

// Text without operands gives an empty list, which then fails the operand count in Assemble. The
// parts are views, so the string behind s must outlive them.
std::vector<std::string_view> SplitOperands(std::string_view s) {
    std::vector<std::string_view> parts;
    while (!s.empty()) {
        const std::size_t comma = s.find(',');
        parts.push_back(Trim(s.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        s = s.substr(comma + 1);
    }
    return parts;
}

float Clamp(float v, float low, float high) {
    return v < low ? low : (v > high ? high : v);
}

}  // namespace

// The first statement that is not blank or a comment decides. Any ps_ prefix counts, so ps_2_0
// also answers true and is then refused by Assemble with a message about the version, while text
// with no statement answers false.
bool IsPixelProgramText(const std::string& text) {
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view statement = Statement(rest.substr(0, end));
        if (!statement.empty()) {
            const std::string lower = Lower(statement);
            return lower.rfind("ps_", 0) == 0 || lower.rfind("ps.", 0) == 0;
        }
        if (end == std::string_view::npos) break;
        rest = rest.substr(end + 1);
    }
    return false;
}

bool Assemble(const std::string& text, std::vector<DWORD>* tokens, std::string* error) {
    tokens->clear();
    std::string_view rest(text);
    int lineNumber = 0;
    bool versioned = false;
    // Clears the tokens as well, so a failed text leaves no partial program behind.
    auto fail = [&](const char* message) {
        *error = "line " + std::to_string(lineNumber) + ": " + message;
        tokens->clear();
        return false;
    };
    while (!rest.empty()) {
        ++lineNumber;
        const std::size_t end = rest.find('\n');
        const std::string lower = Lower(Statement(rest.substr(0, end)));
        // Advanced before any continue below, so blank lines and the version line cannot stall the
        // loop.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (lower.empty()) continue;
        if (!versioned) {
            if (lower != "ps_1_1" && lower != "ps.1.1")
                return fail("only pixel programs of version 1.1 are known");
            tokens->push_back(kVersion11);
            versioned = true;
            continue;
        }
        const std::size_t space = lower.find_first_of(" \t");
        const std::string name = lower.substr(0, space);
        const OpInfo* op = nullptr;
        for (const OpInfo& candidate : kOps) {
            if (name == candidate.name) op = &candidate;
        }
        if (!op) return fail("unknown instruction");
        const std::vector<std::string_view> operands = SplitOperands(
            space == std::string::npos ? std::string_view{} : std::string_view(lower).substr(space));
        if (static_cast<int>(operands.size()) != op->sources + 1) return fail("wrong number of operands");
        DWORD destination = 0;
        if (!ParseDestination(operands[0], &destination)) return fail("bad destination register");
        const bool textureDestination = RegisterType(destination) == kRegTexture;
        // Works both ways: tex must write a t register, and no other instruction may, so mov t0,
        // r0 fails.
        if ((op->opcode == kOpTex) != textureDestination) return fail("tex loads texture registers only");
        // The opcode token carries no length; Decode learns the size from the table. mul r0, t0,
        // v0 becomes four tokens.
        tokens->push_back(op->opcode);
        tokens->push_back(destination);
        for (int i = 1; i <= op->sources; ++i) {
            DWORD source = 0;
            if (!ParseSource(operands[static_cast<std::size_t>(i)], &source))
                return fail("bad source register");
            tokens->push_back(source);
        }
    }
    if (!versioned) return fail("no version statement");
    tokens->push_back(kOpEnd);
    return true;
}

bool Program::Decode(const DWORD* tokens, std::size_t count) {
    instructions_.clear();
    textureMask_ = 0;
    // A program needs at least its version and its end token.
    if (count < 2 || tokens[0] != kVersion11) return false;
    std::size_t i = 1;
    while (i < count && tokens[i] != kOpEnd) {
        // Only the low 16 bits are compared, so anything in the upper half of the token is
        // ignored.
        const OpInfo* op = FindOp(tokens[i] & 0xFFFFu);
        // The instruction's last token is at i + 1 + sources and must lie inside the array: a mov
        // at i = 1 uses tokens 1 to 3, so count must be at least 4.
        if (!op || i + 1 + static_cast<std::size_t>(op->sources) >= count) return false;
        Instruction in;
        in.opcode = op->opcode;
        const DWORD destination = tokens[i + 1];
        in.destType = RegisterType(destination);
        in.destNumber = destination & kRegNumberMask;
        in.writeMask = (destination >> kWriteMaskShift) & 0xFu;
        if (op->opcode == kOpTex) {
            if (in.destType != kRegTexture || in.destNumber >= kTextures) return false;
            // Records which textures are loaded so far. A source may read a t register only if its
            // bit is set, so tex has to come before the use.
            textureMask_ |= 1u << in.destNumber;
        } else if (in.destType != kRegTemp || in.destNumber >= kTemps) {
            return false;
        }
        in.sourceCount = op->sources;
        for (int s = 0; s < op->sources; ++s) {
            const DWORD token = tokens[i + 2 + static_cast<std::size_t>(s)];
            Source& source = in.sources[s];
            source.type = RegisterType(token);
            source.number = token & kRegNumberMask;
            source.modifier = (token >> kSourceModShift) & 0xFu;
            for (int k = 0; k < 4; ++k)
                source.swizzle[k] = static_cast<std::uint8_t>((token >> (kSwizzleShift + 2 * k)) & 3u);
            const bool known = (source.type == kRegTemp && source.number < kTemps) ||
                               (source.type == kRegInput && source.number < 2) ||
                               (source.type == kRegConst && source.number < kConstants) ||
                               (source.type == kRegTexture && (textureMask_ >> source.number & 1u) != 0 &&
                                source.number < kTextures);
            if (!known || (source.modifier != 0 && source.modifier != kSourceModNegate &&
                           source.modifier != kModComplement)) {
                return false;
            }
        }
        instructions_.push_back(in);
        // Steps over the opcode, the destination and the sources.
        i += 2 + static_cast<std::size_t>(op->sources);
    }
    // False when the tokens ran out before an end token was met.
    return i < count;
}

Vec4 Program::Run(const Inputs& inputs) const {
    // Registers start at zero on each run, so a temporary read before it is written gives 0.
    Vec4 temps[kTemps] = {};
    Vec4 textures[kTextures] = {};
    auto read = [&](const Source& source) {
        Vec4 value{};
        switch (source.type) {
            case kRegTemp:
                value = temps[source.number];
                break;
            case kRegInput:
                value = inputs.colours[source.number];
                break;
            case kRegConst:
                // Constants lie four floats to a register, so c2 occupies elements 8 to 11. They
                // are limited to -1 to 1 as they are read.
                for (int k = 0; k < 4; ++k)
                    value[k] = Clamp(inputs.constants[source.number * 4 + k], -1.0f, 1.0f);
                break;
            default:
                value = textures[source.number];
                break;
        }
        Vec4 out{};
        for (int k = 0; k < 4; ++k) {
            // The swizzle is applied before the modifier: 1-r0.a with an alpha of 0.25 gives 0.75
            // in all four components.
            const float v = value[source.swizzle[k]];
            out[k] =
                source.modifier == kModComplement ? 1.0f - v : (source.modifier == kSourceModNegate ? -v : v);
        }
        return out;
    };
    for (const Instruction& in : instructions_) {
        if (in.opcode == kOpTex) {
            // The inputs already hold a value for each texture register, so tex just copies it,
            // all four components whatever the write mask.
            textures[in.destNumber] = inputs.textures[in.destNumber];
            continue;
        }
        // Sources are copied out before anything is written, so an instruction may read the
        // register it writes, as in add r0, r0, r1.
        const Vec4 a = read(in.sources[0]);
        const Vec4 b = in.sourceCount > 1 ? read(in.sources[1]) : Vec4{};
        const Vec4 c = in.sourceCount > 2 ? read(in.sources[2]) : Vec4{};
        Vec4 result{};
        // Leaves out the fourth component and is computed once, because dp3 puts the same sum in
        // each component.
        const float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        for (int k = 0; k < 4; ++k) {
            switch (in.opcode) {
                case kOpMov:
                    result[k] = a[k];
                    break;
                case kOpAdd:
                    result[k] = a[k] + b[k];
                    break;
                case kOpSub:
                    result[k] = a[k] - b[k];
                    break;
                case kOpMul:
                    result[k] = a[k] * b[k];
                    break;
                case kOpMad:
                    result[k] = a[k] * b[k] + c[k];
                    break;
                case kOpLrp:
                    // a weighs b against c: with a = 0.25, b = 1 and c = 0.5 the result is 0.25 +
                    // 0.375 = 0.625.
                    result[k] = a[k] * b[k] + (1.0f - a[k]) * c[k];
                    break;
                default:  // dp3
                    result[k] = dot;
                    break;
            }
        }
        Vec4& destination = temps[in.destNumber];
        for (int k = 0; k < 4; ++k) {
            // Components outside the mask keep their old value. Stored results are limited to -1
            // to 1, so 0.8 + 0.7 is kept as 1 and later instructions never see 1.5.
            if (in.writeMask >> k & 1u) destination[k] = Clamp(result[k], -1.0f, 1.0f);
        }
    }
    // r0 is the program's output. Negative values, allowed in temporaries, become 0 here.
    Vec4 out = temps[0];
    for (float& v : out) v = Clamp(v, 0.0f, 1.0f);
    return out;
}

}  // namespace varnok::pixel_program
