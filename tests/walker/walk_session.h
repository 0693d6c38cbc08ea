#pragma once
// The game the flow walker plays: the sample game headless through its real
// flow chart (the sample's project, scenes, world and core worker, as the
// sample flow tests drive them), a frame at a time as the main loop runs
// it, with what the walker's actions and rules read of the screen on view.
// The walk (flow_walker.cpp) and the planted-fault tests of the rules
// (walker_rules_test.cpp) stand on it.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/frontend/sample_flow_fixture.h"
#include "ui/elements/element.h"
#include "ui/runtime/scene.h"

namespace varnok::frontend::walker {

inline constexpr std::uint32_t kProgramStartAttributeState = 54321;
inline constexpr const char* kMatchScreen = "matchmenu.mnu";
inline constexpr const char* kPreMatchScreen = "prematchmenu.mnu";
inline constexpr const char* kHomeScreen = "homemenu.mnu";
inline constexpr const char* kLoadScreen = "loadmenu.mnu";
inline constexpr const char* kTitleScreen = "mainmenu.mnu";
inline constexpr const char* kNewGameScreen = "newgamemenu.mnu";
inline constexpr const char* kFastForwardScreen = "fastforwardmenu.mnu";

// Every element of a tree of elements, depth first.
void CollectElements(ui::ElementList& list, std::vector<ui::cUI_Element*>& out);
// Whether an element and every element above it is shown.
bool OnView(const ui::cUI_Element* element);
// How the person knows an element: its name in the scene, else what it
// shows (a button's title, a text), else its id word.
std::string Label(const ui::cUI_Element* e, const std::map<const ui::cUI_Element*, std::string>& names);

class WalkSession : public SampleFlowFixture {
public:
    using SampleFlowFixture::Active;
    using SampleFlowFixture::AddReadingFaults;
    using SampleFlowFixture::Click;
    using SampleFlowFixture::Element;
    using SampleFlowFixture::Flow;
    using SampleFlowFixture::Listing;
    using SampleFlowFixture::Menus;
    using SampleFlowFixture::Offered;
    using SampleFlowFixture::Press;
    using SampleFlowFixture::Screen;
    using SampleFlowFixture::ShowFrames;
    using SampleFlowFixture::System;
    using SampleFlowFixture::Text;

    ui::cUI_Scene* ActiveScene() {
        ui::cFR_Menu* menu = Active();
        return menu ? menu->Scene() : nullptr;
    }
    // A frame as the main loop runs it: the chart's step, then the active
    // menu's scene drawn (here stepped and its fields asked, without a
    // camera), the pop-up menus as drawing leaves them, then the core
    // worker's step when the world has one to take; the frame's watcher
    // (the rules) looks at it last.
    void Frame();
    // No question waits and no node is left to close.
    bool ChartSettled();
    // The open nodes of the chart, oldest first: each menu by its file, each
    // If node by its id and question, marked "exit" or "inactive".
    std::string OpenNodesWords();
    // Frames after a step until the chart has settled on a menu and its
    // fields were asked (a few frames at least); on the fast-forward screen
    // `watch` frames (it goes home by itself when its run ends). False when
    // the chart did not settle within 3000 frames.
    bool SettleAfterStep(std::int32_t watch);
    // The hub can be opened (a game runs with its user, no dialog is open).
    bool HubAvailable();
    // The active scene's elements by the names its source gives them.
    std::map<const ui::cUI_Element*, std::string> Names();
    // The quick start's world from the scene clock's time, the fitness
    // generator where a program's start leaves it.
    void PrepareStart(float time);

    // Watches every frame (the rules' per-frame look), or nothing.
    std::function<void()> frameWatcher;
    // A line for a harness fault the frame saw (a question left waiting on
    // a closed hub), or empty.
    std::string harnessFault;
};

}  // namespace varnok::frontend::walker
