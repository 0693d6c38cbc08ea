/*
 * Builds, empties and tears down the root object that holds the simulation's tables, and keeps the
 * pointer through which other code finds the current world. Construction creates nearly all the
 * tables up front, makes the new world current and then runs the same reset that empties a used
 * one. The two match engines are the exception and appear on first request. The free functions at
 * the end go through the current-world pointer and cope with there being none.
 */
#include "world/game_world.h"

#include <cstring>

#include "base/random.h"
#include "base/string_table.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "economy/contract_list.h"
#include "economy/loan.h"
#include "economy/offer_list.h"
#include "economy/transfer_list.h"
#include "economy/tv_contract.h"
#include "economy/user_stadium.h"
#include "inbox/message_manager.h"
#include "inbox/scripts/script_actions.h"
#include "inbox/scripts/script_player.h"
#include "inbox/scripts/timer_table.h"
#include "inbox/standing/manager_standing.h"
#include "match/live/live_match.h"
#include "match/quick_match.h"
#include "people/name_pools.h"
#include "people/player_database.h"
#include "people/stats_key_library.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "world/agent_table.h"
#include "world/city.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/manager_table.h"
#include "world/request_processor.h"
#include "world/result_list.h"
#include "world/save_chunks.h"
#include "world/save_globals.h"
#include "world/save_image.h"
#include "world/stadium.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// Not owning. The world constructed last or made current last wins: after building A and then B it
// is B, destroying A leaves B, and destroying B leaves null, not A, until A.MakeCurrent() runs.
GameWorld* g_currentWorld = nullptr;

}  // namespace

GameWorld::GameWorld()
    : countries_(std::make_unique<CountryTable>()),
      cities_(std::make_unique<CityTable>()),
      stadiums_(std::make_unique<StadiumTable>()),
      managers_(std::make_unique<ManagerTable>()),
      scouts_(std::make_unique<ScoutTable>()),
      coaches_(std::make_unique<CoachTable>()),
      physios_(std::make_unique<PhysioTable>()),
      commercialManagers_(std::make_unique<CommercialManagerTable>()),
      clubs_(std::make_unique<ClubTable>()),
      players_(std::make_unique<PlayerDatabase>()),
      users_(std::make_unique<UserTable>()),
      resultList_(std::make_unique<ResultList>(*this)),
      requestProcessor_(std::make_unique<RequestProcessor>(*this)),
      tactics_(std::make_unique<TacticSet>()),
      contracts_(std::make_unique<ContractList>()),
      offers_(std::make_unique<OfferList>()),
      transfers_(std::make_unique<TransferList>()),
      loans_(std::make_unique<LoanTable>()),
      userStadium_(std::make_unique<UserStadium>()),
      agents_(std::make_unique<AgentTable>()),
      names_(std::make_unique<NamePools>()),
      informer_(std::make_unique<MessageManager>()),
      timers_(std::make_unique<TimerTable>()),
      ownScriptPlayer_(std::make_unique<ScriptPlayer>()),
      standing_(std::make_unique<ManagerStanding>()),
      saveImage_(std::make_unique<SaveImage>()),
      definitions_(std::make_unique<CompetitionDefinitionTable>()),
      competitions_(std::make_unique<CompetitionSystem>()),
      statsKeys_(std::make_unique<StatsKeyLibrary>()) {
    // A loaded GLOBALS chunk gives the world back its seed (a hook already
    // installed, by a test for one, stays).
    if (!WorldSeedRestoreHook) {
        // The hook writes to the world it is handed and captures nothing, so one installed hook
        // serves every world, even after the one that installed it is gone.
        WorldSeedRestoreHook = [](GameWorld& world, std::uint32_t seed) { world.worldSeed_ = seed; };
    }
    // Set before the two calls below, so code they reach through CurrentWorld() already finds this
    // world.
    g_currentWorld = this;
    RegisterActionHandlers();
    // Needs every table above to exist, since it dereferences them unchecked.
    Reset();
}

GameWorld::~GameWorld() {
    // Another world made current since then stays current.
    if (g_currentWorld == this) g_currentWorld = nullptr;
    // The published formatter may point into this world's settings and would dangle once they are
    // destroyed; one that belongs to another world is left alone.
    if (GetMoneyFormatter() == &settings_.money) PublishMoneyFormatter(nullptr);
    gameStarted_ = 0;
    languageStrings_.reset();
    worldStrings_.reset();
    informer_->ReleaseTexts();
}

void GameWorld::MakeCurrent() {
    g_currentWorld = this;
    definitions_->MakeCurrent();
    // The definition table and the competition system are switched along with the global pointer,
    // so that all three refer to the same world.
    competitions_->MakeCurrent();
}

QuickMatch& GameWorld::GetQuickMatch() {
    // Bound to this world for its whole life; Reset neither destroys nor resets it.
    if (!quickMatch_) quickMatch_ = std::make_unique<QuickMatch>(this);
    return *quickMatch_;
}

LiveMatch& GameWorld::GetLiveMatch() {
    if (!liveMatch_) liveMatch_ = std::make_unique<LiveMatch>();
    return *liveMatch_;
}

// Leaves the archive pointer, the daily update list and the request table as they were.
void GameWorld::Reset() {
    worldSeed_ = 0;
    std::memset(requestPath_, 0, sizeof(requestPath_));
    saveBuffers_ = SaveRequestBuffers{};
    busy_.store(kBusyIdle);
    gameStarted_ = 0;
    request_.store(0);
    preAdvance_ = nullptr;
    // A world that never had a watched match does not get one created just to be reset.
    if (liveMatch_) liveMatch_->Reset();
    postPass_ = nullptr;
    secondPostPass_ = nullptr;

    settings_.Reset();
    resultList_->Clear();
    resultList_->SetRequest(nullptr);
    requestProcessor_->Reset();

    // The tables in their fixed order.
    countries_->Clear();
    cities_->Clear();
    stadiums_->Clear();
    managers_->Clear();
    clubs_->Clear();
    players_->Clear();
    users_->Clear();
    scouts_->Clear();
    coaches_->Clear();
    physios_->Clear();
    commercialManagers_->Clear();

    clock_.ClearMinutes();
    tactics_->ResetAll();

    definitions_->Clear();
    competitions_->Clear();
    contracts_->Clear();
    // The contract list owned the deal and has just been emptied, so the old pointer must not be
    // kept.
    tvDeal_ = nullptr;
    offers_->Clear();
    transfers_->NewGame();
    loans_->Reset();
    userStadium_->Reset();
    agents_->Clear();
    names_->Destroy();

    informer_->Clear();
    timers_->Clear();
    ownScriptPlayer_->Reset();
    standing_->Reset();
    saveImage_->Reset();
    ResetHeldGlobals();
    statsKeys_->Reset();

    languageStrings_.reset();
    worldStrings_.reset();

    // Comes last, so random numbers drawn by any step above cannot shift the starting state. The
    // stored world seed stays 0 even though the generator starts from 54321.
    SetGlobalRandomState(kDefaultSeed);
}

std::int32_t GameWorld::RegisterSaveChunks() {
    return RegisterWorldSaveChunks(*saveImage_);
}

ScriptPlayer* GameWorld::GetUserScriptPlayer() const {
    UserManager* user = users_ ? users_->CurrentUser() : nullptr;
    // Points into the user's own record, so it follows whoever is the current user; it never falls
    // back to the world's own script player.
    return user ? &user->scriptPlayer : nullptr;
}

TvContract* GameWorld::TvDeal() const {
    // The stored pointer is only a candidate: it is returned only while the contract list still
    // holds it, so a deal removed there reads as null without anyone clearing the field.
    return tvDeal_ && contracts_->FindNode(tvDeal_) ? tvDeal_ : nullptr;
}

GameWorld* CurrentWorld() {
    return g_currentWorld;
}

const StringTable* WorldStrings() {
    GameWorld* world = CurrentWorld();
    // The table is borrowed: a reset or the world's destruction deletes it, so callers should
    // fetch it again rather than keep it.
    return world ? world->GetWorldStrings() : nullptr;
}

const StringTable* LanguageStrings() {
    GameWorld* world = CurrentWorld();
    return world ? world->GetLanguageStrings() : nullptr;
}

CalendarTexts CurrentCalendarTexts() {
    CalendarTexts texts;
    if (GameWorld* world = CurrentWorld()) {
        // After a reset this is null while the language still comes from the settings, so the two
        // fields need separate checks.
        texts.strings = world->GetLanguageStrings();
        texts.language = world->Language();
    }
    return texts;
}

}  // namespace varnok
