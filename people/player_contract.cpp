/*
 * Decides how long a player's contract runs, whether it is renewed and how he answers an offer. A
 * score table by age gives the preferred length, which RenewContract and MakeCurrentTerms both
 * use. EvaluateContractOffer picks one of two answering paths by the offer's own-club flag. Each
 * path scores the offer against what he requires; if it falls a little short, it spends an
 * attempt, names one missing term and writes his own demands over the offer. Both functions that
 * set a contract end refresh his cached value straight afterwards.
 */
#include "people/player_contract.h"

#include <limits>

#include "base/news_feed.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "economy/contract_list.h"
#include "economy/player_contract.h"
#include "inbox/message_ids.h"
#include "people/player.h"
#include "people/player_services.h"
#include "people/player_value.h"
#include "world/current_world.h"
#include "world/game_world.h"

namespace varnok {

namespace {

constexpr std::int32_t kFirstTableAge = 16;
constexpr std::int32_t kLastTableAge = 36;
// Marks the length he likes best. PreferredContractYears looks for exactly this score, so each row
// of the table needs one.
constexpr std::int32_t kPreferredScore = 10;

// Scores of contracts of 1..8 years, by age from 16 to 36.
constexpr std::int16_t kContractYearsByAge[kLastTableAge - kFirstTableAge + 1][kContractLengths] = {
    {-15, 5, 10, 5, 0, -10, -20, -30},    // 16
    {-15, 5, 10, 0, -10, -20, -30, -40},  // 17
    {-30, 5, 10, 5, 0, -10, -20, -30},    // 18
    {-50, 0, 5, 10, 5, 0, -10, -20},      // 19
    {-70, -10, 0, 5, 10, 0, -10, -20},    // 20
    {-70, -10, 0, 5, 10, 0, -10, -20},    // 21
    {-80, -10, 0, 5, 10, 0, -10, -20},    // 22
    {-80, -10, 0, 10, 0, -10, -60, -80},  // 23
    {-80, -10, 0, 10, 0, -10, -60, -80},  // 24
    {-80, 0, 10, 0, -20, -30, -60, -80},  // 25
    {-80, 0, 10, 0, -20, -30, -60, -80},  // 26
    {-80, 0, 10, 0, -10, -20, -30, -60},  // 27
    {-80, 0, 10, 5, 0, -10, -20, -30},    // 28
    {-80, -10, 0, 10, 9, 9, 9, 9},        // 29
    {-80, -20, 0, 10, 9, 9, 9, 9},        // 30
    {-80, -20, 0, 10, 9, 9, 9, 9},        // 31
    {-60, 9, 10, 9, 9, 9, 9, 9},          // 32
    {-50, 10, 9, 9, 9, 9, 9, 9},          // 33
    {-10, 10, 9, 9, 9, 9, 9, 9},          // 34
    {0, 10, 9, 9, 9, 9, 9, 9},            // 35
    {9, 10, 9, 9, 9, 9, 9, 9},            // 36
};

constexpr std::int32_t kRenewalNews = msgid::kRenewalNews;
constexpr std::uint32_t kRenewalNewsOneIn = 20;
// Status bits that keep a computer club from renewing: unsettled, or listed
// for transfer at his own or the club's wish.
constexpr std::uint16_t kNoRenewalBits = 2 | 4 | 8 | 32 | 64 | 128;
constexpr std::uint32_t kContractEndHour = 12;
constexpr std::int32_t kJune = 6;
constexpr std::int32_t kJuly = 7;
constexpr std::int32_t kDecember = 12;
constexpr std::int32_t kTimerKeyPlayerTalks = 3;
constexpr std::int32_t kTimerLimit = 100;
constexpr std::int32_t kSatisfied = 100;
constexpr std::int32_t kFullPayment = 100;
constexpr std::int32_t kJoinBand = 2;

// Ages outside the table use its nearest end: 14 reads the row for 16, and 40 the row for 36.
std::int32_t TableRow(std::int32_t age) {
    if (age < kFirstTableAge) age = kFirstTableAge;
    if (age > kLastTableAge) age = kLastTableAge;
    return age - kFirstTableAge;
}

// Minutes of 12:00 on a day of a month.
std::uint32_t NoonOn(std::int32_t year, std::int32_t month, std::uint32_t day) {
    return PackedDate::Make(static_cast<std::uint32_t>(year), static_cast<std::uint32_t>(month), day,
                            kContractEndHour)
        .ToMinutes();
}

// The value is set to 0 first and GetValue is then called for its effect, its result being
// dropped. Call this after the contract end has changed, not before.
void RefreshCachedValue(Player& player) {
    player.SetCachedValue(0);
    GetValue(player);
}

std::int32_t Age(const Player& player) {
    return static_cast<std::int32_t>(player.GetAge());
}

std::int32_t OwnClubAnswerFor(ContractTerm term) {
    switch (term) {
        case ContractTerm::kWage:
            return kOwnTermsWantsWage;
        case ContractTerm::kYears:
            return kOwnTermsWantsYears;
        case ContractTerm::kFirstBonus:
            return kOwnTermsWantsFirstBonus;
        case ContractTerm::kSecondBonus:
            return kOwnTermsWantsSecondBonus;
        case ContractTerm::kOptionC:
            return kOwnTermsWantsOptionC;
        case ContractTerm::kOptionA:
            return kOwnTermsWantsOptionA;
    }
    return kOwnTermsWantsWage;
}

// Uses one attempt of the offer; false when none was left.
bool UseAttempt(ContractNegotiation& offer) {
    std::int32_t attempts = offer.GetAttempts();
    if (attempts == 0) return false;
    offer.SetAttempts(attempts - 1);
    return true;
}

// Sets the offer beside the terms he would ask of his own club. Only an offer between 75 percent
// of the required score and the full score costs an attempt; a good one is accepted and a poor one
// refused without using any.
std::int32_t AnswerOwnClubTerms(const Player& player, ContractNegotiation& offer) {
    std::unique_ptr<ContractNegotiation> asking = offer.CreateForSameParties();
    MakeCurrentTerms(player, *asking);
    std::int32_t score = offer.ScorePersonalTerms();
    std::int32_t required = asking->ComputeRequiredSatisfaction(0);
    if (score >= required) return kOwnTermsAccepted;
    // Whole-number division: a required score of 90 gives a limit of 67, so 66 is refused and 67
    // still leads to bargaining.
    if (score < required * 75 / 100) return kOwnTermsRefused;
    if (!UseAttempt(offer)) return kOwnTermsNoAttemptsLeft;

    static constexpr ContractTerm kOrder[] = {ContractTerm::kWage,       ContractTerm::kYears,
                                              ContractTerm::kFirstBonus, ContractTerm::kSecondBonus,
                                              ContractTerm::kOptionC,    ContractTerm::kOptionA};
    std::int32_t answer = kOwnTermsWantsWage;
    // The order of the list decides which complaint he makes when several terms fall short; wage
    // is the answer when none does.
    for (ContractTerm term : kOrder) {
        if (offer.TermScore(term) < asking->TermScore(term)) {
            answer = OwnClubAnswerFor(term);
            break;
        }
    }
    // Must follow the comparison above, because it replaces the offered terms with his own
    // demands.
    MakeCurrentTerms(player, offer);
    return answer;
}

void CloseTalks(ContractNegotiation& offer) {
    offer.SetState(ContractNegotiation::kStateClosed);
    offer.SetDeadline(0);
}

// The first term the offer gives less of than he asks for.
std::int32_t ShortTerm(const ContractNegotiation& offer, const ContractNegotiation& asking) {
    if (offer.GetContractYears() < asking.GetContractYears()) return kOfferWantsYears;
    if (offer.GetSigningFee() < asking.GetSigningFee()) return kOfferWantsSigningFee;
    if (offer.GetAppearanceBonus() < asking.GetAppearanceBonus()) return kOfferWantsAppearanceBonus;
    if (offer.GetCleanSheetBonus() < asking.GetCleanSheetBonus()) return kOfferWantsCleanSheetBonus;
    return kOfferWantsWage;
}

// The transfer list and the timer are checked before any scoring, so an offer stopped by either
// costs no attempt and leaves the talks open. Unlike the path for his own club, a score under 75
// percent or a lack of attempts closes the talks for good measure of state and deadline.
std::int32_t AnswerOtherClubOffer(const Player& player, ContractNegotiation& offer, std::int32_t mode) {
    std::unique_ptr<ContractNegotiation> asking = offer.CreateForSameParties();
    asking->MakeAskingTerms(kFullPayment);
    if (offer.ConflictsWithTransferList()) return kOfferConflict;
    std::int32_t timer = 0;
    if (GetPlayerServices().ScriptTimerValue(kTimerKeyPlayerTalks, player.GetRef(), &timer) &&
        timer >= kTimerLimit) {
        return kOfferTimerRunning;
    }
    std::int32_t required = offer.ComputeRequiredSatisfaction(mode);
    std::int32_t score = offer.ScorePersonalTerms();
    if (score >= required) return kOfferAccepted;
    if (score < required * 75 / 100) {
        CloseTalks(offer);
        return kOfferTalksClosed;
    }
    if (!UseAttempt(offer)) {
        CloseTalks(offer);
        return kOfferNoAttemptsLeft;
    }
    std::int32_t answer = offer.GetWage() < asking->GetWage() ? kOfferWantsWage : ShortTerm(offer, *asking);
    // The offer now carries his full demands. The answer had to be worked out first, from the
    // terms as they were offered.
    offer.MakeAskingTerms(kFullPayment);
    return answer;
}

}  // namespace

// A length outside the table scores 0, which is also an ordinary score within it. At 23, four
// years score 10 and one year scores -80.
std::int32_t ContractYearsScore(std::int32_t age, std::int32_t years) {
    if (years < 1 || years > kContractLengths) return 0;
    return kContractYearsByAge[TableRow(age)][years - 1];
}

// Returns the first length that scores 10: 3 years at 16, 5 at 21, 2 at 36. The loop stops before
// the last column, so a 10 placed there would not be found and the answer would be 1.
std::int32_t PreferredContractYears(std::int32_t age) {
    const std::int16_t* row = kContractYearsByAge[TableRow(age)];
    for (std::int32_t years = 1; years < kContractLengths; ++years) {
        if (row[years - 1] == kPreferredScore) return years;
    }
    return 1;
}

std::int32_t RenewalChance(std::int32_t age) {
    if (age <= 28) return 100;
    return age == 29 ? 95 : 90;
}

// With null terms it only tells whether he has a contract. When it returns false, the terms are
// left untouched.
bool FindPlayerContractTerms(const Player& player, PlayerContractTerms* terms) {
    const GameWorld* world = CurrentWorld();
    const Contract* found = world ? world->Contracts().FindPlayerContract(player.GetRef()) : nullptr;
    // The kind has to be checked before the cast below, which does no check of its own.
    if (!found || found->GetKind() != kPlayerContractKind) return false;
    if (!terms) return true;
    const auto& contract = static_cast<const PlayerContract&>(*found);
    const GameClock& clock = world->Clock();
    // A contract past its end has nothing left to run.
    const bool running = found->end > clock.GetMinutes();
    terms->weeklyWage = contract.GetWage();
    terms->appearanceBonus = contract.GetGoalBonus();
    terms->cleanSheetBonus = contract.GetCleanSheetBonus();
    terms->fee = contract.GetFee();
    terms->seasonsLeft = running ? static_cast<std::int32_t>(found->GetSeasonsLeft(clock)) : 0;
    terms->monthsLeft = running ? static_cast<std::int32_t>(found->GetMonthsLeft(clock)) : 0;
    return true;
}

// Half of the wages still to come, counted in whole seasons or, when less than one is left, in
// months of four weeks. At 1000 a week two seasons give 2 x 1000 x 52 / 2 = 52000 and five months
// give 10000. Without a contract, or with one that has run out, it is 0.
std::int32_t ContractPayoff(const Player& player) {
    PlayerContractTerms contract;
    if (!FindPlayerContractTerms(player, &contract)) return 0;
    // Held in 64 bits so that the products cannot overflow before the result is limited to 32 bits
    // below.
    std::int64_t wage = contract.weeklyWage;
    std::int64_t payoff = 0;
    if (contract.seasonsLeft > 0) {
        payoff = contract.seasonsLeft * wage * 52 / 2;
    } else if (contract.monthsLeft > 0) {
        payoff = contract.monthsLeft * wage * 4 / 2;
    }
    if (payoff > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (payoff < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(payoff);
}

void SetNewContractEnd(Player& player) {
    // The two draws are taken in separate statements, which fixes their order: the first sets 1..4
    // years, the second a day from 1 to 30 June.
    std::uint32_t r1 = NextGlobalRandom();
    std::uint32_t r2 = NextGlobalRandom();
    auto years = static_cast<std::int32_t>(r1 % 4u) + 1;
    player.SetContractEnd(NoonOn(WorldToday().Year() + years, kJune, r2 % 30u + 1u));
    RefreshCachedValue(player);
}

// The end falls on a random June day after his preferred number of years, so a player of 23 signs
// for four. The news draw is made only when announce is set, so the flag also changes how many
// global random numbers are used.
void RenewContract(Player& player, bool announce) {
    std::int32_t years = PreferredContractYears(Age(player));
    std::uint32_t day = NextGlobalRandom() % 30u + 1u;
    player.SetContractEnd(NoonOn(WorldToday().Year() + years, kJune, day));
    RefreshCachedValue(player);
    // Wipes bits such as unsettled or listed, but a player on loan keeps his status.
    if (!player.IsOnLoan()) player.StoreTransferStatus(kStatusNormal);
    if (announce && NextGlobalRandom() % kRenewalNewsOneIn == 0) {
        GetPlayerServices().PostMessage(MakeMessage(GeneralNews(), kRenewalNews, {player.GetRef()}));
    }
}

// Either renews the contract or sets a date for talks. One global random number is used for each
// player not on loan, even when the chance is 0 and the draw cannot succeed.
void ConsiderRenewal(Player& player) {
    if (player.IsOnLoan()) return;
    PlayerServices& services = GetPlayerServices();
    std::int32_t chance = (player.GetTransferStatus() & kNoRenewalBits) != 0 ? 0 : RenewalChance(Age(player));
    if (static_cast<std::int32_t>(NextGlobalRandom() % 100u) < chance) {
        ObjectRef club = player.GetClubRef();
        ClubFacts facts;
        // At a human club a successful draw changes nothing: neither the contract nor the talk
        // date is touched.
        if (club.IsClub() && services.GetClubFacts(club, &facts) && !services.IsHumanClub(club)) {
            RenewContract(player, true);
        }
        return;
    }
    PackedDate today = WorldToday();
    if (today.Month() == kJune || today.Month() == kJuly) {
        // The day comes from his index, which spreads the talks over 1 to 20 December: index 47
        // gives 47 % 20 + 1 = 8.
        player.SetContractTalkDate(NoonOn(today.Year(), kDecember, player.GetRef().index % 20u + 1u));
        return;
    }
    // Outside June and July the talk date is put a day after the contract ends, and his status
    // then shows that it is running out.
    player.SetContractTalkDate(player.GetContractEnd() + kMinutesPerDay);
    services.ChangeTransferStatus(player, kStatusContractEnding);
}

std::int32_t JoinChanceBand(const Player& player, ObjectRef club) {
    if (!club.IsClub() || player.IsGenerated() || player.GetRef().index >= Player::kYouthIndexBase) return 0;
    // Any chance other than 0 becomes the one band 2, so callers learn whether he might join but
    // not how likely it is.
    return GetPlayerServices().JoinChance(player, club) != 0 ? kJoinBand : 0;
}

// Fills the record with what he would ask of his own club. It returns -1 and leaves the record
// alone when he has no contract, 2 when he is unsettled, listed or a free agent, and 1 otherwise.
std::int32_t MakeCurrentTerms(const Player& player, ContractNegotiation& record) {
    PlayerContractTerms contract;
    if (player.GetContractFlags() == 0) return -1;
    if (!FindPlayerContractTerms(player, &contract)) return -1;

    record.MakeAskingTerms(kFullPayment);
    // His asking terms are raised where his present contract pays more, so he never asks for a
    // lower wage or bonus than he has.
    if (record.GetWage() < contract.weeklyWage) record.SetWage(contract.weeklyWage);
    std::int32_t preferred = PreferredContractYears(Age(player));
    // The new contract must outlast the old one: with 3 preferred and 4 seasons left he asks for
    // 5, and with 4 preferred and 2 left he asks for 4. The longest length in the table is the
    // limit.
    std::int32_t years = preferred > contract.seasonsLeft ? preferred : contract.seasonsLeft + 1;
    record.SetContractYears(years > kContractLengths ? kContractLengths : years);
    if (record.GetAppearanceBonus() < contract.appearanceBonus)
        record.SetAppearanceBonus(contract.appearanceBonus);
    if (record.GetCleanSheetBonus() < contract.cleanSheetBonus)
        record.SetCleanSheetBonus(contract.cleanSheetBonus);
    if (player.GetBetterThanTeam() != 0 && !record.GetOptionB()) record.SetOptionB(true);
    std::uint32_t flags = record.GetFlags() & ~ContractNegotiation::kFlagAskedTerms;
    // This flag is what makes EvaluateContractOffer treat the record as an offer from his own
    // club.
    record.SetFlags(flags | ContractNegotiation::kFlagOwnClubTerms);
    record.SetSigningFee(0);
    record.SetFee(contract.fee);
    record.SetPaymentTerms(kFullPayment, 0);
    // A scoring that no wage satisfies must not hold the simulation.
    for (std::int32_t step = 0; step < kMaxWageRaises && record.ScorePersonalTerms() < kSatisfied; ++step) {
        record.RaiseWage();
    }

    bool restless = player.IsUnsettled() || player.IsTransferListed() || player.IsLoanListed();
    return restless || player.IsFreeAgent() ? 2 : 1;
}

// May change the offer: attempts go down, and its terms may be replaced by his demands. The mode
// matters only for another club's offer.
std::int32_t EvaluateContractOffer(const Player& player, ContractNegotiation& offer, std::int32_t mode) {
    if ((offer.GetFlags() & ContractNegotiation::kFlagOwnClubTerms) != 0)
        return AnswerOwnClubTerms(player, offer);
    return AnswerOtherClubOffer(player, offer, mode);
}

}  // namespace varnok
