/*
 * Turns a picture name into an engine texture that the holder owns. Load compares the name with
 * the one held, finds the image, and then either refills the current raster or makes a new
 * texture. The pointer it returns is valid only until a later Load or Release destroys the
 * texture, so users should take the result of each Load afresh.
 */
#include "ui/elements/bitmap_holder.h"

#include <strings.h>

#include "engine3d/core/image.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

using engine::EngineImage;
using engine::EngineTexture;

// The picture: the resource manager's kept bytes of that name first, then
// the texture search by name.
EngineImage* FindImage(const char* name) {
    cUI_System* system = cUI_System::Instance();
    cUI_ResourceManager* manager = system ? system->Resources() : nullptr;
    if (manager) {
        if (cUI_Resource* resource = manager->FindByName(name); resource && !resource->KeptData().empty()) {
            const std::vector<std::uint8_t>& bytes = resource->KeptData();
            // Kept bytes that do not decode as PNG are passed over, and the search by name below
            // still gets its chance.
            if (EngineImage* image = ReadPngImageFromMemory(bytes.data(), bytes.size())) return image;
        }
    }
    return LoadTextureImageByName(name);
}

}  // namespace

void cUI_BitmapHolder::SetName(const char* name) {
    if (name && name[0] != '\0') name_ = name;
}

EngineTexture* cUI_BitmapHolder::Load(const char* name) {
    if (!name) {
        Release();
        return nullptr;
    }
    // The comparison ignores case and returns whatever the earlier load left, which may be null if
    // its texture could not be made.
    if (!name_.empty() && strcasecmp(name_.c_str(), name) == 0) return texture_;
    SetName(name);
    EngineImage* image = FindImage(name);
    if (!image) {
        Release();
        return nullptr;
    }
    engine::EngineRaster* raster = texture_ ? texture_->raster : nullptr;
    if (raster && raster->width == image->width && raster->height == image->height) {
        // Same size: the new picture goes into the raster the texture has.
        engine::EngineTextureDictionary* dictionary = texture_->dictionary;
        // The dictionary was noted before the removal, so the texture can go back into the same
        // one once its picture has changed.
        if (dictionary) engine::TextureRemoveFromDictionary(texture_);
        engine::RasterCopyFromImage(raster, image);
        if (dictionary) engine::TextureDictionaryAddTexture(dictionary, texture_);
    } else {
        if (texture_) engine::TextureDestroy(texture_);
        texture_ = nullptr;
        engine::EngineRaster* fresh =
            engine::RasterCreate(image->width, image->height, image->depth, engine::kRasterTypeTexture);
        if (fresh) {
            if (engine::RasterCopyFromImage(fresh, image)) texture_ = engine::TextureCreate(fresh);
            // No texture took over the new raster, so it is destroyed here or it would leak.
            if (!texture_) engine::RasterDestroy(fresh);
        }
    }
    // The image is only a source for the copy and is freed on both paths.
    engine::ImageDestroy(image);
    return texture_;
}

std::int32_t cUI_BitmapHolder::Release() {
    // Forgotten even when there is no texture, so the next Load of the same name searches again
    // instead of returning early.
    name_.clear();
    if (!texture_) return 0;
    engine::TextureDestroy(texture_);
    texture_ = nullptr;
    return 1;
}

std::int32_t cUI_BitmapHolder::GetWidth() const {
    return texture_ && texture_->raster ? texture_->raster->width : 0;
}
std::int32_t cUI_BitmapHolder::GetHeight() const {
    return texture_ && texture_->raster ? texture_->raster->height : 0;
}

}  // namespace varnok::ui
