#pragma once
// The shirt sponsorship of a user's club (kind 3, chunk "CONSPONS"). The
// ledger creates one when a user takes a club; each deal runs two to four
// years, pays a first instalment at signing and one a year after, and when
// it ends a new deal is drawn and announced by the chairman. A club nobody
// manages keeps its ended contract unchanged.

#include <cstdint>
#include <memory>

#include "economy/contract.h"
#include "inbox/message_ids.h"

namespace varnok {

class SponsorContract : public Contract {
public:
    static constexpr std::int32_t kRecordSize = 56;
    static constexpr std::int32_t kFirstPaymentCategory = 29;
    static constexpr std::int32_t kYearlyPaymentCategory = 30;
    static constexpr std::int32_t kNewDealMessage = msgid::kSponsorNewDeal;

    SponsorContract() { SponsorContract::Reset(); }

    // A new contract for the club, added to the world's contract list: it
    // ends on 5 July (before July) or 3 July next year (after August) with
    // terms but no payment, and in July and August in one to four days
    // without terms. The renewal at that end starts the first real deal.
    static void CreateForClub(ObjectRef club);

    // Before the end: kActionDue while the first payment is due or the next
    // yearly one has passed; at the end a user's club gets new terms. Never
    // removed by the list (always kRunning then).
    std::int32_t Update(const GameClock& clock) override;
    // The first instalment, or a yearly one.
    std::int32_t DoPeriodicAction(std::int32_t step) override;
    void Reset() override;
    std::int32_t GetKind() const override { return kSponsorContractKind; }
    std::uint32_t Checksum() const override;
    std::int32_t GetRecordSize() const override { return kRecordSize; }
    void SaveRecord(ByteWriter& out) const override;
    bool LoadRecord(ByteReader& in) override;

    // New terms, start now, end on the sponsor end date of the new years,
    // the first instalment due; message 875.
    void NewTerms(std::uint32_t now);
    // Sponsor number by division, years 2-4, total = yearly amount x years.
    void MakeTerms();

    std::int32_t sponsorNumber = 0;
    std::int32_t total = 0;
    std::uint8_t years = 0;
    std::uint8_t firstPaymentDue = 1;
};

// The yearly amount a sponsor pays the club, by its team strength and a draw.
std::int32_t SponsorYearlyAmount(ObjectRef club);
// 30 <month of the league's season start> of the year `years` on, as minutes.
std::uint32_t SponsorEndDate(ObjectRef holder, std::int32_t years, std::uint32_t now);

std::unique_ptr<Contract> MakeSponsorContractKind();

}  // namespace varnok
