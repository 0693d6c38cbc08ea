#pragma once
// The human player's manager: a Manager whose choices come from the screens
// instead of the club AI, plus everything the game keeps about the user's
// career and the management of his club: his typed names, his club's money
// book, his own 28 tactics, his lists (shortlist, transfer talks, job
// applications, staff applicants), his scouts' and coaches' reports, five
// youth candidates, his honours, the league positions of the season, a weekly
// training schedule and two flag words other code reads and writes. His own
// reference is {slot in the users table, 23}.
//
// The object is saved as one 19,480-byte record of the chunk "USER"
// (user_manager_save.cpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/object_ref.h"
#include "economy/finance_ledger.h"
#include "economy/transfer_list.h"
#include "inbox/scripts/script_player.h"
#include "people/coach_assessment.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/staff.h"
#include "people/tactic.h"
#include "people/training_schedule.h"
#include "people/user_flags.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class Contract;
class Fixture;
class GameClock;

// One job application: the club's index and the application's flag.
struct JobApplication {
    std::uint16_t club = 0;
    std::uint8_t flag = 0;  // bit 0
    bool InUse() const { return club != 0; }
};

// A scout report the user keeps, with the minute it was stored (0: free).
struct ScoutReportSlot {
    static constexpr std::size_t kSize = ScoutReport::kSize + 4;
    ScoutReport report;
    std::uint32_t date = 0;
};

// One competition won: definition id (0: free entry), the club that won it
// and the season as (year + 42) mod 256.
struct Honour {
    static constexpr std::size_t kSize = 8;
    std::uint8_t definition = 0;
    ObjectRef club;
    std::uint8_t season = 0;
    bool InUse() const { return definition != 0; }
};

// The youth offer a message shows: the best three candidates and whether
// the user accepted each (the screens set the accept words).
struct YouthOffer {
    static constexpr std::int32_t kPlayers = 3;
    std::array<Player, kPlayers> players;
    std::array<std::int32_t, kPlayers> accepted{};
};

// The match-day instructions the match screens set.
struct TeamInstructions {
    std::int32_t mode = 1;
    std::int32_t style = 2;
    std::array<float, 4> levels{0.5f, 0.5f, 0.5f, 0.5f};
};

class UserManager : public Manager {
public:
    static constexpr std::uint8_t kRefType = ObjectType::kUserManager;
    static constexpr std::size_t kNameSize = 64;
    static constexpr std::size_t kSaveRecordSize = 19480;

    static constexpr std::int32_t kJobApplicationSlots = 16;
    static constexpr std::int32_t kTransferTalks = 10;
    static constexpr std::int32_t kShortlistSize = 100;
    static constexpr std::int32_t kStaffApplicants = 11;
    static constexpr std::int32_t kFacilityRequests = 3;
    static constexpr std::int32_t kScoutReports = 50;
    static constexpr std::int32_t kCoachAssessments = 50;
    static constexpr std::int32_t kYouthCandidates = 5;
    static constexpr std::int32_t kPenaltyTakers = 10;
    static constexpr std::int32_t kHonours = 100;
    static constexpr std::int32_t kPositionHistory = 50;
    static constexpr std::int32_t kDormantCodes = 7;
    // Youth candidate i is player {kYouthCandidateBase + i, 3}.
    static constexpr std::int32_t kYouthCandidateBase = 50000;

    // A new user: every member at its default, the human flag and person
    // flag bit 1 set, preferred tactic {1, 22}, the world's 28 tactics
    // copied, jobOfferDay drawn (one global draw; 13 without a world).
    UserManager();
    ~UserManager() override;

    // Person operations the user answers himself.
    void SetRef(const ObjectRef& ref) override;
    std::uint16_t GetFirstNameId() const override { return 0; }
    std::uint16_t GetSurnameId() const override { return 0; }
    void SetFirstNameId(std::uint16_t) override {}
    void SetSurnameId(std::uint16_t) override {}
    const char* GetFirstName() const override { return firstName; }
    const char* GetSurname() const override { return surname; }
    // "first surname", or the surname alone when the first name is blank.
    void GetFullName(char* buffer, std::size_t size) const override;
    // "F surname", or the surname alone when the first name is blank.
    void GetShortName(char* buffer, std::size_t size) const override;
    std::int32_t GetAbilityBand() const override;
    // Joining and leaving clubs (user_manager_club.cpp).
    std::int32_t SetClub(const ObjectRef& club) override;

    // Copies both texts into the name fields (cut to fit; null gives "").
    virtual void SetNames(const char* first, const char* last);

    // Small operations.
    // The media counter (kUserFlags2Media) takes the low three bits; 5
    // posts message 413 from the public and stores 0.
    void SetMediaState(std::int32_t value);
    std::int32_t MediaState() const {
        return static_cast<std::int32_t>(FlagField(userFlags2, kUserFlags2Media));
    }
    // Writes the position into the first free history byte; the byte's
    // index, or 50 when all are used (nothing written).
    std::int32_t RecordLeaguePosition(std::int32_t position);
    void ClearTalkFlags() { talkDailyFlags.fill(0); }
    std::int32_t CountShortlistedPlayers() const;

    // Joining and leaving clubs, tactics (user_manager_club.cpp).
    // Dismissal: out of the club's roster, 7 reputation points lost, the
    // club blocks approaches for 90 days, the club's messages deleted.
    // Nothing while the "User Sackings" switch is off.
    void OnSacked() override;
    // Leaving of his own accord: the dismissal without the reputation loss
    // and without the switch.
    void Resign();
    void SetPreferredTactic(ObjectRef tactic) override;
    // Fills the preferred tactic from the squad: 1, or 0 without a club or
    // such a tactic.
    std::int32_t FillPreferredTactic();
    void RefreshPenaltyOrder();
    void OnPlayerLeft(ObjectRef player);
    void ReplacePlayerInTactics(ObjectRef player);
    ObjectRef GetBestCoachRef() const;
    // The user's tactic whose number is the preferred tactic's; null when
    // the number is outside 0..27.
    Tactic* PreferredTactic();

    // Daily life (user_manager_daily.cpp).
    std::int32_t DailyUpdate(const GameClock& clock, std::int32_t mode) override;
    void SeasonReview() override;
    void OnMatchPlayed(const Fixture& fixture) override;
    // The holiday the screens offer: false while the season runs (or a
    // message blocks it), and from the eve of the club's next match on;
    // start and end of the season break otherwise.
    bool GetHolidayWindow(std::uint32_t* start, std::uint32_t* end) const;
    // Sets the clock's target to the window's start (a year on when it has
    // passed and the club has no match to come) and stops the user's (and, when asked, the background)
    // transfers: 1, or 0 without a window.
    std::int32_t GoOnHoliday(std::int32_t suppressBackgroundTransfers);
    // Asks for the running holiday to end: sets the holiday-stop switch.
    void RequestHolidayStop();
    // Starts the building of his stadium towards the target level (the
    // stadium screen): the user stadium's answer.
    std::int32_t StartStadiumProject(std::int32_t targetLevel);
    // The youth coach's report on the squad size (4 June, and on request).
    void RequestYouthReport();

    // The save record and checksum (user_manager_save.cpp).
    // Appends the 19,480 bytes.
    void WriteSaveRecord(ByteWriter& out) const;
    // Restores the object from 19,480 bytes; false when fewer remain or a
    // part of the record is malformed (the object may then be partly read
    // and must be discarded).
    bool ReadSaveRecord(ByteReader& in);
    std::uint32_t Checksum() const;

    // ------------------------------------------------------------------
    // Lists, reports and honours (user_lists.cpp): shortlist, transfer
    // talks, job applications, scout reports, coach assessments, honours
    // and record transfers. The storage is among the members below.
    // ------------------------------------------------------------------
    static constexpr std::int32_t kJobApplicationLimit = 15;

    // Shortlist. Adding answers -2 for a player of the user's own club,
    // the entry of an equal reference already listed, else the first empty
    // entry after storing him there; -1 when the list is full.
    std::int32_t AddToShortlist(ObjectRef player);
    // The first equal entry, cleared; -1 when absent.
    std::int32_t RemoveFromShortlist(ObjectRef ref);
    std::int32_t FindInShortlist(ObjectRef ref) const;

    // Transfer talks: the entry 0..9 or -1. Adding scans from entry 0 up to
    // the first empty entry: an equal entry before it answers its index,
    // else the talk opens there with day counter 3. Ending empties the first
    // equal entry (day counter -1, daily flag 0).
    std::int32_t FindTransferTalk(ObjectRef ref) const;
    std::int32_t AddTransferTalk(ObjectRef ref);
    std::int32_t EndTransferTalk(ObjectRef ref);

    // Job applications, compared by club index. Adding answers 1, storing
    // nothing, for the user's own club, a club with a manager or a
    // reference that names no club; else 0, having appended the club unless
    // it is listed already or 15 applications are listed. Withdrawn
    // (cleared) entries keep their place until the list is full; then
    // they make room for a new one.
    std::int32_t AddJobApplication(ObjectRef club, std::int32_t flag);
    std::int32_t HasJobApplication(ObjectRef club) const;
    JobApplication* FindJobApplication(ObjectRef club);
    // The position of the first entry of the club, cleared but kept in the
    // list; the entry count when there is none.
    std::int32_t RemoveJobApplication(ObjectRef club);

    // Scout reports (50 kept): a new report replaces the player's earlier
    // one, else takes a free slot, else the oldest; it is dated now. A null
    // report changes nothing.
    void AddScoutReport(const ScoutReport* report);
    void ClearScoutReport(ObjectRef player);
    ScoutReportSlot* FindScoutReport(ObjectRef player);

    // Coach assessments (50 kept), stored like the scout reports.
    void AddCoachAssessment(const CoachAssessment* assessment);
    // The cleared slot, or 50 when the player has none.
    std::int32_t ClearCoachReport(ObjectRef player);
    CoachAssessment* FindCoachReport(ObjectRef player);
    void ClearAllCoachAssessments();

    // Honours: the competition won, by the user's club, this season, in the
    // first free entry; nothing when all 100 are used or the id's low byte
    // is 0 (it would make a free entry).
    void AddHonour(std::int32_t definitionId);
    // Copies the used entries, latest entry first, into `out` (and their
    // entry numbers into `indices` when given) until `limit` are copied.
    // The number copied; 0 for a null `out` or a limit below 1.
    std::int32_t ListHonours(std::int32_t limit, Honour* out, std::int32_t* indices) const;

    // A completed transfer: when the user has a club and it sold for more
    // than the record sale, or else bought for more than the record
    // purchase, that record becomes this transfer, dated now.
    void NoteTransfer(ObjectRef player, ObjectRef buyer, ObjectRef seller, std::uint32_t fee);

    // ------------------------------------------------------------------
    // Staff, facility requests and requests to the board (user_staff.cpp).
    // ------------------------------------------------------------------
    static constexpr std::int32_t kMaxScouts = 5;

    // Takes the person into the user's club with the contract the caller
    // made (added to the world's contract list): 1, or 0 when his place is
    // taken (a sixth scout, a second physio or commercial manager, a second
    // coach of a role) or there is no club; a refused contract is freed.
    std::int32_t HireStaff(ObjectRef person, std::unique_ptr<Contract> contract);
    // Pays severance, tells the user, removes contracts and roster entry:
    // 1, or 0 without a club or with an empty reference.
    std::int32_t DismissStaff(ObjectRef person);
    // Renews the first listed contract naming the person as holder or club
    // by the amount (the new yearly salary) for `years` more years, counted
    // from when it would have ended: 1, or 0 (nothing changed) when he has
    // none.
    std::int32_t ExtendPersonContract(ObjectRef person, std::int32_t amount, std::int32_t years);
    // The idle scout of ability above 0, highest first, with no 372, 380 or
    // 377 about him in the inbox; empty when none.
    ObjectRef PickFreeScout() const;
    // The first scout of the club whose assignment is the standing one
    // (state 6): the scout sent to watch the next opponent; empty when none.
    ObjectRef FindScoutInState6() const;
    // The first youth coach of the club; empty when none.
    ObjectRef GetYouthCoachRef() const;
    // Index of an equal entry, else 11 (having stored him in the first empty
    // entry when there is one).
    std::int32_t AddStaffApplicant(ObjectRef person);
    void RemoveStaffApplicant(ObjectRef person);
    bool IsStaffApplicant(ObjectRef person) const;
    // The facility request reports (the screens call them after setting
    // facilityRequests 0, 1 and 2).
    void ReportMedicalCentreRequest();
    void ReportClubShopRequest();
    void ReportTrainingCentreRequest();
    // 1 when the club's average home crowd (its scaled fan base when it has
    // none) is at least 90 % of the stadium capacity figure; 0 without a club.
    std::int32_t IsStadiumNearlyFull(std::int32_t capacity) const;
    // Pre-season friendlies: the coach arranges 2-4 (kUserFlagCoachArrangesFriendlies) or
    // asks the user with message 479.
    void ArrangeFriendlies();
    void ChairmanRequestA();
    void ChairmanRequestB();
    void ChairmanRequestC();
    void AppealToBoard();

    // ------------------------------------------------------------------
    // The message gate (user_message_gate.cpp): 1 when the message about
    // the subject must not be posted now, else 0.
    // ------------------------------------------------------------------
    std::int32_t IsMessageBlocked(ObjectRef subject, std::int32_t id, std::int32_t unused = 0) const;

    // ------------------------------------------------------------------
    // Youth candidates (youth_candidates.cpp).
    // ------------------------------------------------------------------
    // Candidate i made anew for the club and country: generated, own
    // reference {50000 + i, 3}, a random agent of his country. Nothing for
    // an index outside 0..4.
    void RegenerateYouthCandidate(std::int32_t i, ObjectRef club, ObjectRef country);
    // All five for the user's club and its country (none without a club).
    void RegenerateAllYouthCandidates();
    // The monthly renewal of one candidate: the generator only, his
    // reference and agent kept.
    void RenewYouthCandidate(std::int32_t i);
    // The best three candidates by current rating (empty players when the
    // club has 32 or more); every accept word cleared.
    void OfferYouthCandidates(YouthOffer& offer) const;
    // Signs the accepted offered players over recycled records: the number
    // signed, or 4 when none was.
    std::int32_t SignYouthCandidates(YouthOffer& offer);

    // ------------------------------------------------------------------

    // The members, in save order.
    char firstName[kNameSize] = {};
    char surname[kNameSize] = {};
    FinanceLedger ledger;
    std::uint8_t isCurrent = 0;
    TrainingSchedule schedule;
    std::array<JobApplication, kJobApplicationSlots> jobApplications{};
    // Entries of jobApplications in use as a list (withdrawn applications
    // stay as cleared entries and still count).
    std::int32_t jobApplicationCount = 0;
    std::array<ObjectRef, kTransferTalks> transferTalks{};
    std::array<std::int8_t, kTransferTalks> talkStatus{};
    std::array<std::uint8_t, kTransferTalks> talkDailyFlags{};
    std::int32_t lastWindowState = 0;
    std::array<ObjectRef, kShortlistSize> shortlist{};
    TransferHistoryEntry recordPurchase;
    TransferHistoryEntry recordSale;
    std::int32_t careerEarnings = 0;
    TacticSet tactics;
    TeamInstructions teamInstructions;
    std::uint8_t chairmanSeed = 0;
    std::int32_t chairmanFunds = 0;
    std::int8_t expectationCountdown = -1;
    // The two flag words; their bits are named in user_flags.h.
    std::uint32_t userFlags = kUserFlagsInitial;
    std::uint32_t userFlags2 = kUserFlags2Initial;
    ObjectRef dormantRef;
    std::int32_t dormantValue = 0;
    std::uint8_t dormantByte = 255;
    std::array<std::int32_t, kDormantCodes> dormantCodes{};
    std::array<ObjectRef, kStaffApplicants> staffApplicants{};
    std::array<std::int32_t, kFacilityRequests> facilityRequests{};
    std::uint16_t dormantWord = 65535;
    std::array<ScoutReportSlot, kScoutReports> scoutReports{};
    std::array<CoachAssessment, kCoachAssessments> coachAssessments{};
    std::array<Player, kYouthCandidates> youthCandidates;
    // The youth shortlist the last answer to message 1138 offered (not saved).
    YouthOffer youthOffer;
    std::uint8_t jobOfferDay = 13;
    std::array<ObjectRef, kPenaltyTakers> penaltyOrder{};
    std::array<Honour, kHonours> honours{};
    std::array<std::uint8_t, kPositionHistory> positionHistory{};
    // The conversation runner's partner: the user's own reference.
    ObjectRef scriptPartner;
    // The user's conversation-script player (MessageManager::StartScript).
    ScriptPlayer scriptPlayer;
    std::int32_t jobsTaken = 0;

private:
    void JoinClub(ObjectRef club);
    void LeaveClubSteps(ObjectRef club);
    void LeaveAsDismissal(bool sacked);
    void ShortlistInterest(const Club& club);
    void BoardPatience(ObjectRef clubRef);
    void TransferWindowMessages(const Club* club);
    void JobOffer(const GameClock& clock);
};

// Blank test of the full and short names: true when the first name holds a
// character other than a blank.
bool UserFirstNameShown(const char* first);

}  // namespace varnok
