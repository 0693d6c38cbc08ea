/*
 * Works out how many home and away supporters a match draws, posts the sold-out news and books the
 * gate receipts. Club::ComputeAttendance copies both clubs into AttendanceSide values, adds the
 * ticket settings from the user's ledger and hands them to ComputeAttendanceFigures, whose only
 * shared state is the global random generator. The figures start from the supporter numbers, pass
 * through percentage changes one by one and are cut to the ground's room last. OnFixturePlayed
 * passes the fixture's away club as visitor, so the club it runs on counts as the home side.
 * AverageAttendance stands apart and reads the league's attendance ranking.
 */
#include "people/club_attendance.h"

#include "base/dyn_array.h"
#include "base/list_row.h"
#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/fixture.h"
#include "economy/finance_ledger.h"
#include "economy/finance_world.h"
#include "economy/money.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/person.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/stadium.h"

namespace varnok {

namespace {

using Figure = std::int64_t;

// x % more (x may be negative); never below 0.
Figure Raise(Figure value, Figure percent) {
    // The division truncates towards zero. A percent below -100 is what needs the floor: 50 with
    // -150 gives 50 - 75 = -25, returned as 0.
    const Figure result = value + (value * percent) / 100;
    return result < 0 ? 0 : result;
}

// x % less; never below 0.
Figure Lower(Figure value, Figure percent) {
    const Figure result = value - (value * percent) / 100;
    return result < 0 ? 0 : result;
}

// A league position's changes to the home and away figures, of the home
// club's row (home first) and of the visitor's row (the same changes the
// other way round).
struct PositionRow {
    std::int32_t upTo;
    std::int32_t own;
    std::int32_t other;
};
// The rows must stay in rising upTo order, because RowFor takes the first one that fits: 34 gives
// {34, 0, -5}, 35 already {50, -25, -15}.
constexpr PositionRow kPositionRows[] = {
    {15, 10, 10}, {34, 0, -5}, {50, -25, -15}, {67, -35, -20}, {88, -45, -25}, {100, -55, -30},
};

const PositionRow* RowFor(std::int32_t percent) {
    for (const PositionRow& row : kPositionRows) {
        if (percent <= row.upTo) return &row;
    }
    // Above 100 percent no row fits, and both callers then leave the figures unchanged.
    return nullptr;
}

bool IsRival(const AttendanceSide& t, ObjectRef other) {
    for (const ObjectRef& rival : t.rivals) {
        // A slot with index 0 is passed over, so an unused slot cannot match an empty visitor
        // reference.
        if (rival.index != 0 && rival == other) return true;
    }
    return false;
}

// The per-mille promotion gain of a commercial manager's band.
Figure PromotionGain(std::int32_t band, std::int32_t promotion, Figure home) {
    // Each call advances the global generator, while bands with a fixed gain make no call, so the
    // band decides how far the random sequence moves.
    const auto draw = [] { return static_cast<Figure>(NextGlobalRandom()); };
    if (promotion == 1) {
        switch (band) {
            case 1:
                return draw() % 6 * home / 1000;
            case 2:
                return draw() % 11 * home / 1000;
            case 3:
                return home / 100;
            case 4:
                // 1.0 to 2.0 percent: a remainder of 5 on 20000 gives 15 * 20000 / 1000 = 300.
                // Multiplying before dividing keeps the small rates from truncating to 0.
                return (10 + draw() % 11) * home / 1000;
            case 5:
                return 2 * home / 100;
            case 6:
                return (20 + draw() % 11) * home / 1000;
            default:
                return 0;
        }
    }
    // Promotion 2 comes here, as the caller admits only 1 and 2. Its gains start at 0, so even
    // band 6 (0 to 2 percent) may add nothing.
    switch (band) {
        case 1:
        case 2:
            return draw() % 6 * home / 1000;
        case 3:
        case 4:
            return draw() % 11 * home / 1000;
        case 5:
            return draw() % 16 * home / 1000;
        case 6:
            return draw() % 21 * home / 1000;
        default:
            return 0;
    }
}

constexpr std::int32_t kLevelFees[4] = {25, 20, 15, 10};
// Ledger categories of the takings and of the ground's share.
constexpr std::int32_t kGateReceipts = 22;
constexpr std::int32_t kGroundShare = 32;
// The ground's share goes to the stadium owner {1, 16}.
constexpr ObjectRef kStadiumOwner(1, ObjectType::kStadium);

}  // namespace

std::int32_t LevelFee(std::int32_t level) {
    // The fee table has four levels; a level outside them pays the lowest fee.
    if (level < 1 || level > 4) level = 4;
    return kLevelFees[level - 1];
}

// The changes are made one after another in whole numbers, so they compound and truncate in this
// order, and moving a step changes the results. The base figures come first, the room of the
// ground last.
AttendanceFigures ComputeAttendanceFigures(const AttendanceSide& t, const AttendanceSide& v,
                                           const TicketSettings& tickets, std::int32_t matchKind,
                                           float factor, std::uint32_t capacity, bool neutral) {
    AttendanceFigures out;
    // Leaves before any random draw, with zero figures and both sold-out flags false.
    if (matchKind < 0 || matchKind > 5) return out;
    // The inputs are unsigned 32-bit values; widening them to signed 64-bit lets the differences
    // below go under 0 instead of wrapping, and gives the products room.
    const Figure cap = capacity;
    const Figure fansT = t.scaledFans;
    const Figure fansV = v.scaledFans;
    Figure c = 0, h = 0, a = 0, d = 0, r = 0;
    if (matchKind == kAttendanceLeague) {
        // The held-back share leaves both the demand and the room: 35000 supporters, a share of
        // 10000 and 40000 seats give h = 25000, d = 4000 and r = 26000.
        c = t.crowdCapacity;
        h = fansT - c;
        a = fansV * 20 / 100;
        d = cap * 10 / 100;
        r = cap - d - c;
    } else if (matchKind <= 4) {
        h = fansT;
        // On neutral ground the visitors count in full and get half the seats; otherwise a fifth
        // of them and a fifth of the seats. The other match kinds ignore `neutral`.
        a = neutral ? fansV : fansV * 20 / 100;
        d = neutral ? cap / 2 : cap * 20 / 100;
        r = cap - d;
    } else {
        // Each side draws its own share of 25 to 50 percent, home first; the order of the two
        // draws is part of the random sequence.
        h = fansT * (25 + NextGlobalRandom() % 26) / 100;
        a = fansV * (25 + NextGlobalRandom() % 26) / 100;
        d = cap * 20 / 100;
        r = cap - d;
    }
    // A held-back share larger than the supporters or the remaining seats would leave these
    // negative.
    if (h < 0) h = 0;
    if (r < 0) r = 0;

    const Figure p = tickets.percent;
    switch (tickets.level) {
        case 0:
            h = Lower(h, p + 30), a = Lower(a, p + 30);
            break;
        case 1:
            h = Lower(h, p + 15), a = Lower(a, p + 15);
            break;
        case 2:
            // Works in per mille to express 7.5 percent: with p = 10 the home figure loses 175 per
            // mille, the away figure a fixed 75. From level 4 upwards, too, p touches only the
            // home figure.
            h -= h * (10 * p + 75) / 1000, a -= a * 75 / 1000;
            break;
        case 3:
            h = Lower(h, p), a = Lower(a, p);
            break;
        case 4:
            h += h * (75 - 10 * p) / 1000, a += a * 75 / 1000;
            break;
        case 5:
            h = Raise(h, 15 - p), a = Raise(a, 15);
            break;
        case 6:
            h = Raise(h, 30 - p), a = Raise(a, 30);
            break;
        default:
            break;
    }
    // Levels 2 and 4 go without Raise and Lower and so without their floor: p = 100 at level 2
    // takes off 1075 per mille.
    if (h < 0) h = 0;

    // Both clubs' rows apply in turn. With the home club at 10 percent and the visitor at 40, h
    // goes 10000, 11000, 9350 and a goes 2000, 2200, 1650.
    if (matchKind <= 2) {
        if (const PositionRow* row = RowFor(t.positionPercent))
            h = Raise(h, row->own), a = Raise(a, row->other);
        if (const PositionRow* row = RowFor(v.positionPercent))
            h = Raise(h, row->other), a = Raise(a, row->own);
    }
    if (matchKind == 1 || matchKind == 2) {
        // A positive difference means the visitor has the lower level number, which favours the
        // home figure. Level 2 against 1 adds 50 percent, 3 against 2 adds 25; a gap of three or
        // more changes nothing.
        switch (t.level - v.level) {
            case 2:
                h *= 2, a = Lower(a, 15);
                break;
            case 1:
                h = Raise(h, v.level == 1 ? 50 : 25), a = Lower(a, 5);
                break;
            case -1:
                h = Lower(h, 5), a = Raise(a, t.level == 1 ? 50 : 25);
                break;
            case -2:
                h = Lower(h, 15), a *= 2;
                break;
            default:
                break;
        }
    }
    // Only the home club's list is searched, but a match raises both figures.
    if (matchKind <= 2 && IsRival(t, v.ref)) h = Raise(h, 50), a = Raise(a, 50);
    if (matchKind == 3 || matchKind == 4) {
        if (t.inLeague22 || t.positionPercent <= 15) h = Raise(h, 15), a = Raise(a, 15);
        if (!v.inLeague22 && v.positionPercent <= 15) h = Raise(h, 15), a = Raise(a, 15);
    }
    if (matchKind >= 3) {
        // Exactly one step of the ladder applies. A lead of 12 turns h = 10000 into 15000 and a =
        // 4000 into 3000; equal strength falls in the -4 step and adds a tenth to the away figure.
        const std::int32_t diff = t.teamStrength - v.teamStrength;
        if (diff > 20) {
            h *= 2, a /= 2;
        } else if (diff >= 11) {
            h += h / 2, a -= a / 4;
        } else if (diff >= 5) {
            h += h / 4, a -= a / 10;
        } else if (diff >= 1) {
            h += h / 10;
        } else if (diff >= -4) {
            a += a / 10;
        } else if (diff >= -9) {
            h -= h / 10, a += a / 4;
        } else if (diff >= -19) {
            h -= h / 4, a += a / 2;
        } else {
            h /= 2, a *= 2;
        }
        // A club above 84 raises the other side's figure, on top of the ladder.
        if (t.teamStrength > 84) a += a / 2;
        if (v.teamStrength > 84) h += h / 2;
    }
    if (matchKind >= 1 && matchKind <= 4) {
        // A negative factor is caught by the floors below, since the figures end up in unsigned
        // fields. League matches and kind 5 ignore the factor.
        h = static_cast<Figure>(static_cast<float>(h) * factor);
        a = static_cast<Figure>(static_cast<float>(a) * factor);
        if (h < 0) h = 0;
        if (a < 0) a = 0;
    }
    if (t.humanManager) {
        // The held-back share is put back while the percentages are taken, then removed: h = 20000
        // with c = 5000 and a 5 percent gain gives 26250 - 5000 = 21250, a rise of 1250 rather
        // than 1000.
        if (matchKind == kAttendanceLeague) h += c;
        if (!tickets.promotedPlayer.IsNull()) {
            h = Raise(h, !t.bestPlayer.IsNull() && tickets.promotedPlayer == t.bestPlayer ? 15 : 5);
        }
        if ((tickets.promotion == 1 || tickets.promotion == 2) && t.commercialBand >= 1) {
            h += PromotionGain(t.commercialBand, tickets.promotion, h);
        }
        if (matchKind == kAttendanceLeague) h = h > c ? h - c : 0;
    }
    // The cut comes after every change, so raised demand cannot exceed the seats. An exactly
    // filled allocation counts as sold out.
    if (a >= d) {
        a = d;
        out.awaySoldOut = true;
    }
    if (h >= r) {
        h = r;
        out.homeSoldOut = true;
    }
    out.home = static_cast<std::uint32_t>(h);
    out.away = static_cast<std::uint32_t>(a);
    out.awayAllocation = static_cast<std::uint32_t>(d);
    out.homeRoom = static_cast<std::uint32_t>(r);
    out.crowd = static_cast<std::uint32_t>(c);
    return out;
}

namespace {

// Copies what the calculation needs. Without a roster the side has no human manager, and without a
// commercial manager its band stays 0, which rules out a promotion gain.
AttendanceSide SideOf(const Club& club) {
    AttendanceSide side;
    side.ref = club.m_ref;
    side.scaledFans = club.ScaledFanBase();
    side.crowdCapacity = club.m_crowd_capacity;
    side.level = static_cast<std::int32_t>(club.LevelValue());
    side.positionPercent = club.LeaguePositionPercent();
    side.teamStrength = club.TeamStrength();
    side.inLeague22 = club.m_league.index == 22;
    side.rivals = club.m_club_refs;
    side.humanManaged = club.IsHumanManaged();
    const ClubRoster* roster = club.GetRoster();
    side.humanManager = roster && roster->GetManager().type == ObjectType::kUserManager;
    side.bestPlayer = club.GetBestPlayer();
    if (roster) {
        if (const Person* commercial = refs::ToPerson(roster->FirstOfType(ObjectType::kCommercialManager))) {
            side.commercialBand = commercial->GetAbilityBand();
        }
    }
    return side;
}

}  // namespace

std::uint32_t Club::ComputeAttendance(ObjectRef visitor, std::int32_t ticketKind, std::int32_t matchKind,
                                      float factor, std::uint16_t venue, bool postNews, bool postMoney) {
    const Club* other = refs::ToClub(visitor);
    // An unknown visitor or match kind returns before anything is drawn, posted or booked.
    if (!other || matchKind < 0 || matchKind > 5) return 0;
    GameWorld* world = CurrentWorld();
    const Stadium* ground =
        venue == 0 ? refs::ToStadium(m_stadium) : (world ? world->Stadiums().GetItem(venue) : nullptr);
    const std::uint32_t capacity = ground ? static_cast<std::uint32_t>(ground->GetCapacity()) : 0u;
    // Naming the club's own stadium as venue is the same as passing 0: neither is neutral.
    const bool neutral = venue != 0 && venue != m_stadium.index;

    TicketSettings tickets;
    if (IsHumanManaged()) {
        if (const FinanceLedger* ledger = GetFinanceWorld().FindUserLedger(m_ref)) {
            tickets.level = ledger->priceLevels[0];
            // Two six-bit percentages (0 to 63) share the flags word: 645 is 10 * 64 + 5, so
            // ticket kind 1 reads 10 and kind 2 reads 5. Any other kind reads 0.
            tickets.percent = ticketKind == 1   ? static_cast<std::int32_t>((ledger->flags >> 6) & 0x3Fu)
                              : ticketKind == 2 ? static_cast<std::int32_t>(ledger->flags & 0x3Fu)
                                                : 0;
        }
    }
    const AttendanceSide t = SideOf(*this);
    const AttendanceSide v = SideOf(*other);
    const AttendanceFigures figures =
        ComputeAttendanceFigures(t, v, tickets, matchKind, factor, capacity, neutral);

    if (postNews && matchKind != kAttendanceOther && world) {
        MessageManager& informer = world->Informer();
        // This news goes to the visiting club, under the chairman reference that shares its index.
        if (figures.awaySoldOut && !t.humanManager && v.humanManaged) {
            const MessageArg args[] = {MessageArg(m_ref),
                                       MessageArg(static_cast<std::int32_t>(figures.away))};
            informer.PostMessage(ObjectRef(v.ref.index, ObjectType::kChairman), msgid::kAwayTicketsSoldOut,
                                 args);
        }
        if (figures.homeSoldOut && t.humanManager && t.humanManaged) {
            // The count adds the held-back league share to the home room, since homeRoom was
            // worked out without it.
            const MessageArg args[] = {
                MessageArg(visitor), MessageArg(static_cast<std::int32_t>(figures.homeRoom + figures.crowd)),
                MessageArg(m_ref)};
            informer.PostMessage(ObjectRef(m_ref.index, ObjectType::kChairman), msgid::kPlayingAtStadium,
                                 args);
        }
    }
    if (postMoney && t.humanManaged) {
        const std::int64_t fee = LevelFee(t.level);
        if (visitor == m_ref) {
            PostClubTransaction(m_ref, ObjectRef(), NarrowMoney(fee * figures.away), kGateReceipts);
        } else {
            // Only home spectators enter the takings here; the away figure does not.
            const std::int64_t takings = fee * figures.home;
            PostClubTransaction(m_ref, ObjectRef(), NarrowMoney(takings), kGateReceipts);
            // Dividing first drops the part below 100: takings of 25075 give 250 * 25 = 6250.
            PostClubTransaction(kStadiumOwner, m_ref, NarrowMoney(takings / 100 * 25), kGroundShare);
        }
    }
    return figures.Total();
}

std::int32_t Club::OnFixturePlayed(const Fixture& fixture) {
    // The league win and unbeaten run news come first once the league runs
    // are reported; then the gate of the match at this club's ground.
    if (const CompetitionDefinition* definition = fixture.GetDefinition();
        definition && definition->IsLeague()) {
        ReportLeagueRuns();
    }
    const Competition* competition = fixture.GetCompetition();
    // Venue 0 means the club's own ground. News is off and money on, so the call serves for its
    // bookings and its total is dropped; without a competition the factor is a neutral 1.0.
    ComputeAttendance(fixture.AwayRef(), static_cast<std::int32_t>(fixture.GateCategory()),
                      fixture.AttendanceMatchKind(), competition ? competition->AttMod() : 1.0f, 0, false,
                      true);
    return 0;
}

std::int32_t Club::AverageAttendance() const {
    constexpr std::int32_t kRankingRows = 50;
    GameWorld* world = CurrentWorld();
    if (world && m_league.index != 0) {
        const std::int32_t id = m_league.index;
        DynArray<ListRow> rows;
        if (rows.Resize(kRankingRows)) {
            const std::int32_t count = world->Definitions().ListAttendances(&id, 1, &rows);
            for (std::int32_t i = 0; i < count; ++i) {
                const ListRow* found = rows.At(i);
                if (!found) break;
                const ListRow& row = *found;
                // The test for a zero keys[0] also protects the division below. Keys of 10 and
                // 250000 give an average of 25000.
                if (row.ref.index != m_ref.index || row.keys[0] == 0 || row.keys[1] == 0) continue;
                return static_cast<std::int32_t>(row.keys[1] / row.keys[0]);
            }
        }
    }
    // Reached without a world or a league, when the rows cannot be allocated, or when no usable
    // row names the club.
    return static_cast<std::int32_t>(BaseAttendance::Get(m_attendance_word));
}

}  // namespace varnok
