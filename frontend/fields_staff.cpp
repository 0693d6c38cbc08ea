// Staff members: scouts (context 7), coaches (8), physios (9) and commercial
// managers (10): names, skill ratings and standing; the scout screens' lists
// of reported players, the running negotiation form's values and the scout
// assignments.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/byte_io.h"
#include "base/object_types.h"
#include "frontend/action_notice.h"
#include "frontend/field_format.h"
#include "frontend/field_registrars.h"
#include "frontend/person_search_filters.h"
#include "inbox/message_responses.h"
#include "inbox/scripts/script_forms.h"
#include "inbox/scripts/script_player.h"
#include "people/club.h"
#include "people/search_sides.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "ui/elements/element.h"
#include "ui/elements/row_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

// The row of the scout country choice picked last.
std::int32_t ChosenScoutCountryRow = 0;

namespace {

// These two kinds are compared with the pendingAction of the script player's prompt and tell which
// form its buffer holds.
constexpr std::int32_t kScoutListPanelKind = 145;
constexpr std::int32_t kScoutingPanelKind = 146;
constexpr std::int32_t kScoutReportRows = 50;

// Works for any staff type with GetFullName and GetRef. A null pointer, as when the input didn't
// resolve, returns 0 and leaves the request untouched; the two helpers below keep the same rule.
template <typename Staff>
std::int32_t StaffName(ui::cUI_FieldRequest& request, const Staff* staff) {
    if (!staff) return 0;
    char name[128] = {};
    staff->GetFullName(name, sizeof name);
    request.SetText(name);
    request.resultRef = staff->GetRef();
    return 1;
}

template <typename Staff>
std::int32_t StaffAttribute(ui::cUI_FieldRequest& request, const Staff* staff, std::int32_t n) {
    if (!staff) return 0;
    SetNumber(request, staff->Attribute(n));
    request.resultRef = staff->GetRef();
    return 1;
}

template <typename Staff>
std::int32_t StaffStanding(ui::cUI_FieldRequest& request, const Staff* staff, std::int32_t question) {
    if (!staff) return 0;
    SetNumber(request, StandingScore(staff->GetRef(), question));
    // The score is asked for with the staff member's own reference, but the result repeats the
    // reference the request came with.
    request.resultRef = request.inputRef;
    return 1;
}

// The resolvers of the four contexts.
Scout* ScoutOf(const ui::cUI_FieldRequest& r) {
    return refs::ToScout(r.inputRef);
}
Coach* CoachOf(const ui::cUI_FieldRequest& r) {
    return refs::ToCoach(r.inputRef);
}
Physio* PhysioOf(const ui::cUI_FieldRequest& r) {
    return refs::GetPhysio(r.inputRef);
}
CommercialManager* CommercialOf(const ui::cUI_FieldRequest& r) {
    return refs::GetCommercialManager(r.inputRef);
}

// The resolver is a template argument, and its return type decides which staff class the helper is
// instantiated for. Each combination becomes a plain function that RegisterField can take, so a
// new staff context needs only a resolver and its registrations.
template <auto Resolve>
std::int32_t NameField(ui::cUI_FieldRequest* request) {
    return StaffName(*request, Resolve(*request));
}

template <auto Resolve, std::int32_t N>
std::int32_t AttributeField(ui::cUI_FieldRequest* request) {
    return StaffAttribute(*request, Resolve(*request), N);
}

template <auto Resolve, std::int32_t Question>
std::int32_t StandingField(ui::cUI_FieldRequest* request) {
    return StaffStanding(*request, Resolve(*request), Question);
}

// ---------------------------------------------------------------------------
// The negotiation form of the user's running conversation.

ScriptPlayer* UserScriptPlayer() {
    GameWorld* world = CurrentWorld();
    // There is a conversation to look at only while the user table has a current user. Callers
    // must test the result for null and then ask HasForm before they read the buffer.
    if (!world || !world->Users().CurrentUser()) return nullptr;
    return world->GetUserScriptPlayer();
}

// The references the form holds, in its field order: only the forms whose
// layout fills the buffer exactly are read, so nothing past a form is taken
// as a reference.
template <typename Form>
bool FormRefs(std::span<const std::uint8_t> bytes, std::vector<ObjectRef>& out,
              std::initializer_list<ObjectRef Form::*> fields) {
    Form form;
    // Encoding the decoded form again is how its length is measured. If a form takes 12 bytes and
    // the buffer holds 20, decoding may succeed, but 12 is not 20 and the form is refused. On
    // refusal nothing has been added to out, so the caller can try another form with the same
    // vector.
    if (!DecodeForm(bytes, form) || EncodeForm(form).size() != bytes.size()) return false;
    for (ObjectRef Form::*field : fields) out.push_back(form.*field);
    return true;
}

// Turns the form in the buffer into a flat list of references. The prompt's pending action picks
// the form when it is a known kind; otherwise the forms are tried by length. An empty list means
// nothing fitted. PanelPlayers filters the list by type, while PanelCountry depends on its first
// entry.
std::vector<ObjectRef> PanelRefs(const ScriptPlayer& player) {
    std::vector<ObjectRef> refs;
    const std::span<const std::uint8_t> bytes = player.Buffer();
    const std::int32_t kind = player.Prompt().pendingAction;
    // For the kinds named here a form that doesn't fit yields an empty list at once; the trials at
    // the end are not reached.
    if (kind == 24 || kind == 31) {
        FormRefs<LoanForm>(bytes, refs, {&LoanForm::player, &LoanForm::club});
        return refs;
    }
    if (kind == 28 || kind == 30 || kind == 38) {
        FormRefs<BidForm>(bytes, refs, {&BidForm::buyer, &BidForm::player, &BidForm::record});
        return refs;
    }
    // A scout's report list (message 1141): the assignment's country, the
    // scout, then the players he found, as many as the list holds.
    if (kind == kScoutListPanelKind) {
        ScoutListForm form;
        if (!form.Decode(bytes) || form.Encode().size() != bytes.size()) return refs;
        // The assignment has to go in first, because PanelCountry reads the front of the list as
        // the country.
        refs.push_back(form.assignment);
        refs.push_back(form.scout);
        // The count comes out of the buffer, so it is limited to the size of the players array
        // before it is used as an end pointer: -1 becomes 0, and anything above kPlayers becomes
        // kPlayers.
        const std::int32_t shown = std::clamp(form.count, 0, ScoutListForm::kPlayers);
        refs.insert(refs.end(), form.players, form.players + shown);
        return refs;
    }
    // A scouted club against the user's (message 1144): the club, the
    // scout, its best player and its three key players.
    if (kind == kScoutingPanelKind) {
        ScoutComparisonForm form;
        if (!form.Decode(bytes) || form.Encode().size() != bytes.size()) return refs;
        refs.insert(refs.end(), {form.club, form.scout, form.best, form.key[0], form.key[1], form.key[2]});
        return refs;
    }
    // The order matters: the first form whose length matches wins, and || stops the later trials.
    // If two forms encode to the same length, the earlier one is taken, so a new form should be
    // placed with that in mind.
    if (FormRefs<BidForm>(bytes, refs, {&BidForm::buyer, &BidForm::player, &BidForm::record}) ||
        FormRefs<LoanForm>(bytes, refs, {&LoanForm::player, &LoanForm::club}) ||
        FormRefs<TermsForm>(bytes, refs, {&TermsForm::buyer, &TermsForm::player}) ||
        FormRefs<ManagerTermsForm>(bytes, refs, {&ManagerTermsForm::club}) ||
        FormRefs<StaffTermsForm>(bytes, refs, {&StaffTermsForm::person}) ||
        FormRefs<PositionForm>(bytes, refs, {&PositionForm::player}) ||
        FormRefs<FriendlyDateForm>(bytes, refs, {&FriendlyDateForm::ref})) {
        return refs;
    }
    return refs;
}

std::int32_t PanelPlayers(ui::cUI_FieldRequest* request) {
    const ScriptPlayer* player = UserScriptPlayer();
    if (!player || !player->HasForm()) return 0;
    if (!request->source || !request->source->CreateRowSource(1)) return 0;
    RefList* rows = request->source->GetRefRows();
    std::vector<ObjectRef> players;
    for (const ObjectRef& ref : PanelRefs(*player)) {
        // The panel list also holds clubs, scouts and other references; only players may become
        // rows here.
        if (ref.type == ObjectType::kPlayer) players.push_back(ref);
    }
    // A form without players is a valid answer: the row source exists but gets no rows.
    if (players.empty() || !rows) return 1;
    rows->Allocate(static_cast<std::int32_t>(players.size()));
    for (const ObjectRef& ref : players) rows->Add(ref);
    return 1;
}

// Value n (0..2) of the scouting form: its n-th percentage, a signed
// byte. Only a comparison form that fills the attachment exactly is read;
// the form's first bytes are the club's reference, not its values.
template <std::size_t N, bool Rest>
std::int32_t PanelValue(ui::cUI_FieldRequest* request) {
    // Keeps an instantiation from indexing past the three percentages at compile time.
    static_assert(N < 3);
    const ScriptPlayer* player = UserScriptPlayer();
    if (!player || !player->HasForm() || player->Prompt().pendingAction != kScoutingPanelKind) return 0;
    ScoutComparisonForm form;
    if (!form.Decode(player->Buffer()) || form.Encode().size() != player->Buffer().size()) return 0;
    // The byte is first read as signed and then widened, so 0xFF counts as -1, not 255.
    const auto value = static_cast<std::int32_t>(static_cast<std::int8_t>(form.percent[N]));
    // Rest gives the other side of the same percentage: a stored 37 shows as 37 in one field and
    // 63 in its partner.
    SetNumber(*request, Rest ? 100 - value : value);
    return 1;
}

std::int32_t PanelCountry(ui::cUI_FieldRequest* request) {
    const ScriptPlayer* player = UserScriptPlayer();
    if (!player || !player->HasForm()) return 0;
    const std::vector<ObjectRef> refs = PanelRefs(*player);
    // The local vector and the namespace share the name refs. Before :: only namespaces, types and
    // templates are looked up, so refs::ToCountry still finds the function while refs.front() uses
    // the vector.
    const Country* country = refs.empty() ? nullptr : refs::ToCountry(refs.front());
    // An empty list or a first reference that is no country gives the dash without a picture, and
    // the field still counts as answered.
    if (!country) {
        request->SetText("-");
        request->value = 0;
        SetNoPicture(*request);
        return 1;
    }
    request->SetText(country->GetName());
    SetFlagPicture(*request, country->ref.index);
    request->resultRef = country->ref;
    return 1;
}

// ---------------------------------------------------------------------------
// Scout lists and assignments.

std::int32_t ScoutReportPlayers(ui::cUI_FieldRequest* request) {
    const UserManager* user = CurrentUserManager();
    if (!user) return 0;
    if (!request->source || !request->source->CreateRowSource(1)) return 0;
    RefList* rows = request->source->GetRefRows();
    if (!rows || !rows->Allocate(kScoutReportRows)) return 0;
    // The report slots are walked in their stored order, and those without a player are passed
    // over, so the rows close up and a row number is not a slot number.
    for (const ScoutReportSlot& slot : user->scoutReports) {
        const ObjectRef player = slot.report.player;
        if (!player.IsNull() && player.type == ObjectType::kPlayer) rows->Add(player);
    }
    return 1;
}

void ScoutKindName(ui::cUI_FieldRequest& request) {
    // Only the type matters for the name; index 1 merely makes the reference non-null and doesn't
    // point to a particular scout.
    const char* name = refs::GetTypeName(ObjectRef{1, ObjectType::kScout});
    request.SetText(name ? name : "");
}

std::int32_t AssignToClub(ui::cUI_FieldRequest* request) {
    // In mode 0 the field is only being shown and supplies the scout's type name as its text. The
    // order itself is given only in another mode.
    if (request->mode == 0) {
        ScoutKindName(*request);
        return 1;
    }
    // WATCH leads back to the staff page, which says whom he went to watch.
    const ObjectRef club = request->GetRefOfType(ObjectType::kClub);
    const ObjectRef scoutRef = request->GetRefOfType(ObjectType::kScout);
    Scout* scout = refs::ToScout(scoutRef);
    const Club* watched = club.IsClub() ? refs::ToClub(club) : nullptr;
    // The scout is tested before the club, so when both are missing the notice speaks of the
    // scout. Returning 0 does not take back the notice already passed.
    if (!scout) {
        PassActionNotice(kNoScoutToSendText);
        return 0;
    }
    if (!watched) {
        PassActionNotice(kNoClubToWatchText);
        return 0;
    }
    // The assignment is taken as a copy, changed in one field and stored again, so the scout's
    // country, ages and filters survive an order to watch a club. Changing the copy alone would
    // have no effect.
    ScoutAssignment order = scout->GetAssignment();
    order.club = club;
    scout->SetAssignment(order);
    // The message is posted after the new assignment is stored, so the scout already holds the
    // club when it goes out.
    scout->PostMessage380();
    PassActionNotice(kScoutWatchingText, watched->GetName());
    return 1;
}

// The player-search settings as a scout's search order.
void CopySearchOrder(Scout& scout, const PlayerSearchSettings& settings) {
    // The order goes through the scout's own assignment, so that a search of
    // another country starts without the players the last one found.
    ScoutAssignment order = scout.GetAssignment();
    // A setting that names no country leaves the scout searching in the one he already has.
    if (settings.clubCountry.type == ObjectType::kCountry) order.country = settings.clubCountry;
    // Translates the screen's position groups into the scout's filter codes: 8 becomes 5, 9
    // becomes 4, and 10, 11 and 12 become 1, 2 and 3 by subtracting 9. Any other group keeps the
    // scout's present filter.
    switch (settings.positionGroup) {
        case 8:
            order.positionFilter = 5;
            break;
        case 9:
            order.positionFilter = 4;
            break;
        case 10:
        case 11:
        case 12:
            order.positionFilter = settings.positionGroup - 9;
            break;
        default:
            break;
    }
    struct Ages {
        std::int32_t band, low, high;
    };
    // Each band appears once, so at most one entry applies: band 4 sets ages 21 to 25, and band 1
    // the whole span from 16 to 45. A band missing from the list, such as 2, leaves the scout's
    // age limits as they are.
    for (const Ages& a : {Ages{1, 16, 45}, Ages{3, 16, 20}, Ages{4, 21, 25}, Ages{5, 26, 30}, Ages{6, 31, 35},
                          Ages{7, 36, 45}}) {
        if (a.band != settings.ageBand) continue;
        order.minAge = a.low;
        order.maxAge = a.high;
    }
    // The side the screen shows; a code outside the list keeps the scout's.
    if (const SearchSide* side = SideOfSearchCode(settings.side)) order.sideFilter = side->scoutFilter;
    scout.SetAssignment(order);
}

std::int32_t SendOnSearch(ui::cUI_FieldRequest* request) {
    if (request->mode == 0) {
        ScoutKindName(*request);
        return 1;
    }
    // SEND leads back to the staff page, which says whether he went.
    Scout* scout = refs::ToScout(request->GetRefOfType(ObjectType::kScout));
    if (!scout) {
        PassActionNotice(kNoScoutToSendText);
        return 0;
    }
    // The order is built from the shared player-search settings, including the country that
    // ScoutCountryChoice puts there. It must be stored before the message is posted.
    CopySearchOrder(*scout, PlayerSearch());
    scout->PostMessage377();
    PassActionNotice(kScoutSentText);
    return 1;
}

// Serves two kinds of call, told apart by request->source. Without a source it builds the choice
// list in the owner's row source and returns the number of rows; with one it answers for a single
// row, returning 1 and making that row's country the search country.
std::int32_t ScoutCountryChoice(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    if (!request->source) {
        ui::cUI_SheetSource* holder = request->owner ? request->owner->GetRowSource() : nullptr;
        if (!holder || !holder->CreateRowSource(1)) return 0;
        RefList* rows = holder->GetRefRows();
        if (!rows || !rows->Allocate(20)) return 0;
        const UserManager* user = CurrentUserManager();
        // The user's own country is passed so that it can lead the list; without a user an empty
        // reference goes in its place.
        world->Countries().ListActiveUserCountryFirst(*rows, user ? user->GetCountryRef() : ObjectRef{});
        // Hands back the row remembered from the last choice, so a rebuilt list opens on it. What
        // is remembered is a position in the list, not a country.
        request->row = ChosenScoutCountryRow;
        return holder->RowCount();
    }
    ChosenScoutCountryRow = request->row;
    // The rows were put into the owner's row source when the list was built, so that is where they
    // are read from; the request's own source serves only when there is no owner.
    ui::cUI_SheetSource* holder = request->owner ? request->owner->GetRowSource() : request->source;
    const ObjectRef ref = holder ? holder->GetRowRef(request->row) : ObjectRef{};
    const Country* country = ref.type == ObjectType::kCountry ? refs::ToCountry(ref) : nullptr;
    if (!country) return 0;
    request->SetText(country->GetName());
    // The choice goes into the shared search settings, and CopySearchOrder picks it up from there
    // when the scout is sent off.
    PlayerSearch().clubCountry = country->ref;
    request->resultRef = country->ref;
    SetFlagPicture(*request, country->ref.index);
    return 1;
}

}  // namespace

void RegisterFieldsContext10(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 10;
    registry.RegisterField(kContext, 80, NameField<CommercialOf>, 0);
    // Attribute numbers start at 1 in all four contexts, and what each stands for depends on the
    // staff class the resolver returns.
    registry.RegisterField(kContext, 241, AttributeField<CommercialOf, 1>, 0);
    registry.RegisterField(kContext, 242, AttributeField<CommercialOf, 2>, 0);
    registry.RegisterField(kContext, 243, AttributeField<CommercialOf, 3>, 0);
    registry.RegisterField(kContext, 592, StandingField<CommercialOf, 2>, 0);
}

void RegisterFieldsContext9(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 9;
    registry.RegisterField(kContext, 79, NameField<PhysioOf>, 0);
    registry.RegisterField(kContext, 238, AttributeField<PhysioOf, 1>, 0);
    registry.RegisterField(kContext, 239, AttributeField<PhysioOf, 2>, 0);
    registry.RegisterField(kContext, 240, AttributeField<PhysioOf, 3>, 0);
    registry.RegisterField(kContext, 591, StandingField<PhysioOf, 2>, 0);
}

void RegisterFieldsContext8(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 8;
    registry.RegisterField(kContext, 78, NameField<CoachOf>, 0);
    registry.RegisterField(kContext, 226, AttributeField<CoachOf, 1>, 0);
    registry.RegisterField(kContext, 227, AttributeField<CoachOf, 2>, 0);
    registry.RegisterField(kContext, 228, AttributeField<CoachOf, 3>, 0);
    registry.RegisterField(kContext, 229, AttributeField<CoachOf, 4>, 0);
    registry.RegisterField(kContext, 230, AttributeField<CoachOf, 5>, 0);
    registry.RegisterField(kContext, 231, AttributeField<CoachOf, 5>, 0);
    registry.RegisterField(kContext, 232, AttributeField<CoachOf, 6>, 0);
    registry.RegisterField(kContext, 233, AttributeField<CoachOf, 7>, 0);
    registry.RegisterField(kContext, 234, AttributeField<CoachOf, 8>, 0);
    registry.RegisterField(kContext, 235, AttributeField<CoachOf, 9>, 0);
    registry.RegisterField(kContext, 236, AttributeField<CoachOf, 10>, 0);
    registry.RegisterField(kContext, 237, AttributeField<CoachOf, 11>, 0);
    // Coaches have two standing fields, on questions 4 and 8, where commercial managers and
    // physios have one each on question 2.
    registry.RegisterField(kContext, 589, StandingField<CoachOf, 4>, 0);
    registry.RegisterField(kContext, 590, StandingField<CoachOf, 8>, 0);
}

void RegisterFieldsContext7(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 7;
    registry.RegisterField(kContext, 77, NameField<ScoutOf>, 0);
    registry.RegisterField(kContext, 244, AttributeField<ScoutOf, 1>, 0);
    registry.RegisterField(kContext, 245, AttributeField<ScoutOf, 2>, 0);
    registry.RegisterField(kContext, 246, AttributeField<ScoutOf, 3>, 0);
    registry.RegisterField(kContext, 247, AttributeField<ScoutOf, 4>, 0);
    registry.RegisterField(kContext, 399, PanelPlayers, 0);
    // Fields 403 to 408 come in pairs, a percentage and its remainder to 100, for the three values
    // of the comparison form.
    registry.RegisterField(kContext, 403, PanelValue<0, false>, 0);
    registry.RegisterField(kContext, 404, PanelValue<0, true>, 0);
    registry.RegisterField(kContext, 405, PanelValue<1, false>, 0);
    registry.RegisterField(kContext, 406, PanelValue<1, true>, 0);
    registry.RegisterField(kContext, 407, PanelValue<2, false>, 0);
    registry.RegisterField(kContext, 408, PanelValue<2, true>, 0);
    registry.RegisterField(kContext, 618, ScoutReportPlayers, 0);
    registry.RegisterField(kContext, 619, AssignToClub, 0);
    registry.RegisterField(kContext, 623, SendOnSearch, 0);
    registry.RegisterField(kContext, 624, PanelCountry, 0);
    registry.RegisterField(kContext, 697, ScoutCountryChoice, 0);
}

}  // namespace varnok::frontend
