#pragma once
// The root of the simulation. The world owns every world table, the calendar
// and the string tables, and carries the words through which the screens and
// the core worker share it. Exactly one world is current at a time; every
// subsystem reaches it through CurrentWorld().
//
// Members are constructed in the order they are declared and destroyed in the
// reverse order. A new game (NewGame) empties the world and builds it from
// the world databases stage by stage; KickstartCompetitions is the second
// stage, run after a new game and after every successful load.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/packed_date.h"
#include "world/daily_pass.h"
#include "world/game_clock.h"
#include "world/world_settings.h"
#include "world/world_tick.h"

namespace varnok {

// The world's tables and systems are held through pointers so that the many
// files that include this header do not parse every subsystem's header: a
// file that uses a table includes that table's own header.
class AgentTable;
class CityTable;
class ClubTable;
class CoachTable;
class CommercialManagerTable;
class CompetitionDefinitionTable;
class CompetitionSystem;
class ContractList;
class CountryTable;
class LiveMatch;
class LoanTable;
class ManagerStanding;
class ManagerTable;
class MessageManager;
class NamePools;
class OfferList;
class PhysioTable;
class PlayerDatabase;
class QuickMatch;
class RequestProcessor;
class ResultList;
class SaveImage;
class ScoutTable;
class ScriptPlayer;
class StadiumTable;
class StatsKeyLibrary;
class StringTable;
class TacticSet;
class TimerTable;
class TransferList;
class TvContract;
class UserStadium;
class UserTable;
class WadArchive;

class GameWorld {
public:
    // A function the world calls with no arguments (before each advance of
    // the clock, after each completed day pass).
    using Hook = void (*)();

    // Busy word: what the core is doing.
    static constexpr std::int32_t kBusyIdle = 0;
    static constexpr std::int32_t kBusyAdvancing = 1;
    static constexpr std::int32_t kBusySorting = 2;
    static constexpr std::int32_t kBusyRebuilding = 3;
    static constexpr std::int32_t kBusyProcessing = 4;
    static constexpr std::int32_t kBusySaving = 6;
    static constexpr std::int32_t kBusyLoading = 7;
    static constexpr std::int32_t kBusyKickstart = 8;
    // A screen is storing a request (held only while it writes the words).
    static constexpr std::int32_t kBusyPosting = 9;

    // The seed a new game uses when given 0, and the global generator's state
    // after a reset.
    static constexpr std::uint32_t kDefaultSeed = 54321u;
    // NewGame's answer when the country or city database cannot be loaded.
    static constexpr std::int32_t kNewGameFailed = 4;
    static constexpr std::size_t kRequestPathSize = 256;

    static constexpr const char* kWorldStringsFile = "ASSETS\\WORLD\\STRING.SIN";
    static constexpr const char* kLanguageStringsFile = "P_STRING.SIN";

    // Constructs the members, makes this the current world and resets it.
    GameWorld();
    // Stops being the current world, deletes the string tables, then the
    // members in reverse order.
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // Makes this the current world.
    void MakeCurrent();

    // Empties the world: words, hooks and seed cleared, settings reset, every
    // table cleared, the clock's minute counts zeroed, the string tables
    // deleted, and the global generator's state set to 54321.
    void Reset();

    // Builds a new game from the world databases read through `archive`
    // (loose files only when null). `settings` (copied whole) gives the
    // language and the language folders; null means English with the
    // folders ".\english" .. ".\spanish". A seed of 0 means 54321; the global
    // generator is seeded with the seed's low 31 bits. `competitionOption` is
    // passed to the competition system's loader. 0, or 4 when the country or
    // city database cannot be loaded (the world is then half built and the
    // game not started). Every failed stage is written to the debug log.
    std::int32_t NewGame(PackedDate start, std::uint32_t seed, Hook preAdvance, Hook postPass,
                         const WorldSettings* settings, WadArchive* archive, std::int32_t competitionOption);

    // The second initialisation stage, after a new game (afterLoad 0) or a
    // successful load (afterLoad 1). Does nothing while the core is busy with
    // anything but loading. 0; 4 when a new game's season needs more
    // fixtures than the fixture table holds (the log names the competition
    // and the count): the game is then not started.
    std::int32_t KickstartCompetitions(std::int32_t afterLoad);

    // Members.
    WorldSettings& Settings() { return settings_; }
    const WorldSettings& Settings() const { return settings_; }
    CountryTable& Countries() { return *countries_; }
    CityTable& Cities() { return *cities_; }
    const CityTable& Cities() const { return *cities_; }
    StadiumTable& Stadiums() { return *stadiums_; }
    const StadiumTable& Stadiums() const { return *stadiums_; }
    const CountryTable& Countries() const { return *countries_; }
    // The computer managers ("PnP Managers").
    ManagerTable& Managers() { return *managers_; }
    // The users table (the human players).
    UserTable& Users() { return *users_; }
    const UserTable& Users() const { return *users_; }
    const ManagerTable& Managers() const { return *managers_; }
    // The pools of club staff ("Scouts", "Coaches", "Physios", "ComMans")
    // and the players' agents ("Agents").
    ScoutTable& Scouts() { return *scouts_; }
    const ScoutTable& Scouts() const { return *scouts_; }
    CoachTable& Coaches() { return *coaches_; }
    const CoachTable& Coaches() const { return *coaches_; }
    PhysioTable& Physios() { return *physios_; }
    const PhysioTable& Physios() const { return *physios_; }
    CommercialManagerTable& CommercialManagers() { return *commercialManagers_; }
    const CommercialManagerTable& CommercialManagers() const { return *commercialManagers_; }
    AgentTable& Agents() { return *agents_; }
    const AgentTable& Agents() const { return *agents_; }
    // The name pools invented people draw their names from (built at every
    // kick-start).
    NamePools& Names() { return *names_; }
    const NamePools& Names() const { return *names_; }
    // Every club of the world ("Clubs").
    ClubTable& Clubs() { return *clubs_; }
    const ClubTable& Clubs() const { return *clubs_; }
    // The world's 28 tactic slots.
    TacticSet& Tactics() { return *tactics_; }
    const TacticSet& Tactics() const { return *tactics_; }
    // Every player of the world ("Players").
    PlayerDatabase& Players() { return *players_; }
    const PlayerDatabase& Players() const { return *players_; }
    // The one quick match that plays every fixture nobody watches (made on
    // first use).
    QuickMatch& GetQuickMatch();
    // The watched match, made on first use; a world reset resets it.
    LiveMatch& GetLiveMatch();
    // The players' packed match figures shared by every match report.
    StatsKeyLibrary& StatsKeys() { return *statsKeys_; }
    const StatsKeyLibrary& StatsKeys() const { return *statsKeys_; }
    GameClock& Clock() { return clock_; }
    const GameClock& Clock() const { return clock_; }
    // Every running contract.
    ContractList& Contracts() { return *contracts_; }
    const ContractList& Contracts() const { return *contracts_; }
    // The television deal (kept in the contract list, which owns it); null
    // when there is none or it is no longer listed.
    TvContract* TvDeal() const;
    void SetTvDeal(TvContract* deal) { tvDeal_ = deal; }
    // The transfer negotiations and the history of completed moves.
    TransferList& Transfers() { return *transfers_; }
    const TransferList& Transfers() const { return *transfers_; }
    // Every club's facility records.
    OfferList& Offers() { return *offers_; }
    const OfferList& Offers() const { return *offers_; }
    // The user's stadium project.
    UserStadium& GetUserStadium() { return *userStadium_; }
    const UserStadium& GetUserStadium() const { return *userStadium_; }
    // The player loans.
    LoanTable& Loans() { return *loans_; }
    const LoanTable& Loans() const { return *loans_; }
    // The save file writer and reader (its chunk registry is emptied by Reset).
    SaveImage& Image() { return *saveImage_; }
    const SaveImage& Image() const { return *saveImage_; }
    // Registers every save chunk pair with the save image, in the fixed
    // order. 0, or 4 when the image refuses one.
    std::int32_t RegisterSaveChunks();
    // The message manager: the inbox and the message definitions (m_informer).
    MessageManager& Informer() { return *informer_; }
    // The script timers (not saved; cleared by a reset and a new game).
    TimerTable& Timers() { return *timers_; }
    const TimerTable& Timers() const { return *timers_; }
    // The world's own script player (never runs a script) and the current
    // user's, null without a current user.
    ScriptPlayer* GetUserScriptPlayer() const;
    // What the people around the human manager think of him.
    ManagerStanding& Standing() { return *standing_; }
    const ManagerStanding& Standing() const { return *standing_; }
    const MessageManager& Informer() const { return *informer_; }
    // Every competition definition of the game (the definition table).
    CompetitionDefinitionTable& Definitions() { return *definitions_; }
    const CompetitionDefinitionTable& Definitions() const { return *definitions_; }
    // Every running competition of the game ("Comp Sys").
    CompetitionSystem& Competitions() { return *competitions_; }
    const CompetitionSystem& Competitions() const { return *competitions_; }
    // The two string tables a new game loads; null before that.
    StringTable* GetWorldStrings() const { return worldStrings_.get(); }
    StringTable* GetLanguageStrings() const { return languageStrings_.get(); }

    // The game language (1 English .. 7 Dutch).
    std::int32_t Language() const { return settings_.language; }
    // The archive the world files are read through (not owned); null: loose files.
    WadArchive* Archive() const { return archive_; }
    std::uint32_t WorldSeed() const { return worldSeed_; }
    // 1 after a completed new game or a good load; 0 before, and after a
    // load that failed with any code (the world may then hold part of the
    // refused file). A world that is not started refuses ticks, worker
    // starts and saves; it still accepts a load or a new game.
    std::int32_t GameStarted() const { return gameStarted_.load(); }
    const char* RequestPath() const { return requestPath_; }

    Hook PreAdvanceHook() const { return preAdvance_; }
    Hook PostPassHook() const { return postPass_; }
    Hook SecondPostPassHook() const { return secondPostPass_; }
    void SetSecondPostPassHook(Hook hook) { secondPostPass_ = hook; }

    // One step of the core: serves a pending request or advances the clock
    // and runs the daily pass (world_tick.cpp). `minutes` is the step when no
    // target minute is set; `mode` goes to the daily pass. The step's result,
    // 0 when there is nothing to report or the core is busy.
    std::int32_t Tick(std::int32_t minutes, std::int32_t mode);
    // The core worker's step: Tick(0, 0), then the clock's hold and
    // step-done bits are cleared while the busy word is still held. Nothing
    // at all happens while the busy word is taken.
    std::int32_t WorkerTick();
    // Runs the daily updates in their order: 0 or the first non-zero result.
    std::int32_t DailyPass(std::int32_t mode);
    // Post a load or save of `path` with the block buffer `buffer` of `size`
    // bytes (`secondBuffer` is passed on unused). 1, or 0 with nothing
    // stored while the core is busy, when the path is null or longer than
    // kRequestPathSize - 1 characters, or (a save) when the world is not
    // started. A request already pending is replaced.
    std::int32_t RequestLoad(const char* path, std::uint8_t* buffer, void* secondBuffer, std::int32_t size);
    std::int32_t RequestSave(const char* path, std::uint8_t* buffer, void* secondBuffer, std::int32_t size);
    // Posts a request code when both the busy and the request word are 0: 1,
    // else 0.
    std::int32_t PostRequest(std::int32_t code);
    // The daily updates and request handlers this world runs (the game's own
    // from construction on; kept by Reset).
    DailyPassList& DailyUpdates() { return dailyUpdates_; }
    RequestTable& Requests() { return requests_; }
    // The buffers of the pending load or save request.
    const SaveRequestBuffers& SaveBuffers() const { return saveBuffers_; }

    // The result list the screens' list requests are sorted and rebuilt in,
    // and the request processor that fills them by code (requests 1, 2, 3).
    ResultList& Lists() { return *resultList_; }
    RequestProcessor& Processor() { return *requestProcessor_; }

    // The busy and request words shared by the screens and the core worker.
    std::int32_t BusyWord() const { return busy_.load(); }
    void SetBusyWord(std::int32_t value) { busy_.store(value); }
    // The busy word itself, for code that watches it from another thread.
    std::atomic<std::int32_t>& BusyWordRef() { return busy_; }
    std::int32_t RequestWord() const { return request_.load(); }
    void SetRequestWord(std::int32_t value) { request_.store(value); }

private:
    friend struct NewGameStages;

    std::int32_t RunTick(std::int32_t minutes, std::int32_t mode, bool workerStep);
    std::int32_t ServeRequest(const RequestHandler& handler, bool workerStep);
    std::int32_t AdvanceTime(std::int32_t minutes, std::int32_t mode, bool workerStep);
    // Ends a step: the worker's clock bits cleared, then the busy word
    // released when `release`. Answers `result`.
    std::int32_t FinishStep(std::int32_t result, bool release, bool workerStep);
    std::int32_t PostSaveRequest(std::int32_t code, const char* path, std::uint8_t* buffer,
                                 void* secondBuffer, std::int32_t size);

    WorldSettings settings_;
    std::unique_ptr<CountryTable> countries_;
    std::unique_ptr<CityTable> cities_;
    std::unique_ptr<StadiumTable> stadiums_;
    std::unique_ptr<ManagerTable> managers_;
    std::unique_ptr<ScoutTable> scouts_;
    std::unique_ptr<CoachTable> coaches_;
    std::unique_ptr<PhysioTable> physios_;
    std::unique_ptr<CommercialManagerTable> commercialManagers_;
    std::unique_ptr<ClubTable> clubs_;
    std::unique_ptr<PlayerDatabase> players_;
    std::unique_ptr<UserTable> users_;
    std::unique_ptr<ResultList> resultList_;
    std::unique_ptr<RequestProcessor> requestProcessor_;
    std::unique_ptr<TacticSet> tactics_;
    std::unique_ptr<QuickMatch> quickMatch_;
    std::unique_ptr<LiveMatch> liveMatch_;
    std::unique_ptr<StringTable> worldStrings_;
    std::unique_ptr<StringTable> languageStrings_;
    GameClock clock_;
    std::unique_ptr<ContractList> contracts_;
    TvContract* tvDeal_ = nullptr;
    std::unique_ptr<OfferList> offers_;
    std::unique_ptr<TransferList> transfers_;
    std::unique_ptr<LoanTable> loans_;
    std::unique_ptr<UserStadium> userStadium_;
    std::unique_ptr<AgentTable> agents_;
    std::unique_ptr<NamePools> names_;
    std::unique_ptr<MessageManager> informer_;
    std::unique_ptr<TimerTable> timers_;
    std::unique_ptr<ScriptPlayer> ownScriptPlayer_;
    std::unique_ptr<ManagerStanding> standing_;
    std::unique_ptr<SaveImage> saveImage_;
    std::unique_ptr<CompetitionDefinitionTable> definitions_;
    std::unique_ptr<CompetitionSystem> competitions_;
    std::unique_ptr<StatsKeyLibrary> statsKeys_;

    char requestPath_[kRequestPathSize] = {};
    std::uint32_t worldSeed_ = 0;
    // Read by the screens' thread while the core worker loads.
    std::atomic<std::int32_t> gameStarted_{0};
    Hook preAdvance_ = nullptr;
    Hook postPass_ = nullptr;
    Hook secondPostPass_ = nullptr;
    std::atomic<std::int32_t> busy_{kBusyIdle};
    std::atomic<std::int32_t> request_{0};
    WadArchive* archive_ = nullptr;
    DailyPassList dailyUpdates_ = DailyPassList::Standard();
    RequestTable requests_ = RequestTable::Standard();
    SaveRequestBuffers saveBuffers_;
};

// The current world, or null when none exists.
GameWorld* CurrentWorld();

// The current world's string tables; null when there is no world or no table.
const StringTable* WorldStrings();
const StringTable* LanguageStrings();
// The calendar texts of the current world (its language table and language);
// no table and language 1 when there is no world.
CalendarTexts CurrentCalendarTexts();

}  // namespace varnok
