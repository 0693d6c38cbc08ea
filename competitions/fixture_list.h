#pragma once
// The fixtures of one match day. The fixture system keeps one list per date
// in date order; the list owns its fixtures and keeps them in kick-off order
// as they are added: a new fixture goes before the first fixture whose
// kick-off hour is not earlier and whose kick-off minute is not earlier
// than its own (hour and minute compared apart, not as one time), else at
// the end. Every fixture scheduled at 00:00 thus goes to the front. The list
// remembers which competition definitions play that day and, on the day,
// plays every fixture nobody will watch.

#include <cstdint>
#include <vector>

#include "base/bit_array.h"
#include "base/object_ref.h"
#include "base/packed_date.h"
#include "base/ptr_list.h"
#include "competitions/fixture.h"
#include "inbox/message_ids.h"

namespace varnok {

class Competition;
class FixtureSystem;

class FixtureList {
public:
    using Node = PtrListNode<Fixture>;
    // The most fixtures ListDefinitionFixtures hands back.
    static constexpr std::int32_t kListRoom = 250;
    // Bits for definition ids 0..127 (the definition table's ids).
    static constexpr std::uint32_t kDefinitionBits = 128;
    // The match-day message that announces the user's fixture.
    static constexpr std::int32_t kMatchDayMessage = msgid::kMatchDay;

    // The date with its time cleared; owned by `system` (may be null in
    // tests of the list alone: the fixtures then hold no id).
    FixtureList(PackedDate date, FixtureSystem* system);
    // Deletes every fixture (each frees its id).
    virtual ~FixtureList();
    FixtureList(const FixtureList&) = delete;
    FixtureList& operator=(const FixtureList&) = delete;
    // Minutes 0, date cleared, every fixture deleted, bits cleared.
    virtual void Clear();

    PackedDate Date() const { return date_; }
    std::uint32_t Minutes() const { return minutes_; }
    const PtrList<Fixture>& Fixtures() const { return fixtures_; }
    std::int32_t Count() const { return fixtures_.Count(); }
    Node* First() const { return fixtures_.First(); }

    // A new fixture in its kick-off place: the node, or null (nothing made)
    // for a null date-time or competition or a club reference that is not
    // {non-zero, 15}. The fixture system enters it in its table by id.
    Node* Add(std::uint32_t id, PackedDate dateTime, Competition* competition, ObjectRef home, ObjectRef away,
              std::uint32_t leg);
    // The same fixture put at the end of the list whatever its kick-off time:
    // a load rebuilds each day in its saved order this way.
    Node* AddAtEnd(std::uint32_t id, PackedDate dateTime, Competition* competition, ObjectRef home,
                   ObjectRef away, std::uint32_t leg);
    // The node before which a fixture of that kick-off time goes; null: the end.
    Node* FindInsertPosition(PackedDate dateTime) const;
    // The first fixture (played ones only with includePlayed) in which a
    // type-15 reference A or B plays, home or away; null when none.
    Fixture* FindClubFixture(ObjectRef a, ObjectRef b, bool includePlayed) const;
    // The day's fixtures of the definition, in list order, at most 250: the
    // count (0 and an empty list for an empty reference).
    std::int32_t ListDefinitionFixtures(ObjectRef definition, std::vector<Fixture*>& out) const;
    // A fixture of that definition (id and type) of that round type (0: any).
    bool HasDefinitionFixture(ObjectRef definition, std::uint32_t roundType) const;
    // The definition bit of the reference's id.
    bool HasDefinition(ObjectRef definition) const;
    // Unlinks the fixture without deleting it: the fixture, or null when it
    // is not in this list.
    Fixture* RemoveFixture(Fixture* fixture);
    // Deletes the competition's fixtures, except the user's unplayed
    // friendlies of his league. 1.
    std::int32_t RemoveCompetitionFixtures(const Competition& competition);
    // Plays the day (see the .cpp). 0.
    std::int32_t PlayDay(PackedDate date);
    // Sum of the fixtures' checksums plus the date's minutes plus the stored minutes.
    std::uint32_t Checksum() const;

private:
    // A new fixture entered in the system and the definition bits, not yet
    // linked into the list; null for the refusals of Add.
    Fixture* Make(std::uint32_t id, PackedDate dateTime, Competition* competition, ObjectRef home,
                  ObjectRef away, std::uint32_t leg);
    void ClearDefinitionBitIfUnused(ObjectRef definition);

    PackedDate date_;
    std::uint32_t minutes_ = 0;
    PtrList<Fixture> fixtures_;
    BitArray definitionBits_;
    FixtureSystem* system_ = nullptr;
};

}  // namespace varnok
