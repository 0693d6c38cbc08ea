// The vertex-shader generator: exact text for key 0 and the light and fog
// keys, the skinning and morphing programs run through the device's
// interpreter against hand-worked positions, and a sweep of keys that must
// all assemble.
#include "engine3d/core/d3d9_vertex_shader_generator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3dx9_shader.h"
#include "platform/d3d9/vertex_program.h"

namespace varnok::engine {
namespace {

using vertex_program::Outputs;
using vertex_program::Program;
using vertex_program::Vec4;

// The three values are the shader level, whether fog goes out as plain w, and the number of
// constant registers. The last one matters once skinning is on, because it decides where the
// effect registers go.
constexpr VertexShaderTarget kLevel20{20, false, 256};

// Byte 0 counts directional lights in its low four bits and point lights in its high four. Byte 1
// counts spot lights in its low four. Byte 2 carries the feature flags: 0x01 morphing, 0x10
// colours, 0x20 normals, 0x40 normalising, 0x80 material colour. Byte 3 has the fog kind in its
// low two bits and the effect kind above them, so effect 11 is written 11 << 2.
VertexShaderKey Key(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    VertexShaderKey k;
    k.bytes[0] = b0;
    k.bytes[1] = b1;
    k.bytes[2] = b2;
    k.bytes[3] = b3;
    return k;
}

// Assembles `text` and runs it once with the given inputs and constants.
Outputs RunProgram(const std::string& text, const std::vector<std::pair<int, Vec4>>& inputs,
                   const std::vector<std::pair<int, Vec4>>& constants) {
    std::vector<DWORD> tokens;
    std::string error;
    // These checks have to be EXPECT, because gtest's fatal ASSERT forms compile only in functions
    // that return void. The failing text is printed along with the assembler's message.
    EXPECT_TRUE(shader_asm::Assemble(text, &tokens, &error)) << error << "\n" << text;
    Program program;
    EXPECT_TRUE(program.Decode(tokens.data(), tokens.size()));
    Vec4 registers[16];
    // An input the test does not supply reads as (0, 0, 0, 1), the same values Direct3D fills in
    // for missing components.
    for (Vec4& v : registers) v = Vec4{{0, 0, 0, 1}};
    for (const auto& [reg, value] : inputs) registers[reg] = value;
    std::vector<float> file(4 * 256, 0.0f);
    // Constants are copied in list order, so a later pair for the same register replaces an
    // earlier one. The exponential fog test relies on this to put its own row in c3 after the
    // identity.
    for (const auto& [reg, value] : constants) std::memcpy(&file[4 * reg], value.v, sizeof(value.v));
    Outputs out;
    program.Run(registers, file.data(), 256, &out);
    return out;
}

// c0-c3 as the identity, so oPos is the object-space position.
std::vector<std::pair<int, Vec4>> IdentityTransform() {
    // m4x4 takes the dot product of the position with c0 to c3 in turn, so each register holds a
    // row of the matrix, not a column.
    return {
        {0, Vec4{{1, 0, 0, 0}}}, {1, Vec4{{0, 1, 0, 0}}}, {2, Vec4{{0, 0, 1, 0}}}, {3, Vec4{{0, 0, 0, 1}}}};
}

TEST(VertexShaderGenerator, KeyZeroAtLevel20) {
    VertexShaderRegisters regs;
    EXPECT_EQ(WriteVertexShaderText(VertexShaderKey{}, kLevel20, &regs),
              "vs_2_0\ndcl_position0 v0\nm4x4 oPos.xyzw, v0, c[0]\nmov oD0, c[4]\n");
    // 0xFF means the program has no such register. With no lights and no material colour, c4 goes
    // straight to oD0.
    EXPECT_EQ(regs.materialColour, 0xFF);
    EXPECT_EQ(regs.palette, 0xFF);
    // A level the generator does not know yields an empty string instead of falling back to a
    // lower level.
    EXPECT_EQ(WriteVertexShaderText(VertexShaderKey{}, VertexShaderTarget{30, false, 256}, &regs), "");
    EXPECT_EQ(WriteVertexShaderText(VertexShaderKey{}, VertexShaderTarget{10, false, 96}, &regs).substr(0, 7),
              "vs_1_1\n");
    EXPECT_EQ(
        WriteVertexShaderText(VertexShaderKey{}, VertexShaderTarget{25, false, 256}, &regs).substr(0, 7),
        "vs_2_x\n");
}

TEST(VertexShaderGenerator, OneDirectionalLight) {
    VertexShaderRegisters regs;
    // The light takes two registers: c5 for its direction, with the lower bound for the dot
    // product in w, and c6 for its colour. The dot product is negated because the direction points
    // from the light towards the surface. Without a material colour this last light writes oD0
    // itself, adding to the base colour that r11 took from c4.
    EXPECT_EQ(WriteVertexShaderText(Key(0x01, 0, 0x20, 0), kLevel20, &regs),
              "vs_2_0\ndcl_position0 v0\ndcl_normal0 v3\nm4x4 oPos.xyzw, v0, c[0]\nmov r11, c[4]\n"
              "dp3 r6.x, c[5], v3\nmax r6.x, c[5].w, -r6.x\nmad oD0, c[6], r6.x, r11\n");
}

TEST(VertexShaderGenerator, FivePointLightsFormTwoGroups) {
    VertexShaderRegisters regs;
    // Point lights are handled in groups of up to four, one lane of a register per light. A group
    // has one header register, then two per light: position with the lower bound in w, then
    // colour. The first group thus fills c5 to c13.
    std::string text = WriteVertexShaderText(Key(0x50, 0, 0x20 | 0x80, 0), kLevel20, &regs);
    // Headers at 5 and 14 (5 + 2 x 4 + 1); the material colour after 2 headers and 10 lights.
    EXPECT_NE(text.find("max r8.xyzw, c[5].xyzw, r1.xyzw\n"), std::string::npos);
    EXPECT_NE(text.find("add r7.xyz, -c[6].xyz, v0.xyz\n"), std::string::npos);
    EXPECT_NE(text.find("mad r11.xyz, c[7].xyz, r6.xxx, r11.xyz\n"), std::string::npos);
    // The second group holds a single light, so its header is applied to the x lane alone.
    EXPECT_NE(text.find("max r8.x, c[14].x, r1.x\n"), std::string::npos);
    EXPECT_NE(text.find("max r6.x, c[15].wwww, -r6.x\n"), std::string::npos);
    EXPECT_NE(text.find("mad r11.xyz, c[16].xyz, r6.xxx, r11.xyz\nmul oD0, r11, c[17]\n"), std::string::npos);
    EXPECT_EQ(regs.materialColour, 17);
    // The count is one more than the highest register used: c0 to c4 are fixed, two headers and
    // ten light registers take c5 to c16, and the material colour is c17, which makes 18.
    EXPECT_EQ(CountVertexShaderConstants(Key(0x50, 0, 0x20 | 0x80, 0)), 5 + 2 + 10 + 1);
}

TEST(VertexShaderGenerator, SpotGroupsAndTheirCones) {
    VertexShaderRegisters regs;
    // Five spot lights make a group of four and a group of one, with four registers per light. The
    // fifth light therefore sits at c23 to c26, right after the second header in c22.
    std::string text = WriteVertexShaderText(Key(0, 0x05, 0x20, 0), kLevel20, &regs);
    // Headers at 5 and 22 (5 + 4 x 4 + 1); light 0: position 6, direction 7, cone 8, colour 9.
    EXPECT_NE(text.find("dp3 r7.w, r7, c[7]\nmad r9.x, r7.w, c[8].x, c[8].y\n"), std::string::npos);
    // The cone factors of the four lights are clamped together in one instruction, using the bound
    // in the first light's position register.
    EXPECT_NE(text.find("max r9.xyzw, c[6].wwww, r9.xyzw\n"), std::string::npos);
    EXPECT_NE(text.find("mad r11.xyz, c[9].xyz, r6.xxx, r11.xyz\n"), std::string::npos);
    EXPECT_NE(text.find("max r8.x, c[22].x, r1.x\n"), std::string::npos);
    EXPECT_NE(text.find("mad oD0, c[26], r6.x, r11\n"), std::string::npos) << "the last light writes oD0";
}

TEST(VertexShaderGenerator, FogUsesARegisterOnlyWithoutWFog) {
    VertexShaderRegisters regs;
    // c3 is the last row of the transform, so the dot product is the vertex's w. With w fog that
    // value goes out as it is, and no constant is set aside for fog.
    std::string text = WriteVertexShaderText(Key(0, 0, 0, 1), VertexShaderTarget{20, true, 256}, &regs);
    EXPECT_EQ(text,
              "vs_2_0\ndcl_position0 v0\nm4x4 oPos.xyzw, v0, c[0]\ndp4 oFog, v0, c[3]\nmov oD0, c[4]\n");
    EXPECT_EQ(regs.fog, 0xFF);
    // Without w fog the shader works out the factor itself. Linear fog is w times c5.x plus c5.y.
    // The register is 5 because no light or other feature has taken the one after c4.
    text = WriteVertexShaderText(Key(0, 0, 0, 1), kLevel20, &regs);
    EXPECT_NE(text.find("dp4 r0.w, v0, c[3]\nmad oFog, r0.w, c[5].x, c[5].y\n"), std::string::npos);
    EXPECT_EQ(regs.fog, 5);
    text = WriteVertexShaderText(Key(0, 0, 0, 3), kLevel20, &regs);
    // Fog kind 3 squares the scaled depth before raising 2 to it and taking the reciprocal. A
    // scaled depth of 2 would give 4, then 16, then a factor of 1/16.
    EXPECT_NE(text.find("mul r0.w, r0.w, c[5].x\nmul r0.w, r0.w, r0.w\nexpp r0.w, r0.w\nrcp oFog, r0.w\n"),
              std::string::npos);
}

// Exponential fog run through the interpreter: depth 2 with density factor
// 0.5 gives 1 / 2^1 = 0.5 at level 20.
TEST(VertexShaderGenerator, ExponentialFogRunsToTheExpectedFactor) {
    VertexShaderRegisters regs;
    std::string text = WriteVertexShaderText(Key(0, 0, 0, 2), kLevel20, &regs);
    auto constants = IdentityTransform();
    // This replaces the identity's c3, so the fog depth becomes the vertex's z of 2. The
    // position's w changes as well, which does no harm because the test reads just the fog output.
    constants.push_back({3, Vec4{{0, 0, 1, 0}}});  // the depth row: z
    constants.push_back({regs.fog, Vec4{{0.5f, 0, 0, 1}}});
    Outputs out = RunProgram(text, {{0, Vec4{{0, 0, 2, 1}}}}, constants);
    EXPECT_FLOAT_EQ(out.fog, 0.5f);
}

// Bones are translations, so each weighted sum can be worked by hand. The
// blend indices hold palette offsets (bone x 3).
TEST(VertexShaderGenerator, SkinningWeightsOneToFourAtLevels10And20) {
    // A bone is three rows of a 3x4 matrix with the translation in w. That is why the palette
    // advances by three registers per bone and index 3 selects bone 1.
    const Vec4 bones[4][3] = {
        {{{1, 0, 0, 1}}, {{0, 1, 0, 0}}, {{0, 0, 1, 0}}},     // + (1, 0, 0)
        {{{1, 0, 0, 0}}, {{0, 1, 0, 10}}, {{0, 0, 1, 0}}},    // + (0, 10, 0)
        {{{1, 0, 0, 0}}, {{0, 1, 0, 0}}, {{0, 0, 1, 100}}},   // + (0, 0, 100)
        {{{1, 0, 0, 1000}}, {{0, 1, 0, 0}}, {{0, 0, 1, 0}}},  // + (1000, 0, 0)
    };
    // The weights are used as given, with no last weight filled in to bring the sum to one. In the
    // second case 0.5 x 1 gives x = 0.5 and 0.25 x 10 gives y = 2.5; a filled-in second weight of
    // 0.5 would have given 5. With four weights x is 0.5 x 1 + 0.125 x 1000 = 125.5. The result's
    // w stays 1 throughout.
    const struct {
        int weights;
        Vec4 weightValues;
        Vec4 indices;
        Vec4 expected;
    } cases[] = {
        {1, {{1, 0, 0, 0}}, {{3, 0, 0, 0}}, {{0, 10, 0, 1}}},
        {2, {{0.5f, 0.25f, 0, 0}}, {{0, 3, 0, 0}}, {{0.5f, 2.5f, 0, 1}}},
        {3, {{0.5f, 0.25f, 0.125f, 0}}, {{0, 3, 6, 0}}, {{0.5f, 2.5f, 12.5f, 1}}},
        {4, {{0.5f, 0.25f, 0.125f, 0.125f}}, {{0, 3, 6, 9}}, {{125.5f, 2.5f, 12.5f, 1}}},
        // Weights (1, 0, 0, 0) move by bone 0 alone in every variant.
        {2, {{1, 0, 0, 0}}, {{0, 3, 0, 0}}, {{1, 0, 0, 1}}},
        {3, {{1, 0, 0, 0}}, {{0, 3, 6, 0}}, {{1, 0, 0, 1}}},
        {4, {{1, 0, 0, 0}}, {{0, 3, 6, 9}}, {{1, 0, 0, 1}}},
    };
    for (int level : {10, 20}) {
        for (bool normals : {false, true}) {
            for (const auto& c : cases) {
                // The variant with normals also has one directional light. Its two registers push
                // the palette from c5 to c7, so the test covers a palette that does not start
                // right after the fixed constants.
                VertexShaderKey key = Key(normals ? 0x01 : 0, 0, normals ? 0x20 : 0, 0);
                key.SetSkinning(c.weights);
                VertexShaderRegisters regs;
                std::string text = WriteVertexShaderText(key, VertexShaderTarget{level, false, 256}, &regs);
                EXPECT_EQ(regs.palette, normals ? 7 : 5);
                auto constants = IdentityTransform();
                for (int b = 0; b < 4; ++b) {
                    for (int row = 0; row < 3; ++row)
                        constants.push_back({regs.palette + 3 * b + row, bones[b][row]});
                }
                // v0 is the origin, so the rotation part of the bones adds nothing and the output
                // shows the weighted translations alone. The weights go in v1 and the indices in
                // v2.
                Outputs out = RunProgram(text, {{0, Vec4{{0, 0, 0, 1}}}, {1, c.weightValues}, {2, c.indices}},
                                         constants);
                for (int i = 0; i < 4; ++i) {
                    EXPECT_FLOAT_EQ(out.position.v[i], c.expected.v[i])
                        << "level " << level << " normals " << normals << " weights " << c.weights
                        << " component " << i << "\n"
                        << text;
                }
            }
        }
    }
}

TEST(VertexShaderGenerator, MorphingBlendsTheTwoPositions) {
    for (int level : {10, 20}) {
        VertexShaderRegisters regs;
        std::string text =
            WriteVertexShaderText(Key(0, 0, 0x01, 0), VertexShaderTarget{level, false, 256}, &regs);
        EXPECT_EQ(regs.morphWeights, 5);
        auto constants = IdentityTransform();
        // c5.x weights the first position in v0 and c5.y the second in v14: 0.25 x 1 gives x and
        // 0.75 x 2 gives y.
        constants.push_back({5, Vec4{{0.25f, 0.75f, 0, 0}}});
        Outputs out = RunProgram(text, {{0, Vec4{{1, 0, 0, 1}}}, {14, Vec4{{0, 2, 0, 1}}}}, constants);
        EXPECT_FLOAT_EQ(out.position.v[0], 0.25f);
        EXPECT_FLOAT_EQ(out.position.v[1], 1.5f);
        EXPECT_FLOAT_EQ(out.position.v[3], 1.0f) << "w comes from the first position";
    }
}

// Effect registers sit above the palette's reach with skinning, else in order.
TEST(VertexShaderGenerator, EffectRegistersAndCounts) {
    VertexShaderRegisters regs;
    VertexShaderKey key = Key(0, 0x10, 0x20, static_cast<std::uint8_t>(11 << 2));
    WriteVertexShaderText(key, kLevel20, &regs);
    EXPECT_EQ(regs.firstEffect, 5);
    key.SetSkinning(1);
    WriteVertexShaderText(key, VertexShaderTarget{20, false, 96}, &regs);
    // Effect 11 needs six registers, so with 96 available they start at 96 - 6 = 90. Bone indices
    // reach the palette through relative addressing, so it is kept below them, starting at c5.
    EXPECT_EQ(regs.firstEffect, 90);
    EXPECT_EQ(regs.palette, 5);
    const int counts[12] = {0, 2, 2, 4, 0, 0, 2, 2, 0, 2, 4, 6};
    for (int kind = 0; kind < 12; ++kind) EXPECT_EQ(EffectConstantCount(kind), counts[kind]) << kind;
}

// The largest keys write well past 4,096 bytes; the text grows and still assembles.
TEST(VertexShaderGenerator, ManyLightsGrowTheTextPastFourKilobytes) {
    VertexShaderRegisters regs;
    // Fifteen lights of each kind are the most that four bits can count. Colours, normals,
    // normalising, material colour and fog kind 3 come on top.
    VertexShaderKey key = Key(0xFF, 0x0F, 0x20 | 0x40 | 0x80 | 0x10, 3);
    std::string text = WriteVertexShaderText(key, kLevel20, &regs);
    EXPECT_GT(text.size(), 4096u);
    std::vector<DWORD> tokens;
    std::string error;
    EXPECT_TRUE(shader_asm::Assemble(text, &tokens, &error)) << error;
}

// Effect kinds whose lines read the normal.
bool EffectUsesNormalsForSweep(int effect) {
    // The sweep sets the normals flag for these kinds whatever its own flag bit says, so that the
    // effect's lines have a declared normal to read.
    return effect == 1 || effect == 2 || effect == 3 || effect == 10 || effect == 11;
}

// Texture sets an effect needs: kinds reading v5 need one, kinds 4 and 7 read v6.
int SetsFor(int effect, int variant) {
    // The variant, 0 or 1, adds to the minimum, so each kind runs with two different set counts.
    // Kinds 2 and 10 also run with no set at all.
    if (effect == 4 || effect == 7) return 2 + variant;
    if (effect == 2 || effect == 10) return variant;
    if (effect == 0 || effect > 11) return variant * 2;
    return 1 + variant;
}

TEST(VertexShaderGenerator, EverySweptKeyAssembles) {
    int checked = 0;
    for (int level : {10, 20, 25}) {
        // Kind 12 is one past the last entry of the constant-count table, so the sweep also covers
        // an effect number outside the known ones.
        for (int effect = 0; effect < 13; ++effect) {
            for (int skin = 0; skin <= 4; ++skin) {
                for (int flags = 0; flags < 32; ++flags) {
                    for (int fog = 0; fog < 4; ++fog) {
                        bool morph = flags & 1, colours = flags & 2, normalise = flags & 4,
                             material = flags & 8;
                        bool normals = EffectUsesNormalsForSweep(effect) || (flags & 16);
                        int variant = (flags + fog + skin) % 2;
                        VertexShaderKey key;
                        key.SetDirectionalLights((flags + skin) % 3);
                        // The light counts come from the loop variables, not from loops of their
                        // own. Point lights take the values 0, 1 and 5, and spot lights on the
                        // next line do the same; 5 forces a second group.
                        key.SetPointLights((flags / 2 + fog) % 3 == 2 ? 5 : (flags / 2 + fog) % 3);
                        key.SetSpotLights((flags + effect) % 4 == 3 ? 5 : (flags + effect) % 4 % 2);
                        key.SetTexCoordSets(SetsFor(effect, variant));
                        // This assigns the whole byte, so anything put in it earlier would be
                        // lost. The setters for skinning, fog and effect come after it.
                        key.bytes[2] = static_cast<std::uint8_t>(
                            (morph ? 0x01 : 0) | (colours ? 0x10 : 0) | (normals ? 0x20 : 0) |
                            (normalise ? 0x40 : 0) | (material ? 0x80 : 0));
                        key.SetSkinning(skin);
                        key.SetFog(fog);
                        key.SetEffect(effect);
                        VertexShaderRegisters regs;
                        // W fog shares bit 0 with morphing instead of doubling the sweep, and it
                        // stays off at level 10.
                        bool wFog = (flags & 1) != 0 && level != 10;
                        std::string text =
                            WriteVertexShaderText(key, VertexShaderTarget{level, wFog, 256}, &regs);
                        std::vector<DWORD> tokens;
                        std::string error;
                        ASSERT_TRUE(shader_asm::Assemble(text, &tokens, &error))
                            << "key " << std::hex << key.Word() << std::dec << " level " << level << ": "
                            << error << "\n"
                            << text;
                        Program program;
                        ASSERT_TRUE(program.Decode(tokens.data(), tokens.size())) << text;
                        ++checked;
                    }
                }
            }
        }
    }
    // The product is 24,960 keys. Comparing it with the counter shows that the loops ran in full.
    EXPECT_EQ(checked, 3 * 13 * 5 * 32 * 4);
}

}  // namespace
}  // namespace varnok::engine
