// The pre-match page on the sample data for every club: each club's first
// fixture at home and its first away, each drawn by the real scene, both
// line-ups laid out clean (no row's box, number or name on another row's or
// up against it, every one inside its side's panel), also with the widest
// names in every tactic; nothing drawn above the competition's name; and on
// a day without a match, after a match day, nothing of that match left on
// the page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/base_system.h"
#include "base/wad_archive.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/match_day.h"
#include "frontend/menu_callbacks.h"
#include "frontend/pre_match_page.h"
#include "match/live/formation_data.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "tests/support/sample_game.h"
#include "tests/support/sample_scene_session.h"
#include "tests/support/text_layout.h"
#include "ui/elements/background.h"
#include "ui/elements/text.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"

namespace varnok {
namespace {

constexpr const char* kSides[2] = {"home", "away"};
constexpr const char* kPanels[2] = {"HOME_PLAYERS", "AWAY_PLAYERS"};
constexpr std::int32_t kRows = 11;
// The days of a new game whose drawn fixtures the sweep walks.
constexpr std::int32_t kDaysOfFixtures = 60;
// The least distance across the pitch between the goalkeeper's row and any
// other: a column of his own.
constexpr float kColumnGap = 8.0f;

// A rectangle on the virtual screen.
struct Rect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

Rect Around(const ui::cUI_Element& e) {
    const ui::Float3 at = e.GetWorldPosition(false);
    const float w = e.GetScaledWidth() / 2.0f;
    const float h = e.GetScaledHeight() / 2.0f;
    return {at.x - w, at.y - h, at.x + w, at.y + h};
}

// Where a text's letters stand: its font's width of the text, placed in its
// box by its justification, whole even where it runs past the box.
Rect Letters(const ui::cUI_Text& text) {
    Rect r = Around(text);
    const ui::cUI_Font* font = text.Font();
    const float width =
        font && text.GetText() ? font->GetStringWidth(text.GetText()) * text.GetWorldScale(false).x : 0.0f;
    if (text.Justification() == 1) {
        const float middle = (r.left + r.right) / 2.0f;
        r.left = middle - width / 2.0f;
    } else if (text.Justification() == 2) {
        r.left = r.right - width;
    }
    r.right = r.left + width;
    return r;
}

Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool Apart(const Rect& a, const Rect& b) {
    return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
}

bool Inside(const Rect& a, const Rect& outer) {
    constexpr float kSlack = 0.5f;
    return a.left >= outer.left - kSlack && a.right <= outer.right + kSlack && a.top >= outer.top - kSlack &&
           a.bottom <= outer.bottom + kSlack;
}

std::string Show(const Rect& r) {
    return std::to_string(static_cast<int>(r.left)) + "," + std::to_string(static_cast<int>(r.top)) + "-" +
           std::to_string(static_cast<int>(r.right)) + "," + std::to_string(static_cast<int>(r.bottom));
}

std::string Listing(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

class PreMatchSweepTest : public test::SampleGameSceneSession {
protected:
    void SetUp() override {
        SampleGameSceneSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The formations the rows are laid out by, from the archive as a
        // new game in the game loads them.
        WadArchive* archive = renderer_.System().Archive();
        ASSERT_NE(archive, nullptr);
        archive->SetPaths(WadArchive::kDefaultTocPath, WadArchive::kDefaultDataPath);
        ASSERT_EQ(archive->Open(), WadArchive::kDone);
        world_->GetLiveMatch().Formations().Load(archive);
    }
    void TearDown() override {
        frontend::PreMatch = frontend::PreMatchState{};
        SampleGameSceneSession::TearDown();
    }

    // Plays whole days, as the next-day button does, and tells the screens
    // a request finished.
    void PlayDays(std::int32_t days) {
        for (std::int32_t day = 0; day < days; ++day) {
            world_->Clock().SetTarget(world_->Clock().GetMinutes() + 1440);
            for (int run = 0; run < 16 && world_->Clock().GetTarget() != 0; ++run) world_->WorkerTick();
        }
        ui::OnCoreRequestFinished();
    }

    ui::cUI_Element* Find(const std::string& name) {
        return renderer_.Scene().FindElementByName(name.c_str());
    }

    // The faults of one side's line-up as the page shows it now.
    void SideFaults(std::int32_t side, const std::string& what, std::vector<std::string>& faults) {
        const ui::cUI_Element* panel = Find(kPanels[side]);
        if (!panel) {
            faults.push_back(what + ": no panel");
            return;
        }
        const Rect room = Around(*panel);
        std::vector<std::pair<std::string, Rect>> drawn;
        std::vector<float> xs;
        for (std::int32_t n = 1; n <= kRows; ++n) {
            const std::string row = "plyr_" + std::string(kSides[side]) + "_" + std::to_string(n);
            const ui::cUI_Element* box = Find(row);
            const auto* name = dynamic_cast<const ui::cUI_Text*>(Find(row + "_name"));
            const auto* number = dynamic_cast<const ui::cUI_Text*>(Find(row + "_number"));
            if (!box || !name || !number || !ui::IsShownWithAncestors(*box)) {
                faults.push_back(what + ": " + row + " is not shown");
                continue;
            }
            if (!test::HasInk(name->GetText()) || !test::HasInk(number->GetText())) {
                faults.push_back(what + ": " + row + " has no player");
                continue;
            }
            const Rect rect = Union(Around(*box), Union(Letters(*name), Letters(*number)));
            const std::string label = row + " \"" + number->GetText() + " " + name->GetText() + "\"";
            if (!Inside(rect, room))
                faults.push_back(what + ": " + label + " at " + Show(rect) + " leaves its panel " +
                                 Show(room));
            // How far the row's name stands from its own number's box: a
            // row beside it on its lines stands farther off, or its name
            // reads as the other row's (a long name once ran up to the next
            // row's number, a pixel apart).
            const float own = Letters(*name).left - Around(*box).right;
            for (const auto& [other, at] : drawn) {
                if (!Apart(rect, at)) {
                    faults.push_back(what + ": " + label + " at " + Show(rect) + " stands on " + other +
                                     " at " + Show(at));
                    continue;
                }
                const bool sameLines = rect.top < at.bottom && at.top < rect.bottom;
                const float across = std::max(rect.left - at.right, at.left - rect.right);
                if (sameLines && across <= own)
                    faults.push_back(what + ": " + label + " at " + Show(rect) + " stands " +
                                     std::to_string(static_cast<int>(across)) + " from " + other + " at " +
                                     Show(at) + ", its name " + std::to_string(static_cast<int>(own)) +
                                     " from its own number");
            }
            drawn.emplace_back(label, rect);
            xs.push_back(box->GetWorldPosition(false).x);
        }
        // The goalkeeper (the first row) stands in a column of his own at
        // his side's end of the pitch: the home side's left, the away
        // side's right (mirrored), clear of the defenders' column.
        if (xs.size() != static_cast<std::size_t>(kRows)) return;
        for (std::size_t j = 1; j < xs.size(); ++j) {
            const float apart = side == 0 ? xs[j] - xs[0] : xs[0] - xs[j];
            if (apart < kColumnGap)
                faults.push_back(what + ": the " + kSides[side] + " keeper at x " +
                                 std::to_string(static_cast<int>(xs[0])) + " stands in the column of row " +
                                 std::to_string(j + 1) + " at x " + std::to_string(static_cast<int>(xs[j])));
        }
    }
};

TEST_F(PreMatchSweepTest, EveryClubsLineUpStandsClearInsideItsPanelAtHomeAndAway) {
    // Each club's first fixture on each side still to be played (the page
    // shows no played one), {club index, side}, once the new game's first
    // weeks have passed (the leagues start on different days).
    std::map<std::pair<std::uint16_t, std::int32_t>, Fixture*> first;
    PlayDays(kDaysOfFixtures);
    ASSERT_NE(CurrentFixtureSystem(), nullptr);
    RefList all;
    FixtureFilter filter;
    filter.out = &all;
    CurrentFixtureSystem()->ListFixtures(filter);
    for (std::int32_t i = 0; i < all.Count(); ++i) {
        Fixture* fixture = refs::ToFixture(*all.At(i));
        if (!fixture || fixture->IsPlayed() || !fixture->GetHomeClub() || !fixture->GetAwayClub()) continue;
        for (std::int32_t side = 0; side < 2; ++side) {
            const Club* club = side == 0 ? fixture->GetHomeClub() : fixture->GetAwayClub();
            Fixture*& held = first[{club->m_ref.index, side}];
            if (!held || fixture->KickOffMinutes() < held->KickOffMinutes()) held = fixture;
        }
    }
    std::set<std::uint16_t> clubs;
    for (const auto& [key, fixture] : first) clubs.insert(key.first);
    // Nearly every club of the sample (62 of its 68) plays in those weeks,
    // each at home and away.
    EXPECT_GE(clubs.size(), 60u);
    for (std::uint16_t club : clubs) {
        EXPECT_EQ(first.count({club, 0}), 1u) << "club " << club << " has no home fixture";
        EXPECT_EQ(first.count({club, 1}), 1u) << "club " << club << " has no away fixture";
    }

    std::vector<std::string> faults;
    std::set<const Fixture*> shown;
    for (const auto& [key, fixture] : first) {
        if (!shown.insert(fixture).second) continue;
        Load("menus\\PREMATCHMENU.mnb");
        renderer_.Menu()->context = fixture->GetRef();
        renderer_.StepFrames(2);
        const std::string what = std::string(fixture->GetHomeClub()->GetName()) + " v " +
                                 fixture->GetAwayClub()->GetName() + " (" + kSides[key.second] + ")";
        for (std::int32_t side = 0; side < 2; ++side) SideFaults(side, what, faults);
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults in " << shown.size() << " fixtures:\n"
                                << Listing(faults);
    std::printf("[ sweep    ] %zu fixtures, %zu clubs at home and away\n", shown.size(), clubs.size());
}

// Home's MATCH on the user's match day shows the match; the day after
// (a day without one) the same page shows only that there is none: no club,
// competition or date of the match before, no row, dot or substitute.
TEST_F(PreMatchSweepTest, ADayWithoutAMatchShowsNothingOfTheLastMatch) {
    for (std::int32_t day = 0; day < 120 && !frontend::UserMatchToday(); ++day) PlayDays(1);
    const Fixture* today = frontend::UserMatchToday();
    ASSERT_NE(today, nullptr);
    Load("menus\\PREMATCHMENU.mnb");
    renderer_.Menu()->context = ObjectRef();
    renderer_.StepFrames(60);
    const auto* home = dynamic_cast<const ui::cUI_Text*>(Find("HomeClubName"));
    ASSERT_NE(home, nullptr);
    ASSERT_STREQ(home->GetText(), today->GetHomeClub()->GetName()) << "the match day's page names its clubs";

    PlayDays(1);
    ASSERT_EQ(frontend::UserMatchToday(), nullptr) << "the next day has a match too";
    // Home's MATCH again: a node that names no fixture.
    renderer_.Menu()->context = ObjectRef();
    renderer_.StepFrames(30);
    std::vector<std::string> left;
    const ui::cUI_Element* notice = Find("NoMatchNotice");
    const ui::cUI_Element* homeLine = Find("NavHome");
    for (const test::TextInk& ink : test::VisibleTextInk(renderer_.Scene(), true)) {
        if (ink.element == notice || ink.element == homeLine) continue;
        left.push_back(ink.name + " \"" + ink.text + "\"");
    }
    for (const char* name : {"HomeClubName", "AwayClubName", "CompetitionName", "KickOffDate",
                             "HomeSubstitutes", "AwaySubstitutes", "HOME_PLAYERS", "AWAY_PLAYERS"}) {
        const ui::cUI_Element* e = Find(name);
        if (e && ui::IsShownWithAncestors(*e)) left.push_back(std::string(name) + " shown");
    }
    for (const char* side : kSides) {
        for (std::int32_t n = 1; n <= kRows; ++n) {
            const std::string row = "plyr_" + std::string(side) + "_" + std::to_string(n);
            for (const std::string& name : {row, "small_" + row}) {
                const ui::cUI_Element* e = Find(name);
                if (e && ui::IsShownWithAncestors(*e)) left.push_back(name + " shown");
            }
        }
    }
    EXPECT_TRUE(left.empty()) << Listing(left);
    const auto* said = dynamic_cast<const ui::cUI_Text*>(notice);
    ASSERT_NE(said, nullptr);
    EXPECT_TRUE(ui::IsShownWithAncestors(*said));
    EXPECT_TRUE(test::HasInk(said->GetText()));
}

// The user's first fixture with every player of both clubs given the
// world's widest surname (in the page's font) and a two-digit number, laid
// out by each tactic on both sides at once: every row stands inside its
// panel and clear of every other, a name farther from the next row's number
// than from its own; the drawn page, once faded in, reads cleanly (no text
// on another, across a box's edge or touching the next box on its line).
TEST_F(PreMatchSweepTest, TheWidestNamesStandClearInEveryTactic) {
    Fixture* fixture = nullptr;
    for (std::int32_t day = 0; day < kDaysOfFixtures && !fixture; ++day) {
        PlayDays(1);
        RefList mine;
        FixtureFilter filter;
        filter.out = &mine;
        filter.club = ObjectRef{1, ObjectType::kClub};
        CurrentFixtureSystem()->ListFixtures(filter);
        for (std::int32_t i = 0; i < mine.Count() && !fixture; ++i) {
            Fixture* f = refs::ToFixture(*mine.At(i));
            if (f && !f->IsPlayed() && f->GetHomeClub() && f->GetAwayClub()) fixture = f;
        }
    }
    ASSERT_NE(fixture, nullptr);
    const ui::cUI_Font* font = ui::UIFont(3);
    ASSERT_NE(font, nullptr);
    std::uint16_t widest = 0;
    float most = 0;
    for (std::int32_t i = 1; i < PlayerDatabase::kCapacity; ++i) {
        const Player* p = world_->Players().GetItem(i);
        if (p && font->GetStringWidth(p->GetSurname()) > most) {
            most = font->GetStringWidth(p->GetSurname());
            widest = p->GetSurnameId();
        }
    }
    const ObjectRef clubs[2] = {fixture->GetHomeClub()->m_ref, fixture->GetAwayClub()->m_ref};
    std::int32_t renamed = 0;
    for (std::int32_t i = 1; i < PlayerDatabase::kCapacity; ++i) {
        Player* p = world_->Players().GetItem(i);
        if (!p || (!(p->GetClubRef() == clubs[0]) && !(p->GetClubRef() == clubs[1]))) continue;
        p->SetSurnameId(widest);
        // 10 .. 99: the widest numbers the box holds.
        p->SetSquadNumber(static_cast<std::uint8_t>(10 + renamed % 90));
        ++renamed;
    }
    ASSERT_GE(renamed, 22);
    auto setTactic = [&](std::int32_t number) {
        for (const ObjectRef& club : clubs) {
            const ObjectRef manager = refs::ToClub(club)->GetRoster()->GetManager();
            if (manager.type == ObjectType::kUserManager)
                refs::ToUser(manager)->PreferredTactic()->ref.index = static_cast<std::uint16_t>(number);
            else if (Manager* m = refs::ToManager(manager))
                m->preferredTactic = ObjectRef(static_cast<std::uint16_t>(number), ObjectType::kTactic);
        }
    };
    std::vector<std::string> faults;
    for (std::int32_t tactic = 1; tactic <= kTacticCount; ++tactic) {
        setTactic(tactic);
        Load("menus\\PREMATCHMENU.mnb");
        renderer_.Menu()->context = fixture->GetRef();
        renderer_.StepFrames(2);
        const std::string what = "tactic " + std::to_string(tactic);
        for (std::int32_t side = 0; side < 2; ++side) SideFaults(side, what, faults);
    }
    // The last one drawn as it stands once both sides have faded in.
    renderer_.StepFrames(90);
    for (const std::string& fault : test::LayoutFaults(test::VisibleInk(renderer_.Scene())))
        faults.push_back("drawn: " + fault);
    EXPECT_TRUE(faults.empty()) << Listing(faults);
}

// Above the competition's name the page shows its backdrop alone: the
// page's own element, which only holds its callback, once left a dark
// square at the top centre.
TEST_F(PreMatchSweepTest, NothingStandsAboveTheCompetitionsName) {
    for (std::int32_t day = 0; day < 120 && !frontend::UserMatchToday(); ++day) PlayDays(1);
    ASSERT_NE(frontend::UserMatchToday(), nullptr);
    Load("menus\\PREMATCHMENU.mnb");
    renderer_.Menu()->context = ObjectRef();
    renderer_.StepFrames(90);
    const ui::cUI_Element* name = Find("CompetitionName");
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(test::HasInk(name->GetText()));
    const std::vector<std::uint32_t> page = renderer_.ReadFrame();
    // The backdrop drawn alone.
    for (ui::ElementNode* node = renderer_.Scene().Elements().First(); node; node = node->next) {
        if (node->item && !dynamic_cast<const ui::cUI_BG*>(node->item)) node->item->SetShown(false);
    }
    renderer_.DrawFrame();
    const std::vector<std::uint32_t> backdrop = renderer_.ReadFrame();

    ASSERT_EQ(page.size(), 640u * 512u);
    ASSERT_EQ(backdrop.size(), page.size());
    const Rect above = Around(*name);
    std::int32_t marked = 0;
    for (std::int32_t y = 0; y < static_cast<std::int32_t>(above.top); ++y) {
        for (std::int32_t x = static_cast<std::int32_t>(above.left);
             x < static_cast<std::int32_t>(above.right); ++x) {
            const auto at = static_cast<std::size_t>(y * 640 + x);
            if (page[at] != backdrop[at]) ++marked;
        }
    }
    EXPECT_EQ(marked, 0) << "pixels drawn over the backdrop above " << Show(above);
}

}  // namespace
}  // namespace varnok
