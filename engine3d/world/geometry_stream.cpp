// The geometry chunk (type 0x0f): its reader and writer.
//
// Body: a 16-byte struct {format flags, triangle count, vertex count,
// morph-target count}; unless native and when there are vertices, the
// pre-lit colours (R, G, B, A bytes), the coordinate sets (u, v floats) and
// the triangles as 16-bit {vertex 2, vertex 1, material, vertex 3}; per morph
// target {sphere centre, radius, has positions, has normals} and its arrays;
// the material list chunk; the extension chunk.
#include <cstring>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/stream.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/mesh.h"

namespace varnok::engine {

namespace {

void RaiseRead() {
    EngineRaiseError(kWorldPluginId, kErrRead);
}

bool IsNative(const Geometry* geometry) {
    return (geometry->formatFlags & kGeometryNative) != 0;
}

// Which arrays a morph target of this geometry carries in a file.
bool FileHasPositions(const Geometry* geometry) {
    return !IsNative(geometry) && (geometry->formatFlags & kGeometryPositions) != 0;
}
bool FileHasNormals(const Geometry* geometry) {
    return !IsNative(geometry) && (geometry->formatFlags & kGeometryNormals) != 0;
}

// Bytes of the vertex and triangle data a struct promises before the morph
// targets' records.
std::uint64_t PromisedBytes(std::uint32_t format, std::uint64_t triangles, std::uint64_t vertices,
                            std::uint64_t morphTargets) {
    // Morph-target records are counted for every geometry, since even native ones and those
    // without vertices carry them.
    std::uint64_t bytes = kMorphTargetRecordBytes * morphTargets;
    // What is left out here matches the reader, which takes colours, coordinates and triangles
    // only from a non-native geometry that has vertices.
    if ((format & kGeometryNative) || vertices == 0) {
        return bytes;
    }
    // Each morph target's arrays follow the format (its record must agree).
    if (format & kGeometryPositions) bytes += 12 * vertices * morphTargets;
    if (format & kGeometryNormals) bytes += 12 * vertices * morphTargets;
    if (format & kGeometryPrelit) bytes += 4 * vertices;
    bytes += 8 * vertices * static_cast<std::uint64_t>(GeometryFormatTexCoordSets(format));
    // Four vertices with positions and colours but no coordinate sets, two triangles and one morph
    // target give 48 + 16 + 16 = 80 bytes on top of the record.
    bytes += 8 * triangles;
    return bytes;
}

// Lets the reader drop a half-filled geometry and return null in one statement.
Geometry* Fail(Geometry* geometry) {
    DestroyGeometry(geometry);
    return nullptr;
}

// Zero bytes succeed without touching the stream, which is what a morph target of a geometry
// without vertices needs.
bool ReadFloats(EngineStream* stream, void* out, std::size_t bytes) {
    return bytes == 0 || StreamReadWords(stream, out, static_cast<std::uint32_t>(bytes)) != nullptr;
}

// Reads the triangles through a 2048-byte stack buffer, 256 at a time; 600 of them take batches of
// 256, 256 and 88. The vertex count must be set already, because every index is checked against
// it. Material indices are not checked here, since the material list comes later in the stream.
bool ReadTriangles(EngineStream* stream, Geometry* geometry) {
    constexpr std::int32_t kBatch = 256;
    std::uint8_t raw[8 * kBatch];
    for (std::int32_t done = 0; done < geometry->triangleCount;) {
        const std::int32_t take =
            geometry->triangleCount - done < kBatch ? geometry->triangleCount - done : kBatch;
        const std::uint32_t bytes = 8 * static_cast<std::uint32_t>(take);
        if (StreamRead(stream, raw, bytes) != bytes) {
            return false;
        }
        for (std::int32_t i = 0; i < take; ++i) {
            const std::uint8_t* p = raw + 8 * i;
            // Joins the two bytes with the low one first, so the result does not depend on the
            // byte order of the machine.
            auto word = [p](int k) { return static_cast<std::uint16_t>(p[2 * k] | (p[2 * k + 1] << 8)); };
            GeometryTriangle& triangle = geometry->triangles[done + i];
            // The file stores the second vertex before the first and the material before the
            // third, so words 8, 7, 1, 9 become vertices 7, 8, 9 with material 1.
            // GeometryStreamWrite applies the same order in reverse.
            triangle.vertexIndex[0] = word(1);
            triangle.vertexIndex[1] = word(0);
            triangle.vertexIndex[2] = word(3);
            triangle.materialIndex = static_cast<std::int16_t>(word(2));
            for (std::uint16_t v : triangle.vertexIndex) {
                // Later code uses these indices to reach into the vertex arrays, so one that is
                // not below the vertex count fails the whole read.
                if (v >= geometry->vertexCount) {
                    RaiseRead();
                    return false;
                }
            }
        }
        done += take;
    }
    return true;
}

// Needs the morph targets to exist already with their arrays allocated. Each record of 24 bytes,
// four floats and two flags, is followed directly by its own arrays, so the targets have to be
// read strictly in order.
bool ReadMorphTargets(EngineStream* stream, Geometry* geometry) {
    const std::size_t arrayBytes = sizeof(EngineVector) * static_cast<std::size_t>(geometry->vertexCount);
    for (std::int32_t m = 0; m < geometry->morphTargetCount; ++m) {
        MorphTarget& target = geometry->morphTargets[m];
        float sphere[4] = {};
        std::uint32_t has[2] = {};
        if (!StreamReadWords(stream, sphere, sizeof sphere) || !StreamReadWords(stream, has, sizeof has)) {
            return false;
        }
        // The record must agree with the format about the arrays that follow.
        if ((has[0] != 0) != FileHasPositions(geometry) || (has[1] != 0) != FileHasNormals(geometry)) {
            RaiseRead();
            return false;
        }
        target.boundingSphere = EngineSphere{sphere[0], sphere[1], sphere[2], sphere[3]};
        if (has[0] && target.positions && !ReadFloats(stream, target.positions, arrayBytes)) {
            return false;
        }
        if (has[1] && target.normals && !ReadFloats(stream, target.normals, arrayBytes)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Expects the stream inside the geometry chunk, with that chunk's header already consumed. It
// checks the counts, creates the geometry, fills it in file order, then reads materials and
// extensions and unlocks it. The caller owns the result; any failure after creation destroys the
// geometry and returns null.
Geometry* GeometryStreamRead(EngineStream* stream) {
    std::uint32_t length = 0;
    if (!StreamFindChunk(stream, kChunkStruct, &length, nullptr)) {
        return nullptr;
    }
    std::uint32_t record[4] = {};
    // A shorter struct cannot supply the four words of the record. A longer one is accepted and
    // its extra bytes are skipped below, so that the next read starts where the struct ends.
    if (length < kGeometryStructBytes) {
        RaiseRead();
        return nullptr;
    }
    if (!StreamReadWords(stream, record, sizeof record) ||
        (length > kGeometryStructBytes && !StreamSkip(stream, length - kGeometryStructBytes))) {
        return nullptr;
    }
    const std::uint32_t format = record[0];
    // A stored count above 0x7FFFFFFF turns negative in this conversion and is refused by the
    // check further down.
    const auto triangleCount = static_cast<std::int32_t>(record[1]);
    const auto vertexCount = static_cast<std::int32_t>(record[2]);
    const auto morphTargetCount = static_cast<std::int32_t>(record[3]);
    // Counts the stream cannot hold are refused before anything is sized by
    // them, and so are triangles without vertices to name.
    const bool native = (format & kGeometryNative) != 0;
    if (triangleCount < 0 || vertexCount < 0 || morphTargetCount < 1 ||
        (!native && vertexCount == 0 && triangleCount > 0) ||
        PromisedBytes(format, record[1], record[2], record[3]) > StreamBytesLeft(stream)) {
        RaiseRead();
        return nullptr;
    }
    Geometry* geometry = CreateGeometry(vertexCount, triangleCount, format);
    if (!geometry) {
        return nullptr;
    }
    // CreateGeometry has supplied the first morph target, so only the others are added; a count of
    // 3 adds 2. This has to happen before ReadMorphTargets, which writes into all of them.
    if (morphTargetCount > 1 && GeometryAddMorphTargets(geometry, morphTargetCount - 1) < 0) {
        return Fail(geometry);
    }
    // The order of the reads in this block is the order of the file: colours, coordinate sets,
    // triangles. Swapping any two would read one array's bytes as another's.
    if (!IsNative(geometry) && vertexCount > 0) {
        const std::uint32_t vertexBytes = static_cast<std::uint32_t>(vertexCount);
        if (geometry->preLitColours &&
            StreamRead(stream, geometry->preLitColours, 4 * vertexBytes) != 4 * vertexBytes) {
            return Fail(geometry);
        }
        for (std::int32_t s = 0; s < geometry->texCoordSetCount; ++s) {
            if (!ReadFloats(stream, geometry->texCoords[s], sizeof(TexCoords) * vertexBytes)) {
                return Fail(geometry);
            }
        }
        // The vertex count was fixed when the geometry was created, so the index check inside
        // ReadTriangles has its limit.
        if (geometry->triangles && !ReadTriangles(stream, geometry)) {
            return Fail(geometry);
        }
    }
    if (!ReadMorphTargets(stream, geometry)) {
        return Fail(geometry);
    }
    if (!StreamFindChunk(stream, kChunkMaterialList, nullptr, nullptr) ||
        !MaterialListStreamRead(stream, &geometry->materialList)) {
        return Fail(geometry);
    }
    const std::int32_t triangles = geometry->triangles ? geometry->triangleCount : 0;
    // This check can only run now, because the triangles come before the material list in the
    // stream. With a list of 2 materials, indices 0 and 1 pass and 2 or -1 fail the read.
    for (std::int32_t t = 0; t < triangles; ++t) {
        const std::int16_t index = geometry->triangles[t].materialIndex;
        if (index < 0 || index >= geometry->materialList.count) {
            RaiseRead();
            return Fail(geometry);
        }
    }
    // Extensions come last, so a plug-in's reader is handed a geometry whose vertices, triangles
    // and materials are already in place.
    if (!PluginRegistryReadExtensions(&g_geometryRegistry, stream, geometry)) {
        return Fail(geometry);
    }
    // A mesh chunk among the extensions has given the geometry its mesh already.
    if (!UnlockGeometry(geometry)) {
        return Fail(geometry);
    }
    return geometry;
}

namespace {

// Three or more coordinate sets have their number written into the format from bit 16 up, so three
// sets add 0x30000. For up to two sets the flags go out as the geometry holds them.
std::uint32_t StoredFormat(const Geometry* geometry) {
    std::uint32_t format = geometry->formatFlags;
    if (geometry->texCoordSetCount > 2) {
        format |= static_cast<std::uint32_t>(geometry->texCoordSetCount) << 16;
    }
    return format;
}

// Counts the struct chunk with its header and the raw data after it, up to the material list. It
// has to follow the same conditions as GeometryStreamWrite, because the result becomes part of the
// chunk length written ahead of the data.
std::int32_t DataBytes(const Geometry* geometry) {
    std::int32_t bytes = static_cast<std::int32_t>(kChunkHeaderBytes + kGeometryStructBytes);
    const std::int32_t v = geometry->vertexCount;
    if (!IsNative(geometry) && v > 0) {
        if (geometry->preLitColours) bytes += 4 * v;
        // Each coordinate pair takes 8 bytes, so 4 vertices with 2 sets add 64.
        bytes += 8 * v * geometry->texCoordSetCount;
        if (geometry->triangles) bytes += 8 * geometry->triangleCount;
    }
    // Native geometries get 0 here, which leaves just the fixed record for each of their morph
    // targets.
    const std::int32_t arrays = (FileHasPositions(geometry) ? 1 : 0) + (FileHasNormals(geometry) ? 1 : 0);
    bytes +=
        geometry->morphTargetCount * (static_cast<std::int32_t>(kMorphTargetRecordBytes) + arrays * 12 * v);
    return bytes;
}

// The early way out for zero vectors also keeps vectors[0] from being named when there are none.
bool WriteVectors(EngineStream* stream, const EngineVector* vectors, std::int32_t count) {
    return count == 0 ||
           StreamWriteFloats(stream, &vectors[0].x, static_cast<std::uint32_t>(12 * count)) != nullptr;
}

}  // namespace

// The length of the geometry chunk's body, without the chunk's own header. The two header sizes
// added here belong to the material list chunk and the extension chunk, whose size functions are
// added beside them.
std::int32_t GeometryStreamGetSize(const Geometry* geometry) {
    return DataBytes(geometry) + static_cast<std::int32_t>(kChunkHeaderBytes) +
           MaterialListStreamGetSize(&geometry->materialList) + static_cast<std::int32_t>(kChunkHeaderBytes) +
           PluginRegistryGetExtensionsSize(&g_geometryRegistry, geometry);
}

// Writes the chunk in the order GeometryStreamRead takes it in. Returns the geometry, or null as
// soon as a write fails; what has gone to the stream by then stays there.
const Geometry* GeometryStreamWrite(const Geometry* geometry, EngineStream* stream) {
    const std::uint32_t record[4] = {StoredFormat(geometry),
                                     static_cast<std::uint32_t>(geometry->triangleCount),
                                     static_cast<std::uint32_t>(geometry->vertexCount),
                                     static_cast<std::uint32_t>(geometry->morphTargetCount)};
    // The length stands in front of the body, so the whole size is worked out before a single byte
    // is written.
    if (!StreamWriteChunkHeader(stream, kChunkGeometry,
                                static_cast<std::uint32_t>(GeometryStreamGetSize(geometry)), kLibraryVersion,
                                kLibraryBuild) ||
        !StreamWriteChunkHeader(stream, kChunkStruct, kGeometryStructBytes, kLibraryVersion, kLibraryBuild) ||
        !StreamWriteInt32s(stream, record, sizeof record)) {
        return nullptr;
    }
    const std::int32_t v = geometry->vertexCount;
    if (!IsNative(geometry) && v > 0) {
        if (geometry->preLitColours &&
            !StreamWrite(stream, geometry->preLitColours, 4 * static_cast<std::uint32_t>(v))) {
            return nullptr;
        }
        for (std::int32_t s = 0; s < geometry->texCoordSetCount; ++s) {
            if (!StreamWriteFloats(stream, &geometry->texCoords[s][0].u, static_cast<std::uint32_t>(8 * v))) {
                return nullptr;
            }
        }
        // The pointer is tested in the loop condition, so a geometry without a triangle array
        // writes none even if its count is not zero. DataBytes makes the same test.
        for (std::int32_t t = 0; geometry->triangles && t < geometry->triangleCount; ++t) {
            const GeometryTriangle& triangle = geometry->triangles[t];
            const std::uint16_t words[4] = {triangle.vertexIndex[1], triangle.vertexIndex[0],
                                            static_cast<std::uint16_t>(triangle.materialIndex),
                                            triangle.vertexIndex[2]};
            std::uint8_t raw[8];
            for (int k = 0; k < 4; ++k) {
                // Low byte first, as ReadTriangles joins them; the word 0x0102 goes out as 02 01.
                raw[2 * k] = static_cast<std::uint8_t>(words[k]);
                raw[2 * k + 1] = static_cast<std::uint8_t>(words[k] >> 8);
            }
            if (!StreamWrite(stream, raw, sizeof raw)) {
                return nullptr;
            }
        }
    }
    for (std::int32_t m = 0; m < geometry->morphTargetCount; ++m) {
        const MorphTarget& target = geometry->morphTargets[m];
        const float sphere[4] = {target.boundingSphere.x, target.boundingSphere.y, target.boundingSphere.z,
                                 target.boundingSphere.radius};
        // The flags come from the format, through the same two functions the reader compares them
        // with, so a written record agrees with its own format word.
        const std::uint32_t has[2] = {FileHasPositions(geometry) ? 1u : 0u,
                                      FileHasNormals(geometry) ? 1u : 0u};
        if (!StreamWriteFloats(stream, sphere, sizeof sphere) ||
            !StreamWriteInt32s(stream, has, sizeof has) ||
            (has[0] && target.positions && !WriteVectors(stream, target.positions, v)) ||
            (has[1] && target.normals && !WriteVectors(stream, target.normals, v))) {
            return nullptr;
        }
    }
    if (!MaterialListStreamWrite(&geometry->materialList, stream) ||
        !PluginRegistryWriteExtensions(&g_geometryRegistry, stream, geometry)) {
        return nullptr;
    }
    return geometry;
}

}  // namespace varnok::engine
