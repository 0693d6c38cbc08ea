// The club fields of context 4 that are not money: name and flag, squad
// figures, the best players, league standing and form, and the clubs of the
// club's league.
#include "frontend/club_fields.h"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "base/object_ref_kinds.h"
#include "base/stable_sort.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "competitions/competition_table.h"
#include "competitions/competition_table_row.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/field_format.h"
#include "frontend/field_text.h"
#include "inbox/message_responses.h"
#include "inbox/scripts/script_player.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/person.h"
#include "people/player.h"
#include "people/player_stats.h"
#include "people/playing_position.h"
#include "people/user_manager.h"
#include "ui/elements/row_source.h"
#include "ui/elements/sheet_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {

using ui::cUI_FieldRequest;

namespace {

constexpr std::int32_t kContext = 4;
constexpr std::int32_t kPlayOffString = 820;
constexpr std::int32_t kWonString = 699;
constexpr std::int32_t kDrawnString = 700;
constexpr std::int32_t kLostString = 701;
constexpr std::int32_t kLeagueFormLetters = 21;
constexpr std::int32_t kAllFormLetters = 11;
constexpr std::int32_t kExpiringRows = 100;
// The prompt action of a conversation about a scout's club comparison.
constexpr std::int32_t kClubComparisonAction = 146;
// The job application caption and its alpha once the user has applied.
constexpr std::int32_t kJobApplicationText = 919;
constexpr std::uint8_t kAppliedAlpha = 127;

Club* InputClub(const cUI_FieldRequest& r) {
    return refs::GetClub(r.inputRef);
}

void SetUserHighlight(cUI_FieldRequest& r, const Club& club) {
    if (IsUserClub(club.m_ref)) r.colour = {255, 215, 0, 255};
}

void SetGroupColour(cUI_FieldRequest& r, const Player& player) {
    std::uint8_t a = 255, red = 255, green = 255, blue = 255;
    player.GetPosition().GroupColour(&a, &red, &green, &blue);
    r.colour = {red, green, blue, a};
}

// The player's short name and reference; nothing for an empty reference.
void WritePlayer(cUI_FieldRequest& r, ObjectRef ref) {
    const Player* player = ref.index != 0 ? refs::ToPlayer(ref) : nullptr;
    if (!player) return;
    char name[cUI_FieldRequest::kTextChars];
    player->GetShortName(name, sizeof(name));
    r.SetText(name);
    r.resultRef = ref;
}

// 147: the name with the country's flag; 698 the name alone.
template <bool kFlag>
std::int32_t ClubName(cUI_FieldRequest* r) {
    const Club* club = InputClub(*r);
    if (!club) return 1;
    r->SetText(club->GetName());
    r->resultRef = club->m_ref;
    if (kFlag) SetFlagPicture(*r, club->m_country.index);
    SetUserHighlight(*r, *club);
    return 1;
}

// 31: the club's badge picture: its picture name cut at the first '_'
// ("B_db-w" gives "B"); "bnoclub" and no reference without a club.
std::int32_t ClubBadge(cUI_FieldRequest* r) {
    const Club* club = InputClub(*r);
    if (!club) {
        std::snprintf(r->iconName.data(), r->iconName.size(), "%s", "bnoclub");
        r->resultRef = ObjectRef();
        return 1;
    }
    const std::string_view name = club->GetBadgeName();
    const std::string_view stem = name.substr(0, name.find('_'));
    std::snprintf(r->iconName.data(), r->iconName.size(), "%.*s", static_cast<int>(stem.size()), stem.data());
    r->resultRef = club->m_ref;
    return 1;
}

// 400: the club the user's running conversation is about, as field 147
// shows a club. Only a comparison form that fills the attachment exactly
// is read, so no other form's bytes are taken for a club.
std::int32_t ConversationClub(cUI_FieldRequest* r) {
    GameWorld* world = CurrentWorld();
    const ScriptPlayer* player =
        world && world->Users().CurrentUser() ? world->GetUserScriptPlayer() : nullptr;
    if (!player || !player->HasForm() || player->Prompt().pendingAction != kClubComparisonAction) return 0;
    ScoutComparisonForm form;
    if (!form.Decode(player->Buffer()) || form.Encode().size() != player->Buffer().size()) return 0;
    const Club* club = refs::ToClub(form.club);
    if (!club) return 0;
    r->SetText(club->GetName());
    r->resultRef = club->m_ref;
    SetUserHighlight(*r, *club);
    SetFlagPicture(*r, club->m_country.index);
    return 1;
}

// 538: the job application caption, faded while the current user has
// applied for the club's job; pressed (mode set), it applies.
std::int32_t JobApplication(cUI_FieldRequest* r) {
    Club* club = InputClub(*r);
    if (!club) return 0;
    r->SetText(LanguageText(kJobApplicationText));
    r->resultRef = club->m_ref;
    if (r->mode != 0) club->ApplyForJob();
    const UserManager* user = CurrentUserManager();
    if (user && user->HasJobApplication(club->m_ref)) r->colour[3] = kAppliedAlpha;
    return 1;
}

std::int32_t SquadSize(cUI_FieldRequest* r) {
    const Club* club = InputClub(*r);
    if (!club || !club->GetRoster()) return 0;
    r->Format("%d", club->GetRoster()->CountSquadPlayers());
    r->resultRef = club->m_ref;
    return 1;
}

// 26, 401, 402: the best three squad players by current rating.
template <std::int32_t kPlace>
std::int32_t TopPlayer(cUI_FieldRequest* r) {
    r->SetText(kPlace == 0 ? " " : "-");
    const Club* club = InputClub(*r);
    if (!club) return kPlace == 0 ? 1 : 0;
    WritePlayer(*r, club->ListTopThreePlayers()[kPlace]);
    return 1;
}

std::int32_t TopScorer(cUI_FieldRequest* r) {
    r->SetText("-");
    const Club* club = InputClub(*r);
    if (!club || !club->GetRoster()) return 0;
    WritePlayer(*r, club->GetRoster()->GetTopScorer());
    return 1;
}

std::int32_t BestPlayer(cUI_FieldRequest* r) {
    r->SetText("-");
    const Club* club = InputClub(*r);
    if (!club) return 0;
    WritePlayer(*r, club->GetBestPlayer());
    return 1;
}

// 329: the most booked player in his group colour.
std::int32_t MostBooked(cUI_FieldRequest* r) {
    r->SetText("-");
    r->value = 0;
    r->resultRef = ObjectRef();
    const Club* club = InputClub(*r);
    if (!club) return 1;
    const ObjectRef ref = club->GetMostBookedPlayer();
    WritePlayer(*r, ref);
    if (const Player* player = ref.index != 0 ? refs::ToPlayer(ref) : nullptr) SetGroupColour(*r, *player);
    return 1;
}

// 27: the financial standing by the wealth rating's band.
std::int32_t FinancialStanding(cUI_FieldRequest* r) {
    const Club* club = InputClub(*r);
    if (!club) return 0;
    r->value = club->WealthRating();
    r->SetText(AbilityBandText(r->value));
    r->resultRef = club->m_stadium;
    return 1;
}

std::int32_t Attendance(cUI_FieldRequest* r) {
    const Club* club = InputClub(*r);
    if (!club) return 0;
    r->value = club->AverageAttendance();
    r->Format("%d", r->value);
    r->resultRef = club->m_stadium;
    return 1;
}

std::int32_t Strength(cUI_FieldRequest* r) {
    const Club* club = InputClub(*r);
    if (!club) return 0;
    r->value = club->TeamStrength() & 0xFF;
    r->Format("%d", r->value);
    r->resultRef = club->m_ref;
    return 1;
}

// 583, 584, 585: the average current rating of the club's best four of a
// group; a club without a player of the group shows 0.
template <std::int32_t kGroup>
std::int32_t BestOfGroup(cUI_FieldRequest* r) {
    const Club* club = InputClub(*r);
    if (!club) return 0;
    ObjectRef best[4] = {};
    club->ListBestPlayers(best, 4, ObjectRef(), kGroup);
    std::int32_t sum = 0;
    std::int32_t found = 0;
    for (const ObjectRef& ref : best) {
        const Player* player =
            ref.index != 0 && ref.type == ObjectType::kPlayer ? refs::ToPlayer(ref) : nullptr;
        if (!player) continue;
        sum += player->GetAbility();
        ++found;
    }
    r->value = found > 0 ? static_cast<std::int32_t>(static_cast<float>(sum) / static_cast<float>(found)) : 0;
    r->Format("%d", r->value);
    r->resultRef = club->m_ref;
    return 1;
}

// The running competition of the club's league, or null.
Competition* LeagueCompetition(const Club& club) {
    GameWorld* world = CurrentWorld();
    if (!world || !IsDefinitionRef(club.m_league)) return nullptr;
    return world->Competitions().FindByDefinitionId(club.m_league.index);
}

// 61: the place in the league table, "- / -" outside it.
std::int32_t LeaguePosition(cUI_FieldRequest* r) {
    const Club* club = InputClub(*r);
    if (!club) return 0;
    r->SetText("-");
    const CompetitionDefinition* definition =
        IsDefinitionRef(club->m_league) ? refs::ToCompetition(club->m_league) : nullptr;
    if (!definition) return 1;
    r->resultRef = club->m_league;
    const std::int32_t stage = definition->Stage();
    if (stage >= 2 && stage <= 4) {
        RefList playOff;
        definition->ListClubsInRound(4, playOff);
        for (const ObjectRef& ref : playOff) {
            if (ref.index == club->m_ref.index && ref.type == club->m_ref.type) {
                r->SetText(LanguageText(kPlayOffString));
                r->value = 0;
            }
        }
        return 1;
    }
    const Competition* competition = LeagueCompetition(*club);
    if (!competition) return 1;
    // Before the club's first league match the table's order is only its
    // tie-break (all on nought): no position yet.
    const CompetitionTableRow* own = competition->GetCurrentTable().GetClubRow(club->m_ref);
    CompetitionTable sorted;
    competition->GetCurrentTable().CopyTo(sorted, 1);
    r->value = own && own->GamesPlayed() > 0 ? sorted.GetClubRowIndex(club->m_ref) : -1;
    if (r->value < 0) {
        r->value = -1;
        r->SetText("- / -");
    } else {
        r->Format("%d / %d", r->value, sorted.RowCount());
    }
    return 1;
}

enum class RowFigure { Played, Won, Lost, Drawn, Difference, Against, For };

// 62..68: a figure of the club's row in its league's current table.
template <RowFigure kFigure>
std::int32_t TableFigure(cUI_FieldRequest* r) {
    const Club* club = InputClub(*r);
    if (!club) return 0;
    r->SetText("0");
    const Competition* competition = LeagueCompetition(*club);
    const CompetitionTableRow* row =
        competition ? competition->GetCurrentTable().GetClubRow(club->m_ref) : nullptr;
    if (!row) return 1;
    switch (kFigure) {
        case RowFigure::Played:
            r->value = static_cast<std::int32_t>(row->GamesPlayed());
            break;
        case RowFigure::Won:
            r->value = static_cast<std::int32_t>(row->Won());
            break;
        case RowFigure::Lost:
            r->value = static_cast<std::int32_t>(row->Lost());
            break;
        case RowFigure::Drawn:
            r->value = static_cast<std::int32_t>(row->Drawn());
            break;
        case RowFigure::Difference:
            r->value = row->GoalDifference();
            break;
        case RowFigure::Against:
            r->value = static_cast<std::int32_t>(row->GoalsAgainst());
            break;
        case RowFigure::For:
            r->value = static_cast<std::int32_t>(row->GoalsFor());
            break;
    }
    r->Format("%d", r->value);
    return 1;
}

// 113, 114: the letters of the latest played results, oldest on the left.
template <bool kLeagueOnly>
std::int32_t Form(cUI_FieldRequest* r) {
    const Club* club = InputClub(*r);
    if (!club) return 0;
    r->SetText("-");
    GameWorld* world = CurrentWorld();
    FixtureSystem* fixtures = world ? world->Competitions().GetFixtureSystem() : nullptr;
    if (!IsDefinitionRef(club->m_league) || !fixtures) return 1;
    RefList list;
    list.Allocate(FixtureSystem::kIdCount);
    FixtureFilter filter;
    filter.out = &list;
    filter.club = club->m_ref;
    if (kLeagueOnly) filter.competition = club->m_league;
    filter.to = world->Clock().GetMinutes() + kMinutesPerDay;
    filter.friendly = 1;
    filter.playedOnly = 1;
    fixtures->ListFixtures(filter);
    // The fixture table holds each competition's fixtures together, so the
    // results are put in kick-off order first (a stable sort keeps the
    // table's order within one kick-off).
    std::vector<const Fixture*> played;
    for (const ObjectRef& ref : list) {
        if (const Fixture* fixture = refs::ToFixture(ref)) played.push_back(fixture);
    }
    StableSort(played,
               [](const Fixture* a, const Fixture* b) { return a->KickOffMinutes() < b->KickOffMinutes(); });
    const auto count = static_cast<std::int32_t>(played.size());
    const std::int32_t letters = kLeagueOnly ? kLeagueFormLetters : kAllFormLetters;
    char text[kLeagueFormLetters + 1] = {};
    std::int32_t position = std::min(count - 1, letters - 1);
    std::int32_t written = 0;
    for (std::int32_t i = count - 1; i >= 0 && written < letters && position >= 0; --i) {
        const Fixture* fixture = played[static_cast<std::size_t>(i)];
        if (!fixture || !fixture->IsPlayed()) continue;
        const ObjectRef winner = fixture->GetWinner();
        const std::int32_t id = winner.index == 0                   ? kDrawnString
                                : winner.index == club->m_ref.index ? kWonString
                                                                    : kLostString;
        text[position--] = LanguageText(id)[0];
        ++written;
    }
    // The letters stand at the end of the write span; shift them to the start
    // when fewer fixtures were played than listed.
    r->SetText(text + (position + 1));
    return 1;
}

template <std::int32_t (Club::*kCount)() const>
std::int32_t SquadCount(cUI_FieldRequest* r) {
    r->SetText("0");
    r->value = 0;
    const Club* club = InputClub(*r);
    if (!club) return 1;
    r->value = (club->*kCount)();
    r->Format("%d", r->value);
    return 1;
}

std::int32_t ExpiringContracts(cUI_FieldRequest* r) {
    r->SetText("0");
    r->value = 0;
    const Club* club = InputClub(*r);
    if (!club || !club->GetRoster()) return 1;
    RefList list;
    list.Allocate(kExpiringRows);
    r->value = club->GetRoster()->ListExpiringContracts(list, 1);
    r->Format("%d", r->value);
    return 1;
}

// The definition of the club's league (slot -1) or of one of its cup
// entries (0 domestic cup, 1 domestic trophy, 2 European competition).
const CompetitionDefinition* EntryDefinition(const Club& club, std::int32_t slot, std::int32_t* roundType) {
    GameWorld* world = CurrentWorld();
    if (!world) return nullptr;
    if (slot < 0) return IsDefinitionRef(club.m_league) ? world->Definitions().Find(club.m_league) : nullptr;
    const CupEntry& entry = club.m_cup_entries[static_cast<std::size_t>(slot)];
    if (roundType) *roundType = entry.roundType;
    return entry.index != 0 ? world->Definitions().Find(entry.index) : nullptr;
}

// 649, 650, 651, 654: the name of the club's league or cup with its trophy;
// 652, 653, 655 (kStage): the stage reached in the cup.
template <std::int32_t kSlot, bool kStage>
std::int32_t EntryField(cUI_FieldRequest* r) {
    const Club* club = InputClub(*r);
    if (!club) return 0;
    std::int32_t roundType = 0;
    const CompetitionDefinition* definition = EntryDefinition(*club, kSlot, &roundType);
    if (!definition) {
        r->value = 0;
        r->SetText("-");
        r->resultRef = ObjectRef();
        SetNoPicture(*r);
        return 1;
    }
    if (kStage) {
        r->SetText(definition->GetRoundName(roundType));
        r->value = roundType;
    } else {
        r->SetText(definition->GetName());
    }
    r->resultRef = definition->GetRef();
    std::snprintf(r->iconName.data(), r->iconName.size(), "%s", definition->GetTrophyModelName());
    return 1;
}

// 680, 681: the goals the club conceded and scored in all its played
// fixtures.
template <bool kScored>
std::int32_t FixtureGoals(cUI_FieldRequest* r) {
    r->SetText("0");
    r->value = 0;
    const Club* club = InputClub(*r);
    GameWorld* world = CurrentWorld();
    FixtureSystem* fixtures = world ? world->Competitions().GetFixtureSystem() : nullptr;
    if (!club || !fixtures) return 1;
    RefList list;
    list.Allocate(FixtureSystem::kIdCount);
    FixtureFilter filter;
    filter.out = &list;
    filter.club = club->m_ref;
    filter.playedOnly = 1;
    fixtures->ListFixtures(filter);
    for (const ObjectRef& ref : list) {
        const Fixture* fixture = refs::ToFixture(ref);
        if (!fixture || !fixture->IsPlayed()) continue;
        const std::int32_t side = fixture->GetHomeClub() == club ? 0 : 1;
        r->value += fixture->Goals(kScored ? side : 1 - side);
    }
    r->Format("%d", r->value);
    return 1;
}

// 682, 683: the yellow and the red cards of the club's players over all
// competitions.
template <bool kRed>
std::int32_t Bookings(cUI_FieldRequest* r) {
    r->SetText("0");
    r->value = 0;
    const Club* club = InputClub(*r);
    if (!club || !club->GetRoster()) return 1;
    std::int32_t cautions = 0, dismissals = 0;
    club->SumPlayerCounters(&cautions, &dismissals);
    r->value = kRed ? dismissals : cautions;
    r->Format("%d", r->value);
    return 1;
}

// 532: every fixture of the club, friendlies and unplayed ones too, by
// kick-off time, earliest first.
std::int32_t ClubFixtures(cUI_FieldRequest* r) {
    const Club* club = InputClub(*r);
    GameWorld* world = CurrentWorld();
    FixtureSystem* fixtures = world ? world->Competitions().GetFixtureSystem() : nullptr;
    if (!club || !fixtures || !r->source || !r->source->CreateRowSource(1)) return 0;
    RefList* rows = r->source->GetRefRows();
    if (!rows) return 0;
    rows->Allocate(FixtureSystem::kIdCount);
    FixtureFilter filter;
    filter.out = rows;
    filter.club = club->m_ref;
    fixtures->ListFixtures(filter);
    rows->Sort([](const ObjectRef& a, const ObjectRef& b) {
        const Fixture* fa = refs::ToFixture(a);
        const Fixture* fb = refs::ToFixture(b);
        if (!fa || !fb) return fa ? -1 : fb ? 1 : 0;
        const std::uint32_t ta = fa->KickOffMinutes();
        const std::uint32_t tb = fb->KickOffMinutes();
        return ta < tb ? -1 : ta > tb ? 1 : 0;
    });
    return 1;
}

// 88 and 696: the clubs of the input's league in table order; 696 leaves
// out the user's club when it plays in that league.
template <bool kRivals>
std::int32_t LeagueClubs(cUI_FieldRequest* r) {
    const CompetitionDefinition* definition = refs::GetClubCompetition(r->inputRef);
    Competition* competition = definition ? definition->GetCompetition() : nullptr;
    if (!competition || !r->source || !r->source->CreateRowSource(1)) return 0;
    RefList* rows = r->source->GetRefRows();
    if (!rows) return 0;
    const CompetitionTable& table = competition->GetCurrentTable();
    table.ListClubs(*rows);
    const ObjectRef user = CurrentUserClubRef();
    if (kRivals && user.index != 0 && table.ContainsClub(user)) {
        std::int32_t kept = 0;
        for (std::int32_t i = 0; i < rows->Count(); ++i) {
            const ObjectRef ref = rows->begin()[i];
            if (ref.index == user.index && ref.type == user.type) continue;
            rows->begin()[kept++] = ref;
        }
        rows->SetCount(kept);
    }
    r->resultRef = competition->GetRef();
    return 1;
}

}  // namespace

void RegisterFieldsContext4(ui::cUI_DataRegistry& registry) {
    registry.RegisterField(kContext, 147, ClubName<true>, 0);
    registry.RegisterField(kContext, 31, ClubBadge, 0);
    registry.RegisterField(kContext, 698, ClubName<false>, 0);
    registry.RegisterField(kContext, 25, SquadSize, 0);
    registry.RegisterField(kContext, 26, TopPlayer<0>, 0);
    registry.RegisterField(kContext, 401, TopPlayer<1>, 0);
    registry.RegisterField(kContext, 402, TopPlayer<2>, 0);
    registry.RegisterField(kContext, 538, JobApplication, 0);
    registry.RegisterField(kContext, 400, ConversationClub, 0);
    registry.RegisterField(kContext, 53, TopScorer, 0);
    registry.RegisterField(kContext, 54, BestPlayer, 0);
    registry.RegisterField(kContext, 329, MostBooked, 0);
    registry.RegisterField(kContext, 27, FinancialStanding, 0);
    registry.RegisterField(kContext, 52, Attendance, 0);
    registry.RegisterField(kContext, 146, Strength, 0);
    registry.RegisterField(kContext, 583, BestOfGroup<kGroupAttacker>, 0);
    registry.RegisterField(kContext, 584, BestOfGroup<kGroupMidfielder>, 0);
    registry.RegisterField(kContext, 585, BestOfGroup<kGroupDefender>, 0);
    registry.RegisterField(kContext, 61, LeaguePosition, 0);
    registry.RegisterField(kContext, 62, TableFigure<RowFigure::Played>, 0);
    registry.RegisterField(kContext, 63, TableFigure<RowFigure::Won>, 0);
    registry.RegisterField(kContext, 64, TableFigure<RowFigure::Lost>, 0);
    registry.RegisterField(kContext, 65, TableFigure<RowFigure::Drawn>, 0);
    registry.RegisterField(kContext, 66, TableFigure<RowFigure::Difference>, 0);
    registry.RegisterField(kContext, 67, TableFigure<RowFigure::Against>, 0);
    registry.RegisterField(kContext, 68, TableFigure<RowFigure::For>, 0);
    registry.RegisterField(kContext, 113, Form<true>, 0);
    registry.RegisterField(kContext, 114, Form<false>, 0);
    registry.RegisterField(kContext, 656, SquadCount<&Club::CountInjuredPlayers>, 0);
    registry.RegisterField(kContext, 657, SquadCount<&Club::CountTransferListed>, 0);
    registry.RegisterField(kContext, 658, ExpiringContracts, 0);
    registry.RegisterField(kContext, 649, EntryField<-1, false>, 0);
    registry.RegisterField(kContext, 650, EntryField<0, false>, 0);
    registry.RegisterField(kContext, 651, EntryField<1, false>, 0);
    registry.RegisterField(kContext, 654, EntryField<2, false>, 0);
    registry.RegisterField(kContext, 652, EntryField<0, true>, 0);
    registry.RegisterField(kContext, 653, EntryField<1, true>, 0);
    registry.RegisterField(kContext, 655, EntryField<2, true>, 0);
    registry.RegisterField(kContext, 680, FixtureGoals<false>, 0);
    registry.RegisterField(kContext, 681, FixtureGoals<true>, 0);
    registry.RegisterField(kContext, 682, Bookings<false>, 0);
    registry.RegisterField(kContext, 683, Bookings<true>, 0);
    registry.RegisterField(kContext, 532, ClubFixtures, 0);
    registry.RegisterField(kContext, 88, LeagueClubs<false>, 0);
    registry.RegisterField(kContext, 696, LeagueClubs<true>, 0);
    RegisterClubMoneyFields(registry);
    RegisterNewManagerClubField(registry);
}

}  // namespace varnok::frontend
