/*
 * Ranks players by their average rating in one competition: it scans the player database, keeps
 * active players whose club takes part, sorts them and copies the first n references into the
 * caller's list.
 */
#include "people/best_average.h"

#include <vector>

#include "base/stable_sort.h"
#include "people/club.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/player_stats.h"
#include "world/object_resolve.h"

namespace varnok {

std::int32_t ListBestAverage(const PlayerDatabase& players, RefList& list, ObjectRef definition,
                             std::int32_t n) {
    list.Release();
    if (n <= 0 || definition.IsNull()) return 0;
    struct Entry {
        ObjectRef ref;
        float average;
    };
    std::vector<Entry> found;
    // Slot 0 is skipped because index 0 stands for no player.
    for (std::int32_t i = 1; i < players.DatabaseSlots(); ++i) {
        const Player* player = players.GetItem(i);
        if (!player || !player->IsActive()) continue;
        const Club* club = player->GetClubRef().IsClub() ? refs::ToClub(player->GetClubRef()) : nullptr;
        if (!club || !club->TakesPartIn(definition)) continue;
        const float average = player->Stats().AverageA(StatsSelector(definition, 0));
        if (average > 0.0f) found.push_back({player->GetRef(), average});
    }
    if (found.empty()) return 0;
    // The comparison is strict and the sort stable, so players with equal averages stay in slot
    // order.
    StableSort(found.data(), found.size(),
               [](const Entry& a, const Entry& b) { return a.average > b.average; });
    const auto count =
        static_cast<std::int32_t>(found.size() < static_cast<std::size_t>(n) ? found.size() : n);
    // The list was released on entry, so the earlier returns of 0 do not leave old names in it.
    if (!list.Allocate(count)) return 0;
    for (std::int32_t i = 0; i < count; ++i) list.Add(found[static_cast<std::size_t>(i)].ref);
    return list.Count();
}

}  // namespace varnok
