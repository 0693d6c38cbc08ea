/*
 * Empties the shared parameter record for a new post, except for two references that carry over,
 * and gives access to the single process-wide instance.
 */
#include "inbox/message_parameters.h"

#include "base/startup_registry.h"

namespace varnok {

void MessageParameters::Reset() {
    for (std::size_t i = 0; i < kParamRefCount; ++i) {
        if (i == static_cast<std::size_t>(ParamRef::R6) || i == static_cast<std::size_t>(ParamRef::R13))
            continue;
        refs[i] = ObjectRef();
    }
    ints.fill(0);
}

MessageParameters& CurrentMessageParameters() {
    return GlobalSlot<MessageParameters, StartupRank::MessageParameters>::Get();
}

}  // namespace varnok
