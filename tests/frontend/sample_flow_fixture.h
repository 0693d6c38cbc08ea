#pragma once
// The sample flow chart the game ships ("ASSETS\WORLD\varnok.prj" of the
// sample data set), walked headless: the real project file, the real
// questions, the real scenes, the real world and core worker. Each screen is
// left the way a click leaves it: an element of the open menu's scene
// navigates through the menu's output. The sample_flow_*_test.cpp files
// walk it a family of screens each, a test suite (and a ctest entry) each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/core_flags.h"
#include "base/object_types.h"
#include "base/output_hooks.h"
#include "base/packed_date.h"
#include "base/wad_archive.h"
#include "base/world_table.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/finance_ledger.h"
#include "economy/player_price.h"
#include "economy/staff_contract.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "frontend/action_notice.h"
#include "frontend/core_step.h"
#include "frontend/field_registrars.h"
#include "frontend/field_text.h"
#include "frontend/flow_words.h"
#include "frontend/front_end.h"
#include "frontend/front_end_words.h"
#include "frontend/match_view_state.h"
#include "frontend/menu_callbacks.h"
#include "frontend/person_search_filters.h"
#include "frontend/save_slots.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/message_responses.h"
#include "inbox/scripts/script_player.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/playing_position.h"
#include "people/staff.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "platform/path.h"
#include "platform/sound_bank.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_flow_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_layout.h"
#include "tests/support/ui_session.h"
#include "ui/elements/button.h"
#include "ui/elements/data_field.h"
#include "ui/elements/element.h"
#include "ui/elements/list_view.h"
#include "ui/elements/sheet_column.h"
#include "ui/elements/sheet_page.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_loader.h"
#include "ui/runtime/ui_message.h"
#include "world/club_table.h"
#include "world/core_worker.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok::frontend {

// The digits of a text, signs, currency and group separators dropped.
inline std::string Digits(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

class SampleFlowFixture : public SampleFlowSession {
protected:
    // The hub's group of the user's own screens and its row that opens the
    // club browser; the hub's competitions of a country.
    static constexpr std::int32_t kClubScreensKind = 7;
    static constexpr std::int32_t kClubBrowserRow = 1;
    static constexpr std::int32_t kCountryCompetitionsKind = 6;

    // The hub's row `row` of the tree kind `kind` (opened for `record`, or
    // for none) taken: the screen it opens, shown.
    void HubJump(std::int32_t kind, std::int32_t row, const ui::cUI_TreeItem* record = nullptr) {
        std::unique_ptr<ui::cUI_TreeMenu> menu(ui::CreateTreeMenu(kind, nullptr, record));
        ASSERT_NE(menu, nullptr);
        ASSERT_LT(row, menu->ItemCount());
        for (std::int32_t i = 0; i < row; ++i) menu->OnDown(true, 1.0f);
        menu->OnAccept(false, 0.0f);
        Settle();
        ShowFrames(3);
    }
    // Whether a named element of the open menu is shown and in its scene's
    // focus list, where the keys and the mouse find what they act on.
    bool Offered(const char* name) {
        ui::cUI_Element* element = Element(name);
        if (!element || !Active()->Scene()) return false;
        const ui::cUI_FocusList& focus = Active()->Scene()->FocusList();
        bool listed = false;
        for (std::int32_t i = 0; i < focus.Count(); ++i) listed = listed || focus.At(i) == element;
        return element->IsShown() && listed;
    }

    // What a reader would trip over on the open menu (with the fonts
    // loaded): a text cut by or wider than its box, a box past the screen's
    // edge, two texts on one another; each line led by `where`. Added to
    // `faults` (a set: a screen looked at again adds nothing new).
    void AddReadingFaults(const std::string& where, std::set<std::string>& faults) {
        ui::cUI_Scene* scene = Active() ? Active()->Scene() : nullptr;
        if (!scene) {
            faults.insert(where + ": no scene");
            return;
        }
        // Nothing is drawn here, and lists lay out their columns and buttons
        // their width as they are drawn: those are measured on the drawn
        // screens (ReadableLayoutTest); the texts and selection boxes here.
        std::vector<test::TextInk> inks;
        for (const test::TextInk& ink : test::VisibleInk(*scene)) {
            if (!dynamic_cast<const ui::UIP_LISTVIEW*>(ink.element) &&
                !dynamic_cast<const ui::UIP_BUTTON*>(ink.element))
                inks.push_back(ink);
        }
        // VARNOK_LAYOUT_DUMP=1 lists every text measured.
        if (std::getenv("VARNOK_LAYOUT_DUMP")) {
            for (const test::TextInk& ink : inks)
                std::printf("%s %s \"%s\" %.0f wide in %.0f, ink %.0f,%.0f-%.0f,%.0f\n", where.c_str(),
                            ink.name.c_str(), ink.text.c_str(), ink.width, ink.room, ink.left, ink.top,
                            ink.right, ink.bottom);
        }
        for (const std::string& fault : test::LayoutFaults(inks)) faults.insert(where + ": " + fault);
    }
    static std::string Listing(const std::set<std::string>& lines) {
        std::string out;
        for (const std::string& line : lines) out += line + "\n";
        return out;
    }

    // The text a named element of the open menu shows.
    std::string Text(const char* name) {
        ui::cUI_Element* element = Element(name);
        const char* text = element ? element->GetText() : nullptr;
        return text ? std::string(text) : std::string("(none)");
    }
    // Presses and releases Right on the slot list `steps` times, the screen
    // shown after each.
    void StepSlotList(int steps) {
        ui::cUI_Element* list = Element("SlotList");
        ASSERT_NE(list, nullptr) << Screen();
        for (int i = 0; i < steps; ++i) {
            list->OnRight(true, 0.0f);
            list->OnRight(false, 0.0f);
            ShowFrames(2);
        }
    }

    // The cells of a sheet's row asked for their data, as drawing the sheet
    // asks them (this session draws nothing).
    void ShowSheetRow(const char* name, std::int32_t row) {
        auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element(name));
        ASSERT_NE(sheet, nullptr) << name << " on " << Screen();
        for (std::int32_t x = 0; x < sheet->ColumnCount(); ++x) {
            ui::UIP_COLUMN* column = sheet->GetColumn(x);
            ui::UIP_FIELD* cell = sheet->GetCell(x, row);
            if (column && cell) cell->RefreshData(row, column->ColumnIndex());
        }
    }

    // The pop-up of the list's row `row` opened (the pop-up key), its row
    // with action `code` taken with Down and Return; the word the screen
    // then shows ("(no row)" when the pop-up or the row is missing).
    std::string ChooseOnRow(const char* sheetName, std::int32_t row, std::int32_t code) {
        ShowSheetRow(sheetName, row);
        System().SetCurrentScene(Active()->Scene());
        auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(Element(sheetName));
        if (!sheet) return "(no list)";
        sheet->SetCursorRow(row);
        sheet->OnContextAction(false, 0.0f);
        auto* menu = dynamic_cast<ui::cUI_TreeMenu*>(sheet->GetContextMenu());
        if (!menu) return "(no pop-up)";
        std::int32_t at = 0;
        while (at < menu->ItemCount() && menu->Item(at)->action != code) ++at;
        if (at == menu->ItemCount()) {
            sheet->OnContextAction(false, 0.0f);
            return "(no row)";
        }
        for (std::int32_t i = 0; i < at; ++i) {
            menu->OnDown(true, 0.0f);
            menu->OnDown(false, 0.0f);
        }
        sheet->OnAccept(false, 0.0f);
        EXPECT_EQ(sheet->GetContextMenu(), nullptr);
        ShowFrames(2);
        return Text(kActionNoticeElement);
    }

    // Right or Left pressed and released on a named spinner of the open
    // menu, the screen shown after it.
    void StepRight(const char* name) {
        ui::cUI_Element* element = Element(name);
        ASSERT_NE(element, nullptr) << name << " on " << Screen();
        element->OnRight(true, 0.0f);
        element->OnRight(false, 0.0f);
        ShowFrames(2);
    }
    void StepLeft(const char* name) {
        ui::cUI_Element* element = Element(name);
        ASSERT_NE(element, nullptr) << name << " on " << Screen();
        element->OnLeft(true, 0.0f);
        element->OnLeft(false, 0.0f);
        ShowFrames(2);
    }

    // Fast-forward from home: the fast-forward screen asks from its clock
    // whether fast-forward has finished, so its frames are shown (at most
    // `limit`) until it has left; `each` runs before every frame.
    template <class Each>
    void FastForward(Each each, int limit = 4000) {
        Click("NavFastForward");
        for (int i = 0; i < limit && Screen() == "fastforwardmenu.mnu"; ++i) {
            each();
            ShowFrames(1);
            Frames(1);
        }
        Settle();
    }
    void FastForward() {
        FastForward([] {});
    }
    // Next days from home until the match-day message about the user's
    // fixture waits (bounded); its fixture, or an empty reference.
    ObjectRef NextDaysToTheMatchDay(int limit = 120) {
        GameWorld* world = CurrentWorld();
        for (int day = 0; world && day < limit; ++day) {
            if (Screen() == "resultsmenu.mnu") Click("Continue");
            if (Screen() != "homemenu.mnu") Click("NavHome");
            Click("NavNextDay");
            const std::int32_t slot = world->Informer().FindBySubjectType(ObjectType::kFixture);
            if (slot >= 0) return world->Informer().GetMessage(slot)->subject;
        }
        return ObjectRef();
    }

    // From home, next days to the user's match day, the injured of his
    // line-up replaced, NEXT MATCH and PLAY: the watched match's screen, not
    // kicked off, shown; its fixture and its live match into `fixture` and
    // `live`.
    void ToTheWatchedMatch(ObjectRef& fixture, LiveMatch*& live) {
        fixture = NextDaysToTheMatchDay();
        ASSERT_EQ(fixture.type, ObjectType::kFixture);
        ReplaceInjured();
        Press("NextMatch");
        Click("NavPlay");
        ASSERT_EQ(Screen(), "matchmenu.mnu");
        live = CurrentLiveMatch();
        ASSERT_NE(live, nullptr);
        ShowFrames(2);
    }

    // The user's first match day, the injured of his line-up replaced: the
    // fixture the match-day message is about, his preferred tactic and his
    // club.
    struct MatchDay {
        ObjectRef fixture;
        Tactic* tactic = nullptr;
        Club* club = nullptr;
    };
    void ToTheMatchDay(MatchDay& out) {
        out.fixture = NextDaysToTheMatchDay();
        ASSERT_EQ(out.fixture.type, ObjectType::kFixture);
        ReplaceInjured();
        out.tactic = CurrentUsers()->CurrentUser()->PreferredTactic();
        ASSERT_NE(out.tactic, nullptr);
        out.club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
        ASSERT_NE(out.club, nullptr);
    }

    // A squad player of the club after `club` (by index) into `out`: a
    // player of another club in the user's line-up.
    static void StrangerOfTheNextClub(const Club& club, ObjectRef& out) {
        const Club* other = refs::ToClub(ObjectRef(club.m_ref.index + 1, ObjectType::kClub));
        ASSERT_NE(other, nullptr);
        RefList strangers;
        ASSERT_GT(other->GetRoster()->ListSquadPlayers(&strangers), 0);
        out = *strangers.At(0);
    }

    // SAVE on the slot list's kept game asks first; YES saves over it and
    // comes home, the slot's date no longer `keptDate`.
    void SaveOverAKeptGame(const std::filesystem::path& slot, const std::string& keptDate) {
        Click("Save");
        ASSERT_EQ(Screen(), "saveovermenu.mnu");
        Click("Yes");
        EXPECT_EQ(Screen(), "homemenu.mnu");
        SlotInfo replaced;
        ASSERT_TRUE(ReadSlotInfo(slot.string(), replaced));
        EXPECT_NE(replaced.date, keptDate);
    }

    // The coach's question before the season (message 479) answered on the
    // inbox: he arranges some, four or five (his first answers). Home after.
    void LetTheCoachArrangeFriendlies() {
        MessageHighlightedWhere([](const InboxMessage& m) { return m.id >= 479 && m.id <= 481; }, 30);
        ASSERT_FALSE(HasFatalFailure());
        Press("NavOkay");
        ASSERT_EQ(Screen(), "inboxmenu.mnu");
        ShowFrames(2);
        ASSERT_EQ(Text("Choice"), "Arrange some for us.");
        Press("Answer");
        for (int i = 0;
             i < 3 && Screen() == "inboxmenu.mnu" && Element("Answer") && Element("Answer")->IsShown(); ++i) {
            ShowFrames(2);
            Press("Answer");
        }
        Click("NavHome");
    }

    // A scout hired by the user searches his country until he reports the
    // players he found (message 1141, within forty days); the inbox shows
    // it highlighted. The scout, or null (with a failure).
    Scout* ScoutReportHighlighted() {
        Scout* found = nullptr;
        ScoutReportHighlighted(found);
        return found;
    }
    void ScoutReportHighlighted(Scout*& out) {
        Click("QuickStart");
        GameWorld* world = CurrentWorld();
        const Club* club = refs::ToClub(CurrentUsers()->GetCurrentClubRef());
        ASSERT_TRUE(world && club);
        // A scout no club employs, hired by the user.
        Scout* scout = nullptr;
        for (std::int32_t i = 1; i < world->Scouts().SlotCount() && !scout; ++i) {
            Scout* free = world->Scouts().GetItem(i);
            if (free && !free->GetClubRef().IsClub()) scout = free;
        }
        ASSERT_NE(scout, nullptr);
        UserManager* user = CurrentUsers()->CurrentUser();
        ASSERT_EQ(user->HireStaff(scout->GetRef(), NewStaffContract(club->m_ref, scout->GetRef(), 40000, 3)),
                  1);
        scout->state = Scout::kSearchCountry;
        scout->country = club->m_country;
        scout->positionFilter = 5;  // any position
        scout->start = world->Clock().GetMinutes();
        ReportHighlighted(*scout);
        if (!HasFatalFailure()) out = scout;
    }
    // Next days from home until the scout's report of the players he found
    // (message 1141) arrives (within forty days); the inbox shows it
    // highlighted.
    void ReportHighlighted(const Scout& scout) {
        MessageHighlighted(1141, scout.GetRef(), 40);
        if (HasFatalFailure()) return;
        ASSERT_FALSE(scout.found.empty());
    }
    // Next days from home until message `id` about `subject` arrives (within
    // `days` days); the inbox shows it highlighted.
    void MessageHighlighted(std::int32_t id, ObjectRef subject, int days) {
        MessageHighlightedWhere([&](const InboxMessage& m) { return m.id == id && m.subject == subject; },
                                days);
    }
    // Next days from home (at most `days`) until a message `wanted` takes
    // has come into the inbox; on the inbox its row highlighted.
    template <class Wanted>
    void MessageHighlightedWhere(Wanted wanted, int days) {
        GameWorld* world = CurrentWorld();
        ASSERT_NE(world, nullptr);
        MessageManager& informer = world->Informer();
        auto find = [&] {
            for (std::int32_t s = 1; s <= MessageManager::kInboxSlots; ++s)
                if (const InboxMessage* m = informer.GetMessage(s); m && wanted(*m)) return s;
            return std::int32_t{-1};
        };
        std::int32_t slot = -1;
        for (int day = 0; day < days && slot < 0; ++day) {
            if (Screen() != "homemenu.mnu") Click("NavHome");
            Click("NavNextDay");
            slot = find();
        }
        ASSERT_GE(slot, 0) << "no such message in " << days << " days";
        if (Screen() != "inboxmenu.mnu") Click("NavInbox");
        ASSERT_EQ(Screen(), "inboxmenu.mnu");
        ShowFrames(3);
        auto* inbox = dynamic_cast<ui::UIP_LISTVIEW*>(Element("PCSS_INBOX"));
        ASSERT_NE(inbox, nullptr);
        std::int32_t row = 0;
        while (row < inbox->Rows().RowCount() && inbox->Rows().GetRowRef(row).index != slot) ++row;
        ASSERT_LT(row, inbox->Rows().RowCount());
        // The message's row highlighted.
        inbox->SetCursorRow(row);
        ShowFrames(2);
    }

    // From home, the staff page's ACTIONS beside the first scout, pressed
    // with Enter, open his menu, whose row `row` is taken with Down and
    // Enter. The scout, or null (with a failure).
    Scout* ScoutMenuRowTaken(std::int32_t row) {
        Scout* scout = nullptr;
        ScoutMenuRowTaken(row, scout);
        return scout;
    }
    void ScoutMenuRowTaken(std::int32_t row, Scout*& out) {
        Click("NavStaff");
        ASSERT_EQ(Screen(), "staffmenu.mnu");
        ShowFrames(2);
        ui::cUI_Element* entry = Element("val_scout1");
        ASSERT_NE(entry, nullptr);
        Scout* scout = refs::ToScout(entry->GetSelectedRef());
        ASSERT_NE(scout, nullptr);
        ASSERT_EQ(scout->state, Scout::kIdle);
        // The focus on his name shows ACTIONS beside it, about him.
        ASSERT_EQ(Active()->Scene()->FocusList().SetFocus(entry), 1);
        ShowFrames(2);
        ASSERT_EQ(ui::Input().focused, entry);
        auto* actions = dynamic_cast<ui::UIP_BUTTON*>(Element("ACTIVATOR_MENU_SCOUT"));
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->IsShown());
        ASSERT_TRUE(Offered("ACTIVATOR_MENU_SCOUT"));
        EXPECT_EQ(actions->GetSelectedRef(), scout->GetRef());
        actions->OnAccept(true, 0.0f);
        actions->OnAccept(false, 0.0f);
        auto* menu = dynamic_cast<ui::cUI_TreeMenu*>(actions->GetContextMenu());
        ASSERT_NE(menu, nullptr);
        // An idle scout: talk, dismiss, the next opponent, a country's
        // search and a club's watch.
        ASSERT_EQ(menu->ItemCount(), 5);
        for (std::int32_t i = 0; i < row; ++i) {
            actions->OnDown(true, 1.0f);
            actions->OnDown(false, 1.0f);
        }
        ASSERT_EQ(menu->Cursor(), row);
        Press("ACTIVATOR_MENU_SCOUT");
        out = scout;
    }

    static void ExpectButtonsHaveHeight(const ui::ElementList& elements, const std::string& file) {
        for (const ui::ElementNode* n = elements.First(); n; n = n->next) {
            if (dynamic_cast<const ui::UIP_BUTTON*>(n->item)) {
                EXPECT_GT(n->item->GetHeight(), 0.0f) << file << ": button " << n->item->Name();
            }
            ExpectButtonsHaveHeight(n->item->GetChildren(), file);
        }
    }
    // The number of bound fields seen.
    static std::int32_t ExpectBoundFieldsRegistered(const ui::ElementList& elements,
                                                    const std::string& file) {
        std::int32_t bound = 0;
        const ui::cUI_DataRegistry* registry = ui::cUI_DataRegistry::Instance();
        if (!registry) {
            ADD_FAILURE() << "no data registry";
            return 0;
        }
        for (const ui::ElementNode* n = elements.First(); n; n = n->next) {
            const ui::cUI_NavStore& store = n->item->GetNavStore();
            if (store.GetField() != 0) {
                ++bound;
                EXPECT_NE(registry->GetCallback(store.GetContext(), store.GetField()), nullptr)
                    << file << ": context " << store.GetContext() << " field " << store.GetField();
            }
            // A sheet's columns ask their cells' fields of their own.
            if (const auto* sheet = dynamic_cast<const ui::UIP_LISTVIEW*>(n->item)) {
                for (std::int32_t x = 0; x < sheet->ColumnCount(); ++x) {
                    const ui::UIP_COLUMN* column = sheet->GetColumn(x);
                    const ui::UIP_FIELD* cell = column ? column->Template() : nullptr;
                    if (!cell || cell->NdsField() == 0 || cell->NdsField() == ui::UIP_FIELD::kUnboundField)
                        continue;
                    ++bound;
                    EXPECT_NE(registry->GetCallback(cell->NdsContext(), cell->NdsField()), nullptr)
                        << file << ": column " << x << " context " << cell->NdsContext() << " field "
                        << cell->NdsField();
                }
            }
            bound += ExpectBoundFieldsRegistered(n->item->GetChildren(), file);
        }
        return bound;
    }
};

}  // namespace varnok::frontend
