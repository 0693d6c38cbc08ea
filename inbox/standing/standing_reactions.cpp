// The standing reactions: what a character does when its opinion crosses a
// threshold. Almost all post an inbox message about the subject, some by
// chance, some under conditions on the subject player. Each answers 1 when
// it acted, 0 when its conditions were not met.

#include <array>

#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/offer.h"
#include "inbox/inbox_message.h"
#include "inbox/message_manager.h"
#include "inbox/standing/manager_standing.h"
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

constexpr ObjectRef kNoEntity{0, 61};
constexpr ObjectRef kPress{0, 34};
constexpr std::uint8_t kTypeChairman = 13;
constexpr std::uint8_t kTypeSupporters = 62;
constexpr std::int32_t kMidTablePercent = 14;

InboxMessage* Post(ObjectRef subject, std::int32_t id, std::initializer_list<MessageArg> args = {}) {
    GameWorld* world = CurrentWorld();
    return world ? world->Informer().PostMessage(subject, id, args) : nullptr;
}

// The new message waits 1..3 days before delivery.
void RandomDelay(InboxMessage* message) {
    const std::uint32_t draw = NextGlobalRandom();
    if (message) message->delay = static_cast<std::uint8_t>(draw % 3 + 1);
}

Player* SubjectPlayer(ObjectRef subject) {
    return subject.IsPlayer() ? refs::ToPlayer(subject) : nullptr;
}

Club* ClubOf(const Player& player) {
    const ObjectRef ref = player.GetClubRef();
    return ref.IsClub() ? refs::ToClub(ref) : nullptr;
}

Club* ClubOfSubject(ObjectRef subject) {
    if (Player* player = SubjectPlayer(subject)) return ClubOf(*player);
    if (subject.IsClub()) return refs::ToClub(subject);
    // The chairman and the supporters belong to the club of their index.
    if ((subject.type == kTypeChairman || subject.type == kTypeSupporters) && subject.index != 0) {
        return refs::ToClub(ObjectRef(subject.index, 15));
    }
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
    const Club* club = ClubOf(player);
    if (!club) return false;
    Competition* league = club->RunningLeague();
    if (!league || league->GetCurrentTable().GetClubRowIndex(club->m_ref) <= 0) return false;
    return club->LeaguePositionPercent() > kMidTablePercent;
}

// No upgrade of that facility in progress (a subject without a club counts as idle).
bool FacilityIdle(ObjectRef subject, Offer* (Club::*facility)() const) {
    const Club* club = ClubOfSubject(subject);
    if (!club) return true;
    const Offer* offer = (club->*facility)();
    return !offer || !offer->UpgradeInProgress();
}

template <std::int32_t Id>
std::int32_t PostAbout(ObjectRef subject, std::int32_t) {
    Post(subject, Id);
    return 1;
}

template <std::int32_t Id>
std::int32_t PostAtHome(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !AtHome(*player)) return 0;
    Post(subject, Id);
    return 1;
}

template <std::int32_t Id>
std::int32_t PostOneIn100(ObjectRef subject, std::int32_t) {
    if (NextGlobalRandom() % 100 != 0) return 0;
    Post(subject, Id);
    return 1;
}

template <std::int32_t Id>
std::int32_t PostFromNoEntityOneIn100(ObjectRef subject, std::int32_t) {
    if (NextGlobalRandom() % 100 != 0) return 0;
    Post(kNoEntity, Id, {subject});
    return 1;
}

template <std::int32_t Id, Offer* (Club::*Facility)() const>
std::int32_t PostWhenIdle(ObjectRef subject, std::int32_t) {
    if (!FacilityIdle(subject, Facility)) return 0;
    Post(subject, Id);
    return 1;
}

template <std::int32_t N>
std::int32_t Post1192(ObjectRef subject, std::int32_t) {
    Post(subject, 1192, {N, subject});
    return 1;
}

// The supporters' unrest in four steps; at the last the chairman speaks
// and the board's pressure on the user rises: a new chairman takes over.
template <std::int32_t N>
std::int32_t Post1280(ObjectRef subject, std::int32_t) {
    Club* club = ClubOfSubject(subject);
    Post(kNoEntity, 1280, {N, club ? club->m_ref : ObjectRef()});
    if (N == 4 && club) {
        Post(ObjectRef(club->m_ref.index, kTypeChairman), 1283);
        club->ReplaceChairman();
    }
    return 1;
}

// Slots 11 and 12: an outfield player's first-team coach, or a goalkeeper's
// goalkeeping coach, puts together a training plan.
template <bool Goalkeeper>
std::int32_t CoachPlan(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || (player->GetPosition().Group() == kGroupGoalkeeper) != Goalkeeper) return 0;
    const Club* club = ClubOf(*player);
    ClubRoster* roster = club ? club->GetRoster() : nullptr;
    const Coach* coach =
        roster ? (Goalkeeper ? roster->GetGoalkeepingCoach() : roster->GetFirstTeamCoach()) : nullptr;
    if (!coach) return 0;
    Post(subject, 1052, {coach->GetRef()});
    return 1;
}

// Slot 17: the physio reports on an injury that is at least half over.
std::int32_t PhysioReport(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    const Club* club = player ? ClubOf(*player) : nullptr;
    ClubRoster* roster = club ? club->GetRoster() : nullptr;
    const Physio* physio = roster ? roster->GetPhysio() : nullptr;
    if (!physio || !player->GetInjury().IsHalfOver()) return 0;
    Post(subject, 997, {physio->GetRef(), subject});
    return 1;
}

// Slot 24: a player who is not listed asks for a transfer, or a young
// reserve (squad status 2 or 3) asks to go out on loan.
std::int32_t AsksToLeave(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || player->IsTransferListed() || !AtHome(*player)) return 0;
    constexpr std::int32_t kLowerSquadStatus = 2;
    const bool reserve = (player->GetSquadStatus() & kLowerSquadStatus) != 0;
    Post(subject, player->GetAge() <= 20 && reserve ? 347 : 289);
    return 1;
}

// Slots 32 and 42: the board calls for the user, unless his club plays
// within three days or a match-day message is waiting.
template <std::int32_t Id>
std::int32_t BoardCalls(ObjectRef subject, std::int32_t) {
    constexpr std::uint32_t kMatchSoon = 4320;
    constexpr std::uint8_t kFixtureType = 14;
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    const Club* club = world->Users().GetCurrentClub();
    const FixtureSystem* fixtures = CurrentFixtureSystem();
    const Fixture* next =
        club && fixtures ? fixtures->FindNextFixture(club->m_ref, ObjectRef(), 0, 0) : nullptr;
    const std::uint32_t now = CurrentGameMinutes();
    if (next && next->KickOffMinutes() < now + kMatchSoon) return 0;
    if (world->Informer().FindBySubjectType(kFixtureType) > 0) return 0;
    Post(subject, Id);
    return 1;
}

std::int32_t DrawOnly(ObjectRef, std::int32_t) {
    (void)NextGlobalRandom();
    return 1;
}

std::int32_t Nothing(ObjectRef, std::int32_t) {
    return 1;
}

std::int32_t PressStory(ObjectRef subject, std::int32_t) {
    if (NextGlobalRandom() % 100 <= 95) return 0;
    Post(kPress, 2148, {subject});
    RandomDelay(Post(subject, 2156));
    return 1;
}

// Slot 7: an unhappy player asks to be listed.
std::int32_t AsksForTransfer(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !Available(*player) || player->IsTransferListed() || !AtHome(*player) ||
        !MidTableOrLower(*player)) {
        return 0;
    }
    Post(subject, 319);
    SetTransferStatus(*player, kStatusUnsettledAboveClub);
    InboxMessage* news = Post(kNoEntity, 151, {subject});
    const std::uint32_t draw = NextGlobalRandom();
    if (news) news->delay = static_cast<std::uint8_t>(draw % 2 + 1);
    return 1;
}

// Slot 8: a player his club listed now asks for the transfer himself; one
// who is not listed and fit becomes unsettled.
std::int32_t DemandsMove(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !AtHome(*player) || !MidTableOrLower(*player)) return 0;
    if (player->GetTransferStatus() == kStatusListedByClub)
        SetTransferStatus(*player, kStatusTransferRequest);
    if (!player->IsTransferListed() && Available(*player)) {
        SetTransferStatus(*player, kStatusUnsettledAboveClub);
        Post(subject, 324);
    }
    return 1;
}

std::int32_t LeagueStory(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !AtHome(*player) || player->IsUnsettled() || !MidTableOrLower(*player) ||
        player->GetTransferStatus() == kStatusTransferRequest || !Available(*player)) {
        return 0;
    }
    Post(kNoEntity, 2150, {subject});
    RandomDelay(Post(subject, 2158));
    return 1;
}

template <std::int32_t Id>
std::int32_t ClubStoryOneIn100(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !MidTableOrLower(*player)) return 0;
    if (NextGlobalRandom() % 100 != 0) return 0;
    const Club* club = ClubOf(*player);
    Post(subject, Id, {club->m_ref});
    return 1;
}

std::int32_t FansStory(ObjectRef subject, std::int32_t) {
    if (NextGlobalRandom() % 100 <= 50) return 0;
    Player* player = SubjectPlayer(subject);
    if (!player || !MidTableOrLower(*player)) return 0;
    Post(kPress, 2144, {subject});
    RandomDelay(Post(subject, 2154));
    return 1;
}

std::int32_t HappyToPlay(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !AtHome(*player) || !Available(*player)) return 0;
    Post(subject, 1772);
    return 1;
}

std::int32_t WantsToPlay(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !AtHome(*player) || !Available(*player)) return 0;
    Post(subject, NextGlobalRandom() % 2 == 0 ? 329 : 1775);
    return 1;
}

std::int32_t Unsettled(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || player->IsTransferListed() || !AtHome(*player)) return 0;
    SetTransferStatus(*player, kStatusUnsettledPlayingTime);
    Post(subject, 29);
    return 1;
}

std::int32_t ListedStatus(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !AtHome(*player)) return 0;
    const std::uint16_t status = player->GetTransferStatus();
    if ((status & kStatusListedPlayingTime) != 0) {
        Post(subject, 339);
    } else if ((status & kStatusLoanListedPlayingTime) != 0) {
        Post(subject, 353);
    } else {
        return 0;
    }
    return 1;
}

std::int32_t AskedAboutStatus(ObjectRef subject, std::int32_t) {
    Player* player = SubjectPlayer(subject);
    if (!player || !AtHome(*player) || (player->GetTransferStatus() & kStatusTransferRequest) == 0) return 0;
    Post(subject, 334);
    return 1;
}

std::int32_t SecondReference(ObjectRef subject, std::int32_t) {
    if (InboxMessage* message = Post(subject, 443)) message->secondRef = subject;
    return 1;
}

}  // namespace

void ManagerStanding::InstallReactions() {
    reactions_.fill(&Nothing);
    const std::pair<std::int32_t, ReactionFn> table[] = {
        {0, &PostAtHome<1>},
        {1, &PostAtHome<4>},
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
        {13, &ClubStoryOneIn100<2073>},
        {14, &ClubStoryOneIn100<2076>},
        {15, &PostOneIn100<2070>},
        {16, &FansStory},
        {17, &PhysioReport},
        {18, &PostOneIn100<33>},
        {19, &PostOneIn100<39>},
        {20, &PostFromNoEntityOneIn100<2146>},
        {21, &HappyToPlay},
        {22, &WantsToPlay},
        {23, &Unsettled},
        {24, &AsksToLeave},
        {25, &ListedStatus},
        {26, &PostAbout<1225>},
        {27, &PostAbout<1228>},
        {28, &PostAbout<1231>},
        {29, &PostAbout<1236>},
        {30, &PostAbout<1239>},
        {31, &PostAbout<1242>},
        {32, &BoardCalls<22>},
        {33, &PostAbout<1234>},
        {37, &PostAbout<1207>},
        {38, &PostAbout<1210>},
        {39, &PostAbout<1213>},
        {40, &PostAbout<1216>},
        {41, &PostAbout<25>},
        {42, &BoardCalls<1222>},
        {43, &Post1192<1>},
        {44, &Post1192<2>},
        {45, &Post1192<3>},
        {46, &Post1192<4>},
        {47, &Post1192<5>},
        {48, &PostAbout<476>},
        {49, &PostAbout<1766>},
        {52, &PostAbout<976>},
        {53, &PostAbout<973>},
        {54, &PostWhenIdle<1294, &Club::GetTrainingCentre>},
        {55, &PostAbout<970>},
        {56, &PostAbout<967>},
        {57, &PostAbout<979>},
        {58, &PostAbout<982>},
        {59, &PostAbout<994>},
        {60, &PostAbout<440>},
        {61, &SecondReference},
        {64, &PostWhenIdle<1302, &Club::GetTrainingCentre>},
        {65, &PostAbout<452>},
        {66, &PostAbout<455>},
        {69, &PostWhenIdle<1299, &Club::GetTrainingCentre>},
        {70, &PostAbout<461>},
        {71, &PostAbout<458>},
        {74, &PostWhenIdle<1305, &Club::GetClubShop>},
        {75, &PostAbout<1087>},
        {76, &PostAbout<401>},
        {77, &PostAbout<404>},
        {80, &PostWhenIdle<1289, &Club::GetMedicalCentre>},
        {81, &PostAbout<389>},
        {82, &PostAbout<392>},
        {95, &Post1280<1>},
        {96, &Post1280<2>},
        {97, &Post1280<3>},
        {98, &Post1280<4>},
        {99, &PostAbout<13>},
        {100, &PostAbout<16>},
        {101, &PostWhenIdle<1782, &Club::GetTrainingCentre>},
    };
    for (const auto& [slot, fn] : table) reactions_[static_cast<std::size_t>(slot)] = fn;
}

}  // namespace varnok
