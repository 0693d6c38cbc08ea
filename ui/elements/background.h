#pragma once
// cUI_BG (kind 79): a full-screen backdrop of 640 x 512 units made of five
// background pictures (tiles) and tinted by a four-corner colour gradient.
// Tiles are named after the element's resource file (Pitch1.png names
// Pitch1 .. Pitch5) or, in coded mode, after a coded file name with a
// variety chosen once and the shirt colour code of the user's club
// ("Whi" without one): prefix*  ->  <prefix><variety>_<colour><n>.

#include <array>
#include <cstdint>
#include <string>

#include "ui/elements/element.h"
#include "ui/elements/gradient.h"

namespace varnok::ui {

class cUI_Resource;

class cUI_BG : public cUI_Element {
public:
    static constexpr const char* kBlockName = "[BG]";
    static constexpr std::size_t kKindBytes = 20;
    static constexpr std::uint32_t kCoded = 1u << 0;
    static constexpr std::uint32_t kJustWhite = 1u << 1;

    cUI_BG();
    ~cUI_BG() override;

    cUI_Element* Clone() const override;
    void Reset() override;
    std::int32_t Rebuild(std::int32_t layer) override;
    // On screen, 2 units outside the scaled rectangle around the matrix's translation.
    std::int32_t DrawSelection() override;
    std::int32_t WriteText(R2Tree& writer) override;
    std::int32_t ReadText(R2Block& block, bool partial) override;
    std::int32_t WriteBinary(ByteWriter& out) override;

    static void CopyKindProperties(const cUI_BG& source, cUI_BG& destination);
    std::int32_t ReadBinary(ByteReader& in, const ElementRecord& record);

    void SetCodedFilename(const char* name);
    // The file name of tile n (1..5) into out (capacity bytes); 0 when it
    // cannot be formed.
    std::int32_t GetTileName(char* out, std::size_t capacity, std::int32_t n);
    std::int32_t RegisterTiles();
    std::int32_t LoadTiles();
    // Drops one reference to each tile and forgets it (the scene's resource
    // walk): a tile nobody holds any more leaves the manager unless kept.
    void ReleaseTiles();
    // Takes each tile out of the resource manager and forgets it (the
    // scene's texture walk): a tile only this element holds is deleted
    // outright, kept or not; one that other elements still hold only loses
    // this element's reference, since the same backdrop tiles serve many
    // scenes at once. 1.
    std::int32_t RemoveTiles();
    std::int32_t BuildGeometry();

    cUI_Resource* Tile(std::int32_t n) const {
        return n >= 1 && n <= 5 ? tiles_[static_cast<std::size_t>(n - 1)] : nullptr;
    }
    std::uint32_t bgFlags = 0;
    std::int32_t varieties = 1;
    std::int32_t varietyIndex = 0;
    const std::string& CodedFilename() const { return coded_; }

private:
    void BuildCodedTileName(char* out, std::size_t capacity, std::int32_t n) const;

    std::array<cUI_Resource*, 5> tiles_{};
    std::string coded_;
};

// The three-letter shirt colour code of the human user's club, or "Whi"
// when there is no user with a club.
const char* UserClubColourCode();

}  // namespace varnok::ui
