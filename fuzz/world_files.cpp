// Fuzzes the world data files (countries, cities, stadiums, managers) through their
// loaders. Input: a selector byte, then the file's bytes. A load answers 0 or
// a code; afterwards every slot the table reports is readable.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "world/city.h"
#include "world/country.h"
#include "world/manager_table.h"
#include "world/stadium.h"

using namespace varnok;

namespace {

template <typename Table>
void Touch(Table& table) {
    for (std::int32_t i = 1; table.IsValidIndex(i); ++i) {
        if (auto* item = table.GetItem(i)) (void)*item;
    }
    table.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t* file = data + 1;
    const std::size_t length = size - 1;
    switch (data[0] % 4) {
        case 0: {
            CountryTable table;
            LoadCountriesFromMemory(table, file, length);
            Touch(table);
            break;
        }
        case 1: {
            CityTable table;
            LoadCitiesFromMemory(table, file, length);
            Touch(table);
            break;
        }
        case 3: {
            ManagerTable table;
            table.LoadFileImage(std::span<const std::uint8_t>(file, length));
            for (std::int32_t i = 1; table.IsValidIndex(i); ++i) {
                if (const Manager* manager = table.GetItem(i); manager && manager->GetRef().index != i)
                    std::abort();
            }
            table.Clear();
            break;
        }
        default: {
            StadiumTable table;
            LoadStadiumsFromMemory(table, file, length);
            Touch(table);
            break;
        }
    }
    return 0;
}
