// The pipeline-owner chunk of atomics, worlds, sectors and materials.
#include "engine3d/world/pipeline_owner.h"

#include "engine3d/core/pipeline.h"
#include "engine3d/core/stream.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/material.h"
#include "engine3d/world/scene_world.h"

namespace varnok::engine {

namespace {

// Saves and reads back which plug-in owns an object's pipeline, as a two-word chunk on four kinds
// of object. The templates are instantiated per kind: an accessor finds the pipeline for sizing
// and writing, and a number picks the slot of g_records for reading. Slots 0 to 3 belong to
// atomics, materials, worlds and sectors, so the numbers used at registration must agree with the
// record getters. A slot keeps the words of one chunk, not of one object, so they must be used
// before the next chunk of that kind is read.
PipelineOwnerRecord g_records[4];

using PipelineOf = EnginePipeline* (*)(const void* object);

EnginePipeline* AtomicPipeline(const void* object) {
    return static_cast<const Atomic*>(object)->pipeline;
}
EnginePipeline* MaterialPipeline(const void* object) {
    return static_cast<const Material*>(object)->pipeline;
}
EnginePipeline* WorldPipeline(const void* object) {
    return static_cast<const SceneWorld*>(object)->pipeline;
}
EnginePipeline* SectorPipeline(const void* object) {
    return static_cast<const WorldSector*>(object)->pipeline;
}

template <PipelineOf Of>
std::int32_t Size(const void* object, std::int32_t, std::int32_t) {
    const EnginePipeline* pipeline = Of(object);
    return pipeline && pipeline->owner != 0 ? 8 : 0;
}

// Uses the pipeline without a null test, so it may run only for an object for which Size gave 8.
template <PipelineOf Of>
EngineStream* Write(EngineStream* stream, std::int32_t, const void* object, std::int32_t, std::int32_t) {
    const EnginePipeline* pipeline = Of(object);
    const std::int32_t words[2] = {pipeline->owner, pipeline->ownerData};
    return StreamWriteInt32s(stream, words, sizeof words);
}

template <int Kind>
EngineStream* Read(EngineStream* stream, std::int32_t length, void*, std::int32_t, std::int32_t) {
    PipelineOwnerRecord& record = g_records[Kind];
    std::uint32_t words[2] = {0, 0};
    // A chunk of 12 bytes gives both words and skips 4; one of 6 gives just the id and skips 2.
    const std::uint32_t take = length >= 8 ? 8 : (length >= 4 ? 4 : 0);
    if (take > 0 && !StreamReadWords(stream, words, take)) return nullptr;
    if (static_cast<std::uint32_t>(length) > take &&
        !StreamSkip(stream, static_cast<std::uint32_t>(length) - take)) {
        return nullptr;
    }
    // Reached only when the stream calls succeeded, so a failed read leaves the record as it was.
    // A chunk too short for the second word keeps the older data.
    record.pluginId = static_cast<std::int32_t>(words[0]);
    if (take == 8) record.data = words[1];
    return stream;
}

}  // namespace

PipelineOwnerRecord* AtomicPipelineOwnerRecord() {
    return &g_records[0];
}
PipelineOwnerRecord* MaterialPipelineOwnerRecord() {
    return &g_records[1];
}

std::int32_t AttachPipelineOwnerExtension() {
    const std::int32_t id = kPipelineOwnerPluginId;
    // The chain stops at the first failure, and registrations made before it stay in place.
    const bool ok =
        AtomicRegisterPlugin(0, id, nullptr, nullptr, nullptr) >= 0 &&
        AtomicRegisterPluginStream(id, Read<0>, Write<AtomicPipeline>, Size<AtomicPipeline>) >= 0 &&
        MaterialRegisterPlugin(0, id, nullptr, nullptr, nullptr) >= 0 &&
        MaterialRegisterPluginStream(id, Read<1>, Write<MaterialPipeline>, Size<MaterialPipeline>) >= 0 &&
        WorldRegisterPlugin(0, id, nullptr, nullptr, nullptr) >= 0 &&
        WorldRegisterPluginStream(id, Read<2>, Write<WorldPipeline>, Size<WorldPipeline>) >= 0 &&
        SectorRegisterPlugin(0, id, nullptr, nullptr, nullptr) >= 0 &&
        SectorRegisterPluginStream(id, Read<3>, Write<SectorPipeline>, Size<SectorPipeline>) >= 0;
    return ok ? 1 : 0;
}

}  // namespace varnok::engine
