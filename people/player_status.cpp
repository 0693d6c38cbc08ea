/*
 * Moves a player's status word between normal, unsettled, listed, loaned and released, and turns
 * some of those moves into inbox messages. The weekly mood works out from relative rating and club
 * strength whether he grows restless; it goes through SetTransferStatus to unsettle him or have
 * him ask for a transfer, but stores the status directly when he calms down, which skips the
 * guards, the bids and the news. RandomStatusNews changes nothing and reports on the status it
 * finds. They share the global random generator, and many draws sit inside short-circuit
 * conditions, so reordering tests changes every later random result.
 */
#include "people/player_status.h"

#include "base/news_feed.h"
#include "base/random.h"
#include "economy/transfer_record.h"
#include "inbox/message_ids.h"
#include "people/person.h"
#include "people/player.h"
#include "people/player_services.h"

namespace varnok {

namespace {

// Bits kept beside a newly added unsettled bit: the other unsettled bits,
// the frozen and temporary bits and bit 15 (a listing, a loan listing or a
// running-out contract gives way) and the on-loan bit: a player on loan who
// becomes unsettled is still on loan.
constexpr std::uint16_t kKeptBesideUnsettled = 0xB00E | kStatusOnLoan;
// Bits kept beside a temporary status: the same and status 1.
constexpr std::uint16_t kKeptBesideTemporary = 0xB00F;

// News when an unsettled or listed player makes the headlines.
constexpr std::int32_t kUnsettledNews = msgid::kNewsPlayerUnhappy;
constexpr std::int32_t kTransferRequestNews = msgid::kNewsTransferRequest;
constexpr std::int32_t kUnsettled4News = msgid::kNewsUnsettledPlayingTime;
constexpr std::int32_t kListed64News = msgid::kNewsListedPlayingTime;

// Random status news: for status 2 and 32, and for status 4 and 64.
struct NewsPair {
    // Used while the unsettled bit of the pair (2 or 4) is set.
    std::int32_t first;
    // Used when just the listed bit (32 or 64) is set.
    std::int32_t second;
};
// RandomStatusNews picks an entry with % 6 here and % 4 in the next table, so a change in length
// must be made there too.
constexpr NewsPair kUnsettledPairs[] = {{151, 153}, {177, 173}, {167, 187},
                                        {165, 181}, {169, 193}, {171, 199}};
constexpr NewsPair kRestlessPairs[] = {{179, 175}, {189, 191}, {183, 185}, {195, 197}};

// Both tests are needed: index 0 means no object, and a valid index may belong to another type of
// object.
bool IsAtClub(ObjectRef club) {
    return club.index != 0 && club.type == ObjectType::kClub;
}

// The board's messages to a human manager about how many of his players are
// listed (step 5 of the status change).
void HumanClubListingMessages(const Player& player, ObjectRef club, std::uint16_t value, std::uint32_t t1,
                              std::uint32_t t2) {
    // Runs after the new status is stored. The thresholds are met by equality, not by passing
    // them: with t1 = 3 and t2 = 5, a count of 3 can bring the advice and 5 the warning, while 4
    // or 6 brings nothing. When both draws give 4, the warning branch comes first and returns, so
    // the advice is not posted.
    PlayerServices& services = GetPlayerServices();
    const auto n = static_cast<std::uint32_t>(services.CountWithTransferStatus(club, value));
    if (n == t2) {
        // Two statuses have a warning, 64 and 16; any other value leaves id at 0 and ends here.
        const std::int32_t id = value == kStatusListedPlayingTime ? kTooManyListedMessage
                                : value == kStatusListedByClub    ? kTooManyTransferListedMessage
                                                                  : 0;
        if (id == 0 || services.HasMessage(id)) return;
        services.PostMessage(MakeMessage(ObjectRef(0, ObjectType::kPublic), id));
        return;
    }
    if (n != t1 || value != kStatusListedByClub) return;
    ClubFacts facts;
    if (!services.GetClubFacts(club, &facts)) return;
    // The manager must have been in place for more than the 90 days; exactly 90 days is still too
    // early.
    if (CurrentGameMinutes() - facts.managerArrivedAt <= kListingAdviceMinutes) return;
    if (services.HasMessage(kListingAdviceMessage)) return;
    services.PostMessage(MakeMessage(club, kListingAdviceMessage, {player.GetRef()}));
}

}  // namespace

void SetTransferStatus(Player& player, std::uint16_t value) {
    // Thresholds for the listing messages: t1 is 2 to 4 and t2 is 4 to 6. They are drawn before
    // the guards, so a refused change uses up two random numbers as well.
    const std::uint32_t t1 = NextGlobalRandom() % 3 + 2;
    const std::uint32_t t2 = NextGlobalRandom() % 3 + 4;
    PlayerServices& services = GetPlayerServices();
    const std::uint16_t before = player.GetTransferStatus();

    if ((before & (kStatusReleased | kStatusFrozen)) != 0 || player.IsGenerated()) return;
    if (services.HasTransferInState(player.GetRef(), TransferRecord::kCompletion)) return;
    // A running-out contract blocks even a return to normal; the single way on from here is a
    // release with loan marker 0.
    if ((before & kStatusContractEnding) != 0 && !(value == kStatusReleased && player.GetLoanMarker() == 0))
        return;
    // A player on loan (a loan club, or the on-loan status) can be made
    // unsettled but takes no other status.
    const bool unsettledValue = value == kStatusUnsettledAboveClub || value == kStatusUnsettledPlayingTime ||
                                value == kStatusUnsettledOther;
    // This also refuses kStatusNormal, so the on-loan status cannot be ended through this
    // function.
    if ((player.IsOnLoan() || (before & kStatusOnLoan) != 0) && !unsettledValue) return;

    // Kept from before the switch, because the release case needs the club whose roster he is
    // about to leave.
    const ObjectRef club = player.GetClubRef();
    switch (value) {
        case kStatusNormal:
            player.StoreTransferStatus(kStatusNormal);
            break;
        case kStatusUnsettledAboveClub:
        case kStatusUnsettledPlayingTime:
        case kStatusUnsettledOther:
            player.SetHoldMonths(0);
            // The mask drops status 1 and the listings: 1 with value 2 becomes 2, 32 with value 2
            // becomes 2, but 4 with value 2 becomes 6, and 16384 with value 4 becomes 16388.
            player.StoreTransferStatus(static_cast<std::uint16_t>((before & kKeptBesideUnsettled) | value));
            break;
        case kStatusTemporary:
            player.SetHoldMonths(kTemporaryStatusMonths);
            // Unlike the unsettled case this keeps status 1, so a normal player becomes 8193,
            // while a listed one (64) becomes plain 8192.
            player.StoreTransferStatus(static_cast<std::uint16_t>((before & kKeptBesideTemporary) | value));
            break;
        case kStatusOnLoan:
            player.StoreTransferStatus(kStatusOnLoan);
            break;
        case kStatusListedByClub:
        case kStatusTransferRequest:
        case kStatusListedPlayingTime:
        case kStatusListedOther:
            player.SetHoldMonths(0);
            player.StoreTransferStatus(value);
            // Called after the store, so the bidding already finds him listed.
            services.ClubsBidForListedPlayer(player.GetRef());
            break;
        case kStatusLoanListedByClub:
        case kStatusLoanListedPlayingTime:
            player.SetHoldMonths(0);
            player.StoreTransferStatus(value);
            break;
        case kStatusReleased:
            player.SetBetterThanTeam(0);
            player.SetContractEnd(0);
            // The status is set before he leaves the roster so that nothing
            // the move sets off can release him a second time.
            player.StoreTransferStatus(kStatusReleased);
            if (IsAtClub(club)) services.RemoveRosterMember(club, player.GetRef());
            break;
        case kStatusContractEnding:
            player.StoreTransferStatus(kStatusContractEnding);
            services.ClubsBidForListedPlayer(player.GetRef());
            break;
        default:
            // An unknown value ends here, before any message or news, but the two draws are
            // already spent.
            return;
    }

    // Read again, since the release case may have taken him off a roster.
    const ObjectRef nowClub = player.GetClubRef();
    const bool human = services.IsHumanClub(nowClub);
    if (human) HumanClubListingMessages(player, nowClub, value, t1, t2);

    // News follows the stored status, not `value`: a player on 2 who is given 4 now holds 6, and
    // at a computer club the status 2 news wins.
    const std::uint16_t status = player.GetTransferStatus();
    constexpr std::uint16_t kNewsBits = kStatusUnsettledAboveClub | kStatusUnsettledPlayingTime |
                                        kStatusTransferRequest | kStatusListedPlayingTime;
    ClubFacts facts;
    if (!IsAtClub(nowClub) || !services.GetClubFacts(nowClub, &facts) || (status & kNewsBits) == 0) return;
    // One change in five makes the news. The draw comes after the club and status checks, so
    // changes that cannot make news leave the generator alone.
    if (NextGlobalRandom() % 5 != 0) return;
    std::int32_t news = 0;
    if ((status & kStatusUnsettledAboveClub) != 0 && !human) {
        news = kUnsettledNews;
    } else if ((status & kStatusTransferRequest) != 0 && (before & kStatusTransferRequest) == 0) {
        news = kTransferRequestNews;
    } else if ((status & kStatusUnsettledPlayingTime) != 0) {
        news = kUnsettled4News;
    } else if ((status & kStatusListedPlayingTime) != 0) {
        news = kListed64News;
    }
    if (news != 0) GetPlayerServices().PostMessage(MakeMessage(GeneralNews(), news, {player.GetRef()}));
}

void WeeklyMood(Player& player, std::int8_t change) {
    PlayerServices& services = GetPlayerServices();
    const ObjectRef club = player.GetClubRef();
    ClubFacts facts;
    // The facts are filled in only when this is true; otherwise strength falls back to 0, which
    // the tests below read as no club.
    const bool clubExists = IsAtClub(club) && services.GetClubFacts(club, &facts);
    const std::int32_t strength = clubExists ? facts.teamStrength : 0;
    const bool human = services.IsHumanClub(club);

    // The unrest draw, on the relative rating kept last week.
    const std::int32_t age = player.GetAge();
    const std::int32_t rel = player.GetRelativeRating();
    bool unrest = false;
    if (age >= 22 && age <= 29 && rel >= 8) {
        // Relative rating 8 to 12 gives a 20 percent chance, 13 to 19 gives 40 and 20 or more
        // gives 60. Outside the age and rating bands no number is drawn.
        const std::uint32_t percent = rel >= 20 ? 60 : rel >= 13 ? 40 : 20;
        unrest = NextGlobalRandom() % 100 < percent;
    }

    // A good player at a club whose season has gone wrong asks to leave.
    const bool listed = player.IsTransferListed() || player.IsLoanListed();
    // Separate from the unrest draw: a chance of 1 in 3 and then 1 in 2, so 1 in 6 at a computer
    // club. The first draw comes before the test for a human club, so it is used up there too.
    if (clubExists && facts.seasonState == 2 && !listed && player.CurrentRating() >= strength &&
        NextGlobalRandom() % 3 == 0 && !human && (NextGlobalRandom() & 1u) != 0) {
        SetTransferStatus(player, kStatusTransferRequest);
    }

    // Without unrest the week ends here and the kept relative rating stays as it was, `change`
    // included.
    if (!unrest) return;
    // Added as bytes so that a negative change works: 10 with change -3 is 10 + 253 = 263, which
    // is 7 as a signed byte and falls below the limit of 8.
    const auto moved =
        static_cast<std::int8_t>(static_cast<std::uint8_t>(rel) + static_cast<std::uint8_t>(change));
    player.SetRelativeRating(moved);
    // While he is settling in, the new rating is kept but his status does not react to it.
    if (player.GetSettlingMonths() != 0) return;

    // Read after the possible transfer request above, so the branches below see its result.
    const std::uint16_t status = player.GetTransferStatus();
    // Above strength 80 a computer club's player gives up his unrest or request, and the store
    // replaces the whole status, other unsettled bits included. Nobody becomes unsettled on this
    // path.
    if (strength > 80) {
        if ((status & (kStatusUnsettledAboveClub | kStatusTransferRequest)) != 0 && !human &&
            !player.IsOnLoan()) {
            player.StoreTransferStatus(kStatusNormal);
        }
        return;
    }
    // Unrest grows in steps over several weeks: a normal player first becomes unsettled (2), and
    // in a later week a coin toss at a computer club turns that into a transfer request (32).
    if (moved >= 8) {
        if ((status & kStatusUnsettledAboveClub) != 0) {
            const bool stillListed = player.IsTransferListed() || player.IsLoanListed();
            if (!human && strength > 0 && (NextGlobalRandom() & 1u) != 0 && !stillListed) {
                SetTransferStatus(player, kStatusTransferRequest);
            }
        } else if ((status & kStatusNormal) != 0) {
            SetTransferStatus(player, kStatusUnsettledAboveClub);
        }
        return;
    }
    if (player.IsOnLoan()) return;
    if ((status & kStatusTransferRequest) != 0) {
        // The request is withdrawn at a computer club.
        if (!human && strength > 0) player.StoreTransferStatus(kStatusNormal);
        return;
    }
    if ((status & kStatusUnsettledAboveClub) != 0) {
        // The unrest is gone; a listing the club made stays.
        const auto settled = static_cast<std::uint16_t>(status & ~kStatusUnsettledAboveClub);
        // A status must not end up empty: 6 becomes 4, but 2 alone would leave 0 and is stored as
        // 1.
        player.StoreTransferStatus(settled != 0 ? settled : kStatusNormal);
    }
}

void RandomStatusNews(Player& player) {
    const std::uint16_t status = player.GetTransferStatus();
    if (!player.IsUnsettled() && !player.IsTransferListed() && !player.IsLoanListed()) return;
    std::int32_t chosen = 0;
    // First chance, 3 percent. A status with none of the four bits tested here and below draws
    // nothing and posts nothing.
    if ((status & (kStatusUnsettledAboveClub | kStatusTransferRequest)) != 0 &&
        NextGlobalRandom() % 100 < 3) {
        const NewsPair& pair = kUnsettledPairs[NextGlobalRandom() % 6];
        chosen = (status & kStatusUnsettledAboveClub) != 0 ? pair.first : pair.second;
    }
    // Second chance, 5 percent (0 to 4). If both succeed, this choice replaces the first, so one
    // call posts at most one item.
    if ((status & (kStatusUnsettledPlayingTime | kStatusListedPlayingTime)) != 0 &&
        NextGlobalRandom() % 100 <= 4) {
        const NewsPair& pair = kRestlessPairs[NextGlobalRandom() % 4];
        chosen = (status & kStatusUnsettledPlayingTime) != 0 ? pair.first : pair.second;
    }
    if (chosen != 0) GetPlayerServices().PostMessage(MakeMessage(GeneralNews(), chosen, {player.GetRef()}));
}

}  // namespace varnok
