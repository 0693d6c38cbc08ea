// The standing reactions: what a character does when its opinion crosses a
// threshold. Almost all post an inbox message about the subject, some by
// chance, some under conditions on the subject player. Each answers 1 when
// it acted, 0 when its conditions were not met.

#include <array>

#include "base/news_feed.h"
#include "base/random.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/offer.h"
#include "inbox/inbox_message.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/standing/manager_standing.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_status.h"
#include "people/playing_position.h"
#include "people/staff.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// The sender of the press stories, a reference with index 0 and no single person or club behind
// it.
constexpr ObjectRef kPress{0, ObjectType::kPublic};
// The comparison against it is strict: a club at 14 percent still counts as near the top, one at
// 15 does not.
constexpr std::int32_t kMidTablePercent = 14;

// The new message waits 1..3 days before delivery.
void RandomDelay(InboxMessage* message) {
    // The draw is taken even when no message was made, so the global random sequence advances by
    // one either way. A draw of 7 gives 7 % 3 + 1 = 2 days.
    const std::uint32_t draw = NextGlobalRandom();
    if (message) message->delay = static_cast<std::uint8_t>(draw % 3 + 1);
}

// Null for a subject of any other type, so a reaction meant for players can test this one result
// and answer 0.
Player* SubjectPlayer(ObjectRef subject) {
    return subject.IsPlayer() ? refs::ToPlayer(subject) : nullptr;
}

// Null when the player's club reference is not of the club type; callers must test it before use.
Club* ClubOf(const Player& player) {
    const ObjectRef ref = player.GetClubRef();
    return ref.IsClub() ? refs::ToClub(ref) : nullptr;
}

// Finds the club behind any kind of subject. The types are tried in turn, and null comes back when
// none of them leads to a club.
Club* ClubOfSubject(ObjectRef subject) {
    if (Player* player = SubjectPlayer(subject)) return ClubOf(*player);
    if (subject.IsClub()) return refs::ToClub(subject);
    // The chairman and the supporters belong to the club of their index.
    if ((subject.type == ObjectType::kChairman || subject.type == ObjectType::kSupporters) &&
        subject.index != 0) {
        // The index is shared across the types: the supporters with index 7 lead to club 7. Index
        // 0 stands for no club and is kept out by the test above.
        return refs::ToClub(ObjectRef(subject.index, ObjectType::kClub));
    }
    // Other people, such as staff, lead to a club through their own club reference.
    if (Person* person = refs::ToPerson(subject)) {
        const ObjectRef club = person->GetClubRef();
        return club.IsClub() ? refs::ToClub(club) : nullptr;
    }
    return nullptr;
}

// Not on loan at another club.
bool AtHome(const Player& player) {
    return !player.IsOnLoan();
}
// None of the four unavailability bits 15-18 of his form word is set: he is
// not still settling in (those bits count his settling-in months).
bool Available(const Player& player) {
    return player.GetSettlingMonths() == 0;
}

// His club plays in a league with a row for it and stands below the top 14 %.
bool MidTableOrLower(const Player& player) {
    // False as well when the place cannot be judged: no club, no running league or no row in its
    // table. Reactions that need this test therefore stay silent for such a player.
    const Club* club = ClubOf(player);
    if (!club) return false;
    Competition* league = club->RunningLeague();
    // A row index of 0 counts as not found, just like a negative one.
    if (!league || league->GetCurrentTable().GetClubRowIndex(club->m_ref) <= 0) return false;
    return club->LeaguePositionPercent() > kMidTablePercent;
}

// No upgrade of that facility in progress (a subject without a club counts as idle).
bool FacilityIdle(ObjectRef subject, Offer* (Club::*facility)() const) {
    // The caller picks the facility by passing the getter of Club that returns its offer. A
    // facility with no offer at all is idle too.
    const Club* club = ClubOfSubject(subject);
    if (!club) return true;
    const Offer* offer = (club->*facility)();
    return !offer || !offer->UpgradeInProgress();
}

// Posts without any condition. The message id is a template argument so that each instance has the
// plain signature the reaction table stores.
template <std::int32_t Id>
std::int32_t PostAbout(ObjectRef subject, std::int32_t) {
    PostWorldMessage(subject, Id);
    return 1;
}

// Posts only for a player who is not out on loan; any other subject answers 0.
template <std::int32_t Id>
std::int32_t PostAtHome(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !AtHome(*player)) return 0;
    PostWorldMessage(subject, Id);
    return 1;
}

// The draw is made on each call and only a multiple of 100 posts, so a refused call still uses up
// one random number.
template <std::int32_t Id>
std::int32_t PostOneIn100(ObjectRef subject, std::int32_t) {
    if (NextGlobalRandom() % 100 != 0) return 0;
    PostWorldMessage(subject, Id);
    return 1;
}

// Same odds as PostOneIn100, but the message goes out as general news and the subject is handed
// over as its argument instead of being the sender.
template <std::int32_t Id>
std::int32_t PostFromNoEntityOneIn100(ObjectRef subject, std::int32_t) {
    if (NextGlobalRandom() % 100 != 0) return 0;
    PostWorldMessage(GeneralNews(), Id, {subject});
    return 1;
}

// Holds the message back while the chosen facility is being upgraded. A subject without a club
// passes the test and the message is posted.
template <std::int32_t Id, Offer* (Club::*Facility)() const>
std::int32_t PostWhenIdle(ObjectRef subject, std::int32_t) {
    if (!FacilityIdle(subject, Facility)) return 0;
    PostWorldMessage(subject, Id);
    return 1;
}

// One message id serves five slots; N, from 1 to 5, is its first argument and tells them apart,
// with the subject second.
template <std::int32_t N>
std::int32_t PostLeagueChanges(ObjectRef subject, std::int32_t) {
    PostWorldMessage(subject, msgid::kLeagueChanges, {N, subject});
    return 1;
}

// The supporters' unrest in four steps; at the last the chairman speaks
// and the board's pressure on the user rises: a new chairman takes over.
template <std::int32_t N>
std::int32_t PostSupportersUnrest(ObjectRef subject, std::int32_t) {
    // May be null; the news is then posted with an empty reference in place of the club, and the
    // last step below is skipped.
    Club* club = ClubOfSubject(subject);
    PostWorldMessage(GeneralNews(), msgid::kSupportersUnrest, {N, club ? club->m_ref : ObjectRef()});
    if (N == 4 && club) {
        // The chairman's reference is built from the club's index, the same rule ClubOfSubject
        // uses to get back from chairman to club. His message is posted before he is replaced.
        PostWorldMessage(ObjectRef(club->m_ref.index, ObjectType::kChairman), msgid::kFormerPlayersVisit);
        club->ReplaceChairman();
    }
    return 1;
}

// Slots 11 and 12: an outfield player's first-team coach, or a goalkeeper's
// goalkeeping coach, puts together a training plan.
template <bool Goalkeeper>
std::int32_t CoachPlan(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    // Rejects a player whose kind differs from the template argument: a goalkeeper fails
    // CoachPlan<false> and passes CoachPlan<true>. One player can thus pass only one of the two
    // slots.
    if (!player || (player->GetPosition().Group() == kGroupGoalkeeper) != Goalkeeper) return 0;
    const Club* club = ClubOf(*player);
    ClubRoster* roster = club ? club->GetRoster() : nullptr;
    // Null when the club, its roster or the post itself is missing; without a coach there is
    // nobody to name in the message, so the reaction answers 0.
    const Coach* coach =
        roster ? (Goalkeeper ? roster->GetGoalkeepingCoach() : roster->GetFirstTeamCoach()) : nullptr;
    if (!coach) return 0;
    PostWorldMessage(subject, msgid::kCoachTrainingPlan, {coach->GetRef()});
    return 1;
}

// Slot 17: the physio reports on an injury that is at least half over.
std::int32_t PhysioReport(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    const Club* club = player ? ClubOf(*player) : nullptr;
    ClubRoster* roster = club ? club->GetRoster() : nullptr;
    const Physio* physio = roster ? roster->GetPhysio() : nullptr;
    // The player needs no test of his own here: a physio can only have been found through the
    // player's club, so a physio implies a player.
    if (!physio || !player->GetInjury().IsHalfOver()) return 0;
    PostWorldMessage(subject, msgid::kPhysioTreatment, {physio->GetRef(), subject});
    return 1;
}

// Slot 24: a player who is not listed asks for a transfer, or a young
// reserve (squad status 2 or 3) asks to go out on loan.
std::int32_t AsksToLeave(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || player->IsTransferListed() || !AtHome(*player)) return 0;
    // Used as a bit mask: 2 and 3 both have this bit, 0 and 1 do not.
    constexpr std::int32_t kLowerSquadStatus = 2;
    const bool reserve = (player->GetSquadStatus() & kLowerSquadStatus) != 0;
    // Both conditions must hold for the loan request. At 20 with squad status 3 he asks for a
    // loan; at 21, or with status 1, for a transfer. His transfer status is left as it is.
    PostWorldMessage(subject, player->GetAge() <= 20 && reserve ? msgid::kPlayerLoanRequest
                                                                : msgid::kPlayerTransferRequest);
    return 1;
}

// Slots 32 and 42: the board calls for the user, unless his club plays
// within three days or a match-day message is waiting.
template <std::int32_t Id>
std::int32_t BoardCalls(ObjectRef subject, std::int32_t) {
    constexpr std::uint32_t kMatchSoon = 3u * kMinutesPerDay;
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    const Club* club = world->Users().GetCurrentClub();
    const FixtureSystem* fixtures = CurrentFixtureSystem();
    // Without a current club or a fixture system there is no next match, and the board is free to
    // call as far as the calendar goes.
    const Fixture* next =
        club && fixtures ? fixtures->FindNextFixture(club->m_ref, ObjectRef(), 0, 0) : nullptr;
    const std::uint32_t now = CurrentGameMinutes();
    // A kick-off exactly three days away no longer blocks the call; one minute sooner does.
    if (next && next->KickOffMinutes() < now + kMatchSoon) return 0;
    if (world->Informer().FindBySubjectType(ObjectType::kFixture) > 0) return 0;
    PostWorldMessage(subject, Id);
    return 1;
}

// Slots 2 to 5 post nothing but still take one random number and answer 1. Removing the draw would
// shift the results of all later draws.
std::int32_t DrawOnly(ObjectRef, std::int32_t) {
    (void)NextGlobalRandom();
    return 1;
}

// The filler for slots without a reaction of their own. It answers 1, as if it had acted, and
// takes no draw.
std::int32_t Nothing(ObjectRef, std::int32_t) {
    return 1;
}

// Slot 6: remainders 96 to 99 pass, so 4 calls in 100. The press story goes out without delay set
// here, and the club's own message follows 1 to 3 days later. The subject's type is not tested.
std::int32_t PressStory(ObjectRef subject, std::int32_t) {
    if (NextGlobalRandom() % 100 <= 95) return 0;
    PostWorldMessage(kPress, msgid::kPressPlayerWantsSupporters, {subject});
    RandomDelay(PostWorldMessage(subject, msgid::kClubNewsAfterPressStory));
    return 1;
}

// Slot 7: an unhappy player asks to be listed.
std::int32_t AsksForTransfer(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    // The null test must stay first, since the later tests dereference the player; the league
    // lookup comes last.
    if (!player || !Available(*player) || player->IsTransferListed() || !AtHome(*player) ||
        !MidTableOrLower(*player)) {
        return 0;
    }
    PostWorldMessage(subject, msgid::kPlayerAsksToBeListed);
    SetTransferStatus(*player, kStatusUnsettledAboveClub);
    InboxMessage* news = PostWorldMessage(GeneralNews(), msgid::kNewsPlayerUnhappy, {subject});
    // Drawn before the null test, as in RandomDelay, but the range is shorter: 1 or 2 days.
    const std::uint32_t draw = NextGlobalRandom();
    if (news) news->delay = static_cast<std::uint8_t>(draw % 2 + 1);
    return 1;
}

// Slot 8: a player his club listed now asks for the transfer himself; one
// who is not listed and fit becomes unsettled.
std::int32_t DemandsMove(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !AtHome(*player) || !MidTableOrLower(*player)) return 0;
    // An exact comparison, so the status must equal this value and nothing more. The change is
    // made before the test below, which then reads the new status.
    if (player->GetTransferStatus() == kStatusListedByClub)
        SetTransferStatus(*player, kStatusTransferRequest);
    if (!player->IsTransferListed() && Available(*player)) {
        SetTransferStatus(*player, kStatusUnsettledAboveClub);
        PostWorldMessage(subject, msgid::kPlayerTimeToMoveOn);
    }
    // Reached even when neither step applied, so an answer of 1 here does not prove that a message
    // was posted.
    return 1;
}

// Slot 10: the good-news counterpart, for a settled player at home who has not asked to leave.
// General news carries the story at once, and the club's message is delayed by 1 to 3 days.
std::int32_t LeagueStory(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !AtHome(*player) || player->IsUnsettled() || !MidTableOrLower(*player) ||
        player->GetTransferStatus() == kStatusTransferRequest || !Available(*player)) {
        return 0;
    }
    PostWorldMessage(GeneralNews(), msgid::kNewsPlayerHappyAtClub, {subject});
    RandomDelay(PostWorldMessage(subject, msgid::kClubNewsAfterLeagueStory));
    return 1;
}

// Slots 13 and 14: the player is tested before the draw, so an unsuitable subject uses up no
// random number.
template <std::int32_t Id>
std::int32_t ClubStoryOneIn100(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !MidTableOrLower(*player)) return 0;
    if (NextGlobalRandom() % 100 != 0) return 0;
    // Cannot be null here, because MidTableOrLower answers true only for a player with a club.
    const Club* club = ClubOf(*player);
    PostWorldMessage(subject, Id, {club->m_ref});
    return 1;
}

// Slot 16: remainders 51 to 99 pass, 49 in 100. The draw comes before the player is tested, so it
// is used up for unsuitable subjects too.
std::int32_t FansStory(ObjectRef subject, std::int32_t) {
    if (NextGlobalRandom() % 100 <= 50) return 0;
    Player* player = SubjectPlayer(subject);
    if (!player || !MidTableOrLower(*player)) return 0;
    PostWorldMessage(kPress, msgid::kPressPlayerAsksToSeeManager, {subject});
    RandomDelay(PostWorldMessage(subject, msgid::kClubNewsKit));
    return 1;
}

// Slot 21: needs the player at home and settled in; his league place and transfer status play no
// part.
std::int32_t HappyToPlay(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !AtHome(*player) || !Available(*player)) return 0;
    PostWorldMessage(subject, msgid::kPlayerHappyToPlay);
    return 1;
}

// Slot 22: same conditions as HappyToPlay. The draw is made only once they hold; an even one
// brings the agent's call, an odd one the player's own message.
std::int32_t WantsToPlay(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !AtHome(*player) || !Available(*player)) return 0;
    PostWorldMessage(subject,
                     NextGlobalRandom() % 2 == 0 ? msgid::kPlayerAgentCalls : msgid::kPlayerWantsToTalk);
    return 1;
}

// Slot 23: marks the player as unsettled over playing time and posts. Unlike AsksForTransfer, it
// tests neither his settling-in months nor his club's place.
std::int32_t Unsettled(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || player->IsTransferListed() || !AtHome(*player)) return 0;
    SetTransferStatus(*player, kStatusUnsettledPlayingTime);
    PostWorldMessage(subject, msgid::kPlayerUnsettled);
    return 1;
}

// Slot 25: the message depends on which listing bit his status carries. With both bits set the
// transfer listing wins; with neither, nothing is posted.
std::int32_t ListedStatus(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !AtHome(*player)) return 0;
    const std::uint16_t status = player->GetTransferStatus();
    if ((status & kStatusListedPlayingTime) != 0) {
        PostWorldMessage(subject, msgid::kListedPlayerStaysPut);
    } else if ((status & kStatusLoanListedPlayingTime) != 0) {
        PostWorldMessage(subject, msgid::kLoanListedPlayerDressingRoom);
    } else {
        return 0;
    }
    return 1;
}

// Slot 9: only for a player at home whose status holds the transfer request bit, the status
// DemandsMove gives to one his club had listed.
std::int32_t AskedAboutStatus(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !AtHome(*player) || (player->GetTransferStatus() & kStatusTransferRequest) == 0) return 0;
    PostWorldMessage(subject, msgid::kPlayerAsksAboutStatus);
    return 1;
}

// Slot 61: the subject is entered a second time as the message's second reference. The answer is 1
// even when no message came back.
std::int32_t SecondReference(ObjectRef subject, std::int32_t) {
    if (InboxMessage* message = PostWorldMessage(subject, msgid::kStaffContractEnding))
        message->secondRef = subject;
    return 1;
}

}  // namespace

// Fills the table that maps a slot number to its reaction. The message ids and variants are bound
// here as template arguments, so all entries share one function type.
void ManagerStanding::InstallReactions() {
    // Must come before the table is applied: slots it leaves out, such as 34 to 36 or 50, keep
    // this filler and can be called without a null test.
    reactions_.fill(&Nothing);
    const std::pair<std::int32_t, ReactionFn> table[] = {
        {0, &PostAtHome<msgid::kPlayerContractTalks>},
        {1, &PostAtHome<msgid::kPlayerFuture>},
        {2, &DrawOnly},
        {3, &DrawOnly},
        {4, &DrawOnly},
        {5, &DrawOnly},
        {6, &PressStory},
        {7, &AsksForTransfer},
        {8, &DemandsMove},
        {9, &AskedAboutStatus},
        {10, &LeagueStory},
        {11, &CoachPlan<false>},
        {12, &CoachPlan<true>},
        {13, &ClubStoryOneIn100<msgid::kClubNewSponsor>},
        {14, &ClubStoryOneIn100<msgid::kClubNewTrainingGround>},
        {15, &PostOneIn100<msgid::kTransferRumours>},
        {16, &FansStory},
        {17, &PhysioReport},
        {18, &PostOneIn100<msgid::kSupportersClubDinner>},
        {19, &PostOneIn100<msgid::kBoardReview>},
        {20, &PostFromNoEntityOneIn100<msgid::kNewsPlayerWantsPlace>},
        {21, &HappyToPlay},
        {22, &WantsToPlay},
        {23, &Unsettled},
        {24, &AsksToLeave},
        {25, &ListedStatus},
        {26, &PostAbout<msgid::kBoardOnClubAndStadium1>},
        {27, &PostAbout<msgid::kBoardOnClubAndStadium2>},
        {28, &PostAbout<msgid::kClubCommunityAward>},
        {29, &PostAbout<msgid::kBoardMessage2>},
        {30, &PostAbout<msgid::kBoardMessage3>},
        {31, &PostAbout<msgid::kBoardMessage4>},
        {32, &BoardCalls<msgid::kBoardGroundNews>},
        {33, &PostAbout<msgid::kBoardMessage1>},
        {37, &PostAbout<msgid::kClubNewsQuiet1>},
        {38, &PostAbout<msgid::kClubNewsQuiet2>},
        {39, &PostAbout<msgid::kClubNewsQuiet3>},
        {40, &PostAbout<msgid::kClubNewsQuiet4>},
        {41, &PostAbout<msgid::kChairmansOffice>},
        {42, &BoardCalls<msgid::kBoardMeeting>},
        {43, &PostLeagueChanges<1>},
        {44, &PostLeagueChanges<2>},
        {45, &PostLeagueChanges<3>},
        {46, &PostLeagueChanges<4>},
        {47, &PostLeagueChanges<5>},
        {48, &PostAbout<msgid::kCoachingDrills>},
        {49, &PostAbout<msgid::kSquadRequest>},
        {52, &PostAbout<msgid::kMerchandiseSales>},
        {53, &PostAbout<msgid::kSponsorsPleased>},
        {54, &PostWhenIdle<msgid::kSupportersViewsTraining, &Club::GetTrainingCentre>},
        {55, &PostAbout<msgid::kCateringSales>},
        {56, &PostAbout<msgid::kGroundMaintenance>},
        {57, &PostAbout<msgid::kAdvertisingOffer>},
        {58, &PostAbout<msgid::kTicketDemand>},
        {59, &PostAbout<msgid::kTrainingScheduleOffer>},
        {60, &PostAbout<msgid::kCoachingStaffMeeting>},
        {61, &SecondReference},
        {64, &PostWhenIdle<msgid::kSupportersBehindTeam2, &Club::GetTrainingCentre>},
        {65, &PostAbout<msgid::kCoachingRoutine>},
        {66, &PostAbout<msgid::kFitnessCoachLeaves>},
        {69, &PostWhenIdle<msgid::kSupportersBehindTeam1, &Club::GetTrainingCentre>},
        {70, &PostAbout<msgid::kCommercialReport>},
        {71, &PostAbout<msgid::kCommercialManagerContract>},
        {74, &PostWhenIdle<msgid::kSupportersBehindTeamShop, &Club::GetClubShop>},
        {75, &PostAbout<msgid::kFansForum>},
        {76, &PostAbout<msgid::kMedicalReport>},
        {77, &PostAbout<msgid::kPhysioContractEnds>},
        {80, &PostWhenIdle<msgid::kSupportersViewsMedical, &Club::GetMedicalCentre>},
        {81, &PostAbout<msgid::kScoutingRound>},
        {82, &PostAbout<msgid::kScoutContractEnds>},
        {95, &PostSupportersUnrest<1>},
        {96, &PostSupportersUnrest<2>},
        {97, &PostSupportersUnrest<3>},
        {98, &PostSupportersUnrest<4>},
        {99, &PostAbout<msgid::kBoardRequest>},
        {100, &PostAbout<msgid::kScoutRequest>},
        {101, &PostWhenIdle<msgid::kClubHistorians, &Club::GetTrainingCentre>},
    };
    // The index is not checked, so reactions_ needs room for the highest slot listed, 101. Were a
    // slot listed twice, the later entry would win.
    for (const auto& [slot, fn] : table) reactions_[static_cast<std::size_t>(slot)] = fn;
}

}  // namespace varnok
