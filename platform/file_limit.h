#pragma once
// Writing past the process's file-size limit (setrlimit RLIMIT_FSIZE, the
// shell's `ulimit -f`) raises SIGXFSZ, which ends the process by default. With
// the signal ignored the write fails with EFBIG instead, and the writer reports
// it like a full disk: a save fails with its write error and the earlier file
// is kept. Every program calls this first thing in main.

namespace varnok::platform {

void IgnoreFileSizeSignal();

}  // namespace varnok::platform
