#pragma once
// cUI_Menu (kind 5): the node of a scene's tree under which one page or
// panel hangs. It draws nothing while the scene runs; each frame it shows or
// hides its whole subtree by its activation test: a numbered UI condition
// asked about the selected object, or, without one, whether its data parent
// has an object in the row the menu follows. A menu that becomes shown
// restarts the re-entry event (kTriggerReEntry) of its subtree. A menu can also be the
// scene's listening menu, which hears the messages sent to other elements;
// the shown menu of the highest focus order leads the focus list.

#include <cstdint>

#include "ui/elements/element.h"
#include "ui/runtime/trigger_codes.h"

namespace varnok::ui {

class cUI_Menu : public cUI_Element {
public:
    static constexpr const char* kBlockName = "[menu]";
    static constexpr std::size_t kKindBytes = 8;
    // Condition numbers run 1..57; 0 is "no condition".
    static constexpr std::int32_t kMaxActivator = 57;
    // Flag word bits.
    static constexpr std::uint32_t kModal = 1u << 0;
    static constexpr std::uint32_t kActivateState = 1u << 1;
    static constexpr std::uint32_t kListen = 1u << 2;

    cUI_Menu();

    cUI_Element* Clone() const override;
    // The element's reset, then the virtual screen's size (640 x 512), no
    // condition, shown while the condition holds, no remembered focus.
    void Reset() override;
    // Run mode: nothing drawn (0). Layer -1: the selection outline. Editing
    // modes: the rectangle and both diagonals in opaque yellow.
    std::int32_t Rebuild(std::int32_t layer) override;
    std::int32_t DrawSelection() override;
    // Shows or hides the subtree. Showing marks the subtree for a data
    // refresh and tests the menus below; hiding forgets the remembered
    // focus; either way the scene's focus list is rebuilt. Nothing when the
    // shown flag already has that value.
    void SetShown(bool shown) override;
    std::int32_t WriteText(R2Tree& writer) override;
    // Finds "[menu]" among the children of `block`, then its "[base info]";
    // 0 when either is missing or the base read fails.
    std::int32_t ReadText(R2Block& block, bool partial) override;
    std::int32_t WriteBinary(ByteWriter& out) override;
    // The kind's binary reader: the common record, the 8-byte kind block,
    // then the events. 0 when the block is short or the events cannot be read.
    std::int32_t ReadBinary(ByteReader& in, const ElementRecord& record);

    // The element settings (the target gets a fresh id), the condition and
    // the three flags; nothing when target is this menu.
    void CopyTo(cUI_Menu& target) const;
    cUI_Element& Assign(const cUI_Element& source) override;

    // The activation test, once per frame for every menu of the scene; 1.
    std::int32_t CheckActivation() override;
    bool IsListeningMenu() const override { return (flags_ & kListen) != 0; }

    std::int32_t Activator() const { return activator_; }
    // A number outside 0..57 is taken as 0.
    void SetActivator(std::int32_t number);
    bool IsModal() const { return (flags_ & kModal) != 0; }
    void SetModal(bool v) { SetFlag(kModal, v); }
    bool ActivateState() const { return (flags_ & kActivateState) != 0; }
    void SetActivateState(bool v) { SetFlag(kActivateState, v); }
    bool Listens() const { return (flags_ & kListen) != 0; }
    void SetListen(bool v) { SetFlag(kListen, v); }

private:
    void SetFlag(std::uint32_t bit, bool v) { flags_ = v ? (flags_ | bit) : (flags_ & ~bit); }
    void Activate();
    cUI_Scene* OwnScene() const;

    std::int32_t activator_ = 0;
    std::uint32_t flags_ = kActivateState;
};

}  // namespace varnok::ui
