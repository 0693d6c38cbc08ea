#pragma once
// A started engine on the null driver (elements own engine matrices) and a
// started UI system, for the UI tests.

#include <gtest/gtest.h>

#include <memory>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "frontend/front_end.h"
#include "ui/runtime/ui_system.h"

namespace varnok::test {

class UISession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(engine::EngineInit(nullptr, 0, 0x10000), 0);
        ASSERT_NE(engine::EngineOpen(&window_), 0);
        ASSERT_NE(engine::EngineStart(), 0);
        frontend::RegisterFrontEnd();
        system_ = std::make_unique<ui::cUI_System>();
        ASSERT_TRUE(system_->Start(ui::UIStartRecord{}));
    }
    void TearDown() override {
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

}  // namespace varnok::test
