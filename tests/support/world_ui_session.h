#pragma once
// A new game on the sample data set (SampleWorldTest) with a started engine
// and UI system on top, so the data fields are asked through the registry the
// UI system filled at start-up.

#include <gtest/gtest.h>

#include <memory>

#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "frontend/front_end.h"
#include "tests/support/sample_world_test.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/ui_system.h"

namespace varnok::test {

class WorldUiSession : public SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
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
        SampleWorldTest::TearDown();
    }

    ui::cUI_System& System() { return *system_; }

    // Asks the registered field; fails the test when the slot is empty.
    std::int32_t Ask(std::int32_t context, std::int32_t field, ui::cUI_FieldRequest& request) {
        ui::DataFieldCallback callback = system_->DataRegistry().GetCallback(context, field);
        EXPECT_NE(callback, nullptr) << context << "/" << field;
        return callback ? callback(&request) : -1;
    }

private:
    void* window_ = &window_;
    std::unique_ptr<ui::cUI_System> system_;
};

}  // namespace varnok::test
