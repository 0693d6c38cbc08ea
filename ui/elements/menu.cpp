/*
 * Shows and hides a branch of the scene's tree, and loads and saves the settings that decide when.
 * CheckActivation picks an object, tests it and then either hides the menu or, if it is not yet
 * shown, calls Activate. Activate goes through SetShown, which tests the menus below in turn, so
 * one change can run down through nested menus in a single call. The text and binary forms carry
 * the same condition number and three flags; the remembered focus is in neither.
 */
#include "ui/elements/menu.h"

#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "base/r2_values.h"
#include "engine3d/core/matrix.h"
#include "ui/elements/scene_selection.h"
#include "ui/elements/sheet_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/trigger_codes.h"
#include "ui/runtime/ui_condition.h"
#include "ui/runtime/ui_message.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

constexpr std::uint32_t kYellow = 0xFFFFFF00u;
// The direction word of the re-entry message: the menu itself.
constexpr std::uint32_t kDirectionSelf = 304;
constexpr std::uint32_t kMessageFlags = 4;

// Either half being zero makes a reference empty, so a type without an index counts as no object.
bool IsEmptyRef(ObjectRef ref) {
    return ref.type == 0 || ref.index == 0;
}

}  // namespace

cUI_Menu::cUI_Menu() {
    cUI_Menu::Reset();
}

cUI_Element* cUI_Menu::Clone() const {
    auto* copy = new cUI_Menu();
    CopyTo(*copy);
    return copy;
}

void cUI_Menu::Reset() {
    cUI_Element::Reset();
    // Set after the base reset, so that nothing it does to the size can override the menu's own.
    SetWidth(640.0f);
    SetHeight(512.0f);
    activator_ = 0;
    flags_ = kActivateState;
    rememberedFocus = nullptr;
}

void cUI_Menu::SetActivator(std::int32_t number) {
    // A number from a file may be anything; only 1..57 name a condition.
    activator_ = number >= 0 && number <= kMaxActivator ? number : 0;
}

// Falls back to the system's current scene when the menu has none of its own. The result can still
// be null, so callers test it.
cUI_Scene* cUI_Menu::OwnScene() const {
    if (scene) return scene;
    cUI_System* system = cUI_System::Instance();
    return system ? system->CurrentScene() : nullptr;
}

void cUI_Menu::CopyTo(cUI_Menu& target) const {
    if (&target == this) return;
    CopyProperties(*this, target);
    target.activator_ = activator_;
    target.flags_ = flags_;
}

cUI_Element& cUI_Menu::Assign(const cUI_Element& source) {
    if (&source == this) return *this;
    const auto* menu = dynamic_cast<const cUI_Menu*>(&source);
    // A source of another kind has no condition or flags to give: just the element part is
    // assigned, with no menu Reset.
    if (!menu) return cUI_Element::Assign(source);
    Reset();
    menu->CopyTo(*this);
    return *this;
}

std::int32_t cUI_Menu::Rebuild(std::int32_t layer) {
    const cUI_Scene* sc = OwnScene();
    auto clearChanges = [this]() {
        SetFlagA(flag_a::kMatrixDirty, false);
        SetFlagA(flag_a::kColourDirty, false);
        SetFlagA(flag_a::kRebuildDirty, false);
    };
    // The change flags are cleared in the live scene too, although nothing is drawn there.
    if (sc && sc->mode == cUI_Scene::kModeLive) {
        clearChanges();
        return 0;
    }
    // The outline pass returns without clearing the change flags, which leaves them for the normal
    // pass.
    if (layer == -1) {
        DrawSelection();
        return 1;
    }
    DrawBounds(kYellow);
    clearChanges();
    return 1;
}

std::int32_t cUI_Menu::DrawSelection() {
    const engine::EngineMatrix* m = GetMatrix();
    if (!m) return 0;
    return DrawSelectionRect(*this, m->position.x, m->position.y, GetScaledWidth(), GetScaledHeight());
}

void cUI_Menu::SetShown(bool shown) {
    // CheckActivation calls SetShown(false) each time a menu fails its test. Without this return,
    // a menu that stays hidden would mark the focus list for a rebuild every frame.
    if (shown == FlagA(flag_a::kShown)) return;
    cUI_Element::SetShown(shown);
    if (shown) {
        MarkTree(true, false);
        WalkTree(GetChildren(), [](cUI_Element& e) {
            if (e.Kind() == kKindMenu) e.CheckActivation();
        });
    } else {
        rememberedFocus = nullptr;
    }
    if (cUI_Scene* sc = OwnScene()) sc->FocusList().MarkRebuild();
}

std::int32_t cUI_Menu::CheckActivation() {
    cUI_System* system = cUI_System::Instance();
    // The starting choice is the registry's current object; a data parent, if there is one,
    // replaces it below.
    ObjectRef object = system ? system->DataRegistry().currentObject : ObjectRef{};
    bool hasParent = false;
    bool haveObject = true;
    cUI_NavStore& store = GetNavStore();
    if (cUI_Element* parent = store.GetDataParent()) {
        hasParent = true;
        object = parent->GetSelectedRef();
        // A parent with rows narrows the choice to one row: the row numbered by store.index when
        // parentSelection is -1, otherwise the marked row of that number. A row object without a
        // source behind it gives an empty reference.
        if (const cUI_SheetSource* rows = parent->GetRowSource()) {
            if (!rows->HasRowSource())
                object = ObjectRef{};
            else if (store.parentSelection == -1)
                object = rows->GetRowRef(store.index);
            else
                object = rows->GetMarkedRowRef(store.parentSelection);
            // A spreadsheet that cannot be tagged falls back to its selected object when the row
            // gave nothing.
            if (IsEmptyRef(object) && parent->Kind() == kKindSpreadSheet && !parent->IsTaggable())
                object = parent->GetSelectedRef();
        }
        if (IsEmptyRef(object)) haveObject = false;
    }
    bool activate = false;
    // A condition takes precedence, and the parent's object is then just what it is asked about.
    // With the activate state off the answer is reversed, so the menu shows while the condition
    // fails. With neither a condition nor a parent, the menu keeps its present visibility.
    if (activator_ != 0) {
        const bool holds = TestUiCondition(activator_, object, this) != 0;
        activate = ActivateState() ? holds : !holds;
    } else if (hasParent) {
        activate = haveObject;
    } else {
        return 1;
    }
    if (!activate) {
        SetShown(false);
        return 1;
    }
    // Only a hidden menu is activated; otherwise the re-entry event would start over every frame.
    if (!FlagA(flag_a::kShown)) Activate();
    return 1;
}

void cUI_Menu::Activate() {
    // Comes first because it also tests the menus below, so their own activation is finished
    // before the events of this subtree are rewound.
    SetShown(true);
    TriggerEventOnTree(*this, kTriggerReEntry, true, false);
    // Rewound and stopped; the message below starts the menu's own event.
    TriggerEventTree(kTriggerReEntry, false);
    if (cUI_Scene* sc = OwnScene()) {
        sc->Messages().Send(kTriggerReEntry, kUserSender, IdWord(), kDirectionSelf, kMessageFlags, 0, 0, -1);
    }
}

std::int32_t cUI_Menu::WriteText(R2Tree& writer) {
    if (!writer.BeginBlock(kBlockName)) return 0;
    R2NodeBuffer& n = writer.Nodes();
    n.AddInt("m_activator", activator_, 0);
    n.AddInt("m_modal", IsModal() ? 1 : 0, 0);
    n.AddInt("m_activate_state", ActivateState() ? 1 : 0, 1);
    n.AddInt("m_listen", Listens() ? 1 : 0, 0);
    const std::int32_t ok = cUI_Element::WriteText(writer);
    return writer.EndBlock(kBlockName) && ok ? 1 : 0;
}

std::int32_t cUI_Menu::ReadText(R2Block& block, bool partial) {
    R2Block kind;
    block.FindBlock(2, kind, kBlockName);
    if (!kind.found) return 0;
    R2Block base;
    kind.FindBlock(2, base, "[base info]");
    if (!base.found || !cUI_Element::ReadText(base, partial)) return 0;
    // A partial read takes the element's settings alone and keeps the condition and flags.
    if (partial) return 1;
    SetActivator(R2Int(kind, "m_activator", 0));
    SetModal(R2Int(kind, "m_modal", 0) != 0);
    SetActivateState(R2Int(kind, "m_activate_state", 1) != 0);
    SetListen(R2Int(kind, "m_listen", 0) != 0);
    return 1;
}

std::int32_t cUI_Menu::WriteBinary(ByteWriter& out) {
    ElementRecord record = PrepareRecord();
    WriteRecord(record);
    WriteElementRecord(out, record);
    out.i32(activator_);
    out.u32(flags_ & (kModal | kActivateState | kListen));
    if (EventSystem()) EventSystem()->WriteBinary(out);
    return 1;
}

std::int32_t cUI_Menu::ReadBinary(ByteReader& in, const ElementRecord& record) {
    // Checked before anything is applied, so a block that is too short leaves the menu untouched.
    if (!in.has(kKindBytes)) return 0;
    ReadRecord(record);
    const std::int32_t activator = in.i32();
    const std::uint32_t flags = in.u32();
    SetActivator(activator);
    // Replaces the whole flag word but keeps only the three known bits: 0xFF is stored as 7.
    flags_ = flags & (kModal | kActivateState | kListen);
    if (record.evAmount > 0 && !EnsureEventSystem().ReadBinary(in, record.evAmount)) return 0;
    return 1;
}

}  // namespace varnok::ui
