#pragma once
// The pipeline-owner chunk (extension id 0x1f) of atomics, worlds, world
// sectors and materials: the plug-in id and data word of the owner of the
// object's pipeline, so that the owning plug-in can give a read object its
// pipeline again. Each object kind records what its last chunk said; the
// atomic and material readers clear the record before an object's extension
// data and apply the owner's right to render afterwards.

#include <cstdint>

namespace varnok::engine {

inline constexpr std::int32_t kPipelineOwnerPluginId = 0x1f;

struct PipelineOwnerRecord {
    std::int32_t pluginId;
    std::uint32_t data;
};

PipelineOwnerRecord* AtomicPipelineOwnerRecord();
PipelineOwnerRecord* MaterialPipelineOwnerRecord();

// Registers the chunk on the four kinds; 1, or 0 when any registration fails.
std::int32_t AttachPipelineOwnerExtension();

}  // namespace varnok::engine
