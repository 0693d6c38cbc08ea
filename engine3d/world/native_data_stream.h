#pragma once
// The native data chunk (extension 0x510) of geometries and world sectors
// whose owner is native (format bit 24): the driver's instanced form of the
// meshes, stored so that a model can be drawn without its vertex arrays.
//
// The extension's data is one struct chunk holding, little-endian:
//   platform (9), header size S, the instance header (S bytes, below),
//   vertex element count E, E declaration elements of 8 bytes each
//   (stream u16, offset u16, type, method, usage, usage index),
//   the header's index count of 16-bit indices, then two stream records
//   {present, offset, stride, components u16, shared u8, not-owned u8}, each
//   followed by vertex count x stride bytes of vertex data when present.
// The instance header: serial, mesh count, index buffer (0), primitive type,
// two stream records as above (buffer 0), base-vertex flag, declaration (0),
// index count, vertex count, owner type, then per mesh: index count, first
// vertex, material index in the owner's list, vertex alpha, vertex shader (0),
// base vertex, vertex count, start index, primitive count; all 32-bit.
// Pointers, offsets and pool flags are written as 0 and rebuilt when read.

#include <cstdint>

namespace varnok::engine {

struct EngineStream;

inline constexpr std::int32_t kNativeDataExtensionId = 0x510;
inline constexpr std::uint32_t kNativePlatformD3D9 = 9;
// Bytes of the stored instance header before its per-mesh records, and per mesh.
inline constexpr std::uint32_t kNativeHeaderBytes = 68;
inline constexpr std::uint32_t kNativeMeshBytes = 36;

// The extension callbacks for geometries. The read fails (0x8000001A, the
// instance data freed) when the platform is not 9, or when S, E, the index
// count, a stream's size or a mesh's ranges do not fit the chunk and the
// owner; a chunk on an owner that is not native is skipped.
EngineStream* GeometryNativeDataRead(EngineStream* stream, std::int32_t length, void* object,
                                     std::int32_t offset, std::int32_t size);
EngineStream* GeometryNativeDataWrite(EngineStream* stream, std::int32_t length, const void* object,
                                      std::int32_t offset, std::int32_t size);
// The whole chunk with its 12-byte struct header; 0 (no chunk) when the
// owner is not native or holds no instance data.
std::int32_t GeometryNativeDataSize(const void* object, std::int32_t offset, std::int32_t size);

EngineStream* SectorNativeDataRead(EngineStream* stream, std::int32_t length, void* object,
                                   std::int32_t offset, std::int32_t size);
EngineStream* SectorNativeDataWrite(EngineStream* stream, std::int32_t length, const void* object,
                                    std::int32_t offset, std::int32_t size);
std::int32_t SectorNativeDataSize(const void* object, std::int32_t offset, std::int32_t size);

// Registers the chunk on geometries and world sectors; false when a registration fails.
bool AttachNativeDataExtension();

}  // namespace varnok::engine
