#pragma once
// The polygon strip builder: a strip builder for the mesh builder that sees
// each material's triangles as a graph of polygons joined by shared edges,
// starts with every polygon as a strip of its own and improves the set of
// strip edges by flipping alternating paths ("tunnels") when that lowers a
// cost, before writing one joined strip per material. The UI's sprite batch
// installs it with `SetStripBuilder` and `StripBuildOptions`.

#include <cstdint>

#include "engine3d/world/mesh.h"

namespace varnok::engine {

struct StripPolygon;
struct PolygonGraph;

struct StripEdge {
    StripEdge* next;          // in the graph's edge list
    StripEdge* nextAtVertex;  // in the list of edges under the lower vertex
    StripPolygon* a;
    StripPolygon* b;  // null when only one polygon has the edge
    std::uint16_t lowVertex;
    std::uint16_t highVertex;
    std::int32_t strip;  // non-zero: the edge joins its polygons in a strip
};

struct StripPolygon {
    StripPolygon* nextEnd;  // links in the list of strip ends
    StripPolygon* prevEnd;
    std::int32_t inEnds;
    StripPolygon* nextPolygon;  // in the list of all polygons
    std::int32_t edgeCount;     // 3
    StripEdge* edges[3];        // first-second, second-third, third-first vertex
    std::uint16_t vertices[3];
    std::uint32_t mark;  // the evaluation id that last costed its strip
};

struct PolygonGraph {
    std::int32_t polygonCount;
    StripPolygon* ends;  // polygons with fewer than two strip edges
    StripPolygon* polygons;
    StripEdge* edges;
    StripPolygon* polygonArray;
    StripEdge* edgeArray;
};

using StripImproveCallback = PolygonGraph* (*)(PolygonGraph* graph, void* data);
using StripCostCallback = std::int32_t (*)(StripPolygon* end, std::uint32_t evaluationId, void* data);

// The strip builder's data.
struct StripBuildOptions {
    std::int32_t ignoreWinding;    // non-zero: strips need not keep each triangle's orientation
    StripImproveCallback improve;  // may be null
    void* improveData;
};

// The tunnelling callback's data. The sprite batch uses {5.0, 30, StripCost, null}.
struct TunnelOptions {
    float quality;
    std::uint32_t maximumTunnelLength;
    StripCostCallback cost;
    void* costData;
};

// The builder: triangles with three different vertices, sorted in the mesh
// order, one joined strip per material. Only degenerate triangles give the
// shared empty header; null (0x80000013) when memory runs out.
MeshHeader* PolygonStripBuilder(BuildMesh* buildMesh, void* options);
// The graph of `count` triangles, each polygon a strip of its own; null
// (0x80000013) when memory runs out. Free it with `DestroyPolygonGraph`.
PolygonGraph* BuildPolygonGraph(const BuildTriangle* const* triangles, std::int32_t count);
void DestroyPolygonGraph(PolygonGraph* graph);
// Improves the strip edges by flipping alternating paths; `data` is a `TunnelOptions`.
PolygonGraph* TunnelStrips(PolygonGraph* graph, void* data);
// The default cost of the strip ending at `end`: 40000 for fewer than four
// polygons, else 40000 + 10000 per swap + the shorter run without one.
// Marks the strip's polygons with the evaluation id.
std::int32_t StripCost(StripPolygon* end, std::uint32_t evaluationId, void* data);
// Writes the graph's strips joined into one at `indices`; the index count.
std::uint32_t EmitPolygonStrips(PolygonGraph* graph, std::uint16_t* indices);

// The number of strip edges of a polygon.
std::int32_t StripEdgeCount(const StripPolygon* polygon);
// The polygon on the other side of an edge (null when none).
inline StripPolygon* OtherPolygon(const StripEdge* edge, const StripPolygon* polygon) {
    return edge->a == polygon ? edge->b : edge->a;
}

}  // namespace varnok::engine
