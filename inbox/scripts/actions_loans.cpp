// Script actions on a loan the current message names: the loan form, the
// steps that end or move the loan on, and the owner's counter-demands.
// Without the loan every action does nothing and answers 0.

#include <algorithm>
#include <array>

#include "base/object_types.h"
#include "base/random.h"
#include "economy/loan.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/scripts/script_action_families.h"
#include "inbox/scripts/script_context.h"
#include "inbox/scripts/script_forms.h"
#include "inbox/scripts/script_player.h"
#include "world/game_world.h"

namespace varnok {

namespace {

using script::CurrentLoan;

// The kinds run from 0 to this value. It limits both the form's row and the answer read back from
// it.
constexpr std::int32_t kLongestKind = 2;
// The loan stores the wage share as the part above this base, while the form shows the whole: a
// stored 20 appears as 70. Every crossing between the two has to add or take off the base.
constexpr std::int32_t kShareBase = 50;
constexpr std::int32_t kHighestShare = 50;  // above the base: 100 % in all

bool RandomBit(const Loan& loan) {
    return (loan.GetFlags() & Loan::kFlagRandom) != 0;
}

// With limits the rows can be changed by the user; without them just the values are filled in and
// the terms are merely shown.
LoanForm MakeLoanForm(const Loan& loan, bool withLimits) {
    LoanForm form;
    form.player = loan.GetPlayer();
    const InboxMessage* message = script::CurrentMessage();
    // The club is the subject of the current message, taken by its index; without a message the
    // index is 0.
    form.club = ObjectRef(message ? message->subject.index : 0, ObjectType::kClub);
    form.duration.value = loan.GetKind();
    form.wageShare.value = kShareBase + loan.GetWageShare();
    form.bytes[3] = RandomBit(loan) ? 1 : 0;
    if (withLimits) {
        form.duration = FormRow{loan.GetKind(), 0, kLongestKind, 1};
        form.wageShare = FormRow{kShareBase + loan.GetWageShare(), kShareBase, 100, 10};
        form.bytes[1] = 1;
        form.bytes[2] = 1;
    }
    return form;
}

std::int32_t BeginLoanTermsForm(ScriptPlayer& player) {
    const Loan* loan = CurrentLoan();
    if (!loan) return 0;
    player.SetBuffer(EncodeForm(MakeLoanForm(*loan, true)));
    return 0;
}

std::int32_t BeginLoanTermsShown(ScriptPlayer& player) {
    const Loan* loan = CurrentLoan();
    if (!loan) return 0;
    player.SetBuffer(EncodeForm(MakeLoanForm(*loan, false)));
    return 0;
}

// The changed loan goes to its owner: his answer 1..5. Values outside the
// rows' limits are brought inside them first.
std::int32_t OwnerAnswersLoanTerms(ScriptPlayer& player) {
    Loan* loan = CurrentLoan();
    LoanForm form;
    // The form must be about the same player as the loan in the current message, or its terms
    // would be written into another deal.
    if (!loan || !DecodeForm(player.Buffer(), form) || form.player != loan->GetPlayer()) return 0;
    loan->SetKind(form.duration.Clamped(0, kLongestKind));
    // The base comes off again after the clamp, so what is stored stays between 0 and 50: a form
    // value of 70 is stored as 20, and 30 is first lifted to 50 and stored as 0.
    loan->SetWageShare(form.wageShare.Clamped(kShareBase, 100) - kShareBase);
    // The bit is cleared first and then set only if the form asks for it, which leaves the loan's
    // other flags untouched.
    const std::uint32_t flags = loan->GetFlags() & ~Loan::kFlagRandom;
    loan->SetFlags(form.bytes[3] != 0 ? flags | Loan::kFlagRandom : flags);
    return loan->OwnerAnswer(false);
}

std::int32_t EndLoan(ScriptPlayer&) {
    Loan* loan = CurrentLoan();
    GameWorld* world = script::World();
    if (!loan || !world) return 0;
    script::DueNow(*loan, Loan::kEnded);
    // Removes the messages tied to this loan by their second reference, so no talk about it is
    // left over once it has ended.
    world->Informer().DeleteAllWithSecondRef(loan->GetOwnRef());
    return 0;
}

// Sets the loan to the step that checks the borrower's means and processes it straight away. Two
// script numbers, 26 and 34, lead here.
std::int32_t RunMeans(ScriptPlayer&) {
    Loan* loan = CurrentLoan();
    if (!loan) return 0;
    script::DueNow(*loan, Loan::kBorrowerMeans);
    loan->Process(Loan::kWhenDue);
    return 0;
}

std::int32_t KeepFinishedLoan(ScriptPlayer&) {
    Loan* loan = CurrentLoan();
    GameWorld* world = script::World();
    if (!loan || !world) return 0;
    world->Loans().KeepFinished(loan);
    return 0;
}

// One answer turn of the owner; false when none is left.
bool UseTurn(Loan& loan) {
    if (loan.GetTurns() == 0) return false;
    loan.SetTurns(loan.GetTurns() - 1);
    return true;
}

// The three demands share their answers: 1 when no turn is left, 2 when the loan was changed and 3
// when there is nothing to demand. This one has no element of chance.
std::int32_t ClearRandomFlag(ScriptPlayer&) {
    Loan* loan = CurrentLoan();
    if (!loan) return 0;
    if (!UseTurn(*loan)) return 1;
    if (!RandomBit(*loan)) return 3;
    loan->SetFlags(loan->GetFlags() & ~Loan::kFlagRandom);
    return 2;
}

std::int32_t RaiseWageShare(ScriptPlayer&) {
    Loan* loan = CurrentLoan();
    if (!loan) return 0;
    if (!UseTurn(*loan)) return 1;
    // A share still at the base is not raised but answered with 3.
    if (loan->GetWageShare() == 0) return 3;
    // Half the time the demand is refused, with the same answer as when the turns have run out.
    if ((NextGlobalRandom() & 1u) != 0) return 1;
    // Ten points at a time up to the full wage: a stored 40 becomes 50, that is 100 percent, and
    // stays there.
    loan->SetWageShare(std::min(loan->GetWageShare() + 10, kHighestShare));
    return 2;
}

std::int32_t ShortenLoan(ScriptPlayer&) {
    Loan* loan = CurrentLoan();
    if (!loan) return 0;
    if (!UseTurn(*loan)) return 1;
    // Kind 0 is the shortest, so nothing can be taken off and the answer is 1.
    if (loan->GetKind() == 0) return 1;
    if ((NextGlobalRandom() & 1u) != 0) return 1;
    // The old kind is stored as the limit before it is lowered; the other way round the limit
    // would already be the shorter one. From kind 2 the loan goes to limit 2 and kind 1.
    loan->SetLimit(loan->GetKind());
    loan->SetKind(loan->GetKind() - 1);
    return 2;
}

// Numbers 24 and 31 work with a form. The first reads it back for the owner's answer, the second
// only shows the terms and answers 0.
constexpr std::array kEntries{
    ScriptActionEntry{24, {nullptr, &BeginLoanTermsForm, &OwnerAnswersLoanTerms}},
    ScriptActionEntry{25, {&EndLoan, nullptr, nullptr}},
    ScriptActionEntry{26, {&RunMeans, nullptr, nullptr}},
    ScriptActionEntry{27, {&KeepFinishedLoan, nullptr, nullptr}},
    ScriptActionEntry{31, {nullptr, &BeginLoanTermsShown, kAnswersZero}},
    ScriptActionEntry{32, {&ClearRandomFlag, nullptr, nullptr}},
    ScriptActionEntry{33, {&RaiseWageShare, nullptr, nullptr}},
    ScriptActionEntry{34, {&RunMeans, nullptr, nullptr}},
    ScriptActionEntry{35, {&ShortenLoan, nullptr, nullptr}},
};

}  // namespace

std::span<const ScriptActionEntry> LoanActionEntries() {
    return kEntries;
}

}  // namespace varnok
