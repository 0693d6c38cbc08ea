/*
 * Applies the clock-based injury checks at the current game time and resets a record to no injury.
 */
#include "people/injury.h"

#include "people/person.h"

namespace varnok {

void Injury::Clear() {
    kind = 0;
    start = CurrentGameMinutes();
    duration = 0;
    flag = 0;
}

bool Injury::IsActive() const {
    return IsActiveAt(CurrentGameMinutes());
}

bool Injury::IsHalfOver() const {
    return IsHalfOverAt(CurrentGameMinutes());
}

}  // namespace varnok
