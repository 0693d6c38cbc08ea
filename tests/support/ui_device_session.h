#pragma once
// A started UI system on the engine's Direct3D 9 driver over the software
// device (textures need rasters), with a data root of loose files in a
// temporary folder and "textures/ball.PNG" (4 x 2, colour 200, 10, 20) in it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/wad_archive.h"
#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/world/world_plugin.h"
#include "frontend/front_end.h"
#include "platform/d3d9/d3d9_adapter.h"
#include "platform/path.h"
#include "platform/window_null.h"
#include "tests/support/png_bytes.h"
#include "tests/support/temp_dir.h"
#include "ui/runtime/resource_manager.h"
#include "ui/runtime/ui_system.h"

namespace varnok::test {

using Bytes = std::vector<std::uint8_t>;

// A w x h RGBA picture filled with one colour.
inline Bytes SolidPng(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    PngLayout layout{w, h, 8, PNG_COLOR_TYPE_RGBA, false, {}, {}, {}};
    for (std::uint32_t i = 0; i < w * h; ++i) layout.pixels.insert(layout.pixels.end(), {r, g, b, 255});
    return EncodePng(layout);
}

// The engine on the Direct3D 9 driver over the software device (textures
// need rasters), a started UI system, and a data root of loose files.
class UIDeviceSession : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = platform::CreateNullWindow("resources", 64, 64);
        handle_ = window_->Handle();
        SetD3D9AdapterConfig(DefaultAdapterConfig());
        ASSERT_TRUE(engine::StartWorldEngine(&handle_, 0x10000));
        previous_ = platform::BaseFolder();
        platform::SetBaseFolder(dir_.path().string());
        frontend::RegisterFrontEnd();
        system_ = std::make_unique<ui::cUI_System>();
        system_->SetArchive(&archive_);
        ASSERT_TRUE(system_->Start(ui::UIStartRecord{}));
        system_->SetPath(1, "textures");
        Put("textures/ball.PNG", SolidPng(4, 2, 200, 10, 20));
    }
    void TearDown() override {
        system_.reset();
        platform::SetBaseFolder(previous_);
        engine::StopWorldEngine();
        SetD3D9AdapterConfig(DefaultAdapterConfig());
    }
    void Put(const std::string& path, const Bytes& bytes) {
        dir_.write(path, std::string(bytes.begin(), bytes.end()));
    }
    ui::cUI_ResourceManager& Manager() { return *system_->Resources(); }

    TempDir dir_;
    std::unique_ptr<platform::Window> window_;
    void* handle_ = nullptr;
    std::string previous_;
    WadArchive archive_;
    std::unique_ptr<ui::cUI_System> system_;
};

}  // namespace varnok::test
