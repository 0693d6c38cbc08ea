/*
 * Keeps one global engine pointer, initially null; the setter returns the previous one so a caller
 * can restore it.
 */
#include "match/quick_match_entry.h"

namespace varnok {

namespace {
QuickMatchEngine* g_engine = nullptr;
}  // namespace

QuickMatchEngine* CurrentQuickMatchEngine() {
    return g_engine;
}

QuickMatchEngine* SetQuickMatchEngine(QuickMatchEngine* engine) {
    QuickMatchEngine* previous = g_engine;
    g_engine = engine;
    return previous;
}

}  // namespace varnok
