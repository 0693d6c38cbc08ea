/*
 * Sets up everything the player benchmarks need outside their timed loops. The constructor points
 * the process-wide base folder and player services at its own folder and stub, writes the
 * generated file, then prepares the table and the save image. A failed step leaves a text in
 * Error(), which callers must check before using the rest. LoadFile fills the table from the
 * generated file, Save writes the table out, and Load reads that save back, so Save has to come
 * first. The destructor resets the process-wide settings, so two instances must not be alive
 * together.
 */
#pragma once
// A world with an empty player table and a generated PLAYERS.BIN of sample
// squads in a temporary data folder, shared by the player benchmarks.

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/packed_date.h"
#include "people/player_database.h"
#include "people/player_services.h"
#include "platform/path.h"
#include "tools/sample_players.h"
#include "world/game_world.h"
#include "world/save_image.h"
#include "world/world_data_file.h"

namespace varnok::bench {

// Every club index names an existing club.
class AllClubs : public PlayerServices {
public:
    // Answers from the reference alone and leaves the entries argument unwritten.
    bool GetClubEntries(ObjectRef club, ClubCompetitionEntries*) const override { return club.IsClub(); }
};

constexpr std::int32_t kPlayersPerClub = 18;

// A world with an empty player table and a generated PLAYERS.BIN of
// `players` players in a temporary data folder.
class PlayerBench {
public:
    explicit PlayerBench(std::int32_t players) {
        Base().Start();
        static std::atomic<int> counter{0};
        // Process id plus counter keeps folders apart between parallel runs and between instances
        // in one process: the third instance's name ends in "-2".
        folder_ = std::filesystem::temp_directory_path() /
                  ("varnok-player-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder_ / "LEAGUE");
        // Must be read before the next line replaces it, since the destructor puts it back.
        savedBase_ = platform::BaseFolder();
        platform::SetBaseFolder(folder_.string());
        platform::InvalidatePathCache();
        SetPlayerServices(&services_);

        std::vector<sampledata::SampleClub> clubs;
        // Integer division drops a remainder: 1998 gives 111 full clubs, and so would 2000. Club
        // ids start at 1, and the second value cycles through 1 to 12, so it stays within the
        // countries list below.
        for (std::int32_t i = 0; i < players / kPlayersPerClub; ++i) {
            clubs.push_back({static_cast<std::uint16_t>(i + 1), static_cast<std::uint8_t>(1 + i % 12)});
        }
        std::vector<std::uint8_t> countries{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        std::vector<sampledata::SampleName> names;
        for (std::uint16_t id = 1; id <= 60; ++id) names.push_back({id, "Name" + std::to_string(id)});
        sampledata::SamplePlayerOptions options;
        options.playersPerClub = kPlayersPerClub;
        std::vector<PlayerFileRecord> records;
        std::string error;
        if (!sampledata::BuildSamplePlayers(clubs, countries, names, names, options, records, error)) {
            // Returning still completes construction, so the destructor runs and restores the
            // settings.
            error_ = error;
            return;
        }
        // Taken from the records built, not from the argument, so it is the right figure to
        // compare with the table's used count.
        count_ = static_cast<std::int32_t>(records.size());
        const std::vector<std::uint8_t> file = BuildWorldFile(records);
        std::FILE* out = platform::OpenFile((folder_ / "LEAGUE" / "PLAYERS.BIN").string(), "wb");
        if (!out) {
            error_ = "cannot write the player file";
            return;
        }
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);

        world_.Clock().SetMinutes(
            PackedDate::Make(static_cast<std::uint32_t>(kFirstGameYear), 7, 1).ToMinutes());
        if (world_.Players().Create() != kTableOk) error_ = "cannot create the player table";
        image_.Register(&LoadPlayerChunks, &SavePlayerChunks);
        // Save and Load pass this same constant as the size, so the two must stay equal.
        buffer_.assign(SaveImage::kDefaultBufferSize, 0);
    }
    ~PlayerBench() {
        // The services object is a member, so the global pointer must be cleared before it dies.
        SetPlayerServices(nullptr);
        platform::SetBaseFolder(savedBase_);
        platform::InvalidatePathCache();
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    const std::string& Error() const { return error_; }
    std::int32_t Count() const { return count_; }
    PlayerDatabase& Players() { return world_.Players(); }
    GameWorld& World() { return world_; }
    std::int32_t LoadFile() { return Players().LoadFile("LEAGUE", nullptr); }
    std::int32_t Save() {
        return image_.Save(SavePath().c_str(), buffer_.data(), nullptr, SaveImage::kDefaultBufferSize);
    }
    std::int32_t Load() {
        return image_.Load(SavePath().c_str(), buffer_.data(), nullptr, SaveImage::kDefaultBufferSize);
    }

private:
    std::string SavePath() const { return (folder_ / "Varnok_1.SAV").string(); }

    std::filesystem::path folder_;
    std::string savedBase_;
    std::string error_;
    std::int32_t count_ = 0;
    AllClubs services_;
    GameWorld world_;
    SaveImage image_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace varnok::bench
