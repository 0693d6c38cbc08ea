#pragma once
// How a club's roster makes the contract of a member of staff it hires: a
// staff contract (NewStaffContract) unless a test installs another factory;
// with none installed the staff join without a contract.

#include <cstdint>
#include <memory>

#include "base/object_ref.h"

namespace varnok {

class Contract;

// A staff contract between the club and the holder for a yearly salary
// and a number of years; null when none can be made.
using StaffContractFactory = std::unique_ptr<Contract> (*)(ObjectRef club, ObjectRef holder,
                                                           std::int32_t salary, std::int32_t years);
// Installs the factory (null: none) and answers the one it replaced.
StaffContractFactory SetStaffContractFactory(StaffContractFactory factory);

}  // namespace varnok
