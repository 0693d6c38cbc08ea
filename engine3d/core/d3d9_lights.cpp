// Engine lights as Direct3D 9 fixed-function lights: device slots kept on
// the lights, the enabled lists of two consecutive draws, the ambient sum
// and the lighting callbacks of the all-in-one nodes.
#include "engine3d/core/d3d9_lights.h"

#include <cstring>

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/frame.h"

namespace varnok::engine {

namespace {

// Gathers the lights for one draw and sends the device just the difference from the draw before.
// LightWorldSector and LightAtomic walk the world's global lights first and local lights after
// them; ambient ones are summed, while directional and local ones are written to a device slot and
// appended to the current list. CommitEnabledLights compares that list with the previous one,
// switches lights off and on, and swaps the two. A light keeps its slot between draws in its
// plugin data. OpenD3D9Lighting has to run before lights are sent, because it fills the light
// templates and the limit.
constexpr std::uint32_t kHintLighting = kHintEngineLifetime | kHintResized;
constexpr std::uint32_t kEnabledGrowth = 8;
constexpr std::uint32_t kFreeSlotGrowth = 256;

struct SlotList {
    std::uint32_t* slots;
    std::uint32_t count;
    std::uint32_t capacity;
};

// `handedOut` is the next unused slot number and `freeSlots` a stack of returned ones. `current`
// gathers lights for the coming draw, while `previous` records what the last commit with lights
// left enabled. The two D3DLIGHT9 members are templates: what OpenD3D9Lighting sets and no sender
// overwrites carries over from light to light.
struct Lighting {
    std::uint32_t handedOut;
    std::uint32_t* freeSlots;
    std::uint32_t freeCount;
    std::uint32_t freeCapacity;
    SlotList current;
    SlotList previous;
    std::uint32_t limit;
    D3DLIGHT9 directional;
    D3DLIGHT9 local;
    float ambient[3];
};

Lighting g_lighting{};
// Negative until the plugin is registered; GetD3D9LightData then returns null and the senders give
// up.
std::int32_t g_dataOffset = -1;

const D3D9WorldAccess* Access() {
    return GetD3D9WorldAccess();
}

SceneWorld* CurrentWorld() {
    return static_cast<SceneWorld*>(GetEngineInstance()->currentWorld);
}

void PublishAmbient() {
    SetDeviceSceneAmbient(g_lighting.ambient[0], g_lighting.ambient[1], g_lighting.ambient[2]);
}

void ResetAmbient() {
    g_lighting.ambient[0] = g_lighting.ambient[1] = g_lighting.ambient[2] = 0.0f;
    PublishAmbient();
}

// Publishes the running sum after each light, so no closing step is needed: red 0.2 followed by
// 0.3 leaves 0.5. Nothing is clamped here.
void AddAmbient(const D3D9LightInfo& info) {
    g_lighting.ambient[0] += info.red;
    g_lighting.ambient[1] += info.green;
    g_lighting.ambient[2] += info.blue;
    PublishAmbient();
}

void FreeList(SlotList& list) {
    EngineFree(list.slots);
    list = SlotList{};
}

// Grows an array of slot numbers by `growth` entries (new ones zeroed);
// false, with kErrOutOfMemory recorded, when the memory functions refuse.
bool Grow(std::uint32_t*& slots, std::uint32_t& capacity, std::uint32_t growth) {
    const std::uint64_t entries = static_cast<std::uint64_t>(capacity) + growth;
    const std::uint64_t bytes = entries * sizeof(std::uint32_t);
    // The result goes into its own pointer, so after a refusal `slots` and `capacity` still
    // describe the old array.
    void* grown =
        bytes > 0x7FFFFFFFu ? nullptr : EngineRealloc(slots, static_cast<std::size_t>(bytes), kHintLighting);
    if (!grown) {
        EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, bytes);
        return false;
    }
    slots = static_cast<std::uint32_t*>(grown);
    std::memset(slots + capacity, 0, growth * sizeof(std::uint32_t));
    capacity = static_cast<std::uint32_t>(entries);
    return true;
}

bool AppendEnabled(std::uint32_t slot) {
    SlotList& list = g_lighting.current;
    if (list.count == list.capacity && !Grow(list.slots, list.capacity, kEnabledGrowth)) return false;
    list.slots[list.count++] = slot;
    return true;
}

// A light that has a number keeps it, so later draws rewrite the same slot. Otherwise the most
// recently freed number is used before a fresh one is made.
std::uint32_t GiveSlot(D3D9LightData* data) {
    Lighting& l = g_lighting;
    if (data->deviceIndex < 0) {
        data->deviceIndex = l.freeCount > 0 ? static_cast<std::int32_t>(l.freeSlots[--l.freeCount])
                                            : static_cast<std::int32_t>(l.handedOut++);
    }
    return static_cast<std::uint32_t>(data->deviceIndex);
}

void ReleaseSlot(std::int32_t index) {
    Lighting& l = g_lighting;
    if (index < 0) return;
    // With three slots out, two releases are stored; the third finds freeCount at 2, no longer
    // below 3 - 1, and starts over. The handedOut test comes first because 0 - 1 would wrap. Each
    // slot may be released just once, or the reset would come while another light still holds a
    // number.
    if (l.handedOut > 0 && l.freeCount < l.handedOut - 1) {
        if (l.freeCount == l.freeCapacity && !Grow(l.freeSlots, l.freeCapacity, kFreeSlotGrowth)) {
            return;  // the slot number is not handed out again
        }
        l.freeSlots[l.freeCount++] = static_cast<std::uint32_t>(index);
        return;
    }
    // Every slot is free again: the allocator starts over.
    EngineFree(l.freeSlots);
    l.freeSlots = nullptr;
    l.freeCount = l.freeCapacity = 0;
    l.handedOut = 0;
}

// No slot is taken yet; GiveSlot assigns one when the light is first sent.
void* ConstructLightData(void* object, std::int32_t offset, std::int32_t) {
    auto* data = static_cast<D3D9LightData*>(PluginData(object, offset));
    *data = D3D9LightData{-1, 1.0f, 0.0f, 5.0f};
    return object;
}

void* DestructLightData(void* object, std::int32_t offset, std::int32_t) {
    auto* data = static_cast<D3D9LightData*>(PluginData(object, offset));
    ReleaseSlot(data->deviceIndex);
    data->deviceIndex = -1;
    return object;
}

// The copy gets the attenuation terms but no slot of its own yet: two lights
// holding one slot would hand it back twice.
void* CopyLightData(void* destination, const void* source, std::int32_t offset, std::int32_t) {
    auto* to = static_cast<D3D9LightData*>(PluginData(destination, offset));
    const auto* from = static_cast<const D3D9LightData*>(PluginData(const_cast<void*>(source), offset));
    *to = *from;
    to->deviceIndex = -1;
    return destination;
}

const EngineMatrix* LightMatrix(const D3D9LightInfo& info) {
    return info.frame ? FrameGetWorldMatrix(info.frame) : nullptr;
}

// A light without a frame points along positive z.
D3DVECTOR AtVector(const EngineMatrix* m) {
    return m ? D3DVECTOR{m->at.x, m->at.y, m->at.z} : D3DVECTOR{0.0f, 0.0f, 1.0f};
}

// Writes the light to its slot and lists it; the device enables it only at the next
// CommitEnabledLights. Returns 0 when the light has no plugin data or the list cannot grow.
std::int32_t SendDirectional(Light* light, const D3D9LightInfo& info) {
    D3D9LightData* data = GetD3D9LightData(light);
    if (!data) return 0;
    const std::uint32_t slot = GiveSlot(data);
    D3DLIGHT9& t = g_lighting.directional;
    t.Diffuse = D3DCOLORVALUE{info.red, info.green, info.blue, 1.0f};
    t.Direction = AtVector(LightMatrix(info));
    SetLightCached(slot, t);
    return AppendEnabled(slot) ? 1 : 0;
}

bool SendLocal(Light* light, const D3D9LightInfo& info) {
    D3D9LightData* data = GetD3D9LightData(light);
    if (!data) return false;
    const std::uint32_t slot = GiveSlot(data);
    const EngineMatrix* m = LightMatrix(info);
    D3DLIGHT9& t = g_lighting.local;
    t.Diffuse = D3DCOLORVALUE{info.red, info.green, info.blue, 1.0f};
    t.Position = m ? D3DVECTOR{m->position.x, m->position.y, m->position.z} : D3DVECTOR{0.0f, 0.0f, 0.0f};
    t.Range = info.radius;
    // Leaves before the divisions below. The light keeps the slot it was given, but nothing is
    // sent or listed.
    if (info.radius == 0.0f) return false;
    // The terms are scaled by the radius so that they take full effect at its edge: radius 10 and
    // a quadratic term of 5 give 0.05, which at distance 10 adds 0.05 * 100 = 5 to the divisor.
    t.Attenuation0 = data->attenuationConstant;
    t.Attenuation1 = data->attenuationLinear / info.radius;
    t.Attenuation2 = data->attenuationQuadratic / (info.radius * info.radius);
    switch (info.kind) {
        case kLightPoint:
            t.Type = D3DLIGHT_POINT;
            t.Direction = D3DVECTOR{0.0f, 0.0f, 0.0f};
            // The template may still hold the angles of the last spot light sent.
            t.Theta = t.Phi = 0.0f;
            break;
        case kLightSpot: {
            t.Type = D3DLIGHT_SPOT;
            t.Direction = AtVector(m);
            // Direct3D takes the full cone while the light's angle is doubled here: 0.5 becomes
            // 1.0. Theta equal to Phi lights the whole cone evenly up to its edge.
            const float a = 2.0f * Access()->LightConeAngle(light);
            t.Phi = a;
            // A cone of half a turn or more keeps Theta below Phi: a hard edge.
            t.Theta = a < 3.1415927f ? a : a - 0.001f;
            break;
        }
        case kLightSoftSpot:
            t.Type = D3DLIGHT_SPOT;
            t.Direction = AtVector(m);
            // An inner cone of zero makes the light fade from the axis outwards.
            t.Theta = 0.0f;
            t.Phi = 2.0f * Access()->LightConeAngle(light);
            break;
        default:
            return false;
    }
    SetLightCached(slot, t);
    return AppendEnabled(slot);
}

// `count` can be shorter than the list: the commit passes the clamped count, so slots beyond the
// device limit are treated as absent and get disabled.
bool InList(const SlotList& list, std::uint32_t count, std::uint32_t slot) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (list.slots[i] == slot) return true;
    }
    return false;
}

// `mask` selects lights by their flags, and `found` becomes true once an ambient light is added or
// a directional one is listed.
struct GlobalWalk {
    std::uint32_t mask;
    bool directionalNeedsNormals;  // atomics: directional lights only with normals
    bool withNormals;
    bool found;
};

bool VisitGlobal(Light* light, void* raw) {
    auto* walk = static_cast<GlobalWalk*>(raw);
    const D3D9LightInfo info = Access()->GetLight(light);
    if ((info.flags & walk->mask) == 0) return true;
    // Global lights of a kind other than directional are added to the ambient sum.
    if (info.kind == kLightDirectional) {
        if (walk->directionalNeedsNormals && !walk->withNormals) return true;
        if (SendDirectional(light, info)) walk->found = true;
    } else {
        AddAmbient(info);
        walk->found = true;
    }
    return true;
}

bool WalkGlobalLights(GlobalWalk& walk) {
    // The sum must restart before the walk, or the ambient light of the last object would leak
    // into this one.
    ResetAmbient();
    const D3D9WorldAccess* access = Access();
    SceneWorld* world = CurrentWorld();
    if (access && world) access->ForEachGlobalLight(world, VisitGlobal, &walk);
    if (!walk.found) QueueDeviceRenderState(D3DRS_AMBIENT, 0);
    return walk.found;
}

// A fresh number makes the marks of the pass before stale. The counter has 16 bits and wraps from
// 65535 to 0.
std::uint16_t NextLightPass() {
    return ++GetEngineInstance()->lightPassCounter;
}

struct SectorLightWalk {
    bool any;
};

bool VisitSectorLight(Light* light, void* raw) {
    auto* walk = static_cast<SectorLightWalk*>(raw);
    const D3D9LightInfo info = Access()->GetLight(light);
    if (info.flags & kLightLightsSectors) {
        if (SendLocal(light, info)) walk->any = true;
    }
    return true;
}

struct AtomicLightWalk {
    std::uint16_t pass;
    EngineSphere sphere;
    bool any;
};

bool VisitAtomicLight(Light* light, void* raw) {
    auto* walk = static_cast<AtomicLightWalk*>(raw);
    const D3D9WorldAccess* access = Access();
    const D3D9LightInfo info = access->GetLight(light);
    if (!(info.flags & kLightLightsAtomics) || access->LightPassNumber(light) == walk->pass) return true;
    // An atomic in two sectors can meet the same light twice, and without the mark it would be
    // listed twice. Marking before the distance test also spares a light out of reach a second
    // test.
    access->SetLightPassNumber(light, walk->pass);
    const EngineMatrix* m = LightMatrix(info);
    const float lx = m ? m->position.x : 0.0f;
    const float ly = m ? m->position.y : 0.0f;
    const float lz = m ? m->position.z : 0.0f;
    const float dx = walk->sphere.x - lx;
    const float dy = walk->sphere.y - ly;
    const float dz = walk->sphere.z - lz;
    const float reach = info.radius + walk->sphere.radius;
    // Comparing squares avoids a square root. With light radius 10 and sphere radius 2 the reach
    // is 12: distance 11 passes as 121 < 144, while distance 12 fails, so spheres that merely
    // touch are left out.
    if (dx * dx + dy * dy + dz * dz < reach * reach) {
        if (SendLocal(light, info)) walk->any = true;
    }
    return true;
}

bool VisitAtomicSector(WorldSector* sector, void* raw) {
    Access()->ForEachSectorLight(sector, VisitAtomicLight, raw);
    return true;
}

}  // namespace

bool RegisterD3D9LightPlugin() {
    const D3D9WorldAccess* access = Access();
    g_dataOffset = access ? access->RegisterLightPlugin(sizeof(D3D9LightData), kD3D9LightPluginId,
                                                        ConstructLightData, DestructLightData, CopyLightData)
                          : -1;
    return g_dataOffset >= 0;
}

D3D9LightData* GetD3D9LightData(Light* light) {
    return light && g_dataOffset >= 0 ? static_cast<D3D9LightData*>(PluginData(light, g_dataOffset))
                                      : nullptr;
}

std::int32_t OpenD3D9Lighting() {
    // Drops lists and slot numbers from an earlier opening before the state is set up again.
    CloseD3D9Lighting();
    Lighting& l = g_lighting;
    const D3DCAPS9* caps = GetD3D9DeviceCaps();
    const std::uint32_t limit = caps ? caps->MaxActiveLights : 0;
    // A reported limit of 0, or no caps at all, is taken as no limit.
    l.limit = limit == 0 ? 0xFFFFFFFFu : limit;
    ResetAmbient();
    const D3DCOLORVALUE black{0.0f, 0.0f, 0.0f, 1.0f};
    l.directional = D3DLIGHT9{};
    l.directional.Type = D3DLIGHT_DIRECTIONAL;
    l.directional.Diffuse = l.directional.Specular = l.directional.Ambient = black;
    l.local = D3DLIGHT9{};
    l.local.Diffuse = l.local.Specular = l.local.Ambient = black;
    l.local.Falloff = 1.0f;
    return 1;
}

void CloseD3D9Lighting() {
    Lighting& l = g_lighting;
    EngineFree(l.freeSlots);
    l.freeSlots = nullptr;
    l.freeCount = l.freeCapacity = 0;
    l.handedOut = 0;
    FreeList(l.current);
    FreeList(l.previous);
}

bool SetGlobalLights(std::uint32_t mask) {
    // The second value turns the normals test off, so directional lights are sent whatever the
    // third one says.
    GlobalWalk walk{mask, false, true, false};
    return WalkGlobalLights(walk);
}

std::int32_t SetDirectionalLight(Light* light) {
    const D3D9WorldAccess* access = Access();
    return access && light ? SendDirectional(light, access->GetLight(light)) : 0;
}

// Only lists the light; a CommitEnabledLights call with `any` true has to follow.
bool SetLocalLight(Light* light) {
    const D3D9WorldAccess* access = Access();
    return access && light && SendLocal(light, access->GetLight(light));
}

void CommitEnabledLights(bool any, bool) {
    Lighting& l = g_lighting;
    // `previous` is kept: its lights stay enabled on the device while lighting is off, and the
    // next commit needs the list to switch them off.
    if (!any) {
        QueueDeviceRenderState(D3DRS_LIGHTING, FALSE);
        return;
    }
    // With a limit of 8 and ten lights the first eight are used. Global lights are walked first,
    // so they win over local ones.
    const std::uint32_t count = l.current.count < l.limit ? l.current.count : l.limit;
    // From previous 0,1,2 to current 1,3 this disables 0 and 2. Disabling comes first, so the
    // device does not pass its limit on the way.
    for (std::uint32_t i = 0; i < l.previous.count; ++i) {
        if (!InList(l.current, count, l.previous.slots[i])) EnableLightCached(l.previous.slots[i], false);
    }
    for (std::uint32_t i = 0; i < count; ++i) EnableLightCached(l.current.slots[i], true);
    // Reached when ambient light alone was found: lighting still goes on below, with no device
    // light enabled.
    if (count == 0) {
        l.previous.count = 0;
    } else {
        // Swapping whole lists keeps one owner for each array and reuses both allocations.
        const SlotList old = l.previous;
        l.previous = l.current;
        l.previous.count = count;
        l.current = old;
    }
    l.current.count = 0;
    QueueDeviceRenderState(D3DRS_LIGHTING, TRUE);
}

void LightWorldSector(WorldSector* sector) {
    const D3D9WorldAccess* access = Access();
    SceneWorld* world = CurrentWorld();
    if (!access || !world || !sector || !(access->WorldFormatFlags(world) & kFormatLit)) {
        CommitEnabledLights(false);
        return;
    }
    // Global lights seed `any`, so a sector with ambient light alone is still drawn lit.
    SectorLightWalk walk{SetGlobalLights(kLightLightsSectors)};
    NextLightPass();
    access->ForEachSectorLight(sector, VisitSectorLight, &walk);
    CommitEnabledLights(walk.any);
}

void LightAtomic(Atomic* atomic) {
    const D3D9WorldAccess* access = Access();
    SceneWorld* world = CurrentWorld();
    // Without access or an atomic the empty record leads to flags of 0, which ends in the unlit
    // branch below.
    const D3D9AtomicInfo atomicInfo = access && atomic ? access->GetAtomic(atomic) : D3D9AtomicInfo{};
    const std::uint32_t flags =
        atomicInfo.geometry ? access->GetGeometry(atomicInfo.geometry).formatFlags : 0;
    if (!world || !(flags & kFormatLit)) {
        CommitEnabledLights(false);
        return;
    }
    const bool normals = (flags & kFormatNormals) != 0;
    GlobalWalk global{kLightLightsAtomics, true, normals, false};
    // The initializer runs the global walk, so those lights are listed before the local ones.
    AtomicLightWalk local{0, EngineSphere{}, WalkGlobalLights(global)};
    // Without normals no directional or local light is sent, and just the ambient sum remains.
    if (normals) {
        local.pass = NextLightPass();
        local.sphere = access->AtomicWorldBoundingSphere(atomic);
        access->ForEachAtomicSector(atomic, VisitAtomicSector, &local);
    }
    CommitEnabledLights(local.any);
}

D3D9LightingStats GetD3D9LightingStats() {
    // The enabled count comes from the last commit that had lights; one without them leaves it
    // unchanged.
    const Lighting& l = g_lighting;
    return D3D9LightingStats{l.handedOut,      l.freeCount, l.freeCapacity,
                             l.previous.count, l.limit,     {l.ambient[0], l.ambient[1], l.ambient[2]}};
}

}  // namespace varnok::engine
