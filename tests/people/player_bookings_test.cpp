/*
 * Checks how cautions and dismissals turn into match bans, how bans are served, and which messages
 * go out about them. Counts and bans live in the packed words of a PlayerMatchCounters;
 * ApplyBookings and ApplySendingOff read the counts already there, so a test sets those first and
 * then applies the event. ServeSuspensionMatch takes matches off again, and IsSuspendedFor
 * compares the ban's start with the world clock. Domestic and European bans are kept apart
 * throughout. The fixture shares one clock and one set of fake services, whose list of posted
 * messages also plays the inbox.
 */
#include "people/player_bookings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/packed_date.h"
#include "base/random.h"
#include "people/player.h"
#include "tests/people/fake_player_services.h"
#include "world/game_world.h"

namespace varnok {
namespace {

using F = BookingFields;
using test::FakePlayerServices;

const ObjectRef kLeague(1, 21);
const ObjectRef kEuropean(31, 21);
// Type 3 marks a player here. A reference of another type, such as (40, 7), gets no caution ban.
const ObjectRef kPlayerRef(40, 3);
const ObjectRef kClub(7, 15);
const ObjectRef kUser(1, 23);
// The first is used as a first-team coach, the second as the fallback when a club has none. Their
// different indices show which lookup supplied a message's subject.
const ObjectRef kCoach(12, 7);
const ObjectRef kBestCoach(13, 7);

using Ids = std::vector<std::int32_t>;

// Sets up one active player at one club, with one domestic and one European definition. The club
// is run by the computer until MakeHumanClub is called, so the tests that look only at bans need
// not deal with messages to its people.
class PlayerBookingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildCalendar(1800, 600);
        // 1 August 2006, 15:00: the April date is 8 April 2007.
        world_.Clock().StartNewGame(PackedDate::Make(2006, 8, 1, 15, 0));
        now_ = world_.Clock().GetMinutes();
        // The midnight that follows now: at 15:00 the day is 900 minutes old, so this lies 540
        // minutes ahead. Domestic bans start at this minute.
        midnight_ = now_ - now_ % kMinutesPerDay + kMinutesPerDay;
        services_.AddDefinition(kLeague, 1);
        services_.AddDefinition(kEuropean, 4, true);
        services_.user = kUser;
        player_.SetRef(kPlayerRef);
        player_.SetActive(1);
        player_.SetClub(kClub);
        services_.players[FakePlayerServices::Key(kPlayerRef)] = &player_;
        services_.AddClub(kClub);
    }
    // The random state is global and outlives the fixture, so it is put back for the next test.
    void TearDown() override { SetGlobalRandomState(kInitialGlobalRandomState); }

    // Moves just the clock. now_ and midnight_ keep their values from SetUp, so tests can still
    // compare a ban's start with them.
    void SetNow(std::uint32_t minutes) { world_.Clock().SetMinutes(minutes); }
    void MakeHumanClub() { services_.humanClubs[FakePlayerServices::Key(kClub)] = true; }
    std::int32_t DomesticDismissals() const {
        return static_cast<std::int32_t>(F::DomesticDismissals::Get(c_.Word(2)));
    }

    GameWorld world_;
    FakePlayerServices services_;
    Player player_;
    PlayerMatchCounters c_;
    std::uint32_t now_ = 0;
    std::uint32_t midnight_ = 0;
};

// The same counters run through all twelve cautions and no match is served in between, so the bans
// add up. The table is indexed by the number of cautions and its entry 0 is not read. The calls at
// 5, 8 and 11 add one match each, and the others must leave the ban as it was.
TEST_F(PlayerBookingsTest, TheFifthEighthAndEleventhCautionsEachAddAMatch) {
    const std::int32_t banAfter[] = {0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3};
    for (std::int32_t cautions = 1; cautions <= 12; ++cautions) {
        c_.SetBookings(cautions);
        ApplyBookings(c_, kLeague, kPlayerRef);
        EXPECT_EQ(GetBanMatches(c_), banAfter[cautions]) << cautions;
    }
    // The clock did not move, so the later bans fall on the same midnight as the first and the
    // start is unchanged.
    EXPECT_EQ(c_.Word(F::kDomesticStartWord), midnight_);
    EXPECT_EQ(F::DomesticIssued::Get(c_.Word(2)), 1u);
    EXPECT_EQ(GetEuropeanBanMatches(c_), 0);
}

// Each refused case breaks one condition and keeps the others. An offset of -100000 minutes is
// about 69 days before the April date, well inside the period for bans, so the refusal must come
// from the definition or the player.
TEST_F(PlayerBookingsTest, CautionBansNeedADomesticDefinitionAPlayerAndTimeBeforeApril) {
    struct Case {
        const char* name;
        ObjectRef definition, player;
        // Signed and 64 bits wide, so that adding a negative offset to the April date is worked
        // out before the result is narrowed to clock minutes.
        std::int64_t minutesFromApril;  // relative to the April date
        bool banned;
    } cases[] = {
        {"a minute before April", kLeague, kPlayerRef, -1, true},
        {"the April date", kLeague, kPlayerRef, 0, false},
        {"after April", kLeague, kPlayerRef, 10000, false},
        {"european", kEuropean, kPlayerRef, -100000, false},
        {"no such definition", ObjectRef(5, 21), kPlayerRef, -100000, false},
        {"not a player", kLeague, ObjectRef(40, 7), -100000, false},
    };
    for (const Case& c : cases) {
        // The clock is started afresh for each case, because the case before has moved it and the
        // April date is read from it on the next line.
        world_.Clock().StartNewGame(PackedDate::Make(2006, 8, 1, 15, 0));
        SetNow(static_cast<std::uint32_t>(world_.Clock().AprilDate() + c.minutesFromApril));
        PlayerMatchCounters counters;
        counters.SetBookings(5);
        ApplyBookings(counters, c.definition, c.player);
        EXPECT_EQ(GetBanMatches(counters), c.banned ? 1 : 0) << c.name;
        // A refused ban must leave the start word at 0 too, since a start without matches would
        // still look like a running suspension.
        EXPECT_EQ(counters.Word(F::kDomesticStartWord) != 0, c.banned) << c.name;
    }
}

// Follows one domestic ban from the dismissal to its last match. The suspension holds strictly
// after the start minute, so it is off at midnight and on one minute later.
TEST_F(PlayerBookingsTest, DismissalsBanFromTheNextDayAndServeMatchByMatch) {
    ApplySendingOff(c_, kLeague, kPlayerRef);
    EXPECT_EQ(GetBanMatches(c_), 1);
    EXPECT_EQ(c_.Word(F::kDomesticStartWord), midnight_);
    EXPECT_FALSE(IsSuspendedFor(c_, kLeague));  // not on the day of the dismissal
    SetNow(midnight_);
    EXPECT_FALSE(IsSuspendedFor(c_, kLeague));
    SetNow(midnight_ + 1);
    EXPECT_TRUE(IsSuspendedFor(c_, kLeague));
    EXPECT_FALSE(IsSuspendedFor(c_, kEuropean));

    // The engine counts the first dismissal; the second costs 2 more.
    c_.SetWord(2, F::DomesticDismissals::Add(c_.Word(2), 1));
    // ApplySendingOff does not raise the dismissal count itself; it reads the 1 set above and adds
    // 2 matches to the 1 still open, giving 3. The clock now stands a minute past midnight, so
    // this ban alone would start a day later.
    ApplySendingOff(c_, kLeague, kPlayerRef);
    EXPECT_EQ(GetBanMatches(c_), 3);
    EXPECT_EQ(c_.Word(F::kDomesticStartWord), midnight_);  // the earlier start stays

    // A European match serves nothing of a domestic ban.
    ServeSuspensionMatch(c_, kEuropean, kPlayerRef);
    EXPECT_EQ(GetBanMatches(c_), 3);
    // Two matches bring 3 down to 1, and the player stays suspended. The third match clears the
    // start and the issued flag and raises the ended flag.
    ServeSuspensionMatch(c_, kLeague, kPlayerRef);
    ServeSuspensionMatch(c_, kLeague, kPlayerRef);
    EXPECT_EQ(GetBanMatches(c_), 1);
    EXPECT_TRUE(IsSuspendedFor(c_, kLeague));
    EXPECT_FALSE(HasSuspensionEnded(c_));
    ServeSuspensionMatch(c_, kLeague, kPlayerRef);
    EXPECT_EQ(GetBanMatches(c_), 0);
    EXPECT_EQ(c_.Word(F::kDomesticStartWord), 0u);
    EXPECT_EQ(F::DomesticIssued::Get(c_.Word(2)), 0u);
    EXPECT_TRUE(HasSuspensionEnded(c_));
    EXPECT_FALSE(IsSuspendedFor(c_, kLeague));
    EXPECT_EQ(DomesticDismissals(), 1);  // season counts are not the ban's

    // Nothing left to serve: nothing changes.
    ClearSuspensionEnded(c_);
    std::uint32_t w2 = c_.Word(2);
    ServeSuspensionMatch(c_, kLeague, kPlayerRef);
    EXPECT_EQ(c_.Word(2), w2);
    EXPECT_FALSE(HasSuspensionEnded(c_));
}

// The preset ban of 3 is replaced by 1, not added to. The start is the current minute and not the
// next midnight, but the comparison is strict here as well, so the suspension begins one minute
// later.
TEST_F(PlayerBookingsTest, AEuropeanDismissalIsAlwaysOneMatchFromNow) {
    c_.SetWord(3, F::EuropeanBan::Set(c_.Word(3), 3));
    ApplySendingOff(c_, kEuropean, kPlayerRef);
    EXPECT_EQ(GetEuropeanBanMatches(c_), 1);
    EXPECT_EQ(F::EuropeanIssued::Get(c_.Word(3)), 1u);
    EXPECT_EQ(c_.Word(F::kEuropeanStartWord), now_);
    EXPECT_EQ(GetBanMatches(c_), 0);
    EXPECT_FALSE(IsSuspendedFor(c_, kEuropean));
    SetNow(now_ + 1);
    EXPECT_TRUE(IsSuspendedFor(c_, kEuropean));
    EXPECT_FALSE(IsSuspendedFor(c_, kLeague));
    ServeSuspensionMatch(c_, kEuropean, kPlayerRef);
    EXPECT_EQ(GetEuropeanBanMatches(c_), 0);
    EXPECT_EQ(c_.Word(F::kEuropeanStartWord), 0u);
    EXPECT_EQ(F::EuropeanIssued::Get(c_.Word(3)), 0u);
    EXPECT_TRUE(HasSuspensionEnded(c_));
}

// The ban field has four bits and holds at most 15. Wrapping would turn a long ban into a short
// one or into none: 15 plus 1 would read as 0.
TEST_F(PlayerBookingsTest, BansStopAtTheTopOfTheirFieldInsteadOfWrapping) {
    c_.SetWord(2, F::DomesticBan::Set(F::DomesticDismissals::Set(0, 3), 14));
    ApplySendingOff(c_, kLeague, kPlayerRef);
    EXPECT_EQ(GetBanMatches(c_), 15);
    c_.SetBookings(5);
    ApplyBookings(c_, kLeague, kPlayerRef);
    EXPECT_EQ(GetBanMatches(c_), 15);

    // A running suspension whose count is already 0 ends at the next match
    // instead of turning into 15 more.
    PlayerMatchCounters stale;
    stale.SetWord(F::kDomesticStartWord, now_ - 10);
    stale.SetWord(2, F::DomesticIssued::Set(0, 1));
    ServeSuspensionMatch(stale, kLeague, kPlayerRef);
    EXPECT_EQ(GetBanMatches(stale), 0);
    EXPECT_EQ(stale.Word(F::kDomesticStartWord), 0u);
    EXPECT_FALSE(IsSuspendedFor(stale, kLeague));
}

// Message 93 goes out in every case, also for a computer club. A human club adds 930 for a
// domestic dismissal or 1804 for a European one, and 2227 when two dismissals are already counted.
// With one earlier dismissal 2227 is not sent. The subject of the second message is the coach, or
// the club itself when there is none.
TEST_F(PlayerBookingsTest, DismissalMessagesGoToTheClubsPeople) {
    struct Case {
        const char* name;
        bool human, european, coach;
        std::uint32_t earlierDismissals;
        Ids ids;
        ObjectRef coachSubject;
    } cases[] = {
        {"computer club", false, false, true, 3, {93}, {}},
        {"human club, first", true, false, true, 1, {93, 930}, kCoach},
        {"human club, no coach", true, false, false, 0, {93, 930}, kClub},
        {"human club, european", true, true, true, 0, {93, 1804}, kCoach},
        {"human club, repeat", true, false, true, 2, {93, 930, 2227}, kCoach},
    };
    for (const Case& c : cases) {
        // The services are shared by all cases, so whatever the case before left in them has to go
        // first. The counters are new in each round.
        services_.posted.clear();
        services_.humanClubs.clear();
        services_.firstTeamCoaches.clear();
        if (c.human) MakeHumanClub();
        if (c.coach) services_.firstTeamCoaches[FakePlayerServices::Key(kClub)] = kCoach;
        PlayerMatchCounters counters;
        counters.SetWord(2, F::DomesticDismissals::Set(0, c.earlierDismissals));
        ApplySendingOff(counters, c.european ? kEuropean : kLeague, kPlayerRef);
        // This has to stop the test on a mismatch, because the lines below index the posted
        // messages by position.
        ASSERT_EQ(services_.PostedIds(), c.ids) << c.name;
        const OutgoingMessage& news = services_.posted[0];
        EXPECT_EQ(news.subject, ObjectRef(0, 61));
        ASSERT_EQ(news.argCount, 2);
        EXPECT_EQ(news.args[0], kPlayerRef);
        EXPECT_EQ(news.args[1], kUser);
        if (c.ids.size() > 1) {
            EXPECT_EQ(services_.posted[1].subject, c.coachSubject) << c.name;
        }
        if (c.ids.size() > 2) {
            EXPECT_EQ(services_.posted[2].subject, ObjectRef(0, 34));
            EXPECT_EQ(services_.posted[2].secondRef, kPlayerRef);
        }
    }
    // The ban stands even when no message can be posted about the player.
    services_.posted.clear();
    // An inactive player can't be the subject of a message, but the counters are changed all the
    // same. The game's rules must not depend on whether the news gets out.
    player_.SetActive(0);
    PlayerMatchCounters counters;
    ApplySendingOff(counters, kLeague, kPlayerRef);
    EXPECT_TRUE(services_.posted.empty());
    EXPECT_EQ(GetBanMatches(counters), 1);
}

// Posted messages stay in the list until the test clears it, and the list counts as the inbox. The
// expected ids after the second call therefore include those of the first.
TEST_F(PlayerBookingsTest, CautionBanMessagesAreNotRepeatedWhileOneIsInTheInbox) {
    MakeHumanClub();
    // No first-team coach is registered, so the lookup falls through to this one.
    services_.bestCoaches[FakePlayerServices::Key(kClub)] = kBestCoach;
    c_.SetBookings(5);
    ApplyBookings(c_, kLeague, kPlayerRef);
    EXPECT_EQ(services_.PostedIds(), (Ids{94, 927}));
    EXPECT_EQ(services_.posted[0].subject, ObjectRef(0, 61));
    EXPECT_EQ(services_.posted[0].argCount, 1);
    EXPECT_EQ(services_.posted[1].subject, kBestCoach);  // no first-team coach

    // The 8th caution: message 94 is still in the inbox, so only 2227.
    c_.SetBookings(8);
    ApplyBookings(c_, kLeague, kPlayerRef);
    EXPECT_EQ(services_.PostedIds(), (Ids{94, 927, 2227}));
    EXPECT_EQ(services_.posted[2].secondRef, kPlayerRef);

    // Inbox emptied, no coach at all: the chairman is told.
    services_.posted.clear();
    services_.bestCoaches.clear();
    // With the inbox empty, 94 and 927 are sent again, and 2227 follows as it did at 8 cautions.
    // The ban of 3 checked at the end is one match each from 5, 8 and 11, whatever was posted.
    c_.SetBookings(11);
    ApplyBookings(c_, kLeague, kPlayerRef);
    EXPECT_EQ(services_.PostedIds(), (Ids{94, 927, 2227}));
    EXPECT_EQ(services_.posted[1].subject, ObjectRef(kClub.index, 13));
    EXPECT_EQ(GetBanMatches(c_), 3);
}

// Covers the helpers that touch many fields at once, starting from words with every bit set so
// that a field left out or cleared by mistake changes the result.
TEST_F(PlayerBookingsTest, SeasonCountsClearAndChecksumCoversEveryCounter) {
    PlayerMatchCounters all;
    for (int i = 0; i < PlayerMatchCounters::kWordCount; ++i) all.SetWord(i, 0xFFFFFFFFu);
    // Both start words plus every field at its maximum; bits 19-31 of word 3 excluded.
    std::uint32_t expected =
        0xFFFFFFFFu + 0xFFFFFFFFu + 7 + 31 + 511 + 63 + 15 + 7 + 3 + 127 + 15 + 15 + 7 + 1;
    EXPECT_EQ(Checksum(all), expected);
    EXPECT_EQ(GetEuropeanBookingTotal(all), 15 + 3);

    // Only season counts go. Start words, issued flags and open bans remain, so a suspension
    // carries over; in word 3 just the low 11 bits are cleared.
    ClearSeasonCounts(all);
    EXPECT_EQ(all.Word(0), 0xFFFFFFFFu);
    EXPECT_EQ(all.Word(1), 0xFFFFFFFFu);
    EXPECT_EQ(all.Word(2), F::DomesticIssued::kMask | F::DomesticBan::kMask | F::ExtraCount::kMask);
    EXPECT_EQ(all.Word(3), 0xFFFFFFFFu & ~0x7FFu);  // bans and flags of word 3 stay

    PlayerMatchCounters figures;
    figures.SetWord(2, F::DomesticFigureSum::Set(0, 250));
    AddDomesticMatchFigure(figures, 10);
    EXPECT_EQ(F::DomesticFigureSum::Get(figures.Word(2)), 4u);  // modulo 256, bit 16 clear
    // This sum wraps at 128: 120 plus 10 is 130, which leaves 2. The next check makes sure the
    // carry did not reach the neighbouring field.
    figures.SetWord(3, F::EuropeanFigureSum::Set(0, 120));
    AddEuropeanMatchFigure(figures, 10);
    EXPECT_EQ(F::EuropeanFigureSum::Get(figures.Word(3)), 2u);
    EXPECT_EQ(figures.Word(3) & ~F::EuropeanFigureSum::kMask, 0u);

    // Bookings keep their low four bits, so 17 reads as 1. Unlike the bans, they are not held at
    // the top of the field.
    SetEuropeanBookings(figures, 17);
    EXPECT_EQ(GetEuropeanBookings(figures), 1);

    PlayerMatchCounters start;
    // The earliest start wins: 7000 is ignored after 5000, and 3000 replaces it. A start of 0
    // means none is set, otherwise the first call could not store 5000.
    SetDomesticBanStart(start, 5000);
    SetDomesticBanStart(start, 7000);
    EXPECT_EQ(start.Word(0), 5000u);
    SetDomesticBanStart(start, 3000);
    EXPECT_EQ(start.Word(0), 3000u);
}

}  // namespace
}  // namespace varnok
