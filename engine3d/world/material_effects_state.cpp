// The material-effects renderer's device capabilities and pixel programs.
#include "engine3d/world/material_effects_state.h"

#include <cstring>

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_render_state.h"
#include "platform/d3d9/d3dx9_shader.h"

namespace varnok::engine {

namespace {

MaterialEffectCaps g_caps{};
IDirect3DPixelShader9* g_shaders[kEffectShaderCount] = {};

// T0, T1, T2 the textures of stages 0 to 2, v0 the vertex colour, c0 the
// environment coefficient in all four components.
const char* const kShaderText[kEffectShaderCount] = {
    // D x (T0 x (1 - T0.a) + T1 x T1.a)
    "ps_1_1\n"
    "tex t0\n"
    "tex t1\n"
    "mul r1, t1, t1.a\n"
    "mad r0, t0, 1-t0.a, r1\n"
    "mul r0, r0, v0\n",
    // colour T0 x D + T1 x T1.a x K, alpha T0.a x D.a
    "ps_1_1\n"
    "tex t0\n"
    "tex t1\n"
    "mul r1, t1, t1.a\n"
    "mul r0, t0, v0\n"
    "mad r0.rgb, r1, c0, r0\n",
    // colour T0 x T0.a x K + D, alpha D.a
    "ps_1_1\n"
    "tex t0\n"
    "mul r1, t0, t0.a\n"
    "mov r0, v0\n"
    "mad r0.rgb, r1, c0, v0\n",
    // D x (T0 x (1 - T0.a) + T1 x T1.a) + T2 x T2.a x K
    "ps_1_1\n"
    "tex t0\n"
    "tex t1\n"
    "tex t2\n"
    "mul r1, t1, t1.a\n"
    "mad r0, t0, 1-t0.a, r1\n"
    "mul r0, r0, v0\n"
    "mul r1, t2, t2.a\n"
    "mad r0.rgb, r1, c0, r0\n",
    // R = D x (T0 x (1 - T0.a) + T1 x T1.a), A = D.a x (T0.a + T1.a); R + T2 x T2.a x A x K
    "ps_1_1\n"
    "tex t0\n"
    "tex t1\n"
    "tex t2\n"
    "mul r1.rgb, t1, t1.a\n"
    "mad r0.rgb, t0, 1-t0.a, r1\n"
    "mul r0.rgb, r0, v0\n"
    "add r1.a, t0.a, t1.a\n"
    "mul r0.a, r1.a, v0.a\n"
    "mul r1.rgb, t2, t2.a\n"
    "mul r1.rgb, r1, r0.a\n"
    "mad r0.rgb, r1, c0, r0\n",
    // the same with T2 in place of T2 x T2.a
    "ps_1_1\n"
    "tex t0\n"
    "tex t1\n"
    "tex t2\n"
    "mul r1.rgb, t1, t1.a\n"
    "mad r0.rgb, t0, 1-t0.a, r1\n"
    "mul r0.rgb, r0, v0\n"
    "add r1.a, t0.a, t1.a\n"
    "mul r0.a, r1.a, v0.a\n"
    "mul r1.rgb, t2, r0.a\n"
    "mad r0.rgb, r1, c0, r0\n",
};

IDirect3DPixelShader9* MakeShader(const char* text) {
    ID3DXBuffer* code = nullptr;
    const auto length = static_cast<UINT>(std::strlen(text));
    if (FAILED(D3DXAssembleShader(text, length, nullptr, nullptr, 0, &code, nullptr)) || !code)
        return nullptr;
    IDirect3DPixelShader9* shader = nullptr;
    const bool created = CreatePixelShaderD3D9(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
    code->Release();
    return created ? shader : nullptr;
}

void CreateShaders() {
    for (std::int32_t i = 0; i < kEffectShaderCount; ++i) {
        if (!g_shaders[i]) g_shaders[i] = MakeShader(kShaderText[i]);
    }
    // Either all six programs or none.
    for (IDirect3DPixelShader9* shader : g_shaders) {
        if (!shader) {
            ReleaseMaterialEffectShaders();
            return;
        }
    }
}

}  // namespace

void ResetMaterialEffectState() {
    g_caps = MaterialEffectCaps{};
    g_caps.validateDualModulate2x = true;
    g_caps.validateEnvAdd = true;
}

void ReadMaterialEffectCaps() {
    const D3DCAPS9* caps = GetD3D9DeviceCaps();
    if (!caps) return;
    g_caps.maxBlendStages = caps->MaxTextureBlendStages;
    if (caps->MaxTextureBlendStages < 2) {
        g_caps.multiTexture = g_caps.multiplyAdd = g_caps.modulate2x = false;
        g_caps.validateDualModulate2x = g_caps.validateEnvAdd = g_caps.envAddValidated = false;
    } else {
        g_caps.multiTexture = caps->MaxSimultaneousTextures >= 2;
        g_caps.multiplyAdd = (caps->TextureOpCaps & D3DTEXOPCAPS_MULTIPLYADD) != 0;
        // A failed validation withdrew modulate-2X for the rest of the run.
        if (g_caps.validateDualModulate2x)
            g_caps.modulate2x = (caps->TextureOpCaps & D3DTEXOPCAPS_MODULATE2X) != 0;
    }
    if (caps->PixelShaderVersion >= D3DPS_VERSION(1, 1)) CreateShaders();
}

MaterialEffectCaps& MaterialEffectDeviceCaps() {
    return g_caps;
}

bool MaterialEffectsHavePixelShaders() {
    return g_shaders[0] != nullptr;
}

IDirect3DPixelShader9* MaterialEffectShader(EffectShader shader) {
    return g_shaders[static_cast<std::int32_t>(shader)];
}

void ReleaseMaterialEffectShaders() {
    for (IDirect3DPixelShader9*& shader : g_shaders) {
        if (shader) shader->Release();
        shader = nullptr;
    }
}

}  // namespace varnok::engine
