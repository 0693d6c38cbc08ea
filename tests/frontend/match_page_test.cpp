// The watched match's page drawn by the real scene on the sample data: every
// scorer of a side that scores many (with the world's widest surnames) is
// drawn whole inside its box, one scorer's goals on one line and two
// players of one surname told apart; no text of the page stands on another
// or past its box with the substitution panel naming any club of the
// sample; and a shirt number from 1 to 99 stands on the body of the shirt
// the page draws for a player's marker.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/string_table.h"
#include "frontend/field_text.h"
#include "frontend/match_view.h"
#include "frontend/match_view_state.h"
#include "match/live/live_match.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_database.h"
#include "tests/frontend/match_scene_session.h"
#include "tests/support/text_layout.h"
#include "ui/elements/text.h"
#include "ui/runtime/font_system.h"
#include "world/club_table.h"
#include "world/game_world.h"

namespace varnok::frontend {
namespace {

// The sending-off word of the scorer lines.
constexpr std::int32_t kSentOffText = 730;

std::string Listing(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

class MatchPageTest : public MatchSceneSession {
protected:
    // The page loaded about the live match's fixture and drawn, waiting
    // behind its kick-off menu; `before` runs once the page's last scene
    // has gone (which leaves its match), before the page is bound.
    template <class Before>
    void OpenPage(Before before) {
        Load("menus\\MATCHMENU.mnb");
        before();
        renderer_.Menu()->context = fixture_->GetRef();
        Options().matchAlerts = 0;
        Options().matchReactions = 0;
        renderer_.StepFrames(3);
    }
    void OpenPage() {
        OpenPage([] {});
    }
    // Kicked off, and on until the players stand at their kick-off places.
    void KickOff() {
        LiveMatch& live = world_->GetLiveMatch();
        MatchView.m_continue_pressed = 1;
        for (int frame = 0; frame < 20000 && live.CurrentPlayState() != kPhaseFirstHalfKickOff; ++frame)
            renderer_.DrawFrame();
        ASSERT_EQ(live.CurrentPlayState(), kPhaseFirstHalfKickOff);
    }

    // The surname ids of the world's players, widest first in the page's
    // small font, each name once.
    std::vector<std::uint16_t> WidestSurnames() {
        const ui::cUI_Font* font = ui::UIFont(3);
        std::map<std::string, std::uint16_t> ids;
        for (std::int32_t i = 1; i < PlayerDatabase::kCapacity; ++i) {
            if (const Player* p = world_->Players().GetItem(i))
                ids.emplace(p->GetSurname(), p->GetSurnameId());
        }
        std::vector<std::pair<float, std::uint16_t>> widths;
        for (const auto& [name, id] : ids)
            widths.emplace_back(font ? font->GetStringWidth(name.c_str()) : 0, id);
        std::sort(widths.begin(), widths.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<std::uint16_t> out;
        for (const auto& w : widths) out.push_back(w.second);
        return out;
    }
    Player* At(MatchSide& side, std::int32_t slot) { return refs::ToPlayer(side.Player(slot).player); }
    // The minute the match's clock stands in (of the first half).
    void AtMinute(std::int32_t minute) {
        world_->GetLiveMatch().SetClock(static_cast<float>(minute - 1) * LiveMatch::kTicksPerMinute);
    }
    // A goal of the side's player in the slot at the minute, as the match
    // records one.
    void Goal(MatchSide& side, std::int32_t slot, std::int32_t minute) {
        AtMinute(minute);
        ASSERT_TRUE(side.AddGoal(&side.Player(slot), 0));
    }
    void SentOff(MatchSide& side, std::int32_t slot, std::int32_t minute) {
        AtMinute(minute);
        ASSERT_TRUE(side.AddBooking(&side.Player(slot), 1));
    }
    const ui::cUI_Text* TextElement(const char* name) {
        return dynamic_cast<const ui::cUI_Text*>(renderer_.Scene().FindElementByName(name));
    }
};

// A side that scores many, with the world's widest surnames on its
// scorers: each scorer's entry stands in its side's lines, which are drawn
// whole inside their box with nothing else of the page on them (the last
// scorers of a 6-0 were once cut by a two-line box). The sample's worst
// case, six scorers of seven goals, is drawn at the font's own size; the
// most a side can record, eight scorers and three sent off, smaller.
TEST_F(MatchPageTest, EveryScorerStandsWholeInItsSidesBox) {
    struct Case {
        const char* what;
        std::int32_t scorers;
        std::int32_t goals;
        std::int32_t sentOff;
        bool fullSize;
    };
    const Case cases[] = {
        {"six scorers of seven goals", 6, 7, 0, true},
        {"eight scorers and three sent off", MatchSide::kGoalEntries, MatchSide::kGoalEntries, 3, false},
    };
    const std::vector<std::uint16_t> widest = WidestSurnames();
    ASSERT_GE(widest.size(), static_cast<std::size_t>(MatchSide::kGoalEntries));
    const std::string sentOff = LanguageText(kSentOffText);
    LiveMatch& live = world_->GetLiveMatch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A match of its own.
        OpenPage([&] { ASSERT_TRUE(live.SetupFixture(fixture_)); });
        for (MatchSide* side : {&live.Home(), &live.Away()}) {
            for (std::int32_t slot = 1; slot <= MatchSide::kGoalEntries; ++slot) {
                ASSERT_NE(At(*side, slot), nullptr);
                At(*side, slot)->SetSurnameId(widest[static_cast<std::size_t>(slot - 1)]);
            }
        }
        for (MatchSide* side : {&live.Home(), &live.Away()}) {
            std::int32_t minute = 2;
            for (std::int32_t g = 0; g < c.goals; ++g, minute += 5) Goal(*side, 1 + g % c.scorers, minute);
            for (std::int32_t r = 0; r < c.sentOff; ++r) SentOff(*side, 9 + r % 2 + (r / 2) * -8, 44);
        }
        renderer_.StepFrames(3);
        for (const char* name : {"val_match_home_scorers", "val_match_away_scorers"}) {
            const ui::cUI_Text* lines = TextElement(name);
            ASSERT_NE(lines, nullptr) << name;
            const std::string text = lines->GetText() ? lines->GetText() : "";
            for (std::int32_t k = 0; k < c.scorers; ++k) {
                const std::string surname = At(live.Home(), 1 + k)->GetSurname();
                EXPECT_NE(text.find(surname + " "), std::string::npos)
                    << name << " lacks " << surname << ": " << text;
            }
            std::int32_t sendings = 0;
            for (std::size_t at = text.find(sentOff); at != std::string::npos;
                 at = text.find(sentOff, at + 1))
                ++sendings;
            EXPECT_EQ(sendings, c.sentOff) << name << ": " << text;
            const float scale = lines->GetWorldScale(false).x;
            if (c.fullSize) {
                EXPECT_EQ(scale, 1.0f) << name << " drawn smaller: " << text;
            } else {
                EXPECT_GE(scale, 0.5f) << name;
            }
        }
        EXPECT_EQ(Listing(test::LayoutFaults(test::VisibleInk(renderer_.Scene()))), "");
        Save(c.fullSize ? "match_six_scorers.png" : "match_eight_scorers.png");
    }
}

// One scorer's goals stand on one line, his minutes joined in the order
// they came; two players of one surname are each named by their short name,
// so that their goals do not read as one man's standing apart (a 6-0 once
// read "Gorsedine 77 ... Gorsedine 90", two players); a scorer sent off
// keeps his surname on his second line.
TEST_F(MatchPageTest, OneScorersGoalsShareALineAndNamesakesAreToldApart) {
    LiveMatch& live = world_->GetLiveMatch();
    MatchSide& home = live.Home();
    Player* twice = At(home, 1);
    Player* first = At(home, 2);
    Player* second = At(home, 3);
    ASSERT_TRUE(twice && first && second);
    second->SetSurnameId(first->GetSurnameId());
    // Namesakes with first names of two initials.
    for (std::int32_t slot = 4;
         slot < MatchSide::kStarters && first->GetFirstName()[0] == second->GetFirstName()[0]; ++slot)
        second->SetFirstNameId(At(home, slot)->GetFirstNameId());
    ASSERT_NE(first->GetFirstName()[0], second->GetFirstName()[0]);
    ASSERT_STRNE(twice->GetSurname(), first->GetSurname());
    OpenPage();
    Goal(home, 1, 12);
    Goal(home, 2, 20);
    Goal(home, 3, 30);
    Goal(home, 1, 40);
    SentOff(home, 1, 44);
    renderer_.StepFrames(2);
    char a[64] = {};
    char b[64] = {};
    first->GetShortName(a, sizeof(a));
    second->GetShortName(b, sizeof(b));
    const std::string surname = twice->GetSurname();
    EXPECT_EQ(Text("val_match_home_scorers"), surname + " 12, 40; " + a + " 20; " + b + " 30; " + surname +
                                                  " " + LanguageText(kSentOffText) + " 44");
}

// The substitution panel names the club of the players it shows: every
// club of the sample stands in it at its font's own size, inside its box,
// with the rows below it, and nothing of the page on another; so do the
// rows' widest names (the widest initial and surname of the world).
TEST_F(MatchPageTest, TheSubstitutionPanelHoldsEveryClubsName) {
    OpenPage();
    KickOff();
    ASSERT_FALSE(HasFatalFailure());
    MatchSide& home = world_->GetLiveMatch().Home();
    std::map<std::uint16_t, std::vector<std::uint16_t>> players;
    for (std::int32_t i = 1; i < PlayerDatabase::kCapacity; ++i) {
        const Player* p = world_->Players().GetItem(i);
        if (p && p->GetClubRef().type == ObjectType::kClub)
            players[p->GetClubRef().index].push_back(p->GetRef().index);
    }
    std::vector<std::string> faults;
    std::int32_t clubs = 0;
    for (const auto& [index, squad] : players) {
        const Club* club = refs::ToClub(ObjectRef(index, ObjectType::kClub));
        if (!club || squad.size() < 2) continue;
        home.Substitutions()[0] = SideSubstitution{60, 0, squad[0], squad[1]};
        renderer_.StepFrames(2);
        const ui::cUI_Text* name = TextElement("val_substitution_clubname");
        ASSERT_NE(name, nullptr);
        if (!Shown("MENU_SUBSTITUTION")) {
            faults.push_back(std::string(club->GetName()) + ": the panel did not come up");
            continue;
        }
        ++clubs;
        if (Text("val_substitution_clubname") != club->GetName())
            faults.push_back(std::string(club->GetName()) + ": the panel names " +
                             Text("val_substitution_clubname"));
        if (name->GetWorldScale(false).x != 1.0f)
            faults.push_back(std::string(club->GetName()) + ": drawn smaller than its font");
        for (const std::string& fault : test::LayoutFaults(test::VisibleInk(renderer_.Scene())))
            faults.push_back(std::string(club->GetName()) + ": " + fault);
        if (clubs == 1) Save("match_substitution.png");
        Hide("MENU_SUBSTITUTION");
    }
    // The rows' widest names: the widest initial before the widest surname.
    const ui::cUI_Font* font = ui::UIFont(3);
    ASSERT_NE(font, nullptr);
    std::uint16_t initial = 0;
    float widest = 0;
    for (std::int32_t i = 1; i < PlayerDatabase::kCapacity; ++i) {
        const Player* p = world_->Players().GetItem(i);
        const char letter[2] = {p ? p->GetFirstName()[0] : '\0', '\0'};
        if (p && font->GetStringWidth(letter) > widest) {
            widest = font->GetStringWidth(letter);
            initial = p->GetFirstNameId();
        }
    }
    const std::uint16_t surname = WidestSurnames().front();
    Player* off = At(home, 1);
    Player* on = At(home, MatchSide::kStarters);
    ASSERT_TRUE(off && on);
    for (Player* p : {off, on}) {
        p->SetFirstNameId(initial);
        p->SetSurnameId(surname);
    }
    home.Substitutions()[0] = SideSubstitution{60, 0, off->GetRef().index, on->GetRef().index};
    renderer_.StepFrames(2);
    ASSERT_TRUE(Shown("MENU_SUBSTITUTION"));
    for (const std::string& fault : test::LayoutFaults(test::VisibleInk(renderer_.Scene())))
        faults.push_back("the widest names: " + fault);
    EXPECT_TRUE(faults.empty()) << Listing(faults);
    EXPECT_GE(clubs, 60);
}

// A shirt number from 1 to 99, drawn on a player's marker on the pitch by
// the real renderer (a red body, yellow sleeve ends, a blue number): its
// ink stands within the width of the shirt's body and its height, and
// keeps the glyphs' full height; a number of two digits is narrowed to fit
// (it once ran past the shirt onto the pitch), one of one is not.
TEST_F(MatchPageTest, EveryShirtNumberStandsOnTheShirtsBody) {
    OpenPage();
    KickOff();
    ASSERT_FALSE(HasFatalFailure());
    // Held still: the players stay where they stand.
    MatchView.m_paused = 1;
    renderer_.DrawFrame();
    // The marker of the player who stands farthest from every other, so
    // that no other marker is drawn over his.
    std::vector<ui::cUI_Element*> markers;
    for (const char* side : {"PLY_H_", "PLY_A_"}) {
        for (std::int32_t n = 1; n <= MatchSide::kStarters; ++n) {
            ui::cUI_Element* e = renderer_.Scene().FindElementByName((side + std::to_string(n)).c_str());
            if (e && e->FlagA(ui::flag_a::kShown)) markers.push_back(e);
        }
    }
    ui::cUI_Element* marker = nullptr;
    float room = 0;
    for (ui::cUI_Element* e : markers) {
        float nearest = 1.0e6f;
        for (const ui::cUI_Element* other : markers) {
            if (other == e) continue;
            const ui::Float3 a = e->GetWorldPosition(false);
            const ui::Float3 b = other->GetWorldPosition(false);
            nearest = std::min(nearest, std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)));
        }
        if (nearest > room) {
            room = nearest;
            marker = e;
        }
    }
    ASSERT_NE(marker, nullptr);
    ASSERT_GT(room, 30.0f) << "every player stands close to another";
    const ui::Colour4 body{255, 0, 0, 255};
    const ui::Colour4 trim{255, 255, 0, 255};
    const ui::Colour4 ink{0, 0, 255, 255};
    std::vector<std::string> faults;
    for (std::int32_t number = 1; number <= 99; ++number) {
        ASSERT_TRUE(DrawMatchMarker(marker, number, body, trim, ink, true));
        renderer_.DrawFrame();
        ASSERT_TRUE(marker->FlagA(ui::flag_a::kShown));
        const std::vector<std::uint32_t> frame = renderer_.ReadFrame();
        ASSERT_EQ(frame.size(), 640u * 512u);
        const ui::Float3 at = marker->GetWorldPosition(false);
        auto channel = [&](std::int32_t x, std::int32_t y, int shift) {
            return static_cast<int>((frame[static_cast<std::size_t>(y * 640 + x)] >> shift) & 0xFFu);
        };
        // The shirt's body: the pixels of its red about the marker's place
        // (no other marker wears it).
        auto isBody = [&](std::int32_t x, std::int32_t y) {
            return channel(x, y, 16) >= 200 && channel(x, y, 8) <= 60 && channel(x, y, 0) <= 60;
        };
        // The number's blue, even where it is blended with the red or the
        // yellow it is drawn over (neither has blue; the white edge and the
        // pitch have more green).
        auto isInk = [&](std::int32_t x, std::int32_t y) {
            const int b = channel(x, y, 0);
            return b >= 60 && b > channel(x, y, 8) + 40;
        };
        std::int32_t left = 640, right = -1, bodyTop = 512, hem = -1;
        for (std::int32_t y = static_cast<std::int32_t>(at.y) - 30; y <= static_cast<std::int32_t>(at.y) + 30;
             ++y) {
            for (std::int32_t x = static_cast<std::int32_t>(at.x) - 30;
                 x <= static_cast<std::int32_t>(at.x) + 30; ++x) {
                if (!isBody(x, y)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                bodyTop = std::min(bodyTop, y);
                hem = std::max(hem, y);
            }
        }
        std::int32_t inkLeft = 640, inkRight = -1, inkTop = 512, inkBottom = -1;
        for (std::int32_t y = bodyTop - 3; hem >= 0 && y <= hem + 3; ++y) {
            for (std::int32_t x = left - 3; x <= right + 3; ++x) {
                if (!isInk(x, y)) continue;
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
        }
        const std::string what = "number " + std::to_string(number);
        if (inkRight < 0 || hem < 0) {
            faults.push_back(what + ": no number or no shirt drawn");
            continue;
        }
        // The body's columns at its hem, below the sleeves and the number.
        std::int32_t bodyLeft = 640, bodyRight = -1;
        for (std::int32_t x = left; x <= right; ++x) {
            if (!isBody(x, hem)) continue;
            bodyLeft = std::min(bodyLeft, x);
            bodyRight = std::max(bodyRight, x);
        }
        if (inkLeft < bodyLeft || inkRight > bodyRight || inkTop < bodyTop || inkBottom > hem)
            faults.push_back(what + ": ink " + std::to_string(inkLeft) + "," + std::to_string(inkTop) + "-" +
                             std::to_string(inkRight) + "," + std::to_string(inkBottom) + " past the body " +
                             std::to_string(bodyLeft) + "," + std::to_string(bodyTop) + "-" +
                             std::to_string(bodyRight) + "," + std::to_string(hem));
        if (inkBottom - inkTop + 1 < 7)
            faults.push_back(what + ": its ink stands " + std::to_string(inkBottom - inkTop + 1) + " tall");
        if (number < 10 && inkRight - inkLeft + 1 < 3)
            faults.push_back(what + ": one digit narrowed to " + std::to_string(inkRight - inkLeft + 1));
        if (number >= 10 && inkRight - inkLeft + 1 < 5)
            faults.push_back(what + ": two digits in " + std::to_string(inkRight - inkLeft + 1) + " columns");
    }
    EXPECT_TRUE(faults.empty()) << Listing(faults);
}

}  // namespace
}  // namespace varnok::frontend
