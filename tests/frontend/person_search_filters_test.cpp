// The player and staff search filters on a new sample game with a user at
// club 1: each case sets the search settings and the fields of one real
// player or coach of the world, then asks the filter.
#include "frontend/person_search_filters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "base/time_units.h"
#include "economy/money_formatter.h"
#include "people/club.h"
#include "people/player.h"
#include "people/staff.h"
#include "tests/support/sample_world_test.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok::frontend {
namespace {

// Checks the search filters one condition at a time: a person and the search settings are put into
// a known state, one thing is changed, and the filter's answer of 1 or 0 is compared. The settings
// are reached through PlayerSearch() and StaffSearch() and not through the fixture, so they are
// reset on the way in and on the way out, and again before each table case. A user career at club
// 1 has to be running first, because the user's own people are refused whatever the settings say.
class PersonSearchFilterTest : public test::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would go on without a complete world.
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        // Fixes the currency, so the value cases do not depend on the one the world started with.
        world_->Settings().money.SetCurrency(MoneyFormatter::kPounds);
        ResetSearchSettings();
    }
    void TearDown() override {
        ResetSearchSettings();
        SampleWorldTest::TearDown();
    }
    // Born `years` whole years and a day before today.
    void SetAge(Person& person, std::uint32_t years) {
        // Birth dates count minutes, so 24 * 60 = 1440 is one day. The extra day puts the person
        // just past the birthday instead of exactly on the edge of an age.
        person.SetBirthDate(Now() - years * kMinutesPerYear - 24u * 60u);
    }
};

// The setter runs inside the test loop, just before the filter is asked, not when the table is
// built. It can therefore rely on freshly reset settings and a restored player.
struct PlayerCase {
    const char* name;
    std::function<void(PlayerSearchSettings&, Player&)> set;
    bool passes;
};

TEST_F(PersonSearchFilterTest, PlayerSettingsTestedOnAForeignPlayer) {
    Player* player = ForeignPlayer();
    ASSERT_NE(player, nullptr);
    const ObjectRef club = player->GetClubRef();
    const ObjectRef clubCountry = refs::ToClub(club)->m_country;
    // Neighbouring bands overlap, so one value is tried against both bands that take it and
    // against the next one that does not: age 30 passes 5 and 6 but fails 4 and 7, and a price of
    // 500,000 passes 25 and 26 but fails 27. For the other club country, index + 1 only has to
    // differ from the real one.
    const PlayerCase cases[] = {
        {"no settings", [](PlayerSearchSettings&, Player&) {}, true},
        {"blank name is no name", [](PlayerSearchSettings& s, Player&) { std::strcpy(s.name, " "); }, true},
        {"a name nobody has", [](PlayerSearchSettings& s, Player&) { std::strcpy(s.name, "QXZQ"); }, false},
        {"30 in band 5", [this](PlayerSearchSettings& s, Player& p) { SetAge(p, 30), s.ageBand = 5; }, true},
        {"30 in band 6", [this](PlayerSearchSettings& s, Player& p) { SetAge(p, 30), s.ageBand = 6; }, true},
        {"30 not in band 4", [this](PlayerSearchSettings& s, Player& p) { SetAge(p, 30), s.ageBand = 4; },
         false},
        {"30 not in band 7", [this](PlayerSearchSettings& s, Player& p) { SetAge(p, 30), s.ageBand = 7; },
         false},
        {"16 in band 2", [this](PlayerSearchSettings& s, Player& p) { SetAge(p, 16), s.ageBand = 2; }, true},
        {"16 in band 3", [this](PlayerSearchSettings& s, Player& p) { SetAge(p, 16), s.ageBand = 3; }, true},
        {"16 not in band 4", [this](PlayerSearchSettings& s, Player& p) { SetAge(p, 16), s.ageBand = 4; },
         false},
        {"500,000 in band 25",
         [](PlayerSearchSettings& s, Player& p) { p.SetFixedAskingPrice(500000), s.valueBand = 25; }, true},
        {"500,000 in band 26",
         [](PlayerSearchSettings& s, Player& p) { p.SetFixedAskingPrice(500000), s.valueBand = 26; }, true},
        {"500,000 not in band 27",
         [](PlayerSearchSettings& s, Player& p) { p.SetFixedAskingPrice(500000), s.valueBand = 27; }, false},
        {"band 24 is any value",
         [](PlayerSearchSettings& s, Player& p) { p.SetFixedAskingPrice(90000000), s.valueBand = 24; }, true},
        {"goalkeepers", [](PlayerSearchSettings& s, Player& p) { p.SetPositionCode(5), s.positionGroup = 9; },
         true},
        {"a goalkeeper is no attacker",
         [](PlayerSearchSettings& s, Player& p) { p.SetPositionCode(5), s.positionGroup = 12; }, false},
        {"his club's country", [&](PlayerSearchSettings& s, Player&) { s.clubCountry = clubCountry; }, true},
        {"another club country",
         [&](PlayerSearchSettings& s, Player&) { s.clubCountry = ObjectRef(clubCountry.index + 1, 18); },
         false},
        {"status 33 with none",
         [](PlayerSearchSettings& s, Player& p) { p.StoreTransferStatus(1), s.transferStatus = 33; }, true},
        {"status 33 rejects loan listed",
         [](PlayerSearchSettings& s, Player& p) { p.StoreTransferStatus(256), s.transferStatus = 33; },
         false},
        {"status 33 rejects marked",
         [](PlayerSearchSettings& s, Player& p) { p.StoreTransferStatus(2048), s.transferStatus = 33; },
         false},
        {"status 35 loan listed",
         [](PlayerSearchSettings& s, Player& p) { p.StoreTransferStatus(512), s.transferStatus = 35; }, true},
        {"status 38 marked",
         [](PlayerSearchSettings& s, Player& p) { p.StoreTransferStatus(2048), s.transferStatus = 38; },
         true},
        {"status 34 not listed",
         [](PlayerSearchSettings& s, Player& p) { p.StoreTransferStatus(1), s.transferStatus = 34; }, false},
    };
    // These four fields are the ones the cases overwrite. They are saved here and written back
    // before every case, so the table's order does not matter and an age set by one case cannot
    // decide a later one.
    const std::uint32_t birth = player->GetBirthDate();
    const std::uint16_t status = player->GetTransferStatus();
    const std::int32_t price = player->GetFixedAskingPrice();
    const std::int32_t position = player->GetPosition().Code();
    for (const PlayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSearchSettings();
        player->SetBirthDate(birth);
        player->StoreTransferStatus(status);
        player->SetFixedAskingPrice(price);
        player->SetPositionCode(static_cast<std::uint8_t>(position));
        c.set(PlayerSearch(), *player);
        EXPECT_EQ(PlayerSearchFilter(nullptr, *player), c.passes ? 1 : 0);
    }
}

TEST_F(PersonSearchFilterTest, FreeAgentsFailAClubCountryTest) {
    Player* player = ForeignPlayer();
    ASSERT_NE(player, nullptr);
    // Read while he still has a club, since the next step takes it away and there would be no
    // country left to look up.
    const ObjectRef clubCountry = refs::ToClub(player->GetClubRef())->m_country;
    player->SetClub(ObjectRef());
    ASSERT_TRUE(player->IsFreeAgent());
    // The control: he passes with no settings, so the 0 further down comes from the country
    // setting and not from his being without a club.
    EXPECT_EQ(PlayerSearchFilter(nullptr, *player), 1);
    PlayerSearch().clubCountry = clubCountry;
    EXPECT_EQ(PlayerSearchFilter(nullptr, *player), 0);
    // The country has to be cleared before the status is tried, or it would go on refusing him.
    PlayerSearch().clubCountry = ObjectRef();
    PlayerSearch().transferStatus = 36;
    EXPECT_EQ(PlayerSearchFilter(nullptr, *player), 1);
}

TEST_F(PersonSearchFilterTest, TheUsersOwnPlayersNeverAppear) {
    // Counts the players checked. Without a count above zero at the end, the test would pass even
    // if the club had no players.
    std::int32_t own = 0;
    world_->Players().ForEachConst([&](const Player& p) {
        if (p.GetClubRef() != kUserClub) return;
        ++own;
        EXPECT_EQ(PlayerSearchFilter(nullptr, p), 0) << p.GetRef().index;
    });
    EXPECT_GT(own, 0);
}

TEST_F(PersonSearchFilterTest, IndexFiftyThousandNeverPasses) {
    // Both sides of the limit: 49999 is the last index that passes, 50000 the first that fails,
    // and 50004 shows the refusal is not for that one index alone.
    const struct {
        std::uint16_t index;
        std::int32_t passes;
    } cases[] = {{49999, 1}, {50000, 0}, {50004, 0}};
    for (const auto& c : cases) {
        // A bare player outside the world's tables, the same in each case except for the index.
        Player player;
        player.SetRef(ObjectRef(c.index, ObjectType::kPlayer));
        player.SetActive(1);
        EXPECT_EQ(PlayerSearchFilter(nullptr, player), c.passes) << c.index;
    }
}

TEST_F(PersonSearchFilterTest, StaffSettingsTestedOnACoach) {
    Coach* coach = nullptr;
    Coach* own = nullptr;
    // Finds the first coach at the user's club and the first one elsewhere, skipping empty slots.
    // The one elsewhere may have any club or none, so he is then given a fixed club, role, ability
    // and age.
    for (std::int32_t i = 1; i < world_->Coaches().SlotCount(); ++i) {
        Coach* c = world_->Coaches().GetItem(i);
        if (!c) continue;
        if (c->GetClubRef() == kUserClub) {
            own = own ? own : c;
        } else if (!coach) {
            coach = c;
        }
    }
    ASSERT_NE(coach, nullptr);
    // A coach of club 2.
    coach->RestoreStoredClubRef(ObjectRef(2, ObjectType::kClub));
    coach->role = 1;
    coach->SetAbility(50);
    SetAge(*coach, 40);
    // Read after the ability is set, so that the band belongs to 50.
    const std::int32_t band = coach->GetAbilityBand();
    struct StaffCase {
        const char* name;
        std::function<void(StaffSearchSettings&)> set;
        std::int32_t passes;
    };
    const StaffCase cases[] = {
        {"starting settings", [](StaffSearchSettings&) {}, 1},
        {"kind 57 is youth coaches", [](StaffSearchSettings& s) { s.staffKind = 57; }, 1},
        {"kind 56 is first-team coaches", [](StaffSearchSettings& s) { s.staffKind = 56; }, 0},
        {"kind 60 leaves the role", [](StaffSearchSettings& s) { s.staffKind = 60; }, 1},
        {"40 in band 45", [](StaffSearchSettings& s) { s.ageBand = 45; }, 1},
        {"40 not in band 46", [](StaffSearchSettings& s) { s.ageBand = 46; }, 0},
        {"his ability band", [&](StaffSearchSettings& s) { s.abilityBand = band; }, 1},
        {"another ability band", [&](StaffSearchSettings& s) { s.abilityBand = band + 1; }, 0},
        {"his country", [&](StaffSearchSettings& s) { s.country = coach->GetCountryRef(); }, 1},
        {"another country",
         [&](StaffSearchSettings& s) { s.country = ObjectRef(coach->GetCountryRef().index + 1, 18); }, 0},
    };
    for (const StaffCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSearchSettings();
        c.set(StaffSearch());
        EXPECT_EQ(CoachSearchFilter(nullptr, *coach), c.passes);
    }
    // The last case left another country set, which would refuse him by itself. With the settings
    // cleared, the waiting message is the only new reason for a 0.
    ResetSearchSettings();
    // An approach to him waiting in the inbox keeps him out.
    EmptyInbox();
    auto message = InboxMessage::Create(1);
    message->id = 10;
    message->subject = coach->GetRef();
    // The message is moved into the inbox, so its id and subject have to be filled in before this
    // call.
    ASSERT_GE(Informer().PutAt(Informer().FindFreeSlot(), std::move(message)), 1);
    EXPECT_EQ(CoachSearchFilter(nullptr, *coach), 0);
    // The user's own staff never appear.
    if (!own) {
        // With no coach at the user's club, the same man is moved there. The inbox is emptied
        // before the check, so his refusal comes from the club and not from the message about him.
        own = coach;
        own->RestoreStoredClubRef(kUserClub);
    }
    EmptyInbox();
    EXPECT_EQ(StaffPersonSearchFilter(nullptr, *own), 0);
    // The physio in slot 1 may belong to any club, so the expected answer is worked out from his
    // club: 0 at the user's, otherwise 1.
    EXPECT_EQ(PhysioSearchFilter(nullptr, *world_->Physios().GetItem(1)),
              world_->Physios().GetItem(1)->GetClubRef() == kUserClub ? 0 : 1);
}

}  // namespace
}  // namespace varnok::frontend
