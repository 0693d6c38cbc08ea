/*
 * Exercises the engine's single slot for a pending error: a raise fills it only when it is empty,
 * and a fetch reads and empties it. Most tests start an EngineSession first, because raises are
 * recorded only while the engine is started. The last one needs no engine, as it checks two
 * helpers that work on plain codes.
 */
#include "engine3d/core/engine_error.h"

#include <gtest/gtest.h>

#include "engine_test_support.h"

namespace varnok::engine {
namespace {

using testing::EngineSession;
using testing::TakeError;

TEST(EngineError, FirstErrorStaysUntilFetched) {
    EngineSession session;
    ASSERT_TRUE(session.Start());

    EngineRaiseError(kEngineCorePluginId, kCoreErrArenaFull);
    EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, 64);
    EngineError first = TakeError();
    EXPECT_EQ(first.pluginId, kEngineCorePluginId);
    EXPECT_EQ(first.code, kCoreErrArenaFull);

    // The earlier fetch emptied the slot, so this raise is now stored, and its plugin id reads 0
    // because the code is not specific to a plugin.
    EngineRaiseError(kEngineCorePluginId, kErrOutOfMemory, 64);
    EngineError second = TakeError();
    EXPECT_EQ(second.pluginId, 0);
    EXPECT_EQ(second.code, kErrOutOfMemory);
}

TEST(EngineError, PluginIdKeptOnlyForPluginCodes) {
    EngineSession session;
    ASSERT_TRUE(session.Start());

    struct Case {
        std::int32_t raiserId;
        std::int32_t code;
        std::int32_t storedId;
    };
    const Case cases[] = {
        {kWorldPluginId, 7, kWorldPluginId},
        {kImageReaderPluginId, 3, kImageReaderPluginId},
        {kEngineCorePluginId, kErrInvalidArgument, 0},
        {kWorldPluginId, kErrUnsupportedVersion, 0},
    };
    for (const Case& c : cases) {
        const EngineError raised{c.raiserId, c.code};
        // ErrorSet hands back its argument. The fetch below must follow in each round, or the next
        // error would be dropped.
        EXPECT_EQ(ErrorSet(&raised), &raised);
        const EngineError got = TakeError();
        EXPECT_EQ(got.pluginId, c.storedId) << c.code;
        EXPECT_EQ(got.code, c.code);
    }
}

TEST(EngineError, NothingPendingReadsAsNoError) {
    EngineSession session;
    ASSERT_TRUE(session.Start());
    // Starts at 5, 5 so the zeros must come from ErrorGet.
    EngineError out{5, 5};
    EXPECT_EQ(ErrorGet(&out), &out);
    EXPECT_EQ(out.pluginId, 0);
    EXPECT_EQ(out.code, kErrNone);
}

TEST(EngineError, DroppedWhileTheModuleIsClosedAndClearedByItsOpen) {
    EngineSession session;
    ASSERT_TRUE(session.Open());
    // Opened but not started: the error module is not open.
    EngineRaiseError(kEngineCorePluginId, kCoreErrDriver);
    EXPECT_EQ(TakeError().code, kErrNone);

    ASSERT_TRUE(EngineStart());
    EngineRaiseError(kEngineCorePluginId, kCoreErrDriver);
    ASSERT_TRUE(EngineStop());
    // The error recorded before the stop must not survive this restart.
    ASSERT_TRUE(EngineStart());
    EXPECT_EQ(TakeError().code, kErrNone);
}

TEST(EngineError, PassThroughReturnsTheCode) {
    static_assert(EnginePassThrough(kErrNameTruncated, "text", 16, 15) == kErrNameTruncated);
    EXPECT_EQ(EnginePassThrough(kCoreErrTextureNotFound, "grass", "(null)"), kCoreErrTextureNotFound);
    EXPECT_TRUE(IsCommonErrorCode(kErrWrite));
    EXPECT_FALSE(IsCommonErrorCode(kCoreErrPipelineNotEditing));
}

}  // namespace
}  // namespace varnok::engine
