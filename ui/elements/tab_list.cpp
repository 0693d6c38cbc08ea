/*
 * Runs a strip of tabs, each linked to a page element that is shown while its tab is current. The
 * records are owned by tabs_, while array_ and totalTabs_ are the ordered view that drawing, input
 * and saving use, so RebuildTabArray has to follow a series of AddTab calls. Moving the cursor
 * marks the old and new tab, swaps their pages and may set a new scroll target. Rebuild then eases
 * the scroll towards it, remakes the sprite objects of marked tabs, and places and renders them.
 */
#include "ui/elements/tab_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/output_hooks.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "ui/elements/sprite_batch.h"
#include "ui/elements/sprite_object.h"
#include "ui/elements/widget_support.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/release_queue.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_message.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

// The re-entry message goes to the page itself.
constexpr std::uint32_t kDirectionSelf = 304;
constexpr std::uint32_t kMessageFlags = 4;
constexpr float kCapWidth = 19.0f;
constexpr float kFrameHeight = 37.0f;
// Has to match BuildFrame: two caps of 19 and 6 extra units in the middle piece make 19 + 19 + 6 =
// 44 beyond the text.
constexpr std::int32_t kTabPadding = 44;

// An element without a scene of its own falls back to the system's current one; the result is null
// when there is no system either.
cUI_Scene* SceneOf(cUI_Element& e) {
    if (e.scene) return e.scene;
    cUI_System* system = cUI_System::Instance();
    return system ? system->CurrentScene() : nullptr;
}

void PlaySwitchSound() {
    if (cUI_System* system = cUI_System::Instance())
        system->SoundManager().PlaySample(UIP_TABLIST::kSwitchSample, 0, 1.0f);
}

void SendReEntry(cUI_Element& page) {
    if (cUI_Scene* sc = SceneOf(page))
        sc->Messages().Send(kTriggerReEntry, kUserSender, page.IdWord(), kDirectionSelf, kMessageFlags, 0, 0,
                            -1);
}

}  // namespace

// The pointer is cleared, so a second call does nothing.
void TabRecord::ReleaseObject() {
    if (!object) return;
    if (cUI_ReleaseQueue* queue = cUI_ReleaseQueue::Instance()) queue->ReleaseClump(object);
    object = nullptr;
}

UIP_TABLIST::UIP_TABLIST() {
    UIP_TABLIST::Reset();
}

UIP_TABLIST::~UIP_TABLIST() {
    RemoveAllTabs();
    // The highlight is not one of tabs_, so RemoveAllTabs does not reach it.
    highlight_.ReleaseObject();
}

// The caller owns the copy. It looks its pages up again by their links, since CopyTo does not
// carry the found pointers over.
cUI_Element* UIP_TABLIST::Clone() const {
    auto* copy = new UIP_TABLIST();
    CopyTo(*copy);
    return copy;
}

void UIP_TABLIST::Reset() {
    // Read before the base reset so that KeepWidgetIdWord can give the widget its id back
    // afterwards.
    const std::uint32_t id = IdWord();
    UIP_FRAME::Reset();
    KeepWidgetIdWord(*this, id, kKindTabList);
    SetWidth(400.0f);
    SetHeight(50.0f);
    current_ = 0;
    highlightAlpha_ = 0.0f;
    scroll_ = 0.0f;
    target_ = 0.0f;
    limit_ = 0.0f;
    SetFocusable(true);
    Refresh();
    // The records in tabs_ stay, but none of them is drawn or selectable until RebuildTabArray
    // lists them again.
    array_.fill(nullptr);
    totalTabs_ = 0;
}

std::int32_t UIP_TABLIST::Refresh() {
    for (auto& tab : tabs_) {
        tab->ReleaseObject();
        tab->Mark();
    }
    // The highlight needs no mark: DrawTab makes it again along with the current tab when the
    // strip has focus.
    highlight_.ReleaseObject();
    return 1;
}

std::int32_t UIP_TABLIST::ReleaseResource() {
    for (auto& tab : tabs_) {
        tab->ReleaseObject();
        tab->flags |= TabRecord::kRebuild;
    }
    highlight_.ReleaseObject();
    return 1;
}

// array_ holds bare pointers into tabs_, so both are emptied together.
void UIP_TABLIST::RemoveAllTabs() {
    for (auto& tab : tabs_) tab->ReleaseObject();
    tabs_.clear();
    array_.fill(nullptr);
    totalTabs_ = 0;
}

// False means the strip already has its maximum of tabs, which is logged once per strip. The new
// tab does not count in totalTabs_ until RebuildTabArray runs.
bool UIP_TABLIST::AddTab(const char* text, std::uint32_t linkWord) {
    if (tabs_.size() >= static_cast<std::size_t>(kMaxTabs)) {
        if (!surplusLogged_) WriteDebugLine(kTabSurplusLine);
        surplusLogged_ = true;
        return false;
    }
    auto tab = std::make_unique<TabRecord>();
    CopyTitle(tab->text.data(), TabRecord::kTextChars, text);
    tab->itemLink = linkWord;
    tabs_.push_back(std::move(tab));
    return true;
}

void UIP_TABLIST::CopyTo(UIP_FRAME& target) const {
    // Copying onto itself would empty the source, because the target's tabs are removed first.
    if (&target == this) return;
    UIP_FRAME::CopyTo(target);
    auto* t = dynamic_cast<UIP_TABLIST*>(&target);
    // A target that is a plain frame gets the frame part only.
    if (!t) return;
    t->current_ = 0;
    t->scroll_ = 0.0f;
    t->target_ = 0.0f;
    t->totalTabs_ = totalTabs_;
    t->limit_ = limit_;
    t->RemoveAllTabs();
    for (const auto& tab : tabs_) {
        if (!t->AddTab(tab->text.data(), tab->itemLink)) break;
        TabRecord& copy = *t->tabs_.back();
        // A known width spares LayoutTabs from measuring the text again; -1 is passed on and
        // measured there.
        copy.textWidth = tab->textWidth;
        copy.tabWidth = tab->tabWidth;
        copy.offset = tab->offset;
    }
    t->RebuildTabArray();
}

void UIP_TABLIST::RebuildTabArray() {
    array_.fill(nullptr);
    totalTabs_ = 0;
    for (auto& tab : tabs_) array_[static_cast<std::size_t>(totalTabs_++)] = tab.get();
    LayoutTabs();
}

// Puts the tabs side by side. Texts 56 and 76 wide give tabs of 100 and 120 at offsets 0 and 100;
// on a strip 400 wide limit_ is 220 - 400 = -180, and a limit below zero means that everything
// fits.
void UIP_TABLIST::LayoutTabs() {
    cUI_Font* font = UIFont(1);
    std::int32_t sum = 0;
    for (std::int32_t i = 0; i < totalTabs_; ++i) {
        TabRecord& tab = *array_[static_cast<std::size_t>(i)];
        // -1 stands for a text not measured yet. Without a font it stays -1 and the tab counts as
        // 44 wide until a later layout.
        if (tab.textWidth == -1 && font)
            tab.textWidth = static_cast<std::int32_t>(font->GetStringWidth(tab.text.data()));
        tab.tabWidth = std::max(tab.textWidth, 0) + kTabPadding;
        tab.offset = sum;
        sum += tab.tabWidth;
    }
    limit_ = static_cast<float>(sum) - GetScaledWidth();
}

// A page once found is kept. One not found is searched for again on the next call, so it may be
// created after the strip.
cUI_Element* UIP_TABLIST::Linked(TabRecord& tab) {
    if (!tab.linked && IsValidElementRef(tab.itemLink)) {
        if (cUI_Scene* sc = SceneOf(*this)) tab.linked = sc->FindElementById(tab.itemLink);
    }
    return tab.linked;
}

// The old page is hidden even when the new tab has no page to show.
void UIP_TABLIST::SwitchTo(std::int32_t from, std::int32_t to) {
    TabRecord* oldTab = Tab(from);
    TabRecord* newTab = Tab(to);
    cUI_Element* oldPage = oldTab ? Linked(*oldTab) : nullptr;
    cUI_Element* newPage = newTab ? Linked(*newTab) : nullptr;
    if (oldPage) oldPage->SetShown(false);
    if (!newPage) return;
    newPage->SetShown(true);
    newPage->CheckActivation();
    WalkTree(newPage->GetChildren(), [](cUI_Element& e) { e.CheckActivation(); });
    // Done before the message is sent, so that the page's re-entry events wait for it, as in
    // OnCreateHook.
    TriggerEventOnTree(*newPage, kTriggerReEntry, false, false);
    SendReEntry(*newPage);
}

std::int32_t UIP_TABLIST::CursorRight(std::int32_t steps, bool pressed) {
    if (!pressed) return 1;
    // Also covers an empty strip, where 0 >= 0 holds.
    if (current_ >= totalTabs_) return 0;
    // The tab being left has to be redrawn too, as it changes from the current frame to the
    // ordinary one.
    array_[static_cast<std::size_t>(current_)]->Mark();
    std::int32_t next = current_ + steps;
    if (next < totalTabs_)
        PlaySwitchSound();
    else
        next = totalTabs_ - 1;
    TabRecord& tab = *array_[static_cast<std::size_t>(next)];
    tab.Mark();
    if (next != current_) {
        const std::int32_t from = current_;
        current_ = next;
        SwitchTo(from, next);
    }
    const float w = GetScaledWidth();
    if (static_cast<float>(tab.offset + tab.tabWidth) - scroll_ > w) {
        // A tab reaching past the right edge is brought to the left edge as far as limit_ allows.
        // With width 400, scroll 0 and a 100 wide tab at 360, the target is 360 if limit_ is 600,
        // but 200 if it is 200.
        target_ = std::max(0.0f, std::min(static_cast<float>(tab.offset), limit_));
    }
    return 1;
}

std::int32_t UIP_TABLIST::CursorLeft(std::int32_t steps, bool pressed) {
    if (!pressed) return 1;
    if (current_ <= 0 || totalTabs_ == 0) return 0;
    PlaySwitchSound();
    if (current_ < totalTabs_) array_[static_cast<std::size_t>(current_)]->Mark();
    // current_ may lie beyond the last tab after the tabs were replaced, so the upper bound
    // matters as well as zero.
    const std::int32_t next = std::clamp(current_ - steps, 0, totalTabs_ - 1);
    TabRecord& tab = *array_[static_cast<std::size_t>(next)];
    tab.Mark();
    if (next != current_) {
        const std::int32_t from = current_;
        current_ = next;
        SwitchTo(from, next);
    }
    if (static_cast<float>(tab.offset) - scroll_ < 0.0f) {
        // A tab cut off on the left is brought to the right edge instead. With width 400, scroll
        // 450 and a 120 wide tab at 400, the target is 520 - 400 = 120.
        const float c = static_cast<float>(tab.tabWidth + tab.offset) - GetScaledWidth();
        target_ = limit_ < c ? limit_ : std::max(c, 0.0f);
    }
    return 1;
}

// Acts on release. Going through the cursor methods gives a click the same sound, page switch and
// scrolling as the keys; a point beyond the last tab answers 0.
std::int32_t UIP_TABLIST::OnMouseButton(bool pressed, float, Float3 point) {
    if (pressed) return 0;
    cUI_Scene* sc = SceneOf(*this);
    if (sc && !HasFocus()) sc->FocusList().SetFocus(this);
    // The world position is the strip's centre. With centre 320, width 400 and scroll 30, a click
    // at 250 gives 250 - 120 + 30 = 160, which falls in the second of two tabs 100 and 120 wide.
    const float x = point.x - (GetWorldPosition(false).x - GetScaledWidth() / 2.0f) + scroll_;
    std::int32_t sum = 0;
    for (std::int32_t i = 0; i < totalTabs_; ++i) {
        sum += array_[static_cast<std::size_t>(i)]->tabWidth;
        if (static_cast<float>(sum) > x) {
            const std::int32_t d = i - current_;
            if (d < 0) CursorLeft(-d, true);
            if (d > 0) CursorRight(d, true);
            return 1;
        }
    }
    return 0;
}

std::int32_t UIP_TABLIST::OnCreateHook() {
    for (std::int32_t i = 0; i < totalTabs_; ++i) {
        if (cUI_Element* page = Linked(*array_[static_cast<std::size_t>(i)])) page->SetShown(false);
    }
    current_ = 0;
    cUI_Element* first = totalTabs_ > 0 ? Linked(*array_[0]) : nullptr;
    if (!first) return 1;
    // A hidden strip keeps its first page hidden, but the page still gets its re-entry message.
    if (IsShown()) first->SetShown(true);
    TriggerEventOnTree(*first, kTriggerReEntry, false, false);
    // The page's re-entry events wait for the message below.
    first->TriggerEvent(kTriggerReEntry, false);
    WalkTree(first->GetChildren(), [](cUI_Element& e) { e.TriggerEvent(kTriggerReEntry, false); });
    TriggerEvent(kTriggerReEntry, false);
    SendReEntry(*first);
    return 1;
}

std::int32_t UIP_TABLIST::OnFocusGained() {
    const std::int32_t r = cUI_Element::OnFocusGained();
    // Focus changes the current tab's look: its frame alpha is 255 with focus and 64 without, and
    // the highlight belongs to the focused state.
    SetFlagA(flag_a::kRebuildDirty, true);
    return r;
}

std::int32_t UIP_TABLIST::OnFocusLost() {
    const std::int32_t r = cUI_Element::OnFocusLost();
    SetFlagA(flag_a::kRebuildDirty, true);
    return r;
}

void UIP_TABLIST::AnimateScroll(float step) {
    if (scroll_ == target_) return;
    // The easing below covers only a part of the remaining way, so the last bit is closed by a
    // jump.
    if (std::fabs(target_ - scroll_) <= 0.05f) {
        scroll_ = target_;
    } else {
        // Each call covers 1 to 10 percent of the remaining way. With step 1 and target 200,
        // scroll_ goes 0, 20, 38.
        const float t = std::clamp(step, 0.1f, 1.0f);
        scroll_ = scroll_ + (target_ - scroll_) * t * 0.1f;
    }
    SetFlagA(flag_a::kMatrixDirty, true);
}

// Adds the frame to the batch, which the caller must have checked for null and cleared. For a text
// 56 wide the pieces start at 0, 19 and 81 and end at 100, the tab's width.
void UIP_TABLIST::BuildFrame(std::int32_t state, std::int32_t textWidth, std::uint8_t alpha) {
    cUI_SpriteBatch& batch = *UISpriteBatch();
    engine::EngineTexture* page = UITexturePage(1);
    if (!page) return;
    const ThreePieces& pieces = kTabFrames[static_cast<std::size_t>(state)];
    const auto tw = static_cast<float>(std::max(textWidth, 0));
    const std::array<Colour4, 4> colours = SameColours(Colour4{255, 255, 255, alpha});
    AddTexelQuad(batch, page, pieces[0], 0, 0, kCapWidth, kFrameHeight, colours);
    AddTexelQuad(batch, page, pieces[1], kCapWidth, 0, tw + 6.0f, kFrameHeight, colours);
    AddTexelQuad(batch, page, pieces[2], tw + 25.0f, 0, kCapWidth, kFrameHeight, colours);
}

void UIP_TABLIST::DrawTab(std::int32_t i) {
    TabRecord& tab = *array_[static_cast<std::size_t>(i)];
    if (!tab.text[0]) return;
    if (!(tab.flags & TabRecord::kRebuild) && !FlagA(flag_a::kRebuildDirty)) return;
    cUI_SpriteBatch* batch = UISpriteBatch();
    if (!batch) return;
    tab.ReleaseObject();
    // Measuring goes through the full layout, because this tab's width shifts the offsets of the
    // tabs after it.
    if (tab.textWidth == -1) LayoutTabs();
    const bool current = i == current_;
    // The highlight is flushed as an object of its own, so that its colours can pulse without
    // remaking the tab.
    if (current && HasFocus()) {
        highlight_.ReleaseObject();
        highlight_.textWidth = tab.textWidth;
        highlight_.tabWidth = tab.tabWidth;
        highlight_.offset = tab.offset;
        highlight_.text = tab.text;
        batch->Clear();
        // This alpha is provisional: Rebuild recolours the highlight with the pulse before
        // rendering it.
        BuildFrame(kStateHighlight, tab.textWidth, static_cast<std::uint8_t>(highlightAlpha_));
        highlight_.object = batch->Flush();
        highlight_.flags |= TabRecord::kReposition;
    }
    batch->Clear();
    if (current)
        BuildFrame(kStateCurrent, tab.textWidth, HasFocus() ? 255 : 64);
    else
        BuildFrame(kStateOther, tab.textWidth, 255);
    if (cUI_Font* font = UIFont(1)) {
        font->xOffset = 20.0f;
        font->yOffset = 30.0f;
        if (current) {
            font->DrawString(tab.text.data(), Colour4{255, 255, 255, 255}, kFontStyleUnderline, nullptr,
                             nullptr, nullptr, false);
        } else {
            FontShadow shadow{1, 1};
            const Colour4 white{255, 255, 255, 255};
            font->DrawString(tab.text.data(), Colour4{0, 0, 0, 90}, kFontStyleUnderline | kFontStyleShadow,
                             &shadow, &white, nullptr, false);
        }
    }
    tab.object = batch->Flush();
    batch->Clear();
    tab.flags &= ~TabRecord::kRebuild;
    // A new object has not been placed yet, so PlaceTab must run for it even if nothing scrolled.
    tab.flags |= TabRecord::kReposition;
}

void UIP_TABLIST::PlaceTab(TabRecord& tab) {
    if (!tab.object) return;
    if (!(tab.flags & TabRecord::kReposition) && !FlagA(flag_a::kMatrixDirty)) return;
    // The distance from the tab's left edge to the strip's centre. With width 400, offset 100 and
    // scroll 30 it is 200 - 100 + 30 = 130. Truncation keeps the scroll on whole units during the
    // easing.
    const float dx = GetScaledWidth() / 2.0f - static_cast<float>(tab.offset) + std::trunc(scroll_);
    PlaceWidgetObject(*this, tab.object, dx, 18.0f);
    tab.flags &= ~TabRecord::kReposition;
}

std::int32_t UIP_TABLIST::Rebuild(std::int32_t layer) {
    UIP_FRAME::Rebuild(layer);
    if (layer == -1) return 1;
    cUI_System* system = cUI_System::Instance();
    AnimateScroll(system ? system->Clock().Scale() : 1.0f);
    // Rendered before the tabs, so it lies beneath them. A highlight made in the loop below first
    // appears on the next pass.
    if (highlight_.object && HasFocus()) {
        const auto alpha = static_cast<std::uint8_t>(std::clamp(GetPulseAlpha(), 0.0f, 255.0f));
        SpriteQuad record;
        record.target = highlight_.object;
        record.corners = SameColours(Colour4{255, 255, 255, alpha});
        record.flags = SpriteQuad::kRecolourVertices;
        cUI_SpriteBatch::Recolour(record);
        PlaceTab(highlight_);
        RenderSpriteObject(highlight_.object);
    }
    for (std::int32_t i = 0; i < totalTabs_; ++i) {
        DrawTab(i);
        TabRecord& tab = *array_[static_cast<std::size_t>(i)];
        // Follows DrawTab, which may just have made the object.
        PlaceTab(tab);
        if (tab.object) RenderSpriteObject(tab.object);
    }
    FinishWidgetRender(*this);
    return 1;
}

std::int32_t UIP_TABLIST::WriteText(R2Tree& writer) {
    if (!writer.BeginBlock(kBlockName)) return 0;
    std::int32_t ok = UIP_FRAME::WriteText(writer);
    writer.Nodes().AddInt("m_total_tabs", totalTabs_, 0);
    for (std::int32_t i = 0; i < totalTabs_; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "t_%d", static_cast<int>(i));
        const TabRecord& tab = *array_[static_cast<std::size_t>(i)];
        if (!writer.BeginBlock(name)) return 0;
        writer.Nodes().AddString("m_text", tab.text.data(), "");
        writer.Nodes().AddInt("m_item_link", static_cast<std::int32_t>(IdWordToFile(tab.itemLink)), 0);
        // A block that fails to close is remembered, and the remaining tabs are still written.
        if (!writer.EndBlock(name)) ok = 0;
    }
    return writer.EndBlock(kBlockName) && ok ? 1 : 0;
}

std::int32_t UIP_TABLIST::ReadText(R2Block& block, bool partial) {
    R2Block own;
    block.FindBlock(2, own, kBlockName);
    if (!own.found || !UIP_FRAME::ReadText(own, partial)) return 0;
    // A partial read takes the frame's part and leaves the tabs as they are.
    if (partial) return 1;
    RemoveAllTabs();
    // Tabs 0 .. total - 1 in number order, a missing one skipped.
    const std::int32_t total = R2Int(own, "m_total_tabs", 0);
    // With no tabs the last number is -1, which leaves the range empty.
    for (R2NumberedBlock& numbered : own.NumberedBlocks("t_", 0, total > 0 ? total - 1 : -1)) {
        R2Block& tab = numbered.block;
        const auto link = static_cast<std::uint32_t>(R2Int(tab, "m_item_link", 0));
        if (!AddTab(R2String(tab, "m_text").c_str(), IdWordFromFile(link))) break;
    }
    RebuildTabArray();
    return 1;
}

// ReadBinary must mirror this order: head, count, then per tab a text field of fixed length and
// the link, then the events. The link is written as it is, whereas WriteText converts it.
std::int32_t UIP_TABLIST::WriteBinary(ByteWriter& out) {
    WriteWidgetHead(*this, out);
    out.i32(totalTabs_);
    for (std::int32_t i = 0; i < totalTabs_; ++i) {
        const TabRecord& tab = *array_[static_cast<std::size_t>(i)];
        out.bytes(reinterpret_cast<const std::uint8_t*>(tab.text.data()), TabRecord::kTextChars);
        out.u32(tab.itemLink);
    }
    WriteWidgetEvents(*this, out);
    return 1;
}

std::int32_t UIP_TABLIST::ReadBinary(ByteReader& in, const ElementRecord& record) {
    if (!UIP_FRAME::ReadBinary(in, record)) return 0;
    const std::int32_t total = in.i32();
    if (!in.ok() || total < 0) return 0;
    for (std::int32_t i = 0; i < total; ++i) {
        // Checked for each entry, so a count larger than the data ends the read with 0.
        if (!in.has(kEntryBytes)) return 0;
        // The extra character stays zero and terminates a title that fills the whole field.
        std::array<char, TabRecord::kTextChars + 1> text{};
        for (std::size_t k = 0; k < TabRecord::kTextChars; ++k) text[k] = static_cast<char>(in.u8());
        const std::uint32_t link = in.u32();
        // Entries beyond the 20 tabs are read past all the same.
        AddTab(text.data(), link);
    }
    RebuildTabArray();
    return ReadWidgetEvents(*this, in, record);
}

}  // namespace varnok::ui
