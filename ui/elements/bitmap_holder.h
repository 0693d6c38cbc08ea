#pragma once
// cUI_BitmapHolder: one picture, chosen by name at run time, held as an
// engine texture for a texture element (club badges, faces, shirts).
//
// Asking again for the name shown costs nothing; a new picture of the same
// size is copied into the existing raster, so the texture object stays.

#include <cstdint>
#include <string>

namespace varnok::engine {
struct EngineTexture;
}

namespace varnok::ui {

class cUI_BitmapHolder {
public:
    cUI_BitmapHolder() = default;
    virtual ~cUI_BitmapHolder() { Release(); }
    cUI_BitmapHolder(const cUI_BitmapHolder&) = delete;
    cUI_BitmapHolder& operator=(const cUI_BitmapHolder&) = delete;

    // The picture of that name as a texture: from the resource manager's kept
    // bytes of that name when it has them, else from the texture folders
    // (PNG, then BMP). Null name, or a name nothing supplies: the holder is
    // emptied and the result is null.
    engine::EngineTexture* Load(const char* name);
    // Destroys the texture (one reference) and forgets the name; 0 when
    // there was no texture, else 1.
    virtual std::int32_t Release();

    std::int32_t GetWidth() const;
    std::int32_t GetHeight() const;
    engine::EngineTexture* Texture() const { return texture_; }
    const std::string& Name() const { return name_; }

private:
    void SetName(const char* name);

    std::string name_;
    engine::EngineTexture* texture_ = nullptr;
};

}  // namespace varnok::ui
