// Loads a competition system file ("varnok.cob") from arbitrary bytes. A file
// that loads must survive what the game does next: building the first tables,
// a daily tick, the checksum and a save record of every competition read
// back into it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/packed_date.h"
#include "competitions/competition_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnok;
    static const bool ready = BuildCalendar(1800, 600) == 1;
    (void)ready;
    static CompetitionSystem system;
    system.MakeCurrent();
    const PackedDate today = kNewGameStart;
    if (system.LoadFromBytes({data, size}, 0, today) != CompetitionSystem::kLoadOk) {
        if (system.UsedCount() != 0 || system.SlotCount() != 0) __builtin_trap();
        return 0;
    }
    system.KickstartTables();
    system.DailyTick(today);
    system.Checksum();
    std::vector<std::uint8_t> record(Competition::kRecordSize);
    for (std::int32_t i = 1; i < system.SlotCount(); ++i) {
        Competition* competition = system.GetCompetition(i);
        if (!competition) continue;
        competition->SaveRecord(record);
        competition->LoadRecord(record);
        competition->Table().Sort(1);
        competition->Table().ShuffleRows();
        competition->Table().SplitIntoHalves();
    }
    return 0;
}
