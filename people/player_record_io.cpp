/*
 * Carries a player between three forms: the database file record, the save record and the live
 * Player object. The file path reads a PlayerFileRecord, and LoadFromFileRecord builds a new
 * player from it, turning shown attribute values into stored ones, drawing what is absent or too
 * low and joining him to his club. The save path is a plain copy: SaveRecord fills a
 * PlayerSaveRecord that Write puts out, and Read followed by LoadRecord brings the same fields
 * back. Field order and width must agree between each Read and Write, and each packed field must
 * be taken from the word it was put into.
 */
#include "people/player_record_io.h"

#include "base/byte_io.h"
#include "base/object_types.h"
#include "base/random.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/player_contract.h"
#include "people/player_ratings.h"
#include "people/player_services.h"
#include "people/playing_position.h"

namespace varnok {

namespace {

// Where an attribute 7..26 sits in the file record: the word and the bit.
struct FileAttributeSlot {
    // A pointer to member, so one constant table serves any record: this->*slot.word picks the
    // word in the record at hand.
    std::uint32_t PlayerFileRecord::*word;
    unsigned shift;
};

// Ordered by attribute index, because the lookup is by position: entry 0 is attribute 7 and entry
// 19 is attribute 26. Each field is 7 bits wide, and the shifts are not evenly spaced, so they
// cannot be computed from the index.
constexpr FileAttributeSlot kFileAttributes[] = {
    {&PlayerFileRecord::word20, 23},  // 7
    {&PlayerFileRecord::word24, 0},   // 8
    {&PlayerFileRecord::word24, 12},  // 9
    {&PlayerFileRecord::word24, 19},  // 10
    {&PlayerFileRecord::word28, 0},   // 11
    {&PlayerFileRecord::word28, 7},   // 12
    {&PlayerFileRecord::word28, 17},  // 13
    {&PlayerFileRecord::word28, 24},  // 14
    {&PlayerFileRecord::word32, 0},   // 15
    {&PlayerFileRecord::word32, 7},   // 16
    {&PlayerFileRecord::word32, 14},  // 17
    {&PlayerFileRecord::word32, 21},  // 18
    {&PlayerFileRecord::word36, 0},   // 19
    {&PlayerFileRecord::word36, 7},   // 20
    {&PlayerFileRecord::word36, 14},  // 21
    {&PlayerFileRecord::word36, 21},  // 22
    {&PlayerFileRecord::word40, 0},   // 23
    {&PlayerFileRecord::word40, 7},   // 24
    {&PlayerFileRecord::word40, 14},  // 25
    {&PlayerFileRecord::word40, 21},  // 26
};
// Catches a missing or extra entry at compile time; entries in the wrong order would still pass.
static_assert(std::size(kFileAttributes) ==
              PlayerFileRecord::kLastAttribute - PlayerFileRecord::kFirstAttribute + 1);

bool IsFileAttribute(std::int32_t index) {
    return index >= PlayerFileRecord::kFirstAttribute && index <= PlayerFileRecord::kLastAttribute;
}

// The file's base ability is raised to this.
constexpr std::int32_t kLowestBaseAbility = 30;
// An attribute whose effective value stays below this is drawn again.
constexpr std::int32_t kLowestEffective = 10;
// Settling-in months of a player with flag F.
constexpr std::int32_t kFlagFSettlingMonths = 9;

// Byte sums of many words at once: a word's bytes 0 and 1 go to the low
// half of the lanes, bytes 2 and 3 to the high half. Each word adds at most
// 510 to a half, so up to 128 words are summed before FoldLanes without a
// carry from one half into the other.
std::uint32_t ByteLanes(std::uint32_t word) {
    // For 0x01020304 this adds 0x00020004 and 0x00010003 to get 0x00030007, and FoldLanes turns
    // that into 7 + 3 = 10, the sum of the four bytes.
    return (word & 0x00FF00FFu) + ((word >> 8) & 0x00FF00FFu);
}
// The sum of every byte that went into the lanes.
std::uint32_t FoldLanes(std::uint32_t lanes) {
    return (lanes & 0xFFFFu) + (lanes >> 16);
}

// A loaded record sets the season, form and value words whole and the state
// word's reset bits: their fields fill them.
using P = Player;
static_assert((P::SeasonWord::DomesticGoals::kMask | P::SeasonWord::EuropeanGoals::kMask |
               P::SeasonWord::DomesticAppearances::kMask | P::SeasonWord::EuropeanAppearances::kMask |
               P::SeasonWord::Morale::kMask | P::SeasonWord::OverFourteenAppearances::kMask) == 0xFFFFFFFFu);
static_assert((P::FormWord::EuropeanRatingSum::kMask | P::FormWord::SettlingMonths::kMask |
               P::FormWord::SeedByte::kMask | P::FormWord::SquadStatus::kMask |
               P::FormWord::WeekMatchCount::kMask) == 0xFFFFFFFFu);
static_assert((P::ValueWord::CachedValue::kMask | P::ValueWord::ContractFlags::kMask |
               P::ValueWord::PlayedTwoLastMonth::kMask | P::ValueWord::NotSelectable::kMask |
               P::ValueWord::LoyaltyPayments::kMask | P::ValueWord::AgeFactor::kMask) == 0xFFFFFFFFu);
// Equality matters in both directions here. A reset bit without a field would be cleared on load
// and not filled again, and a field outside the reset bits would be merged with its old content,
// because loading clears just those bits before it puts the new fields in.
static_assert((P::StateWord::Agent::kMask | P::StateWord::HoldMonths::kMask |
               P::StateWord::BetterThanTeam::kMask | P::StateWord::MonthDomesticMatches::kMask |
               P::StateWord::Generated::kMask | P::StateWord::MonthCountdown::kMask |
               P::StateWord::DatabaseFlagF::kMask) == P::StateWord::kResetBits);

// Takes the club reference as it stands without leaving a club (no roster or
// transfer side effects): the person's fields go through their own record.
}  // namespace

// --- Player database record ---------------------------------------------------

bool PlayerFileRecord::Read(ByteReader& in) {
    // The length is tested once for the whole record, so a short input marks the reader as failed
    // and leaves the fields of this record untouched.
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    birthWord = in.u32();
    loanEndWord = in.u32();
    firstNameId = in.u16();
    surnameId = in.u16();
    knownAsNameId = in.u16();
    indexWord = in.u16();
    clubWord = in.u32();
    // The numbers in the word names are byte offsets: two 32-bit words, four 16-bit values and the
    // club word take 8 + 8 + 4 = 20 bytes before this one.
    word20 = in.u32();
    word24 = in.u32();
    word28 = in.u32();
    word32 = in.u32();
    word36 = in.u32();
    word40 = in.u32();
    word44 = in.u32();
    return in.ok();
}

// Mirrors Read field by field; a change of order or width in one needs the same change in the
// other.
void PlayerFileRecord::Write(ByteWriter& out) const {
    out.u32(birthWord);
    out.u32(loanEndWord);
    out.u16(firstNameId);
    out.u16(surnameId);
    out.u16(knownAsNameId);
    out.u16(indexWord);
    out.u32(clubWord);
    out.u32(word20);
    out.u32(word24);
    out.u32(word28);
    out.u32(word32);
    out.u32(word36);
    out.u32(word40);
    out.u32(word44);
}

// Index 9 uses table entry 2, which is bits 12 to 18 of word24. An index outside the table gives
// 0, the same answer as an attribute stored as 0.
std::int32_t PlayerFileRecord::Attribute(std::int32_t index) const {
    if (!IsFileAttribute(index)) return 0;
    const FileAttributeSlot& slot = kFileAttributes[index - kFirstAttribute];
    return static_cast<std::int32_t>(GetBits(this->*slot.word, slot.shift, 7));
}

// Writes the slot that Attribute reads; an index outside the table leaves the record unchanged.
void PlayerFileRecord::SetAttribute(std::int32_t index, std::int32_t value) {
    if (!IsFileAttribute(index)) return;
    const FileAttributeSlot& slot = kFileAttributes[index - kFirstAttribute];
    this->*slot.word = SetBits(this->*slot.word, slot.shift, 7, static_cast<std::uint32_t>(value));
}

// --- Save record ----------------------------------------------------------------

bool PlayerSaveRecord::Read(ByteReader& in) {
    // After this one check for the full size, ReadFields works on a reader of fixed length.
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    return ReadFields(in.Record<kSize>());
}

// Every step has its counterpart in Write, in the same order. The two skips, 2 bytes after
// loanMarker and 3 after relativeRating, pass over padding that Write fills with zeros, so
// whatever those bytes held is not kept.
bool PlayerSaveRecord::ReadFields(RecordReader<kSize> record) {
    RecordReader<kSize> in = record.Unread();
    person.Read(in.Record<PersonRecord::kSize>());
    knownAsNameId = in.u16();
    squadNumber = in.u8();
    loanSquadNumber = in.u8();
    spareRef = ObjectRef::ReadSlot(in);
    in.Words(attributeWords);
    positionWord = in.u32();
    lastInjuryWord = in.u32();
    injuryKind = in.u32();
    injuryStart = in.u32();
    injuryDuration = in.u32();
    injuryFlagWord = in.u32();
    in.Words(stats);
    loanClub = in.u16();
    transferStatus = in.u16();
    in.Words(matchCounters);
    loanMarker = in.u16();
    in.skip(2);
    contractEnd = in.u32();
    contractTalkDate = in.u32();
    relativeRating = in.i8();
    in.skip(3);
    recentMatchCount = in.u32();
    recentMatchBits = in.u32();
    askingPrice = in.i32();
    domesticRatings = in.u32();
    weeklyRatings = in.u32();
    word212 = in.u32();
    word216 = in.u32();
    word220 = in.u32();
    word224 = in.u32();
    word228 = in.u32();
    word232 = in.u32();
    marker = in.u32();
    return in.ok();
}

void PlayerSaveRecord::Write(ByteWriter& out) const {
    person.Write(out);
    out.u16(knownAsNameId);
    out.u8(squadNumber);
    out.u8(loanSquadNumber);
    spareRef.WriteSlot(out);
    for (std::uint32_t w : attributeWords) out.u32(w);
    out.u32(positionWord);
    out.u32(lastInjuryWord);
    out.u32(injuryKind);
    out.u32(injuryStart);
    out.u32(injuryDuration);
    out.u32(injuryFlagWord);
    for (std::uint32_t w : stats) out.u32(w);
    out.u16(loanClub);
    out.u16(transferStatus);
    for (std::uint32_t w : matchCounters) out.u32(w);
    out.u16(loanMarker);
    // Fills the gap that ReadFields skips; without it contractEnd and everything after it would be
    // read from the wrong place.
    out.u16(0);
    out.u32(contractEnd);
    out.u32(contractTalkDate);
    out.i8(relativeRating);
    out.zeros(3);
    out.u32(recentMatchCount);
    out.u32(recentMatchBits);
    out.i32(askingPrice);
    out.u32(domesticRatings);
    out.u32(weeklyRatings);
    out.u32(word212);
    out.u32(word216);
    out.u32(word220);
    out.u32(word224);
    out.u32(word228);
    out.u32(word232);
    out.u32(marker);
}

bool PlayerClubExists(std::uint32_t clubIndex) {
    // The upper limit is tested before the cast to 16 bits, which would otherwise turn 0x10005
    // into club 5. Index 0 stands for no club.
    if (clubIndex == 0 || clubIndex > 0xFFFFu) return false;
    ClubCompetitionEntries entries;
    // The entries are needed just to make the call; the answer is whether the services found the
    // club.
    return GetPlayerServices().GetClubEntries(
        ObjectRef(static_cast<std::uint16_t>(clubIndex), ObjectType::kClub), &entries);
}

// --- Player: from the database file ---------------------------------------------

std::int32_t Player::LoadFromFileRecord(const PlayerFileRecord* record) {
    if (!record || record->Index() == 0) return 0;
    const PlayerFileRecord& r = *record;

    SetBirthDate(PlayerFileRecord::BirthDateBits::Get(r.birthWord));
    SetFirstNameId(r.firstNameId);
    SetSurnameId(r.surnameId);
    SetKnownAsNameId(r.knownAsNameId);
    SetCountryRef(ObjectRef(static_cast<std::uint16_t>(r.CountryIndex()), ObjectType::kCountry));

    const std::uint32_t club = r.ClubIndex();
    const bool clubExists = PlayerClubExists(club);
    // A club the services do not know is replaced by index 0, while the number from the file stays
    // in club for the contract step further down.
    SetClub(ObjectRef(static_cast<std::uint16_t>(clubExists ? club : 0), ObjectType::kClub));

    // The file's loan is never applied: he starts at his own club.
    SetLoanClub(0);
    SetSquadNumber(static_cast<std::uint8_t>(r.SquadNumber()));

    PlayingPosition position;
    position.Set(static_cast<std::int32_t>(r.PositionCode()));
    SetPositionCode(position.Code());
    NormalisePosition();

    // Passing 0 asks for a fresh fitness, at the cost of one AttributeRandom step. The varnok::
    // prefix selects the free function even where the class has a member of the same name.
    varnok::SetFitness(*this, 0);
    std::int32_t base = static_cast<std::int32_t>(r.BaseAbility());
    // Must come before the attribute loop: an attribute of 0 in the file is drawn by
    // FreshAttribute from this base ability.
    SetBaseAbility(base < kLowestBaseAbility ? kLowestBaseAbility : base);
    for (std::int32_t i = PlayerFileRecord::kFirstAttribute; i <= PlayerFileRecord::kLastAttribute; ++i) {
        // The file holds values as the player shows them, so each is converted to the stored value
        // that reaches it at his age.
        SetStoredAttribute(i, varnok::AttributeFromEffective(*this, r.Attribute(i)));
    }

    const bool flagF = r.HasFlagF();
    SetDatabaseFlagF(flagF ? 1 : 0);
    if (flagF) SetSettlingMonths(kFlagFSettlingMonths);

    // A second pass over the finished attributes, which also catches fresh values drawn too low
    // above. It tests the effective value, with any training gain of the club set earlier.
    for (std::int32_t i = PlayerFileRecord::kFirstAttribute; i <= PlayerFileRecord::kLastAttribute; ++i) {
        if (varnok::EffectiveAttribute(*this, i) >= kLowestEffective) continue;
        // The new target lies in 10..19. A draw of 4 asks for 14, which at age factor 200 is
        // stored as 18. The global generator moves only for attributes that are redrawn, so the
        // number of steps depends on the record.
        const auto drawn = static_cast<std::int32_t>(NextGlobalRandom() % 10);
        SetStoredAttribute(i, varnok::AttributeFromEffective(*this, kLowestEffective + drawn));
    }

    SetNotSelectable(static_cast<std::int32_t>(PlayerFileRecord::NotSelectableBits::Get(r.loanEndWord)));
    SetRef(ObjectRef(static_cast<std::uint16_t>(r.Index()), ObjectType::kPlayer));
    SetActive(1);
    // Tests the number from the file and not the club that was found, so a player whose club was
    // replaced by index 0 still gets a contract end.
    if (club != 0) SetNewContractEnd(*this);
    // Comes after SetRef, because the roster is given the player's own reference.
    AttachToClub();
    // Flag F takes precedence: a player who has it is not listed, even when flag L is set.
    if (!flagF && r.HasLoadFlagL()) StoreTransferStatus(kStatusListedByClub);
    return 1;
}

// Puts the player on the roster of the club he is currently with. A player with the frozen status
// bit is left exactly as he is, and one whose club does not exist ends with club index 0 and no
// roster entry.
void Player::AttachToClub() {
    if ((transferStatus_ & kStatusFrozen) != 0) return;
    const ObjectRef club = GetClubRef();
    // A reference that is not a club is passed on as 0, which PlayerClubExists rejects, so both
    // cases share one branch.
    if (!PlayerClubExists(club.IsClub() ? club.index : 0)) {
        SetClub(ObjectRef(0, ObjectType::kClub));
        return;
    }
    // The roster sets his club to the one it belongs to; a player on loan
    // keeps his parent club as his stored club.
    const ObjectRef parent = StoredClubRef();
    GetPlayerServices().AddRosterMember(club, GetRef());
    // The parent club was read before the roster call so that it can be put back here, and that
    // happens only when the call really changed it.
    if (IsOnLoan() && !(StoredClubRef() == parent)) RestoreStoredClubRef(parent);
}

// --- Player: checksum and save record -------------------------------------------

std::uint32_t Player::Checksum() const {
    std::uint32_t sum = Person::Checksum();

    // The 56 bytes from the known-as name id through the injury, as saved.
    // Every byte of those fields: 12 words through the lanes.
    std::uint32_t lanes = ByteLanes(knownAsNameId_) + ByteLanes(spareRef_.index);
    for (std::uint32_t w : attributes_) lanes += ByteLanes(w);
    lanes += ByteLanes(lastInjuryKind_) + ByteLanes(static_cast<std::uint32_t>(injury_.kind)) +
             ByteLanes(injury_.start) + ByteLanes(injury_.duration);
    // The squad numbers, the position and the injury flag are single bytes, so they are added as
    // they are and need no lanes.
    sum += FoldLanes(lanes) + squadNumber_ + loanSquadNumber_ + spareRef_.type + position_ + injury_.flag;

    sum += static_cast<std::uint32_t>(GetSeedByte() + GetSquadStatus() + GetSettlingMonths());
    // The age factor counts a hundredfold: a factor of 200 adds 20000.
    sum += 100u * static_cast<std::uint32_t>(GetAgeFactor());
    sum += transferStatus_;
    sum += static_cast<std::uint32_t>(GetAgent());
    sum += varnok::Checksum(matchCounters_);
    sum += static_cast<std::uint32_t>(GetLastWeekAverage());
    // These two counts have weight 2; the save record also holds each of them twice, in word224
    // and word228.
    sum += 2u * static_cast<std::uint32_t>(GetMonthDomesticMatches() + GetWeekMatchCount());
    sum += static_cast<std::uint32_t>(GetLoyaltyPayments() + GetNotSelectable() + GetPlayedTwoLastMonth() +
                                      GetContractFlags() + GetMorale());
    sum +=
        static_cast<std::uint32_t>(GetDomesticAppearances() + GetEuropeanAppearances() + GetEuropeanGoals());
    sum += static_cast<std::uint32_t>(GetMonthCountdown() + GetBetterThanTeam() + GetHoldMonths());
    sum += static_cast<std::uint32_t>(GetSeasonDomesticRatingSum() + GetOverFourteenAppearances() +
                                      GetLastMonthAverage());
    // Only the low 12 bits of the two dates count, so a difference in the higher bits does not
    // show in the sum.
    sum += (contractTalkDate_ & 0xFFFu) + (contractEnd_ & 0xFFFu);
    sum += static_cast<std::uint32_t>(GetSpareCounter());
    // The inner cast keeps the sign, so a rating of -3 adds 0xFFFFFFFD, which in wrapping
    // arithmetic takes 3 away.
    sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(relativeRating_));
    sum += loanMarker_ + loanClub_;
    sum += static_cast<std::uint32_t>(GetWeekRatingSum() + GetCachedValue() + GetDomesticGoals() +
                                      GetEuropeanRatingSum() + GetMonthDomesticRatingSum());
    sum += static_cast<std::uint32_t>(fixedAskingPrice_);
    sum += recentMatchBits_ + recentMatchCount_;
    return sum;
}

// Plain fields are overwritten, but the packed words from word212 on are read first and changed
// field by field. Bits that belong to no field therefore keep what the caller's record held, and
// that record must be initialised before the call.
void Player::SaveRecord(PlayerSaveRecord& r) const {
    Person::SaveRecord(r.person);
    r.knownAsNameId = knownAsNameId_;
    r.squadNumber = squadNumber_;
    r.loanSquadNumber = loanSquadNumber_;
    r.spareRef = spareRef_;
    for (int i = 0; i < kAttributeWordCount; ++i) r.attributeWords[i] = attributes_[i];
    r.positionWord = position_;
    r.lastInjuryWord = lastInjuryKind_;
    r.injuryKind = static_cast<std::uint32_t>(injury_.kind);
    r.injuryStart = injury_.start;
    r.injuryDuration = injury_.duration;
    r.injuryFlagWord = injury_.flag;
    for (int b = 0; b < PlayerStats::kBucketCount; ++b) {
        for (int w = 0; w < StatsBucket::kWordCount; ++w) {
            // The buckets lie one after another in a flat array. With buckets of 3 words, word 1
            // of bucket 2 would be at 2 * 3 + 1 = 7. LoadRecordKeepingEpochs uses the same
            // formula.
            r.stats[b * StatsBucket::kWordCount + w] = stats_.Bucket(b).words[w];
        }
    }
    r.loanClub = loanClub_;
    r.transferStatus = transferStatus_;
    for (int i = 0; i < PlayerMatchCounters::kWordCount; ++i) r.matchCounters[i] = matchCounters_.Word(i);
    r.loanMarker = loanMarker_;
    r.contractEnd = contractEnd_;
    r.contractTalkDate = contractTalkDate_;
    r.relativeRating = relativeRating_;
    r.recentMatchCount = recentMatchCount_;
    r.recentMatchBits = recentMatchBits_;
    r.askingPrice = fixedAskingPrice_;
    r.domesticRatings = domesticRatings_;
    r.weeklyRatings = weeklyRatings_;

    using R = PlayerSaveRecord;
    // The getters return signed values and the field setters take unsigned ones.
    auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    std::uint32_t w = r.word212;
    w = R::SpareCounter::Set(w, u(GetSpareCounter()));
    w = R::Morale::Set(w, u(GetMorale()));
    w = R::ContractFlags::Set(w, u(GetContractFlags()));
    w = R::OverFourteen::Set(w, u(GetOverFourteenAppearances()));
    w = R::PlayedTwoLastMonth::Set(w, u(GetPlayedTwoLastMonth()));
    w = R::NotSelectable::Set(w, u(GetNotSelectable()));
    w = R::EuropeanAppearances::Set(w, u(GetEuropeanAppearances()));
    r.word212 = R::EuropeanGoals::Set(w, u(GetEuropeanGoals()));

    w = r.word216;
    w = R::AgeFactor::Set(w, u(GetAgeFactor()));
    w = R::SquadStatus::Set(w, u(GetSquadStatus()));
    r.word216 = R::EuropeanRatingSum::Set(w, u(GetEuropeanRatingSum()));

    w = r.word220;
    w = R::Agent::Set(w, u(GetAgent()));
    w = R::SeedByte::Set(w, u(GetSeedByte()));
    w = R::Generated::Set(w, IsGenerated() ? 1u : 0u);
    w = R::DomesticAppearances::Set(w, u(GetDomesticAppearances()));
    r.word220 = R::DomesticGoals::Set(w, u(GetDomesticGoals()));

    w = r.word224;
    // The week and month match counts go into this word and again into word228 below. Loading
    // takes them from word228, so leaving out the second copies would lose them.
    w = R::WeekMatchCount::Set(w, u(GetWeekMatchCount()));
    w = R::MonthDomesticMatches::Set(w, u(GetMonthDomesticMatches()));
    w = R::BetterThanTeam::Set(w, u(GetBetterThanTeam()));
    r.word224 = R::DatabaseFlagF::Set(w, u(GetDatabaseFlagF()));

    w = r.word228;
    w = R::CachedValue::Set(w, u(GetCachedValue()));
    w = R::LoyaltyPayments::Set(w, u(GetLoyaltyPayments()));
    w = R::HoldMonths::Set(w, u(GetHoldMonths()));
    w = R::MonthCountdown::Set(w, u(GetMonthCountdown()));
    w = R::WeekMatchCountCopy::Set(w, u(GetWeekMatchCount()));
    r.word228 = R::MonthDomesticMatchesCopy::Set(w, u(GetMonthDomesticMatches()));

    r.word232 = R::SettlingMonths::Set(r.word232, u(GetSettlingMonths()));
    // Starts from the word that already has the settling months in it, so both fields end up in
    // word232.
    r.word232 = R::TransferWord::Set(r.word232, GetTransferWord());
    // The top two bits stay as the record had them; the lower 30 are replaced by those of kMarker.
    r.marker = (r.marker & 0xC0000000u) | PlayerSaveRecord::kMarker;
}

// Adds the two epoch moves that LoadRecordKeepingEpochs leaves out. They come last, when all
// fields already hold their new values.
void Player::LoadRecord(const PlayerSaveRecord& record) {
    LoadRecordKeepingEpochs(record);
    MovePlayerPositionEpoch();
    MovePlayerRatingEpoch();
}

// Stores most members directly and not through their setters, so saved values come back as they
// were: a fitness of 0, for instance, is not redrawn.
void Player::LoadRecordKeepingEpochs(const PlayerSaveRecord& record) {
    // Read from a copy of its own: the player's stores cannot reach it, so
    // its words stay in registers instead of being read again after each
    // store, and whole arrays are copied at once.
    const PlayerSaveRecord r = record;
    Person::LoadRecord(r.person);
    knownAsNameId_ = r.knownAsNameId;
    squadNumber_ = r.squadNumber;
    loanSquadNumber_ = r.loanSquadNumber;
    spareRef_ = r.spareRef;
    for (int i = 0; i < kAttributeWordCount; ++i) attributes_[i] = r.attributeWords[i];
    // The record keeps the position in a 32-bit word and the player in one byte, so the upper 24
    // bits are dropped; the injury flag below is treated the same way.
    position_ = static_cast<std::uint8_t>(r.positionWord & 0xFFu);
    lastInjuryKind_ = r.lastInjuryWord;
    injury_.kind = static_cast<std::int32_t>(r.injuryKind);
    injury_.start = r.injuryStart;
    injury_.duration = r.injuryDuration;
    injury_.flag = static_cast<std::uint8_t>(r.injuryFlagWord & 0xFFu);
    for (int b = 0; b < PlayerStats::kBucketCount; ++b) {
        for (int w = 0; w < StatsBucket::kWordCount; ++w) {
            stats_.Bucket(b).words[w] = r.stats[b * StatsBucket::kWordCount + w];
        }
    }
    loanClub_ = r.loanClub;
    transferStatus_ = r.transferStatus;
    for (int i = 0; i < PlayerMatchCounters::kWordCount; ++i) matchCounters_.SetWord(i, r.matchCounters[i]);
    loanMarker_ = r.loanMarker;
    contractEnd_ = r.contractEnd;
    contractTalkDate_ = r.contractTalkDate;
    relativeRating_ = r.relativeRating;
    recentMatchCount_ = r.recentMatchCount;
    recentMatchBits_ = r.recentMatchBits;
    fixedAskingPrice_ = r.askingPrice;
    domesticRatings_ = r.domesticRatings;
    weeklyRatings_ = r.weeklyRatings;

    // The season, form and value words are wholly made of fields the record
    // holds, so each is put together from them and stored once; the state and
    // spare counter words keep their bits the record does not hold. The two
    // match counts come from their second copies (word 228).
    using R = PlayerSaveRecord;
    spareCounter_ = SpareCounterWord::Counter::Set(spareCounter_, R::SpareCounter::Get(r.word212));
    // Each Moved term takes a field at its place in the record and puts it at its place in the
    // player's word. The argument has to be the word SaveRecord used for that field, such as
    // word220 for domestic goals and word212 for European goals. The old content of seasonWord_ is
    // dropped completely.
    seasonWord_ = Moved<SeasonWord::DomesticGoals, R::DomesticGoals>(r.word220) |
                  Moved<SeasonWord::EuropeanGoals, R::EuropeanGoals>(r.word212) |
                  Moved<SeasonWord::DomesticAppearances, R::DomesticAppearances>(r.word220) |
                  Moved<SeasonWord::EuropeanAppearances, R::EuropeanAppearances>(r.word212) |
                  Moved<SeasonWord::Morale, R::Morale>(r.word212) |
                  Moved<SeasonWord::OverFourteenAppearances, R::OverFourteen>(r.word212);
    formWord_ = Moved<FormWord::EuropeanRatingSum, R::EuropeanRatingSum>(r.word216) |
                Moved<FormWord::SettlingMonths, R::SettlingMonths>(r.word232) |
                Moved<FormWord::SeedByte, R::SeedByte>(r.word220) |
                Moved<FormWord::SquadStatus, R::SquadStatus>(r.word216) |
                Moved<FormWord::WeekMatchCount, R::WeekMatchCountCopy>(r.word228);
    valueWord_ = Moved<ValueWord::CachedValue, R::CachedValue>(r.word228) |
                 Moved<ValueWord::ContractFlags, R::ContractFlags>(r.word212) |
                 Moved<ValueWord::PlayedTwoLastMonth, R::PlayedTwoLastMonth>(r.word212) |
                 Moved<ValueWord::NotSelectable, R::NotSelectable>(r.word212) |
                 Moved<ValueWord::LoyaltyPayments, R::LoyaltyPayments>(r.word228) |
                 Moved<ValueWord::AgeFactor, R::AgeFactor>(r.word216);
    // The reset bits are cleared first because OR can set bits but not clear them; without that,
    // an old agent value would mix with the loaded one.
    stateWord_ = (stateWord_ & ~StateWord::kResetBits) | Moved<StateWord::Agent, R::Agent>(r.word220) |
                 Moved<StateWord::HoldMonths, R::HoldMonths>(r.word228) |
                 Moved<StateWord::BetterThanTeam, R::BetterThanTeam>(r.word224) |
                 Moved<StateWord::MonthDomesticMatches, R::MonthDomesticMatchesCopy>(r.word228) |
                 Moved<StateWord::Generated, R::Generated>(r.word220) |
                 Moved<StateWord::MonthCountdown, R::MonthCountdown>(r.word228) |
                 Moved<StateWord::DatabaseFlagF, R::DatabaseFlagF>(r.word224);
    // Takes its field from word232, which also holds the settling months read above.
    SetTransferWord(R::TransferWord::Get(r.word232));
}

}  // namespace varnok
