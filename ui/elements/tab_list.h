#pragma once
// UIP_TABLIST (kind 87): a row of named tabs along the top of a panel, each
// linked to an element of the scene (usually the menu holding that tab's
// page). Exactly one tab is current: its page is shown and every other
// tab's page hidden. Left and Right (or a click on a tab) change the
// current tab with one sound, swap the pages and restart the new page's
// "On Re-Entry" events; when the tabs are wider than the element the row
// scrolls smoothly so that the current tab stays in view. While focused the
// current tab is drawn again as a highlight that breathes with the frame's
// pulse.
//
// A tab list holds at most 20 tabs. Reading more keeps the first 20 (a
// binary scene's surplus entries are still read past, so the entries after
// them stay in step, and one line is logged); a second text read replaces
// the tabs, and a copy replaces the target's tabs.
//
// Text form: "[UIP_TABLIST]" holding "[UIP_FRAME]", "m_total_tabs" (0) and
// one block "t_%d" per tab with "m_text" and "m_item_link" (the linked
// element's id in file form). Binary form: a 212-byte record (the frame's
// 208 bytes and `m_total_tabs`), then one 68-byte entry per tab (the name,
// char[64], and the link in memory form), then the events.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/elements/widget_frame.h"

namespace varnok::engine {
struct Clump;
}

namespace varnok::ui {

inline constexpr std::uint32_t kKindTabList = 87;
inline constexpr const char* kTabSurplusLine =
    "UI: a tab list holds 20 tabs; the tabs beyond them are dropped";

struct TabRecord {
    static constexpr std::uint32_t kRebuild = 1u << 2;
    static constexpr std::uint32_t kReposition = 1u << 3;
    static constexpr std::size_t kTextChars = 64;

    std::uint32_t flags = kRebuild | kReposition;
    engine::Clump* object = nullptr;
    std::int32_t tabWidth = 0;
    std::int32_t textWidth = -1;
    std::array<char, kTextChars> text{};
    std::uint32_t itemLink = 0;  // memory form
    cUI_Element* linked = nullptr;
    std::int32_t offset = 0;

    void Mark() { flags |= kRebuild | kReposition; }
    // Hands the drawn object to the release queue.
    void ReleaseObject();
};

class UIP_TABLIST : public UIP_FRAME {
public:
    static constexpr const char* kBlockName = "[UIP_TABLIST]";
    static constexpr std::size_t kRecordBytes = 212;
    static constexpr std::size_t kEntryBytes = 68;
    static constexpr std::int32_t kMaxTabs = 20;
    static constexpr std::int32_t kSwitchSample = 2;
    // Tab frame states on texture page 1.
    static constexpr std::int32_t kStateOther = 0;
    static constexpr std::int32_t kStateCurrent = 2;
    static constexpr std::int32_t kStateHighlight = 3;

    UIP_TABLIST();
    ~UIP_TABLIST() override;

    cUI_Element* Clone() const override;
    // The frame's reset, 400 x 50, first tab, no scroll; the tabs are kept.
    void Reset() override;
    std::int32_t Rebuild(std::int32_t layer) override;
    std::int32_t WriteText(R2Tree& writer) override;
    std::int32_t ReadText(R2Block& block, bool partial) override;
    std::int32_t WriteBinary(ByteWriter& out) override;
    std::int32_t ReleaseResource() override;
    std::int32_t OnFocusGained() override;
    std::int32_t OnFocusLost() override;
    std::int32_t OnLeft(bool pressed, float) override { return CursorLeft(1, pressed); }
    std::int32_t OnRight(bool pressed, float) override { return CursorRight(1, pressed); }
    // The scene's "On Create": every page hidden, the first tab's shown.
    std::int32_t OnCreateHook() override;
    std::int32_t Refresh() override;
    std::int32_t CursorRight(std::int32_t steps, bool pressed) override;
    std::int32_t CursorLeft(std::int32_t steps, bool pressed) override;
    void CopyTo(UIP_FRAME& target) const override;

    std::int32_t ReadBinary(ByteReader& in, const ElementRecord& record);

    // A release over a tab makes it current; 0 for the press or a point
    // beside every tab.
    std::int32_t OnMouseButton(bool pressed, float scale, Float3 point) override;

    // Appends a tab (refused beyond 20); false when refused.
    bool AddTab(const char* text, std::uint32_t linkWord);
    void RemoveAllTabs();
    // The array from the list, the count, then LayoutTabs.
    void RebuildTabArray();
    // Measures unmeasured names, then each tab's offset and the scroll limit.
    void LayoutTabs();

    std::int32_t TotalTabs() const { return totalTabs_; }
    TabRecord* Tab(std::int32_t i) const {
        return i >= 0 && i < totalTabs_ ? array_[static_cast<std::size_t>(i)] : nullptr;
    }
    std::int32_t CurrentTab() const { return current_; }
    float Scroll() const { return scroll_; }
    float ScrollTarget() const { return target_; }
    float ScrollLimit() const { return limit_; }
    void SetScroll(float v) { scroll_ = v; }
    // One frame of the scroll animation with the clock step value `step`.
    void AnimateScroll(float step);

private:
    void SwitchTo(std::int32_t from, std::int32_t to);
    cUI_Element* Linked(TabRecord& tab);
    void DrawTab(std::int32_t i);
    void BuildFrame(std::int32_t state, std::int32_t textWidth, std::uint8_t alpha);
    void PlaceTab(TabRecord& tab);

    std::vector<std::unique_ptr<TabRecord>> tabs_;
    std::array<TabRecord*, kMaxTabs> array_{};
    std::int32_t current_ = 0;
    std::int32_t totalTabs_ = 0;
    float highlightAlpha_ = 0.0f;
    float scroll_ = 0.0f;
    float target_ = 0.0f;
    float limit_ = 0.0f;
    TabRecord highlight_;
    bool surplusLogged_ = false;
};

}  // namespace varnok::ui
