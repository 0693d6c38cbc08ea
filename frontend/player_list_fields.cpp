// The context-1 fields that fill a spreadsheet with players (search results,
// a club's squad, the shortlist) and those that let the user pick players a
// conversation offers and hand the picks back to it.
#include <cstring>

#include "base/string_table.h"
#include "frontend/person_search_filters.h"
#include "frontend/player_fields.h"
#include "inbox/message_responses.h"
#include "inbox/scripts/script_player.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/player_search.h"
#include "people/user_manager.h"
#include "ui/elements/element.h"
#include "ui/elements/element_id.h"
#include "ui/elements/list_view.h"
#include "ui/elements/row_source.h"
#include "ui/runtime/field_request.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

using ui::cUI_FieldRequest;

namespace {

constexpr std::int32_t kPlayerRows = 1;
constexpr std::int32_t kSearchRows = 10000;
// The prompt an untouched search-name box shows.
constexpr std::int32_t kNamePromptString = 923;
constexpr std::int32_t kChosenString = 466;
constexpr std::int32_t kNotChosenString = 467;
constexpr std::int32_t kCommitString = 919;

// The request's row list, made anew as a list of references; null when the
// request has no holder or the holder cannot make one.
RefList* PlayerRows(cUI_FieldRequest& r) {
    if (!r.source || !r.source->CreateRowSource(kPlayerRows)) return nullptr;
    return r.source->GetRefRows();
}

void SortByValue(RefList& rows) {
    rows.Sort([](const ObjectRef& a, const ObjectRef& b) { return ComparePlayerRefsByValue(a, b); });
}

bool IsPlayerRef(ObjectRef ref) {
    return ref.index != 0 && ref.type == ObjectType::kPlayer;
}

// The conversation's list of expiring contracts in the user's runner, or
// null when there is no user, runner or such a list.
ScriptPlayer* ContractsRunner(ExpiringContractsForm& form) {
    GameWorld* world = CurrentWorld();
    ScriptPlayer* runner = world && CurrentUserManager() ? world->GetUserScriptPlayer() : nullptr;
    if (!runner || runner->Buffer().size() != ExpiringContractsForm::kSize || !form.Decode(runner->Buffer()))
        return nullptr;
    return runner;
}

// The youth popup's three candidates in the user's manager object; null
// without a current user.
YouthOffer* OfferedYouth() {
    UserManager* user = CurrentUserManager();
    return user ? &user->youthOffer : nullptr;
}

// A candidate's place holds a player when his own reference is set (an
// offer made for a full squad holds empty players).
bool IsCandidate(const Player& candidate) {
    const ObjectRef ref = candidate.GetRef();
    return ref.index != 0 && ref.type != 0;
}

// The offered candidate whose own reference is `ref`: his place 0..2, or -1.
std::int32_t FindCandidate(const YouthOffer& offer, ObjectRef ref) {
    if (ref.index == 0 || ref.type == 0) return -1;
    for (std::int32_t k = 0; k < YouthOffer::kPlayers; ++k) {
        const Player& candidate = offer.players[static_cast<std::size_t>(k)];
        if (IsCandidate(candidate) && candidate.GetRef() == ref) return k;
    }
    return -1;
}

// The row list of the spreadsheet the asking element takes its data from;
// null when the parent is not a spreadsheet with rows.
RefList* ParentSheetRows(const cUI_FieldRequest& r) {
    if (!r.owner) return nullptr;
    auto* sheet = dynamic_cast<ui::UIP_LISTVIEW*>(r.owner->GetNavStore().GetDataParent());
    return sheet && sheet->Kind() == ui::kKindSpreadSheet ? sheet->Rows().GetRefRows() : nullptr;
}

// The choice mark as the toggles show it.
std::int32_t ShowChoice(cUI_FieldRequest& r, const Player& player) {
    const bool chosen = player.IsChoiceMarked();
    r.value = chosen ? 1 : 0;
    r.Format("%s", LanguageText(chosen ? kChosenString : kNotChosenString));
    r.colour = chosen ? std::array<std::uint8_t, 4>{100, 255, 100, 255}
                      : std::array<std::uint8_t, 4>{255, 100, 100, 255};
    return 1;
}

}  // namespace

std::int32_t PlayerFieldSearchResults(cUI_FieldRequest* r) {
    RefList* rows = PlayerRows(*r);
    GameWorld* world = CurrentWorld();
    if (!rows || !world) return 0;
    rows->Allocate(kSearchRows);
    PlayerSearchSettings& settings = PlayerSearch();
    const char* prompt = LanguageText(kNamePromptString);
    if (settings.name[0] != '\0' && prompt[0] != '\0' && std::strstr(settings.name, prompt))
        settings.name[0] = '\0';
    world->Players().ForEachConst([&](const Player& player) {
        if (PlayerSearchFilter(nullptr, player)) rows->Add(player.GetRef());
    });
    SortByValue(*rows);
    return 1;
}

std::int32_t PlayerFieldClubSquad(cUI_FieldRequest* r) {
    const Club* club = refs::GetClub(r->inputRef);
    if (!club || !club->GetRoster() || !r->source || !r->source->CreateRowSource(kPlayerRows)) return 0;
    RefList* rows = r->source->GetRefRows();
    if (!rows) return 0;
    club->GetRoster()->ListSquadPlayers(rows);
    SortByValue(*rows);
    r->resultRef = club->m_ref;
    return 1;
}

std::int32_t PlayerFieldShortlist(cUI_FieldRequest* r) {
    const UserManager* user = CurrentUserManager();
    if (!user) return 0;
    RefList* rows = PlayerRows(*r);
    if (!rows) return 0;
    const std::int32_t count = user->CountShortlistedPlayers();
    if (count == 0) return 1;
    rows->Allocate(count);
    for (const ObjectRef& ref : user->shortlist) {
        if (IsPlayerRef(ref)) rows->Add(ref);
    }
    SortByValue(*rows);
    return 1;
}

std::int32_t PlayerFieldOfferedPlayers(cUI_FieldRequest* r) {
    ExpiringContractsForm form;
    if (!ContractsRunner(form)) return 0;
    RefList* rows = PlayerRows(*r);
    if (!rows) return 0;
    rows->Allocate(ExpiringContractsForm::kPlayers);
    for (const ObjectRef& ref : form.players) {
        if (!IsPlayerRef(ref)) continue;
        if (Player* player = refs::ToPlayerUnchecked(ref)) player->SetChoiceMark(false);
        rows->Add(ref);
    }
    return 1;
}

std::int32_t PlayerFieldToggleChoice(cUI_FieldRequest* r) {
    Player* player = refs::ToPlayer(r->inputRef);
    if (!player) return 0;
    if (r->mode != 0) player->SetChoiceMark(!player->IsChoiceMarked());
    return ShowChoice(*r, *player);
}

std::int32_t PlayerFieldCommitContracts(cUI_FieldRequest* r) {
    if (r->mode != 0) {
        ExpiringContractsForm form;
        ScriptPlayer* runner = ContractsRunner(form);
        if (!runner) return 0;
        RefList* rows = ParentSheetRows(*r);
        if (!rows) return 0;
        // The rows are the offered slots in order; a parent with more rows
        // than the list has slots stops at the last slot.
        std::int32_t i = 0;
        for (const ObjectRef& ref : *rows) {
            if (i >= ExpiringContractsForm::kPlayers) break;
            const Player* player = IsPlayerRef(ref) ? refs::ToPlayerUnchecked(ref) : nullptr;
            if (player && player->IsChoiceMarked()) form.selected[i] = 1;
            ++i;
        }
        runner->SetBuffer(form.Encode());
    }
    r->Format("%s", LanguageText(kCommitString));
    return 1;
}

std::int32_t PlayerFieldYouthCandidates(cUI_FieldRequest* r) {
    YouthOffer* offer = OfferedYouth();
    if (!offer) return 0;
    RefList* rows = PlayerRows(*r);
    if (!rows) return 0;
    rows->Allocate(YouthOffer::kPlayers);
    for (Player& candidate : offer->players) {
        if (!IsCandidate(candidate)) continue;
        candidate.SetChoiceMark(false);
        rows->Add(candidate.GetRef());
    }
    return 1;
}

std::int32_t PlayerFieldToggleYouthCandidate(cUI_FieldRequest* r) {
    YouthOffer* offer = OfferedYouth();
    const std::int32_t k = offer ? FindCandidate(*offer, r->inputRef) : -1;
    if (k < 0) return 0;
    Player& candidate = offer->players[static_cast<std::size_t>(k)];
    if (r->mode != 0) candidate.SetChoiceMark(!candidate.IsChoiceMarked());
    return ShowChoice(*r, candidate);
}

std::int32_t PlayerFieldCommitYouthCandidates(cUI_FieldRequest* r) {
    if (r->mode != 0) {
        YouthOffer* offer = OfferedYouth();
        if (!offer) return 0;
        RefList* rows = ParentSheetRows(*r);
        if (!rows) return 0;
        // Each chosen row sets the word of the candidate it names, so a
        // row list shifted against the places (an empty place before a
        // candidate) cannot move a choice onto another candidate. The list
        // has at most one row per place.
        std::int32_t i = 0;
        for (const ObjectRef& ref : *rows) {
            if (i++ >= YouthOffer::kPlayers) break;
            const std::int32_t k = FindCandidate(*offer, ref);
            if (k >= 0 && offer->players[static_cast<std::size_t>(k)].IsChoiceMarked())
                offer->accepted[static_cast<std::size_t>(k)] = 1;
        }
    }
    r->Format("%s", LanguageText(kCommitString));
    return 1;
}

}  // namespace varnok::frontend
