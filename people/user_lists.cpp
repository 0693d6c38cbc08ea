// The user manager's fixed-size lists: the shortlist, transfer talks, job
// applications, the reports of his scouts and coaches, his honours and the
// record transfers of his current job.

#include <cstddef>

#include "people/club.h"
#include "people/club_roster.h"
#include "people/user_manager.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// Dates start here when looking for the oldest slot: every real date
// (minutes since 1800, at most about 315 million) lies below it.
constexpr std::uint32_t kNoDate = 4000000000u;

// A used entry equal to the reference (index and type).
bool Holds(ObjectRef entry, ObjectRef ref) {
    return !entry.IsNull() && entry == ref;
}

// The slot a new report takes: the first free one (date 0), else the first
// of the oldest. Slot 0 when every date is out of reach (only a damaged
// save could hold such dates).
template <typename Slots, typename DateOf>
std::size_t SlotForNewReport(const Slots& slots, DateOf dateOf) {
    std::size_t chosen = 0;
    std::uint32_t oldest = kNoDate;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::uint32_t date = dateOf(slots[i]);
        if (date == 0) return i;
        if (date < oldest) {
            oldest = date;
            chosen = i;
        }
    }
    return chosen;
}

}  // namespace

// --- Shortlist ---------------------------------------------------------------

std::int32_t UserManager::AddToShortlist(ObjectRef player) {
    const UserTable* users = CurrentUsers();
    if (users && users->FindUserByPlayer(player) == this) return -2;
    std::int32_t firstEmpty = -1;
    for (std::int32_t i = 0; i < kShortlistSize; ++i) {
        const ObjectRef entry = shortlist[static_cast<std::size_t>(i)];
        if (entry.IsNull()) {
            if (firstEmpty < 0) firstEmpty = i;
        } else if (entry == player) {
            return i;
        }
    }
    if (firstEmpty >= 0) shortlist[static_cast<std::size_t>(firstEmpty)] = player;
    return firstEmpty;
}

std::int32_t UserManager::RemoveFromShortlist(ObjectRef ref) {
    const std::int32_t i = FindInShortlist(ref);
    if (i >= 0) shortlist[static_cast<std::size_t>(i)] = ObjectRef();
    return i;
}

std::int32_t UserManager::FindInShortlist(ObjectRef ref) const {
    for (std::int32_t i = 0; i < kShortlistSize; ++i) {
        if (Holds(shortlist[static_cast<std::size_t>(i)], ref)) return i;
    }
    return -1;
}

// --- Transfer talks ----------------------------------------------------------

std::int32_t UserManager::FindTransferTalk(ObjectRef ref) const {
    for (std::int32_t i = 0; i < kTransferTalks; ++i) {
        if (Holds(transferTalks[static_cast<std::size_t>(i)], ref)) return i;
    }
    return -1;
}

// Only the entries up to the first empty one are looked at, so a player
// listed further on gets a second entry.
std::int32_t UserManager::AddTransferTalk(ObjectRef ref) {
    for (std::int32_t i = 0; i < kTransferTalks; ++i) {
        const std::size_t s = static_cast<std::size_t>(i);
        if (transferTalks[s].IsNull()) {
            transferTalks[s] = ref;
            talkStatus[s] = 3;
            return i;
        }
        if (transferTalks[s] == ref) return i;
    }
    return -1;
}

std::int32_t UserManager::EndTransferTalk(ObjectRef ref) {
    const std::int32_t i = FindTransferTalk(ref);
    if (i < 0) return -1;
    const std::size_t s = static_cast<std::size_t>(i);
    transferTalks[s] = ObjectRef();
    talkStatus[s] = -1;
    talkDailyFlags[s] = 0;
    return i;
}

// --- Job applications --------------------------------------------------------

std::int32_t UserManager::AddJobApplication(ObjectRef club, std::int32_t flag) {
    const Club* target = refs::ToClub(club);
    if (!target || club == GetClubRef()) return 1;
    const ClubRoster* roster = target->GetRoster();
    if (roster && !roster->GetManager().IsNull()) return 1;
    if (HasJobApplication(club)) return 0;
    if (jobApplicationCount >= kJobApplicationLimit) {
        // Withdrawn applications stay as cleared entries; a full list drops
        // them, as a saved and loaded list does, so a user who has applied
        // fifteen times can still apply once some were withdrawn.
        std::int32_t kept = 0;
        for (std::int32_t i = 0; i < jobApplicationCount; ++i) {
            const JobApplication entry = jobApplications[static_cast<std::size_t>(i)];
            if (entry.InUse()) jobApplications[static_cast<std::size_t>(kept++)] = entry;
        }
        for (std::int32_t i = kept; i < jobApplicationCount; ++i) {
            jobApplications[static_cast<std::size_t>(i)] = JobApplication{};
        }
        jobApplicationCount = kept;
        if (jobApplicationCount >= kJobApplicationLimit) return 0;
    }
    JobApplication& entry = jobApplications[static_cast<std::size_t>(jobApplicationCount++)];
    entry.club = club.index;
    entry.flag = static_cast<std::uint8_t>(flag & 1);
    return 0;
}

std::int32_t UserManager::HasJobApplication(ObjectRef club) const {
    for (std::int32_t i = 0; i < jobApplicationCount; ++i) {
        const JobApplication& entry = jobApplications[static_cast<std::size_t>(i)];
        if (entry.InUse() && entry.club == club.index) return 1;
    }
    return 0;
}

JobApplication* UserManager::FindJobApplication(ObjectRef club) {
    for (std::int32_t i = 0; i < jobApplicationCount; ++i) {
        JobApplication& entry = jobApplications[static_cast<std::size_t>(i)];
        if (entry.InUse() && entry.club == club.index) return &entry;
    }
    return nullptr;
}

std::int32_t UserManager::RemoveJobApplication(ObjectRef club) {
    for (std::int32_t i = 0; i < jobApplicationCount; ++i) {
        JobApplication& entry = jobApplications[static_cast<std::size_t>(i)];
        if (entry.InUse() && entry.club == club.index) {
            entry = JobApplication{};
            return i;
        }
    }
    return jobApplicationCount;
}

// --- Scout reports -----------------------------------------------------------

void UserManager::AddScoutReport(const ScoutReport* report) {
    if (!report) return;
    ClearScoutReport(report->player);
    const std::size_t s =
        SlotForNewReport(scoutReports, [](const ScoutReportSlot& slot) { return slot.date; });
    scoutReports[s].report.CopyFrom(*report);
    scoutReports[s].date = CurrentGameMinutes();
}

void UserManager::ClearScoutReport(ObjectRef player) {
    if (ScoutReportSlot* slot = FindScoutReport(player)) {
        slot->report.Clear();
        slot->date = 0;
    }
}

ScoutReportSlot* UserManager::FindScoutReport(ObjectRef player) {
    for (ScoutReportSlot& slot : scoutReports) {
        if (Holds(slot.report.player, player)) return &slot;
    }
    return nullptr;
}

// --- Coach assessments -------------------------------------------------------

void UserManager::AddCoachAssessment(const CoachAssessment* assessment) {
    if (!assessment) return;
    ClearCoachReport(assessment->player);
    const std::size_t s =
        SlotForNewReport(coachAssessments, [](const CoachAssessment& slot) { return slot.date; });
    CoachAssessment& slot = coachAssessments[s];
    slot.player = assessment->player;
    slot.coach = assessment->coach;
    slot.coachAbility = assessment->coachAbility;
    slot.teamStrength = assessment->teamStrength;
    slot.rating = assessment->rating;
    slot.date = CurrentGameMinutes();
}

std::int32_t UserManager::ClearCoachReport(ObjectRef player) {
    for (std::int32_t i = 0; i < kCoachAssessments; ++i) {
        CoachAssessment& slot = coachAssessments[static_cast<std::size_t>(i)];
        if (Holds(slot.player, player)) {
            slot = CoachAssessment{};
            return i;
        }
    }
    return kCoachAssessments;
}

CoachAssessment* UserManager::FindCoachReport(ObjectRef player) {
    for (CoachAssessment& slot : coachAssessments) {
        if (Holds(slot.player, player)) return &slot;
    }
    return nullptr;
}

void UserManager::ClearAllCoachAssessments() {
    coachAssessments.fill(CoachAssessment{});
}

// --- Honours -----------------------------------------------------------------

void UserManager::AddHonour(std::int32_t definitionId) {
    const std::uint8_t id = static_cast<std::uint8_t>(definitionId & 0xFF);
    if (id == 0) return;
    const GameWorld* world = CurrentWorld();
    const std::int32_t year = world ? world->Clock().Date().Year() : 0;
    for (Honour& honour : honours) {
        if (honour.InUse()) continue;
        honour.definition = id;
        honour.club = GetClubRef();
        honour.season = static_cast<std::uint8_t>((year + 42) & 0xFF);
        return;
    }
}

std::int32_t UserManager::ListHonours(std::int32_t limit, Honour* out, std::int32_t* indices) const {
    if (!out || limit <= 0) return 0;
    std::int32_t n = 0;
    for (std::int32_t i = kHonours - 1; i >= 0 && n < limit; --i) {
        const Honour& honour = honours[static_cast<std::size_t>(i)];
        if (!honour.InUse()) continue;
        out[n] = honour;
        if (indices) indices[n] = i;
        ++n;
    }
    return n;
}

// --- Record transfers --------------------------------------------------------

// A fee equal to the record keeps the earlier transfer.
void UserManager::NoteTransfer(ObjectRef player, ObjectRef buyer, ObjectRef seller, std::uint32_t fee) {
    const ObjectRef club = GetClubRef();
    if (!club.IsClub()) return;
    if (seller == club && fee > recordSale.fee) {
        recordSale.Set(player, buyer, seller, fee);
    } else if (buyer == club && fee > recordPurchase.fee) {
        recordPurchase.Set(player, buyer, seller, fee);
    }
}

}  // namespace varnok
