/*
 * Keeps one table of generated vertex shaders, sorted by key word, together with the target
 * description they were generated for. Initialising empties the table before it changes the
 * target, so stored shaders match the current level and limits. A lookup tries the last hit, then
 * a binary search, and on a miss generates, evicts if needed and inserts. Each of these paths ends
 * in Use, which stamps the entry and hands out a pointer that the table still owns.
 */
#include "engine3d/core/d3d9_vertex_shader_cache.h"

#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/engine.h"

namespace varnok::engine {

namespace {

struct Cache {
    VertexShaderTarget target;
    VertexShaderCacheEntry entries[kVertexShaderCacheSize];
    std::uint32_t count = 0;
    std::uint32_t lastHit = 0;  // valid while count > 0
};

Cache g_cache;

// Without an engine instance the stamp is 0; entries that tie are evicted lowest index first.
std::uint16_t CurrentStamp() {
    EngineInstance* instance = GetEngineInstance();
    return instance ? instance->renderCounter : 0;
}

// The first entry whose key is not below `key`.
std::uint32_t LowerBound(std::uint32_t key) {
    // With keys 10, 20, 30 and a search for 25, mid 1 holds 20, so low becomes 2; mid 2 holds 30,
    // so high becomes 2, and 2 is the insertion point. A key above all others answers the count.
    std::uint32_t low = 0, high = g_cache.count;
    while (low < high) {
        std::uint32_t mid = (low + high) / 2;
        if (g_cache.entries[mid].key < key) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

// Shifting the later entries down keeps the key order. The shader is not released and lastHit is
// not corrected here; the caller takes care of both.
void RemoveAt(std::uint32_t index) {
    for (std::uint32_t i = index; i + 1 < g_cache.count; ++i) g_cache.entries[i] = g_cache.entries[i + 1];
    --g_cache.count;
}

IDirect3DVertexShader9* Use(std::uint32_t index, VertexShaderRegisters* registers) {
    VertexShaderCacheEntry& entry = g_cache.entries[index];
    entry.stamp = CurrentStamp();
    g_cache.lastHit = index;
    if (registers) *registers = entry.registers;
    return entry.shader;
}

}  // namespace

int VertexShaderLevelForCaps(const D3DCAPS9& caps) {
    const DWORD version = caps.VertexShaderVersion & 0xFFFFu;
    if (version >= 0x0300u) return 25;
    if (version >= 0x0200u) return caps.VS20Caps.DynamicFlowControlDepth > 0 ? 25 : 20;
    if (version >= 0x0100u) return 10;
    return 0;
}

void InitVertexShaderCacheFor(const D3DCAPS9& caps) {
    ReleaseVertexShaderCache();
    g_cache.target = VertexShaderTarget{};
    g_cache.target.level = VertexShaderLevelForCaps(caps);
    if (g_cache.target.level != 0) {
        g_cache.target.maxConstants =
            caps.MaxVertexShaderConst < 256u ? static_cast<int>(caps.MaxVertexShaderConst) : 256;
    }
    g_cache.target.wFog = (caps.RasterCaps & D3DPRASTERCAPS_WFOG) != 0;
}

void InitVertexShaderCache() {
    if (!D3D9DeviceStarted()) {
        ReleaseVertexShaderCache();
        g_cache.target = VertexShaderTarget{};
        return;
    }
    D3DCAPS9& caps = d3d9::State().caps;
    InitVertexShaderCacheFor(caps);
    // The reference points into the shared device state, so later readers of State().caps see the
    // reduced mask.
    if (g_cache.target.level == 10) caps.DeclTypes &= 0xC1u;
}

void ReleaseVertexShaderCache() {
    for (std::uint32_t i = 0; i < g_cache.count; ++i) {
        if (g_cache.entries[i].shader) ReleaseD3DObject(g_cache.entries[i].shader);
    }
    g_cache.count = 0;
    g_cache.lastHit = 0;
}

VertexShaderTarget GetVertexShaderTarget() {
    return g_cache.target;
}
int GetVertexShaderLevel() {
    return g_cache.target.level;
}
int GetMaxVertexShaderConstants() {
    return g_cache.target.maxConstants;
}

IDirect3DVertexShader9* FindVertexShader(const VertexShaderKey& key, VertexShaderRegisters* registers) {
    const std::uint32_t word = key.Word();
    if (g_cache.count > 0 && g_cache.entries[g_cache.lastHit].key == word)
        return Use(g_cache.lastHit, registers);
    std::uint32_t at = LowerBound(word);
    if (at < g_cache.count && g_cache.entries[at].key == word) return Use(at, registers);

    VertexShaderCacheEntry fresh{};
    fresh.key = word;
    // A failed generation is inserted too, with a null shader, so the same key is not generated
    // again while its entry lasts.
    fresh.shader = VertexShaderGenerator(key, g_cache.target, &fresh.registers);
    if (g_cache.count == kVertexShaderCacheSize) {
        // The stalest entry (the first of the smallest stamp) gives way.
        std::uint32_t stalest = 0;
        for (std::uint32_t i = 1; i < g_cache.count; ++i) {
            if (g_cache.entries[i].stamp < g_cache.entries[stalest].stamp) stalest = i;
        }
        if (g_cache.entries[stalest].shader) ReleaseD3DObject(g_cache.entries[stalest].shader);
        RemoveAt(stalest);
        // The removal may have moved the insertion point: with the stalest entry at 3 and the key
        // due at 10, it now belongs at 9.
        at = LowerBound(word);
    }
    // Runs from the end downwards so that no entry is overwritten before it has been copied.
    for (std::uint32_t i = g_cache.count; i > at; --i) g_cache.entries[i] = g_cache.entries[i - 1];
    g_cache.entries[at] = fresh;
    ++g_cache.count;
    return Use(at, registers);
}

IDirect3DVertexShader9* LookupVertexShaderCallback(void*, const VertexShaderKey& key,
                                                   VertexShaderRegisters* registers) {
    return FindVertexShader(key, registers);
}

std::uint32_t VertexShaderCacheCount() {
    return g_cache.count;
}

VertexShaderCacheEntry VertexShaderCacheEntryAt(std::uint32_t index) {
    return index < g_cache.count ? g_cache.entries[index] : VertexShaderCacheEntry{};
}

}  // namespace varnok::engine
