// The club's form letters and goal totals after the sample world has played
// some weeks of its season with a user at club 1: the letters of the league
// form and the goals of all played fixtures agree with the club's row in its
// league table, which the competition keeps apart from the fixture list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

#include "base/string_table.h"
#include "competitions/competition.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "frontend/field_registrars.h"
#include "people/club.h"
#include "tests/support/sample_data.h"
#include "tools/lib/world_runner.h"
#include "ui/elements/row_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {
namespace {

// Must name the same club as `options.userClub` in the test below.
constexpr ObjectRef kUserClub{1, ObjectType::kClub};

// Gathers the disagreements as lines of text, so an empty result means that form, goals and
// fixtures agree. A missing table row or fewer than 3 games ends the check at once.
std::string CheckForm(GameWorld& world) {
    std::ostringstream fails;
    ui::cUI_DataRegistry registry;
    frontend::RegisterDataFields(registry);
    const Club* club = refs::ToClub(kUserClub);
    const Competition* league =
        club ? world.Competitions().FindByDefinitionId(club->m_league.index) : nullptr;
    const CompetitionTableRow* row = league ? league->GetCurrentTable().GetClubRow(kUserClub) : nullptr;
    if (!row) return "no league row";
    if (row->GamesPlayed() < 3) return "fewer than 3 league games were played";
    // The request belongs to the caller, so the text or value that a callback leaves in it can be
    // read after the call.
    const auto ask = [&](std::int32_t field, ui::cUI_FieldRequest& r) {
        r.inputRef = kUserClub;
        return registry.GetCallback(4, field)(&r);
    };
    ui::cUI_FieldRequest form;
    if (ask(113, form) != 1) fails << "113 answered 0\n";
    const std::string letters = form.Text();
    // Counts by the first character of strings 699, 700 and 701 from the string table, so these
    // must begin with different characters to be told apart.
    const auto count = [&](std::int32_t id) {
        return static_cast<std::uint32_t>(
            std::count(letters.begin(), letters.end(), LanguageStrings()->GetString(id)[0]));
    };
    // The letters stop at 21: 15 games want 15 letters, 30 games want 21.
    if (letters.size() != std::min<std::uint32_t>(row->GamesPlayed(), 21))
        fails << "113 shows " << letters << " for " << row->GamesPlayed() << " games\n";
    // Beyond 21 games the letters leave some results out, so their counts can no longer equal the
    // row's totals.
    if (row->GamesPlayed() <= 21 &&
        (count(699) != row->Won() || count(700) != row->Drawn() || count(701) != row->Lost()))
        fails << "113 shows " << letters << " for " << row->Won() << "-" << row->Drawn() << "-" << row->Lost()
              << "\n";
    ui::cUI_FieldRequest all;
    ask(114, all);
    if (std::string(all.Text()).size() > 11) fails << "114 shows more than 11 letters\n";
    ui::cUI_FieldRequest scored;
    ui::cUI_FieldRequest conceded;
    ask(681, scored);
    ask(680, conceded);
    // The league's goals are a lower bound for the totals: with 9 in the table, 12 passes and 8
    // fails.
    if (scored.value < static_cast<std::int32_t>(row->GoalsFor()) ||
        conceded.value < static_cast<std::int32_t>(row->GoalsAgainst()))
        fails << "goals " << scored.value << ":" << conceded.value << " below the league's "
              << row->GoalsFor() << ":" << row->GoalsAgainst() << "\n";
    // The club's fixtures by kick-off: the played ones and those to come.
    ui::cUI_RowSourceHolder holder;
    ui::cUI_FieldRequest fixtures;
    // The holder has to be attached before the call, as the rows are read from it afterwards.
    fixtures.source = &holder;
    if (ask(532, fixtures) != 1) fails << "532 answered 0\n";
    // Played league games alone are not enough: with 4 played, 5 rows are the least that passes.
    if (holder.RowCount() <= static_cast<std::int32_t>(row->GamesPlayed()))
        fails << "532 lists too few fixtures\n";
    std::uint32_t last = 0;
    for (std::int32_t i = 0; i < holder.RowCount(); ++i) {
        const Fixture* fixture = refs::ToFixture(holder.GetRowRef(i));
        // Equal kick-off times pass; an earlier one than the row before fails and ends the loop.
        if (!fixture || !fixture->HasClub(kUserClub) || fixture->KickOffMinutes() < last) {
            fails << "532 row " << i << " out of order\n";
            break;
        }
        last = fixture->KickOffMinutes();
    }
    return fails.str();
}

TEST(ClubFormTest, LeagueFormAndGoalsAgreeWithTheTableRow) {
    WorldRunOptions options;
    options.dataDir = test::SampleDataFolder();
    options.seed = 8;
    options.days = 120;
    options.userClub = 1;
    std::string report = "no day ran";
    // An empty answer lets the run go on to the next day; "checked" stops it after the first day
    // with 4 league games.
    options.afterDay = [&](GameWorld& world, const WorldRequestServer&) -> std::string {
        const Club* club = refs::ToClub(kUserClub);
        const Competition* league =
            club ? world.Competitions().FindByDefinitionId(club->m_league.index) : nullptr;
        const CompetitionTableRow* row = league ? league->GetCurrentTable().GetClubRow(kUserClub) : nullptr;
        if (!row || row->GamesPlayed() < 4) return "";
        report = CheckForm(world);
        return "checked";
    };
    const WorldRunResult result = RunWorld(options);
    // The hook's own stop is the wanted end. A run that used up its 120 days without a check would
    // give another code.
    ASSERT_EQ(result.code, kRunDayHookFailed) << result.error << " " << report;
    EXPECT_EQ(report, "") << report;
}

}  // namespace
}  // namespace varnok
