#include "frontend/front_end.h"

namespace varnok::frontend {

int RegisterMenuCallbacks() {
    return 1;
}

}  // namespace varnok::frontend
