#include "world/new_game.h"

#include <array>
#include <new>
#include <string>

#include "base/output_hooks.h"
#include "base/random.h"
#include "base/string_table.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/season_fixtures.h"
#include "economy/contract_list.h"
#include "economy/loan.h"
#include "economy/offer_list.h"
#include "economy/tv_contract.h"
#include "inbox/message_manager.h"
#include "inbox/scripts/script_actions.h"
#include "inbox/standing/manager_standing.h"
#include "match/live/formation_data.h"
#include "people/name_pools.h"
#include "people/player_database.h"
#include "people/team_sheet.h"
#include "world/agent_table.h"
#include "world/city.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/manager_table.h"
#include "world/stadium.h"
#include "world/staff_tables.h"
#include "world/user_table.h"

namespace varnok {

std::int32_t SilentProgress(const char* /*text*/) {
    return 1;
}

ProgressHook NewGameProgressHook = &SilentProgress;

namespace {

void Progress(const char* text) {
    ProgressHook hook = NewGameProgressHook ? NewGameProgressHook : &SilentProgress;
    hook(text);
}

// How a stage's result is reported.
enum class ResultUse {
    kIgnored,        // nothing is reported
    kFatal,          // non-zero: "Problem\n" and the new game fails; 0: nothing
    kOkWhenZero,     // "OK\n" when 0; a failure only reaches the log
    kOkOrProblem,    // "OK\n" when 0, else "Problem\n"
    kOkWhenNonZero,  // "OK\n" when non-zero, else "Problem\n"
};

struct StageArgs {
    std::int32_t competitionOption = 0;
    std::int32_t afterLoad = 0;
};

struct Stage {
    // The stage's place in the fixed order; stages added later slot in by it.
    std::int32_t number;
    // Announced before the stage runs; null announces nothing.
    const char* progressText;
    std::int32_t (*run)(GameWorld& world, const StageArgs& args);
    ResultUse use;
    // Kick-start steps only: skipped after a load.
    bool newGameOnly = false;
};

// The stage's name for the log: its progress text without the line ending.
std::string StageLabel(const Stage& stage) {
    if (!stage.progressText) return "stage " + std::to_string(stage.number);
    std::string label = stage.progressText;
    while (!label.empty() && (label.back() == '\n' || label.back() == '\r')) label.pop_back();
    return label;
}

void LogStageLine(const char* phase, const Stage& stage, const std::string& what) {
    std::string line = std::string(phase) + ": " + StageLabel(stage) + ": " + what;
    WriteDebugLine(line.c_str());
}

void LogProblem(const char* phase, const Stage& stage, std::int32_t result) {
    LogStageLine(phase, stage, "Problem (result " + std::to_string(result) + ")");
}

// Runs one stage and reports its result; false when the stage is fatal and failed.
bool RunStage(GameWorld& world, const Stage& stage, const StageArgs& args, const char* phase) {
    if (stage.progressText) Progress(stage.progressText);
    const std::int32_t result = stage.run(world, args);
    bool ok = true;
    switch (stage.use) {
        case ResultUse::kIgnored:
            return true;
        case ResultUse::kFatal:
        case ResultUse::kOkOrProblem:
        case ResultUse::kOkWhenZero:
            ok = result == 0;
            break;
        case ResultUse::kOkWhenNonZero:
            ok = result != 0;
            break;
    }
    if (ok) {
        if (stage.use != ResultUse::kFatal) Progress(kProgressOk);
        return true;
    }
    if (stage.use != ResultUse::kOkWhenZero) Progress(kProgressProblem);
    LogProblem(phase, stage, result);
    return stage.use != ResultUse::kFatal;
}

constexpr const char* kNewGamePhase = "New game";
constexpr const char* kKickstartPhase = "Kick-start";

}  // namespace

// The stage actions; a friend of the world.
struct NewGameStages {
    // A string table whose files could not be read still counts as loaded
    // (every text reads as none); the log says what was missing.
    static void LogLoadError(const char* label, const StringTable& table) {
        if (table.GetLoadError().empty()) return;
        std::string line = std::string(kNewGamePhase) + ": " + label + ": " + table.GetLoadError();
        WriteDebugLine(line.c_str());
    }

    static std::int32_t InitWorldStrings(GameWorld& world, const StageArgs&) {
        world.worldStrings_.reset(new (std::nothrow) StringTable());
        if (!world.worldStrings_) return kTableFailed;
        world.worldStrings_->Load(GameWorld::kWorldStringsFile, 0, world.archive_);
        LogLoadError("Init m_strings", *world.worldStrings_);
        return kTableOk;
    }

    static std::int32_t InitLanguageStrings(GameWorld& world, const StageArgs&) {
        world.languageStrings_.reset(new (std::nothrow) StringTable());
        if (!world.languageStrings_) return kTableFailed;
        // Without a folder the path would name the root of the file system;
        // the table then stays empty instead.
        std::string_view dir = world.settings_.CurrentLanguageDir();
        if (dir.empty()) {
            std::string line = std::string(kNewGamePhase) + ": Init m_pstrings: no folder for language " +
                               std::to_string(world.settings_.language);
            WriteDebugLine(line.c_str());
            return kTableOk;
        }
        std::string path = std::string(dir) + "\\" + GameWorld::kLanguageStringsFile;
        world.languageStrings_->Load(path.c_str(), 0, world.archive_);
        LogLoadError("Init m_pstrings", *world.languageStrings_);
        return kTableOk;
    }

    // A failed load leaves the game without messages; the manager logs why.
    static std::int32_t InitUserLog(GameWorld&, const StageArgs&) {
        GetLoggedUser().ResetForNewGame();
        return 0;
    }
    // The script timers start empty; the action table is filled (a second
    // registration changes nothing).
    static std::int32_t InitEmotions(GameWorld& world, const StageArgs&) {
        world.timers_->Clear();
        RegisterActionHandlers();
        return 0;
    }
    // The characters' questions of standing.r2 (none without the file).
    static std::int32_t InitStandings(GameWorld& world, const StageArgs&) {
        const std::int32_t result = world.standing_->Load(world.archive_);
        if (!world.standing_->LoadNote().empty()) {
            std::string line =
                std::string(kNewGamePhase) + ": Initialising Standings: " + world.standing_->LoadNote();
            WriteDebugLine(line.c_str());
        }
        return result;
    }
    static std::int32_t InitUsers(GameWorld& world, const StageArgs&) {
        return world.users_->Create(UserTable::kNewGameCapacity);
    }
    static std::int32_t InitInformer(GameWorld& world, const StageArgs&) {
        return world.informer_->Init(world.settings_.CurrentLanguageDir(), world.archive_);
    }

    static std::int32_t InitCountries(GameWorld& world, const StageArgs&) {
        return LoadCountries(*world.countries_, world.archive_);
    }

    static std::int32_t InitCities(GameWorld& world, const StageArgs&) {
        return LoadCitiesBin(*world.cities_, world.archive_);
    }

    static std::int32_t InitStadiums(GameWorld& world, const StageArgs&) {
        return LoadStadiumsBin(*world.stadiums_, world.archive_);
    }

    static std::int32_t InitManagers(GameWorld& world, const StageArgs&) {
        return world.managers_->LoadFile(world.archive_);
    }

    static std::int32_t KickstartManagers(GameWorld& world, const StageArgs&) {
        world.managers_->KickstartManagers();
        return 0;
    }

    static std::int32_t InitTactics(GameWorld& world, const StageArgs&) {
        return LoadTactics(*world.tactics_, world.archive_);
    }

    // The clubs themselves come from each league folder's club file when the
    // competition definitions load their folders.
    static std::int32_t InitClubs(GameWorld& world, const StageArgs&) { return world.clubs_->CreateTable(); }

    // The pools are built from the players then in the world after a new
    // game, and after a load of a file that did not keep them.
    static std::int32_t BuildNamePools(GameWorld& world, const StageArgs& args) {
        if (args.afterLoad != 0 && world.names_->Restored()) return 0;
        world.names_->Build();
        return 0;
    }

    static std::int32_t CreateScouts(GameWorld& world, const StageArgs&) {
        return world.scouts_->CreateScouts();
    }
    static std::int32_t CreateCoaches(GameWorld& world, const StageArgs&) {
        return world.coaches_->CreateCoaches();
    }
    static std::int32_t CreatePhysios(GameWorld& world, const StageArgs&) {
        return world.physios_->CreatePhysios();
    }
    static std::int32_t CreateCommercialManagers(GameWorld& world, const StageArgs&) {
        return world.commercialManagers_->CreateCommercialManagers();
    }
    // Agents are made anew after a new game and after a load of a file that
    // did not keep them. After a load the players keep the agents their
    // records hold, and the table's draws leave the global generator as the
    // save had it, so a loaded game goes on as the saved one would have.
    static std::int32_t CreateAgents(GameWorld& world, const StageArgs& args) {
        if (args.afterLoad != 0 && world.agents_->Restored()) return 0;
        const std::uint32_t state = GlobalRandomState();
        const std::int32_t result = world.agents_->CreateAgents(args.afterLoad == 0);
        if (args.afterLoad != 0) SetGlobalRandomState(state);
        return result;
    }

    static std::int32_t InitNationalSquads(GameWorld&, const StageArgs&) { return CreateNationalSquads(); }

    // The players themselves come from each data folder's player file when
    // the competition definitions load their folders.
    static std::int32_t InitPlayers(GameWorld& world, const StageArgs&) { return world.players_->Create(); }

    // The definitions of "competitions.bin"; without them no competition
    // has a definition and none takes part.
    static std::int32_t InitDefinitions(GameWorld& world, const StageArgs&) {
        return world.definitions_->LoadDefinitions(world.archive_);
    }

    // The chosen countries' definitions load the clubs and players of their
    // league directories, then the world directory's.
    static std::int32_t StartDefinitions(GameWorld& world, const StageArgs&) {
        return world.definitions_->Init(world.archive_);
    }

    // The competitions of "varnok.cob"; a failed load leaves the system
    // empty and the game goes on without competitions.
    static std::int32_t InitCompetitionSystem(GameWorld& world, const StageArgs& args) {
        return world.competitions_->Load(CompetitionSystem::kFileName, args.competitionOption);
    }

    static std::int32_t KickstartClubs(GameWorld& world, const StageArgs&) {
        world.clubs_->KickstartClubs();
        return 0;
    }

    static std::int32_t KickstartCompetitionTables(GameWorld& world, const StageArgs&) {
        return world.competitions_->KickstartTables();
    }

    // A season whose schedules need more fixtures than the fixture table
    // holds would lose the rest without a word: the new game is refused.
    static std::int32_t CheckSeasonFixtures(GameWorld& world, const StageArgs&) {
        std::string problem;
        if (SeasonFixturesFit(*world.competitions_, &problem)) return 0;
        WriteDebugLine((std::string(kKickstartPhase) + ": " + problem).c_str());
        return GameWorld::kNewGameFailed;
    }

    static std::int32_t InitContracts(GameWorld& world, const StageArgs&) {
        world.contracts_->Clear();
        world.transfers_->NewGame();
        return 0;
    }

    static std::int32_t InitFacilities(GameWorld& world, const StageArgs&) {
        world.offers_->Clear();
        return 0;
    }

    static std::int32_t InitTvContract(GameWorld&, const StageArgs&) {
        return TvContract::CreateForNewGame();
    }

    static std::int32_t InitLoans(GameWorld& world, const StageArgs&) {
        world.loans_->Reset();
        return 0;
    }

    static std::int32_t FinishKickstart(GameWorld& world, const StageArgs&) {
        world.busy_.store(GameWorld::kBusyIdle);
        return 0;
    }

    static void ApplySettings(GameWorld& world, const WorldSettings* settings) {
        if (settings) {
            world.settings_ = *settings;
            world.settings_.money.SetCurrencyForLanguage(world.settings_.language);
        } else {
            world.settings_.language = 1;
            world.settings_.SetLanguageDir(1, ".\\english");
            world.settings_.SetLanguageDir(2, ".\\french");
            world.settings_.SetLanguageDir(3, ".\\german");
            world.settings_.SetLanguageDir(4, ".\\italian");
            world.settings_.SetLanguageDir(5, ".\\spanish");
            world.settings_.money.SetCurrency(MoneyFormatter::kPounds);
        }
        PublishMoneyFormatter(&world.settings_.money);
    }

    static void Seed(GameWorld& world, std::uint32_t seed) {
        if (seed == 0) seed = GameWorld::kDefaultSeed;
        SetGlobalRandomState(seed & 0x7FFFFFFFu);
        world.worldSeed_ = seed;
    }

    static void Start(GameWorld& world) { world.gameStarted_ = 1; }
};

namespace {

// The new game's stages in their fixed order.
constexpr std::array kNewGameStages{
    Stage{1, "Init m_strings\n", &NewGameStages::InitWorldStrings, ResultUse::kIgnored},
    Stage{2, "Init m_pstrings\n", &NewGameStages::InitLanguageStrings, ResultUse::kIgnored},
    Stage{3, nullptr, &NewGameStages::InitUserLog, ResultUse::kIgnored},
    Stage{4, "Init m_informer\n", &NewGameStages::InitInformer, ResultUse::kIgnored},
    Stage{5, "Initialising Countries", &NewGameStages::InitCountries, ResultUse::kFatal},
    Stage{6, "PnP Initialise Cities\n", &NewGameStages::InitCities, ResultUse::kFatal},
    Stage{8, "PnP Initialise Tactics\n", &NewGameStages::InitTactics, ResultUse::kOkWhenZero},
    Stage{9, "PnP Initialise Stadiums\n", &NewGameStages::InitStadiums, ResultUse::kOkWhenZero},
    Stage{10, "PnP Initialise Managers\n", &NewGameStages::InitManagers, ResultUse::kOkWhenZero},
    Stage{11, "Part 1 - Initialise PNP Competitions\n", &NewGameStages::InitDefinitions,
          ResultUse::kOkWhenZero},
    Stage{12, "PnP Initialise Competition System\n", &NewGameStages::InitCompetitionSystem,
          ResultUse::kOkWhenZero},
    Stage{13, "PnP Initialise Clubs\n", &NewGameStages::InitClubs, ResultUse::kOkWhenZero},
    Stage{14, "PnP Initialise Players\n", &NewGameStages::InitPlayers, ResultUse::kOkWhenZero},
    Stage{15, "Init Emotions\n", &NewGameStages::InitEmotions, ResultUse::kIgnored},
    Stage{16, "Initialising Users\n", &NewGameStages::InitUsers, ResultUse::kOkOrProblem},
    Stage{17, "Init contracts\n", &NewGameStages::InitContracts, ResultUse::kIgnored},
    Stage{18, "Init facilities\n", &NewGameStages::InitFacilities, ResultUse::kIgnored},
    Stage{20, "Init loan offers\n", &NewGameStages::InitLoans, ResultUse::kIgnored},
    Stage{21, "Init m_tvcontract\n", &NewGameStages::InitTvContract, ResultUse::kIgnored},
    Stage{22, "Initialising Standings\n", &NewGameStages::InitStandings, ResultUse::kOkWhenNonZero},
};

// The kick-start's steps in their fixed order.
constexpr std::array kKickstartSteps{
    Stage{1, "PnP Initialise PNP Competitions\n", &NewGameStages::StartDefinitions, ResultUse::kOkOrProblem,
          true},
    Stage{2, nullptr, &NewGameStages::KickstartManagers, ResultUse::kIgnored, true},
    Stage{3, "Init Name Generator\n", &NewGameStages::BuildNamePools, ResultUse::kIgnored},
    Stage{4, "Initialising Scouts\n", &NewGameStages::CreateScouts, ResultUse::kOkOrProblem, true},
    Stage{5, "Initialising Coaches\n", &NewGameStages::CreateCoaches, ResultUse::kOkOrProblem, true},
    Stage{6, "Initialising Physios\n", &NewGameStages::CreatePhysios, ResultUse::kOkOrProblem, true},
    Stage{7, "Init m_agents\n", &NewGameStages::CreateAgents, ResultUse::kOkOrProblem},
    Stage{8, "Initialising Commercial Managers\n", &NewGameStages::CreateCommercialManagers,
          ResultUse::kOkOrProblem, true},
    Stage{9, "Init International Teams\n", &NewGameStages::InitNationalSquads, ResultUse::kOkOrProblem},
    Stage{10, nullptr, &NewGameStages::KickstartClubs, ResultUse::kIgnored, true},
    Stage{11, "Kickstarting All League Comps\n", &NewGameStages::KickstartCompetitionTables,
          ResultUse::kIgnored, true},
    Stage{12, nullptr, &NewGameStages::CheckSeasonFixtures, ResultUse::kFatal, true},
    Stage{13, "Core Part 2 - Completed Sucessfully\n", &NewGameStages::FinishKickstart, ResultUse::kIgnored},
};

// A stage inserted out of its place is caught at compile time.
template <std::size_t N>
constexpr bool InOrder(const std::array<Stage, N>& stages) {
    for (std::size_t i = 1; i < N; ++i) {
        if (stages[i - 1].number >= stages[i].number) return false;
    }
    return true;
}
static_assert(InOrder(kNewGameStages) && InOrder(kKickstartSteps));

}  // namespace

std::int32_t GameWorld::NewGame(PackedDate start, std::uint32_t seed, Hook preAdvance, Hook postPass,
                                const WorldSettings* settings, WadArchive* archive,
                                std::int32_t competitionOption) {
    // The caller may pass this world's own settings, which Reset clears.
    WorldSettings given;
    if (settings) given = *settings;

    MakeCurrent();
    Reset();
    archive_ = archive;
    preAdvance_ = preAdvance;
    postPass_ = postPass;
    NewGameStages::ApplySettings(*this, settings ? &given : nullptr);
    NewGameStages::Seed(*this, seed);
    RegisterSaveChunks();
    clock_.StartNewGame(start);

    StageArgs args;
    args.competitionOption = competitionOption;
    for (const Stage& stage : kNewGameStages) {
        if (!RunStage(*this, stage, args, kNewGamePhase)) return kNewGameFailed;
    }
    // The watched match's formations and position table end the set-up.
    LoadFormationData();
    NewGameStages::Start(*this);
    return 0;
}

std::int32_t GameWorld::KickstartCompetitions(std::int32_t afterLoad) {
    // Runs from idle (a new game) or from a load in progress; anything else
    // means the core is busy with other work.
    std::int32_t expected = kBusyIdle;
    if (!busy_.compare_exchange_strong(expected, kBusyKickstart)) {
        if (expected != kBusyLoading || !busy_.compare_exchange_strong(expected, kBusyKickstart)) return 0;
    }
    StageArgs args;
    args.afterLoad = afterLoad;
    for (const Stage& step : kKickstartSteps) {
        if (step.newGameOnly && afterLoad != 0) continue;
        if (!RunStage(*this, step, args, kKickstartPhase)) {
            // A refused new game is not started: only a load or another new
            // game goes on from here.
            gameStarted_ = 0;
            busy_.store(kBusyIdle);
            return kNewGameFailed;
        }
    }
    return 0;
}

}  // namespace varnok
