#pragma once
// Player loans: one Loan is a player lent by his club (the owner) to a
// borrowing club, from the request through the owner's and the player's
// answers and the medical to the running loan and the player's return. The
// world keeps a LoanTable of 600 loans; its daily update advances every
// active loan once a day. Computer clubs' loans run here entirely; where a
// user club takes part a message is posted and the loan waits (state 10)
// for the user's answer through the conversation scripts.
//
// Saved as the chunk "LOANS", one 40-byte record per active loan.

#include <cstdint>
#include <vector>

#include "base/object_ref.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class SaveImage;

class Loan {
public:
    static constexpr std::uint8_t kRefType = ObjectType::kLoan;
    static constexpr std::size_t kSaveSize = 40;
    static constexpr std::uint32_t kSaveTag = 1111;

    // The loan's states; Process runs one step per state.
    enum State : std::uint32_t {
        // Asked for: checked, then put to the owner.
        kRequest = 1,
        // Over: the daily pass frees the slot.
        kEnded = 2,
        // The owner answers.
        kOwnerAnswer = 3,
        // The borrower's money and room are checked.
        kBorrowerMeans = 5,
        // The player answers.
        kPlayerAnswer = 6,
        // The borrower's medical.
        kMedical = 8,
        // A finished loan kept for the player's next one; ends next step.
        kKeptFinished = 9,
        // Waiting for a user's answer until the deadline.
        kWaitingForUser = 10,
        // A user borrower confirms the loan.
        kUserConfirms = 11,
        // The player moves to the borrower.
        kMove = 12,
        // The loan runs until its end or its notice.
        kRunning = 13,
    };
    static constexpr std::size_t kStateCount = 11;

    // Answers of Process.
    static constexpr std::int32_t kNothingDone = 1;
    static constexpr std::int32_t kFinished = 2;
    static constexpr std::int32_t kNoticeGiven = 5;
    static constexpr std::int32_t kRunsOn = 6;

    // Process modes.
    static constexpr std::int32_t kDaily = 0;
    static constexpr std::int32_t kWhenDue = 1;
    static constexpr std::int32_t kWindowClosedMode = 2;

    // Loan flag bits.
    static constexpr std::uint32_t kFlagUser = 0x1;
    static constexpr std::uint32_t kFlagNoticeSent = 0x2;
    static constexpr std::uint32_t kFlagRandom = 0x4;

    // The length of a loan of each kind in minutes (31, 93 and 434 days).
    static std::uint32_t DurationMinutes(std::int32_t kind);

    // An empty loan (a free slot).
    Loan() = default;
    // A request for the player by the borrower: cleared, then Init.
    Loan(ObjectRef player, ObjectRef borrower);

    // Every field cleared except loan flag bits 12-31.
    void Clear();
    // Player and borrower as given, the owner his club; three global draws:
    // the duration kind (next % 3), the wage share ((next % 6) x 10), and
    // one draw whose low bit gives both the answer turns (2 or 3) and flag
    // bit 2. Limit 3, deadline now, flag bits 0 and 1 cleared.
    void Init(ObjectRef player, ObjectRef borrower);
    // deadline = now + minutes.
    void SetDeadline(std::uint32_t minutes);

    // Advances the loan (see loan.cpp). Answers kNothingDone, kFinished
    // (the slot is to be freed), kNoticeGiven or kRunsOn.
    std::int32_t Process(std::int32_t mode);
    // The answer of a closed transfer window: a user taking part is told
    // once (message 775) and the loan waits; any other loan ends.
    // The loan ends: its state is kEnded, with no deadline.
    void End();
    std::int32_t WindowClosed();
    // Whether a computer owner lets a computer borrower have the player.
    bool OwnerAccepts();
    // With quick, whether the owner will talk at all (1 or 0); else the
    // owner's answer to a user's offer: 1 shorter loan, 2 refused, 3
    // accepted, 4 wage share too low, 5 refused outright.
    std::int32_t OwnerAnswer(bool quick);
    // 1 agrees, 2 3 4 refuses, 5 wants another duration, 6 no turns left.
    std::int32_t PlayerAnswer(bool quick);

    // The 40-byte save record.
    void SaveToSaveRecord(ByteWriter& out) const;
    // False (loan unchanged) when fewer than 40 bytes remain, the tag is not
    // 1111, the own reference is not of type 54 or the player is no player.
    bool LoadFromSaveRecord(ByteReader& in);

    bool InUse() const { return player_.type != 0; }
    // In use and not a kept finished loan.
    bool Active() const { return InUse() && state_ != kKeptFinished; }

    ObjectRef GetOwnRef() const { return ownRef_; }
    void SetOwnRef(ObjectRef ref) { ownRef_ = ref; }
    ObjectRef GetPlayer() const { return player_; }
    void ClearPlayer() { player_ = ObjectRef(); }
    ObjectRef GetBorrower() const { return borrower_; }
    ObjectRef GetOwner() const { return owner_; }
    void SetOwner(ObjectRef owner) { owner_ = owner; }
    std::int32_t GetKind() const { return kind_; }
    void SetKind(std::int32_t kind) { kind_ = kind; }
    std::int32_t GetLimit() const { return limit_; }
    void SetLimit(std::int32_t limit) { limit_ = limit; }
    std::uint32_t GetState() const { return state_; }
    void SetState(std::uint32_t state) { state_ = state; }
    std::uint32_t GetDeadline() const { return deadline_; }
    void SetDeadlineAt(std::uint32_t minutes) { deadline_ = minutes; }
    std::uint32_t GetFlags() const { return flags_; }
    void SetFlags(std::uint32_t flags) { flags_ = flags; }
    // Answer turns left (flag bits 3-5).
    std::int32_t GetTurns() const { return static_cast<std::int32_t>((flags_ >> 3) & 7u); }
    void SetTurns(std::int32_t turns);
    // Wage share above 50 % (flag bits 6-11): 0, 10, .. 50.
    std::int32_t GetWageShare() const { return static_cast<std::int32_t>((flags_ >> 6) & 63u); }
    void SetWageShare(std::int32_t share);

private:
    std::int32_t ProcessState(std::int32_t mode);
    // What every step of ProcessState knows: the market, the player's facts,
    // the mode (and whether the window is closed) and whether borrower and
    // owner are user clubs.
    struct Step;
    using StepFunction = std::int32_t (Loan::*)(const Step&);
    // The step of a state; null for a state no step leads to.
    static StepFunction StepOf(std::uint32_t state);
    std::int32_t StepRequest(const Step& step);
    std::int32_t StepEnded(const Step& step);
    std::int32_t StepOwnerAnswer(const Step& step);
    std::int32_t StepBorrowerMeans(const Step& step);
    std::int32_t StepPlayerAnswer(const Step& step);
    std::int32_t StepMedical(const Step& step);
    std::int32_t StepKeptFinished(const Step& step);
    std::int32_t StepWaitingForUser(const Step& step);
    std::int32_t StepUserConfirms(const Step& step);
    std::int32_t StepMove(const Step& step);
    std::int32_t StepRunning(const Step& step);
    std::int32_t MoveState(bool windowClosed);
    std::int32_t RunningState();
    // The borrowing user's chairman hears why his club cannot take the
    // player (CanTakeLoanPlayer's answer: -2 too many players, -3 no free
    // loan slot).
    void TellBorrowerNoRoom(std::int32_t room) const;

    ObjectRef ownRef_;
    ObjectRef player_;
    ObjectRef borrower_;
    ObjectRef owner_;
    std::int32_t kind_ = 0;
    std::int32_t limit_ = 0;
    std::uint32_t state_ = 0;
    std::uint32_t deadline_ = 0;
    std::uint32_t flags_ = 0;
};

// The loan duration's name: world strings 395, 396, 397 for kinds 0-2,
// else 306; "" without a world string table.
const char* LoanDurationText(std::int32_t kind);

// A loan that started running: who went where, and when the move was made.
struct StartedLoan {
    ObjectRef player;
    ObjectRef owner;
    ObjectRef borrower;
    std::uint32_t start = 0;  // game minutes of the move
};

class LoanTable {
public:
    static constexpr std::int32_t kLoans = 600;
    static constexpr std::uint16_t kLastSerial = 65534;
    static constexpr const char* kChunkName = "LOANS";
    // Answers of the chunk loader beyond the save image's own codes.
    static constexpr std::int32_t kTooManyRecords = 20;
    static constexpr std::int32_t kBadRecord = 4;
    // Answers of EvaluateLoan.
    static constexpr std::int32_t kLoanPossible = 1;
    static constexpr std::int32_t kOwnerWillNotTalk = 2;

    LoanTable();
    LoanTable(const LoanTable&) = delete;
    LoanTable& operator=(const LoanTable&) = delete;

    // Serial and high-water count 0, every loan cleared.
    void Reset();

    // A copy of the loan with a new own reference {serial, 54}, state 1
    // unless keepState: 1, or 0 when the loan has no player or the table is
    // full and the loan may not displace a computer club's loan (only the
    // current user's club's request may).
    std::int32_t Add(const Loan& loan, bool keepState);
    // A club asks for a player on loan: a new request made and added. The
    // added loan; null when the player or club does not exist, the player
    // is already on loan to it, or the table refuses.
    Loan* RequestLoan(ObjectRef player, ObjectRef borrower);
    // Whether a loan like this one could be made, asked before a request is
    // filed: 1 when the owner will talk about the player and the player
    // agrees (his answer taken with `quick`); else 2 when the owner will not
    // talk, or the player's refusal 2..6. The loan's answer turns are used.
    std::int32_t EvaluateLoan(Loan& loan, bool quick) const;

    // Walking the active loans (in use, not kept finished) in slot order.
    Loan* FirstActive();
    Loan* NextActive(const Loan* after);
    std::int32_t CountActive() const;
    std::int32_t CountUsed() const;
    // Moves the loans in use, in slot order, to the given slots (one each,
    // all different, each below kLoans): the layout a save kept, whose loans
    // a load reads into the first slots. False, with nothing moved, when the
    // slots do not fit the loans.
    bool PlaceLoans(const std::vector<std::uint16_t>& slots);
    Loan& Slot(std::int32_t i) { return loans_[static_cast<std::size_t>(i)]; }
    const Loan& Slot(std::int32_t i) const { return loans_[static_cast<std::size_t>(i)]; }

    // Finding; null when none.
    Loan* FindById(ObjectRef ownRef);
    Loan* FindByPlayerAndClub(ObjectRef player, ObjectRef borrower);
    Loan* FindNextByPlayer(const Loan* after, ObjectRef player);
    Loan* FindActiveByPlayer(ObjectRef player);
    Loan* FindFinishedOfPlayer(ObjectRef player);

    // Bulk endings: the loans go to state 2, due now.
    void EndLoansOfPlayer(ObjectRef player);
    void EndLoansOfBorrower(ObjectRef borrower);
    void EndOtherLoansOfPlayer(const Loan* loan);
    void EndFinishedOfPlayer(ObjectRef player);
    // His running loan made due now; with process it is also run at once.
    void EndRunningLoanOfPlayer(ObjectRef player, bool process);
    // Keeps a finished loan for 30 days (state 9), at most one per player:
    // the shorter kind is kept.
    void KeepFinished(Loan* loan);

    // One day's pass over the loans; always 0.
    std::int32_t DailyUpdate();

    // The chunk's data.
    void WriteRecords(ByteWriter& out) const;
    // 0; kTooManyRecords for more than 600 records; kBadRecord for a short
    // or malformed record. On failure nothing changes.
    std::int32_t ReadRecords(ByteReader& in, std::uint32_t count);

    // The loans that started running since the table was last reset, oldest
    // first; kept in memory only (finished loans are freed and not saved), at
    // most kLoans of them.
    void NoteStarted(const Loan& loan, std::uint32_t start);
    std::int32_t CountStarted() const { return static_cast<std::int32_t>(started_.size()); }
    const StartedLoan& Started(std::int32_t i) const { return started_[static_cast<std::size_t>(i)]; }

    std::uint16_t NextSerial();
    std::uint16_t SerialCounter() const { return serial_; }
    void SetSerialCounter(std::uint16_t serial) { serial_ = serial; }
    std::int32_t HighWater() const { return highWater_; }

private:
    std::vector<Loan> loans_;
    std::uint16_t serial_ = 0;
    std::int32_t highWater_ = 0;
    std::vector<StartedLoan> started_;
};

// The chunk pair of the current world's loans: 0, the image's error code,
// kSaveNoWorld without a world, or the ReadRecords answers.
std::int32_t SaveLoansChunk(SaveImage& image);
std::int32_t LoadLoansChunk(SaveImage& image);
// The chunks "LOANSTATE" and "RECSLOTS": the loan table's serial counter
// (one 4-byte record), and the slot of each record of the "TRANSFERS" and
// "LOANS" chunks (a 4-byte record each: u8 table, 1 transfers or 2 loans; a
// zero byte; u16 slot), so that a loaded game keeps the tables' layout and
// gives its new loans the references the saved one would. A file without
// them loads as before (records in the first slots, the loan serial after
// the highest loaded reference). 0, the image's error code, kSaveNoWorld
// without a world, or kChunkBadRecord for records that do not fit the
// loaded tables (nothing moves then).
std::int32_t SaveLoanStateChunks(SaveImage& image);
std::int32_t LoadLoanStateChunks(SaveImage& image);

}  // namespace varnok
