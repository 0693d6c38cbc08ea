#pragma once
// cUI_TreeMenu (kind 90): a pop-up column of text rows. A row can open a
// sub-menu beside its menu, jump to a screen of the flow chart or run an
// action on a game object. Tree menus are made at run time, never loaded
// from scene files: the hub menu (tree kind 1, the large style) by the hub
// key, sub-menus from rows of other tree menus, and context menus on game
// objects through OpenObjectMenu. A tree kind's initialiser fills the rows.
//
// The menu draws itself from three cached sprite objects built through the
// UI's sprite batch: background (header, rows, footer), the cursor
// highlight, and the items (arrows, icons, texts, scroll arrows).
//
// A menu's position is the top-left corner of its rectangle on the 640 x 512
// virtual screen; tree menus do not inherit their opener's transform.
//
// Main thread only. The open context menu and the hub menu are the input
// state's pointers (Input().contextMenu, Input().hubTreeMenu).

#include <array>
#include <cstdint>
#include <memory>

#include "ui/elements/element.h"

namespace varnok::engine {
struct Clump;
struct EngineCamera;
struct EngineRect;
struct EngineTexture;
}  // namespace varnok::engine

namespace varnok::ui {

class cUI_TreeMenu;
class cFR_Node;

struct cUI_TreeItem {
    static constexpr std::int32_t kPlain = 0;
    static constexpr std::int32_t kScreenJump = 1;
    static constexpr std::int32_t kObjectAction = 2;
    static constexpr std::int32_t kSubMenu = 3;
    static constexpr std::size_t kTextChars = 64;

    // Takes the text as a format without arguments ("%%" gives one '%'),
    // upper-cases it and keeps at most 63 characters; null changes nothing.
    void SetText(const char* text);
    // Copies a name as it stands (no format), upper-cased, at most 63 characters.
    void SetName(const char* name);
    const char* Text() const { return text.data(); }

    std::int32_t type = kPlain;
    std::int32_t subMenuKind = 0;
    std::array<char, kTextChars> text{};
    ObjectRef object{};
    std::int32_t textWidth = 0;
    std::int32_t iconWidth = 0;
    std::int32_t flowNodeId = 0;
    std::int32_t flowNodeKind = 0;
    std::int32_t action = 0;
    std::int32_t enabled = 1;
};

// Fills a new menu's rows (SetItems); source is the row the menu was opened
// from, or a record holding only the object of a context menu. Non-zero
// when the menu is to be shown.
using TreeKindInitialiser = std::int32_t (*)(cUI_TreeMenu& menu, cUI_Element* opener,
                                             const cUI_TreeItem* source);
// One context-menu action of the front end: 0 not applicable, 1 done, 999
// done and the owner must read its data again.
using ContextMenuAction = std::int32_t (*)(const cUI_TreeItem& row);

// How a screen jump of a tree menu goes: as usual (every open menu closes
// before a screen that is not a dialog), over the open menus (the active
// one stays open, inactive, beneath the screen entered, which can lead
// back to it), or refused (nothing entered).
enum class ScreenJumpWay : std::int32_t { kAsUsual, kOverOpenMenus, kRefused };
// The front end's say over a screen jump to the flow node `target`; null:
// every jump goes as usual.
using ScreenJumpGate = ScreenJumpWay (*)(const cFR_Node& target);

// A texture page rectangle in texture units.
struct TreeIcon {
    std::int32_t page = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class cUI_TreeMenu : public cUI_Element {
public:
    static constexpr std::uint32_t kOwnsItems = 1u << 0;
    static constexpr std::uint32_t kCloseRequested = 1u << 1;
    static constexpr std::uint32_t kLargeStyle = 1u << 2;
    static constexpr std::int32_t kKinds = 17;  // tree kinds 0..16
    static constexpr std::int32_t kActions = 29;
    static constexpr std::int32_t kDefaultVisibleRows = 10;
    static constexpr std::int32_t kRowHeight = 19;
    static constexpr std::int32_t kLargeRowHeight = 38;
    static constexpr std::int32_t kHeaderHeight = 34;
    // The cursor row's highlight, one unit below the row's top: the room a
    // row's text has.
    static constexpr std::int32_t kHighlightHeight = 16;
    static constexpr std::int32_t kLargeHighlightHeight = 32;
    static constexpr std::int32_t kLargeHeaderHeight = 92;
    static constexpr std::int32_t kFooterHeight = 42;
    static constexpr std::int32_t kLeftCap = 22;
    static constexpr std::int32_t kRightCap = 26;
    static constexpr std::int32_t kReplacedJump = 611;
    static constexpr std::int32_t kOfferJump = 9996;
    static constexpr std::int32_t kCupJump = 7154;

    cUI_TreeMenu();
    ~cUI_TreeMenu() override;

    cUI_Element* Clone() const override;
    void Reset() override;
    // Updates the geometry, draws background, highlight and items, then the
    // open sub-menu; -1 does nothing. 1 when drawn.
    std::int32_t Rebuild(std::int32_t layer) override;
    cUI_Element* GetParent() const override { return opener_; }
    std::int32_t OnLeft(bool pressed, float analog) override;
    std::int32_t OnRight(bool pressed, float analog) override;
    std::int32_t OnUp(bool pressed, float analog) override;
    std::int32_t OnDown(bool pressed, float analog) override;
    std::int32_t OnAccept(bool pressed, float analog) override;
    std::int32_t ReleaseResource() override;
    // Pointer button: closes the sub-menus below this one, then OnAccept.
    std::int32_t ForwardAccept(bool pressed, float analog);
    // Pointer over the menu at virtual-screen y: the row under it becomes
    // the cursor row; 0 above the first or below the last row.
    std::int32_t TakeFocusAt(float x, float y);
    // The pointer's button on this menu: the row under the pointer becomes
    // the cursor row, then ForwardAccept (a release takes the row). Off the
    // rows (header, footer) nothing is taken; answers 1.
    std::int32_t OnMouseButton(bool pressed, float scale, Float3 point) override;
    // The pointer over this menu moves its cursor (TakeFocusAt).
    std::int32_t OnMouseMove(Float3 point, bool held) override;
    // True when a virtual-screen point lies on this menu's rectangle: from
    // its position, the top-left corner (the top centre, and twice the size,
    // in the large style).
    bool Contains(Float3 point) const;
    // The menu of this menu's open chain under the point, innermost first;
    // null when none.
    cUI_TreeMenu* NodeAt(Float3 point);

    static void CopyKindProperties(const cUI_TreeMenu& source, cUI_TreeMenu& destination);

    // Releases the three geometries through the release queue; rebuild dirty.
    void ReleaseGeometry();
    // 1 when the three geometries were built now; 0 when they existed.
    std::int32_t BuildGeometry();
    void DrawHeader(float& y);
    void DrawRows(float& y);
    void DrawFooter(float& y);
    void DrawItems(float y);
    void DrawHighlight(float y);
    // Builds when needed and places the geometries at the menu's position.
    void UpdateGeometry();
    // Makes this menu the element that receives input actions.
    void MakeInputTarget(std::int32_t, std::int32_t);

    // Borrows `array` (or allocates `count` items when null); nothing for
    // count <= 0. Every item is enabled; the visible rows drop to count.
    void SetItems(cUI_TreeItem* array, std::int32_t count);
    // Widths of every item's text and icon, then the menu's size.
    void MeasureItems();
    // The row's icon: the hub's fixed table in the large style, a country's
    // flag otherwise; false when the row has none.
    bool GetItemIcon(const cUI_TreeItem& item, std::int32_t row, TreeIcon* icon) const;
    // Runs the row's context-menu action; 0 for a disabled row, an action
    // outside 1..29 or one without a function. Actions write world records:
    // while a world step runs the row waits in the action queue (answer 1)
    // and runs, with the actions queued before it, once the step has ended
    // (RunQueuedContextActions).
    std::int32_t RunItemAction(const cUI_TreeItem& item);
    void PlaceSubmenu();
    void KeepOnScreen();

    // The row under the cursor, or null.
    cUI_TreeItem* CursorItem();
    cUI_TreeItem* Item(std::int32_t i);
    std::int32_t ItemCount() const { return itemCount_; }
    std::int32_t Cursor() const { return cursor_; }
    std::int32_t TopRow() const { return DataRow(); }
    std::int32_t RowCount() const { return rowCount_; }
    std::int32_t VisibleRows() const { return visibleRows_; }
    std::int32_t TreeKind() const { return treeKind_; }
    std::int32_t TextWidth() const { return textWidth_; }
    std::int32_t IconWidth() const { return iconWidth_; }
    std::uint32_t MenuFlags() const { return menuFlags_; }
    bool IsLargeStyle() const { return (menuFlags_ & kLargeStyle) != 0; }
    bool CloseRequested() const { return (menuFlags_ & kCloseRequested) != 0; }
    bool OpensLeft() const { return opensLeft_ != 0; }
    cUI_TreeMenu* OpenSubmenu() const { return submenu_.get(); }
    cUI_Element* Opener() const { return opener_; }
    // The alpha the pieces are drawn with.
    std::uint8_t Alpha() const;
    float RowHeight() const { return IsLargeStyle() ? kLargeRowHeight : kRowHeight; }
    // The size the menu font's texts are drawn and measured at: a font
    // whose capitals stand taller than the highlight is drawn down to it,
    // so that each text stays inside its row; 1 for a font that fits.
    float TextScale(float fontLineHeight) const {
        const float room = static_cast<float>(IsLargeStyle() ? kLargeHighlightHeight : kHighlightHeight);
        return fontLineHeight > room ? room / fontLineHeight : 1.0f;
    }

    // The menu's screen: the virtual screen.
    static float ScreenWidth();
    static float ScreenHeight();
    // The large style's dimming backdrop leaves out what the opaque panel
    // drawn over it covers (see DrawHeader); on, it is drawn whole (tests
    // compare the two ways' frames).
    static void DrawWholeBackdrop(bool on);
    // The layers drawn before the hub leave out what its opaque panel covers
    // (see InputTreeMenuCoversOpaquely); on, they are drawn whole (tests
    // compare the two ways' frames).
    static void DrawLayersUnderPanel(bool on);
    // The pixels of the camera's frame buffer that the panel (header, rows
    // and footer, the first pieces drawn after the backdrop) replaces when
    // drawn at the menu's position: every pixel whose square lies inside the
    // panel. Builds the geometry when needed. False when the panel is
    // see-through (see PanelIsOpaque) or covers no whole pixel.
    bool OpaquePanelPixels(const engine::EngineCamera& camera, engine::EngineRect* rect);

private:
    friend cUI_TreeMenu* CreateTreeMenu(std::int32_t kind, cUI_Element* opener, const cUI_TreeItem* source);
    friend void CloseSubmenus(cUI_TreeMenu* menu);
    std::int32_t AcceptRow();
    std::int32_t ScreenJump(const cUI_TreeItem& row);
    void Redraw() { SetFlagA(flag_a::kRebuildDirty, true); }
    void FreeItems();
    // True when the header, row and footer pieces the panel is made of
    // write every pixel they cover opaquely: drawn at alpha 255 from texels
    // of alpha 255.
    bool PanelIsOpaque() const;
    void CloseOwnSubmenu();

    std::uint32_t menuFlags_ = 0;
    engine::Clump* background_ = nullptr;
    engine::Clump* highlight_ = nullptr;
    engine::Clump* items_ = nullptr;
    std::int32_t itemCount_ = 0;
    cUI_Element* opener_ = nullptr;
    cUI_TreeItem* itemArray_ = nullptr;
    std::unique_ptr<cUI_TreeItem[]> ownedItems_;
    std::int32_t treeKind_ = 0;
    std::int32_t textWidth_ = -1;
    std::int32_t iconWidth_ = -1;
    std::int32_t cursor_ = 0;
    std::int32_t visibleRows_ = kDefaultVisibleRows;
    std::unique_ptr<cUI_TreeMenu> submenu_;
    std::int32_t opensLeft_ = 0;
    std::int32_t rowCount_ = 0;
    // The panel's extent from the menu's position, in virtual units (its
    // left edge is the position), and whether it was opaque, as last built.
    float panelTop_ = 0;
    float panelBottom_ = 0;
    float panelRight_ = 0;
    bool panelOpaque_ = false;
};

// A new menu of tree kind 1..16 opened by `opener` from `source`, filled
// by the kind's initialiser; null for another kind, a kind without an
// initialiser or an initialiser that answers 0. The caller owns the menu.
cUI_TreeMenu* CreateTreeMenu(std::int32_t kind, cUI_Element* opener, const cUI_TreeItem* source);
// The context menu of a game object, owned by `owner`: kind 11 for a
// player, 13 for a person or a stadium, 12 for an offer or contract, 13 for
// a chairman, 15 for a fixture; null for an empty object or another type.
// The menu becomes the open context menu.
cUI_TreeMenu* OpenObjectMenu(ObjectRef object, cUI_Element* owner);
// 0 for null; the open context menu is deleted (0); any other menu answers
// 1 and the caller deletes it.
std::int32_t ReleaseOpenMenu(cUI_TreeMenu* menu);
// Closes the open context menu through its owner (which deletes it), or
// deletes it when it has no owner that does.
void CloseOpenContextMenu();
cUI_TreeMenu* FindInnermostSubmenu(cUI_TreeMenu* menu);
cUI_TreeMenu* FindRootMenu(cUI_TreeMenu* menu);
// Closes the open sub-menu chain below the menu, innermost first.
void CloseSubmenus(cUI_TreeMenu* menu);

// Sets one kind's initialiser (1..15); the front end's menus
// (RegisterFrontEnd) and tests install theirs this way. False for another
// kind.
bool SetTreeKindInitialiser(std::int32_t kind, TreeKindInitialiser initialiser);
TreeKindInitialiser GetTreeKindInitialiser(std::int32_t kind);
// Sets the gate every screen jump asks first (null: none).
void SetScreenJumpGate(ScreenJumpGate gate);
// Sets one of the 29 context-menu actions; false for another number.
bool SetContextMenuAction(std::int32_t number, ContextMenuAction action);
// Clears every context-menu action and drops the queued ones.
void ClearContextMenuActions();
// Runs the actions chosen while a world step ran, in the order chosen,
// unless a step still runs; an answer of 999 marks the spreadsheet that
// opened the menu for new rows. The number run.
std::int32_t RunQueuedContextActions();
// The number of actions waiting for a world step to end.
std::int32_t QueuedContextActionCount();
// An element going away: queued actions no longer report to it.
void ForgetContextActionOpener(const cUI_Element* opener);

// The tree menus of the input state drawn in a scene's layer 5: the hub
// menu (attached to the scene, deleted when it asked to close) when the
// scene belongs to the active menu, and the open context menu when it
// belongs to the scene (closed when its owner is no longer shown or its
// owner's scene is not the active menu's). The number drawn.
std::int32_t DrawInputTreeMenus(cUI_Scene& scene, bool activeMenuScene);
// True when a tree menu of the input state will draw in the scene's layer 5.
bool HasInputTreeMenuFor(const cUI_Scene& scene, bool activeMenuScene);
// The pixels of the camera's frame buffer the open hub, drawn in the
// scene's layer 5 (when it is the active menu's), replaces with its opaque
// panel (see cUI_TreeMenu::OpaquePanelPixels); false when it draws none.
bool InputTreeMenuCoversOpaquely(cUI_Scene& scene, bool activeMenuScene, const engine::EngineCamera& camera,
                                 engine::EngineRect* rect);

}  // namespace varnok::ui
