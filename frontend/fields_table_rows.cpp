// League-table rows (context 23), ranking rows (context 24) and the user's
// club facilities with their upgrades (context 25).
#include <cstdint>
#include <cstdio>

#include "base/list_row.h"
#include "competitions/competition_table_row.h"
#include "economy/offer.h"
#include "economy/shop_contract.h"
#include "frontend/field_format.h"
#include "people/club.h"
#include "people/user_manager.h"
#include "ui/elements/element.h"
#include "ui/elements/nav_store.h"
#include "ui/elements/row_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/game_clock.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

// The facility screens' choice: the facility whose levels the level list
// shows, and the level picked from it.
ObjectRef ChosenFacilityRef{};
// Holds the level of the last row FacilityLevelChoice filled. ChosenLevelQuote prices this level
// and RequestUpgrade stores it as the user's request, so a row query has to run before either of
// them means anything; until then it is 0.
std::int32_t ChosenFacilityLevel = 0;

namespace {

constexpr std::uint8_t kHighlightGold[4] = {255, 215, 0, 255};

// ---------------------------------------------------------------------------
// Context 23: one row of the league table the spreadsheet holds.

struct TableCell {
    // The row is unpacked from the two words of a table entry, and both members are filled only
    // when ReadTableRow returns 1.
    CompetitionTableRow row;
    std::int32_t position = 0;
};

// 1 with the row of m_row; 0 without a table or row; -1 for a table
// without rows (the field answers 1 and writes nothing).
std::int32_t ReadTableRow(ui::cUI_FieldRequest& request, TableCell& cell) {
    // A request without a source is treated like one without a table, so both end in 0.
    DynArray<ui::LeagueTableEntry>* table = request.source ? request.source->GetTableRows() : nullptr;
    if (!table) return 0;
    // The empty table is tested before At, because otherwise it would look like a missing row and
    // give 0 instead of -1.
    if (table->Count() == 0) return -1;
    const ui::LeagueTableEntry* entry = table->At(request.row);
    // Only the low 11 bits of the first word decide whether the entry is in use: 0x800 is not
    // zero, yet it counts as empty here.
    if (!entry || (entry->w0 & 0x7FFu) == 0) return 0;
    cell.row = CompetitionTableRow::FromWords(entry->w0, entry->w1);
    // Request rows count from 0 and table positions from 1, so row 0 is shown as position 1.
    cell.position = request.row + 1;
    // The club reference is set here for every table field, so the number fields carry it without
    // doing anything themselves.
    request.resultRef = cell.row.Club();
    return 1;
}

// The figure is a template argument, so each instantiation is a plain function that the registry
// can store as a callback. Figure runs only after ReadTableRow has filled the cell.
template <std::int32_t (*Figure)(const TableCell&)>
std::int32_t TableNumberField(ui::cUI_FieldRequest* request) {
    TableCell cell;
    const std::int32_t found = ReadTableRow(*request, cell);
    // Folds the three answers into two: -1 becomes 1, so an empty table counts as answered with
    // nothing written, while 0 stays 0.
    if (found <= 0) return found < 0 ? 1 : 0;
    SetNumber(*request, Figure(cell));
    return 1;
}

std::int32_t Position(const TableCell& c) {
    return c.position;
}
std::int32_t Played(const TableCell& c) {
    // Matches played are not read from the row but summed from the results: 10 won, 4 lost and 6
    // drawn give 20.
    return static_cast<std::int32_t>(c.row.Won() + c.row.Lost() + c.row.Drawn());
}
std::int32_t Won(const TableCell& c) {
    return static_cast<std::int32_t>(c.row.Won());
}
std::int32_t Lost(const TableCell& c) {
    return static_cast<std::int32_t>(c.row.Lost());
}
std::int32_t Drawn(const TableCell& c) {
    return static_cast<std::int32_t>(c.row.Drawn());
}
std::int32_t GoalsFor(const TableCell& c) {
    return static_cast<std::int32_t>(c.row.GoalsFor());
}
std::int32_t GoalsAgainst(const TableCell& c) {
    return static_cast<std::int32_t>(c.row.GoalsAgainst());
}
std::int32_t GoalDifference(const TableCell& c) {
    return c.row.GoalDifference();
}
std::int32_t Points(const TableCell& c) {
    return static_cast<std::int32_t>(c.row.Points());
}

std::int32_t TableClubName(ui::cUI_FieldRequest* request) {
    TableCell cell;
    const std::int32_t found = ReadTableRow(*request, cell);
    if (found <= 0) return found < 0 ? 1 : 0;
    // The row may name a club that does not resolve; the field then answers 0 without writing a
    // name.
    const Club* club = refs::ToClub(cell.row.Club());
    if (!club) return 0;
    request->SetText(club->GetName());
    request->resultRef = club->m_ref;
    // The flag needs a reference of country type that also resolves; otherwise the request's
    // picture stays as it was.
    if (club->m_country.type == ObjectType::kCountry && refs::ToCountry(club->m_country))
        SetFlagPicture(*request, club->m_country.index);
    const ObjectRef userClub = CurrentUserClubRef();
    // The type is checked before the comparison, so a user without a club never causes a row to be
    // highlighted.
    if (userClub.IsClub() && userClub == club->m_ref) {
        for (int i = 0; i < 4; ++i) request->colour[static_cast<std::size_t>(i)] = kHighlightGold[i];
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Context 24: one row of a ranking list.

const ListRow* RankingRow(const ui::cUI_FieldRequest& request) {
    // Null covers a missing source, a missing list and whatever At gives as null for the row; the
    // ranking fields answer 0 for all of these.
    DynArray<ListRow>* rows = request.source ? request.source->GetListRows() : nullptr;
    return rows ? rows->At(request.row) : nullptr;
}

// Key picks the entry of the row's keys at compile time, so one body serves every column that
// shows a key unchanged.
template <std::uint32_t Key>
std::int32_t RankingKeyField(ui::cUI_FieldRequest* request) {
    if (!request->source) return 0;
    const ListRow* row = RankingRow(*request);
    if (!row) return 0;
    // A row whose reference has index 0 shows 0, whatever its key holds.
    SetNumber(*request, row->ref.index == 0 ? 0 : static_cast<std::int32_t>(row->keys[Key]));
    return 1;
}

// The second key over the first, as a figure with two decimals: the second
// key holds a hundred times the quantity it sums.
std::int32_t RankingAverage(ui::cUI_FieldRequest* request) {
    if (!request->source) return 0;
    const ListRow* row = RankingRow(*request);
    if (!row) return 0;
    const auto first = static_cast<std::int32_t>(row->keys[0]);
    const auto second = static_cast<std::int32_t>(row->keys[1]);
    // The value keeps the undivided second key, while only the text shows the average. It is set
    // before the zero test, so it is also present when the text is blank.
    request->value = second;
    if (first != 0) {
        // Whole-number division drops the rest, and the quotient is then split into units and
        // hundredths: keys 4 and 1050 give 262, shown as 2.62. The %02d keeps the leading zero, so
        // 205 reads 2.05.
        const std::int32_t q = second / first;
        request->Format("%d.%02d", q / 100, q % 100);
    } else {
        // A first key of 0 would divide by zero, so the text becomes a single space instead.
        request->SetText(" ");
    }
    return 1;
}

std::int32_t RankingQuotient(ui::cUI_FieldRequest* request) {
    if (!request->source) return 0;
    const ListRow* row = RankingRow(*request);
    if (!row) return 0;
    const auto first = static_cast<std::int32_t>(row->keys[0]);
    const auto second = static_cast<std::int32_t>(row->keys[1]);
    // The quotient is cut to a whole number, so keys 2 and 7 give 3. A zero in either key gives 0,
    // which also keeps the division from running with a zero divisor.
    SetNumber(*request, first != 0 && second != 0 ? second / first : 0);
    return 1;
}

// ---------------------------------------------------------------------------
// Context 25: the club facilities.

const char* LevelName(std::int32_t level) {
    return LanguageText(GetOfferTypeName(level));
}

// The kind has to be compared before the cast, since static_cast checks nothing at run time. A
// contract of another kind counts as no pending upgrade.
const ShopContract* PendingUpgrade(const Offer& facility) {
    const Contract* contract = facility.FindContract();
    return contract && contract->GetKind() == kShopContractKind ? static_cast<const ShopContract*>(contract)
                                                                : nullptr;
}

std::int32_t FacilityLevel(ui::cUI_FieldRequest* request) {
    const Offer* facility = refs::GetOfferRecord(request->inputRef);
    // An input that resolves to no facility still answers 1 and leaves the request untouched, as
    // in the pending fields below.
    if (!facility) return 1;
    request->value = facility->level;
    request->SetText(LevelName(facility->level));
    return 1;
}

// Answers 1 without reading or writing the request.
std::int32_t FacilityBlank(ui::cUI_FieldRequest*) {
    return 1;
}

// The pending upgrade's target level, cost or completion date; "-" without one.
std::int32_t FacilityPending(ui::cUI_FieldRequest* request, std::int32_t what) {
    const Offer* facility = refs::GetOfferRecord(request->inputRef);
    if (!facility) return 1;
    const ShopContract* upgrade = PendingUpgrade(*facility);
    // The dash and the zero are written first as defaults, so the exit without an upgrade needs
    // nothing more, and each branch below overwrites only what it has.
    request->SetText("-");
    request->value = 0;
    if (!upgrade) return 1;
    if (what == 0) {
        request->value = upgrade->targetLevel;
        request->SetText(LevelName(upgrade->targetLevel));
    } else if (what == 1) {
        SetMoney(*request, upgrade->amount);
    } else {
        request->value = static_cast<std::int32_t>(upgrade->completion);
        // A completion of 0 is not formatted as a date; the dash written above stays in the text.
        if (upgrade->completion != 0) SetDate(*request, GameClock::kNumeric, upgrade->completion);
    }
    return 1;
}

std::int32_t FacilityPendingLevel(ui::cUI_FieldRequest* request) {
    return FacilityPending(request, 0);
}
std::int32_t FacilityPendingCost(ui::cUI_FieldRequest* request) {
    return FacilityPending(request, 1);
}
std::int32_t FacilityPendingDate(ui::cUI_FieldRequest* request) {
    return FacilityPending(request, 2);
}

// Serves two kinds of query for the list of levels above the present one. The count query
// remembers the facility and returns the number of rows; a row query fills one level and records
// it in ChosenFacilityLevel.
std::int32_t FacilityLevelChoice(ui::cUI_FieldRequest* request) {
    ObjectRef input = request->inputRef;
    const Offer* facility = refs::GetOfferRecord(input);
    if (const Offer* remembered = refs::ToOfferRecord(ChosenFacilityRef)) {
        // The remembered facility replaces an input with index 0, one that is not an offer type,
        // and also a club shop. Any other facility given as input is used directly. Before the
        // first count query nothing is remembered, so the input's own facility stands.
        if (input.index == 0 || !IsOfferType(input.type) || input.type == ObjectType::kClubShop) {
            facility = remembered;
            input = remembered->ownRef;
        }
    }
    if (!facility) return 0;
    // Leaves the facility on the owning element as its selection; ChosenLevelQuote finds its
    // facility through such a selection two data parents up.
    if (request->owner) request->owner->SetSelectedRef(facility->ownRef);
    if (request->IsCountQuery()) {
        ChosenFacilityRef = facility->ownRef;
        // Here the return value is a row count, not a success flag: a facility already at
        // kTopLevel has no rows, and one level below it there is one.
        return Offer::kTopLevel - facility->level;
    }
    // Row 0 is the level directly above the present one, so a facility at level 1 offers level 3
    // in row 1.
    const std::int32_t level = facility->level + request->row + 1;
    request->value = level;
    request->SetText(LevelName(level));
    ChosenFacilityLevel = level;
    request->resultRef = input;
    return 1;
}

// The quote for the chosen level of the facility two data parents up.
std::int32_t ChosenLevelQuote(ui::cUI_FieldRequest& request, UpgradeTerms& terms) {
    // Each step up the data parents is tested for null, so an element placed less than two levels
    // deep gets no quote and the calling field answers 0.
    ui::cUI_Element* parent = request.owner ? request.owner->GetNavStore().GetDataParent() : nullptr;
    ui::cUI_Element* grandParent = parent ? parent->GetNavStore().GetDataParent() : nullptr;
    const Offer* facility = grandParent ? refs::GetOfferRecord(grandParent->GetSelectedRef()) : nullptr;
    if (!facility) return 0;
    // The terms are reset before MakeRandom fills them, so nothing the caller had in them
    // survives. The cost and weeks fields each make this call for themselves.
    terms = UpgradeTerms{};
    facility->MakeRandom(ChosenFacilityLevel, terms);
    return 1;
}

std::int32_t ChosenLevelCost(ui::cUI_FieldRequest* request) {
    UpgradeTerms terms;
    if (!ChosenLevelQuote(*request, terms)) return 0;
    SetMoney(*request, terms.cost);
    return 1;
}

std::int32_t ChosenLevelWeeks(ui::cUI_FieldRequest* request) {
    UpgradeTerms terms;
    if (!ChosenLevelQuote(*request, terms)) return 0;
    SetNumber(*request, terms.weeks);
    return 1;
}

// Stores the chosen level as the user's request for the facility kind and
// lets the chairman answer it.
std::int32_t RequestUpgrade(UserManager& user, std::uint8_t type) {
    // Each kind has a fixed slot: 0 for the medical centre, 1 for the club shop, 2 for the
    // training centre. The level is stored before the matching report is called. Any other type
    // stores nothing and returns 0.
    switch (type) {
        case ObjectType::kClubShop:
            user.facilityRequests[1] = ChosenFacilityLevel;
            user.ReportClubShopRequest();
            return 1;
        case ObjectType::kMedicalCentre:
            user.facilityRequests[0] = ChosenFacilityLevel;
            user.ReportMedicalCentreRequest();
            return 1;
        case ObjectType::kTrainingCentre:
            user.facilityRequests[2] = ChosenFacilityLevel;
            user.ReportTrainingCentreRequest();
            return 1;
        default:
            return 0;
    }
}

std::int32_t RequestInputFacility(ui::cUI_FieldRequest* request) {
    // Mode 0 ends here before anything is stored or reported; only another mode places the
    // request.
    if (request->mode == 0) return 1;
    const Offer* facility = refs::GetOfferRecord(request->inputRef);
    UserManager* user = CurrentUserManager();
    if (!facility || !user) return 1;
    return RequestUpgrade(*user, facility->ownRef.type);
}

// Works on the facility of the user's own club and ignores the input reference, unlike
// RequestInputFacility. It answers 1 in every case, even when no request was made.
template <std::uint8_t Type>
std::int32_t RequestOwnFacility(ui::cUI_FieldRequest* request) {
    UserManager* user = CurrentUserManager();
    const Club* club = user && user->GetClubRef().IsClub() ? refs::ToClub(user->GetClubRef()) : nullptr;
    if (request->mode == 0 || !club) return 1;
    // Type is known at compile time; whatever is neither club shop nor medical centre selects the
    // training centre, so a new kind would need its own branch here.
    const Offer* facility = Type == ObjectType::kClubShop        ? club->GetClubShop()
                            : Type == ObjectType::kMedicalCentre ? club->GetMedicalCentre()
                                                                 : club->GetTrainingCentre();
    // The facility is only tested for existence; the request itself needs just its type and the
    // chosen level.
    if (facility) RequestUpgrade(*user, Type);
    return 1;
}

// Pairs the club getter for one facility with its three icon names, so FacilityPicture needs no
// branch per kind.
struct FacilityPictures {
    Offer* (Club::*facility)() const;
    const char* names[3];
};

// These tables are passed as reference template arguments, so they must stay objects with static
// storage and cannot become locals.
constexpr FacilityPictures kClubShopPictures{&Club::GetClubShop, {"CS_L1b50", "CS_L2a30", "CS_L3b70"}};
constexpr FacilityPictures kTrainingPictures{&Club::GetTrainingCentre, {"TF_L2c01", "TF_L2b10", "TF_L3b58"}};
constexpr FacilityPictures kMedicalPictures{&Club::GetMedicalCentre, {"MC_L1a75", "MC_L2b48", "MC_L3c43"}};

template <const FacilityPictures& Pictures>
std::int32_t FacilityPicture(ui::cUI_FieldRequest* request) {
    const Club* club = refs::GetClub(request->inputRef);
    if (!club) return 0;
    const Offer* facility = (club->*Pictures.facility)();
    if (!facility) return 1;
    request->resultRef = facility->ownRef;
    // Level 1 takes the first name and level 2 the second. Every other level takes the third,
    // including 0 and anything above 3, so the index never leaves the array.
    const std::size_t pick = facility->level == 1 ? 0 : facility->level == 2 ? 1 : 2;
    // The size limit makes snprintf cut a long name and still end it with a zero byte.
    std::snprintf(request->iconName.data(), request->iconName.size(), "%s", Pictures.names[pick]);
    return 1;
}

}  // namespace

void RegisterFieldsContext23(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 23;
    RegisterLeagueTableField(registry);
    registry.RegisterField(kContext, 248, TableNumberField<Position>, 0);
    registry.RegisterField(kContext, 249, TableClubName, 0);
    registry.RegisterField(kContext, 250, TableNumberField<Played>, 0);
    registry.RegisterField(kContext, 251, TableNumberField<Won>, 0);
    registry.RegisterField(kContext, 252, TableNumberField<Lost>, 0);
    registry.RegisterField(kContext, 253, TableNumberField<Drawn>, 0);
    registry.RegisterField(kContext, 254, TableNumberField<GoalsFor>, 0);
    registry.RegisterField(kContext, 255, TableNumberField<GoalsAgainst>, 0);
    registry.RegisterField(kContext, 256, TableNumberField<GoalDifference>, 0);
    registry.RegisterField(kContext, 257, TableNumberField<Points>, 0);
}

void RegisterFieldsContext24(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 24;
    registry.RegisterField(kContext, 259, RankingKeyField<0>, 0);
    registry.RegisterField(kContext, 260, RankingAverage, 0);
    // Numbers 261 and 263 both show the second key, and 264 and 265 both show the third; they
    // differ only in field number.
    registry.RegisterField(kContext, 261, RankingKeyField<1>, 0);
    registry.RegisterField(kContext, 262, RankingQuotient, 0);
    registry.RegisterField(kContext, 263, RankingKeyField<1>, 0);
    registry.RegisterField(kContext, 264, RankingKeyField<2>, 0);
    registry.RegisterField(kContext, 265, RankingKeyField<2>, 0);
    registry.RegisterField(kContext, 266, RankingKeyField<3>, 0);
}

void RegisterFieldsContext25(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 25;
    registry.RegisterField(kContext, 348, FacilityLevel, 0);
    registry.RegisterField(kContext, 347, FacilityBlank, 0);
    registry.RegisterField(kContext, 352, FacilityPendingLevel, 0);
    registry.RegisterField(kContext, 359, FacilityPendingCost, 0);
    registry.RegisterField(kContext, 360, FacilityPendingDate, 0);
    registry.RegisterField(kContext, 361, FacilityLevelChoice, 0);
    registry.RegisterField(kContext, 349, ChosenLevelCost, 0);
    registry.RegisterField(kContext, 350, ChosenLevelWeeks, 0);
    registry.RegisterField(kContext, 362, RequestInputFacility, 0);
    registry.RegisterField(kContext, 363, FacilityPicture<kClubShopPictures>, 0);
    registry.RegisterField(kContext, 364, FacilityPicture<kTrainingPictures>, 0);
    registry.RegisterField(kContext, 365, FacilityPicture<kMedicalPictures>, 0);
    // These three act on the user's own club, one number per facility kind, while 362 takes its
    // facility from the input.
    registry.RegisterField(kContext, 614, RequestOwnFacility<ObjectType::kClubShop>, 0);
    registry.RegisterField(kContext, 615, RequestOwnFacility<ObjectType::kMedicalCentre>, 0);
    registry.RegisterField(kContext, 616, RequestOwnFacility<ObjectType::kTrainingCentre>, 0);
}

}  // namespace varnok::frontend
