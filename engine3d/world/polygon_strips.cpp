// The polygon strip builder with tunnelling.
#include "engine3d/world/polygon_strips.h"

#include <cmath>
#include <cstring>

#include "base/stable_sort.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"

namespace varnok::engine {

namespace {

// Turns triangles into one triangle strip per material. PolygonStripBuilder sorts the triangles,
// builds a graph for each material in which polygons are joined by shared edges, lets an optional
// callback such as TunnelStrips improve it, and emits the indices. An edge whose strip flag is set
// makes its two polygons neighbours in a strip, so a polygon may have at most two such edges.
// Polygons with fewer than two are kept in the graph's ends list, where tunnelling starts its
// searches and emission finds its strips. Every change of a strip flag must keep that list in
// step.
inline constexpr std::uint32_t kHintGraph = 0x10502;
inline constexpr std::int32_t kStripCostBase = 40000;
inline constexpr std::int32_t kStripCostSwap = 10000;

// Tells which strips were already costed in one evaluation.
std::uint32_t g_evaluationId = 1;

// Raises the engine error itself, so callers only have to clean up. A request for 0 bytes becomes
// 1, so that null can only mean failure.
void* Allocate(std::size_t bytes) {
    void* block = EngineMalloc(bytes ? bytes : 1, kHintGraph);
    if (!block) {
        EngineRaiseError(kWorldPluginId, kErrOutOfMemory, bytes);
    }
    return block;
}

bool HasVertex(const StripPolygon* polygon, std::uint16_t v) {
    return polygon->vertices[0] == v || polygon->vertices[1] == v || polygon->vertices[2] == v;
}

// Counts distinct vertices of `a` that are also in `b`. Two means that the triangles share an
// edge, three that they have the same corners.
std::int32_t SharedVertices(const StripPolygon* a, const StripPolygon* b) {
    std::int32_t shared = 0;
    for (int i = 0; i < 3; ++i) {
        bool repeated = false;
        for (int j = 0; j < i; ++j) repeated = repeated || a->vertices[j] == a->vertices[i];
        if (!repeated && HasVertex(b, a->vertices[i])) ++shared;
    }
    return shared;
}

// The polygon must not be in the list already, or its links would be overwritten.
void EndsInsert(PolygonGraph* graph, StripPolygon* polygon) {
    polygon->prevEnd = nullptr;
    polygon->nextEnd = graph->ends;
    if (graph->ends) graph->ends->prevEnd = polygon;
    graph->ends = polygon;
    polygon->inEnds = 1;
}

void EndsRemove(PolygonGraph* graph, StripPolygon* polygon) {
    if (!polygon->inEnds) return;
    if (polygon->prevEnd)
        polygon->prevEnd->nextEnd = polygon->nextEnd;
    else
        graph->ends = polygon->nextEnd;
    if (polygon->nextEnd) polygon->nextEnd->prevEnd = polygon->prevEnd;
    polygon->nextEnd = polygon->prevEnd = nullptr;
    polygon->inEnds = 0;
}

// The strip neighbour of `polygon` other than `previous` (first in edge order), or null.
StripPolygon* NextAlongStrip(const StripPolygon* polygon, const StripPolygon* previous) {
    for (std::int32_t k = 0; k < polygon->edgeCount; ++k) {
        const StripEdge* edge = polygon->edges[k];
        if (edge->strip && edge->b) {
            StripPolygon* other = OtherPolygon(edge, polygon);
            if (other != previous) return other;
        }
    }
    return nullptr;
}

// From inside a strip the walk goes towards the first neighbour; from an end it crosses to the
// other end. The limit stops it should the strip be a cycle.
StripPolygon* WalkToEnd(StripPolygon* polygon, std::int32_t limit) {
    StripPolygon* previous = nullptr;
    for (std::int32_t steps = 0; steps < limit; ++steps) {
        StripPolygon* next = NextAlongStrip(polygon, previous);
        if (!next) break;
        previous = polygon;
        polygon = next;
    }
    return polygon;
}

// Adds up the cost of each strip that the path touches, once per strip. This works because the
// cost callback marks the polygons it walks with the evaluation id, so later path polygons on the
// same strip are passed over. Raising the id afterwards makes all those marks stale without
// visiting the polygons again.
std::int64_t TunnelPathCost(PolygonGraph* graph, StripPolygon* const* path, std::int32_t count,
                            const TunnelOptions* options) {
    std::int64_t cost = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if (path[i]->mark != g_evaluationId) {
            cost += options->cost(WalkToEnd(path[i], graph->polygonCount), g_evaluationId, options->costData);
        }
    }
    ++g_evaluationId;
    return cost;
}

// The working arrays of one tunnelling run.
struct TunnelWork {
    struct Entry {
        StripEdge* edge;
        StripPolygon* polygon;
        std::int32_t depth;
    };
    Entry* stack;
    std::int32_t stackSize;
    StripEdge** pathEdges;
    StripPolygon** pathPolygons;
};

bool OnPath(const TunnelWork& work, std::int32_t depth, const StripPolygon* polygon) {
    for (std::int32_t i = 0; i <= depth; ++i) {
        if (work.pathPolygons[i] == polygon) return true;
    }
    return false;
}

// Applying it twice restores the flags, which is how a path is tried and taken back.
void FlipPath(const TunnelWork& work, std::int32_t depth) {
    for (std::int32_t i = 0; i < depth; ++i) work.pathEdges[i]->strip = !work.pathEdges[i]->strip;
}

// With the path's edges flipped: true when no strip closes into a cycle.
bool PathAcyclic(const TunnelWork& work, std::int32_t depth, std::int32_t limit) {
    // Paths begin with an edge outside the strips and then alternate, so after the flip the
    // even-numbered edges are the new links. A new cycle must pass through one of them, so it is
    // enough to walk away from each new link and see whether the walk comes back to its first
    // polygon.
    for (std::int32_t i = 0; i + 1 <= depth; i += 2) {
        StripPolygon* from = work.pathPolygons[i];
        StripPolygon* previous = from;
        StripPolygon* polygon = work.pathPolygons[i + 1];
        for (std::int32_t steps = 0; polygon && steps < limit; ++steps) {
            StripPolygon* next = NextAlongStrip(polygon, previous);
            if (next == from) return false;
            previous = polygon;
            polygon = next;
        }
    }
    return true;
}

// Searches the alternating paths from the end polygon `start` up to depth
// `limit`; true when one was flipped for good.
bool TryTunnel(PolygonGraph* graph, StripPolygon* start, std::int32_t limit, TunnelWork& work,
               const TunnelOptions* options) {
    // Starts with edges that are not in a strip, because the end polygon has room for one more
    // link.
    work.stackSize = 0;
    work.pathPolygons[0] = start;
    for (std::int32_t k = 0; k < start->edgeCount; ++k) {
        StripEdge* edge = start->edges[k];
        if (!edge->strip && edge->b) {
            work.stack[work.stackSize++] = TunnelWork::Entry{edge, OtherPolygon(edge, start), 1};
        }
    }
    while (work.stackSize > 0) {
        // Taking the newest entry makes this a depth-first search. The path arrays still hold the
        // right prefix for it, since deeper entries only overwrote places from this depth on.
        const TunnelWork::Entry entry = work.stack[--work.stackSize];
        const std::int32_t depth = entry.depth;
        StripPolygon* q = entry.polygon;
        work.pathEdges[depth - 1] = entry.edge;
        work.pathPolygons[depth] = q;
        bool accepted = false;
        // At odd depth the last edge becomes a link, so the last polygon needs a free place. At
        // even depth the last edge is cut and the polygon loses a link. Polygons in between gain
        // one and lose one.
        if (!(depth % 2 == 1 && StripEdgeCount(q) >= 2)) {
            FlipPath(work, depth);
            if (PathAcyclic(work, depth, graph->polygonCount)) {
                // A path of one edge joins two strips into one and is taken without comparing
                // costs.
                if (depth == 1) {
                    accepted = true;
                } else {
                    // Cost is taken with the path flipped, then as it was. The third flip restores
                    // the flipped state that the common FlipPath below undoes. An even path cuts
                    // as many links as it adds, so there only the cost can decide.
                    const std::int64_t flipped = TunnelPathCost(graph, work.pathPolygons, depth + 1, options);
                    FlipPath(work, depth);
                    const std::int64_t before = TunnelPathCost(graph, work.pathPolygons, depth + 1, options);
                    FlipPath(work, depth);
                    accepted = flipped < before;
                }
            }
            FlipPath(work, depth);
        }
        if (accepted) {
            FlipPath(work, depth);
            // Only polygons on the path can have changed their link count. When two single
            // polygons are joined, each has one link and both stay in the list; an end that
            // already had a link now has two and leaves it.
            for (std::int32_t i = 0; i <= depth; ++i) {
                StripPolygon* polygon = work.pathPolygons[i];
                if (StripEdgeCount(polygon) < 2) {
                    if (!polygon->inEnds) EndsInsert(graph, polygon);
                } else {
                    EndsRemove(graph, polygon);
                }
            }
            return true;
        }
        if (depth < limit) {
            // Keeps the path alternating: after an added edge it needs one to cut, after a cut
            // edge one to add.
            const std::int32_t wanted = depth % 2 == 1 ? 1 : 0;
            for (std::int32_t k = 0; k < q->edgeCount; ++k) {
                StripEdge* edge = q->edges[k];
                if (edge == entry.edge || !edge->b || (edge->strip ? 1 : 0) != wanted) continue;
                StripPolygon* other = OtherPolygon(edge, q);
                if (!OnPath(work, depth, other)) {
                    work.stack[work.stackSize++] = TunnelWork::Entry{edge, other, depth + 1};
                }
            }
        }
    }
    return false;
}

// The start of a strip from its end polygon: A, B, C with C shared by the
// next two polygons and A not in the next one.
void StripStart(const StripPolygon* p0, std::uint16_t out[3]) {
    const StripPolygon* p1 = NextAlongStrip(p0, nullptr);
    if (!p1) {
        for (int i = 0; i < 3; ++i) out[i] = p0->vertices[i];
        return;
    }
    const StripPolygon* p2 = NextAlongStrip(p1, p0);
    int c = -1;
    for (int i = 0; i < 3 && c < 0; ++i) {
        if (HasVertex(p1, p0->vertices[i]) && (!p2 || HasVertex(p2, p0->vertices[i]))) c = i;
    }
    if (c < 0) c = 0;
    int b = -1;
    for (int i = 0; i < 3 && b < 0; ++i) {
        if (i != c && HasVertex(p1, p0->vertices[i])) b = i;
    }
    if (b < 0) b = (c + 1) % 3;
    int a = 0;
    while (a == b || a == c) ++a;
    out[0] = p0->vertices[a];
    out[1] = p0->vertices[b];
    out[2] = p0->vertices[c];
}

}  // namespace

// Gives 0 for a polygon on its own, 1 for the end of a longer strip and 2 for one inside a strip.
// Border edges have no second polygon and are not counted.
std::int32_t StripEdgeCount(const StripPolygon* polygon) {
    std::int32_t count = 0;
    for (std::int32_t k = 0; k < polygon->edgeCount; ++k) {
        if (polygon->edges[k]->strip && polygon->edges[k]->b) ++count;
    }
    return count;
}

// Finds neighbours through a table of edge lists indexed by the lower vertex of each edge.
// Triangles (0,1,2) and (2,1,3) give five edges: the second one's side 2-1 is looked up as 1-2 and
// joined to the first. All strip flags start at 0, so at first each polygon is a strip of its own
// and in the ends list.
PolygonGraph* BuildPolygonGraph(const BuildTriangle* const* triangles, std::int32_t count) {
    std::uint32_t highest = 0;
    for (std::int32_t t = 0; t < count; ++t) {
        for (std::uint16_t v : triangles[t]->vertexIndex) highest = v > highest ? v : highest;
    }
    const std::size_t polygons = static_cast<std::size_t>(count);
    // Graph, polygons and edges share one block, sized for the worst case of three unshared edges
    // per polygon. DestroyPolygonGraph can therefore free everything at once.
    auto* graph = static_cast<PolygonGraph*>(
        Allocate(sizeof(PolygonGraph) + sizeof(StripPolygon) * polygons + sizeof(StripEdge) * 3 * polygons));
    auto** heads = static_cast<StripEdge**>(Allocate(sizeof(StripEdge*) * (highest + 1)));
    if (!graph || !heads) {
        EngineFree(graph);
        EngineFree(heads);
        return nullptr;
    }
    for (std::uint32_t v = 0; v <= highest; ++v) heads[v] = nullptr;
    graph->polygonCount = count;
    graph->ends = nullptr;
    graph->polygons = nullptr;
    graph->edges = nullptr;
    graph->polygonArray = reinterpret_cast<StripPolygon*>(graph + 1);
    graph->edgeArray = reinterpret_cast<StripEdge*>(graph->polygonArray + polygons);
    std::size_t edgeCount = 0;
    for (std::int32_t t = 0; t < count; ++t) {
        StripPolygon* polygon = &graph->polygonArray[t];
        *polygon = StripPolygon{};
        polygon->edgeCount = 3;
        for (int i = 0; i < 3; ++i) polygon->vertices[i] = triangles[t]->vertexIndex[i];
        EndsInsert(graph, polygon);
        polygon->nextPolygon = graph->polygons;
        graph->polygons = polygon;
        for (int k = 0; k < 3; ++k) {
            const std::uint16_t x = polygon->vertices[k];
            const std::uint16_t y = polygon->vertices[(k + 1) % 3];
            const std::uint16_t lo = x < y ? x : y;
            const std::uint16_t hi = x < y ? y : x;
            StripEdge* found = nullptr;
            for (StripEdge* edge = heads[lo]; edge && !found; edge = edge->nextAtVertex) {
                // Only an edge that still lacks a second polygon is joined, so a third triangle on
                // the same side starts a new edge. Triangles with the same three corners share
                // three vertices and are not linked.
                if (edge->highVertex == hi && !edge->b && SharedVertices(edge->a, polygon) == 2) found = edge;
            }
            if (found) {
                found->b = polygon;
            } else {
                found = &graph->edgeArray[edgeCount++];
                *found = StripEdge{graph->edges, heads[lo], polygon, nullptr, lo, hi, 0};
                graph->edges = found;
                heads[lo] = found;
            }
            polygon->edges[k] = found;
        }
    }
    EngineFree(heads);
    return graph;
}

void DestroyPolygonGraph(PolygonGraph* graph) {
    EngineFree(graph);
}

// Works on the graph in place, and returns null only when the working arrays cannot be allocated,
// before anything is changed. The graph must hold at least one polygon, because the rate below
// divides by the count.
PolygonGraph* TunnelStrips(PolygonGraph* graph, void* data) {
    const auto* options = static_cast<const TunnelOptions*>(data);
    const std::size_t n = static_cast<std::size_t>(graph->polygonCount);
    TunnelWork work{};
    // A path visits each polygon at most once; each step leaves at most two entries.
    work.stack = static_cast<TunnelWork::Entry*>(Allocate(sizeof(TunnelWork::Entry) * (2 * n + 4)));
    work.pathEdges = static_cast<StripEdge**>(Allocate(sizeof(StripEdge*) * (n + 1)));
    work.pathPolygons = static_cast<StripPolygon**>(Allocate(sizeof(StripPolygon*) * (n + 1)));
    if (!work.stack || !work.pathEdges || !work.pathPolygons) {
        EngineFree(work.stack);
        EngineFree(work.pathEdges);
        EngineFree(work.pathPolygons);
        return nullptr;
    }
    // Quality 0 gives a threshold of 1, quality 1 gives 0.001, so a higher quality goes on for
    // smaller gains.
    const double threshold = std::pow(static_cast<double>(0.001f), static_cast<double>(options->quality));
    std::uint32_t limit = 1;
    double rate = 0.0;
    std::int64_t improvements = 0;
    for (;;) {
        // Paths never repeat a polygon, so no depth beyond the polygon count is reached.
        const std::int32_t depthLimit =
            limit < n ? static_cast<std::int32_t>(limit) : static_cast<std::int32_t>(n);
        StripPolygon* end = graph->ends;
        while (end) {
            if (TryTunnel(graph, end, depthLimit, work, options)) {
                ++improvements;
                // A flipped path may have taken this polygon off the list and cleared its links,
                // so the scan starts again at the head.
                end = graph->ends;
            } else {
                end = end->nextEnd;
            }
        }
        ++limit;
        // Half of the earlier rate is carried over, so one poor pass need not end the search. With
        // 100 polygons, 60 improvements and then 10 give 0.6 and then 0.3 + 0.1 = 0.4.
        rate = rate * 0.5 + static_cast<double>(improvements) / static_cast<double>(graph->polygonCount);
        improvements = 0;
        // Tested after the increment, so a maximum length of 5 allows passes with limits 1 to 4.
        // The first pass is made whatever the maximum.
        if (rate < threshold || options->maximumTunnelLength <= limit) break;
    }
    EngineFree(work.stack);
    EngineFree(work.pathEdges);
    EngineFree(work.pathPolygons);
    return graph;
}

// Prices the strip beginning at `end`, which must be one of its end polygons for the whole strip
// to be counted. Each strip costs the base and each swap a quarter of it more, so fewer strips
// usually win over fewer swaps. The evaluation id must be new, since a polygon already marked with
// it ends the walk.
std::int32_t StripCost(StripPolygon* end, std::uint32_t evaluationId, void*) {
    const StripPolygon* window[4] = {};
    std::int32_t length = 0;
    std::int32_t swaps = 0;
    std::int32_t a = 1;
    std::int32_t b = 0;
    StripPolygon* previous = nullptr;
    for (StripPolygon* polygon = end; polygon;) {
        polygon->mark = evaluationId;
        window[0] = window[1];
        window[1] = window[2];
        window[2] = window[3];
        window[3] = polygon;
        ++length;
        if (length >= 4) {
            bool swap = false;
            // Four polygons in a row around one vertex cannot be written by adding one index each,
            // so the strip needs a swap there.
            for (std::uint16_t v : window[0]->vertices) {
                swap =
                    swap || (HasVertex(window[1], v) && HasVertex(window[2], v) && HasVertex(window[3], v));
            }
            if (swap) {
                ++swaps;
                // `a` grows until the first swap and `b` restarts at each one, so they measure the
                // first and last runs. With seven polygons and a swap at the fifth, a is 2 and b
                // is 3, and the cost is 40000 + 10000 + 2. Without a swap b stays 0 and nothing is
                // added.
                b = 1;
            } else if (swaps == 0) {
                ++a;
            } else {
                ++b;
            }
        }
        StripPolygon* next = NextAlongStrip(polygon, previous);
        previous = polygon;
        polygon = next && next->mark != evaluationId ? next : nullptr;
    }
    if (length < 4) {
        return kStripCostBase;
    }
    return kStripCostBase + kStripCostSwap * swaps + (a < b ? a : b);
}

// Writes all strips of the graph as one and returns the number of indices. The ends list is used
// up on the way, while the edges stay as they are. The buffer must have room for the joins and
// swaps too, as sized in PolygonStripBuilder.
std::uint32_t EmitPolygonStrips(PolygonGraph* graph, std::uint16_t* indices) {
    std::uint32_t written = 0;
    // Each polygon is written once; the budget also ends a strip an improve
    // callback closed into a cycle.
    std::int32_t budget = graph->polygonCount;
    StripPolygon* start = nullptr;
    for (;;) {
        std::uint16_t order[3];
        if (!start) {
            if (!graph->ends || budget <= 0) break;
            start = graph->ends;
            StripStart(start, order);
            // Repeats the last index and the first of the new strip, so the triangles in between
            // have no area.
            if (written > 0) {
                // A degenerate join.
                indices[written] = indices[written - 1];
                ++written;
                indices[written++] = order[0];
            }
        } else {
            StripStart(start, order);
        }
        for (std::uint16_t v : order) indices[written++] = v;
        --budget;
        StripPolygon* previous = start;
        StripPolygon* q = NextAlongStrip(start, nullptr);
        while (q && budget-- > 0) {
            // Takes the far end off the list when the walk reaches it, so that the strip is not
            // emitted again from the other side. Polygons inside the strip are not in the list.
            EndsRemove(graph, q);
            StripPolygon* r = NextAlongStrip(q, previous);
            StripPolygon* s = r ? NextAlongStrip(r, q) : nullptr;
            const std::uint16_t x = indices[written - 3];
            const std::uint16_t y = indices[written - 2];
            const std::uint16_t z = indices[written - 1];
            // The new corner is the one not among the last three indices.
            std::uint16_t n = q->vertices[0];
            for (std::uint16_t v : q->vertices) {
                if (v != x && v != y && v != z) n = v;
            }
            // The next triangle of a strip is formed by the last two indices and the new one, so
            // one index is enough when the polygon has both.
            if (HasVertex(q, y)) {
                indices[written++] = n;
            } else if (!r || HasVertex(r, z)) {
                // Puts x between y and z, which repeats a corner but keeps the previous triangle.
                // After 2,3,1,4,5 for a fan around 1, the polygon (1,5,6) makes it 2,3,1,4,1,5,6:
                // 1,4,1 has no area, 4,1,5 is the old triangle and 1,5,6 the new one.
                indices[written - 1] = x;
                indices[written++] = z;
                indices[written++] = n;
            } else if (!s || HasVertex(s, n)) {
                // Here the polygon after this one does not contain z, so it shares x and n.
                // Repeating z lets the triangle be written again with those two last, and the
                // polygon after that decides which of them comes last.
                indices[written++] = z;
                indices[written++] = x;
                indices[written++] = n;
            } else {
                indices[written++] = z;
                indices[written++] = n;
                indices[written++] = x;
            }
            previous = q;
            q = r;
        }
        // Must come before the searches below, or the strip just written could be chosen again.
        EndsRemove(graph, start);
        // The next strip: one that starts with the last index, else one that
        // joins with one more index, else a degenerate join.
        const std::uint16_t last = indices[written - 1];
        const std::uint16_t secondLast = written >= 2 ? indices[written - 2] : last;
        start = nullptr;
        for (StripPolygon* p = graph->ends; p && !start; p = p->nextEnd) {
            StripStart(p, order);
            // A strip that begins with the last index needs no extra one: after s,l the indices
            // l,B,C give only triangles without area before l,B,C itself.
            if (order[0] == last) start = p;
        }
        if (start || budget <= 0) {
            if (budget <= 0) break;
            continue;
        }
        for (StripPolygon* p = graph->ends; p && !start; p = p->nextEnd) {
            StripStart(p, order);
            if (order[0] == secondLast) {
                // After s,l the indices s,s,B,C hide the join in the same way, at the price of one
                // index. With B equal to l, the other case writes l,A,l,C.
                indices[written++] = order[0];
                start = p;
            } else if (order[1] == last) {
                indices[written++] = order[1];
                start = p;
            }
        }
    }
    return written;
}

// Returns null when an allocation or the improve callback fails, with all working memory released.
// The graphs exist only while the indices are being made.
MeshHeader* PolygonStripBuilder(BuildMesh* buildMesh, void* data) {
    const auto* options = static_cast<const StripBuildOptions*>(data);
    const std::uint32_t count = buildMesh->count;
    auto** sorted = static_cast<const BuildTriangle**>(Allocate(sizeof(BuildTriangle*) * count));
    if (!sorted) {
        return nullptr;
    }
    std::uint32_t kept = 0;
    for (std::uint32_t t = 0; t < count; ++t) {
        const BuildTriangle& triangle = buildMesh->triangles[t];
        const std::uint16_t* v = triangle.vertexIndex;
        // Triangles that repeat a corner have no area, and would confuse the search for shared
        // edges.
        if (v[0] != v[1] && v[1] != v[2] && v[0] != v[2]) sorted[kept++] = &triangle;
    }
    if (kept == 0) {
        EngineFree(sorted);
        return SharedEmptyMeshHeader();
    }
    // Groups are found below by a change of material, so the order must put triangles of one
    // material next to each other.
    StableSort(sorted, kept, [](const BuildTriangle* a, const BuildTriangle* b) {
        return CompareBuildTriangles(*a, *b) < 0;
    });
    std::uint32_t groups = 0;
    for (std::uint32_t t = 0; t < kept; ++t) {
        if (t == 0 || sorted[t]->material != sorted[t - 1]->material) ++groups;
    }
    auto** graphs = static_cast<PolygonGraph**>(Allocate(sizeof(PolygonGraph*) * groups));
    if (!graphs) {
        EngineFree(sorted);
        return nullptr;
    }
    // Cleared first so that release can run when only some of the graphs have been built.
    for (std::uint32_t g = 0; g < groups; ++g) graphs[g] = nullptr;
    auto release = [&]() {
        for (std::uint32_t g = 0; g < groups; ++g) DestroyPolygonGraph(graphs[g]);
        EngineFree(graphs);
        EngineFree(sorted);
    };
    std::uint32_t* groupStart = static_cast<std::uint32_t*>(Allocate(sizeof(std::uint32_t) * (groups + 1)));
    if (!groupStart) {
        release();
        return nullptr;
    }
    for (std::uint32_t t = 0, g = 0; t < kept; ++t) {
        if (t == 0 || sorted[t]->material != sorted[t - 1]->material) groupStart[g++] = t;
    }
    // The extra entry closes the last group. Five triangles with materials A, A, B, B, B give 0,
    // 2, 5, and group g runs from entry g up to entry g + 1.
    groupStart[groups] = kept;
    bool ok = true;
    for (std::uint32_t g = 0; g < groups && ok; ++g) {
        graphs[g] = BuildPolygonGraph(sorted + groupStart[g],
                                      static_cast<std::int32_t>(groupStart[g + 1] - groupStart[g]));
        ok = graphs[g] != nullptr;
        // Without a callback each polygon stays a strip of its own. The callback's result is only
        // tested against null, so it has to change the graph it was given.
        if (ok && options && options->improve)
            ok = options->improve(graphs[g], options->improveData) != nullptr;
    }
    // At most six indices per polygon: a join of two and three of its own, or three of a walk.
    MeshHeader* header = ok ? AllocateMeshHeader(kMeshTriStrip, groups, 6 * (kept + groups), false) : nullptr;
    if (header) {
        Mesh* meshes = MeshHeaderMeshes(header);
        auto* indices = reinterpret_cast<std::uint16_t*>(meshes + groups);
        std::uint32_t total = 0;
        for (std::uint32_t g = 0; g < groups; ++g) {
            const std::uint32_t written = EmitPolygonStrips(graphs[g], indices + total);
            // The index pointer stays null for now, because shrinking the block may move it.
            meshes[g] = Mesh{nullptr, written, sorted[groupStart[g]]->material};
            total += written;
        }
        header->totalIndices = total;
        const std::size_t used = sizeof(MeshHeader) + sizeof(Mesh) * groups + sizeof(std::uint16_t) * total;
        // When the block cannot be shrunk the larger one is kept, which is still valid.
        if (auto* shrunk = static_cast<MeshHeader*>(EngineRealloc(header, used, kHintGraph))) {
            header = shrunk;
        }
        // Taken again from the header, since the old pointers may refer to the block before it
        // moved. The groups' indices follow one another without gaps, so each start is the
        // previous one plus its count.
        meshes = MeshHeaderMeshes(header);
        indices = reinterpret_cast<std::uint16_t*>(meshes + groups);
        for (std::uint32_t g = 0; g < groups; ++g) {
            meshes[g].indices = indices;
            indices += meshes[g].indexCount;
        }
    }
    EngineFree(groupStart);
    release();
    return header;
}

}  // namespace varnok::engine
