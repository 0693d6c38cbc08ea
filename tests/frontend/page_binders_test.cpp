// The hub pages' binders played in their sample scenes (home, training,
// staff, factfile) through the menu renderer on a new game on the sample data
// set, the user at club 1: the callbacks come from the menu callback table by
// the names the scenes give, the focus is moved as the input would move it,
// and the frames are drawn. The standing opinions the home page reads come
// from measures the tests install, so the bars' values are the tests' own.

#include "frontend/page_binders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/base_system.h"
#include "base/object_types.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "frontend/front_end.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/standing/manager_standing.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_game.h"
#include "tests/support/sample_scene_session.h"
#include "ui/elements/element.h"
#include "ui/elements/list_view.h"
#include "ui/elements/menu_callbacks.h"
#include "ui/elements/row_source.h"
#include "ui/elements/scaler.h"
#include "ui/elements/select_box.h"
#include "ui/elements/sheet_column.h"
#include "ui/elements/widget_support.h"
#include "ui/runtime/font_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/trigger_codes.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok {
namespace {

using Standing = ManagerStanding;

constexpr ObjectRef kUserClub{1, ObjectType::kClub};
// The sample pictures' inside colours (ui-sample-art).
constexpr std::uint32_t kRestGrey = 0xFF6E6E6Eu;
constexpr std::uint32_t kPhysicalRed = 0xFFBE3228u;

// Measure 36 of each character answers the opinion the test set for it.
constexpr std::int32_t kTestMeasure = 36;
std::array<std::int32_t, Standing::kCharacters> g_opinion{};
template <std::int32_t Character>
std::int32_t TestOpinion(ObjectRef) {
    return g_opinion[Character];
}

class PageBindersTest : public test::SampleGameSceneSession {
protected:
    void SetUp() override {
        SampleGameSceneSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        club_ = refs::ToClub(kUserClub);
        ASSERT_NE(club_, nullptr);
        ASSERT_TRUE(club_->m_roster);
        ui::Input().focused = nullptr;
    }
    void TearDown() override {
        if (!IsSkipped()) ui::Input().focused = nullptr;
        SampleGameSceneSession::TearDown();
    }

    ui::cUI_Element* Find(const char* name) {
        ui::cUI_Element* element = renderer_.Scene().FindElementByName(name);
        EXPECT_NE(element, nullptr) << name;
        return element;
    }
    // The page's callback by the name the scene gives it, asked with a code.
    void Call(const char* page, std::int32_t code) {
        ui::MenuCallback callback = ui::cUI_MenuCallbackTable::Instance().Find(page);
        ASSERT_NE(callback, nullptr) << page;
        callback(Find("Backdrop"), code);
    }
    std::int32_t Bar(const char* name) {
        ui::cUI_Element* bar = Find(name);
        return bar ? static_cast<ui::UIP_SCALER*>(bar)->Value() : -1;
    }
    bool Shown(const char* name) {
        ui::cUI_Element* element = Find(name);
        return element && element->FlagA(ui::flag_a::kShown);
    }
    TrainingSchedule& Schedule() { return CurrentUserManager()->schedule; }
    void FillWeek(std::int32_t kind) {
        for (std::int32_t day = 0; day < 7; ++day) {
            for (std::int32_t slot = 0; slot < 6; ++slot) Schedule().SetSession(day, slot, kind);
        }
    }
    // Question n of the character answers the opinion given.
    void SetOpinion(std::int32_t character, std::int32_t question, std::int32_t opinion,
                    Standing::MeasureFn measure) {
        Standing& standing = world_->Standing();
        auto& questions = standing.MutableQuestions(character);
        if (static_cast<std::int32_t>(questions.size()) <= question) questions.resize(question + 1);
        questions[question].opinions = {{kTestMeasure, 1.0f}};
        standing.SetMeasure(character, kTestMeasure, measure);
        g_opinion[character] = opinion;
    }
    // A coach without a club takes the role at the user's club.
    void HireCoach(std::int32_t role) {
        for (std::int32_t i = 1; i < world_->Coaches().SlotCount(); ++i) {
            Coach* coach = world_->Coaches().GetItem(i);
            if (!coach || coach->GetClubRef().index != 0) continue;
            coach->role = static_cast<std::uint8_t>(role);
            club_->m_roster->AddMember(coach->GetRef());
            return;
        }
        FAIL() << "no free coach";
    }

    Club* club_ = nullptr;
};

TEST_F(PageBindersTest, TheTrainingPageCountsTheWeekAndWritesThePickedKind) {
    FillWeek(0);
    Load("menus\\TRAININGMENU.mnb");
    ASSERT_GT(renderer_.DrawFrame(), 0);
    Call("Training", 1);
    EXPECT_EQ(Bar("PCSC_no_activity"), 100);
    for (const char* bar : {"PCSC_tactical", "PCSC_physical", "PCSC_skill", "PCSC_match-play"}) {
        EXPECT_EQ(Bar(bar), 1) << bar;
    }
    // A kind picked before any cell goes to Sunday's first session.
    ui::Input().focused = Find("trn_SKILLS");
    Call("Training", 1);
    EXPECT_EQ(Schedule().GetSession(0, 0), 0);  // a focus change alone writes nothing
    Call("Training", frontend::kFocusMovedMessage);
    EXPECT_EQ(Schedule().GetSession(0, 0), 2);
    Schedule().SetSession(0, 0, 0);

    // Monday's third session, then the gym: the two bars it moves are
    // drawn afresh on the next frame (they do not animate).
    ui::Input().focused = Find("trn_MON3");
    Call("Training", 1);
    renderer_.DrawFrame();
    ui::Input().focused = Find("trn_GYM");
    Call("Training", frontend::kFocusMovedMessage);
    EXPECT_EQ(Schedule().GetSession(1, 2), 6);
    EXPECT_EQ(Bar("PCSC_physical"), 2);
    EXPECT_EQ(Bar("PCSC_no_activity"), 97);
    for (const char* bar : {"PCSC_physical", "PCSC_no_activity"})
        EXPECT_TRUE(Find(bar)->FlagA(ui::flag_a::kRebuildDirty)) << bar;
    ui::Input().focused = nullptr;
    renderer_.DrawFrame();
    // The cell shows the gym's picture, its neighbour the rest's (inside
    // the white frame, left of the bars).
    const ui::cUI_Element* cell = Find("trn_MON3");
    const ui::cUI_Element* next = Find("trn_MON4");
    ASSERT_TRUE(cell && next);
    const auto x = static_cast<std::int32_t>(cell->GetPosition().x) - 12;
    const auto y = static_cast<std::int32_t>(cell->GetPosition().y);
    EXPECT_EQ(renderer_.Pixel(x, y), kPhysicalRed);
    EXPECT_EQ(renderer_.Pixel(static_cast<std::int32_t>(next->GetPosition().x) - 12, y), kRestGrey);
    std::string error;
    EXPECT_TRUE(renderer_.SavePng((test::TestOutputFolder() + "/page_training.png").c_str(), &error))
        << error;
}

TEST_F(PageBindersTest, TheHomePanelShowsTheStaffsConfidenceAndTodaysTraining) {
    club_->m_roster->FireScouts();
    club_->m_roster->FireCoaches();
    HireCoach(Coach::kFirstTeam);
    SetOpinion(Standing::kFirstTeamCoach, 5, 30, TestOpinion<Standing::kFirstTeamCoach>);
    SetOpinion(Standing::kChairman, 0, 25, TestOpinion<Standing::kChairman>);
    FillWeek(0);
    Load("menus\\HOMEMENU.mnb");
    ASSERT_GT(renderer_.DrawFrame(), 0);
    // A lone first-team coach: 100 less his opinion on question 5.
    EXPECT_EQ(Bar("PCSC_confidence_coaches"), 70);
    EXPECT_TRUE(Shown("PCSC_confidence_coaches"));
    EXPECT_FALSE(Shown("PCSC_confidence_scouts"));
    EXPECT_EQ(Bar("PCSC_confidence_supporters"), 75);

    // Scouts whose values sum to 0 show the bar and keep its value.
    club_->m_roster->HireScouts();
    SetOpinion(Standing::kScout, 2, 100, TestOpinion<Standing::kScout>);
    const std::int32_t before = Bar("PCSC_confidence_scouts");
    Call("Home Info", ui::kTriggerReEntry);
    EXPECT_TRUE(Shown("PCSC_confidence_scouts"));
    EXPECT_EQ(Bar("PCSC_confidence_scouts"), before);
    SetOpinion(Standing::kScout, 2, 40, TestOpinion<Standing::kScout>);
    Call("Home Info", ui::kTriggerReEntry);
    EXPECT_EQ(Bar("PCSC_confidence_scouts"), 60);

    // Re-entry on the same day keeps today's pictures.
    const ui::cUI_Element* first = Find("val_training_1");
    ASSERT_NE(first, nullptr);
    const auto x = static_cast<std::int32_t>(first->GetPosition().x) - 12;
    const auto y = static_cast<std::int32_t>(first->GetPosition().y);
    renderer_.DrawFrame();
    EXPECT_EQ(renderer_.Pixel(x, y), kRestGrey);
    FillWeek(6);
    Call("Home Info", ui::kTriggerReEntry);
    renderer_.DrawFrame();
    EXPECT_EQ(renderer_.Pixel(x, y), kRestGrey);
    std::string error;
    EXPECT_TRUE(renderer_.SavePng((test::TestOutputFolder() + "/page_home.png").c_str(), &error)) << error;
}

TEST_F(PageBindersTest, TheStaffPageBindsItsPeopleAndFollowsTheFocus) {
    club_->m_roster->FireCoaches();
    HireCoach(Coach::kFirstTeam);
    club_->m_roster->FireScouts();
    club_->m_roster->HireScouts();
    Load("menus\\STAFFMENU.mnb");
    ASSERT_GT(renderer_.DrawFrame(), 0);
    EXPECT_TRUE(Shown("val_chairman"));
    EXPECT_TRUE(Shown("val_first_team_coach"));
    EXPECT_FALSE(Shown("val_gk_coach"));
    EXPECT_EQ(Find("val_chairman")->GetSelectedRef(), ObjectRef(1, 13));
    RefList scouts;
    ASSERT_EQ(scouts.Allocate(5), 1);
    ASSERT_GE(club_->m_roster->ListMembers(6, scouts), 2);
    ui::cUI_Element* second = Find("val_scout2");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->FlagA(ui::flag_a::kShown));
    EXPECT_EQ(second->GetSelectedRef(), *scouts.At(1));

    // The focus on the second scout shows the second scout menu with him.
    ui::Input().focused = second;
    Call("Staff", 1);
    ui::cUI_Element* firstMenu = Find("ACTIVATOR_MENU_SCOUT");
    ASSERT_NE(firstMenu, nullptr);
    EXPECT_FALSE(firstMenu->FlagA(ui::flag_a::kShown));
    std::int32_t shownScoutMenus = 0;
    ui::cUI_Element* shownMenu = nullptr;
    for (ui::ElementNode* n = renderer_.Scene().Elements().First(); n; n = n->next) {
        if (n->item->NameHash() == firstMenu->NameHash() && n->item->FlagA(ui::flag_a::kShown)) {
            ++shownScoutMenus;
            shownMenu = n->item;
        }
    }
    EXPECT_EQ(shownScoutMenus, 1);
    ASSERT_NE(shownMenu, nullptr);
    EXPECT_EQ(shownMenu->GetSelectedRef(), *scouts.At(1));
    EXPECT_TRUE(Shown("ACTIVATOR_GENERAL_STAFF"));
    EXPECT_FALSE(Shown("ACTIVATOR_GENERAL_CHAIRMAN"));
    EXPECT_EQ(Find("MNU_TITLE_DETAILS")->GetSelectedRef(), *scouts.At(1));
    // The same focus on the next frame changes nothing.
    shownMenu->SetShown(false);
    Call("Staff", 1);
    EXPECT_FALSE(shownMenu->FlagA(ui::flag_a::kShown));

    ui::Input().focused = Find("val_chairman");
    Call("Staff", frontend::kFocusMovedMessage);
    EXPECT_TRUE(Shown("ACTIVATOR_GENERAL_CHAIRMAN"));
    EXPECT_FALSE(Shown("ACTIVATOR_GENERAL_STAFF"));
    EXPECT_TRUE(Shown("ACTIVATOR_MENU_CHAIRMAN"));
}

// Each entry shows its person's name (the role stands in a label beside
// it), not an empty line under the role.
TEST_F(PageBindersTest, TheStaffEntriesShowTheirPeoplesNames) {
    club_->m_roster->FireCoaches();
    HireCoach(Coach::kFirstTeam);
    Load("menus\\STAFFMENU.mnb");
    for (int frame = 0; frame < 4; ++frame) ASSERT_GT(renderer_.DrawFrame(), 0);
    const std::string chairman = club_->ChairmanFirstName() + " " + club_->ChairmanSurname();
    ASSERT_GT(chairman.size(), 1u);
    ui::cUI_Element* chairmanEntry = Find("val_chairman");
    ASSERT_NE(chairmanEntry, nullptr);
    ASSERT_NE(chairmanEntry->GetText(), nullptr);
    EXPECT_EQ(std::string(chairmanEntry->GetText()), chairman);
    const Person* coach = club_->m_roster->GetFirstTeamCoach();
    ASSERT_NE(coach, nullptr);
    char name[128] = {};
    coach->GetFullName(name, sizeof name);
    ui::cUI_Element* coachEntry = Find("val_first_team_coach");
    ASSERT_NE(coachEntry, nullptr);
    ASSERT_NE(coachEntry->GetText(), nullptr);
    EXPECT_EQ(std::string(coachEntry->GetText()), name);
}

TEST_F(PageBindersTest, TheTrophyCabinetDimsAndBrightensByTheFocusedHonour) {
    // A first-level league won: the first honour entry.
    const CompetitionDefinition* league = world_->Definitions().Find(club_->m_league);
    ASSERT_NE(league, nullptr);
    ASSERT_EQ(league->LeagueLevel(), 1);
    CurrentUserManager()->AddHonour(league->Id());
    Load("menus\\FACTFILEMENU.mnb");
    ASSERT_GT(renderer_.DrawFrame(), 0);
    auto alpha = [&](const char* name) { return static_cast<std::int32_t>(Find(name)->VertexColour(0).a); };

    // Without the focus on the list every trophy falls to 64 in two frames.
    ui::cUI_Element* list = Find("PCSS_TROPHY_HISTORY");
    ASSERT_NE(list, nullptr);
    list->SetHasFocus(false);
    const char* const trophies[] = {"trophy_div1", "trophy_div2", "trophy_euro_cup", "trophy_euro_league"};
    for (const char* name : trophies) Find(name)->SetAllVertexColours(ui::Colour4{255, 255, 255, 255});
    Call("My Factfile", 1);
    EXPECT_EQ(alpha("trophy_div1"), 69);
    EXPECT_EQ(alpha("trophy_euro_cup"), 69);
    Call("My Factfile", 1);
    EXPECT_EQ(alpha("trophy_div1"), 64);
    EXPECT_EQ(alpha("trophy_euro_league"), 64);

    // The list's rows come from the honours field (one row, honour 0); its
    // highlighted row's trophy rises 64 to 69.
    ui::cUI_SheetSource* rows = list->GetRowSource();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->RowCount(), 1);
    EXPECT_EQ(rows->GetRowRef(0).index, 0);
    list->SetHasFocus(true);
    Call("My Factfile", 1);
    EXPECT_EQ(alpha("trophy_div1"), 69);
    EXPECT_EQ(alpha("trophy_div2"), 64);

    // A row whose honour names no definition changes nothing.
    CurrentUserManager()->honours[0].definition = 0;
    Call("My Factfile", 1);
    EXPECT_EQ(alpha("trophy_div1"), 69);
    list->SetHasFocus(false);
}

TEST_F(PageBindersTest, TheInboxSceneListsTheMeetingsFirstWithTheHighlightedBody) {
    MessageManager& informer = world_->Informer();
    for (std::int32_t slot = 1; slot <= MessageManager::kInboxSlots; ++slot) {
        if (InboxMessage* message = informer.GetMessage(slot)) informer.DeleteMessage(message);
    }
    struct Planted {
        std::int32_t slot, messageClass;
        ObjectRef subject;
        const char* body;
    };
    const Planted planted[] = {
        {1, 0, ObjectRef(2, ObjectType::kClub), "A club writes about a friendly."},
        {2, 3, ObjectRef(1, 13), "The chairman wants to see you."},
        {3, 1, ObjectRef(0, ObjectType::kGeneralNews), "The season starts soon."},
    };
    for (const Planted& p : planted) {
        std::unique_ptr<InboxMessage> message = InboxMessage::Create(p.messageClass);
        message->subject = p.subject;
        message->body.SetText(p.body);
        ASSERT_EQ(informer.PutAt(p.slot, std::move(message)), p.slot);
    }
    Base().Chars().Load((test::SampleDataFolder() + "/KV_DEF.CHR").c_str());
    Load("menus\\INBOXMENU.mnb");
    for (std::int32_t frame = 0; frame < 3; ++frame) renderer_.DrawFrame();
    auto* sheet = static_cast<ui::UIP_LISTVIEW*>(Find("PCSS_INBOX"));
    ASSERT_NE(sheet, nullptr);
    ui::cUI_SheetSource* rows = sheet->GetRowSource();
    ASSERT_EQ(rows->RowCount(), 3);
    EXPECT_EQ(rows->GetRowRef(0), ObjectRef(2, ObjectType::kInboxMessage));
    EXPECT_EQ(rows->GetRowRef(1), ObjectRef(3, ObjectType::kInboxMessage));
    EXPECT_EQ(rows->GetRowRef(2), ObjectRef(1, ObjectType::kInboxMessage));
    // The body below the list is the highlighted (first) row's.
    const ui::cUI_Element* body = Find("val_body");
    ASSERT_NE(body, nullptr);
    EXPECT_STREQ(body->GetText(), "The chairman wants to see you.");
    std::string error;
    EXPECT_TRUE(renderer_.SavePng((test::TestOutputFolder() + "/page_inbox.png").c_str(), &error)) << error;
    Base().Chars().Clear();
}

// A message from the chairman shows his portrait, which is drawn smaller
// than a badge; the list's titles and texts still sit on their own stripes,
// column by column, as the stripes are drawn at the sheet's full size.
TEST_F(PageBindersTest, TheInboxTextsSitOnTheirStripesBesideAChairmansPortrait) {
    MessageManager& informer = world_->Informer();
    for (std::int32_t slot = 1; slot <= MessageManager::kInboxSlots; ++slot) {
        if (InboxMessage* message = informer.GetMessage(slot)) informer.DeleteMessage(message);
    }
    const ObjectRef subjects[] = {ObjectRef(1, 13), ObjectRef(2, ObjectType::kClub), ObjectRef(1, 13)};
    for (std::int32_t slot = 1; slot <= 3; ++slot) {
        std::unique_ptr<InboxMessage> message = InboxMessage::Create(0);
        message->subject = subjects[slot - 1];
        message->body.SetText("A body.");
        // The list's middle column shows the message's subject.
        message->subjectText.SetText("A subject.");
        ASSERT_EQ(informer.PutAt(slot, std::move(message)), slot);
    }
    Base().Chars().Load((test::SampleDataFolder() + "/KV_DEF.CHR").c_str());
    Load("menus\\INBOXMENU.mnb");
    for (std::int32_t frame = 0; frame < 3; ++frame) renderer_.DrawFrame();
    auto* sheet = static_cast<ui::UIP_LISTVIEW*>(Find("PCSS_INBOX"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->GetRowSource()->RowCount(), 3);

    // Screen places of the stripes: the sheet's top edge, the title stripe,
    // then one stripe a cell high per row; the columns side by side.
    const ui::Float3 centre = sheet->GetWorldPosition(false);
    const float top = centre.y - sheet->GetHeight() / 2.0f;
    float left = centre.x - sheet->GetWidth() / 2.0f;
    std::int32_t texts = 0;
    for (std::int32_t c = 0; c < sheet->ColumnCount(); ++c) {
        ui::UIP_COLUMN* column = sheet->GetColumn(c);
        const float right = left + static_cast<float>(column->Width());
        const auto expectInside = [&](const ui::UIP_TEXT_FIELD& text, float stripeTop, float stripeBottom,
                                      const char* what, std::int32_t row) {
            if (text.Text().empty() || text.Text() == " ") return;
            ui::cUI_Font* font = ui::UIFont(text.FontIndex());
            ASSERT_NE(font, nullptr);
            const ui::Float3 base =
                sheet->ScreenPoint(static_cast<float>(text.RectX()), static_cast<float>(text.RectY()));
            const float boxTop = base.y - font->LineHeight();
            const float boxRight = base.x + font->GetStringWidth(text.Text().c_str());
            EXPECT_GE(boxTop, stripeTop) << what << " column " << c << " row " << row;
            EXPECT_LE(base.y, stripeBottom) << what << " column " << c << " row " << row;
            EXPECT_GE(base.x, left) << what << " column " << c << " row " << row;
            EXPECT_LE(boxRight, right) << what << " column " << c << " row " << row;
            ++texts;
        };
        expectInside(column->Title(), top, top + static_cast<float>(sheet->TitleHeight()), "title", -1);
        for (std::int32_t row = 0; row < 3; ++row) {
            const auto* cell = dynamic_cast<const ui::UIP_TEXT_FIELD*>(column->Cell(row));
            if (!cell) continue;
            const float stripeTop =
                top + static_cast<float>(sheet->TitleHeight() + row * sheet->CellHeight());
            expectInside(*cell, stripeTop, stripeTop + static_cast<float>(sheet->CellHeight()), "cell", row);
        }
        left += static_cast<float>(column->Advance());
    }
    // Three titles and the subject and date of every row at the least.
    EXPECT_GE(texts, 9);
    // The portraits alone are drawn at three quarters of their size.
    std::int32_t portraits = 0, badges = 0;
    for (std::int32_t row = 0; row < 3; ++row) {
        const auto* picture = dynamic_cast<const ui::UIP_FICON*>(sheet->GetColumn(0)->Cell(row));
        ASSERT_NE(picture, nullptr);
        if (picture->IconScale() == 0.75f) ++portraits;
        if (picture->IconScale() == 1.0f) ++badges;
    }
    EXPECT_EQ(portraits, 2);
    EXPECT_EQ(badges, 1);
    EXPECT_EQ(sheet->GetScale(), (ui::Float3{1, 1, 1}));
    Base().Chars().Clear();
}

}  // namespace
}  // namespace varnok
