#pragma once
// Draws model files through the software device: an engine on the Direct3D 9
// driver with the world plug-in, one scene world with an ambient and a
// directional light, and a camera placed to frame what is drawn. Used by the
// model tool's render command and by the tests that look at drawn models.
// One preview at a time (it owns the engine while open).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varnok::platform {
class Window;
}

namespace varnok::engine {

struct Clump;
struct Light;
struct SceneWorld;
struct EngineCamera;
struct EngineFrame;
struct EngineTextureDictionary;

// A top-level chunk of a model file holding one texture as the Direct3D 9
// driver stores it (cube maps are kept this way); read into the model's
// texture dictionary.
inline constexpr std::uint32_t kChunkNativeTexture = 0x15;

class ModelPreview {
public:
    ModelPreview();
    ~ModelPreview();
    ModelPreview(const ModelPreview&) = delete;
    ModelPreview& operator=(const ModelPreview&) = delete;

    // Starts the engine and makes the world, lights and camera.
    bool Open(std::int32_t width, std::int32_t height, std::string* error);
    // Reads a model file's texture dictionaries and clumps; the clumps read
    // are kept (and destroyed by `Close`). False when no clump was read.
    bool Load(const std::vector<std::uint8_t>& bytes, std::string* error);
    const std::vector<Clump*>& Clumps() const { return clumps_; }
    // Keeps a clump made elsewhere (destroyed by `Close`).
    void Adopt(Clump* clump) { clumps_.push_back(clump); }
    // Puts the camera in front of the clumps' bounds (looking along +z).
    void FrameView();
    // Clears to the clear colour and renders every kept clump that is in the
    // world. False when any render failed.
    bool Draw();
    // Colour of the clear.
    static constexpr std::uint32_t kClearColour = 0xFF203040u;  // ARGB
    std::vector<std::uint32_t> Pixels() const;                  // ARGB, row by row
    bool SavePng(const char* path, std::string* error) const;
    void Close();

    SceneWorld* World() const { return world_; }
    EngineCamera* Camera() const { return camera_; }
    Light* Directional() const { return directional_; }
    Light* Ambient() const { return ambient_; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }

private:
    std::unique_ptr<platform::Window> window_;
    void* handle_ = nullptr;
    bool started_ = false;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    SceneWorld* world_ = nullptr;
    EngineCamera* camera_ = nullptr;
    EngineFrame* cameraFrame_ = nullptr;
    Light* ambient_ = nullptr;
    Light* directional_ = nullptr;
    EngineFrame* lightFrame_ = nullptr;
    std::vector<Clump*> clumps_;
    std::vector<EngineTextureDictionary*> dictionaries_;
};

}  // namespace varnok::engine
