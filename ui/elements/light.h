#pragma once
// cUI_Light (kind 4): puts an engine light into the menu scene's world so
// the scene's 3D objects are lit. Its colour is the element's first vertex
// colour (each byte doubled, so 128 and above is full intensity), its place
// and orientation the element's matrix (or, with "staticcamera", the
// element's position in front of the scene's camera); a spot light also has
// a cone angle and every light a radius. An optional marker model (a copy
// of its resource's clump) follows the light at a tenth of its scale while
// the scene is edited; in run mode the light still lights but the marker
// stays where it was.
//
// Text form: "[light]" holding "[base info]" and "staticcamera" (0), "type"
// (1), "m_Radius" (100.0), "m_ConeAngle" (45.0), written when not at their
// default. Binary form: the common record, then type, radius, cone angle,
// staticcamera as one byte and three zero bytes, then the events.

#include <cstdint>

#include "ui/elements/element.h"

namespace varnok::engine {
struct Clump;
struct EngineFrame;
struct Light;
}  // namespace varnok::engine

namespace varnok::ui {

class cUI_Light : public cUI_Element {
public:
    static constexpr const char* kBlockName = "[light]";
    static constexpr std::int32_t kKindBytes = 16;
    // The element's light types.
    static constexpr std::int32_t kAmbient = 0;
    static constexpr std::int32_t kDirectional = 1;
    static constexpr std::int32_t kPoint = 2;
    static constexpr std::int32_t kSpot = 3;
    static constexpr std::int32_t kSoftSpot = 4;

    cUI_Light();
    ~cUI_Light() override;

    // A new light with the defaults, then CopyTo: the copy takes the base
    // settings, the marker model and the type only.
    cUI_Element* Clone() const override;
    // The marker model released; radius 100, type directional, cone 45,
    // staticcamera 0; the base's Reset; position 0. The engine light stays.
    void Reset() override;
    // Creates the engine light on the first call, then refreshes its colour,
    // radius, cone, placement and world (the current scene's); the rendered
    // flag is set. In run mode 0; otherwise the marker model is placed on
    // the element at a tenth of its scale and the answer is 1.
    std::int32_t Rebuild(std::int32_t layer) override;
    std::int32_t WriteText(R2Tree& writer) override;
    std::int32_t ReadText(R2Block& block, bool partial) override;
    std::int32_t WriteBinary(ByteWriter& out) override;
    std::int32_t ReadBinary(ByteReader& in, const ElementRecord& record);

    // Base copy, the marker model and the type. Radius, cone angle and
    // staticcamera stay the target's own.
    void CopyTo(cUI_Light& target) const;
    // A copy of `clump` becomes the marker model (the previous one
    // released); null forgets the marker and answers 0.
    std::int32_t SetModel(engine::Clump* clump);
    void ReleaseModel();

    // The engine light kind made for an element light type.
    static std::uint8_t EngineKind(std::int32_t type);

    engine::Light* EngineLight() const { return light_; }
    engine::Clump* MarkerModel() const { return marker_; }
    bool Rendered() const { return rendered_ != 0; }

    std::int32_t type = kDirectional;
    float radius = 100.0f;
    float coneAngle = 45.0f;
    std::int32_t staticCamera = 0;

private:
    void CreateLight();
    void UpdateLight();
    void DestroyLight();
    // Marker model lookup by the element's resource name (ReadText, ReadBinary).
    void TakeModelResource();

    engine::Light* light_ = nullptr;
    engine::EngineFrame* lightFrame_ = nullptr;
    engine::Clump* marker_ = nullptr;
    engine::EngineFrame* markerFrame_ = nullptr;
    std::int32_t rendered_ = 0;
};

// The first light element (depth first, parents before children) that has
// been rendered, or null: the light that orients the scene's environment
// and bump maps.
cUI_Light* FindFirstLitLight(ElementList& list);

}  // namespace varnok::ui
