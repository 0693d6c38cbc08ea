#pragma once
// The players of the sample world: squads for a list of clubs, drawn from a
// fixed seed on the game's MinStdRandom, so the same sources always give the
// same PLAYERS.BIN. Used by the sample-data tool, the tests and the
// benchmarks.
//
// Each club gets 22 to 25 players (or exactly the number asked for): two or
// three goalkeepers, then defenders, midfielders and attackers in about the
// proportion 8 : 8 : 5, numbered 1 upwards. Three players in four take their
// club's nationality; the others take the sample world's countries in turn.
//
// The clubs' strengths lie as in a real league: 60 plus the sum of three
// draws of -5..5, so most clubs are within five of each other and a few lie
// ten or more above or below. A squad has a first choice (the first keeper,
// four defenders, four midfielders and two attackers) three above its club's
// strength and a bench four below it, each player within four of that; a
// player of 20 or younger is six lower still. Ages are two draws of 0..9
// above 17, most players in their middle twenties. Attributes (effective
// values, 10..99) lie around the base ability, shaped by the position: a
// keeper's keeping (7, 15, 19, 20) above it and the rest well below, the
// outfield's keeping low, a defender's defending (13, 16, 17, 24, 25) and a
// midfielder's passing (8, 12, 18) above it, an attacker's shooting (14, 21)
// above it and his defending below.

#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/packed_date.h"
#include "base/random.h"
#include "people/person.h"
#include "people/player_database.h"
#include "people/player_record_io.h"
#include "people/playing_position.h"

namespace varnok::sampledata {

struct SampleClub {
    std::uint16_t index = 0;
    std::uint8_t country = 0;
};

// A name of the sample world's name lists: its world string id and its text.
struct SampleName {
    std::uint16_t id = 0;
    std::string text;
};

struct SamplePlayerOptions {
    static constexpr std::uint32_t kDefaultSeed = 20060701u;
    static constexpr std::int32_t kMinPerClub = 5;
    static constexpr std::int32_t kMaxPerClub = 500;

    // 0: each club draws a squad of 22 to 25; else exactly this many
    // (kMinPerClub .. kMaxPerClub).
    std::int32_t playersPerClub = 0;
    std::uint32_t seed = kDefaultSeed;
    // The players' ages (17..35) are counted at the middle of this year.
    std::int32_t seasonYear = kFirstGameYear;
};

namespace detail {

// Position codes handed out in turn within each group.
inline constexpr std::uint8_t kDefenderCodes[] = {8, 7, 1, 3, 2, 4};
inline constexpr std::uint8_t kMidfielderCodes[] = {11, 14, 16, 17, 18, 12, 13};
inline constexpr std::uint8_t kAttackerCodes[] = {15, 6};

inline std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// A draw in lo..hi.
inline std::int32_t Draw(MinStdRandom& random, std::int32_t lo, std::int32_t hi) {
    return lo + static_cast<std::int32_t>(random.Next() % static_cast<std::uint32_t>(hi - lo + 1));
}

// The squad's position codes: goalkeepers first, then defenders,
// midfielders and attackers, every group present.
inline std::vector<std::uint8_t> SquadPositions(MinStdRandom& random, std::int32_t size) {
    const std::int32_t keepers = size >= 16 ? Draw(random, 2, 3) : 2;
    const std::int32_t outfield = size - keepers;
    const std::int32_t defenders = Clamp(outfield * 8 / 21, 1, outfield - 2);
    const std::int32_t attackers = Clamp(outfield * 5 / 21, 1, outfield - defenders - 1);
    const std::int32_t midfielders = outfield - defenders - attackers;
    std::vector<std::uint8_t> codes;
    codes.reserve(static_cast<std::size_t>(size));
    for (std::int32_t i = 0; i < keepers; ++i) codes.push_back(kGoalkeeperCode);
    for (std::int32_t i = 0; i < defenders; ++i)
        codes.push_back(kDefenderCodes[i % std::size(kDefenderCodes)]);
    for (std::int32_t i = 0; i < midfielders; ++i)
        codes.push_back(kMidfielderCodes[i % std::size(kMidfielderCodes)]);
    for (std::int32_t i = 0; i < attackers; ++i)
        codes.push_back(kAttackerCodes[i % std::size(kAttackerCodes)]);
    return codes;
}

// The attribute shaping of a position group: how far attribute `a` lies
// from the base ability before the draw of -8..8.
inline std::int32_t AttributeOffset(std::int32_t group, std::int32_t a) {
    const bool keeping = a == 7 || a == 15 || a == 19 || a == 20;
    const bool defending = a == 13 || a == 16 || a == 17 || a == 24 || a == 25;
    const bool passing = a == 8 || a == 12 || a == 18;
    const bool shooting = a == 14 || a == 21;
    if (group == kGroupGoalkeeper) return keeping ? 8 : -15;
    if (keeping) return -35;
    if (group == kGroupDefender) return defending ? 6 : shooting ? -8 : 0;
    if (group == kGroupMidfielder) return passing ? 6 : 0;
    return shooting ? 8 : defending ? -10 : 0;
}

// The short name (the one the screens show, FormatShortName) of a first
// name and a surname.
inline std::string SampleShortName(const std::string& first, const std::string& surname) {
    std::string text(first.size() + surname.size() + 2, '\0');
    FormatShortName(text.data(), text.size(), first.c_str(), surname.c_str());
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

// The short names a squad holds so far.
using SquadNames = std::set<std::string>;

// Moves a drawn name whose short name a team-mate holds already on to the
// next pair (the next surname, then the next first name) whose short name
// none holds, without a further draw, so no squad shows two players by one
// name while the lists allow it; when every pair's is taken the draw stays.
inline void NextFreeName(SquadNames& squad, const std::vector<SampleName>& firstNames,
                         const std::vector<SampleName>& surnames, std::size_t& first, std::size_t& surname) {
    std::size_t f = first, s = surname;
    for (std::size_t tried = 0; tried < firstNames.size() * surnames.size(); ++tried) {
        if (squad.insert(SampleShortName(firstNames[f].text, surnames[s].text)).second) {
            first = f;
            surname = s;
            return;
        }
        s = (s + 1) % surnames.size();
        if (s == 0) f = (f + 1) % firstNames.size();
    }
}

}  // namespace detail

// Builds the squads of `clubs` in order, the players numbered from index 1.
// `countries` are the sample world's country indices, `firstNames` and
// `surnames` the two name lists. False (out untouched, error
// set) when a list is empty, the per-club count is out of range, the squads
// would not fit the player table's database slots, or the calendar table is
// not built.
inline bool BuildSamplePlayers(const std::vector<SampleClub>& clubs,
                               const std::vector<std::uint8_t>& countries,
                               const std::vector<SampleName>& firstNames,
                               const std::vector<SampleName>& surnames, const SamplePlayerOptions& options,
                               std::vector<PlayerFileRecord>& out, std::string& error) {
    using detail::Draw;
    if (clubs.empty() || countries.empty() || firstNames.empty() || surnames.empty()) {
        error = "clubs, countries and both name lists are needed";
        return false;
    }
    const std::int32_t fixed = options.playersPerClub;
    if (fixed != 0 &&
        (fixed < SamplePlayerOptions::kMinPerClub || fixed > SamplePlayerOptions::kMaxPerClub)) {
        error = "players per club must lie in " + std::to_string(SamplePlayerOptions::kMinPerClub) + ".." +
                std::to_string(SamplePlayerOptions::kMaxPerClub);
        return false;
    }
    if (!IsCalendarReady()) {
        error = "the calendar table is not built";
        return false;
    }

    MinStdRandom random(options.seed);
    std::vector<PlayerFileRecord> players;
    std::size_t foreignTurn = 0;
    for (const SampleClub& club : clubs) {
        const std::int32_t size = fixed != 0 ? fixed : Draw(random, 22, 25);
        if (players.size() + static_cast<std::size_t>(size) >
            static_cast<std::size_t>(PlayerDatabase::kDatabaseSlots)) {
            error = "the squads pass the player table's " + std::to_string(PlayerDatabase::kDatabaseSlots) +
                    " database players";
            return false;
        }
        const std::int32_t strength = 60 + Draw(random, -5, 5) + Draw(random, -5, 5) + Draw(random, -5, 5);
        const std::vector<std::uint8_t> positions = detail::SquadPositions(random, size);
        // First choices per group: one keeper, four defenders, four
        // midfielders, two attackers.
        std::int32_t seen[5] = {};
        detail::SquadNames squadNames;
        const std::int32_t firstChoice[5] = {0, 4, 4, 2, 1};
        for (std::int32_t k = 0; k < size; ++k) {
            PlayerFileRecord r;
            r.indexWord = static_cast<std::uint16_t>(
                PlayerFileRecord::IndexBits::Set(0, static_cast<std::uint32_t>(players.size() + 1)));

            const std::int32_t age = 17 + Draw(random, 0, 9) + Draw(random, 0, 9);
            const auto year = static_cast<std::uint32_t>(options.seasonYear - age);
            const auto month = static_cast<std::uint32_t>(Draw(random, 1, 12));
            const auto day = static_cast<std::uint32_t>(Draw(
                random, 1, DaysInMonth(static_cast<std::int32_t>(month), static_cast<std::int32_t>(year))));
            r.birthWord =
                PlayerFileRecord::BirthDateBits::Set(0, PackedDate::Make(year, month, day).ToMinutes());

            std::size_t firstName = random.Next() % firstNames.size();
            std::size_t surname = random.Next() % surnames.size();
            detail::NextFreeName(squadNames, firstNames, surnames, firstName, surname);
            r.firstNameId = firstNames[firstName].id;
            r.surnameId = surnames[surname].id;
            r.clubWord = PlayerFileRecord::ClubIndexBits::Set(0, club.index);

            std::uint8_t country = club.country;
            if (Draw(random, 0, 3) == 0) country = countries[foreignTurn++ % countries.size()];
            const std::uint8_t code = positions[static_cast<std::size_t>(k)];
            const std::int32_t group = PositionGroup(code);
            const bool first = seen[group]++ < firstChoice[group];
            const std::int32_t base = detail::Clamp(
                strength + (first ? 3 : -4) + (age <= 20 ? -6 : 0) + Draw(random, -4, 4), 30, 95);
            std::uint32_t w = PlayerFileRecord::CountryIndexBits::Set(0, country);
            w = PlayerFileRecord::BaseAbilityBits::Set(w, static_cast<std::uint32_t>(base));
            r.word20 = PlayerFileRecord::SquadNumberBits::Set(w, static_cast<std::uint32_t>(k + 1) & 0x7Fu);
            r.word24 = PlayerFileRecord::PositionCodeBits::Set(0, code);
            for (std::int32_t a = PlayerFileRecord::kFirstAttribute; a <= PlayerFileRecord::kLastAttribute;
                 ++a) {
                r.SetAttribute(
                    a, detail::Clamp(base + detail::AttributeOffset(group, a) + Draw(random, -8, 8), 10, 99));
            }
            players.push_back(r);
        }
    }
    out = std::move(players);
    return true;
}

}  // namespace varnok::sampledata
