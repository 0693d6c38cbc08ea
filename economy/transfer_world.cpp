/*
 * Gives the transfer market its view of the running game: references go in, and plain facts,
 * pointers to the world's lists and small changes to players, clubs and users come out. Callers
 * reach it through GetTransferWorld, which answers the built-in view or the one installed by
 * SetTransferWorld. References are resolved at the time of the call, and a missing world, club,
 * player or user generally gives a neutral answer or no action. Gathering a club's facts takes
 * many lookups, so GetClub keeps them in per-thread tables while a TransferClubFactsMemo is alive
 * on that thread.
 */
#include "economy/transfer_world.h"

#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/fixture_system.h"
#include "economy/contract_list.h"
#include "economy/finance_ledger.h"
#include "economy/loan.h"
#include "economy/transfer_list.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_career.h"
#include "people/player_contract.h"
#include "people/player_ratings.h"
#include "people/player_services.h"
#include "people/player_value.h"
#include "people/team_sheet.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// In use until SetTransferWorld installs another view, and again once null is installed.
TransferWorld g_builtIn;

// The loan list also holds empty entries, so its length is not the number of borrowed players;
// only entries of player type count.
std::int32_t LoanedInCount(const Club& club) {
    std::int32_t count = 0;
    for (const ObjectRef& entry : club.m_loan_list) count += entry.IsPlayer() ? 1 : 0;
    return count;
}

// The user who manages the club; null for a computer club or no club.
UserManager* UserOfClub(ObjectRef club) {
    // The type is tested before the lookup, so an empty reference or one of another type never
    // reaches FindUserByClub.
    UserTable* users = CurrentUsers();
    return users && club.IsClub() ? users->FindUserByClub(club) : nullptr;
}

// Null both for a reference of another type and for a club that cannot be resolved, so callers
// need only one test. PlayerOf follows the same rule.
Club* ClubOf(ObjectRef ref) {
    return ref.IsClub() ? refs::ToClub(ref) : nullptr;
}

Player* PlayerOf(ObjectRef ref) {
    return ref.IsPlayer() ? refs::ToPlayer(ref) : nullptr;
}
// Never null, because SetTransferWorld puts the built-in view back when given null;
// GetTransferWorld relies on this and dereferences it unchecked. The pointer does not own the
// view.
TransferWorld* g_installed = &g_builtIn;
TransferSwitches g_switches;

}  // namespace

// One set shared by the whole program: a change made through the reference is seen by every later
// caller.
TransferSwitches& GetTransferSwitches() {
    return g_switches;
}

// With null facts this only asks whether the player exists. On false the caller's facts are
// untouched. On true the fields are written one by one over what was passed in, without the reset
// to defaults that GetClub does.
bool TransferWorld::GetPlayer(ObjectRef player, TransferPlayerFacts* facts) const {
    if (!player.IsPlayer()) return false;
    const Player* found = refs::ToPlayer(player);
    if (!found) return false;
    if (!facts) return true;
    facts->ref = player;
    facts->club = found->GetClubRef();
    facts->age = static_cast<std::int32_t>(found->GetAge());
    facts->currentRating = found->CurrentRating();
    facts->rawAbility = found->GetPotential();
    facts->declineAge = DeclineAge(*found);
    facts->group = found->GetPosition().Group();
    facts->playingTimePercent = PlayingTimePercent(*found);
    facts->matchCount = found->GetAppearances();
    facts->averageRating = AverageRating(*found);
    facts->setPrice = found->GetFixedAskingPrice();
    facts->transferStatus = found->GetTransferStatus();
    facts->monthsLeft = found->ContractMonthsLeft();
    facts->freeAgent = found->IsFreeAgent();
    facts->optionB = found->GetOptionB();
    facts->premiumClass = found->GetPremiumClass();
    facts->wageLevel = ComputeValue(*found);
    facts->contractState = found->GetContractFlags();
    facts->generated = found->IsGenerated();
    facts->interest = found->GetMonthCountdown();
    // The player stores a bare club index with 0 for none. Zero has to become the empty reference
    // here, or it would read as a club with index 0; SetPendingClub does the reverse.
    const auto pending = static_cast<std::uint16_t>(found->GetPendingClub());
    facts->pendingClub = pending != 0 ? ObjectRef(pending, ObjectType::kClub) : ObjectRef();
    facts->coolDown = found->GetTransferCoolDown();
    facts->injured = found->IsInjured();
    // Filled only while he is on loan; for everyone else it stays empty, so it cannot stand in for
    // the club field.
    facts->ownClub = found->IsOnLoan() ? found->StoredClubRef() : ObjectRef();
    facts->ability = found->GetAbility();
    return true;
}

namespace {

// Stamp 0 marks an entry that was never filled: the counter is raised before it is handed out, so
// the first memo already has stamp 1.
struct KeptClubFacts {
    std::uint64_t stamp = 0;
    TransferClubFacts facts;
};

// The innermost memo alive on this thread. While it is null, GetClub gathers the facts anew on
// each call.
thread_local TransferClubFactsMemo* t_clubFactsMemo = nullptr;
// Each nesting depth's facts by club id; an entry belongs to the memo whose
// stamp it carries.
thread_local std::vector<std::vector<KeptClubFacts>> t_keptClubFacts;
// Only ever rises, so a new memo never matches entries left by an earlier one at its depth and the
// tables need no clearing. If a memo with stamp 1 ends and the next one at depth 0 gets stamp 2,
// an entry still carrying 1 counts as missing.
thread_local std::uint64_t t_clubFactsStamp = 0;

}  // namespace

// Memos nest: the outermost has depth 0, one created while it lives has depth 1, and so on. Each
// depth writes to its own table, so an inner memo cannot overwrite what an outer one kept. The
// depth is worked out from outer_, so outer_ has to stay declared before depth_ in the class.
TransferClubFactsMemo::TransferClubFactsMemo()
    : outer_(t_clubFactsMemo), depth_(outer_ ? outer_->depth_ + 1 : 0), stamp_(++t_clubFactsStamp) {
    // The tables only grow and outlive the memo, so a later memo at this depth reuses their
    // storage.
    if (t_keptClubFacts.size() <= depth_) t_keptClubFacts.resize(depth_ + 1);
    t_clubFactsMemo = this;
}

// Simply puts the outer memo back, so memos must end in the reverse order of their creation and on
// the thread that created them, as local variables do.
TransferClubFactsMemo::~TransferClubFactsMemo() {
    t_clubFactsMemo = outer_;
}

TransferClubFactsMemo* TransferClubFactsMemo::Current() {
    return t_clubFactsMemo;
}

// Looks only at this memo's own depth: facts kept by an outer memo are not found, and an inner
// memo starts out empty. The pointer holds only until the next Keep, which may move the table.
const TransferClubFacts* TransferClubFactsMemo::Find(std::uint16_t club) const {
    const std::vector<KeptClubFacts>& kept = t_keptClubFacts[depth_];
    if (club >= kept.size() || kept[club].stamp != stamp_) return nullptr;
    return &kept[club].facts;
}

void TransferClubFactsMemo::Keep(std::uint16_t club, const TransferClubFacts& facts) {
    std::vector<KeptClubFacts>& kept = t_keptClubFacts[depth_];
    // The club's index is its place in the table, so keeping club 40 in an empty table makes 41
    // entries; the 40 below it have stamp 0 and still count as missing.
    if (club >= kept.size()) kept.resize(club + 1u);
    kept[club].stamp = stamp_;
    kept[club].facts = facts;
}

// While a memo is alive, a club's facts stay as they were first read, so changes to its money,
// squad or transfer window do not show until that memo ends. A call with null facts only tests
// that the club exists and keeps nothing; a failed lookup is not kept either.
bool TransferWorld::GetClub(ObjectRef club, TransferClubFacts* facts) const {
    if (!club.IsClub()) return false;
    TransferClubFactsMemo* memo = TransferClubFactsMemo::Current();
    if (memo) {
        if (const TransferClubFacts* kept = memo->Find(club.index)) {
            if (facts) *facts = *kept;
            return true;
        }
    }
    const Club* found = refs::ToClub(club);
    if (!found) return false;
    if (!facts) return true;
    *facts = TransferClubFacts{};
    facts->ref = club;
    facts->level = static_cast<std::int32_t>(found->LevelValue());
    facts->teamStrength = found->TeamStrength();
    facts->humanManaged = found->IsHumanManaged();
    // The club spends from its cash until it keeps a transfer budget.
    facts->transferBudget = static_cast<std::int32_t>(found->GetMoney());
    facts->windowClosed = found->TransferWindowState(false) == 1;
    // Stays 0 unless the window is closed, so the larger of two clubs' times is still right when
    // only one of them has to wait.
    facts->nextWindowOpening = facts->windowClosed ? found->NextWindowOpening() : 0;
    facts->league = found->m_league.index;
    // A user club's place in its league sways a player's will to join it.
    if (facts->humanManaged) {
        // RunningLeague fills this along with its answer. The season counts as started only when
        // its start lies strictly before now. A user club without a running league keeps the
        // default league fields, as computer clubs do.
        const CompetitionDefinition* definition = nullptr;
        if (const Competition* league = found->RunningLeague(&definition)) {
            const CompetitionTable& table = league->GetCurrentTable();
            facts->leagueStarted =
                definition && static_cast<std::uint32_t>(definition->SeasonStart()) < Now();
            facts->leagueRow = table.GetClubRowIndex(club);
            facts->leagueTeams = table.RowCount();
        }
    }
    facts->fullClub = found->IsSetUp();
    if (const ClubRoster* roster = found->GetRoster()) {
        if (const Person* manager = refs::ToPerson(roster->GetManager())) {
            facts->managerAbility = manager->GetAbility();
        }
        facts->players = roster->CountMembers(ObjectType::kPlayer);
        facts->physio = roster->FirstOfType(ObjectType::kPhysio);
        facts->commercialManager = roster->FirstOfType(ObjectType::kCommercialManager);
    }
    // Worked out even without a roster. It is the same sum of own and borrowed players that
    // CanTakeLoanPlayer holds against the squad limit.
    facts->playersWithLoans = facts->players + LoanedInCount(*found);
    // Comes last, so that a kept entry is always complete.
    if (memo) memo->Keep(club.index, *facts);
    return true;
}

// Answers a copy of the references, so the caller may move players in and out of the roster while
// going through it. Borrowed players on the loan list are not included.
std::vector<ObjectRef> TransferWorld::ClubPlayers(ObjectRef club) const {
    std::vector<ObjectRef> players;
    const Club* found = club.IsClub() ? refs::ToClub(club) : nullptr;
    if (!found || !found->GetRoster()) return players;
    for (const ObjectRef& member : found->GetRoster()->Members()) {
        if (member.IsPlayer()) players.push_back(member);
    }
    return players;
}

std::uint32_t TransferWorld::ValueSeed() const {
    const GameWorld* world = CurrentWorld();
    return world ? world->WorldSeed() : 0;
}

std::uint32_t TransferWorld::Now() const {
    const GameWorld* world = CurrentWorld();
    return world ? world->Clock().GetMinutes() : 0;
}

std::int32_t TransferWorld::CurrentYear() const {
    const GameWorld* world = CurrentWorld();
    // Without a world there is no clock to ask, and 1800 serves as the year.
    if (!world) return 1800;
    PackedDate date;
    return world->Clock().GetDate(date).Year();
}

ObjectRef TransferWorld::CurrentUserClub() const {
    const UserManager* user = CurrentUserManager();
    return user && user->GetClubRef().IsClub() ? user->GetClubRef() : ObjectRef();
}

bool TransferWorld::UserReputationFlag() const {
    const UserManager* user = CurrentUserManager();
    return user && (user->userFlags & kUserFlagEuropeanClub) != 0;
}

// The user's money for transfers is his club's balance in his books: what a
// purchase's shortfall is measured against when the chairman covers it.
bool TransferWorld::UserTransferBudget(std::int32_t* budget) const {
    // False means there is no current user, and the budget is then left as it was. The pointer may
    // be null when only that question matters.
    const UserManager* user = CurrentUserManager();
    if (!user) return false;
    if (budget) *budget = user->ledger.balance;
    return true;
}

// Answers -1 when no user manages the buyer; otherwise the answer is the user's own shortlist
// result.
std::int32_t TransferWorld::AddToShortlist(ObjectRef buyer, ObjectRef player) {
    UserManager* user = UserOfClub(buyer);
    return user ? user->AddToShortlist(player) : -1;
}

void TransferWorld::RemoveFromShortlist(ObjectRef buyer, ObjectRef player) {
    if (UserManager* user = UserOfClub(buyer)) user->RemoveFromShortlist(player);
}

// The deal is noted with the current user whichever clubs are named; buyer and seller are not used
// to look up a user, unlike in the shortlist methods.
void TransferWorld::NoteUserDeal(ObjectRef buyer, ObjectRef seller, ObjectRef player, std::uint32_t fee) {
    if (UserManager* user = CurrentUserManager()) user->NoteTransfer(player, buyer, seller, fee);
}

void TransferWorld::SignPlayerContract(ObjectRef player, std::uint32_t end, bool optionB, std::int32_t wage,
                                       std::int32_t contractState) {
    Player* found = PlayerOf(player);
    if (!found) return;
    found->SetContractEnd(end);
    found->SetOptionB(optionB);
    // His stored wage level is the contract's wage from now on.
    if (wage > 0) found->SetCachedValue(wage);
    // A negative state leaves the player's flags alone, while 0 is a real value and is written. In
    // the same way a wage of 0 or less keeps his stored level; the end and option B are always
    // written.
    if (contractState >= 0) found->SetContractFlags(contractState);
}

void TransferWorld::SetContractState(ObjectRef player, std::int32_t contractState) {
    if (Player* found = PlayerOf(player)) found->SetContractFlags(contractState);
}

void TransferWorld::PostTransaction(ObjectRef payee, ObjectRef payer, std::int32_t amount,
                                    std::int32_t category) {
    PostClubTransaction(payee, payer, amount, category);
}

bool TransferWorld::PostMessage(const OutgoingMessage& message) {
    return GetPlayerServices().PostMessage(message);
}

void TransferWorld::DeleteMessagesWithSecondRef(ObjectRef ref) {
    if (GameWorld* world = CurrentWorld()) world->Informer().DeleteAllWithSecondRef(ref);
}

// The list belongs to the world, so the pointer must not be deleted or kept beyond the world's
// life. Contracts and Loans work the same way.
TransferList* TransferWorld::Transfers() const {
    GameWorld* world = CurrentWorld();
    return world ? &world->Transfers() : nullptr;
}

ContractList* TransferWorld::Contracts() const {
    GameWorld* world = CurrentWorld();
    return world ? &world->Contracts() : nullptr;
}

LoanTable* TransferWorld::Loans() const {
    GameWorld* world = CurrentWorld();
    return world ? &world->Loans() : nullptr;
}

bool TransferWorld::NewDay() const {
    const GameWorld* world = CurrentWorld();
    return world && world->Clock().IsNewDay();
}

PackedDate TransferWorld::Today() const {
    return WorldToday();
}

// True only for a start above 0 and an end after it, so a caller can divide by the season's
// length, and the casts to unsigned cannot wrap. On false neither output is written; on true both
// pointers are used unchecked.
bool TransferWorld::LeagueSeason(std::int32_t league, std::uint32_t* start, std::uint32_t* end) const {
    const GameWorld* world = CurrentWorld();
    if (!world || league <= 0) return false;
    const CompetitionDefinition* definition = world->Definitions().GetItem(league);
    if (!definition || definition->SeasonStart() <= 0 ||
        definition->SeasonEnd() <= definition->SeasonStart()) {
        return false;
    }
    *start = static_cast<std::uint32_t>(definition->SeasonStart());
    *end = static_cast<std::uint32_t>(definition->SeasonEnd());
    return true;
}

void TransferWorld::JoinRoster(ObjectRef club, ObjectRef player) {
    Club* found = ClubOf(club);
    if (!found || !found->GetRoster() || !PlayerOf(player)) return;
    found->GetRoster()->AddMember(player);
    // A club may sign a player it already has on loan. Without this he would stay on the loan list
    // as well and count twice in playersWithLoans.
    found->RemoveLoanPlayer(player);
}

void TransferWorld::LeaveRoster(ObjectRef club, ObjectRef player, bool keepContract) {
    Club* found = ClubOf(club);
    if (!found || !found->GetRoster() || !PlayerOf(player)) return;
    if (keepContract) {
        found->GetRoster()->RemoveMemberKeepContract(player);
    } else {
        found->GetRoster()->RemoveMember(player);
    }
}

void TransferWorld::SetPlayerClub(ObjectRef player, ObjectRef club) {
    if (Player* found = PlayerOf(player)) found->SetClub(club);
}

void TransferWorld::SetLoanClub(ObjectRef player, ObjectRef club) {
    // Any reference that is not a club stores 0, so passing an empty one clears the field.
    if (Player* found = PlayerOf(player)) found->SetLoanClub(club.IsClub() ? club.index : 0);
}

void TransferWorld::SetTransferStatus(ObjectRef player, std::uint16_t status) {
    if (Player* found = PlayerOf(player)) found->StoreTransferStatus(status);
}

void TransferWorld::SetPendingClub(ObjectRef player, ObjectRef club) {
    if (Player* found = PlayerOf(player)) found->SetPendingClub(club.IsClub() ? club.index : 0);
}

void TransferWorld::SetCoolDown(ObjectRef player, std::int32_t months) {
    if (Player* found = PlayerOf(player)) found->SetTransferCoolDown(months);
}

void TransferWorld::RenewComputerContract(ObjectRef player, std::int32_t wage, bool optionB) {
    Player* found = PlayerOf(player);
    if (!found) return;
    // The renewal runs first so that the wage, flags and option set below have the last word. With
    // a wage of 0 or less, the level left by the renewal stays.
    RenewContract(*found, false);
    if (wage > 0) found->SetCachedValue(wage);
    found->SetContractFlags(0);
    found->SetOptionB(optionB);
}

void TransferWorld::ClearClubFields(ObjectRef player) {
    if (Player* found = PlayerOf(player)) {
        found->SetRecentMatchCount(0);
        found->SetRecentMatchBits(0);
    }
}

void TransferWorld::DropFromTeam(ObjectRef club, ObjectRef player) {
    Club* found = ClubOf(club);
    if (!found) return;
    // Goes through every role without stopping at the first match, since one player can hold
    // several.
    for (std::int32_t role = 0; role < Club::kRoleHolders; ++role) {
        if (found->GetRoleHolder(role) == player) found->ClearRole(role);
    }
    if (TeamSheet* sheet = found->GetTeamSheet()) sheet->RemovePlayer(player);
}

// Answers 1 when the club can take him, 0 when the club or player is not found, -2 when the squad
// is full and -3 when the loan list has no room. Refusals can be non-zero, so callers must test
// for 1 or a positive answer, not for truth.
std::int32_t TransferWorld::CanTakeLoanPlayer(ObjectRef club, ObjectRef player) const {
    const Club* found = ClubOf(club);
    if (!found || !PlayerOf(player)) return 0;
    const ClubRoster* roster = found->GetRoster();
    const std::int32_t players = roster ? roster->CountMembers(ObjectType::kPlayer) : 0;
    // Own and borrowed players count together: 20 and 3 make 23, and the refusal begins when the
    // sum equals the limit. This test comes first, so a full squad answers -2 even for a player
    // already on the loan list.
    if (players + LoanedInCount(*found) >= kSquadLimit) return -2;
    // A player already listed needs no further entry, so he passes even when no empty one is left.
    for (const ObjectRef& entry : found->m_loan_list) {
        if (entry == player || (entry.index == 0 && entry.type == 0)) return 1;
    }
    return -3;
}

void TransferWorld::AddLoanPlayer(ObjectRef club, ObjectRef player) {
    if (Club* found = ClubOf(club)) found->AddLoanPlayer(player);
}

void TransferWorld::RemoveLoanPlayer(ObjectRef club, ObjectRef player) {
    if (Club* found = ClubOf(club)) found->RemoveLoanPlayer(player);
}

bool TransferWorld::IsTopThreePlayer(ObjectRef club, ObjectRef player) const {
    const Club* found = ClubOf(club);
    return found && player.IsPlayer() && found->IsTopThreePlayer(player);
}

bool TransferWorld::HasNextFixture(ObjectRef club) const {
    GameWorld* world = CurrentWorld();
    const FixtureSystem* fixtures = world ? world->Competitions().GetFixtureSystem() : nullptr;
    return fixtures && club.IsClub() && fixtures->FindNextFixture(club, ObjectRef(), 0, 0) != nullptr;
}

bool TransferWorld::HasMessageWithText(std::int32_t textId) const {
    GameWorld* world = CurrentWorld();
    // The search answers a position, where 0 is a valid find and a negative number means none.
    return world && world->Informer().FindByTextId(textId) >= 0;
}

// Does something only when a user manages the seller. User and player are both resolved before the
// first change, so the asking price, coach report and tactics are cleared together or not at all.
void TransferWorld::ForgetSoldPlayer(ObjectRef seller, ObjectRef player) {
    UserManager* user = UserOfClub(seller);
    Player* found = PlayerOf(player);
    if (!user || !found) return;
    found->SetFixedAskingPrice(Player::kNoAskingPrice);
    user->ClearCoachReport(player);
    user->ReplacePlayerInTactics(player);
}

void TransferWorld::NoteUserSigning(ObjectRef buyer, ObjectRef player, bool star) {
    UserManager* user = UserOfClub(buyer);
    if (!user) return;
    // Counts down by one for each signing and stops at 0: 3 becomes 2, and 0 stays 0.
    if (user->MediaState() > 0) user->SetMediaState(user->MediaState() - 1);
    // An ordinary signing leaves an earlier star signing in place.
    if (star) user->ledger.starSigning = player;
    user->ClearScoutReport(player);
}

bool TransferWorld::UserManagesClub(ObjectRef club) const {
    return UserOfClub(club) != nullptr;
}

// Hands out pointers into the user's own arrays, so the caller changes the talk by writing through
// them. Both arrays share one index per talk. Look the talk up again after talks have been started
// or ended instead of keeping the pointers.
bool TransferWorld::FindTransferTalk(ObjectRef club, ObjectRef player, TransferTalk* talk) {
    UserManager* user = UserOfClub(club);
    const std::int32_t i = user ? user->FindTransferTalk(player) : -1;
    if (i < 0 || !talk) return false;
    talk->days = &user->talkStatus[static_cast<std::size_t>(i)];
    talk->countedToday = &user->talkDailyFlags[static_cast<std::size_t>(i)];
    return true;
}

// A talk always opens with three days to run.
bool TransferWorld::StartTransferTalk(ObjectRef club, ObjectRef player, std::int32_t) {
    // The last argument has no effect on the talk. False means that no user manages the club or
    // that the user could not add the talk.
    UserManager* user = UserOfClub(club);
    return user && user->AddTransferTalk(player) >= 0;
}

void TransferWorld::EndTransferTalk(ObjectRef club, ObjectRef player) {
    if (UserManager* user = UserOfClub(club)) user->EndTransferTalk(player);
}

ObjectRef TransferWorld::ShortlistingUserClub(ObjectRef player) const {
    const UserTable* users = CurrentUsers();
    const UserManager* user = users ? users->FindUserShortlisting(player) : nullptr;
    return user ? user->GetClubRef() : ObjectRef();
}

void TransferWorld::ResetTransferTalkViews() {
    UserTable* users = CurrentUsers();
    if (!users) return;
    // Slot 0 is passed over, so with 4 slots the loop visits 1, 2 and 3; slots without a user
    // answer null and are skipped.
    for (std::int32_t slot = 1; slot < users->SlotCount(); ++slot) {
        if (UserManager* user = users->GetItem(slot)) user->ClearTalkFlags();
    }
}

TransferWorld& GetTransferWorld() {
    return *g_installed;
}

// A club that is not found gives default facts with no sign of the failure; call GetClub directly
// where the difference matters.
TransferClubFacts MarketClub(ObjectRef club) {
    TransferClubFacts facts;
    GetTransferWorld().GetClub(club, &facts);
    return facts;
}

// Answers the view that was in use, so a caller can install its own and later hand the old one
// back. Ownership does not change hands: an installed view has to live until it is replaced.
TransferWorld* SetTransferWorld(TransferWorld* view) {
    TransferWorld* previous = g_installed;
    g_installed = view ? view : &g_builtIn;
    return previous;
}

// Asks the installed view's club facts, so a replacement view decides the answer. UserManagesClub
// looks in the user table instead.
bool IsUserManagedClub(ObjectRef club) {
    TransferClubFacts facts;
    return GetTransferWorld().GetClub(club, &facts) && facts.humanManaged;
}

bool PostTransferMessage(ObjectRef subject, std::int32_t id, std::initializer_list<ObjectRef> args,
                         ObjectRef secondRef) {
    return GetTransferWorld().PostMessage(MakeMessage(subject, id, args, secondRef));
}

}  // namespace varnok
