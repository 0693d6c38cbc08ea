#pragma once
// The menus' renderer open on the sample data set (its fonts, textures,
// models and menus), with the base folder put back afterwards. Derived
// fixtures load a scene (`Load`) and draw through `renderer_`.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/base_system.h"
#include "base/wad_archive.h"
#include "frontend/core_step.h"
#include "frontend/flow_words.h"
#include "frontend/front_end.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_game.h"
#include "ui/runtime/scene_frame.h"
#include "ui/runtime/ui_system.h"
#include "world/game_world.h"
#include "world/logged_user.h"

namespace varnok::test {

class SampleSceneSession : public ::testing::Test {
protected:
    void SetUp() override {
        // The build makes the sample menus and fonts only when it has their
        // tools and the DejaVu fonts; without them there is nothing to draw.
        const std::filesystem::path sample = SampleDataFolder();
        if (sample.empty() || !std::filesystem::exists(sample / "menus" / ".stamp") ||
            !std::filesystem::exists(sample / "fonts" / ".stamp")) {
            GTEST_SKIP() << "the sample menus or fonts were not built (" << sample.string()
                         << "): the build needs scene-tool, ui-sample-art, font-raster and fonts-dejavu-core";
        }
        previous_ = platform::BaseFolder();
        platform::SetBaseFolder(SampleDataFolder());
        frontend::RegisterFrontEnd();
        std::string error;
        ASSERT_TRUE(renderer_.Open(&error)) << error;
    }
    void TearDown() override {
        if (!IsSkipped()) platform::SetBaseFolder(previous_);
    }
    // Loads the scene; a failure stops the test with the renderer's reason.
    void Load(const char* name) {
        std::string error;
        ASSERT_TRUE(renderer_.Load(name, &error)) << error;
    }

    std::string previous_;
    ui::SceneFrameRenderer renderer_;
};

// The same renderer with its archive open, beside the flow chart's test
// world (seed 8, the user at club 1), which reads the archive's formations.
// The world goes with the test.
class SampleSceneWorldSession : public SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        WadArchive* archive = renderer_.System().Archive();
        ASSERT_NE(archive, nullptr);
        archive->SetPaths(WadArchive::kDefaultTocPath, WadArchive::kDefaultDataPath);
        ASSERT_EQ(archive->Open(), WadArchive::kDone);
        Base().Start();
        frontend::NewTestWorld(8);
        world_ = CurrentWorld();
        ASSERT_NE(world_, nullptr);
    }
    void TearDown() override {
        frontend::DestroyWorld();
        world_ = nullptr;
        GetLoggedUser().ResetForNewGame();
        SampleSceneSession::TearDown();
    }

    GameWorld* world_ = nullptr;
};

// The same renderer beside a new game on the sample world (the user at
// club 1, the menus' callbacks registered), as the game's screens see it.
// The game goes with the test.
class SampleGameSceneSession : public SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(frontend::RegisterMenuCallbacks(), 1);
        Base().Start();
        GetLoggedUser().ResetForNewGame();
        StartSampleGame(world_, ObjectRef{1, ObjectType::kClub});
    }
    void TearDown() override {
        world_.reset();
        GetLoggedUser().ResetForNewGame();
        SampleSceneSession::TearDown();
    }

    std::unique_ptr<GameWorld> world_;
};

}  // namespace varnok::test
