// A manager's reputation and his days: every played match of his club moves
// his reputation by the strength of the opponent, the venue and the margin;
// the board watches the reputation against the expectation set each summer;
// computer managers drift towards their reputation, see injuries in their
// squads, hear from their boards and retire in early July.

#include <algorithm>
#include <vector>

#include "base/dyn_array.h"
#include "base/news_feed.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/message_parameters.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/injuries.h"
#include "people/manager.h"
#include "people/name_pools.h"
#include "people/player.h"
#include "people/playing_position.h"
#include "people/staff_text.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// Indexed by expectation band, from lowest to highest. The line rises with the band, so the
// further the club's expectation stands above the manager's baseline, the smaller the fall in
// reputation that threatens him.
constexpr std::int32_t kThreatThresholds[20] = {-30, -29, -28, -27, -25, -24, -23, -21, -20, -18,
                                                -17, -16, -15, -13, -12, -10, -9,  -8,  -7,  -6};
// Rows are the bands of StrengthBand, from a much stronger opponent to a much weaker one. Columns
// are win, draw and loss at home, then the same three away.
constexpr std::int32_t kMatchReputation[5][6] = {
    {6, 3, 0, 7, 4, 0},    {4, 2, -2, 5, 3, 0},   {2, 0, -3, 3, 1, -1},
    {1, -1, -4, 2, 0, -2}, {0, -2, -6, 0, 0, -4},
};
// Same rows as kMatchReputation. Columns are a win by 3 or 4, a win by 5 or more, a defeat by 3 or
// 4 and a defeat by 5 or more.
constexpr std::int32_t kMarginBonus[5][4] = {
    {3, 4, 0, 0}, {2, 3, 0, -1}, {1, 2, -1, -2}, {0, 1, -2, -3}, {0, 0, -3, -4},
};

// Messages.
constexpr std::int32_t kSquadInjury = 61;
constexpr std::int32_t kSacked = 66;
constexpr std::int32_t kBoardWarning = 201;
constexpr std::int32_t kBoardMoney = 203;
constexpr std::int32_t kBookingsNews = msgid::kNewsBookings;
constexpr std::int32_t kSendingOffNews = msgid::kNewsSendingOff;
constexpr std::int32_t kRetired = 221;
constexpr std::int32_t kBadDefeat = 233;
constexpr std::int32_t kDefeatUnderThreat = 407;
constexpr std::int32_t kChairmanDisappointed = 939;
constexpr std::int32_t kChairmanPleased = 959;

constexpr std::uint32_t kRetirementWindow = 2u * kMinutesPerDay;
constexpr std::int32_t kSquadInjuryRoom = 50;
constexpr std::int32_t kInjuryPicks = 51;
// Counts the first draw as well, so the loop in RandomSquadInjury redraws at most 50 times.
constexpr std::int32_t kInjuryDraws = 51;
constexpr std::int32_t kFitForInjury = 16;

// Takes the opponent's strength minus the club's own, so band 0 is the hardest match. The bands
// mirror each other around 0: 8..15 is band 1 and -15..-8 is band 3, with -7..7 as the even match
// between them.
std::int32_t StrengthBand(std::int32_t s) {
    if (s >= 16) return 0;
    if (s >= 8) return 1;
    if (s >= -7) return 2;
    if (s >= -15) return 3;
    return 4;
}

// Whether the club is one of the three clubs of the league's table with the
// least money (fewer than three others have less).
bool AmongPoorestThree(const Club& club, const CompetitionDefinition& league) {
    Competition* competition = league.GetCompetition();
    if (!competition) return false;
    const CompetitionTable& table = competition->GetCurrentTable();
    // Only clubs with strictly less money are counted, so clubs with equal money share a rank and
    // more than three can pass the test.
    std::int32_t poorer = 0;
    bool listed = false;
    for (std::int32_t slot = 1; slot < table.SlotCount(); ++slot) {
        const Club* other = refs::ToClub(table.GetClubAt(slot));
        if (!other) continue;
        if (other == &club)
            listed = true;
        else if (other->m_money < club.m_money)
            ++poorer;
    }
    // A club that does not appear in the league's current table fails, however little money it
    // has.
    return listed && poorer < 3;
}

}  // namespace

// Picks a base value by strength band, result and venue, then adds a bonus for a margin of three
// or more. Own strength 60 against 70 gives s = 10 and band 1; an away win by three goals is 5 + 2
// = 7 points. The two tables keep the result within -10..11.
std::int32_t Manager::ReputationChangeForMatch(const Fixture& fixture, ObjectRef club) {
    if (club.IsNull() || club.type != ObjectType::kClub || fixture.IsFriendly()) return 0;
    std::int32_t side = -1;
    if (fixture.HomeRef() == club)
        side = 0;
    else if (fixture.AwayRef() == club)
        side = 1;
    if (side < 0) return 0;
    const MatchReport& report = fixture.Report();
    const std::int32_t margin = report.CountGoals(side, MatchReport::kGoalAll, -1, -1) -
                                report.CountGoals(1 - side, MatchReport::kGoalAll, -1, -1);
    const Club* own = refs::ToClub(club);
    const Club* opponent = refs::ToClub(side == 0 ? fixture.AwayRef() : fixture.HomeRef());
    // A club that cannot be found counts as strength 0. Only the club's own figure is the clamped
    // one.
    const std::int32_t s = (opponent ? opponent->TeamStrength() : 0) - (own ? own->ClampedTeamStrength() : 0);
    // Without stadiums the venue club tells home from away.
    const ObjectRef venue = fixture.GetVenue();
    // With a stadium recorded, anything but the club's own ground counts as away, so on a neutral
    // ground both sides are judged by the away columns.
    const bool away =
        venue.IsNull() ? !(fixture.GetVenueClub() == club) : !(own && venue.index == own->m_stadium.index);
    std::int32_t column = margin > 0 ? 0 : (margin == 0 ? 1 : 2);
    if (away) column += 3;
    const std::int32_t band = StrengthBand(s);
    std::int32_t result = kMatchReputation[band][column];
    if (margin >= 3 || margin <= -3) {
        // Maps the margin to a column of kMarginBonus: 6 gives 1, 3 gives 0, -4 gives 2 and -5
        // gives 3.
        const std::int32_t cls = margin >= 5 ? 1 : (margin >= 3 ? 0 : (margin >= -4 ? 2 : 3));
        result += kMarginBonus[band][cls];
    }
    return result;
}

// Seeding from the reference index gives the same age on each call without storing it. A newcomer
// made by Regenerate keeps the slot's reference and so its retirement age.
std::int32_t Manager::RetirementAge() const {
    MinStdRandom generator(static_cast<std::uint32_t>(GetRef().index) + 123u);
    return static_cast<std::int32_t>(generator.Next() % 10) + 60;
}

std::int32_t Manager::ThreatThreshold(std::int32_t band) {
    return kThreatThresholds[std::clamp(band, 0, 19)];
}

bool Manager::WouldBeUnderThreat(std::int32_t n) const {
    // The band is 9 when expectation equals the baseline and moves by one for each ten points
    // between them. Expectation 60 over a baseline of 50 gives 109 / 10 = 10, whose line is -17.
    std::int32_t band = (expectation - reputationBaseline + 99) / 10;
    band = std::clamp(band, 0, 19);
    // The 5 points of slack put the real limit below the table value: in band 10 the change must
    // be under -22, so -23 is the first that threatens. With n = 5 a change of -18 is already
    // enough.
    return (reputation - n) - reputationBaseline < ThreatThreshold(band) - 5;
}

void Manager::QuitClub() {
    Club* found = refs::ToClub(GetClubRef());
    // Leaving the roster ends his contract with the club and empties his
    // club reference; a reference to a club whose roster no longer holds
    // him is emptied all the same.
    if (found && found->GetRoster()) found->GetRoster()->RemoveMember(GetRef());
    // The qualified call goes past Manager::SetClub, so emptying the reference runs only the
    // person's own step.
    Person::SetClub(ObjectRef(0, ObjectType::kClub));
}

// A club reference alone is not enough: the roster must also list him. DailyUpdate relies on this
// before it touches a club's squad or speaks for its board.
Club* Manager::ManagedClub() const {
    Club* club = GetClubRef().IsClub() ? refs::ToClub(GetClubRef()) : nullptr;
    if (!club || !club->GetRoster()) return nullptr;
    const std::vector<ObjectRef>& members = club->GetRoster()->Members();
    return std::find(members.begin(), members.end(), GetRef()) != members.end() ? club : nullptr;
}

void Manager::OnSacked() {
    if (GetRef().IsNull()) return;
    // Copied before QuitClub empties the reference, because the news still has to name the club he
    // left.
    const ObjectRef club = GetClubRef();
    // A sacked manager is out of work: without a club he is a candidate for
    // the next club that looks for a manager.
    QuitClub();
    reputation -= 7;
    // Taken after the loss of 7 points, so his change restarts at 0 and IsUnderThreat no longer
    // holds.
    reputationBaseline = reputation;
    PostWorldMessage(GeneralNews(), kSacked, {GetRef(), club});
}

void Manager::SeasonReview() {
    // Without a club the last expectation stays in place.
    if (const Club* club = refs::ToClub(GetClubRef())) expectation = std::clamp(club->TeamStrength(), 1, 100);
    // The clamp comes first because the baseline and the season figures are taken from the result.
    // A reputation of 115 after 104 last season becomes 110, with a season change of 6.
    reputation = std::clamp(reputation, -10, 110);
    reputationBaseline = reputation;
    seasonChange = reputation - lastSeasonReputation;
    lastSeasonReputation = reputation;
}

void Manager::Regenerate() {
    // The seed depends on the slot alone, so a slot draws the same sequence at each renewal; the
    // birth date still differs because it is counted back from the current game time.
    MinStdRandom generator(static_cast<std::uint32_t>(GetRef().index) + 1234u);
    // The newcomer starts without a club.
    QuitClub();
    const std::uint32_t r = generator.Next();
    // The remainder is under four years, so the newcomer is at least 35 and not yet 39.
    SetBirthDate(CurrentGameMinutes() - (r % (4u * kMinutesPerYear)) - 35u * kMinutesPerYear);
    const GameWorld* world = CurrentWorld();
    // A name id of 0 is left as it is and uses up no draw, which also shifts the number the
    // surname below receives.
    if (GetFirstNameId() != 0 && world) {
        SetFirstNameId(world->Names().RandomFirstName(generator.Next(), GetCountryRef()));
    }
    if (GetSurnameId() != 0 && world) {
        SetSurnameId(world->Names().RandomSurname(generator.Next() + 50u, GetCountryRef()));
    }
}

// Counts the match twice, in the row of all matches and in the row of its category. A European win
// raises matchRecord[0][0] and matchRecord[3][0].
void Manager::RecordMatch(const Fixture& fixture) {
    const ObjectRef winner = fixture.GetWinner();
    // The columns are win 0, draw 1 and loss 2; a fixture without a winner is a draw.
    std::int32_t result = 1;
    if (!winner.IsNull()) result = winner.index == GetClubRef().index ? 0 : 2;
    std::int32_t category = 1;
    const CompetitionDefinition* definition = fixture.GetDefinition();
    if (fixture.IsEuropeanMatch()) {
        category = 3;
    } else if (definition && (definition->IsDomesticCup() || definition->IsDomesticTrophy())) {
        category = 2;
    }
    // A save holds at most kMaxCareerCount here: no career counts on to overflow.
    ++matchRecord[0][static_cast<std::size_t>(result)];
    ++matchRecord[static_cast<std::size_t>(category)][static_cast<std::size_t>(result)];
}

void Manager::OnMatchPlayed(const Fixture& fixture) {
    const ObjectRef club = GetClubRef();
    if (club.type != ObjectType::kClub || club.index == 0) return;
    RecordMatch(fixture);
    const std::int32_t change = ReputationChangeForMatch(fixture, club);
    // Added before the threat tests below, so they already see the effect of this match.
    reputation += change;
    const ObjectRef opponent = fixture.GetOpponent(club);
    const ObjectRef winner = fixture.GetWinner();
    if (!winner.IsNull() && winner.index == club.index) {
        ++wins;
    } else if (winner.IsNull()) {
        ++draws;
    } else {
        ++losses;
        // This news and kBadDefeat further down test the threat in opposite ways, so one defeat
        // brings at most one of them.
        if (IsUnderThreat()) PostWorldMessage(GeneralNews(), kDefeatUnderThreat, {club, opponent});
    }
    const Club* own = refs::ToClub(club);
    // A human player's club hears from its chairman instead, and the return leaves out the random
    // news meant for computer clubs.
    if (own && own->IsHumanManaged()) {
        const ObjectRef chairman(club.index, ObjectType::kChairman);
        if (change >= 4) PostWorldMessage(chairman, kChairmanPleased, {opponent});
        if (change <= -4) PostWorldMessage(chairman, kChairmanDisappointed, {opponent});
        return;
    }
    if (NextGlobalRandom() % 20 == 0) {
        const MatchReport& report = fixture.Report();
        // Adds both colours of both sides; the crowded-bookings news needs at least eight.
        const std::int32_t bookings = report.CountCards(0, 0) + report.CountCards(0, 1) +
                                      report.CountCards(1, 0) + report.CountCards(1, 1);
        if (bookings > 7) {
            PostWorldMessage(GeneralNews(), kBookingsNews, {GetRef()});
        } else {
            if (report.CountCards(0, 1) > 0) PostWorldMessage(GeneralNews(), kSendingOffNews, {club});
            if (report.CountCards(1, 1) > 0) PostWorldMessage(GeneralNews(), kSendingOffNews, {club});
        }
    }
    if (change <= -5 && !IsUnderThreat()) PostWorldMessage(GeneralNews(), kBadDefeat, {club, opponent});
}

void Manager::RandomSquadInjury(Club& club, ObjectRef competition) {
    ClubRoster* roster = club.GetRoster();
    if (!roster) return;
    RefList available;
    // The list is sized before the roster fills it; if the room cannot be made, no injury happens.
    if (!available.Resize(kSquadInjuryRoom)) return;
    roster->ListFitPlayers(&available, competition);
    if (available.Count() == 0) return;
    Player* player = nullptr;
    // Picks again only when a reference does not lead to a player, and gives up after kInjuryPicks
    // tries.
    for (std::int32_t pick = 0; pick < kInjuryPicks && !player; ++pick) {
        player = refs::ToPlayer(*available.At(
            static_cast<std::int32_t>(NextGlobalRandom() % static_cast<std::uint32_t>(available.Count()))));
    }
    // The second call passes no list and is used for its count alone. At least 17 players must be
    // fit, so the injury still leaves 16.
    if (!player || roster->ListFitPlayers(nullptr, ObjectRef()) <= kFitForInjury || player->IsInjured())
        return;
    const bool outfield = PositionGroup(player->GetPosition().Code()) != kGroupGoalkeeper;
    Injury injury;
    std::int32_t kind = Injury::DrawAnyKind();
    injury.StartNow(kind, club.m_ref, 0);
    // Redraws while an outfield player holds a kind only goalkeepers can have. Each redraw must
    // restart the injury too, since SetInjury takes what StartNow last filled in. When the draws
    // run out, the last kind stands.
    for (std::int32_t draws = 1; outfield && IsGoalkeeperOnlyKind(kind) && draws < kInjuryDraws; ++draws) {
        kind = Injury::DrawAnyKind();
        injury.StartNow(kind, club.m_ref, 0);
    }
    SetInjury(*player, injury);
    ObjectRef subject = GeneralNews();
    if (club.IsHumanManaged()) {
        // The list has room for one entry, so the first physio found reports the injury; without
        // one the chairman does.
        RefList physios;
        const ObjectRef physio = physios.Resize(1) && roster->ListMembers(ObjectType::kPhysio, physios) > 0
                                     ? *physios.At(0)
                                     : ObjectRef();
        subject = physio.IsNull() ? ObjectRef(club.m_ref.index, ObjectType::kChairman) : physio;
    }
    PostWorldMessage(subject, kSquadInjury, {player->GetRef()});
}

std::int32_t Manager::DailyUpdate(const GameClock& clock, std::int32_t mode) {
    if (!clock.IsNewDay()) return 0;
    if (mode == 1 && GetFlagBit1() == 0) return 0;
    PackedDate today;
    clock.GetDate(today);
    const bool isUser = GetRef().type == ObjectType::kUserManager;
    // Only the club whose roster holds him is his: its squad, its board.
    Club* club = ManagedClub();
    const bool hasClub = club != nullptr;
    // Takes the same season snapshot as SeasonReview, but leaves the reputation, the expectation
    // and the baseline alone.
    if (!GetClubRef().IsClub() && today.Month() == 6 && today.Day() == 1) {
        seasonChange = reputation - lastSeasonReputation;
        lastSeasonReputation = reputation;
    }
    CompetitionDefinition* league = hasClub ? FindDefinition(club->m_league) : nullptr;

    if (clock.IsNewMonth() && reputation != lastMonthReputation) {
        std::int32_t d = reputation - lastMonthReputation;
        if (!isUser) {
            // Integer division drops small moves: a change of 3 shifts nothing, 10 shifts ability
            // by 2.
            d /= 4;
        } else {
            // The abler the user's manager, the slower he moves: a change of 12 gives 6 below
            // ability 30, 4 below 60 and 3 from there on.
            d /= GetAbility() < 30 ? 2 : (GetAbility() < 60 ? 3 : 4);
        }
        SetAbility(std::clamp(GetAbility() + d, 0, 100));
        monthChange = reputation - lastMonthReputation;
        lastMonthReputation = reputation;
    }

    const std::uint32_t now = clock.GetMinutes();
    const ObjectRef competition = league ? league->GetRef() : ObjectRef(1, ObjectType::kLeagueDefinition);

    // The draw comes before the club test, so it uses one global random number with or without a
    // club. Swapping the two would shift the numbers that follow.
    if (NextGlobalRandom() % (isUser ? 25u : 300u) == 0 && hasClub) RandomSquadInjury(*club, competition);

    if (hasClub && !club->IsHumanManaged()) {
        std::int32_t r = reputation;
        // Brings a slightly negative reputation to a usable day: -10 becomes 20, the 20th. A
        // remainder of 0 matches no day, so at reputation 60 the board stays silent.
        if (r <= 30) r += 30;
        if (r % 30 == today.Day() && NextGlobalRandom() % 15 == 0) {
            // The money message goes first; the warning is tried only when one of these conditions
            // fails.
            if (club->m_players_bought <= 2 && league && (league->Flags1() & 1u) != 0 &&
                AmongPoorestThree(*club, *league)) {
                PostWorldMessage(GeneralNews(), kBoardMoney, {GetRef()});
            } else if (WouldBeUnderThreat(5)) {
                PostWorldMessage(GeneralNews(), kBoardWarning, {GetRef()});
            }
        }
    }

    MessageParameters& params = CurrentMessageParameters();
    params.Ref(ParamRef::R8) = GetRef();
    params.Ref(ParamRef::R9) = competition;
    params.Ref(ParamRef::R3) = GetClubRef();
    params.Int(ParamInt::I80) = static_cast<std::int32_t>(GetAge());

    const GameWorld* world = CurrentWorld();
    // The seed holds the manager and the world but no date, so the same day of July comes out at
    // each daily step and in each year.
    MinStdRandom generator(PackedTypeIndex(GetRef()) + (world ? world->WorldSeed() : 0u) + 957297u);
    const std::uint32_t r = generator.Next();
    PackedDate retirement = today;
    retirement.SetMonth(7);
    retirement.SetDay(r % 10 + 1);
    const std::uint32_t day = retirement.ToMinutes();
    // The drawn day must lie between now and two days ahead. The window can span several daily
    // steps, but Regenerate makes him young enough to fail the age test, so he retires once. With
    // a retirement age of 63 he goes at 64.
    if (today.Year() != kFirstGameYear && day != kInvalidMinutes && day >= now &&
        day <= now + kRetirementWindow && static_cast<std::int32_t>(GetAge()) > RetirementAge() && !isUser) {
        // Must come before Regenerate, which empties the club reference tested here and gives the
        // slot new names.
        if (GetClubRef().IsClub()) PostWorldMessage(GeneralNews(), kRetired, {GetRef()});
        Regenerate();
    }
    return 0;
}

}  // namespace varnok
