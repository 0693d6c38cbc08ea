#pragma once
// A new game on the sample data set, for the tests that play the user's
// staff, conversations and answers on a real world: seed 8 on 25 June 2006,
// the countries whose competitions the sample runs made active, the
// competitions kick-started and no user yet. Each test's own SetUp goes on
// from here (the user's career, the action handlers, the generator).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/base_system.h"
#include "base/object_types.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "people/player.h"
#include "people/player_database.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"

namespace varnok::test {

class SampleWorldTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kSeed = 8;
    static constexpr PackedDate kStart = PackedDate::Make(2006, 6, 25);
    // The club the tests' user takes.
    static constexpr ObjectRef kUserClub{1, ObjectType::kClub};

    void SetUp() override {
        Base().Start();
        savedBase_ = platform::BaseFolder();
        platform::SetBaseFolder(SampleDataFolder());
        platform::InvalidatePathCache();
        world_ = std::make_unique<GameWorld>();
        ASSERT_EQ(world_->NewGame(kStart, kSeed, nullptr, nullptr, nullptr, nullptr, 0), 0);
        for (std::int32_t index : {29, 34, 36, 45, 76, 82}) {
            if (Country* country = world_->Countries().GetItem(index)) country->flags |= Country::kFlagActive;
        }
        world_->KickstartCompetitions(0);
        GetLoggedUser().ResetForNewGame();
    }
    void TearDown() override {
        world_.reset();
        GetLoggedUser().ResetForNewGame();
        platform::SetBaseFolder(savedBase_);
        platform::InvalidatePathCache();
    }

    MessageManager& Informer() { return world_->Informer(); }
    std::uint32_t Now() const { return world_->Clock().GetMinutes(); }

    // Deletes every message and leaves no message current.
    void EmptyInbox() {
        for (std::int32_t slot = 0; slot < Informer().Inbox().SlotCount(); ++slot) {
            if (InboxMessage* message = Informer().GetMessage(slot)) Informer().DeleteMessage(message);
        }
        Informer().SetCurrentMessage(-1);
    }

    // The player of another club than the user's, not on loan, after
    // skipping `skip` such players; null when there is none.
    Player* ForeignPlayer(std::int32_t skip = 0) {
        for (std::int32_t i = 1; i < world_->Players().DatabaseSlots(); ++i) {
            Player* p = world_->Players().GetItem(i);
            if (!p || !p->GetClubRef().IsClub() || p->GetClubRef() == kUserClub || p->IsOnLoan()) continue;
            if (skip-- > 0) continue;
            return p;
        }
        return nullptr;
    }

    std::unique_ptr<GameWorld> world_;
    std::string savedBase_;
};

}  // namespace varnok::test
