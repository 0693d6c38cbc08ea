#include "tests/walker/walk_rules.h"

#include <algorithm>
#include <cstdio>

#include "base/object_types.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/competition_table_row.h"
#include "competitions/fixture.h"
#include "competitions/fixture_list.h"
#include "competitions/fixture_system.h"
#include "frontend/save_slots.h"
#include "match/live/live_match.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "tests/support/list_filters.h"
#include "tests/support/text_layout.h"
#include "tools/lib/world_runner.h"
#include "ui/elements/list_view.h"
#include "ui/elements/select_box.h"
#include "ui/elements/tree_menu.h"
#include "ui/runtime/focus_list.h"
#include "ui/runtime/input_dispatch.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/save_image.h"
#include "world/user_table.h"

namespace varnok::frontend::walker {

namespace {

// The frames a score or clock text of the match page may lag behind the
// match (its fields are asked again every few frames).
constexpr std::size_t kFieldLagFrames = 12;

std::string ShortDate(std::uint32_t minutes) {
    char date[64] = {};
    GameClock::FormatDate(date, sizeof(date), GameClock::kShortDay, minutes, nullptr, CurrentCalendarTexts());
    return date;
}

std::string KeyWords(const FixtureKey& key) {
    return "fixture " + std::to_string(key.first) + " of " + ShortDate(key.second);
}

bool Blank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos || text == "(none)";
}

// The references of a list's rows.
std::vector<ObjectRef> RowRefs(ui::UIP_LISTVIEW& sheet) {
    std::vector<ObjectRef> rows;
    for (std::int32_t r = 0; r < sheet.Rows().RowCount(); ++r) rows.push_back(sheet.Rows().GetRowRef(r));
    return rows;
}

// What ties a row to the chosen row of the list it follows: a competition's
// clubs, a country's competitions and clubs (`known` false for a pair of
// kinds no tie is known of).
bool Belongs(ObjectRef row, ObjectRef chosen, bool& known) {
    known = true;
    const bool competition =
        chosen.type == ObjectType::kLeagueDefinition || chosen.type == ObjectType::kCupDefinition;
    if (row.type == ObjectType::kClub && competition) {
        const Club* club = refs::ToClub(row);
        const CompetitionDefinition* definition = refs::ToCompetition(chosen);
        if (!club || !definition) return false;
        if (club->m_league == chosen) return true;
        RefList clubs;
        definition->ListClubs(clubs);
        return std::find(clubs.begin(), clubs.end(), row) != clubs.end();
    }
    if (chosen.type == ObjectType::kCountry &&
        (row.type == ObjectType::kLeagueDefinition || row.type == ObjectType::kCupDefinition)) {
        const CompetitionDefinition* definition = refs::ToCompetition(row);
        return definition && definition->Country() == chosen;
    }
    if (chosen.type == ObjectType::kCountry && row.type == ObjectType::kClub) {
        const Club* club = refs::ToClub(row);
        const CompetitionDefinition* league = club ? refs::ToCompetition(club->m_league) : nullptr;
        return league && league->Country() == chosen;
    }
    known = false;
    return true;
}

std::string ObjectName(ObjectRef ref) {
    if (const CompetitionDefinition* d = refs::ToCompetition(ref); d && d->GetName()) return d->GetName();
    if (const Club* c = ref.IsClub() ? refs::ToClub(ref) : nullptr) return c->GetName();
    return std::to_string(ref.type) + ":" + std::to_string(ref.index);
}

// The user's club's fixture of today not yet played that kicks off first,
// read from the day's list of fixtures; null without one.
const Fixture* NextUnplayedToday() {
    GameWorld* world = CurrentWorld();
    const ObjectRef club = world ? CurrentUsers()->GetCurrentClubRef() : ObjectRef();
    FixtureSystem* fixtures = world ? world->Competitions().GetFixtureSystem() : nullptr;
    const FixtureList* today =
        fixtures ? fixtures->GetDayListAtMinutes(world->Clock().GetMinutes()) : nullptr;
    if (!today || !club.IsClub()) return nullptr;
    const Fixture* next = nullptr;
    for (const FixtureList::Node* n = today->First(); n; n = n->next) {
        const Fixture* f = n->item;
        if (f->IsPlayed() || (f->HomeRef() != club && f->AwayRef() != club)) continue;
        if (!next || f->KickOffMinutes() < next->KickOffMinutes()) next = f;
    }
    return next;
}

}  // namespace

FixtureKey KeyOf(const Fixture& f) {
    return {f.Id(), f.KickOffMinutes()};
}

std::uint64_t WorldChecksum(std::vector<std::uint8_t>* stream) {
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    std::vector<std::uint8_t> bytes;
    if (world->Image().CaptureLogicalStream(bytes) != 0) return 0;
    const std::uint64_t sum = Fnv1a64(bytes.data(), bytes.size());
    if (stream) *stream = std::move(bytes);
    return sum;
}

std::map<std::string, std::filesystem::file_time_type> SlotTimes() {
    std::map<std::string, std::filesystem::file_time_type> times;
    for (std::int32_t slot = 0; slot < kSlotCount; ++slot) {
        std::error_code error;
        const std::string path = SlotFilePath(slot);
        const auto time = std::filesystem::last_write_time(path, error);
        if (!error) times[path] = time;
    }
    return times;
}

void WalkRules::Find(const std::string& rule, const std::string& detail, const std::string& subject) {
    if (!reported_.insert(rule + "|" + subject + "|" + s_.Screen()).second && options_.keepGoing) return;
    findings_.push_back(WalkFinding{step_, rule, detail});
}

std::string WalkRules::FixtureWords(const Fixture& fixture) const {
    const Club* home = fixture.GetHomeClub();
    const Club* away = fixture.GetAwayClub();
    return std::string(fixture.IsFriendly() ? "friendly " : "") + KeyWords(KeyOf(fixture)) + " (" +
           (home ? home->GetName() : "?") + " v " + (away ? away->GetName() : "?") + ")";
}

// ---- around a step ----

void WalkRules::BeforeStep() {
    before_ = s_.Screen();
    GameWorld* world = CurrentWorld();
    worldBefore_ = world;
    // The day a run of days begins on (NEXT DAY, or a fast-forward that may
    // go on over several steps).
    if (world && world->Clock().GetTarget() == 0) runStartDay_ = world->Clock().GetMinutes() / kMinutesPerDay;
    // The world as the load screen shows it, to tell a load from BACK.
    checksumBefore_ = before_ == kLoadScreen ? WorldChecksum(nullptr) : 0;
    slotShown_ = ListedSlot();
    slotsBefore_ = SlotTimes();
}

void WalkRules::AfterStep(ui::UIP_LISTVIEW* chosen) {
    // Lists of a screen left (or of one loaded afresh) are forgotten.
    if (s_.Screen() != before_) chosenLists_.clear();
    NoteChoice(chosen);
    GameWorld* world = CurrentWorld();
    const bool newGame = before_ == kTitleScreen || before_ == kLoadScreen || before_ == kNewGameScreen ||
                         world != worldBefore_;
    CheckMatchPage();
    // The world's figures are read between its steps, once a run of days
    // has ended.
    if (newGame || (world && world->Clock().GetTarget() == 0 && world->RequestWord() == 0)) {
        CheckUserMatches(runStartDay_, newGame);
        CheckResults();
    }
    CheckPreMatch();
    CheckLists();
    CheckLayout();
    CheckWayOn();
    if (before_ == "savemenu.mnu" || before_ == "saveovermenu.mnu") {
        // A slot written in the step holds the world as it stands.
        for (const auto& [path, time] : SlotTimes()) {
            const auto it = slotsBefore_.find(path);
            if (it == slotsBefore_.end() || it->second != time) NoteSave(path);
        }
    }
    // BACK from the load screen also comes home: a load is a world that
    // differs from the one before the step.
    if (before_ == kLoadScreen && s_.Screen() == kHomeScreen && WorldChecksum(nullptr) != checksumBefore_)
        CheckLoaded(slotShown_);
}

void WalkRules::AfterInputs() {
    // A step of the list in the step moves its cursor at once.
    if (std::string slot = ListedSlot(); !slot.empty()) slotShown_ = std::move(slot);
}

std::string WalkRules::ListedSlot() {
    if (s_.Screen() != kLoadScreen) return {};
    const auto* list = dynamic_cast<const ui::UIP_SELECTBOX*>(s_.Element("SlotList"));
    if (!list || list->ItemCount() != kSlotCount || list->ItemPosition() < 0 ||
        list->ItemPosition() >= kSlotCount)
        return {};
    return SlotFilePath(list->ItemPosition());
}

void WalkRules::OnFrame() {
    LiveMatch* live = CurrentLiveMatch();
    const Fixture* fixture = live ? live->GetFixture() : nullptr;
    // A fixture set up on its match page: never one played, never twice.
    if (!fixture) {
        setUp_ = {0, 0};
    } else if (KeyOf(*fixture) != setUp_) {
        setUp_ = KeyOf(*fixture);
        if (fixture->IsPlayed()) {
            Find(kRuleStartedOnce,
                 FixtureWords(*fixture) + " was set up on its match page after it was played (its result " +
                     std::to_string(fixture->Report().CountGoals(0, MatchReport::kGoalAll, -1, -1)) + "-" +
                     std::to_string(fixture->Report().CountGoals(1, MatchReport::kGoalAll, -1, -1)) + ")",
                 KeyWords(setUp_));
        } else if (!started_.insert(setUp_).second) {
            Find(kRuleStartedOnce, FixtureWords(*fixture) + " was set up on its match page a second time",
                 KeyWords(setUp_));
        }
    }
    // The match page as each frame leaves it.
    if (s_.Screen() == kMatchScreen && live) {
        if (live != lastLive_) matchFrames_.clear();
        lastLive_ = live;
        if (fixture) watched_.insert(KeyOf(*fixture));
        MatchFrame frame;
        frame.score = std::to_string(live->Home().CountGoals(-1, -1)) + " " + LanguageText(702) + " " +
                      std::to_string(live->Away().CountGoals(-1, -1));
        frame.clock = live->Clock();
        matchFrames_.push_back(frame);
        if (matchFrames_.size() > kFieldLagFrames) matchFrames_.erase(matchFrames_.begin());
    }
}

// ---- the match page ----

// The match page on view shows its fixture's clubs (field 273 and 274 of the
// fixture), the live score (each side's goals so far, field 455) once the
// score has stood for as long as its fields take to be asked again, and a
// clock that runs while the match does (field 278).
void WalkRules::CheckMatchPage() {
    if (s_.Screen() != kMatchScreen) {
        lastClock_ = -1;
        matchFrames_.clear();
        return;
    }
    LiveMatch* live = CurrentLiveMatch();
    const Fixture* fixture = live ? live->GetFixture() : nullptr;
    if (!fixture) {
        Find(kRuleMatchPage, "the match page is on view without a match to show");
        return;
    }
    const Club* home = fixture->GetHomeClub();
    const Club* away = fixture->GetAwayClub();
    std::string wrong;
    if (home && s_.Text("val_match_home") != home->GetName())
        wrong += " home club \"" + s_.Text("val_match_home") + "\" for \"" + home->GetName() + "\";";
    if (away && s_.Text("val_match_away") != away->GetName())
        wrong += " away club \"" + s_.Text("val_match_away") + "\" for \"" + away->GetName() + "\";";
    const bool stood = matchFrames_.size() >= kFieldLagFrames &&
                       std::all_of(matchFrames_.begin(), matchFrames_.end(),
                                   [&](const MatchFrame& f) { return f.score == matchFrames_.back().score; });
    if (stood && s_.Text("val_match_score") != matchFrames_.back().score)
        wrong += " score \"" + s_.Text("val_match_score") + "\" while the match stands at " +
                 matchFrames_.back().score + ";";
    // The clock: a minute of play later its text has moved on.
    const std::string clock = s_.Text("val_match_clock");
    if (lastClock_ >= 0 && live->Clock() > lastClock_ + 2.0f * 60.0f * 25.0f &&
        matchFrames_.size() >= kFieldLagFrames && clock == lastClockText_)
        wrong += " clock \"" + clock + "\" stood still while " +
                 std::to_string(static_cast<int>((live->Clock() - lastClock_) / 25.0f)) + " s were played;";
    if (lastClock_ < 0 || clock != lastClockText_) {
        lastClock_ = live->Clock();
        lastClockText_ = clock;
    }
    if (!wrong.empty()) Find(kRuleMatchPage, FixtureWords(*fixture) + ":" + wrong, KeyWords(KeyOf(*fixture)));
}

// ---- the matches of the user's club ----

void WalkRules::ForgetTheGame() {
    watched_.clear();
    results_.clear();
    started_.clear();
    setUp_ = {0, 0};
}

// Every match of the user's club is played on its match page, or unwatched
// as the day it falls on passes (the day's fixtures are played by the quick
// match when that day is passed: NEXT DAY on the match day, or a
// fast-forward started on it); a match played in a step begun before its
// day (a fast-forward run through it) or after its day (a day already gone)
// was played without the person.
void WalkRules::CheckUserMatches(std::uint32_t runStart, bool newGame) {
    GameWorld* world = CurrentWorld();
    const ObjectRef club = world ? CurrentUsers()->GetCurrentClubRef() : ObjectRef();
    RefList played;
    if (world && club.IsClub()) {
        played.Allocate(FixtureSystem::kIdCount);
        FixtureFilter filter;
        filter.out = &played;
        filter.club = club;
        filter.playedOnly = 1;
        world->Competitions().GetFixtureSystem()->ListFixtures(filter);
    }
    std::set<std::uint32_t> now;
    for (const ObjectRef& ref : played) now.insert(ref.index);
    if (newGame || club != club_) {
        // A new game, a load or another club: what was played before counts as seen.
        club_ = club;
        played_ = now;
        ForgetTheGame();
        return;
    }
    for (std::uint32_t id : now) {
        if (played_.count(id)) continue;
        ++matches;
        const Fixture* fixture =
            refs::ToFixture(ObjectRef(static_cast<std::uint16_t>(id), ObjectType::kFixture));
        if (!fixture) continue;
        const std::uint32_t day = fixture->KickOffMinutes() / kMinutesPerDay;
        const bool seen = watched_.count(KeyOf(*fixture)) != 0;
        if (options_.trace)
            std::printf("      %s played%s\n", FixtureWords(*fixture).c_str(),
                        seen              ? " on its match page"
                        : day == runStart ? " as its day passed"
                                          : "");
        if (seen) {
            ++watched;
            continue;
        }
        if (day == runStart) continue;
        Find(kRuleSeen,
             FixtureWords(*fixture) + " was played unseen in a run of days begun " +
                 (day > runStart ? std::to_string(day - runStart) + " day(s) before its day"
                                 : std::to_string(runStart - day) + " day(s) after its day"),
             KeyWords(KeyOf(*fixture)));
    }
    played_ = now;
}

// A played fixture of the user's club keeps the result it was given.
void WalkRules::CheckResults() {
    GameWorld* world = CurrentWorld();
    if (!world) return;
    // The fixture being played on its page (open beneath a dialog or the
    // tactics too) has its result when the page closes.
    std::uint32_t playing = 0;
    bool pageOpen = false;
    for (auto* n = s_.Menus().OpenNodes().First(); n; n = n->next)
        pageOpen =
            pageOpen || (n->item->IsMenu() && static_cast<ui::cFR_Menu*>(n->item)->fileName == kMatchScreen);
    if (LiveMatch* live = CurrentLiveMatch(); live && live->GetFixture() && pageOpen)
        playing = live->GetFixture()->Id();
    for (std::uint32_t id : played_) {
        const Fixture* f = refs::ToFixture(ObjectRef(static_cast<std::uint16_t>(id), ObjectType::kFixture));
        if (!f || !f->IsPlayed() || id == playing) continue;
        const std::pair<std::int32_t, std::int32_t> score{
            f->Report().CountGoals(0, MatchReport::kGoalAll, -1, -1),
            f->Report().CountGoals(1, MatchReport::kGoalAll, -1, -1)};
        auto [it, fresh] = results_.emplace(KeyOf(*f), score);
        if (!fresh && it->second != score)
            Find(kRuleOneResult,
                 FixtureWords(*f) + " had " + std::to_string(it->second.first) + "-" +
                     std::to_string(it->second.second) + " and now has " + std::to_string(score.first) + "-" +
                     std::to_string(score.second),
                 KeyWords(KeyOf(*f)));
    }
}

// The pre-match page on view names the user's club's next unplayed fixture
// of the day, its clubs as the fixture has them, and offers PLAY; on a day
// without one it says so and offers no PLAY.
void WalkRules::CheckPreMatch() {
    if (s_.Screen() != kPreMatchScreen || ui::Input().hubTreeMenu || ui::Input().contextMenu) return;
    const Fixture* next = NextUnplayedToday();
    const ui::cUI_Element* play = s_.Element("NavPlay");
    const bool playOffered = play && OnView(play);
    std::string wrong;
    if (next) {
        const Club* home = next->GetHomeClub();
        const Club* away = next->GetAwayClub();
        if (home && s_.Text("HomeClubName") != home->GetName())
            wrong += " home club \"" + s_.Text("HomeClubName") + "\" for \"" + home->GetName() + "\";";
        if (away && s_.Text("AwayClubName") != away->GetName())
            wrong += " away club \"" + s_.Text("AwayClubName") + "\" for \"" + away->GetName() + "\";";
        if (!playOffered) wrong += " no PLAY;";
        if (!wrong.empty()) wrong = " for " + FixtureWords(*next) + ":" + wrong;
    } else {
        const ui::cUI_Element* notice = s_.Element("NoMatchNotice");
        if (playOffered)
            wrong += " PLAY offered on a day without a match (the page names \"" + s_.Text("HomeClubName") +
                     "\" v \"" + s_.Text("AwayClubName") + "\");";
        if (!notice || !OnView(notice)) wrong += " no word that there is none;";
    }
    if (!wrong.empty()) Find(kRulePreMatch, "the pre-match page" + wrong, next ? KeyWords(KeyOf(*next)) : "");
}

// ---- the lists ----

// Every list on view: each of its rows passes what the spinners of its
// screen show (their drawn texts, read back through each box's words), and
// a list that follows another list shows what belongs to the row chosen
// there (the cursor's row, whether a click or a key put it there).
void WalkRules::CheckLists() {
    ui::cUI_Scene* scene = s_.ActiveScene();
    if (!scene || ui::Input().contextMenu || ui::Input().hubTreeMenu) return;
    std::vector<ui::cUI_Element*> elements;
    CollectElements(scene->Elements(), elements);
    const auto names = s_.Names();
    std::map<std::pair<std::int32_t, std::int32_t>, const ui::UIP_SELECTBOX*> spinners;
    for (ui::cUI_Element* e : elements)
        if (e->Kind() == ui::kKindSelectBox && OnView(e))
            spinners.emplace(std::make_pair(e->GetNavStore().GetContext(), e->GetNavStore().GetField()),
                             static_cast<const ui::UIP_SELECTBOX*>(e));
    for (ui::cUI_Element* e : elements) {
        auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(e);
        if (!sheet || !OnView(sheet)) continue;
        const std::string where = s_.Screen() + " " + Label(sheet, names);
        const ui::cUI_NavStore& store = sheet->GetNavStore();
        for (const list_filters::ReadFilter& filter : list_filters::kReadFilters) {
            if (filter.listContext != store.GetContext() || filter.listField != store.GetField()) continue;
            const auto spinner = spinners.find({filter.context, filter.field});
            if (spinner == spinners.end()) continue;
            const std::string shown = spinner->second->Text();
            const std::string box = Label(spinner->second, names);
            list_filters::Setting setting;
            if (!filter.shown(shown, setting)) {
                Find(kRuleLists,
                     where + ": its " + filter.what + " box " + box + " shows \"" + shown +
                         "\", none of its choices",
                     where + " " + box);
                continue;
            }
            for (std::int32_t r = 0; r < sheet->Rows().RowCount(); ++r) {
                const ObjectRef row = sheet->Rows().GetRowRef(r);
                if (filter.passesSetting(row, setting)) continue;
                Find(kRuleLists,
                     where + ": row " + std::to_string(r + 1) + " (" + ObjectName(row) +
                         ") does not pass the " + filter.what + " \"" + shown + "\" that " + box + " shows",
                     where + " " + box);
                break;
            }
        }
        auto* parent = dynamic_cast<ui::UIP_LISTVIEW*>(sheet->GetNavStore().GetDataParent());
        if (!parent || !OnView(parent) || parent->Rows().RowCount() == 0) continue;
        // The row the person chose on the list it follows (a click on it or
        // a key that moved its cursor, since its rows were last filled); a
        // list whose rows came anew and none was chosen yet is followed as
        // a whole (its clubs are those of one of its leagues).
        const std::int32_t cursorRow = parent->ItemPosition() + parent->GetCursorY();
        const auto marked = chosenLists_.find(parent);
        const bool chosenByPerson = marked != chosenLists_.end() && marked->second == RowRefs(*parent) &&
                                    cursorRow >= 0 && cursorRow < parent->Rows().RowCount();
        std::vector<ObjectRef> parentRows;
        if (chosenByPerson) {
            parentRows.push_back(parent->Rows().GetRowRef(cursorRow));
        } else {
            parentRows = RowRefs(*parent);
        }
        for (std::int32_t r = 0; r < sheet->Rows().RowCount(); ++r) {
            const ObjectRef row = sheet->Rows().GetRowRef(r);
            bool known = false, belongs = false;
            for (const ObjectRef& chosen : parentRows) belongs = belongs || Belongs(row, chosen, known);
            if (!known) break;
            if (belongs) continue;
            const std::string followed = chosenByPerson ? "the row chosen on " + Label(parent, names) +
                                                              ", row " + std::to_string(cursorRow + 1) +
                                                              " (" + ObjectName(parentRows.front()) + ")"
                                                        : "any row of " + Label(parent, names) + " (first " +
                                                              ObjectName(parentRows.front()) + ")";
            Find(kRuleLists,
                 where + ": row " + std::to_string(r + 1) + " (" + ObjectName(row) + ") belongs to none of " +
                     followed,
                 where);
            break;
        }
    }
}

// After a step: a list whose row the person chose has a chosen row. The
// list is looked at only once it is found on view (the step may have left
// its screen).
void WalkRules::NoteChoice(ui::UIP_LISTVIEW* chosen) {
    if (!chosen) return;
    ui::cUI_Scene* scene = s_.ActiveScene();
    std::vector<ui::cUI_Element*> elements;
    if (scene) CollectElements(scene->Elements(), elements);
    if (std::find(elements.begin(), elements.end(), chosen) == elements.end()) return;
    chosenLists_[chosen] = RowRefs(*chosen);
}

// ---- the screen ----

void WalkRules::CheckLayout() {
    ui::cUI_Scene* scene = s_.ActiveScene();
    if (!scene) return;
    std::set<std::string> faults;
    s_.AddReadingFaults(s_.Screen(), faults);
    if (faults.empty()) return;
    // The elements by their names where the source gives them.
    std::string listing = s_.Listing(faults);
    for (const auto& [element, name] : s_.Names()) {
        const std::string id = test::ElementName(element);
        for (std::size_t at = listing.find(id); at != std::string::npos;
             at = listing.find(id, at + name.size()))
            listing.replace(at, id.size(), name);
    }
    Find(kRuleLayout, listing);
}

// A screen offers a way elsewhere: a shown element the person can use whose
// store names an output of the screen's node that leads to a node of the
// chart (or, on a dialog or a raised screen, one that closes it), or the way
// back to an open screen beneath; the hub with a row that jumps to another
// screen; or the screen leads on by itself (the fast-forward screen, the
// match page while its match is on, a raised busy screen). A spinner, a
// tick box or a list without an output changes what the screen shows but
// leads nowhere.
void WalkRules::CheckWayOn() {
    if (ui::Input().hubTreeMenu || ui::Input().contextMenu) return;
    ui::cUI_Scene* scene = s_.ActiveScene();
    ui::cFR_Menu* node = s_.Active();
    if (!scene || !node) {
        Find(kRuleDeadEnd, "no screen is on view");
        return;
    }
    const std::string screen = s_.Screen();
    if (screen == kFastForwardScreen || s_.Menus().IsExceptionMenu(node->Id(), node->Kind())) return;
    if (screen == kMatchScreen && CurrentLiveMatch() && CurrentLiveMatch()->GetFixture()) return;
    if (s_.HubAvailable()) {
        // The hub's rows that jump to another screen of the chart.
        std::unique_ptr<ui::cUI_TreeMenu> hub(ui::CreateTreeMenu(1, nullptr, nullptr));
        for (std::int32_t i = 0; hub && i < hub->ItemCount(); ++i) {
            const ui::cUI_TreeItem* item = hub->Item(i);
            if (item && item->enabled && item->type == ui::cUI_TreeItem::kSubMenu) return;
            if (item && item->enabled && item->type == ui::cUI_TreeItem::kScreenJump &&
                s_.Flow().FindNode(static_cast<std::uint16_t>(item->flowNodeId & 0xFFFF), item->flowNodeKind))
                return;
        }
    }
    const bool raised = node->IsDialog();
    ui::cUI_FocusList& focus = scene->FocusList();
    for (std::int32_t i = 0; i < focus.Count(); ++i) {
        ui::cUI_Element* e = focus.At(i);
        if (!e || !e->FlagA(ui::flag_a::kClickable) || !OnView(e)) continue;
        const ui::cUI_NavStore& store = e->GetNavStore();
        if (store.GetNavBack() && s_.Menus().GetPreviousActiveMenu()) return;
        if (store.GetExit() <= 0) continue;
        const ui::cFR_Connection* output = node->FindOutputByIndex(store.GetExit());
        if (!output) {
            if (raised) return;
            continue;
        }
        if (s_.Flow().FindNode(output->targetId, output->targetKind)) return;
    }
    std::string shown;
    const auto names = s_.Names();
    for (std::int32_t i = 0; i < focus.Count(); ++i)
        if (ui::cUI_Element* e = focus.At(i); e && OnView(e)) shown += " " + Label(e, names);
    Find(kRuleDeadEnd, screen + " offers no action that leads elsewhere (on view:" + shown + ")");
}

// ---- saves and loads ----

SavedFacts WalkRules::FactsOfTheWorld() {
    SavedFacts facts;
    GameWorld* world = CurrentWorld();
    const Club* club = world ? world->Users().GetCurrentClub() : nullptr;
    if (!club) return facts;
    facts.club = club->GetName();
    facts.minutes = world->Clock().GetMinutes();
    // The league position once the club has played in its league.
    const CompetitionDefinition* league = refs::GetClubCompetition(club->m_ref);
    const Competition* competition = league ? league->GetCompetition() : nullptr;
    const CompetitionTableRow* row =
        competition ? competition->GetCurrentTable().GetClubRow(club->m_ref) : nullptr;
    if (row && row->GamesPlayed() > 0) {
        CompetitionTable sorted;
        competition->GetCurrentTable().CopyTo(sorted, 1);
        // The sorted table's rows count from 1.
        facts.position = sorted.GetClubRowIndex(club->m_ref);
    }
    const FixtureSystem* fixtures = world->Competitions().GetFixtureSystem();
    const Fixture* next = fixtures ? fixtures->FindClubNextMatch(club->m_ref) : nullptr;
    const Club* opponent = next ? refs::ToClub(next->GetOpponent(club->m_ref)) : nullptr;
    if (opponent) {
        facts.opponent = opponent->GetName();
        facts.kickOff = next->KickOffMinutes();
    }
    return facts;
}

void WalkRules::NoteSave(const std::string& slot) {
    test::LogicalStream stream;
    savedChecksums_[slot] = WorldChecksum(&stream.bytes);
    stream.chunks = CurrentWorld()->Image().Chunks();
    savedStreams_[slot] = std::move(stream);
    savedFacts_[slot] = FactsOfTheWorld();
}

// A save is remembered with the world's checksum; a load of that slot in the
// same walk brings the same checksum back, and home right after it shows
// what the save held.
void WalkRules::CheckLoaded(const std::string& slot) {
    const std::string file = std::filesystem::path(slot).filename().string();
    std::vector<std::uint8_t> stream;
    const std::uint64_t sum = WorldChecksum(&stream);
    const auto it = savedChecksums_.find(slot);
    if (it != savedChecksums_.end() && it->second != sum) {
        const test::LogicalStream& saved = savedStreams_[slot];
        const test::LogicalStream loaded{stream, CurrentWorld()->Image().Chunks()};
        Find(kRuleChecksum, file + ": saved " + FormatChecksum(it->second) + ", loaded " +
                                FormatChecksum(sum) + " (the loaded world against the saved one: " +
                                test::FirstStreamDifference(loaded, saved) + ")");
    }
    const auto facts = savedFacts_.find(slot);
    if (facts == savedFacts_.end() || s_.Screen() != kHomeScreen) return;
    const SavedFacts& saved = facts->second;
    std::string wrong;
    auto expect = [&](const char* name, bool good, const std::string& wanted) {
        if (!good) wrong += " " + std::string(name) + " \"" + s_.Text(name) + "\" for " + wanted + ";";
    };
    expect("HomeClub", s_.Text("HomeClub") == saved.club, "\"" + saved.club + "\"");
    char date[64] = {};
    GameClock::FormatDate(date, sizeof(date), GameClock::kDotted, saved.minutes, nullptr,
                          CurrentCalendarTexts());
    expect("HomeDate", s_.Text("HomeDate") == date, std::string("\"") + date + "\"");
    const std::string position = s_.Text("HomePosition");
    if (saved.position > 0) {
        const std::string wanted = std::to_string(saved.position) + " ";
        expect("HomePosition", position.rfind(wanted, 0) == 0, "place " + std::to_string(saved.position));
    } else {
        expect("HomePosition", position.empty() || position[0] < '0' || position[0] > '9',
               "no place before the club's first league match");
    }
    const std::string next = s_.Text("HomeNextMatch");
    if (saved.opponent.empty()) {
        expect("HomeNextMatch", next == "-", "no next match");
    } else {
        const std::string day = ShortDate(saved.kickOff);
        expect("HomeNextMatch", next.find(saved.opponent) != std::string::npos && next.rfind(day, 0) == 0,
               saved.opponent + " on " + day);
    }
    expect("HomeNotice", Blank(s_.Text("HomeNotice")), "no notice");
    if (!wrong.empty()) Find(kRuleLoad, "home right after the load of " + file + ":" + wrong);
}

}  // namespace varnok::frontend::walker
