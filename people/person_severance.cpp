// The severance a club pays when it dismisses a member of staff.

#include <cstdint>

#include "economy/contract.h"
#include "economy/contract_list.h"
#include "economy/staff_contract.h"
#include "people/person.h"
#include "world/game_world.h"

namespace varnok {

std::int32_t Person::GetSeveranceCost() const {
    const GameWorld* world = CurrentWorld();
    if (IsStaff() == 0 || !world) return 0;
    const Contract* contract = world->Contracts().FindActiveByClubAndHolder(GetClubRef(), GetRef());
    // The kind must be settled before the cast to StaffContract below.
    if (!contract || contract->GetKind() != kStaffContractKind) return 0;
    const std::int32_t years = contract->GetFullYearsLeft(world->Clock());
    if (years <= 0) return 0;
    // Multiplied in 64 bits and halved last, so the product cannot overflow and an odd salary
    // loses at most half a unit: 30,001 over three years gives 45,001.
    const std::int64_t cost =
        static_cast<std::int64_t>(static_cast<const StaffContract*>(contract)->GetSalary()) * years / 2;
    return cost > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(cost);
}

}  // namespace varnok
