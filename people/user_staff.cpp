// The user's staff (hiring, dismissal, the staff who applied to him), his
// facility requests and his requests to the chairman and the board. Each
// operation posts or deletes the inbox messages the user reads about it.

#include <memory>

#include "base/club_chairman.h"
#include "base/dyn_array.h"
#include "base/list_row.h"
#include "base/object_types.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "economy/contract.h"
#include "economy/contract_list.h"
#include "economy/finance_ledger.h"
#include "economy/offer.h"
#include "economy/staff_contract.h"
#include "inbox/message_ids.h"
#include "inbox/message_manager.h"
#include "inbox/world_post.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "world/club_table.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok {

namespace {

constexpr std::int32_t kSeveranceCategory = 27;
// A dismissal counts against the user only after this long at the club.
constexpr std::uint32_t kSettledAtClub = kMinutesPerMonth;

// Messages.
constexpr std::int32_t kScoutBusyIds[] = {372, 380, 377};
// Notes about a vacancy, deleted when a commercial manager or a first-team
// coach is hired.
constexpr std::int32_t kCommercialVacancyNote = 866;
constexpr std::int32_t kCoachVacancyNote = 783;
// A message using this definition keeps request A's message a day.
constexpr std::int32_t kRequestAKeptDefinition = msgid::kMatchDay;
// Added to `reputation` by AppealToBoard when the draw is odd; the other answers leave the
// reputation as it was.
constexpr std::int32_t kAppealReputation = 5;
// The threat margin the board's appeal looks at.
constexpr std::int32_t kAppealThreatMargin = 10;
// Friendlies a coach arranges himself: 2 + (draw % 3).
constexpr std::uint32_t kFriendlySpread = 3;
constexpr std::int32_t kFewestFriendlies = 2;
constexpr std::int32_t kFriendlyKeepBase = 37;
// Share of the capacity that counts as nearly full: for 20000 places the average crowd must reach
// 18000.
constexpr std::int32_t kNearlyFullPercent = 90;

// What each kind of staff member is told, and what his vacancy posted.
struct StaffMessages {
    // Deleted by HireStaff under this id once the place is filled; for scouts, once the roster
    // holds kMaxScouts.
    std::int32_t vacancy;
    // Posted from the chairman when a member with severance leaves and his ability is above the
    // team strength; HireStaff deletes it with the vacancy message.
    std::int32_t advice;
    std::int32_t notice;
};
constexpr StaffMessages kScoutMessages{386, msgid::kReplaceScout, msgid::kScoutDismissed};
constexpr StaffMessages kCommercialMessages{467, msgid::kReplaceCommercialManager,
                                            msgid::kCommercialManagerDismissed};
constexpr StaffMessages kPhysioMessages{398, msgid::kReplacePhysio, msgid::kPhysioDismissed};
// Coaches by role: 0 first team, 1 youth, 2 goalkeeping, 3 fitness.
constexpr StaffMessages kCoachMessages[] = {
    {473, msgid::kReplaceFirstTeamCoach, msgid::kFirstTeamCoachDismissed},
    {10, msgid::kReplaceYouthCoach, msgid::kYouthCoachDismissed},
    {437, msgid::kReplaceGoalkeepingCoach, msgid::kGoalkeepingCoachDismissed},
    {449, msgid::kReplaceFitnessCoach, msgid::kFitnessCoachDismissed}};

MessageManager* Informer() {
    GameWorld* world = CurrentWorld();
    return world ? &world->Informer() : nullptr;
}

// Answers a pointer into the constant tables, not a copy, because HireStaff tells a first-team
// coach by comparing that address. Null means the person has no messages: another kind of object,
// a coach that does not resolve, or a role outside 0 to 3, which would index past kCoachMessages.
const StaffMessages* MessagesOf(ObjectRef person) {
    switch (person.type) {
        case ObjectType::kScout:
            return &kScoutMessages;
        case ObjectType::kCommercialManager:
            return &kCommercialMessages;
        case ObjectType::kPhysio:
            return &kPhysioMessages;
        case ObjectType::kCoach:
            if (const Coach* coach = refs::ToCoach(person); coach && coach->role >= 0 && coach->role < 4) {
                return &kCoachMessages[coach->role];
            }
            return nullptr;
        default:
            return nullptr;
    }
}

// Whether the club has no room for the person: five scouts, a physio, a
// commercial manager or a coach of his role already.
bool PlaceTaken(const ClubRoster& roster, ObjectRef person) {
    switch (person.type) {
        case ObjectType::kScout:
            return roster.CountMembers(ObjectType::kScout) >= UserManager::kMaxScouts;
        case ObjectType::kCommercialManager:
            return roster.GetCommercialManager() != nullptr;
        case ObjectType::kPhysio:
            return roster.GetPhysio() != nullptr;
        case ObjectType::kCoach: {
            const Coach* coach = refs::ToCoach(person);
            return !coach || roster.GetCoachOfRole(coach->role) != nullptr;
        }
        default:
            return true;
    }
}

// The first message of the id about the club, deleted.
void DeleteFirstAbout(MessageManager& informer, std::int32_t id, ObjectRef club) {
    // A slot of 0 or below means no match, so nothing is deleted.
    const std::int32_t slot = informer.FindByIdAndSubject(id, club);
    if (slot > 0) informer.DeleteMessage(informer.GetMessage(slot));
}

// The club hands out a plain Offer, so its type is checked before the cast; callers get null for a
// missing centre or an offer of another type.
FacMedOffer* MedicalCentreOf(const Club& club) {
    Offer* offer = club.GetMedicalCentre();
    return offer && offer->Type() == ObjectType::kMedicalCentre ? static_cast<FacMedOffer*>(offer) : nullptr;
}

}  // namespace

// Makes every check first, then moves the person between rosters, and tidies the inbox last.
// Answers 0 with nothing changed when the hire is refused and 1 once he is on the roster, whether
// or not there were messages to delete.
std::int32_t UserManager::HireStaff(ObjectRef person, std::unique_ptr<Contract> contract) {
    GameWorld* world = CurrentWorld();
    Club* club = GetClubRef().IsClub() ? refs::ToClub(GetClubRef()) : nullptr;
    ClubRoster* roster = club ? club->GetRoster() : nullptr;
    Person* hired = refs::ToPerson(person);
    // A refused hire drops the contract with the unique_ptr.
    if (!world || !roster || !hired || PlaceTaken(*roster, person)) return 0;
    // Read before any roster changes. He is taken off the former club's roster before he joins the
    // user's, so he is not listed at both.
    const ObjectRef formerClub = hired->GetClubRef();
    if (formerClub.IsClub()) {
        if (Club* former = refs::ToClub(formerClub); former && former->GetRoster()) {
            former->GetRoster()->RemoveMember(person);
        }
    }
    // Ownership passes to the world's contract list. A null contract does not stop the hire; he
    // then joins without a new one.
    if (contract) world->Contracts().Add(std::move(contract));
    roster->AddMember(person);

    MessageManager& informer = world->Informer();
    // A physio of ability band 5 or 6 in a medical centre at top level starts its date. Zero
    // stands for not started, so a date already running is kept; DismissStaff puts it back to zero
    // when the physio goes.
    if (person.type == ObjectType::kPhysio) {
        FacMedOffer* centre = MedicalCentreOf(*club);
        const std::int32_t band = hired->GetAbilityBand();
        if (centre && centre->ValidLevel() == Offer::kTopLevel && (band == 5 || band == 6) &&
            centre->topLevelDate == 0) {
            centre->topLevelDate = CurrentGameMinutes();
        }
    }
    const StaffMessages* messages = MessagesOf(person);
    if (!messages) return 1;
    // The count already includes the new scout. With four on the roster the vacancy and advice
    // messages stay, since a place is still open; the fifth hire goes on to delete them.
    if (person.type == ObjectType::kScout && roster->CountMembers(ObjectType::kScout) != kMaxScouts) return 1;
    if (person.type == ObjectType::kCommercialManager)
        DeleteFirstAbout(informer, kCommercialVacancyNote, club->m_ref);
    if (person.type == ObjectType::kCoach && messages == &kCoachMessages[Coach::kFirstTeam]) {
        DeleteFirstAbout(informer, kCoachVacancyNote, club->m_ref);
    }
    // These two go by id alone, unlike the vacancy notes above, which are matched to the club as
    // well.
    informer.DeleteAllWithId(messages->vacancy);
    informer.DeleteAllWithId(messages->advice);
    return 1;
}

// Pays and reports first, then ends the contract and the roster entry. Severance decides how much
// happens: at 0 there is no payment, no message and no count against the user, but the contract
// and the roster place still go. A reference that resolves to no person is handled the same way,
// with severance 0.
std::int32_t UserManager::DismissStaff(ObjectRef person) {
    GameWorld* world = CurrentWorld();
    const ObjectRef clubRef = GetClubRef();
    Club* club = clubRef.IsClub() ? refs::ToClub(clubRef) : nullptr;
    if (!world || !club || person.IsNull()) return 0;
    Person* dismissed = refs::ToPerson(person);
    const std::int32_t severance = dismissed ? dismissed->GetSeveranceCost() : 0;
    if (severance != 0) PostClubTransaction(person, clubRef, severance, kSeveranceCategory);
    // Worked out while he is still on the roster. Ability 70 against a team strength of 60 brings
    // the chairman's advice; equal values do not.
    const bool advice = dismissed && club->TeamStrength() < dismissed->GetAbility();
    if (severance != 0) {
        if (const StaffMessages* messages = MessagesOf(person)) {
            const bool fromPublic =
                person.type == ObjectType::kScout || person.type == ObjectType::kCommercialManager;
            const ObjectRef sender =
                ObjectRef(0, fromPublic ? ObjectType::kPublic : ObjectType::kGeneralNews);
            PostWorldMessage(sender, messages->notice, {clubRef, GetRef(), person});
            if (advice) PostWorldMessage(ChairmanOf(clubRef), messages->advice, {person});
        }
    }
    // Clearing the date lets the next physio of band 5 or 6 start it afresh in HireStaff, which
    // sets it only when it is zero.
    if (person.type == ObjectType::kPhysio) {
        if (FacMedOffer* centre = MedicalCentreOf(*club)) {
            centre->topLevelDate = 0;
            centre->fee = 0;
        }
    }
    world->Contracts().RemoveBetween(person, clubRef);
    if (ClubRoster* roster = club->GetRoster()) {
        // Copied before the member is removed, so the test below works on the arrival time as it
        // stood at the dismissal.
        const std::uint32_t arrived = roster->managerArrivedAt;
        roster->RemoveMember(person);
        // The comparison is strict: a dismissal exactly kSettledAtClub minutes after the arrival
        // is not counted, one a minute later is.
        if (severance != 0 && CurrentGameMinutes() - arrived > kSettledAtClub) {
            // The count wraps within its field.
            const std::uint32_t count = FlagField(userFlags, kUserFlagsDismissals) + 1u;
            userFlags = WithFlagField(userFlags, kUserFlagsDismissals, count);
        }
    }
    return 1;
}

// Renews the running contract in place, so the world's list gains no second entry. The new terms
// start at the current game time, and `terms` serves just to carry them into Renew. Answers 0 when
// the person has no active contract with the user's club.
std::int32_t UserManager::ExtendPersonContract(ObjectRef person, std::int32_t amount, std::int32_t years) {
    GameWorld* world = CurrentWorld();
    if (!world || person.IsNull()) return 0;
    // The running contract with his club, not an older one still listed.
    Contract* running = world->Contracts().FindActiveByClubAndHolder(GetClubRef(), person);
    if (!running) return 0;
    StaffContract terms;
    terms.Init(running->club, person, amount, years, CurrentGameMinutes());
    running->Renew(terms, CurrentGameMinutes());
    return 1;
}

// Finds the ablest idle scout about whom none of the kScoutBusyIds messages is in the inbox. The
// reference is empty when no scout qualifies.
ObjectRef UserManager::PickFreeScout() const {
    const Club* club = GetClubRef().IsClub() ? refs::ToClub(GetClubRef()) : nullptr;
    const MessageManager* informer = Informer();
    if (!club || !club->GetRoster() || !informer) return ObjectRef();
    ObjectRef best;
    std::int32_t bestAbility = 0;
    for (const ObjectRef& member : club->GetRoster()->Members()) {
        if (member.type != ObjectType::kScout) continue;
        const Scout* scout = refs::ToScout(member);
        // Ability must beat the best so far, which starts at 0: a scout of ability 0 is passed
        // over and a tie keeps the earlier one. With 40, 60 and 60 the second is chosen. Testing
        // this first also spares the inbox searches for scouts who could not win.
        if (!scout || scout->state != Scout::kIdle || scout->GetAbility() <= bestAbility) continue;
        bool asked = false;
        for (std::int32_t id : kScoutBusyIds) asked = asked || informer->FindByIdAndSubject(id, member) > 0;
        if (asked) continue;
        best = member;
        bestAbility = scout->GetAbility();
    }
    return best;
}

// Takes the first match in roster order, without comparing abilities as PickFreeScout does.
ObjectRef UserManager::FindScoutInState6() const {
    const Club* club = GetClubRef().IsClub() ? refs::ToClub(GetClubRef()) : nullptr;
    if (!club || !club->GetRoster()) return ObjectRef();
    for (const ObjectRef& member : club->GetRoster()->Members()) {
        if (member.type != ObjectType::kScout) continue;
        const Scout* scout = refs::ToScout(member);
        if (scout && scout->state == Scout::kStanding) return member;
    }
    return ObjectRef();
}

ObjectRef UserManager::GetYouthCoachRef() const {
    const Club* club = GetClubRef().IsClub() ? refs::ToClub(GetClubRef()) : nullptr;
    const Coach* coach = club && club->GetRoster() ? club->GetRoster()->GetYouthCoach() : nullptr;
    return coach ? coach->GetRef() : ObjectRef();
}

// An index below kStaffApplicants means he was listed already. kStaffApplicants means he was not,
// and he then takes the first empty place if there is one; with a full list nothing is stored.
std::int32_t UserManager::AddStaffApplicant(ObjectRef person) {
    // The whole list is searched before a place is filled, because removals leave gaps. With A,
    // empty, B, adding B answers 2; filling the gap at once would list him twice.
    for (std::int32_t i = 0; i < kStaffApplicants; ++i) {
        if (staffApplicants[static_cast<std::size_t>(i)] == person) return i;
    }
    for (ObjectRef& entry : staffApplicants) {
        if (entry.IsNull()) {
            entry = person;
            break;
        }
    }
    return kStaffApplicants;
}

void UserManager::RemoveStaffApplicant(ObjectRef person) {
    for (ObjectRef& entry : staffApplicants) {
        if (entry == person) {
            // The place is emptied and the others stay where they are, so the indexes of the
            // remaining applicants hold.
            entry = ObjectRef();
            return;
        }
    }
}

bool UserManager::IsStaffApplicant(ObjectRef person) const {
    // Empty places hold null references, so a null person would otherwise match one of them.
    if (person.IsNull()) return false;
    for (const ObjectRef& entry : staffApplicants) {
        if (entry == person) return true;
    }
    return false;
}

namespace {

// One facility request report: `request` is the requested level; refused
// (the request cleared) when the user's balance cannot pay the quote or
// the facility is at that level already.
void ReportFacilityRequest(UserManager& user, std::int32_t& request, Offer* facility, std::int32_t accepted,
                           std::int32_t refused) {
    const ObjectRef club = user.GetClubRef();
    // A request of 0 means nothing is asked for, and no message is posted.
    if (!club.IsClub() || CurrentUserManager() == nullptr || request == 0 || !facility) return;
    UpgradeTerms terms;
    facility->MakeRandom(request, terms);
    // A balance equal to the cost is enough: 500 pays a quote of 500. On acceptance the request
    // keeps its level, and nothing is charged here.
    if (CurrentUserManager()->ledger.balance < terms.cost || facility->level == request) {
        request = 0;
        PostWorldMessage(ChairmanOf(club), refused, {});
    } else {
        PostWorldMessage(ChairmanOf(club), accepted, {});
    }
}

}  // namespace

// The three reports differ in the place they use in `facilityRequests`: 0 is the medical centre, 1
// the club shop and 2 the training centre. Each hands over its place by reference, so a refusal
// clears that request alone.
void UserManager::ReportMedicalCentreRequest() {
    const Club* club = GetClubRef().IsClub() ? refs::ToClub(GetClubRef()) : nullptr;
    if (club)
        ReportFacilityRequest(*this, facilityRequests[0], club->GetMedicalCentre(),
                              msgid::kMedicalCentreQuote, msgid::kMedicalCentreRefused);
}

void UserManager::ReportClubShopRequest() {
    const Club* club = GetClubRef().IsClub() ? refs::ToClub(GetClubRef()) : nullptr;
    if (club)
        ReportFacilityRequest(*this, facilityRequests[1], club->GetClubShop(), msgid::kClubShopQuote,
                              msgid::kClubShopRefused);
}

void UserManager::ReportTrainingCentreRequest() {
    const Club* club = GetClubRef().IsClub() ? refs::ToClub(GetClubRef()) : nullptr;
    if (club)
        ReportFacilityRequest(*this, facilityRequests[2], club->GetTrainingCentre(),
                              msgid::kTrainingCentreQuote, msgid::kTrainingCentreRefused);
}

// Compares the club's average home crowd in its league with kNearlyFullPercent of the given
// capacity, and answers 1 or 0. Without a world or a club, or when the rows cannot be allocated,
// the answer is 0.
std::int32_t UserManager::IsStadiumNearlyFull(std::int32_t capacity) const {
    GameWorld* world = CurrentWorld();
    const Club* club = GetClubRef().IsClub() ? refs::ToClub(GetClubRef()) : nullptr;
    if (!world || !club) return 0;
    std::int64_t average = 0;
    const std::int32_t league = club->m_league.index;
    DynArray<ListRow> rows;
    // Room for a row per club of the world: every home club of the league.
    if (rows.ResizeRows(world->Clubs().SlotCount()) == 0) return 0;
    const std::int32_t count = world->Definitions().ListAttendances(&league, 1, &rows);
    for (std::int32_t r = 0; r < count && r < rows.Count(); ++r) {
        const ListRow& row = *rows.At(r);
        // Both parts of the reference must agree, since an index identifies an object only
        // together with its type.
        if (row.ref.index != club->m_ref.index || row.ref.type != club->m_ref.type) continue;
        // Keys: home matches, total, highest and lowest crowd.
        if (row.keys[0] != 0) average = row.keys[1] / row.keys[0];
        break;
    }
    // Before the first home match, or when the club has no row, the scaled fan base stands in for
    // the average.
    if (average == 0) average = club->ScaledFanBase();
    // The product is taken in 64 bits so a large capacity cannot overflow it. Division rounds
    // down: a capacity of 25 gives a limit of 22, and an average of exactly 22 passes.
    return average >= static_cast<std::int64_t>(capacity) * kNearlyFullPercent / 100 ? 1 : 0;
}

// The first-team coach acts, or the best coach when there is none; without a coach nothing
// happens. Depending on the user's flag he either arranges the matches at once or posts a
// question.
void UserManager::ArrangeFriendlies() {
    GameWorld* world = CurrentWorld();
    const Club* club = GetClubRef().IsClub() ? refs::ToClub(GetClubRef()) : nullptr;
    const ClubRoster* roster = club ? club->GetRoster() : nullptr;
    if (!world || !roster) return;
    const Coach* coach = roster->GetFirstTeamCoach();
    if (!coach) coach = roster->GetBestCoach();
    if (!coach) return;
    if ((userFlags & kUserFlagCoachArrangesFriendlies) != 0) {
        // The remainder is 0 to 2, so he asks for two to four matches: a draw of 7 leaves 1 and
        // gives 3.
        coach->ArrangeFriendlyMatches(static_cast<std::int32_t>(NextGlobalRandom() % kFriendlySpread) +
                                      kFewestFriendlies);
        return;
    }
    InboxMessage* posted = PostWorldMessage(coach->GetRef(), msgid::kFriendliesQuestion, {});
    const PackedDate today = world->Clock().Date();
    // From January to June the delay shrinks as the month goes on: 36 on the 1st, 6 on the 31st,
    // which stays positive and fits the byte. From July the message keeps the delay it was posted
    // with.
    if (posted && today.Month() < 7)
        posted->delay = static_cast<std::uint8_t>(kFriendlyKeepBase - today.Day());
}

void UserManager::ChairmanRequestA() {
    const MessageManager* informer = Informer();
    if (!informer) return;
    // Looked up before the request is posted, so the answer reflects the inbox as it was without
    // it.
    const bool kept = informer->FindByTextId(kRequestAKeptDefinition) > 0;
    if (InboxMessage* posted = PostWorldMessage(ChairmanOf(GetClubRef()), msgid::kChairmanRequestA, {})) {
        posted->secondRef = GetRef();
        posted->delay = kept ? 1 : 0;
    }
}

void UserManager::ChairmanRequestB() {
    PostWorldMessage(ChairmanOf(GetClubRef()), msgid::kChairmanRequestB, {});
}

void UserManager::ChairmanRequestC() {
    PostWorldMessage(ChairmanOf(GetClubRef()), msgid::kChairmanRequestC, {});
}

// An appeal without a threat is turned away before the draw and leaves kUserFlagBoardAppealed
// untouched. Under threat an even draw is merely heard and an odd one also raises the reputation;
// both set the flag.
void UserManager::AppealToBoard() {
    const ObjectRef chairman = ChairmanOf(GetClubRef());
    if (!WouldBeUnderThreat(kAppealThreatMargin)) {
        PostWorldMessage(chairman, msgid::kAppealNotNeeded, {});
        return;
    }
    if (NextGlobalRandom() % 2 == 0) {
        PostWorldMessage(chairman, msgid::kAppealHeard, {});
    } else {
        PostWorldMessage(chairman, msgid::kAppealBacked, {});
        reputation += kAppealReputation;
    }
    userFlags |= kUserFlagBoardAppealed;
}

}  // namespace varnok
