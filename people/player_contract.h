#pragma once
// A player's contract with his club as the player sees it: the contract
// length he wants for his age, the renewal of his contract by a computer
// club, the payoff of his contract, his current terms as a negotiation record
// and his answer to an offered contract.
//
// The negotiation record belongs to the transfer subsystem; the player reads,
// scores and rewrites it through the ContractNegotiation interface below. The
// contract itself and the script timers are reached through PlayerServices.

#include <cstdint>
#include <memory>

#include "base/object_ref.h"

namespace varnok {

class Player;
struct PlayerContractTerms;

// Contract lengths of the length table.
inline constexpr std::int32_t kContractLengths = 8;

// The score of a contract of 1..8 years for an age (ages below 16 count as
// 16, above 36 as 36); 0 for a length outside 1..8.
std::int32_t ContractYearsScore(std::int32_t age, std::int32_t years);
// The length he asks for: the first of lengths 1..7 that scores 10 (1 when
// none does).
std::int32_t PreferredContractYears(std::int32_t age);
// Percent chance that a computer club renews his contract: 100 up to 28, 95
// at 29, 90 from 30.
std::int32_t RenewalChance(std::int32_t age);

// His player contract with his current club in the current world's contract
// list, as his terms read it; false (terms untouched) when he has none.
bool FindPlayerContractTerms(const Player& player, PlayerContractTerms* terms);

// What his club would pay to end his contract: seasons left x weekly wage x
// 52 / 2 with seasons left, else months left x weekly wage x 4 / 2; 0
// without a contract.
std::int32_t ContractPayoff(const Player& player);
// A fresh contract end at 12:00 on a random day of June one to four years
// on (two global draws); the cached value is computed again.
void SetNewContractEnd(Player& player);
// Renews his contract for the length he asks for, ending at 12:00 on a
// random day of June; refreshes the cached value; status 1 unless on loan;
// with `announce`, a 1-in-20 draw posts the news of the renewal.
void RenewContract(Player& player, bool announce);
// The daily renewal decision once the talk date has passed.
void ConsiderRenewal(Player& player);
// 2 when the club is a club, he is neither a generated player nor a youth
// candidate, and his chance of joining it is not 0; else 0.
std::int32_t JoinChanceBand(const Player& player, ObjectRef club);

// The terms of a negotiation the player's answer compares one by one.
enum class ContractTerm { kWage, kYears, kFirstBonus, kSecondBonus, kOptionC, kOptionA };

// A contract negotiation record for one player and one buying club.
class ContractNegotiation {
public:
    // Record flag bits the player's answer reads and writes.
    static constexpr std::uint32_t kFlagAskedTerms = 1u << 3;
    static constexpr std::uint32_t kFlagOwnClubTerms = 1u << 6;
    // The state of talks closed by the player.
    static constexpr std::int32_t kStateClosed = 3;

    virtual ~ContractNegotiation() = default;

    // A new, otherwise empty record for the same player and buying club.
    virtual std::unique_ptr<ContractNegotiation> CreateForSameParties() const = 0;
    // Fills the player's asking personal terms at the percentage.
    virtual void MakeAskingTerms(std::int32_t percent) = 0;
    // The player's satisfaction with the record's own terms.
    virtual std::int32_t ScorePersonalTerms() const = 0;
    // The satisfaction the player requires (100 and up).
    virtual std::int32_t ComputeRequiredSatisfaction(std::int32_t mode) const = 0;
    // The player's score of one term as the record offers it.
    virtual std::int32_t TermScore(ContractTerm term) const = 0;
    // Another negotiation of the transfer list conflicts with this one.
    virtual bool ConflictsWithTransferList() const = 0;

    virtual std::uint32_t GetFlags() const = 0;
    virtual void SetFlags(std::uint32_t flags) = 0;
    virtual std::int32_t GetAttempts() const = 0;
    virtual void SetAttempts(std::int32_t attempts) = 0;
    virtual void SetState(std::int32_t state) = 0;
    // The deadline, in minutes from now.
    virtual void SetDeadline(std::uint32_t minutesFromNow) = 0;

    virtual std::int32_t GetWage() const = 0;
    virtual void SetWage(std::int32_t wage) = 0;
    // Raises the wage to the next wage step.
    virtual void RaiseWage() = 0;
    virtual std::int32_t GetContractYears() const = 0;
    virtual void SetContractYears(std::int32_t years) = 0;
    virtual std::int32_t GetAppearanceBonus() const = 0;
    virtual void SetAppearanceBonus(std::int32_t bonus) = 0;
    virtual std::int32_t GetCleanSheetBonus() const = 0;
    virtual void SetCleanSheetBonus(std::int32_t bonus) = 0;
    virtual std::int32_t GetSigningFee() const = 0;
    virtual void SetSigningFee(std::int32_t fee) = 0;
    virtual void SetFee(std::int32_t fee) = 0;
    virtual void SetPaymentTerms(std::int32_t upfrontPercent, std::int32_t instalments) = 0;
    virtual bool GetOptionB() const = 0;
    virtual void SetOptionB(bool set) = 0;
};

// The most wage steps MakeCurrentTerms takes to satisfy the player.
inline constexpr std::int32_t kMaxWageRaises = 500;
// Fills the record with what he has now at his club and raises the wage until
// the terms satisfy him (at most kMaxWageRaises steps). -1 (record untouched)
// without a player contract; 2 when he is unsettled, listed or a free agent;
// else 1.
std::int32_t MakeCurrentTerms(const Player& player, ContractNegotiation& record);

// Answers of EvaluateContractOffer to terms of his own club (record flag 6).
enum OwnClubAnswer : std::int32_t {
    kOwnTermsAccepted = 1,
    kOwnTermsNoAttemptsLeft = 2,
    kOwnTermsWantsWage = 3,
    kOwnTermsWantsYears = 4,
    kOwnTermsRefused = 5,
    kOwnTermsWantsFirstBonus = 6,
    kOwnTermsWantsSecondBonus = 7,
    kOwnTermsWantsOptionC = 8,
    kOwnTermsWantsOptionA = 9,
};
// Answers of EvaluateContractOffer to terms of another club.
enum OfferAnswer : std::int32_t {
    kOfferWantsWage = 1,
    kOfferWantsYears = 2,
    kOfferWantsSigningFee = 3,
    kOfferWantsCleanSheetBonus = 4,
    kOfferWantsAppearanceBonus = 5,
    kOfferTalksClosed = 8,
    kOfferAccepted = 9,
    kOfferNoAttemptsLeft = 10,
    kOfferConflict = 11,
    kOfferTimerRunning = 12,
};

// The player's answer to an offered contract (see the answers above). A
// refused offer is rewritten with the terms he asks for, or closed.
std::int32_t EvaluateContractOffer(const Player& player, ContractNegotiation& offer, std::int32_t mode);

}  // namespace varnok
