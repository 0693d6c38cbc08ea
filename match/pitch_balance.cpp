/*
 * Turns the line strengths of two team sheets into the eleven percentages of a PitchBalance.
 * ZonesOf blends each side's three lines into zones, and ControlOf compares opposing zones. The
 * shares of play start from one random midfield share, then shift with overall strength and
 * midfield control.
 */
#include "match/pitch_balance.h"

#include "match/challenge_table.h"
#include "match/quick_team_sheet.h"
#include "people/playing_position.h"

namespace varnok {

namespace {

struct Zones {
    float back;
    float middle;
    float front;
    float overall;
};

Zones ZonesOf(const QuickTeamSheet& sheet) {
    const float d = sheet.LineStrength(kGroupDefender);
    const float m = sheet.LineStrength(kGroupMidfielder);
    const float a = sheet.LineStrength(kGroupAttacker);
    Zones z;
    // The weights of each zone add up to 1, so a zone stays on the scale of the line strengths.
    z.back = 0.7f * d + 0.3f * m;
    z.middle = 0.15f * a + 0.7f * m + 0.15f * d;
    z.front = 0.3f * m + 0.7f * a;
    z.overall = (z.front + z.middle + z.back) / 3.0f;
    return z;
}

std::int32_t ControlOf(float own, float other) {
    // Equal zones give 50; 0.75 against 0.5 gives 62.5, cut to 62.
    return static_cast<std::int32_t>((own - other) * 50.0f + 50.0f);
}

}  // namespace

void PitchBalance::Compute(const QuickTeamSheet& home, const QuickTeamSheet& away) {
    const Zones h = ZonesOf(home);
    const Zones a = ZonesOf(away);
    const std::int32_t middle = static_cast<std::int32_t>(10.0f * RandomUnit() + 45.0f);
    std::int32_t own = (100 - middle) / 2;
    // The remainder keeps the three shares at 100: a middle of 47 leaves 26 and 27. Later shifts
    // take from one end what they give to the other.
    std::int32_t far = 100 - middle - own;
    if (h.overall > a.overall) {
        const auto k = static_cast<std::int32_t>((h.overall - a.overall) * static_cast<float>(own));
        far += k;
        own -= k;
    } else {
        const auto k = static_cast<std::int32_t>((a.overall - h.overall) * static_cast<float>(far));
        own += k;
        far -= k;
    }
    // The home back zone meets the away front zone, and the reverse below.
    const std::int32_t back = ControlOf(h.back, a.front);
    const std::int32_t mid = ControlOf(h.middle, a.middle);
    const std::int32_t front = ControlOf(h.front, a.back);
    // Midfield control pushes play toward the weaker side's goal.
    if (mid > 50) {
        // With mid at 60, 40 x 10/50 moves 8 points.
        const auto n =
            static_cast<std::int32_t>(static_cast<float>(100 - mid) * (static_cast<float>(mid - 50) / 50.0f));
        far += n;
        own -= n;
    } else {
        const auto n =
            static_cast<std::int32_t>(static_cast<float>(mid) * (static_cast<float>(50 - mid) / 50.0f));
        own += n;
        far -= n;
    }
    auto put = [this](std::int32_t i, std::int32_t v) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(v);
    };
    put(2, back);
    put(3, mid);
    put(4, front);
    put(5, 100 - back);
    put(6, 100 - mid);
    put(7, 100 - front);
    put(8, own);
    put(9, middle);
    put(10, far);
    put(0, (back + mid + front) / 3);
    put(1, 100 - (back + mid + front) / 3);
}

}  // namespace varnok
