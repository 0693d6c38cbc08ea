#include "tools/lib/world_runner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "base/base_system.h"
#include "base/packed_date.h"
#include "base/wad_archive.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "people/player_ratings.h"
#include "platform/path.h"
#include "tools/lib/quick_balance.h"
#include "tools/lib/user_match_day.h"
#include "tools/lib/world_report.h"
#include "world/core_worker.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/request_processor.h"
#include "world/result_list.h"
#include "world/save_chunks.h"
#include "world/save_image.h"
#include "world/save_result_text.h"
#include "world/world_log.h"

namespace varnok {

namespace {

// Worker runs allowed for one request or one day before the runner gives up:
// each run takes one step, and a day needs one.
constexpr std::int32_t kMaxRunsPerStep = 8;

// The generator state the quick balance measurement starts from.
constexpr std::uint32_t kQuickBalanceSeed = 20060625;

// Makes the data folder the base of game paths for the runner's lifetime.
class BaseFolderScope {
public:
    explicit BaseFolderScope(const std::string& folder) : saved_(platform::BaseFolder()) {
        platform::SetBaseFolder(folder);
        platform::InvalidatePathCache();
    }
    ~BaseFolderScope() {
        platform::SetBaseFolder(saved_);
        platform::InvalidatePathCache();
    }
    BaseFolderScope(const BaseFolderScope&) = delete;
    BaseFolderScope& operator=(const BaseFolderScope&) = delete;

private:
    std::string saved_;
};

WorldRunResult Failure(std::int32_t code, std::string error) {
    WorldRunResult result;
    result.code = code;
    result.error = std::move(error);
    return result;
}

class Runner {
public:
    explicit Runner(const WorldRunOptions& options) : options_(options) {}

    WorldRunResult Run() {
        if (options_.dataDir.empty()) return Failure(1, "no data folder given");
        const std::string dataDir = AbsolutePath(options_.dataDir);
        if (!platform::FolderExists(dataDir)) return Failure(1, "data folder not found: " + options_.dataDir);
        const std::string loadPath = options_.loadPath.empty() ? "" : AbsolutePath(options_.loadPath);
        const std::string savePath = options_.savePath.empty() ? "" : AbsolutePath(options_.savePath);

        Base().Start();
        // Each run is a program run of its own: the attribute generator
        // starts where a program start leaves it.
        ResetAttributeRandom();
        WorldLog log(options_.logPath);
        BaseFolderScope scope(dataDir);
        world_ = std::make_unique<GameWorld>();
        WorldRunResult result = Play(log, loadPath, savePath);
        worker_.Wait();
        world_.reset();
        result.logLines = log.Lines();
        return result;
    }

private:
    WorldRunResult Play(const WorldLog& log, const std::string& loadPath, const std::string& savePath) {
        GameWorld& world = *world_;
        const PackedDate start = kNewGameStart;
        const std::size_t linesBefore = log.LineCount();
        // The game's archive, when the data folder has one.
        WadArchive* archive = nullptr;
        if (platform::FileExists(WadArchive::kDefaultTocPath)) {
            archive_.SetPaths(WadArchive::kDefaultTocPath, WadArchive::kDefaultDataPath);
            if (archive_.Open() != 0) return Failure(1, "the archive library\\wad.r2 cannot be opened");
            archive = &archive_;
        }
        const std::int32_t newGame =
            world.NewGame(start, options_.seed, nullptr, nullptr, nullptr, archive, 0);
        if (newGame != 0) return Failure(newGame, "the new game failed: " + Problems(log, linesBefore));
        ChooseCountries(world);
        if (world.KickstartCompetitions(0) != 0)
            return Failure(kRunNewGameProblem, "the new game was refused: " + Problems(log, linesBefore));
        if (log.LineCount() != linesBefore && !options_.keepGoing) {
            return Failure(kRunNewGameProblem, "the new game reported a problem: " +
                                                   Problems(log, linesBefore) + " (--keep-going goes on)");
        }
        if (options_.userClub >= 0) {
            WorldRunResult user = StartUser(options_.userClub);
            if (user.code != 0) return user;
        }

        if (!loadPath.empty()) {
            WorldRunResult loaded = Transfer(loadPath, false);
            if (loaded.code != 0) return loaded;
        }
        if (options_.attributeRandomState) SetAttributeRandomState(*options_.attributeRandomState);
        WorldRunResult result;
        for (; result.daysRun < options_.days; ++result.daysRun) {
            WorldRunResult day = AdvanceOneDay();
            const WorldRequestServer serve = [this](std::int32_t code) { return ServeRequest(code); };
            if (day.code == 0 && options_.afterDay) {
                const std::string stopped = options_.afterDay(world, serve);
                if (!stopped.empty()) day = Failure(kRunDayHookFailed, stopped);
            }
            // The user's fixtures of the day the hook left unplayed: the
            // match page's skip plays the live match to its end.
            if (day.code == 0 && options_.userWatches) {
                LiveMatchFigures& live = result.liveMatches;
                const std::string stopped = PlayUserMatchDay(world, serve, [&world, &live](Fixture& fixture) {
                    UserMatchSettings settings;
                    settings.beforeLeaving = [&live](const LiveMatch& match) { live.AddPlay(match); };
                    UserMatchPlayed played;
                    const std::string error = PlayUserFixture(world, fixture, settings, played);
                    if (error.empty() && played.live) live.results.Add(fixture);
                    return error;
                });
                if (!stopped.empty()) day = Failure(kRunUserMatchFailed, stopped);
            }
            // The saves on the way, after the day's matches.
            for (const WorldRunSave& save : options_.savesOnTheWay) {
                if (day.code != 0 || save.afterDay != result.daysRun + 1) continue;
                result.savedAttributeStates.push_back(AttributeRandomState());
                day = Transfer(AbsolutePath(save.path), true);
            }
            if (day.code == 0 && std::find(options_.viewDays.begin(), options_.viewDays.end(),
                                           result.daysRun + 1) != options_.viewDays.end()) {
                WorldRunView view;
                view.day = result.daysRun + 1;
                const std::int32_t captured = Capture(view);
                if (captured != 0) day = CaptureFailure(captured);
                result.views.push_back(std::move(view));
            }
            if (day.code != 0) {
                day.daysRun = result.daysRun;
                return day;
            }
        }
        result.attributeRandomState = AttributeRandomState();
        if (!savePath.empty()) {
            WorldRunResult saved = Transfer(savePath, true);
            if (saved.code != 0) return saved;
        }

        WorldRunView end;
        const std::int32_t captured = Capture(end);
        if (captured != 0) return CaptureFailure(captured);
        result.checksum = end.checksum;
        result.minutes = end.minutes;
        result.stream = std::move(end.stream);
        result.chunks = std::move(end.chunks);
        result.usedArchive = archive != nullptr;
        result.report = std::move(end.report);
        if (options_.list.code != 0) result.listText = RunList(options_.list);
        if (options_.quickBalanceRounds > 0) {
            const std::int32_t rounds = options_.quickBalanceRounds;
            result.quickBalanceText = QuickBalanceText(MeasureQuickBalance(world, rounds, kQuickBalanceSeed));
        }
        return result;
    }

    // The world as it stands: its stream, checksum, clock and (when asked
    // for) report. The save image's code when the stream cannot be written.
    std::int32_t Capture(WorldRunView& view) {
        GameWorld& world = *world_;
        const std::int32_t captured = world.Image().CaptureLogicalStream(view.stream);
        if (captured != 0) return captured;
        view.checksum = Fnv1a64(view.stream.data(), view.stream.size());
        view.minutes = world.Clock().GetMinutes();
        view.chunks = world.Image().Chunks();
        if (options_.report) view.report = WorldReport(world);
        return 0;
    }

    static WorldRunResult CaptureFailure(std::int32_t code) {
        return Failure(
            code, std::string("the world could not be written for its checksum: ") + SaveResultText(code));
    }

    // Posts one list request as a screen does and runs it on the core
    // worker; the rows as text.
    std::string RunList(const ListRunOptions& list) {
        GameWorld& world = *world_;
        std::vector<ResultRow> rows(static_cast<std::size_t>(list.capacity > 0 ? list.capacity : 1));
        ListRequest request;
        request.subject = list.subject;
        // A club subject is also the club the fixture lists filter by.
        if (list.subject.IsClub()) request.club = list.subject;
        request.sortColumn = list.sortColumn;
        request.capacity = list.capacity;
        request.rows = rows.data();
        if (world.Processor().Post(&request, list.code) != 1) return "the list request could not be posted\n";
        RunWorkersUntil([&] { return request.done != 0; });
        if (request.done == 0) return "the list request was not served\n";
        // A column asked for: the list is sorted again by it, as a screen
        // does with request 2.
        if (list.sortColumn != 0 && request.count > 0) {
            request.sortColumn = list.sortColumn;
            world.Lists().SetRequest(&request);
            if (world.PostRequest(kRequestSortList) == 1) {
                RunWorkersUntil([&] { return request.sorted != 0; });
            }
        }
        std::string text = FormatListRows(world, world.Processor(), request, list.code);
        // The request lives only here.
        world.Lists().SetRequest(nullptr);
        return text;
    }

    // What the new-game question does once the world is kick-started: the
    // user is created and takes the club's job (club 0: he starts without
    // one). His nationality is his club's country.
    static WorldRunResult StartUser(std::int32_t clubIndex) {
        const ObjectRef club(static_cast<std::uint16_t>(clubIndex), ObjectType::kClub);
        const Club* found = nullptr;
        if (clubIndex != 0) {
            found = clubIndex <= 0xFFFF ? refs::ToClub(club) : nullptr;
            if (!found || !found->IsSetUp()) {
                return Failure(kRunNoSuchClub, "the world has no club " + std::to_string(clubIndex));
            }
        }
        LoggedUser& logged = GetLoggedUser();
        logged.countryRef = found ? found->m_country : ObjectRef();
        if (!StartLoggedUserCareer(club)) {
            return Failure(kRunNoSuchClub, "the user could not take club " + std::to_string(clubIndex));
        }
        return WorldRunResult{};
    }

    // The player's choice between the new game and its start: every one of
    // the six countries with main leagues that the world has takes part.
    static void ChooseCountries(GameWorld& world) {
        for (std::int32_t index : kMainCountries) {
            if (Country* country = world.Countries().GetItem(index)) country->flags |= Country::kFlagActive;
        }
    }

    // The log's lines from `first` on, joined; what the data folder lacks when none.
    static std::string Problems(const WorldLog& log, std::size_t first) {
        const std::vector<std::string> lines = log.Lines();
        std::string text;
        for (std::size_t i = first; i < lines.size(); ++i) text += (text.empty() ? "" : "; ") + lines[i];
        return text.empty() ? "the world databases could not be read" : text;
    }

    // Runs the core worker, at most kMaxRunsPerStep times, until `done`.
    template <typename Done>
    void RunWorkersUntil(Done done) {
        for (std::int32_t run = 0; run < kMaxRunsPerStep && !done(); ++run) {
            if (worker_.Start(world_.get()) == 1) worker_.Wait();
        }
    }

    // Registers the world's chunk pairs with its image again, leaving out
    // the pairs that write any of `without`.
    static std::int32_t RegisterPairs(SaveImage& image, const std::vector<std::string>& without) {
        image.Reset();
        for (const SaveChunkPair& pair : SaveChunkPairs()) {
            const bool left = std::any_of(pair.chunks.begin(), pair.chunks.end(), [&](const char* name) {
                return name && std::find(without.begin(), without.end(), name) != without.end();
            });
            if (!left && !image.Register(pair.load, pair.save)) return kSaveNoWorld;
        }
        return 0;
    }

    // Posts a load or save request and lets the core worker serve it.
    WorldRunResult Transfer(const std::string& path, bool saving) {
        GameWorld& world = *world_;
        if (saving && !options_.saveWithout.empty()) {
            WorldRunResult saved = RegisterPairs(world.Image(), options_.saveWithout) == 0
                                       ? Serve(path, saving)
                                       : Failure(kSaveNoWorld, "the save image refused the chunk pairs");
            if (RegisterPairs(world.Image(), {}) != 0 && saved.code == 0)
                saved = Failure(kSaveNoWorld, "the save image refused the chunk pairs");
            return saved;
        }
        return Serve(path, saving);
    }

    WorldRunResult Serve(const std::string& path, bool saving) {
        GameWorld& world = *world_;
        const char* what = saving ? "save" : "load";
        const std::int32_t posted =
            saving ? world.RequestSave(path.c_str(), buffer_.data(), nullptr, SaveImage::kDefaultBufferSize)
                   : world.RequestLoad(path.c_str(), buffer_.data(), nullptr, SaveImage::kDefaultBufferSize);
        if (posted != 1) return Failure(1, std::string("the ") + what + " request was refused: " + path);
        RunWorkersUntil([&] { return world.RequestWord() == kRequestNone; });
        if (world.RequestWord() != kRequestNone)
            return Failure(1, std::string("the ") + what + " was not served");
        const std::int32_t code = world.Image().LastError();
        if (code != 0) {
            // A save names what refused its file, as the save screen does.
            const std::string inTheWay = saving ? world.Image().InTheWay() : std::string();
            return Failure(code, std::string("the ") + what + " of " + path + " failed: " +
                                     SaveResultText(code) + (inTheWay.empty() ? "" : ": " + inTheWay));
        }
        return WorldRunResult{};
    }

    // Posts a request as a screen does and runs workers until it is served.
    bool ServeRequest(std::int32_t code) {
        GameWorld& world = *world_;
        if (world.PostRequest(code) != 1) return false;
        RunWorkersUntil([&] { return world.RequestWord() == kRequestNone; });
        return world.RequestWord() == kRequestNone;
    }

    // Asks for one more day, as the screens' next-day question does: the
    // messages delivered so far have been read and are deleted (pending ones
    // stay), then the clock's target is a day on; runs workers until the
    // clock is there.
    WorldRunResult AdvanceOneDay() {
        GameWorld& world = *world_;
        world.Informer().DeleteAllDelivered();
        const std::uint32_t target = world.Clock().GetMinutes() + kMaxTickStep;
        world.Clock().SetTarget(target);
        RunWorkersUntil([&] { return world.Clock().GetMinutes() >= target; });
        if (world.Clock().GetMinutes() >= target) return WorldRunResult{};
        if (world.BusyWord() != GameWorld::kBusyIdle) {
            const std::int32_t code = worker_.LastResult();
            return Failure(code != 0 ? code : 1,
                           "the daily pass stopped the step with result " + std::to_string(code));
        }
        return Failure(1, "the clock did not reach the next day");
    }

    const WorldRunOptions& options_;
    std::unique_ptr<GameWorld> world_;
    CoreWorker worker_;
    WadArchive archive_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(SaveImage::kDefaultBufferSize);
};

}  // namespace

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

WorldRunResult RunWorld(const WorldRunOptions& options) {
    return Runner(options).Run();
}

std::string FormatChecksum(std::uint64_t checksum) {
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(checksum));
    return text;
}

std::uint64_t Fnv1a64(const std::uint8_t* data, std::size_t size) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

}  // namespace varnok
