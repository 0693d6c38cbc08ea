// Reads arbitrary bytes as a competition's 2860-byte save record, the record
// of the "COMP_SYS" chunk. Whatever the record holds, the competition's tables
// stay within their capacity, and the state it loaded saves and loads again
// to the same checksum.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/packed_date.h"
#include "competitions/competition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnok;
    static const bool ready = BuildCalendar(1800, 600) == 1;
    (void)ready;
    std::vector<std::uint8_t> record(Competition::kRecordSize, 0);
    std::copy_n(data, std::min(size, record.size()), record.begin());
    LeagueCompetition competition;
    competition.SetRules1(Competition::TeamAmountField::Set(competition.Rules1(), size > 0 ? data[0] : 0));
    competition.LoadRecord(record);
    for (const CompetitionTable* table : {&competition.Table(), &competition.LastYearTable()}) {
        if (table->RowCount() > table->Capacity() || table->RowCount() > CompetitionTable::kRecordLimit) {
            __builtin_trap();
        }
    }
    const std::uint32_t sum = competition.Checksum();
    std::vector<std::uint8_t> again(Competition::kRecordSize, 0);
    competition.SaveRecord(again);
    LeagueCompetition copy;
    copy.SetRules1(competition.Rules1());
    copy.LoadRecord(again);
    if (copy.Checksum() != sum) __builtin_trap();
    return 0;
}
