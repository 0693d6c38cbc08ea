// The standing measures: each turns one aspect of the world into a
// dissatisfaction value from 0 (content) to 100 (worst) for a subject, or -1
// when it does not apply. Question opinions are weighted means of them.

#include "inbox/standing/standing_measures.h"

#include <algorithm>
#include <cstdint>

#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_table.h"
#include "economy/contract.h"
#include "economy/contract_list.h"
#include "economy/offer.h"
#include "economy/player_contract.h"
#include "economy/staff_contract.h"
#include "economy/transfer_record.h"
#include "economy/user_stadium.h"
#include "inbox/standing/manager_standing.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_ratings.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/stadium.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// Turns a subject reference into dissatisfaction figures and registers the functions that do so in
// the standing's measure table. A measure first resolves the subject to a club, player or staff
// member, then reads the raw figures from the world, and in many cases passes them to a separate
// value function that holds only arithmetic. Missing objects end in kNone rather than 0, because 0
// would count as full contentment in an opinion's mean. The functions keep no state of their own,
// so their results follow the world at the moment of the call.
constexpr std::int32_t kNone = -1;

// The subject's club: a person's club, a club itself, or the club of a
// chairman or the supporters (index = club index).
Club* SubjectClub(ObjectRef subject) {
    // Index 0 means no object, so it is refused before the index is reused as a club index below.
    if (subject.index == 0) return nullptr;
    if (subject.IsClub()) return refs::ToClub(subject);
    if (subject.type == ObjectType::kChairman || subject.type == ObjectType::kSupporters) {
        return refs::ToClub(ObjectRef(subject.index, ObjectType::kClub));
    }
    if (subject.IsUser()) {
        UserManager* user = refs::ToUser(subject);
        // A user can be without a club, so the reference is tested before it is resolved. Measures
        // built on SubjectClub then give kNone for him.
        return user && user->GetClubRef().IsClub() ? refs::ToClub(user->GetClubRef()) : nullptr;
    }
    if (Person* person = refs::ToPerson(subject)) {
        const ObjectRef club = person->GetClubRef();
        return club.IsClub() ? refs::ToClub(club) : nullptr;
    }
    return nullptr;
}

Club* UserClub() {
    GameWorld* world = CurrentWorld();
    return world ? world->Users().GetCurrentClub() : nullptr;
}

// Fills table slots whose measure has no figure behind it. It returns kNone for any subject.
std::int32_t Unknown(ObjectRef) {
    return kNone;
}

const Player* SubjectPlayer(ObjectRef subject) {
    return subject.IsPlayer() ? refs::ToPlayer(subject) : nullptr;
}

std::int32_t SelectionPolicy(ObjectRef subject) {
    const Player* player = SubjectPlayer(subject);
    // Turns playing time round: a player used 30 percent of the time gives 70.
    return player ? 100 - PlayingTimePercent(*player) : kNone;
}

std::int32_t PlayerPerformance(ObjectRef subject) {
    const Player* player = SubjectPlayer(subject);
    return player ? PerformanceValue(AverageRating(*player)) : kNone;
}

// One body serves each building kind, with the Club getter as the template argument. A club
// without that facility gives kNone, which differs from a facility at level 0, whose value is 100.
template <Offer* (Club::*Facility)() const>
std::int32_t FacilityMeasure(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    const Offer* offer = club ? (club->*Facility)() : nullptr;
    if (!offer) return kNone;
    return FacilityLevelValue(offer->ValidLevel());
}

std::int32_t FinancialSituation(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    if (!club) return kNone;
    std::int64_t money = club->m_money;
    GameWorld* world = CurrentWorld();
    if (world && club->IsHumanManaged()) {
        // The money of a club run by a human is taken from the user's ledger. m_money is used for
        // other clubs, and also when no user is found for the club.
        if (UserManager* user = world->Users().FindUserByClub(club->m_ref)) money = user->ledger.balance;
    }
    return FinancialValue(static_cast<std::int32_t>(club->LevelValue()), money);
}

// The squad players of the subject's club, through the roster.
template <typename Fn>
std::int32_t ForSquad(ObjectRef subject, Fn&& each) {
    // Returns how many players were visited, not the length of the list, since references that
    // don't resolve are skipped. Callers divide by this count, so it must match the calls made to
    // each. No club, no roster and an empty squad all return 0, which callers have to test before
    // dividing.
    const Club* club = SubjectClub(subject);
    ClubRoster* roster = club ? club->GetRoster() : nullptr;
    if (!roster) return 0;
    RefList players;
    roster->ListSquadPlayers(&players);
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < players.Count(); ++i) {
        if (const Player* player = refs::ToPlayer(*players.At(i))) {
            each(*player);
            ++count;
        }
    }
    return count;
}

// Gives the mean age with the fraction dropped: ages adding up to 644 over 25 players give 25. The
// flag any tells an empty squad from a real result, and its callers turn false into kNone.
std::int32_t AverageSquadAge(ObjectRef subject, bool& any) {
    std::int64_t sum = 0;
    const std::int32_t n = ForSquad(subject, [&](const Player& p) { sum += p.GetAge(); });
    any = n > 0;
    return n > 0 ? static_cast<std::int32_t>(sum / n) : 0;
}

std::int32_t SquadTooOld(ObjectRef subject) {
    bool any = false;
    const std::int32_t age = AverageSquadAge(subject, any);
    return any ? SquadTooOldValue(age) : kNone;
}

std::int32_t SquadTooYoung(ObjectRef subject) {
    bool any = false;
    const std::int32_t age = AverageSquadAge(subject, any);
    return any ? SquadTooYoungValue(age) : kNone;
}

std::int32_t OtherPlayerMorale(ObjectRef subject) {
    std::int32_t settled = 0;
    const std::int32_t n = ForSquad(
        subject, [&](const Player& p) { settled += p.GetTransferStatus() == kStatusNormal ? 1 : 0; });
    if (n == 0) return kNone;
    // The share of players whose transfer status is not the normal one. With 20 of 25 normal the
    // result is 100 - 80 = 20. The division drops its fraction before the subtraction, so 2 of 3
    // gives 34, not 33.
    return 100 - settled * 100 / n;
}

std::int32_t SquadNationality(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    if (!club) return kNone;
    std::int32_t foreign = 0;
    const std::int32_t n = ForSquad(subject, [&](const Player& p) {
        foreign += p.GetCountryRef().index != club->m_country.index ? 1 : 0;
    });
    if (n == 0) return kNone;
    // The percentage of the squad whose country differs from the club's, so 10 of 25 gives 40.
    return foreign * 100 / n;
}

// 100 - the ability of the staff member: the subject when it is one of the
// kind, else the user club's.
template <typename Staff, Staff* (ClubRoster::*Get)() const, std::uint8_t Type>
std::int32_t RespectFor(ObjectRef subject) {
    const Person* person = nullptr;
    if (subject.type == Type) person = refs::ToPerson(subject);
    // Reached when the subject is of another type or can't be resolved. The fallback is the
    // current user's club and not the subject's own, so a subject from elsewhere still judges the
    // user's staff member.
    if (!person) {
        const Club* club = UserClub();
        ClubRoster* roster = club ? club->GetRoster() : nullptr;
        person = roster ? (roster->*Get)() : nullptr;
    }
    return person ? 100 - person->GetAbility() : kNone;
}

template <std::int32_t Role>
std::int32_t RespectForCoach(ObjectRef subject) {
    const Coach* coach = subject.type == ObjectType::kCoach ? refs::ToCoach(subject) : nullptr;
    // Coaches of different roles share one object type, so the role has to match as well. A coach
    // of another role is not measured himself; the user club's holder of Role is looked up
    // instead.
    if (!coach || coach->role != Role) {
        const Club* club = UserClub();
        ClubRoster* roster = club ? club->GetRoster() : nullptr;
        coach = roster ? roster->GetCoachOfRole(Role) : nullptr;
    }
    return coach ? 100 - coach->GetAbility() : kNone;
}

std::int32_t AbilityComparedToClub(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    std::int32_t rating = -1;
    if (const Player* player = subject.IsPlayer() ? refs::ToPlayer(subject) : nullptr) {
        rating = player->CurrentRating();
    } else if (const Person* person = refs::ToPerson(subject)) {
        rating = person->GetAbility();
    }
    if (!club || rating < 0) return kNone;
    // The gap to the team strength is centred on 50 with two points for each point of difference.
    // A rating of 70 against a strength of 60 gives 70. The value reaches 0 at a gap of -25 and
    // 100 at +25, and stays there beyond.
    const std::int32_t a = rating - club->TeamStrength();
    if (a < -25) return 0;
    return 2 * std::min(a, 25) + 50;
}

std::int32_t StadiumMeasure(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    GameWorld* world = CurrentWorld();
    if (!club || !world) return kNone;
    const Stadium* stadium = world->Stadiums().GetItem(club->m_stadium.index);
    // A missing stadium counts as capacity 0 and gives the value 0. Only a missing club or world
    // gives kNone here.
    return StadiumValue(stadium ? static_cast<std::int32_t>(stadium->capacity) : 0);
}

std::int32_t ChairmanStatus(ObjectRef subject) {
    // The index of these two types is a club index, which SubjectClub relies on. Other subjects
    // get kNone even when they belong to a club.
    if (subject.type != ObjectType::kChairman && subject.type != ObjectType::kSupporters) return kNone;
    const Club* club = SubjectClub(subject);
    // Each step of wealth takes off 25 points, so a wealth of 3 gives 25.
    return club ? 100 - 25 * club->ChairmanWealth() : kNone;
}

std::int32_t MoneyForPlayers(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    GameWorld* world = CurrentWorld();
    // The figure needs a user running the club, because the remaining funds are kept on the user.
    // Clubs run by the computer give kNone.
    UserManager* user = world && club ? world->Users().FindUserByClub(club->m_ref) : nullptr;
    if (!club || !user) return kNone;
    const std::int32_t b = club->ChairmanFunds();
    const std::int32_t c = user->chairmanFunds;
    if (c > b) return 0;
    // Here 0 < c <= b holds, so b can't be zero. With b = 400000 and c = 100000 the result is 75.
    // The product is formed in 64 bits because c * 100 can exceed 32.
    if (c > 0) return 100 - static_cast<std::int32_t>(static_cast<std::int64_t>(c) * 100 / b);
    return 100;
}

// The contract of a player or staff member with his club in the contract
// list; null when he has none.
const Contract* ContractOf(ObjectRef subject, const Person& person) {
    GameWorld* world = CurrentWorld();
    return world ? world->Contracts().FindActiveByClubAndHolder(person.GetClubRef(), subject) : nullptr;
}

// What the subject is paid against what he would ask for. A player paid
// under a user club's contract is paid its weekly wage, any other player
// nothing; he would ask the wage of the terms he demands of his own club.
// A staff member is paid his contract's salary and asks his asking wage.
std::int32_t ContractSalary(ObjectRef subject) {
    if (const Player* player = SubjectPlayer(subject)) {
        // A dynamic_cast of a null pointer gives null, so having no contract and having one of
        // another kind both end as a wage of 0. ContractSalaryValue then returns 100 as soon as
        // the player asks for anything.
        const auto* contract = dynamic_cast<const PlayerContract*>(ContractOf(subject, *player));
        const std::int32_t g = contract ? contract->GetWage() : 0;
        // The asking terms come from the record's own generator: no global draw.
        TransferRecord terms = TransferRecord::Empty();
        terms.SetPlayer(subject);
        // The buyer is the player's own club, so the terms show what he would ask to stay. Player
        // and buyer are set before MakeAskingTerms, and the wage is read after it.
        terms.SetBuyer(player->GetClubRef());
        terms.MakeAskingTerms();
        return ContractSalaryValue(g, static_cast<std::int32_t>(terms.GetWage()));
    }
    const Person* person = refs::ToPerson(subject);
    if (!person || person->IsStaff() == 0) return kNone;
    const auto* staff = dynamic_cast<const StaffContract*>(ContractOf(subject, *person));
    const std::int32_t g = staff ? staff->GetSalary() : 0;
    // A scout asks by the club's strength; the other staff ask their base wage.
    const auto* scout = dynamic_cast<const Scout*>(person);
    const std::int32_t f = scout ? scout->GetAskingWage(person->GetClubRef()) : person->GetBaseWage();
    return ContractSalaryValue(g, f);
}

// How soon the subject's contract ends.
std::int32_t ContractLength(ObjectRef subject) {
    GameWorld* world = CurrentWorld();
    if (!world) return kNone;
    const GameClock& clock = world->Clock();
    const std::uint32_t now = clock.GetMinutes();
    if (const Player* player = SubjectPlayer(subject)) {
        const Contract* contract = ContractOf(subject, *player);
        // Without an entry in the contract list the end date stored on the player is used. Staff
        // have no such fallback below and give kNone.
        const std::uint32_t end = contract ? contract->end : player->GetContractEnd();
        // A contract already over has no time left.
        const std::uint32_t months = end > now ? (end - now) / kMinutesPerMonth : 0;
        const std::uint32_t seasons = end > now ? Contract::SeasonsLeftUntil(end, clock) : 0;
        return ContractLengthValue(static_cast<std::int32_t>(seasons), static_cast<std::int32_t>(months));
    }
    const Person* person = refs::ToPerson(subject);
    if (!person || person->IsStaff() == 0) return kNone;
    const auto* staff = dynamic_cast<const StaffContract*>(ContractOf(subject, *person));
    if (!staff) return kNone;
    return StaffContractLengthValue(staff->GetFullYearsLeft(clock), staff->GetFullMonthsLeft(clock));
}

// The club's league place against its target place.
std::int32_t LeaguePerformance(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    if (!club) return kNone;
    // The target place is packed in the club's level word. A target of 0 counts as none set and
    // leads to kNone.
    const std::int32_t target = static_cast<std::int32_t>(Club::FigureF::Get(club->m_level_word));
    const CompetitionDefinition* definition = nullptr;
    Competition* league = club->RunningLeague(&definition);
    if (!league || target == 0) return kNone;
    // A result of 0 or less is taken as the club not being in the table. Places therefore count
    // from 1, like the target.
    const std::int32_t position = league->GetCurrentTable().GetClubRowIndex(club->m_ref);
    if (position <= 0) return kNone;
    return LeaguePerformanceValue(position, target, static_cast<std::int32_t>(league->TeamAmount()));
}

// The manager of the subject's club; null without one.
Manager* ClubManager(const Club& club) {
    // A club's manager is either a user or a computer manager, and both are handed back as a
    // Manager so that callers need not tell them apart. Any other reference type, including the
    // empty one used without a roster, gives null.
    const ClubRoster* roster = club.GetRoster();
    const ObjectRef ref = roster ? roster->GetManager() : ObjectRef();
    if (ref.IsUser()) return refs::ToUser(ref);
    return ref.type == ObjectType::kComputerManager ? refs::ToManager(ref) : nullptr;
}

std::int32_t ManagerReputation(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    const Manager* manager = club ? ClubManager(*club) : nullptr;
    if (!manager) return kNone;
    // A reputation above 100 is held at 0, as the subtraction would otherwise go negative and
    // could be mistaken for kNone.
    return manager->reputation > 100 ? 0 : 100 - manager->reputation;
}

// The user's four training figures, judged by the first-team coach: the
// subject when he is one, else the user club's.
std::int32_t TrainingFigures(ObjectRef subject) {
    const Coach* coach = subject.type == ObjectType::kCoach ? refs::ToCoach(subject) : nullptr;
    // The coach only decides whether the measure applies; his ability does not enter the value.
    // The figures are those of the current user, whichever club the subject belongs to.
    if (!coach || coach->role != 0) {
        const Club* club = UserClub();
        coach = club && club->GetRoster() ? club->GetRoster()->GetFirstTeamCoach() : nullptr;
    }
    const UserManager* user = CurrentUserManager();
    if (!coach || !user) return kNone;
    float sum = 0.0f;
    for (std::int32_t i = 1; i <= 4; ++i) sum += user->schedule.Figure(i);
    return TrainingValue(sum);
}

std::int32_t PlayerForm(ObjectRef subject) {
    const Player* player = SubjectPlayer(subject);
    return player ? player->GetMorale() : kNone;
}

std::int32_t StadiumUsed(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    const Stadium* stadium = club ? refs::ToStadium(club->m_stadium) : nullptr;
    if (!stadium) return kNone;
    // A stadium with no capacity also ends in kNone, inside StadiumUsedValue.
    return StadiumUsedValue(club->AverageAttendance(), static_cast<std::int32_t>(stadium->capacity));
}

std::int32_t Rehabilitation(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    if (!club) return kNone;
    // Level 11 gives 0 and level 0 gives 100, with integer division between them: level 5 gives
    // 600 / 11 = 54.
    return (11 - club->MedicalLevel()) * 100 / 11;
}

// A player still recovering from an injury that is at least half over.
std::int32_t RecoveryRate(ObjectRef subject) {
    const Player* player = SubjectPlayer(subject);
    // A subject who is not a player, or whose injury fails the half-over test, has no value. For
    // the others the club's medical level decides, through Rehabilitation.
    if (!player || !player->GetInjury().IsHalfOver()) return kNone;
    return Rehabilitation(subject);
}

// Whether the user club could pay for a ground of its stadium's size.
std::int32_t NewStadiumAffordability(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    GameWorld* world = CurrentWorld();
    UserManager* user = world && club ? world->Users().FindUserByClub(club->m_ref) : nullptr;
    const Stadium* stadium = club ? refs::ToStadium(club->m_stadium) : nullptr;
    if (!user || !stadium) return kNone;
    // The price is that of the model level nearest to the present stadium, and it is compared with
    // the user's own balance.
    return AffordabilityValue(StadiumLevelCost(stadium->NearestModelLevel()), user->ledger.balance);
}

// The manager's standing with the board against his season's start.
std::int32_t ManagerPerformance(ObjectRef subject) {
    const Club* club = SubjectClub(subject);
    const Manager* manager = club ? ClubManager(*club) : nullptr;
    if (!manager) return kNone;
    // The roster is used without a null test because ClubManager has just read the manager from
    // it.
    const std::uint32_t arrived = club->GetRoster()->managerArrivedAt;
    const std::uint32_t now = CurrentGameMinutes();
    // Guards the unsigned subtraction as in ContractLength: an arrival that is not in the past
    // counts as 0 months.
    const std::int32_t months =
        now > arrived ? static_cast<std::int32_t>((now - arrived) / kMinutesPerMonth) : 0;
    return ManagerPerformanceValue(club->ClampedTeamStrength(), manager->reputationBaseline,
                                   manager->reputation, months);
}

}  // namespace

std::int32_t FacilityLevelValue(std::int32_t level) {
    // Each level is worth 33 points, so levels 0 to 3 give 100, 67, 34 and 1.
    return 100 - level * 33;
}

std::int32_t LeaguePerformanceValue(std::int32_t position, std::int32_t target, std::int32_t teams) {
    if (teams <= 0) return kNone;
    if (position == target) return 50;
    // The distance from the target is scaled by the league's size. Place 9 with target 4 among 20
    // teams gives (0.25 + 1) * 50 = 62.5, cut to 62; a place above the target falls below 50. The
    // cast to float is needed, since integer division would drop the share.
    const float share = static_cast<float>(position - target) / static_cast<float>(teams);
    return static_cast<std::int32_t>((share + 1.0f) * 50.0f);
}

std::int32_t ContractLengthValue(std::int32_t seasons, std::int32_t months) {
    // A contract with a year or more to run raises no concern and drops out of the mean. Below
    // that the value climbs as the end nears: 6 months give 50 and 0 months give 100.
    if (seasons >= 2 || months >= 12) return kNone;
    return 100 - months * 100 / 12;
}

std::int32_t StaffContractLengthValue(std::int32_t fullYears, std::int32_t fullMonths) {
    // Two full years or more count as content, and unlike for players that 0 enters the mean. From
    // 12 months up to that point there is no value. A negative month count is treated as 0 and
    // gives 100.
    if (fullYears >= 2) return 0;
    if (fullMonths < 12) return 100 - std::max(fullMonths, 0) * 100 / 12;
    return kNone;
}

std::int32_t TrainingValue(float figureSum) {
    // Maps a sum from -4 to 4 onto 100 down to 0, so a sum of 0 gives 50 and a sum of 2 gives 25.
    return static_cast<std::int32_t>(100.0f - (figureSum + 4.0f) * 100.0f / 8.0f);
}

std::int32_t StadiumUsedValue(std::int32_t attendance, std::int32_t capacity) {
    if (capacity <= 0) return kNone;
    // Widened before the multiplication so that attendance * 100 can't overflow.
    const std::int64_t used = static_cast<std::int64_t>(attendance) * 100 / capacity;
    if (used <= 90) return 100;
    if (used >= 100) return 0;
    // Falls ten points for each percent between 90 and 100: 95 percent full gives 1000 - 950 = 50.
    return static_cast<std::int32_t>(1000 - 10 * used);
}

std::int32_t AffordabilityValue(std::int32_t cost, std::int64_t money) {
    // A cost of 0 gives no value and also protects the division below.
    if (cost == 0) return kNone;
    // A quarter of the cost in hand is enough for full contentment. With a cost of 1000000 and
    // 100000 in hand the share is 10 percent, and 100 - 10 * 4 = 60. With no money or a debt the
    // result is 100.
    if (cost / 4 < money) return 0;
    if (money > 0) return static_cast<std::int32_t>(100 - (money * 100 / cost) * 4);
    return 100;
}

std::int32_t ManagerPerformanceValue(std::int32_t strength, std::int32_t target, std::int32_t current,
                                     std::int32_t monthsInPost) {
    // The strength is compared with the reputation at the start and sorted into bands of ten.
    // Equal figures give 99 / 10 = band 9, and the clamp keeps extreme gaps within bands 0 to 19.
    const std::int32_t band = std::clamp((strength - target + 99) / 10, 0, 19);
    std::int32_t c = Manager::ThreatThreshold(band) - 5;
    // A manager who has fallen below his starting reputation gets some grace while he is new: 50
    // points off in the first month, 30 after two months, none from the fifth on.
    if (current < target) c -= (5 - std::min(5, monthsInPost)) * 10;
    // Each point of reputation lost since the start adds one to the result and each point gained
    // takes one off. The clamp keeps the sum a valid measure, so it can't drop to the negative
    // values that mean no value.
    return std::clamp(c - (current - target) + 100, 0, 100);
}

std::int32_t FinancialValue(std::int32_t division, std::int64_t money) {
    struct Bounds {
        std::int64_t low;
        std::int64_t high;
    };
    constexpr Bounds kBounds[] = {
        {-2000000, 20000000}, {-500000, 5000000}, {-200000, 2000000}, {-100000, 1000000}, {-100000, 1000000}};
    // Divisions outside 1 to 5 use the nearest row, so the index stays inside the table.
    const Bounds& b = kBounds[std::clamp(division, 1, 5) - 1];
    if (money <= b.low) return 100;
    if (money >= b.high) return 0;
    // (money - low) x 100 in 64 bits (it overflows 32 for the top division),
    // the share in real arithmetic, the result truncated.
    const double share = static_cast<double>((money - b.low) * 100) / static_cast<double>(b.high - b.low);
    return static_cast<std::int32_t>(100.0 - share);
}

std::int32_t SquadTooOldValue(std::int32_t age) {
    if (age <= 25) return 0;
    if (age >= 30) return 100;
    // Climbs 20 points a year between the two limits, so an average age of 27 gives 40.
    return (age - 25) * 20;
}

std::int32_t SquadTooYoungValue(std::int32_t age) {
    if (age >= 26) return 0;
    if (age <= 22) return 100;
    return 100 - (27 - age) * 20;
}

std::int32_t ContractSalaryValue(std::int32_t paid, std::int32_t asked) {
    if (paid >= asked) return 0;
    // A zero wage has to be caught before the division. The case where both are 0 has already
    // returned 0 above, so someone who asks for nothing is not unhappy with nothing. Asking twice
    // the pay or more is held at 100.
    if (paid <= 0 || static_cast<std::int64_t>(asked) >= 2 * static_cast<std::int64_t>(paid)) return 100;
    // The raise wanted as a percentage of the present pay: 1000 paid and 1500 asked gives 50.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(asked) - paid) * 100 / paid);
}

std::int32_t PerformanceValue(std::int32_t average) {
    if (average <= 50) return 0;
    // Stretches the range 50 to 100 over the whole scale, so an average of 75 gives 50.
    if (average < 100) return 2 * average - 100;
    return 100;
}

std::int32_t StadiumValue(std::int32_t capacity) {
    if (capacity <= 0) return 0;
    if (capacity > 99999) return 100;
    // The first 50000 places cover 0 to 80 and the next 50000 the rest, meeting at 80. A capacity
    // of 25000 gives 40 and one of 75000 gives 500000 / 50000 + 80 = 90.
    if (capacity > 50000) return (20 * capacity - 1000000) / 50000 + 80;
    return capacity * 80 / 50000;
}

void ManagerStanding::InstallMeasures() {
    // Each entry names its own measure index, so the order of the rows does not matter. Indices 5,
    // 27, 34 and 36 are left out because they are set for single characters below.
    const std::pair<std::int32_t, MeasureFn> common[] = {
        {1, &Unknown},
        {2, &Unknown},
        {3, &Unknown},
        {4, &Unknown},
        {0, &LeaguePerformance},
        {6, &ContractSalary},
        {7, &ContractLength},
        {8, &AbilityComparedToClub},
        {9, &ManagerReputation},
        {10, &TrainingFigures},
        {11, &FacilityMeasure<&Club::GetTrainingCentre>},
        {12, &FacilityMeasure<&Club::GetMedicalCentre>},
        {13, &FinancialSituation},
        {14, &PlayerForm},
        {15, &Unknown},
        {16, &RespectForCoach<0>},
        {17, &RespectFor<Physio, &ClubRoster::GetPhysio, 8>},
        {18, &RespectFor<CommercialManager, &ClubRoster::GetCommercialManager, 26>},
        {19, &OtherPlayerMorale},
        {20, &RespectForCoach<2>},
        {21, &RespectForCoach<3>},
        {22, &StadiumMeasure},
        {23, &PlayerPerformance},
        {24, &SquadNationality},
        {25, &SquadTooOld},
        {26, &StadiumUsed},
        {28, &TrainingFigures},
        {29, &SquadTooYoung},
        {30, &RecoveryRate},
        {31, &FacilityMeasure<&Club::GetClubShop>},
        {32, &ChairmanStatus},
        {33, &MoneyForPlayers},
        {35, &ManagerPerformance},
    };
    for (std::int32_t c = 0; c < kCharacters; ++c) {
        for (const auto& [measure, fn] : common) SetMeasure(c, measure, fn);
    }
    // These slots are filled for the named characters only. SelectionPolicy needs a player as its
    // subject, so it goes to the two player characters.
    SetMeasure(kUserPlayer, 5, &SelectionPolicy);
    SetMeasure(kBackgroundPlayer, 5, &SelectionPolicy);
    SetMeasure(kUserPlayer, 27, &Rehabilitation);
    SetMeasure(kChairman, 34, &NewStadiumAffordability);
    SetMeasure(kChairman, 36, &Unknown);
}

}  // namespace varnok
