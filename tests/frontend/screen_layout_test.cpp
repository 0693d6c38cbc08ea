// The sample screens laid out as a person sees them: the scenes drawn
// through the menu renderer (the sample fonts measure the texts) on a new
// game on the sample data set, the user at club 1, and each text checked
// to stand inside the room its element gives it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/base_system.h"
#include "base/dyn_array.h"
#include "base/object_types.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/flow_words.h"
#include "frontend/menu_callbacks.h"
#include "frontend/save_slots.h"
#include "people/club.h"
#include "people/user_manager.h"
#include "tests/support/sample_game.h"
#include "tests/support/sample_scene_session.h"
#include "tests/support/text_layout.h"
#include "ui/elements/element.h"
#include "ui/elements/row_source.h"
#include "ui/elements/select_box.h"
#include "ui/elements/tab_list.h"
#include "ui/elements/text.h"
#include "ui/elements/texture.h"
#include "ui/elements/tick_box.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"

namespace varnok {
namespace {

class ScreenLayoutTest : public test::SampleGameSceneSession {
protected:
    ui::UIP_SELECTBOX* Box(const char* name) {
        return dynamic_cast<ui::UIP_SELECTBOX*>(renderer_.Scene().FindElementByName(name));
    }
};

// Every club, league and country the new game offers stands between its
// spinner's arrows (the arrow pieces take 39 pixels at each end), a
// country's flag with it: the longest club names once ran over both
// arrows, and a centred country's flag stood on the left arrow.
TEST_F(ScreenLayoutTest, TheNewGamesSpinnersHoldEveryItemBetweenTheirArrows) {
    Load("menus\\NEWGAMEMENU.mnb");
    ASSERT_GT(renderer_.DrawFrame(), 0);
    for (const char* name : {"ClubList", "LeagueList", "CountryList"}) {
        ui::UIP_SELECTBOX* box = Box(name);
        ASSERT_NE(box, nullptr) << name;
        renderer_.DrawFrame();
        ASSERT_GT(box->ItemCount(), 1) << name;
        const float room = box->GetScaledWidth() - 2.0f * ui::UIP_SELECTBOX::kLeftArrowWidth;
        for (std::int32_t item = 0; item < box->ItemCount(); ++item) {
            ASSERT_GT(box->TextWidth(), 0) << name << " item " << item;
            EXPECT_LE(static_cast<float>(box->TextWidth()), room) << name << " item " << item;
            if (box->PicturePage() != 0) {
                // The flag stands left of the text, 3 apart, right of the arrow.
                const float pw = (box->PictureRect()[2] - box->PictureRect()[0]) * 256.0f;
                const float text = box->FramedTextX(pw);
                EXPECT_GE(text - pw - 3.0f, ui::UIP_SELECTBOX::kLeftArrowWidth) << name << " item " << item;
                EXPECT_LE(text + static_cast<float>(box->TextWidth()),
                          box->GetScaledWidth() - ui::UIP_SELECTBOX::kLeftArrowWidth)
                    << name << " item " << item;
            }
            box->OnRight(true, 0.0f);
            box->OnRight(false, 0.0f);
            renderer_.DrawFrame();
            renderer_.DrawFrame();
        }
    }
}

// Every choice of the staff search's four spinners is drawn between its
// arrows, read from the quads the spinner builds: a long kind ("COMMERCIAL
// MANAGER", "GOALKEEPING COACH") squeezed into its room once slid onto the
// left arrow and left a gap before the right one.
TEST_F(ScreenLayoutTest, TheStaffSearchsSpinnersDrawEveryChoiceBetweenTheirArrows) {
    Load("menus\\STAFFSEARCHMENU.mnb");
    ASSERT_GT(renderer_.DrawFrame(), 0);
    std::int32_t squeezed = 0;
    for (const char* name : {"StaffKind", "StaffAbility", "StaffAge", "StaffCountry"}) {
        ui::UIP_SELECTBOX* box = Box(name);
        ASSERT_NE(box, nullptr) << name;
        renderer_.DrawFrame();
        ASSERT_GT(box->ItemCount(), 1) << name;
        for (std::int32_t item = 0; item < box->ItemCount(); ++item) {
            if (box->ShownTextWidth() < static_cast<float>(box->TextWidth())) ++squeezed;
            for (const std::string& fault : test::LayoutFaults(test::VisibleTextInk(renderer_.Scene())))
                ADD_FAILURE() << name << " item " << item << ": " << fault;
            box->OnRight(true, 0.0f);
            box->OnRight(false, 0.0f);
            renderer_.DrawFrame();
            renderer_.DrawFrame();
        }
    }
    // The long kinds were among them.
    EXPECT_GE(squeezed, 2);
}

// The watched match's scorer lines stand clear of the pitch panel, whose
// markers stay on it (the home side's once stood inside its foot, under the
// shirts), each with room for three lines of its font (a side's six scorers
// once needed a third line in a box of two).
TEST_F(ScreenLayoutTest, TheMatchsScorerLinesStandClearOfThePitch) {
    Load("menus\\MATCHMENU.mnb");
    ASSERT_GT(renderer_.DrawFrame(), 0);
    const ui::cUI_Element* pitch = renderer_.Scene().FindElementByName("MNU_PITCH_POS");
    ASSERT_NE(pitch, nullptr);
    const ui::Float3 p = pitch->GetWorldPosition(false);
    const float pitchLeft = p.x - pitch->GetScaledWidth() / 2.0f;
    const float pitchRight = p.x + pitch->GetScaledWidth() / 2.0f;
    const float pitchBottom = p.y + pitch->GetScaledHeight() / 2.0f;
    for (const char* name : {"val_match_home_scorers", "val_match_away_scorers"}) {
        const auto* text = dynamic_cast<const ui::cUI_Text*>(renderer_.Scene().FindElementByName(name));
        ASSERT_NE(text, nullptr) << name;
        ASSERT_NE(text->Font(), nullptr) << name;
        const ui::Float3 t = text->GetWorldPosition(false);
        const float top = t.y - text->GetScaledHeight() / 2.0f;
        const float left = t.x - text->GetScaledWidth() / 2.0f;
        const float right = t.x + text->GetScaledWidth() / 2.0f;
        EXPECT_TRUE(top >= pitchBottom - 0.5f || left >= pitchRight || right <= pitchLeft) << name;
        EXPECT_GE(text->GetScaledHeight(), 3.0f * text->Font()->LineHeight()) << name;
    }
}

// The tactics' four settings show each of their values between the arrows
// ("Patient passing" and "Zonal marking" once overran them), and the
// captain's button every player of the squad; each on its tab's page.
TEST_F(ScreenLayoutTest, TheTacticsSettingsHoldEveryValueBetweenTheirArrows) {
    Load("menus\\TACTICSMENU.mnb");
    ASSERT_GT(renderer_.DrawFrame(), 0);
    auto* tabs = dynamic_cast<ui::UIP_TABLIST*>(renderer_.Scene().FindElementByName("PCTL_TABS"));
    ASSERT_NE(tabs, nullptr);
    const std::pair<const char*, std::int32_t> boxes[] = {{"PCSB_formation", 0},
                                                          {"PCSB_playing_style", 1},
                                                          {"PCSB_passing_style", 1},
                                                          {"PCSB_marking", 1},
                                                          {"PCSB_captain", 2}};
    for (const auto& [name, tab] : boxes) {
        if (tab > tabs->CurrentTab()) tabs->CursorRight(tab - tabs->CurrentTab(), true);
        ASSERT_EQ(tabs->CurrentTab(), tab);
        ui::UIP_SELECTBOX* box = Box(name);
        ASSERT_NE(box, nullptr) << name;
        renderer_.DrawFrame();
        ASSERT_GT(box->ItemCount(), 1) << name;
        const float room = box->GetScaledWidth() - 2.0f * ui::UIP_SELECTBOX::kLeftArrowWidth;
        for (std::int32_t item = 0; item < box->ItemCount(); ++item) {
            ASSERT_GT(box->TextWidth(), 0) << name << " item " << item;
            EXPECT_LE(static_cast<float>(box->TextWidth()), room) << name << " item " << item;
            box->OnRight(true, 0.0f);
            box->OnRight(false, 0.0f);
            renderer_.DrawFrame();
            renderer_.DrawFrame();
        }
    }
}

// The day results show the competition the day-results question found and
// that competition's fixtures of the day: on the first round of the user's
// ten-club league, its name and five fixtures (the screen once showed only
// its title).
TEST_F(ScreenLayoutTest, TheDayResultsShowTheFoundCompetitionAndItsFixturesOfTheDay) {
    const Club* club = refs::ToClub(ObjectRef{1, ObjectType::kClub});
    ASSERT_NE(club, nullptr);
    const CompetitionDefinition* league = refs::ToCompetition(club->m_league);
    ASSERT_NE(league, nullptr);
    const FixtureSystem* fixtures = world_->Competitions().GetFixtureSystem();
    ASSERT_NE(fixtures, nullptr);
    RefList own;
    ASSERT_EQ(own.Allocate(64), 1);
    FixtureFilter filter;
    filter.out = &own;
    filter.club = club->m_ref;
    filter.competition = league->GetRef();
    fixtures->ListFixtures(filter);
    // The days bring the season's fixtures.
    for (std::int32_t day = 0; day < 80 && own.Count() == 0; ++day) {
        world_->Clock().SetTarget(world_->Clock().GetMinutes() + 1440);
        for (int run = 0; run < 8 && world_->Clock().GetTarget() != 0; ++run) world_->WorkerTick();
        fixtures->ListFixtures(filter);
    }
    ASSERT_GT(own.Count(), 0);
    const Fixture* first = fixtures->GetFixture(*own.At(0));
    ASSERT_NE(first, nullptr);
    // Midnight of that day, as the day's results are shown.
    world_->Clock().SetMinutes(first->KickOffMinutes() / 1440 * 1440);
    frontend::DaysResultsRefs.fill(ObjectRef{});
    frontend::DaysResultsRefs[frontend::kResultsLeague] = league->GetRef();

    Load("menus\\RESULTSMENU.mnb");
    for (int frame = 0; frame < 4; ++frame) ASSERT_GT(renderer_.DrawFrame(), 0);
    ui::cUI_Element* name = renderer_.Scene().FindElementByName("Competition");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(name->GetText(), nullptr);
    EXPECT_STREQ(name->GetText(), league->GetName());
    ui::cUI_Element* sheet = renderer_.Scene().FindElementByName("PCSS_DAY_RESULTS");
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->GetRowSource(), nullptr);
    EXPECT_EQ(sheet->GetRowSource()->RowCount(), 5);
    EXPECT_EQ(sheet->GetRowSource()->GetRowRef(0).type, first->GetRef().type);
}

// No two texts of the home screen share a pixel: the last confidence label
// once stood on the search link of the foot's upper row.
TEST_F(ScreenLayoutTest, TheHomeScreensTextsStandApart) {
    Load("menus\\HOMEMENU.mnb");
    ASSERT_GT(renderer_.DrawFrame(), 0);
    struct Box {
        const char* name;
        float left, top, right, bottom;
    };
    std::vector<Box> boxes;
    for (ui::ElementNode* node = renderer_.Scene().Elements().First(); node; node = node->next) {
        const auto* text = dynamic_cast<const ui::cUI_Text*>(node->item);
        if (!text || !text->FlagA(ui::flag_a::kShown)) continue;
        const float x = text->GetPosition().x;
        const float y = text->GetPosition().y;
        const float w = text->GetScaledWidth() / 2.0f;
        const float h = text->GetScaledHeight() / 2.0f;
        boxes.push_back({text->Name().c_str(), x - w, y - h, x + w, y + h});
    }
    ASSERT_GE(boxes.size(), 20u);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Box& a = boxes[i];
            const Box& b = boxes[j];
            const bool apart =
                a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
            EXPECT_TRUE(apart) << a.name << " and " << b.name;
        }
    }
}

// The options screen changes the four front-end options through its own
// controls: the match speed and the effects volume on spinners that show the
// option's value, reactions and alerts on tick boxes (the screen once held
// only BACK, so none of the four could be changed in the game).
TEST_F(ScreenLayoutTest, TheOptionsScreenChangesTheFourOptions) {
    frontend::Options() = frontend::FrontEndOptions{};
    Load("menus\\OPTIONSMENU.mnb");
    ASSERT_GT(renderer_.DrawFrame(), 0);
    ui::UIP_SELECTBOX* speed = Box("PCSB_match_speed");
    ui::UIP_SELECTBOX* volume = Box("PCSB_sfx_volume");
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(volume, nullptr);
    EXPECT_STREQ(speed->Text(), "1");
    EXPECT_EQ(speed->ItemCount(), 8);
    EXPECT_EQ(volume->ItemCount(), 10);
    for (int step = 0; step < 2; ++step) {
        speed->OnRight(true, 0.0f);
        speed->OnRight(false, 0.0f);
        renderer_.DrawFrame();
    }
    EXPECT_EQ(frontend::Options().matchSpeed, 3);
    EXPECT_STREQ(speed->Text(), "3");
    volume->OnLeft(true, 0.0f);
    volume->OnLeft(false, 0.0f);
    renderer_.DrawFrame();
    EXPECT_EQ(frontend::Options().sfxVolume, 0);
    for (const char* name : {"PCTB_match_reactions", "PCTB_match_alerts"}) {
        auto* tick = dynamic_cast<ui::UIP_TICKBOX*>(renderer_.Scene().FindElementByName(name));
        ASSERT_NE(tick, nullptr) << name;
        EXPECT_EQ(tick->Ticked(), 1) << name;
    }
    auto* alerts = dynamic_cast<ui::UIP_TICKBOX*>(renderer_.Scene().FindElementByName("PCTB_match_alerts"));
    alerts->OnAccept(true, 1.0f);
    alerts->OnAccept(false, 0.0f);
    renderer_.DrawFrame();
    EXPECT_EQ(frontend::Options().matchAlerts, 0);
    EXPECT_EQ(frontend::Options().matchReactions, 1);
    EXPECT_EQ(alerts->Ticked(), 0);
    frontend::Options() = frontend::FrontEndOptions{};
}

// Home answers what a manager looks for first: his club, today's date, the
// club's league position (none before its first match) and its next match (the opponent, home or away and
// the competition), here 40 days into the game, before the season's first
// fixture.
TEST_F(ScreenLayoutTest, HomeShowsTheClubTheDateTheLeaguePositionAndTheNextMatch) {
    for (std::int32_t day = 0; day < 40; ++day) {
        world_->Clock().SetTarget(world_->Clock().GetMinutes() + 1440);
        for (int run = 0; run < 16 && world_->Clock().GetTarget() != 0; ++run) world_->WorkerTick();
    }
    const Club* club = refs::ToClub(ObjectRef{1, ObjectType::kClub});
    ASSERT_NE(club, nullptr);
    const FixtureSystem* fixtures = world_->Competitions().GetFixtureSystem();
    const Fixture* next = fixtures ? fixtures->FindNextFixture(club->m_ref, ObjectRef(), 0, 0) : nullptr;
    ASSERT_NE(next, nullptr);
    const Club* opponent = refs::ToClub(next->GetOpponent(club->m_ref));
    ASSERT_NE(opponent, nullptr);
    const bool atHome = next->HomeRef().index == club->m_ref.index;
    Load("menus\\HOMEMENU.mnb");
    renderer_.StepFrames(30);
    auto text = [this](const char* name) {
        ui::cUI_Element* element = renderer_.Scene().FindElementByName(name);
        const char* t = element ? element->GetText() : nullptr;
        return std::string(t ? t : "");
    };
    EXPECT_EQ(text("HomeClub"), club->GetName());
    // 4 August 2006, a Friday.
    EXPECT_EQ(text("HomeDate"), "Fri. 04.Aug.2006");
    EXPECT_EQ(text("HomePositionLabel"), "LEAGUE POSITION");
    // No league match played yet: no position.
    EXPECT_EQ(text("HomePosition"), "- / -");
    const std::string match = text("HomeNextMatch");
    EXPECT_NE(match.find(opponent->GetName()), std::string::npos) << match;
    EXPECT_NE(match.find(atHome ? "(H)" : "(A)"), std::string::npos) << match;
    const CompetitionDefinition* league = refs::ToCompetition(next->GetDefinitionRef());
    ASSERT_NE(league, nullptr);
    EXPECT_NE(match.find(league->GetName()), std::string::npos) << match;
}

// Each option on the options screen is named in the column of names, well
// left of its control: a tick box's own title once stood right beside the
// box, where the stand's roof line ran from its last letter into the box.
TEST_F(ScreenLayoutTest, TheOptionsScreenNamesEachOptionInTheColumnOfNames) {
    Load("menus\\OPTIONSMENU.mnb");
    ASSERT_GT(renderer_.DrawFrame(), 0);
    constexpr float kApart = 40.0f;
    for (const char* name :
         {"PCSB_match_speed", "PCSB_sfx_volume", "PCTB_match_reactions", "PCTB_match_alerts"}) {
        const ui::cUI_Element* control = renderer_.Scene().FindElementByName(name);
        ASSERT_NE(control, nullptr) << name;
        const float left = control->GetWorldPosition(false).x - control->GetScaledWidth() / 2.0f;
        const float y = control->GetWorldPosition(false).y;
        if (const auto* tick = dynamic_cast<const ui::UIP_TICKBOX*>(control)) {
            EXPECT_FALSE(test::HasInk(tick->Title())) << name << " carries a title beside its box";
        }
        std::string named;
        for (ui::ElementNode* node = renderer_.Scene().Elements().First(); node; node = node->next) {
            const auto* text = dynamic_cast<const ui::cUI_Text*>(node->item);
            if (!text || !text->FlagA(ui::flag_a::kShown) || !test::HasInk(text->GetText())) continue;
            const float right = text->GetWorldPosition(false).x + text->GetScaledWidth() / 2.0f;
            const float h = text->GetScaledHeight() / 2.0f;
            const float ty = text->GetWorldPosition(false).y;
            if (right + kApart <= left && ty - h <= y && y <= ty + h) named = text->GetText();
        }
        EXPECT_FALSE(named.empty()) << name << " has no name in the column of names";
    }
}

// Every row of session pictures on the training screen is named: each day's
// row by its day at its left, the palette's rows by a heading just above
// them. The palette's two rows once stood below SAT with nothing naming
// them, read as two more days.
TEST_F(ScreenLayoutTest, EveryRowOfTheTrainingScreensPicturesIsNamed) {
    Load("menus\\TRAININGMENU.mnb");
    ASSERT_GT(renderer_.DrawFrame(), 0);
    struct Rect {
        float left, top, right, bottom;
    };
    auto around = [](const ui::cUI_Element& e) {
        const float x = e.GetWorldPosition(false).x;
        const float y = e.GetWorldPosition(false).y;
        return Rect{x - e.GetScaledWidth() / 2.0f, y - e.GetScaledHeight() / 2.0f,
                    x + e.GetScaledWidth() / 2.0f, y + e.GetScaledHeight() / 2.0f};
    };
    // The rows of pictures (left to right, by their line) and the texts.
    std::map<float, Rect> rows;
    std::vector<std::pair<std::string, Rect>> texts;
    for (ui::ElementNode* node = renderer_.Scene().Elements().First(); node; node = node->next) {
        const ui::cUI_Element* e = node->item;
        if (!e || !e->FlagA(ui::flag_a::kShown)) continue;
        const Rect r = around(*e);
        if (const auto* text = dynamic_cast<const ui::cUI_Text*>(e)) {
            if (test::HasInk(text->GetText())) texts.emplace_back(text->GetText(), r);
        } else if (dynamic_cast<const ui::cUI_Texture*>(e)) {
            const float line = e->GetWorldPosition(false).y;
            auto [at, fresh] = rows.try_emplace(line, r);
            if (!fresh)
                at->second = {std::min(at->second.left, r.left), std::min(at->second.top, r.top),
                              std::max(at->second.right, r.right), std::max(at->second.bottom, r.bottom)};
        }
    }
    // The week's seven rows and the palette's two.
    ASSERT_EQ(rows.size(), 9u);
    const float pitch = rows.begin()->second.bottom - rows.begin()->second.top;
    float previousBottom = -1.0e6f;
    std::string heading;
    for (const auto& [line, row] : rows) {
        // A row further from the row above than the week's rows stand from
        // one another starts a block, which a text in the gap above it heads.
        if (row.top - previousBottom > pitch / 2.0f) {
            heading.clear();
            for (const auto& [text, r] : texts) {
                if (r.bottom <= row.top && r.top >= previousBottom && r.left < row.right &&
                    row.left < r.right)
                    heading = text;
            }
        }
        std::string named = heading;
        for (const auto& [text, r] : texts) {
            if (r.right <= row.left && r.top < row.bottom && row.top < r.bottom) named = text;
        }
        EXPECT_FALSE(named.empty()) << "the row of pictures at " << line << " has no name";
        previousBottom = row.bottom;
    }
}

}  // namespace
}  // namespace varnok
