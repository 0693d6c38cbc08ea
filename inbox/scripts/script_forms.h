#pragma once
// The forms a deferred script action leaves in the player's buffer for the
// front end: plain little-endian records, written and read field by field.
// A reference field is 3 bytes (16-bit index, 8-bit type); a row is four
// signed 32-bit ints {value, minimum, maximum, step} (step 0 leaves the
// stepping to the front end).

#include <cstdint>
#include <span>
#include <vector>

#include "base/object_ref.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class TransferRecord;

struct FormRow {
    std::int32_t value = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t step = 0;

    // The value within the row's limits, and within the fixed limits the
    // form kind allows (a buffer changed outside the limits it carries, or
    // limits widened beyond the kind's, never reach a deal).
    std::int32_t Clamped(std::int32_t lowest, std::int32_t highest) const;
};

struct BidForm {
    static constexpr std::int32_t kMaxFee = 100000000;
    ObjectRef buyer;
    ObjectRef player;
    ObjectRef record;
    FormRow fee;
    FormRow appearanceTarget;
    FormRow appearancePercent;
    FormRow goalTarget;
    FormRow goalPercent;
    FormRow sellOnPercent;
    FormRow upfrontPercent;
    FormRow instalmentMonths;
    // Shown only; never written back.
    FormRow instalmentPercent;

    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);
};

struct LoanForm {
    ObjectRef player;
    ObjectRef club;
    // Stored in the order minimum, maximum, step, value.
    FormRow duration;
    FormRow wageShare;
    std::uint8_t bytes[4] = {};

    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);
};

struct TermsForm {
    ObjectRef buyer;
    ObjectRef player;
    FormRow wage;
    FormRow years;
    FormRow goalBonus;
    FormRow signingFee;
    FormRow cleanSheetBonus;
    FormRow optionB;
    FormRow optionC;
    FormRow optionA;

    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);
    // Puts the personal terms into a record, each clamped to its fixed
    // limits: wage, years, goal and clean-sheet bonuses and the three
    // options. The signing fee is left to the caller (a renewal has none).
    void ApplyPersonalTerms(TransferRecord& record) const;
};

struct ManagerTermsForm {
    ObjectRef club;
    FormRow salary;
    FormRow years;
    FormRow bonus1;
    FormRow bonus2;
    FormRow bonus3;

    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);
};

struct StaffTermsForm {
    static constexpr std::int32_t kMinSalary = 10000;
    static constexpr std::int32_t kMaxSalary = 500000;
    ObjectRef person;
    // Stored in the order minimum, maximum, value, step.
    FormRow salary;
    FormRow years;

    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);
};

struct PositionForm {
    ObjectRef player;
    // Stored in the order minimum, maximum, step, value.
    FormRow position;

    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);
};

// The friendly the user chooses: the opponent club, the calendar day's own
// minute count (0: none) and the home flag (1 at home, 0 away).
struct FriendlyDateForm {
    ObjectRef ref;
    std::uint32_t date = 0;
    std::int32_t home = 0;

    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);
};

// The form's bytes.
template <typename Form>
std::vector<std::uint8_t> EncodeForm(const Form& form);
// Reads a whole form from the bytes: false (form untouched in part) when
// they are too short.
template <typename Form>
bool DecodeForm(std::span<const std::uint8_t> bytes, Form& form);

}  // namespace varnok
