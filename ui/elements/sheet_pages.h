#pragma once
// The pages of a spreadsheet as a selection box that controls it sees them:
// how many there are, which one is shown and each one's name. The
// spreadsheet (kind 85) implements it; a controller box steps through the
// pages of its data parent through this view only.

#include <cstdint>

namespace varnok::ui {

class cUI_SheetPages {
public:
    virtual ~cUI_SheetPages() = default;
    virtual std::int32_t PageCount() const = 0;
    // Makes page n the one shown (nothing for a page outside the sheet).
    virtual void SetPage(std::int32_t n) = 0;
    // The page's name, or null when it has none or n is outside the sheet.
    virtual const char* PageName(std::int32_t n) const = 0;
};

}  // namespace varnok::ui
