#pragma once
// The program-wide developer and core switches. Each switch is a 32-bit word
// (0 off, non-zero on); the developer flags dialog toggles the named ones,
// the simulation and the flow questions read and write them, and the shell
// puts the start values in at start-up (`CoreFlags::Reset`).
//
// The core worker reads these words while the main thread may write them, so
// each is a relaxed atomic word: a reader sees either the old or the new
// value, never a torn one, and nothing else is ordered by them.

#include <atomic>
#include <cstdint>

namespace varnok {

// A 32-bit switch word read and written with relaxed atomic operations. It
// copies and compares like the plain word it stands for.
class RelaxedWord {
public:
    constexpr RelaxedWord(std::uint32_t value = 0) : value_(value) {}
    RelaxedWord(const RelaxedWord& other) : value_(other.load()) {}
    RelaxedWord& operator=(const RelaxedWord& other) {
        store(other.load());
        return *this;
    }
    RelaxedWord& operator=(std::uint32_t value) {
        store(value);
        return *this;
    }
    operator std::uint32_t() const { return load(); }
    RelaxedWord& operator|=(std::uint32_t bits) {
        value_.fetch_or(bits, std::memory_order_relaxed);
        return *this;
    }
    RelaxedWord& operator&=(std::uint32_t bits) {
        value_.fetch_and(bits, std::memory_order_relaxed);
        return *this;
    }
    std::uint32_t load() const { return value_.load(std::memory_order_relaxed); }
    void store(std::uint32_t value) { value_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<std::uint32_t> value_;
};

// Bits of `CoreFlags::m_system_flags`. The low byte's bits are read by the
// scene loader and the resource manager.
inline constexpr std::uint32_t kSystemFlagArchiveFiles = 0x100;  // engine files from the archive ("KVF:")
inline constexpr std::uint32_t kSystemFlagSkipUserMatches = 0x400;
inline constexpr std::uint32_t kSystemFlagUiStarted = 0x800;  // sound calls do nothing while clear
// What Reset sets (0x001 .. 0x200) and what it clears.
inline constexpr std::uint32_t kSystemFlagsResetSet = 0x3FF;
inline constexpr std::uint32_t kSystemFlagsResetClear = kSystemFlagSkipUserMatches | kSystemFlagUiStarted;

struct CoreFlags {
    RelaxedWord m_scout_reports = 0;          // "Scout Reports"
    RelaxedWord m_coach_reports = 0;          // "Coach Reports"
    RelaxedWord m_user_transfer_offers = 0;   // "User Transfer Offers": offers to and from the user's club
    RelaxedWord m_user_sackings = 0;          // "User Sackings": non-zero keeps the user from being dismissed
    RelaxedWord m_background_transfers = 0;   // "Background Transfers": transfers between computer clubs
    RelaxedWord m_account_reports = 0;        // "Account Reports"
    RelaxedWord m_injury_reports = 0;         // "Injury Reports"
    RelaxedWord m_quick_sim_switch = 1;       // the quick match simulation
    RelaxedWord m_fast_forward = 0;           // set while fast-forward runs
    RelaxedWord m_ban_reports = 0;            // "Ban Reports"
    RelaxedWord m_appointments2 = 0;          // as m_appointments
    RelaxedWord m_filters = 1;                // "Filters": posts pass the message relevance filter
    RelaxedWord m_appointments = 0;           // "Appointments"
    RelaxedWord m_players_always_accept = 0;  // "Players Always Accept Offers"
    RelaxedWord m_club_always_accepts_manager = 0;  // "Club Always Accept Manager"
    RelaxedWord m_run_forever = 0;                  // "Run Forever": fast-forward never ends
    RelaxedWord m_system_flags = 0;                 // kSystemFlag... bits
    // Non-zero: the user asked to end his holiday early; the holiday
    // question of the screens reads and clears it.
    RelaxedWord m_holiday_stop = 0;

    // Every switch 0 except m_quick_sim_switch and m_filters (1);
    // m_system_flags keeps its other bits, loses 0x400 and 0x800 and gets
    // 0x001 .. 0x200.
    void Reset();
};

CoreFlags& GetCoreFlags();

}  // namespace varnok
