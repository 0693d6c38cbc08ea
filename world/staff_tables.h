#pragma once
// The world's pools of club staff: scouts ("Scouts", 125 slots), coaches
// ("Coaches", 100), physios ("Physios", 100) and commercial managers
// ("ComMans", 100). A new game's kick-start generates every slot but the
// last; the save image keeps each table as one chunk ("SCOUT", "COACH",
// "PHYSIO", "COM_MAN") of fixed-size records whose first two bytes hold the
// member's index, and a load rebuilds the table from it and enters each
// member in his club's roster again (rosters are not saved).

#include <cstddef>
#include <cstdint>

#include "base/dyn_array.h"
#include "base/object_ref.h"
#include "base/world_table.h"
#include "people/staff.h"

namespace varnok {

class GameClock;
class SaveImage;

template <typename Item>
class StaffTable : public WorldTable<Item> {
public:
    struct Layout {
        const char* name;
        std::int32_t capacity;
        std::uint8_t type;
        const char* chunk;
    };

    explicit StaffTable(const Layout& layout) : layout_(layout) {}

    // Creates the table and generates a member in every slot 1 .. capacity - 1,
    // each with its own reference {slot, type}. 0, or 4 when the table cannot
    // be created.
    std::int32_t CreateMembers();
    // One record per member in slot order.
    std::int32_t SaveChunk(SaveImage& image);
    // Finds the chunk (the image's code when it is missing), rebuilds the
    // table from its records and enters each member in his club's roster.
    // 4 for a record whose index the table cannot take (0, beyond it,
    // repeated) or that the member refuses. A chunk of no record leaves the
    // table created and empty.
    std::int32_t LoadChunk(SaveImage& image);
    // The wrapping sum of the members' checksums over slots 1 .. capacity - 1.
    std::uint32_t Checksum() const;
    // Appends, in slot order, the reference of every member the filter
    // selects (every member without one) while the list has room; the
    // number appended.
    std::int32_t CollectRefs(RefList& list, std::int32_t (*filter)(ObjectRef country, const Person& member),
                             ObjectRef country) const;
    // Every member's daily step, on a step that starts a new day; 4 when
    // one answers non-zero.
    std::int32_t DailyUpdate(const GameClock& clock, std::int32_t mode);

private:
    Layout layout_;
};

class ScoutTable : public StaffTable<Scout> {
public:
    static constexpr Layout kLayout{"Scouts", 125, 6, "SCOUT"};
    ScoutTable() : StaffTable(kLayout) {}
    std::int32_t CreateScouts() { return CreateMembers(); }
    // Run when a player leaves a club: every scout whose watched player has
    // come to the scout's own club (a loan in state 11 or 12, or a completed
    // transfer) stops watching him. The reference is not used. 0.
    std::int32_t CheckAssignments(ObjectRef player);
};

class CoachTable : public StaffTable<Coach> {
public:
    static constexpr Layout kLayout{"Coaches", 100, 7, "COACH"};
    CoachTable() : StaffTable(kLayout) {}
    std::int32_t CreateCoaches() { return CreateMembers(); }
};

class PhysioTable : public StaffTable<Physio> {
public:
    static constexpr Layout kLayout{"Physios", 100, 8, "PHYSIO"};
    PhysioTable() : StaffTable(kLayout) {}
    std::int32_t CreatePhysios() { return CreateMembers(); }
};

class CommercialManagerTable : public StaffTable<CommercialManager> {
public:
    static constexpr Layout kLayout{"ComMans", 100, 26, "COM_MAN"};
    CommercialManagerTable() : StaffTable(kLayout) {}
    std::int32_t CreateCommercialManagers() { return CreateMembers(); }
};

// 1 when the member's country is the given one; for a foreign member 1
// exactly when one generator step from the current user's club reference
// gives a multiple of 5 (so for one user club all foreign staff pass or
// none do).
std::int32_t StaffNationalityFilter(ObjectRef country, const Person& member);

// The chunk pairs on the current world; 4 without a world.
std::int32_t SaveScoutChunk(SaveImage& image);
std::int32_t LoadScoutChunk(SaveImage& image);
std::int32_t SaveCoachChunk(SaveImage& image);
std::int32_t LoadCoachChunk(SaveImage& image);
std::int32_t SavePhysioChunk(SaveImage& image);
std::int32_t LoadPhysioChunk(SaveImage& image);
std::int32_t SaveComManChunk(SaveImage& image);
std::int32_t LoadComManChunk(SaveImage& image);

}  // namespace varnok
