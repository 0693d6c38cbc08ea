#pragma once
// cUI_Texture (kind 8): a flat textured quad on the virtual screen: the
// whole of (or a rectangle of) a registered texture, a rectangle of one of
// the shared texture pages chosen by a data-field icon, a bitmap loaded by
// name into the element's own holder, or a ready-made sprite object. An
// optional frame sequence is loaded while the element is shown.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/elements/bitmap_holder.h"
#include "ui/elements/element.h"

namespace varnok::engine {
struct EngineTexture;
}

namespace varnok::ui {

class cUI_TextureFrames;
class cUI_SpriteBatch;

class cUI_Texture : public cUI_Element {
public:
    static constexpr const char* kBlockName = "[texture]";
    static constexpr std::size_t kKindBytes = 24;

    cUI_Texture();
    ~cUI_Texture() override;

    cUI_Element* Clone() const override;
    void Reset() override;
    std::int32_t Rebuild(std::int32_t layer) override;
    // Through the element matrix from the corners (+-w/2, +-h/2, 0): the
    // raster's size when a whole texture is shown, else the element's.
    std::int32_t DrawSelection() override;
    float GetScaledWidth() const override;
    float GetScaledHeight() const override;
    std::int32_t WriteText(R2Tree& writer) override;
    std::int32_t ReadText(R2Block& block, bool partial) override;
    std::int32_t WriteBinary(ByteWriter& out) override;
    std::int32_t SetDataIcon(std::int32_t value, const char* name, const float* rectangle) override;
    bool TakesDataIcon() const override { return true; }
    bool IsCommitPending() const override { return (flags_ >> 10) & 1u; }
    void ClearCommitPending() override { flags_ &= ~(1u << 10); }
    std::int32_t OnAccept(bool pressed, float analog) override;
    // A focusable picture (the training grid's slots and session kinds)
    // shows its focus as a frame around itself: both rebuild it.
    std::int32_t OnFocusGained() override;
    std::int32_t OnFocusLost() override;
    void SetShown(bool shown) override;

    static void CopyKindProperties(const cUI_Texture& source, cUI_Texture& destination);
    // The record, the kind data, the resource registered (kind 8), the
    // events, the frame sequence. 1 when read.
    std::int32_t ReadBinary(ByteReader& in, const ElementRecord& record);

    void SetTexture(engine::EngineTexture* texture);
    std::int32_t ReleaseTexture();
    std::int32_t DropTexture();
    std::int32_t SetBitmapByName(const char* name);
    void SetSpriteObject(engine::Clump* object, float width, float height);
    void SetupFrames(std::int32_t frameCount);

    bool GetFlipX() const { return flags_ & 1u; }
    void SetFlipX(bool v) { flags_ = v ? (flags_ | 1u) : (flags_ & ~1u); }
    bool GetFlipY() const { return (flags_ >> 1) & 1u; }
    void SetFlipY(bool v) { flags_ = v ? (flags_ | 2u) : (flags_ & ~2u); }
    std::int32_t PageNumber() const { return static_cast<std::int32_t>((flags_ >> 2) & 0xFFu); }
    engine::EngineTexture* Texture() const { return texture_; }
    // The texture drawn: the bitmap holder's when there is one.
    engine::EngineTexture* PictureTexture() const;
    cUI_TextureFrames* Frames() const { return frames_.get(); }

    std::array<float, 4> uv{0, 0, 1, 1};
    std::uint8_t frameCount = 0;
    std::uint8_t noLoop = 0;
    std::uint8_t frameSpeed = 0;

    // The width of the focus frame drawn around a focused picture.
    static constexpr float kFocusFrame = 3.0f;

private:
    void Place();
    // The focus frame's four bars around a picture of w x h, centred.
    static void AddFocusFrame(cUI_SpriteBatch& batch, float w, float h);

    std::string bitmapName_;
    std::unique_ptr<cUI_TextureFrames> frames_;
    engine::EngineTexture* texture_ = nullptr;
    std::uint8_t spareByte_ = 0;
    std::int32_t spareInt_ = 0;
    std::uint32_t flags_ = 0;
    // The built picture has the focus frame; a colour change then rebuilds it.
    bool focusFramed_ = false;
    bool rebuildPending_ = false;
    std::unique_ptr<cUI_BitmapHolder> holder_;
};

}  // namespace varnok::ui
