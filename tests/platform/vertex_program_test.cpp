// The shader assembler and the vertex-program interpreter, without a device.
#include "platform/d3d9/vertex_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/d3d9/d3dx9_shader.h"

namespace varnok::test {
namespace {

using vertex_program::Outputs;
using vertex_program::Program;
using vertex_program::Vec4;

// Returns the tokens even when assembly fails, since gtest's fatal ASSERT macros can't be used in
// a function that returns a value. The failure message then carries the assembler's error and the
// whole text, because the same helper serves many programs.
std::vector<DWORD> AssembleOk(const std::string& text) {
    std::vector<DWORD> tokens;
    std::string error;
    EXPECT_TRUE(shader_asm::Assemble(text, &tokens, &error)) << error << "\n" << text;
    return tokens;
}

// Runs `body` after declaring v0 as position, v1 as normal; constants c0..c7
// are given, the rest zero. Answers the outputs.
Outputs RunBody(const std::string& version, const std::string& body, Vec4 v0, Vec4 v1,
                const std::vector<Vec4>& constants, std::uint32_t constantCount = 256) {
    // The two declarations go straight after the version because the assembler refuses a
    // declaration that follows code. A body must therefore not declare v0, v1, position0 or
    // normal0 again, as a second declaration of an input or usage is refused too.
    std::vector<DWORD> tokens = AssembleOk(version + "\ndcl_position0 v0\ndcl_normal0 v1\n" + body);
    Program program;
    EXPECT_TRUE(program.Decode(tokens.data(), tokens.size()));
    Vec4 inputs[16];
    // Registers no test supplies hold (0, 0, 0, 1), so a body reading beyond v1 would see a fixed
    // value rather than uninitialised memory.
    for (Vec4& v : inputs) v = Vec4{{0, 0, 0, 1}};
    inputs[0] = v0;
    inputs[1] = v1;
    // The buffer spans all 256 registers whatever constantCount says, so a test can place values
    // beyond the count and see whether Run ignores them. The copy below has no bound of its own: a
    // caller may pass at most 256 constants.
    std::vector<float> file(4 * 256, 0.0f);
    for (std::size_t i = 0; i < constants.size(); ++i)
        std::memcpy(&file[4 * i], constants[i].v, sizeof(float) * 4);
    Outputs out;
    program.Run(inputs, file.data(), constantCount, &out);
    return out;
}

// The first assembled tokens, each in the program's token layout: version,
// dcl (opcode 31, two following tokens), usage token, input register v0 with
// a full mask, m4x4 (opcode 20, three tokens), oPos, v0 and c0 with the
// identity swizzle, end.
TEST(ShaderAssembler, TokensFollowTheProgramLayout) {
    // The swizzle byte holds two bits per component with x lowest, so the identity xyzw is 11 10
    // 01 00, or E4. The length in bits 24 to 27 counts the tokens after the instruction: 3 for
    // m4x4 with one destination and two sources.
    std::vector<DWORD> tokens = AssembleOk("vs_2_0\ndcl_position0 v0\nm4x4 oPos.xyzw, v0, c[0]\n");
    const std::vector<DWORD> expected = {0xFFFE0200u, 0x0200001Fu, 0x80000000u, 0x900F0000u, 0x03000014u,
                                         0xC00F0000u, 0x90E40000u, 0xA0E40000u, 0x0000FFFFu};
    EXPECT_EQ(tokens, expected);
    // vs_1_1 carries no instruction lengths and no address token after a relative constant.
    tokens = AssembleOk("vs_1_1\ndcl_blendindices0 v2\nmov a0.x, v2.x\nmov r0, -c[a0.x + 3].y\n");
    // The last operand, 0xA1552003, packs everything -c[a0.x + 3].y asks for: 1 in bits 24 to 27
    // negates, 55 repeats y in all four components, 2000 marks the relative address and 3 is the
    // offset.
    const std::vector<DWORD> expected11 = {0xFFFE0101u, 0x0000001Fu, 0x80000002u, 0x900F0002u,
                                           0x00000001u, 0xB0010000u, 0x90000002u, 0x00000001u,
                                           0x800F0000u, 0xA1552003u, 0x0000FFFFu};
    EXPECT_EQ(tokens, expected11);
    // vs_2_0 follows a relative constant with the address register and its component.
    tokens = AssembleOk("vs_2_0\ndcl_blendindices0 v2\nmova a0.xy, v2\nmov r1.xz, c[a0.y + 1 + 2]\n");
    // One version token, three for dcl, three for mova, four for mov and the end token make 12.
    // The check is fatal because the lines below index up to token 10.
    ASSERT_EQ(tokens.size(), 12u);
    EXPECT_EQ(tokens[4], 0x0200002Eu);   // mova, two tokens
    EXPECT_EQ(tokens[5], 0xB0030000u);   // a0.xy
    EXPECT_EQ(tokens[7], 0x03000001u);   // mov, three tokens
    // Mask bits are x = 1, y = 2, z = 4 and w = 8, so .xz gives 5 and the .xy above gives 3.
    EXPECT_EQ(tokens[8], 0x80050001u);   // r1.xz
    // The two literal terms 1 + 2 are folded into the single offset 3.
    EXPECT_EQ(tokens[9], 0xA0E42003u);   // c[3], relative
    EXPECT_EQ(tokens[10], 0xB0550000u);  // a0.y
}

// A refusal must come with a message, but only its presence is checked, not its wording. Matrix
// operands count for all the rows they read: m4x4 from r9 needs r9 to r12, and the temporaries end
// at r11.
TEST(ShaderAssembler, BadLinesFailTheWholeText) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"no_version", "dcl_position0 v0\n"},
        {"unknown_version", "vs_3_0\n"},
        {"second_version", "vs_2_0\nvs_2_0\n"},
        {"unknown_instruction", "vs_2_0\nfrob r0, r1\n"},
        {"temp_past_r11", "vs_2_0\nmov r12, c0\n"},
        {"input_past_v15", "vs_2_0\ndcl_position0 v16\n"},
        {"constant_past_255", "vs_2_0\nmov r0, c[256]\n"},
        {"negative_constant", "vs_2_0\nmov r0, c[-1]\n"},
        {"two_address_terms", "vs_2_0\nmov r0, c[a0.x + a0.y]\n"},
        {"mova_in_vs_1_1", "vs_1_1\ndcl_blendindices0 v2\nmova a0.x, v2.x\n"},
        {"mov_to_a0_in_vs_2_0", "vs_2_0\ndcl_blendindices0 v2\nmov a0.x, v2.x\n"},
        {"vs_1_1_addresses_with_y", "vs_1_1\nmov r0, c[a0.y + 1]\n"},
        {"m4x3_without_xyz", "vs_2_0\ndcl_position0 v0\nm4x3 r0, v0, c0\n"},
        {"m4x4_matrix_swizzled", "vs_2_0\ndcl_position0 v0\nm4x4 r0, v0, c0.x\n"},
        {"matrix_past_the_temps", "vs_2_0\ndcl_position0 v0\nm4x4 r0, v0, r9\n"},
        {"two_constants", "vs_2_0\nadd r0, c1, c2\n"},
        {"undeclared_input", "vs_2_0\nmov r0, v3\n"},
        {"declaration_after_code", "vs_2_0\nmov r0, c0\ndcl_position0 v0\n"},
        {"input_declared_twice", "vs_2_0\ndcl_position0 v0\ndcl_normal0 v0\n"},
        {"usage_declared_twice", "vs_2_0\ndcl_position0 v0\ndcl_position0 v1\n"},
        {"rsq_of_a_vector_in_vs_2_0", "vs_2_0\nrsq r0, r1\n"},
        {"mask_out_of_order", "vs_2_0\nmov r0.yx, c0\n"},
        {"empty_mask", "vs_2_0\nmov r0., c0\n"},
        {"bad_swizzle", "vs_2_0\nmov r0, c0.xq\n"},
        {"write_to_constant", "vs_2_0\nmov c0, r0\n"},
        {"read_from_output", "vs_2_0\nmov r0, oPos\n"},
        {"missing_operand", "vs_2_0\nadd r0, r1\n"},
        {"texture_output_past_7", "vs_2_0\nmov oT8, r0\n"},
        {"unknown_usage", "vs_2_0\ndcl_colour0 v0\n"},
    };
    for (const auto& c : cases) {
        // Tokens and error are fresh for each case, so a message left by an earlier one can't
        // satisfy the check that the error is not empty.
        std::vector<DWORD> tokens;
        std::string error;
        EXPECT_FALSE(shader_asm::Assemble(c.text, &tokens, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// Goes through the D3DX entry point three times: a text that fails, one that assembles, and the
// same good text with macros, which is refused as an invalid call.
TEST(ShaderAssembler, AssembleShaderReportsTheFailingLine) {
    const char text[] = "vs_2_0\ndcl_position0 v0\nmov r0, v0\nbogus r0\n";
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    // The length excludes the terminating zero of the array, as the call takes a count of
    // characters.
    EXPECT_EQ(D3DXAssembleShader(text, sizeof(text) - 1, nullptr, nullptr, D3DXSHADER_SKIPOPTIMIZATION, &code,
                                 &errors),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(errors->GetBufferPointer())).rfind("line 4:", 0), 0u);
    // A count of 0 shows that the caller held the only reference to the buffer.
    EXPECT_EQ(errors->Release(), 0u);

    const char good[] = "vs_1_1\ndcl_position0 v0\nm4x4 oPos, v0, c0 // the transform\n";
    ASSERT_EQ(D3DXAssembleShader(good, sizeof(good) - 1, nullptr, nullptr, 0, &code, nullptr), D3D_OK);
    ASSERT_NE(code, nullptr);
    // Version 1, dcl 3, m4x4 with its operands 4 and the end token 1 make nine tokens; the
    // trailing comment in the text adds none.
    EXPECT_EQ(code->GetBufferSize(), 9u * sizeof(DWORD));
    const DWORD* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
    EXPECT_EQ(tokens[0], D3DVS_VERSION(1, 1));
    EXPECT_EQ(tokens[8], D3DSIO_END);
    EXPECT_EQ(code->Release(), 0u);

    // The list ends with a pair of null pointers, so it holds one macro. The text is the one that
    // has just assembled, so the macros alone cause the refusal.
    const D3DXMACRO defines[] = {{"A", "1"}, {nullptr, nullptr}};
    EXPECT_EQ(D3DXAssembleShader(good, sizeof(good) - 1, defines, nullptr, 0, &code, nullptr),
              D3DERR_INVALIDCALL);
}

// Each instruction against hand-worked values; the result is read from oT0.
TEST(VertexProgramInterpreter, InstructionsGiveTheirDefinedResults) {
    const float inf = std::numeric_limits<float>::infinity();
    const Vec4 p{{1, 2, 3, 4}};
    const Vec4 n{{-2, 0.5f, 4, 0.25f}};
    // c0 to c3 serve as matrix rows, c4 as a recognisable fill for components a masked write must
    // leave alone. The zeros and ones in c0 and c3 feed the rcp and rsq cases, and registers from
    // c5 on are zero.
    const std::vector<Vec4> c = {Vec4{{1, 0, 0, 5}}, Vec4{{0, 2, 0, 6}}, Vec4{{0, 0, 3, 7}},
                                 Vec4{{1, 1, 1, 1}}, Vec4{{9, 8, 7, 6}}};
    // Some cases worked through: mad gives 1 x -2 + 9 = 7 in x and 3 x 4 + 7 = 19 in z. slt
    // compares 1, 2, 3, 4 with 4, and the equal w gives 0. The address past the file is 3 x 9 x 9
    // x 9 = 2187, the one below zero is -2 + 1 = -1.
    const struct {
        const char* name;
        const char* version;
        const char* body;
        Vec4 expected;
    } cases[] = {
        {"mov_swizzle_negate", "vs_2_0", "mov oT0, -v0.wzyx", {{-4, -3, -2, -1}}},
        {"mov_short_swizzle_repeats_last", "vs_2_0", "mov oT0, v0.yz", {{2, 3, 3, 3}}},
        {"write_mask_keeps_the_rest", "vs_2_0", "mov r0, c4\nmov r0.yw, v0\nmov oT0, r0", {{9, 2, 7, 4}}},
        {"add", "vs_2_0", "add oT0, v0, -v1", {{3, 1.5f, -1, 3.75f}}},
        {"mul", "vs_2_0", "mul oT0, v0, v1.x", {{-2, -4, -6, -8}}},
        {"mad", "vs_2_0", "mad oT0, v0, v1, c4", {{7, 9, 19, 7}}},
        // 1 x -2 + 2 x 0.5 + 3 x 4 = 11; with w: + 4 x 0.25 = 12.
        {"dp3_replicates", "vs_2_0", "dp3 oT0, v0, v1", {{11, 11, 11, 11}}},
        {"dp4_replicates", "vs_2_0", "dp4 oT0, v0, v1", {{12, 12, 12, 12}}},
        // Rows c0..c3: (1,0,0,5).p = 21, (0,2,0,6).p = 28, (0,0,3,7).p = 37, (1,1,1,1).p = 10.
        {"m4x4", "vs_2_0", "m4x4 oT0, v0, c0", {{21, 28, 37, 10}}},
        {"m4x3_leaves_w", "vs_2_0", "mov r0, c4\nm4x3 r0.xyz, v0, c0\nmov oT0, r0", {{21, 28, 37, 6}}},
        {"m3x3_ignores_w", "vs_2_0", "mov r0, c4\nm3x3 r0.xyz, v0, c0\nmov oT0, r0", {{1, 4, 9, 6}}},
        {"m4x3_from_temps",
         "vs_2_0",
         "mov r8, c0\nmov r9, c1\nmov r10, c2\nmov r0, c4\n"
         "m4x3 r0.xyz, v0, r8\nmov oT0, r0",
         {{21, 28, 37, 6}}},
        {"max_keeps_equal", "vs_2_0", "max oT0, v0, v1.z", {{4, 4, 4, 4}}},
        {"slt_is_strict", "vs_2_0", "slt oT0, v0, v1.z", {{1, 1, 1, 0}}},
        {"rsq_of_four", "vs_2_0", "rsq oT0, v0.w", {{0.5f, 0.5f, 0.5f, 0.5f}}},
        {"rsq_takes_the_magnitude", "vs_2_0", "rsq oT0, -v0.w", {{0.5f, 0.5f, 0.5f, 0.5f}}},
        {"rsq_of_one_is_exact", "vs_2_0", "rsq oT0, c3.x", {{1, 1, 1, 1}}},
        {"rsq_of_zero", "vs_2_0", "rsq oT0, c0.y", {{inf, inf, inf, inf}}},
        {"rcp_of_four", "vs_2_0", "rcp oT0, v0.w", {{0.25f, 0.25f, 0.25f, 0.25f}}},
        {"rcp_of_zero", "vs_2_0", "rcp oT0, c0.y", {{inf, inf, inf, inf}}},
        {"rcp_reads_w_in_vs_1_1", "vs_1_1", "rcp oT0, v0", {{0.25f, 0.25f, 0.25f, 0.25f}}},
        {"expp_vs_2_0", "vs_2_0", "expp oT0, v0.z", {{8, 8, 8, 8}}},
        // 2^2.25 = 4.7568285.
        {"expp_vs_1_1",
         "vs_1_1",
         "mul r0, v0.y, c3.x\nadd r0, r0, v1.w\nexpp oT0, r0.w",
         {{4, 0.25f, 4.7568285f, 1}}},
        // mova rounds to the nearest (2.5 -> 3); vs_1_1 mov rounds down (2.5 -> 2).
        {"mova_rounds_to_nearest",
         "vs_2_0",
         "add r0, v0.y, v1.y\nmova a0.x, r0.x\nmov oT0, c[a0.x + 0]",
         {{1, 1, 1, 1}}},
        {"mov_a0_rounds_down",
         "vs_1_1",
         "add r0, v0.y, v1.y\nmov a0.x, r0.x\nmov oT0, c[a0.x + 0]",
         {{0, 0, 3, 7}}},
        {"relative_with_offset", "vs_1_1", "mov a0.x, v0.x\nmov oT0, c[a0.x + 3]", {{9, 8, 7, 6}}},
        {"relative_on_y", "vs_2_0", "mova a0.xy, v0\nmov oT0, c[a0.y + 2]", {{9, 8, 7, 6}}},
        {"relative_past_the_file_reads_zero",
         "vs_2_0",
         "mul r0, v0.z, c4.x\nmul r0, r0, c4.x\nmul r0, r0, c4.x\n"
         "mova a0.x, r0.x\nmov oT0, c[a0.x + 0]",
         {{0, 0, 0, 0}}},
        {"relative_below_zero_reads_zero", "vs_2_0", "mova a0.x, v1.x\nmov oT0, c[a0.x + 1]", {{0, 0, 0, 0}}},
    };
    for (const auto& k : cases) {
        Outputs out = RunBody(k.version, k.body, p, n, c);
        for (int i = 0; i < 4; ++i) {
            // The comparison allows four units in the last place, so a rounded decimal such as
            // 4.7568285 can stand as the expected value, and it treats two infinities of the same
            // sign as equal.
            EXPECT_FLOAT_EQ(out.texCoord[0].v[i], k.expected.v[i]) << k.name << " component " << i;
        }
    }
}

TEST(VertexProgramInterpreter, OutputsLandInTheirRegisters) {
    const std::vector<Vec4> c = {Vec4{{0.5f, 0.25f, 0.125f, 1}}};
    // The partial masks are deliberate: oD1.xy and oT3.zw leave components unwritten, so the
    // checks can tell a written value from the register's initial one.
    Outputs out = RunBody("vs_2_0",
                          "mov oPos, v0\nmov oD0, c0\nmov oD1.xy, c0.w\nmov oT3.zw, v0\nmov oT1, v1\n"
                          "dp4 oFog, v0, v0",
                          Vec4{{1, 2, 3, 4}}, Vec4{{5, 6, 7, 8}}, c);
    EXPECT_FLOAT_EQ(out.position.v[2], 3.0f);
    EXPECT_FLOAT_EQ(out.colour[0].v[1], 0.25f);
    EXPECT_FLOAT_EQ(out.colour[1].v[0], 1.0f);
    EXPECT_FLOAT_EQ(out.colour[1].v[2], 0.0f) << "unwritten oD1 components stay 0";
    EXPECT_FLOAT_EQ(out.texCoord[3].v[0], 0.0f);
    EXPECT_FLOAT_EQ(out.texCoord[3].v[3], 4.0f);
    EXPECT_FLOAT_EQ(out.texCoord[1].v[3], 8.0f);
    EXPECT_TRUE(out.fogWritten);
    EXPECT_FLOAT_EQ(out.fog, 30.0f);  // 1 + 4 + 9 + 16

    // The body writes only a temporary, so every output checked here shows its initial value: w of
    // 1 for position and texture coordinates, and 1 in the first colour, where the second colour
    // starts at 0. Fog has a flag to tell an unwritten value from a written one.
    Outputs untouched = RunBody("vs_2_0", "mov r0, v0", Vec4{}, Vec4{}, {});
    EXPECT_FLOAT_EQ(untouched.position.v[3], 1.0f);
    EXPECT_FLOAT_EQ(untouched.colour[0].v[0], 1.0f);
    EXPECT_FLOAT_EQ(untouched.texCoord[0].v[3], 1.0f);
    EXPECT_FALSE(untouched.fogWritten);
}

TEST(VertexProgramInterpreter, ConstantsPastTheAdapterCountReadZero) {
    // All 100 constants are 1, so c[96] does hold data in the buffer. With a count of 96 the last
    // readable register is c95, and the zero from c96 can come only from the limit.
    std::vector<Vec4> c(100, Vec4{{1, 1, 1, 1}});
    Outputs out = RunBody("vs_2_0", "mov oT0, c[96]\nmov oT1, c[95]", Vec4{}, Vec4{}, c, 96);
    EXPECT_FLOAT_EQ(out.texCoord[0].v[0], 0.0f);
    EXPECT_FLOAT_EQ(out.texCoord[1].v[0], 1.0f);
}

TEST(VertexProgramInterpreter, DecodeRefusesMalformedTokens) {
    std::vector<DWORD> good = AssembleOk("vs_2_0\ndcl_position0 v0\nm4x4 oPos, v0, c[0]\n");
    Program program;
    // The unedited tokens must decode first, otherwise the refusals below would prove nothing.
    EXPECT_TRUE(program.Decode(good.data(), good.size()));
    // The indices follow the nine tokens of the good program: 0 version, 1 to 3 the declaration, 4
    // m4x4, 5 its destination, 6 and 7 its sources, 8 the end.
    const struct {
        const char* name;
        std::size_t index;
        DWORD value;
    } edits[] = {
        {"pixel_version", 0, 0xFFFF0200u},
        {"version_3_0", 0, 0xFFFE0300u},
        {"unknown_opcode", 4, 0x03000063u},
        {"destination_is_an_input", 5, 0x900F0000u},
        {"source_is_an_output", 6, 0xC0E40000u},
        {"source_modifier_abs", 6, 0x9BE40000u},
        {"no_end", 8, 0x00000000u},
    };
    for (const auto& e : edits) {
        std::vector<DWORD> bad = good;
        // One token changes in a fresh copy and the length stays the same, so each refusal comes
        // from that token alone. The same Program object is reused after its earlier success and
        // failures.
        bad[e.index] = e.value;
        EXPECT_FALSE(program.Decode(bad.data(), bad.size())) << e.name;
    }
    // Each cut from 1 to 8 tokens drops at least the end token, so Decode has to stop at the count
    // it is given and report failure.
    for (std::size_t cut = 1; cut < good.size(); ++cut)
        EXPECT_FALSE(program.Decode(good.data(), cut)) << "cut at " << cut;
}

}  // namespace
}  // namespace varnok::test
