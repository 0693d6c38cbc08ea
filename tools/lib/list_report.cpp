/*
 * Turns the result rows of a list request into text and parses the reference such a request is
 * about. FormatListRows writes the header and one line per row, taking the wording from
 * DescribeListRow. That function handles row types that stand for ranking entries, transfers or
 * bare numbers, and passes the rest to NameOf, which looks the object up by its type. An object
 * that cannot be found gives an empty or partial name and does not stop the report.
 */
#include "tools/lib/list_report.h"

#include <cstdio>
#include <cstdlib>

#include "base/list_row.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/transfer_list.h"
#include "people/club.h"
#include "people/person.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/request_processor.h"
#include "world/result_list.h"

namespace varnok {

namespace {

std::string PersonName(ObjectRef ref) {
    const Person* person = refs::ToPerson(ref);
    if (!person) return {};
    char name[128];
    person->GetFullName(name, sizeof name);
    return name;
}

std::string ClubName(ObjectRef ref) {
    const Club* club = ref.IsClub() ? refs::ToClub(ref) : nullptr;
    return club ? club->GetName() : std::string();
}

// Definitions, competitions and fixtures are looked up in `world`; people, clubs and countries go
// through the refs helpers, which are not given it.
std::string NameOf(const GameWorld& world, ObjectRef ref) {
    if (ref.IsNull()) return {};
    switch (ref.type) {
        case ObjectType::kPlayer:
        case ObjectType::kComputerManager:
        case ObjectType::kScout:
        case ObjectType::kCoach:
        case ObjectType::kPhysio:
        case ObjectType::kAgent:
        case ObjectType::kUserManager:
        case ObjectType::kCommercialManager:
            return PersonName(ref);
        case ObjectType::kChairman:
            // A chairman shares the index of his club, so the same index with the club type finds
            // the name.
            return "chairman of " + ClubName(ObjectRef(ref.index, ObjectType::kClub));
        case ObjectType::kClub:
            return ClubName(ref);
        case ObjectType::kCountry: {
            const Country* country = refs::ToCountry(ref);
            return country ? country->GetName() : std::string();
        }
        case ObjectType::kLeagueDefinition:
        case ObjectType::kCupDefinition: {
            const CompetitionDefinition* definition =
                world.Definitions().Find(static_cast<std::int32_t>(ref.index));
            return definition ? definition->GetName() : std::string();
        }
        case ObjectType::kCompetitionNode: {
            const Competition* competition = world.Competitions().GetCompetition(ref.index);
            return competition ? competition->GetName() : std::string();
        }
        case ObjectType::kFixture: {
            const FixtureSystem* fixtures = world.Competitions().GetFixtureSystem();
            const Fixture* fixture = fixtures ? fixtures->GetFixture(ref) : nullptr;
            if (!fixture) return {};
            const Club* home = fixture->GetHomeClub();
            const Club* away = fixture->GetAwayClub();
            return std::string(home ? home->GetName() : "?") + " v " + (away ? away->GetName() : "?");
        }
        default:
            return {};
    }
}

}  // namespace

// "5:12" gives type 5 and index 12. `ref` is written only after both numbers have passed.
bool ParseListSubject(const std::string& text, ObjectRef& ref) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    char* end = nullptr;
    const long type = std::strtol(text.c_str(), &end, 10);
    // The first number must end exactly at the colon, so "5x:12" is refused. The limits here and
    // below are those of the 8-bit type and 16-bit index, so the casts lose nothing.
    if (end != text.c_str() + colon || type < 0 || type > 255) return false;
    const long index = std::strtol(text.c_str() + colon + 1, &end, 10);
    // Trailing text as in "5:12a" leaves `end` short of the terminator. A number too large for
    // long is clamped by strtol and then fails the range test.
    if (*end != '\0' || index < 0 || index > 0xFFFF) return false;
    ref = ObjectRef(static_cast<std::uint16_t>(index), static_cast<std::uint8_t>(type));
    return true;
}

std::string DescribeListRow(const GameWorld& world, const RequestProcessor& processor, ObjectRef row,
                            ObjectRef secondary) {
    char text[256];
    switch (row.type) {
        case kRowClubDiscipline:
        case kRowAttendance:
        case kRowRegularPlayerRating: {
            // For these types the index is a position in the processor's ranking rows, and the
            // object to name is the one held in that entry.
            const ListRow* entry = processor.RankingRows().At(row.index);
            if (!entry) return "ranking entry " + std::to_string(row.index);
            std::snprintf(text, sizeof text, "%s (%u, %u, %u, %u)", NameOf(world, entry->ref).c_str(),
                          entry->keys[0], entry->keys[1], entry->keys[2], entry->keys[3]);
            return text;
        }
        case kRowTransfer: {
            // The index is checked before HistoryEntry is called; a row past the history gives an
            // empty text.
            if (row.index >= TransferList::kHistoryEntries) return {};
            const TransferHistoryEntry& entry = world.Transfers().HistoryEntry(row.index);
            // The temporary strings live until the snprintf call is over, so their c_str pointers
            // hold for its whole length. Longer text is cut to fit the buffer.
            std::snprintf(text, sizeof text, "%s to %s from %s, fee %u", PersonName(entry.player).c_str(),
                          ClubName(entry.buyer).c_str(),
                          entry.seller.IsClub() ? ClubName(entry.seller).c_str() : "no club", entry.fee);
            return text;
        }
        case kRowNumber:
        case kRowValue:
        case kRowMenuCode:
        case ObjectType::kInboxMessage:
            return std::to_string(row.index);
        default:
            break;
    }
    std::string name = NameOf(world, row);
    // The secondary reference is shown for fixtures only, in brackets after the two clubs.
    if (row.type == ObjectType::kFixture && !secondary.IsNull())
        name += " (" + NameOf(world, secondary) + ")";
    return name;
}

std::string FormatListRows(const GameWorld& world, const RequestProcessor& processor,
                           const ListRequest& request, std::int32_t code) {
    std::string out = "List " + std::to_string(code) + ": " +
                      std::to_string(request.count < 0 ? 0 : request.count) + " rows\n";
    // `count` may exceed the rows stored, so the loop also stops at `capacity`: a count of 35 with
    // a capacity of 20 gives a header of 35 rows and 20 lines. A negative count prints as 0 and no
    // lines.
    for (std::int32_t i = 0; i < request.count && i < request.capacity; ++i) {
        const ResultRow& row = request.rows[i];
        char line[64];
        // The index is padded to five places, the width of 65535, so the descriptions line up.
        std::snprintf(line, sizeof line, "%3d  %2u:%-5u ", i + 1, row.primary.type, row.primary.index);
        out += line;
        out += DescribeListRow(world, processor, row.primary, row.secondary);
        out += '\n';
    }
    return out;
}

}  // namespace varnok
