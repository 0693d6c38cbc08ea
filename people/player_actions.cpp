/*
 * Posts news and inbox messages about one player's form, scoring and moves, and carries out the
 * actions a user can start on him. RunPlayerContextAction turns an action code into a call to one
 * helper and hands back a result number. StrikerNews runs FormNews first and then makes further
 * checks for attackers. Fixtures, loans and transfer records are reached through CurrentWorld, so
 * helpers that change records do nothing without a world. Chance comes from one shared generator,
 * and the draws sit behind other tests, so reordering the conditions also changes which later
 * draws each caller gets.
 */
#include "people/player_actions.h"

#include <initializer_list>
#include <vector>

#include "base/club_chairman.h"
#include "base/news_feed.h"
#include "base/random.h"
#include "base/stable_sort.h"
#include "competitions/competition_services.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/loan.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/standing/manager_standing.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_club.h"
#include "people/player_ratings.h"
#include "people/player_stats.h"
#include "people/playing_position.h"
#include "people/user_manager.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// Form news.
constexpr std::int32_t kFormAppearances = 15;
constexpr std::uint32_t kFormDrawFloor = 90;
constexpr std::int32_t kHumanClubQuestion = 9;
constexpr std::int32_t kRivalQuestion = 1;
constexpr float kLowStanding = 35.0f;
constexpr float kRivalOpinion = 50.0f;
constexpr std::int32_t kRivalRatingGap = 10;
// Average ratings in hundredths.
constexpr std::int32_t kPoorForm = 650;
constexpr std::int32_t kFineForm = 850;
constexpr std::int32_t kRivalNews = msgid::kNewsPlayerRival;
constexpr std::int32_t kPoorFormNews = 2236;
constexpr std::int32_t kFineAttackerNews = msgid::kNewsFineAttacker;
constexpr std::int32_t kFineMidfielderNews = msgid::kNewsFineMidfielder;
constexpr std::int32_t kFineWideMidfielderNews = msgid::kNewsFineWideMidfielder;
constexpr std::int32_t kFineDefenderNews = msgid::kNewsFineDefender;
constexpr std::int32_t kFineGoalkeeperNews = msgid::kNewsFineGoalkeeper;
// News outside a human club waits this many days.
constexpr std::uint8_t kComputerClubNewsDelay = 2;

// Striker news.
constexpr std::int32_t kStrikerFormAppearances = 14;
constexpr std::int32_t kScorersChecked = 5;
constexpr std::int32_t kScoringGames = 10;
constexpr std::int32_t kDroughtMatches = 9;
constexpr std::int32_t kScoringRateNews = 2233;
constexpr std::int32_t kDroughtMessage = msgid::kGoalDrought;

// Transfer news and the context actions.
constexpr std::int32_t kFreeMoveNews = msgid::kNewsFreeMove;
constexpr std::int32_t kTransferNews = msgid::kPlayerTransferNews;
constexpr std::int32_t kEnquiryMessage = msgid::kClubEnquiry;
constexpr std::int32_t kOfferedAroundMessage = msgid::kPlayerOfferedAround;
constexpr std::int32_t kNoLoanOfferMessage = msgid::kNoLoanOffer;
constexpr std::uint8_t kNoLoanOfferDelay = 4;
constexpr std::int32_t kContentPlayerNews = msgid::kNewsPlayerContent;
constexpr std::int32_t kScoutNoteMessage = msgid::kScoutingNote;
constexpr std::uint16_t kScoutSenderWithoutClub = 7;
constexpr std::int32_t kLoanBidsKept = 6;
constexpr std::int32_t kWindowClosed = 1;
constexpr std::int32_t kUserBidAdd = 1;
constexpr std::int32_t kUserBidFreeMove = 3;

// News of a player outside a human club waits two days.
void PostFormNews(std::int32_t id, std::initializer_list<MessageArg> args, bool human, bool* posted) {
    InboxMessage* message = PostWorldMessage(GeneralNews(), id, args);
    // The post can yield no message. Callers that must know pass a flag, the others pass nullptr.
    if (posted) *posted = message != nullptr;
    if (message && !human) message->delay = kComputerClubNewsDelay;
}

// Without a world the answer is 0.0, which FormNews reads as low standing for the player and as no
// rivalry for a team-mate.
float Opinion(ObjectRef person, std::int32_t question) {
    GameWorld* world = CurrentWorld();
    return world ? world->Standing().GetQuestionOpinion(person, question) : 0.0f;
}

std::int32_t FineFormNews(std::int32_t position) {
    switch (PositionGroup(position)) {
        case kGroupAttacker:
            return kFineAttackerNews;
        case kGroupDefender:
            return kFineDefenderNews;
        case kGroupMidfielder:
            // Codes 12 to 14 within the midfield group get the wide midfielder story; the other
            // midfield codes share the plain one.
            return position >= 12 && position <= 14 ? kFineWideMidfielderNews : kFineMidfielderNews;
        // Goalkeepers have no case of their own, so a position in no other group also gets this
        // story.
        default:
            return kFineGoalkeeperNews;
    }
}

// His line on his side of the played fixture shows minutes.
bool TookPart(const Fixture& fixture, std::int32_t side, ObjectRef player) {
    for (std::int32_t line = 0; line < MatchReport::kLinesPerSide; ++line) {
        // A line that names him with zero minutes does not count, so being listed in the report is
        // not enough.
        if (fixture.Report().GetLinePlayer(side, line) == player &&
            fixture.Report().LineMinutes(side, line) != 0) {
            return true;
        }
    }
    return false;
}

// The played matches of his club he took part in since his last goal,
// newest first; the count stops at a match he was not in.
std::int32_t MatchesSinceHisLastGoal(const Player& player, ObjectRef club) {
    GameWorld* world = CurrentWorld();
    FixtureSystem* system = world ? world->Competitions().GetFixtureSystem() : nullptr;
    // A result of 0 can never pass the drought test in StrikerNews, so a missing world or fixture
    // system means no message.
    if (!system) return 0;
    FixtureSystem& fixtures = *system;
    RefList list;
    FixtureFilter filter;
    filter.out = &list;
    filter.club = club;
    filter.playedOnly = 1;
    fixtures.ListFixtures(filter);
    std::vector<const Fixture*> played;
    for (const ObjectRef& ref : list) {
        if (const Fixture* fixture = fixtures.GetFixture(ref); fixture && fixture->IsPlayed())
            played.push_back(fixture);
    }
    // The loop below walks back in time and stops early, so it depends on the latest kick-off
    // coming first.
    StableSort(played,
               [](const Fixture* a, const Fixture* b) { return a->KickOffMinutes() > b->KickOffMinutes(); });
    std::int32_t count = 0;
    for (const Fixture* fixture : played) {
        const std::int32_t side = fixture->HomeRef() == club ? Fixture::kHome : Fixture::kAway;
        // The side must be known before this test, because the report keeps separate player lines
        // for home and away.
        if (!TookPart(*fixture, side, player.GetRef())) break;
        ObjectRef scorers[MatchReport::kGoalSlots];
        const std::int32_t goals =
            fixture->Report().ListGoals(side, scorers, nullptr, MatchReport::kGoalAll, -1);
        bool scored = false;
        // Two limits apply: the number of goals returned, and the first five entries of the list.
        for (std::int32_t g = 0; g < goals && g < kScorersChecked; ++g)
            scored = scored || scorers[g] == player.GetRef();
        if (scored) return 0;
        ++count;
    }
    return count;
}

}  // namespace

// A story needs enough appearances, a lucky draw, low standing if he is at a human club, and an
// average outside the middle band. Good form gives one story and ends there; poor form looks for a
// rival in the squad before the general story.
void FormNews(Player& player) {
    if (player.GetAppearances() < kFormAppearances) return;
    // Remainders 0 to 89 stop here and 90 to 99 go on, so about one call in ten gets further.
    if (NextGlobalRandom() % 100 < kFormDrawFloor) return;
    const bool human = IsAtHumanClub(player);
    // Outside a human club the fixed 1.0 lies below the limit of 35, so the standing test never
    // holds back news there. At a human club an opinion of exactly 35 still passes.
    const float standing = human ? Opinion(player.GetRef(), kHumanClubQuestion) : 1.0f;
    if (standing > kLowStanding) return;
    const std::int32_t average = AverageRating(player);
    if (average >= kFineForm) {
        PostFormNews(FineFormNews(player.GetPosition().Code()), {player.GetRef()}, human, nullptr);
        return;
    }
    // Averages from 650 to 849 make no news: 6.49 counts as poor, 6.50 does not.
    if (average >= kPoorForm) return;
    const Club* club = refs::ToClub(player.GetClubRef());
    if (club && club->GetRoster()) {
        RefList members;
        // The size is taken from the whole roster, an upper bound on the players in it. The loop
        // skips entries that do not resolve to a player.
        members.Resize(static_cast<std::int32_t>(club->GetRoster()->Members().size()));
        club->GetRoster()->ListMembers(ObjectType::kPlayer, members);
        for (const ObjectRef& ref : members) {
            const Player* rival = refs::ToPlayer(ref);
            if (!rival || ref == player.GetRef() ||
                rival->GetPosition().Code() != player.GetPosition().Code())
                continue;
            if (Opinion(ref, kRivalQuestion) <= kRivalOpinion) continue;
            const std::int32_t gap = rival->CurrentRating() - player.CurrentRating();
            // The band includes both ends: a rival rated 72 against a player rated 82 gives -10
            // and stays in, while 71 gives -11 and is skipped.
            if (gap > kRivalRatingGap || gap < -kRivalRatingGap) continue;
            bool posted = false;
            PostFormNews(kRivalNews, {player.GetRef(), ref}, human, &posted);
            // Outside a human club the first rival story that is really posted replaces the poor
            // form story. At a human club the loop goes on, so several rivals can each make a
            // story and the poor form story still follows.
            if (posted && !human) return;
        }
    }
    PostFormNews(kPoorFormNews, {player.GetRef()}, human, nullptr);
}

void StrikerNews(Player& player) {
    const ObjectRef club = player.GetClubRef();
    if (!club.IsClub() || !refs::ToClub(club)) return;
    // This runs before the attacker test, so players in other positions get form news through this
    // call too. More than 14 matches the minimum of 15 that FormNews checks itself.
    if (player.GetAppearances() > kStrikerFormAppearances) FormNews(player);
    if (player.GetPosition().Group() != kGroupAttacker) return;
    // The draw is made for each attacker who gets here, whether or not a message follows. It gives
    // 10 to 14; a remainder of 3 gives 13.
    const auto c = static_cast<std::int32_t>(NextGlobalRandom() % 5 + 10);
    const std::int32_t drought = MatchesSinceHisLastGoal(player, club);
    const std::int32_t goals = player.Stats().GetGoals(StatsKind::kLeague);
    const std::int32_t games = player.Stats().GetAppearances(StatsKind::kLeague);
    // At least 0.75 goals a game, in whole numbers.
    if (goals > 0 && games > kScoringGames && goals * 4 >= games * 3 && NextGlobalRandom() % 10 == 0) {
        PostWorldMessage(GeneralNews(), kScoringRateNews, {player.GetRef(), goals, games});
    }
    if (IsAtHumanClub(player) && drought > kDroughtMatches && NextGlobalRandom() % 5 == 0) {
        PostWorldMessage(ObjectRef(0, ObjectType::kPublic), kDroughtMessage, {player.GetRef(), c});
    }
}

// The first record waiting on a free move decides the story and names its buyer. If no record is
// in that state, the general transfer story goes out instead.
void PostTransferNews(const Player& player) {
    GameWorld* world = CurrentWorld();
    if (!world) return;
    TransferList& transfers = world->Transfers();
    for (TransferRecord* r = transfers.FindByPlayer(player.GetRef()); r;
         r = transfers.FindNextByPlayer(r, player.GetRef())) {
        if (r->GetState() != TransferRecord::kFreeMoveWaits) continue;
        PostWorldMessage(player.GetRef(), kFreeMoveNews, {r->GetBuyer()});
        return;
    }
    PostWorldMessage(player.GetRef(), kTransferNews, {player.GetRef()});
}

void Player::Talk() {
    PostTransferNews(*this);
}

std::int32_t RequestLoan(Player& player) {
    GameWorld* world = CurrentWorld();
    const ObjectRef userClub = CurrentUserClub();
    if (!world || userClub.IsNull()) return 0;
    Loan loan;
    loan.Init(player.GetRef(), userClub);
    const Club* own = refs::ToClub(player.GetClubRef());
    const Club* user = refs::ToClub(userClub);
    if (!user) return 0;
    // A player without a club has no window of his own to check, so only the user's club can block
    // the loan. Nothing has been stored yet, so returning here leaves no trace.
    if ((own && own->TransferWindowState(false) == kWindowClosed) ||
        user->TransferWindowState(false) == kWindowClosed) {
        return 0;
    }
    world->Loans().Add(loan, false);
    // The shortlist entry is an extra: without a current user manager the loan request stays in
    // place and still reports 1.
    if (UserManager* manager = world->Users().CurrentUser()) manager->AddToShortlist(player.GetRef());
    return 1;
}

std::int32_t MakeEndOfContractBid(Player& player) {
    GameWorld* world = CurrentWorld();
    const ObjectRef userClub = CurrentUserClub();
    if (!world || userClub.IsNull()) return 0;
    TransferRecord bid;
    bid.InitBid(player.GetRef(), userClub);
    // The caller gets the result of the bid action itself, whereas MakeBid reports 1 once its bid
    // has been handed over.
    return world->Transfers().UserBidAction(&bid, kUserBidFreeMove);
}

std::int32_t MakeBid(Player& player) {
    GameWorld* world = CurrentWorld();
    const ObjectRef userClub = CurrentUserClub();
    if (!world || userClub.IsNull()) return 0;
    TransferRecord bid;
    bid.InitBid(player.GetRef(), userClub);
    world->Transfers().UserBidAction(&bid, kUserBidAdd);
    return 1;
}

void PostEnquiry(const Player& player) {
    PostWorldMessage(player.GetRef(), kEnquiryMessage, {player.GetRef()});
}

void OfferAround(Player& player) {
    PostWorldMessage(ChairmanOf(player.GetClubRef()), kOfferedAroundMessage, {player.GetRef()});
    OfferForLoan(player);
}

// Clubs are asked for bids first and the player's records are counted afterwards, so the count
// covers the new bids as well as loan bids already in the list.
void OfferForLoan(Player& player) {
    GameWorld* world = CurrentWorld();
    if (!world) return;
    const ObjectRef self = player.GetRef();
    world->Clubs().ForEach([&](Club& club) {
        BidForLoanListedPlayer(club, self);
        return 0;
    });
    TransferList& transfers = world->Transfers();
    std::int32_t loanBids = 0;
    for (TransferRecord* r = transfers.FindByPlayer(self); r; r = transfers.FindNextByPlayer(r, self)) {
        if ((r->GetRecordFlags() & TransferRecord::kFlagLoanBid) == 0) continue;
        // The first six loan bids in list order stay and later ones are closed: with nine bids,
        // three are closed. The closed record is still the starting point for the next search, so
        // Close must leave it usable for that.
        if (++loanBids > kLoanBidsKept) r->Close();
    }
    // The lookup goes by message id alone, and a positive result holds back another notice.
    if (loanBids == 0 && world->Informer().FindById(kNoLoanOfferMessage) <= 0) {
        if (InboxMessage* message =
                PostWorldMessage(ChairmanOf(player.GetClubRef()), kNoLoanOfferMessage, {self})) {
            message->delay = kNoLoanOfferDelay;
            message->secondRef = self;
        }
    }
    // This does not depend on how many bids came in. The even chance is drawn only for a player
    // with normal transfer status.
    if (player.GetTransferStatus() == kStatusNormal && NextGlobalRandom() % 2 == 0) {
        PostWorldMessage(GeneralNews(), kContentPlayerNews, {self});
    }
}

void PostScoutNote(const Player& player) {
    const Club* club = refs::ToClub(player.GetClubRef());
    // The sender number comes from the player's club when it resolves; otherwise a fixed number
    // keeps the note from going out without one.
    const std::uint16_t sender = club ? club->RandomClubSeedValue() : kScoutSenderWithoutClub;
    PostWorldMessage(ObjectRef(sender, ObjectType::kPublic), kScoutNoteMessage, {player.GetRef()});
}

// Loan and bid actions pass on their helper's result, so 0 can mean a closed window or no user
// club. The posting actions return 1 even if no message was created, and an unknown action gives
// 0.
std::int32_t RunPlayerContextAction(Player& player, std::int32_t action) {
    switch (action) {
        case context_action::kRequestLoan:
            return RequestLoan(player);
        case context_action::kEndOfContractBid:
            return MakeEndOfContractBid(player);
        case context_action::kBid:
            return MakeBid(player);
        case context_action::kEnquiry:
            PostEnquiry(player);
            return 1;
        case context_action::kTransferNews:
            player.Talk();
            return 1;
        case context_action::kOfferAround:
            OfferAround(player);
            return 1;
        case context_action::kScoutNote:
            PostScoutNote(player);
            return 1;
        default:
            return 0;
    }
}

}  // namespace varnok
