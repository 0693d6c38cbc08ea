// model-tool: writes model files (a texture dictionary chunk and a clump
// chunk) from readable model sources, lists a file's chunks, and draws a
// model through the software device.
//
//   model-tool build SOURCE.txt OUT.mdl
//   model-tool build-all SOURCE_FOLDER OUT_FOLDER   (every *.txt -> <stem>.mdl)
//   model-tool dump FILE
//   model-tool render FILE OUT.png [WIDTH HEIGHT]
//
// A source is a list of lines; '#' starts a comment. In order of use:
//   texture NAME W H               followed by H lines "row RRGGBBAA ..." of W pixels
//   cubetexture NAME EDGE          a cube map: 6 x EDGE rows of EDGE pixels, the faces
//                                  +x -x +y -y +z -z in turn (made and written as the
//                                  device holds it; for environment maps)
//   material NAME R G B A [TEXTURE]
//   frame NAME PARENT|- X Y Z [AXIS_X AXIS_Y AXIS_Z DEGREES]
//   geometry NAME FLAG...          flags: normals textured prelit light modulate strip
//     vertex X Y Z [NX NY NZ] [U V] [R G B A]   (the parts the flags name, in that order)
//     triangle A B C MATERIAL
//     morph                        starts the next morph target; then one line a vertex:
//     position X Y Z [NX NY NZ]
//   end
//   effect MATERIAL env TEXTURE COEFFICIENT [fbalpha]   an environment map
//   effect MATERIAL bump TEXTURE COEFFICIENT            a bump map (height from the texture)
//   effect MATERIAL dual TEXTURE SOURCE DEST            a second texture with a blend
//   atomic FRAME GEOMETRY [hidden] [effects]   (hidden: without the render flag;
//                                   effects: drawn with the material effects)
//   light FRAME KIND RADIUS R G B [CONE_DEGREES]   kinds: directional ambient point spot softspot
//   bone FRAME ID                  names the frame as bone ID
//   hierarchy FRAME FLAGS [ID NODE_FLAGS]...   a bone hierarchy on the frame, one pair a bone
//   animation DURATION             a bone animation chunk written after the clump;
//     key NODE TIME QX QY QZ QW TX TY TZ   one line a keyframe, a node's keys in time order
//   end
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine3d/core/d3d9_native_texture.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/image.h"
#include "engine3d/core/portable_texture_dictionary.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/bone_animation_source.h"
#include "engine3d/world/bone_hierarchy.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/light.h"
#include "engine3d/world/material.h"
#include "engine3d/world/material_effects.h"
#include "engine3d/world/model_preview.h"
#include "engine3d/world/world_plugin.h"
#include "platform/d3d9/d3d9_adapter.h"
#include "platform/file_limit.h"
#include "tools/tool_file_io.h"

using namespace varnok::engine;

namespace {

// Returns 1 so that a caller can report and end with the exit status in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "model-tool: %s\n", message.c_str());
    return 1;
}

// Has no destructor, so copies made by the vector are harmless; ModelBuilder destroys what the
// pointers refer to. `texture` stays null until the last row has been read.
struct SourceTexture {
    std::string name;
    EngineImage* image = nullptr;
    EngineTexture* texture = nullptr;
    // A cube map: `image` holds the six faces (+x -x +y -y +z -z) stacked
    // top to bottom, and the texture is written as the device holds it.
    bool cube = false;
};

// A plain record of the lines between "geometry" and its "end". Counts are unknown until then, and
// the engine geometry needs them when it is created.
struct SourceGeometry {
    std::uint32_t format = kGeometryPositions;
    struct Vertex {
        // Parts that the geometry's flags do not name keep these defaults: zeros, and opaque white
        // for the colour.
        float p[3] = {}, n[3] = {}, uv[2] = {};
        std::uint8_t c[4] = {255, 255, 255, 255};
    };
    std::vector<Vertex> vertices;
    struct Triangle {
        std::uint16_t v[3];
        // Kept as a name and looked up only in BuildGeometry, so the material line must come
        // before the geometry's end line.
        std::string material;
    };
    std::vector<Triangle> triangles;
    std::vector<std::vector<Vertex>> morphs;  // targets after the first: positions and normals
};

// Everything one source names, built into engine objects as it is read.
struct ModelBuilder {
    std::vector<SourceTexture> textures;
    std::map<std::string, Material*> materials;
    // Only a lookup by name for later lines; the destructor does not go through it.
    std::map<std::string, EngineFrame*> frames;
    std::map<std::string, Geometry*> geometries;
    std::vector<KeyframeAnimation*> animations;
    Clump* clump = nullptr;
    std::string error;
    int line = 0;
    bool device = false;  // the engine runs on the Direct3D 9 driver (cube maps can be made)

    // Users go before what they use: the clump with its atomics, then geometries, materials and
    // textures. The engine must still be running here, which is why Build ends the builder's scope
    // before stopping it.
    ~ModelBuilder() {
        if (clump) DestroyClump(clump);
        for (KeyframeAnimation* animation : animations) DestroyAnimation(animation);
        for (auto& [name, geometry] : geometries) DestroyGeometry(geometry);
        for (auto& [name, material] : materials) ReleaseMaterial(material);
        for (SourceTexture& t : textures) {
            if (t.texture) TextureDestroy(t.texture);
            if (t.image) ImageDestroy(t.image);
        }
    }
    // Always returns false, so a parser can record the error and give up in one statement. The
    // number is that of the last line read.
    bool Bad(const std::string& what) {
        error = "line " + std::to_string(line) + ": " + what;
        return false;
    }
};

// Takes exactly eight characters, red first: FFD700FF becomes 255, 215, 0, 255. The test on `end`
// rejects text that stops being hexadecimal part of the way.
bool ParseHex(const std::string& text, std::uint8_t rgba[4]) {
    if (text.size() != 8) return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (*end != '\0') return false;
    rgba[0] = static_cast<std::uint8_t>(value >> 24);
    rgba[1] = static_cast<std::uint8_t>(value >> 16);
    rgba[2] = static_cast<std::uint8_t>(value >> 8);
    rgba[3] = static_cast<std::uint8_t>(value);
    return true;
}

// Stops at the first value that does not parse, leaving the earlier ones filled and the stream
// failed. Do not use it with 8-bit types: the stream would extract single characters instead of
// numbers, so callers read int and convert.
template <typename T>
bool Read(std::istringstream& in, T* out, int count) {
    for (int i = 0; i < count; ++i) {
        if (!(in >> out[i])) return false;
    }
    return true;
}

// Creates the geometry with its final counts, fills it while locked, and lets the unlock build the
// mesh. It relies on the parser having checked that each morph has as many positions as there are
// vertices.
bool BuildGeometry(ModelBuilder& b, const std::string& name, const SourceGeometry& g) {
    const auto vertexCount = static_cast<std::int32_t>(g.vertices.size());
    Geometry* geometry = CreateGeometry(vertexCount, static_cast<std::int32_t>(g.triangles.size()), g.format);
    if (!geometry) return b.Bad("geometry " + name + " cannot be made");
    // Registered before anything else can fail, so that the builder's destructor frees it on each
    // error return below.
    b.geometries[name] = geometry;
    // Target 0 already exists and takes the plain vertices, so only the extra ones are added. A
    // negative result means failure.
    if (!g.morphs.empty() &&
        GeometryAddMorphTargets(geometry, static_cast<std::int32_t>(g.morphs.size())) < 0) {
        return b.Bad("geometry " + name + ": morph targets cannot be made");
    }
    LockGeometry(geometry, kGeometryLockAll);
    for (std::int32_t i = 0; i < vertexCount; ++i) {
        const SourceGeometry::Vertex& v = g.vertices[static_cast<std::size_t>(i)];
        geometry->morphTargets[0].positions[i] = EngineVector{v.p[0], v.p[1], v.p[2]};
        // The normals, texture coordinates and colours are optional arrays, each filled only when
        // the geometry has one.
        if (geometry->morphTargets[0].normals)
            geometry->morphTargets[0].normals[i] = EngineVector{v.n[0], v.n[1], v.n[2]};
        if (geometry->texCoords[0]) geometry->texCoords[0][i] = TexCoords{v.uv[0], v.uv[1]};
        if (geometry->preLitColours) {
            // Four bytes a vertex: the blue value of vertex 3 is at 4 * 3 + 2 = 14.
            for (int k = 0; k < 4; ++k) geometry->preLitColours[4 * i + k] = v.c[k];
        }
    }
    for (std::size_t m = 0; m < g.morphs.size(); ++m) {
        // Shifted by one because the source's first morph is the engine's target 1.
        MorphTarget& target = geometry->morphTargets[m + 1];
        for (std::int32_t i = 0; i < vertexCount; ++i) {
            const SourceGeometry::Vertex& v = g.morphs[m][static_cast<std::size_t>(i)];
            target.positions[i] = EngineVector{v.p[0], v.p[1], v.p[2]};
            if (target.normals) target.normals[i] = EngineVector{v.n[0], v.n[1], v.n[2]};
        }
    }
    for (std::size_t t = 0; t < g.triangles.size(); ++t) {
        const SourceGeometry::Triangle& tri = g.triangles[t];
        auto found = b.materials.find(tri.material);
        if (found == b.materials.end()) return b.Bad("geometry " + name + ": no material " + tri.material);
        for (std::uint16_t v : tri.v) {
            // The parser only made sure that indices fit 16 bits, since triangles may stand before
            // the vertices they name. Here the count is final: with 4 vertices, index 4 is
            // refused.
            if (v >= vertexCount) return b.Bad("geometry " + name + ": a triangle names a vertex it lacks");
        }
        SetTriangleVertices(geometry, &geometry->triangles[t], tri.v[0], tri.v[1], tri.v[2]);
        if (!SetTriangleMaterial(geometry, &geometry->triangles[t], found->second))
            return b.Bad("material list full");
    }
    // Needs the positions filled in above; each target gets a sphere of its own because morphing
    // moves the vertices.
    for (std::int32_t m = 0; m < geometry->morphTargetCount; ++m) {
        ComputeMorphTargetBoundingSphere(&geometry->morphTargets[m],
                                         &geometry->morphTargets[m].boundingSphere);
    }
    if (!UnlockGeometry(geometry)) return b.Bad("geometry " + name + ": its mesh cannot be built");
    return true;
}

// A cube map is made on the device at once: its six faces copied from the
// stacked image into a cube raster of the same edge.
bool MakeCubeTexture(ModelBuilder& b, SourceTexture& t) {
    // The stacked image is one edge wide and six edges high, so its width gives the edge.
    const std::int32_t edge = t.image->width;
    EngineRaster* raster = CreateCubeRasterD3D9(edge, kRasterTypeTexture | kRasterFormat888);
    if (!raster) return b.Bad("cube texture " + t.name + ": the device makes no cube map of this edge");
    // One scratch image serves all six faces in turn and is destroyed after the loop, whether or
    // not the copying worked.
    EngineImage* face = ImageCreate(edge, edge, 32);
    bool ok = face && ImageAllocatePixelBuffer(face);
    for (std::uint32_t f = 0; ok && f < 6; ++f) {
        for (std::int32_t y = 0; y < edge; ++y) {
            // Copied row by row because each image has its own stride. With an edge of 64, row 5
            // of face 2 is row 2 * 64 + 5 = 133 of the stacked image.
            std::memcpy(face->pixels + y * face->stride,
                        t.image->pixels + (static_cast<std::int32_t>(f) * edge + y) * t.image->stride,
                        static_cast<std::size_t>(4 * edge));
        }
        // The face has to be selected first: the copy that follows goes to the selected one.
        ok = D3D9RasterSetCubeFace(raster, f) && RasterCopyFromImage(raster, face) != nullptr;
    }
    if (face) ImageDestroy(face);
    t.texture = ok ? TextureCreate(raster) : nullptr;
    if (!t.texture) {
        // No texture refers to the raster at this point, so it must be destroyed here.
        RasterDestroy(raster);
        return b.Bad("cube texture " + t.name + " cannot be made");
    }
    TextureSetName(t.texture, t.name.c_str());
    t.texture->filterAddressing = 0x3301;  // nearest texel, clamped
    return true;
}

// A texture is made as soon as its last row is read, so materials can name
// it. The file keeps its name and its image; the raster is made by the reader.
bool MakeTexture(ModelBuilder& b, SourceTexture& t) {
    if (t.cube) return MakeCubeTexture(b, t);
    t.texture = TextureCreate(nullptr);
    if (!t.texture) return b.Bad("texture " + t.name + " cannot be made");
    TextureSetName(t.texture, t.name.c_str());
    t.texture->filterAddressing = 0x1101;  // nearest texel, wrapping on both axes
    return true;
}

// effect MATERIAL KIND ...: the material's effect settings; textures come first.
bool ParseEffect(ModelBuilder& b, std::istringstream& in) {
    std::string materialName, kind, textureName;
    if (!(in >> materialName >> kind >> textureName))
        return b.Bad("effect MATERIAL env|bump|dual TEXTURE ...");
    auto material = b.materials.find(materialName);
    if (material == b.materials.end()) return b.Bad("effect names an unknown material " + materialName);
    EngineTexture* texture = nullptr;
    for (SourceTexture& t : b.textures) {
        // There is no break, so of several textures with the same name the last one is used.
        if (t.name == textureName) texture = t.texture;
    }
    if (!texture) return b.Bad("no texture " + textureName + " (textures come first)");
    Material* m = material->second;
    if (kind == "env") {
        // The optional word after the coefficient is read without a test: if it is missing, `flag`
        // stays empty and the frame buffer alpha option is off.
        float coefficient = 0;
        std::string flag;
        if (!(in >> coefficient)) return b.Bad("effect MATERIAL env TEXTURE COEFFICIENT [fbalpha]");
        in >> flag;
        if (!flag.empty() && flag != "fbalpha") return b.Bad("unknown environment option " + flag);
        // The kind comes first and the values second; if the kind cannot be set, the short circuit
        // leaves the values alone.
        if (!SetMaterialEffectKind(m, kEffectEnvMap) ||
            !SetMaterialEnvEffect(m, texture, nullptr, flag == "fbalpha" ? 1 : 0, coefficient)) {
            return b.Bad("the environment map cannot be set");
        }
    } else if (kind == "bump") {
        float coefficient = 0;
        if (!(in >> coefficient)) return b.Bad("effect MATERIAL bump TEXTURE COEFFICIENT");
        // The file keeps the bump texture; the reader builds the bumped texture from the base.
        if (!SetMaterialEffectKind(m, kEffectBumpMap) ||
            !SetMaterialBumpEffect(m, texture, nullptr, coefficient)) {
            return b.Bad("the bump map cannot be set");
        }
    } else if (kind == "dual") {
        int source = 0, destination = 0;
        // The range is tested before the numbers reach the material, and a missing number fails
        // the same test.
        if (!(in >> source >> destination) || source < 1 || source > 11 || destination < 1 ||
            destination > 11) {
            return b.Bad("effect MATERIAL dual TEXTURE SOURCE DEST (blend modes 1..11)");
        }
        if (!SetMaterialEffectKind(m, kEffectDual) || !SetMaterialDualTexture(m, texture) ||
            !SetMaterialDualBlend(m, source, destination)) {
            return b.Bad("the dual texture cannot be set");
        }
    } else {
        return b.Bad("unknown effect " + kind);
    }
    return true;
}

// Reads line by line with at most one block open: texture rows, an animation or a geometry. The
// open block is tested before the top-level words and takes the line for itself, so a word such as
// "end" gets its meaning from the block. Objects are created as soon as their line or block is
// complete, so a name must be defined before a line uses it.
bool ParseSource(ModelBuilder& b, const std::string& text) {
    // Made before any line is read because frames, atomics and lights are attached to it as they
    // appear.
    b.clump = CreateClump();
    if (!b.clump) return b.Bad("no clump");
    std::istringstream lines(text);
    std::string raw;
    // Points to `current` while a geometry block is open and is null otherwise; this is the
    // parser's state, not a separate object.
    SourceGeometry* geometry = nullptr;
    std::string geometryName;
    SourceGeometry current;
    SourceTexture* texture = nullptr;
    int textureRows = 0;
    bool inAnimation = false;
    float duration = 0;
    std::vector<BoneKeySource> keys;
    while (std::getline(lines, raw)) {
        // Counted before blank lines and comments are skipped, so errors give the line number an
        // editor shows.
        ++b.line;
        // Cuts at the first '#' anywhere in the line, so no name can contain one.
        if (const std::size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream in(raw);
        std::string word;
        if (!(in >> word)) continue;
        if (texture && textureRows < texture->image->height) {
            if (word != "row") return b.Bad("texture " + texture->name + " needs more rows");
            std::uint8_t* row = texture->image->pixels + textureRows * texture->image->stride;
            for (std::int32_t x = 0; x < texture->image->width; ++x) {
                std::string hex;
                // The colours go straight into the image, four bytes a pixel; the row's start was
                // found with the stride, which may be more than four times the width.
                if (!(in >> hex) || !ParseHex(hex, row + 4 * x))
                    return b.Bad("a row needs W colours RRGGBBAA");
            }
            // A texture has no end line: the row count closes it. Clearing the pointer sends the
            // next line back to the other branches.
            if (++textureRows == texture->image->height) {
                if (!MakeTexture(b, *texture)) return false;
                texture = nullptr;
            }
            continue;
        }
        if (inAnimation) {
            if (word == "key") {
                BoneKeySource k{};
                float v[8];
                if (!(in >> k.node) || !Read(in, v, 8)) return b.Bad("key NODE TIME QX QY QZ QW TX TY TZ");
                // The eight numbers in order: time, four for the rotation quaternion, three for
                // the translation.
                k.time = v[0];
                k.q = BoneQuaternion{v[1], v[2], v[3], v[4]};
                k.t = EngineVector{v[5], v[6], v[7]};
                keys.push_back(k);
            } else if (word == "end") {
                std::string why;
                // All keys are handed over at once, so faults that concern several keys appear
                // only here, under the number of the end line.
                KeyframeAnimation* animation = BuildBoneAnimation(keys, duration, &why);
                if (!animation) return b.Bad("animation: " + why);
                b.animations.push_back(animation);
                inAnimation = false;
            } else {
                return b.Bad("unknown line in an animation: " + word);
            }
            continue;
        }
        if (geometry) {
            if (word == "vertex") {
                if (!geometry->morphs.empty()) return b.Bad("vertices come before the first morph");
                SourceGeometry::Vertex v;
                // The parts have a fixed order and `ok` stops at the first missing number. With
                // normals and textured, a line needs 3 + 3 + 2 = 8 numbers; prelit adds 4.
                bool ok = Read(in, v.p, 3);
                if (geometry->format & kGeometryNormals) ok = ok && Read(in, v.n, 3);
                if (geometry->format & kGeometryTextured) ok = ok && Read(in, v.uv, 2);
                if (geometry->format & kGeometryPrelit) {
                    int c[4];
                    ok = ok && Read(in, c, 4);
                    for (int k = 0; k < 4 && ok; ++k) v.c[k] = static_cast<std::uint8_t>(c[k]);
                }
                if (!ok) return b.Bad("a vertex lacks numbers its geometry's flags ask for");
                geometry->vertices.push_back(v);
            } else if (word == "triangle") {
                SourceGeometry::Triangle t{};
                int v[3];
                if (!Read(in, v, 3) || !(in >> t.material)) return b.Bad("triangle A B C MATERIAL");
                for (int k = 0; k < 3; ++k) {
                    // Checked before the narrowing to 16 bits, which would otherwise turn 65536
                    // into 0 and name the wrong vertex.
                    if (v[k] < 0 || v[k] > 65535) return b.Bad("vertex index out of range");
                    t.v[k] = static_cast<std::uint16_t>(v[k]);
                }
                geometry->triangles.push_back(t);
            } else if (word == "morph") {
                // Opens an empty target; the position lines that follow go to the newest one.
                geometry->morphs.emplace_back();
            } else if (word == "position") {
                if (geometry->morphs.empty()) return b.Bad("position lines follow a morph line");
                SourceGeometry::Vertex v;
                bool ok = Read(in, v.p, 3);
                if (geometry->format & kGeometryNormals) ok = ok && Read(in, v.n, 3);
                if (!ok) return b.Bad("position X Y Z [NX NY NZ]");
                geometry->morphs.back().push_back(v);
            } else if (word == "end") {
                // BuildGeometry indexes each morph by vertex number without a check of its own, so
                // the sizes must agree before it is called.
                for (const auto& morph : geometry->morphs) {
                    if (morph.size() != geometry->vertices.size())
                        return b.Bad("a morph target needs one position a vertex");
                }
                if (!BuildGeometry(b, geometryName, *geometry)) return false;
                // Only closes the block. `current` keeps its contents until the next geometry line
                // resets it.
                geometry = nullptr;
            } else {
                return b.Bad("unknown line in a geometry: " + word);
            }
            continue;
        }
        if (word == "texture" || word == "cubetexture") {
            SourceTexture t;
            int w = 0, h = 0;
            if (word == "cubetexture") {
                // Six square faces of EDGE rows each, +x -x +y -y +z -z.
                if (!b.device)
                    return b.Bad("cube textures need the device (a cubetexture line at the start of a line)");
                // The largest edge, 256, makes a stacked image of 1536 rows, more than a plain
                // texture may have.
                if (!(in >> t.name >> w) || w < 1 || w > 256) return b.Bad("cubetexture NAME EDGE");
                h = 6 * w;
                t.cube = true;
            } else if (!(in >> t.name >> w >> h) || w < 1 || h < 1 || w > 1024 || h > 1024) {
                return b.Bad("texture NAME W H");
            }
            t.image = ImageCreate(w, h, 32);
            if (!t.image || !ImageAllocatePixelBuffer(t.image)) return b.Bad("no memory for the texture");
            // Stored before its rows are read, so the image is freed with the builder even if a
            // row is wrong.
            b.textures.push_back(t);
            // A pointer into the vector, valid until the next push_back. That cannot happen too
            // early, because no other texture line is accepted until this one has all its rows and
            // the pointer is cleared.
            texture = &b.textures.back();
            textureRows = 0;
        } else if (word == "material") {
            std::string name, textureName;
            int c[4];
            if (!(in >> name) || !Read(in, c, 4)) return b.Bad("material NAME R G B A [TEXTURE]");
            in >> textureName;
            Material* material = CreateMaterial();
            if (!material) return b.Bad("no material");
            for (int k = 0; k < 4; ++k) material->colour[k] = static_cast<std::uint8_t>(c[k]);
            // Entered in the map before the texture lookup, so the destructor releases it if the
            // name is unknown.
            b.materials[name] = material;
            if (!textureName.empty()) {
                EngineTexture* found = nullptr;
                for (SourceTexture& t : b.textures) {
                    if (t.name == textureName) found = t.texture;
                }
                if (!found) return b.Bad("no texture " + textureName + " (textures come first)");
                // Textures get their object with their last row, so the material can be given the
                // finished texture here.
                SetMaterialTexture(material, found);
            }
        } else if (word == "effect") {
            if (!ParseEffect(b, in)) return false;
        } else if (word == "frame") {
            std::string name, parent;
            float t[3];
            if (!(in >> name >> parent) || !Read(in, t, 3))
                return b.Bad("frame NAME PARENT X Y Z [AX AY AZ DEG]");
            EngineFrame* frame = FrameCreate();
            if (!frame) return b.Bad("no frame");
            if (parent == "-") {
                // The first "-" frame becomes the clump's frame and a second is refused. The new
                // frame is not attached to anything yet, so it has to be destroyed on the spot.
                if (b.clump->frame) {
                    FrameDestroy(frame);
                    return b.Bad("a model has one root frame");
                }
                SetClumpFrame(b.clump, frame);
            } else {
                // A parent must already be defined, which also makes it impossible for frames to
                // form a loop.
                auto found = b.frames.find(parent);
                if (found == b.frames.end()) {
                    FrameDestroy(frame);
                    return b.Bad("no frame " + parent);
                }
                FrameAddChild(found->second, frame);
            }
            b.frames[name] = frame;
            float r[4];
            // The rotation counts only when all four numbers are there; with fewer, the frame is
            // left unturned.
            if (Read(in, r, 4)) {
                const EngineVector axis{r[0], r[1], r[2]};
                // Replaces the frame's matrix, so it must come before the translation, which it
                // would wipe out. The translation is then applied after the rotation, so X Y Z are
                // measured along the parent's axes: turning a frame does not move its origin.
                FrameRotate(frame, &axis, r[3], kCombineReplace);
            }
            const EngineVector position{t[0], t[1], t[2]};
            FrameTranslate(frame, &position, kCombinePostConcat);
        } else if (word == "geometry") {
            // Starts from the defaults again, so no vertices, morphs or flags carry over from the
            // geometry before.
            current = SourceGeometry{};
            if (!(in >> geometryName)) return b.Bad("geometry NAME FLAG...");
            std::string flag;
            while (in >> flag) {
                if (flag == "normals")
                    current.format |= kGeometryNormals;
                else if (flag == "textured")
                    current.format |= kGeometryTextured;
                else if (flag == "prelit")
                    current.format |= kGeometryPrelit;
                else if (flag == "light")
                    current.format |= kGeometryLight;
                else if (flag == "modulate")
                    current.format |= kGeometryModulateMaterialColour;
                else if (flag == "strip")
                    current.format |= kGeometryTriStrip;
                else
                    return b.Bad("unknown geometry flag " + flag);
            }
            geometry = &current;
        } else if (word == "atomic") {
            std::string frameName, geometryRef, option;
            if (!(in >> frameName >> geometryRef)) return b.Bad("atomic FRAME GEOMETRY [hidden] [effects]");
            in >> option;
            auto frame = b.frames.find(frameName);
            auto found = b.geometries.find(geometryRef);
            if (frame == b.frames.end() || found == b.geometries.end())
                return b.Bad("atomic names an unknown frame or geometry");
            Atomic* atomic = CreateAtomic();
            if (!atomic) return b.Bad("no atomic");
            SetAtomicGeometry(atomic, found->second, 0);
            SetAtomicFrame(atomic, frame->second);
            // Takes the options one by one until none is left. `option` is cleared before each
            // read because a read at the end of the line leaves the string as it was, and the loop
            // would not end.
            for (; !option.empty(); option.clear(), in >> option) {
                if (option == "hidden") {
                    // The complement is narrowed to the width of the flags, so only the render bit
                    // is cleared and the others stay.
                    atomic->object.flags &= static_cast<std::uint8_t>(~kAtomicRender);
                } else if (option == "effects") {
                    EnableAtomicMaterialEffects(atomic);
                } else {
                    // Still outside the clump, so nothing else would free the atomic.
                    DestroyAtomic(atomic);
                    return b.Bad("unknown atomic option " + option);
                }
            }
            AddAtomicToClump(b.clump, atomic);
        } else if (word == "bone" || word == "hierarchy") {
            std::string frameName, valueText;
            char* valueEnd = nullptr;
            if (!(in >> frameName >> valueText))
                return b.Bad(word + " FRAME " + (word == "bone" ? "ID" : "FLAGS ..."));
            // Base 0 follows the C prefixes: "16" and "0x10" both give 16, while "010" is octal
            // and gives 8. The check below makes sure that the whole word was a number.
            const auto value = static_cast<std::int32_t>(std::strtol(valueText.c_str(), &valueEnd, 0));
            if (*valueEnd != '\0') return b.Bad(word + ": " + valueText + " is not a number");
            auto frame = b.frames.find(frameName);
            if (frame == b.frames.end()) return b.Bad(word + " names an unknown frame");
            if (word == "bone") {
                SetFrameBoneId(frame->second, value);
            } else {
                std::vector<std::int32_t> ids, flags;
                std::int32_t id = 0, nodeFlags = 0;
                // Ends at the first pair that is not two numbers. Both lists grow together, so
                // entry i of each describes the same bone. Unlike the value above, these are read
                // as plain decimals.
                while (in >> id >> nodeFlags) {
                    ids.push_back(id);
                    flags.push_back(nodeFlags);
                }
                if (ids.empty() || ids.size() > 256) return b.Bad("a hierarchy has 1 to 256 bones");
                BoneHierarchy* h =
                    CreateBoneHierarchy(static_cast<std::int32_t>(ids.size()), flags.data(), ids.data(),
                                        value, static_cast<std::int32_t>(kBoneKeyframeFileBytes));
                if (!h) return b.Bad("no hierarchy");
                SetFrameBoneHierarchy(frame->second, h);
            }
        } else if (word == "animation") {
            // The duration waits here until the animation's end line, where the keys are complete;
            // the list is emptied so that an earlier animation's keys do not join in.
            if (!(in >> duration)) return b.Bad("animation DURATION");
            keys.clear();
            inAnimation = true;
        } else if (word == "light") {
            std::string frameName, kind;
            float values[4];
            if (!(in >> frameName >> kind) || !Read(in, values, 4))
                return b.Bad("light FRAME KIND RADIUS R G B [CONE]");
            const std::map<std::string, std::uint8_t> kinds{{"directional", kLightDirectional},
                                                            {"ambient", kLightAmbient},
                                                            {"point", kLightPoint},
                                                            {"spot", kLightSpot},
                                                            {"softspot", kLightSoftSpot}};
            auto frame = b.frames.find(frameName);
            auto k = kinds.find(kind);
            if (frame == b.frames.end() || k == kinds.end())
                return b.Bad("light names an unknown frame or kind");
            Light* light = CreateLight(k->second);
            if (!light) return b.Bad("no light");
            SetLightRadius(light, values[0]);
            // The source gives no alpha for a light, so the fourth component is fixed at 1.
            const float colour[4] = {values[1], values[2], values[3], 1.0f};
            SetLightColour(light, colour);
            SetLightFrame(light, frame->second);
            AddLightToClump(b.clump, light);
            float cone = 0;
            // The cone is optional and is converted from degrees to radians: 45 gives about 0.785.
            // The light is already in the clump, so an error return here leaves nothing to free.
            if (in >> cone && !SetLightConeAngle(light, cone / 180.0f * 3.1415927f))
                return b.Bad("cone angle outside 0..90");
        } else {
            return b.Bad("unknown line: " + word);
        }
    }
    // The text may end inside a block. An unfinished geometry or animation was never built, and a
    // texture pointer that is still set means that rows are missing.
    if (geometry) return b.Bad("a geometry lacks its end line");
    if (inAnimation) return b.Bad("an animation lacks its end line");
    if (texture) return b.Bad("texture " + texture->name + " lacks rows");
    if (!b.clump->frame) return b.Bad("a model needs a root frame");
    return true;
}

bool StartEngine() {
    // The device's open request reads a window handle: a pointer-sized value.
    static void* window = &window;
    // The chain stops at the first step that fails. The plug-ins are attached between init and
    // open, before any object that carries their data is created.
    return EngineInit(nullptr, 0, 0x10000) && AttachWorldPlugin() && AttachMaterialEffectsPlugin() &&
           AttachKeyframeAnimationPlugin() && AttachBoneHierarchyPlugin() && EngineOpen(&window) &&
           EngineStart();
}

// Undoes StartEngine in reverse order. All engine objects must be gone before it is called.
void StopEngine() {
    EngineStop();
    EngineClose();
    EngineShutdown();
}

// Writes to a memory stream in file order: the dictionary of plain textures, the cube maps, the
// clump, the animations. Once `ok` is false, the remaining writes are skipped, and an empty result
// tells the caller that it failed.
std::vector<std::uint8_t> WriteModel(ModelBuilder& b) {
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    bool ok = stream != nullptr;
    std::uint16_t portable = 0;
    std::uint32_t bytes = 0;
    // The dictionary's head carries the count and the total size of its textures, so both are
    // summed before anything is written.
    for (SourceTexture& t : b.textures) {
        if (t.cube) continue;
        bytes += PortableTextureGetSize(&t.image, 1, t.texture);
        ++portable;
    }
    // With no plain textures the dictionary is left out altogether.
    if (ok && portable > 0) {
        ok = PortableTextureDictionaryWriteHead(stream, portable, bytes) != nullptr;
        for (SourceTexture& t : b.textures)
            ok = ok && (t.cube || PortableTextureWrite(stream, &t.image, 1, t.texture));
    }
    // Cube maps follow as native textures, each in a chunk of its own before the clump.
    for (SourceTexture& t : b.textures) {
        if (!ok || !t.cube) continue;
        std::int32_t size = 0;
        // The chunk header goes before the data and states its length, so the size is asked for
        // first.
        ok = NativeTextureGetSize(&size, t.texture, 0) &&
             StreamWriteChunkHeader(stream, kChunkNativeTexture, static_cast<std::uint32_t>(size),
                                    kLibraryVersion, kLibraryBuild) &&
             NativeTextureWrite(stream, t.texture, 0);
    }
    ok = ok && ClumpStreamWrite(b.clump, stream);
    for (const KeyframeAnimation* animation : b.animations)
        ok = ok && WriteAnimationStream(animation, stream);
    // Closing the stream hands over the memory it filled. The bytes are copied only on success,
    // but the block is freed in either case.
    EngineMemoryBlock block{};
    if (stream) StreamClose(stream, &block);
    std::vector<std::uint8_t> out;
    if (ok && block.start) out.assign(block.start, block.start + block.length);
    if (block.start) EngineFree(block.start);
    return out;
}

int Build(const std::string& source, const std::string& out) {
    std::vector<std::uint8_t> text;
    if (!varnok::tools::ReadFile(source, text)) return Fail("cannot read " + source);
    std::string content(text.begin(), text.end());
    // Cube maps are made on the device: a source with one runs the engine
    // under a preview (the Direct3D 9 driver over the software device).
    const bool device =
        content.rfind("cubetexture", 0) == 0 || content.find("\ncubetexture") != std::string::npos;
    // Stays null for a source without a cubetexture line; further down this decides whether the
    // preview or the plain engine is shut down.
    std::unique_ptr<ModelPreview> preview;
    std::string error;
    if (device) {
        // Nothing is drawn here, only the device is needed, so a tiny picture will do.
        preview = std::make_unique<ModelPreview>();
        if (!preview->Open(16, 16, &error)) return Fail(error);
    } else if (!StartEngine()) {
        return Fail("the engine could not start");
    }
    std::vector<std::uint8_t> bytes;
    {
        // The inner scope matters: the builder's destructor frees its engine objects at the
        // closing brace, while the engine still runs.
        ModelBuilder builder;
        builder.device = device;
        bool ok = true;
        ok = ok && ParseSource(builder, content);
        if (ok) bytes = WriteModel(builder);
        // Copied out because the builder, and its message with it, is gone after the scope.
        error = builder.error;
        if (ok && bytes.empty()) error = "writing the model failed";
    }
    if (preview) {
        preview->Close();
    } else {
        StopEngine();
    }
    // One test covers both kinds of failure, since `bytes` is filled only when parsing and writing
    // succeeded. The output file is not touched before this point.
    if (bytes.empty()) return Fail(source + ": " + error);
    if (!varnok::tools::WriteFile(out, bytes)) return Fail("cannot write " + out);
    std::printf("%s: %zu bytes\n", out.c_str(), bytes.size());
    return 0;
}

}  // namespace

namespace {

const char* ChunkName(std::uint32_t type) {
    switch (type) {
        case 0x01:
            return "struct";
        case 0x02:
            return "string";
        case 0x03:
            return "extension";
        case 0x05:
            return "camera";
        case 0x06:
            return "texture";
        case 0x07:
            return "material";
        case 0x08:
            return "material list";
        case 0x0e:
            return "frame list";
        case 0x0f:
            return "geometry";
        case 0x10:
            return "clump";
        case 0x12:
            return "light";
        case 0x14:
            return "atomic";
        case 0x15:
            return "native texture";
        case 0x1a:
            return "geometry list";
        case 0x1b:
            return "animation";
        case 0x11e:
            return "bone hierarchy";
        case 0x1f:
            return "pipeline owner";
        case 0x23:
            return "texture dictionary";
        case 0x50e:
            return "mesh";
        case 0x510:
            return "native data";
        default:
            // The caller prints the type number as well, so a chunk without a name can still be
            // identified.
            return "";
    }
}

// Prints the chunks of `length` bytes from the stream's position; false on a
// chunk that claims more than its parent holds.
bool DumpChunks(EngineStream* stream, std::uint32_t length, int depth) {
    // `length` is what remains of the parent. The loop's test and the check on info.length come
    // before their subtractions, so the unsigned count cannot wrap. Each nested call has at least
    // a header less to read, so the recursion ends.
    while (length >= kChunkHeaderBytes) {
        EngineChunkHeaderInfo info{};
        if (!StreamReadChunkInfo(stream, &info)) return false;
        length -= kChunkHeaderBytes;
        if (info.length > length) {
            std::printf("%*s0x%X %s: length %u beyond the %u bytes left\n", depth * 2, "", info.type,
                        ChunkName(info.type), info.length, length);
            return false;
        }
        // The width argument with an empty string indents by two spaces a level.
        std::printf("%*s0x%X %s, %u bytes, version 0x%X\n", depth * 2, "", info.type, ChunkName(info.type),
                    info.length, info.version);
        // Extension sub-chunks hold plug-in data, which may itself be chunks
        // only for the ones known to be complex.
        const bool complex = info.type != kChunkStruct && info.type != kChunkString && info.type != 0x50e &&
                             info.type != 0x510 && info.type != 0x1f && info.type != 0x15 &&
                             info.type != 0x23 && info.type != kChunkGeometry &&
                             info.type != kChunkAnimation &&
                             info.type != static_cast<std::uint32_t>(kBoneHierarchyPluginId);
        if (complex) {
            // The nested call consumes exactly info.length bytes when it succeeds, just as the
            // skip does in the other branch, so the stream stands at the next sibling either way.
            if (!DumpChunks(stream, info.length, depth + 1)) return false;
        } else if (info.length > 0 && !StreamSkip(stream, info.length)) {
            return false;
        }
        length -= info.length;
    }
    // Fewer bytes than a header may be left over. They are skipped and not treated as an error,
    // which keeps the parent's position right.
    return length == 0 || StreamSkip(stream, length) != nullptr;
}

int Dump(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!varnok::tools::ReadFile(path, bytes)) return Fail("cannot read " + path);
    if (!StartEngine()) return Fail("the engine could not start");
    // The stream reads straight from `bytes`, so the vector must stay alive and unchanged until
    // the stream is closed.
    EngineMemoryBlock block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamRead, &block);
    const bool ok = stream && DumpChunks(stream, static_cast<std::uint32_t>(bytes.size()), 0);
    if (stream) StreamClose(stream, nullptr);
    StopEngine();
    return ok ? 0 : Fail(path + ": malformed chunks");
}

// The Direct3D 9 stand-in has the video memory of a common card, which the
// colour and depth buffers of a large frame alone can fill (4096 x 4096 takes
// 128 MB): the renderer gives the driver the frame's two 32-bit buffers on
// top of what it has.
void SizeVideoMemoryForFrame(int width, int height) {
    varnok::D3D9AdapterConfig config = varnok::GetD3D9AdapterConfig();
    // Widened to 64 bits before multiplying. The 8 stands for two buffers of 4 bytes a pixel: 320
    // x 240 needs 614400 bytes.
    const std::uint64_t frame = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 8u;
    const std::uint64_t usual = varnok::DefaultAdapterDesc().videoMemoryBytes;
    for (varnok::D3D9AdapterDesc& adapter : config.adapters)
        adapter.videoMemoryBytes = std::max(adapter.videoMemoryBytes, usual + frame);
    varnok::SetD3D9AdapterConfig(config);
}

int Render(const std::string& path, const std::string& out, int width, int height) {
    std::vector<std::uint8_t> bytes;
    if (!varnok::tools::ReadFile(path, bytes)) return Fail("cannot read " + path);
    std::string error;
    // Comes before the preview is opened, so the new size is in place when the device is made.
    SizeVideoMemoryForFrame(width, height);
    ModelPreview preview;
    // The picture is opened before the model is loaded; either step fills `error`, and the second
    // is not tried if the first fails.
    if (!preview.Open(width, height, &error) || !preview.Load(bytes, &error))
        return Fail(path + ": " + error);
    if (!preview.Draw()) return Fail(path + ": drawing failed");
    if (!preview.SavePng(out.c_str(), &error)) return Fail(error);
    std::printf("wrote %s (%d x %d, %zu clumps)\n", out.c_str(), width, height, preview.Clumps().size());
    return 0;
}

int BuildAll(const std::string& folder, const std::string& out) {
    const int result = varnok::tools::BuildEachSource(folder, out, ".mdl", Build);
    // A negative result means that the folder could not be listed; any other is passed on as the
    // exit status.
    return result < 0 ? Fail("cannot list " + folder) : result;
}

constexpr const char* kUsage =
    "usage: model-tool build SOURCE.txt OUT.mdl\n"
    "       model-tool build-all SOURCE_FOLDER OUT_FOLDER\n"
    "       model-tool dump FILE\n"
    "       model-tool render FILE OUT.png [WIDTH HEIGHT]\n";

}  // namespace

int main(int argc, char** argv) {
    varnok::platform::IgnoreFileSizeSignal();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
    if (args.size() == 3 && args[0] == "build-all") return BuildAll(args[1], args[2]);
    if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
    // Width and height come together or not at all, so four arguments fall through to the usage
    // text.
    if ((args.size() == 3 || args.size() == 5) && args[0] == "render") {
        int width = 320, height = 240;
        if (args.size() == 5) {
            // atoi gives 0 for text that is not a number, and the lower bound of 16 then refuses
            // it.
            width = std::atoi(args[3].c_str());
            height = std::atoi(args[4].c_str());
            if (width < 16 || height < 16 || width > 4096 || height > 4096) return Fail("size 16..4096");
        }
        return Render(args[1], args[2], width, height);
    }
    // A request for help goes to standard output with status 0; any other unmatched command line
    // gets the same text on standard error with status 2.
    std::fputs(kUsage, args.size() == 1 && args[0] == "--help" ? stdout : stderr);
    return args.size() == 1 && args[0] == "--help" ? 0 : 2;
}
