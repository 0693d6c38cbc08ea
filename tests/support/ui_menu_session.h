#pragma once
// A started UI with one open, active menu whose scene is current, and a
// helper to put rectangles into that scene.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "base/byte_io.h"
#include "tests/support/ui_session.h"
#include "ui/elements/element_id.h"
#include "ui/elements/poly.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"

namespace varnok::test {

// A rectangle that keeps the data it is given and counts its input.
class Panel : public ui::cUI_Poly {
public:
    std::int32_t OnLeft(bool pressed, float) override { return Count(1, pressed); }
    std::int32_t OnRight(bool pressed, float) override { return Count(2, pressed); }
    std::int32_t OnUp(bool pressed, float) override { return Count(3, pressed); }
    std::int32_t OnDown(bool pressed, float) override { return Count(4, pressed); }
    std::int32_t OnAccept(bool pressed, float analog) override {
        Count(11, pressed);
        return ui::cUI_Poly::OnAccept(pressed, analog);
    }
    std::int32_t OnBack(bool pressed) override { return Count(12, pressed); }
    const char* GetText() const override { return text.c_str(); }
    void SetDataText(const char* t) override { text = t ? t : ""; }
    void SetDataValue(std::int32_t v) override { value = v; }

    std::int32_t Count(std::int32_t action, bool pressed) {
        ++calls[static_cast<std::size_t>(action)];
        if (pressed) ++presses[static_cast<std::size_t>(action)];
        return uses[static_cast<std::size_t>(action)];
    }

    std::string text;
    std::int32_t value = -1;
    std::array<int, 19> calls{};
    std::array<int, 19> presses{};
    // What each handler answers (0: not used, so the dispatch moves the focus).
    std::array<std::int32_t, 19> uses{};
};

class UIMenuSession : public UISession {
protected:
    void SetUp() override {
        UISession::SetUp();
        ui::cFR_Menu menuTemplate;
        menuTemplate.SetId(7, ui::kFlowMenu);
        menuNode_ = static_cast<ui::cFR_Menu*>(System().Flow().Menus().EnterNode(&menuTemplate, nullptr));
        ASSERT_NE(menuNode_, nullptr);
        scene_ = menuNode_->Scene();
        System().SetCurrentScene(scene_);
        ui::ResetInputState();
    }
    void TearDown() override {
        ui::ResetInputState();
        UISession::TearDown();
    }

    // A focusable rectangle centred at (x, y) of size w x h, at the top
    // level or under a parent.
    Panel* AddPanel(std::uint32_t id, float x, float y, float w = 20, float h = 20,
                    ui::cUI_Element* parent = nullptr) {
        auto* p = new Panel();
        p->SetIdWord(ui::MakeIdWord(ui::kKindPoly, id));
        p->SetPosition({x, y, 0});
        p->SetWidth(w);
        p->SetHeight(h);
        p->SetFocusable(true);
        if (parent) {
            parent->GetChildren().Append(p);
            ui::SetParentLink(*p, parent);
        } else {
            scene_->Elements().Append(p);
        }
        return p;
    }

    // One frame without drawing (the session has no camera): the clock's
    // tick restores the budget, then the scene's frame work and its close.
    void Frame() {
        System().DataRegistry().ResetFrameBudget();
        Scene().UpdateFrame();
        Scene().EndFrame();
    }
    // Marks a field's entry in the registry's field table with the flags.
    void SetFieldInfo(std::int32_t field, std::uint32_t flags) {
        ByteWriter w;
        w.u32(0);
        w.u32(0);
        w.i32(1);
        w.u32(0);
        w.u32(1);
        w.u32(static_cast<std::uint32_t>(field) | flags);
        ASSERT_EQ(System().DataRegistry().ReadNameRecords(w.data(), false), 1);
    }

    ui::cFR_Menu* Menu() { return menuNode_; }
    ui::cUI_Scene& Scene() { return *scene_; }

private:
    ui::cFR_Menu* menuNode_ = nullptr;
    ui::cUI_Scene* scene_ = nullptr;
};

}  // namespace varnok::test
