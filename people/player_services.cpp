/*
 * Answers questions about the rest of the game world on behalf of the player code and carries out
 * the changes it asks for. A typical method resolves the club reference or fetches the current
 * world, then passes the work to the club, roster, message manager, transfer list or table
 * concerned. When that object is missing it gives a neutral answer, such as false, 0 or a null
 * reference, or does nothing. Results handed back through a pointer are written only on success,
 * and the pointer may be null. GetPlayerServices chooses the object that answers: the one
 * installed by SetPlayerServices, else the default one.
 */
#include "people/player_services.h"

#include <atomic>
#include <vector>

#include "base/object_ref_kinds.h"
#include "base/random.h"
#include "competitions/competition_definition_table.h"
#include "economy/contract_list.h"
#include "economy/finance_ledger.h"
#include "economy/transfer_list.h"
#include "inbox/message_args.h"
#include "inbox/message_manager.h"
#include "inbox/scripts/timer_table.h"
#include "inbox/standing/manager_standing.h"
#include "match/quick_match.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/name_pools.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/player_status.h"
#include "people/squad_groups.h"
#include "people/staff.h"
#include "people/training_schedule.h"
#include "people/user_manager.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/manager_table.h"
#include "world/object_resolve.h"
#include "world/save_image.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// The skills a training schedule trains.
constexpr std::int32_t kFirstTrainedAttribute = 7;
// Both limits belong to the range, which makes twenty skills; for an index outside it TrainingGain
// answers 0.
constexpr std::int32_t kLastTrainedAttribute = 26;

PlayerServices g_defaultServices;
// Null stands for the default object, so no setup is needed before the first use. The pointer does
// not own what it points to: whoever installs an object must keep it alive while it is in use.
std::atomic<PlayerServices*> g_services{nullptr};

}  // namespace

bool PlayerServices::FindDefinition(ObjectRef definition, DefinitionFacts* facts) const {
    if (!IsDefinitionRef(definition)) return false;
    // The qualifier is needed: inside this class the plain name would find the member function of
    // the same name, which hides the free one.
    const CompetitionDefinition* found = varnok::FindDefinition(definition);
    if (!found) return false;
    // With null facts the call serves as a plain test whether the definition exists.
    if (facts) {
        facts->statsKind = found->GetStatsKind();
        facts->european = found->IsEuropean();
        facts->level = found->LeagueLevel();
        facts->mainLeague = found->IsMainLeague();
        facts->secondRef = found->SecondLink();
        facts->seasonStart = static_cast<std::uint32_t>(found->SeasonStart());
    }
    return true;
}

Player* PlayerServices::FindPlayer(ObjectRef player) const {
    return refs::ToPlayer(player);
}

bool PlayerServices::GetClubEntries(ObjectRef club, ClubCompetitionEntries* entries) const {
    const Club* found = refs::ToClub(club);
    if (!found) return false;
    if (entries) {
        // Only the indexes of the three cup entries are passed on, without their types, so a
        // caller has to know the kind from the field he reads. The slot order 0, 1, 2 must match
        // the one in which the club fills them.
        entries->league = found->m_league;
        entries->cup = found->m_cup_entries[0].index;
        entries->trophy = found->m_cup_entries[1].index;
        entries->european = found->m_cup_entries[2].index;
    }
    return true;
}

bool PlayerServices::IsHumanClub(ObjectRef club) const {
    const UserTable* users = CurrentUsers();
    // A reference that resolves to no club is turned away before the user table is searched.
    return users && refs::ToClub(club) && users->FindUserByClub(club) != nullptr;
}

std::int32_t PlayerServices::TrainingGain(ObjectRef club, std::int32_t index) const {
    if (index < kFirstTrainedAttribute || index > kLastTrainedAttribute || !club.IsClub()) return 0;
    const Club* found = refs::ToClub(club);
    if (!found || !found->IsHumanManaged()) return 0;
    const UserTable* users = CurrentUsers();
    // A human-managed club can still be without a user here, when there is no user table or no
    // user in it holds the club; the gain is then 0.
    const UserManager* user = users ? users->FindUserByClub(club) : nullptr;
    return user ? user->schedule.TrainedValue(index, 0) : 0;
}

ObjectRef PlayerServices::FirstTeamCoach(ObjectRef club) const {
    const Club* found = refs::ToClub(club);
    // The roster is tested before it is asked, so a club without one gives a null reference just
    // like a club without a coach.
    const Coach* coach = found && found->GetRoster() ? found->GetRoster()->GetFirstTeamCoach() : nullptr;
    return coach ? coach->GetRef() : ObjectRef();
}

ObjectRef PlayerServices::BestCoach(ObjectRef club) const {
    const Club* found = refs::ToClub(club);
    const Coach* coach = found && found->GetRoster() ? found->GetRoster()->GetBestCoach() : nullptr;
    return coach ? coach->GetRef() : ObjectRef();
}

ObjectRef PlayerServices::CurrentUser() const {
    return CurrentUserRef();
}

float PlayerServices::QuestionOpinion(ObjectRef person, std::int32_t question) const {
    GameWorld* world = CurrentWorld();
    return world ? world->Standing().GetQuestionOpinion(person, question) : 0.0f;
}

bool PlayerServices::QuickMatchRating(std::int32_t side, ObjectRef player, float* rating) const {
    GameWorld* world = CurrentWorld();
    if (!world) return false;
    QuickMatch& match = world->GetQuickMatch();
    // Without a current fixture there is nothing to rate from. The caller learns this from the
    // false result, and his rating variable keeps its old value.
    if (!match.CurrentFixture()) return false;
    const float value = match.Committed().RatePlayer(player, side);
    if (rating) *rating = value;
    return true;
}

bool PlayerServices::HasMessageAbout(std::int32_t id, ObjectRef player) const {
    GameWorld* world = CurrentWorld();
    if (!world || player.IsNull()) return false;
    const MessageManager& informer = world->Informer();
    // A player can be a message's subject or its second reference, and PostMessage can fill both,
    // so looking at only one would miss messages. A find result above 0 counts as a hit.
    return informer.FindByIdAndSubject(id, player) > 0 || informer.FindByIdAndSecondRef(id, player) > 0;
}

bool PlayerServices::PostMessage(const OutgoingMessage& message) {
    GameWorld* world = CurrentWorld();
    if (!world) return false;
    std::vector<MessageArg> args;
    // The count is brought into 0 to kMaxArgs before the loop, which would otherwise read past the
    // end of the argument array. A count of -1 posts the message without arguments.
    const std::int32_t count = message.argCount < 0                           ? 0
                               : message.argCount > OutgoingMessage::kMaxArgs ? OutgoingMessage::kMaxArgs
                                                                              : message.argCount;
    for (std::int32_t i = 0; i < count; ++i) args.emplace_back(message.args[i]);
    InboxMessage* posted = world->Informer().PostMessage(message.subject, message.id, args);
    if (!posted) return false;
    // The manager's call takes only the subject, so the second reference is entered into the
    // posted message afterwards. A null one leaves that field as the manager set it.
    if (!message.secondRef.IsNull()) posted->secondRef = message.secondRef;
    return true;
}

bool PlayerServices::GetClubFacts(ObjectRef club, ClubFacts* facts) const {
    const Club* found = refs::ToClub(club);
    if (!found) return false;
    if (facts) {
        facts->teamStrength = found->TeamStrength();
        facts->wealthClass = found->WealthClass();
        facts->seasonState = static_cast<std::int32_t>(Club::SeasonState::Get(found->m_kit_season_word));
        // An arrival time of 0 can also mean that the club has no roster.
        facts->managerArrivedAt = found->GetRoster() ? found->GetRoster()->managerArrivedAt : 0;
    }
    return true;
}

bool PlayerServices::GetDefinitionFlagByte(ObjectRef definition, std::uint8_t* flags) const {
    if (!IsDefinitionRef(definition)) return false;
    const CompetitionDefinition* found = varnok::FindDefinition(definition);
    if (!found) return false;
    // The low byte of the first flag word; bit 0 marks a running league.
    if (flags) *flags = static_cast<std::uint8_t>(found->Flags1() & 0xFFu);
    return true;
}

bool PlayerServices::MedicalInjuryReduction(ObjectRef club, std::int32_t* percent) {
    const Club* found = refs::ToClub(club);
    if (!found || !found->IsSetUp()) return false;
    // Percent ranges by medical level 0..11 (the physio's band plus the centre's share).
    const std::int32_t level = found->MedicalLevel();
    std::int32_t cut = 0;
    // Levels 0 and 1 give no cut and draw no random number. From level 2 on each call draws one,
    // so two calls for the same club can differ; a caller who needs the figure twice must keep it.
    if (level >= 2) {
        static constexpr std::int32_t kBase[12] = {0, 0, 0, 0, 3, 3, 5, 5, 10, 15, 20, 25};
        // The cut is the level's base plus 0 to 5: level 9 gives 15 to 20 percent, levels 2 and 3
        // give 0 to 5. Levels above 11 use the last entry, which also keeps the index within the
        // table.
        cut = kBase[level > 11 ? 11 : level] + static_cast<std::int32_t>(NextGlobalRandom() % 6);
    }
    if (percent) *percent = cut;
    return true;
}

void PlayerServices::RecountSquadGroups(ObjectRef club) {
    if (Club* found = refs::ToClub(club)) found->CountSquadByGroup(found->m_league);
}

// Returns the stored count if there is one. After a change in the squad the figure is therefore
// only as fresh as the last count, which RecountSquadGroups renews.
std::int32_t PlayerServices::FitSquadTotal(ObjectRef club) {
    Club* found = refs::ToClub(club);
    if (!found) return 0;
    bool counted = false;
    // Counts that are all zero are taken as not yet made. A club whose groups really are empty is
    // simply counted again on each call.
    for (std::uint8_t count : found->m_group_counts) counted = counted || count != 0;
    if (!counted) found->CountSquadByGroup(found->m_league);
    return found->m_group_counts[4];
}

// Unlike FitSquadTotal, this asks the roster afresh each time and does not touch the stored group
// counts.
std::int32_t PlayerServices::CountFitPlayers(ObjectRef club) const {
    const Club* found = refs::ToClub(club);
    return found && found->GetRoster() ? found->GetRoster()->ListFitPlayers(nullptr, ObjectRef()) : 0;
}

void PlayerServices::BidForLoan(ObjectRef club, std::uint8_t position, std::int32_t lowest,
                                std::int32_t highest) {
    Club* found = refs::ToClub(club);
    if (!found) return;
    SquadGroup group;
    group.position = position;
    // Negative bounds become 0 before the conversion to unsigned; -1 would otherwise turn into
    // 4294967295 and be by far the highest bid.
    auto bound = [](std::int32_t v) { return static_cast<std::uint32_t>(v < 0 ? 0 : v); };
    found->BidForLoan(group, bound(lowest), bound(highest));
}

ObjectRef PlayerServices::ClubPhysio(ObjectRef club) const {
    const Club* found = refs::ToClub(club);
    return found && found->GetRoster() ? found->GetRoster()->FirstOfType(ObjectType::kPhysio) : ObjectRef();
}

void PlayerServices::RemoveRosterMember(ObjectRef club, ObjectRef person) {
    Club* found = refs::ToClub(club);
    if (found && found->GetRoster()) found->GetRoster()->RemoveMember(person);
}

void PlayerServices::AddRosterMember(ObjectRef club, ObjectRef person) {
    Club* found = refs::ToClub(club);
    if (!found || !found->GetRoster()) return;
    // A loaded person already holds his club and squad number: he only
    // enters the roster again.
    GameWorld* world = CurrentWorld();
    if (world && world->Image().IsLoading()) {
        found->GetRoster()->AppendMember(person);
        return;
    }
    // The ordinary way in, also taken when there is no current world at all.
    found->GetRoster()->AddMember(person);
}

void PlayerServices::CancelTransferBids(ObjectRef player) {
    if (GameWorld* world = CurrentWorld()) world->Transfers().CancelOtherBids(player, nullptr);
}

// Which player retired makes no difference here; the player table only counts one more.
void PlayerServices::CareerEnded(const Player&) {
    if (GameWorld* world = CurrentWorld()) world->Players().CountRetirement();
}

// Without a world the name id is 0, as it is for RandomSurname.
std::uint16_t PlayerServices::RandomFirstName(std::uint32_t seed, ObjectRef country) const {
    const GameWorld* world = CurrentWorld();
    return world ? world->Names().RandomFirstName(seed, country) : 0;
}

std::uint16_t PlayerServices::RandomSurname(std::uint32_t seed, ObjectRef country) const {
    const GameWorld* world = CurrentWorld();
    return world ? world->Names().RandomSurname(seed, country) : 0;
}

void PlayerServices::RemovePlayerContract(ObjectRef player, ObjectRef club) {
    if (GameWorld* world = CurrentWorld()) world->Contracts().RemoveBetween(player, club);
}

ObjectRef PlayerServices::CreateManagerFromPlayer(const Player& player) {
    GameWorld* world = CurrentWorld();
    return world ? world->Managers().CreateFromPlayer(player) : ObjectRef();
}

std::int32_t PlayerServices::JoinChance(const Player& player, ObjectRef club) const {
    return PlayerJoinChance(player.GetRef(), club, 0);
}

bool PlayerServices::ScriptTimerValue(std::int32_t key, ObjectRef ref, std::int32_t* value) const {
    GameWorld* world = CurrentWorld();
    if (!world) return false;
    const std::int32_t at = world->Timers().Find(0, key, ref);
    // The position must be checked first, because the entry is then fetched without a check of its
    // own. The bool result also sets a missing timer apart from one whose value is 0.
    if (at < 0) return false;
    if (value) *value = world->Timers().GetEntryUnchecked(at).value;
    return true;
}

void PlayerServices::ChangeTransferStatus(Player& player, std::uint16_t value) {
    SetTransferStatus(player, value);
}

bool PlayerServices::HasTransferInState(ObjectRef player, std::uint32_t state) const {
    GameWorld* world = CurrentWorld();
    if (!world) return false;
    TransferList& transfers = world->Transfers();
    // A player can have several transfer records, so the walk goes on until one is in the wanted
    // state or none is left.
    for (TransferRecord* record = transfers.FindByPlayer(player); record;
         record = transfers.FindNextByPlayer(record, player)) {
        if (record->GetState() == state) return true;
    }
    return false;
}

void PlayerServices::ClubsBidForListedPlayer(ObjectRef player) {
    GameWorld* world = CurrentWorld();
    if (!world) return;
    // No club is left out here, not even the player's own; whether one bids is up to
    // BidForListedPlayer.
    world->Clubs().ForEach([&](Club& club) {
        BidForListedPlayer(club, player);
        return 0;
    });
}

std::int32_t PlayerServices::CountWithTransferStatus(ObjectRef club, std::uint32_t mask) const {
    const Club* found = refs::ToClub(club);
    return found ? found->CountWithTransferStatus(mask) : 0;
}

void PlayerServices::PayClub(ObjectRef club, std::int32_t amount, std::int32_t category) {
    PostClubTransaction(club, ObjectRef(), amount, category);
}

bool PlayerServices::HasMessage(std::int32_t id) const {
    GameWorld* world = CurrentWorld();
    return world && world->Informer().FindById(id) > 0;
}

// The acquire load pairs with the release store in SetPlayerServices, so a thread that sees a new
// pointer also sees the object as it was set up before being installed.
PlayerServices& GetPlayerServices() {
    PlayerServices* services = g_services.load(std::memory_order_acquire);
    return services ? *services : g_defaultServices;
}

// Null brings the default object back. The replaced object is not deleted, and the call does not
// wait for threads still using a reference they got earlier, so it must outlive them.
void SetPlayerServices(PlayerServices* services) {
    g_services.store(services, std::memory_order_release);
}

}  // namespace varnok
