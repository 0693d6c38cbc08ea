#pragma once
// A new game on the sample data set (SampleWorldTest) with a started engine
// and UI system on top, so the data fields are asked through the registry the
// UI system filled at start-up.

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/sample_world_test.h"
#include "tests/support/ui_session.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/ui_system.h"

namespace varnok::test {

class WorldUiSession : public SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        ui_.Start();
    }
    void TearDown() override {
        ui_.Stop();
        SampleWorldTest::TearDown();
    }

    ui::cUI_System& System() { return ui_.System(); }

    // Asks the registered field; fails the test when the slot is empty.
    std::int32_t Ask(std::int32_t context, std::int32_t field, ui::cUI_FieldRequest& request) {
        ui::DataFieldCallback callback = System().DataRegistry().GetCallback(context, field);
        EXPECT_NE(callback, nullptr) << context << "/" << field;
        return callback ? callback(&request) : -1;
    }

private:
    UIStack ui_;
};

}  // namespace varnok::test
