// The user manager's weekly training grid: the coach's automatic plan, the
// weekly review of the training-balance figures, the trained value, and the
// image the user's save record carries.

#include "people/training_schedule.h"

#include <cmath>

#include "base/byte_io.h"
#include "base/random.h"
#include "economy/offer.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/person.h"
#include "people/staff.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// The owner's club when the owner is a user manager who has one.
Club* OwnersClub(ObjectRef owner) {
    if (!owner.IsUser()) return nullptr;
    const Person* user = refs::ResolvePerson(owner);
    return user ? refs::ToClub(user->GetClubRef()) : nullptr;
}

std::uint32_t PackedRef(ObjectRef ref) {
    return static_cast<std::uint32_t>(ref.type) << 24 | ref.index;
}

// How many sessions a coach of planning ability a arranges; the draw's
// parity picks the upper or lower count within his band.
std::int32_t SessionCount(std::int32_t a, bool odd) {
    if (a < 20) return odd ? 34 : 20;
    if (a < 40) return odd ? 32 : 22;
    if (a < 60) return odd ? 30 : 24;
    if (a < 80) return odd ? 28 : 26;
    return 27;
}

// The weekly change of a category's figure for the number of its sessions
// in the grid. Balanced training (6 or 7 sessions) or a moderate surplus
// helps; too little or far too much hurts.
double ReviewChange(std::int32_t count) {
    const std::int32_t a = 6 - count;
    if (a == -1 || a == 0) return 0.03;
    if (a <= -20) return -0.1;
    if (a <= -15) return -0.05;
    if (a <= -10) return 0.1;
    if (a <= -2) return 0.05;
    if (a >= 5) return -0.1;
    return -0.03;
}

float ClampFigure(float f) {
    if (f < -1.0f) return -1.0f;
    if (f > 1.0f) return 1.0f;
    return f;
}

}  // namespace

void TrainingSchedule::Reset() {
    sessions_.fill(0);
    figures_.fill(0.0f);
    owner_ = ObjectRef();
    flags_ = kCoachPlans;
}

std::int32_t TrainingSchedule::GetSession(std::int32_t day, std::int32_t slot) const {
    const std::int32_t d = static_cast<std::int8_t>(day);
    const std::int32_t s = static_cast<std::int8_t>(slot);
    if (d < 0 || d >= kDays || s < 0 || s >= kSlots) return 0;
    return sessions_[static_cast<std::size_t>(d * kSlots + s)];
}

void TrainingSchedule::SetSession(std::int32_t day, std::int32_t slot, std::int32_t kind) {
    if (day < 0 || day >= kDays || slot < 0 || slot >= kSlots) return;
    sessions_[static_cast<std::size_t>(day * kSlots + slot)] = kind;
}

std::int32_t TrainingSchedule::SessionCategory(std::int32_t kind) {
    switch (kind) {
        case 0:
            return 0;
        case 1:
        case 2:
            return 3;
        case 3:
        case 4:
        case 5:
            return 1;
        case 6:
        case 7:
        case 8:
            return 2;
        case 9:
        case 10:
        case 11:
            return 4;
        default:
            return 5;
    }
}

std::int32_t TrainingSchedule::SetOwner(ObjectRef owner) {
    owner_ = owner;
    return 1;
}

Coach* TrainingSchedule::GetCoach() const {
    const Club* club = OwnersClub(owner_);
    const ClubRoster* roster = club ? club->GetRoster() : nullptr;
    if (!roster) return nullptr;
    if (Coach* coach = roster->GetFirstTeamCoach()) return coach;
    return roster->GetBestCoach();
}

void TrainingSchedule::AutoFill() {
    PlanBy(GetCoach());
}

// The coach's plan is fixed for the coach and his club: a generator seeded
// from both references decides the number of sessions, their kinds and
// their cells. Day 0 is the rest day and stays empty; with at most 34
// sessions for the 36 cells of days 1..6 the search for a free cell ends.
void TrainingSchedule::PlanBy(const Coach* coach) {
    if (!coach) return;
    MinStdRandom local(PackedRef(coach->GetRef()) + PackedRef(coach->GetClubRef()));
    std::int32_t a = coach->GetAbility();
    if (coach->role != Coach::kFirstTeam) a /= 2;
    const std::int32_t n = SessionCount(a, (local.Next() & 1u) != 0);

    sessions_.fill(0);
    for (std::int32_t m = n; m >= 1; --m) {
        const std::int32_t kind = RandomSessionKind(m % 4 + 1, &local);
        std::uint32_t cell = 0;
        do {
            cell = local.Next() % kCells;
        } while (sessions_[cell] != 0 || cell / kSlots == 0);
        sessions_[cell] = kind;
    }
}

void TrainingSchedule::ToggleCoachPlanning() {
    flags_ ^= kCoachPlans;
    if (CoachPlans()) AutoFill();
}

void TrainingSchedule::HandOverToCoach() {
    flags_ |= kCoachPlans;
    AutoFill();
}

float TrainingSchedule::Figure(std::int32_t i) const {
    return i >= 0 && i < kFigures ? figures_[static_cast<std::size_t>(i)] : 0.0f;
}

std::int32_t TrainingSchedule::WeeklyReview() {
    std::array<std::int32_t, kCategories> counts{};
    for (std::int32_t kind : sessions_) ++counts[static_cast<std::size_t>(SessionCategory(kind))];
    for (std::size_t c = 1; c <= 4; ++c) {
        figures_[c] = ClampFigure(static_cast<float>(figures_[c] + ReviewChange(counts[c])));
    }
    flags_ &= kCoachPlans;
    return 0;
}

std::int32_t TrainingSchedule::TrainedValue(std::int32_t k, std::int32_t base) const {
    float f = 4.0f;
    if (k >= 7 && k <= 26) {
        if (k == 10 || k == 13 || k == 14 || k == 16) {
            f = 4.0f * figures_[3];
        } else if (k >= 22 && k <= 24) {
            f = 4.0f * figures_[2];
        } else {
            f = 4.0f * figures_[4];
        }
    }
    f = f + 2.0f * figures_[1];
    if (const Club* club = OwnersClub(owner_)) {
        if (const Offer* centre = club->GetTrainingCentre()) {
            if (centre->level == 1) f = static_cast<float>(f * 0.9);
            if (centre->level == 3) f = static_cast<float>(f * 1.1);
        }
    }
    return base + static_cast<std::int32_t>(f + 0.5);
}

void TrainingSchedule::WriteImage(ByteWriter& out) const {
    for (std::int32_t kind : sessions_) out.i32(kind);
    owner_.WriteSlot(out);
    for (float f : figures_) out.f32(f);
    out.u8(flags_ & kStoredFlags);
    out.zeros(3);
}

bool TrainingSchedule::ReadImage(ByteReader& in) {
    if (!in.has(kImageSize)) {
        in.fail();
        return false;
    }
    std::array<std::int32_t, kCells> sessions{};
    for (std::int32_t& kind : sessions) kind = in.i32();
    const ObjectRef owner = ObjectRef::ReadSlot(in);
    std::array<float, kFigures> figures{};
    for (float& f : figures) {
        f = in.f32();
        // The review keeps every figure within -1..1; anything else (or not
        // a number at all) did not come from a saved schedule.
        if (!std::isfinite(f) || f < -1.0f || f > 1.0f) {
            in.fail();
            return false;
        }
    }
    const std::uint8_t flags = in.u8();
    in.skip(3);
    sessions_ = sessions;
    owner_ = owner;
    figures_ = figures;
    flags_ = flags & kStoredFlags;
    return in.ok();
}

std::int32_t TrainingSchedule::Checksum() const {
    std::uint32_t sum = 0;
    for (std::int32_t kind : sessions_) sum += static_cast<std::uint32_t>(kind);
    for (float f : figures_) sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(f));
    sum += PackedRef(owner_);
    for (std::int32_t bit = 0; bit < 8; ++bit) sum += (flags_ >> bit) & 1u;
    return static_cast<std::int32_t>(sum);
}

std::int32_t TrainingSchedule::RandomSessionKind(std::int32_t group, MinStdRandom* local) {
    std::uint32_t value = NextGlobalRandom();
    if (local) value = local->Next();
    const std::int32_t d = static_cast<std::int32_t>(value % 3);
    switch (group) {
        case 1:
            return 3 + d;
        case 2:
            return 6 + d;
        case 4:
            return 9 + d;
        case 3:
            return (value & 1u) == 0 ? 1 : 2;
        default:
            return 0;
    }
}

}  // namespace varnok
