/*
 * Lets the contract code question and rewrite a bid's personal terms by passing its calls on to a
 * transfer record. The view works on record_, which points either at the caller's record or at a
 * private copy, so a change made through a borrowing view changes the bid itself. Setters take
 * signed numbers and bring them into the record's unsigned ranges before storing them.
 * PlayerVerdictOnRecord puts the parts together: it looks up the player, wraps the record and
 * returns EvaluateContractOffer's answer.
 */
#include "economy/transfer_negotiation.h"

#include <algorithm>

#include "economy/transfer_list.h"
#include "people/player.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// A plain cast would turn -1 into 4294967295; here it becomes 0.
std::uint32_t NonNegative(std::int32_t v) {
    return v < 0 ? 0u : static_cast<std::uint32_t>(v);
}

}  // namespace

// The unnamed bool only selects this overload. The copy must exist before record_ takes its
// address, which the header's order of owned_ before record_ ensures.
TransferNegotiation::TransferNegotiation(const TransferRecord& record, bool)
    : owned_(std::make_unique<TransferRecord>(record)), record_(owned_.get()) {}

// Carries over the three parties and none of the terms; the result owns its record, so changing it
// leaves this bid alone.
std::unique_ptr<ContractNegotiation> TransferNegotiation::CreateForSameParties() const {
    TransferRecord fresh = TransferRecord::Empty();
    fresh.SetPlayer(record_->GetPlayer());
    fresh.SetBuyer(record_->GetBuyer());
    fresh.SetSeller(record_->GetSeller());
    return std::make_unique<TransferNegotiation>(fresh, true);
}

void TransferNegotiation::MakeAskingTerms(std::int32_t) {
    record_->MakeAskingTerms();
}

std::int32_t TransferNegotiation::ScorePersonalTerms() const {
    return record_->ScorePersonalTerms(nullptr);
}

std::int32_t TransferNegotiation::ComputeRequiredSatisfaction(std::int32_t mode) const {
    return record_->ComputeRequiredSatisfaction(mode != 0);
}

std::int32_t TransferNegotiation::TermScore(ContractTerm term) const {
    switch (term) {
        case ContractTerm::kWage:
            return record_->ScoreWage(nullptr);
        case ContractTerm::kYears:
            return record_->ScoreYears(nullptr);
        case ContractTerm::kFirstBonus:
            return record_->ScoreGoalBonus();
        case ContractTerm::kSecondBonus:
            return record_->ScoreCleanSheetBonus();
        case ContractTerm::kOptionC:
            return record_->GetOptionC() ? 1 : 0;
        case ContractTerm::kOptionA:
            return record_->GetOptionA() ? 1 : 0;
    }
    return 0;
}

// Without a current world there is no list to conflict with, so the answer is false.
bool TransferNegotiation::ConflictsWithTransferList() const {
    GameWorld* world = CurrentWorld();
    return world && world->Transfers().PlayerHasAdvancedBid(record_);
}

void TransferNegotiation::SetAttempts(std::int32_t attempts) {
    record_->SetTurnsLeft(static_cast<std::uint8_t>(std::clamp(attempts, 0, 255)));
}
void TransferNegotiation::SetWage(std::int32_t wage) {
    record_->SetWage(NonNegative(wage));
}
void TransferNegotiation::SetContractYears(std::int32_t years) {
    record_->SetContractYears(static_cast<std::uint16_t>(std::clamp(years, 0, 65535)));
}
// The interface's appearance bonus is kept in the record's goal bonus, as GetAppearanceBonus
// expects.
void TransferNegotiation::SetAppearanceBonus(std::int32_t bonus) {
    record_->SetGoalBonus(NonNegative(bonus));
}
void TransferNegotiation::SetCleanSheetBonus(std::int32_t bonus) {
    record_->SetCleanSheetBonus(NonNegative(bonus));
}
void TransferNegotiation::SetSigningFee(std::int32_t fee) {
    record_->SetSigningFee(NonNegative(fee));
}
void TransferNegotiation::SetFee(std::int32_t fee) {
    record_->SetFee(NonNegative(fee));
}
void TransferNegotiation::SetPaymentTerms(std::int32_t upfrontPercent, std::int32_t instalments) {
    record_->SetPaymentTerms(static_cast<std::uint8_t>(std::clamp(upfrontPercent, 0, 100)),
                             static_cast<std::uint8_t>(std::clamp(instalments, 0, 255)));
}

std::int32_t PlayerVerdictOnRecord(TransferRecord& record, std::int32_t mode) {
    const Player* player = refs::ToPlayer(record.GetPlayer());
    if (!player) return 0;
    TransferNegotiation view(record);
    return EvaluateContractOffer(*player, view, mode);
}

}  // namespace varnok
