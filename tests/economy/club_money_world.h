#pragma once
// A small started world for the contract and facility tests: clubs made in
// code, a test user who manages one of them, the clock moved day by day
// through the world's daily pass, and the inbox's post recorder.

#include <gtest/gtest.h>

#include <memory>

#include "base/random.h"
#include "base/time_units.h"
#include "inbox/message_post_recorder.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "tests/economy/test_user.h"
#include "tests/world/small_world.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/staff_tables.h"

namespace varnok::test {

class ClubMoneyTest : public WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        world_ = std::make_unique<GameWorld>();
        StartSmallGame(*world_, PackedDate::Make(2006, 8, 1));
        // The staff tables a kick-start would fill.
        if (W().Coaches().UsedCount() == 0) W().Coaches().CreateCoaches();
        if (W().Physios().UsedCount() == 0) W().Physios().CreatePhysios();
        if (W().CommercialManagers().UsedCount() == 0) W().CommercialManagers().CreateCommercialManagers();
        if (W().Scouts().UsedCount() == 0) W().Scouts().CreateScouts();
        installed_ = std::make_unique<TestUserInstalled>(user);
        savedRandom_ = GlobalRandomState();
    }
    void TearDown() override {
        installed_.reset();
        world_.reset();
        SetGlobalRandomState(savedRandom_);
        WorldFolderTest::TearDown();
    }

    GameWorld& W() { return *world_; }
    std::uint32_t Now() { return W().Clock().GetMinutes(); }

    // A set-up club with a roster and cash at the level.
    Club& AddClub(std::uint16_t index, std::int32_t money = 1000000, std::uint32_t level = 1) {
        EXPECT_EQ(W().Clubs().AddAt(index), index);
        Club& club = *W().Clubs().GetItem(index);
        EXPECT_EQ(club.CreateRoster(), 0);
        club.m_ref = ObjectRef(index, ObjectType::kClub);
        club.GetTeamSheet()->club = club.m_ref;
        club.m_first_kit_word = Club::SetUp::Set(club.m_first_kit_word, 1);
        club.SetLevel(level);
        club.m_money = money;
        return club;
    }
    // The club becomes the test user's.
    Club& AddUserClub(std::uint16_t index, std::int32_t money = 1000000, std::uint32_t level = 1) {
        Club& club = AddClub(index, money, level);
        club.m_second_kit_word = Club::HumanManaged::Set(club.m_second_kit_word, 1);
        user.Manage(club.m_ref);
        return club;
    }

    // One day on, then the daily pass.
    void NextDay() {
        W().Clock().Advance(kMinutesPerDay);
        W().DailyPass(0);
    }
    void Days(std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i) NextDay();
    }
    void SetDate(std::int32_t year, std::int32_t month, std::int32_t day) {
        W().Clock().StartNewGame(PackedDate::Make(static_cast<std::uint32_t>(year),
                                                  static_cast<std::uint32_t>(month),
                                                  static_cast<std::uint32_t>(day)));
    }
    static std::uint32_t Minutes(std::int32_t year, std::int32_t month, std::int32_t day) {
        return PackedDate::Make(static_cast<std::uint32_t>(year), static_cast<std::uint32_t>(month),
                                static_cast<std::uint32_t>(day))
            .ToMinutes();
    }

    TestUser user;
    MessagePostRecorder posts;

private:
    std::unique_ptr<GameWorld> world_;
    std::unique_ptr<TestUserInstalled> installed_;
    std::uint32_t savedRandom_ = 0;
};

}  // namespace varnok::test
