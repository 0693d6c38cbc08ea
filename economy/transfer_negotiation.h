#pragma once
// A transfer record seen as a contract negotiation: the player's answer to
// the personal terms a bid holds (EvaluateContractOffer) reads and rewrites
// the record through this view. The view either borrows a record of the
// transfer list or owns a fresh one (a renewal, or the player's counter
// demand made for the same parties).

#include <memory>

#include "economy/transfer_record.h"
#include "people/player_contract.h"

namespace varnok {

class TransferNegotiation : public ContractNegotiation {
public:
    // Borrows the record (it must outlive the view).
    explicit TransferNegotiation(TransferRecord& record) : record_(&record) {}
    // Owns a copy of the record.
    explicit TransferNegotiation(const TransferRecord& record, bool own);

    TransferRecord& Record() { return *record_; }
    const TransferRecord& Record() const { return *record_; }

    std::unique_ptr<ContractNegotiation> CreateForSameParties() const override;
    void MakeAskingTerms(std::int32_t percent) override;
    std::int32_t ScorePersonalTerms() const override;
    std::int32_t ComputeRequiredSatisfaction(std::int32_t mode) const override;
    std::int32_t TermScore(ContractTerm term) const override;
    bool ConflictsWithTransferList() const override;
    std::uint32_t GetFlags() const override { return record_->GetHeadFlags(); }
    void SetFlags(std::uint32_t flags) override { record_->SetHeadFlags(static_cast<std::uint8_t>(flags)); }
    std::int32_t GetAttempts() const override { return record_->GetTurnsLeft(); }
    void SetAttempts(std::int32_t attempts) override;
    void SetState(std::int32_t state) override { record_->SetState(static_cast<std::uint32_t>(state)); }
    void SetDeadline(std::uint32_t minutesFromNow) override { record_->SetDeadline(minutesFromNow); }
    std::int32_t GetWage() const override { return static_cast<std::int32_t>(record_->GetWage()); }
    void SetWage(std::int32_t wage) override;
    void RaiseWage() override { record_->RaiseWage(); }
    std::int32_t GetContractYears() const override { return record_->GetContractYears(); }
    void SetContractYears(std::int32_t years) override;
    std::int32_t GetAppearanceBonus() const override {
        return static_cast<std::int32_t>(record_->GetGoalBonus());
    }
    void SetAppearanceBonus(std::int32_t bonus) override;
    std::int32_t GetCleanSheetBonus() const override {
        return static_cast<std::int32_t>(record_->GetCleanSheetBonus());
    }
    void SetCleanSheetBonus(std::int32_t bonus) override;
    std::int32_t GetSigningFee() const override {
        return static_cast<std::int32_t>(record_->GetSigningFee());
    }
    void SetSigningFee(std::int32_t fee) override;
    void SetFee(std::int32_t fee) override;
    void SetPaymentTerms(std::int32_t upfrontPercent, std::int32_t instalments) override;
    bool GetOptionB() const override { return record_->GetOptionB(); }
    void SetOptionB(bool set) override { record_->SetOptionB(set); }

private:
    std::unique_ptr<TransferRecord> owned_;
    TransferRecord* record_;
};

// The player's answer (EvaluateContractOffer) to the terms the record
// holds; 0 when the record names no player.
std::int32_t PlayerVerdictOnRecord(TransferRecord& record, std::int32_t mode);

}  // namespace varnok
