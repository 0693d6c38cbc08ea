// The default strip builder: strips grown greedily across shared edges,
// starting from the triangles with the fewest neighbours, and joined into one
// strip per material by degenerate triangles.
#include <cstring>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/world/mesh.h"

namespace varnok::engine {

namespace {

inline constexpr std::uint32_t kHintStripWorking = 0x10502;
inline constexpr std::int32_t kNone = -1;

// An edge as its first triangle runs along it, from x to y. A second triangle is attached only
// when it runs from y to x, as neighbours of equal winding do.
struct StripEdgeRecord {
    std::uint16_t x;
    std::uint16_t y;
    std::int32_t triangle[2];     // first and second; kNone when empty
    std::int32_t nextFromVertex;  // edges starting at the same vertex, newest first
};

// A triangle that is also a node of a bucket's doubly linked list, through prev and next. While it
// is filed, bucket equals neighbours, the count of its links to triangles not yet used.
struct StripTriangle {
    std::uint16_t v[3];
    std::int32_t edge[3];  // e0 = (a, b), e1 = (b, c), e2 = (c, a)
    std::int32_t neighbours;
    std::int32_t bucket;  // kNone once used
    std::int32_t prev;
    std::int32_t next;
};

// An index list with a fixed capacity.
struct IndexList {
    std::uint16_t* data;
    std::uint32_t size;
    void push(std::uint16_t v) { data[size++] = v; }
    std::uint16_t back(std::uint32_t fromEnd = 0) const { return data[size - 1 - fromEnd]; }
};

// The working state of one build; every array is sized for the largest group.
class StripWork {
public:
    // The walk adds at most 2 indices per triangle, so a forward or backward list of n triangles
    // stays within 2n + 1. A finished strip of k triangles stays within 2k + 2, which is at most
    // 4k.
    bool Allocate(std::uint32_t triangles, std::uint32_t vertexSlots) {
        triangles_ = Take<StripTriangle>(triangles);
        edges_ = Take<StripEdgeRecord>(3 * static_cast<std::size_t>(triangles));
        heads_ = Take<std::int32_t>(vertexSlots);
        forward_ = Take<std::uint16_t>(2 * static_cast<std::size_t>(triangles) + 4);
        backward_ = Take<std::uint16_t>(2 * static_cast<std::size_t>(triangles) + 4);
        strips_ = Take<std::uint16_t>(4 * static_cast<std::size_t>(triangles) + 4);
        stripStart_ = Take<std::uint32_t>(triangles);
        stripLength_ = Take<std::uint32_t>(triangles);
        if (failed_) {
            return false;
        }
        for (std::uint32_t v = 0; v < vertexSlots; ++v) heads_[v] = kNone;
        return true;
    }
    ~StripWork() {
        for (void* block : blocks_) EngineFree(block);
    }

    // Builds the strips of `count` sorted records and appends their join to `out`.
    void BuildGroup(const BuildTriangle* records, std::uint32_t count, IndexList* out);

private:
    template <typename T>
    T* Take(std::size_t count) {
        const std::size_t bytes = sizeof(T) * (count ? count : 1);
        void* block = failed_ ? nullptr : EngineMalloc(bytes, kHintStripWorking);
        // After the first failure later calls allocate nothing and raise nothing, so one failed
        // build records one error. Blocks already taken stay in blocks_ for the destructor.
        if (!block) {
            if (!failed_) EngineRaiseError(kWorldPluginId, kErrOutOfMemory, bytes);
            failed_ = true;
            return nullptr;
        }
        blocks_[blockCount_++] = block;
        return static_cast<T*>(block);
    }

    // Counts the unused triangles on e, 0 to 2. BuildGroup asks while its own triangle is still
    // unused, so there 2 means a free neighbour; Walk asks after marking, where 1 is enough.
    std::int32_t FreeOn(std::int32_t e) const {
        std::int32_t n = 0;
        for (std::int32_t t : edges_[e].triangle) {
            if (t != kNone && triangles_[t].bucket != kNone) ++n;
        }
        return n;
    }
    bool HasUnused(std::int32_t e) const { return FreeOn(e) > 0; }

    void BucketInsert(std::int32_t t, std::int32_t bucket) {
        StripTriangle& tri = triangles_[t];
        tri.bucket = bucket;
        tri.prev = kNone;
        tri.next = bucketHead_[bucket];
        if (tri.next != kNone) triangles_[tri.next].prev = t;
        bucketHead_[bucket] = t;
    }
    // tri.bucket must still name the list t is in, because a triangle without a prev is that
    // list's head. The kNone set at the end marks it used unless BucketInsert files it again.
    void BucketRemove(std::int32_t t) {
        StripTriangle& tri = triangles_[t];
        if (tri.prev != kNone)
            triangles_[tri.prev].next = tri.next;
        else
            bucketHead_[tri.bucket] = tri.next;
        if (tri.next != kNone) triangles_[tri.next].prev = tri.prev;
        tri.bucket = kNone;
    }
    // Each unused neighbour moves down one bucket per shared edge. One that shares two edges with
    // t was counted twice when the adjacency was built, so it moves down twice.
    void MarkUsed(std::int32_t t) {
        BucketRemove(t);
        for (std::int32_t e : triangles_[t].edge) {
            for (std::int32_t other : edges_[e].triangle) {
                if (other != kNone && other != t && triangles_[other].bucket != kNone) {
                    BucketRemove(other);
                    --triangles_[other].neighbours;
                    BucketInsert(other, triangles_[other].neighbours);
                }
            }
        }
    }
    static bool EdgeJoins(const StripEdgeRecord& edge, std::uint16_t a, std::uint16_t b) {
        return (edge.x == a && edge.y == b) || (edge.x == b && edge.y == a);
    }
    void Walk(std::int32_t e, IndexList* s);

    StripTriangle* triangles_ = nullptr;
    StripEdgeRecord* edges_ = nullptr;
    std::int32_t* heads_ = nullptr;
    std::uint16_t* forward_ = nullptr;
    std::uint16_t* backward_ = nullptr;
    std::uint16_t* strips_ = nullptr;
    std::uint32_t* stripStart_ = nullptr;
    std::uint32_t* stripLength_ = nullptr;
    std::int32_t bucketHead_[4] = {kNone, kNone, kNone, kNone};
    // One slot for each of the eight Take calls in Allocate; another array needs another slot.
    void* blocks_[8] = {};
    std::int32_t blockCount_ = 0;
    bool failed_ = false;
};

// Extends s across edge e, whose ends must be the strip's last two indices. Every triangle entered
// is marked used at once, so the walk cannot enter it again and has to end.
void StripWork::Walk(std::int32_t e, IndexList* s) {
    for (;;) {
        const StripEdgeRecord& across = edges_[e];
        std::int32_t t = kNone;
        for (std::int32_t candidate : across.triangle) {
            if (candidate != kNone && triangles_[candidate].bucket != kNone) {
                t = candidate;
                break;
            }
        }
        if (t == kNone) {
            return;
        }
        MarkUsed(t);
        const StripTriangle& tri = triangles_[t];
        std::uint16_t x = tri.v[0];
        for (std::uint16_t v : tri.v) {
            if (v != across.x && v != across.y) x = v;
        }
        // A strip's next triangle shares its last two indices. Once x is added these are `last`
        // and x, so the strip goes on without a swap only across the edge between them.
        const std::uint16_t last = s->back();
        std::int32_t joining = kNone;
        for (std::int32_t edge : tri.edge) {
            if (EdgeJoins(edges_[edge], last, x)) {
                joining = edge;
                break;
            }
        }
        if (joining != kNone && HasUnused(joining)) {
            s->push(x);
            e = joining;
            continue;
        }
        std::int32_t remaining = kNone;
        for (std::int32_t edge : tri.edge) {
            if (edge != e && edge != joining) remaining = edge;
        }
        // The third edge joins x to the second-last index. To leave through it that index is
        // repeated: a strip ending p, q becomes p, q, p, x, where p, q, p is degenerate, q, p, x
        // is the real triangle, and the strip now ends on p, x.
        if (joining != kNone && remaining != kNone && HasUnused(remaining) && s->size % 2 == 0) {
            s->push(s->back(1));  // a swap
            s->push(x);
            e = remaining;
            continue;
        }
        // The triangle is already marked used, so its vertex must be added even though the strip
        // ends here.
        s->push(x);
        return;
    }
}

void StripWork::BuildGroup(const BuildTriangle* records, std::uint32_t count, IndexList* out) {
    std::uint32_t edgeCount = 0;
    for (std::int32_t b = 0; b < 4; ++b) bucketHead_[b] = kNone;
    // Adjacency: an edge joins at most two triangles of opposite winding.
    for (std::uint32_t t = 0; t < count; ++t) {
        StripTriangle& tri = triangles_[t];
        tri = StripTriangle{{records[t].vertexIndex[0], records[t].vertexIndex[1], records[t].vertexIndex[2]},
                            {kNone, kNone, kNone},
                            0,
                            kNone,
                            kNone,
                            kNone};
        for (int k = 0; k < 3; ++k) {
            const std::uint16_t x = tri.v[k];
            const std::uint16_t y = tri.v[(k + 1) % 3];
            std::int32_t found = kNone;
            // Looks for the same edge recorded in the opposite direction. Triangle (0, 1, 2) files
            // its edge 1 to 2 under vertex 1, and triangle (2, 1, 3), running 2 to 1, finds it
            // there. A record that already has two triangles is passed over.
            for (std::int32_t e = heads_[y]; e != kNone; e = edges_[e].nextFromVertex) {
                if (edges_[e].y == x && edges_[e].triangle[1] == kNone) {
                    found = e;
                    break;
                }
            }
            if (found != kNone) {
                edges_[found].triangle[1] = static_cast<std::int32_t>(t);
                ++tri.neighbours;
                ++triangles_[edges_[found].triangle[0]].neighbours;
            } else {
                found = static_cast<std::int32_t>(edgeCount++);
                edges_[found] = StripEdgeRecord{x, y, {static_cast<std::int32_t>(t), kNone}, heads_[x]};
                heads_[x] = found;
            }
            tri.edge[k] = found;
        }
    }
    // The triangles are filed only now because a later triangle can still raise the neighbour
    // count of an earlier one.
    for (std::uint32_t t = 0; t < count; ++t) {
        BucketInsert(static_cast<std::int32_t>(t), triangles_[t].neighbours);
    }

    std::uint32_t stripCount = 0;
    std::uint32_t stripsUsed = 0;
    for (;;) {
        std::int32_t bucket = 0;
        while (bucket < 4 && bucketHead_[bucket] == kNone) ++bucket;
        if (bucket == 4) break;
        const std::int32_t t = bucketHead_[bucket];
        IndexList strip{strips_ + stripsUsed, 0};
        if (bucket == 0) {
            MarkUsed(t);
            for (std::uint16_t v : triangles_[t].v) strip.push(v);
        } else {
            const StripTriangle& tri = triangles_[t];
            const std::int32_t f0 = FreeOn(tri.edge[0]);
            const std::int32_t f1 = FreeOn(tri.edge[1]);
            const std::int32_t f2 = FreeOn(tri.edge[2]);
            std::int32_t r;
            // The forward walk will cross edge r + 1 and the backward walk edge r, modulo 3. With
            // f1 and f2 at 2, r = 1 puts both walks on a free neighbour. With counts 2, 1, 1 the
            // result is r = 2, so the forward walk crosses edge 0, the only one with a neighbour.
            if (f2 >= 2 && f1 >= 2)
                r = 1;
            else if (f0 >= 2 && f2 >= 2)
                r = 2;
            else if (f1 >= 2 && f0 >= 2)
                r = 0;
            else if (f1 < f0)
                r = f2 < f0 ? 2 : 1;
            else
                r = f1 <= f2 ? 1 : 0;
            IndexList forward{forward_, 0};
            forward.push(tri.v[r]);
            forward.push(tri.v[(r + 1) % 3]);
            forward.push(tri.v[(r + 2) % 3]);
            const std::int32_t backEdge = tri.edge[r];
            MarkUsed(t);
            Walk(triangles_[t].edge[(r + 1) % 3], &forward);
            // Asked only after the forward walk, which may have come round and used the triangle
            // behind this edge.
            if (HasUnused(backEdge)) {
                IndexList backward{backward_, 0};
                backward.push(forward.data[1]);
                backward.push(forward.data[0]);
                Walk(backEdge, &backward);
                // An even length puts an even number of indices before the forward strip, which
                // keeps its winding. For example f1, f0, x gains another f0, and the strip reads
                // f0, x, f0, f1, f2: a degenerate, the backward triangle, then the starting one.
                if (backward.size % 2 == 1) backward.push(backward.back(1));
                for (std::uint32_t i = backward.size; i-- > 2;) strip.push(backward.data[i]);
            }
            for (std::uint32_t i = 0; i < forward.size; ++i) strip.push(forward.data[i]);
        }
        stripStart_[stripCount] = stripsUsed;
        stripLength_[stripCount] = strip.size;
        ++stripCount;
        stripsUsed += strip.size;
    }
    // Joining: the list's head is the strip made last.
    std::uint32_t left = stripCount;
    auto take = [&](std::uint32_t listPosition) {
        // List position p is strip stripCount-1-p among those still present;
        // taking a strip removes it by shifting the later ones down.
        const std::uint32_t s = left - 1 - listPosition;
        const std::uint32_t start = stripStart_[s];
        const std::uint32_t length = stripLength_[s];
        for (std::uint32_t i = s; i + 1 < left; ++i) {
            stripStart_[i] = stripStart_[i + 1];
            stripLength_[i] = stripLength_[i + 1];
        }
        --left;
        // Only the tables shift. The indices stay where they are in strips_, so the returned list
        // remains usable.
        return IndexList{strips_ + start, length};
    };
    const std::uint32_t groupStart = out->size;
    auto append = [&](const IndexList& strip) {
        for (std::uint32_t i = 0; i < strip.size; ++i) out->push(strip.data[i]);
    };
    append(take(0));
    while (left > 0) {
        // n counts this group's indices alone, since each group becomes a mesh of its own. In all
        // three cases below the added strip must start at an even offset, because winding
        // alternates along a strip.
        const std::uint32_t n = out->size - groupStart;
        const std::uint16_t last = out->back();
        const std::uint16_t secondLast = out->back(1);
        std::uint32_t chosen = left;
        for (std::uint32_t p = 0; p < left && chosen == left; ++p) {
            if (strips_[stripStart_[left - 1 - p]] == last) chosen = p;
        }
        if (chosen != left) {
            IndexList strip = take(chosen);
            // The strip starts on the vertex the list ends with, so the join needs no bridge. With
            // n = 6 it starts at offset 6; with n = 5 one extra copy moves it to 6.
            if (n % 2 == 1) out->push(strip.data[0]);
            append(strip);
            continue;
        }
        for (std::uint32_t p = 0; p < left && chosen == left; ++p) {
            if (strips_[stripStart_[left - 1 - p]] == secondLast) chosen = p;
        }
        if (chosen != left) {
            IndexList strip = take(chosen);
            // With the list ending p, q and the strip starting at p, the extra p makes p, q, p and
            // q, p, p, both degenerate. The strip would then start at n + 1, so an even n needs a
            // second copy.
            out->push(strip.data[0]);
            if (n % 2 == 0) out->push(strip.data[0]);
            append(strip);
            continue;
        }
        IndexList strip = take(0);
        // Repeating the old end q and the new start s bridges the gap with degenerates such as q,
        // q, s and q, s, s. The strip starts at n + 2, or at n + 3 after the extra copy for an odd
        // n.
        out->push(last);
        out->push(strip.data[0]);
        if (n % 2 == 1) out->push(strip.data[0]);
        append(strip);
    }
    // Reset the vertex heads this group used.
    for (std::uint32_t t = 0; t < count; ++t) {
        for (std::uint16_t v : triangles_[t].v) heads_[v] = kNone;
    }
}

}  // namespace

// Measures the material runs first to size the working arrays, then builds all strips into one
// scratch list, and copies that into the header's block, whose size is known only at the end.
// Returns null when an allocation fails, with the working memory freed.
MeshHeader* DefaultStripBuilder(BuildMesh* buildMesh, void*) {
    BuildTriangle* records = buildMesh->triangles;
    const std::uint32_t count = buildMesh->count;
    SortBuildTriangles(records, count);
    std::uint32_t groups = 0;
    std::uint32_t largest = 0;
    std::uint32_t highest = 0;
    for (std::uint32_t start = 0; start < count;) {
        std::uint32_t end = start + 1;
        while (end < count && records[end].material == records[start].material) ++end;
        ++groups;
        if (end - start > largest) largest = end - start;
        start = end;
    }
    for (std::uint32_t t = 0; t < count; ++t) {
        for (std::uint16_t v : records[t].vertexIndex) highest = v > highest ? v : highest;
    }
    StripWork work;
    // Per triangle at most: 3 indices of a strip of its own, 2 of a swap,
    // 1 to even a backward list, 3 of a join.
    const std::size_t capacity = 9 * static_cast<std::size_t>(count);
    auto* joined =
        static_cast<std::uint16_t*>(EngineMalloc(sizeof(std::uint16_t) * capacity, kHintStripWorking));
    if (!joined) {
        EngineRaiseError(kWorldPluginId, kErrOutOfMemory, sizeof(std::uint16_t) * capacity);
        return nullptr;
    }
    // The heads are indexed by vertex, so a highest index of 9 needs 10 slots. Allocate raises its
    // own error, and the blocks it did get are freed by the destructor of `work`.
    if (!work.Allocate(largest, highest + 1)) {
        EngineFree(joined);
        return nullptr;
    }
    std::uint32_t* groupEnd =
        static_cast<std::uint32_t*>(EngineMalloc(sizeof(std::uint32_t) * groups, kHintStripWorking));
    if (!groupEnd) {
        EngineFree(joined);
        EngineRaiseError(kWorldPluginId, kErrOutOfMemory, sizeof(std::uint32_t) * groups);
        return nullptr;
    }
    IndexList out{joined, 0};
    std::uint32_t group = 0;
    for (std::uint32_t start = 0; start < count; ++group) {
        std::uint32_t end = start + 1;
        while (end < count && records[end].material == records[start].material) ++end;
        work.BuildGroup(records + start, end - start, &out);
        groupEnd[group] = out.size;
        start = end;
    }
    // On failure header stays null, and control still passes through the two frees below.
    MeshHeader* header = AllocateMeshHeader(kMeshTriStrip, groups, out.size);
    if (header) {
        Mesh* meshes = MeshHeaderMeshes(header);
        auto* indices = reinterpret_cast<std::uint16_t*>(meshes + groups);
        std::memcpy(indices, joined, sizeof(std::uint16_t) * out.size);
        std::uint32_t start = 0;
        std::uint32_t first = 0;
        for (std::uint32_t g = 0; g < groups; ++g) {
            // groupEnd holds running totals: ends of 12 and 20 give the second mesh 8 indices from
            // offset 12. The pointers lead into the header's own block.
            meshes[g] = Mesh{indices + first, groupEnd[g] - first, records[start].material};
            first = groupEnd[g];
            std::uint32_t end = start + 1;
            while (end < count && records[end].material == records[start].material) ++end;
            start = end;
        }
        header->totalIndices = out.size;
    }
    EngineFree(groupEnd);
    EngineFree(joined);
    return header;
}

}  // namespace varnok::engine
