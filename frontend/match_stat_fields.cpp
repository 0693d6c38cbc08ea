// The match statistics fields of context 6: both teams' figures as counts
// and as percentage shares for bar widgets, and each player's match figures
// with their small icons; from the players on the pitch during the live
// match, else from the stored match report.

#include <cstdio>

#include "base/object_types.h"
#include "competitions/fixture.h"
#include "frontend/field_text.h"
#include "frontend/fixture_fields.h"
#include "frontend/match_icons.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "people/injuries.h"
#include "people/match_report.h"
#include "people/person.h"
#include "people/player.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok::frontend::fixture_fields {

namespace {

using Request = ui::cUI_FieldRequest;

// These three numbers go to LanguageText, which supplies the wording: the first when FindInjury
// finds nothing, the other two beside the substitution icon.
constexpr std::int32_t kNotInjured = 84;
constexpr std::int32_t kSubstituted = 466;
constexpr std::int32_t kNotSubstituted = 467;

// The nine families of figures.
enum Family : std::int32_t {
    // The values serve only as template arguments and switch cases. The report's own codes are
    // written out in StoredSideFigure, so the two numberings are independent.
    kShotsOnTarget,
    kShots,
    kEvent18,
    kReceiverMarks,
    kFouls,
    kYellowCards,
    kRedCards,
    kSuccess,
    kEvent50,
};

// Null when there is no current world. The callers hand the pointer on to the report unchecked.
const StatsKeyLibrary* Library() {
    GameWorld* world = CurrentWorld();
    return world ? &world->StatsKeys() : nullptr;
}

// Every family has its case. The return after the switch only answers a value outside the enum.
std::int32_t LiveSideFigure(const MatchSide& s, Family family) {
    switch (family) {
        case kShotsOnTarget:
            return s.CountShotsOnTarget();
        case kShots:
            return s.CountShots();
        case kEvent18:
            return s.CountEvent18();
        case kReceiverMarks:
            return s.CountReceiverMarks();
        case kFouls:
            return s.CountFouls();
        case kYellowCards:
            return s.CountCards(0);
        case kRedCards:
            return s.CountCards(1);
        case kSuccess:
            // Unlike the other families this is already a percentage, so a share built on it
            // weighs one side's completion rate against the other's and does not compare numbers
            // of passes.
            return s.PassCompletionPercent();
        case kEvent50:
            return s.CountTacklesWon();
    }
    return 0;
}

// The stored report keeps no count of event 18: it stays 0 there.
std::int32_t StoredSideFigure(const MatchReport& report, std::int32_t side, Family family) {
    const StatsKeyLibrary* library = Library();
    switch (family) {
        case kShotsOnTarget:
            // Shots on target and all shots share code 3 and differ only in the third argument, 1
            // here and 0 for all shots.
            return report.SideTotal(side, 3, 1, library);
        case kShots:
            return report.SideTotal(side, 3, 0, library);
        case kEvent18:
            // Both sides get 0, so for a stored match the share fields and the count fields of
            // this family all show 0.
            return 0;
        case kReceiverMarks:
            return report.SideTotal(side, 5, 0, library);
        case kFouls:
            return report.SideTotal(side, 4, 0, library);
        case kYellowCards:
            return report.CountCards(side, MatchReport::kCaution);
        case kRedCards:
            return report.CountCards(side, MatchReport::kSendingOff);
        case kSuccess:
            return report.SideTotal(side, 1, 0, library);
        case kEvent50:
            return report.SideTotal(side, 2, 0, library);
    }
    return 0;
}

// The live flag travels with the two figures because ShareField answers a zero total differently
// in a live match and in a stored one.
struct SideFigures {
    bool live = false;
    std::int32_t home = 0;
    std::int32_t away = 0;
};

// Fails only when the request has no fixture; then out is untouched. A live match takes precedence
// over the report. The stored branch does not write the live flag but relies on its default of
// false, so pass a freshly built SideFigures.
bool Figures(const Request* r, Family family, SideFigures& out) {
    const Fixture* f = RequestFixture(r);
    if (!f) return false;
    if (const LiveMatch* live = LiveMatchOf(f)) {
        out.live = true;
        out.home = LiveSideFigure(live->Home(), family);
        out.away = LiveSideFigure(live->Away(), family);
    } else {
        out.home = StoredSideFigure(f->Report(), 0, family);
        out.away = StoredSideFigure(f->Report(), 1, family);
    }
    return true;
}

// How a pair's away field is formed and what a live zero total shows.
enum class AwayRule { kOwnShare, kRestOfHundred };

// Each instance answers one side of one family. With a total of zero the home field gives 0. The
// away field then gives liveZeroAway in a live match; in a stored one it gives 0 under kOwnShare
// but 100 under kRestOfHundred, since the home share it subtracts is 0.
template <Family family, std::int32_t side, AwayRule rule = AwayRule::kOwnShare,
          std::int32_t liveZeroAway = 0>
std::int32_t ShareField(Request* r) {
    SideFigures v;
    if (!Figures(r, family, v)) return 0;
    const std::int32_t total = v.home + v.away;
    // The zero total is caught here, so Share is not called when there is nothing to divide
    // between the sides.
    const std::int32_t homeShare = total == 0 ? 0 : Share(v.home, v.away, v.home);
    if (side == 0) {
        // The live zero total has to be tested before the rest-of-hundred rule, which would
        // otherwise turn the home side's 0 into 100 and leave liveZeroAway without effect.
        r->value = homeShare;
    } else if (v.live && total == 0) {
        r->value = liveZeroAway;
    } else if (rule == AwayRule::kRestOfHundred) {
        // Subtracting makes the pair add up to exactly 100 however Share rounds: a home share of
        // 57 gives 43 here.
        r->value = 100 - homeShare;
    } else {
        r->value = total == 0 ? 0 : Share(v.home, v.away, v.away);
    }
    r->Format("%d", r->value);
    return 1;
}

// Shows the raw figure where ShareField shows its proportion. Without a fixture it returns 0 and
// leaves the request as it was.
template <Family family, std::int32_t side>
std::int32_t CountField(Request* r) {
    SideFigures v;
    if (!Figures(r, family, v)) return 0;
    r->value = side == 0 ? v.home : v.away;
    r->Format("%d", r->value);
    return 1;
}

// ---- per player ----

// The fixture and player a per-player field works on.
struct PlayerContext {
    // Once ResolvePlayer has succeeded, fixture is set, and live decides the source: non-null
    // means the running match, null the stored report.
    const Fixture* fixture = nullptr;
    ObjectRef player;
    MatchPlayer* live = nullptr;
    // Stored: he has a line with minutes on the pitch.
    bool played = true;
};

// The common first step of the per-player fields. It needs an owner, a player with a non-zero
// index and a fixture that resolves; when it returns false the caller returns 0 and writes
// nothing.
bool ResolvePlayer(const Request* r, PlayerContext& c) {
    if (!r->owner) return false;
    c.player = r->GetRefOfType(ObjectType::kPlayer);
    const ObjectRef fixture = r->GetRefOfType(ObjectType::kFixture);
    if (c.player.index == 0 || c.player.type != ObjectType::kPlayer || fixture.type != ObjectType::kFixture) {
        return false;
    }
    c.fixture = refs::ToFixture(fixture);
    if (!c.fixture) return false;
    if (LiveMatch* live = LiveMatchOf(c.fixture)) {
        c.live = live->FindMatchPlayer(c.player);
        // While the match is live, a player who is not in it fails here and does not fall back to
        // the stored report.
        return c.live != nullptr;
    }
    // Only the stored path sets this. For a live player it keeps its default of true, so the
    // callers' checks of played never stop him.
    c.played = c.fixture->Report().PlayerField(c.player, 5, Library()) != 0;
    return true;
}

// Does not look at played; callers that care must test it first. The substitution fields read it
// without that test.
std::int32_t StoredField(const PlayerContext& c, std::int32_t code) {
    return c.fixture->Report().PlayerField(c.player, code, Library());
}

// A figure of the player: live from his counters, stored by report code.
template <std::int32_t code>
std::int32_t PlayerFigure(const PlayerContext& c) {
    // The codes are those of the stored report, and the cases below map the same codes to live
    // counters. A new code needs a case here too, or it reads 0 throughout a live match.
    if (!c.live) return StoredField(c, code);
    const MatchPlayer& p = *c.live;
    switch (code) {
        case 2:
            return p.CountGoals();
        case 17:
            return p.CountYellowCards();
        case 18:
            return p.IsSentOff();
        case 1: {
            const auto attempts = static_cast<std::int32_t>(MatchPlayer::PassesPlayed::Get(p.countersA));
            const auto successes = static_cast<std::int32_t>(MatchPlayer::PassesCompleted::Get(p.countersA));
            // Whole-number percentage, rounded down: 17 completed of 23 gives 1700 / 23 = 73. No
            // attempts gives 0 and avoids dividing by zero.
            return attempts == 0 ? 0 : successes * 100 / attempts;
        }
        case 12:
            return static_cast<std::int32_t>(MatchPlayer::TacklesWon::Get(p.countersB));
        case 10:
            return static_cast<std::int32_t>(MatchPlayer::ShotsOnTarget::Get(p.countersB));
        case 9:
            return static_cast<std::int32_t>(MatchPlayer::Shots::Get(p.countersB));
        case 16:
            return static_cast<std::int32_t>(MatchPlayer::Offsides::Get(p.countersA));
        case 15:
            return static_cast<std::int32_t>(MatchPlayer::FoulsCommitted::Get(p.countersA));
        default:
            return 0;
    }
}

// A stored player without minutes returns 1 with value and text unwritten, so he is not shown a 0
// as if he had played. Returning 0 is kept for a request that cannot be resolved.
template <std::int32_t code>
std::int32_t PlayerNumberField(Request* r) {
    PlayerContext c;
    if (!ResolvePlayer(r, c)) return 0;
    if (!c.played) return 1;
    r->value = PlayerFigure<code>(c);
    r->Format("%d", r->value);
    return 1;
}

std::int32_t RatingField(Request* r) {
    PlayerContext c;
    if (!ResolvePlayer(r, c)) return 0;
    if (!c.played) return 1;
    if (c.live) {
        // Whole minutes, truncated: a playingTime of 1499 gives 0 and 1500 gives 1. Until the
        // first full minute the field returns without writing a rating.
        const auto minutes = static_cast<std::int32_t>(c.live->playingTime / 25.0f / 60.0f);
        if (minutes == 0) return 1;
        // The live rating is held at ten times the shown scale and is cut, not rounded: 67 shows
        // as 6. The stored rating is used as it is.
        r->value = c.live->CurrentRating() / 10;
    } else {
        r->value = StoredField(c, 25);
    }
    r->Format("%d", r->value);
    return 1;
}

std::int32_t GoalsField(Request* r) {
    PlayerContext c;
    if (!ResolvePlayer(r, c)) return 0;
    if (!c.played) return 1;
    r->value = PlayerFigure<2>(c);
    if (r->value > 0) {
        r->Format("%d", r->value);
    } else {
        // No goals shows as a blank, not as "0"; the value itself still holds the number.
        r->SetText(" ");
    }
    return 1;
}

// The injury of the player: its kind and minute; false when he has none.
bool FindInjury(const PlayerContext& c, std::int32_t& kind, std::int32_t& minute) {
    if (c.live) {
        // The live lookup writes through narrow types, so it fills locals that are widened
        // afterwards. When nothing is found, kind and minute keep what the caller put in them.
        std::uint8_t m = 0;
        std::int8_t k = 0;
        if (c.live->FindInjury(&m, &k) == 0) return false;
        kind = k;
        minute = m;
        return true;
    }
    MatchInjury injury;
    if (!c.fixture->Report().FindMatchInjury(c.player, injury)) return false;
    kind = injury.kind;
    minute = injury.minute;
    return true;
}

// Leaves the minute in r->value, or 0 when there is no injury. InjuryIconField picks its icon from
// that value, so the two must change together.
void WriteInjury(Request* r, const PlayerContext& c) {
    std::int32_t kind = 0;
    std::int32_t minute = 0;
    if (FindInjury(c, kind, minute)) {
        r->Format("%s, %d", InjuryKindName(kind), minute);
        r->value = minute;
    } else {
        r->Format("%s", LanguageText(kNotInjured));
        r->value = 0;
    }
}

std::int32_t InjuryField(Request* r) {
    PlayerContext c;
    if (!ResolvePlayer(r, c)) return 0;
    WriteInjury(r, c);
    return 1;
}

// The value differs by source: live it is a flag, 0 or 1, while stored it is report field 8, which
// also serves as the minute. The text is written only when the other player can be resolved.
std::int32_t SubstitutionField(Request* r) {
    PlayerContext c;
    if (!ResolvePlayer(r, c)) return 0;
    std::int32_t minute = 0;
    std::uint32_t other = 0;
    if (c.live) {
        std::uint8_t m = 0;
        std::uint16_t incoming = 0;
        // No substitution: the value is 0, and both the text and resultRef stay as they were.
        if (c.live->FindSubstitution(&m, &incoming) == 0) {
            r->value = 0;
            return 1;
        }
        r->value = 1;
        minute = m;
        other = incoming;
    } else {
        r->value = StoredField(c, 8);
        minute = r->value;
        other = static_cast<std::uint32_t>(StoredField(c, 23));
    }
    const ObjectRef otherRef(static_cast<std::uint16_t>(other), ObjectType::kPlayer);
    // Index 0 stands for no other player and is kept away from the unchecked lookup.
    const Person* person = other != 0 ? refs::ToPlayerUnchecked(otherRef) : nullptr;
    if (!person) return 1;
    char name[128] = {};
    person->GetShortName(name, sizeof(name));
    // The minute is shown one higher than it is held: 62 reads as "63, " and the name.
    r->Format("%d, %s", minute + 1, name);
    r->resultRef = otherRef;
    return 1;
}

// The card icons: the flag as a number, its icon or the blank one.
template <std::int32_t code>
std::int32_t CardIconField(Request* r) {
    PlayerContext c;
    if (!ResolvePlayer(r, c)) return 0;
    // Cleared first because the icon below is chosen from r->value: for a player without minutes
    // nothing else sets it, and he must get the blank icon.
    r->value = 0;
    r->resultRef = ObjectRef{};
    r->iconPage = 0;
    if (c.played) {
        r->value = PlayerFigure<code>(c);
        r->Format("%d", r->value);
    }
    SetPageTwoIcon(r, r->value != 0 ? (code == 18 ? kRedCardIcon : kYellowCardIcon) : kBlankIcon);
    return 1;
}

std::int32_t InjuryIconField(Request* r) {
    PlayerContext c;
    if (!ResolvePlayer(r, c)) return 0;
    SetPageTwoIcon(r, kBlankIcon);
    // Must run before the last icon call, which reads the minute that WriteInjury leaves in
    // r->value.
    WriteInjury(r, c);
    SetPageTwoIcon(r, r->value != 0 ? kInjuryIcon : kBlankIcon);
    return 1;
}

std::int32_t SubstitutionIconField(Request* r) {
    PlayerContext c;
    if (!ResolvePlayer(r, c)) return 0;
    if (c.live) {
        // Only whether he was substituted matters here, so no minute or player is asked for. The
        // stored branch keeps the raw report field, and both are then tested against zero.
        r->value = c.live->FindSubstitution(nullptr, nullptr) != 0 ? 1 : 0;
    } else {
        r->value = StoredField(c, 8);
    }
    r->SetText(LanguageText(r->value != 0 ? kSubstituted : kNotSubstituted));
    SetPageTwoIcon(r, r->value != 0 ? kSubstitutionIcon : kBlankIcon);
    return 1;
}

std::int32_t GoalIconField(Request* r) {
    PlayerContext c;
    if (!ResolvePlayer(r, c)) return 0;
    if (c.played) {
        // The goal count is both the text and the test for the icon, so any number of goals shows
        // the same single icon.
        r->value = PlayerFigure<2>(c);
        r->Format("%d", r->value);
    }
    SetPageTwoIcon(r, r->value != 0 ? kGoalIcon : kBlankIcon);
    return 1;
}

}  // namespace

// Ties each field number to its callback. In the share and count pairs the even number is the home
// side and the odd one the away side.
void RegisterMatchStatisticFields(ui::cUI_DataRegistry& registry) {
    struct Entry {
        std::int32_t index;
        ui::DataFieldCallback callback;
    };
    using AR = AwayRule;
    // Only 305 and 307 take the rest of a hundred. With a live total of zero, 305 shows 0 and 307
    // shows 100; with a stored total of zero both show 100.
    const Entry kFields[] = {
        {288, ShareField<kShotsOnTarget, 0>},
        {289, ShareField<kShotsOnTarget, 1>},
        {290, ShareField<kShots, 0>},
        {291, ShareField<kShots, 1>},
        {292, ShareField<kEvent18, 0>},
        {293, ShareField<kEvent18, 1>},
        {294, ShareField<kReceiverMarks, 0>},
        {295, ShareField<kReceiverMarks, 1>},
        {296, ShareField<kFouls, 0>},
        {297, ShareField<kFouls, 1>},
        {300, ShareField<kYellowCards, 0>},
        {301, ShareField<kYellowCards, 1>},
        {302, ShareField<kRedCards, 0>},
        {303, ShareField<kRedCards, 1>},
        {304, ShareField<kSuccess, 0>},
        {305, ShareField<kSuccess, 1, AR::kRestOfHundred, 0>},
        {306, ShareField<kEvent50, 0>},
        {307, ShareField<kEvent50, 1, AR::kRestOfHundred, 100>},
        {664, CountField<kShotsOnTarget, 0>},
        {665, CountField<kShotsOnTarget, 1>},
        {666, CountField<kShots, 0>},
        {667, CountField<kShots, 1>},
        {668, CountField<kEvent18, 0>},
        {669, CountField<kEvent18, 1>},
        {670, CountField<kReceiverMarks, 0>},
        {671, CountField<kReceiverMarks, 1>},
        {672, CountField<kFouls, 0>},
        {673, CountField<kFouls, 1>},
        {674, CountField<kYellowCards, 0>},
        {675, CountField<kYellowCards, 1>},
        {676, CountField<kRedCards, 0>},
        {677, CountField<kRedCards, 1>},
        {311, RatingField},
        {312, GoalsField},
        {313, PlayerNumberField<17>},
        {314, PlayerNumberField<18>},
        {315, PlayerNumberField<1>},
        {316, PlayerNumberField<12>},
        {317, PlayerNumberField<10>},
        {318, PlayerNumberField<9>},
        {319, PlayerNumberField<16>},
        {320, PlayerNumberField<15>},
        {321, InjuryField},
        {322, SubstitutionField},
        {447, CardIconField<18>},
        {448, CardIconField<17>},
        {449, InjuryIconField},
        {450, SubstitutionIconField},
        {451, GoalIconField},
    };
    // All entries go into the same context, so an index has to be unique within it, not just
    // within this table.
    for (const Entry& e : kFields) registry.RegisterField(kContext, e.index, e.callback, 0);
}

}  // namespace varnok::frontend::fixture_fields
