// The player fields of context 1, asked through the registry the front end
// fills, on a new sample game with a user at club 1. Each case sets the
// fields of a real player of the world itself.
#include "frontend/player_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "base/string_table.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/money_formatter.h"
#include "economy/player_price.h"
#include "frontend/field_registrars.h"
#include "frontend/person_search_filters.h"
#include "inbox/message_responses.h"
#include "inbox/scripts/script_player.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/coach_assessment.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/playing_position.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "tests/support/sample_world_test.h"
#include "ui/elements/element.h"
#include "ui/elements/element_id.h"
#include "ui/elements/list_view.h"
#include "ui/elements/row_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {
namespace {

using Colour = std::array<std::uint8_t, 4>;

// Base of the cases below. SetUp starts a career at the user's club, fills a registry with the
// front end's fields and picks one player of the world. A case then writes that player's stored
// data, calls a field through Ask and checks the request it gets back. Googletest builds a fresh
// object for each case, so the registry and the player pointer are not carried from one to the
// next.
class PlayerFieldsTest : public test::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // looked for here before the world is used.
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        // Sets the currency so that money texts and the transfer marker do not depend on the
        // settings' starting value.
        world_->Settings().money.SetCurrency(MoneyFormatter::kPounds);
        RegisterDataFields(registry_);
        // The search settings are reached through a free function, not through this object, so a
        // name left there could change another case. They are reset both here and in TearDown.
        ResetSearchSettings();
        player_ = ForeignPlayer();
        ASSERT_NE(player_, nullptr);
    }
    void TearDown() override {
        ResetSearchSettings();
        SampleWorldTest::TearDown();
    }

    // Asks field `index` of context 1 about `ref`.
    std::int32_t Ask(std::int32_t index, ui::cUI_FieldRequest& r, ObjectRef ref, std::int32_t mode = 0) {
        // Looked up on each call, as a screen would reach the field, so a missing registration
        // shows up as a failure with its index.
        const ui::DataFieldCallback callback = registry_.GetCallback(1, index);
        EXPECT_NE(callback, nullptr) << index;
        // EXPECT_NE does not leave the function, so this return keeps a null callback from being
        // called. The -1 differs from the 0 and 1 the cases expect, so the caller's check fails
        // too.
        if (!callback) return -1;
        // Just the object and the mode are overwritten. Whatever else the field needs, such as
        // source, owner or step, must be put into the request before Ask is called.
        r.inputRef = ref;
        r.mode = mode;
        return callback(&r);
    }
    std::string Language(std::int32_t id) const {
        // A std::string must not be built from a null pointer, so an unknown id becomes an empty
        // text.
        const char* text = LanguageStrings()->GetString(id);
        return text ? text : "";
    }

    // Passes whole days until the club has a fixture (the season's are made
    // some days into the game); false when none comes within 80 days.
    bool PlayUntilFixtures(ObjectRef club) {
        for (std::int32_t day = 0; day < 80; ++day) {
            // A new list on each pass, so fixtures are not gathered over several days.
            RefList listed;
            FixtureFilter filter;
            filter.out = &listed;
            filter.club = club;
            if (world_->Competitions().GetFixtureSystem()->ListFixtures(filter) > 0) return true;
            // The clock counts minutes: 1440 make one day.
            const std::uint32_t target = Now() + 1440;
            world_->Clock().SetTarget(target);
            // One tick may not reach the target, so up to 8 are run for a day. The limit keeps a
            // clock that stands still from hanging the test; the next pass then sets its target
            // from wherever the clock stopped.
            for (std::int32_t run = 0; run < 8 && Now() < target; ++run) world_->WorkerTick();
        }
        return false;
    }

    ui::cUI_DataRegistry registry_;
    // Points into the world and is not owned here, so it must not be used after the base TearDown.
    Player* player_ = nullptr;
};

// The loan number counts only with a loan club: 7 and 23 with club 0 show 7, with club 2 they show
// 23. Numbers 0 and 100 and a player without a club give a blank text, yet the value still carries
// the stored number.
TEST_F(PlayerFieldsTest, SquadNumberShowsTheNumberWornNow) {
    const struct {
        const char* name;
        std::uint8_t own;
        std::uint8_t loan;
        std::uint16_t loanClub;
        bool clubless;
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"own club", 7, 23, 0, false, "7", 7}, {"loan number over own", 7, 23, 2, false, "23", 23},
        {"number 0", 0, 0, 0, false, " ", 0},  {"number 100", 100, 0, 0, false, " ", 100},
        {"no club", 7, 0, 0, true, " ", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player_->SetSquadNumber(c.own);
        player_->SetLoanSquadNumber(c.loan);
        player_->SetLoanClub(c.loanClub);
        // The club is not given back afterwards, so the clubless case has to stay last in the
        // table.
        if (c.clubless) player_->SetClub(ObjectRef());
        ui::cUI_FieldRequest r;
        EXPECT_EQ(Ask(47, r, player_->GetRef()), 1);
        EXPECT_STREQ(r.Text(), c.text);
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.resultRef, player_->GetRef());
    }
    ui::cUI_FieldRequest r;
    // A reference that is no player is answered with 0, and the text is still set to a blank.
    EXPECT_EQ(Ask(47, r, ObjectRef(kUserClub)), 0);
    EXPECT_STREQ(r.Text(), " ");
}

// Long injuries are shown in whole weeks and shorter ones in days: 20 days give 20 / 7 = 2 weeks
// with the rest dropped, 13 days stay 13. The cases leave open where between 13 and 20 the unit
// changes.
TEST_F(PlayerFieldsTest, InjuryShowsItsWholeDurationInWeeksOrDays) {
    const struct {
        std::uint32_t days;
        const char* count;
        std::int32_t unit;
    } cases[] = {{20, "2", 254}, {13, "13", 253}};
    for (const auto& c : cases) {
        Injury& injury = player_->GetInjury();
        injury.kind = 3;
        injury.start = Now();
        // The duration is kept in minutes, so 20 days are stored as 28800.
        injury.duration = c.days * 1440u;
        ui::cUI_FieldRequest r;
        EXPECT_EQ(Ask(22, r, player_->GetRef()), 1);
        EXPECT_EQ(std::string(r.Text()),
                  std::string(injury.KindName()) + " (" + c.count + " " + Language(c.unit) + ")");
        EXPECT_EQ(r.value, 3);
        EXPECT_EQ(r.iconPage, 2);
        // Texture coordinates are pixels divided by 256, so the icon's left edge is at pixel 36.
        EXPECT_FLOAT_EQ(r.iconUV[0], 36.0f / 256.0f);
    }
    // The start and the 13 days of the last case are still stored, so kind 0 alone must be enough
    // to take the icon away.
    player_->GetInjury().kind = 0;
    ui::cUI_FieldRequest r;
    EXPECT_EQ(Ask(22, r, player_->GetRef()), 1);
    EXPECT_EQ(r.iconPage, 0);
}

// The status bits choose colour and picture. A pending club halves the opacity of the 2048 mark,
// from 255 to 128, and euros move the left edge from 196 to 62. With none of the listed bits the
// marker is 0, but an icon on page 2 is still given, starting at 248.
TEST_F(PlayerFieldsTest, TransferMarkerColoursAndSpans) {
    const struct {
        const char* name;
        std::uint16_t status;
        std::int32_t pendingClub;
        std::int32_t currency;
        std::int32_t marker;
        Colour colour;
        float left;
    } cases[] = {
        {"marked, pending club", 2048, 5, MoneyFormatter::kPounds, 1, {255, 255, 255, 128}, 196.0f},
        {"marked, no pending club", 2048, 0, MoneyFormatter::kPounds, 1, {255, 255, 255, 255}, 196.0f},
        {"listed, euro", 16, 0, MoneyFormatter::kEuros, 1, {255, 215, 0, 255}, 62.0f},
        {"loan listed", 256, 0, MoneyFormatter::kPounds, 1, {110, 210, 255, 255}, 196.0f},
        {"nothing", 1, 0, MoneyFormatter::kPounds, 0, {255, 255, 255, 255}, 248.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player_->StoreTransferStatus(c.status);
        player_->SetPendingClub(c.pendingClub);
        // Written in every case because the euro row would otherwise change the picture of the
        // rows after it.
        world_->Settings().money.SetCurrency(c.currency);
        ui::cUI_FieldRequest r;
        EXPECT_EQ(Ask(325, r, player_->GetRef()), 1);
        EXPECT_EQ(r.value, c.marker);
        EXPECT_EQ(r.colour, c.colour);
        EXPECT_EQ(r.iconPage, 2);
        EXPECT_FLOAT_EQ(r.iconUV[0], c.left / 256.0f);
    }
}

TEST_F(PlayerFieldsTest, SuspensionMarkerReadsTheBanOfTheNextMatchsSide) {
    // The marker depends on the club's next match, so there must be one before any ban is tried.
    ASSERT_TRUE(PlayUntilFixtures(player_->GetClubRef()));
    const Fixture* next =
        world_->Competitions().GetFixtureSystem()->FindNextFixture(player_->GetClubRef(), ObjectRef(), 0, 0);
    ASSERT_NE(next, nullptr);
    // The expected markers hold only for a domestic match: there a European ban must not show.
    ASSERT_FALSE(IsEuropeanCompetition(next->GetDefinitionRef()));
    // Taken once, so that the table's starts are measured against the same minute. A start of now
    // - 1 counts as begun and a start equal to now does not, which fixes the comparison as a
    // strict one.
    const std::uint32_t now = Now();
    const struct {
        const char* name;
        std::uint32_t domesticStart;
        std::uint32_t europeanStart;
        std::int32_t marker;
        float left;
    } cases[] = {
        {"no ban", 0, 0, 0, 248.0f},
        {"domestic ban begun", now - 1, 0, 1, 22.0f},
        {"domestic ban from this minute", now, 0, 0, 248.0f},
        {"only a European ban", 0, now - 1, 0, 248.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both words are written each time, zeros included, so no ban is left over from the row
        // before.
        player_->MatchCounters().SetWord(BookingFields::kDomesticStartWord, c.domesticStart);
        player_->MatchCounters().SetWord(BookingFields::kEuropeanStartWord, c.europeanStart);
        ui::cUI_FieldRequest r;
        EXPECT_EQ(Ask(324, r, player_->GetRef()), 1);
        EXPECT_EQ(r.value, c.marker);
        EXPECT_EQ(r.iconPage, 2);
        EXPECT_FLOAT_EQ(r.iconUV[0], c.left / 256.0f);
    }
    player_->SetClub(ObjectRef());
    ui::cUI_FieldRequest clubless;
    EXPECT_EQ(Ask(324, clubless, player_->GetRef()), 1);
    EXPECT_EQ(clubless.value, 0) << "a banned player without a club has no match to miss";
    ui::cUI_FieldRequest club;
    EXPECT_EQ(Ask(324, club, ObjectRef(kUserClub)), 0);
}

// During a live match the marker follows the match itself and not the stored ban. The case needs a
// watchable fixture set up as the live match, takes a player from the user's side and asks the
// same field before and after he is sent off.
TEST_F(PlayerFieldsTest, SuspensionMarkerInTheLiveMatchIsTheSendingOff) {
    ASSERT_TRUE(PlayUntilFixtures(kUserClub));
    Fixture* next = world_->Competitions().GetFixtureSystem()->FindNextFixture(kUserClub, ObjectRef(), 0, 0);
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(LiveMatch::CanWatch(next));
    LiveMatch& live = world_->GetLiveMatch();
    ASSERT_TRUE(live.SetupFixture(next));
    MatchSide* side = live.SideOfClub(kUserClub);
    ASSERT_NE(side, nullptr);
    MatchPlayer& onPitch = side->Player(3);
    // Asks about the player in the line-up and not player_, since the marker looks for him in the
    // live match.
    Player* player = refs::ToPlayer(onPitch.player);
    ASSERT_NE(player, nullptr);
    // A ban the counters hold does not show while he plays.
    player->MatchCounters().SetWord(BookingFields::kDomesticStartWord, Now() - 1);
    ui::cUI_FieldRequest playing;
    EXPECT_EQ(Ask(324, playing, player->GetRef()), 1);
    EXPECT_EQ(playing.value, 0);
    // The ban is cleared first, so a marker of 1 can come from nothing but the booking that
    // follows.
    player->MatchCounters().SetWord(BookingFields::kDomesticStartWord, 0);
    ASSERT_TRUE(side->AddBooking(&onPitch, 1));
    ui::cUI_FieldRequest sentOff;
    EXPECT_EQ(Ask(324, sentOff, player->GetRef()), 1);
    EXPECT_EQ(sentOff.value, 1);
    EXPECT_FLOAT_EQ(sentOff.iconUV[0], 22.0f / 256.0f);
    EXPECT_FLOAT_EQ(sentOff.iconUV[3], 21.0f / 256.0f);
}

// Fields 645, 646 and 647 share one chosen price, which CurrentPlayerPrice reads. 645 starts from
// the player's fixed price and steps it, 647 stores the result in the player and 646 sets both
// back to -1. The parts below build on each other, so their order matters.
TEST_F(PlayerFieldsTest, PriceChooserStaysInsideItsRangeAndTheButtonsKeepIt) {
    ui::cUI_RowSourceHolder holder;
    const struct {
        std::int32_t setPrice;
        std::int32_t step;
        std::int32_t expected;
    } cases[] = {{450, 1, 500}, {40000000, 2, 40000000}, {39999999, 2, 40000000}};
    for (const auto& c : cases) {
        player_->SetFixedAskingPrice(c.setPrice);
        ui::cUI_FieldRequest r;
        // The chooser shows a value only when it is given a source; the request at the end of this
        // case has none.
        r.source = &holder;
        r.step = c.step;
        EXPECT_EQ(Ask(645, r, player_->GetRef(), 1), 1);
        EXPECT_EQ(r.value, c.expected) << c.setPrice;
        // The last row leaves 40000000 as the chosen price, and the store further down relies on
        // that.
        EXPECT_EQ(CurrentPlayerPrice(), c.expected);
    }
    // 647 stores the chosen price only when activated; 646 clears both.
    player_->SetFixedAskingPrice(-1);
    ui::cUI_FieldRequest shown;
    // Mode 0 only shows: the player's own price, -1, is reported although 40000000 is chosen.
    EXPECT_EQ(Ask(647, shown, player_->GetRef(), 0), 1);
    EXPECT_EQ(shown.value, -1);
    EXPECT_EQ(std::string(shown.Text()), Language(898));
    ui::cUI_FieldRequest store;
    EXPECT_EQ(Ask(647, store, player_->GetRef(), 1), 1);
    EXPECT_EQ(player_->GetFixedAskingPrice(), 40000000);
    EXPECT_EQ(store.value, 40000000);
    ui::cUI_FieldRequest clear;
    EXPECT_EQ(Ask(646, clear, player_->GetRef(), 1), 1);
    EXPECT_EQ(player_->GetFixedAskingPrice(), -1);
    EXPECT_EQ(CurrentPlayerPrice(), -1);
    EXPECT_EQ(std::string(clear.Text()), Language(922));
    // Without a source the price is primed and nothing is shown.
    ui::cUI_FieldRequest count;
    EXPECT_EQ(Ask(645, count, ObjectRef(kUserClub)), 1);
    EXPECT_EQ(count.value, 0);
}

// Stamina is scaled by factor / 255 and then held within 1 to 99: 50 at factor 128 gives 25, 127
// at the full factor is cut to 99, and a result of 0 is raised to 1.
TEST_F(PlayerFieldsTest, AttributesScaleByTheAgeFactor) {
    const struct {
        std::int32_t factor;
        std::int32_t raw;
        std::int32_t shown;
    } cases[] = {{255, 99, 99}, {255, 127, 99}, {0, 50, 1}, {0, 0, 1}, {128, 50, 25}};
    for (const auto& c : cases) {
        player_->SetAgeFactor(c.factor);
        player_->SetStoredAttribute(kAttributeStamina, c.raw);
        ui::cUI_FieldRequest r;
        EXPECT_EQ(Ask(90, r, player_->GetRef()), 1);
        EXPECT_EQ(r.value, c.shown) << c.factor << " " << c.raw;
        EXPECT_EQ(std::string(r.Text()), std::to_string(c.shown));
    }
    // Field 89 leaves the age factor out. The factor is still 128 from the loop above, yet 64 is
    // shown as 64 and not 32. Its range is 1 to 100, so 0 becomes 1 and 120 becomes 100.
    for (const auto& [raw, shown] : {std::pair{0, 1}, std::pair{120, 100}, std::pair{64, 64}}) {
        player_->SetStoredAttribute(5, raw);
        ui::cUI_FieldRequest r;
        EXPECT_EQ(Ask(89, r, player_->GetRef()), 1);
        EXPECT_EQ(r.value, shown) << raw;
    }
}

// The average is the rating sum over the appearances: 52 / 7 = 7.43, shown as 7.4 with the whole
// number 7 as value. Fields 480 and 488 stay at 0 although the league bucket is filled.
TEST_F(PlayerFieldsTest, StatisticsReadTheirBuckets) {
    player_->Stats().Clear();
    StatsBucket& league = player_->Stats().Bucket(StatsKind::kLeague);
    league.words[0] = StatsBucket::Appearances::Set(league.words[0], 7);
    // Appearances and rating sum share word 0. Set returns the whole word, so the second call has
    // to start from the result of the first or the 7 would be lost.
    league.words[0] = StatsBucket::RatingSum::Set(league.words[0], 52);
    league.words[1] = StatsBucket::Goals::Set(league.words[1], 4);
    const struct {
        std::int32_t field;
        const char* text;
        std::int32_t value;
    } cases[] = {
        {335, "7.4", 7}, {469, "7.4", 7}, {334, "7", 7}, {468, "7", 7},
        {336, "4", 4},   {470, "4", 4},   {480, "0", 0}, {488, "0", 0},
    };
    for (const auto& c : cases) {
        ui::cUI_FieldRequest r;
        EXPECT_EQ(Ask(c.field, r, player_->GetRef()), 1);
        EXPECT_STREQ(r.Text(), c.text) << c.field;
        EXPECT_EQ(r.value, c.value) << c.field;
    }
    ui::cUI_FieldRequest missing;
    // A value that is not 0 beforehand shows that the field clears it even when it answers 0.
    missing.value = 9;
    EXPECT_EQ(Ask(689, missing, ObjectRef()), 0);
    EXPECT_STREQ(missing.Text(), "0");
    EXPECT_EQ(missing.value, 0);
}

TEST_F(PlayerFieldsTest, SearchResultsComeByValueAfterThePromptIsEmptied) {
    ui::cUI_RowSourceHolder holder;
    ui::cUI_FieldRequest r;
    r.source = &holder;
    // Puts the prompt itself into the name filter, as if nothing had been typed. The field must
    // empty it, or the search would look for players with that name.
    std::snprintf(PlayerSearch().name, sizeof(PlayerSearch().name), "%s", Language(923).c_str());
    ASSERT_FALSE(Language(923).empty());
    EXPECT_EQ(Ask(10, r, ObjectRef()), 1);
    EXPECT_EQ(PlayerSearch().name[0], '\0');
    const RefList* rows = holder.GetRefRows();
    ASSERT_NE(rows, nullptr);
    // An order can be checked only with at least two rows.
    ASSERT_GT(rows->Count(), 1);
    // The highest possible value lets the first row pass. Equal neighbours are allowed, as the
    // check is less or equal.
    std::uint32_t last = UINT32_MAX;
    for (const ObjectRef& ref : *rows) {
        const Player* p = refs::ToPlayer(ref);
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p->GetClubRef(), kUserClub);
        const std::uint32_t value = PlayerValue(ref, ObjectRef(), false, true);
        EXPECT_LE(value, last);
        last = value;
    }
    // Without a holder there is no list.
    ui::cUI_FieldRequest none;
    EXPECT_EQ(Ask(10, none, ObjectRef()), 0);
}

TEST_F(PlayerFieldsTest, AnEmptyShortlistIsAnEmptyList) {
    UserManager* user = CurrentUserManager();
    ASSERT_NE(user, nullptr);
    // Clears whatever the sample game put on the shortlist, so the first count is known.
    user->shortlist.fill(ObjectRef());
    ui::cUI_RowSourceHolder holder;
    ui::cUI_FieldRequest r;
    r.source = &holder;
    // An empty list still counts as answered: the field returns 1 with no rows, unlike a missing
    // holder in the search.
    EXPECT_EQ(Ask(536, r, ObjectRef()), 1);
    EXPECT_EQ(holder.RowCount(), 0);
    ASSERT_GE(user->AddToShortlist(player_->GetRef()), 0);
    ui::cUI_FieldRequest again;
    // The same holder is used again, so the field must replace its rows; leftovers would spoil the
    // count of 1.
    again.source = &holder;
    EXPECT_EQ(Ask(536, again, ObjectRef()), 1);
    ASSERT_EQ(holder.RowCount(), 1);
    EXPECT_EQ(holder.GetRowRef(0), player_->GetRef());
}

// Mode 1 flips the mark first and then describes the new state, so the answer to a click already
// carries the new value, text and colour. Mode 0 describes the mark without changing it.
TEST_F(PlayerFieldsTest, ChoiceToggleTwiceRestoresTheMark) {
    player_->SetChoiceMark(false);
    ui::cUI_FieldRequest first;
    EXPECT_EQ(Ask(621, first, player_->GetRef(), 1), 1);
    EXPECT_EQ(first.value, 1);
    EXPECT_EQ(std::string(first.Text()), Language(466));
    EXPECT_EQ(first.colour, (Colour{100, 255, 100, 255}));
    ui::cUI_FieldRequest second;
    EXPECT_EQ(Ask(621, second, player_->GetRef(), 1), 1);
    EXPECT_EQ(second.value, 0);
    EXPECT_EQ(std::string(second.Text()), Language(467));
    EXPECT_EQ(second.colour, (Colour{255, 100, 100, 255}));
    ui::cUI_FieldRequest shown;
    EXPECT_EQ(Ask(621, shown, player_->GetRef(), 0), 1);
    EXPECT_FALSE(player_->IsChoiceMarked());
}

// The youth popup's choices: the three offered candidates listed into a
// spreadsheet, two chosen with the toggle, and the commit (on a button whose
// data parent is the sheet) writing the words of the candidates chosen.
TEST_F(PlayerFieldsTest, YouthCandidatesChosenWriteTheirOwnWords) {
    UserManager* user = CurrentUserManager();
    ASSERT_NE(user, nullptr);
    user->OfferYouthCandidates(user->youthOffer);
    YouthOffer& offer = user->youthOffer;
    for (std::int32_t k = 0; k < YouthOffer::kPlayers; ++k) {
        // Candidates have indices from their own base upwards, which keeps their references apart
        // from the world's players.
        ASSERT_GE(offer.players[k].GetRef().index, UserManager::kYouthCandidateBase) << k;
        // Marked beforehand so that the checks after the listing prove that field 630 clears old
        // choices.
        offer.players[k].SetChoiceMark(true);
    }
    ui::UIP_LISTVIEW sheet;
    sheet.SetIdWord(ui::MakeIdWord(ui::kKindSpreadSheet, 9));
    ui::cUI_FieldRequest list;
    // The rows must go into the sheet itself, because the commit later reads them from there
    // through the button.
    list.source = &sheet.Rows();
    EXPECT_EQ(Ask(630, list, ObjectRef()), 1);
    ASSERT_EQ(sheet.Rows().RowCount(), 3);
    for (std::int32_t k = 0; k < YouthOffer::kPlayers; ++k) {
        EXPECT_EQ(sheet.Rows().GetRowRef(k), offer.players[k].GetRef()) << k;
        EXPECT_FALSE(offer.players[k].IsChoiceMarked()) << k;
    }
    // Rows 0 and 2 chosen (row 2 three times: a toggle twice restores it).
    for (std::int32_t row : {0, 2, 2, 2}) {
        ui::cUI_FieldRequest toggle;
        EXPECT_EQ(Ask(632, toggle, sheet.Rows().GetRowRef(row), 1), 1) << row;
    }
    ui::cUI_FieldRequest shown;
    EXPECT_EQ(Ask(632, shown, offer.players[1].GetRef()), 1);
    EXPECT_EQ(shown.value, 0);
    EXPECT_EQ(std::string(shown.Text()), Language(467));
    // A player of the world is none of the candidates.
    ui::cUI_FieldRequest stranger;
    // The toggle refuses a player who is not on offer and must leave his mark as it was.
    EXPECT_EQ(Ask(632, stranger, player_->GetRef(), 1), 0);
    EXPECT_FALSE(player_->IsChoiceMarked());

    ui::cUI_Element button;
    button.GetNavStore().dataParent = sheet.IdWord();
    // The id names the sheet and the cached pointer leads straight to it, so the button finds its
    // parent without a screen around them.
    button.GetNavStore().dataParentCache = &sheet;
    ui::cUI_FieldRequest caption;
    caption.owner = &button;
    // Mode 0 gives the caption alone; the words checked below must still be 0.
    EXPECT_EQ(Ask(633, caption, ObjectRef()), 1);
    EXPECT_EQ(std::string(caption.Text()), Language(919));
    EXPECT_EQ(offer.accepted, (std::array<std::int32_t, 3>{0, 0, 0}));
    ui::cUI_FieldRequest commit;
    commit.owner = &button;
    EXPECT_EQ(Ask(633, commit, ObjectRef(), 1), 1);
    // Rows 0 and 2 were toggled an odd number of times, once and three times, so they are chosen;
    // place 1 was not touched.
    EXPECT_EQ(offer.accepted, (std::array<std::int32_t, 3>{1, 0, 1}));

    // An empty first place shifts the rows against the places: the chosen
    // candidate of place 2 still gets his own word, not word 1.
    offer.accepted.fill(0);
    offer.players[0].Assign(Player());
    ui::cUI_FieldRequest shorter;
    shorter.source = &sheet.Rows();
    EXPECT_EQ(Ask(630, shorter, ObjectRef()), 1);
    // The rows now hold places 1 and 2. Writing by row number would give 0, 1, 0 instead of the 0,
    // 0, 1 expected below.
    ASSERT_EQ(sheet.Rows().RowCount(), 2);
    ui::cUI_FieldRequest choose;
    // One toggle is enough, since listing again has cleared the earlier choices.
    EXPECT_EQ(Ask(632, choose, offer.players[2].GetRef(), 1), 1);
    ui::cUI_FieldRequest again;
    again.owner = &button;
    EXPECT_EQ(Ask(633, again, ObjectRef(), 1), 1);
    EXPECT_EQ(offer.accepted, (std::array<std::int32_t, 3>{0, 0, 1}));
    // Without a data parent there is nothing to commit.
    ui::cUI_FieldRequest orphan;
    EXPECT_EQ(Ask(633, orphan, ObjectRef(), 1), 0);
}

// The report sentences: a scout's report for a player of another club, the
// coaches' assessment for one of the user's own, "-" without either.
TEST_F(PlayerFieldsTest, ReportSentencesComeFromCoachesForOwnPlayersAndScoutsForOthers) {
    UserManager* user = CurrentUserManager();
    ASSERT_NE(user, nullptr);
    const Club* club = refs::ToClub(kUserClub);
    ASSERT_TRUE(club && club->GetRoster() && !club->GetRoster()->Members().empty());
    const ObjectRef own = club->GetRoster()->Members().front();
    // The roster's first member must really belong to the user's club, as that decides which kind
    // of report is read.
    ASSERT_EQ(refs::ToPlayer(own)->GetClubRef(), kUserClub);

    // Collects the three sentences of one player from fields 693, 694 and 695, in that order.
    const auto sentences = [&](ObjectRef ref) {
        std::array<std::string, 3> texts;
        for (std::int32_t i = 0; i < 3; ++i) {
            ui::cUI_FieldRequest r;
            EXPECT_EQ(Ask(693 + i, r, ref), 1);
            texts[static_cast<std::size_t>(i)] = r.Text();
        }
        return texts;
    };
    const std::array<std::string, 3> none{"-", "-", "-"};
    EXPECT_EQ(sentences(player_->GetRef()), none);

    // A scout good enough to judge age and price on both players.
    for (ObjectRef ref : {player_->GetRef(), own}) {
        ScoutReport report;
        report.player = ref;
        report.scout = ObjectRef(1, ObjectType::kScout);
        report.scoutAbility = 95;
        report.rating = 80;
        report.squadAverage = 60;
        report.price2 = 2500000;
        user->AddScoutReport(&report);
    }
    // The references fix the wording (the first of three for both reports)
    // and the sample world's seed the player's age; the price is the
    // report's, abbreviated in pounds, one blank after the word before it.
    const std::array<std::string, 3> scouted{"He is past his best.",
                                             "I would expect his club to ask around \xA3"
                                             "2.5 million for him.",
                                             "He would walk into our first team."};
    // The price literal is split after \xA3 because a hex escape takes in all hex digits that
    // follow, and the 2 of 2.5 would become part of it.
    EXPECT_EQ(sentences(player_->GetRef()), scouted);
    // The user's own player is never read from a scout's report.
    EXPECT_EQ(sentences(own), none);

    // The assessing coach is as able as the assessment says (the sample
    // world draws coach 1's ability from its seed).
    Person* coach = refs::ToCoach(ObjectRef(1, ObjectType::kCoach));
    ASSERT_NE(coach, nullptr);
    // The world's coach and the assessment are given the same ability, 95, so the wording does not
    // hang on the ability drawn for him.
    coach->SetAbility(95);
    CoachAssessment assessment;
    assessment.player = own;
    assessment.coach = ObjectRef(1, ObjectType::kCoach);
    assessment.coachAbility = 95;
    assessment.teamStrength = 60;
    assessment.rating = 80;
    user->AddCoachAssessment(&assessment);
    // The squad-role sentence follows the player's place in the sample
    // world's squad on this seed, as an able coach judges it.
    const std::array<std::string, 3> assessed{"He is at his peak and should hold his level for a while.",
                                              "He is one of the first names on the team sheet.",
                                              "He is clearly better than the rest of the team."};
    // The scout's report on this player is still stored, so these sentences also show that the
    // assessment is the one being read.
    EXPECT_EQ(sentences(own), assessed);
    // A missing player answers 0.
    ui::cUI_FieldRequest missing;
    EXPECT_EQ(Ask(693, missing, ObjectRef()), 0);
}

// The field moves the element that owns the request to the place of the player's position and
// names its picture after that position. The text stays a dash.
TEST_F(PlayerFieldsTest, PitchMarkerStandsOnThePositionsPlace) {
    // Goalkeeper (5) at the goal end, a right back (3) and a striker (6).
    const struct {
        std::uint8_t code;
        float x;
        float y;
        const char* picture;
    } cases[] = {{5, -61, 1, "PLYR_"}, {3, -37, 35, "PLYR_"}, {6, 53, 1, "PLYR_"}};
    for (const auto& c : cases) {
        player_->SetPositionCode(c.code);
        ui::cUI_Element marker;
        // A start away from all the expected places shows that x and y are written, while the 7 in
        // z must be kept.
        marker.SetPosition(ui::Float3{5, 6, 7});
        ui::cUI_FieldRequest r;
        r.owner = &marker;
        EXPECT_EQ(Ask(690, r, player_->GetRef()), 1);
        EXPECT_STREQ(r.Text(), "-");
        EXPECT_EQ(marker.GetPosition(), (ui::Float3{c.x, c.y, 7})) << int(c.code);
        // The picture's name is the fixed prefix followed by the name of the position for the same
        // code.
        EXPECT_EQ(std::string(r.iconName.data()), std::string(c.picture) + PositionName(c.code));
    }
}

}  // namespace
}  // namespace varnok::frontend
