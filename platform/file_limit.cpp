/*
 * Makes the whole process ignore SIGXFSZ, until its handling is changed again.
 */
#include "platform/file_limit.h"

#include <csignal>

namespace varnok::platform {

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace varnok::platform
