/*
 * Keeps a player's basic state: resetting it, choosing the name and club he shows, and deriving
 * his rating, transfer status text and contract dates from stored fields. Construction, Reset and
 * destruction share one routine, which also draws from the global random stream. The rating is
 * computed on demand from the potential, held among the packed attributes, and the age factor in
 * the value word. Two global counters tell cached views by position or rating that they are out of
 * date, so code that writes those fields has to move the matching counter.
 */
#include "people/player.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "base/output_hooks.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "base/string_table.h"
#include "base/time_units.h"
#include "world/current_world.h"
#include "world/game_world.h"

namespace varnok {

namespace {

// Shared by all players. Relaxed access makes each increment atomic but does not order the player
// fields around it, so a reader on another thread needs its own synchronisation.
std::atomic<std::uint64_t> g_positionEpoch{0};
std::atomic<std::uint64_t> g_ratingEpoch{0};

// Language strings of the transfer status texts.
constexpr std::int32_t kTextNormal = 333;
constexpr std::int32_t kTextFreeAgent = 334;
constexpr std::int32_t kTextLoanListed = 335;
constexpr std::int32_t kTextTransferListed = 336;
constexpr std::int32_t kTextUnsettled = 339;

// Morale 50 with every other season counter zero.
constexpr std::uint32_t kNewSeasonWord = 0x32000000u;
// Age factor 255 with every other value bit zero.
constexpr std::uint32_t kNewValueWord = 0xFF000000u;
// The seed byte's draw is offset by 10.
constexpr std::uint32_t kSeedOffset = 10;

constexpr std::uint32_t kContractTalkYear = kMinutesPerYear;
constexpr std::uint32_t kContractTalkHalfYear = 183u * kMinutesPerDay;

// Word and bit position of an attribute index 4..26: four 7-bit attributes
// per word, from attribute word 1.
struct AttributeSlot {
    std::int32_t word;
    unsigned shift;
};
// Index 6 gives n = 2, so word 0, shift 14. The last index, 26, gives word 5, shift 14, which
// leaves the bits from 21 up in that word free for the recorded age.
AttributeSlot SlotOf(std::int32_t index) {
    std::int32_t n = index - Player::kFirstAttribute;
    return {n / 4, static_cast<unsigned>((n % 4) * 7)};
}

bool IsAttributeIndex(std::int32_t index) {
    return index >= Player::kFirstAttribute && index <= Player::kLastAttribute;
}

}  // namespace

std::uint64_t PlayerPositionEpoch() {
    return g_positionEpoch.load(std::memory_order_relaxed);
}

void MovePlayerPositionEpoch() {
    g_positionEpoch.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t PlayerRatingEpoch() {
    return g_ratingEpoch.load(std::memory_order_relaxed);
}

void MovePlayerRatingEpoch() {
    g_ratingEpoch.fetch_add(1, std::memory_order_relaxed);
}

Player::Player() {
    // The reference, position, injury and statistics are cleared by the
    // reset as well.
    matchCounters_.Reset();
    ResetPlayer();
}

// The player table drops a whole pool of players without running this and
// skips one draw of the random stream per player instead: it must stay a
// reset of plain fields with that one draw.
Player::~Player() {
    ResetPlayer();
}

std::int32_t Player::Reset() {
    ResetPlayer();
    return 0;
}

// Not virtual, so the constructor and destructor can call it directly. The person part goes first;
// the stored club is not cleared by it.
void Player::ResetPlayer() {
    ResetPerson();
    knownAsNameId_ = 0;
    squadNumber_ = 0;
    loanSquadNumber_ = 0;
    spareRef_ = ObjectRef();
    for (std::uint32_t& w : attributes_) w = 0;
    position_ = 0;
    // Both counters move even if the player was already blank, so every reset, destruction
    // included, makes the cached views stale.
    MovePlayerPositionEpoch();
    MovePlayerRatingEpoch();
    lastInjuryKind_ = 0;
    injury_ = Injury();

    valueWord_ = kNewValueWord;
    transferStatus_ = kStatusNormal;
    // Exactly one draw per reset. Adding or removing one would shift every later result of the
    // global stream. The field keeps the low 8 bits, so a draw ending in 250 stores 4.
    std::uint32_t r = NextGlobalRandom();
    formWord_ = FormWord::SeedByte::Set(0, r + kSeedOffset);

    spareCounter_ = SpareCounterWord::Counter::Set(spareCounter_, 0);
    // Only the low 20 bits are cleared; the rest of the state word survives, just as the spare
    // counter keeps the bits above its own ten.
    stateWord_ &= ~StateWord::kResetBits;
    secondFlags_ = 0;
    transferWord_ = 0;
    loanClub_ = 0;
    loanMarker_ = 0;
    domesticRatings_ = 0;
    weeklyRatings_ = 0;
    recentMatchCount_ = 0;
    recentMatchBits_ = 0;
    relativeRating_ = 0;
    contractEnd_ = 0;
    contractTalkDate_ = 0;
    seasonWord_ = kNewSeasonWord;
    fixedAskingPrice_ = kNoAskingPrice;
    stats_.Clear();
}

// Tests for the player type, where the base class asks only for a non-zero index and type.
std::int32_t Player::IsActive() const {
    if (GetRef().type != ObjectType::kPlayer) return 0;
    return static_cast<std::int32_t>(ActiveFlag::Get(Flags()));
}

const char* Player::GetFirstName() const {
    if (knownAsNameId_ != 0) return WorldText(knownAsNameId_);
    return Person::GetFirstName();
}

const char* Player::GetSurname() const {
    if (knownAsNameId_ != 0) return WorldText(knownAsNameId_);
    return Person::GetSurname();
}

void Player::GetFullName(char* buffer, std::size_t size) const {
    if (!buffer || size == 0) return;
    // Both name getters answer the known-as name, so joining first name and surname would show it
    // twice.
    if (knownAsNameId_ != 0) {
        std::snprintf(buffer, size, "%s", WorldText(knownAsNameId_));
        return;
    }
    Person::GetFullName(buffer, size);
}

void Player::GetShortName(char* buffer, std::size_t size) const {
    if (!buffer || size == 0) return;
    if (knownAsNameId_ != 0) {
        std::snprintf(buffer, size, "%s", WorldText(knownAsNameId_));
        return;
    }
    Person::GetShortName(buffer, size);
}

void Player::SetBirthDate(std::uint32_t minutes) {
    Person::SetBirthDate(minutes != 0 ? minutes : CurrentGameMinutes() - kDefaultAgeMinutes);
}

// The loan club hides the parent club here; code that needs the parent must read StoredClubRef.
ObjectRef Player::GetClubRef() const {
    if (loanClub_ != 0) return ObjectRef(loanClub_, ObjectType::kClub);
    return Person::GetClubRef();
}

// Replaces the ability bits of the person's flags word, which play no part in a player's rating.
std::int32_t Player::GetAbility() const {
    return CurrentRating();
}

std::int32_t Player::CurrentRating() const {
    float fraction = static_cast<float>(GetAgeFactor()) / 255.0f;
    // Adding 0.5 before truncation rounds to the nearest whole number: factor 204 and potential 80
    // give 0.8 x 80 + 0.5 = 64.5, so 64. The clamp below keeps even a potential of 0 at rating 1.
    float rating = fraction * static_cast<float>(GetPotential()) + 0.5f;
    auto value = static_cast<std::int32_t>(std::trunc(rating));
    if (value < 1) return 1;
    if (value > 99) return 99;
    return value;
}

void Player::NormalisePosition() {
    if (position_ == 9) {
        position_ = 2;
        // The counter moves after the new code is stored, and only when the code really changes.
        MovePlayerPositionEpoch();
    } else if (position_ == 10) {
        position_ = 4;
        MovePlayerPositionEpoch();
    } else if (!IsPositionCode(position_)) {
        char line[48];
        std::snprintf(line, sizeof(line), "Undefined Position (%d)", position_);
        WriteDebugLine(line);
    }
}

bool Player::IsFreeAgent() const {
    // Asks for the stored club, not GetClubRef, so a loan club does not hide that he has no parent
    // club.
    if (!StoredClubRef().IsClub()) return true;
    return IsReleasedStatus(transferStatus_);
}

std::int32_t Player::TransferStatusTextId() const {
    // Comes before the free-agent test, so youth candidates and generated players read as normal
    // even without a club.
    if (GetRef().index >= kYouthIndexBase || IsGenerated()) return kTextNormal;
    if (IsFreeAgent()) return kTextFreeAgent;
    std::uint16_t status = transferStatus_;
    // The groups are tested in a fixed order: loan, transfer, unsettled. Within each, a status
    // with its own text is picked out first and the rest share the group's general text.
    if (IsLoanListedStatus(status)) {
        if (status == kStatusLoanListedByClub) return 756;
        if (status == kStatusLoanListedPlayingTime) return 757;
        return kTextLoanListed;
    }
    if (IsTransferListedStatus(status)) {
        if (status == kStatusTransferRequest) return 755;
        if (status == kStatusListedPlayingTime) return 754;
        if (status == kStatusListedByClub) return 753;
        return kTextTransferListed;
    }
    if (IsUnsettledStatus(status)) {
        if (status == kStatusUnsettledAboveClub) return 752;
        if (status == kStatusUnsettledPlayingTime) return 751;
        return kTextUnsettled;
    }
    return kTextNormal;
}

const char* Player::TransferStatusText() const {
    return LanguageText(TransferStatusTextId());
}

void Player::SetContractEnd(std::uint32_t end) {
    contractEnd_ = end;
    std::uint32_t now = CurrentGameMinutes();
    // With 200 days left, a year before the end has passed but 183 days before it is 17 days
    // ahead, so talks start then. With 100 days left both have passed and the date falls a day
    // after the end.
    if (end - kContractTalkYear >= now) {
        contractTalkDate_ = end - kContractTalkYear;
    } else if (end - kContractTalkHalfYear >= now) {
        contractTalkDate_ = end - kContractTalkHalfYear;
    } else {
        contractTalkDate_ = end + kMinutesPerDay;
    }
}

std::int32_t Player::ContractMonthsLeft() const {
    // Signed 64-bit arithmetic lets an expired contract come out negative, to be raised to 0,
    // instead of wrapping to a huge unsigned span. Part months are dropped, so 59 days left give
    // 1.
    std::int64_t left =
        static_cast<std::int64_t>(contractEnd_) - static_cast<std::int64_t>(CurrentGameMinutes());
    if (left < 0) left = 0;
    return static_cast<std::int32_t>(left / static_cast<std::int64_t>(kMinutesPerMonth));
}

std::int32_t Player::GetSeasonGoals() const {
    std::int32_t goals = 0;
    // Starts at the first season bucket, so goals in the buckets before it are not counted.
    for (int kind = PlayerStats::kFirstSeasonBucket; kind < PlayerStats::kBucketCount; ++kind) {
        goals += static_cast<std::int32_t>(StatsBucket::Goals::Get(stats_.Bucket(kind).words[1]));
    }
    return goals;
}

std::int32_t Player::GetStoredAttribute(std::int32_t index) const {
    if (!IsAttributeIndex(index)) return 0;
    AttributeSlot slot = SlotOf(index);
    return static_cast<std::int32_t>(GetBits(attributes_[slot.word], slot.shift, 7));
}

void Player::SetStoredAttribute(std::int32_t index, std::int32_t value) {
    if (!IsAttributeIndex(index)) return;
    AttributeSlot slot = SlotOf(index);
    const std::uint32_t word =
        SetBits(attributes_[slot.word], slot.shift, 7, static_cast<std::uint32_t>(value));
    // Compared before the store, while the old word is still there. Only a changed potential moves
    // the rating counter, as the other attributes do not enter CurrentRating.
    if (index == kAttributePotential && word != attributes_[slot.word]) MovePlayerRatingEpoch();
    attributes_[slot.word] = word;
}

}  // namespace varnok
