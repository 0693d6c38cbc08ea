// The list fields of context 6: the players who took part for each side,
// each side's goals and sendings-off in minute order, and the live match's
// running event list; and the row fields that format one row of each.

#include <cstdio>

#include "base/dyn_array.h"
#include "base/object_types.h"
#include "competitions/fixture.h"
#include "frontend/field_text.h"
#include "frontend/fixture_fields.h"
#include "frontend/match_icons.h"
#include "match/live/live_match.h"
#include "match/live/match_side.h"
#include "people/match_report.h"
#include "people/person.h"
#include "people/player.h"
#include "ui/elements/row_source.h"
#include "ui/elements/sheet_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/object_resolve.h"

namespace varnok::frontend::fixture_fields {

// Sorts side event words by minute, earliest first, with words whose low 16 bits (the player
// index) are zero at the end. The seven-bit mask keeps the goal bit out of the minute: 0x008C0007
// is player 7 with a goal, and 0x8C & 0x7F gives minute 12. Both minutes lie in 0 to 127, so the
// subtraction cannot overflow.
std::int32_t CompareSideEvents(std::int32_t a, std::int32_t b) {
    const bool emptyA = (static_cast<std::uint32_t>(a) & 0xFFFFu) == 0;
    const bool emptyB = (static_cast<std::uint32_t>(b) & 0xFFFFu) == 0;
    if (emptyA || emptyB) return emptyA == emptyB ? 0 : (emptyA ? 1 : -1);
    const auto minuteA = static_cast<std::int32_t>((static_cast<std::uint32_t>(a) >> 16) & 0x7Fu);
    const auto minuteB = static_cast<std::int32_t>((static_cast<std::uint32_t>(b) >> 16) & 0x7Fu);
    return minuteA - minuteB;
}

namespace {

using Request = ui::cUI_FieldRequest;

// Side event words.
constexpr std::uint32_t kGoalBit = 1u << 23;
// Set by GoalWord alone; the row fields then show the penalty mark with the goal.
constexpr std::uint32_t kFlaggedBit = 1u << 24;
// Tells a sending-off from a goal once both kinds stand in one sorted list.
constexpr std::uint32_t kRedCardBit = 1u << 25;
// One side's goals and red cards share this room.
constexpr std::int32_t kSideEventCapacity = 50;
constexpr std::int32_t kLiveEventCapacity = LiveMatch::kEvents;

// Row source kinds.
constexpr std::int32_t kRefRows = 1;
// Each row is one 32-bit side event word.
constexpr std::int32_t kWordRows = 5;
// Each row is a pair of words, as a live event does not fit in one.
constexpr std::int32_t kPairRows = 6;

// Language text ids, turned into words by LanguageText when a row is formatted.
constexpr std::int32_t kPenaltyMark = 722;
constexpr std::int32_t kRedCardText = 730;
constexpr std::int32_t kGoalText = 471;
constexpr std::int32_t kKickOffText = 828;

// The minute sits in bits 16 to 22 both in the match's own entries and in the words built here, so
// this serves either.
std::uint32_t MinuteOf(std::uint32_t word) {
    return (word >> 16) & 0x7Fu;
}

// ---- the players of a side ----

template <std::int32_t side>
std::int32_t PlayersList(Request* r) {
    const Fixture* f = RequestFixture(r);
    if (!f || !r->source || r->source->CreateRowSource(kRefRows) != 1) return 0;
    RefList* rows = r->source->GetRefRows();
    if (!rows) return 0;
    // Sized for the larger of the two sources, since either may fill it and keep does not check
    // the bound.
    ObjectRef kept[MatchSide::kPlayers > MatchReport::kLinesPerSide ? MatchSide::kPlayers
                                                                    : MatchReport::kLinesPerSide];
    std::int32_t count = 0;
    // Drops empty places and references that are not players, so count ends as the exact number of
    // rows to allocate.
    auto keep = [&](ObjectRef ref) {
        if (ref.index != 0 && ref.type == ObjectType::kPlayer) kept[count++] = ref;
    };
    // A fixture being played live takes its players from the match sides; any other takes them
    // from its report.
    if (const LiveMatch* live = LiveMatchOf(f)) {
        const MatchSide& s = side == 0 ? live->Home() : live->Away();
        for (std::int32_t i = 0; i < MatchSide::kPlayers; ++i) keep(s.Player(i).player);
    } else {
        for (const MatchLine& line : f->Report().SideLines(side)) keep(line.GetPlayer());
    }
    // With nobody to list, no rows are allocated and the field still succeeds.
    if (count > 0 && rows->Allocate(count) == 1) {
        for (std::int32_t i = 0; i < count; ++i) rows->Add(kept[i]);
    }
    return 1;
}

// ---- the key events of a side ----

std::uint32_t GoalWord(std::uint32_t entry) {
    // Bit 23 of the source entry is a flag, but in the built word that bit means goal, so the flag
    // moves up to bit 24. Entry 0x00AD0009 (player 9, minute 45, flag set) becomes 0x01AD0009.
    const std::uint32_t flag = (entry >> 23) & 1u;
    return (entry & 0xFFFFu) | (MinuteOf(entry) << 16) | kGoalBit | (flag ? kFlaggedBit : 0u);
}

// Rebuilds the word from index and minute instead of copying it: bit 23 is set in the booking
// entries that get here and would read as the goal bit.
std::uint32_t RedCardWord(std::uint32_t entry) {
    return (entry & 0xFFFFu) | (MinuteOf(entry) << 16) | kRedCardBit;
}

// Collects one side's goals, then its sendings-off, as words in a common layout. KeyEventMinute,
// KeyEventPlayer and KeyEventIcon later decode them row by row from the same source.
template <std::int32_t side>
std::int32_t KeyEventsList(Request* r) {
    const Fixture* f = RequestFixture(r);
    if (!f) return 0;
    // Set before the row source is tried, so the fixture is handed back even when no list can be
    // built.
    r->resultRef = f->GetRef();
    if (!r->source || r->source->CreateRowSource(kWordRows) != 1) return 0;
    DynArray<std::int32_t>* rows = r->source->GetPlayerRows();
    if (!rows || rows->AllocateWords(kSideEventCapacity) != 1) return 0;
    auto add = [&](std::uint32_t word) { rows->Add(static_cast<std::int32_t>(word)); };
    if (const LiveMatch* live = LiveMatchOf(f)) {
        const MatchSide& s = side == 0 ? live->Home() : live->Away();
        for (std::int32_t i = 0; i < MatchSide::kGoalEntries; ++i) {
            const std::uint32_t e = s.GoalEntry(i);
            if ((e & 0xFFFFu) != 0) add(GoalWord(e));
        }
        for (std::int32_t i = 0; i < MatchSide::kBookingEntries; ++i) {
            // Only booking entries with bit 23 set become red card rows; the others are left out.
            const std::uint32_t e = s.BookingEntry(i);
            if ((e & 0xFFFFu) != 0 && ((e >> 23) & 1u) != 0) add(RedCardWord(e));
        }
    } else {
        // While the user's club plays the live match, another fixture's
        // events unfold with its minute.
        LiveMatch* watched = CurrentLiveMatch();
        const bool unfolding = watched && watched->GetUserSide() != nullptr;
        const auto now = static_cast<std::uint32_t>(watched ? watched->GetMinute() : 0);
        // With the watched match at minute 30, a goal of minute 41 stays hidden until that match
        // reaches 41. When nothing unfolds, every entry passes.
        auto shown = [&](std::uint32_t e) { return !unfolding || MinuteOf(e) <= now; };
        const MatchReport& report = f->Report();
        for (std::int32_t n = 0; n < MatchReport::kGoalSlots; ++n) {
            std::uint32_t e = 0;
            if (report.GetGoal(side, n, e) == 1 && (e & 0xFFFFu) != 0 && shown(e)) add(GoalWord(e));
        }
        for (std::int32_t n = 0; n < MatchReport::kBookingSlots; ++n) {
            std::uint32_t e = 0;
            if (report.GetBooking(side, n, e) == 1 && (e & 0xFFFFu) != 0 && ((e >> 23) & 1u) != 0 &&
                shown(e)) {
                add(RedCardWord(e));
            }
        }
    }
    // Goals were added before cards, so the sort is what brings the two into one run of minutes.
    rows->Sort(CompareSideEvents);
    return 1;
}

// The side event word of the request's row; false for no holder, no row
// or an empty word.
bool RowWord(const Request* r, std::uint32_t& word) {
    // The three row fields rely on this check and return 0 when it fails, leaving the request
    // untouched.
    if (!r->source) return false;
    const DynArray<std::int32_t>* rows = r->source->GetPlayerRows();
    const std::int32_t* entry = rows ? rows->At(r->row) : nullptr;
    if (!entry) return false;
    word = static_cast<std::uint32_t>(*entry);
    return (word & 0xFFFFu) != 0;
}

// Each key event field puts this in the request's value, so all cells of a row agree on whether it
// is a sending-off.
std::int32_t RedValue(std::uint32_t word) {
    return (word & kRedCardBit) != 0 ? 100 : 0;
}

std::int32_t KeyEventMinute(Request* r) {
    std::uint32_t word = 0;
    if (!RowWord(r, word)) return 0;
    const auto minute = static_cast<std::int32_t>(MinuteOf(word));
    // A flagged goal puts the mark in front of its minute; other goals and red cards show the
    // number alone.
    if (word & kFlaggedBit) {
        r->Format(" %s %d", LanguageText(kPenaltyMark), minute);
    } else {
        r->Format("%d", minute);
    }
    r->value = RedValue(word);
    return 1;
}

std::int32_t KeyEventPlayer(Request* r) {
    std::uint32_t word = 0;
    if (!RowWord(r, word)) return 0;
    const ObjectRef player(static_cast<std::uint16_t>(word & 0xFFFFu), ObjectType::kPlayer);
    // Given before the name is looked up, so the reference stands even if no person is found and
    // the field returns 0.
    r->resultRef = player;
    const Person* person = refs::ResolvePerson(player);
    if (!person) return 0;
    char name[128] = {};
    person->GetShortName(name, sizeof(name));
    r->SetText(name);
    r->value = RedValue(word);
    return 1;
}

std::int32_t KeyEventIcon(Request* r) {
    std::uint32_t word = 0;
    if (!RowWord(r, word)) return 0;
    const bool red = (word & kRedCardBit) != 0;
    if (red) {
        r->SetText(LanguageText(kRedCardText));
    } else {
        // A flagged goal differs from a plain one in its text only; both draw the goal icon.
        r->SetText(LanguageText((word & kFlaggedBit) != 0 ? kPenaltyMark : kGoalText));
    }
    r->value = RedValue(word);
    SetPageTwoIcon(r, red ? kRedCardIcon : kGoalIcon);
    return 1;
}

// ---- the live event list ----

std::int32_t LiveEventsList(Request* r) {
    LiveMatch* live = CurrentLiveMatch();
    // No running match counts as success, and the row source is left as it was.
    if (!live || !live->IsRunning()) return 1;
    if (!r->source || r->source->CreateRowSource(kPairRows) != 1) return 0;
    DynArray<ui::RowPair>* rows = r->source->GetPairRows();
    if (!rows || rows->AllocatePairs(kLiveEventCapacity) != 1) return 0;
    // Copies events in the match's own order, without sorting, and stops at the first missing
    // event or when the list takes no more.
    for (std::int32_t i = 0; i < live->EventCount(); ++i) {
        const MatchEvent* e = live->GetEvent(i);
        if (!e) break;
        ui::RowPair pair;
        // Packs the player index into the low half and the extra value into the high half: player
        // 7 with extra 12 gives 0x000C0007.
        pair.first = static_cast<std::uint32_t>(e->player) | (static_cast<std::uint32_t>(e->extra) << 16);
        // Kept unchanged, so the row fields can read side, minute and code through MatchEvent's
        // own field accessors.
        pair.second = e->word;
        if (rows->Add(pair) == 0) break;
    }
    return 1;
}

// Copies the row out; false means there is no source, no pair list or no such row, and out is then
// not written.
bool RowPairOf(const Request* r, ui::RowPair& out) {
    if (!r->source) return false;
    const DynArray<ui::RowPair>* rows = r->source->GetPairRows();
    const ui::RowPair* entry = rows ? rows->At(r->row) : nullptr;
    if (!entry) return false;
    out = *entry;
    return true;
}

bool IsAwayEntry(const ui::RowPair& pair) {
    return MatchEvent::AwayField::Get(pair.second) != 0;
}

// The home and away columns read the same list, and each fills only its own side's rows. For the
// other side's event it returns 1 without setting any text.
template <bool away>
std::int32_t LiveEventPlayer(Request* r) {
    ui::RowPair pair;
    if (!RowPairOf(r, pair)) return 0;
    if (IsAwayEntry(pair) != away) return 1;
    // Set first, so an event without a player, or one whose player is not found, shows a blank
    // cell.
    r->SetText(" ");
    const auto index = static_cast<std::uint16_t>(pair.first & 0xFFFFu);
    if (index == 0) return 1;
    if (const Person* person = refs::ToPlayerUnchecked(ObjectRef(index, ObjectType::kPlayer))) {
        char name[128] = {};
        person->GetShortName(name, sizeof(name));
        r->SetText(name);
        r->resultRef = person->GetRef();
    }
    return 1;
}

std::int32_t LiveEventMinute(Request* r) {
    ui::RowPair pair;
    if (!RowPairOf(r, pair)) return 0;
    r->value = static_cast<std::int32_t>(MatchEvent::MinuteField::Get(pair.second));
    // An event of code 3 shows the kick-off text in place of its minute, while the value still
    // holds the minute.
    if (MatchEvent::CodeField::Get(pair.second) == 3) {
        r->SetText(LanguageText(kKickOffText));
    } else {
        r->Format("%d", r->value);
    }
    return 1;
}

// The icon of an event code, in 256ths of page 2.
const std::int32_t (&EventIcon(std::int32_t code))[4] {
    // These rectangles belong to the live list alone and differ from the shared ones in
    // match_icons.h. They are static because the function returns a reference to them.
    static constexpr std::int32_t kCorner[4] = {213, 1, 253, 21};
    static constexpr std::int32_t kGoal[4] = {213, 24, 253, 44};
    static constexpr std::int32_t kSave[4] = {213, 47, 253, 67};
    static constexpr std::int32_t kMiss[4] = {213, 68, 253, 88};
    static constexpr std::int32_t kBooking[4] = {4, 5, 14, 20};
    static constexpr std::int32_t kSendingOff[4] = {23, 5, 34, 20};
    static constexpr std::int32_t kInjury[4] = {43, 7, 54, 18};
    switch (code) {
        case 18:
            return kCorner;
        case 55:
            return kGoal;
        case 56:
            return kSave;
        case 57:
        case 58:
        case 59:
            return kMiss;
        case 64:
            return kBooking;
        case 65:
            return kSendingOff;
        case 66:
            return kInjury;
        // Any code without a picture, such as the kick-off's 3, gets the clear corner.
        default:
            return kBlankIcon;
    }
}

template <bool away>
std::int32_t LiveEventIcon(Request* r) {
    ui::RowPair pair;
    if (!RowPairOf(r, pair)) return 0;
    // Blank icon and zero value come before the side test, so a row of the other side is cleared,
    // not left with what the request held.
    SetPageTwoIcon(r, kBlankIcon);
    r->value = 0;
    if (IsAwayEntry(pair) != away) return 1;
    const auto code = static_cast<std::int32_t>(MatchEvent::CodeField::Get(pair.second));
    r->value = code;
    SetPageTwoIcon(r, EventIcon(code));
    return 1;
}

}  // namespace

// Ties each callback to its field index in the context. The side is fixed by the template
// argument, so home and away are separate entries: 416 lists the home players and 417 the away
// ones.
void RegisterMatchListFields(ui::cUI_DataRegistry& registry) {
    struct Entry {
        std::int32_t index;
        ui::DataFieldCallback callback;
    };
    const Entry kFields[] = {
        {416, PlayersList<0>},        {417, PlayersList<1>},  {456, KeyEventsList<0>},
        {457, KeyEventsList<1>},      {458, KeyEventMinute},  {459, KeyEventPlayer},
        {460, KeyEventIcon},          {461, LiveEventsList},  {462, LiveEventPlayer<false>},
        {463, LiveEventPlayer<true>}, {464, LiveEventMinute}, {465, LiveEventIcon<false>},
        {466, LiveEventIcon<true>},
    };
    for (const Entry& e : kFields) registry.RegisterField(kContext, e.index, e.callback, 0);
}

}  // namespace varnok::frontend::fixture_fields
