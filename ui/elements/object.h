#pragma once
// cUI_Object (kind 2): a 3D model shown inside a menu scene. The element
// holds its own copy of the clump its model resource read from "Objects\"
// (one model file serves many elements), placed relative to the scene's
// camera: 10 units along the view axis, moved by the element's position in
// camera space, turned by its angles and scaled by its world scale. While
// it is visible the scene puts the clump into its engine world, so the
// world's lights reach it; the element draws it tinted by its first vertex
// colour and blended by its blend modes.
//
// An environment map and a bump map can be laid on the model's materials:
// their textures are the texture resources named by "env_res_id" and
// "bump_res_id", and both maps are oriented by the scene's first light
// element that has been rendered.
//
// Text form: "[object]" holding "[base info]" and the keys "staticcamera",
// "me_on", "env_on", "env_amat", "env_shiny", "env_res_id", "env_spec",
// "bump_on", "bump_bumpiness", "bump_res_id" (written when not at their
// default), then "env_file" and "bump_file" (the texture resources' file
// names, written when the resources exist). Binary form: the common record,
// then 52 bytes (the two texture file names in 16 bytes each, which are not
// read back, env_shiny, bump_bumpiness, env_amat, the flag word: bit 0
// me_on, 1 env_on, 2 env_spec, 3 bump_on, and staticcamera), then the
// events.

#include <array>
#include <cstdint>
#include <string>

#include "engine3d/core/matrix.h"
#include "ui/elements/element.h"

namespace varnok::engine {
struct Clump;
struct EngineFrame;
struct EngineTexture;
struct KeyframeAnimation;
}  // namespace varnok::engine

namespace varnok::ui {

class cUI_Object : public cUI_Element {
public:
    static constexpr const char* kBlockName = "[object]";
    static constexpr std::int32_t kKindBytes = 52;
    // The distance in front of the camera an object at position 0 stands.
    static constexpr float kViewDistance = 10.0f;

    cUI_Object();
    ~cUI_Object() override;

    cUI_Element* Clone() const override;
    // Releases the clump (out of its world, destroyed, one reference of the
    // model resource dropped), then the element base and these defaults.
    void Reset() override;
    // The base matrix, then the camera-relative placement of the clump's
    // root frame when the element's or an ancestor's transform changed.
    std::int32_t UpdateMatrix(std::int32_t colourCounter, std::int32_t matrixCounter,
                              const engine::EngineMatrix* parentMatrix) override;
    // 1 without a clump; 0 when the element's visible key is off; else the
    // clump is drawn with depth test and write on, tinted and blended. 1.
    // Layer -1 is the editor's overlay: outside live mode a selected
    // object's triangles are drawn as red lines.
    std::int32_t Rebuild(std::int32_t layer) override;
    std::int32_t WriteText(R2Tree& writer) override;
    std::int32_t ReadText(R2Block& block, bool partial) override;
    std::int32_t WriteBinary(ByteWriter& out) override;

    // The kind's binary reader: the common record, the kind block, the
    // model resource (kind 2) and its clump, then the events. 0 when the
    // block or the events cannot be read.
    std::int32_t ReadBinary(ByteReader& in, const ElementRecord& record);

    // A copy of `clump` (with its own frames) becomes the element's; null
    // gives 0 and changes nothing. A clump already held is not released.
    std::int32_t SetClump(engine::Clump* clump);
    engine::Clump* GetClump() const { return clump_; }
    // The model's animation ("Objects\<resource name with "anm" for its last
    // three characters>"), null when there is none or the model has no bone
    // hierarchy.
    engine::KeyframeAnimation* Animation() const { return animation_; }
    const std::string& AnimationName() const { return animationName_; }
    // Moves the animation on by dt (wrapping past its duration) and poses the bones.
    void Animate(float dt);
    engine::EngineFrame* ClumpFrame() const { return clumpFrame_; }

    // Base copy, a copy of the clump with its own animation, the settings
    // and texture file names (not the textures), then ApplyEffects on the
    // destination.
    static void CopyKindProperties(const cUI_Object& source, cUI_Object& destination);

    // The texture file names without their extension ("" when none).
    const std::string& EnvFile() const { return envFile_; }
    const std::string& BumpFile() const { return bumpFile_; }
    // Sets a texture file name: its last four characters (the extension)
    // are dropped when it holds a ".", never more than it has.
    void SetEnvFile(const std::string& name);
    void SetBumpFile(const std::string& name);
    // The textures taken from the resources named by env_res_id and
    // bump_res_id (null until the first render that needs them).
    engine::EngineTexture* EnvTexture() const { return envTexture_; }
    engine::EngineTexture* BumpTexture() const { return bumpTexture_; }
    // The frame that orients both maps (null before the first render).
    engine::EngineFrame* EffectFrame() const { return effectFrame_; }

    // Without a current scene or without a texture file name: nothing. With
    // env_on (bump_on) and no texture held yet, the texture of the resource
    // env_res_id (bump_res_id) is taken; the effect frame is made when
    // missing; with a texture held, ApplyEffects.
    void PrepareEffects();
    // When the resource env_res_id or bump_res_id exists: every atomic gets
    // material effects and every material the effect type (env_on ? 2 : 0)
    // + (bump_on ? 1 : 0) with the environment map (env_amat 0 to 2 and a
    // texture held; otherwise type 0) and then the bump map (bump_on and a
    // texture held).
    void ApplyEffects();

    std::int32_t staticCamera = 0;
    std::int32_t meOn = 0;
    std::int32_t envOn = 0;
    std::int32_t envAmat = 0;
    float envShiny = 1.0f;
    std::uint32_t envResId = 0;
    std::int32_t envSpec = 0;
    std::int32_t bumpOn = 0;
    float bumpBumpiness = 3.0f;
    std::uint32_t bumpResId = 0;

private:
    void ReleaseClump();
    void DestroyAnimation();
    // Drops the textures and the effect frame; the clump's materials stop
    // pointing at the frame.
    void ReleaseEffects();
    // The effect frame turned by the light's angles (x, then y, then z) and
    // moved to its position.
    void OrientEffects(const cUI_Element& light);
    // Loads the animation file `name` and attaches it to the clump's first
    // bone hierarchy at time 0; null (nothing attached) when either is missing.
    engine::KeyframeAnimation* AttachAnimation(const char* name);

    engine::KeyframeAnimation* animation_ = nullptr;
    std::string animationName_;
    float animationClock_ = 0.0f;
    bool placedByCamera_ = false;
    engine::EngineMatrix lastCamera_{};

    engine::Clump* clump_ = nullptr;
    engine::EngineFrame* clumpFrame_ = nullptr;

    std::string envFile_;
    std::string bumpFile_;
    // One engine reference each, dropped by Reset.
    engine::EngineTexture* envTexture_ = nullptr;
    engine::EngineTexture* bumpTexture_ = nullptr;
    engine::EngineFrame* effectFrame_ = nullptr;
};

// The placement of an element in front of the scene's camera: 10 units
// along the view axis, moved by p in camera space, into the world; turned
// by the element's world angles (y, then x, then z) after its world scale.
engine::EngineMatrix CameraRelativeMatrix(const cUI_Element& element, const engine::EngineVector& p);

// The scene's world work for object elements, parents first: every object
// takes its clump out of whatever world holds it; then every object whose
// visible key is set (below visible parents only) puts it into `world`.
// The number of clumps in `world` afterwards.
std::int32_t PlaceObjectsInWorld(ElementList& list, void* world);

}  // namespace varnok::ui
