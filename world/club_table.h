#pragma once
// The world's clubs table ("Clubs", 1,062 slots; slot 0 stays empty). A new
// game creates it empty; the clubs arrive league by league when each league
// directory's "CLUBS.BIN" is loaded, the first file that names a club
// defining it. The table saves and restores every club as the chunk "CLUBS"
// and sums their checksums for the save image.

#include <cstdint>
#include <span>

#include "base/world_table.h"
#include "people/club.h"

namespace varnok {

class SaveImage;
class WadArchive;

class ClubTable : public WorldTable<Club> {
public:
    static constexpr const char* kTableName = "Clubs";
    static constexpr const char* kLoadedTableName = "CLUBS";
    static constexpr std::int32_t kCapacity = 1062;
    static constexpr const char* kChunkName = "CLUBS";
    static constexpr std::int32_t kMissingFile = 13;

    // Create("Clubs", 1062): 0 or 4.
    std::int32_t CreateTable();
    // Wrapping sum of every club's checksum.
    std::uint32_t Checksum() const;

    // The clubs of "<directory>\CLUBS.BIN" read through the archive (loose
    // files only when null): 0; 13 when the file is missing; 4 for a bad
    // header, an index the table cannot take or a record a club refuses (the
    // clubs before it stay). A record whose slot is taken is skipped.
    std::int32_t LoadFile(const char* directory, WadArchive* archive);
    // The same from the file's bytes.
    std::int32_t LoadFileImage(std::span<const std::uint8_t> file);

    // The clubs of a league (every club for an empty reference) in slot
    // order, appended to the list (sized for them when it has no room yet);
    // the number appended, or the count without a list.
    std::int32_t ListLeagueClubs(ObjectRef league, IndexList* list);

    // Keeps the club's 34 best players by current rating; the others leave
    // the roster and become inactive.
    static void TrimSquad(Club& club);
    // The per-club start of a new game: the squad trimmed, the first squad
    // review scheduled (club index mod 20 days ahead), the manager's time in
    // post set one to four years back, the new game's injuries, the
    // manager's expectation from the team strength, and the team roles
    // picked afresh.
    static void KickstartClub(Club& club);
    // KickstartClub over every club, in slot order.
    void KickstartClubs();

    // Every clock step (not only new days): every club's daily update (4 as
    // soon as one answers non-zero), then RecountTransfers; 0. With mode 1
    // a table not created answers 0 at once.
    std::int32_t DailyUpdate(std::int32_t mode);
    // Each club's four transfer figures from the completed moves of the last
    // 365 days: moves and fees as the history's first club (buyer) and as
    // its second club (seller).
    void RecountTransfers();

    // The yearly squad pass (20 June): every generated player of a
    // computer club who is in no loan and no transfer leaves his club and
    // the player database; a human club loses them the same way only while
    // it has more than 16 players.
    void RemoveGeneratedPlayers();

    // The chunk's work on this table (see SaveClubsChunk).
    std::int32_t SaveChunk(SaveImage& image);
    std::int32_t LoadChunk(SaveImage& image);
};

// The clubs' part of the save chunk registry, on the current world's table.
// Saving writes one 320-byte record per club in slot order. Loading finds
// the chunk, empties the table as "CLUBS" (a count of 0 leaves it empty) and
// places each record at its club index (4 for an index the table refuses or
// a repeated one; the image's code for a failed read). 4 without a world.
std::int32_t SaveClubsChunk(SaveImage& image);

// A club's answer to a newly listed player: once the game has started and
// the club wants him (Club::WantsPlayer), it starts a bid for him with the
// bid it would make (TransferList::StartBid, fixed payment terms). 0, or 1
// when the world, the club or the player is missing.
std::int32_t BidForListedPlayer(Club& club, ObjectRef player);
// The same for a loan-listed player: the bid is due in 4 minutes and marked
// as a loan bid.
std::int32_t BidForLoanListedPlayer(Club& club, ObjectRef player);

// True when the club plays in the league, or for an empty reference.
std::int32_t ClubLeagueFilter(void* league, Club* club);
// True when the club's pending manager is the given reference.
std::int32_t ClubPendingManagerFilter(void* manager, Club* club);
std::int32_t LoadClubsChunk(SaveImage& image);

// The order of the clubs' roster members ("ROSTERS"): one 6-byte record per
// member (u16 club index, u16 member index, u8 member type, u8 0), club by
// club in slot order, each club's members in roster order. The rosters are
// rebuilt by the persons' own loads; this chunk, loaded after all of them,
// puts every roster back in the order its members joined. A file without the
// chunk (written before it existed) keeps the rebuilt order; records that
// name no club or no member are passed over. A world of more members than a
// chunk can count saves none.
std::int32_t SaveRosterOrderChunk(SaveImage& image);
std::int32_t LoadRosterOrderChunk(SaveImage& image);

// The clubs' team sheets ("SHEETS"): one 164-byte record per club with a
// sheet (u16 club index, u16 0, the sheet's 160-byte record), in slot order.
// A club keeps the line-up it picked until it needs a new one (a player gone,
// unfit or banned), so the sheets decide who plays, who takes the team roles
// and whom a watched match fields on the days after a load. A file without
// the chunk (written before it existed) leaves the sheets as the load made
// them, to be picked again; a record naming no club is passed over.
std::int32_t SaveTeamSheetsChunk(SaveImage& image);
std::int32_t LoadTeamSheetsChunk(SaveImage& image);

}  // namespace varnok
