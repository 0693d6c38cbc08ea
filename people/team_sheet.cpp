/*
 * Picks and maintains club team sheets and national squads, and moves a sheet to and from its save
 * record. AutoSelect ranks a club's fit players for the positions of a tactic; the changed flag
 * links it to NeedsSelection, since RemovePlayer sets the flag and a pick that fills the requested
 * bench clears it. A national squad is made in two steps: SelectSquad gathers players from the
 * database, then PickEleven arranges those same players into the eleven and the rest. PickEleven
 * therefore needs a selected squad and a loaded national tactic.
 */
#include "people/team_sheet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/byte_io.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/player_database.h"
#include "people/playing_position.h"
#include "people/tactic.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

// The object type that belongs to each staff place, in order. The constructor pairs it with index
// 0, so an empty place still carries its type.
constexpr std::uint8_t kStaffTypes[TeamSheet::kStaff] = {7, 8, 4, 5};

// The zero byte after the position is read and dropped by ReadEntry; the two must stay in step.
void WriteEntry(ByteWriter& out, const SheetEntry& entry) {
    entry.player.WriteSlot(out);
    out.u8(entry.position);
    out.u8(0);
}

SheetEntry ReadEntry(ByteReader& in) {
    SheetEntry entry;
    entry.player = ObjectRef::ReadSlot(in);
    entry.position = in.u8();
    in.u8();
    return entry;
}

// A player who exists and is active; null otherwise.
const Player* ActivePlayer(ObjectRef ref) {
    const Player* player = refs::ToPlayer(ref);
    return player && player->IsActive() ? player : nullptr;
}

bool Suspended(const Player& player, ObjectRef competition) {
    // A null competition means that suspensions are not considered.
    return !competition.IsNull() && IsSuspendedFor(player.MatchCounters(), competition);
}

// The wanted position group of bench slot k; 0 means any group.
std::int32_t BenchGroup(std::int32_t k) {
    switch (k) {
        case 0:
            return kGroupGoalkeeper;
        case 1:
            return kGroupDefender;
        case 2:
            return kGroupMidfielder;
        case 3:
            return kGroupAttacker;
        default:
            return 0;
    }
}

// Position families of the national squad picks.
std::int32_t PositionFamily(std::int32_t code) {
    // Codes that share a family can stand in for each other: 9, 12 and 16 are all family 6. Codes
    // outside 1..18 give 0, which PickPosition treats as matching nobody.
    switch (code) {
        case 1:
        case 2:
            return 1;
        case 3:
        case 4:
            return 2;
        case 5:
            return 3;
        case 6:
        case 15:
            return 4;
        case 7:
        case 8:
            return 5;
        case 9:
        case 12:
        case 16:
            return 6;
        case 10:
        case 13:
        case 17:
            return 7;
        case 11:
        case 14:
        case 18:
            return 8;
        default:
            return 0;
    }
}

}  // namespace

TeamSheet::TeamSheet() {
    club = ObjectRef(0, ObjectType::kClub);
    for (SheetEntry& entry : starters) entry = SheetEntry{ObjectRef(0, ObjectType::kPlayer), 0};
    for (SheetEntry& entry : substitutes) entry = SheetEntry{ObjectRef(0, ObjectType::kPlayer), 0};
    for (std::int32_t i = 0; i < kStaff; ++i)
        staff[static_cast<std::size_t>(i)] = ObjectRef(0, kStaffTypes[i]);
}

// Starters lose their player but keep their position, while the used bench places lose both. Bench
// places from kSubstitutesUsed on, the tactic pointer and the changed flag are left alone.
bool TeamSheet::Clear() {
    for (SheetEntry& entry : starters) entry.player = ObjectRef();
    for (std::int32_t i = 0; i < kSubstitutesUsed; ++i)
        substitutes[static_cast<std::size_t>(i)] = SheetEntry{};
    return true;
}

std::int32_t TeamSheet::CountActiveStarters() const {
    std::int32_t count = 0;
    for (const SheetEntry& entry : starters) {
        if (!entry.player.IsNull() && ActivePlayer(entry.player)) ++count;
    }
    return count;
}

std::int32_t TeamSheet::FindStarter(ObjectRef player) const {
    for (std::int32_t i = 0; i < kStarters; ++i) {
        if (starters[static_cast<std::size_t>(i)].player == player) return i;
    }
    return -1;
}

std::int32_t TeamSheet::FindSubstitute(ObjectRef player) const {
    for (std::int32_t i = 0; i < kBench; ++i) {
        if (substitutes[static_cast<std::size_t>(i)].player == player) return i;
    }
    return -1;
}

bool TeamSheet::CopyFromTactic(const Tactic* from) {
    if (!from) return false;
    for (std::int32_t i = 0; i < kStarters; ++i) {
        const TacticSlot& slot = from->slots[static_cast<std::size_t>(i)];
        starters[static_cast<std::size_t>(i)] = SheetEntry{slot.player, slot.position};
    }
    // A tactic's substitutes have no position, so the bench gets position 0 here; AutoSelect
    // stores the player's own position instead.
    for (std::int32_t i = 0; i < kSubstitutesUsed; ++i) {
        substitutes[static_cast<std::size_t>(i)] =
            SheetEntry{from->substitutes[static_cast<std::size_t>(i)], 0};
    }
    return false;
}

bool TeamSheet::RemovePlayer(ObjectRef player) {
    // Two separate tests, not an else, so a player listed both as starter and on the bench is
    // removed from both places.
    if (std::int32_t s = FindStarter(player); s >= 0)
        starters[static_cast<std::size_t>(s)].player = ObjectRef();
    if (std::int32_t s = FindSubstitute(player); s >= 0) {
        substitutes[static_cast<std::size_t>(s)].player = ObjectRef();
    }
    // A human user's own tactic keeps the player here: the user replaces
    // him in all his tactics as he leaves (dropping him first left that
    // tactic's slot empty and the user's team one man short).
    const GameWorld* world = CurrentWorld();
    const Club* owner = refs::ToClub(club);
    // A copy made with CopyFrom has the same number as its source, so the test compares addresses:
    // a tactic that is not the set's element of its number is a private one.
    const bool usersOwn = tactic && world && owner && owner->IsHumanManaged() &&
                          tactic != world->Tactics().GetTactic(static_cast<std::int32_t>(tactic->ref.index));
    // In the other cases the tactic itself is edited, even when it is an element of the world's
    // set.
    if (tactic && !usersOwn) tactic->RemovePlayer(player);
    // Makes NeedsSelection answer true even if the player was not on this sheet.
    changed = 1;
    return false;
}

// Starters are judged more strictly than the bench: an empty or inactive starter is enough for
// true, while such a bench place is merely not counted. A bench player who has left the club, is
// injured or is suspended still forces a new pick.
bool TeamSheet::NeedsSelection(ObjectRef competition) const {
    if (changed) return true;
    const Club* owner = refs::ToClub(club);
    if (!owner || !owner->IsSetUp()) return true;
    for (const SheetEntry& entry : starters) {
        if (entry.player.IsNull()) return true;
        const Player* player = ActivePlayer(entry.player);
        if (!player || !(player->GetClubRef() == club) || player->IsInjured() ||
            Suspended(*player, competition)) {
            return true;
        }
    }
    std::int32_t ready = 0;
    for (const SheetEntry& entry : substitutes) {
        if (entry.player.IsNull()) continue;
        const Player* player = ActivePlayer(entry.player);
        if (!player) continue;
        if (!(player->GetClubRef() == club) || player->IsInjured() || Suspended(*player, competition))
            return true;
        ++ready;
    }
    // The ready players may sit anywhere on the whole bench, not just in the first places.
    return ready < kSubstitutesUsed;
}

bool TeamSheet::AutoSelect(Tactic* from, std::int32_t substituteCount, ObjectRef competition) {
    // The old line-up is dropped and the tactic stored before the checks, so a false answer just
    // below leaves a cleared sheet that already points to the new tactic.
    Clear();
    tactic = from;
    Club* owner = refs::ToClub(club);
    if (!from || !owner || !owner->GetRoster()) return false;
    std::vector<ObjectRef> candidates = owner->GetRoster()->FitPlayers(competition);
    // Too few fit players: the squad is filled up with generated players
    // (once: the filling itself goes on until the squad is full or the
    // player table makes no more) and the suspended ones are listed too.
    if (static_cast<std::int32_t>(candidates.size()) < substituteCount + kStarters) {
        owner->FillSquad(competition);
        candidates = owner->GetRoster()->FitPlayers(ObjectRef());
    }
    // After a refill the list was taken without a competition, so suspended players are taken out
    // here. Blanked references stay in the vector to keep its indexes steady, and the loops below
    // pass over them because ActivePlayer finds nobody.
    if (competition.type != 0) {
        for (ObjectRef& ref : candidates) {
            const Player* player = ActivePlayer(ref);
            if (!player || Suspended(*player, competition)) ref = ObjectRef();
        }
    }
    // No candidate can keep goal: one generated goalkeeper joins, whatever
    // the number of fit players.
    const bool keeper = std::any_of(candidates.begin(), candidates.end(), [](ObjectRef ref) {
        const Player* player = ActivePlayer(ref);
        return player && PositionGroup(player->GetPosition().Code()) == kGroupGoalkeeper;
    });
    // Runs after the blanking, so a squad whose only goalkeeper is suspended gets a generated one
    // too. If none can be made, the pick goes on without him.
    if (!keeper) {
        const ObjectRef generated = owner->FillGoalkeeperSlot(competition);
        if (!generated.IsNull()) candidates.push_back(generated);
    }
    // Slots are filled in order and each takes the best player still free, so an earlier slot can
    // take a player whom a later one would suit better.
    for (std::int32_t s = 0; s < kStarters; ++s) {
        const std::uint8_t position = from->slots[static_cast<std::size_t>(s)].position;
        float bestScore = 0.0f;
        // The list size stands for "nobody found".
        std::size_t best = candidates.size();
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const Player* player = ActivePlayer(candidates[c]);
            if (!player || player->GetClubRef().index == 0) continue;
            // With a suitability of 0.5 a player rated 80 scores 40 and loses to one rated 60 with
            // suitability 1. A score of 0 is not enough to be picked, and of equal scores the
            // first candidate stays.
            const float score = static_cast<float>(player->CurrentRating()) *
                                PositionSuitability(position, player->GetPosition().Code());
            if (score > bestScore) {
                bestScore = score;
                best = c;
            }
        }
        // The slots filled so far stay filled, and changed keeps its value.
        if (best == candidates.size()) return false;
        starters[static_cast<std::size_t>(s)] = SheetEntry{candidates[best], position};
        candidates[best] = ObjectRef();
    }
    const std::int32_t bench = std::clamp(substituteCount, 0, kBench);
    for (std::int32_t k = 0; k < bench; ++k) {
        std::size_t best = candidates.size();
        // The first pass looks for the wanted group and the second takes anyone: bench place 0
        // seeks a goalkeeper and falls back to the best remaining player. From place 4 on the
        // first pass already accepts any group, so the loop ends after it.
        for (std::int32_t wanted : {BenchGroup(k), 0}) {
            std::int32_t bestScore = 0;
            for (std::size_t c = 0; c < candidates.size(); ++c) {
                const Player* player = ActivePlayer(candidates[c]);
                if (!player) continue;
                const bool fits = wanted == 0 || PositionGroup(player->GetPosition().Code()) == wanted;
                const std::int32_t score = fits ? player->CurrentRating() : 0;
                if (score > bestScore) {
                    bestScore = score;
                    best = c;
                }
            }
            if (best != candidates.size() || wanted == 0) break;
        }
        // The eleven is complete, so running out of bench players still answers true, but changed
        // is not cleared.
        if (best == candidates.size()) return true;
        const Player* player = refs::ToPlayer(candidates[best]);
        // The lookup cannot be null here, since the candidate was chosen through ActivePlayer.
        // Bench players carry their own position, starters that of their slot.
        substitutes[static_cast<std::size_t>(k)] = SheetEntry{candidates[best], player->GetPosition().Code()};
        candidates[best] = ObjectRef();
    }
    changed = 0;
    return true;
}

// Just the tactic's number, type and own-copy flag are written, not the contents of a private
// copy. The three zero bytes written without a tactic take the same room as number and type.
void TeamSheet::SaveRecord(ByteWriter& out) const {
    if (tactic) {
        out.u16(tactic->ref.index);
        out.u8(tactic->ref.type);
    } else {
        out.zeros(3);
    }
    const GameWorld* world = CurrentWorld();
    const bool own =
        tactic && world && tactic != world->Tactics().GetTactic(static_cast<std::int32_t>(tactic->ref.index));
    out.u8(own ? 1 : 0);
    club.WriteSlot(out);
    for (const ObjectRef& ref : staff) ref.WriteSlot(out);
    out.i32(static_cast<std::int8_t>(changed));
    for (const SheetEntry& entry : starters) WriteEntry(out, entry);
    for (const SheetEntry& entry : substitutes) WriteEntry(out, entry);
}

bool TeamSheet::LoadRecord(ByteReader& in) {
    if (in.remaining() < kSaveRecordSize) return false;
    const std::uint16_t number = in.u16();
    // The type byte is dropped, because the number alone finds the tactic.
    in.u8();
    ownTactic = in.u8() == 1;
    club = ObjectRef::ReadSlot(in);
    for (ObjectRef& ref : staff) ref = ObjectRef::ReadSlot(in);
    changed = static_cast<std::uint8_t>(in.u32() & 0xFFu);
    for (SheetEntry& entry : starters) entry = ReadEntry(in);
    for (SheetEntry& entry : substitutes) entry = ReadEntry(in);
    GameWorld* world = CurrentWorld();
    // Points to the set's element even when ownTactic is set; that flag is what remembers the
    // private copy. A number above 27 gives null, and 0, as saved for a sheet without a tactic,
    // gives element 0.
    tactic = world ? world->Tactics().GetTactic(number) : nullptr;
    return in.ok();
}

void NationalSquad::Clear() {
    for (SheetEntry& entry : entries) entry = SheetEntry{};
}

void NationalSquad::SelectSquad(ObjectRef country, bool under21) {
    // Returns before Clear, so a bad reference leaves the present squad as it was.
    if (country.IsNull() || country.type != ObjectType::kCountry) return;
    Clear();
    GameWorld* world = CurrentWorld();
    const Tactic* national = world ? world->Tactics().GetTactic(kNationalTactic) : nullptr;
    std::int32_t next = 0;
    if (national) {
        for (const TacticSlot& slot : national->slots) {
            // Each pick is written into entries before the next one starts, because PickPosition
            // reads them to avoid naming a player twice. An unfilled pick still uses up its entry.
            PickPosition(country, slot.position, 1, &entries[static_cast<std::size_t>(next)], under21);
            ++next;
        }
    }
    struct Extra {
        std::uint8_t position;
        std::int32_t count;
    };
    // The counts add up to 11, which with the eleven tactic slots makes 22 entries. No count may
    // exceed the 8 candidates PickPosition keeps.
    constexpr Extra kExtras[] = {{5, 2}, {1, 1}, {8, 1}, {3, 1}, {18, 1}, {17, 1}, {16, 1}, {6, 3}};
    for (const Extra& extra : kExtras) {
        if (next + extra.count > kSquadSize) break;
        PickPosition(country, extra.position, extra.count, &entries[static_cast<std::size_t>(next)], under21);
        next += extra.count;
    }
}

ObjectRef NationalSquad::PickPosition(ObjectRef country, std::uint8_t position, std::int32_t count,
                                      SheetEntry* out, bool under21) {
    struct Candidate {
        ObjectRef player;
        std::int32_t score = 0;
    };
    constexpr std::size_t kListSize = 8;
    std::array<Candidate, kListSize> list{};
    GameWorld* world = CurrentWorld();
    const Country* nation = refs::ToCountry(country);
    if (world && nation && (nation->flags & Country::kFlagLoaded) != 0) {
        // An under-21 pick also passes over players of the country's senior squad, so that squad
        // has to be selected first.
        const NationalSquad* senior = under21 ? nation->squad.get() : nullptr;
        const std::int32_t wantedFamily = PositionFamily(position);
        world->Players().ForEachConst([&](const Player& player) {
            if (!(player.GetCountryRef() == country) || player.GetNotSelectable() != 0) return;
            if (under21 && player.GetAge() > 21) return;
            const bool match =
                PositionFamily(player.GetPosition().Code()) == wantedFamily && wantedFamily != 0;
            // The added 1 keeps players of other positions eligible as a last resort: a rating of
            // 70 scores 71 in the wanted family and 1 outside it.
            const std::int32_t score = static_cast<std::int32_t>(static_cast<float>(player.CurrentRating()) *
                                                                 (match ? 1.0f : 0.0f)) +
                                       1;
            // Empty places score 0, so the first eight eligible players get in. Later ones must
            // beat the last place.
            if (score <= list[kListSize - 1].score) return;
            const ObjectRef ref = player.GetRef();
            for (std::int32_t i = 0; i < kSquadSize; ++i) {
                if (entries[static_cast<std::size_t>(i)].player == ref) return;
                if (senior && senior->entries[static_cast<std::size_t>(i)].player == ref) return;
            }
            std::size_t at = 0;
            while (at < kListSize && list[at].score > score) ++at;
            // Keeps the list sorted from high to low. A newcomer goes ahead of equal scores: with
            // 71, 60, 0 a new 60 takes place 1 and the older one moves to place 2.
            for (std::size_t j = kListSize - 1; j > at; --j) list[j] = list[j - 1];
            list[at] = Candidate{ref, score};
        });
    }
    if (out) {
        for (std::int32_t i = 0; i < count && i < static_cast<std::int32_t>(kListSize); ++i) {
            const Candidate& candidate = list[static_cast<std::size_t>(i)];
            const Player* player = refs::ToPlayer(candidate.player);
            out[i] = player ? SheetEntry{candidate.player, player->GetPosition().Code()} : SheetEntry{};
        }
    }
    return ObjectRef();
}

void NationalSquad::PickEleven() {
    GameWorld* world = CurrentWorld();
    const Tactic* national = world ? world->Tactics().GetTactic(kNationalTactic) : nullptr;
    // Tactic number 0 marks an element that was not filled; returning here keeps the previous
    // eleven.
    if (!national || national->ref.index == 0) return;
    for (std::int32_t i = kElevenStart; i < kEntries; ++i)
        entries[static_cast<std::size_t>(i)] = SheetEntry{};
    auto inEleven = [this](ObjectRef ref) {
        for (std::int32_t i = kElevenStart; i < kRestStart; ++i) {
            if (entries[static_cast<std::size_t>(i)].player == ref) return true;
        }
        return false;
    };
    for (std::int32_t s = 0; s < kTacticSlots; ++s) {
        const std::uint8_t position = national->slots[static_cast<std::size_t>(s)].position;
        // Scores are compared with "not less" from 0, so even a player with no suitability fills a
        // slot when nobody better is free. AutoSelect leaves such a player out.
        std::int32_t bestScore = 0;
        SheetEntry best;
        for (std::int32_t i = 0; i < kSquadSize; ++i) {
            const ObjectRef ref = entries[static_cast<std::size_t>(i)].player;
            const Player* player = ActivePlayer(ref);
            if (!player || inEleven(ref)) continue;
            const auto score =
                static_cast<std::int32_t>(static_cast<float>(player->CurrentRating()) *
                                          PositionSuitability(position, player->GetPosition().Code()));
            // Of equal scores the later squad entry wins.
            if (score >= bestScore) {
                bestScore = score;
                best = SheetEntry{ref, position};
            }
        }
        entries[static_cast<std::size_t>(kElevenStart + s)] = best;
    }
    // The rest follow in squad order. Players who are not active were passed over for the eleven
    // but are still listed here.
    std::int32_t next = kRestStart;
    for (std::int32_t i = 0; i < kSquadSize && next < kEntries; ++i) {
        const ObjectRef ref = entries[static_cast<std::size_t>(i)].player;
        if (ref.IsNull()) continue;
        bool placed = false;
        // The scan also covers the rest entries written so far, so a player who stands twice in
        // the squad is listed once.
        for (std::int32_t j = kElevenStart; j < kEntries; ++j) {
            if (entries[static_cast<std::size_t>(j)].player == ref) placed = true;
        }
        if (placed) continue;
        const Player* player = refs::ToPlayer(ref);
        entries[static_cast<std::size_t>(next++)] =
            SheetEntry{ref, player ? player->GetPosition().Code() : std::uint8_t{0}};
    }
}

std::int32_t CreateNationalSquads() {
    for (std::uint16_t index : NationalSquad::kCountries) {
        const ObjectRef ref(index, ObjectType::kCountry);
        Country* country = refs::ToCountry(ref);
        // The walk ends at the first country that does not exist, and those after it in the list
        // keep the squad they had.
        if (!country) break;
        // A new squad replaces the one the country owned. This fills just the squad entries; the
        // eleven is left to PickEleven.
        country->squad = std::make_unique<NationalSquad>();
        country->squad->SelectSquad(ref, false);
    }
    return 0;
}

}  // namespace varnok
