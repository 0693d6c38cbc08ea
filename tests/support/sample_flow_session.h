#pragma once
// The sample game's front end headless, as the start-up makes it: the
// sample data folder, the base system, the data registry, the flow chart
// with its questions and menu callbacks, and a core worker; frames run as
// the main loop runs them, and named elements of the open menu are clicked
// and pressed as a person would. Everything set is put back afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/core_flags.h"
#include "engine3d/world/toolkit_2d.h"
#include "frontend/core_step.h"
#include "frontend/field_registrars.h"
#include "frontend/flow_words.h"
#include "frontend/front_end.h"
#include "frontend/front_end_words.h"
#include "frontend/menu_callbacks.h"
#include "frontend/person_search_filters.h"
#include "frontend/save_slots.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "people/user_manager.h"
#include "platform/path.h"
#include "tests/support/lineup_repair.h"
#include "tests/support/sample_data.h"
#include "tests/support/ui_session.h"
#include "ui/elements/camera.h"
#include "ui/elements/element.h"
#include "ui/elements/widget_support.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "world/core_worker.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

// The lines the debug output hook received while a test keeps them.
inline std::vector<std::string>& TraceLines() {
    static std::vector<std::string> lines;
    return lines;
}
inline void KeepTraceLine(const char* text) {
    TraceLines().emplace_back(text);
}

class SampleFlowSession : public test::UISession {
protected:
    // The players' attribute generator's state where a program's start
    // leaves it.
    static constexpr std::uint32_t kProgramStartAttributeState = 54321;

    void SetUp() override {
        UISession::SetUp();
        previous_ = platform::BaseFolder();
        platform::SetBaseFolder(test::SampleDataFolder());
        platform::InvalidatePathCache();
        Base().Start();
        // The data names and fields from the sample folder, as at start-up.
        ASSERT_NE(ui::cUI_DataRegistry::Instance(), nullptr);
        ui::cUI_DataRegistry::Instance()->Clear();
        ASSERT_EQ(ui::cUI_DataRegistry::Instance()->Start(), 1);
        GetLoggedUser().ResetForNewGame();
        // The screens' program-wide choices as at start-up, whatever an
        // earlier test in the process left.
        ResetSearchSettings();
        ResetSearchChoices();
        SetCoreWorker(&worker_);
        // As the start-up does: the project, the questions, the first menu.
        ASSERT_EQ(Flow().LoadProject("assets\\world\\varnok.prj"), 1);
        ASSERT_EQ(RegisterFlowQuestions(), 1);
        ASSERT_EQ(RegisterMenuCallbacks(), 1);
        ASSERT_EQ(Flow().StartLoaded(), 1);
        Frames(1);
    }
    void TearDown() override {
        worker_.Wait();
        // The fonts' 2D toolkit draws into the camera: closed before it
        // goes (the engine's own stop here leaves the toolkit open).
        if (camera_) engine::Close2DToolkit();
        camera_.reset();
        SetCoreWorker(nullptr);
        System().SetCurrentScene(nullptr);
        Flow().Reset();
        DestroyWorld();
        GetLoggedUser().ResetForNewGame();
        GetCoreFlags() = CoreFlags{};
        FastForwardEndPending = 0;
        FastForwardStopRequest = 0;
        FastForwardRefused = kFastForwardStarted;
        GameModeChoice = 0;
        ResetSearchSettings();
        ResetSearchChoices();
        ResetSlotState();
        SetSlotFolder("");
        Options() = FrontEndOptions{};
        platform::SetBaseFolder(previous_);
        platform::InvalidatePathCache();
        UISession::TearDown();
    }

    // The sample fonts, loaded as the start-up loads them once the view's
    // camera stands, so that texts are measured as the window draws them
    // (the layout checks read their widths).
    void LoadFonts() {
        // The folders of the sample set's preferences (the UI started before
        // the base folder was the sample's).
        ASSERT_TRUE(System().ReadPrefs());
        camera_ = std::make_unique<ui::cUI_Camera>();
        camera_->ResetView(true, true);
        camera_->ResizeRasters(ui::cUI_Camera::kRasterWidth, ui::cUI_Camera::kRasterHeight, 0, 0);
        ASSERT_TRUE(System().LoadFonts(camera_.get()));
        ASSERT_NE(ui::UIFont(1), nullptr);
        ASSERT_GT(ui::UIFont(1)->GetStringWidth("X"), 0.0f);
    }

    ui::cFR_FlowSystem& Flow() { return System().Flow(); }
    ui::cUI_MenuManager& Menus() { return Flow().Menus(); }
    ui::cFR_Menu* Active() { return static_cast<ui::cFR_Menu*>(Menus().GetActiveMenu()); }
    std::string Screen() {
        ui::cFR_Menu* menu = Active();
        return menu ? menu->fileName : std::string("(none)");
    }
    // Frames of the chart as the main loop runs them: the menus run, and the
    // core worker takes a step whenever the world has a day to pass or a
    // load or save request to serve.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Menus().Update();
            GameWorld* world = CurrentWorld();
            if (world && (world->Clock().GetTarget() != 0 || world->RequestWord() != 0) &&
                worker_.Start(world) == 1)
                worker_.Wait();
        }
    }
    // Runs frames until the chart has settled on a menu: no If node waiting
    // and no node left to close (bounded by `limit` frames).
    void Settle(int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            Frames(1);
            bool waiting = false;
            for (auto* n = Menus().OpenNodes().First(); n; n = n->next)
                waiting = waiting || n->item->Kind() == ui::kFlowIf || n->item->GetExit();
            if (!waiting) return;
        }
        std::string waiting;
        for (auto* n = Menus().OpenNodes().First(); n; n = n->next)
            if (n->item->Kind() == ui::kFlowIf || n->item->GetExit())
                waiting += " " + std::to_string(n->item->Id());
        ADD_FAILURE() << "the chart did not settle (on " << Screen() << ", waiting:" << waiting << ")";
    }
    ui::cUI_Element* Element(const char* name) {
        ui::cFR_Menu* menu = Active();
        if (!menu || !menu->Scene()) return nullptr;
        return menu->Scene()->FindElementByName(name);
    }
    // A click on a named element of the open menu: it navigates by its store.
    void Click(const char* name) {
        ui::cUI_Element* element = Element(name);
        ASSERT_NE(element, nullptr) << name << " on " << Screen();
        System().SetCurrentScene(Active()->Scene());
        ASSERT_EQ(element->Navigate(), 1) << name << " on " << Screen();
        SCOPED_TRACE(name);
        Settle();
    }

    // A quick start whose world seed is the one the scene clock's `time`
    // gives, so that two starts at one time build the same world.
    void QuickStartAt(float time) {
        System().Clock().time = time;
        // The players' fitness generator lives for the program's run and is
        // never reseeded: it is put where a program's start leaves it, so
        // that two starts at one time draw the same fitness too.
        SetAttributeRandomState(kProgramStartAttributeState);
        Click("QuickStart");
        ASSERT_EQ(Screen(), "homemenu.mnu");
    }
    // Home, from the day's results (CONTINUE) or any other screen (HOME).
    void Home() {
        if (Screen() == "resultsmenu.mnu") Click("Continue");
        if (Screen() != "homemenu.mnu") Click("NavHome");
        ASSERT_EQ(Screen(), "homemenu.mnu");
    }
    // Home's QUIT, answered yes: the title screen.
    void QuitToTitle() {
        Click("NavQuit");
        ASSERT_EQ(Screen(), "quitmenu.mnu");
        Click("Yes");
    }
    // Enter pressed and released on a named element of the open menu (a
    // button commits its field, then navigates).
    void Press(const char* name) {
        ui::cUI_Element* element = Element(name);
        ASSERT_NE(element, nullptr) << name << " on " << Screen();
        System().SetCurrentScene(Active()->Scene());
        element->OnAccept(true, 0.0f);
        element->OnAccept(false, 0.0f);
        SCOPED_TRACE(name);
        Settle();
    }
    // The open menu's scene frames without drawing (no camera here): the
    // scene clock one step on (the scene's events run), the budget
    // restored, the data fields refreshed, the frame closed.
    void ShowFrames(int count) {
        for (int i = 0; i < count; ++i) {
            ui::cUI_Scene* scene = Active() ? Active()->Scene() : nullptr;
            ASSERT_NE(scene, nullptr) << Screen();
            System().SetCurrentScene(scene);
            scene->StepTo(System().Clock().time + 1.0f);
            System().DataRegistry().ResetFrameBudget();
            scene->UpdateFrame();
            scene->EndFrame();
        }
    }

    // The user replaces every injured player of his tactic by a fit one of
    // his squad who is not in it, as on the tactics page.
    void ReplaceInjured() {
        Tactic* tactic = CurrentUsers()->CurrentUser()->PreferredTactic();
        const Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
        ASSERT_TRUE(tactic && club);
        test::ReplaceUnfitPlayers(*tactic, *club,
                                  [](ObjectRef p) { return !refs::ToPlayer(p)->IsInjured(); });
    }

    CoreWorker worker_;
    std::string previous_;
    std::unique_ptr<ui::cUI_Camera> camera_;
};

}  // namespace varnok::frontend
