#pragma once
// The type codes of object references and the per-type descriptor table:
// for every code 0..64 the language-table text that names the type and
// whether the type is a person.

#include <cstdint>

#include "base/string_table.h"

namespace varnok {

class StringTable;

// The type code of every object reference the game writes or tests. A code
// names a table of the world (the index is the row), a record of another
// system (the index is its serial or id) or, for a few, a party that has no
// record (the index carries a variant or nothing).
namespace ObjectType {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kPlayer = 3;
inline constexpr std::uint8_t kComputerManager = 4;
inline constexpr std::uint8_t kScout = 6;
inline constexpr std::uint8_t kCoach = 7;
inline constexpr std::uint8_t kPhysio = 8;
inline constexpr std::uint8_t kAgent = 9;
// Two codes name a club by its table index. kChairman is the club as a party
// that speaks and receives: the chairman, the board, the club's inbox; it
// resolves as the club of the same index. kClub is the club as a record: its
// squad, its finances, its table rows.
inline constexpr std::uint8_t kChairman = 13;
inline constexpr std::uint8_t kClub = 15;
// A fixture by its fixture id.
inline constexpr std::uint8_t kFixture = 14;
inline constexpr std::uint8_t kStadium = 16;
inline constexpr std::uint8_t kCity = 17;
inline constexpr std::uint8_t kCountry = 18;
// The source of a contract made without an offer (no record behind it):
// every staff contract names index 1000, a reset contract index 0.
inline constexpr std::uint8_t kDirectContractSource = 19;
// Two codes name a competition definition by its id: kLeagueDefinition a
// league-type definition, kCupDefinition a cup-type one (domestic cups,
// trophies and the European competitions). A running competition of either is
// a kCompetitionNode.
inline constexpr std::uint8_t kLeagueDefinition = 21;
inline constexpr std::uint8_t kCupDefinition = 38;
inline constexpr std::uint8_t kTactic = 22;
inline constexpr std::uint8_t kUserManager = 23;
inline constexpr std::uint8_t kCommercialManager = 26;
// The referees' body as a payee; index 2 takes a club's monthly charge per
// registered player.
inline constexpr std::uint8_t kReferee = 27;
// A finance party of a club's contracts and payments: its sponsor (with the
// club's index) or a fixed payer (with the payer's own index).
inline constexpr std::uint8_t kFinanceRecord = 28;
// Records of the offer list, keyed by the club's index. kClubShop,
// kMedicalCentre and kTrainingCentre are the facility offers (a club holds at
// most one of each); kOffer is a plain offer, kLoanOffer and kTransferOffer
// the offers of a loan or a transfer that the offer screens open.
inline constexpr std::uint8_t kOffer = 29;
inline constexpr std::uint8_t kClubShop = 30;
inline constexpr std::uint8_t kLoanOffer = 31;
inline constexpr std::uint8_t kTransferOffer = 32;
inline constexpr std::uint8_t kMedicalCentre = 33;
inline constexpr std::uint8_t kTrainingCentre = 60;
// The public and the press as the sender of a message (no object); whatever
// its index it resolves as the country kPublicCountry (world/main_countries.h).
inline constexpr std::uint8_t kPublic = 34;
// A transfer record by its serial number.
inline constexpr std::uint8_t kTransferRecord = 37;
// A loan by its serial number.
inline constexpr std::uint8_t kLoan = 54;
// A message subject that has no record; messages about it are removed with
// the club a user leaves.
inline constexpr std::uint8_t kClubBoundSubject = 57;
// A delivered inbox message by its slot.
inline constexpr std::uint8_t kInboxMessage = 59;
// The general news feed: the sender and subject of news that no person or
// club posts, and the recipient of messages meant for everyone (index 0 or
// 1, as each message sets it).
inline constexpr std::uint8_t kGeneralNews = 61;
// A club's supporters as a party of the manager's standing (index = club).
inline constexpr std::uint8_t kSupporters = 62;
// A running competition by its node id in the competition system.
inline constexpr std::uint8_t kCompetitionNode = 63;
// A link node of the competition system file (only while it is loaded). In
// that file the two node codes are written as the characters '?' and '@'.
inline constexpr std::uint8_t kCompetitionLink = 64;
// Not an object (beyond the descriptor table): the index is a plain number.
// A scene's fixed reference of this type is passed on unchanged, and screen
// lists use it for rows that carry a number instead of an object.
inline constexpr std::uint8_t kPlainValue = 65;
}  // namespace ObjectType

// The codes of the offer list: kOffer to kMedicalCentre, and kTrainingCentre.
constexpr bool IsOfferType(std::uint8_t type) {
    return (type >= ObjectType::kOffer && type <= ObjectType::kMedicalCentre) ||
           type == ObjectType::kTrainingCentre;
}

struct ObjectTypeInfo {
    // Flag bit 0: the type is a person.
    static constexpr std::uint32_t kPerson = 0x1;

    std::uint8_t code;
    // Language-table text naming the type.
    std::uint32_t nameId;
    std::uint32_t flags;
};

inline constexpr std::int32_t kObjectTypeCount = 65;
// The text of every code without a name of its own.
inline constexpr std::uint32_t kUnnamedTypeTextId = kNoTextId;

// The descriptor of a type code. Codes beyond the table (65 and up, which only
// damaged data carries) get the descriptor of an unnamed, non-person type.
const ObjectTypeInfo& GetObjectTypeInfo(std::uint8_t type);
// The whole table, kObjectTypeCount entries in code order.
const ObjectTypeInfo* ObjectTypeTable();
// True for the person types (2-11, 23 and 26).
bool IsPersonType(std::uint8_t type);
// The type's name from a language table: " " for type 0, else the table's
// text for the descriptor's id; null when there is no table or no such text.
const char* ObjectTypeName(std::uint8_t type, const StringTable* strings);

}  // namespace varnok
