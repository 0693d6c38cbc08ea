/*
 * Turns form structs into the bytes the front end works on and back again. EncodeForm runs a
 * form's Write over a fresh writer and DecodeForm runs its Read over the returned bytes; the two
 * methods must name the same fields in the same order, since the bytes carry no tags. Values read
 * back are taken as they come, and limits are applied later, through FormRow::Clamped, when
 * ApplyPersonalTerms fills a transfer record.
 */
#include "inbox/scripts/script_forms.h"

#include <algorithm>

#include "base/byte_io.h"
#include "economy/transfer_record.h"

namespace varnok {

namespace {

void WriteRow(ByteWriter& out, const FormRow& row) {
    out.i32(row.value);
    out.i32(row.minimum);
    out.i32(row.maximum);
    out.i32(row.step);
}
FormRow ReadRow(ByteReader& in) {
    FormRow row;
    row.value = in.i32();
    row.minimum = in.i32();
    row.maximum = in.i32();
    row.step = in.i32();
    return row;
}
// Rows stored limits first: minimum, maximum, step, value.
void WriteLimitsFirst(ByteWriter& out, const FormRow& row) {
    out.i32(row.minimum);
    out.i32(row.maximum);
    out.i32(row.step);
    out.i32(row.value);
}
FormRow ReadLimitsFirst(ByteReader& in) {
    FormRow row;
    row.minimum = in.i32();
    row.maximum = in.i32();
    row.step = in.i32();
    row.value = in.i32();
    return row;
}

}  // namespace

std::int32_t FormRow::Clamped(std::int32_t lowest, std::int32_t highest) const {
    // Bounding the maximum by low, not by lowest, keeps low <= high even when a row arrives with
    // crossed limits, as std::clamp requires. With limits 1..8, a row of minimum 5, maximum 2 and
    // value 3 gives low 5, high 5 and the answer 5. The caller must pass lowest <= highest.
    const std::int32_t low = std::clamp(minimum, lowest, highest);
    const std::int32_t high = std::clamp(maximum, low, highest);
    return std::clamp(value, low, high);
}

// Three references of 3 bytes and nine rows of 16 make 153 bytes. Read walks the same list, so a
// row added or moved here must change there too.
void BidForm::Write(ByteWriter& out) const {
    buyer.Write(out);
    player.Write(out);
    record.Write(out);
    for (const FormRow* row : {&fee, &appearanceTarget, &appearancePercent, &goalTarget, &goalPercent,
                               &sellOnPercent, &upfrontPercent, &instalmentMonths, &instalmentPercent}) {
        WriteRow(out, *row);
    }
}

bool BidForm::Read(ByteReader& in) {
    buyer = ObjectRef::Read(in);
    player = ObjectRef::Read(in);
    record = ObjectRef::Read(in);
    for (FormRow* row : {&fee, &appearanceTarget, &appearancePercent, &goalTarget, &goalPercent,
                         &sellOnPercent, &upfrontPercent, &instalmentMonths, &instalmentPercent}) {
        *row = ReadRow(in);
    }
    // The reader is asked once, after the last field. The fields have been assigned by then, so on
    // false the caller must drop the form.
    return in.ok();
}

void LoanForm::Write(ByteWriter& out) const {
    player.Write(out);
    club.Write(out);
    WriteLimitsFirst(out, duration);
    WriteLimitsFirst(out, wageShare);
    for (std::uint8_t b : bytes) out.u8(b);
}

bool LoanForm::Read(ByteReader& in) {
    player = ObjectRef::Read(in);
    club = ObjectRef::Read(in);
    duration = ReadLimitsFirst(in);
    wageShare = ReadLimitsFirst(in);
    for (std::uint8_t& b : bytes) b = in.u8();
    return in.ok();
}

void TermsForm::Write(ByteWriter& out) const {
    buyer.Write(out);
    player.Write(out);
    for (const FormRow* row :
         {&wage, &years, &goalBonus, &signingFee, &cleanSheetBonus, &optionB, &optionC, &optionA}) {
        WriteRow(out, *row);
    }
}

bool TermsForm::Read(ByteReader& in) {
    buyer = ObjectRef::Read(in);
    player = ObjectRef::Read(in);
    for (FormRow* row :
         {&wage, &years, &goalBonus, &signingFee, &cleanSheetBonus, &optionB, &optionC, &optionA}) {
        *row = ReadRow(in);
    }
    return in.ok();
}

void ManagerTermsForm::Write(ByteWriter& out) const {
    club.Write(out);
    for (const FormRow* row : {&salary, &years, &bonus1, &bonus2, &bonus3}) WriteRow(out, *row);
}

bool ManagerTermsForm::Read(ByteReader& in) {
    club = ObjectRef::Read(in);
    for (FormRow* row : {&salary, &years, &bonus1, &bonus2, &bonus3}) *row = ReadRow(in);
    return in.ok();
}

void StaffTermsForm::Write(ByteWriter& out) const {
    person.Write(out);
    // Staff rows put the value third, before the step, an order neither row helper writes, so the
    // fields are spelled out here and in Read.
    for (const FormRow* row : {&salary, &years}) {
        out.i32(row->minimum);
        out.i32(row->maximum);
        out.i32(row->value);
        out.i32(row->step);
    }
}

bool StaffTermsForm::Read(ByteReader& in) {
    person = ObjectRef::Read(in);
    for (FormRow* row : {&salary, &years}) {
        row->minimum = in.i32();
        row->maximum = in.i32();
        row->value = in.i32();
        row->step = in.i32();
    }
    return in.ok();
}

void PositionForm::Write(ByteWriter& out) const {
    player.Write(out);
    WriteLimitsFirst(out, position);
}

bool PositionForm::Read(ByteReader& in) {
    player = ObjectRef::Read(in);
    position = ReadLimitsFirst(in);
    return in.ok();
}

void FriendlyDateForm::Write(ByteWriter& out) const {
    ref.Write(out);
    out.u32(date);
    out.i32(home);
}

bool FriendlyDateForm::Read(ByteReader& in) {
    ref = ObjectRef::Read(in);
    date = in.u32();
    home = in.i32();
    return in.ok();
}

template <typename Form>
std::vector<std::uint8_t> EncodeForm(const Form& form) {
    ByteWriter out;
    form.Write(out);
    return out.take();
}

template <typename Form>
bool DecodeForm(std::span<const std::uint8_t> bytes, Form& form) {
    ByteReader in(bytes);
    return form.Read(in);
}

// The template bodies live in this file, so other files can link against just the form types
// listed here; a new form kind needs its own line.
#define VARNOK_FORM(F)                                          \
    template std::vector<std::uint8_t> EncodeForm<F>(const F&); \
    template bool DecodeForm<F>(std::span<const std::uint8_t>, F&);
VARNOK_FORM(BidForm)
VARNOK_FORM(LoanForm)
VARNOK_FORM(TermsForm)
VARNOK_FORM(ManagerTermsForm)
VARNOK_FORM(StaffTermsForm)
VARNOK_FORM(PositionForm)
VARNOK_FORM(FriendlyDateForm)
#undef VARNOK_FORM

void TermsForm::ApplyPersonalTerms(TransferRecord& record) const {
    // Clamping comes before the cast, and with lower limits of 0 or more a negative value cannot
    // wrap into a huge unsigned one: a wage of -5 is stored as at least 250.
    record.SetWage(static_cast<std::uint32_t>(wage.Clamped(250, 250000)));
    record.SetContractYears(static_cast<std::uint16_t>(years.Clamped(1, 8)));
    record.SetGoalBonus(static_cast<std::uint32_t>(goalBonus.Clamped(0, 50000)));
    record.SetCleanSheetBonus(static_cast<std::uint32_t>(cleanSheetBonus.Clamped(0, 50000)));
    // An option counts as taken for a value other than 0; its minimum and maximum are not
    // consulted.
    record.SetOptionC(optionC.value != 0);
    record.SetOptionB(optionB.value != 0);
    record.SetOptionA(optionA.value != 0);
}

}  // namespace varnok
