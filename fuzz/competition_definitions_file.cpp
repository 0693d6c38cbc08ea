// Fuzzes "competitions.bin": any bytes load into a definition table or fail
// with 4. Whatever loads answers its names, classes, lists and round types,
// and each definition's PNP_CS record saves and loads back to the same
// checksum.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/packed_date.h"
#include "competitions/competition_definition_table.h"
#include "world/main_countries.h"

using namespace varnok;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = BuildCalendar(1800, 600) == 1;
    (void)ready;
    CompetitionDefinitionTable table;
    const std::int32_t result = table.LoadDefinitionsFromBytes(std::span<const std::uint8_t>(data, size));
    if (result != 0 && result != 4) __builtin_trap();
    if (table.UsedCount() > CompetitionDefinitionTable::kSlots) __builtin_trap();
    for (std::int32_t i = 1; i < table.SlotCount(); ++i) {
        CompetitionDefinition* d = table.GetItem(i);
        if (!d) continue;
        if (d->Id() != i) __builtin_trap();
        (void)d->GetName();
        (void)d->GetTrophyModelName();
        (void)d->GetStatsKind();
        for (std::int32_t round = -1; round <= 16; ++round) (void)d->RoundTypeForRound(round);
        // Active, so that its award lists are saved and loaded with it.
        d->SetActive(true);
        d->CreateAwardLists();
        d->RecordAward(4, 1, ObjectRef(static_cast<std::uint16_t>(i), ObjectType::kPlayer), i);
        const std::uint32_t sum = d->Checksum();
        std::vector<std::uint8_t> record(CompetitionDefinition::kSaveRecordSize);
        d->SaveRecord(record);
        CompetitionDefinition copy;
        copy.LoadRecord(record);
        if (copy.Checksum() != sum) __builtin_trap();
    }
    RefList out;
    table.ListDefinitions(out, ObjectRef(country::kAlbrenn, ObjectType::kCountry), 0);
    table.ListCountryCups(out, ObjectRef());
    table.ListEuropeanDefinitions(out);
    return 0;
}
