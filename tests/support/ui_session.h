#pragma once
// A started engine on the null driver (elements own engine matrices) and a
// started UI system, for the UI tests: UIStack is the pair a fixture starts
// and stops, UISession the fixture made of it alone.

#include <gtest/gtest.h>

#include <memory>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "frontend/front_end.h"
#include "ui/runtime/ui_system.h"

namespace varnok::test {

class UIStack {
public:
    // Starts the engine, registers the front end and starts the UI system; a
    // step that fails fails the test (the caller checks HasFatalFailure).
    void Start() {
        ASSERT_NE(engine::EngineInit(nullptr, 0, 0x10000), 0);
        ASSERT_NE(engine::EngineOpen(&window_), 0);
        ASSERT_NE(engine::EngineStart(), 0);
        frontend::RegisterFrontEnd();
        system_ = std::make_unique<ui::cUI_System>();
        ASSERT_TRUE(system_->Start(ui::UIStartRecord{}));
    }
    // Stops the UI system and the engine and drops the engine's last error.
    void Stop() {
        system_.reset();
        engine::EngineStop();
        engine::EngineClose();
        engine::EngineShutdown();
        engine::EngineError discard;
        engine::ErrorGet(&discard);
    }

    ui::cUI_System& System() { return *system_; }

private:
    void* window_ = &window_;
    std::unique_ptr<ui::cUI_System> system_;
};

class UISession : public ::testing::Test {
protected:
    void SetUp() override { ui_.Start(); }
    void TearDown() override { ui_.Stop(); }

    ui::cUI_System& System() { return ui_.System(); }

private:
    UIStack ui_;
};

}  // namespace varnok::test
