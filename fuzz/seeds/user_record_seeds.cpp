// Writes the seed inputs of the user_record fuzz target into a folder: whole
// 19,480-byte user save records followed by a 148-byte user log record, so
// the fuzzer starts from inputs the loader reads through to the end. Usage:
// user_record_seeds FOLDER (the folder must exist).

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "people/user_manager.h"
#include "platform/path.h"
#include "world/logged_user.h"

using namespace varnok;

namespace {

// One seed: the user record and the log record of the same user.
bool WriteSeed(const std::string& folder, const char* name, const UserManager& user,
               const LoggedUser& logged) {
    ByteWriter out;
    user.WriteSaveRecord(out);
    if (out.size() != UserManager::kSaveRecordSize) return false;
    std::vector<std::uint8_t> bytes(out.data().begin(), out.data().end());
    std::uint8_t log[LoggedUser::kRecordSize] = {};
    logged.WriteRecord(log);
    bytes.insert(bytes.end(), log, log + sizeof(log));
    std::FILE* file = platform::OpenFile(folder + "/" + name, "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: user_record_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;

    // A new user as the constructor leaves him.
    UserManager fresh;
    LoggedUser freshLog;
    ok = WriteSeed(folder, "new_user", fresh, freshLog) && ok;

    // A user in a job: names, a club, a career's worth of lists.
    UserManager employed;
    std::snprintf(employed.firstName, sizeof(employed.firstName), "Ann");
    std::snprintf(employed.surname, sizeof(employed.surname), "Lee");
    employed.userFlags |= kUserFlagEuropeanClub | kUserFlagCoachArrangesFriendlies | kUserFlagClubEvents;
    employed.userFlags2 |= kUserFlag2MatchAlerts;
    employed.jobsTaken = 3;
    employed.careerEarnings = 1250000;
    employed.chairmanSeed = 247;
    employed.chairmanFunds = 400000;
    employed.lastWindowState = 2;
    employed.jobOfferDay = 17;
    employed.expectationCountdown = 2;
    for (std::uint16_t i = 0; i < 5; ++i) {
        employed.jobApplications[i] =
            JobApplication{static_cast<std::uint16_t>(3 + i), static_cast<std::uint8_t>(i & 1)};
    }
    employed.jobApplicationCount = 5;
    for (std::uint16_t i = 0; i < 20; ++i)
        employed.shortlist[i] = ObjectRef(static_cast<std::uint16_t>(100 + i), ObjectType::kPlayer);
    for (std::uint16_t i = 0; i < 10; ++i)
        employed.penaltyOrder[i] = ObjectRef(static_cast<std::uint16_t>(11 - i), ObjectType::kPlayer);
    for (std::size_t i = 0; i < employed.positionHistory.size(); ++i) {
        employed.positionHistory[i] = static_cast<std::uint8_t>(1 + i % 10);
    }
    employed.transferTalks[0] = ObjectRef(200, ObjectType::kPlayer);
    employed.talkStatus[0] = 1;
    employed.staffApplicants[0] = ObjectRef(4, ObjectType::kCoach);
    employed.facilityRequests[1] = 2;
    LoggedUser employedLog;
    employedLog.SetFirstName("Ann");
    employedLog.SetSurname("Lee");
    ok = WriteSeed(folder, "employed_user", employed, employedLog) && ok;

    // Names that fill their fields.
    UserManager longNames;
    std::memset(longNames.firstName, 'x', sizeof(longNames.firstName) - 1);
    std::memset(longNames.surname, 'y', sizeof(longNames.surname) - 1);
    LoggedUser longLog;
    longLog.SetFullName("Maximilian-Alexander Bartholomew-Featherstonehaugh");
    ok = WriteSeed(folder, "long_names", longNames, longLog) && ok;

    if (!ok) {
        std::fprintf(stderr, "user_record_seeds: cannot write the seeds into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
