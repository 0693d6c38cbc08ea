// The clump and atomic chunks: reading and writing model files.
#include <cstddef>
#include <vector>

#include "engine3d/core/camera.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/stream.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/light.h"
#include "engine3d/world/object_list.h"
#include "engine3d/world/pipeline_owner.h"

namespace varnok::engine {

namespace {

// Passed to EngineCalloc with the geometry array that ReadGeometryList allocates.
constexpr std::uint32_t kHintClumpRead = 0x30504;

void RaiseRead() {
    EngineRaiseError(kWorldPluginId, kErrRead);
}

// Reads a struct chunk's first `bytes` bytes as 32-bit words and skips the
// rest of a longer one; a shorter one fails the read.
bool ReadStructWords(EngineStream* stream, std::uint32_t* words, std::uint32_t bytes) {
    std::uint32_t length = 0;
    if (!StreamFindChunk(stream, kChunkStruct, &length, nullptr)) {
        RaiseRead();
        return false;
    }
    if (length < bytes) {
        RaiseRead();
        return false;
    }
    // Skipping the surplus leaves the stream at the chunk that follows, so a struct with extra
    // trailing fields does not upset the next search.
    if (!StreamReadWords(stream, words, bytes) || (length > bytes && !StreamSkip(stream, length - bytes))) {
        RaiseRead();
        return false;
    }
    return true;
}

bool FindChunk(EngineStream* stream, std::uint32_t type) {
    if (StreamFindChunk(stream, type, nullptr, nullptr)) return true;
    RaiseRead();
    return false;
}

// Every entry of a list needs at least one chunk header in the stream.
bool CountFits(EngineStream* stream, std::int32_t count) {
    // Rejects a count before it sizes an array or drives a loop. A stored 0xFFFFFFFF arrives here
    // as -1 and fails the sign test, and the 64-bit product cannot wrap for large positive counts.
    return count >= 0 && static_cast<std::uint64_t>(count) * kChunkHeaderBytes <=
                             static_cast<std::uint64_t>(StreamBytesLeft(stream));
}

bool IndexIn(std::int32_t index, std::int32_t count) {
    return index >= 0 && index < count;
}

// Gives up the list's own hold on its geometries. Atomics that were given one with
// SetAtomicGeometry keep theirs, so this runs on success as well as on failure. The cleared fields
// leave an empty list behind.
void ReleaseGeometryList(GeometryList* list) {
    for (std::int32_t i = 0; i < list->count; ++i) {
        if (list->geometries[i]) DestroyGeometry(list->geometries[i]);
    }
    EngineFree(list->geometries);
    list->geometries = nullptr;
    list->count = 0;
}

// On failure the geometries read so far stay in the list and the caller must release them, which
// ClumpStreamRead does through its fail path. A count of zero succeeds and leaves the array null.
bool ReadGeometryList(EngineStream* stream, GeometryList* list) {
    std::uint32_t count = 0;
    if (!FindChunk(stream, kChunkGeometryList) || !ReadStructWords(stream, &count, 4)) return false;
    const auto n = static_cast<std::int32_t>(count);
    if (!CountFits(stream, n)) {
        RaiseRead();
        return false;
    }
    if (n > 0) {
        list->geometries = static_cast<Geometry**>(
            EngineCalloc(static_cast<std::size_t>(n), sizeof(Geometry*), kHintClumpRead));
        if (!list->geometries) {
            EngineRaiseError(kWorldPluginId, kErrOutOfMemory, n);
            return false;
        }
    }
    for (std::int32_t i = 0; i < n; ++i) {
        Geometry* geometry = FindChunk(stream, kChunkGeometry) ? GeometryStreamRead(stream) : nullptr;
        if (!geometry) return false;
        list->geometries[i] = geometry;
        // The count grows with each stored entry, so if the third of five geometries fails, the
        // list says 2 and ReleaseGeometryList touches just the two that exist.
        list->count = i + 1;
    }
    return true;
}

// Destroys every root frame of a list except `keep`, and the array.
void DropFrameList(EngineFrameList* frames, EngineFrame* keep) {
    for (std::int32_t i = 0; i < frames->count; ++i) {
        if (frames->frames[i] != keep && frames->frames[i]->parent == nullptr)
            FrameDestroyTree(frames->frames[i]);
    }
    FrameListDestroy(frames);
    frames->count = 0;
}

}  // namespace

// Expects the stream just inside an atomic chunk, whose header the caller has already consumed. An
// empty frame list leaves the atomic without a frame; an empty geometry list means that the
// geometry follows inside the atomic chunk itself. Returns null on failure, with the atomic
// already destroyed.
Atomic* AtomicStreamRead(EngineStream* stream, const EngineFrameList* frames,
                         const GeometryList* geometries) {
    std::uint32_t record[4] = {};
    if (!ReadStructWords(stream, record, kAtomicStructBytes)) return nullptr;
    // The record holds the frame index, the geometry index and the flags; the fourth word is not
    // used here. Read as signed, an index of 0xFFFFFFFF becomes -1 and fails IndexIn.
    const auto frameIndex = static_cast<std::int32_t>(record[0]);
    const auto geometryIndex = static_cast<std::int32_t>(record[1]);
    // Indices outside their lists name nothing: the file is malformed.
    if ((frames->count > 0 && !IndexIn(frameIndex, frames->count)) ||
        (geometries->count > 0 && !IndexIn(geometryIndex, geometries->count))) {
        RaiseRead();
        return nullptr;
    }
    Atomic* atomic = CreateAtomic();
    if (!atomic) return nullptr;
    // Only the low eight bits survive: a stored 0x105 becomes 0x05.
    atomic->object.flags = static_cast<std::uint8_t>(record[2]);
    if (frames->count > 0) SetAtomicFrame(atomic, frames->frames[frameIndex]);
    if (geometries->count > 0) {
        SetAtomicGeometry(atomic, geometries->geometries[geometryIndex], 0);
    } else {
        Geometry* geometry = FindChunk(stream, kChunkGeometry) ? GeometryStreamRead(stream) : nullptr;
        if (!geometry) {
            DestroyAtomic(atomic);
            return nullptr;
        }
        SetAtomicGeometry(atomic, geometry, 0);
        // The atomic holds the geometry by now, so this drops the reader's own reference, just as
        // ReleaseGeometryList does for geometries that came from a list.
        DestroyGeometry(geometry);
    }
    // This record is shared between atomics, not stored in one. It must be cleared before the
    // extensions are read, or an owner left by an earlier atomic would be applied to this one.
    PipelineOwnerRecord* owner = AtomicPipelineOwnerRecord();
    *owner = PipelineOwnerRecord{};
    if (!PluginRegistryReadExtensions(&g_atomicRegistry, stream, atomic)) {
        DestroyAtomic(atomic);
        return nullptr;
    }
    // Applied after the whole extension block has been read, so the plugin sees an atomic with its
    // extension data in place. An id of 0 means that no owner was recorded.
    if (owner->pluginId != 0) {
        PluginRegistryApplyRenderRight(&g_atomicRegistry, owner->pluginId, atomic, owner->data);
    }
    return atomic;
}

// Expects the stream just inside a clump chunk. The order is fixed: counts, frame list, geometry
// list, atomics, lights, cameras, extensions. Frames and geometries come first because the later
// records refer to them by index. The caller owns the returned clump; null means that the read
// failed and an error was raised.
Clump* ClumpStreamRead(EngineStream* stream) {
    std::uint32_t counts[3] = {};
    if (!ReadStructWords(stream, counts, kClumpStructBytes)) return nullptr;
    const auto atomicCount = static_cast<std::int32_t>(counts[0]);
    const auto lightCount = static_cast<std::int32_t>(counts[1]);
    const auto cameraCount = static_cast<std::int32_t>(counts[2]);
    if (!CountFits(stream, atomicCount) || !CountFits(stream, lightCount) ||
        !CountFits(stream, cameraCount)) {
        RaiseRead();
        return nullptr;
    }
    Clump* clump = CreateClump();
    if (!clump) return nullptr;
    EngineFrameList frames{nullptr, 0};
    GeometryList geometries{nullptr, 0};
    // Common exit once the frame list has been read. It captures by reference, so it cleans up
    // whatever the lists and the clump hold at the moment of the call.
    const auto fail = [&]() -> Clump* {
        ReleaseGeometryList(&geometries);
        DropFrameList(&frames, clump->frame);
        DestroyClump(clump);
        RaiseRead();
        return nullptr;
    };
    if (!FindChunk(stream, kChunkFrameList) || !FrameListStreamRead(stream, &frames)) {
        DestroyClump(clump);
        RaiseRead();
        return nullptr;
    }
    // Parents are written before children, so entry 0 is the top of the hierarchy. An empty list
    // leaves the clump without a frame, which atomics tolerate but lights and cameras do not.
    if (frames.count > 0) clump->frame = frames.frames[0];
    // The clump owns one hierarchy: a second root would be left to nobody.
    for (std::int32_t i = 1; i < frames.count; ++i) {
        if (frames.frames[i]->parent == nullptr) return fail();
    }
    if (!ReadGeometryList(stream, &geometries)) return fail();
    for (std::int32_t i = 0; i < atomicCount; ++i) {
        Atomic* atomic =
            FindChunk(stream, kChunkAtomic) ? AtomicStreamRead(stream, &frames, &geometries) : nullptr;
        if (!atomic) return fail();
        // Each atomic goes to the head of the clump's list, so the list ends up in the reverse of
        // file order. Layout walks it backwards to undo that.
        AddAtomicToClump(clump, atomic);
    }
    for (std::int32_t i = 0; i < lightCount; ++i) {
        std::uint32_t index = 0;
        // The index comes in a struct of its own ahead of the light chunk. Checking it first means
        // that no light exists yet when a bad index is found. With no frames, every index fails.
        if (!ReadStructWords(stream, &index, 4) || !IndexIn(static_cast<std::int32_t>(index), frames.count)) {
            return fail();
        }
        Light* light = FindChunk(stream, kChunkLight) ? LightStreamRead(stream) : nullptr;
        if (!light) return fail();
        SetLightFrame(light, frames.frames[index]);
        AddLightToClump(clump, light);
    }
    for (std::int32_t i = 0; i < cameraCount; ++i) {
        std::uint32_t index = 0;
        // Cameras follow the same pattern as lights: an index struct, then the object's chunk.
        if (!ReadStructWords(stream, &index, 4) || !IndexIn(static_cast<std::int32_t>(index), frames.count)) {
            return fail();
        }
        EngineCamera* camera = FindChunk(stream, kChunkCamera) ? CameraStreamRead(stream) : nullptr;
        if (!camera) return fail();
        AttachObjectToFrame(&camera->object, frames.frames[index]);
        AddCameraToClump(clump, camera);
    }
    // From here the atomics hold the geometries and the clump's root holds the frames, so the
    // temporary lists can go. A later failure therefore needs just DestroyClump and not the fail
    // path.
    ReleaseGeometryList(&geometries);
    FrameListDestroy(&frames);
    frames.count = 0;
    if (!PluginRegistryReadExtensions(&g_clumpRegistry, stream, clump)) {
        DestroyClump(clump);
        RaiseRead();
        return nullptr;
    }
    return clump;
}

namespace {

// What a clump chunk holds, in file order.
struct ClumpLayout {
    std::vector<EngineFrame*> frames;  // parents before children
    // Holds a geometry once even when several atomics share it, in order of first use.
    std::vector<Geometry*> geometries;
    std::vector<Atomic*> atomics;  // oldest first: reading puts each at the head
    std::vector<Light*> lights;
    std::vector<EngineCamera*> cameras;
    // Cleared when an object cannot be expressed as an index into the lists above;
    // ClumpStreamWrite then refuses the clump.
    bool valid = true;
};

// Walks siblings in the loop and children by recursion, which puts a parent ahead of its
// descendants. For children B and C, where B has a child D, the output is B, D, C. A null frame
// adds nothing.
void GatherFrames(EngineFrame* frame, std::vector<EngineFrame*>& out) {
    for (; frame; frame = frame->next) {
        out.push_back(frame);
        GatherFrames(frame->child, out);
    }
}

// Returns the first position of the item, or -1 when it is absent. The scan is linear, so the cost
// of Layout and of writing grows with objects times frames.
template <typename T>
std::int32_t IndexOf(const std::vector<T*>& list, const T* item) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == item) return static_cast<std::int32_t>(i);
    }
    return -1;
}

ClumpLayout Layout(const Clump* clump) {
    ClumpLayout layout;
    if (clump->frame) {
        // The root is added by hand and the walk starts at its child. Passing the root itself to
        // GatherFrames would follow its next pointer and pull in siblings that lie outside this
        // clump.
        layout.frames.push_back(clump->frame);
        GatherFrames(clump->frame->child, layout.frames);
    }
    // Starts at the tail, the oldest entry. Atomics read as 1, 2, 3 sit in the list as 3, 2, 1,
    // and going backwards yields 1, 2, 3 again, so a read and a write keep the order.
    for (const EngineListLink* link = clump->atomics.prev; link != &clump->atomics; link = link->prev) {
        auto* atomic = ListOwner<Atomic>(const_cast<EngineListLink*>(link), offsetof(Atomic, clumpLink));
        layout.atomics.push_back(atomic);
        // An atomic needs a geometry and a frame inside this clump's hierarchy. A null frame also
        // fails, since the gathered list holds no null entries.
        if (!atomic->geometry || IndexOf(layout.frames, atomic->object.frame) < 0) layout.valid = false;
        if (atomic->geometry && IndexOf(layout.geometries, atomic->geometry) < 0) {
            layout.geometries.push_back(atomic->geometry);
        }
    }
    // The link sits at an offset known only at run time, so the distance from the light to its
    // list link is that offset plus the link's place inside ClumpLink.
    const std::size_t lightLink =
        static_cast<std::size_t>(g_lightClumpLinkOffset) + offsetof(ClumpLink, link);
    for (const EngineListLink* link = clump->lights.prev; link != &clump->lights; link = link->prev) {
        auto* light = ListOwner<Light>(const_cast<EngineListLink*>(link), lightLink);
        if (IndexOf(layout.frames, light->object.frame) < 0) layout.valid = false;
        layout.lights.push_back(light);
    }
    const std::size_t cameraLink =
        static_cast<std::size_t>(g_cameraClumpLinkOffset) + offsetof(ClumpLink, link);
    for (const EngineListLink* link = clump->cameras.prev; link != &clump->cameras; link = link->prev) {
        auto* camera = ListOwner<EngineCamera>(const_cast<EngineListLink*>(link), cameraLink);
        if (IndexOf(layout.frames, camera->object.frame) < 0) layout.valid = false;
        layout.cameras.push_back(camera);
    }
    return layout;
}

// Counts the struct header, the struct and the extension header with its contents. The atomic's
// own header is left out, because a chunk's length does not cover its header; LayoutSize adds it.
std::int32_t AtomicChunkSize(const Atomic* atomic) {
    return static_cast<std::int32_t>(2 * kChunkHeaderBytes + kAtomicStructBytes) +
           PluginRegistryGetExtensionsSize(&g_atomicRegistry, atomic);
}

// Covers the count struct and every geometry with its header, but not the list's own header. Two
// geometries of 100 and 200 bytes give three headers plus 304 bytes.
std::int32_t GeometryListSize(const ClumpLayout& layout) {
    std::int32_t size = static_cast<std::int32_t>(kChunkHeaderBytes + 4);
    for (const Geometry* geometry : layout.geometries) {
        size += static_cast<std::int32_t>(kChunkHeaderBytes) + GeometryStreamGetSize(geometry);
    }
    return size;
}

// Must match what ClumpStreamWrite emits, piece by piece, because the total goes into the clump
// header before any content is written. A part added to one and not the other gives the chunk a
// wrong length.
std::int32_t LayoutSize(const Clump* clump, const ClumpLayout& layout) {
    std::int32_t size = static_cast<std::int32_t>(kChunkHeaderBytes + kClumpStructBytes);
    size += static_cast<std::int32_t>(kChunkHeaderBytes) +
            FrameListStreamGetSize(layout.frames.data(), static_cast<std::int32_t>(layout.frames.size()));
    size += static_cast<std::int32_t>(kChunkHeaderBytes) + GeometryListSize(layout);
    for (const Atomic* atomic : layout.atomics)
        size += static_cast<std::int32_t>(kChunkHeaderBytes) + AtomicChunkSize(atomic);
    for (const Light* light : layout.lights) {
        // One header and 4 bytes for the frame index, one header for the light. A light of 40
        // bytes thus adds two headers plus 44.
        size += static_cast<std::int32_t>(2 * kChunkHeaderBytes + 4) + LightStreamGetSize(light);
    }
    for (const EngineCamera* camera : layout.cameras) {
        size += static_cast<std::int32_t>(2 * kChunkHeaderBytes + 4) + CameraStreamGetSize(camera);
    }
    size += static_cast<std::int32_t>(kChunkHeaderBytes) +
            PluginRegistryGetExtensionsSize(&g_clumpRegistry, clump);
    return size;
}

// Writes the one-word struct that ReadStructWords takes back with a size of 4. It carries the
// geometry count as well as the frame indices of lights and cameras.
bool WriteIndexStruct(EngineStream* stream, std::int32_t index) {
    return StreamWriteChunkHeader(stream, kChunkStruct, 4, kLibraryVersion, kLibraryBuild) &&
           StreamWriteInt32s(stream, &index, 4);
}

}  // namespace

// Returns the clump on success and null otherwise. A clump that cannot be laid out is refused
// before anything is written; a failure later on leaves the part already written in the stream.
const Clump* ClumpStreamWrite(const Clump* clump, EngineStream* stream) {
    const ClumpLayout layout = Layout(clump);
    if (!layout.valid) return nullptr;
    const std::int32_t counts[3] = {static_cast<std::int32_t>(layout.atomics.size()),
                                    static_cast<std::int32_t>(layout.lights.size()),
                                    static_cast<std::int32_t>(layout.cameras.size())};
    const auto geometryCount = static_cast<std::int32_t>(layout.geometries.size());
    if (!StreamWriteChunkHeader(stream, kChunkClump, static_cast<std::uint32_t>(LayoutSize(clump, layout)),
                                kLibraryVersion, kLibraryBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, kClumpStructBytes, kLibraryVersion, kLibraryBuild) ||
        !StreamWriteInt32s(stream, counts, sizeof counts) ||
        !FrameListStreamWrite(layout.frames.data(), static_cast<std::int32_t>(layout.frames.size()),
                              stream) ||
        !StreamWriteChunkHeader(stream, kChunkGeometryList,
                                static_cast<std::uint32_t>(GeometryListSize(layout)), kLibraryVersion,
                                kLibraryBuild) ||
        !WriteIndexStruct(stream, geometryCount)) {
        return nullptr;
    }
    for (const Geometry* geometry : layout.geometries) {
        if (!GeometryStreamWrite(geometry, stream)) return nullptr;
    }
    for (const Atomic* atomic : layout.atomics) {
        // The layout is valid, so neither lookup can give -1. Atomics that share a geometry store
        // the same index, and reading them back restores the sharing.
        const std::int32_t record[4] = {IndexOf(layout.frames, atomic->object.frame),
                                        IndexOf(layout.geometries, atomic->geometry),
                                        static_cast<std::int32_t>(atomic->object.flags), 0};
        // No geometry is written inside the atomic. Having an atomic guarantees a non-empty
        // geometry list, so AtomicStreamRead takes the index and does not look for a nested
        // geometry chunk.
        if (!StreamWriteChunkHeader(stream, kChunkAtomic, static_cast<std::uint32_t>(AtomicChunkSize(atomic)),
                                    kLibraryVersion, kLibraryBuild) ||
            !StreamWriteChunkHeader(stream, kChunkStruct, kAtomicStructBytes, kLibraryVersion,
                                    kLibraryBuild) ||
            !StreamWriteInt32s(stream, record, sizeof record) ||
            !PluginRegistryWriteExtensions(&g_atomicRegistry, stream, atomic)) {
            return nullptr;
        }
    }
    for (const Light* light : layout.lights) {
        if (!WriteIndexStruct(stream, IndexOf(layout.frames, light->object.frame)) ||
            !LightStreamWrite(light, stream)) {
            return nullptr;
        }
    }
    for (const EngineCamera* camera : layout.cameras) {
        if (!WriteIndexStruct(stream, IndexOf(layout.frames, camera->object.frame)) ||
            !CameraStreamWrite(camera, stream)) {
            return nullptr;
        }
    }
    // The clump's extensions close the chunk, matching the last step of ClumpStreamRead.
    return PluginRegistryWriteExtensions(&g_clumpRegistry, stream, clump) ? clump : nullptr;
}

}  // namespace varnok::engine
