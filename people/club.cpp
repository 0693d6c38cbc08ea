/*
 * Holds the core of a club: resetting it, the figures that follow from its league level, its
 * strength and wealth ratings, its kit colours, its team sheet for a match and the salary it
 * offers a manager. Small fields share packed words, so setters replace their own bits and keep
 * the neighbours. Strength comes from the roster's current ratings, through a memo where one
 * exists, and then selects the wage bands. Level, supporters and stadium feed the crowd limit,
 * which is worked out only when the level is set.
 */
#include "people/club.h"

#include <new>

#include "base/string_table.h"
#include "economy/money_formatter.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/playing_position.h"
#include "people/tactic.h"
#include "people/team_sheet.h"
#include "people/team_strength_memo.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/stadium.h"

namespace varnok {

namespace {

// Locates one 6-bit colour by member pointer and shift, so one getter and one setter serve all
// sixteen fields. The table is indexed by KitField, so its rows must keep the order of that enum.
struct KitPlace {
    std::uint32_t Club::*word;
    std::uint8_t shift;
};
// Word and bit position of each kit colour field, in save order.
constexpr KitPlace kKitPlaces[kKitFields] = {
    {&Club::m_attendance_word, 17}, {&Club::m_first_kit_word, 0},   {&Club::m_first_kit_word, 6},
    {&Club::m_first_kit_word, 12},  {&Club::m_first_kit_word, 18},  {&Club::m_first_kit_word, 24},
    {&Club::m_kit_season_word, 0},  {&Club::m_kit_season_word, 6},  {&Club::m_kit_season_word, 12},
    {&Club::m_kit_season_word, 18}, {&Club::m_kit_season_word, 24}, {&Club::m_second_kit_word, 0},
    {&Club::m_second_kit_word, 6},  {&Club::m_second_kit_word, 12}, {&Club::m_second_kit_word, 18},
    {&Club::m_second_kit_word, 24},
};

constexpr std::uint32_t kColourMask = 0x3Fu;
constexpr std::int32_t kBestEleven = 11;

// One wealth class with its least balance per level column. Rows run from richest to poorest
// because the first match wins. In the third column class 2 already starts at 0, so those clubs
// never fall to class 1.
struct WealthRow {
    std::int32_t wealthClass;
    std::int32_t threshold[3];  // level 1, level 2, other levels
};
constexpr WealthRow kWealthRows[] = {
    {5, {5000000, 1000000, 125000}},
    {4, {1000000, 250000, 25000}},
    {3, {500000, 125000, 12500}},
    {2, {250000, 50000, 0}},
    {1, {0, 0, 0}},
};

}  // namespace

// The sheet is allocated without exceptions and may be null, which GetTeamSheetForMatch checks. No
// roster exists until CreateRoster makes one.
Club::Club() : m_team_sheet(new (std::nothrow) TeamSheet()) {
    Reset();
}

// Reset empties the roster while the club is still whole. The explicit order then frees the roster
// before the team sheet; default destruction would take the sheet first, since it is declared
// later.
Club::~Club() {
    Reset();
    m_roster.reset();
    m_team_sheet.reset();
}

// Keeps the role holders, the loan list, m_reserved, the cup entries, the
// per-level figures, the tactic-chosen flag, word A bits 28-31, the season
// state and word F bits 14-31.
void Club::Reset() {
    // Masking keeps the surviving bits and zeroes the rest of the word, here the base attendance
    // and the first kit colour; FigureA then starts at 1.
    m_attendance_word = FigureA::Set(m_attendance_word & (TwoBitA1::kMask | TwoBitA2::kMask), 1);
    m_first_kit_word &= TacticChosen::kMask;
    m_kit_season_word &= SeasonState::kMask;
    m_second_kit_word = 0;
    m_scheme_strength_word = 0;
    m_level_word = FigureF::Set(m_level_word & ~0x3FFFu, 1);
    m_ref = ObjectRef(0, ObjectType::kClub);
    m_league = ObjectRef(0, ObjectType::kLeagueDefinition);
    m_league_origin = ObjectRef(0, ObjectType::kLeagueDefinition);
    m_stadium = ObjectRef(0, ObjectType::kCity);
    m_country = ObjectRef(0, ObjectType::kCountry);
    m_city = ObjectRef(0, ObjectType::kCity);
    m_club_refs.fill(ObjectRef(0, ObjectType::kClub));
    m_supporters = 0;
    m_second_name = 0;
    m_name = 0;
    m_club_file_figures = {};
    m_money = 0;
    m_strength_override = 0;
    m_group_counts.fill(0);
    m_watch_list.fill(ObjectRef());
    m_watch_cursor = 0;
    m_next_review_time = 0;
    m_approach_block_until = 0;
    m_players_bought = m_players_sold = 0;
    m_sales_fees = m_purchase_fees = 0;
    m_pending_manager = ObjectRef();
    m_board_mood = kDefaultBoardMood;
    m_tactic = ObjectRef(kDefaultClubTactic, ObjectType::kTactic);
    // The constructor calls Reset before there is a roster, hence the test. The team sheet is not
    // cleared here.
    if (m_roster) m_roster->Clear();
}

// The roster keeps a pointer to this club, so the club must stay at its address. After a failure
// the club is reset and has no roster, a state that the counting and strength methods treat as an
// empty squad.
std::int32_t Club::CreateRoster() {
    Reset();
    m_roster.reset(new (std::nothrow) ClubRoster(this));
    if (!m_roster) return 1;
    m_next_review_time = 0;
    return 0;
}

std::uint32_t Club::ScaledFanBase() const {
    switch (Level::Get(m_level_word)) {
        case 1:
            return m_supporters;
        case 2:
            // Multiplying before the shift keeps the remainder: 10003 supporters give 30009 >> 2 =
            // 7502, while dividing first would give 7500.
            return (3u * m_supporters) >> 2;
        case 3:
            return m_supporters >> 1;
        default:
            return m_supporters >> 2;
    }
}

// Set supporters and stadium before calling this, since the crowd limit is not recomputed when
// they change later. Pass 0 to 7, as only three bits are stored. The level goes into its word
// first because ScaledFanBase reads it from there.
void Club::SetLevel(std::uint32_t level) {
    m_level_word = Level::Set(m_level_word, level & 0x7u);
    const std::uint32_t scaled = ScaledFanBase();
    if (scaled == 0) {
        m_crowd_capacity = 0;
    } else {
        // Half the scaled fan base, held to 40 % of the stadium when one is found. With 40000
        // supporters at level 2, the base is 30000 and the half 15000; a stadium of 30000 lowers
        // that to 12000.
        m_crowd_capacity = scaled / 2;
        if (const Stadium* stadium = refs::ToStadium(m_stadium)) {
            const auto limit = static_cast<std::uint32_t>(stadium->GetCapacity()) * 40u / 100u;
            if (limit < m_crowd_capacity) m_crowd_capacity = limit;
        }
    }
    switch (level) {
        case 1:
            m_ticket_price = 300, m_level_figure = 20;
            break;
        case 2:
            m_ticket_price = 250, m_level_figure = 15;
            break;
        case 3:
            m_ticket_price = 200, m_level_figure = 10;
            break;
        case 4:
            m_ticket_price = 150, m_level_figure = 5;
            break;
        default:
            m_ticket_price = 100, m_level_figure = 10;
            break;
    }
}

// Slots 0 to 3 count the groups and slot 4 their sum. The counts apply to the competition last
// asked about and are one byte wide.
void Club::CountSquadByGroup(ObjectRef competition) {
    m_group_counts.fill(0);
    if (!m_roster) return;
    for (const ObjectRef& ref : m_roster->FitPlayers(competition)) {
        const Player* player = refs::ToPlayer(ref);
        if (!player || !player->IsActive()) continue;
        std::size_t slot = 0;
        switch (PositionGroup(player->GetPosition().Code())) {
            case kGroupGoalkeeper:
                slot = 0;
                break;
            case kGroupDefender:
                slot = 1;
                break;
            case kGroupMidfielder:
                slot = 2;
                break;
            case kGroupAttacker:
                slot = 3;
                break;
            default:
                // This continues the player loop, not the switch, so a player without a known
                // group is left out of the total too and slot 4 stays the sum of the others.
                continue;
        }
        ++m_group_counts[slot];
        ++m_group_counts[4];
    }
}

const char* Club::GetName() const {
    return WorldText(m_name);
}

const char* Club::GetColourSchemeName() const {
    return WorldText(SchemeName::Get(m_scheme_strength_word));
}

const char* Club::GetBadgeName() const {
    return GetColourSchemeName();
}

std::uint32_t Club::GetMoney() const {
    return m_money < 0 ? 0u : static_cast<std::uint32_t>(m_money);
}

// Ask only about a definition with a non-zero index: an unused cup entry holds index 0 and would
// match one of index 0.
bool Club::TakesPartIn(ObjectRef definition) const {
    if (definition == m_league) return true;
    for (std::size_t i = 0; i < 3; ++i) {
        if (definition.index == m_cup_entries[i].index) return true;
    }
    return false;
}

void Club::SetTactic(ObjectRef tactic) {
    m_tactic = tactic;
    m_first_kit_word = TacticChosen::Set(m_first_kit_word, 1);
}

void Club::SetTacticChosen(bool chosen) {
    m_first_kit_word = TacticChosen::Set(m_first_kit_word, chosen ? 1u : 0u);
}

namespace {

// The average current rating of the roster's best eleven.
std::int32_t BestElevenAverage(const ClubRoster* roster) {
    if (!roster) return 0;
    std::int32_t best[kBestEleven] = {};
    for (const ObjectRef& ref : roster->Members()) {
        if (ref.type != ObjectType::kPlayer) continue;
        const Player* player = refs::ToPlayer(ref);
        if (!player) continue;
        const std::int32_t rating = player->CurrentRating();
        // A new rating goes before the first lower one; the last drops out.
        for (std::int32_t i = 0; i < kBestEleven; ++i) {
            // The array stays in descending order, and an equal rating moves on behind the one
            // already there. As places start at 0, a rating of 0 or less never enters.
            if (rating <= best[i]) continue;
            for (std::int32_t j = kBestEleven - 1; j > i; --j) best[j] = best[j - 1];
            best[i] = rating;
            break;
        }
    }
    // Only filled places count, so a short squad is not marked down for missing players: ratings
    // 70, 60 and 50 average 60. The division drops the fraction.
    std::int32_t sum = 0, count = 0;
    for (std::int32_t rating : best) {
        if (rating == 0) continue;
        sum += rating;
        ++count;
    }
    return count == 0 ? 0 : sum / count;
}

}  // namespace

// The override is returned before the memo is touched, so it is never stored there. A strength
// already in the memo is returned without looking at the roster, so roster changes show only once
// that entry is gone.
std::int32_t Club::TeamStrength() const {
    if (m_strength_override != 0) return m_strength_override;
    TeamStrengthMemo* memo = TeamStrengthMemo::Current();
    std::int32_t strength = 0;
    if (memo && memo->Find(m_ref.index, &strength)) return strength;
    strength = BestElevenAverage(m_roster.get());
    if (memo) memo->Keep(m_ref.index, strength);
    return strength;
}

// The lower bound of 1 matters beyond display: ManagerSalaryOffer divides by this value.
std::int32_t Club::ClampedTeamStrength() const {
    const std::int32_t low = TeamStrength() & 0xFF;
    return low < 1 ? 1 : low > 100 ? 100 : low;
}

// Debt counts as a balance of 0, which the last row accepts. A balance of 300000 is class 2 at
// level 1, class 4 at level 2 and class 5 at level 3.
std::int32_t Club::WealthClass() const {
    const std::int64_t balance = m_money < 0 ? 0 : m_money;
    const std::uint32_t level = Level::Get(m_level_word);
    const std::size_t column = level == 1 ? 0 : level == 2 ? 1 : 2;
    for (const WealthRow& row : kWealthRows) {
        if (balance >= row.threshold[column]) return row.wealthClass;
    }
    return 1;
}

std::int32_t Club::WealthRating() const {
    constexpr std::int64_t kMillion = 1000000;
    struct Step {
        std::int64_t from;
        std::int32_t rating;
    };
    // Rows must run from the highest amount down, as the first match returns. Balances below
    // 20,000,000 go on to the formulas, so 19,500,000 gives 52 + 2 * 18 = 88.
    constexpr Step kTop[] = {{50 * kMillion, 100}, {40 * kMillion, 98}, {35 * kMillion, 96},
                             {30 * kMillion, 94},  {25 * kMillion, 92}, {20 * kMillion, 90}};
    const std::int64_t balance = m_money;
    for (const Step& step : kTop) {
        if (balance >= step.from) return step.rating;
    }
    // 2 less per million from 19,000,000 (88) down to 1,000,000 (52).
    if (balance >= kMillion) return 52 + 2 * static_cast<std::int32_t>(balance / kMillion - 1);
    // 2 less per 100,000 from 900,000 (50) down to 100,000 (34).
    if (balance >= 100000) return 34 + 2 * static_cast<std::int32_t>(balance / 100000 - 1);
    // Here 1 to 99,999 rates 32, while an empty or overdrawn account rates 30.
    return balance > 0 ? 32 : 30;
}

// The tactic is checked first, so even a filled sheet is withheld when its tactic is missing. The
// sheet returned belongs to the club and is shared: a later call for another competition may
// select it anew.
TeamSheet* Club::GetTeamSheetForMatch(ObjectRef competition) {
    GameWorld* world = CurrentWorld();
    Tactic* tactic = world ? world->Tactics().GetTactic(m_tactic.index) : nullptr;
    if (!tactic || tactic->ref.index == 0 || !m_team_sheet) return nullptr;
    if (m_team_sheet->CountActiveStarters() != 0 && !m_team_sheet->NeedsSelection(competition)) {
        return m_team_sheet.get();
    }
    return m_team_sheet->AutoSelect(tactic, TeamSheet::kSubstitutesUsed, competition) ? m_team_sheet.get()
                                                                                      : nullptr;
}

std::int32_t Club::GetKitColour(KitField field) const {
    const KitPlace& place = kKitPlaces[static_cast<std::size_t>(field)];
    return static_cast<std::int32_t>((this->*place.word >> place.shift) & kColourMask);
}

// Only the field's six bits change, and a colour above 63 loses its higher bits. For kFirst0 these
// are bits 17 to 22, between the base attendance and FigureA. The field is not range-checked.
void Club::SetKitColour(KitField field, std::int32_t colour) {
    const KitPlace& place = kKitPlaces[static_cast<std::size_t>(field)];
    std::uint32_t& word = this->*place.word;
    word = (word & ~(kColourMask << place.shift)) |
           ((static_cast<std::uint32_t>(colour) & kColourMask) << place.shift);
}

namespace {

constexpr std::uint32_t kManagerWageBase[10] = {25000, 30000,  40000,  50000,  65000,
                                                80000, 180000, 250000, 350000, 500000};
constexpr std::uint32_t kManagerWageCap[10] = {35000,  45000,  60000,   75000,   90000,
                                               150000, 500000, 1000000, 2000000, 5000000};
constexpr std::uint32_t kLeastManagerSalary = 50000;

// Turns a strength of 1 to 100 into an index of the two wage tables: 65 gives 6, and 100 is held
// to 9, the last row.
std::size_t StrengthBand(std::int32_t strength) {
    const std::int32_t band = strength / 10;
    return static_cast<std::size_t>(band > 9 ? 9 : band);
}

}  // namespace

std::uint32_t Club::ManagerWageBase() const {
    return kManagerWageBase[StrengthBand(ClampedTeamStrength())];
}

std::uint32_t Club::ManagerWageCap() const {
    return kManagerWageCap[StrengthBand(ClampedTeamStrength())];
}

// A manager reference that finds nobody counts as reputation 0 and gets the least salary.
std::uint32_t Club::ManagerSalaryOffer(ObjectRef manager) const {
    if (!IsManagerType(manager.type)) return 0;
    std::int32_t reputation = 0;
    if (const Manager* found = refs::ToManager(manager)) reputation = found->GetReputation();
    if (reputation < 0) reputation = 0;
    const std::uint32_t strength = static_cast<std::uint32_t>(ClampedTeamStrength());
    // The product is formed before dividing, to keep precision. Reputation 60 at strength 65 uses
    // base 180000, so 10800000 / 65 = 166153 goes into the rounding; the cap for that band is
    // 500000.
    const std::uint32_t d =
        RoundMoney(static_cast<std::uint32_t>(reputation) * ManagerWageBase() / strength, 0);
    if (d < kLeastManagerSalary) return kLeastManagerSalary;
    const std::uint32_t cap = ManagerWageCap();
    return d < cap ? d : cap;
}

}  // namespace varnok
