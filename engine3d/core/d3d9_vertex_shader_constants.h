#pragma once
// The per-draw values the generated vertex shaders read: the world-matrix
// cache that gives the object-space transforms, the light constants (c4
// onwards, in object space), the material colour and fog registers, and the
// draw of one mesh with its shader. Rendering thread only.

#include <cstdint>

#include "engine3d/core/d3d9_instance.h"
#include "engine3d/core/d3d9_vertex_shader_generator.h"
#include "engine3d/core/d3d9_world_access.h"
#include "engine3d/core/matrix.h"

namespace varnok::engine {

// ---- World-matrix cache ----

// The current world matrix (null: none, treated as identity). Forgets the
// inverse and normal matrices derived from the previous one.
void SetCurrentWorldMatrix(const EngineMatrix* matrix);
// Forgets the view x projection product (the camera set new transforms).
void ForgetViewProjection();
// transpose(world x view x projection) from the cached device transforms;
// transpose(view x projection) without a world matrix.
void GetWorldViewProjectionTransposed(D3DMATRIX* out);
// The inverse world matrix (identity without one); last column 0, 0, 0, 1.
void GetInverseWorldMatrix(D3DMATRIX* out);
void TransformDirectionToObject(const EngineVector& in, EngineVector* out);
void TransformPointToObject(const EngineVector& in, EngineVector* out);
// The radius in object space: unchanged for an orthonormal or absent matrix,
// else radius / |inverse x (1, 1, 1) / sqrt 3|.
void ScaleRadiusToObject(float radius, float* out);

// ---- Constants ----

// Registers the light constants can take: c4, 15 directional lights, four
// point groups of 15 lights and four spot groups of 15 lights.
inline constexpr int kLightConstantRegisters = 1 + 2 * 15 + (4 + 2 * 15) + (4 + 4 * 15);

// Writes c4 onward into `buffer` (4 floats a register, room for
// kLightConstantRegisters) for an atomic (kind 1) or world sector (255) and
// sets the key's light counts; answers one past the last register written.
float* WriteLightConstants(void* object, std::uint8_t kind, float* buffer, VertexShaderKey* key);
// Scales c4's colour by `ambient` and every light colour by `diffuse` in the
// buffer laid out for `key`, then uploads it from c4.
void ScaleAndUploadLightConstants(float* buffer, const VertexShaderKey& key, float ambient, float diffuse);
// The material's RGBA bytes (red in bits 0-7) / 255 into its register.
void UploadMaterialColour(std::uint32_t colour, const VertexShaderRegisters& registers);
// The fog register's values (nothing on a device with W-fog): linear
// (-1 / (far - start), far / (far - start), 0, 1) of the current camera;
// exponential (density x 1.442695, 0, 0, 1).
void UploadFogConstants(const VertexShaderKey& key, const VertexShaderRegisters& registers);
// The values UploadFogConstants sends (false when it sends nothing).
bool FogConstants(const VertexShaderKey& key, float out[4]);
// The cone register of a spot light of `kind` whose cone angle is `angle`.
void SpotConeConstants(std::uint8_t kind, float angle, float out[4]);

// Binds the mesh's material texture (or none) with the stage set-up for
// diffuse x texture, sets the mesh's shader and draws it.
void DrawMeshWithVertexShader(D3D9InstanceData* data, D3D9InstanceMesh* mesh);

}  // namespace varnok::engine
