// The people and property around the user's job: a club's chairman
// (context 3), a stadium and the user's stadium project (context 22), a
// manager's career record (context 2), the user's profile (context 17) and
// the new manager's club (field 164 of context 4).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/dyn_array.h"
#include "base/object_types.h"
#include "base/packed_date.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "economy/contract.h"
#include "economy/contract_list.h"
#include "economy/manager_contract.h"
#include "economy/money_formatter.h"
#include "economy/transfer_list.h"
#include "economy/user_stadium.h"
#include "frontend/field_format.h"
#include "inbox/standing/manager_standing.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/playing_position.h"
#include "people/user_manager.h"
#include "ui/elements/element.h"
#include "ui/elements/element_id.h"
#include "ui/elements/row_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/manager_table.h"
#include "world/object_resolve.h"
#include "world/stadium.h"
#include "world/user_table.h"

namespace varnok::frontend {

// The stadium level the level list chose last.
std::int32_t ChosenStadiumLevel = 0;

namespace {

// A chairman's reference is his club's index under the chairman type: the club with index 57 has
// chairman 57. Code that receives such a reference can therefore get back to the club from the
// index alone.
ObjectRef ChairmanRef(const Club& club) {
    return ObjectRef{club.m_ref.index, ObjectType::kChairman};
}

// ---------------------------------------------------------------------------
// Context 3: the chairman.

std::int32_t ChairmanName(ui::cUI_FieldRequest* request) {
    // The chairman fields start from whatever reference the caller supplies and resolve it to a
    // club. If that fails they return 0 and leave the request untouched.
    const Club* club = refs::GetClub(request->inputRef);
    if (!club) return 0;
    request->SetText(club->ChairmanFullName().c_str());
    // The result names the chairman, not the club, even when the input was a club reference, so
    // whatever follows this result lands on the person.
    request->resultRef = ChairmanRef(*club);
    return 1;
}

std::int32_t ChairmanAge(ui::cUI_FieldRequest* request) {
    const Club* club = refs::GetClub(request->inputRef);
    if (!club) return 0;
    SetNumber(*request, club->ChairmanFigureA());
    request->resultRef = ChairmanRef(*club);
    return 1;
}

// Unlike the name and age, the nationality's result reference is the country itself, taken from
// the club's country since the chairman has none of his own here.
std::int32_t ChairmanNationality(ui::cUI_FieldRequest* request) {
    const Club* club = refs::GetClub(request->inputRef);
    if (!club) return 0;
    // The type is tested before the conversion because m_country may hold something other than a
    // country. Both a wrong type and an unresolved country end in the "-" branch below.
    const Country* country =
        club->m_country.type == ObjectType::kCountry ? refs::ToCountry(club->m_country) : nullptr;
    if (!country) {
        request->SetText("-");
        // Clearing the reference keeps a "-" cell from pointing at an object. The field still
        // returns 1, because an unknown nationality is a valid answer.
        request->resultRef = {};
        return 1;
    }
    request->SetText(country->GetNationality());
    SetFlagPicture(*request, country->ref.index);
    request->resultRef = country->ref;
    return 1;
}

std::int32_t ChairmanRating(ui::cUI_FieldRequest* request) {
    const Club* club = refs::GetClub(request->inputRef);
    if (!club) return 0;
    request->value = club->ChairmanFigureB();
    request->Format("%s", club->ChairmanWealthText().c_str());
    // The input reference is handed back unchanged, so a club stays a club and a chairman stays a
    // chairman. ChairmanName, ChairmanAge and ChairmanWealth convert it to a chairman instead.
    request->resultRef = request->inputRef;
    return 1;
}

// The text depends on the type of the reference passed in, not on the club's data. The club lookup
// serves only to reject references that resolve to nothing.
std::int32_t ChairmanKind(ui::cUI_FieldRequest* request) {
    if (!refs::GetClub(request->inputRef)) return 0;
    const char* name = refs::GetTypeName(request->inputRef);
    // GetTypeName may give null, which becomes an empty text so that SetText gets a real string.
    request->SetText(name ? name : "");
    request->resultRef = request->inputRef;
    return 1;
}

std::int32_t ChairmanAmount(ui::cUI_FieldRequest* request) {
    const Club* club = refs::GetClub(request->inputRef);
    if (!club) return 0;
    request->value = club->ChairmanMoneyFigure();
    request->SetText(club->ChairmanMoneyText().c_str());
    request->resultRef = request->inputRef;
    return 1;
}

// Question picks which standing score is shown; the registrar below uses 5 for field 444 and 4 for
// field 587.
template <std::int32_t Question>
std::int32_t ChairmanStanding(ui::cUI_FieldRequest* request) {
    // Only a chairman reference will do here, because the score is looked up with the reference
    // itself. A plain club reference is refused even though it leads to the same club.
    if (request->inputRef.type != ObjectType::kChairman || !refs::GetClub(request->inputRef)) return 0;
    SetNumber(*request, StandingScore(request->inputRef, Question));
    request->resultRef = request->inputRef;
    return 1;
}

std::int32_t ChairmanWealth(ui::cUI_FieldRequest* request) {
    const Club* club = refs::GetClub(request->inputRef);
    if (!club) return 0;
    // The number is stored next to the formatted text, so the raw figure is still available to
    // code that needs more than the wording.
    request->value = club->ChairmanWealth();
    request->SetText(club->ChairmanWealthText().c_str());
    request->resultRef = ChairmanRef(*club);
    return 1;
}

// ---------------------------------------------------------------------------
// Context 22: the stadium and the user's project.

UserStadium* Project() {
    // The project belongs to the current world, so there is none without a world. The pointer is
    // fetched anew on each call and should not be kept across a change of world.
    GameWorld* world = CurrentWorld();
    return world ? &world->GetUserStadium() : nullptr;
}

// A true result also proves that Project() is not null, and ProjectFigure and ProjectWeeks rely on
// that when they read the project without a second test.
bool IsBuilding() {
    const UserStadium* project = Project();
    return project && project->active;
}

std::int32_t StadiumName(ui::cUI_FieldRequest* request) {
    const Stadium* stadium = refs::GetStadium(request->inputRef);
    if (!stadium) return 0;
    request->Format("%s", stadium->GetName());
    request->resultRef = stadium->ref;
    return 1;
}

std::int32_t StadiumCapacity(ui::cUI_FieldRequest* request) {
    const Stadium* stadium = refs::GetStadium(request->inputRef);
    if (!stadium) return 0;
    SetNumber(*request, stadium->GetCapacity());
    request->resultRef = stadium->ref;
    return 1;
}

std::int32_t StadiumLevel(ui::cUI_FieldRequest* request) {
    const Stadium* stadium = refs::GetStadium(request->inputRef);
    if (!stadium) return 0;
    const UserStadium* project = Project();
    // The project's own level counts only for the user's stadium. Index 0 means no stadium is set,
    // and testing it first stops an unset project from matching a stadium reference that is also
    // empty.
    const bool own = project && project->stadium.index != 0 && project->stadium == stadium->ref;
    // Any other stadium stores no level that is used here, so the closest model level stands in
    // for it.
    SetNumber(*request, own ? project->currentLevel : stadium->NearestModelLevel());
    return 1;
}

// Builds a picture name from the model level and the side letter: level 3 with side A gives "S3A".
// The level is the nearest model's even for the user's own stadium, where StadiumLevel shows the
// project's level instead.
template <char Side>
std::int32_t StadiumPicture(ui::cUI_FieldRequest* request) {
    const Stadium* stadium = refs::GetStadium(request->inputRef);
    if (!stadium) return 0;
    // The write is limited to the size of iconName, so a longer name would be cut and still end in
    // a zero.
    std::snprintf(request->iconName.data(), request->iconName.size(), "S%d%c", stadium->NearestModelLevel(),
                  Side);
    return 1;
}

// "-" and 0 while nothing is being built; else the figure of the target.
template <std::int32_t What>
std::int32_t ProjectFigure(ui::cUI_FieldRequest* request) {
    // The pointer may be null here; it is read only after IsBuilding has returned true.
    const UserStadium* project = Project();
    if (!IsBuilding()) {
        request->SetText("-");
        request->value = 0;
        return 1;
    }
    const std::int32_t target = project->targetLevel;
    // What is fixed per registered field: 0 shows the target level, 1 its cost, 2 the completion
    // date and 3, through the default branch, its capacity.
    switch (What) {
        case 0:
            SetNumber(*request, target);
            break;
        case 1:
            SetMoney(*request, StadiumLevelCost(target));
            break;
        case 2:
            // The packed date goes into value as a number, while SetDate receives the date itself
            // for the text.
            request->value = static_cast<std::int32_t>(project->GetCompletionDate());
            SetDate(*request, GameClock::kNumeric, project->GetCompletionDate());
            break;
        default:
            SetNumber(*request, StadiumLevelCapacity(target));
            break;
    }
    return 1;
}

std::int32_t ProjectWeeks(ui::cUI_FieldRequest* request) {
    const UserStadium* project = Project();
    // Gives the full building time of the target level, not the weeks still left. With nothing
    // being built it is 0, and the text still carries the unit, unlike the "-" of ProjectFigure.
    request->value = IsBuilding() ? StadiumLevelWeeks(project->targetLevel) : 0;
    request->Format("%d %s", request->value, LanguageText(254));
    return 1;
}

// Serves as both the row source and the choice. While a project runs there is nothing to choose,
// so the list shrinks to a single row with the level being built.
std::int32_t StadiumLevelChoice(ui::cUI_FieldRequest* request) {
    UserStadium* project = Project();
    if (!project) return 0;
    // This test comes before the count query on purpose: the return value 1 then also answers the
    // query, giving one row.
    if (project->active) {
        SetNumber(*request, project->targetLevel);
        return 1;
    }
    // Level 6 is the highest, so the rows are the levels above the current one. At level 2 there
    // are 4 rows, and at level 6 there are none.
    if (request->IsCountQuery()) return 6 - project->currentLevel;
    // Row 0 is the next level up. With current level 2, rows 0 to 3 give levels 3 to 6.
    const std::int32_t level = project->currentLevel + request->row + 1;
    SetNumber(*request, level);
    // Reading a row also selects it: the level goes into the shared ChosenStadiumLevel and into
    // the project's target. The row read last is therefore the one whose cost, weeks and capacity
    // are shown and which StartStadiumProject builds.
    ChosenStadiumLevel = level;
    project->targetLevel = static_cast<std::uint8_t>(level);
    return 1;
}

std::int32_t StartStadiumProject(ui::cUI_FieldRequest* request) {
    UserStadium* project = Project();
    // Mode 0 only reads the field and must not start anything. An active project is left alone
    // too, so a repeated press cannot restart it.
    if (!project || request->mode == 0 || project->active) return 1;
    // The choice starts at 0, meaning none made yet, so the range test keeps a start without a
    // choice from reaching StartProject.
    if (ChosenStadiumLevel < 1 || ChosenStadiumLevel > 6) return 1;
    // The level comes from the shared choice, not from the request, so StadiumLevelChoice must
    // have run for the wanted row first.
    project->StartProject(ChosenStadiumLevel);
    return 1;
}

// One body serves cost, weeks and capacity of the chosen level; Money selects the currency format.
// Before any row has been read Figure is called with level 0, so a function used here must accept
// 0.
template <std::int32_t (*Figure)(std::int32_t), bool Money>
std::int32_t ChosenLevelFigure(ui::cUI_FieldRequest* request) {
    if (Money) {
        SetMoney(*request, Figure(ChosenStadiumLevel));
    } else {
        SetNumber(*request, Figure(ChosenStadiumLevel));
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Context 2: a manager's career record.

// Rows of the match record: 0 all matches, 1 league and other, 2 domestic
// cups, 3 European; results 0 won, 1 drawn, 2 lost.
std::int32_t Played(const Manager& manager, std::size_t row) {
    // The total is worked out from the three results each time, so it cannot drift from them: 10
    // won, 4 drawn and 6 lost give 20 played.
    const auto& r = manager.matchRecord[row];
    return r[0] + r[1] + r[2];
}

// Writes "-" before the lookup, so a caller that gets null can simply return 1 and the cell
// already has its text. Callers that succeed overwrite it.
Manager* CareerManager(ui::cUI_FieldRequest& request) {
    request.SetText("-");
    return refs::GetManager(request.inputRef);
}

std::int32_t CareerName(ui::cUI_FieldRequest* request) {
    const Manager* manager = CareerManager(*request);
    if (!manager) return 1;
    char name[128] = {};
    manager->GetFullName(name, sizeof name);
    request->SetText(name);
    request->resultRef = manager->GetRef();
    return 1;
}

// Row and Result index matchRecord directly, in the order given above Played. CareerCount<2, 1>,
// for example, shows the drawn domestic cup matches.
template <std::size_t Row, std::size_t Result>
std::int32_t CareerCount(ui::cUI_FieldRequest* request) {
    const Manager* manager = CareerManager(*request);
    if (!manager) return 1;
    SetNumber(*request, manager->matchRecord[Row][Result]);
    request->resultRef = manager->GetRef();
    return 1;
}

template <std::size_t Row>
std::int32_t CareerPlayed(ui::cUI_FieldRequest* request) {
    const Manager* manager = CareerManager(*request);
    if (!manager) return 1;
    SetNumber(*request, Played(*manager, Row));
    request->resultRef = manager->GetRef();
    return 1;
}

// The share of one result in a group's matches, in single precision and
// truncated; "0" while the group has no matches or no such result.
template <std::size_t Row, std::size_t Result>
std::int32_t CareerPercentage(ui::cUI_FieldRequest* request) {
    // This field falls back to "0" instead of the "-" that CareerManager would write, so it
    // resolves the manager itself.
    request->SetText("0");
    request->value = 0;
    const Manager* manager = refs::GetManager(request->inputRef);
    if (!manager) return 1;
    const std::int32_t played = Played(*manager, Row);
    const std::int32_t count = manager->matchRecord[Row][Result];
    // Leaving here keeps the division below from meeting zero matches; the "0" written at the
    // start stands.
    if (played <= 0 || count <= 0) return 1;
    const float share = static_cast<float>(count) / static_cast<float>(played);
    // The cast drops the fraction: 2 wins in 3 matches give 66, not 67. The three shares of a
    // group can therefore add up to less than 100.
    SetNumber(*request, static_cast<std::int32_t>(share * 100.0f));
    request->resultRef = manager->GetRef();
    return 1;
}

std::int32_t CareerAwards(ui::cUI_FieldRequest* request) {
    const Manager* manager = CareerManager(*request);
    if (!manager) return 1;
    SetNumber(*request, manager->awards);
    request->resultRef = manager->GetRef();
    return 1;
}

// The share of the other managers whose ability is not above his.
std::int32_t CareerAbilityRank(ui::cUI_FieldRequest* request) {
    const Manager* manager = CareerManager(*request);
    GameWorld* world = CurrentWorld();
    if (!manager || !world) return 1;
    std::int32_t others = 0;
    std::int32_t below = 0;
    const ManagerTable& managers = world->Managers();
    // Slot 0 is not visited, and empty slots are skipped inside the loop, so only managers that
    // exist enter the total.
    for (std::int32_t i = 1; i < managers.SlotCount(); ++i) {
        const Manager* other = managers.GetItem(i);
        // He is left out by comparing addresses, which works because the lookup and the table lead
        // to the same object. Counting him would raise his own rank.
        if (!other || other == manager) continue;
        ++others;
        // Equal ability counts in his favour. If 3 of 4 others are no better than he is, the rank
        // is 75.
        if (other->GetAbility() <= manager->GetAbility()) ++below;
    }
    // A manager without any others to compare with gets 100, which also avoids dividing by zero.
    const std::int32_t rank =
        others == 0
            ? 100
            : static_cast<std::int32_t>(static_cast<float>(below) / static_cast<float>(others) * 100.0f);
    SetNumber(*request, rank);
    request->resultRef = manager->GetRef();
    return 1;
}

// ---------------------------------------------------------------------------
// Context 17: the user's profile; field 164 of context 4.

std::int32_t NewManagerName(ui::cUI_FieldRequest* request) {
    LoggedUser& logged = GetLoggedUser();
    // A mode other than 0 takes the typed name in and shows nothing; mode 0 shows the stored one.
    if (request->mode != 0) {
        // GetText is asked only of a text element, and a null text leaves the stored name as it
        // was.
        if (request->owner && request->owner->Kind() == ui::kKindText) {
            const char* text = request->owner->GetText();
            if (text) logged.SetFullName(text);
        }
        return 1;
    }
    request->Format("%s %s", logged.firstName, logged.surname);
    request->resultRef = logged.userRef;
    return 1;
}

std::int32_t NewManagerClub(ui::cUI_FieldRequest* request) {
    const Club* club = refs::GetClub(request->inputRef);
    if (!club) return 0;
    request->SetText(club->GetName());
    request->resultRef = club->m_ref;
    // The club is shown in every mode, but it becomes the logged user's club only when the mode is
    // not 0. Merely drawing the field must not change the choice.
    if (request->mode != 0) GetLoggedUser().clubRef = club->m_ref;
    return 1;
}

std::int32_t YearsAtClub(ui::cUI_FieldRequest* request) {
    const UserManager* user = CurrentUserManager();
    GameWorld* world = CurrentWorld();
    if (!user || !world) return 1;
    const Club* club = user->GetClubRef().IsClub() ? refs::ToClub(user->GetClubRef()) : nullptr;
    const ClubRoster* roster = club ? club->GetRoster() : nullptr;
    // A user without a club, or a club without a roster, shows 0 years. This differs from a first
    // year, which shows 1.
    if (!roster) {
        SetNumber(*request, 0);
        return 1;
    }
    const std::uint32_t now = world->Clock().GetMinutes();
    // Years are blocks of 52 weeks counted from the arrival, and the running one is included.
    // After 60 weeks, one full block plus 1 gives 2.
    SetNumber(*request, static_cast<std::int32_t>((now - roster->managerArrivedAt) / kMinutesPer52Weeks + 1));
    request->resultRef = club->m_ref;
    return 1;
}

std::int32_t BoardsView(ui::cUI_FieldRequest* request) {
    const UserManager* user = CurrentUserManager();
    GameWorld* world = CurrentWorld();
    if (!user || !world) return 0;
    const Club* club = user->GetClubRef().IsClub() ? refs::ToClub(user->GetClubRef()) : nullptr;
    if (!club) {
        // Without a club there is no board to ask, so the placeholder text and 0 are shown and the
        // field still returns 1.
        request->SetText(LanguageText(kNoTextId));
        request->value = 0;
        return 1;
    }
    const ObjectRef chairman = ChairmanRef(*club);
    request->resultRef = chairman;
    // The stored opinion runs opposite to the figure shown, so it is taken from 100: an opinion of
    // 30 gives 70.
    const std::int32_t value =
        100 - static_cast<std::int32_t>(world->Standing().GetQuestionOpinion(chairman, 0));
    request->value = value;
    // Five bands, tested from the top down so that each test needs only a lower limit. A value of
    // 70 fails 81, passes 61 and selects text 153; anything below 21 gets 156.
    const std::int32_t text = value >= 81   ? 152
                              : value >= 61 ? 153
                              : value >= 41 ? 154
                              : value >= 21 ? 155
                                            : 156;
    request->SetText(LanguageText(text));
    return 1;
}

std::int32_t SeasonExpectation(ui::cUI_FieldRequest* request) {
    const UserManager* user = CurrentUserManager();
    if (!user) return 0;
    const Club* club = user->GetClubRef().IsClub() ? refs::ToClub(user->GetClubRef()) : nullptr;
    if (!club) {
        request->SetText(LanguageText(kNoTextId));
        request->value = 0;
        return 1;
    }
    // The club's expectation is an offset into consecutive language texts that begin at 783. Its
    // values and the order of those texts must change together.
    request->SetText(LanguageText(783 + club->SeasonExpectation(false)));
    return 1;
}

template <std::int32_t Bonus>
std::int32_t ContractBonus(ui::cUI_FieldRequest* request) {
    // The "0" is written first, so each early return below leaves a complete cell.
    request->SetText("0");
    request->value = 0;
    const UserManager* user = CurrentUserManager();
    GameWorld* world = CurrentWorld();
    if (!user || !world || !user->GetClubRef().IsClub()) return 1;
    const Contract* contract =
        world->Contracts().FindActiveByClubAndHolder(user->GetClubRef(), user->GetRef());
    // The kind must be tested before the cast below, because the contract list also holds other
    // kinds and static_cast checks nothing at run time.
    if (!contract || contract->GetKind() != kManagerContractKind) return 1;
    SetMoney(*request, static_cast<const ManagerContract*>(contract)->GetBonus(Bonus));
    return 1;
}

// A club looking for a manager: nobody in the job, no candidate, not held
// for a human and not applied to by the user.
bool IsVacant(const Club& club, const UserManager* user) {
    const ClubRoster* roster = club.GetRoster();
    // A club without a roster counts as having no manager, and the tests below still apply to it.
    const ObjectRef manager = roster ? roster->GetManager() : ObjectRef{};
    // Only a computer or user manager fills the job. A reference of another type is treated like
    // an empty post.
    if (!manager.IsNull() &&
        (manager.type == ObjectType::kComputerManager || manager.type == ObjectType::kUserManager))
        return false;
    if (club.m_pending_manager.type != 0) return false;
    if (Club::FlagD31::Get(club.m_second_kit_word) != 0 && !club.IsHumanManaged()) return false;
    // Without a user there are no applications to look at, so that test passes.
    return !(user && user->HasJobApplication(club.m_ref));
}

std::int32_t VacantJobs(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    // The list is filled once into a row source owned by the request; without a source there is
    // nowhere to put the rows.
    if (!world || !request->source || !request->source->CreateRowSource(1)) return 0;
    RefList* rows = request->source->GetRefRows();
    // Room is made for as many rows as the club table has slots, which is enough for every club to
    // appear once.
    if (!rows || !rows->Allocate(world->Clubs().SlotCount())) return 0;
    const UserManager* user = CurrentUserManager();
    RefList countries;
    countries.Allocate(20);
    // Only active countries are searched, so vacancies elsewhere do not show up. The rows follow
    // the order of this list, then of the definitions, then of each league's table.
    world->Countries().ListActiveCountries(countries);
    CompetitionDefinitionTable& definitions = world->Definitions();
    for (const ObjectRef& country : countries) {
        if (country.IsNull() || country.type != ObjectType::kCountry) continue;
        for (std::int32_t i = 1; i < definitions.SlotCount(); ++i) {
            const CompetitionDefinition* definition = definitions.GetItem(i);
            // Cup definitions are passed over. A club is found through its league table alone, so
            // it is not listed again for a cup it also plays in.
            if (!definition || definition->GetRef().type != ObjectType::kLeagueDefinition) continue;
            if (definition->Country().index != country.index) continue;
            const Competition* competition = definition->GetCompetition();
            // A league definition may have no running competition, and then it has no current
            // table to read.
            if (!competition || !competition->IsActive()) continue;
            RefList clubs;
            clubs.Allocate(100);
            competition->GetCurrentTable().ListClubs(clubs);
            for (const ObjectRef& ref : clubs) {
                // Table places can be empty or hold something other than a club, so the reference
                // is tested before it is converted.
                const Club* club = ref.IsClub() && !ref.IsNull() ? refs::ToClub(ref) : nullptr;
                if (club && IsVacant(*club, user)) rows->Add(ref);
            }
        }
    }
    return 1;
}

std::int32_t HonoursList(ui::cUI_FieldRequest* request) {
    const UserManager* user = CurrentUserManager();
    if (!user) return 1;
    if (!request->source || !request->source->CreateRowSource(1)) return 0;
    // The rows stay empty when there are no honours: the method returns 1 without allocating.
    RefList* rows = request->source->GetRefRows();
    Honour honours[UserManager::kHonours];
    std::int32_t entries[UserManager::kHonours] = {};
    const std::int32_t count = user->ListHonours(UserManager::kHonours - 1, honours, entries);
    if (count <= 0 || !rows || !rows->Allocate(count)) return 1;
    // Entries are added from last to first, turning the order of ListHonours around. Each row
    // carries only the entry number, as a plain value, and HonourOfRow reads it back from the
    // index.
    for (std::int32_t i = count - 1; i >= 0; --i)
        rows->Add(ObjectRef{static_cast<std::uint16_t>(entries[i]), ObjectType::kPlainValue});
    return 1;
}

// The honours entry a row names, and its definition; null for a free entry
// or an unknown definition.
const Honour* HonourOfRow(const ui::cUI_FieldRequest& request, const CompetitionDefinition** definition) {
    const UserManager* user = CurrentUserManager();
    GameWorld* world = CurrentWorld();
    const std::int32_t entry = request.inputRef.index;
    // The row index is checked against the array size because it comes from the request and not
    // from a loop over the honours.
    if (!user || !world || entry >= UserManager::kHonours) return nullptr;
    const Honour& honour = user->honours[static_cast<std::size_t>(entry)];
    // An entry may have been freed since the row was made, so its use is tested again here.
    if (!honour.InUse()) return nullptr;
    *definition = world->Definitions().GetItem(honour.definition);
    // The callers read the definition only after a result that is not null, and this line makes
    // sure it is then set.
    return *definition ? &honour : nullptr;
}

std::int32_t HonourCompetition(ui::cUI_FieldRequest* request) {
    const CompetitionDefinition* definition = nullptr;
    // Rows without a valid honour return 1 with nothing written, and the other honour fields do
    // the same.
    if (!HonourOfRow(*request, &definition)) return 1;
    request->SetText(definition->GetName());
    request->resultRef = definition->GetRef();
    return 1;
}

// Base turns the stored season into the number shown. With Base 1, season 0 shows as 1; with
// kFirstGameYear the same season shows as the first game year.
template <std::int32_t Base>
std::int32_t HonourSeason(ui::cUI_FieldRequest* request) {
    const CompetitionDefinition* definition = nullptr;
    const Honour* honour = HonourOfRow(*request, &definition);
    if (!honour) return 1;
    SetNumber(*request, Base + honour->season);
    request->resultRef = definition->GetRef();
    return 1;
}

std::int32_t HonourClub(ui::cUI_FieldRequest* request) {
    const CompetitionDefinition* definition = nullptr;
    const Honour* honour = HonourOfRow(*request, &definition);
    if (!honour) return 1;
    // The club is the one stored with the honour, not the user's current club, so old honours keep
    // their club after a move.
    const Club* club = refs::ToClub(honour->club);
    if (!club) {
        request->SetText("-");
        return 1;
    }
    request->SetText(club->GetName());
    request->resultRef = club->m_ref;
    if (club->m_country.type == ObjectType::kCountry) SetFlagPicture(*request, club->m_country.index);
    return 1;
}

std::int32_t HonourTrophy(ui::cUI_FieldRequest* request) {
    const CompetitionDefinition* definition = nullptr;
    if (!HonourOfRow(*request, &definition)) return 1;
    // The trophy is handed over as a model name in iconName. No text is set.
    std::snprintf(request->iconName.data(), request->iconName.size(), "%s", definition->GetTrophyModelName());
    request->resultRef = definition->GetRef();
    return 1;
}

std::int32_t CareerEarnings(ui::cUI_FieldRequest* request) {
    const UserManager* user = CurrentUserManager();
    if (!user) {
        request->SetText("-");
        return 1;
    }
    // The amount comes from the user's own record and not from a contract, so it needs no club.
    SetMoney(*request, user->careerEarnings);
    request->resultRef = user->GetRef();
    return 1;
}

std::int32_t UserFullName(ui::cUI_FieldRequest* request) {
    const UserManager* user = CurrentUserManager();
    if (!user) return 0;
    char name[128] = {};
    user->GetFullName(name, sizeof name);
    request->SetText(name);
    request->resultRef = user->GetRef();
    return 1;
}

// First selects the record purchase, otherwise the record sale. The "-" and the empty reference
// are set at the start, so a user without such a transfer gets a clean cell.
template <bool First>
std::int32_t RecordTransfer(ui::cUI_FieldRequest* request) {
    request->SetText("-");
    request->resultRef = {};
    const UserManager* user = CurrentUserManager();
    if (!user) return 1;
    const TransferHistoryEntry& record = First ? user->recordPurchase : user->recordSale;
    // The reference must name a player before it is converted; an entry never filled in stops here
    // and keeps the "-".
    if (record.player.IsNull() || record.player.type != ObjectType::kPlayer) return 1;
    const Player* player = refs::ToPlayer(record.player);
    if (!player) return 0;
    char name[128] = {};
    player->GetShortName(name, sizeof name);
    request->value = static_cast<std::int32_t>(record.fee);
    const MoneyFormatter* money = GetMoneyFormatter();
    // The formatter may be missing, and then the name is followed by an empty amount.
    request->Format("%s - %s", name, money ? money->Format(static_cast<std::int32_t>(record.fee), 1) : "");
    request->resultRef = record.player;
    std::uint8_t alpha = 255;
    // The text takes the colour of the player's position group. The alpha that GroupColour reports
    // goes into a local and is dropped, because the field is always drawn fully opaque.
    player->GetPosition().GroupColour(&alpha, &request->colour[0], &request->colour[1], &request->colour[2]);
    request->colour[3] = 255;
    return 1;
}

}  // namespace

// The field numbers are the keys under which the screens ask for these values, so changing one
// here means changing every place that uses it.
void RegisterFieldsContext3(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 3;
    registry.RegisterField(kContext, 76, ChairmanName, 0);
    registry.RegisterField(kContext, 439, ChairmanAge, 0);
    registry.RegisterField(kContext, 440, ChairmanNationality, 0);
    registry.RegisterField(kContext, 441, ChairmanRating, 0);
    registry.RegisterField(kContext, 442, ChairmanKind, 0);
    registry.RegisterField(kContext, 443, ChairmanAmount, 0);
    registry.RegisterField(kContext, 444, ChairmanStanding<5>, 0);
    registry.RegisterField(kContext, 445, ChairmanWealth, 0);
    registry.RegisterField(kContext, 587, ChairmanStanding<4>, 0);
}

// Fields 344 to 346 and 368 describe the project under way, while 372 to 374 describe the level
// chosen in field 369.
void RegisterFieldsContext22(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 22;
    registry.RegisterField(kContext, 23, StadiumName, 0);
    registry.RegisterField(kContext, 24, StadiumCapacity, 0);
    registry.RegisterField(kContext, 371, StadiumLevel, 0);
    registry.RegisterField(kContext, 611, StadiumPicture<'A'>, 0);
    registry.RegisterField(kContext, 612, StadiumPicture<'B'>, 0);
    registry.RegisterField(kContext, 344, ProjectFigure<0>, 0);
    registry.RegisterField(kContext, 345, ProjectFigure<1>, 0);
    registry.RegisterField(kContext, 346, ProjectFigure<2>, 0);
    registry.RegisterField(kContext, 367, ProjectWeeks, 0);
    registry.RegisterField(kContext, 368, ProjectFigure<3>, 0);
    registry.RegisterField(kContext, 369, StadiumLevelChoice, 0);
    registry.RegisterField(kContext, 370, StartStadiumProject, 0);
    registry.RegisterField(kContext, 372, ChosenLevelFigure<StadiumLevelCost, true>, 0);
    registry.RegisterField(kContext, 373, ChosenLevelFigure<StadiumLevelWeeks, false>, 0);
    registry.RegisterField(kContext, 374, ChosenLevelFigure<StadiumLevelCapacity, false>, 0);
}

void RegisterFieldsContext2(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 2;
    registry.RegisterField(kContext, 72, CareerName, 0);
    // The template arguments are group and result. Fields 549 to 557 cover groups 1 to 3 and
    // fields 558 to 560 the total in group 0; the played and percentage fields below keep that
    // order.
    registry.RegisterField(kContext, 549, CareerCount<1, 0>, 0);
    registry.RegisterField(kContext, 550, CareerCount<1, 1>, 0);
    registry.RegisterField(kContext, 551, CareerCount<1, 2>, 0);
    registry.RegisterField(kContext, 552, CareerCount<2, 0>, 0);
    registry.RegisterField(kContext, 553, CareerCount<2, 1>, 0);
    registry.RegisterField(kContext, 554, CareerCount<2, 2>, 0);
    registry.RegisterField(kContext, 555, CareerCount<3, 0>, 0);
    registry.RegisterField(kContext, 556, CareerCount<3, 1>, 0);
    registry.RegisterField(kContext, 557, CareerCount<3, 2>, 0);
    registry.RegisterField(kContext, 558, CareerCount<0, 0>, 0);
    registry.RegisterField(kContext, 559, CareerCount<0, 1>, 0);
    registry.RegisterField(kContext, 560, CareerCount<0, 2>, 0);
    registry.RegisterField(kContext, 561, CareerPlayed<1>, 0);
    registry.RegisterField(kContext, 562, CareerPlayed<2>, 0);
    registry.RegisterField(kContext, 563, CareerPlayed<3>, 0);
    registry.RegisterField(kContext, 564, CareerPlayed<0>, 0);
    registry.RegisterField(kContext, 565, CareerPercentage<1, 0>, 0);
    registry.RegisterField(kContext, 566, CareerPercentage<1, 1>, 0);
    registry.RegisterField(kContext, 567, CareerPercentage<1, 2>, 0);
    registry.RegisterField(kContext, 568, CareerPercentage<2, 0>, 0);
    registry.RegisterField(kContext, 569, CareerPercentage<2, 1>, 0);
    registry.RegisterField(kContext, 570, CareerPercentage<2, 2>, 0);
    registry.RegisterField(kContext, 571, CareerPercentage<3, 0>, 0);
    registry.RegisterField(kContext, 572, CareerPercentage<3, 1>, 0);
    registry.RegisterField(kContext, 573, CareerPercentage<3, 2>, 0);
    registry.RegisterField(kContext, 574, CareerPercentage<0, 0>, 0);
    registry.RegisterField(kContext, 575, CareerPercentage<0, 1>, 0);
    registry.RegisterField(kContext, 576, CareerPercentage<0, 2>, 0);
    registry.RegisterField(kContext, 577, CareerAwards, 0);
    registry.RegisterField(kContext, 578, CareerAbilityRank, 0);
}

void RegisterFieldsContext17(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 17;
    registry.RegisterField(kContext, 35, NewManagerName, 0);
    // This field's callback is private to another source file, so its registration goes through a
    // function of its own.
    RegisterNewManagerCountryField(registry);
    registry.RegisterField(kContext, 539, YearsAtClub, 0);
    registry.RegisterField(kContext, 540, BoardsView, 0);
    // Fields 540 and 541 share one callback, which fills both the number and the text, so either
    // field can use the part it needs.
    registry.RegisterField(kContext, 541, BoardsView, 0);
    registry.RegisterField(kContext, 542, SeasonExpectation, 0);
    registry.RegisterField(kContext, 330, ContractBonus<1>, 0);
    registry.RegisterField(kContext, 331, ContractBonus<2>, 0);
    registry.RegisterField(kContext, 332, ContractBonus<3>, 0);
    registry.RegisterField(kContext, 537, VacantJobs, 0);
    registry.RegisterField(kContext, 543, HonoursList, 0);
    registry.RegisterField(kContext, 544, HonourCompetition, 0);
    registry.RegisterField(kContext, 545, HonourSeason<kFirstGameYear>, 0);
    registry.RegisterField(kContext, 546, HonourSeason<1>, 0);
    registry.RegisterField(kContext, 547, HonourClub, 0);
    registry.RegisterField(kContext, 548, HonourTrophy, 0);
    registry.RegisterField(kContext, 580, CareerEarnings, 0);
    registry.RegisterField(kContext, 586, UserFullName, 0);
    registry.RegisterField(kContext, 678, RecordTransfer<true>, 0);
    registry.RegisterField(kContext, 679, RecordTransfer<false>, 0);
}

// Registers into context 4 while its callback stays private to this file. It is not in the table
// of registrars, so the field exists only once another registrar calls this function.
void RegisterNewManagerClubField(ui::cUI_DataRegistry& registry) {
    registry.RegisterField(4, 164, NewManagerClub, 0);
}

}  // namespace varnok::frontend
