/*
 * Runs pop-up menus whose rows jump to a screen, run a numbered action or open a further menu.
 * CreateTreeMenu makes a menu, lets the initialiser registered for its kind fill the rows, then
 * measures it. Each menu owns its open sub-menu and points back to its opener; key input travels
 * down that chain to the innermost menu, while closing is requested by a flag on the root. Actions
 * chosen during a world step wait in a queue shared by all menus until RunQueuedContextActions is
 * called outside a step.
 */
#include "ui/elements/tree_menu.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/base_string.h"
#include "base/object_types.h"
#include "base/output_hooks.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sprite_object.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/game_facts.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/release_queue.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

std::array<TreeKindInitialiser, cUI_TreeMenu::kKinds> g_kinds{};
// One slot more than there are actions, because action numbers start at 1 and index the table
// directly; slot 0 stays empty.
std::array<ContextMenuAction, cUI_TreeMenu::kActions + 1> g_actions{};
// While null, every jump is made as usual.
ScreenJumpGate g_jumpGate = nullptr;

// A row chosen while a world step ran, and the element that opened its menu
// (null once that element has gone).
struct QueuedAction {
    // Held by value, because the menu the row came from is asked to close straight after the
    // choice.
    cUI_TreeItem row;
    cUI_Element* opener = nullptr;
};
// Never destroyed: elements of static lifetime may still be destroyed
// after this file's statics.
std::vector<QueuedAction>& Queued() {
    static auto* queued = new std::vector<QueuedAction>();
    return *queued;
}

constexpr std::uint32_t kTreeIdWord = MakeIdWord(kKindTreeMenu, 1);

void PlaySample(std::int32_t n) {
    if (cUI_System* system = cUI_System::Instance()) system->SoundManager().PlaySample(n, 0, 1.0f);
}

// Copies at most one character less than the buffer holds, so the zero fill always leaves a
// terminator; longer text is cut.
void CopyUpper(std::array<char, cUI_TreeItem::kTextChars>& out, const char* text) {
    out.fill('\0');
    std::size_t n = 0;
    for (const char* p = text; *p && n + 1 < out.size(); ++p) out[n++] = *p;
    UpperCaseText(out.data(), 1);
}

// While the flow trace is on, each menu made tells its rows, so that a script
// driving the game can walk them: "Flow: tree menu <kind> rows <types>", a
// letter a row: J a screen jump, S a sub-menu, A an action, - a plain row
// (none when the menu does not open).
void TraceRows(cUI_TreeMenu& menu) {
    if (!FlowTraceEnabled()) return;
    std::string line = "Flow: tree menu " + std::to_string(menu.TreeKind()) + " rows ";
    for (std::int32_t i = 0; i < menu.ItemCount(); ++i) {
        const cUI_TreeItem* item = menu.Item(i);
        const std::int32_t type = item ? item->type : cUI_TreeItem::kPlain;
        line += type == cUI_TreeItem::kScreenJump     ? 'J'
                : type == cUI_TreeItem::kSubMenu      ? 'S'
                : type == cUI_TreeItem::kObjectAction ? 'A'
                                                      : '-';
    }
    WriteDebugLine(line.c_str());
}

}  // namespace

// Null keeps the old text. "50%% off" is stored as "50% OFF", while a single percent sign is kept
// as it is.
void cUI_TreeItem::SetText(const char* source) {
    if (!source) return;
    // Menu texts carry no conversions: a doubled percent sign is one.
    std::array<char, kTextChars> formatted{};
    std::size_t n = 0;
    for (const char* p = source; *p && n + 1 < formatted.size(); ++p) {
        if (p[0] == '%' && p[1] == '%') ++p;
        formatted[n++] = *p;
    }
    CopyUpper(text, formatted.data());
}

// Unlike SetText, this copies doubled percent signs unchanged, so a name is shown exactly as given
// apart from its case.
void cUI_TreeItem::SetName(const char* name) {
    if (!name) return;
    CopyUpper(text, name);
}

cUI_TreeMenu::cUI_TreeMenu() {
    // Reset does not touch the large style, so it is cleared here; CreateTreeMenu sets it again
    // for kind 1.
    menuFlags_ &= ~(kOwnsItems | kLargeStyle);
    Reset();
}

cUI_TreeMenu::~cUI_TreeMenu() {
    // Sub-menus go first, since they hold this menu as their opener.
    CloseOwnSubmenu();
    FreeItems();
    ReleaseGeometry();
}

cUI_Element* cUI_TreeMenu::Clone() const {
    auto* copy = new cUI_TreeMenu();
    CopyKindProperties(*this, *copy);
    return copy;
}

// Copies only the properties of the base element. A clone therefore starts without rows, cursor
// position or sub-menu, as Reset left it.
void cUI_TreeMenu::CopyKindProperties(const cUI_TreeMenu& source, cUI_TreeMenu& destination) {
    if (&source == &destination) return;
    CopyProperties(source, destination);
}

void cUI_TreeMenu::Reset() {
    cUI_Element::Reset();
    SetIdWord(kTreeIdWord);
    // Menus are placed on the screen themselves, whatever their opener does.
    SetFlagA(flag_a::kInheritPos, false);
    SetFlagA(flag_a::kInheritAngles, false);
    SetFlagA(flag_a::kInheritScale, false);
    SetFlagA(flag_a::kInheritColour, false);
    menuFlags_ &= ~kCloseRequested;
    FreeItems();
    CloseOwnSubmenu();
    ReleaseGeometry();
    itemCount_ = 0;
    opener_ = nullptr;
    treeKind_ = 0;
    textWidth_ = -1;
    iconWidth_ = -1;
    cursor_ = 0;
    visibleRows_ = kDefaultVisibleRows;
    opensLeft_ = 0;
    rowCount_ = 0;
    SetDataRow(0);
}

// An array handed in by a caller is only forgotten, not deleted. The count stays as it was, and
// Item answers null because the array pointer is gone.
void cUI_TreeMenu::FreeItems() {
    ownedItems_.reset();
    itemArray_ = nullptr;
    menuFlags_ &= ~kOwnsItems;
}

void cUI_TreeMenu::CloseOwnSubmenu() {
    CloseSubmenus(this);
}

// With a non-null array the menu only borrows the rows, so the caller must keep them alive as long
// as the menu uses them; with null it allocates and owns them. A count of zero or less changes
// nothing.
void cUI_TreeMenu::SetItems(cUI_TreeItem* array, std::int32_t count) {
    if (count <= 0) return;
    FreeItems();
    if (array) {
        itemArray_ = array;
    } else {
        ownedItems_ = std::make_unique<cUI_TreeItem[]>(static_cast<std::size_t>(count));
        itemArray_ = ownedItems_.get();
        menuFlags_ |= kOwnsItems;
    }
    itemCount_ = count;
    // Only ever lowered here: after a list of 3 rows, a list of 10 still shows 3 at a time until
    // Reset restores the default.
    if (count < visibleRows_) visibleRows_ = count;
    // Every row is switched on, so an initialiser that wants a row disabled must do it after this
    // call.
    for (std::int32_t i = 0; i < count; ++i) itemArray_[i].enabled = 1;
    Redraw();
}

cUI_TreeItem* cUI_TreeMenu::Item(std::int32_t i) {
    return itemArray_ && i >= 0 && i < itemCount_ ? &itemArray_[i] : nullptr;
}

cUI_TreeItem* cUI_TreeMenu::CursorItem() {
    // The cursor counts from the top visible row, not from the first row: with top row 3 and
    // cursor 2 this is row 5.
    return Item(TopRow() + cursor_);
}

// Large menus pick the icon by row number, the others by the row's object, and only countries have
// one there. The icon pointer may be null when only the answer matters.
bool cUI_TreeMenu::GetItemIcon(const cUI_TreeItem& item, std::int32_t row, TreeIcon* icon) const {
    if (IsLargeStyle()) {
        if (row < 0 || row >= 7) return false;
        TreeIcon r{2, 0.003906f + 0.136719f * static_cast<float>(row), 0.535156f,
                   0.132812f + 0.136719f * static_cast<float>(row), 0.6875f};
        if (row == 3 && !MoneyShownInEuros()) r = TreeIcon{2, 0.82421875f, 0.375f, 0.953125f, 0.52734375f};
        if (icon) *icon = r;
        return true;
    }
    if (item.object.type != ObjectType::kCountry || item.object.index == 0) return false;
    const std::int32_t id = item.object.index - 1;
    const float u0 = static_cast<float>((id % 10) * 25) / 256.0f;
    const float v0 = static_cast<float>((id / 10) * 15) / 256.0f;
    if (icon) *icon = TreeIcon{3, u0, v0, u0 + 25.0f / 256.0f, v0 + 15.0f / 256.0f};
    return true;
}

// Needs the rows in place, so it runs after the initialiser. It scrolls back to the top and sizes
// the menu by its widest row.
void cUI_TreeMenu::MeasureItems() {
    cUI_System* system = cUI_System::Instance();
    const std::int32_t slot = IsLargeStyle() ? 2 : 1;
    cUI_Font* font =
        system && slot < system->FontSystem().SlotCount() ? system->FontSystem().Font(slot) : nullptr;
    textWidth_ = -1;
    iconWidth_ = 0;
    for (std::int32_t i = 0; i < itemCount_; ++i) {
        cUI_TreeItem& item = itemArray_[i];
        const float w = font ? font->GetStringWidth(item.Text()) * TextScale(font->LineHeight()) : 0.0f;
        // One more than the whole part, so a fraction is not cut: 80.4 becomes 81. Without the
        // font each row counts as 1 wide.
        item.textWidth = static_cast<std::int32_t>(w) + 1;
        textWidth_ = std::max(textWidth_, item.textWidth);
        TreeIcon icon;
        item.iconWidth =
            GetItemIcon(item, i, &icon) ? static_cast<std::int32_t>((icon.u1 - icon.u0) * 256.0f) : 0;
        iconWidth_ = std::max(iconWidth_, item.iconWidth);
    }
    rowCount_ = itemCount_;
    SetDataRow(0);
    SetHeight(static_cast<float>(visibleRows_ * kRowHeight + 76));
    // The widest icon and the widest text are taken separately and may come from different rows:
    // 25 and 81 give 154.
    SetWidth(static_cast<float>(iconWidth_ + textWidth_ + 48));
    Redraw();
}

std::uint8_t cUI_TreeMenu::Alpha() const {
    // Only the menu that takes the input is fully opaque; one with a sub-menu open is dimmed even
    // if it still has the focus.
    if (HasFocus() && !submenu_) return 255;
    return IsLargeStyle() ? 230 : 200;
}

// Navigation.

std::int32_t cUI_TreeMenu::OnUp(bool pressed, float analog) {
    if (!pressed) return 1;
    // Each level hands the key on, so only the innermost open menu moves.
    if (submenu_) return submenu_->OnUp(pressed, analog);
    // The cursor moves inside the visible rows first, and the rows scroll only once it stands on
    // the top one.
    if (cursor_ > 0)
        --cursor_;
    else if (TopRow() > 0)
        SetDataRow(TopRow() - 1);
    Redraw();
    return 1;
}

std::int32_t cUI_TreeMenu::OnDown(bool pressed, float analog) {
    if (!pressed) return 1;
    if (submenu_) return submenu_->OnDown(pressed, analog);
    // Scrolling stops when the last row is in view. With 8 rows and 5 visible the top row goes no
    // further than 3, which puts the cursor at 4 on row 7.
    if (cursor_ + 1 < visibleRows_)
        ++cursor_;
    else if (TopRow() + 1 <= std::max(rowCount_ - visibleRows_, 0))
        SetDataRow(TopRow() + 1);
    Redraw();
    return 1;
}

std::int32_t cUI_TreeMenu::OnRight(bool pressed, float analog) {
    if (!pressed) return 1;
    if (submenu_) return submenu_->OnRight(pressed, analog);
    cUI_TreeItem* row = CursorItem();
    if (!row || row->type != cUI_TreeItem::kSubMenu) return 1;
    cUI_TreeMenu* sub = CreateTreeMenu(row->subMenuKind, this, row);
    // Null when the kind has no initialiser or its initialiser refused; this menu then stays as it
    // is.
    if (!sub) return 1;
    // Ownership passes to this menu here, before PlaceSubmenu, which looks for the sub-menu in
    // this field.
    submenu_.reset(sub);
    sub->SetIdWord(kTreeIdWord);
    PlaceSubmenu();
    sub->SetHasFocus(true);
    Redraw();
    return 1;
}

std::int32_t cUI_TreeMenu::OnLeft(bool pressed, float analog) {
    if (!pressed) return 1;
    if (submenu_) {
        // A sub-menu answers 0 to ask its parent to delete it. The parent then answers 1, so one
        // press closes just one level.
        if (submenu_->OnLeft(pressed, analog) == 0) {
            submenu_.reset();
            SetHasFocus(true);
            Redraw();
        }
        return 1;
    }
    // A menu without an opener has nothing to go back to and keeps the key.
    return opener_ ? 0 : 1;
}

// Accepting a row.

std::int32_t cUI_TreeMenu::OnAccept(bool pressed, float analog) {
    if (pressed) return 1;
    if (submenu_) return submenu_->OnAccept(pressed, analog);
    return AcceptRow();
}

std::int32_t cUI_TreeMenu::ForwardAccept(bool pressed, float analog) {
    // Any deeper menus must go first, or OnAccept would pass the event down to them instead of
    // acting on the row under the pointer.
    CloseOwnSubmenu();
    SetHasFocus(true);
    Redraw();
    return OnAccept(pressed, analog);
}

std::int32_t cUI_TreeMenu::AcceptRow() {
    cUI_TreeItem* row = CursorItem();
    if (!row || row->enabled == 0) return 1;
    // Set before the row acts, because ScreenJump reads the selected object back to choose and
    // fill its screen.
    SetSelectedRef(row->object);
    if (row->type == cUI_TreeItem::kScreenJump) return ScreenJump(*row);
    if (row->type == cUI_TreeItem::kObjectAction) {
        PlaySample(0);
        const std::int32_t answer = RunItemAction(*row);
        // The root is only marked, not deleted: deleting it here would destroy this menu while its
        // own method is still running.
        FindRootMenu(this)->menuFlags_ |= kCloseRequested;
        return answer;
    }
    // Opens the sub-menu; for a plain row OnRight does nothing.
    return OnRight(true, 1.0f);
}

std::int32_t cUI_TreeMenu::ScreenJump(const cUI_TreeItem& row) {
    std::int32_t id = row.flowNodeId;
    // This id stands for a screen chosen by the selected object: an offer leads to the offer
    // screen, a cup with a non-zero index to the cup screen. Anything else keeps the id as it is.
    if (id == kReplacedJump) {
        const ObjectRef value = GetSelectedRef();
        if (value.type == ObjectType::kLoanOffer || value.type == ObjectType::kTransferOffer)
            id = kOfferJump;
        else if (value.type == ObjectType::kCupDefinition && value.index != 0)
            id = kCupJump;
    }
    cFR_FlowSystem* flow = cFR_FlowSystem::Instance();
    PtrListNode<cFR_Node>* found =
        flow ? flow->FindNode(static_cast<std::uint16_t>(id & 0xFFFF), row.flowNodeKind) : nullptr;
    // An unknown screen leaves the menu open and plays no sound.
    if (!found) return 1;
    const ScreenJumpWay way = g_jumpGate ? g_jumpGate(*found->item) : ScreenJumpWay::kAsUsual;
    // A refused jump still closes the menus, but silently and without entering a screen.
    if (way == ScreenJumpWay::kRefused) {
        FindRootMenu(this)->menuFlags_ |= kCloseRequested;
        return 1;
    }
    PlaySample(2);
    cUI_MenuManager& menus = flow->Menus();
    // The screen the hub stands over.
    cFR_Node* below = menus.GetActiveMenu();
    // In this way the menu flags are not reset, and the screen below stays active only when the
    // new one is a dialog. In the usual way the flags are reset unless a dialog is opened.
    if (way == ScreenJumpWay::kOverOpenMenus) {
        if (below) below->SetActive(found->item->IsDialog());
    } else if (!found->item->IsDialog()) {
        menus.ResetMenuFlags();
    }
    menus.EnterNodeWith(found->item, this, GetSelectedRef(), GetSelectedRef().type != 0, below);
    FindRootMenu(this)->menuFlags_ |= kCloseRequested;
    return 1;
}

// Answers 0 when the row is disabled, its number is outside 1 to kActions or no function is
// registered, 1 when the row was queued, and otherwise the action's own answer.
std::int32_t cUI_TreeMenu::RunItemAction(const cUI_TreeItem& item) {
    if (item.enabled == 0 || item.action < 1 || item.action > kActions) return 0;
    ContextMenuAction action = g_actions[static_cast<std::size_t>(item.action)];
    if (!action) return 0;
    if (WorldStepRunning()) {
        // The opener kept is that of the root menu, the element that started the chain, since the
        // menus themselves are about to close.
        Queued().push_back({item, FindRootMenu(this)->Opener()});
        return 1;
    }
    // Rows chosen earlier act first.
    RunQueuedContextActions();
    return action(item);
}

// Pointer.

std::int32_t cUI_TreeMenu::TakeFocusAt(float, float y) {
    // Focus is taken before the row is looked up, so a point on the header gives the menu focus
    // and still answers 0.
    if (!HasFocus()) SetHasFocus(true);
    const float header = IsLargeStyle() ? kLargeHeaderHeight : kHeaderHeight;
    const float rel = y - GetWorldPosition(false).y - header;
    const std::int32_t rows = std::min(visibleRows_, itemCount_);
    // Must be tested before the division, because the cast rounds towards zero and would turn a
    // point just above the rows into row 0.
    if (rel < 0) return 0;
    const std::int32_t row = static_cast<std::int32_t>(rel / RowHeight());
    if (row >= rows) return 0;
    if (row != cursor_) {
        cursor_ = row;
        Redraw();
    }
    return 1;
}

std::int32_t cUI_TreeMenu::OnMouseButton(bool pressed, float, Float3 point) {
    // A click beside the rows is used up without doing anything.
    if (TakeFocusAt(point.x, point.y) == 0) return 1;
    ForwardAccept(pressed, 0.0f);
    return 1;
}

std::int32_t cUI_TreeMenu::OnMouseMove(Float3 point, bool) {
    return TakeFocusAt(point.x, point.y);
}

bool cUI_TreeMenu::Contains(Float3 point) const {
    const float scale = IsLargeStyle() ? 2.0f : 1.0f;
    const float width = GetScaledWidth() * scale;
    const float height = GetScaledHeight() * scale;
    const Float3 p = GetWorldPosition(false);
    // A large menu is drawn at double size and centred on its position; the others start there. At
    // x 400 with a doubled width of 300, the large one spans 250 to 550.
    const float left = IsLargeStyle() ? p.x - width / 2.0f : p.x;
    return point.x >= left && point.x <= left + width && point.y >= p.y && point.y <= p.y + height;
}

cUI_TreeMenu* cUI_TreeMenu::NodeAt(Float3 point) {
    // Goes from the innermost menu outwards, so where menus overlap the deepest one gets the
    // point. The search ends at this menu and does not go on to its own opener.
    for (cUI_TreeMenu* node = FindInnermostSubmenu(this); node;) {
        if (node->Contains(point)) return node;
        if (node == this) break;
        cUI_Element* up = node->Opener();
        node = up && up->Kind() == kKindTreeMenu ? static_cast<cUI_TreeMenu*>(up) : nullptr;
    }
    return nullptr;
}

// Placement.

float cUI_TreeMenu::ScreenWidth() {
    return cUI_System::kVirtualWidth;
}
float cUI_TreeMenu::ScreenHeight() {
    return cUI_System::kVirtualHeight;
}

void cUI_TreeMenu::PlaceSubmenu() {
    cUI_TreeMenu* sub = submenu_.get();
    if (!sub) return;
    const Float3 p = GetPosition();
    const float rowY = IsLargeStyle() ? static_cast<float>(cursor_ * kLargeRowHeight + 67)
                                      : static_cast<float>(cursor_ * kRowHeight);
    const float y = p.y + rowY;
    // The side this menu opened to first, the other side when the sub-menu
    // would pass the screen's edge there. A sub-menu too wide for either
    // side keeps the side with more room and is shifted inside the screen,
    // so that no row of any level is cut by an edge.
    const float right = p.x + GetWidth();
    const float left = p.x - sub->GetWidth();
    // If the screen were 640 wide, a menu at x 300 with width 200 and a sub-menu of 180 would give
    // 500 + 180 = 680, which does not fit; the left side, at 120, would.
    const bool fitsRight = right + sub->GetWidth() <= ScreenWidth();
    // Opening to the left must not cover a menu further up the chain (the
    // hub's third level once lay over its first).
    bool coversAbove = false;
    for (const cUI_Element* up = opener_; up; up = up->GetParent()) {
        const auto* menu = dynamic_cast<const cUI_TreeMenu*>(up);
        if (!menu) break;
        const float x = menu->GetPosition().x;
        // Covered when the sub-menu's left edge lies before the right edge of a menu that starts
        // left of this one. With this menu at 250, a sub-menu of 180 starts at 70 and covers one
        // that spans 100 to 250.
        coversAbove = coversAbove || (left < x + menu->GetWidth() && x < p.x);
    }
    const bool fitsLeft = left >= 0 && !coversAbove;
    bool opensLeft = opensLeft_ != 0;
    if (opensLeft ? !fitsLeft : !fitsRight) {
        if (opensLeft ? fitsRight : fitsLeft)
            opensLeft = !opensLeft;
        else
            opensLeft = p.x > ScreenWidth() - right;
    }
    // Overrides even the choice by room; the shift below then brings the sub-menu back inside the
    // screen.
    if (coversAbove) opensLeft = false;
    Float3 s{opensLeft ? left : right, y, p.z};
    // The right edge is corrected before the left, so a sub-menu wider than the screen still shows
    // its left edge.
    if (s.x + sub->GetWidth() > ScreenWidth()) s.x = ScreenWidth() - sub->GetWidth();
    if (s.x < 0) s.x = 0;
    // Handed on so that the next level tries the same side first.
    sub->opensLeft_ = opensLeft ? 1 : 0;
    if (s.y < 0)
        s.y = 0;
    else if (s.y + sub->GetHeight() > ScreenHeight())
        s.y = ScreenHeight() - sub->GetHeight();
    sub->SetPosition(s);
}

// Besides moving the menu inside the screen, this sets the side its sub-menus try first: away from
// the edge it was pushed back from.
void cUI_TreeMenu::KeepOnScreen() {
    Float3 p = GetPosition();
    if (p.x < 0) {
        p.x = 0;
        opensLeft_ = 0;
    } else if (p.x + GetWidth() > ScreenWidth()) {
        p.x = ScreenWidth() - GetWidth();
        opensLeft_ = 1;
    }
    if (p.y < 0)
        p.y = 0;
    else if (p.y + GetHeight() > ScreenHeight())
        p.y = ScreenHeight() - GetHeight();
    SetPosition(p);
}

void cUI_TreeMenu::MakeInputTarget(std::int32_t, std::int32_t) {
    Input().focused = this;
}

std::int32_t cUI_TreeMenu::ReleaseResource() {
    // Noted before the release, which lets the answer tell whether anything had been built. The
    // rows are not touched.
    const bool had = background_ || highlight_ || items_;
    ReleaseGeometry();
    return had ? 1 : 0;
}

// Making and closing menus.

cUI_TreeMenu* CreateTreeMenu(std::int32_t kind, cUI_Element* opener, const cUI_TreeItem* source) {
    // The caller owns the menu returned. Null means the kind is out of range, has no initialiser,
    // or its initialiser answered 0.
    if (kind < 1 || kind > 16) return nullptr;
    auto* menu = new cUI_TreeMenu();
    menu->SetFlagA(flag_a::kRebuildDirty, true);
    menu->treeKind_ = kind;
    // Opener, scene and style are set before the initialiser runs, so it can already use them.
    menu->opener_ = opener;
    if (opener) menu->scene = opener->scene;
    if (kind == 1) menu->menuFlags_ |= cUI_TreeMenu::kLargeStyle;
    menu->SetIdWord(kTreeIdWord);
    TreeKindInitialiser init = g_kinds[static_cast<std::size_t>(kind)];
    if (!init || init(*menu, opener, source) == 0) {
        // No menu opens: told as one without rows.
        if (FlowTraceEnabled())
            WriteDebugLine(("Flow: tree menu " + std::to_string(kind) + " rows ").c_str());
        delete menu;
        return nullptr;
    }
    menu->MeasureItems();
    TraceRows(*menu);
    return menu;
}

cUI_TreeMenu* OpenObjectMenu(ObjectRef object, cUI_Element* owner) {
    if (object.type == 0 || object.index == 0) return nullptr;
    std::int32_t kind = 0;
    // Players are tested first and so get kind 11 even if IsPersonType should accept them as well.
    if (object.type == ObjectType::kPlayer)
        kind = 11;
    else if (IsPersonType(object.type) || object.type == ObjectType::kStadium)
        kind = 13;
    else if (IsOfferType(object.type))
        kind = 12;
    else if (object.type == ObjectType::kChairman)
        kind = 13;
    else if (object.type == ObjectType::kFixture)
        kind = 15;
    else
        return nullptr;
    // Lives only for this call, so an initialiser must copy what it needs from the row instead of
    // keeping the pointer.
    cUI_TreeItem record;
    record.object = object;
    cUI_TreeMenu* menu = CreateTreeMenu(kind, owner, &record);
    Input().contextMenu = menu;
    return menu;
}

// Answers 1 when the menu is not the registered context menu; it is then left alone and remains
// the caller's concern. Otherwise it is gone, or was null, and the answer is 0.
std::int32_t ReleaseOpenMenu(cUI_TreeMenu* menu) {
    if (!menu) return 0;
    if (menu == Input().contextMenu) {
        Input().contextMenu = nullptr;
        delete menu;
        return 0;
    }
    return 1;
}

void CloseOpenContextMenu() {
    cUI_Element* context = Input().contextMenu;
    if (!context) return;
    // The owner gets the first chance to close its menu. Only if the same menu is still registered
    // afterwards is it deleted here, which avoids deleting it twice.
    if (cUI_Element* owner = context->GetParent()) owner->CloseContextMenu();
    if (Input().contextMenu == context) {
        Input().contextMenu = nullptr;
        delete context;
    }
}

cUI_TreeMenu* FindInnermostSubmenu(cUI_TreeMenu* menu) {
    while (menu && menu->OpenSubmenu()) menu = menu->OpenSubmenu();
    return menu;
}

// Climbs while the opener is itself a tree menu, so the root's opener is the element outside the
// chain, or null.
cUI_TreeMenu* FindRootMenu(cUI_TreeMenu* menu) {
    while (menu) {
        cUI_Element* up = menu->Opener();
        if (!up || up->Kind() != kKindTreeMenu) break;
        auto* parent = dynamic_cast<cUI_TreeMenu*>(up);
        if (!parent) break;
        menu = parent;
    }
    return menu;
}

void CloseSubmenus(cUI_TreeMenu* menu) {
    if (!menu) return;
    // Innermost first: each step deletes a menu with nothing open below it.
    while (menu->submenu_) {
        // Starts again from the top for each deletion: with B open under this menu and C under B,
        // C goes first, then B, and this menu stays.
        cUI_TreeMenu* parent = menu;
        while (parent->submenu_->submenu_) parent = parent->submenu_.get();
        parent->submenu_.reset();
    }
}

// Passing null takes the kind out of use, since CreateTreeMenu then opens nothing for it.
bool SetTreeKindInitialiser(std::int32_t kind, TreeKindInitialiser initialiser) {
    if (kind < 1 || kind > 15) return false;
    g_kinds[static_cast<std::size_t>(kind)] = initialiser;
    return true;
}

TreeKindInitialiser GetTreeKindInitialiser(std::int32_t kind) {
    return kind >= 0 && kind < cUI_TreeMenu::kKinds ? g_kinds[static_cast<std::size_t>(kind)] : nullptr;
}

void SetScreenJumpGate(ScreenJumpGate gate) {
    g_jumpGate = gate;
}

bool SetContextMenuAction(std::int32_t number, ContextMenuAction action) {
    if (number < 1 || number > cUI_TreeMenu::kActions) return false;
    g_actions[static_cast<std::size_t>(number)] = action;
    return true;
}

// Waiting rows are dropped as well, so none is left to run against functions registered later.
void ClearContextMenuActions() {
    g_actions.fill(nullptr);
    Queued().clear();
}

std::int32_t RunQueuedContextActions() {
    std::int32_t run = 0;
    // An action may choose again (and so queue or run more); each is taken
    // off the queue before it runs.
    std::vector<QueuedAction>& queued = Queued();
    // Asked again for each row: if an action starts a world step, the rest stay queued in their
    // order.
    while (!queued.empty() && !WorldStepRunning()) {
        // A copy, because the erase and the action itself may change the queue.
        const QueuedAction next = queued.front();
        queued.erase(queued.begin());
        // No range check is needed, as RunItemAction queues only rows numbered 1 to kActions. A
        // row whose function has been removed since is dropped and not counted.
        ContextMenuAction action = g_actions[static_cast<std::size_t>(next.row.action)];
        if (!action) continue;
        ++run;
        const std::int32_t answer = action(next.row);
        // The spreadsheet that opened the menu reads its rows again, or
        // redraws its cursor row, as it does when the answer comes back at
        // once.
        if (auto* sheet = dynamic_cast<UIP_LISTVIEW*>(next.opener)) {
            if (answer == 999)
                sheet->SetFlagA(flag_a::kDataDirty, true);
            else
                sheet->MarkCursorRowCellsDirty();
        }
    }
    return run;
}

std::int32_t QueuedContextActionCount() {
    return static_cast<std::int32_t>(Queued().size());
}

// Only the link to the opener is cut; the queued row itself still runs.
void ForgetContextActionOpener(const cUI_Element* opener) {
    for (QueuedAction& queued : Queued()) {
        if (queued.opener == opener) queued.opener = nullptr;
    }
}

}  // namespace varnok::ui
