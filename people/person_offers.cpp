// A staff member's view of a contract offer and the wage he asks.

#include <cstdlib>

#include "base/object_types.h"
#include "base/random.h"
#include "economy/contract_list.h"
#include "economy/staff_contract.h"
#include "people/club.h"
#include "people/person.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// Caps the search in GetAskingWage at 500 raises, so the wage found there is at most 500,000 above
// the base wage.
constexpr std::int32_t kMaxAskingRaises = 500;
constexpr std::int32_t kAskingStep = 1000;

// Points the contract length adds to an offer: two or three years count most, a single year counts
// against it, and lengths outside 1..5 are neutral.
std::int32_t YearsBonus(std::int32_t years) {
    switch (years) {
        case 1:
            return -10;
        case 2:
        case 3:
            return 20;
        case 4:
            return 10;
        case 5:
            return 5;
        default:
            return 0;
    }
}

struct OfferFigures {
    std::int32_t ratio = 0;
    std::int32_t diff = 0;
    std::int32_t penalty = 0;
    std::int32_t bonus = 0;
};

// The figures of an offer to a staff member from a club (wage above 0).
OfferFigures Figures(const Person& person, std::int32_t wage, std::int32_t years, ObjectRef clubRef,
                     bool strict) {
    OfferFigures f;
    std::int32_t base = person.GetBaseWage();
    const GameWorld* world = CurrentWorld();
    // The yardstick is the higher of his base wage and the salary he already earns at the current
    // user's club, whichever club is offering. The kind is checked before the cast because only a
    // staff contract is a StaffContract.
    const UserManager* user = CurrentUserManager();
    if (world && user && user->GetClubRef().IsClub()) {
        const Contract* running =
            world->Contracts().FindActiveByClubAndHolder(user->GetClubRef(), person.GetRef());
        if (running && running->GetKind() == kStaffContractKind) {
            const auto* staff = static_cast<const StaffContract*>(running);
            if (staff->GetSalary() > base) base = staff->GetSalary();
        }
    }
    // A base below 80 would make every wage step 0.
    const std::int32_t step = base / 80 > 0 ? base / 80 : 1;
    // The wage in eightieths of the base: with a base of 40,000 the step is 500, so an offer of
    // 40,000 gives 80 and one of 45,000 gives 90.
    f.ratio = static_cast<std::int32_t>(static_cast<std::uint32_t>(wage) / static_cast<std::uint32_t>(step));
    const Club* club = refs::ToClub(clubRef);
    f.diff = (club ? club->TeamStrength() : 0) - person.GetAbility();
    f.penalty = strict ? std::abs(f.diff) * 10 : 0;
    f.bonus = YearsBonus(years);
    return f;
}

// Compared signed: a short contract at a tiny wage must not pass as a huge
// unsigned figure.
bool Accepts(const OfferFigures& f) {
    // With club strength equal to his ability and two years on offer, 20 + 80 just reaches 100, so
    // the base wage is enough. A club 5 points weaker needs a ratio of 85, or 135 when strict adds
    // a penalty of 50.
    return f.bonus + f.ratio >= f.penalty - f.diff + 100;
}

}  // namespace

std::int32_t Person::ConsiderOffer(std::int32_t wage, std::int32_t years, ObjectRef club, bool strict) {
    if (IsStaff() == 0) return 1;
    const auto refuse = [this] {
        // The mask keeps the count in its three bits, so a refusal after 7 starts again at 0.
        SetBits9to11((GetBits9to11() + 1) & 7);
        return GetBits9to11();
    };
    if (!club.IsClub() || wage <= 0) {
        refuse();
        return 2;
    }
    const OfferFigures f = Figures(*this, wage, years, club, strict);
    if (Accepts(f)) return 1;
    // This call counts the refusal, so it has to run before the other answers are chosen. Talks
    // break off when the count becomes exactly 3.
    if (refuse() == 3) return 4;
    if (f.bonus + f.ratio + f.diff < 75) return 4;
    if (f.ratio < 80) return 2;
    return f.bonus < 20 ? 3 : 2;
}

std::int32_t Person::GetAskingWage(ObjectRef club) const {
    std::int32_t wage = GetBaseWage();
    if (!club.IsClub()) return wage;
    for (std::int32_t raises = 0; raises <= kMaxAskingRaises; ++raises) {
        // The wage is tested before it is raised, so an acceptable base wage stays as it is, and
        // anyone who is not staff leaves at once.
        if (IsStaff() == 0 || (wage > 0 && Accepts(Figures(*this, wage, 2, club, false)))) break;
        if (raises == kMaxAskingRaises) break;
        wage += kAskingStep;
    }
    // Seeding from the reference makes the extra the same each time he is asked. Zero is replaced
    // because a multiplicative generator would never leave it.
    std::uint32_t seed = ((static_cast<std::uint32_t>(GetRef().type) << 24) + GetRef().index) & 0x7FFFFFFFu;
    MinStdRandom random(seed == 0 ? 1u : seed);
    return wage + static_cast<std::int32_t>(random.Next() % 26u) * kAskingStep;
}

}  // namespace varnok
