/*
 * Writes printf-style text and lines of a repeated character to the current competition system's
 * log, and does nothing when there is no system or it is not logging.
 */
#include "competitions/competition_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "competitions/competition_system.h"

namespace varnok {

void CompLog(const char* format, ...) {
    CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system || !system->IsLogging() || !format) return;
    char line[512];
    va_list args;
    va_start(args, format);
    // At most 511 characters and the ending zero fit.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    system->Log(line);
}

void CompLogRule(char c, std::int32_t count, const char* tail) {
    CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system || !system->IsLogging()) return;
    // A negative count is taken as 0, since converting it to size_t would ask for a huge string.
    std::string line(static_cast<std::size_t>(count > 0 ? count : 0), c);
    if (tail) line += tail;
    system->Log(line.c_str());
}

}  // namespace varnok
