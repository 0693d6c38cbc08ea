/*
 * Answers the field requests of the negotiation panels: a bid for a player, a loan, a staff
 * contract, the user's own contract and a player's personal terms. Each handler decodes the
 * current user's form from the script player's buffer into a local Panel, then shows one term or
 * changes it and encodes the form back. No form is kept between calls, so a change lasts only once
 * Store has run. Apart from the fee, a bid's terms live in its TransferRecord and the form holds
 * copies. Handlers return 0 when the form, record or person they need is not there.
 */
#include "frontend/negotiation_fields.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "economy/loan.h"
#include "economy/money_formatter.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "frontend/field_format.h"
#include "frontend/field_text.h"
#include "inbox/scripts/script_forms.h"
#include "inbox/scripts/script_player.h"
#include "people/person.h"
#include "people/player.h"
#include "people/playing_position.h"
#include "people/portrait_name.h"
#include "ui/elements/data_field.h"
#include "ui/elements/select_box.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace {

using ui::cUI_FieldRequest;

// The floor applied to every stepped money term before the row's own limits. A row whose minimum
// and maximum are both 0 therefore still ends at 0: the amount is first raised to 500, then
// brought down by the row's maximum.
constexpr std::int32_t kLowestAmount = 500;
// The money step table of the negotiation screens.
constexpr std::int32_t kMoneyTable = 1;

// Language text numbers. Months and years each have a singular and a plural text, and the singular
// is used for exactly 1, so 0 takes the plural.
constexpr std::int32_t kMonthString = 248;
constexpr std::int32_t kMonthsString = 255;
constexpr std::int32_t kYearString = 247;
constexpr std::int32_t kYearsString = 326;
// The texts for a loan's option flag: this one for any non-zero flag, the next for 0.
constexpr std::int32_t kOptionSetString = 466;
constexpr std::int32_t kOptionClearString = 467;

// The row counts that the choice fields return to a count query. Rows run from 0, so eight year
// rows are 0 to 7 and stand for 1 to 8 years.
constexpr std::int32_t kContractYearChoices = 8;
constexpr std::int32_t kLoanDurationChoices = 3;
constexpr std::int32_t kWageShareChoices = 5;
// The percentage of row 0; each further row adds 10, so row 3 is 50 + 30 = 80 %.
constexpr std::int32_t kWageShareBase = 50;
// The portrait variant the staff-terms panel shows.
constexpr std::int32_t kPortraitMood = 50;

// The current user's form of one shape. A form is found only when there is
// a current user with a script player whose buffer holds exactly a form of
// this shape: a form of another kind is never read as this one, so a step
// can never write one form's terms over another's bytes.
template <typename Form>
struct Panel {
    // Set by Load. Kind and Store use it without a test, so they may be called only after Load has
    // returned true.
    ScriptPlayer* player = nullptr;
    // A decoded copy of the buffer: changes made here reach the script player only through Store.
    Form form;

    // Fails without a world, a current user, a script player or a form, and when the buffer does
    // not decode. After a failure the form's contents must not be used.
    bool Load() {
        GameWorld* world = CurrentWorld();
        if (!world || !world->Users().CurrentUser()) return false;
        player = world->GetUserScriptPlayer();
        if (!player || !player->HasForm() || !DecodeForm(player->Buffer(), form)) return false;
        // Encoding the decoded form again gives the length this shape takes. A buffer of any other
        // length is refused even though it decoded, which is how PendingOfferWords can try one
        // shape after another.
        return EncodeForm(form).size() == player->Buffer().size();
    }
    // The kind of form the shown prompt waits on: its pending deferred action.
    std::int32_t Kind() const { return player->Prompt().pendingAction; }
    // Replaces the whole buffer, not just the changed row. A handler that returns before this call
    // leaves the stored form as it was.
    void Store() { player->SetBuffer(EncodeForm(form)); }
};

// A money term moved by the step (2 up, 1 down, else kept) by the money step
// of the range holding the amount; then held to 500 .. limit, and to the
// form row's own limits, the row's minimum last so that a raised bid never
// falls below the fee it has to beat.
std::int32_t StepMoneyTerm(const FormRow& row, std::int32_t step, std::int32_t limit) {
    // Worked out in 64 bits, so that a step cannot wrap past the 32-bit range before the limits
    // below are applied.
    std::int64_t amount = row.value;
    // The step size is looked up from the amount before the move in both directions, so a step up
    // followed by a step down across the edge of a range need not return to the same figure.
    if (step == ui::UIP_SELECTBOX::kStepRight) amount += ui::MoneyAdjustStep(row.value, kMoneyTable);
    if (step == ui::UIP_SELECTBOX::kStepLeft) amount -= ui::MoneyAdjustStep(row.value, kMoneyTable);
    if (amount < kLowestAmount) amount = kLowestAmount;
    // The same as amount >= limit. With a limit of 250000, an amount of 249000 raised by 2500
    // gives 251500 and is held to 250000.
    if (amount > limit - 1) amount = limit;
    // A row whose maximum lies below its minimum sets no limits, and only 500 and the caller's
    // limit hold. Otherwise the row's minimum has the last word and may lift the amount above that
    // limit.
    if (row.maximum >= row.minimum) {
        amount = std::min<std::int64_t>(amount, row.maximum);
        amount = std::max<std::int64_t>(amount, row.minimum);
    }
    return static_cast<std::int32_t>(amount);
}

// The money term of a panel: without a selection box nothing happens (1).
template <typename Form>
std::int32_t MoneyTerm(cUI_FieldRequest* request, FormRow Form::*term, std::int32_t limit) {
    // Tested before the form is loaded, so a request without a source reports 1 even when there is
    // no form, and leaves the request and the buffer untouched.
    if (!request->source) return 1;
    Panel<Form> panel;
    if (!panel.Load()) return 0;
    FormRow& row = panel.form.*term;
    // Runs for a request without a step too: a stored amount outside the limits is pulled inside
    // them, shown and stored the first time the field is asked.
    row.value = StepMoneyTerm(row, request->step, limit);
    SetMoney(*request, row.value);
    panel.Store();
    return 1;
}

// Writes only the text; the caller sets the request's value itself, unlike SetPercentText,
// SetMonthsText and ShowCount, which set both.
void SetYearsText(cUI_FieldRequest* request, std::int32_t years) {
    request->Format("%d %s", years, LanguageText(years == 1 ? kYearString : kYearsString));
}

// Contract years as a choice of eight rows, 1 to 8 years.
template <typename Form>
std::int32_t YearsChoice(cUI_FieldRequest* request, FormRow Form::*term) {
    Panel<Form> panel;
    if (!panel.Load()) return 0;
    FormRow& row = panel.form.*term;
    // The count query only reports: it selects the row of the stored years (3 years is row 2) and
    // returns the number of rows without storing anything.
    if (request->IsCountQuery()) {
        request->row = row.value - 1;
        return kContractYearChoices;
    }
    // Any other call takes the request's row as the choice, so row 2 stores 3 years. The row is
    // not checked against the eight choices here; the caller must keep it in 0 to 7.
    row.value = request->row + 1;
    request->value = row.value;
    SetYearsText(request, row.value);
    panel.Store();
    return 1;
}

// The short name, reference and position colour of a panel's player; 0 when
// he does not resolve.
std::int32_t ShowPlayer(cUI_FieldRequest* request, const Player* player) {
    // The callers pass on whatever the reference resolved to, so this is the one test for a player
    // who is not there. It comes before the request is written to.
    if (!player) return 0;
    char name[128] = {};
    player->GetShortName(name, sizeof(name));
    request->SetText(name);
    request->resultRef = player->GetRef();
    const PositionColour colour = GroupColourOf(player->GetPosition().Group());
    request->colour = {colour.red, colour.green, colour.blue, colour.alpha};
    return 1;
}

// ---- context 27: a bid for a player ----

// The panel kinds whose bid the user may change.
bool IsEditableBid(std::int32_t kind) {
    // The kinds are values of the prompt's pending action. Only the stepping bid fields ask this;
    // the Shown fields work for any kind as long as the form is a bid.
    return kind == 28 || kind == 30 || kind == 38;
}

// Finds the record by the id kept in the form. An id that is no longer found, or whose record is
// not in use, gives null, so callers must test the result each time.
TransferRecord* BidRecord(const BidForm& form) {
    GameWorld* world = CurrentWorld();
    TransferRecord* record = world ? world->Transfers().FindById(form.record) : nullptr;
    return record && record->InUse() ? record : nullptr;
}

// Sets the figure as well as the text. LoanWageShare reads request->value back after this call to
// store the share.
void SetPercentText(cUI_FieldRequest* request, std::int32_t percent) {
    request->value = percent;
    request->Format("%d%%", percent);
}

// Sets the figure and its text together; 1 takes the singular word, any other number the plural.
void SetMonthsText(cUI_FieldRequest* request, std::int32_t months) {
    request->value = months;
    request->Format("%d %s", months, LanguageText(months == 1 ? kMonthString : kMonthsString));
}

// Moves the fee in the form only; the record's fee is not written here. It differs from MoneyTerm
// in the test of the panel's kind and in refreshing the form's copy of the up-front share.
std::int32_t BidFee(cUI_FieldRequest* request) {
    if (!request->source) return 1;
    Panel<BidForm> panel;
    if (!panel.Load() || !IsEditableBid(panel.Kind())) return 0;
    panel.form.fee.value = StepMoneyTerm(panel.form.fee, request->step, 50000000);
    SetMoney(*request, panel.form.fee.value);
    // A missing record does not stop the fee from changing: only the refresh of the up-front copy
    // is left out. The other bid terms return 0 in that case.
    if (const TransferRecord* record = BidRecord(panel.form)) {
        panel.form.upfrontPercent.value = record->GetUpfrontPercent();
    }
    panel.Store();
    return 1;
}

// One stepped term of the bid's record: the record's own operation moves
// it (and refuses a step its rules forbid); the form keeps a copy of the
// changed figure and of the up-front share.
struct RecordTerm {
    // The record's own operations for one step up and one step down. Their results are not used;
    // the figure is read again afterwards.
    std::int32_t (TransferRecord::*up)();
    std::int32_t (TransferRecord::*down)();
    // The form row that receives the figure after the step.
    FormRow BidForm::*copy;
    // Reads the term from the record, for the stepping field and for its Shown counterpart alike,
    // so both give the same figure.
    std::int32_t (*read)(const TransferRecord& record);
    // Writes the figure into the request with its unit: a percentage, a number of months or a
    // plain count.
    void (*show)(cUI_FieldRequest* request, std::int32_t value);
};

// Steps the record first, then reads the term back and copies it to the form and the request. A
// step the record refuses thus shows the unchanged figure and still returns 1. With neither step
// value, the call only refreshes the copies.
std::int32_t StepRecordTerm(cUI_FieldRequest* request, const RecordTerm& term) {
    if (!request->source) return 1;
    Panel<BidForm> panel;
    if (!panel.Load() || !IsEditableBid(panel.Kind())) return 0;
    TransferRecord* record = BidRecord(panel.form);
    if (!record) return 0;
    // The record changes at once, before the form is stored. The tests above must therefore all
    // have passed by this point, or the record would move while the form kept the old figure.
    if (request->step == ui::UIP_SELECTBOX::kStepRight) (record->*term.up)();
    if (request->step == ui::UIP_SELECTBOX::kStepLeft) (record->*term.down)();
    const std::int32_t value = term.read(*record);
    (panel.form.*term.copy).value = value;
    // Copied after every term, not just the up-front one, because a step may move the up-front
    // share as well: the instalment field works by changing it.
    panel.form.upfrontPercent.value = record->GetUpfrontPercent();
    term.show(request, value);
    panel.Store();
    return 1;
}

// For the appearance and goal targets, which are plain numbers without a unit.
void ShowCount(cUI_FieldRequest* request, std::int32_t value) {
    request->value = value;
    request->Format("%d", value);
}

// These readers are free functions so that their addresses fit the plain function pointer in
// RecordTerm, which takes the record by reference.
std::int32_t ReadUpfront(const TransferRecord& r) {
    return r.GetUpfrontPercent();
}
std::int32_t ReadMonths(const TransferRecord& r) {
    return r.GetInstalmentMonths();
}
std::int32_t ReadAppearanceTarget(const TransferRecord& r) {
    return r.GetAppearanceTarget();
}
std::int32_t ReadAppearancePercent(const TransferRecord& r) {
    return r.GetAppearancePercent();
}
std::int32_t ReadGoalTarget(const TransferRecord& r) {
    return r.GetGoalTarget();
}
std::int32_t ReadGoalPercent(const TransferRecord& r) {
    return r.GetGoalPercent();
}
std::int32_t ReadInstalmentPercent(const TransferRecord& r) {
    return r.GetInstalmentPercent();
}
std::int32_t ReadSellOn(const TransferRecord& r) {
    return r.GetSellOnPercent();
}

using TR = TransferRecord;
// The copy here is the up-front row itself, so StepRecordTerm writes that row twice with the same
// figure.
constexpr RecordTerm kUpfront{&TR::RaiseUpfront, &TR::LowerUpfront, &BidForm::upfrontPercent, ReadUpfront,
                              SetPercentText};
constexpr RecordTerm kMonths{&TR::AddInstalmentMonth, &TR::RemoveInstalmentMonth, &BidForm::instalmentMonths,
                             ReadMonths, SetMonthsText};
constexpr RecordTerm kAppearanceTarget{&TR::RaiseAppearanceTarget, &TR::LowerAppearanceTarget,
                                       &BidForm::appearanceTarget, ReadAppearanceTarget, ShowCount};
constexpr RecordTerm kAppearancePercent{&TR::RaiseAppearancePercent, &TR::LowerAppearancePercent,
                                        &BidForm::appearancePercent, ReadAppearancePercent, SetPercentText};
constexpr RecordTerm kGoalTarget{&TR::RaiseGoalTarget, &TR::LowerGoalTarget, &BidForm::goalTarget,
                                 ReadGoalTarget, ShowCount};
constexpr RecordTerm kGoalPercent{&TR::RaiseGoalPercent, &TR::LowerGoalPercent, &BidForm::goalPercent,
                                  ReadGoalPercent, SetPercentText};
// Raising the up-front share lowers what is left for the instalments.
constexpr RecordTerm kInstalmentPercent{&TR::RaiseUpfront, &TR::LowerUpfront, &BidForm::instalmentPercent,
                                        ReadInstalmentPercent, SetPercentText};
constexpr RecordTerm kSellOn{&TR::RaiseSellOnPercent, &TR::LowerSellOnPercent, &BidForm::sellOnPercent,
                             ReadSellOn, SetPercentText};

// The bid handlers only choose a RecordTerm; the tests, the step and the storing are all in
// StepRecordTerm.
std::int32_t BidUpfront(cUI_FieldRequest* r) {
    return StepRecordTerm(r, kUpfront);
}
std::int32_t BidMonths(cUI_FieldRequest* r) {
    return StepRecordTerm(r, kMonths);
}
std::int32_t BidAppearanceTarget(cUI_FieldRequest* r) {
    return StepRecordTerm(r, kAppearanceTarget);
}
std::int32_t BidAppearancePercent(cUI_FieldRequest* r) {
    return StepRecordTerm(r, kAppearancePercent);
}
std::int32_t BidGoalTarget(cUI_FieldRequest* r) {
    return StepRecordTerm(r, kGoalTarget);
}
std::int32_t BidGoalPercent(cUI_FieldRequest* r) {
    return StepRecordTerm(r, kGoalPercent);
}
std::int32_t BidInstalmentPercent(cUI_FieldRequest* r) {
    return StepRecordTerm(r, kInstalmentPercent);
}
std::int32_t BidSellOn(cUI_FieldRequest* r) {
    return StepRecordTerm(r, kSellOn);
}

// The shown terms: the fee from the form, the rest from the bid's record,
// whatever the panel kind.
std::int32_t ShownRecordTerm(cUI_FieldRequest* request, const RecordTerm& term) {
    // Uses just the read and show parts of the term. It never steps the record or stores the form,
    // and it needs no source, so it can serve a panel that only displays the bid.
    Panel<BidForm> panel;
    if (!panel.Load()) return 0;
    const TransferRecord* record = BidRecord(panel.form);
    if (!record) return 0;
    term.show(request, term.read(*record));
    return 1;
}

// Shows the fee exactly as stored, without the limits that BidFee applies, and works even when the
// bid's record is gone.
std::int32_t ShownFee(cUI_FieldRequest* request) {
    Panel<BidForm> panel;
    if (!panel.Load()) return 0;
    SetMoney(*request, panel.form.fee.value);
    return 1;
}
std::int32_t ShownUpfront(cUI_FieldRequest* r) {
    return ShownRecordTerm(r, kUpfront);
}
std::int32_t ShownMonths(cUI_FieldRequest* r) {
    return ShownRecordTerm(r, kMonths);
}
std::int32_t ShownAppearanceTarget(cUI_FieldRequest* r) {
    return ShownRecordTerm(r, kAppearanceTarget);
}
std::int32_t ShownAppearancePercent(cUI_FieldRequest* r) {
    return ShownRecordTerm(r, kAppearancePercent);
}
std::int32_t ShownGoalTarget(cUI_FieldRequest* r) {
    return ShownRecordTerm(r, kGoalTarget);
}
std::int32_t ShownGoalPercent(cUI_FieldRequest* r) {
    return ShownRecordTerm(r, kGoalPercent);
}
std::int32_t ShownInstalmentPercent(cUI_FieldRequest* r) {
    return ShownRecordTerm(r, kInstalmentPercent);
}
std::int32_t ShownSellOn(cUI_FieldRequest* r) {
    return ShownRecordTerm(r, kSellOn);
}

std::int32_t BidPlayer(cUI_FieldRequest* request) {
    Panel<BidForm> panel;
    if (!panel.Load()) return 0;
    return ShowPlayer(request, refs::ToPlayer(panel.form.player));
}

// The share of the fee that no clause holds back.
std::int32_t ShownPlainShare(cUI_FieldRequest* request) {
    Panel<BidForm> panel;
    if (!panel.Load()) return 0;
    const TransferRecord* record = BidRecord(panel.form);
    if (!record) return 0;
    // With 10 % held for appearances and 15 % for goals, this shows 100 - 10 - 15 = 75 %. The
    // figure is worked out on each request and kept nowhere.
    SetPercentText(request, 100 - record->GetAppearancePercent() - record->GetGoalPercent());
    return 1;
}

// ---- context 28: a loan ----

// The loan panel of a loan conversation (kinds 24 and 31).
bool LoadLoan(Panel<LoanForm>& panel) {
    // Load must come first, because Kind reads through the player pointer that Load sets; the &&
    // stops before Kind when loading fails.
    return panel.Load() && (panel.Kind() == 24 || panel.Kind() == 31);
}

// The value keeps the flag byte as it is, while the text knows only zero and non-zero.
void SetOptionText(cUI_FieldRequest* request, std::int32_t flag) {
    request->value = flag;
    request->SetText(LanguageText(flag != 0 ? kOptionSetString : kOptionClearString));
}

std::int32_t LoanDuration(cUI_FieldRequest* request) {
    Panel<LoanForm> panel;
    if (!LoadLoan(panel)) return 0;
    if (request->IsCountQuery()) {
        // The stored duration is the row number itself, unlike contract years, where the row is
        // one less than the stored figure.
        request->row = panel.form.duration.value;
        return kLoanDurationChoices;
    }
    request->value = request->row;
    request->SetText(LoanDurationText(request->row));
    // Stores the requested row, 0 to 2, as the duration. The words for it come from
    // LoanDurationText, which ShownLoanDuration uses for the same figure.
    panel.form.duration.value = request->row;
    panel.Store();
    return 1;
}

// Rows 0..4 offer 50 % to 90 %; a stored share outside them selects the
// nearest row (the form allows up to 100 %).
std::int32_t LoanWageShare(cUI_FieldRequest* request) {
    Panel<LoanForm> panel;
    if (!LoadLoan(panel)) return 0;
    if (request->IsCountQuery()) {
        const std::int32_t share = panel.form.wageShare.value;
        // The division rounds down: a stored 75 gives 25 / 10 = row 2, which is 70 %, and 100
        // gives 5, held to row 4, which is 90 %. The query does not change the stored share; that
        // happens only when a row is asked for.
        request->row =
            share < kWageShareBase ? 0 : std::min((share - kWageShareBase) / 10, kWageShareChoices - 1);
        return kWageShareChoices;
    }
    SetPercentText(request, kWageShareBase + 10 * request->row);
    // Relies on SetPercentText having just put the share into request->value, so the two lines
    // must stay in this order.
    panel.form.wageShare.value = request->value;
    panel.Store();
    return 1;
}

std::int32_t LoanOption(cUI_FieldRequest* request) {
    Panel<LoanForm> panel;
    if (!LoadLoan(panel)) return 0;
    // A reference into the form, so that flipping it changes what Store encodes. ShownLoanOption
    // reads the same byte.
    std::uint8_t& flag = panel.form.bytes[3];
    // Only a request with a non-zero mode flips the flag and stores the form; mode 0 just shows
    // it. Any non-zero flag turns to 0, and 0 turns to 1.
    if (request->mode != 0) {
        flag = flag != 0 ? 0 : 1;
        panel.Store();
    }
    SetOptionText(request, flag);
    return 1;
}

std::int32_t ShownLoanDuration(cUI_FieldRequest* request) {
    Panel<LoanForm> panel;
    if (!LoadLoan(panel)) return 0;
    request->value = panel.form.duration.value;
    request->SetText(LoanDurationText(panel.form.duration.value));
    return 1;
}

std::int32_t ShownLoanWageShare(cUI_FieldRequest* request) {
    Panel<LoanForm> panel;
    if (!LoadLoan(panel)) return 0;
    // Shows the exact stored share, so 75 reads as 75 % here although the choice field would
    // select the 70 % row.
    SetPercentText(request, panel.form.wageShare.value);
    return 1;
}

std::int32_t ShownLoanOption(cUI_FieldRequest* request) {
    Panel<LoanForm> panel;
    if (!LoadLoan(panel)) return 0;
    SetOptionText(request, panel.form.bytes[3]);
    return 1;
}

std::int32_t LoanPlayer(cUI_FieldRequest* request) {
    Panel<LoanForm> panel;
    if (!LoadLoan(panel)) return 0;
    // The lookup may give no player; ShowPlayer then returns 0.
    return ShowPlayer(request, refs::ToPlayerUnchecked(panel.form.player));
}

// ---- context 29: a staff member's contract ----

std::int32_t StaffYears(cUI_FieldRequest* r) {
    return YearsChoice(r, &StaffTermsForm::years);
}
std::int32_t StaffSalary(cUI_FieldRequest* r) {
    // The last argument is the ceiling of the term, here 1000000. The form's row can narrow it
    // further.
    return MoneyTerm(r, &StaffTermsForm::salary, 1000000);
}

// Resolves the person before touching the request, then gives his full name, his reference and the
// name of his portrait. The value is the request's row counted from 1, not a figure from the form.
std::int32_t StaffPerson(cUI_FieldRequest* request) {
    Panel<StaffTermsForm> panel;
    if (!panel.Load()) return 0;
    const Person* person = refs::ResolvePerson(panel.form.person);
    if (!person) return 0;
    request->value = request->row + 1;
    char name[128] = {};
    person->GetFullName(name, sizeof(name));
    request->SetText(name);
    request->resultRef = panel.form.person;
    PortraitName(request->iconName.data(), request->iconName.size(), panel.form.person, kPortraitMood);
    return 1;
}

// ---- context 30: the user's own contract ----

std::int32_t ManagerSalary(cUI_FieldRequest* r) {
    // The handlers of this panel differ only in the form row and the ceiling they pass on. None of
    // them tests the panel's kind: a form of the right shape is enough.
    return MoneyTerm(r, &ManagerTermsForm::salary, 5000000);
}
std::int32_t ManagerYears(cUI_FieldRequest* r) {
    return YearsChoice(r, &ManagerTermsForm::years);
}
std::int32_t ManagerBonus1(cUI_FieldRequest* r) {
    return MoneyTerm(r, &ManagerTermsForm::bonus1, 2000000);
}
std::int32_t ManagerBonus2(cUI_FieldRequest* r) {
    return MoneyTerm(r, &ManagerTermsForm::bonus2, 500000);
}
std::int32_t ManagerBonus3(cUI_FieldRequest* r) {
    return MoneyTerm(r, &ManagerTermsForm::bonus3, 500000);
}

// ---- context 31: a player's personal terms ----

std::int32_t TermsWage(cUI_FieldRequest* r) {
    // The wage has a ceiling of 250000, the two bonuses below 50000 each and the signing fee
    // 10000000; MoneyTerm applies them together with the row's own limits.
    return MoneyTerm(r, &TermsForm::wage, 250000);
}
std::int32_t TermsYears(cUI_FieldRequest* r) {
    return YearsChoice(r, &TermsForm::years);
}
std::int32_t TermsGoalBonus(cUI_FieldRequest* r) {
    return MoneyTerm(r, &TermsForm::goalBonus, 50000);
}
std::int32_t TermsCleanSheetBonus(cUI_FieldRequest* r) {
    return MoneyTerm(r, &TermsForm::cleanSheetBonus, 50000);
}
std::int32_t TermsSigningFee(cUI_FieldRequest* r) {
    return MoneyTerm(r, &TermsForm::signingFee, 10000000);
}

std::int32_t TermsPlayer(cUI_FieldRequest* request) {
    Panel<TermsForm> panel;
    if (!panel.Load()) return 0;
    return ShowPlayer(request, refs::ToPlayerUnchecked(panel.form.player));
}

// The words of the answer that sends a waiting form: the offer named by
// its leading figure.
constexpr std::int32_t kOfferFeeString = 1001;
// The offer texts differ by form: the fee for a bid, the wage for a player's terms, a salary for a
// staff contract, and a text of its own for the salary the user asks for himself.
constexpr std::int32_t kOfferWageString = 1002;
constexpr std::int32_t kOfferSalaryString = 1003;
constexpr std::int32_t kAskSalaryString = 1004;
constexpr std::int32_t kForString = 1005;
// Stands for the whole sentence when the form is none of the four shapes that PendingOfferWords
// tries.
constexpr std::int32_t kTermsAsTheyStandString = 1006;

// The amount as money, without the blank the formatter may lead with.
std::string MoneyText(std::int32_t amount) {
    const MoneyFormatter* money = GetMoneyFormatter();
    // Without a formatter the bare digits are used, so the sentence still carries its amount.
    std::string text = money ? money->Format(amount, 1) : std::to_string(amount);
    // Removes all leading blanks, since OfferWords puts its own single blank before the amount.
    // Text made only of blanks becomes empty.
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// "<words> <amount>." or, with years, "<words> <amount> for <n> years.".
std::string OfferWords(std::int32_t words, std::int32_t amount, std::int32_t years = 0) {
    // The copy into a std::string is needed for the + that follows: two plain character pointers
    // cannot be added.
    std::string text = std::string(LanguageText(words)) + " " + MoneyText(amount);
    // A bid passes no years and gets the default 0, which leaves the whole "for" part out.
    if (years > 0) {
        text += std::string(" ") + LanguageText(kForString) + " " + std::to_string(years) + " " +
                LanguageText(years == 1 ? kYearString : kYearsString);
    }
    return text + ".";
}

}  // namespace

// Gives an empty string when there is no world or script player, when the prompt has no pending
// action or when there is no form. Otherwise it tries the four shapes in turn, and the first whose
// Load succeeds names the offer. It changes nothing: no panel is stored.
std::string PendingOfferWords() {
    GameWorld* world = CurrentWorld();
    const ScriptPlayer* player = world ? world->GetUserScriptPlayer() : nullptr;
    if (!player || player->Prompt().pendingAction == 0 || !player->HasForm()) return {};
    // The panel lives only within its if statement, so each attempt decodes the buffer into a
    // fresh form and leaves nothing behind for the next.
    if (Panel<BidForm> bid; bid.Load()) return OfferWords(kOfferFeeString, bid.form.fee.value);
    if (Panel<TermsForm> terms; terms.Load())
        return OfferWords(kOfferWageString, terms.form.wage.value, terms.form.years.value);
    if (Panel<StaffTermsForm> staff; staff.Load())
        return OfferWords(kOfferSalaryString, staff.form.salary.value, staff.form.years.value);
    if (Panel<ManagerTermsForm> own; own.Load())
        return OfferWords(kAskSalaryString, own.form.salary.value, own.form.years.value);
    // Reached by a form that fits none of the shapes above; the loan form, for one, is not tried.
    return LanguageText(kTermsAsTheyStandString);
}

// Fields 375 to 383 change the bid, and 634 to 642 show the same nine terms in the same order
// without changing them. A new term needs an entry in both runs if it is to be both stepped and
// displayed.
void RegisterFieldsContext27(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 27;
    registry.RegisterField(kContext, 375, BidFee, 0);
    registry.RegisterField(kContext, 376, BidUpfront, 0);
    registry.RegisterField(kContext, 377, BidMonths, 0);
    registry.RegisterField(kContext, 378, BidAppearanceTarget, 0);
    registry.RegisterField(kContext, 379, BidAppearancePercent, 0);
    registry.RegisterField(kContext, 380, BidGoalTarget, 0);
    registry.RegisterField(kContext, 381, BidGoalPercent, 0);
    registry.RegisterField(kContext, 382, BidInstalmentPercent, 0);
    registry.RegisterField(kContext, 383, BidSellOn, 0);
    registry.RegisterField(kContext, 634, ShownFee, 0);
    registry.RegisterField(kContext, 635, ShownUpfront, 0);
    registry.RegisterField(kContext, 636, ShownMonths, 0);
    registry.RegisterField(kContext, 637, ShownAppearanceTarget, 0);
    registry.RegisterField(kContext, 638, ShownAppearancePercent, 0);
    registry.RegisterField(kContext, 639, ShownGoalTarget, 0);
    registry.RegisterField(kContext, 640, ShownGoalPercent, 0);
    registry.RegisterField(kContext, 641, ShownInstalmentPercent, 0);
    registry.RegisterField(kContext, 642, ShownSellOn, 0);
    registry.RegisterField(kContext, 643, BidPlayer, 0);
    registry.RegisterField(kContext, 705, ShownPlainShare, 0);
}

// Fields 384 to 386 change the loan's duration, wage share and option; 626 to 628 show the same
// three in that order.
void RegisterFieldsContext28(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 28;
    registry.RegisterField(kContext, 384, LoanDuration, 0);
    registry.RegisterField(kContext, 385, LoanWageShare, 0);
    registry.RegisterField(kContext, 386, LoanOption, 0);
    registry.RegisterField(kContext, 626, ShownLoanDuration, 0);
    registry.RegisterField(kContext, 627, ShownLoanWageShare, 0);
    registry.RegisterField(kContext, 628, ShownLoanOption, 0);
    registry.RegisterField(kContext, 629, LoanPlayer, 0);
}

// This panel has no separate Shown fields: the years and salary handlers both show their term and
// store it.
void RegisterFieldsContext29(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 29;
    registry.RegisterField(kContext, 387, StaffYears, 0);
    registry.RegisterField(kContext, 388, StaffSalary, 0);
    registry.RegisterField(kContext, 701, StaffPerson, 0);
}

void RegisterFieldsContext30(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 30;
    registry.RegisterField(kContext, 389, ManagerSalary, 0);
    registry.RegisterField(kContext, 390, ManagerYears, 0);
    registry.RegisterField(kContext, 391, ManagerBonus1, 0);
    registry.RegisterField(kContext, 392, ManagerBonus2, 0);
    registry.RegisterField(kContext, 393, ManagerBonus3, 0);
}

// The signing fee has the number 394, just below the other terms, though it is registered after
// them. The numbers, not the order of these lines, tell the fields apart.
void RegisterFieldsContext31(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 31;
    registry.RegisterField(kContext, 395, TermsWage, 0);
    registry.RegisterField(kContext, 396, TermsYears, 0);
    registry.RegisterField(kContext, 397, TermsGoalBonus, 0);
    registry.RegisterField(kContext, 398, TermsCleanSheetBonus, 0);
    registry.RegisterField(kContext, 394, TermsSigningFee, 0);
    registry.RegisterField(kContext, 648, TermsPlayer, 0);
}

}  // namespace varnok::frontend
