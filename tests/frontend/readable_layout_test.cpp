// Every sample screen reads cleanly: on a new game with the user at club 1
// (named as a new game names him, or with a long name), and again 120 days on, no visible text is wider than
// its box, no box leaves the screen and no two texts share ink (from the scenes' geometry and the sample
// fonts' metrics), except the few overlaps listed as meant. A list is read on every page of its rows, and
// every position name in each column and text that shows a player's position.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/object_types.h"
#include "base/wad_archive.h"
#include "frontend/menu_callbacks.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "match/live/formation_data.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/playing_position.h"
#include "people/staff.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_game.h"
#include "tests/support/sample_scene_session.h"
#include "tests/support/text_layout.h"
#include "ui/elements/data_field.h"
#include "ui/elements/font_layout.h"
#include "ui/elements/list_view.h"
#include "ui/elements/poly.h"
#include "ui/elements/tab_list.h"
#include "ui/elements/text.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/ui_system.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"

namespace varnok {
namespace {

// The screens a player reaches in a game, each entered about the object a
// player enters it with (none: the user).
struct Screen {
    const char* file;
    ObjectRef object;
};
const Screen kScreens[] = {
    {"MAINMENU", {}},
    {"NEWGAMEMENU", {}},
    {"HOMEMENU", {}},
    {"INBOXMENU", {}},
    {"SQUADMENU", {}},
    {"TACTICSMENU", {}},
    {"PREMATCHMENU", {}},
    {"TABLEMENU", {}},
    {"CUPMENU", {40, ObjectType::kCupDefinition}},
    {"FIXTURESMENU", {}},
    {"FINANCESMENU", {}},
    {"TRAININGMENU", {}},
    {"STAFFMENU", {}},
    {"FACTFILEMENU", {}},
    {"SAVEMENU", {}},
    {"LOADMENU", {}},
    {"OPTIONSMENU", {}},
    {"PLAYERSEARCHMENU", {}},
    {"RESULTSMENU", {}},
    {"PLAYERMENU", {1, ObjectType::kPlayer}},
    {"BIDMADEMENU", {1, ObjectType::kPlayer}},
    {"NEGOTIATIONMENU", {}},
    {"MATCHMENU", {}},
    {"PAUSEMENU", {}},
    {"NOJOBMENU", {}},
    {"QUITMENU", {}},
    {"SAVEOVERMENU", {}},
    {"CLUBBROWSERMENU", {}},
    {"CLUBMENU", {2, ObjectType::kClub}},
    {"CLUBCOMPARISONMENU", {}},
    {"TRANSFERNEWSMENU", {}},
    {"SHORTLISTMENU", {}},
    {"STAFFSEARCHMENU", {}},
    {"STADIUMMENU", {}},
    {"SETTINGSMENU", {}},
    {"FRIENDLYMENU", {}},
    {"FASTFORWARDMENU", {}},
    {"SCOUTREPORTMENU", {}},
    {"CREDITSMENU", {}},
};

std::string Listing(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// The player's position name: field 1 of the player context.
constexpr std::int32_t kPlayerContext = 1;
constexpr std::int32_t kPositionField = 1;

// Texts drawn on one another on purpose: none (the new game's typing line
// is drawn clear under the name it fills).
const std::vector<test::IntendedOverlap> kIntended = {};

class ReadableLayoutTest : public test::SampleSceneSession {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(frontend::RegisterMenuCallbacks(), 1);
        Base().Start();
        StartGameAs(LoggedUser::kDefaultFirstName, LoggedUser::kDefaultSurname);
    }
    // A new game whose manager has the name, as the new game's form gives
    // it (the name shows on the table's and the fact file's titles).
    void StartGameAs(const char* firstName, const char* surname) {
        world_.reset();
        GetLoggedUser().ResetForNewGame();
        GetLoggedUser().SetFirstName(firstName);
        GetLoggedUser().SetSurname(surname);
        test::StartSampleGame(world_, ObjectRef{1, ObjectType::kClub});
    }
    void TearDown() override {
        world_.reset();
        GetLoggedUser().ResetForNewGame();
        SampleSceneSession::TearDown();
    }

    // Plays whole days, as the next-day button does.
    void PlayDays(std::int32_t days) {
        for (std::int32_t day = 0; day < days; ++day) {
            world_->Clock().SetTarget(world_->Clock().GetMinutes() + 1440);
            for (int run = 0; run < 16 && world_->Clock().GetTarget() != 0; ++run) world_->WorkerTick();
        }
    }

    // The faults of every screen, each line led by the screen's name.
    std::vector<std::string> ScreenFaults() {
        std::vector<std::string> all;
        for (const Screen& entry : kScreens) {
            const char* screen = entry.file;
            const std::string file = std::string("menus\\") + screen + ".mnb";
            std::string error;
            if (!renderer_.Load(file.c_str(), &error)) {
                all.push_back(std::string(screen) + ": does not load: " + error);
                continue;
            }
            if (!entry.object.IsNull() && renderer_.Menu()) renderer_.Menu()->context = entry.object;
            renderer_.StepFrames(30);
            PageFaults(screen, all);
            ListRowFaults(screen, all);
            PositionNameFaults(screen, all);
            // Every further page of a tabbed screen, each tab in turn.
            auto* tabs = FindTabs(renderer_.Scene().Elements());
            for (std::int32_t tab = 1; tabs && tab < tabs->TotalTabs(); ++tab) {
                tabs->CursorRight(1, true);
                renderer_.StepFrames(10);
                PageFaults(std::string(screen) + " tab " + std::to_string(tab), all);
                ListRowFaults(std::string(screen) + " tab " + std::to_string(tab), all);
            }
        }
        return all;
    }

    // The shown elements of the list and of what hangs on them (a list's
    // cells are its own).
    static void ShownElements(ui::ElementList& list, std::vector<ui::cUI_Element*>& shown) {
        for (ui::ElementNode* node = list.First(); node; node = node->next) {
            ui::cUI_Element* element = node->item;
            if (!element || !element->IsShown() || element->IsConditionHidden()) continue;
            shown.push_back(element);
            if (!dynamic_cast<ui::UIP_LISTVIEW*>(element)) ShownElements(element->GetChildren(), shown);
        }
    }

    template <class Kind>
    std::vector<Kind*> Shown() {
        std::vector<ui::cUI_Element*> all;
        ShownElements(renderer_.Scene().Elements(), all);
        std::vector<Kind*> found;
        for (ui::cUI_Element* element : all)
            if (auto* kind = dynamic_cast<Kind*>(element)) found.push_back(kind);
        return found;
    }

    // The rows below each shown list's first page, a page at a time as
    // Page Down brings them on view: a long text in a row further down (a
    // position name of a player low in the player search) once ran past its
    // column unseen. Each fault is listed once, however many rows show it.
    void ListRowFaults(const std::string& screen, std::vector<std::string>& all) {
        for (ui::UIP_LISTVIEW* sheet : Shown<ui::UIP_LISTVIEW>()) {
            std::vector<std::string> seen;
            // A bound far above any sample list's pages.
            for (int page = 0; page < 2000; ++page) {
                const std::int32_t top = sheet->ItemPosition();
                if (top + sheet->GetFocusDimY() >= sheet->ItemCount()) break;
                sheet->PageDownRows();
                renderer_.StepFrames(1);
                if (sheet->ItemPosition() == top) break;
                std::vector<test::TextInk> inks;
                test::AddSheetInk(*sheet, test::ElementName(sheet), inks);
                for (const std::string& fault : test::LayoutFaults(inks)) {
                    const std::string line =
                        screen + " rows from " + std::to_string(sheet->ItemPosition()) + ": ";
                    // The same text in another row is the same fault.
                    const std::string what = fault.substr(fault.find(' '));
                    if (std::find(seen.begin(), seen.end(), what) != seen.end()) continue;
                    seen.push_back(what);
                    all.push_back(line + fault);
                }
            }
        }
    }

    // Every position name, in the cells of each shown list's position
    // column and in each shown text bound to the position: a sample world
    // need not hold a player of every position for a reader to meet one.
    void PositionNameFaults(const std::string& screen, std::vector<std::string>& all) {
        auto isPosition = [](std::int32_t context, std::int32_t field) {
            return context == kPlayerContext && field == kPositionField;
        };
        for (ui::UIP_LISTVIEW* sheet : Shown<ui::UIP_LISTVIEW>()) {
            for (std::int32_t i = 0; i < sheet->ColumnCount(); ++i) {
                const ui::UIP_COLUMN* column = sheet->GetColumn(i);
                const auto* cell =
                    column ? dynamic_cast<const ui::UIP_TEXT_FIELD*>(column->Template()) : nullptr;
                if (!cell || !isPosition(cell->NdsContext(), cell->NdsField())) continue;
                std::unique_ptr<ui::UIP_FIELD> copy(cell->Clone());
                auto* probe = static_cast<ui::UIP_TEXT_FIELD*>(copy.get());
                for (std::int32_t code = kFirstPositionCode; code <= kLastPositionCode; ++code) {
                    probe->SetText(PositionName(code));
                    test::TextInk ink;
                    ink.name = test::ElementName(sheet) + "[" + std::to_string(i) + "]";
                    if (!test::SheetFieldInk(*sheet, *probe, 0.0f, 0.0f, ink)) continue;
                    for (const std::string& fault : test::LayoutFaults({ink}))
                        if (fault.find(" wide ") != std::string::npos) all.push_back(screen + ": " + fault);
                }
            }
        }
        for (ui::cUI_Text* text : Shown<ui::cUI_Text>()) {
            const ui::cUI_NavStore& store = text->GetNavStore();
            if (!text->Font() || !test::HasInk(text->GetText()) ||
                !isPosition(store.GetContext(), store.GetField()))
                continue;
            const float room = text->GetScaledWidth();
            for (std::int32_t code = kFirstPositionCode; code <= kLastPositionCode; ++code) {
                const float width =
                    text->Font()->GetStringWidth(PositionName(code)) * text->GetWorldScale(false).x;
                if (width > room + 0.5f)
                    all.push_back(screen + ": " + test::ElementName(text) + " \"" + PositionName(code) +
                                  "\" is " + std::to_string(static_cast<int>(width)) + " wide in a box of " +
                                  std::to_string(static_cast<int>(room)));
            }
        }
    }

    static ui::UIP_TABLIST* FindTabs(ui::ElementList& list) {
        for (ui::ElementNode* node = list.First(); node; node = node->next) {
            if (auto* tabs = dynamic_cast<ui::UIP_TABLIST*>(node->item)) return tabs;
            if (node->item)
                if (auto* tabs = FindTabs(node->item->GetChildren())) return tabs;
        }
        return nullptr;
    }

    // The faults of the screen's shown page, each line led by `screen`.
    void PageFaults(const std::string& screen, std::vector<std::string>& all) {
        const std::vector<test::TextInk> inks = test::VisibleInk(renderer_.Scene());
        // VARNOK_LAYOUT_DUMP=1 lists every text's box and ink, to see
        // what the check measured.
        if (std::getenv("VARNOK_LAYOUT_DUMP")) {
            for (const test::TextInk& ink : inks) {
                std::printf("%s %s \"%s\" box %.0f,%.0f-%.0f,%.0f ink %.0f,%.0f-%.0f,%.0f\n", screen.c_str(),
                            ink.name.c_str(), ink.text.c_str(), ink.boxLeft, ink.boxTop, ink.boxRight,
                            ink.boxBottom, ink.left, ink.top, ink.right, ink.bottom);
            }
        }
        for (const std::string& fault :
             test::LayoutFaults(inks, test::ResolveIntended(renderer_.Scene(), kIntended)))
            all.push_back(screen + ": " + fault);
    }

    // The hub menu's faults, opened on home as the hub key opens it, with
    // every sub-menu of every level opened in turn: each menu's panel lies
    // wholly on the screen and its rows read cleanly. `opened` counts the
    // menus looked at.
    std::vector<std::string> HubMenuFaults(std::int32_t* opened = nullptr) {
        std::vector<std::string> all;
        std::string error;
        if (!renderer_.Load("menus\\HOMEMENU.mnb", &error)) return {"HOMEMENU: does not load: " + error};
        ui::cUI_TreeMenu* hub = renderer_.OpenHubMenu(-1);
        if (!hub) return {"the hub menu does not open"};
        renderer_.StepFrames(5);
        std::int32_t count = 0;
        WalkMenu(*hub, "HUB", all, count);
        ui::DropHubTreeMenu();
        if (opened) *opened = count;
        return all;
    }

    // The faults of `menu` (reached by `path`), then of every sub-menu its
    // rows open, each opened by the keys' moves and closed again.
    void WalkMenu(ui::cUI_TreeMenu& menu, const std::string& path, std::vector<std::string>& all,
                  std::int32_t& count) {
        ++count;
        std::vector<test::TextInk> inks;
        test::AddTreeMenuInk(menu, inks, false);
        if (std::getenv("VARNOK_LAYOUT_DUMP")) {
            for (const test::TextInk& ink : inks) {
                std::printf("%s %s \"%s\" box %.0f,%.0f-%.0f,%.0f\n", path.c_str(), ink.name.c_str(),
                            ink.text.c_str(), ink.boxLeft, ink.boxTop, ink.boxRight, ink.boxBottom);
            }
        }
        for (const std::string& fault : test::LayoutFaults(inks)) all.push_back(path + ": " + fault);
        for (const std::string& fault : test::TreeMenuPanelFaults(menu)) all.push_back(path + ": " + fault);
        // Home: the first row at the top.
        for (std::int32_t i = 0; i < menu.ItemCount(); ++i) menu.OnUp(true, 1.0f);
        for (std::int32_t row = 0; row < menu.ItemCount(); ++row) {
            if (row > 0) menu.OnDown(true, 1.0f);
            const ui::cUI_TreeItem* item = menu.Item(row);
            if (!item || item->type != ui::cUI_TreeItem::kSubMenu) continue;
            menu.OnRight(true, 1.0f);
            ui::cUI_TreeMenu* sub = menu.OpenSubmenu();
            if (!sub) continue;
            WalkMenu(*sub, path + " > " + item->Text(), all, count);
            menu.OnLeft(true, 1.0f);
        }
    }

    // The inbox page after `days` days, each message highlighted in turn by
    // the keys: the faults of the page with each, and in `longest` how many
    // lines the longest body takes in its box.
    std::vector<std::string> InboxFaults(std::int32_t days, std::size_t& longest, std::int32_t& messages) {
        PlayDays(days);
        std::string error;
        if (!renderer_.Load("menus\\INBOXMENU.mnb", &error)) return {"INBOXMENU: does not load: " + error};
        renderer_.StepFrames(30);
        ui::cUI_Scene& scene = renderer_.Scene();
        auto* inbox = dynamic_cast<ui::UIP_LISTVIEW*>(scene.FindElementByName("PCSS_INBOX"));
        const auto* body = dynamic_cast<const ui::cUI_Text*>(scene.FindElementByName("val_body"));
        if (!inbox || !body || !body->Font()) return {"INBOXMENU: no inbox list or message body"};
        scene.FocusList().SetFocus(inbox);
        std::vector<std::string> all;
        messages = inbox->Rows().RowCount();
        longest = 0;
        for (std::int32_t row = 0; row < messages; ++row) {
            if (row > 0) {
                inbox->OnDown(true, 1.0f);
                inbox->OnDown(false, 1.0f);
            }
            renderer_.StepFrames(3);
            const char* text = body->GetText();
            const std::size_t lines =
                ui::LayoutWrappedText(body->Font()->Metrics(), text ? text : "", body->GetWidth(), 1.0e6f)
                    .size();
            longest = std::max(longest, lines);
            PageFaults("INBOXMENU message " + std::to_string(row), all);
            // Words stand one blank apart (a money token once brought a
            // second blank: "has paid  £6.42 million").
            if (text && std::string(text).find("  ") != std::string::npos)
                all.push_back("INBOXMENU message " + std::to_string(row) + ": two blanks in \"" + text +
                              "\"");
        }
        return all;
    }

    std::unique_ptr<GameWorld> world_;
};

TEST_F(ReadableLayoutTest, EveryScreenReadsCleanlyOnANewGameAndAfter120Days) {
    const std::vector<std::string> fresh = ScreenFaults();
    EXPECT_TRUE(fresh.empty()) << "on a new game:\n" << Listing(fresh);
    const std::uint32_t start = world_->Clock().GetMinutes();
    PlayDays(120);
    ASSERT_GE(world_->Clock().GetMinutes() - start, 120u * 1440u);
    const std::vector<std::string> later = ScreenFaults();
    EXPECT_TRUE(later.empty()) << "after 120 days:\n" << Listing(later);
}

// A long name (the form takes 40 characters) stands whole inside the boxes
// that show it.
TEST_F(ReadableLayoutTest, EveryScreenReadsCleanlyWithALongManagersName) {
    StartGameAs("Maximilian", "Vandenberghe-Oosterhout");
    if (HasFatalFailure()) return;
    const std::vector<std::string> faults = ScreenFaults();
    EXPECT_TRUE(faults.empty()) << Listing(faults);
}

// A player's fact file with his coach's report on him: each player of the
// user's squad assessed by the first-team coach, his file reads cleanly
// with the report's sentences, and the report's lines stand clear of every
// other text even when a sentence fills its line's box (a long outlook once
// stood on the line of his sendings-off).
TEST_F(ReadableLayoutTest, APlayersReportStandsClearOnHisFactFile) {
    const Club* club = refs::ToClub(ObjectRef{1, ObjectType::kClub});
    ASSERT_NE(club, nullptr);
    const Coach* coach = club->GetRoster()->GetFirstTeamCoach();
    ASSERT_NE(coach, nullptr);
    RefList squad;
    squad.Allocate(club->GetRoster()->CountSquadPlayers());
    club->GetRoster()->ListSquadPlayers(&squad);
    ASSERT_GT(squad.Count(), 10);
    std::string error;
    std::vector<std::string> faults;
    std::set<std::string> sentences;
    for (const ObjectRef& player : squad) {
        coach->AssessPlayer(player);
        ASSERT_TRUE(renderer_.Load("menus\\PLAYERMENU.mnb", &error)) << error;
        renderer_.Menu()->context = player;
        renderer_.StepFrames(30);
        ui::cUI_Scene& scene = renderer_.Scene();
        const std::string screen = "PLAYERMENU player " + std::to_string(player.index);
        PageFaults(screen, faults);
        std::vector<const ui::cUI_Element*> lines;
        for (const char* name : {"Outlook", "Remark", "Ability"}) {
            const ui::cUI_Element* line = scene.FindElementByName(name);
            ASSERT_NE(line, nullptr) << name;
            lines.push_back(line);
            if (const char* text = line->GetText()) sentences.insert(text);
        }
        // Each line's ink as wide as its box.
        std::vector<test::TextInk> inks = test::VisibleTextInk(scene, true);
        for (test::TextInk& ink : inks) {
            if (std::find(lines.begin(), lines.end(), ink.element) == lines.end()) continue;
            ink.left = ink.boxLeft;
            ink.right = ink.boxRight;
        }
        for (const std::string& fault : test::LayoutFaults(inks))
            faults.push_back(screen + ", a report line filled: " + fault);
    }
    EXPECT_TRUE(faults.empty()) << Listing(faults);
    // The coach wrote sentences of every kind, and of several lengths.
    sentences.erase("-");
    sentences.erase(" ");
    EXPECT_GE(sentences.size(), 6u);
}

// Every message of a month's inbox, highlighted on the inbox page, reads
// whole inside the body's box below the list: a long message line once ran
// past the window's right edge; it wraps onto the lines below.
TEST_F(ReadableLayoutTest, EveryInboxMessageReadsWholeOnTheInboxPage) {
    std::size_t longest = 0;
    std::int32_t messages = 0;
    const std::vector<std::string> faults = InboxFaults(60, longest, messages);
    EXPECT_TRUE(faults.empty()) << Listing(faults);
    EXPECT_GT(messages, 5);
    // Among them a message longer than one line of the box.
    EXPECT_GE(longest, 2u);
}

// A talk opened from the inbox opens on the message's body, in the prompt's
// box between the list and the answers: every body of the English and the
// French message files, each token standing for a twelve-letter name, wraps
// into lines the box holds whole (a wrapped text drops the lines its box
// cannot hold).
TEST_F(ReadableLayoutTest, EveryMessageBodyFitsTheTalksPromptWhole) {
    Load("menus\\INBOXMENU.mnb");
    renderer_.StepFrames(3);
    const auto* prompt = dynamic_cast<const ui::cUI_Text*>(renderer_.Scene().FindElementByName("Prompt"));
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(prompt->Font(), nullptr);
    const float lineHeight = prompt->Font()->LineHeight();
    ASSERT_GT(lineHeight, 0.0f);
    std::size_t bodies = 0;
    std::size_t most = 0;
    std::vector<std::string> faults;
    for (const char* file : {"english.txt", "french.txt"}) {
        std::ifstream in(test::SourceDataFolder() + "/messages/" + file);
        ASSERT_TRUE(in) << file;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::size_t at = 0;
            for (int bar = 0; bar < 5 && at != std::string::npos; ++bar)
                at = line.find(" | ", at ? at + 3 : 0);
            if (at == std::string::npos) continue;
            std::string body = line.substr(at + 3);
            // Each token (a % and its letters and digit) as a long name.
            std::string shown;
            for (std::size_t i = 0; i < body.size(); ++i) {
                if (body[i] != '%') {
                    shown += body[i];
                    continue;
                }
                while (i + 1 < body.size() && std::isalnum(static_cast<unsigned char>(body[i + 1]))) ++i;
                shown += "Wessendorfen";
            }
            const std::size_t lines =
                ui::LayoutWrappedText(prompt->Font()->Metrics(), shown.c_str(), prompt->GetWidth(), 1.0e6f)
                    .size();
            most = std::max(most, lines);
            ++bodies;
            if (static_cast<float>(lines) * lineHeight > prompt->GetHeight())
                faults.push_back(std::string(file) + ": " + std::to_string(lines) + " lines: " + shown);
        }
    }
    EXPECT_TRUE(faults.empty()) << Listing(faults);
    EXPECT_GT(bodies, 500u);
    // Among them a body longer than one line of the box.
    EXPECT_GE(most, 2u);
}

// The hub menu's rows, and those of every sub-menu of every level it opens
// (the world's countries, their competitions and a league's clubs among
// them), stand inside their menus and on the screen: a third level once
// opened past the right edge.
TEST_F(ReadableLayoutTest, TheHubMenuAndItsSubMenusAtEveryLevelReadCleanly) {
    std::int32_t opened = 0;
    const std::vector<std::string> faults = HubMenuFaults(&opened);
    EXPECT_TRUE(faults.empty()) << Listing(faults);
    // The hub, its six sub-menus and deeper levels below them.
    EXPECT_GT(opened, 7);
}

class FrenchLayoutTest : public ReadableLayoutTest {
protected:
    void SetUp() override {
        SampleSceneSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(frontend::RegisterMenuCallbacks(), 1);
        Base().Start();
        WorldSettings french;
        french.language = 2;
        french.SetLanguageDir(2, ".\\FRENCH");
        test::StartSampleGame(world_, ObjectRef{1, ObjectType::kClub}, &french);
    }
};

// In French the hub's texts are longer: the MY CLUB sub-menu once opened
// past the left edge. Every level and every screen reads cleanly there too.
TEST_F(FrenchLayoutTest, TheHubMenuAtEveryLevelAndEveryScreenReadCleanly) {
    ASSERT_EQ(world_->Language(), 2);
    const std::vector<std::string> hub = HubMenuFaults();
    EXPECT_TRUE(hub.empty()) << Listing(hub);
    const std::vector<std::string> screens = ScreenFaults();
    EXPECT_TRUE(screens.empty()) << Listing(screens);
}

// The French messages are longer still.
TEST_F(FrenchLayoutTest, EveryInboxMessageReadsWholeOnTheInboxPage) {
    std::size_t longest = 0;
    std::int32_t messages = 0;
    const std::vector<std::string> faults = InboxFaults(60, longest, messages);
    EXPECT_TRUE(faults.empty()) << Listing(faults);
    EXPECT_GT(messages, 5);
    EXPECT_GE(longest, 2u);
}

// The match day's pre-match page, entered about the fixture of the user's
// match-day message, once its rows have faded in: both line-ups stand, every
// name and number inside its side's panel, no text on another and none wider
// than its box.
TEST_F(ReadableLayoutTest, ThePreMatchPageShowsBothLineUpsReadably) {
    ObjectRef fixture;
    for (std::int32_t day = 0; day < 120 && fixture.IsNull(); ++day) {
        PlayDays(1);
        const std::int32_t slot = world_->Informer().FindBySubjectType(14);
        if (slot >= 0) fixture = world_->Informer().GetMessage(slot)->subject;
    }
    ASSERT_EQ(fixture.type, ObjectType::kFixture);
    // The formations the page lays the rows out by, from the data set's
    // archive as a new game in the game loads them.
    WadArchive* archive = renderer_.System().Archive();
    ASSERT_NE(archive, nullptr);
    archive->SetPaths(WadArchive::kDefaultTocPath, WadArchive::kDefaultDataPath);
    ASSERT_EQ(archive->Open(), WadArchive::kDone);
    world_->GetLiveMatch().Formations().Load(archive);
    Load("menus\\PREMATCHMENU.mnb");
    renderer_.Menu()->context = fixture;
    renderer_.StepFrames(120);
    ui::cUI_Scene& scene = renderer_.Scene();
    const std::vector<test::TextInk> inks = test::VisibleInk(scene);
    EXPECT_TRUE(test::LayoutFaults(inks).empty()) << Listing(test::LayoutFaults(inks));
    for (const char* side : {"home", "away"}) {
        const ui::cUI_Element* panel =
            scene.FindElementByName(side[0] == 'h' ? "HOME_PLAYERS" : "AWAY_PLAYERS");
        ASSERT_NE(panel, nullptr);
        const float x = panel->GetWorldPosition(false).x;
        const float y = panel->GetWorldPosition(false).y;
        const float w = panel->GetScaledWidth() / 2.0f;
        const float h = panel->GetScaledHeight() / 2.0f;
        int shown = 0;
        for (int n = 1; n <= 11; ++n) {
            const std::string row = "plyr_" + std::string(side) + "_" + std::to_string(n);
            for (const std::string& part : {row + "_name", row + "_number"}) {
                const ui::cUI_Element* text = scene.FindElementByName(part.c_str());
                ASSERT_NE(text, nullptr) << part;
                EXPECT_EQ(text->VertexColour(0).a, 255) << part << " has not faded in";
                // A row the side's team sheet leaves empty shows no text.
                const auto ink = std::find_if(inks.begin(), inks.end(),
                                              [&](const test::TextInk& i) { return i.element == text; });
                if (ink == inks.end()) continue;
                ++shown;
                EXPECT_TRUE(ink->left >= x - w && ink->right <= x + w && ink->top >= y - h &&
                            ink->bottom <= y + h)
                    << part << " \"" << ink->text << "\" at " << ink->left << "," << ink->top << "-"
                    << ink->right << "," << ink->bottom << " leaves its panel " << x - w << "," << y - h
                    << "-" << x + w << "," << y + h;
            }
            // The shirt number stands on the row's coloured box (the
            // keeper's, at the panel's left edge, once stood beside it).
            const ui::cUI_Element* box = scene.FindElementByName(row.c_str());
            const ui::cUI_Element* number = scene.FindElementByName((row + "_number").c_str());
            const auto ink = std::find_if(inks.begin(), inks.end(),
                                          [&](const test::TextInk& i) { return i.element == number; });
            if (!box || ink == inks.end()) continue;
            const float bx = box->GetWorldPosition(false).x;
            const float bw = box->GetScaledWidth() / 2.0f;
            EXPECT_TRUE(ink->left >= bx - bw && ink->right <= bx + bw)
                << row << "'s number \"" << ink->text << "\" at " << ink->left << "-" << ink->right
                << " leaves its box " << bx - bw << "-" << bx + bw;
        }
        EXPECT_GE(shown, 20) << side << ": names and numbers shown";
    }
}

// The check finds what a reader would: a text wider than its box, a box past
// the screen's edge, two texts on one another and a text cut at its box's
// foot, and lets a pair listed as meant pass.
TEST(TextLayoutCheck, FindsAnOverrunABoxOffScreenAndAnOverlap) {
    // Stand-ins for the elements, only compared by address.
    static const ui::cUI_Text elements[4];
    int next = 0;
    auto ink = [&](const char* name, float l, float t, float r, float b, float width) {
        test::TextInk i;
        i.element = &elements[next++ % 4];
        i.name = name;
        i.text = name;
        i.boxLeft = l;
        i.boxTop = t;
        i.boxRight = r;
        i.boxBottom = b;
        i.width = width;
        i.room = r - l;
        test::PlaceInk(i, 0, 0.0f);
        return i;
    };
    const std::vector<test::TextInk> clean = {ink("a", 0, 0, 100, 20, 90), ink("b", 0, 20, 100, 40, 90)};
    EXPECT_TRUE(test::LayoutFaults(clean).empty());
    const std::vector<test::TextInk> faulty = {
        ink("wide", 0, 100, 50, 120, 80), ink("off", 600, 200, 700, 220, 20), ink("x", 0, 300, 100, 320, 60),
        ink("y", 40, 310, 140, 330, 60)};
    const std::vector<std::string> faults = test::LayoutFaults(faulty);
    ASSERT_EQ(faults.size(), 3u) << Listing(faults);
    EXPECT_NE(faults[0].find("wide"), std::string::npos);
    EXPECT_NE(faults[1].find("beyond the screen"), std::string::npos);
    EXPECT_NE(faults[2].find("overlaps"), std::string::npos);
    EXPECT_EQ(test::LayoutFaults(faulty, {{faulty[2].element, faulty[3].element}}).size(), 2u);
    // A wrapped text with more lines than its box draws is cut at its foot.
    test::TextInk cut = ink("cut", 0, 400, 100, 430, 90);
    cut.tall = 45;
    cut.headroom = 30;
    const std::vector<std::string> cutFaults = test::LayoutFaults({cut});
    ASSERT_EQ(cutFaults.size(), 1u) << Listing(cutFaults);
    EXPECT_NE(cutFaults[0].find("45 tall in a box of 30"), std::string::npos);
}

// A text and a drawn box (a panel, a number's box): a text wholly inside
// the box or clear of it passes, also a line standing right above or below
// it; one across its edge, or beside it on its line closer than two units
// (a name run up to the next row's number), is a fault; boxes on boxes are
// not looked at.
TEST(TextLayoutCheck, FindsATextAcrossOrAgainstABoxsEdge) {
    static const ui::cUI_Text text;
    static const ui::cUI_Poly box;
    static const ui::cUI_Poly other;
    auto rect = [](const ui::cUI_Element* e, bool isBox, float l, float t, float r, float b) {
        test::TextInk i;
        i.element = e;
        i.name = isBox ? "box" : "name";
        i.text = i.name;
        i.box = isBox;
        i.boxLeft = i.left = l;
        i.boxTop = i.top = t;
        i.boxRight = i.right = r;
        i.boxBottom = i.bottom = b;
        i.width = isBox ? 0.0f : r - l;
        i.room = i.width;
        return i;
    };
    struct Case {
        const char* what;
        float left, top, right, bottom;
        bool fault;
    };
    // The box stands at 100,100-126,114.
    const Case cases[] = {
        {"inside it", 102, 101, 124, 113, false},
        {"across its right edge", 110, 100, 160, 114, true},
        {"over it from outside", 80, 95, 140, 120, true},
        {"a unit right of it on its line", 127, 100, 190, 114, true},
        {"a unit left of it on its line", 30, 102, 99, 112, true},
        {"three units right of it on its line", 129, 100, 190, 114, false},
        {"the line right above it", 100, 85, 190, 100, false},
        {"the line right below it", 60, 114, 190, 129, false},
    };
    for (const Case& c : cases) {
        const std::vector<test::TextInk> inks = {rect(&box, true, 100, 100, 126, 114),
                                                 rect(&text, false, c.left, c.top, c.right, c.bottom)};
        const std::vector<std::string> faults = test::LayoutFaults(inks);
        EXPECT_EQ(faults.size(), c.fault ? 1u : 0u) << c.what << ":\n" << Listing(faults);
        if (c.fault && faults.size() == 1) {
            EXPECT_NE(faults[0].find("edge of box"), std::string::npos) << c.what;
        }
    }
    EXPECT_TRUE(
        test::LayoutFaults({rect(&box, true, 100, 100, 126, 114), rect(&other, true, 110, 90, 300, 200)})
            .empty());
}

}  // namespace
}  // namespace varnok
