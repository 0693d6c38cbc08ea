#pragma once
// cUI_Text (kind 12): a line or a block of text drawn with one of the UI's
// bitmap fonts through the sprite batch, with an optional drop shadow and
// underline, a pulsing highlight box while focused, and the on-screen
// keyboard's key behaviour (a key types its text into its committer).

#include <cstdint>
#include <string>

#include "ui/elements/element.h"

namespace varnok::ui {

class cUI_Font;
class cUI_TreeMenu;

class cUI_Text : public cUI_Element {
public:
    static constexpr const char* kBlockName = "[text]";
    static constexpr std::size_t kKindBytes = 156;
    static constexpr std::size_t kStringBytes = 128;
    static constexpr std::int32_t kStyleWrapped = 0;
    static constexpr std::int32_t kStyleSingleLine = 3;

    cUI_Text();
    ~cUI_Text() override;

    cUI_Element* Clone() const override;
    void Reset() override;
    // Builds the text's object when needed, places it on the element's
    // rectangle and draws it; 0 when nothing can be drawn.
    std::int32_t Rebuild(std::int32_t layer) override;
    void SetWidth(float w) override;
    void SetHeight(float h) override;
    void SetVertexColour(std::int32_t index, Colour4 colour) override;
    // On screen, 2 units outside the scaled rectangle around the world position.
    std::int32_t DrawSelection() override;
    // How many corners of the unscaled rectangle around the matrix's
    // translation lie on the camera's raster (`camera` is the engine camera
    // the scene draws through): 0 lets a live scene skip the text.
    std::int32_t CountCornersInside(const void* camera) override;
    const char* GetText() const override { return string_.empty() ? nullptr : string_.c_str(); }
    void SetDataText(const char* text) override { SetString(text); }
    bool IsCommitPending() const override { return (flags2_ >> 9) & 1u; }
    void ClearCommitPending() override { flags2_ &= ~(1u << 9); }
    std::int32_t OnFocusGained() override;
    std::int32_t OnFocusLost() override;
    std::int32_t OnAccept(bool pressed, float analog) override;
    // Moves go to an open context menu (0 without one); a Left the menu
    // refuses closes it.
    std::int32_t OnLeft(bool pressed, float analog) override;
    std::int32_t OnRight(bool pressed, float analog) override;
    std::int32_t OnUp(bool pressed, float analog) override;
    std::int32_t OnDown(bool pressed, float analog) override;
    // A release closes an open context menu (1), else 0.
    std::int32_t OnBack(bool pressed) override;
    // A release opens the context menu of the element's object (while a
    // user with a club exists and "showcontextmenu" is clear), or closes an
    // open one. 1.
    std::int32_t OnContextAction(bool pressed, float analog) override;
    // Closes and deletes an open context menu. 1.
    std::int32_t CloseContextMenu() override;
    cUI_Element* GetContextMenu() override;
    std::int32_t WriteText(R2Tree& writer) override;
    std::int32_t ReadText(R2Block& block, bool partial) override;
    std::int32_t WriteBinary(ByteWriter& out) override;

    static void CopyKindProperties(const cUI_Text& source, cUI_Text& destination);
    // The record, the kind data, then the events. 1 when read.
    std::int32_t ReadBinary(ByteReader& in, const ElementRecord& record);

    // 0 for a null or empty text (the element is left without text); else 1.
    std::int32_t SetString(const char* text);
    void SetFontIndex(std::int32_t index);
    void SetDisplayStyle(std::int32_t style);
    // The on-screen keyboard step: this key's text typed into the committer.
    std::int32_t CommitKey();

    // The font of the font index, or null when the index names none.
    cUI_Font* Font() const;
    std::int32_t FontIndex() const { return fontIndex_; }
    std::int32_t Justification() const { return static_cast<std::int32_t>(flags_ & 3u); }
    void SetJustification(std::int32_t j);
    std::int32_t DisplayStyle() const { return static_cast<std::int32_t>((flags_ >> 2) & 7u); }
    bool Shadow() const { return (flags_ >> 6) & 1u; }
    void SetShadow(bool v) { flags_ = v ? (flags_ | (1u << 6)) : (flags_ & ~(1u << 6)); }
    bool Underline() const { return (flags_ >> 7) & 1u; }
    void SetUnderline(bool v) { flags_ = v ? (flags_ | (1u << 7)) : (flags_ & ~(1u << 7)); }
    bool Keyboard() const { return (flags_ >> 5) & 1u; }
    bool ForceUpper() const { return (flags2_ >> 8) & 1u; }
    void SetForceUpper(bool v) { flags2_ = v ? (flags2_ | (1u << 8)) : (flags2_ & ~(1u << 8)); }
    std::int32_t TotalChars() const { return static_cast<std::int32_t>((flags2_ >> 10) & 0x3FFu); }
    void SetTotalChars(std::int32_t n);
    float GetTextWidth() const { return static_cast<float>(textWidth_); }
    void SetTextWidth(std::int32_t w) { textWidth_ = w; }

    float typingSpeed = 0.2f;
    float shadowX = 1, shadowY = 1;
    Colour4 shadowColour{0, 0, 0, 255};
    std::uint32_t committer = 0;

private:
    void Measure();
    // Where the text's object goes on the virtual screen.
    void Place();

    std::uint32_t flags_ = 0;
    std::uint32_t flags2_ = 0;
    std::string string_;
    std::int32_t fontIndex_ = 1;
    std::int32_t textWidth_ = 0;
    cUI_TreeMenu* contextMenu_ = nullptr;
};

}  // namespace varnok::ui
