#include "base/core_flags.h"

namespace varnok {

CoreFlags& GetCoreFlags() {
    static CoreFlags flags;
    return flags;
}

}  // namespace varnok
