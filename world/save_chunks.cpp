#include "world/save_chunks.h"

#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/fixture_system.h"
#include "competitions/season_figures.h"
#include "economy/contract_chunks.h"
#include "economy/loan.h"
#include "economy/offer_list.h"
#include "economy/transfer_list.h"
#include "economy/user_stadium.h"
#include "inbox/inbox_chunk.h"
#include "inbox/standing/standing_chunk.h"
#include "people/name_pools.h"
#include "people/player_database.h"
#include "people/stats_key_library.h"
#include "people/tactic.h"
#include "world/agent_table.h"
#include "world/clock_chunk.h"
#include "world/club_table.h"
#include "world/logged_user.h"
#include "world/manager_table.h"
#include "world/save_globals.h"
#include "world/stadium.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// The fixed order of the save file:
//    1 TIME                          clock
//    2 TACTICS                       tactic set
//    3 STADIUM                       stadiums
//    4 PNP_CS                        competition definitions
//    5 COMP_SYS                      competition system
//    6 FIX_SYS_HEAP, FIX_SYS         fixture system
//    7 PLRLIB                        statistics key library
//    8 CLUBS                         clubs
//    9 MANAGER                       computer managers
//   10 BOT_AM, PL_AM, PLAYER         players
//   11 USER                          users
//   12 CONUSER, CONSTAFF, CONSHOP, CONSPONS, CONTV, CONTRANS   contracts
//   13 FACCLUB, FACMED, FACTRAN      facility offers
//   14 TRANSFERS                     transfer list
//   15 SCOUT                         scouts
//   16 COACH                         coaches
//   17 PHYSIO                        physios
//   18 COM_MAN                       commercial managers
//   19 COMP_TRANS                    completed transfers
//   20 LOANS                         loans
//   21 USERSTAD                      user stadium
//   22 LOG_USER                      the logged-in user
//   23 GLOBALS                       world root
//   24 STANDINGS                     manager standing
//   25 INFORMER                      message manager
//   26 AGENTRNG, AGENTS              agents
//   27 ROSTERS                       the order of the clubs' roster members
//   28 NAMES                         the name pools
//   29 TRANSTATE                     the transfer list's generator and counters
//   30 SHEETS                        the clubs' team sheets
//   31 LASTSEASON                    the last season's figures
//   32 LOANSTATE, RECSLOTS           the loan serial; the transfer and loan slots
//   33 CHECKSUM                      world root (last: it sums what the others saved)
// A subsystem adds its row below at its position.
constexpr std::array kPairs{
    SaveChunkPair{1, {"TIME"}, &LoadTimeChunk, &SaveTimeChunk},
    SaveChunkPair{2, {"TACTICS"}, &LoadTacticsChunk, &SaveTacticsChunk},
    SaveChunkPair{3, {"STADIUM"}, &LoadStadiumChunk, &SaveStadiumChunk},
    SaveChunkPair{4, {"PNP_CS"}, &LoadPnpChunk, &SavePnpChunk},
    SaveChunkPair{5, {"COMP_SYS"}, &LoadCompetitionSystemChunk, &SaveCompetitionSystemChunk},
    SaveChunkPair{6, {"FIX_SYS_HEAP", "FIX_SYS"}, &LoadFixtureSystemChunk, &SaveFixtureSystemChunk},
    SaveChunkPair{7, {"PLRLIB"}, &LoadStatsKeyLibrary, &SaveStatsKeyLibrary},
    SaveChunkPair{8, {"CLUBS"}, &LoadClubsChunk, &SaveClubsChunk},
    SaveChunkPair{9, {"MANAGER"}, &LoadManagerChunk, &SaveManagerChunk},
    SaveChunkPair{10, {"BOT_AM", "PL_AM", "PLAYER"}, &LoadPlayerChunks, &SavePlayerChunks},
    SaveChunkPair{11, {"USER"}, &LoadUserChunk, &SaveUserChunk},
    SaveChunkPair{12,
                  {"CONUSER", "CONSTAFF", "CONSHOP", "CONSPONS", "CONTV", "CONTRANS"},
                  &LoadContractsChunks,
                  &SaveContractsChunks},
    SaveChunkPair{13, {"FACCLUB", "FACMED", "FACTRAN"}, &LoadOfferChunks, &SaveOfferChunks},
    SaveChunkPair{14, {"TRANSFERS"}, &LoadTransfersChunk, &SaveTransfersChunk},
    SaveChunkPair{15, {"SCOUT"}, &LoadScoutChunk, &SaveScoutChunk},
    SaveChunkPair{16, {"COACH"}, &LoadCoachChunk, &SaveCoachChunk},
    SaveChunkPair{17, {"PHYSIO"}, &LoadPhysioChunk, &SavePhysioChunk},
    SaveChunkPair{18, {"COM_MAN"}, &LoadComManChunk, &SaveComManChunk},
    SaveChunkPair{19, {"COMP_TRANS"}, &LoadTransferHistoryChunk, &SaveTransferHistoryChunk},
    SaveChunkPair{20, {"LOANS"}, &LoadLoansChunk, &SaveLoansChunk},
    SaveChunkPair{21, {"USERSTAD"}, &LoadUserStadiumChunk, &SaveUserStadiumChunk},
    SaveChunkPair{22, {"LOG_USER"}, &LoadLoggedUserChunk, &SaveLoggedUserChunk},
    SaveChunkPair{23, {"GLOBALS"}, &LoadGlobalsChunk, &SaveGlobalsChunk},
    SaveChunkPair{24, {"STANDINGS"}, &LoadStandingsChunk, &SaveStandingsChunk},
    SaveChunkPair{25, {"INFORMER"}, &LoadInbox, &SaveInbox},
    SaveChunkPair{26, {"AGENTRNG", "AGENTS"}, &LoadAgentChunks, &SaveAgentChunks},
    SaveChunkPair{27, {"ROSTERS"}, &LoadRosterOrderChunk, &SaveRosterOrderChunk},
    SaveChunkPair{28, {"NAMES"}, &LoadNamePoolsChunk, &SaveNamePoolsChunk},
    SaveChunkPair{29, {"TRANSTATE"}, &LoadTransferStateChunk, &SaveTransferStateChunk},
    SaveChunkPair{30, {"SHEETS"}, &LoadTeamSheetsChunk, &SaveTeamSheetsChunk},
    SaveChunkPair{31, {"LASTSEASON"}, &LoadLastSeasonChunk, &SaveLastSeasonChunk},
    SaveChunkPair{32, {"LOANSTATE", "RECSLOTS"}, &LoadLoanStateChunks, &SaveLoanStateChunks},
    SaveChunkPair{33, {"CHECKSUM"}, &LoadChecksumChunk, &SaveChecksumChunk},
};

// A pair inserted out of its place is caught at compile time.
template <std::size_t N>
constexpr bool InOrder(const std::array<SaveChunkPair, N>& pairs) {
    for (std::size_t i = 0; i < N; ++i) {
        if (pairs[i].position < 1 || pairs[i].position > kSaveChunkPositions) return false;
        if (i > 0 && pairs[i - 1].position >= pairs[i].position) return false;
    }
    return true;
}
static_assert(InOrder(kPairs), "save chunk pairs must keep the fixed order");

}  // namespace

std::span<const SaveChunkPair> SaveChunkPairs() {
    return kPairs;
}

std::int32_t RegisterWorldSaveChunks(SaveImage& image) {
    for (const SaveChunkPair& pair : kPairs) {
        if (!image.Register(pair.load, pair.save)) return 4;
    }
    return 0;
}

}  // namespace varnok
