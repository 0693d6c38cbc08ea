// Context 33: the transfer news page (the completed moves of the last year,
// filtered by position group, transfer status and country) and the club
// browser (a country, one of its running competitions, and their clubs with
// their transfer totals recounted first).

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "base/object_ref_kinds.h"
#include "base/time_units.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "economy/money_formatter.h"
#include "economy/transfer_list.h"
#include "frontend/choice_fields.h"
#include "frontend/field_registrars.h"
#include "frontend/field_text.h"
#include "frontend/front_end_words.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_search.h"
#include "people/playing_position.h"
#include "ui/elements/element.h"
#include "ui/elements/row_source.h"
#include "ui/elements/sheet_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/ui_system.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace {

constexpr std::int32_t kContext = 33;
constexpr std::int32_t kNewsRows = 2500;
constexpr std::int32_t kBrowserCountryRows = 20;
constexpr std::int32_t kBrowserCompetitionRows = 10;
constexpr std::int32_t kBrowserClubRows = 1000;

const TransferHistoryEntry* EntryOf(ObjectRef ref) {
    const GameWorld* world = CurrentWorld();
    if (!world || ref.index >= TransferList::kHistoryEntries) return nullptr;
    return &world->Transfers().HistoryEntry(ref.index);
}

// Every code but "any" wants a player's transfer; the player search's test
// of his position then applies.
bool PassesPosition(std::int32_t code, ObjectRef playerRef) {
    if (code == kSearchPositionAny) return true;
    if (playerRef.type != ObjectType::kPlayer) return false;
    const Player* player = refs::ToPlayerUnchecked(playerRef);
    return player && PositionMatches(code, player->GetPosition().Code());
}

bool PassesCountry(ObjectRef country, const TransferHistoryEntry& entry) {
    if (country.index == 0 || country.type != Country::kType) return true;
    const Club* seller = entry.seller.IsClub() ? refs::ToClub(entry.seller) : nullptr;
    if (seller && seller->m_country == country) return true;
    const Club* buyer = refs::ToClub(entry.buyer);
    return buyer && buyer->m_country == country;
}

std::int32_t TransferNewsFieldPosition(ui::cUI_FieldRequest* request) {
    return ChoiceField(request, request->source == nullptr, kPositionGroupChoices,
                       TransferNewsSettings.positionIndex, TransferNewsSettings.positionGroup);
}

std::int32_t TransferNewsFieldStatus(ui::cUI_FieldRequest* request) {
    return ChoiceField(request, request->source == nullptr, kTransferStatusChoices,
                       TransferNewsSettings.statusIndex, TransferNewsSettings.transferStatus);
}

std::int32_t TransferNewsFieldCountry(ui::cUI_FieldRequest* request) {
    return OwnCountryChoiceField(request, ListCountriesForLanguage, TransferNewsSettings.countryIndex,
                                 TransferNewsSettings.country);
}

std::int32_t TransferNewsFieldList(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    if (!world || !request->source || !request->source->CreateRowSource(1)) return 0;
    RefList* rows = request->source->GetRefRows();
    if (!rows || !rows->Allocate(kNewsRows)) return 0;
    const std::int64_t oldest =
        static_cast<std::int64_t>(world->Clock().GetMinutes()) - static_cast<std::int64_t>(kMinutesPerYear);
    const TransferNewsChoice& filter = TransferNewsSettings;
    for (std::int32_t i = 0; i < TransferList::kHistoryEntries; ++i) {
        const TransferHistoryEntry& entry = world->Transfers().HistoryEntry(i);
        if (entry.time == 0 || static_cast<std::int64_t>(entry.time) < oldest) continue;
        if (!entry.buyer.IsClub()) continue;
        if (!PassesCountry(filter.country, entry)) continue;
        if (!StatusMatches(filter.transferStatus, entry.status)) continue;
        if (!PassesPosition(filter.positionGroup, entry.player)) continue;
        rows->Add(ObjectRef(static_cast<std::uint16_t>(i), ObjectType::kPlainValue));
    }
    return 1;
}

std::int32_t TransferNewsFieldPlayer(ui::cUI_FieldRequest* request) {
    const TransferHistoryEntry* entry = EntryOf(request->inputRef);
    const Player* player = entry ? refs::ToPlayerUnchecked(entry->player) : nullptr;
    if (!player) return 0;
    char name[64] = {};
    player->GetShortName(name, sizeof(name));
    request->SetText(name);
    request->resultRef = player->GetRef();
    std::uint8_t a = 255, r = 255, g = 255, b = 255;
    player->GetPosition().GroupColour(&a, &r, &g, &b);
    request->colour = {r, g, b, a};
    return 1;
}

std::int32_t ShowClub(ui::cUI_FieldRequest* request, ObjectRef ref) {
    request->SetText("-");
    const Club* club = ref.IsClub() ? refs::ToClub(ref) : nullptr;
    if (!club) return 1;
    request->SetText(club->GetName());
    request->resultRef = club->m_ref;
    if (refs::ToCountry(club->m_country)) {
        const FlagTexCoords flag = GetFlagTexCoords(club->m_country.index);
        request->iconPage = flag.kind;
        request->iconUV = {flag.left, flag.top, flag.right, flag.bottom};
    }
    if (IsUserClub(club->m_ref)) {
        const ui::UIColour gold = ui::g_ui_colours.gold;
        request->colour = {gold.r, gold.g, gold.b, gold.a};
    }
    return 1;
}

std::int32_t TransferNewsFieldSellingClub(ui::cUI_FieldRequest* request) {
    const TransferHistoryEntry* entry = EntryOf(request->inputRef);
    return ShowClub(request, entry ? entry->seller : ObjectRef{});
}

std::int32_t TransferNewsFieldBuyingClub(ui::cUI_FieldRequest* request) {
    const TransferHistoryEntry* entry = EntryOf(request->inputRef);
    return ShowClub(request, entry ? entry->buyer : ObjectRef{});
}

std::int32_t TransferNewsFieldDate(ui::cUI_FieldRequest* request) {
    request->SetText("-");
    const TransferHistoryEntry* entry = EntryOf(request->inputRef);
    if (!entry) return 1;
    char date[64] = {};
    GameClock::FormatDate(date, sizeof(date), GameClock::kNumericShortYear, entry->time, nullptr,
                          CurrentCalendarTexts());
    request->SetText(date);
    request->value = static_cast<std::int32_t>(entry->time);
    return 1;
}

std::int32_t TransferNewsFieldFee(ui::cUI_FieldRequest* request) {
    const TransferHistoryEntry* entry = EntryOf(request->inputRef);
    const std::int32_t fee = entry ? static_cast<std::int32_t>(entry->fee) : 0;
    request->value = fee;
    const MoneyFormatter* money = GetMoneyFormatter();
    request->SetText(money ? money->Format(fee, 1) : "");
    return 1;
}

// A competition chosen under another country is no choice of the one now
// shown: the clubs would be listed of a league the country box does not
// show.
void DropCompetitionOfAnotherCountry() {
    const GameWorld* world = CurrentWorld();
    if (!world || !IsDefinitionRef(BrowserSettings.competition)) return;
    if (refs::ToCountry(BrowserSettings.country)) {
        RefList running;
        world->Definitions().ListCountryDefinitions(running, BrowserSettings.country, 1);
        for (const ObjectRef& competition : running) {
            if (competition == BrowserSettings.competition) return;
        }
    }
    BrowserSettings.competition = ObjectRef{};
    BrowserSettings.competitionRow = 0;
}

// The browser's country as its box shows it: a country the running game
// lists as active, else "any" (a country kept from a game since left, which
// the box no longer offers), with the competition chosen under it dropped.
// Every list of the browser reads the country through this, so that each
// agrees with the box whichever of them a frame asks first (the box's own
// ask may wait for a later frame's budget).
ObjectRef SettledBrowserCountry() {
    if (BrowserSettings.country.index == 0) return BrowserSettings.country;
    RefList active;
    ListActiveCountries(active);
    if (std::find(active.begin(), active.end(), BrowserSettings.country) == active.end()) {
        BrowserSettings.country = ObjectRef{};
        BrowserSettings.competition = ObjectRef{};
        BrowserSettings.competitionRow = 0;
    }
    return BrowserSettings.country;
}

// The country box: the game's active countries after "any", opened on the
// country chosen (its row found afresh in the rows made now).
std::int32_t BrowserFieldCountry(ui::cUI_FieldRequest* request) {
    const std::int32_t answer = OwnCountryChoiceField(request, ListActiveCountries,
                                                      BrowserSettings.countryIndex, BrowserSettings.country);
    DropCompetitionOfAnotherCountry();
    return answer;
}

std::int32_t BrowserFieldCompetitionList(ui::cUI_FieldRequest* request) {
    const GameWorld* world = CurrentWorld();
    if (!world || !request->source || !request->source->CreateRowSource(1)) return 0;
    RefList* rows = request->source->GetRefRows();
    if (!rows || !rows->Allocate(kBrowserCompetitionRows)) return 0;
    const ObjectRef country = SettledBrowserCountry();
    if (!refs::ToCountry(country)) {
        BrowserSettings.competition = ObjectRef{};
        BrowserSettings.competitionRow = 0;
        return 1;
    }
    RefList running;
    world->Definitions().ListCountryDefinitions(running, country, 1);
    for (const ObjectRef& competition : running) {
        if (!IsDefinitionRef(competition)) continue;
        if (!rows->Add(competition)) break;
    }
    // The list opens on the competition chosen, wherever the rows made now
    // put it.
    BrowserSettings.competitionRow = 0;
    for (std::int32_t row = 0; row < rows->Count(); ++row) {
        if (rows->begin()[row] == BrowserSettings.competition) BrowserSettings.competitionRow = row;
    }
    request->row = BrowserSettings.competitionRow;
    request->source->SetStartRow(BrowserSettings.competitionRow);
    return 1;
}

std::int32_t BrowserFieldCompetition(ui::cUI_FieldRequest* request) {
    const ObjectRef ref = request->inputRef;
    const CompetitionDefinition* definition = IsDefinitionRef(ref) ? refs::ToCompetition(ref) : nullptr;
    if (!definition) {
        request->SetText(LanguageText(kAnyString));
        request->resultRef = ObjectRef{};
        BrowserSettings.competition = ObjectRef{};
        BrowserSettings.competitionRow = 0;
        return 0;
    }
    const char* name = definition->GetShortName();
    request->SetText(name ? name : "");
    request->resultRef = definition->GetRef();
    const char* trophy = definition->GetTrophyModelName();
    std::snprintf(request->iconName.data(), request->iconName.size(), "%s", trophy ? trophy : "");
    // A choice remembers the row it was made on, so that the competition
    // list opens on it again.
    if (request->mode) {
        BrowserSettings.competition = definition->GetRef();
        BrowserSettings.competitionRow = request->row;
    }
    return 1;
}

// A club whose own league is the competition `user` points at.
std::int32_t PlaysInCompetition(void* user, Club* club) {
    const auto* competition = static_cast<const ObjectRef*>(user);
    return club && club->m_league == *competition ? 1 : 0;
}

void AppendClubsOf(const GameWorld& world, ObjectRef competition, RefList& rows) {
    const CompetitionDefinition* definition = world.Definitions().Find(competition);
    if (!definition) return;
    RefList clubs;
    definition->ListClubs(clubs);
    for (const ObjectRef& club : clubs) {
        if (!rows.Add(club)) return;
    }
}

void AppendClubsOfCountry(const GameWorld& world, ObjectRef country, RefList& rows) {
    RefList running;
    world.Definitions().ListCountryDefinitions(running, country, 1);
    for (const ObjectRef& competition : running) {
        if (IsDefinitionRef(competition)) AppendClubsOf(world, competition, rows);
    }
}

// The competition whose clubs the list shows. A list whose data parent is
// the competitions list follows the row chosen there, by a key or a click,
// in the frame it is chosen: the row reaches the list as its input. Only a
// competition of the chosen country counts (the competitions list holds
// nothing else; an empty one gives its screen's object instead). A list
// without that parent shows the competition last chosen.
ObjectRef ChosenCompetition(const ui::cUI_FieldRequest& request) {
    ui::cUI_Element* parent = request.owner ? request.owner->GetNavStore().GetDataParent() : nullptr;
    if (!parent) return BrowserSettings.competition;
    const ObjectRef row = request.inputRef;
    const CompetitionDefinition* definition = IsDefinitionRef(row) ? refs::ToCompetition(row) : nullptr;
    return definition && definition->Country() == BrowserSettings.country ? row : ObjectRef{};
}

std::int32_t BrowserFieldClubList(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    if (!world || !request->source || !request->source->CreateRowSource(1)) return 0;
    RefList* rows = request->source->GetRefRows();
    if (!rows || !rows->Allocate(kBrowserClubRows)) return 0;
    // The club fields beside the list show the year's transfer totals.
    world->Clubs().RecountTransfers();
    SettledBrowserCountry();
    if (ObjectRef competition = ChosenCompetition(*request); IsDefinitionRef(competition)) {
        IndexList indices;
        world->Clubs().CollectIndices(&competition, &indices, PlaysInCompetition, kBrowserClubRows);
        for (const std::int32_t index : indices) {
            if (!rows->Add(ObjectRef(static_cast<std::uint16_t>(index), ObjectType::kClub))) break;
        }
    } else if (BrowserSettings.country.index != 0 && BrowserSettings.country.type == Country::kType) {
        AppendClubsOfCountry(*world, BrowserSettings.country, *rows);
    } else {
        RefList countries;
        if (countries.Allocate(kBrowserCountryRows)) {
            const Club* own = world->Users().GetCurrentClub();
            world->Countries().ListActiveUserCountryFirst(countries, own ? own->m_country : ObjectRef{});
        }
        for (const ObjectRef& country : countries) AppendClubsOfCountry(*world, country, *rows);
    }
    return 1;
}

}  // namespace

void RegisterFieldsContext33(ui::cUI_DataRegistry& registry) {
    registry.RegisterField(kContext, 593, TransferNewsFieldPosition, 0);
    registry.RegisterField(kContext, 594, TransferNewsFieldStatus, 0);
    registry.RegisterField(kContext, 595, TransferNewsFieldCountry, 0);
    registry.RegisterField(kContext, 596, TransferNewsFieldList, 0);
    registry.RegisterField(kContext, 597, TransferNewsFieldPlayer, 0);
    registry.RegisterField(kContext, 598, TransferNewsFieldSellingClub, 0);
    registry.RegisterField(kContext, 599, TransferNewsFieldBuyingClub, 0);
    registry.RegisterField(kContext, 600, TransferNewsFieldDate, 0);
    registry.RegisterField(kContext, 601, TransferNewsFieldFee, 0);
    registry.RegisterField(kContext, 602, BrowserFieldCountry, 0);
    registry.RegisterField(kContext, 603, BrowserFieldCompetitionList, 0);
    registry.RegisterField(kContext, 604, BrowserFieldClubList, 0);
    registry.RegisterField(kContext, 613, BrowserFieldCompetition, 0);
}

}  // namespace varnok::frontend
