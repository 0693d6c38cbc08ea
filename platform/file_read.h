#pragma once
// What OpenFile (platform/path.h) refuses, and bounded reading of what it opens.
//
// OpenFile opens without waiting (a FIFO or a device would hold a blocking open
// for ever) and keeps only a regular file, checked on the opened file itself, so
// what is read is what was checked. Each refusal is reported as one line naming
// the file; a loader then goes on without the file where it is optional, or
// stops with its start-up error where it is not.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace varnok::platform {

// Receives one line naming each refused file and why. The base system sends
// these lines to the log; without a reporter they go to standard error.
using RefusedFileReporter = void (*)(const char* line);
void SetRefusedFileReporter(RefusedFileReporter reporter);

// Sends "The file <path> is <why>: it is not opened." to the reporter; also for
// a loader that refuses a file it opened (one longer than its format can hold).
void ReportRefusedFile(const std::string& hostPath, const char* why);

// Reads an open stream from where it stands to its end into `out`, taking at
// most `limit` bytes: true when the end came within the limit, false on a read
// error or when more than `limit` bytes are there (`out` then holds `limit`
// bytes). A loader passes the most bytes its format can hold.
bool ReadBounded(std::FILE* file, std::size_t limit, std::vector<std::uint8_t>& out);

// What ReadWholeMeasured found.
enum class WholeRead {
    kRead,       // every byte, in `out`
    kTooLong,    // longer than the limit: refused by its size, unread, and named
    kReadError,  // the stream could not be measured or read
};

// Reads a stream opened by OpenFile from where it stands to its end, measured
// first: a file longer than `limit` is refused by its size before a byte is
// read (a two-gigabyte file costs nothing), and named in one line, "longer
// than the <limit> bytes <what> can hold". A file that grows while it is read
// still gives no more than `limit` bytes (kTooLong, named the same). `out`
// holds the bytes on kRead, else nothing.
WholeRead ReadWholeMeasured(std::FILE* file, const std::string& hostPath, std::size_t limit, const char* what,
                            std::vector<std::uint8_t>& out);

}  // namespace varnok::platform
