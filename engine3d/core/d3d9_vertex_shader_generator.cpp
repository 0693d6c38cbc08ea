/*
 * Turns a feature key into the assembly text of one Direct3D 9 vertex shader and, on request, into
 * a shader object. WriteVertexShaderText first fixes the constant registers, then appends
 * instructions in stages: position and normal, fog, lighting or tangent space, texture
 * coordinates. The stages share the register names in p and r, which morphing, skinning and
 * normalising redirect to their results, so their order matters. CountVertexShaderConstants and
 * EffectConstantCount mirror the same register layout and have to change with it.
 * VertexShaderGenerator hands the finished text to the assembler and the byte code to the device.
 */
#include "engine3d/core/d3d9_vertex_shader_generator.h"

#include <cstdarg>
#include <cstdio>

#include "engine3d/core/d3d9_render_state.h"
#include "platform/d3d9/d3dx9_shader.h"

namespace varnok::engine {

namespace {

// Lights and bones are handled in groups of up to four, each using one component of a shared
// register; kSlot gives that component, and kMask, indexed by the group's size, the components in
// use.
constexpr char kSlot[4] = {'x', 'y', 'z', 'w'};
constexpr const char* kMask[5] = {"", "x", "xy", "xyz", "xyzw"};
constexpr const char* kSlotTriple[4] = {"xxx", "yyy", "zzz", "www"};

// The program text, appended line by line.
class Text {
public:
    // The format attribute counts the hidden this pointer as argument 1, hence 2 and 3.
    __attribute__((format(printf, 2, 3))) void Add(const char* format, ...) {
        char line[256];
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(line, sizeof(line), format, args);
        va_end(args);
        // n is the length the whole line needed, not what fitted: a 300-character line appends its
        // first 255 characters, and a formatting error (negative n) appends nothing.
        if (n > 0)
            text_.append(line, static_cast<std::size_t>(n) < sizeof(line) ? static_cast<std::size_t>(n)
                                                                          : sizeof(line) - 1);
    }
    // Moves the text out, so it is to be called once, after the last Add.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// Rounds up to groups of four, one header register each: 0 lights give 0, 4 give 1, 5 give 2.
int Groups(int lights) {
    return (lights + 3) / 4;
}

// Has to list each effect whose lines read the normal; otherwise an unlit mesh would leave v3
// undeclared while the program still reads it.
bool EffectUsesNormals(int effect) {
    return effect == 1 || effect == 2 || effect == 3 || effect == 8 || effect == 9 || effect == 10 ||
           effect == 11;
}

// The lines shared by effect kinds 1, 3 and 11: offsets from the normal.
void NormalOffsetLines(Text& t, const char* r, int e) {
    t.Add("dp3 r9.x, %s, c[%d]\n", r, e);
    t.Add("dp3 r9.y, %s, c[%d]\n", r, e + 1);
    t.Add("mov oT0.xy, v5\n");
    t.Add("add oT1.xy, r9.xy, v5.xy\n");
}

// The reflection vector into r7 with the eye position in c[eye].
void ReflectionLines(Text& t, const char* p, const char* r, int eye) {
    // r7 becomes the unit vector v from the vertex to the eye, then 2(n.v)n - v, which needs a
    // unit normal n. With n = (0, 0, 1) and v = (0.6, 0, 0.8), r7.w is 1.6 and the result (-0.6,
    // 0, 0.8).
    t.Add("add r7.xyz, c[%d].xyz, -%s.xyz\n", eye, p);
    t.Add("dp3 r7.w, r7, r7\n");
    t.Add("rsq r7.w, r7.w\n");
    t.Add("mul r7.xyz, r7, r7.w\n");
    t.Add("dp3 r7.w, r7, %s\n", r);
    t.Add("add r7.w, r7.w, r7.w\n");
    t.Add("mad r7, r7.w, %s, -r7\n", r);
}

}  // namespace

// Each count has to cover the highest c[e + k] the effect's lines read: kind 11 reads up to e + 5,
// so it needs 6.
int EffectConstantCount(int effect) {
    switch (effect) {
        case 1:
        case 2:
        case 6:
        case 7:
        case 9:
            return 2;
        case 3:
        case 10:
            return 4;
        case 11:
            return 6;
        default:
            return 0;
    }
}

// An upper bound: the material register is counted even when the key has none, and the fog
// register even on a device with W-fog. With 2 directional, 5 point and 1 spot light, fog and
// morphing but no effect: 5 + 4 + 12 + 5 + 1 + 1 + 0 + 1 = 29.
int CountVertexShaderConstants(const VertexShaderKey& key) {
    int np = key.PointLights(), ns = key.SpotLights();
    return 5 + 2 * key.DirectionalLights() + (Groups(np) + 2 * np) + (Groups(ns) + 4 * ns) + 1 +
           (key.Fog() != 0 ? 1 : 0) + EffectConstantCount(key.Effect()) + (key.Morphing() ? 1 : 0);
}

std::string WriteVertexShaderText(const VertexShaderKey& key, const VertexShaderTarget& target,
                                  VertexShaderRegisters* registers) {
    *registers = VertexShaderRegisters{};
    const int nd = key.DirectionalLights(), np = key.PointLights(), ns = key.SpotLights();
    const int nt = key.TexCoordSets(), nw = key.Skinning(), fog = key.Fog(), effect = key.Effect();
    const int lights = nd + np + ns;
    // Normals that neither a light nor the effect reads are dropped here, so they are not
    // declared, morphed or skinned.
    const bool n = key.Normals() && (lights > 0 || EffectUsesNormals(effect));
    const bool tangent = n && (effect == 8 || effect == 9);
    const int level = target.level;

    // Register allocation.
    int d = 5 + 2 * nd;
    // Each light group is a header followed by its lights, 2 registers per point light and 4 per
    // spot light. With 2 directional and 5 point lights the headers are c9 and c18, and the next
    // free register is c21.
    int pointHeader = -1, spotHeader = -1;
    if (np > 0) {
        pointHeader = d;
        d += Groups(np) + 2 * np;
    }
    if (ns > 0) {
        spotHeader = d;
        d += Groups(ns) + 4 * ns;
    }
    if (key.MaterialColour()) registers->materialColour = static_cast<std::uint8_t>(d++);
    if (fog != 0 && !target.wFog) registers->fog = static_cast<std::uint8_t>(d++);
    if (key.Morphing()) registers->morphWeights = static_cast<std::uint8_t>(d++);
    // The palette starts after the other per-draw values because its length is not known here;
    // nothing may be allocated above it from below.
    const int palette = d;
    if (nw > 0) registers->palette = static_cast<std::uint8_t>(palette);
    const int effectCount = EffectConstantCount(effect);
    if (effectCount > 0) {
        if (nw > 0) {
            // With skinning the effect constants go to the top of the register file, out of the
            // growing palette's way: 256 registers and 4 constants give c252.
            registers->firstEffect = static_cast<std::uint8_t>((target.maxConstants - effectCount) & 0xFF);
        } else {
            registers->firstEffect = static_cast<std::uint8_t>(d);
            d += effectCount;
        }
    }
    // Stays 0xFF when the effect has no constants; such effects must not use e. The same holds for
    // m without morphing.
    const int e = registers->firstEffect;
    const int m = registers->morphWeights;

    Text t;
    // 1-4: version and declarations.
    if (level == 10) {
        t.Add("vs_1_1\n");
    } else if (level == 20) {
        t.Add("vs_2_0\n");
    } else if (level == 25) {
        t.Add("vs_2_x\n");
    } else {
        // Register allocation has to stay above this return, since callers get the registers even
        // when there is no program.
        return std::string();
    }
    t.Add("dcl_position0 v0\n");
    if (nw >= 2) t.Add("dcl_blendweight0 v1\n");
    if (nw >= 1) t.Add("dcl_blendindices0 v2\n");
    if (key.VertexColours()) t.Add("dcl_color0 v4\n");
    if (n) t.Add("dcl_normal0 v3\n");
    if (tangent) t.Add("dcl_tangent0 v13\n");
    // These two effects read the second coordinate set (v6) and not the first, so their keys need
    // at least two sets.
    if (effect == 4 || effect == 7) {
        if (nt >= 2) t.Add("dcl_texcoord1 v6\n");
    } else if (effect == 8 || effect == 9 || effect == 0 || effect > 11) {
        // Eight sets fill v5 to v12, just below the tangent in v13.
        for (int set = 0; set < nt; ++set) t.Add("dcl_texcoord%u v%u\n", set, set + 5);
    } else if (nt >= 1) {
        t.Add("dcl_texcoord0 v5\n");
    }
    if (key.Morphing()) {
        t.Add("dcl_position1 v14\n");
        if (n) t.Add("dcl_normal1 v15\n");
    }

    // 5: position (and normal) through morphing and skinning.
    const char* p = "v0";
    // p and r name the registers that currently hold the object-space position and normal. Each
    // step that writes a new value redirects them, and later stages read through them.
    const char* r = "v3";
    if (!key.Morphing() && nw == 0) {
        t.Add("m4x4 oPos.xyzw, v0, c[0]\n");
    } else {
        if (key.Morphing() && nw == 0) {
            t.Add("mul r3, v0, c[%d].x\n", m);
            t.Add("mad r3, v14, c[%d].y, r3\n", m);
            p = "r3";
            if (n) {
                t.Add("mul r5, v3, c[%d].x\n", m);
                t.Add("mad r5, v15, c[%d].y, r5\n", m);
                r = "r5";
            }
        } else if (key.Morphing()) {
            // With skinning to follow, the morphed values go to r2 and r4, because the matrix
            // macros below write r3 and r5 and must not overwrite their own source. If both
            // positions have w 1, the two weights must add up to 1 for bone translations to apply
            // in full.
            t.Add("mul r2, v0, c[%d].x\n", m);
            t.Add("mad r2, v14, c[%d].y, r2\n", m);
            p = "r2";
            if (n) {
                t.Add("mul r4, v3, c[%d].x\n", m);
                t.Add("mad r4, v15, c[%d].y, r4\n", m);
                r = "r4";
            }
        }
        if (nw == 1) {
            // vs_1_1 loads the address register with mov, later levels with mova. The index is
            // used unscaled as a register offset, so with matrices packed three registers apart
            // bone 2 needs index 6.
            t.Add(level == 10 ? "mov a0.x, v2.x\n" : "mova a0.x, v2.x\n");
            t.Add("m4x3 r3.xyz, %s, c[a0.x + %d]\n", p, palette);
            if (n) t.Add("m3x3 r5.xyz, %s, c[a0.x + %d]\n", r, palette);
        } else if (nw >= 2 && n) {
            // The key's field can hold up to 7; capping at 4 keeps kMask in bounds and matches the
            // four components of v1 and v2.
            if (level >= 20) t.Add("mova a0.%s, v2\n", kMask[nw < 4 ? nw : 4]);
            for (int i = 0; i < nw && i < 4; ++i) {
                char w = kSlot[i];
                // vs_1_1 has a0.x alone, so it is reloaded for each bone; later levels load the
                // indices at once and pick a component.
                char a = level >= 20 ? w : 'x';
                if (level < 20) t.Add("mov a0.x, v2.%c\n", w);
                // Blends the three matrix rows into r8 to r10, which must be consecutive because
                // m4x3 and m3x3 read three registers from r8 on. The first bone uses mul to start
                // the sum.
                if (i == 0) {
                    t.Add("mul r8, v1.%c, c[a0.%c + %d]\n", w, a, palette);
                    t.Add("mul r9, v1.%c, c[a0.%c + %d]\n", w, a, palette + 1);
                    t.Add("mul r10, v1.%c, c[a0.%c + %d]\n", w, a, palette + 2);
                } else {
                    t.Add("mad r8, v1.%c, c[a0.%c + %d], r8\n", w, a, palette);
                    t.Add("mad r9, v1.%c, c[a0.%c + %d], r9\n", w, a, palette + 1);
                    t.Add("mad r10, v1.%c, c[a0.%c + %d], r10\n", w, a, palette + 2);
                }
            }
            t.Add("m4x3 r3.xyz, %s, r8\n", p);
            t.Add("m3x3 r5.xyz, %s, r8\n", r);
        } else if (nw >= 2) {
            if (level >= 20) t.Add("mova a0.%s, v2\n", kMask[nw < 4 ? nw : 4]);
            for (int i = 0; i < nw && i < 4; ++i) {
                char w = kSlot[i];
                // Without normals each bone transforms the position and the results are blended;
                // r5 is free as scratch because no normal uses it.
                if (level < 20) {
                    t.Add("mov a0.x, v2.%c\n", w);
                    t.Add("m4x3 r5.xyz, %s, c[a0.x + %d]\n", p, palette);
                } else {
                    t.Add("m4x3 r5.xyz, %s, c[a0.%c + %d]\n", p, w, palette);
                }
                if (i == 0) {
                    t.Add("mul r3.xyz, v1.%c, r5.xyz\n", w);
                } else {
                    t.Add("mad r3.xyz, v1.%c, r5.xyz, r3.xyz\n", w);
                }
            }
        }
        if (nw > 0) {
            p = "r3";
            if (n) r = "r5";
        }
        // The skinning lines write xyz and leave w unset, and morphing scales it; the projection
        // and fog need the input's w.
        t.Add("mov r3.w, v0.w\n");
        t.Add("m4x4 oPos.xyzw, r3, c[0]\n");
    }

    // 6: fog.
    if (fog != 0) {
        if (target.wFog) {
            // c3 is the last row of the transposed product, so this is the clip-space w. It goes
            // out unscaled, whatever the fog kind.
            t.Add("dp4 oFog, %s, c[3]\n", p);
        } else {
            int f = registers->fog;
            t.Add("dp4 r0.w, %s, c[3]\n", p);
            if (fog == 1) {
                // With fog from 10 to 110 the register holds x = -0.01 and y = 1.1, so a depth of
                // 60 gives 0.5.
                t.Add("mad oFog, r0.w, c[%d].x, c[%d].y\n", f, f);
            } else {
                t.Add("mul r0.w, r0.w, c[%d].x\n", f);
                if (fog == 3) t.Add("mul r0.w, r0.w, r0.w\n");
                t.Add("expp r0.w, r0.w\n");
                t.Add("rcp oFog, r0.w\n");
            }
        }
    }

    // 7: normalised normals.
    if (n && key.NormaliseNormals()) {
        // r5.w serves as scratch for the inverse length; the source may be r5 itself, as w is
        // written before xyz.
        t.Add("dp3 r5.w, %s, %s\n", r, r);
        t.Add("rsq r5.w, r5.w\n");
        t.Add("mul r5.xyz, %s, r5.w\n", r);
        r = "r5";
    }

    const bool material = key.MaterialColour();
    const int mc = registers->materialColour;
    if (!tangent) {
        // 8: vertex lighting.
        if (n && lights > 0) {
            // r11 collects the light sum, starting from the ambient colour plus any vertex colour.
            t.Add(key.VertexColours() ? "add r11, v4, c[4]\n" : "mov r11, c[4]\n");
            int remaining = lights;
            auto contribution = [&](int colour, int slot) {
                // Counts down over the lights of the three kinds. Without a material the last one
                // writes oD0 directly, alpha included, so its colour's w also counts; the others
                // add to xyz and leave r11's alpha alone.
                --remaining;
                if (remaining == 0 && !material) {
                    t.Add("mad oD0, c[%d], r6.%c, r11\n", colour, kSlot[slot]);
                } else {
                    t.Add("mad r11.xyz, c[%d].xyz, r6.%s, r11.xyz\n", colour, kSlotTriple[slot]);
                }
            };
            for (int first = 0; first < nd; first += 4) {
                int count = nd - first < 4 ? nd - first : 4;
                const char* mask = kMask[count];
                for (int k = 0; k < count; ++k)
                    t.Add("dp3 r6.%c, c[%d], %s\n", kSlot[k], 5 + 2 * (first + k), r);
                // Directions point from the light to the surface, hence the negated dot product.
                // The first light's direction w is the lower limit for each group and must be 0 to
                // cut off surfaces facing away.
                t.Add("max r6.%s, c[5].w, -r6.%s\n", mask, mask);
                for (int k = 0; k < count; ++k) contribution(6 + 2 * (first + k), k);
            }
            int h = pointHeader;
            for (int first = 0; first < np; first += 4) {
                int count = np - first < 4 ? np - first : 4;
                const char* mask = kMask[count];
                for (int k = 0; k < count; ++k) {
                    // r7 runs from the light to the vertex and is left at full length; the falloff
                    // below relies on that.
                    t.Add("add r7.xyz, -c[%d].xyz, %s.xyz\n", h + 2 * k + 1, p);
                    t.Add("dp3 r1.%c, r7, r7\n", kSlot[k]);
                    t.Add("rsq r1.%c, r1.%c\n", kSlot[k], kSlot[k]);
                    t.Add("dp3 r6.%c, %s, r7\n", kSlot[k], r);
                }
                // r8 becomes max(header, 1 / distance) - header, and r6 still carries the distance
                // as a factor. With a header of 0.1 and distance 4, 0.25 - 0.1 = 0.15, times 4
                // gives 0.6 of the cosine; from distance 10 on the result is 0.
                t.Add("max r8.%s, c[%d].%s, r1.%s\n", mask, h, mask, mask);
                t.Add("max r6.%s, c[%d].wwww, -r6.%s\n", mask, h + 1, mask);
                t.Add("add r8.%s, -c[%d].%s, r8.%s\n", mask, h, mask, mask);
                t.Add("mul r6.%s, r6.%s, r8.%s\n", mask, mask, mask);
                for (int k = 0; k < count; ++k) contribution(h + 2 * k + 2, k);
                h += 2 * count + 1;
            }
            h = spotHeader;
            for (int first = 0; first < ns; first += 4) {
                int count = ns - first < 4 ? ns - first : 4;
                const char* mask = kMask[count];
                for (int k = 0; k < count; ++k) {
                    int base = h + 4 * k;
                    t.Add("add r7.xyz, -c[%d].xyz, %s.xyz\n", base + 1, p);
                    t.Add("dp3 r1.%c, r7, r7\n", kSlot[k]);
                    t.Add("rsq r1.%c, r1.%c\n", kSlot[k], kSlot[k]);
                    // Taken before r7 is normalised, so that r6 keeps the distance factor the
                    // falloff needs.
                    t.Add("dp3 r6.%c, %s, r7\n", kSlot[k], r);
                    t.Add("mul r7.xyz, r7.xyz, r1.%c\n", kSlot[k]);
                    t.Add("dp3 r7.w, r7, c[%d]\n", base + 2);
                    // Cone falloff, linear in the cosine between the light's axis and the ray:
                    // with x = 5 and y = -4 a cosine of 0.9 gives 0.5, and 0.8 or less is cut off
                    // by the max below.
                    t.Add("mad r9.%c, r7.w, c[%d].x, c[%d].y\n", kSlot[k], base + 3, base + 3);
                }
                t.Add("max r8.%s, c[%d].%s, r1.%s\n", mask, h, mask, mask);
                t.Add("max r9.%s, c[%d].wwww, r9.%s\n", mask, h + 1, mask);
                t.Add("max r6.%s, c[%d].wwww, -r6.%s\n", mask, h + 1, mask);
                t.Add("add r8.%s, -c[%d].%s, r8.%s\n", mask, h, mask, mask);
                t.Add("mul r6.%s, r6.%s, r8.%s\n", mask, mask, mask);
                t.Add("mul r6.%s, r6.%s, r9.%s\n", mask, mask, mask);
                for (int k = 0; k < count; ++k) contribution(h + 4 * k + 4, k);
                // A full group takes 17 registers: the header plus four each of position, axis,
                // cone and colour.
                h += 4 * count + 1;
            }
            if (material) t.Add("mul oD0, r11, c[%d]\n", mc);
        } else if (material) {
            t.Add(key.VertexColours() ? "add r11, v4, c[4]\n" : "mov r11, c[4]\n");
            t.Add("mul oD0, r11, c[%d]\n", mc);
        } else {
            t.Add(key.VertexColours() ? "add oD0, v4, c[4]\n" : "mov oD0, c[4]\n");
        }
    } else {
        // 9: tangent space for effect kinds 8 and 9.
        auto normalise = [&](const char* reg) {
            // Uses the register's w as scratch, so a w that matters has to be set afterwards.
            if (!key.NormaliseNormals()) return;
            t.Add("dp3 %s.w, %s, %s\n", reg, reg, reg);
            t.Add("rsq %s.w, %s.w\n", reg, reg);
            t.Add("mul %s.xyz, %s, %s.w\n", reg, reg, reg);
        };
        // Relies on what position skinning left behind: a0.x for one bone, the blended rows in r8
        // to r10 for more. Those registers must not be reused in between.
        if (nw == 1 || nw >= 2) {
            if (nw == 1) {
                t.Add("m3x3 r4.xyz, v13, c[a0.x + %d]\n", palette);
            } else {
                t.Add("m3x3 r4.xyz, v13, r8\n");
            }
            normalise("r4");
            // A value is never less than itself, so this writes 0. m3x3 left w unset, and the
            // cross product below reads it.
            t.Add("slt r4.w, v13.w, v13.w\n");
        } else {
            t.Add("mov r4, v13\n");
        }
        if (key.Morphing() || nw > 0) t.Add("mov %s.w, v3.w\n", r);
        // r2 = tangent x normal, the third axis: (1, 0, 0) and (0, 0, 1) give (0, -1, 0). The w
        // terms cancel.
        t.Add("mul r2, r4.zxyw, %s.yzxw\n", r);
        t.Add("mad r2, r4.yzxw, %s.zxyw, -r2\n", r);
        normalise("r2");
        if (key.VertexColours()) t.Add("mov oD0, v4\n");
        // Effect 9 sends the light vector as a colour, moving to oD1 when oD0 already carries the
        // vertex colour.
        const char* closing = effect == 8 ? "oT2" : (key.VertexColours() ? "oD1" : "oD0");
        // A single light is used here, the first directional one if there is one. c5.w is both
        // scale and bias: at 0.5 it maps -1..1 to 0..1.
        if (nd > 0) {
            t.Add("dp3 r1.x, c[5], r4\n");
            t.Add("dp3 r1.y, c[5], r2\n");
            t.Add("dp3 r1.z, c[5], %s\n", r);
            t.Add("dp3 r1.w, r1, r1\n");
            t.Add("rsq r1.w, r1.w\n");
            t.Add("mul r1.xyz, r1, r1.w\n");
            t.Add("mad %s.xyz, r1, c[5].w, c[5].w\n", closing);
        } else if (np > 0 || ns > 0) {
            // Without directional lights the first group's header is c5, so the fixed numbers
            // hold: c6 position, and for a spot light c7 axis and c8 cone.
            t.Add("add r7.xyz, c[1 + 5].xyz, -%s.xyz\n", p);
            t.Add("dp3 r7.w, r7, r7\n");
            t.Add("rsq r7.w, r7.w\n");
            t.Add("mul r7.xyz, r7, r7.w\n");
            if (np == 0) {
                t.Add("dp3 r9.w, r7, c[2 + 5]\n");
                t.Add("mad r9.w, r9.w, c[3 + 5].x, c[3 + 5].y\n");
            }
            // Turns the inverse length back into the distance for a linear falloff: x = -0.1 and y
            // = 1 give 0.6 at distance 4. The light vector is then shortened by it, so its length
            // carries the brightness.
            t.Add("rcp r7.w, r7.w\n");
            t.Add("mad r7.w, r7.w, c[5].x, c[5].y\n");
            t.Add("max r7.w, r7.w, c[5].w\n");
            if (np == 0) t.Add("max r9.w, r9.w, c[5].w\n");
            t.Add("dp3 r1.x, r7, r4\n");
            t.Add("dp3 r1.y, r7, r2\n");
            t.Add("dp3 r1.z, r7, %s\n", r);
            t.Add("dp3 r1.w, r1, r1\n");
            t.Add("rsq r1.w, r1.w\n");
            t.Add("mul r1.xyz, r1, r1.w\n");
            t.Add("mul r1.xyz, r1, r7.w\n");
            if (np == 0) t.Add("mul r1.xyz, r1, r9.w\n");
            t.Add("mad %s.xyz, r1, c[5].z, c[5].z\n", closing);
        }
        if (effect == 9) {
            // Expresses two constant vectors in the tangent, cross-product and normal axes, one
            // per output.
            t.Add("dp3 oT2.x, c[%d], r4\n", e);
            t.Add("dp3 oT2.y, c[%d], r2\n", e);
            t.Add("dp3 oT2.z, c[%d], %s\n", e, r);
            t.Add("dp3 oT3.x, c[%d], r4\n", e + 1);
            t.Add("dp3 oT3.y, c[%d], r2\n", e + 1);
            t.Add("dp3 oT3.z, c[%d], %s\n", e + 1, r);
        }
        // Picks the last coordinate set: v5 with one set, v6 with two. The key needs at least one
        // set here.
        t.Add("mov oT0.xy, v%d\n", 4 + nt);
        t.Add("mov oT1.xy, v5\n");
    }

    // 10: texture-coordinate effects.
    switch (effect) {
        case 1:
            NormalOffsetLines(t, r, e);
            break;
        case 2:
            // Without a coordinate set the generated coordinates take stage 0; otherwise the
            // mesh's own set stays there and they move to stage 1.
            if (nt == 0) {
                t.Add("dp4 oT0.x, %s, c[%d]\n", r, e);
                t.Add("dp4 oT0.y, %s, c[%d]\n", r, e + 1);
            } else {
                t.Add("mov oT0.xy, v5\n");
                t.Add("dp4 oT1.x, %s, c[%d]\n", r, e);
                t.Add("dp4 oT1.y, %s, c[%d]\n", r, e + 1);
            }
            break;
        case 3:
            t.Add("dp4 oT2.x, %s, c[%d]\n", r, e + 2);
            t.Add("dp4 oT2.y, %s, c[%d]\n", r, e + 3);
            NormalOffsetLines(t, r, e);
            break;
        case 4:
            t.Add("mov oT0.xy, v6\n");
            break;
        case 5:
            t.Add("mov oT0.xy, v5\n");
            t.Add("mov oT1.xy, v5\n");
            break;
        case 6:
            // A two-float coordinate is read as (u, v, 0, 1), so the constant's w is an offset: a
            // row of (2, 0, 0, 0.5) takes u = 0.25 to 1.
            t.Add("dp4 oT0.x, v5, c[%d]\n", e);
            t.Add("dp4 oT0.y, v5, c[%d]\n", e + 1);
            break;
        case 7:
            t.Add("dp4 oT0.x, v6, c[%d]\n", e);
            t.Add("dp4 oT0.y, v6, c[%d]\n", e + 1);
            break;
        case 10:
            ReflectionLines(t, p, r, e);
            if (nt == 0) {
                t.Add("dp3 oT0.x, r7, c[%d]\n", e + 1);
                t.Add("dp3 oT0.y, r7, c[%d]\n", e + 2);
                t.Add("dp3 oT0.z, r7, c[%d]\n", e + 3);
            } else {
                t.Add("mov oT0.xy, v5\n");
                t.Add("dp3 oT1.x, r7, c[%d]\n", e + 1);
                t.Add("dp3 oT1.y, r7, c[%d]\n", e + 2);
                t.Add("dp3 oT1.z, r7, c[%d]\n", e + 3);
            }
            break;
        case 11:
            NormalOffsetLines(t, r, e);
            // The first two effect constants belong to the normal offsets, so the eye position
            // follows at e + 2 and the three rows at e + 3 onwards.
            ReflectionLines(t, p, r, e + 2);
            t.Add("dp3 oT2.x, r7, c[%d]\n", e + 3);
            t.Add("dp3 oT2.y, r7, c[%d]\n", e + 4);
            t.Add("dp3 oT2.z, r7, c[%d]\n", e + 5);
            break;
        // Their outputs were written in the tangent-space stage; without these cases the default
        // would overwrite them.
        case 8:
        case 9:
            break;
        default:
            for (int set = 0; set < nt; ++set) t.Add("mov oT%u.xy, v%u\n", set, set + 5);
            break;
    }
    return t.Take();
}

IDirect3DVertexShader9* VertexShaderGenerator(const VertexShaderKey& key, const VertexShaderTarget& target,
                                              VertexShaderRegisters* registers) {
    std::string text = WriteVertexShaderText(key, target, registers);
    if (text.empty()) return nullptr;
    ID3DXBuffer* code = nullptr;
    if (FAILED(D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr,
                                  D3DXSHADER_SKIPOPTIMIZATION, &code, nullptr)) ||
        !code) {
        return nullptr;
    }
    IDirect3DVertexShader9* shader = nullptr;
    bool created = CreateVertexShaderD3D9(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
    // The byte code is needed until the creation call returns, and is released whether or not that
    // succeeded.
    code->Release();
    return created ? shader : nullptr;
}

}  // namespace varnok::engine
