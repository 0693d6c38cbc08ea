#pragma once
// The material-effects renderer's device state: what the device's texture
// stages can do, the one-time validations and the pixel shaders. Set when
// the plug-in opens and refreshed from the device's capabilities whenever an
// object is instanced. Rendering thread only.

#include <cstdint>

namespace varnok {
class IDirect3DPixelShader9;
}

namespace varnok::engine {

// The six pixel programs.
enum class EffectShader : std::int32_t {
    kBump = 0,
    kEnvOverBase,
    kEnvAlone,
    kBumpEnv,
    kBumpEnvFrameBufferAlpha,
    kBumpEnvFrameBufferNoEnvAlpha,
};
inline constexpr std::int32_t kEffectShaderCount = 6;

struct MaterialEffectCaps {
    std::uint32_t maxBlendStages;
    bool multiTexture;  // at least two simultaneous textures
    bool multiplyAdd;
    bool modulate2x;
    bool validateDualModulate2x;  // pending one-time validations
    bool validateEnvAdd;
    bool envAddValidated;
};

// Clears the state to "not read yet" with both validations pending.
void ResetMaterialEffectState();
// Reads the device's capabilities; makes the pixel shaders when the device
// runs version 1.1 programs and they do not exist yet.
void ReadMaterialEffectCaps();
MaterialEffectCaps& MaterialEffectDeviceCaps();
bool MaterialEffectsHavePixelShaders();
IDirect3DPixelShader9* MaterialEffectShader(EffectShader shader);
void ReleaseMaterialEffectShaders();

}  // namespace varnok::engine
