// The club's board and chairman: the chairman's figures drawn again from a
// fixed seed each time (he is never stored), the money he can provide, the
// club's financial rating, the board's mood after a review of the league
// position and its verdict on a manager candidate.

#include <array>

#include "base/random.h"
#include "base/string_table.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_table.h"
#include "economy/money_formatter.h"
#include "economy/transfer_list.h"
#include "economy/transfer_record.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "people/name_pools.h"
#include "people/player.h"
#include "people/player_services.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// One minimal-standard step on a value (0 read as 1, the top bit cleared).
std::uint32_t Step(std::uint32_t x) {
    return MinStdRandom(x).Next();
}

// Indexed by the wealth class 0..4 that ChairmanWealth draws, so the number of entries must stay
// equal to the modulus used there.
constexpr std::array<std::int32_t, 5> kChairmanAmounts{250000, 1000000, 2500000, 10000000, 20000000};
// Indexed by LevelValue minus 1; ChairmanFunds turns away levels outside 1..4 before it reads an
// entry.
constexpr std::array<std::int32_t, 4> kLevelDivisors{1, 4, 10, 20};
constexpr std::uint32_t kApproachBlockMinutes = 90u * kMinutesPerDay;
constexpr std::int32_t kNewChairmanMessage = msgid::kNewChairman;
constexpr std::int32_t kNewChairmanReputation = 10;
// Language texts of the wealth classes 0..4, and of "unknown".
constexpr std::array<std::int32_t, 5> kWealthClassTexts{783, 782, 781, 780, 779};

// Id 0 stands for no name. It gives an empty string, as do a missing table and a missing text, so
// callers can join the result without a null check.
std::string WorldNameText(std::uint16_t id) {
    const StringTable* strings = WorldStrings();
    const char* text = strings && id != 0 ? strings->GetString(id) : nullptr;
    return text ? std::string(text) : std::string();
}

}  // namespace

// The only stored part of a chairman, kept on the user who manages the club and written by
// ReplaceChairman. A computer club has no such user and counts as 0.
std::uint32_t Club::ChairmanCounter() const {
    if (!IsHumanManaged()) return 0u;
    const UserTable* users = CurrentUsers();
    const UserManager* user = users ? users->FindUserByClub(m_ref) : nullptr;
    return user ? user->chairmanSeed : 0u;
}

// The common start of the name, the wealth and the two figures, which is why they stay the same
// from call to call. Index 12, world seed 1000 and counter 5 give 1017. The sum is unsigned and
// may wrap. Adding another term here would change every existing chairman.
std::uint32_t Club::ChairmanSeed() const {
    const GameWorld* world = CurrentWorld();
    return m_ref.index + (world ? world->WorldSeed() : 0u) + ChairmanCounter();
}

// Draws from the pool of the club's country. Without a world the id is 0, which WorldNameText
// turns into an empty name.
std::uint16_t Club::ChairmanFirstNameId() const {
    const GameWorld* world = CurrentWorld();
    return world ? world->Names().RandomFirstName(ChairmanSeed(), m_country) : std::uint16_t{0};
}

std::uint16_t Club::ChairmanSurnameId() const {
    const GameWorld* world = CurrentWorld();
    return world ? world->Names().RandomSurname(ChairmanSeed(), m_country) : std::uint16_t{0};
}

std::string Club::ChairmanFirstName() const {
    return WorldNameText(ChairmanFirstNameId());
}

std::string Club::ChairmanSurname() const {
    return WorldNameText(ChairmanSurnameId());
}

std::string Club::ChairmanFullName() const {
    return ChairmanFirstName() + " " + ChairmanSurname();
}

// The added constant keeps this draw apart from the others made from the same seed. The result,
// 0..4, indexes both kChairmanAmounts and kWealthClassTexts.
std::int32_t Club::ChairmanWealth() const {
    return static_cast<std::int32_t>(Step(ChairmanSeed() + 87233512u) % 5u);
}

// Ranges from 40 to 79.
std::int32_t Club::ChairmanFigureA() const {
    return static_cast<std::int32_t>(Step(ChairmanSeed()) % 40u) + 40;
}

// Ranges from 0 to 99, with its own offset so that it does not simply follow ChairmanFigureA.
std::int32_t Club::ChairmanFigureB() const {
    return static_cast<std::int32_t>(Step(ChairmanSeed() + 12285u) % 100u);
}

// The amount of the wealth class divided by the divisor of the level. Class 3 at level 2 gives
// 10,000,000 / 4 = 2,500,000; class 0 at level 4 gives 250,000 / 20 = 12,500. Other levels give 0.
std::int32_t Club::ChairmanFunds() const {
    const std::uint32_t level = LevelValue();
    if (level < 1 || level > 4) return 0;
    return kChairmanAmounts[static_cast<std::size_t>(ChairmanWealth())] / kLevelDivisors[level - 1];
}

// Ranges from 5,000 to 24,999.
std::int32_t Club::ChairmanMoneyFigure() const {
    // No world seed here: the club index and the counter alone.
    return static_cast<std::int32_t>(Step(m_ref.index + ChairmanCounter()) % 20000u) + 5000;
}

std::string Club::ChairmanMoneyText() const {
    // Used only while there is no world whose settings could supply the formatter.
    static const MoneyFormatter defaults;
    const GameWorld* world = CurrentWorld();
    const MoneyFormatter& money = world ? world->Settings().money : defaults;
    return money.Format(ChairmanMoneyFigure(), 1);
}

std::string Club::ChairmanWealthText() const {
    return WealthClassText(ChairmanWealth());
}

// A class outside 0..4 is looked up as kNoTextId instead of reading past the table; a missing
// table or text gives an empty string.
std::string WealthClassText(std::int32_t wealthClass) {
    const StringTable* strings = LanguageStrings();
    const std::int32_t id =
        wealthClass >= 0 && wealthClass < static_cast<std::int32_t>(kWealthClassTexts.size())
            ? kWealthClassTexts[static_cast<std::size_t>(wealthClass)]
            : kNoTextId;
    const char* text = strings ? strings->GetString(id) : nullptr;
    return text ? std::string(text) : std::string();
}

// A scale from 30, for no money or debt, to 100. The tests run from the highest sum down and the
// first that holds decides, so their order matters. 7,400,000 counts as 7 whole millions and gives
// 52 + 2 * 6 = 64; 250,000 gives 34 + 2 * 1 = 36.
std::int32_t Club::FinancialRating() const {
    const std::int64_t m = m_money;
    if (m >= 50000000) return 100;
    if (m >= 40000000) return 98;
    if (m >= 35000000) return 96;
    if (m >= 30000000) return 94;
    if (m >= 25000000) return 92;
    if (m >= 20000000) return 90;
    // Two points per whole million from 88 at 19 million down to 52 at 1 million.
    if (m >= 1000000) return 52 + 2 * static_cast<std::int32_t>(m / 1000000 - 1);
    // Two points per 100,000 from 50 at 900,000 down to 34 at 100,000.
    if (m >= 100000) return 34 + 2 * static_cast<std::int32_t>(m / 100000 - 1);
    if (m >= 1) return 32;
    return 30;
}

// Sets the mood from 1 to 5, with 3 as the neutral value that other modes also get. Mode 1 is the
// review DailyTasks makes on 25 December, mode 2 the one DailyUpdate makes on a league flag.
void Club::UpdateBoardMood(std::int32_t mode, std::int32_t position, std::int32_t teams,
                           std::int32_t promotion, std::int32_t relegation) {
    if (mode != 1 && mode != 2) {
        m_board_mood = 3;
        return;
    }
    // The December review leaves a top mood alone, however far the club has dropped; mode 2 judges
    // it afresh.
    if (mode == 1 && m_board_mood == 5) return;
    const std::uint32_t level = LevelValue();
    // The top level goes by fixed places, 3 and 5. Lower levels go by the league's promotion
    // places and have no mood 4.
    if (level == 1) {
        if (position <= 3) {
            m_board_mood = 5;
            return;
        }
        if (position <= 5) {
            m_board_mood = 4;
            return;
        }
    } else if (position <= promotion) {
        m_board_mood = 5;
        return;
    }
    // With 20 teams and 3 relegation places this holds from place 18 on. Mode 2 gives the harsher
    // mood 1.
    if (position > teams - relegation) {
        m_board_mood = mode == 1 ? 2u : 1u;
        return;
    }
    m_board_mood = 3;
}

// Looks up the club's place in its running league and passes it on; without such a league the mood
// stays as it was. RunningLeague must set the definition whenever it returns a competition, as it
// is read unchecked below.
void Club::UpdateBoardMood(std::int32_t mode) {
    const CompetitionDefinition* league = nullptr;
    Competition* competition = RunningLeague(&league);
    if (!competition) return;
    const CompetitionTable& table = competition->GetCurrentTable();
    // A club missing from the table counts as within the top places.
    std::int32_t position = table.GetClubRowIndex(m_ref);
    if (position <= 0) position = 1;
    UpdateBoardMood(mode, position, table.RowCount(), league->PromotionPlaces(), league->RelegationPlaces());
}

// Chances fall with the gap between ability and requirement. Ability 120 against 145 is a gap of
// -25, so draws 0, 1 and 2 of five accept: three in five.
bool Club::AcceptsCandidate(std::int32_t ability, std::int32_t required, bool human) const {
    // The last minute of the block still refuses. Computer candidates are not held back.
    if (human && CurrentGameMinutes() <= m_approach_block_until) return false;
    const std::int32_t d = ability - required;
    if (d >= -10) return true;
    if (d < -60) return false;
    // Drawn only for gaps from -60 to -11, so clear cases leave the global random sequence
    // untouched.
    const std::uint32_t draw = NextGlobalRandom() % 5u;
    if (d >= -20) return draw <= 3;
    if (d >= -30) return draw <= 2;
    if (d >= -50) return draw <= 1;
    // -60 .. -51: four in five, the chance of the -20 band.
    return draw <= 3;
}

// The code returned belongs to the first test that decides, so the order of the tests is part of
// the result. 8 means the score meets the requirement; 1 to 6 come from comparing the parts of a
// bid that falls short by no more than 30 percent.
std::int32_t Club::EvaluateTransferBid(TransferRecord& bid) const {
    GameWorld* world = CurrentWorld();
    const Player* player = refs::ToPlayer(bid.GetPlayer());
    if (!world || !player) return 11;
    if (player->GetLoanMarker() != 0 || world->Transfers().FindAgreedByPlayer(bid.GetPlayer()) ||
        bid.GetSeller() != player->GetClubRef()) {
        return 11;
    }
    if (player->GetSettlingMonths() > 3) return 10;
    const std::int32_t score = bid.ScoreOffer();
    const std::int32_t required = bid.GetRequiredScore();
    if (score >= required) return 8;
    std::int32_t timer = 0;
    if (GetPlayerServices().ScriptTimerValue(2, bid.GetSeller(), &timer) && timer >= 100) return 7;
    // Integer arithmetic: for a requirement of 90 the limit is 63, so 62 ends here and 63 goes on
    // to the clauses.
    if (score < required * 70 / 100) return 7;
    const std::int32_t goal = bid.ScoreGoalClause();
    const std::int32_t appearance = bid.ScoreAppearanceClause();
    if (appearance > goal) return 3;
    if (appearance < goal) return 4;
    const std::int32_t sellOn = bid.ScoreSellOnClause();
    // The zero test guards the division. It divides in whole numbers, so 89 against 10 gives 8 and
    // passes on, while 90 gives 9 and returns 5.
    if (sellOn != 0 && static_cast<std::int32_t>(bid.ScoreFee() & 0xFFFF) / sellOn > 8) return 5;
    const std::int32_t instalments = TransferRecord::InstalmentScore(bid.GetInstalmentMonths());
    const std::int32_t upfront = TransferRecord::UpfrontScore(bid.GetUpfrontPercent());
    if (instalments < upfront) return 6;
    if (instalments == upfront) return 2;
    return 1;
}

// Zero or less becomes 1 and anything above 100 becomes 100. In between the fraction is dropped,
// so 63.9 gives 63.
std::int32_t Club::ChairmanOpinion() const {
    const float opinion =
        GetPlayerServices().QuestionOpinion(ObjectRef(m_ref.index, ObjectType::kChairman), 0);
    if (opinion <= 0.0f) return 1;
    if (opinion > 100.0f) return 100;
    return static_cast<std::int32_t>(opinion);
}

// Works only for a human club, since the counter lives on its user.
void Club::ReplaceChairman() {
    if (!IsHumanManaged()) return;
    UserTable* users = CurrentUsers();
    UserManager* user = users ? users->FindUserByClub(m_ref) : nullptr;
    if (!user) return;
    // The chairman is drawn from this counter each time he is asked about, so
    // a new value is a new chairman; a draw equal to the old one is moved by
    // 31 so that one always results.
    auto counter = static_cast<std::uint8_t>(NextGlobalRandom() % 256u);
    // The cast wraps within 0..255: a repeated 10 becomes 235.
    if (counter == user->chairmanSeed) counter = static_cast<std::uint8_t>(counter - 31u);
    user->chairmanSeed = counter;
    // Posted after the new counter is stored, so a name drawn from here on is that of the new
    // chairman. The reputation rises even without a world.
    if (GameWorld* world = CurrentWorld()) {
        world->Informer().PostMessage(ObjectRef(m_ref.index, ObjectType::kChairman), kNewChairmanMessage,
                                      {MessageArg(m_ref)});
    }
    user->reputation += kNewChairmanReputation;
}

// Calling this again starts the 90 days anew from the present minute.
void Club::BlockApproaches() {
    m_approach_block_until = CurrentGameMinutes() + kApproachBlockMinutes;
}

}  // namespace varnok
