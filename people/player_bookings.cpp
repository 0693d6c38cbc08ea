/*
 * Turns dismissals and cautions into domestic and European bans, counts those bans down match by
 * match and posts the messages about them. All state sits in four packed words of
 * PlayerMatchCounters, which the functions read, change by field and write back. A start word of 0
 * means no suspension, and it is the start, not the number of matches left, that decides whether a
 * player is suspended. ApplySendingOff has to run before the dismissal is counted, ApplyBookings
 * after the caution is. Both store the ban first and post messages last, so a player who gets no
 * message is still banned.
 */
#include "people/player_bookings.h"

#include "base/news_feed.h"
#include "base/object_ref_kinds.h"
#include "base/packed_date.h"
#include "inbox/message_ids.h"
#include "people/person.h"
#include "people/player.h"
#include "people/player_services.h"
#include "world/game_world.h"

namespace varnok {

namespace {

using F = BookingFields;

// Inbox messages about dismissals and caution bans.
constexpr std::int32_t kMsgDismissalNews = msgid::kDismissalNews;
constexpr std::int32_t kMsgCautionBanNews = msgid::kCautionBanNews;
constexpr std::int32_t kMsgCautionBanCoach = msgid::kCautionBanCoach;
constexpr std::int32_t kMsgDomesticDismissalCoach = msgid::kDomesticDismissalCoach;
constexpr std::int32_t kMsgEuropeanDismissalCoach = msgid::kEuropeanDismissalCoach;
constexpr std::int32_t kMsgRepeatOffender = msgid::kRepeatOffender;

// The subject of messages that the public sends.
constexpr ObjectRef kPublicSender{0, ObjectType::kPublic};

// Caution counts that each add one match of domestic ban; from the second
// of them on the user's club hears of a repeat offender.
constexpr std::uint32_t kCautionBanCounts[] = {5, 8, 11};
// Has to equal the first entry of kCautionBanCounts: PostCautionBanMessages compares with it to
// tell a first caution ban from a repeated one.
constexpr std::uint32_t kFirstCautionBanCount = 5;
// Compared with the dismissals before the current one, so the third dismissal is the first to
// count as repeated.
constexpr std::int32_t kRepeatDismissals = 2;

// Word 2: the domestic ban and its issued flag.
constexpr std::uint32_t kDomesticBanBits = F::DomesticIssued::kMask | F::DomesticBan::kMask;
// Word 2: what a new season keeps.
constexpr std::uint32_t kSeasonKeptWord2 = kDomesticBanBits | F::ExtraCount::kMask;
// Word 3: the European figure sum and cautions, which a new season clears.
constexpr std::uint32_t kSeasonClearedWord3 = F::EuropeanFigureSum::kMask | F::EuropeanCautions::kMask;
// Word 3: the European ban and its issued flag.
constexpr std::uint32_t kEuropeanBanBits = F::EuropeanBan::kMask | F::EuropeanIssued::kMask;

// Rounds down to midnight and adds a day: minute 3000 gives 3000 - 120 + 1440 = 4320. A time
// exactly at midnight also moves a full day on, so the result is later than now.
std::uint32_t NextDayStart(std::uint32_t now) {
    return now - now % kMinutesPerDay + kMinutesPerDay;
}

// A ban count after adding matches: it stays within its 4 bits at 15.
std::uint32_t AddToBan(std::uint32_t ban, std::uint32_t matches) {
    // A ban of 14 plus 3 matches gives 17 and is held at 15. Without the limit the 4-bit field
    // would keep only the low bits, turning 17 into 1.
    std::uint32_t total = ban + matches;
    return total > F::DomesticBan::kMax ? F::DomesticBan::kMax : total;
}

// The player when he exists, is active and is at a club; else null.
const Player* ActiveClubPlayer(ObjectRef player) {
    // The reference type is tested before the lookup, and the club test comes last because it
    // needs the record. Both message functions stop on null.
    if (!player.IsPlayer()) return nullptr;
    const Player* p = GetPlayerServices().FindPlayer(player);
    if (!p || !p->IsActive() || !p->GetClubRef().IsClub()) return nullptr;
    return p;
}

void PostDismissalMessages(ObjectRef player, bool european, std::int32_t earlierDismissals) {
    const Player* p = ActiveClubPlayer(player);
    if (!p) return;
    PlayerServices& services = GetPlayerServices();
    ObjectRef ref = p->GetRef();
    ObjectRef user = services.CurrentUser();
    ObjectRef club = p->GetClubRef();
    services.PostMessage(MakeMessage(GeneralNews(), kMsgDismissalNews, {ref, user}));
    if (!services.IsHumanClub(club)) return;
    // Without a first-team coach the club itself becomes the sender, so the message still goes
    // out.
    ObjectRef coach = services.FirstTeamCoach(club);
    if (coach.IsNull()) coach = club;
    services.PostMessage(
        MakeMessage(coach, european ? kMsgEuropeanDismissalCoach : kMsgDomesticDismissalCoach, {ref, user}));
    // Domestic and European dismissals were added together for this count, so one of each is
    // enough to make the next one a repeat.
    if (earlierDismissals >= kRepeatDismissals)
        services.PostMessage(MakeMessage(kPublicSender, kMsgRepeatOffender, {ref, user}, ref));
}

void PostCautionBanMessages(ObjectRef player, std::uint32_t cautions) {
    const Player* p = ActiveClubPlayer(player);
    if (!p) return;
    PlayerServices& services = GetPlayerServices();
    ObjectRef ref = p->GetRef();
    ObjectRef club = p->GetClubRef();
    bool human = services.IsHumanClub(club);
    // While a caution ban message about him is still found, neither the news nor the coach's
    // message is posted again. The repeat-offender message below stands outside this test and goes
    // out regardless.
    if (!services.HasMessageAbout(kMsgCautionBanNews, ref)) {
        // The player rides as the second reference so the next ban finds it.
        services.PostMessage(MakeMessage(GeneralNews(), kMsgCautionBanNews, {ref}, ref));
        if (human) {
            ObjectRef coach = services.FirstTeamCoach(club);
            if (coach.IsNull()) coach = services.BestCoach(club);
            // The last fallback builds the chairman's reference from the club's index, so it needs
            // no lookup and cannot be null for want of staff.
            if (coach.IsNull()) coach = ObjectRef(club.index, ObjectType::kChairman);
            services.PostMessage(MakeMessage(coach, kMsgCautionBanCoach, {ref}));
        }
    }
    if (human && cautions != kFirstCautionBanCount)
        services.PostMessage(MakeMessage(kPublicSender, kMsgRepeatOffender, {ref}, ref));
}

// Only an exact match counts: a fifth caution adds a ban match, a sixth or seventh does not.
// ApplyBookings should therefore run once for a newly added caution, as a second call while the
// count is still 5 would add another match.
bool IsCautionBanCount(std::uint32_t cautions) {
    for (std::uint32_t count : kCautionBanCounts) {
        if (cautions == count) return true;
    }
    return false;
}

// Ends a ban whose last match has been served.
void EndEuropeanBan(PlayerMatchCounters& counters) {
    std::uint32_t w3 = counters.Word(F::kEuropeanWord) & ~kEuropeanBanBits;
    counters.SetWord(F::kEuropeanWord, F::SuspensionEnded::Set(w3, 1));
    // Clearing the start is what lifts the suspension, because IsSuspendedFor looks at nothing
    // else.
    counters.SetWord(F::kEuropeanStartWord, 0);
}

// The ban is in word 2 but the ended flag is in word 3, so both words are written. European and
// domestic bans share that one flag, which cannot tell which of them ended.
void EndDomesticBan(PlayerMatchCounters& counters) {
    counters.SetWord(F::kDomesticWord, counters.Word(F::kDomesticWord) & ~kDomesticBanBits);
    counters.SetWord(F::kEuropeanWord, F::SuspensionEnded::Set(counters.Word(F::kEuropeanWord), 1));
    counters.SetWord(F::kDomesticStartWord, 0);
}

}  // namespace

std::int32_t GetEuropeanBookings(const PlayerMatchCounters& counters) {
    return static_cast<std::int32_t>(F::EuropeanCautions::Get(counters.Word(F::kEuropeanWord)));
}

void SetEuropeanBookings(PlayerMatchCounters& counters, std::int32_t value) {
    counters.SetWord(F::kEuropeanWord, F::EuropeanCautions::Set(counters.Word(F::kEuropeanWord),
                                                                static_cast<std::uint32_t>(value)));
}

std::int32_t GetEuropeanBookingTotal(const PlayerMatchCounters& counters) {
    return GetEuropeanBookings(counters) +
           static_cast<std::int32_t>(F::ExtraCount::Get(counters.Word(F::kDomesticWord)));
}

// Zero does not by itself mean he may play; IsSuspendedFor decides that from the start word.
std::int32_t GetBanMatches(const PlayerMatchCounters& counters) {
    return static_cast<std::int32_t>(F::DomesticBan::Get(counters.Word(F::kDomesticWord)));
}

std::int32_t GetEuropeanBanMatches(const PlayerMatchCounters& counters) {
    return static_cast<std::int32_t>(F::EuropeanBan::Get(counters.Word(F::kEuropeanWord)));
}

bool HasSuspensionEnded(const PlayerMatchCounters& counters) {
    return F::SuspensionEnded::Get(counters.Word(F::kEuropeanWord)) != 0;
}

void ClearSuspensionEnded(PlayerMatchCounters& counters) {
    counters.SetWord(F::kEuropeanWord, F::SuspensionEnded::Set(counters.Word(F::kEuropeanWord), 0));
}

// A sum of 250 plus 10 wraps to 4. A negative figure works too, since the unsigned wrap cancels
// out: 10 plus -3 gives 7.
void AddDomesticMatchFigure(PlayerMatchCounters& counters, std::int32_t figure) {
    // Eight-bit arithmetic in a nine-bit field: the ninth bit ends up clear.
    std::uint32_t sum =
        (F::DomesticFigureSum::Get(counters.Word(F::kDomesticWord)) + static_cast<std::uint32_t>(figure)) &
        0xFFu;
    counters.SetWord(F::kDomesticWord, F::DomesticFigureSum::Set(counters.Word(F::kDomesticWord), sum));
}

void AddEuropeanMatchFigure(PlayerMatchCounters& counters, std::int32_t figure) {
    counters.SetWord(F::kEuropeanWord, F::EuropeanFigureSum::Add(counters.Word(F::kEuropeanWord), figure));
}

void ClearSeasonCounts(PlayerMatchCounters& counters) {
    // Word 2 is masked with what stays, word 3 with the inverse of what goes. The second form
    // matters because the upper bits of word 3 do not belong to this record and must survive.
    counters.SetWord(F::kDomesticWord, counters.Word(F::kDomesticWord) & kSeasonKeptWord2);
    counters.SetWord(F::kEuropeanWord, counters.Word(F::kEuropeanWord) & ~kSeasonClearedWord3);
}

void SetDomesticBanStart(PlayerMatchCounters& counters, std::uint32_t minutes) {
    std::uint32_t start = counters.Word(F::kDomesticStartWord);
    // Zero needs its own test, as it is never greater than minutes. With 4320 stored, 2880
    // replaces it and 5760 does not.
    if (start == 0 || start > minutes) counters.SetWord(F::kDomesticStartWord, minutes);
}

// Adds the fields rather than whole words, so a change in bits 19-31 of word 3 leaves the result
// alone.
std::uint32_t Checksum(const PlayerMatchCounters& counters) {
    std::uint32_t w2 = counters.Word(F::kDomesticWord);
    std::uint32_t w3 = counters.Word(F::kEuropeanWord);
    return counters.Word(F::kDomesticStartWord) + counters.Word(F::kEuropeanStartWord) +
           F::DomesticIssued::Get(w2) + F::DomesticDismissals::Get(w2) + F::DomesticFigureSum::Get(w2) +
           F::DomesticCautions::Get(w2) + F::DomesticBan::Get(w2) + F::EuropeanDismissals::Get(w2) +
           F::ExtraCount::Get(w2) + F::EuropeanFigureSum::Get(w3) + F::EuropeanCautions::Get(w3) +
           F::EuropeanBan::Get(w3) + F::EuropeanIssued::Get(w3) + F::SuspensionEnded::Get(w3);
}

// facts is read only after the lookup has succeeded. An unknown definition counts as domestic for
// the callers that rely on this answer alone.
bool IsEuropeanCompetition(ObjectRef definition) {
    DefinitionFacts facts;
    return IsDefinitionRef(definition) && GetPlayerServices().FindDefinition(definition, &facts) &&
           facts.european;
}

bool IsSuspendedFor(const PlayerMatchCounters& counters, ObjectRef definition) {
    int word = IsEuropeanCompetition(definition) ? F::kEuropeanStartWord : F::kDomesticStartWord;
    std::uint32_t start = counters.Word(word);
    // Strictly earlier: a ban starting at minute 4320 does not yet apply at 4320 but does at 4321.
    // A European ban dated now thus leaves the current minute free.
    return start != 0 && start < CurrentGameMinutes();
}

void ServeSuspensionMatch(PlayerMatchCounters& counters, ObjectRef definition, ObjectRef /*player*/) {
    // A ban that has not started yet is not used up by a match played before its start.
    if (!IsSuspendedFor(counters, definition)) return;
    if (IsEuropeanCompetition(definition)) {
        std::uint32_t ban = F::EuropeanBan::Get(counters.Word(F::kEuropeanWord));
        // A running suspension with nothing left to serve ends here too.
        if (ban <= 1) {
            EndEuropeanBan(counters);
            return;
        }
        counters.SetWord(F::kEuropeanWord, F::EuropeanBan::Set(counters.Word(F::kEuropeanWord), ban - 1));
        return;
    }
    // A ban of 3 goes to 2, then 1, and the third match ends it, so a running ban is never stored
    // as 0 by this countdown.
    std::uint32_t ban = F::DomesticBan::Get(counters.Word(F::kDomesticWord));
    if (ban <= 1) {
        EndDomesticBan(counters);
        return;
    }
    counters.SetWord(F::kDomesticWord, F::DomesticBan::Set(counters.Word(F::kDomesticWord), ban - 1));
}

void ApplySendingOff(PlayerMatchCounters& counters, ObjectRef definition, ObjectRef player) {
    bool european = IsEuropeanCompetition(definition);
    std::uint32_t w2 = counters.Word(F::kDomesticWord);
    // Taken before any change, and this function does not raise the counts itself. If the caller
    // had already counted the dismissal, a first domestic one would cost 2 matches instead of 1.
    auto earlierDismissals =
        static_cast<std::int32_t>(F::DomesticDismissals::Get(w2) + F::EuropeanDismissals::Get(w2));
    std::uint32_t now = CurrentGameMinutes();
    if (european) {
        // The European ban is set to 1, not added to, so a second dismissal while one is pending
        // does not lengthen it.
        std::uint32_t w3 = F::EuropeanBan::Set(counters.Word(F::kEuropeanWord), 1);
        counters.SetWord(F::kEuropeanWord, F::EuropeanIssued::Set(w3, 1));
        std::uint32_t start = counters.Word(F::kEuropeanStartWord);
        if (start == 0 || start > now) counters.SetWord(F::kEuropeanStartWord, now);
    } else {
        // The n-th dismissal of a season costs n matches on top of a pending ban.
        std::uint32_t ban = AddToBan(F::DomesticBan::Get(w2), F::DomesticDismissals::Get(w2) + 1);
        // With one earlier domestic dismissal and 2 matches pending, the ban becomes 2 + (1 + 1) =
        // 4.
        counters.SetWord(F::kDomesticWord, F::DomesticIssued::Set(F::DomesticBan::Set(w2, ban), 1));
        // A start already stored is kept, so the added matches extend a running ban instead of
        // interrupting it until tomorrow.
        if (counters.Word(F::kDomesticStartWord) == 0)
            counters.SetWord(F::kDomesticStartWord, NextDayStart(now));
    }
    PostDismissalMessages(player, european, earlierDismissals);
}

void ApplyBookings(PlayerMatchCounters& counters, ObjectRef definition, ObjectRef player) {
    if (!player.IsPlayer() || !IsDefinitionRef(definition)) return;
    DefinitionFacts facts;
    // European cautions are only counted; they never lead to a ban.
    if (!GetPlayerServices().FindDefinition(definition, &facts) || facts.european) return;
    GameWorld* world = CurrentWorld();
    if (!world) return;
    std::uint32_t now = world->Clock().GetMinutes();
    if (now >= world->Clock().AprilDate()) return;

    auto cautions = static_cast<std::uint32_t>(counters.GetBookings());
    if (!IsCautionBanCount(cautions)) return;
    std::uint32_t w2 = counters.Word(F::kDomesticWord);
    std::uint32_t ban = AddToBan(F::DomesticBan::Get(w2), 1);
    counters.SetWord(F::kDomesticWord, F::DomesticIssued::Set(F::DomesticBan::Set(w2, ban), 1));
    SetDomesticBanStart(counters, NextDayStart(now));
    PostCautionBanMessages(player, cautions);
}

}  // namespace varnok
