// Competition screens: a league or cup definition, its running competition,
// table and rankings (context 5), a league's season (context 15), a cup's
// rounds (context 16) and the live match clock (context 32).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/base_string.h"
#include "base/list_row.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/field_format.h"
#include "frontend/flow_words.h"
#include "match/live/live_match.h"
#include "match/live/text_target.h"
#include "people/best_average.h"
#include "people/club.h"
#include "people/player_database.h"
#include "ui/elements/element.h"
#include "ui/elements/row_source.h"
#include "ui/elements/select_box.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/country.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/season_texts.h"

namespace varnok::frontend {

// The week the league's week list selected last.
std::int32_t ChosenSeasonWeek = 0;

namespace {

// Row capacity asked for in CreateRankingRows, so the scorer, discipline and attendance lists
// share one limit.
constexpr std::int32_t kRankingRows = 50;
// Both branches of TopScorers pass this same period, so league and cup scorers are asked for on
// equal terms.
constexpr std::int32_t kSeasonPeriod = 2;

// Goes through snprintf, so a name longer than the icon buffer is cut and still terminated. A null
// name writes an empty string, which clears an icon name left in the request.
void SetIconName(ui::cUI_FieldRequest& request, const char* name) {
    std::snprintf(request.iconName.data(), request.iconName.size(), "%s", name ? name : "");
}

// The running competition of a type-63 reference's index, or null. The
// index is a slot of the competition system's table, whose links take slots
// too: a competition's slot can lie past the number of competitions, so the
// slot itself is checked (not that count).
Competition* RunningCompetition(ObjectRef ref) {
    // The reference's type is not looked at here, only its index. CompetitionShortName,
    // CompetitionOfInput and CupRoundOfRow test for kCompetitionNode before they call, because an
    // index of another type would be taken as a slot of the competition table.
    GameWorld* world = CurrentWorld();
    if (!world || ref.index == 0) return nullptr;
    return world->Competitions().GetCompetition(ref.index);
}

// Makes kind-1 rows, the kind that holds references. The list is reached through the request's
// source, so filling it is what delivers the rows. Null means there is no source or it refused the
// rows, and the callers in this document answer 0 for that.
RefList* CreateRefRows(ui::cUI_FieldRequest& request) {
    if (!request.source || !request.source->CreateRowSource(1)) return nullptr;
    return request.source->GetRefRows();
}

// ---------------------------------------------------------------------------
// Context 5.

std::int32_t CompetitionName(ui::cUI_FieldRequest* request) {
    const CompetitionDefinition* definition = refs::GetCompetition(request->inputRef);
    // The fixture is resolved only when the reference is of fixture type. For any other type it
    // stays null, and the friendly test below is then false.
    const Fixture* fixture =
        request->inputRef.type == ObjectType::kFixture ? refs::ToFixture(request->inputRef) : nullptr;
    const bool friendly = fixture && fixture->IsFriendly();
    // A friendly may come without a definition, so the request fails only when both are missing.
    // Past this line, a request that is not a friendly is sure to have a definition, which the
    // else branch relies on.
    if (!definition && !friendly) return 0;
    if (friendly) {
        // Upper-cased through the character map.
        request->SetText(LanguageText(kFriendlyTextId));
        // Works in place on the text just set, so it has to follow SetText.
        UpperCaseText(request->text.data(), 1);
    } else {
        request->SetText(definition->GetName());
    }
    // A friendly that does have a definition still gets that definition's reference and trophy
    // icon, although its text is the friendly label. Without a definition, resultRef and icon are
    // left as they came in.
    if (definition) {
        request->resultRef = definition->GetRef();
        SetIconName(*request, definition->GetTrophyModelName());
    }
    return 1;
}

// Takes two kinds of input. A running competition is named by its round and returns its own
// reference, while anything else is resolved to a definition, which gives its short name and the
// definition's reference.
std::int32_t CompetitionShortName(ui::cUI_FieldRequest* request) {
    if (request->inputRef.type == ObjectType::kCompetitionNode) {
        const Competition* competition = RunningCompetition(request->inputRef);
        if (!competition) return 0;
        // Round types 1 to 4 show the competition's own name, and any other shows the name of the
        // round type. A competition of round type 3 uses GetName, one of round type 6 uses
        // RoundTypeName(6).
        const std::uint32_t roundType = competition->RoundType();
        request->SetText(roundType >= 1 && roundType <= 4 ? competition->GetName()
                                                          : Competition::RoundTypeName(roundType));
        request->resultRef = competition->GetRef();
        if (const CompetitionDefinition* definition = competition->GetDefinition())
            SetIconName(*request, definition->GetTrophyModelName());
        return 1;
    }
    const CompetitionDefinition* definition = refs::GetCompetition(request->inputRef);
    if (!definition) return 0;
    request->SetText(definition->GetShortName());
    request->resultRef = definition->GetRef();
    SetIconName(*request, definition->GetTrophyModelName());
    return 1;
}

std::int32_t CompetitionRounds(ui::cUI_FieldRequest* request) {
    const CompetitionDefinition* definition = refs::GetCompetition(request->inputRef);
    if (!definition) return 0;
    // The count comes from the definition, so the number is available whether or not a competition
    // is running.
    SetNumber(*request, definition->RoundCount());
    request->resultRef = definition->GetRef();
    return 1;
}

// The first competition of the day's results; the slots are used up.
std::int32_t FirstDaysResult(ui::cUI_FieldRequest* request) {
    const ObjectRef input = request->inputRef;
    if (input.type == ObjectType::kFixture) {
        const Fixture* fixture = refs::ToFixture(input);
        if (fixture && fixture->IsFriendly()) {
            // The fixture itself is the result only as a fallback. If the friendly has a
            // definition, the definition's reference replaces it just below.
            request->resultRef = input;
            request->Format("%s", LanguageText(kFriendlyTextId));
            if (const CompetitionDefinition* definition = fixture->GetDefinition()) {
                request->resultRef = definition->GetRef();
                SetIconName(*request, definition->GetTrophyModelName());
            }
            // The slots are emptied although this path never read them, so a later request cannot
            // pick up references left from the same day.
            DaysResultsRefs.fill(ObjectRef{});
            return 1;
        }
    }
    ObjectRef taken{};
    // The order of this list is the priority: the league slot wins over the first cup, then the
    // second cup, then slot 31. A slot counts only if it holds a league or cup definition with a
    // non-zero index, so other contents are passed over.
    for (const std::int32_t slot : {kResultsLeague, kResultsCup1, kResultsCup2, kResults31}) {
        const ObjectRef ref = DaysResultsRefs[static_cast<std::size_t>(slot)];
        if (ref.index != 0 &&
            (ref.type == ObjectType::kLeagueDefinition || ref.type == ObjectType::kCupDefinition)) {
            taken = ref;
            break;
        }
    }
    // Slot 32 is tried only after the four others gave nothing, and any non-null reference in it
    // is accepted, whatever its type.
    if (taken.IsNull() && !DaysResultsRefs[kResults32].IsNull()) taken = DaysResultsRefs[kResults32];
    // The last resort is the input fixture itself. It becomes the result reference, and
    // GetCompetition below resolves it to the definition that supplies the name.
    if (taken.IsNull() && input.type == ObjectType::kFixture) taken = input;
    // With no candidate at all, the field still succeeds and shows a dash. The result is reset so
    // that no stale reference goes with it.
    if (taken.IsNull()) {
        request->SetText("-");
        request->resultRef = {};
        return 1;
    }
    request->resultRef = taken;
    // The slots are emptied before the definition is resolved, so they are used up even when the
    // lookup fails and the field returns 0. The chosen reference was copied into taken first,
    // which is why it survives this.
    DaysResultsRefs.fill(ObjectRef{});
    const CompetitionDefinition* definition = refs::GetCompetition(taken);
    if (!definition) return 0;
    request->SetText(definition->GetName());
    SetIconName(*request, definition->GetTrophyModelName());
    return 1;
}

// The leagues of the input's country: every one, or the running ones.
std::int32_t CountryLeagues(ui::cUI_FieldRequest& request, bool runningOnly) {
    RefList* rows = CreateRefRows(request);
    GameWorld* world = CurrentWorld();
    if (!rows || !world) return 0;
    const Country* country = refs::GetCountry(request.inputRef);
    CompetitionDefinitionTable& definitions = world->Definitions();
    // The number of definition slots is an upper limit for the matches, so the loop cannot add
    // more rows than were allocated. It is done before the country test, so an input without a
    // country gets an empty list and still returns 1.
    rows->Allocate(definitions.SlotCount());
    if (!country) return 1;
    // Starts at 1 because index 0 stands for no object. Slots can be empty, hence the null test on
    // each item.
    for (std::int32_t i = 1; i < definitions.SlotCount(); ++i) {
        const CompetitionDefinition* definition = definitions.GetItem(i);
        if (!definition || definition->GetRef().type != ObjectType::kLeagueDefinition) continue;
        if (definition->Country().index != country->ref.index) continue;
        // GetCompetition is null for a league that is not being played, which is what separates
        // field 157 from field 87.
        if (runningOnly && !definition->GetCompetition()) continue;
        rows->Add(definition->GetRef());
    }
    return 1;
}

std::int32_t AllCountryLeagues(ui::cUI_FieldRequest* request) {
    return CountryLeagues(*request, false);
}
std::int32_t RunningCountryLeagues(ui::cUI_FieldRequest* request) {
    return CountryLeagues(*request, true);
}

// The running competition of a definition reference or of a type-63 index.
Competition* CompetitionOfInput(ObjectRef input) {
    if (input.type == ObjectType::kLeagueDefinition || input.type == ObjectType::kCupDefinition) {
        // A definition that resolves but has no running competition also yields null, so callers
        // cannot tell it from an unknown reference and treat both alike.
        const CompetitionDefinition* definition = refs::ToCompetition(input);
        return definition ? definition->GetCompetition() : nullptr;
    }
    if (input.type == ObjectType::kCompetitionNode) return RunningCompetition(input);
    return nullptr;
}

// Copies a table's rows, in slot order, into the kind-3 rows.
void FillTableRows(DynArray<ui::LeagueTableEntry>& rows, const CompetitionTable& table) {
    // Asks for at least one row, so a table without capacity never leads to a resize to zero.
    rows.Resize(table.Capacity() > 0 ? table.Capacity() : 1);
    // Slot 0 is skipped, as in the other slot loops. Slots without a club are left out as well, so
    // the result can have fewer rows than the table has capacity.
    for (std::int32_t slot = 1; slot < table.SlotCount(); ++slot) {
        const CompetitionTableRow* row = table.RowAt(slot);
        if (!row || row->ClubId() == 0) continue;
        rows.Add(ui::LeagueTableEntry{row->Word0(), row->Word1()});
    }
}

// Makes kind-3 rows, the kind that holds table entries, and accepts a league, a cup or a running
// competition as input. Without a running competition it returns 0, although the row source has
// already been created by then.
std::int32_t LeagueTable(ui::cUI_FieldRequest* request) {
    if (!request->source || !request->source->CreateRowSource(3)) return 0;
    DynArray<ui::LeagueTableEntry>* rows = request->source->GetTableRows();
    const Competition* competition = CompetitionOfInput(request->inputRef);
    if (!rows || !competition) return 0;
    // The rows are read from a local copy, not from the competition's own table. FillTableRows
    // keeps the slot order it is given, so the order on screen is the one CopyTo leaves in this
    // copy.
    CompetitionTable sorted;
    competition->GetCurrentTable().CopyTo(sorted, 1);
    FillTableRows(*rows, sorted);
    return 1;
}

// Makes kind-2 rows, the kind that holds ranking rows, and sizes them at once. A failed resize
// gives null just like a missing source, so a caller needs one test only.
DynArray<ListRow>* CreateRankingRows(ui::cUI_FieldRequest& request) {
    if (!request.source || !request.source->CreateRowSource(2)) return nullptr;
    DynArray<ListRow>* rows = request.source->GetListRows();
    if (!rows || !rows->ResizeRows(kRankingRows)) return nullptr;
    return rows;
}

std::int32_t TopScorers(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    const CompetitionDefinition* definition = refs::ToCompetition(request->inputRef);
    // Rows are created only when both the definition and the world exist. The single null test
    // below therefore covers all three, and the code after it can use the definition and the world
    // without testing them again.
    DynArray<ListRow>* rows = definition && world ? CreateRankingRows(*request) : nullptr;
    if (!rows) return 0;
    // A league is ranked through its running competition, a cup through its definition id. A
    // league that is not running therefore returns 1 with the ranking rows unfilled.
    if (definition->GetRef().type == ObjectType::kLeagueDefinition) {
        if (const Competition* competition = definition->GetCompetition())
            world->Definitions().ListCompetitionTopScorers(competition->GetRef(), rows, kSeasonPeriod);
    } else {
        const std::int32_t id = definition->Id();
        // The listing takes an array of ids and its length, so a single cup is passed as the
        // address of one id with a count of 1.
        world->Definitions().ListTopScorers(&id, 1, rows, kSeasonPeriod);
    }
    return 1;
}

// The definition's best-rated players, at most 200.
std::int32_t BestRatedPlayers(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    const CompetitionDefinition* definition = refs::ToCompetition(request->inputRef);
    // Null stands for a missing definition, a missing world or a refused row source, so the one
    // test below is enough before all three are used.
    RefList* rows = definition && world ? CreateRefRows(*request) : nullptr;
    if (!rows) return 0;
    ListBestAverage(world->Players(), *rows, definition->GetRef(), 200);
    return 1;
}

using RankingList = std::int32_t (CompetitionDefinitionTable::*)(const std::int32_t*, std::int32_t,
                                                                 DynArray<ListRow>*);

// One body for several ranking fields. List is the table method that fills the rows, and
// NeedsRunning says whether a definition without a running competition is answered without rows.
// Both are fixed at compile time by the registration in RegisterFieldsContext5.
template <RankingList List, bool NeedsRunning>
std::int32_t DefinitionRanking(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    const CompetitionDefinition* definition = refs::ToCompetition(request->inputRef);
    if (!world || !definition) return 0;
    // Returns before the row source is created, so the request counts as answered but has no rows
    // at all, unlike the paths that create rows and leave them empty.
    if (NeedsRunning && !definition->GetCompetition()) return 1;
    DynArray<ListRow>* rows = CreateRankingRows(*request);
    if (!rows) return 0;
    const std::int32_t id = definition->Id();
    (world->Definitions().*List)(&id, 1, rows);
    return 1;
}

std::int32_t FormTable(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    const CompetitionDefinition* definition = refs::ToCompetition(request->inputRef);
    if (!world || !definition || !request->source || !request->source->CreateRowSource(3)) return 0;
    DynArray<ui::LeagueTableEntry>* rows = request->source->GetTableRows();
    const std::int32_t id = definition->Id();
    // A form table that could not be built, or missing rows, is not an error: the field still
    // returns 1 with nothing filled in.
    if (const CompetitionTable* form = world->Definitions().BuildFormTable(&id, 1, 100); form && rows)
        FillTableRows(*rows, *form);
    return 1;
}

std::int32_t MatchDays(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    const CompetitionDefinition* definition = refs::ToCompetition(request->inputRef);
    if (!world || !definition || !request->source || !request->source->CreateRowSource(4)) return 0;
    DynArray<std::int32_t>* rows = request->source->GetValueRows();
    const FixtureSystem* fixtures = world->Competitions().GetFixtureSystem();
    if (!rows || !fixtures) return 0;
    // The days are collected in a local vector first because their number has to be known before
    // the rows can be sized.
    std::vector<std::uint32_t> days;
    fixtures->ListMatchDays(definition->GetRef(), &days, 0);
    if (days.empty()) return 1;
    rows->ResizeInts(static_cast<std::int32_t>(days.size()));
    // The days are unsigned, but value rows hold signed integers. ChosenDayFixtures casts the
    // selected value back to unsigned, so the two casts have to stay a pair.
    for (std::uint32_t day : days) rows->Add(static_cast<std::int32_t>(day));
    return 1;
}

std::int32_t TodaysFixtures(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    const CompetitionDefinition* definition = refs::ToCompetition(request->inputRef);
    RefList* rows = definition && world ? CreateRefRows(*request) : nullptr;
    const FixtureSystem* fixtures = world ? world->Competitions().GetFixtureSystem() : nullptr;
    if (!rows || !fixtures) return 0;
    FixtureFilter filter;
    filter.out = rows;
    filter.competition = definition->GetRef();
    // The window starts at the clock's current minute and ends 1439 minutes later, one less than
    // the 1440 of a full day. With the clock at 2880 it runs from 2880 to 4319.
    filter.from = world->Clock().GetMinutes();
    filter.to = filter.from + 1439;
    fixtures->ListFixtures(filter);
    return 1;
}

// The definition's fixtures of the day the data parent holds: the parent is
// the selection box of the match days, whose value is the day's date.
std::int32_t ChosenDayFixtures(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    const CompetitionDefinition* definition = refs::ToCompetition(request->inputRef);
    ui::cUI_Element* parent = request->owner ? request->owner->GetNavStore().GetDataParent() : nullptr;
    // A dynamic_cast of null gives null, so this one pointer covers a request without an owner, an
    // owner without a data parent, and a parent that is not a selection box.
    const auto* box = dynamic_cast<const ui::UIP_SELECTBOX*>(parent);
    const FixtureSystem* fixtures = world ? world->Competitions().GetFixtureSystem() : nullptr;
    if (!definition || !box || !fixtures) return 0;
    const auto day = static_cast<std::uint32_t>(box->Value());
    // A value of 0 means no day is chosen. The test comes before the rows are created, so nothing
    // is listed for day zero.
    if (day == 0) return 0;
    request->value = box->Value();
    RefList* rows = CreateRefRows(*request);
    if (!rows) return 0;
    FixtureFilter filter;
    filter.out = rows;
    filter.competition = definition->GetRef();
    filter.from = day;
    filter.to = day + kMinutesPerDay;
    fixtures->ListFixtures(filter);
    return 1;
}

// ---------------------------------------------------------------------------
// Context 15.

CompetitionDefinition* LeagueOfInput(const ui::cUI_FieldRequest& request) {
    // The fields of context 15 find their league through this one call. It resolves with
    // GetClubCompetition, where the list fields of context 5 use ToCompetition, so a change here
    // reaches the whole context.
    return refs::GetClubCompetition(request.inputRef);
}

std::int32_t LeagueTeamAmount(ui::cUI_FieldRequest* request) {
    const CompetitionDefinition* definition = LeagueOfInput(*request);
    if (!definition) return 0;
    const Competition* competition = definition->GetCompetition();
    // A league that is not running has no teams to count. The field returns 1 without setting a
    // number or a result reference.
    if (!competition) return 1;
    SetNumber(*request, static_cast<std::int32_t>(competition->TeamAmount()));
    request->resultRef = competition->GetRef();
    return 1;
}

// Places is the definition's getter to show, chosen at registration: promotion places for field
// 149, relegation places for field 150. Both are read from the definition, so no running
// competition is needed.
template <std::int32_t (CompetitionDefinition::*Places)() const>
std::int32_t LeaguePlaces(ui::cUI_FieldRequest* request) {
    const CompetitionDefinition* definition = LeagueOfInput(*request);
    if (!definition) return 0;
    SetNumber(*request, (definition->*Places)());
    request->resultRef = definition->GetRef();
    return 1;
}

template <bool End>
std::int32_t LeagueSeasonDate(ui::cUI_FieldRequest* request) {
    const CompetitionDefinition* definition = LeagueOfInput(*request);
    if (!definition) return 0;
    // Set before the test for a running competition, so a league that is not being played still
    // returns its reference, only without a date.
    request->resultRef = definition->GetRef();
    if (!definition->GetCompetition()) return 1;
    const std::int32_t minutes = End ? definition->SeasonEnd() : definition->SeasonStart();
    SetDate(*request, GameClock::kMonthOnly, static_cast<std::uint32_t>(minutes));
    return 1;
}

std::int32_t LeagueCalendarDates(ui::cUI_FieldRequest* request) {
    const CompetitionDefinition* definition = LeagueOfInput(*request);
    if (!definition) return 0;
    request->resultRef = definition->GetRef();
    if (!definition->GetCompetition()) return 1;
    // The two dates below use the displayed season start and end, not the SeasonStart and
    // SeasonEnd that LeagueSeasonDate shows. Both are formatted with this one set of texts.
    const CalendarTexts texts = CurrentCalendarTexts();
    const std::string first =
        GameClock::FormatDate(GameClock::kMonthDaySuffix,
                              static_cast<std::uint32_t>(definition->DisplayedSeasonStart()), nullptr, texts);
    const std::string second =
        GameClock::FormatDate(GameClock::kMonthDaySuffix,
                              static_cast<std::uint32_t>(definition->DisplayedSeasonEnd()), nullptr, texts);
    request->Format("%s - %s", first.c_str(), second.c_str());
    return 1;
}

// The season's window months of the league's country: field 151 the first
// pair, 155 the second, 156 both (leagues 2, 3 and 4, with one window, the
// first alone). A pair of equal texts shows one of them.
template <std::int32_t Which>
std::int32_t LeagueSeasonTexts(ui::cUI_FieldRequest* request) {
    const CompetitionDefinition* definition = LeagueOfInput(*request);
    if (!definition) return 0;
    request->resultRef = definition->GetRef();
    const ObjectRef countryRef = definition->Country();
    const Country* country = countryRef.IsNull() ? nullptr : refs::ToCountry(countryRef);
    // Field 151 fails with 0 when the league is not running or its country is unknown. Fields 155
    // and 156 succeed there with no text set, and the result reference is already filled in for
    // all three.
    if (!definition->GetCompetition() || !country) return Which == 151 ? 0 : 1;
    std::array<std::string, 4> texts;
    GetSeasonTexts(*country, definition, texts);
    // Index 0 joins texts 0 and 1, index 2 joins texts 2 and 3, so only 0 and 2 are meaningful
    // arguments. "Jul" and "Aug" give "Jul - Aug", while "Jan" and "Jan" give just "Jan".
    const auto pair = [&](std::size_t a) {
        return texts[a] == texts[a + 1] ? texts[a] : texts[a] + " - " + texts[a + 1];
    };
    const std::int32_t id = definition->Id();
    // Fields 151 and 155 show their pair as it stands. The tests for a single window below apply
    // to field 156 alone.
    if (Which == 151) {
        request->Format("%s", pair(0).c_str());
    } else if (Which == 155) {
        request->Format("%s", pair(2).c_str());
    } else if ((id >= 2 && id <= 4) || pair(2) == pair(0) || texts[2].empty()) {
        // One window (a league whose second window is its first again)
        // is named once.
        request->Format("%s", pair(0).c_str());
    } else {
        // Reached only with two different windows and a non-empty third text, so there is always
        // something after the ampersand, as in "Jul - Aug & Jan".
        request->Format("%s & %s", pair(0).c_str(), pair(2).c_str());
    }
    return 1;
}

// The league's fixtures of the week the data parent's choice shows.
std::int32_t WeekFixtures(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    const CompetitionDefinition* definition = LeagueOfInput(*request);
    const FixtureSystem* fixtures = world ? world->Competitions().GetFixtureSystem() : nullptr;
    if (!definition || !fixtures) return 0;
    RefList* rows = CreateRefRows(*request);
    if (!rows) return 0;
    ui::cUI_Element* parent = request->owner ? request->owner->GetNavStore().GetDataParent() : nullptr;
    // Data rows count from 0 and weeks from 1, so row 4 lists week 5. Without a data parent the
    // first week is listed.
    const std::int32_t week = (parent ? parent->DataRow() : 0) + 1;
    fixtures->ListDefinitionWeekFixtures(definition->GetRef(), *rows, static_cast<std::uint32_t>(week));
    return 1;
}

std::int32_t SeasonWeeks(const CompetitionDefinition& definition) {
    const Competition* competition = definition.GetCompetition();
    // A competition that has not made its fixtures counts as having no weeks. A definition without
    // a running competition passes this test and is judged by its dates alone.
    if (competition && !competition->FixturesMade()) return 0;
    const std::int32_t start = definition.SeasonStart();
    const std::int32_t end = definition.SeasonEnd();
    // Missing or reversed dates give 0, so the division below never sees a negative span.
    if (start == 0 || end == 0 || end < start) return 0;
    // The dates are in minutes and the division drops a part week: a season of 268 days, which is
    // 38 weeks and 2 days, gives 38.
    return (end - start) / static_cast<std::int32_t>(kMinutesPerWeek);
}

// Serves two kinds of call. A count query returns the number of entries and hands back the
// remembered week in row. Any other call fills in the text and value of the entry that row names.
std::int32_t SeasonWeekChoice(ui::cUI_FieldRequest* request) {
    const CompetitionDefinition* definition = LeagueOfInput(*request);
    if (!definition) return 1;
    if (request->IsCountQuery()) {
        request->row = ChosenSeasonWeek;
        // One more than the whole weeks, so a part week at the end has an entry and the list is
        // never empty. With 38 weeks there are 39 entries, rows 0 to 38.
        return SeasonWeeks(*definition) + 1;
    }
    request->value = request->row;
    // The label counts from 1 while value and the remembered week keep the row from 0, so row 4 is
    // labelled 5.
    request->Format("%s %d", LanguageText(715), request->row + 1);
    // Each entry call overwrites the remembered week, and the next count query returns it. The
    // variable is shared, not kept for each league.
    ChosenSeasonWeek = request->row;
    return 1;
}

// The clubs of the running competition's table, by the string id of their
// names (the order the name table gives them), smallest first.
std::int32_t LeagueClubsByNameId(ui::cUI_FieldRequest* request) {
    const CompetitionDefinition* definition = LeagueOfInput(*request);
    const Competition* competition = definition ? definition->GetCompetition() : nullptr;
    if (!competition) return 0;
    RefList* rows = CreateRefRows(*request);
    if (!rows) return 0;
    // Fills the rows in the table's order, which the sort below then replaces in place.
    competition->GetCurrentTable().ListClubs(*rows);
    rows->Sort([](const ObjectRef& a, const ObjectRef& b) {
        const Club* x = refs::ToClub(a);
        const Club* y = refs::ToClub(b);
        // A reference that does not resolve to a club counts as id 0 and so sorts before clubs
        // with a positive id.
        const std::int32_t ix = x ? x->m_name : 0;
        const std::int32_t iy = y ? y->m_name : 0;
        return ix < iy ? -1 : ix > iy ? 1 : 0;
    });
    request->resultRef = competition->GetRef();
    return 1;
}

// ---------------------------------------------------------------------------
// Context 16.

constexpr std::int32_t kCupRounds = 18;

// Appends either every competition of the round type or only the first.
// Every round of a cup has its running competition from the season's start,
// drawn or not: a round type without one is a round the cup does not have,
// and gets no row (an empty row would stand for a round never played).
void AppendRound(RefList& rows, const CompetitionDefinition& definition, std::uint32_t roundType, bool all) {
    GameWorld* world = CurrentWorld();
    RefList found;
    // Collected in a list of its own, so that the caller's rows receive only the competitions
    // picked from it. The list is allocated for 50 entries.
    found.Allocate(50);
    world->Competitions().ListByDefinitionAndRoundType(roundType, definition.GetRef(), &found);
    if (found.Count() == 0) return;
    if (!all) {
        rows.Add(*found.At(0));
        return;
    }
    for (const ObjectRef& ref : found) rows.Add(ref);
}

std::int32_t CupRounds(ui::cUI_FieldRequest* request) {
    const CompetitionDefinition* definition = refs::ToCompetition(request->inputRef);
    // An input that is not a cup is answered with 1 and no row source, so it is not reported as a
    // failure.
    if (!definition || definition->GetRef().type != ObjectType::kCupDefinition || !CurrentWorld()) return 1;
    RefList* rows = CreateRefRows(*request);
    if (!rows) return 0;
    rows->Allocate(kCupRounds);
    const auto rounds = static_cast<std::uint32_t>(definition->RoundCount());
    // Three cups, known by their ids, have a fixed sequence of round types, and the calls to
    // AppendRound set the order of the rows. All other cups go through the round types in
    // ascending order.
    switch (definition->Id()) {
        case 31:
            AppendRound(*rows, *definition, 1, true);
            // The upper limit follows from the round count: with 7 rounds this appends types 6, 7
            // and 8. Types the cup does not have add no row, so the limit need not be exact.
            for (std::uint32_t r = 6; r <= rounds + 1; ++r) AppendRound(*rows, *definition, r, false);
            for (std::uint32_t r : {14u, 15u, 16u}) AppendRound(*rows, *definition, r, false);
            break;
        case 32:
            // This cup lists round type 5 ahead of its group stage, which is why the calls are not
            // in numeric order.
            AppendRound(*rows, *definition, 5, false);
            AppendRound(*rows, *definition, 1, true);
            for (std::uint32_t r = 7; r <= rounds + 1; ++r) AppendRound(*rows, *definition, r, false);
            for (std::uint32_t r : {14u, 15u, 16u}) AppendRound(*rows, *definition, r, false);
            break;
        case 67:
            AppendRound(*rows, *definition, 1, true);
            // The round types are written out here and do not depend on the round count.
            for (std::uint32_t r : {6u, 7u, 14u, 15u, 16u}) AppendRound(*rows, *definition, r, false);
            break;
        default: {
            // The last running competition of each round type, in round-type order.
            RefList found;
            found.Allocate(50);
            for (std::uint32_t r = 1; r <= 16; ++r) {
                CurrentWorld()->Competitions().ListByDefinitionAndRoundType(r, definition->GetRef(), &found);
                // Takes the last competition found for the round type, whereas AppendRound without
                // its all flag takes the first.
                if (found.Count() > 0) rows->Add(*found.At(found.Count() - 1));
            }
            break;
        }
    }
    return 1;
}

std::int32_t CupGroupStages(ui::cUI_FieldRequest* request) {
    const CompetitionDefinition* definition = refs::ToCompetition(request->inputRef);
    if (!definition || definition->GetRef().type != ObjectType::kCupDefinition || !CurrentWorld()) return 1;
    RefList* rows = CreateRefRows(*request);
    if (!rows) return 0;
    rows->Allocate(kCupRounds);
    // Round type 1 is the one that CupRounds lists in full. The competitions go straight into the
    // request's rows, with no selection in between.
    CurrentWorld()->Competitions().ListByDefinitionAndRoundType(1, definition->GetRef(), rows);
    return 1;
}

std::int32_t CompetitionFixtures(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    Competition* competition = RunningCompetition(request->inputRef);
    const CompetitionDefinition* definition = competition ? competition->GetDefinition() : nullptr;
    // Without a running competition or its definition there is nothing to list, and the field
    // answers 1 before any rows are created.
    if (!world || !definition) return 1;
    RefList* rows = CreateRefRows(*request);
    const FixtureSystem* fixtures = world->Competitions().GetFixtureSystem();
    if (!rows || !fixtures) return 0;
    const bool european = definition->IsEuropean();
    const bool cup = definition->GetRef().type == ObjectType::kCupDefinition;
    // Orders by kick-off, earliest first. A reference that does not resolve counts as minute 0 and
    // comes first. Comparing instead of subtracting keeps the result right for unsigned times.
    const auto byKickOff = [](const ObjectRef& a, const ObjectRef& b) {
        const Fixture* x = refs::ToFixture(a);
        const Fixture* y = refs::ToFixture(b);
        const std::uint32_t kx = x ? x->KickOffMinutes() : 0;
        const std::uint32_t ky = y ? y->KickOffMinutes() : 0;
        return kx < ky ? -1 : kx > ky ? 1 : 0;
    };
    if (!european && cup) {
        // A round label's item position names the round; a list of the
        // cup's rounds names it by the running competition of its row.
        std::int32_t round = 1;
        // Zero marks the round type as not settled yet. It stays so unless the parent is a data
        // container, and is then derived from the round number further down.
        std::uint32_t roundType = 0;
        if (request->owner) {
            if (ui::cUI_Element* parent = request->owner->GetNavStore().GetDataParent()) {
                if (parent->IsDataContainer())
                    roundType = competition->RoundType();
                else
                    round = parent->GetNavStore().index + 1;
            }
        }
        // Turns the round number into this cup's own round type. A label at index 3 asks for round
        // 4, and without an owner or a parent it is round 1.
        if (roundType == 0) roundType = static_cast<std::uint32_t>(definition->RoundTypeForRound(round));
        fixtures->ListDefinitionFixtures(definition->GetRef(), *rows, roundType);
        rows->Sort(byKickOff);
        return 1;
    }
    // A league that is not European ends here with its rows created but empty.
    if (!european) return 1;
    // Round type 1 can have several competitions under one definition, one for each group. Such a
    // group is filtered by its own reference to leave out the fixtures of the others, while
    // another round is filtered by the definition together with its round type.
    const bool itself = competition->RoundType() == 1;
    FixtureFilter filter;
    filter.out = rows;
    filter.competition = itself ? competition->GetRef() : definition->GetRef();
    filter.friendly = 1;
    filter.roundType = competition->RoundType();
    fixtures->ListFixtures(filter);
    rows->Sort(byKickOff);
    return 1;
}

// The round labels by position: 0 "First round" to 7 "Final".
constexpr std::int32_t kFirstRoundLabel = 514;
// Limits the index in RoundLabel. The label texts have consecutive ids, 514 to 521, so changing
// this number or the text order means changing both.
constexpr std::int32_t kRoundLabels = 8;
// A cup's group in its rounds' list ("Group 2") and whether a round is
// drawn.
constexpr std::int32_t kGroupString = 966;
constexpr std::int32_t kDrawToComeString = 967;
constexpr std::int32_t kDrawMadeString = 968;

std::int32_t RoundLabel(ui::cUI_FieldRequest* request) {
    if (!request->owner) return 0;
    const std::int32_t r = request->owner->GetNavStore().index;
    // An index outside 0 to 7 would read a text that is not a round label, so it is refused.
    if (r < 0 || r >= kRoundLabels) return 0;
    request->SetText(LanguageText(kFirstRoundLabel + r));
    // Changes only the letters a to z, in place, and leaves every other byte as it is. Accented
    // letters therefore keep their case.
    for (char* c = request->text.data(); *c; ++c) {
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    }
    // Holds the position from 0. CompetitionFixtures reads such an index from its data parent and
    // adds 1 to get the round.
    request->value = r;
    request->resultRef = request->inputRef;
    return 1;
}

// The competition of a row of the cup's rounds (420), or null for a row
// whose round has none.
const Competition* CupRoundOfRow(const ui::cUI_FieldRequest& request) {
    return request.inputRef.type == ObjectType::kCompetitionNode ? RunningCompetition(request.inputRef)
                                                                 : nullptr;
}

// A row of the cup's rounds named for a reader, drawn or not: a group of the
// group stage by its number among the cup's groups ("Group 2"; the groups
// share the cup's own name), another round by its round's name
// ("Quarter-finals"). 0 for a row without a competition.
std::int32_t CupRoundName(ui::cUI_FieldRequest* request) {
    const Competition* competition = CupRoundOfRow(*request);
    if (!competition) return 0;
    const std::uint32_t roundType = competition->RoundType();
    request->resultRef = competition->GetRef();
    // A round outside the group stage is named by its type alone and leaves value unset. Only a
    // group goes on to be numbered.
    if (roundType != Competition::kRoundLeague) {
        request->SetText(Competition::RoundTypeName(roundType));
        return 1;
    }
    const CompetitionDefinition* definition = competition->GetDefinition();
    RefList groups;
    groups.Allocate(50);
    if (definition)
        CurrentWorld()->Competitions().ListByDefinitionAndRoundType(roundType, definition->GetRef(), &groups);
    // The group's number is its place in the listing, counted from 1, so the third entry gives 3.
    // If the group is not in the list the loop stops one past the end, and with no definition the
    // list is empty and the number stays 1.
    std::int32_t number = 1;
    while (number <= groups.Count() && groups.At(number - 1)->index != competition->GetRef().index) ++number;
    request->Format("%s %d", LanguageText(kGroupString), number);
    request->value = number;
    return 1;
}

// Whether the round of a row of the cup's rounds is drawn: "To come" until
// its competition has made its fixtures, then "Made". 0 for a row without a
// competition.
std::int32_t CupRoundDraw(ui::cUI_FieldRequest* request) {
    const Competition* competition = CupRoundOfRow(*request);
    if (!competition) return 0;
    // The same test that SeasonWeeks uses: having made its fixtures is what counts as drawn,
    // whether or not any has been played.
    const bool drawn = competition->FixturesMade();
    request->SetText(LanguageText(drawn ? kDrawMadeString : kDrawToComeString));
    // Gives the state as a number too, so it can be read without comparing translated text.
    request->value = drawn ? 1 : 0;
    request->resultRef = competition->GetRef();
    return 1;
}

// ---------------------------------------------------------------------------
// Context 32.

std::int32_t LiveMatchClock(ui::cUI_FieldRequest* request) {
    const LiveMatch* match = CurrentLiveMatch();
    if (!match) return 0;
    // Points at the request's own text buffer and carries its size, so the clock is written in
    // place without a copy and the formatter knows the limit.
    TextTarget target{request->text.data(), request->text.size()};
    match->FormatClock(target, 2);
    // The raw clock goes along with the formatted text.
    request->value = static_cast<std::int32_t>(match->Clock());
    return 1;
}

}  // namespace

void RegisterFieldsContext5(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 5;
    registry.RegisterField(kContext, 73, CompetitionName, 0);
    registry.RegisterField(kContext, 323, CompetitionShortName, 0);
    registry.RegisterField(kContext, 581, CompetitionRounds, 0);
    registry.RegisterField(kContext, 617, FirstDaysResult, 0);
    registry.RegisterField(kContext, 87, AllCountryLeagues, 0);
    registry.RegisterField(kContext, 157, RunningCountryLeagues, 0);
    registry.RegisterField(kContext, 267, TopScorers, 0);
    registry.RegisterField(kContext, 268, BestRatedPlayers, 0);
    // The flag after the method is NeedsRunning. Both discipline lists pass false and are built
    // for any definition, while attendances pass true and need a running competition.
    registry.RegisterField(kContext, 269,
                           DefinitionRanking<&CompetitionDefinitionTable::ListClubDiscipline, false>, 0);
    registry.RegisterField(kContext, 270,
                           DefinitionRanking<&CompetitionDefinitionTable::ListPlayerDiscipline, false>, 0);
    registry.RegisterField(kContext, 271,
                           DefinitionRanking<&CompetitionDefinitionTable::ListAttendances, true>, 0);
    registry.RegisterField(kContext, 272, FormTable, 0);
    registry.RegisterField(kContext, 412, MatchDays, 0);
    registry.RegisterField(kContext, 452, TodaysFixtures, 0);
    registry.RegisterField(kContext, 413, ChosenDayFixtures, 0);
}

// The league table belongs to context 23 and has its own registration function, so registering
// context 5 does not bring it along.
void RegisterLeagueTableField(ui::cUI_DataRegistry& registry) {
    registry.RegisterField(23, 258, LeagueTable, 0);
}

void RegisterFieldsContext15(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 15;
    registry.RegisterField(kContext, 148, LeagueTeamAmount, 0);
    registry.RegisterField(kContext, 149, LeaguePlaces<&CompetitionDefinition::PromotionPlaces>, 0);
    registry.RegisterField(kContext, 150, LeaguePlaces<&CompetitionDefinition::RelegationPlaces>, 0);
    registry.RegisterField(kContext, 152, LeagueSeasonDate<false>, 0);
    registry.RegisterField(kContext, 153, LeagueSeasonDate<true>, 0);
    registry.RegisterField(kContext, 154, LeagueCalendarDates, 0);
    registry.RegisterField(kContext, 419, SeasonWeekChoice, 0);
    registry.RegisterField(kContext, 582, LeagueClubsByNameId, 0);
    // The template argument repeats the field number because LeagueSeasonTexts branches on it. The
    // two numbers on each of these lines have to be changed together.
    registry.RegisterField(kContext, 151, LeagueSeasonTexts<151>, 0);
    registry.RegisterField(kContext, 155, LeagueSeasonTexts<155>, 0);
    registry.RegisterField(kContext, 156, LeagueSeasonTexts<156>, 0);
    registry.RegisterField(kContext, 418, WeekFixtures, 0);
}

// Field 420 makes the rows of a cup's rounds, and its references are the input of fields 421 and
// 410, which name a row and tell whether it is drawn. Field 422 lists the fixtures of such a
// competition, or those of a round picked by the position of a label.
void RegisterFieldsContext16(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 16;
    registry.RegisterField(kContext, 420, CupRounds, 0);
    registry.RegisterField(kContext, 702, CupGroupStages, 0);
    registry.RegisterField(kContext, 422, CompetitionFixtures, 0);
    registry.RegisterField(kContext, 704, RoundLabel, 0);
    registry.RegisterField(kContext, 421, CupRoundName, 0);
    registry.RegisterField(kContext, 410, CupRoundDraw, 0);
}

void RegisterFieldsContext32(ui::cUI_DataRegistry& registry) {
    registry.RegisterField(32, 446, LiveMatchClock, 0);
}

}  // namespace varnok::frontend
