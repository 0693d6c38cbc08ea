/*
 * Loads a set of particle emitters and runs them, spawning particles at random from a point, an
 * area, a path or a model's triangles. A load parses the bytes, drops the old set, takes textures
 * and models, builds the path splines and makes the groups. An update publishes an emitter's
 * colours, steps its group and, inside the emitter's time window, fires a burst when its timer
 * runs out. Moving and drawing the particles is left to the groups. The random values come from
 * one shared generator, so the order of the draws is part of the effect.
 */
#include "ui/elements/particle_system.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_util.h"
#include "base/wad_archive.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/spline.h"
#include "ui/elements/particle_random.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

using engine::EngineVector;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

ParticleGroupFactory g_factory = nullptr;

// The colour ramp of the emitter being updated, shared by all emitters:
// each publishes its own colours right before its group is updated.
float g_colourTable[128];

// A name that stays inside the data root: relative, without a ".." part.
bool StaysInDataRoot(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return false;
    std::size_t start = 0;
    // Whole parts are compared, so "a\..\b" is refused at its second part while "a..b" passes.
    // After a trailing separator start equals the size, which compare still accepts; the next step
    // goes past it and ends the loop.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// Looks in the archive first, under the bare file name, then on disk under the name as given. An
// empty result means that nothing could be read.
std::vector<std::uint8_t> ReadEmitterBytes(const char* name) {
    std::vector<std::uint8_t> bytes;
    cUI_System* system = cUI_System::Instance();
    WadArchive* archive = system ? system->Archive() : nullptr;
    std::int32_t size = 0;
    if (archive) {
        const std::string entry = std::string("Emitters\\") + FileNamePart(name);
        // Once the archive lists the entry with a positive size, its result is final: a failed
        // load returns empty and does not fall back to the disk.
        if (archive->GetFileSize(entry.c_str()) > 0) {
            std::uint8_t* block = archive->LoadFile(entry.c_str(), size, nullptr, kMaxEmitterFileBytes);
            if (block && size > 0) bytes.assign(block, block + size);
            // The loader hands over an array the caller must free; the bytes have been copied by
            // now, and delete[] accepts null.
            delete[] block;
            return bytes;
        }
    }
    if (!StaysInDataRoot(name)) return bytes;
    FileUtil files;
    std::uint8_t* block = files.LoadWholeFile(name, size, nullptr, kMaxEmitterFileBytes);
    if (block && size > 0) bytes.assign(block, block + size);
    delete[] block;
    return bytes;
}

cUI_ResourceManager* Resources() {
    cUI_System* system = cUI_System::Instance();
    return system ? system->Resources() : nullptr;
}

EngineVector Add(EngineVector a, EngineVector b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
EngineVector Sub(EngineVector a, EngineVector b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
EngineVector Cross(EngineVector a, EngineVector b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The unit vector along v; the zero vector stays zero.
EngineVector Normalised(EngineVector v) {
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) return v;
    EngineVector out{};
    engine::VectorNormalise(&out, &v);
    return out;
}

engine::Atomic* TakeFirst(engine::Atomic* atomic, void* data) {
    *static_cast<engine::Atomic**>(data) = atomic;
    // Null ends the walk; going on would overwrite the first atomic with later ones.
    return nullptr;
}

// The model's first atomic's geometry when it has triangles and positions.
engine::Geometry* ModelGeometry(engine::Clump* model) {
    if (!model) return nullptr;
    engine::Atomic* first = nullptr;
    engine::ForEachClumpAtomic(model, TakeFirst, &first);
    engine::Geometry* geometry = first ? first->geometry : nullptr;
    // EmitOne relies on these checks: with at least one triangle its clamp range is valid, and it
    // reads the triangles and positions without testing them again.
    if (!geometry || geometry->triangleCount <= 0 || !geometry->triangles || !geometry->morphTargets ||
        !geometry->morphTargets[0].positions) {
        return nullptr;
    }
    return geometry;
}

}  // namespace

ParticleGroupFactory GetParticleGroupFactory() {
    return g_factory;
}

// ---------------------------------------------------------------- paths

void EmitterSpline::Init() {
    Destroy();
    pointCount = 10;
    speed = 0.1f;
    position = 0.0f;
}

bool EmitterSpline::Create(std::int32_t closed) {
    Destroy();
    const std::int32_t n = std::clamp(pointCount, 0, kPathMaxPoints);
    // Only the low byte of closed counts: 1 gives a closed spline, 256 an open one.
    spline = engine::CreateSpline(n, (closed & 0xFF) != 0 ? engine::kSplineClosed : engine::kSplineOpen,
                                  points.data());
    return spline != nullptr;
}

// Without a spline this returns null and leaves out untouched, so the caller's starting value
// stands.
EngineVector* EmitterSpline::Evaluate(float t, EngineVector* out) const {
    if (!spline) return nullptr;
    return engine::EvaluateSplinePoint(spline, engine::kSplinePathSmooth, t, out, nullptr);
}

void EmitterSpline::Destroy() {
    if (spline) engine::DestroySpline(spline);
    // Clearing the pointer lets Init, Create and Release call this in any order without freeing a
    // spline twice.
    spline = nullptr;
}

// ---------------------------------------------------------------- system

ParticleSystem::ParticleSystem(ParticleGroupFactory factory) : factory_(factory) {}

ParticleSystem::~ParticleSystem() {
    Release();
}

ParticleEmitter* ParticleSystem::GetEmitter(std::int32_t i) {
    return i >= 0 && i < kParticleEmitters ? &emitters_[i] : nullptr;
}

EmitterSpline* ParticleSystem::GetPath(std::int32_t i) {
    return i >= 0 && i < kParticleEmitters ? &paths_[i] : nullptr;
}

// Null also for an index in range when that emitter has no group, as when it is disabled or no
// factory was given.
ParticleGroupInterface* ParticleSystem::GetGroup(std::int32_t i) {
    return i >= 0 && i < kParticleEmitters ? groups_[i].get() : nullptr;
}

// Returns 0 on success, 13 when there is no name or no bytes, and 4 when the bytes do not parse. A
// failed load leaves the current emitters in place.
std::int32_t ParticleSystem::Load(const char* name) {
    if (!name || !*name) return 13;
    const std::vector<std::uint8_t> bytes = ReadEmitterBytes(name);
    if (bytes.empty()) return 13;
    return LoadBytes(bytes);
}

std::int32_t ParticleSystem::LoadBytes(std::span<const std::uint8_t> bytes) {
    EmitterFile file;
    if (!ReadEmitterFile(bytes, file)) return 4;
    // Must come after the parse, so that a bad file costs nothing, and before the loop below,
    // which clears the model serials Release needs to give the references back.
    Release();
    mask_ = file.mask;
    period_ = file.period;
    for (std::int32_t i = 0; i < kParticleEmitters; ++i) {
        ParticleEmitter& e = emitters_[i];
        // Copies only the settings part of the emitter; the handles are cleared by hand, for
        // disabled emitters too.
        static_cast<EmitterSettings&>(e) = file.emitters[i];
        e.texture = nullptr;
        e.model = nullptr;
        e.modelSerial = 0;
        if (Enabled(i)) TakeResources(i);
    }
    for (std::int32_t i = 0; i < kParticleEmitters; ++i) {
        EmitterSpline& path = paths_[i];
        path.speed = file.paths[i].speed;
        path.pointCount = static_cast<std::int32_t>(file.paths[i].points.size());
        // Clears the points a longer path from an earlier load may have left behind.
        path.points.fill(EngineVector{0.0f, 0.0f, 0.0f});
        std::copy(file.paths[i].points.begin(), file.paths[i].points.end(), path.points.begin());
    }
    for (std::int32_t i = 0; i < kParticleEmitters; ++i) {
        // A path of fewer than 3 points has no spline; its emitter emits from its offset.
        paths_[i].Create(1);
        // The path above is built for disabled emitters too, but only enabled ones get a group.
        if (!Enabled(i) || !factory_) continue;
        groups_[i] = factory_();
        if (!groups_[i]) continue;
        ParticleEmitter& e = emitters_[i];
        groups_[i]->Init(e.maxParticles);
        groups_[i]->SetFlags(e.flags);
        groups_[i]->SetGravity(e.gravity);
        groups_[i]->SetFlags(e.flags);
        PublishColours(i);
    }
    loaded_ = 1;
    return 0;
}

void ParticleSystem::TakeResources(std::int32_t i) {
    cUI_ResourceManager* manager = Resources();
    if (!manager) return;
    ParticleEmitter& e = emitters_[i];
    std::string texture = FileNamePart(e.textureName.c_str());
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
    for (char& c : texture) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!texture.empty()) {
        const std::uint32_t id = manager->AddResource(texture.c_str(), kResourceTexture, false);
        cUI_Resource* resource = id ? manager->FindById(id) : nullptr;
        // If any step fails the texture stays null, and the emitter still runs.
        if (resource && resource->EnsureTextureLoaded(1)) e.texture = resource->Texture();
    }
    if (e.shape == kShapeModel && !e.modelName.empty()) {
        // A model another holder registered gets one more reference, so
        // that the release below balances it.
        cUI_Resource* held = manager->FindByName(e.modelName.c_str());
        const std::uint32_t id = manager->AddResource(e.modelName.c_str(), kResourceModel, false);
        cUI_Resource* resource = id ? manager->FindById(id) : nullptr;
        if (!resource) return;
        if (held == resource) resource->AddRef();
        e.model = static_cast<engine::Clump*>(resource->EngineObject());
        // Keeps the id without its low byte, which Release puts back: (5 << 8) | kResourceModel is
        // stored as 5. A serial of 0 means that no reference is held.
        e.modelSerial = id >> 8;
    }
}

void ParticleSystem::PublishColours(std::int32_t i) {
    const ParticleEmitter& e = emitters_[i];
    // Turns 0..255 channels into the 0..1 range the group expects, so 51 becomes 0.2.
    for (std::size_t k = 0; k < 128; ++k) g_colourTable[k] = static_cast<float>(e.colours[k]) / 255.0f;
    // The group gets the address of the shared table, not a copy, so what it reads there changes
    // as soon as another emitter publishes.
    if (groups_[i]) groups_[i]->SetColourRamp(g_colourTable);
}

// Can be called repeatedly: cleared serials and empty group slots make a second call do nothing
// more. The destructor and each successful parse go through here.
void ParticleSystem::Release() {
    cUI_ResourceManager* manager = Resources();
    for (std::int32_t i = 0; i < kParticleEmitters; ++i) {
        paths_[i].Destroy();
        ParticleEmitter& e = emitters_[i];
        e.texture = nullptr;
        // Without a manager the reference is simply forgotten.
        if (e.modelSerial != 0 && manager) manager->ReleaseById((e.modelSerial << 8) | kResourceModel);
        e.model = nullptr;
        e.modelSerial = 0;
        if (groups_[i]) groups_[i]->Release();
        groups_[i].reset();
    }
    loaded_ = 0;
}

std::int32_t ParticleSystem::Render() {
    std::int32_t drawn = 0;
    for (std::int32_t i = 0; i < kParticleEmitters; ++i) {
        if (!Enabled(i) || !groups_[i]) continue;
        groups_[i]->SetTexture(emitters_[i].texture);
        drawn += groups_[i]->Render((emitters_[i].flags & kEmitterScreenSpace) != 0 ? 1 : 0);
    }
    return drawn;
}

// Rebuilds the area's matrix and normal from the current angles. It starts from the identity each
// time, so the angles are absolute and no rounding builds up. The turns go about x, then y, then
// z; another order would give another tilt.
void ParticleSystem::OrientArea(ParticleEmitter& e) {
    const EngineVector xAxis{1.0f, 0.0f, 0.0f};
    const EngineVector yAxis{0.0f, 1.0f, 0.0f};
    const EngineVector zAxis{0.0f, 0.0f, 1.0f};
    e.matrix = engine::MatrixIdentity();
    engine::MatrixRotateAboutAxis(&e.matrix, &xAxis, e.areaAngles.x, engine::kCombinePostConcat);
    engine::MatrixRotateAboutAxis(&e.matrix, &yAxis, e.areaAngles.y, engine::kCombinePostConcat);
    engine::MatrixRotateAboutAxis(&e.matrix, &zAxis, e.areaAngles.z, engine::kCombinePostConcat);
    // Sizes are in hundredths, and w and d are half extents: a width of 200 reaches from -2 to 2,
    // the same span EmitOne draws from.
    const float w = 0.01f * e.areaWidth;
    const float d = 0.01f * e.areaDepth;
    const EngineVector nearLeft{-w, -0.01f, -d};
    const EngineVector farLeft{-w, -0.01f, d};
    EngineVector a{}, b{};
    engine::TransformPointByMatrix(&a, &nearLeft, &e.matrix);
    engine::TransformPointByMatrix(&b, &farLeft, &e.matrix);
    // The cross product of two corners, seen from the origin, stands nearly upright on the area.
    // Unturned, with w and d both 1, it is (-0.02, 2, 0), so almost straight up y; the small x
    // part comes from the corners lying 0.01 below the origin.
    e.areaNormal = Normalised(Cross(a, b));
    if (e.attachment) engine::MatrixMultiply(&e.matrix, &e.matrix, e.attachment);
}

// Spawns one particle of emitter i. The group must exist, and an area emitter must have been
// oriented first; Update sees to both. The draws run in a fixed order: the shape's, the
// direction's, then the record's.
void ParticleSystem::EmitOne(std::int32_t i) {
    ParticleEmitter& e = emitters_[i];
    const EmitterSpline& path = paths_[i];
    engine::Geometry* geometry = nullptr;
    if (e.shape == kShapeModel) {
        // Without a model or triangles there is nothing to emit from.
        geometry = ModelGeometry(e.model);
        // Leaves before the first draw, so the random sequence does not advance.
        if (!geometry) return;
    }
    // The shape's own draws come first.
    float areaX = 0.0f, areaZ = 0.0f, pathDraw = 0.0f;
    std::int32_t triangle = 0;
    if (e.shape == kShapeArea) {
        areaX = ParticleRandom(-0.01f * e.areaWidth, 0.01f * e.areaWidth);
        areaZ = ParticleRandom(-0.01f * e.areaDepth, 0.01f * e.areaDepth);
    } else if (e.shape == kShapePath) {
        pathDraw = ParticleRandom(0.0f, 1.0f);
    } else if (e.shape == kShapeModel) {
        triangle =
            static_cast<std::int32_t>(ParticleRandom(0.0f, static_cast<float>(geometry->triangleCount)));
        // The cast rounds down, so with 12 triangles a draw of 7.9 picks number 7; the clamp keeps
        // the index valid whatever the float arithmetic does.
        triangle = std::clamp(triangle, 0, geometry->triangleCount - 1);
    }
    // Sorting the ends makes a range stored high end first give the same angle for the same draw.
    const float theta =
        ParticleRandom(std::min(e.angle.min, e.angle.max), std::max(e.angle.min, e.angle.max)) *
        kDegreesToRadians;
    const float s = ParticleRandom(e.speed.min * 0.01f, e.speed.max * 0.01f);
    const float w = ParticleRandom(e.vertical.min, e.vertical.max);
    // Angle 0 points along -z and 90 degrees along -x: a speed of 200 at 90 degrees gives about
    // (-2, w, 0). The vertical draw is not scaled by 0.01.
    const EngineVector free{-s * std::sin(theta), w, -s * std::cos(theta)};

    // A shape not listed in the switch keeps these values and spawns a particle at rest next to
    // the origin.
    EngineVector p{0.0f, 0.0f, 0.001f};
    EngineVector v{0.0f, 0.0f, 0.0f};
    const bool shapeDirection = (e.flags & kEmitterShapeDirection) != 0;
    const bool pathStart = (e.flags & kEmitterPathStart) != 0;
    switch (e.shape) {
        case kShapePoint:
            p = e.offset;
            v = free;
            break;
        case kShapeArea: {
            const EngineVector local{areaX, 0.0f, areaZ};
            EngineVector placed{};
            engine::TransformPointByMatrix(&placed, &local, &e.matrix);
            p = Add(placed, e.offset);
            if (shapeDirection) {
                const EngineVector n = Normalised(e.areaNormal);
                // Here the vertical draw sets the speed along the normal; s plays no part.
                v = {n.x * w, n.y * w, n.z * w};
            } else {
                v = free;
            }
            break;
        }
        case kShapePath: {
            // Starting at the path's beginning wins over a random position; with neither flag the
            // particle starts at the travelling position that Update advances.
            const float t = pathStart                                     ? 0.0f
                            : (e.flags & kEmitterRandomPathPosition) != 0 ? pathDraw
                                                                          : path.position;
            EngineVector point{0.0f, 0.0f, 0.0f};
            path.Evaluate(t, &point);
            p = Add(point, e.offset);
            v = free;
            if (shapeDirection) {
                // The direction runs from the path's own origin to the point, before the offset is
                // added; it is not the path's tangent. A point at the origin gives zero, which
                // leaves only the vertical part.
                const EngineVector d = Normalised(point);
                v = {s * d.x, w, s * d.z};
            }
            if (pathStart) {
                // Replaces the direction chosen above: x becomes the path parameter, starting at 0
                // to match t, and z the rate at which it grows. The vertical draw stays in y.
                v.x = 0.0f;
                v.z = path.speed;
            }
            break;
        }
        case kShapeModel: {
            const engine::GeometryTriangle& tri = geometry->triangles[triangle];
            const EngineVector* positions = geometry->morphTargets[0].positions;
            EngineVector corner[3];
            for (int k = 0; k < 3; ++k) {
                const std::uint16_t index = tri.vertexIndex[k];
                // A triangle with a bad vertex index spawns nothing, though its draws have already
                // been used up.
                if (index >= geometry->vertexCount) return;
                corner[k] = Add(positions[index], e.offset);
            }
            // Particles start at the triangle's centre, not at a random point on it: corners
            // (0,0,0), (3,0,0) and (0,3,0) give (1,1,0).
            p = {(corner[0].x + corner[1].x + corner[2].x) / 3.0f,
                 (corner[0].y + corner[1].y + corner[2].y) / 3.0f,
                 (corner[0].z + corner[1].z + corner[2].z) / 3.0f};
            v = free;
            if (shapeDirection) {
                // The cross product of two edges is the face normal, its side set by the corner
                // order; the corners (0,0,0), (3,0,0), (0,3,0) give +z. A triangle without area
                // gives zero, leaving just w.
                const EngineVector n =
                    Normalised(Cross(Sub(corner[0], corner[1]), Sub(corner[1], corner[2])));
                v = {s * n.x, w + s * n.y, s * n.z};
            }
            break;
        }
        default:
            break;
    }
    if (e.attachment) {
        EngineVector turned{}, moved{};
        // The velocity is only turned, while the position also takes the attachment's translation.
        engine::TransformVectorByMatrix(&turned, &v, e.attachment);
        engine::TransformPointByMatrix(&moved, &p, e.attachment);
        v = turned;
        p = moved;
    }

    ParticleSpawn spawn{};
    spawn.position = p;
    spawn.velocity = v;
    // The record's own draws, in their fixed order.
    const float spin3 = ParticleRandom(e.spin2.min, e.spin2.max) * 0.001f;
    // Drawn after the spin2 pair although it goes to x and that one to z; swapping the two would
    // change which random number each receives.
    const float spin1 = ParticleRandom(e.spin1.min, e.spin1.max);
    spawn.startSize = ParticleRandom(e.size1.min, e.size1.max) * 0.01f;
    spawn.endSize = ParticleRandom(e.size2.min, e.size2.max) * 0.01f;
    // The group does not read this value, but the draw has to stay: without it all later draws
    // would shift. The same holds for extra3.
    spawn.extra1 = ParticleRandom(e.ignoredRange.min, e.ignoredRange.max);
    spawn.extra2 = 0.0f;
    spawn.acceleration.x = ParticleRandom(e.valueMin[0], e.valueMax[0]);
    spawn.acceleration.y = ParticleRandom(e.valueMin[1], e.valueMax[1]);
    spawn.acceleration.z = ParticleRandom(e.valueMin[2], e.valueMax[2]);
    spawn.extra3 = ParticleRandom(e.valueMin[3], e.valueMax[3]);
    spawn.lifetime = ParticleRandom(e.life.min, e.life.max);
    spawn.angularVelocity = {spin1, 0.0f, spin3};
    groups_[i]->Emit(1, spawn);
}

void ParticleSystem::Update(float dt) {
    for (std::int32_t i = 0; i < kParticleEmitters; ++i) {
        if (!Enabled(i) || !groups_[i]) continue;
        ParticleEmitter& e = emitters_[i];
        PublishColours(i);
        // Runs before any emission, so a new particle makes its first move in the next update.
        groups_[i]->Update(dt);
        // With emission off the live particles still move and age.
        if (!emitting_) continue;
        const float f = cycleTime_ / period_;
        // The window is in percent of the cycle: with a period of 4 and a cycle time of 1, f is
        // 0.25, which a window of 30 to 60 shuts out. Outside it the timer, area angles and path
        // position stand still too.
        if (f < e.window.min * 0.01f || f > e.window.max * 0.01f) continue;
        e.timer += dt;
        if (e.timer > e.interval) {
            // Must happen before the flags go to the group, so that neither it nor EmitOne sees
            // the bit for another shape.
            if (e.shape != kShapePath) e.flags &= ~kEmitterPathStart;
            if (e.shape == kShapeArea && e.burstCount > 0) OrientArea(e);
            groups_[i]->SetFlags(e.flags);
            groups_[i]->SetGravity(e.gravity);
            // The overshoot is dropped, and an update fires at most one burst: with an interval of
            // 0.1 and steps of 0.04 the burst comes on the third step, at 0.12, and counting
            // starts again from 0.
            e.timer = 0.0f;
            groups_[i]->SetBlend(e.sourceBlend, e.destinationBlend);
            groups_[i]->SetPathSpline(paths_[i].spline);
            for (std::int32_t k = 0; k < e.burstCount; ++k) EmitOne(i);
        }
        // Turned after the burst, so the new angles first show in the next one.
        e.areaAngles = Add(e.areaAngles, {e.angleSpeeds.x * dt, e.angleSpeeds.y * dt, e.angleSpeeds.z * dt});
        EmitterSpline& path = paths_[i];
        // At a speed of 1 the whole path, 0 to 1, takes 10 units of dt.
        path.position += path.speed * 0.1f * dt;
        // Later emitters take over the first path's position in place of their own, so theirs
        // stands still whenever emitter 0 is skipped above.
        if (i > 0) path.position = paths_[0].position;
        if (path.position > 1.0f) path.position = 0.0f;
    }
    // The cycle runs on even while emission is off, and restarts at 0 without carrying the excess
    // over.
    cycleTime_ += dt;
    if (cycleTime_ > period_) cycleTime_ = 0.0f;
}

}  // namespace varnok::ui
