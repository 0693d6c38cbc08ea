/*
 * Keeps a player's season figures as packed counters, one bucket per kind of competition. The two
 * match entry points check their inputs first, then add one match to the single bucket of the
 * fixture's kind. Readers turn a selector into a bit mask of buckets and sum one packed field over
 * it; clearing uses the same mask, so groups mean the same in both. Definitions, club entries and
 * quick-match ratings come from the installed player services, so results depend on what those can
 * resolve.
 */
#include "people/player_stats.h"

#include <cmath>

#include "base/object_ref_kinds.h"
#include "people/player.h"
#include "people/player_services.h"

namespace varnok {

namespace {

// Appearances above which a player has a regular place.
constexpr std::int32_t kRegularLeagueAppearances = 15;
// Applies to every bucket but the league's, European ones and bucket 0 included.
constexpr std::int32_t kRegularCupAppearances = 6;

// The statistics kind of an existing definition, or -1.
std::int32_t DefinitionKind(ObjectRef competition) {
    // -1 rather than 0 marks failure, because 0 is a real bucket.
    if (!IsDefinitionRef(competition)) return -1;
    DefinitionFacts facts;
    if (!GetPlayerServices().FindDefinition(competition, &facts)) return -1;
    return facts.statsKind;
}

// A competition that resolves wins over the selector's own number, which is only the fallback. A
// bare kind number leaves the reference empty.
std::int32_t ResolveKind(const StatsSelector& selector) {
    std::int32_t kind = DefinitionKind(selector.competition);
    return kind >= 0 ? kind : selector.kind;
}

// One bit per bucket the kind or group covers; 0 for kinds outside 0..9.
std::uint32_t BucketMask(std::int32_t kind) {
    // Bit b stands for bucket b, so 0b001110 covers buckets 1, 2 and 3. Group numbers 6 to 9 must
    // be caught here, since the range test below would give them 0.
    switch (kind) {
        case StatsKind::kEuropeanGroup:
            return 0b110000u;
        case StatsKind::kCupGroup:
            return 0b001100u;
        case StatsKind::kDomesticGroup:
            return 0b001110u;
        case StatsKind::kAllGroup:
            return 0b111110u;
        default:
            break;
    }
    if (kind >= 0 && kind < PlayerStats::kBucketCount) return 1u << kind;
    return 0;
}

bool IsBucket(std::int32_t kind) {
    return kind >= 0 && kind < PlayerStats::kBucketCount;
}

// A match rating truncated toward zero; 0 for a value no rating can be.
std::int32_t WholeRating(float rating) {
    // Written as a negated range test so that NaN also fails it and gives 0; the bounds keep the
    // conversion to integer defined.
    if (!(rating > -1000.0f && rating < 1000.0f)) return 0;
    return static_cast<std::int32_t>(std::trunc(rating));
}

template <typename Field>
void Bump(std::uint32_t& word, std::int32_t delta) {
    word = Field::Add(word, delta);
}

}  // namespace

// The caller must pass the word in which Field is laid out; nothing checks the pair, and a wrong
// index would read another counter's bits.
template <typename Field>
std::int32_t PlayerStats::Sum(const StatsSelector& selector, int word) const {
    std::uint32_t mask = BucketMask(ResolveKind(selector));
    std::int32_t sum = 0;
    for (int b = 0; b < kBucketCount; ++b) {
        if (mask & (1u << b)) sum += static_cast<std::int32_t>(Field::Get(buckets_[b].words[word]));
    }
    return sum;
}

void PlayerStats::ClearKind(const StatsSelector& selector) {
    std::uint32_t mask = BucketMask(ResolveKind(selector));
    for (int b = 0; b < kBucketCount; ++b) {
        if (mask & (1u << b)) buckets_[b].Clear();
    }
}

// Figures survive for a competition both clubs share. With the same league and cup but different
// European bytes, only buckets 4 and 5 are cleared. Bucket 0 is kept on every path.
void PlayerStats::OnClubChange(ObjectRef oldClub, ObjectRef newClub) {
    PlayerServices& services = GetPlayerServices();
    ClubCompetitionEntries from;
    ClubCompetitionEntries to;
    if (!oldClub.IsClub() || !newClub.IsClub() || !services.GetClubEntries(oldClub, &from) ||
        !services.GetClubEntries(newClub, &to)) {
        ClearKind(StatsKind::kAllGroup);
        return;
    }
    if (from.league != to.league) ClearKind(StatsKind::kLeague);
    if (from.cup != to.cup) ClearKind(StatsKind::kDomesticCup);
    if (from.trophy != to.trophy) ClearKind(StatsKind::kDomesticTrophy);
    if (from.european != to.european) ClearKind(StatsKind::kEuropeanGroup);
}

// The number in GetCount11, GetCount5 and GetCount6 is the width in bits of the field read, not a
// quantity.
std::int32_t PlayerStats::GetCount11(const StatsSelector& s) const {
    return Sum<StatsBucket::Figure6Sum>(s, 0);
}
std::int32_t PlayerStats::GetRatingSum(const StatsSelector& s) const {
    return Sum<StatsBucket::RatingSum>(s, 0);
}
std::int32_t PlayerStats::GetCount5(const StatsSelector& s) const {
    return Sum<StatsBucket::Dismissals>(s, 0);
}
std::int32_t PlayerStats::GetAppearances(const StatsSelector& s) const {
    return Sum<StatsBucket::Appearances>(s, 0);
}
std::int32_t PlayerStats::GetSuccessSum(const StatsSelector& s) const {
    return Sum<StatsBucket::SuccessSum>(s, 1);
}
std::int32_t PlayerStats::GetGoals(const StatsSelector& s) const {
    return Sum<StatsBucket::Goals>(s, 1);
}
std::int32_t PlayerStats::GetByte6(const StatsSelector& s) const {
    return Sum<StatsBucket::Byte6>(s, 1);
}
std::int32_t PlayerStats::GetByte7(const StatsSelector& s) const {
    return Sum<StatsBucket::Byte7>(s, 1);
}
std::int32_t PlayerStats::GetCount6(const StatsSelector& s) const {
    return Sum<StatsBucket::Cautions>(s, 2);
}
std::int32_t PlayerStats::GetByteTotal(const StatsSelector& s) const {
    return GetByte7(s) + GetByte6(s);
}

float PlayerStats::AverageA(const StatsSelector& selector) const {
    auto sum = static_cast<float>(GetRatingSum(selector));
    std::int32_t matches = GetAppearances(selector);
    return matches != 0 ? sum / static_cast<float>(matches) : sum;
}

float PlayerStats::AverageB(const StatsSelector& selector) const {
    auto sum = static_cast<float>(GetSuccessSum(selector));
    std::int32_t matches = GetAppearances(selector);
    return matches != 0 ? sum / static_cast<float>(matches) : sum;
}

// Reads the definition's kind directly, without the selector's fallback, so an unresolved
// reference can't pass as some other bucket. The limits are exclusive: 15 league appearances give
// false, 16 give true.
bool PlayerStats::HasRegularPlace(ObjectRef competition) const {
    std::int32_t kind = DefinitionKind(competition);
    if (!IsBucket(kind)) return false;
    auto matches = static_cast<std::int32_t>(StatsBucket::Appearances::Get(buckets_[kind].words[0]));
    return matches > (kind == StatsKind::kLeague ? kRegularLeagueAppearances : kRegularCupAppearances);
}

void PlayerStats::AddLiveMatch(const StatsFixture* fixture, const Player* player) {
    if (!fixture || !player || !fixture->IsPlayed()) return;
    ObjectRef club = player->GetClubRef();
    if (!club.IsClub()) return;
    std::int32_t side;
    if (club == fixture->HomeClub()) {
        side = 0;
    } else if (club == fixture->AwayClub()) {
        side = 1;
    } else {
        return;
    }
    std::int32_t kind = fixture->GetStatsKind();
    if (!IsBucket(kind)) return;
    MatchLineFigures line;
    // Last of the checks: nothing has been written up to here, so a rejected match leaves no
    // partial figures.
    if (!fixture->FindLine(player->GetRef(), &line) || line.minutesPlayed == 0) return;

    StatsBucket& b = buckets_[kind];
    Bump<StatsBucket::Appearances>(b.words[0], 1);
    Bump<StatsBucket::Figure6Sum>(b.words[0], line.figure6);
    // Stored in whole tens, so 87 adds 8. The field has ten bits and wraps at 1024, which twelve
    // matches of a raw 87 (1044) would already pass.
    Bump<StatsBucket::SuccessSum>(b.words[1], line.successPercent / 10);
    // Truncated, so 7.8 adds 7; the quick-match path rounds instead and would add 8.
    Bump<StatsBucket::RatingSum>(b.words[0], WholeRating(fixture->RatePlayer(side, player->GetRef())));
    Bump<StatsBucket::Dismissals>(b.words[0], line.dismissed);
    Bump<StatsBucket::Cautions>(b.words[2], line.cautions);
    Bump<StatsBucket::Goals>(b.words[1], line.goals);
    Bump<StatsBucket::Byte6>(b.words[1], line.figure2);
    // Only the remainder goes here, so that both bytes together give figure 1: 5 and 2 are stored
    // as 3 and 2, and GetByteTotal returns 5.
    Bump<StatsBucket::Byte7>(b.words[1], line.figure1 - line.figure2);
}

void PlayerStats::AddQuickMatch(const StatsFixture* fixture, const QuickMatchPlayerResult* result,
                                const Player* player) {
    if (!fixture || !result || !player) return;
    std::int32_t kind = fixture->GetStatsKind();
    if (!IsBucket(kind)) return;
    using R = QuickMatchPlayerResult;
    // Each index into r must match the word under which QuickMatchPlayerResult declares the field.
    const std::uint32_t* r = result->words;
    if (R::TookPart::Get(r[1]) == 0) return;

    auto field = [](std::uint32_t value) { return static_cast<std::int32_t>(value); };
    StatsBucket& b = buckets_[kind];
    Bump<StatsBucket::Appearances>(b.words[0], 1);
    Bump<StatsBucket::Figure6Sum>(b.words[0], field(R::Figure6::Get(r[1])));
    Bump<StatsBucket::SuccessSum>(b.words[1], field(R::SuccessPercent::Get(r[0])) / 10);

    // Any club other than the away club counts as the home side.
    std::int32_t side = player->GetClubRef() == fixture->AwayClub() ? 1 : 0;
    float rating = 0.0f;
    // Without a held quick match the appearance above still counts, while the rating sum stays as
    // it was.
    if (GetPlayerServices().QuickMatchRating(side, player->GetRef(), &rating)) {
        // Halves go up.
        Bump<StatsBucket::RatingSum>(b.words[0], WholeRating(rating + 0.5f));
    }

    Bump<StatsBucket::Dismissals>(b.words[0], field(R::Dismissals::Get(r[3])));
    Bump<StatsBucket::Cautions>(b.words[2], field(R::Cautions::Get(r[2])));
    Bump<StatsBucket::Goals>(b.words[1], field(R::Goals::Get(r[2])));
    std::int32_t figure1 = field(R::Figure1::Get(r[1]));
    std::int32_t figure2 = field(R::Figure2::Get(r[1]));
    Bump<StatsBucket::Byte6>(b.words[1], figure2);
    Bump<StatsBucket::Byte7>(b.words[1], figure1 - figure2);
}

}  // namespace varnok
