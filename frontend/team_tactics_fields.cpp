/*
 * Answers the field requests of context 21, turning the user's tactic, club and live match into
 * rows, texts, colours and references. The list handlers fill the row source of the asking list,
 * the others fill the request itself, and an answer of 0 means there was nothing to show. A
 * nonzero mode commits: role holders and instructions are then written directly, while formation
 * and style choices both go through SwitchTactic, which also raises FormationRebuildRequest. User,
 * world and live match are looked up afresh for every request, so each lookup has to be tested for
 * null.
 */
#include "frontend/team_tactics_fields.h"

#include <array>
#include <cstdint>

#include "base/dyn_array.h"
#include "base/ref_list_search.h"
#include "frontend/field_text.h"
#include "match/live/live_match.h"
#include "match/live/match_side.h"
#include "people/club.h"
#include "people/club_roles.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/playing_position.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "ui/elements/sheet_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

namespace {

using ui::cUI_FieldRequest;

constexpr std::int32_t kContext = 21;
// A list of object references.
constexpr std::int32_t kRefRows = 1;
constexpr std::int32_t kSubstituteString = 925;
// Red, green, blue, alpha, in the order in which SetGroupColour fills the request's colour.
constexpr std::array<std::uint8_t, 4> kGrey{200, 200, 200, 255};

// The user's current tactic: his own tactic of his chosen number.
Tactic* CurrentTactic() {
    // Null without a current user. The result follows preferredTactic, so it points to a different
    // tactic once SetPreferredTactic has run.
    UserManager* user = CurrentUserManager();
    return user ? user->tactics.GetTactic(user->preferredTactic.index) : nullptr;
}

LiveMatch* Live() {
    GameWorld* world = CurrentWorld();
    return world ? &world->GetLiveMatch() : nullptr;
}

// Without a world the answer is 0, which alone does not tell a caller that there is no match;
// SwitchTactic tests the user's side as well.
std::int32_t LivePhase() {
    const LiveMatch* live = Live();
    return live ? live->ScreenMode() : 0;
}

MatchSide* UserSide() {
    LiveMatch* live = Live();
    return live ? live->GetUserSide() : nullptr;
}

// The code is first reduced to its position group, so all positions of one group share a colour.
void SetGroupColour(cUI_FieldRequest* request, std::int32_t positionCode) {
    const PositionColour colour = GroupColourOf(PositionGroup(positionCode));
    request->colour = {colour.red, colour.green, colour.blue, colour.alpha};
}

// The squad in tactic order into the asking list: the tactic's starters in
// slot order, its substitutes, and (withSquad, unless the live match is
// stopped at a break in play) the rest of the squad in roster order. 0
// without a list, a tactic or a club; the row source it filled otherwise.
ui::cUI_SheetSource* BuildSquadRows(cUI_FieldRequest* request, bool withSquad) {
    ui::cUI_SheetSource* source = request->source;
    const Tactic* tactic = CurrentTactic();
    GameWorld* world = CurrentWorld();
    const Club* club = world ? world->Users().GetCurrentClub() : nullptr;
    const ClubRoster* roster = club ? club->GetRoster() : nullptr;
    // CreateRowSource stands last in the chain, so a missing tactic or roster leaves the asking
    // list's source untouched.
    if (!source || !tactic || !roster || !source->CreateRowSource(kRefRows)) return nullptr;
    RefList* rows = source->GetRefRows();
    if (!rows) return nullptr;
    const std::int32_t members = roster->CountMembers(ObjectType::kPlayer);
    // The list gets room for as many rows as the club has players. A club without players, or a
    // failed allocation, still returns the source, so the field answers 1 with no rows added.
    if (members <= 0 || !rows->Allocate(members)) return source;
    // Empty slots are skipped, so rows and slot numbers can drift apart: with slot 3 empty and the
    // others filled, the player of slot 4 stands in row 3.
    for (const TacticSlot& slot : tactic->slots) {
        if (slot.player.IsPlayer()) rows->Add(slot.player);
    }
    for (const ObjectRef& substitute : tactic->substitutes) {
        if (substitute.IsPlayer()) rows->Add(substitute);
    }
    if (withSquad && LivePhase() != LiveMatch::kScreenPaused) {
        RefList squad;
        roster->ListSquadPlayers(&squad);
        for (const ObjectRef& player : squad) {
            // The starters and substitutes already take up part of the room: with space for 25 and
            // 16 of them placed, 9 more fit. ContainsRef keeps those already listed from appearing
            // a second time.
            if (rows->Count() >= rows->Capacity()) break;
            if (!rows->ContainsRef(player)) rows->Add(player);
        }
    }
    return source;
}

std::int32_t Squad(cUI_FieldRequest* request) {
    return BuildSquadRows(request, true) ? 1 : 0;
}

std::int32_t StartersAndSubstitutes(cUI_FieldRequest* request) {
    return BuildSquadRows(request, false) ? 1 : 0;
}

// The squad list with the holder of a role as its current row (-1 when he
// is not in it).
template <std::int32_t Role>
std::int32_t RoleList(cUI_FieldRequest* request) {
    ui::cUI_SheetSource* source = BuildSquadRows(request, true);
    if (!source) return 0;
    GameWorld* world = CurrentWorld();
    const Club* club = world ? world->Users().GetCurrentClub() : nullptr;
    const RefList* rows = source->GetRefRows();
    const ObjectRef holder = club ? club->GetRoleHolder(Role) : ObjectRef();
    // The start row is an index into the rows just built, so it can only be set after
    // BuildSquadRows has filled them. Without a club the search runs with an empty reference.
    source->SetStartRow(rows ? IndexOfRef(*rows, holder) : -1);
    return 1;
}

// A role holder's name; committed, he becomes the holder of the role at his
// own club when a human manages it.
template <std::int32_t Role>
std::int32_t RoleHolder(cUI_FieldRequest* request) {
    // The player shown is the one the request brings in, not the one the club has stored for the
    // role. Role matters only for the commit below.
    const Player* player = refs::ToPlayer(request->inputRef);
    if (!player) return 0;
    char name[128] = {};
    player->GetShortName(name, sizeof(name));
    request->SetText(name);
    request->resultRef = player->GetRef();
    SetGroupColour(request, player->GetPosition().Code());
    if (request->mode != 0) {
        // The club is found through the player, not through the current user. If it cannot be
        // resolved or no human manages it, nothing is stored, yet the field still answers 1 with
        // the name.
        Club* club = refs::ToClub(player->GetClubRef());
        if (club && club->IsHumanManaged()) SetRoleHolder(*club, Role, player->GetRef());
    }
    return 1;
}

// The player's place in the current tactic: his slot's position, a
// substitute, or outside the tactic.
std::int32_t PlaceInTactic(cUI_FieldRequest* request) {
    const ObjectRef player = request->GetRefOfType(ObjectType::kPlayer);
    if (!player.IsPlayer()) return 0;
    const Tactic* tactic = CurrentTactic();
    if (!tactic) return 0;
    request->resultRef = player;
    // The starters are searched before the substitutes, so a player found in both is shown by his
    // slot. The value is the position code for a starter and 0 in the two other cases, which only
    // text and colour tell apart.
    const std::int32_t slot = tactic->FindStarter(player);
    if (slot >= 0) {
        const std::int32_t code = tactic->slots[static_cast<std::size_t>(slot)].position;
        SetGroupColour(request, code);
        request->value = code;
        request->Format("%s", PositionName(code));
    } else if (tactic->FindSubstitute(player) >= 0) {
        // A newly built request serves only to supply the default colour, so this branch follows
        // the request type if that default changes.
        const cUI_FieldRequest reset;
        request->colour = reset.colour;
        request->value = 0;
        request->SetText(LanguageText(kSubstituteString));
    } else {
        request->colour = kGrey;
        request->value = 0;
        request->SetText("-");
    }
    return 1;
}

// The formation and style names of whatever has a tactic.
template <bool Formation, bool Style>
std::int32_t TacticName(cUI_FieldRequest* request) {
    const Tactic* tactic = refs::GetTactic(request->inputRef);
    if (!tactic) return 0;
    request->resultRef = tactic->ref;
    // The formation name is looked up by the tactic's number, whereas the style name comes from
    // the tactic object.
    const char* formation = FormationName(tactic->ref.index);
    if (Formation && Style) {
        request->Format("%s %s", formation, tactic->StyleName());
    } else if (Formation) {
        request->Format("%s", formation);
    } else {
        request->Format("%s", tactic->StyleName());
    }
    return 1;
}

// The user takes another tactic of his set. During his live match, while
// it is set up or stopped, the new tactic keeps the previous one's players
// entry by entry and his side takes up its positions again.
void SwitchTactic(UserManager& user, ObjectRef chosen) {
    const Tactic* previous = CurrentTactic();
    // The players are copied out before anything is written to the new tactic. Choosing the tactic
    // already in use therefore just writes the same players back.
    std::array<ObjectRef, kTacticSlots> starters{};
    std::array<ObjectRef, kTacticSubstitutes> substitutes{};
    if (previous) {
        for (std::int32_t s = 0; s < kTacticSlots; ++s) {
            starters[static_cast<std::size_t>(s)] = previous->slots[static_cast<std::size_t>(s)].player;
        }
        substitutes = previous->substitutes;
    }
    user.SetPreferredTactic(chosen);
    // Raised ahead of the early return below, so the markers are rebuilt outside a match too,
    // where no players are carried over.
    FormationRebuildRequest = 1;
    MatchSide* side = UserSide();
    const std::int32_t phase = LivePhase();
    Tactic* next = user.tactics.GetTactic(chosen.index);
    // Returning here does not undo the choice: the new tactic stays preferred and keeps the
    // players it already had. This is also the path while the match is in any other phase.
    if (!side || !previous || !next ||
        (phase != LiveMatch::kScreenPaused && phase != LiveMatch::kScreenNotStarted))
        return;
    for (std::int32_t s = 0; s < kTacticSlots; ++s) {
        next->slots[static_cast<std::size_t>(s)].player = starters[static_cast<std::size_t>(s)];
    }
    next->substitutes = substitutes;
    side->InvalidateHomeCells();
}

std::int32_t FormationChoice(cUI_FieldRequest* request) {
    UserManager* user = CurrentUserManager();
    if (!user) return 0;
    // A count query returns the number of choices and sets row to the current one. Formation types
    // count from 1 and rows from 0, so type 4 is row 3.
    if (request->IsCountQuery()) {
        const Tactic* chosen = refs::ToTactic(user->preferredTactic);
        if (!chosen) return 0;
        request->row = chosen->FormationType() - 1;
        return kTacticFormations;
    }
    request->value = request->row;
    if (request->row >= 0 && request->row < kTacticFormations) {
        // A formation is offered with variant 0: row 3 asks for type 4, variant 0. Committing a
        // formation thus drops the style variant that was in use before.
        const std::int32_t number = GetTacticIndex(request->row + 1, 0);
        request->Format("%s", FormationName(number));
        request->resultRef = ObjectRef(static_cast<std::uint16_t>(number), ObjectType::kTactic);
    }
    // A commit needs a nonzero step besides the mode, unlike in StyleChoice. For a row out of
    // range resultRef still holds what the request came with, so its type and number are tested
    // before the switch.
    if (request->mode != 0 && request->step != 0 && request->resultRef.type == ObjectType::kTactic &&
        user->tactics.GetTactic(request->resultRef.index)) {
        SwitchTactic(*user, request->resultRef);
    }
    return 1;
}

std::int32_t StyleChoice(cUI_FieldRequest* request) {
    UserManager* user = CurrentUserManager();
    const Tactic* tactic = CurrentTactic();
    if (!user || !tactic) return 0;
    const std::int32_t formation = tactic->FormationType();
    // ListTacticVariants writes through a bare pointer, so a formation must not have more than
    // eight variants unless this array grows with it.
    std::array<std::int32_t, 8> variants{};
    const std::int32_t n = ListTacticVariants(formation, variants.data());
    if (request->IsCountQuery()) {
        // The row is searched for because it is a place in the list, not the variant number. If
        // the list were 0, 2, 5 and the tactic had variant 2, row would become 1; without a match
        // row stays as it came.
        for (std::int32_t i = 0; i < n; ++i) {
            if (variants[static_cast<std::size_t>(i)] == tactic->StyleVariant()) request->row = i;
        }
        return n;
    }
    if (request->row < 0 || request->row >= n) return 0;
    const std::int32_t variant = variants[static_cast<std::size_t>(request->row)];
    request->Format("%s", TacticVariantName(variant));
    request->value = variant;
    // The result is the bare variant number as a plain value, not a tactic reference as in
    // FormationChoice.
    request->resultRef = ObjectRef(static_cast<std::uint16_t>(variant), ObjectType::kPlainValue);
    if (request->mode != 0) {
        // The formation is kept and only the variant changes. If the user's set has no such
        // tactic, nothing is switched.
        const Tactic* next = user->tactics.GetTactic(GetTacticIndex(formation, variant));
        if (next) SwitchTactic(*user, next->ref);
    }
    return 1;
}

// A team instruction: the choices' texts, and committed, the user's
// instruction (row + 1), also in his side of the live match.
struct Instruction {
    std::int32_t choices;
    std::array<std::int32_t, 4> texts;
    // The two member pointers name the same instruction in the user's record and in the live side,
    // which lets AskInstruction serve both instructions.
    std::int32_t TeamInstructions::*word;
    std::int32_t TeamShape::*sideWord;
};

// The texts stand in row order, not in number order: row 1 shows string 725 and is stored as 2.
constexpr Instruction kInstructionA{4, {723, 725, 724, 726}, &TeamInstructions::mode, &TeamShape::mode};
// The two zeros only fill the array; with two choices, rows 2 and 3 are turned away before the
// texts are read.
constexpr Instruction kInstructionB{2, {728, 727, 0, 0}, &TeamInstructions::style, &TeamShape::marking};

std::int32_t AskInstruction(cUI_FieldRequest* request, const Instruction& instruction) {
    UserManager* user = CurrentUserManager();
    if (!user) return 0;
    std::int32_t& stored = user->teamInstructions.*instruction.word;
    if (request->IsCountQuery()) {
        // Stored instructions count from 1, so a stored 3 opens on row 2 and a stored 0 gives row
        // -1.
        request->row = stored - 1;
        return instruction.choices;
    }
    const std::int32_t row = request->row;
    request->value = row;
    // A row outside the choices still answers 1, but gets no text and commits nothing.
    if (row < 0 || row >= instruction.choices) return 1;
    request->SetText(LanguageText(instruction.texts[static_cast<std::size_t>(row)]));
    if (request->mode != 0) {
        stored = row + 1;
        // No phase is tested here, unlike in SwitchTactic, so the side's shape changes even while
        // play is running.
        if (MatchSide* side = UserSide()) side->Shape().*instruction.sideWord = row + 1;
    }
    return 1;
}

std::int32_t InstructionA(cUI_FieldRequest* request) {
    return AskInstruction(request, kInstructionA);
}

std::int32_t InstructionB(cUI_FieldRequest* request) {
    return AskInstruction(request, kInstructionB);
}

}  // namespace

// A handler receives nothing but the request, so the role number has to be a template argument,
// with one instance for each role field.
void RegisterFieldsContext21(ui::cUI_DataRegistry& registry) {
    registry.RegisterField(kContext, 28, TacticName<true, false>, 0);
    registry.RegisterField(kContext, 32, TacticName<false, true>, 0);
    registry.RegisterField(kContext, 33, TacticName<true, true>, 0);
    registry.RegisterField(kContext, 509, Squad, 0);
    registry.RegisterField(kContext, 510, PlaceInTactic, 0);
    registry.RegisterField(kContext, 511, StartersAndSubstitutes, 0);
    // The lists show one role and their holder fields name another where
    // the page's buttons pair them so.
    registry.RegisterField(kContext, 512, RoleList<0>, 0);
    registry.RegisterField(kContext, 514, RoleHolder<0>, 0);
    registry.RegisterField(kContext, 515, RoleList<1>, 0);
    registry.RegisterField(kContext, 516, RoleHolder<1>, 0);
    registry.RegisterField(kContext, 517, RoleList<2>, 0);
    registry.RegisterField(kContext, 518, RoleHolder<2>, 0);
    registry.RegisterField(kContext, 519, RoleList<3>, 0);
    registry.RegisterField(kContext, 520, RoleHolder<3>, 0);
    // The pairs cross here: 521 lists with role 5 while 522 sets role 4, and 523 and 524 do the
    // reverse.
    registry.RegisterField(kContext, 521, RoleList<5>, 0);
    registry.RegisterField(kContext, 522, RoleHolder<4>, 0);
    registry.RegisterField(kContext, 523, RoleList<4>, 0);
    registry.RegisterField(kContext, 524, RoleHolder<5>, 0);
    registry.RegisterField(kContext, 525, RoleList<7>, 0);
    registry.RegisterField(kContext, 526, RoleHolder<7>, 0);
    registry.RegisterField(kContext, 527, FormationChoice, 0);
    registry.RegisterField(kContext, 528, StyleChoice, 0);
    registry.RegisterField(kContext, 529, InstructionA, 0);
    registry.RegisterField(kContext, 530, InstructionB, 0);
}

}  // namespace varnok::frontend
