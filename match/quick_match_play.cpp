// The quick match's window loop: project the rest of the match, commit it
// up to the next key event, let the fixture's rules decide on extra time and
// a shoot-out, then write the match back.

#include "competitions/fixture.h"
#include "match/quick_match.h"

namespace varnok {

void QuickMatch::Play(Fixture& fixture) {
    if (fixture_ != &fixture) return;
    ++matches_;
    windows_ = 0;
    PlayWindows();
    WriteBack();
}

void QuickMatch::PlayWindows() {
    std::int32_t windowEnd = 0;
    std::int32_t window = 0;
    bool last = false;
    while (!last) {
        projection_.SimulateMinute();
        const std::int32_t start = window == 0 ? 0 : windowEnd;
        if (const QuickEvent* key = b_.FindKeyEvent(start)) {
            windowEnd = key->minute;
        } else {
            windowEnd = MatchLength();
            last = true;
        }
        a_.Commit(b_, start, windowEnd);
        b_.Reset();
        if (windowEnd >= QuickSide::kNormalLength) {
            a_.flags |= QuickSide::kNormalTimeOver;
            b_.flags |= QuickSide::kNormalTimeOver;
        }
        if (windowEnd >= MatchLength() || (a_.flags & QuickSide::kExtraTime) == 0) {
            const std::int32_t outcome = DecideOutcome();
            if (outcome == kExtraTimeDue) {
                a_.flags |= QuickSide::kExtraTime;
                b_.flags |= QuickSide::kExtraTime;
                last = false;
            } else if (outcome == kPenaltiesDue) {
                a_.flags |= QuickSide::kPenalties;
                PenaltyShootOut();
            }
        }
        windows_ = ++window;
    }
}

}  // namespace varnok
