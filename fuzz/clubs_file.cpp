// Fuzzes the club database file loader: any bytes as "CLUBS.BIN". The load
// answers 0 or 4; every club it placed is set up and has its own index.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "world/club_table.h"

using namespace varnok;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ClubTable table;
    if (table.CreateTable() != 0) std::abort();
    const std::int32_t result = table.LoadFileImage(std::span<const std::uint8_t>(data, size));
    if (result != 0 && result != 4) std::abort();
    table.ForEach([](Club& club) {
        if (club.m_ref.index == 0 || club.GetRoster() == nullptr) std::abort();
        return 0;
    });
    (void)table.Checksum();
    return 0;
}
