/*
 * Keeps the ordered list of people who belong to one club and answers questions about it. Joining
 * and leaving go through AddMember and the private Remove, which change the member list, the
 * person's own club reference and the manager times together; RemoveMember puts the ending of a
 * contract in front of that. The queries walk the members from the front and resolve references
 * through the world, passing over a player or coach that does not resolve. After a load, LoadBlock
 * brings back the times and manager histories, AppendMember refills the list, and
 * RestoreMemberOrder must come last.
 */
#include "people/club_roster.h"

#include <algorithm>

#include "base/byte_io.h"
#include "base/news_feed.h"
#include "base/time_units.h"
#include "economy/contract.h"
#include "economy/contract_list.h"
#include "economy/loan.h"
#include "people/club.h"
#include "people/injuries.h"
#include "people/person.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/player_club.h"
#include "people/player_services.h"
#include "people/playing_position.h"
#include "people/staff.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// The number a player wears: his loan squad number while on loan.
std::int32_t WornNumber(const Player& player) {
    return player.GetLoanClub() != 0 ? player.GetLoanSquadNumber() : player.GetSquadNumber();
}

// Running loans (state 13) that pass the test.
template <typename Test>
std::int32_t CountRunningLoans(Test test) {
    GameWorld* world = CurrentWorld();
    if (!world) return 0;
    std::int32_t count = 0;
    LoanTable& loans = world->Loans();
    for (const Loan* loan = loans.FirstActive(); loan; loan = loans.NextActive(loan)) {
        if (loan->GetState() == Loan::kRunning && test(*loan)) ++count;
    }
    return count;
}

}  // namespace

ClubRoster::ClubRoster(Club* owner) {
    // Clear sets owner_ to null, so the owner can only be stored after it.
    Clear();
    owner_ = owner;
}

ClubRoster::~ClubRoster() {
    Clear();
}

void ClubRoster::Clear() {
    // Only bits 0 and 1 are dropped and the upper six survive: 0x07 becomes 0x04.
    flags &= static_cast<std::uint8_t>(~0x3u);
    owner_ = nullptr;
    managerLeftAt = 0;
    managerArrivedAt = 0;
    members_.clear();
    formerManagers.fill(ObjectRef());
    rememberedManagers.fill(ObjectRef());
}

void ClubRoster::SaveBlock(ByteWriter& out) const {
    // Two times (8 bytes), fourteen references and the marker (4 bytes) fill the 68 bytes, which
    // leaves 4 bytes for each reference. The remembered managers go before the former ones, and
    // LoadBlock has to read in the same order. The members are not part of the block.
    out.u32(managerLeftAt);
    out.u32(managerArrivedAt);
    for (const ObjectRef& ref : rememberedManagers) ref.WriteSlot(out);
    for (const ObjectRef& ref : formerManagers) ref.WriteSlot(out);
    out.u32(kBlockMarker);
}

bool ClubRoster::LoadBlock(ByteReader& in) {
    // Tested before the first field is assigned, so a short input cannot leave the roster half
    // restored.
    if (in.remaining() < kBlockSize) return false;
    managerLeftAt = in.u32();
    managerArrivedAt = in.u32();
    for (ObjectRef& ref : rememberedManagers) ref = ObjectRef::ReadSlot(in);
    for (ObjectRef& ref : formerManagers) ref = ObjectRef::ReadSlot(in);
    // Read only to move the reader past the marker, so that whatever follows the block starts at
    // the right byte.
    in.u32();  // marker
    return in.ok();
}

void ClubRoster::AppendMember(ObjectRef ref) {
    members_.push_back(ref);
}

void ClubRoster::RestoreMemberOrder(const std::vector<ObjectRef>& order) {
    // Each match is erased from this copy, so a reference listed twice is placed once and what
    // remains at the end is exactly the members the list lacked. With members A, B, C, D and the
    // order C, X, A, C the result is C, A, B, D: X and the second C are not found and are skipped.
    std::vector<ObjectRef> rest = members_;
    std::vector<ObjectRef> ordered;
    ordered.reserve(members_.size());
    for (const ObjectRef& ref : order) {
        auto found = std::find(rest.begin(), rest.end(), ref);
        if (found == rest.end()) continue;
        ordered.push_back(ref);
        rest.erase(found);
    }
    ordered.insert(ordered.end(), rest.begin(), rest.end());
    members_ = std::move(ordered);
}

std::int32_t ClubRoster::AddMember(ObjectRef ref) {
    members_.push_back(ref);
    // A roster without an owner still takes the member but leaves his own club reference as it
    // was.
    if (Person* person = refs::ToPerson(ref); person && owner_) person->SetClub(owner_->m_ref);
    if (ref.type == ObjectType::kPlayer) {
        if (owner_) owner_->CountSquadByGroup(owner_->m_league);
        // Runs once he is already in members_; the search leaves his own entry out when it
        // collects the numbers in use.
        AssignSquadNumber(ref);
    } else if (IsManagerType(ref.type)) {
        // An arrival clears the departure time and Remove does the reverse, so after a change of
        // manager at most one of the two times is non-zero.
        managerLeftAt = 0;
        managerArrivedAt = CurrentGameMinutes();
    }
    return 1;
}

std::int32_t ClubRoster::Remove(ObjectRef ref) {
    auto found = std::find(members_.begin(), members_.end(), ref);
    // Leaves before anything is touched: a person who is not a member here may belong to another
    // club, and his club reference must not be cleared.
    if (found == members_.end()) return 1;
    members_.erase(found);
    if (ref.type == ObjectType::kPlayer) {
        if (owner_) owner_->CountSquadByGroup(owner_->m_league);
    } else if (IsManagerType(ref.type)) {
        managerLeftAt = CurrentGameMinutes();
        managerArrivedAt = 0;
        // Shifts from the back so that no entry is overwritten before it has been copied. With A,
        // B, C, D stored and E leaving, the array becomes E, A, B, C and D is forgotten.
        for (std::size_t i = formerManagers.size() - 1; i > 0; --i) formerManagers[i] = formerManagers[i - 1];
        formerManagers[0] = ref;
    }
    // Comes last, so the person still names this club while CountSquadByGroup runs.
    if (Person* person = refs::ToPerson(ref)) person->SetClub(ObjectRef(0, ObjectType::kClub));
    return 1;
}

void ClubRoster::ReplaceManager(ObjectRef manager) {
    // This check and the lookup below come before the current manager is removed, so an unusable
    // reference does not leave the club without one.
    if (!IsManagerType(manager.type) || manager.index == 0) return;
    Person* person = refs::ToPerson(manager);
    if (!person) return;
    const ObjectRef current = GetManager();
    if (!current.IsNull()) RemoveMember(current);
    // He has to leave his old roster before AddMember runs. Remove sets his club reference to
    // none, so in the opposite order it would wipe out the new club.
    if (Club* previous = refs::ToClub(person->GetClubRef())) {
        if (ClubRoster* roster = previous->GetRoster()) roster->RemoveMemberKeepContract(manager);
    }
    AddMember(manager);
    // Every user's job application for this club is withdrawn; the news of
    // the appointment goes out.
    if (!owner_) return;
    // The callback receives the address of a local reference, which is valid only for the duration
    // of ForEach.
    if (UserTable* users = CurrentUsers()) {
        ObjectRef club = owner_->m_ref;
        users->ForEach(RemoveJobApplicationCallback, &club);
    }
    GetPlayerServices().PostMessage(MakeMessage(GeneralNews(), 63, {manager, owner_->m_ref}));
}

std::int32_t ClubRoster::RemoveMember(ObjectRef ref) {
    // His contract (the first naming him as holder or club) ends with him.
    if (std::find(members_.begin(), members_.end(), ref) != members_.end()) {
        if (GameWorld* world = CurrentWorld()) {
            // Only the first match is marked, and the node is not taken out of the list here.
            // Callers that want the contracts gone remove them separately, as the Fire methods do.
            if (ContractList::Node* node = world->Contracts().FindNextByParty(nullptr, ref)) {
                node->item->SetEnded(true);
                node->item->SetActive(true);
            }
        }
    }
    return Remove(ref);
}

// ReplaceManager uses this for the incoming manager, whose contract must not be marked as ended
// when he leaves his previous club.
std::int32_t ClubRoster::RemoveMemberKeepContract(ObjectRef ref) {
    return Remove(ref);
}

void ClubRoster::RememberManager(ObjectRef ref) {
    // The last of the ten entries drops out with each call. There is no duplicate check, so a
    // manager remembered twice takes two places.
    for (std::size_t i = rememberedManagers.size() - 1; i > 0; --i) {
        rememberedManagers[i] = rememberedManagers[i - 1];
    }
    rememberedManagers[0] = ref;
}

std::int32_t ClubRoster::CountMembers(std::uint8_t type, bool withLoansOut) const {
    std::int32_t count = static_cast<std::int32_t>(std::count_if(
        members_.begin(), members_.end(), [type](ObjectRef r) { return type == 0 || r.type == type; }));
    // Loans out are added only when the type asked for is exactly the player type; with type 0 the
    // flag has no effect. A club with 20 player members and 3 running loans out answers 23.
    if (type == ObjectType::kPlayer && withLoansOut && owner_) {
        count += CountRunningLoans([this](const Loan& loan) { return loan.GetOwner() == owner_->m_ref; });
    }
    return count;
}

std::int32_t ClubRoster::CountLoansIn(bool fromLeagueOneOnly) const {
    if (!owner_) return 0;
    return CountRunningLoans([this, fromLeagueOneOnly](const Loan& loan) {
        if (!(loan.GetBorrower() == owner_->m_ref)) return false;
        if (!fromLeagueOneOnly) return true;
        const Club* lender = refs::ToClub(loan.GetOwner());
        // A loan whose lending club does not resolve is left out of the restricted count, though
        // the unrestricted one includes it.
        return lender && lender->m_league.index == 1;
    });
}

std::int32_t ClubRoster::CountInjuredByCategory(std::int32_t grade) const {
    std::int32_t count = 0;
    for (const ObjectRef& ref : members_) {
        if (ref.type != ObjectType::kPlayer) continue;
        const Player* player = refs::ToPlayer(ref);
        // The injury's kind is looked up only after IsInjured has said there is an injury to read.
        if (player && player->IsInjured() && InjuryKindRow(player->GetInjury().kind).grade == grade) ++count;
    }
    return count;
}

std::int32_t ClubRoster::ListExpiringContracts(RefList& list, std::int32_t years) const {
    list.SetCount(0);
    const GameWorld* world = CurrentWorld();
    if (!owner_ || !world) return 0;
    const std::uint32_t now = CurrentGameMinutes();
    for (const ObjectRef& ref : members_) {
        if (ref.type != ObjectType::kPlayer) continue;
        const Player* player = refs::ToPlayer(ref);
        if (!player || !PlaysFor(*player, owner_->m_ref)) continue;
        const Contract* contract = world->Contracts().FindPlayerContract(ref);
        if (!contract) continue;
        // Days left as a signed figure: a contract already past its end counts.
        const std::int64_t daysLeft =
            static_cast<std::int32_t>(contract->end - now) / static_cast<std::int32_t>(kMinutesPerDay);
        // The division drops part days, so for one year a contract with 365 days and 16 hours left
        // gives 365 and is listed. The years are widened before the multiplication so that a large
        // value cannot overflow. A refused Add ends the loop.
        if (daysLeft <= static_cast<std::int64_t>(years) * 365 && !list.Add(ref)) break;
    }
    return list.Count();
}

ObjectRef ClubRoster::GetTopScorer() const {
    ObjectRef best;
    std::int32_t most = 0;
    for (const ObjectRef& ref : members_) {
        if (ref.type != ObjectType::kPlayer) continue;
        const Player* player = refs::ToPlayer(ref);
        if (!player) continue;
        const std::int32_t goals = player->Stats().GetGoals(StatsSelector(StatsKind::kAllGroup));
        // Strictly greater, starting from 0: a player without goals is not chosen, and of the
        // goals 0, 5, 5 the second member wins.
        if (goals > most) {
            most = goals;
            best = ref;
        }
    }
    return best;
}

Physio* ClubRoster::GetPhysio() const {
    return refs::ToPhysio(FirstOfType(ObjectType::kPhysio));
}

CommercialManager* ClubRoster::GetCommercialManager() const {
    return refs::ToCommercialManager(FirstOfType(ObjectType::kCommercialManager));
}

Coach* ClubRoster::GetCoachOfRole(std::int32_t role) const {
    for (const ObjectRef& ref : members_) {
        if (Coach* coach = ref.type == ObjectType::kCoach ? refs::ToCoach(ref) : nullptr;
            coach && coach->role == role) {
            return coach;
        }
    }
    return nullptr;
}

Coach* ClubRoster::GetBestCoach() const {
    Coach* best = nullptr;
    for (const ObjectRef& ref : members_) {
        Coach* coach = ref.type == ObjectType::kCoach ? refs::ToCoach(ref) : nullptr;
        // The first of equal abilities stays.
        if (coach && (!best || coach->GetAbility() > best->GetAbility())) best = coach;
    }
    return best;
}

ObjectRef ClubRoster::GetManager() const {
    for (const ObjectRef& ref : members_) {
        if (IsManagerType(ref.type)) return ref;
    }
    return ObjectRef();
}

ObjectRef ClubRoster::FirstOfType(std::uint8_t type) const {
    for (const ObjectRef& ref : members_) {
        if (ref.type == type) return ref;
    }
    return ObjectRef();
}

std::int32_t ClubRoster::ListMembers(std::uint8_t type, RefList& list) const {
    list.SetCount(0);
    for (const ObjectRef& ref : members_) {
        // The type test comes first, so a member of another type is never offered to the list;
        // only a refused Add ends the loop.
        if ((type == 0 || ref.type == type) && !list.Add(ref)) break;
    }
    return list.Count();
}

std::int32_t ClubRoster::ListStaff(RefList& list) const {
    list.SetCount(0);
    for (const ObjectRef& ref : members_) {
        if (ref.type == ObjectType::kPlayer || IsManagerType(ref.type)) continue;
        if (!list.Add(ref)) break;
    }
    return list.Count();
}

std::int32_t ClubRoster::ListManagerHistory(RefList& list) const {
    list.SetCount(0);
    // Both arrays hold their newest entry first, so the list runs from the latest departure
    // backwards and then starts again with the latest remembered manager. A manager held in both
    // arrays is offered twice.
    for (const ObjectRef& ref : formerManagers) {
        if (!ref.IsNull() && !list.Add(ref)) return list.Count();
    }
    for (const ObjectRef& ref : rememberedManagers) {
        if (!ref.IsNull() && !list.Add(ref)) return list.Count();
    }
    return list.Count();
}

std::int32_t ClubRoster::ListSquadPlayers(RefList* list) const {
    // Counts every player member, including those the loop below skips, so it is an upper bound
    // for the size. With 25 player members of whom 2 are inactive, room is made for 25 and 23 are
    // added.
    const std::int32_t players = CountMembers(ObjectType::kPlayer);
    if (!list) return players;
    if (players <= 0 || !list->Resize(players)) {
        list->Release();
        return 0;
    }
    for (const ObjectRef& ref : members_) {
        if (ref.type != ObjectType::kPlayer) continue;
        const Player* player = refs::ToPlayer(ref);
        if (!player || !player->IsActive()) continue;
        const std::uint16_t loan = player->GetLoanClub();
        // A loan club of 0 means he is not on loan, and this club's index means he is borrowed by
        // it; both stay in. Without an owner no loan can be matched, so each loaned player is
        // skipped.
        if (loan != 0 && (!owner_ || loan != owner_->m_ref.index)) continue;
        list->Add(ref);
    }
    return list->Count();
}

std::int32_t ClubRoster::CountSquadPlayers() const {
    // A real list is needed here: passing null would also count players who are inactive or away
    // on loan.
    RefList list;
    return ListSquadPlayers(&list);
}

std::vector<ObjectRef> ClubRoster::FitPlayers(ObjectRef competition) const {
    std::vector<ObjectRef> fit;
    if (!owner_) return fit;
    for (const ObjectRef& ref : members_) {
        if (ref.type != ObjectType::kPlayer) continue;
        const Player* player = refs::ToPlayer(ref);
        if (!player || !(player->GetClubRef() == owner_->m_ref) || player->IsInjured()) continue;
        if (!competition.IsNull() && IsSuspendedFor(player->MatchCounters(), competition)) continue;
        fit.push_back(ref);
    }
    return fit;
}

std::int32_t ClubRoster::ListFitPlayers(RefList* list, ObjectRef competition) const {
    // The whole result is built first, so a null list gets the full count, while a list that runs
    // out of room gets only the number it took.
    const std::vector<ObjectRef> fit = FitPlayers(competition);
    if (!list) return static_cast<std::int32_t>(fit.size());
    list->SetCount(0);
    for (const ObjectRef& ref : fit) {
        if (!list->Add(ref)) break;
    }
    return list->Count();
}

// A number is searched upward to 99 from a start by the player's group
// (goalkeeper 1, defender 2, midfielder 4, others 7), or from 30 when his own
// number is 0 or above 99; his own number stays when nobody else wears it.
void ClubRoster::AssignSquadNumber(ObjectRef ref) {
    if (!ref.IsPlayer()) return;
    Player* player = refs::ToPlayer(ref);
    if (!player) return;
    std::array<bool, kMaxSquadNumber + 1> used{};
    // Zero counts as taken, so a player who has no number yet fails the test further down and goes
    // on to the search.
    used[0] = true;
    for (const ObjectRef& other : members_) {
        if (other.type != ObjectType::kPlayer || other == ref) continue;
        if (const Player* p = refs::ToPlayer(other)) {
            const std::int32_t n = WornNumber(*p);
            // A number outside the table is ignored, because using it as an index would write past
            // the array.
            if (n >= 0 && n <= kMaxSquadNumber) used[static_cast<std::size_t>(n)] = true;
        }
    }
    const std::int32_t own = WornNumber(*player);
    // The range is tested before the array is read, so a number above 99 never serves as an index.
    if (own <= kMaxSquadNumber && !used[static_cast<std::size_t>(own)]) return;
    std::int32_t start = 7;
    switch (PositionGroup(player->GetPosition().Code())) {
        case kGroupGoalkeeper:
            start = 1;
            break;
        case kGroupDefender:
            start = 2;
            break;
        case kGroupMidfielder:
            start = 4;
            break;
        default:
            break;
    }
    // Overrides the start by group. A defender whose 5 is taken searches from 2 and gets 4 if 2
    // and 3 are in use; a defender with number 0 searches from 30.
    if (own == 0 || own > kMaxSquadNumber) start = 30;
    // Numbers below the start are not tried. When everything from the start to 99 is taken, the
    // loop runs out and the player keeps the number he had.
    for (std::int32_t n = start; n <= kMaxSquadNumber; ++n) {
        if (used[static_cast<std::size_t>(n)]) continue;
        player->SetSquadNumber(static_cast<std::uint8_t>(n));
        // WornNumber reads the loan number for a player on loan, so it has to be set too for the
        // new number to be the one he wears.
        if (player->GetLoanClub() != 0) player->SetLoanSquadNumber(static_cast<std::uint8_t>(n));
        return;
    }
}

std::uint32_t ClubRoster::Checksum() const {
    // A plain sum that wraps around on overflow, so the order of the members does not affect it.
    // Of each time only the remainder by 4096 counts: minute 5000 adds 904.
    std::uint32_t sum = 0;
    for (const ObjectRef& ref : members_) sum += ref.index;
    return sum + (managerLeftAt & 0xFFFu) + (managerArrivedAt & 0xFFFu);
}

}  // namespace varnok
