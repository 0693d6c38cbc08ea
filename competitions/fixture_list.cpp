/*
 * Keeps the fixtures of one match day in a linked list and creates, finds, removes and plays them.
 * Both ways of adding go through Make, which fills in a fixture, enters it in the fixture system
 * and sets its definition's bit; the caller then links it. The bits tell which definitions play
 * that day without a walk, so the removal methods unlink first and clear a bit only when no
 * fixture of that definition is left. PlayDay walks the list twice, once to find the user's
 * unplayed match and once to play what need not wait for it.
 */
#include "competitions/fixture_list.h"

#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_services.h"
#include "competitions/fixture_system.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/stadium.h"

namespace varnok {

namespace {

// An empty or non-club reference is turned away before the ids are compared, so FindClubFixture
// can be given one club and an empty second reference.
bool Plays(const Fixture& fixture, ObjectRef club) {
    if (!club.IsClub()) return false;
    return fixture.HomeId() == club.index || fixture.AwayId() == club.index;
}

}  // namespace

FixtureList::FixtureList(PackedDate date, FixtureSystem* system) : system_(system) {
    // The time goes before the minutes are taken, so date_ and minutes_ both stand for the start
    // of the day.
    date.ClearTime();
    date_ = date;
    minutes_ = date.ToMinutes();
    definitionBits_.Allocate(kDefinitionBits);
}

FixtureList::~FixtureList() {
    fixtures_.Clear();
}

// system_ is kept, so fixtures added afterwards are still entered in the same fixture system.
void FixtureList::Clear() {
    minutes_ = 0;
    date_ = PackedDate();
    fixtures_.Clear();
    definitionBits_.Allocate(kDefinitionBits);
}

FixtureList::Node* FixtureList::FindInsertPosition(PackedDate dateTime) const {
    const std::uint32_t hour = static_cast<std::uint32_t>(dateTime.Hour());
    // A fixture keeps five bits of its minute, so the new minute is cut the same way before
    // comparing: 45 becomes 13 on both sides.
    const std::uint32_t minute = static_cast<std::uint32_t>(dateTime.Minute()) & 0x1F;
    for (Node* node = fixtures_.First(); node; node = node->next) {
        // With 15:00 and 17:30 listed, a new 15:30 passes the first on the hour but not on the
        // minute (0 against 30), and so goes before 17:30.
        if (node->item->KickOffHour() >= hour && node->item->KickOffMinute() >= minute) return node;
    }
    return nullptr;
}

FixtureList::Node* FixtureList::Add(std::uint32_t id, PackedDate dateTime, Competition* competition,
                                    ObjectRef home, ObjectRef away, std::uint32_t leg) {
    Fixture* fixture = Make(id, dateTime, competition, home, away, leg);
    if (!fixture) return nullptr;
    Node* position = FindInsertPosition(dateTime);
    return position ? fixtures_.InsertBefore(position, fixture) : fixtures_.Append(fixture);
}

FixtureList::Node* FixtureList::AddAtEnd(std::uint32_t id, PackedDate dateTime, Competition* competition,
                                         ObjectRef home, ObjectRef away, std::uint32_t leg) {
    Fixture* fixture = Make(id, dateTime, competition, home, away, leg);
    return fixture ? fixtures_.Append(fixture) : nullptr;
}

Fixture* FixtureList::Make(std::uint32_t id, PackedDate dateTime, Competition* competition, ObjectRef home,
                           ObjectRef away, std::uint32_t leg) {
    // All refusals come before the allocation and the system entry, so a null result leaves
    // nothing to undo.
    if (dateTime.Value() == 0 || !competition || !home.IsClub() || !away.IsClub()) return nullptr;
    auto* fixture = new Fixture();
    fixture->SetCompetitionIndex(competition->GetRef().index);
    fixture->SetId(id);
    fixture->SetHomeId(home.index);
    fixture->SetAwayId(away.index);
    fixture->SetKickOffHour(static_cast<std::uint32_t>(dateTime.Hour()));
    fixture->SetKickOffMinute(static_cast<std::uint32_t>(dateTime.Minute()));
    fixture->SetDayList(this);
    fixture->SetLeg(leg);
    // The id must be set by now, because the system files the fixture in its table by id.
    if (system_) system_->EnterFixture(*fixture);
    if (const CompetitionDefinition* definition = competition->GetDefinition()) {
        // The bit is set before the fixture is linked, so a caller of Make must link what it gets;
        // definition ids must stay below kDefinitionBits.
        definitionBits_.SetBit(static_cast<std::uint32_t>(definition->Id()));
    }
    return fixture;
}

Fixture* FixtureList::FindClubFixture(ObjectRef a, ObjectRef b, bool includePlayed) const {
    for (Node* node = fixtures_.First(); node; node = node->next) {
        const Fixture& fixture = *node->item;
        if (!includePlayed && fixture.IsPlayed()) continue;
        if (Plays(fixture, a) || Plays(fixture, b)) return node->item;
    }
    return nullptr;
}

// Earlier contents of out are lost even for an empty reference. Only the id is compared here,
// while HasDefinitionFixture compares the whole reference.
std::int32_t FixtureList::ListDefinitionFixtures(ObjectRef definition, std::vector<Fixture*>& out) const {
    out.clear();
    if (definition.IsNull()) return 0;
    for (Node* node = fixtures_.First(); node && static_cast<std::int32_t>(out.size()) < kListRoom;
         node = node->next) {
        const CompetitionDefinition* own = node->item->GetDefinition();
        if (own && own->Id() == definition.index) out.push_back(node->item);
    }
    return static_cast<std::int32_t>(out.size());
}

bool FixtureList::HasDefinitionFixture(ObjectRef definition, std::uint32_t roundType) const {
    if (definition.IsNull()) return false;
    for (Node* node = fixtures_.First(); node; node = node->next) {
        if (!node->item->GetDefinitionRef().Equals(definition)) continue;
        if (roundType == 0) return true;
        const Competition* competition = node->item->GetCompetition();
        if (competition && competition->RoundType() == roundType) return true;
    }
    return false;
}

bool FixtureList::HasDefinition(ObjectRef definition) const {
    return definitionBits_.TestBit(definition.index);
}

// Must run after the fixture is unlinked, or that fixture would keep its own bit set. With two
// fixtures of definition 12, removing the first leaves bit 12 and removing the second clears it.
void FixtureList::ClearDefinitionBitIfUnused(ObjectRef definition) {
    if (definition.IsNull()) return;
    for (Node* node = fixtures_.First(); node; node = node->next) {
        const CompetitionDefinition* own = node->item->GetDefinition();
        if (own && own->Id() == definition.index) return;
    }
    definitionBits_.ClearBit(definition.index);
}

Fixture* FixtureList::RemoveFixture(Fixture* fixture) {
    for (Node* node = fixtures_.First(); node; node = node->next) {
        if (node->item != fixture) continue;
        const ObjectRef definition = fixture->GetDefinitionRef();
        // Unlinks without deleting, so the caller now owns the fixture, which keeps its id and
        // still points to this list as its day list.
        fixtures_.RemoveNode(node);
        ClearDefinitionBitIfUnused(definition);
        return fixture;
    }
    return nullptr;
}

std::int32_t FixtureList::RemoveCompetitionFixtures(const Competition& competition) {
    const ObjectRef user = CurrentUserClub();
    const Club* userClub = user.IsClub() ? refs::ToClub(user) : nullptr;
    const ObjectRef target = competition.GetRef();
    Node* node = fixtures_.First();
    while (node) {
        // Read before the node may be deleted, since its link is gone afterwards.
        Node* next = node->next;
        const Fixture& fixture = *node->item;
        // Spares unplayed friendlies held under the definition of the user club's league; the
        // clubs playing are not looked at. Without a user club nothing is spared.
        const bool userFriendly = fixture.IsFriendly() && !fixture.IsPlayed() && userClub &&
                                  fixture.GetDefinitionRef().Equals(userClub->m_league);
        if (!userFriendly && fixture.GetCompetitionRef().Equals(target)) fixtures_.DeleteNode(node);
        node = next;
    }
    if (const CompetitionDefinition* definition = competition.GetDefinition()) {
        // A spared friendly, or a fixture of another competition with the same definition, keeps
        // the bit set.
        if (!HasDefinitionFixture(definition->GetRef(), 0)) {
            definitionBits_.ClearBit(static_cast<std::uint32_t>(definition->Id()));
        }
    }
    return 1;
}

std::int32_t FixtureList::PlayDay(PackedDate /*date*/) {
    const ObjectRef user = CurrentUserClub();
    Fixture* userFixture = nullptr;
    // Without a user club the search is skipped, nothing waits and the second loop plays all
    // unplayed fixtures.
    for (Node* node = fixtures_.First(); node && user.IsClub(); node = node->next) {
        if (!node->item->IsPlayed() && Plays(*node->item, user)) {
            userFixture = node->item;
            break;
        }
    }
    // The user's fixture and the other matches of its competition that day
    // wait for the user: they are played with his match.
    const ObjectRef userDefinition = userFixture ? userFixture->GetDefinitionRef() : ObjectRef();
    for (Node* node = fixtures_.First(); node; node = node->next) {
        Fixture& fixture = *node->item;
        // The user's own fixture is held back by this test too, as its definition equals itself.
        // The check of userFixture keeps an empty userDefinition from holding back fixtures that
        // have no definition.
        if (userFixture && fixture.GetDefinitionRef().Equals(userDefinition)) continue;
        if (!fixture.IsPlayed()) fixture.Play();
    }
    // The result is 0 on both paths, so it does not tell the caller whether a match is waiting.
    if (!userFixture) return 0;
    Fixture& mine = *userFixture;
    if (Club* home = mine.GetHomeClub()) {
        const Competition* competition = mine.GetCompetition();
        const CompetitionDefinition* definition = mine.GetDefinition();
        AttendanceQuery query;
        query.opponent = mine.AwayRef();
        query.gateCategory = mine.GateCategory();
        // Order matters: a friendly may carry a league's definition and must be caught first. The
        // European kind is reached only when the round type is kRoundLeague or there is no
        // competition; other European rounds count as cup matches.
        if (mine.IsFriendly())
            query.matchKind = kMatchKindFriendly;
        else if (definition && definition->IsLeague())
            query.matchKind = kMatchKindLeague;
        else if (competition && competition->RoundType() != Competition::kRoundLeague)
            query.matchKind = kMatchKindCup;
        else if (definition && definition->IsEuropean())
            query.matchKind = kMatchKindEuropean;
        query.attendanceModifier = competition ? competition->AttMod() : 1.0f;
        if (const Stadium* stadium = mine.GetVenueStadium()) query.stadiumIndex = stadium->ref.index;
        query.flag = 1;
        // Called for its news and gate-money effects; the returned figure is dropped. Storing an
        // attendance in the fixture would make it count as played before the user's match.
        EstimateClubAttendance(*home, query);
    }
    if (GameWorld* world = CurrentWorld()) {
        MessageManager& informer = world->Informer();
        const ObjectRef subject = mine.GetRef();
        if (InboxMessage* message = informer.PostMessage(subject, kMatchDayMessage, {subject})) {
            informer.MoveToMatchSlot(message);
        }
    }
    return 0;
}

// A plain sum that wraps at 32 bits and does not depend on list order, so the same fixtures in
// another order give the same value.
std::uint32_t FixtureList::Checksum() const {
    std::uint32_t sum = 0;
    for (Node* node = fixtures_.First(); node; node = node->next) sum += node->item->Checksum();
    return sum + date_.ToMinutes() + minutes_;
}

}  // namespace varnok
