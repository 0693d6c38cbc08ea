// Any person or a club's chairman through one set of fields, and the staff
// search list (context 14); a country, the country lists and the main
// countries' switches and pictures (context 11; 165 with context 17).
#include <cstdint>
#include <cstdio>

#include "base/object_types.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "economy/contract.h"
#include "economy/contract_list.h"
#include "economy/money_formatter.h"
#include "frontend/field_format.h"
#include "frontend/person_search_filters.h"
#include "inbox/standing/manager_standing.h"
#include "people/club.h"
#include "people/person.h"
#include "people/player.h"
#include "people/player_value.h"
#include "people/portrait_name.h"
#include "people/staff.h"
#include "ui/elements/row_source.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"
#include "world/staff_tables.h"

namespace varnok::frontend {

namespace {

// Answers UI field requests about people and countries. A handler typically resolves the request's
// inputRef to a game object, writes text, number, picture and resultRef back into the same request
// and returns 1, or returns 0 when the object can't be found. A chairman has no Person object, so
// handlers that serve him test for him first and read his figures from his Club. List handlers
// fill the request's row source with references instead. With a non-zero mode, the country
// switches and the new manager's country also change shared state. The Register functions bind the
// handlers to their context and field numbers.
constexpr std::uint16_t kFirstYouthCandidate = 50000;

// A chairman's reference carries the index of his club, which is why refs::GetClub can take it
// directly. Index 0 means no chairman: such a reference fails this test and goes on to the
// ordinary person lookup.
bool IsChairmanInput(ObjectRef ref) {
    return ref.type == ObjectType::kChairman && ref.index != 0;
}

void SetPortrait(ui::cUI_FieldRequest& request, ObjectRef ref) {
    PortraitName(request.iconName.data(), request.iconName.size(), ref, 50);
}

// ---------------------------------------------------------------------------
// Context 14: a person or a chairman.

std::int32_t PersonName(ui::cUI_FieldRequest* request) {
    const ObjectRef input = request->inputRef;
    if (IsChairmanInput(input)) {
        const Club* club = refs::GetClub(input);
        if (!club) return 0;
        // The chairman's names are two strings on the club, so they are joined here instead of
        // coming from GetFullName as for a person.
        request->Format("%s %s", club->ChairmanFirstName().c_str(), club->ChairmanSurname().c_str());
        request->resultRef = input;
        SetPortrait(*request, input);
        return 1;
    }
    const Person* person = refs::ToPerson(input);
    if (!person) return 0;
    char name[128] = {};
    // Players get the short name in the colour of their position group; everyone else gets the
    // full name and keeps the colour the request came with. The alpha that GroupColour returns
    // lands in a local and is dropped, so a player's name is always drawn with alpha 255.
    if (input.type == ObjectType::kPlayer) {
        person->GetShortName(name, sizeof name);
        std::uint8_t alpha = 255;
        static_cast<const Player*>(person)->GetPosition().GroupColour(
            &alpha, &request->colour[0], &request->colour[1], &request->colour[2]);
        request->colour[3] = 255;
    } else {
        person->GetFullName(name, sizeof name);
        // Neither a user manager nor a player gets a portrait from this field: the manager is
        // excluded here, and players took the other branch.
        if (input.type != ObjectType::kUserManager) SetPortrait(*request, person->GetRef());
    }
    request->SetText(name);
    request->resultRef = person->GetRef();
    return 1;
}

std::int32_t PersonAge(ui::cUI_FieldRequest* request) {
    if (IsChairmanInput(request->inputRef)) {
        const Club* club = refs::GetClub(request->inputRef);
        if (!club) return 0;
        SetNumber(*request, club->ChairmanFigureA());
        return 1;
    }
    const Person* person = refs::ToPerson(request->inputRef);
    if (!person) return 0;
    SetNumber(*request, static_cast<std::int32_t>(person->GetAge()));
    request->resultRef = person->GetRef();
    return 1;
}

std::int32_t PersonAbility(ui::cUI_FieldRequest* request) {
    const Person* person = refs::ToPerson(request->inputRef);
    if (!person) return 0;
    SetNumber(*request, person->GetAbility());
    request->resultRef = person->GetRef();
    return 1;
}

// For a person the two outputs differ: value holds the ability as a number while the text holds
// its wording. A chairman has only a number, so SetNumber serves him.
std::int32_t PersonAbilityText(ui::cUI_FieldRequest* request) {
    if (IsChairmanInput(request->inputRef)) {
        const Club* club = refs::GetClub(request->inputRef);
        if (!club) return 0;
        SetNumber(*request, club->ChairmanFigureB());
        request->resultRef = request->inputRef;
        return 1;
    }
    const Person* person = refs::ToPerson(request->inputRef);
    if (!person) return 0;
    request->value = person->GetAbility();
    request->SetText(person->GetAbilityText());
    request->resultRef = person->GetRef();
    return 1;
}

std::int32_t PersonKind(ui::cUI_FieldRequest* request) {
    if (IsChairmanInput(request->inputRef)) {
        const char* name = refs::GetTypeName(request->inputRef);
        // The type name can be null, and the text functions need a real string, so an empty one
        // stands in.
        request->SetText(name ? name : "");
        return 1;
    }
    const Person* person = refs::ToPerson(request->inputRef);
    if (!person) return 0;
    const char* name = refs::GetTypeName(person->GetRef());
    request->Format("%s", name ? name : "");
    request->resultRef = person->GetRef();
    return 1;
}

std::int32_t PersonShortName(ui::cUI_FieldRequest* request) {
    const Person* person = refs::ToPerson(request->inputRef);
    if (!person) return 0;
    char name[128] = {};
    person->GetShortName(name, sizeof name);
    request->SetText(name);
    request->resultRef = person->GetRef();
    return 1;
}

std::int32_t PersonBirthDate(ui::cUI_FieldRequest* request) {
    const Person* person = refs::ToPerson(request->inputRef);
    if (!person) return 0;
    request->value = static_cast<std::int32_t>(person->GetBirthDate());
    SetDate(*request, GameClock::kNumeric, person->GetBirthDate());
    request->resultRef = person->GetRef();
    return 1;
}

// Three outcomes: a chairman gives the club his reference resolves to, a person with a club gives
// that club, and a person without one gives "-" with an empty resultRef and still returns 1. Only
// an unresolved input or a missing world returns 0.
std::int32_t PersonClub(ui::cUI_FieldRequest* request) {
    if (IsChairmanInput(request->inputRef)) {
        const Club* club = refs::GetClub(request->inputRef);
        if (!club) return 0;
        request->Format("%s", club->GetName());
        request->resultRef = club->m_ref;
        return 1;
    }
    const Person* person = refs::ToPerson(request->inputRef);
    GameWorld* world = CurrentWorld();
    if (!person || !world) return 0;
    const ObjectRef clubRef = person->GetClubRef();
    // The index is checked against the table before the lookup: slot 0 is not a club, and the last
    // valid index is SlotCount() - 1. With 500 slots, 1 to 499 pass, while 0 and 500 end in the
    // dash below.
    const Club* club = clubRef.IsClub() && clubRef.index >= 1 && clubRef.index < world->Clubs().SlotCount()
                           ? refs::ToClub(clubRef)
                           : nullptr;
    if (!club) {
        request->SetText("-");
        request->resultRef = {};
        return 1;
    }
    request->Format("%s", club->GetName());
    request->resultRef = club->m_ref;
    return 1;
}

// One field with three meanings: the chairman's money figure, a player's value, or the base wage
// of any other person. The input's type decides, so code that reads value must know which kind of
// person it asked about.
std::int32_t PersonWageOrValue(ui::cUI_FieldRequest* request) {
    const ObjectRef input = request->inputRef;
    if (IsChairmanInput(input)) {
        const Club* club = refs::GetClub(input);
        if (!club) return 0;
        request->value = club->ChairmanMoneyFigure();
        request->SetText(club->ChairmanMoneyText().c_str());
        request->resultRef = input;
        return 1;
    }
    Person* person = refs::ToPerson(input);
    if (!person) return 0;
    request->resultRef = person->GetRef();
    const MoneyFormatter* money = GetMoneyFormatter();
    if (input.type == ObjectType::kPlayer) {
        // GetValue is called on a non-const player, which is why the person is fetched without
        // const here, unlike in the neighbouring handlers.
        auto* player = static_cast<Player*>(person);
        const ObjectRef club = player->GetClubRef();
        // A value is shown only for a player with a club whose index lies below
        // kFirstYouthCandidate. Index 49999 at a club is valued; index 50000 gets "-" and 0, as
        // does a player without a club.
        if (club.IsClub() && !club.IsNull() && player->GetRef().index < kFirstYouthCandidate) {
            request->value = GetValue(*player);
            // Without a money formatter the text is empty, but value already holds the amount.
            request->SetText(money ? money->Format(request->value, 0) : "");
        } else {
            request->SetText("-");
            request->value = 0;
        }
        return 1;
    }
    request->value = person->GetBaseWage();
    // The wage text is written straight into the request's buffer, so the buffer's own size has to
    // go along as the limit.
    person->GetWageText(request->text.data(), request->text.size());
    return 1;
}

std::int32_t PersonContractEnd(ui::cUI_FieldRequest* request) {
    const ObjectRef input = request->inputRef;
    const Person* person = refs::ToPerson(input);
    GameWorld* world = CurrentWorld();
    if (!person || !world) return 0;
    // resultRef is set before the branches, so it names the person even when there is no end date
    // to show.
    request->resultRef = person->GetRef();
    if (input.type != ObjectType::kPlayer) {
        person->GetContractEndText(request->text.data(), request->text.size());
        return 1;
    }
    const std::uint32_t end = static_cast<const Player*>(person)->GetContractEnd();
    request->value = static_cast<std::int32_t>(end);
    // An end date of 0 means the player has no contract end. It is caught here so that 0 is never
    // formatted as a date; value still carries the 0.
    if (end != 0) {
        SetDate(*request, GameClock::kDashed, end);
    } else {
        request->SetText("-");
    }
    return 1;
}

std::int32_t PersonStatus(ui::cUI_FieldRequest* request) {
    const Person* person = refs::ToPerson(request->inputRef);
    if (!person) return 0;
    request->value = 0;
    person->GetStatusText(request->text.data(), request->text.size());
    // A person with nothing to report gets a single space, so this field never hands back an empty
    // text.
    if (request->text[0] == '\0') request->SetText(" ");
    request->resultRef = person->GetRef();
    return 1;
}

std::int32_t PersonConfidence(ui::cUI_FieldRequest* request) {
    const ObjectRef input = request->inputRef;
    // This field takes a club as well as a chairman, so it can't use IsChairmanInput. Both lead to
    // the same club and the same opinion.
    if ((input.type == ObjectType::kChairman || input.type == ObjectType::kClub) && input.index != 0) {
        const Club* club = refs::GetClub(input);
        if (!club) return 0;
        SetNumber(*request, club->ChairmanOpinion());
        // Whichever of the two came in, the result names the chairman: a club reference with index
        // 12 comes back as the chairman reference with index 12.
        request->resultRef = ObjectRef{input.index, ObjectType::kChairman};
        return 1;
    }
    const Person* person = refs::ToPerson(input);
    if (!person) return 0;
    SetNumber(*request, person->GetConfidence());
    request->resultRef = person->GetRef();
    return 1;
}

// The mean of two standing scores, in single precision and truncated.
std::int32_t PersonStandingAverage(ui::cUI_FieldRequest* request) {
    // The zero is written first, so the early exits below still leave a valid answer. This handler
    // returns 1 on every path, even for an input it can't resolve.
    request->SetText("0");
    request->value = 0;
    const ObjectRef input = request->inputRef;
    GameWorld* world = CurrentWorld();
    std::int32_t first = 0;
    bool resolved = false;
    switch (input.type) {
        case ObjectType::kPlayer:
            // The first of two neighbouring questions: players are scored on 2 and 3, the staff
            // types below on 0 and 1, because first keeps its initial 0 there.
            first = 2;
            resolved = refs::ToPlayerUnchecked(input) != nullptr;
            break;
        case ObjectType::kScout:
            resolved = refs::ToScout(input) != nullptr;
            break;
        case ObjectType::kCoach:
            resolved = refs::ToCoach(input) != nullptr;
            break;
        case ObjectType::kPhysio:
            resolved = refs::ToPhysio(input) != nullptr;
            break;
        case ObjectType::kCommercialManager:
            resolved = refs::ToCommercialManager(input) != nullptr;
            break;
        default:
            request->Format("%d", 0);
            return 1;
    }
    // The score lambda dereferences world and asks about input, so both must be known to exist
    // before it runs.
    if (!resolved || !world) return 1;
    const auto score = [&](std::int32_t question) {
        // The score is the opinion turned round: an opinion of 30 scores 70. Opinions above 100
        // would go negative and are held at 0, but nothing limits the score at the top.
        const float s = 100.0f - world->Standing().GetQuestionOpinion(input, question);
        return s < 0.0f ? 0.0f : s;
    };
    // Opinions of 30 and 45 score 70 and 55; the mean 62.5 is cut to 62 by the cast, not rounded.
    SetNumber(*request, static_cast<std::int32_t>((score(first) + score(first + 1)) * 0.5f));
    return 1;
}

std::int32_t PersonNationality(ui::cUI_FieldRequest* request) {
    const ObjectRef input = request->inputRef;
    ObjectRef countryRef{};
    // Stays null for a chairman, whose nationality is taken from his club's country. The range
    // check further down uses this to tell the two cases apart.
    const Person* person = nullptr;
    if (IsChairmanInput(input)) {
        const Club* club = refs::GetClub(input);
        if (!club) return 0;
        countryRef = club->m_country;
    } else {
        person = refs::ToPerson(input);
        if (!person) return 0;
        countryRef = person->GetCountryRef();
    }
    GameWorld* world = CurrentWorld();
    // A missing country, a reference of another type and a missing world all give the dash and an
    // empty resultRef, yet still count as answered.
    if (countryRef.IsNull() || countryRef.type != ObjectType::kCountry || !world) {
        request->SetText("-");
        request->resultRef = {};
        return 1;
    }
    // A person's country index past the table ends here before the lookup. The request keeps the
    // contents it came with, and no dash is written.
    if (person && countryRef.index >= world->Countries().SlotCount()) return 1;
    const Country* country = refs::ToCountry(countryRef);
    if (!country) return 1;
    request->SetText(country->GetNationality());
    request->resultRef = country->ref;
    SetFlagPicture(*request, country->ref.index);
    return 1;
}

// The staff search: the people of the staff tables who pass its filter.
template <typename Table, typename Item>
void AppendPassing(Table& table, RefList& rows, std::int32_t (*filter)(void*, const Item&)) {
    // Item is the type the filter takes, not necessarily the table's own: scouts and commercial
    // managers are walked as Person because they share StaffPersonSearchFilter, while physios and
    // coaches have filters of their own. Rows are appended, so several tables can feed one list in
    // turn.
    table.ForEach([&](Item& item) {
        if (filter(nullptr, item)) rows.Add(item.GetRef());
        return 0;
    });
}

std::int32_t StaffSearchList(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    // The row source has to be created before GetRefRows is asked for its list, and the list needs
    // its room allocated before the first Add.
    if (!world || !request->source || !request->source->CreateRowSource(1)) return 0;
    RefList* rows = request->source->GetRefRows();
    if (!rows || !rows->Allocate(1000)) return 0;
    const std::int32_t kind = StaffSearch().staffKind;
    const auto scouts = [&] {
        AppendPassing<ScoutTable, Person>(world->Scouts(), *rows, StaffPersonSearchFilter);
    };
    const auto physios = [&] {
        AppendPassing<PhysioTable, Physio>(world->Physios(), *rows, PhysioSearchFilter);
    };
    const auto commercial = [&] {
        AppendPassing<CommercialManagerTable, Person>(world->CommercialManagers(), *rows,
                                                      StaffPersonSearchFilter);
    };
    const auto coaches = [&] {
        AppendPassing<CoachTable, Coach>(world->Coaches(), *rows, CoachSearchFilter);
    };
    // Kind 55 takes all four tables, and the order of these calls is the order of the groups in
    // the list. Kinds 56 to 59 all read the coach table without distinction here, so any
    // difference between them has to come from CoachSearchFilter. A kind outside 55 to 62 leaves
    // the list empty but still returns 1.
    if (kind == 55) {
        scouts();
        physios();
        commercial();
        coaches();
    } else if (kind >= 56 && kind <= 59) {
        coaches();
    } else if (kind == 60) {
        physios();
    } else if (kind == 61) {
        commercial();
    } else if (kind == 62) {
        scouts();
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Context 11: countries.

bool WriteCountry(ui::cUI_FieldRequest& request, const Country* country, bool nationality) {
    // A missing country resets text, value, reference and picture together, so nothing from an
    // earlier answer stays in the request. The false result is for callers that care; the name and
    // nationality fields ignore it and show the dash.
    if (!country) {
        request.SetText("-");
        request.value = 0;
        request.resultRef = {};
        SetNoPicture(request);
        return false;
    }
    request.SetText(nationality ? country->GetNationality() : country->GetName());
    SetFlagPicture(request, country->ref.index);
    request.resultRef = country->ref;
    return true;
}

std::int32_t CountryName(ui::cUI_FieldRequest* request) {
    WriteCountry(*request, refs::GetCountry(request->inputRef), false);
    return 1;
}

std::int32_t CountryNationality(ui::cUI_FieldRequest* request) {
    WriteCountry(*request, refs::GetCountry(request->inputRef), true);
    return 1;
}

// The figure is chosen by a template argument, so each instantiation is a plain function with the
// signature RegisterField takes. The figure function gets the country's index, not the request.
template <std::int32_t (*Figure)(std::int32_t)>
std::int32_t CountryFigure(ui::cUI_FieldRequest* request) {
    const Country* country = refs::GetCountry(request->inputRef);
    if (!country) return 0;
    SetNumber(*request, Figure(country->ref.index));
    request->resultRef = country->ref;
    return 1;
}

// A main country's two figures; 0 for any other country.
std::int32_t MainCountryFigureA(std::int32_t index) {
    const MainCountryFigures* figures = MainCountryFiguresOf(index);
    return figures ? figures->figureA : 0;
}

std::int32_t MainCountryFigureB(std::int32_t index) {
    const MainCountryFigures* figures = MainCountryFiguresOf(index);
    return figures ? figures->figureB : 0;
}

// The country's n-th cup definition (type 38).
template <std::int32_t N>
std::int32_t CountryCup(ui::cUI_FieldRequest* request) {
    const Country* country = refs::GetCountry(request->inputRef);
    GameWorld* world = CurrentWorld();
    if (!country || !world) return 0;
    // Counts this country's cups in slot order. N counts from 0: for N = 1 the first match
    // compares 0 with 1, raises seen to 1 and is passed over; the second compares 1 with 1 and is
    // written. With fewer cups than that, the loop runs out, nothing is written and the result is
    // still 1.
    std::int32_t seen = 0;
    const CompetitionDefinitionTable& definitions = world->Definitions();
    // Slot 0 is skipped, and slots can be empty, hence the null test before the type is read.
    for (std::int32_t i = 1; i < definitions.SlotCount(); ++i) {
        const CompetitionDefinition* definition = definitions.GetItem(i);
        if (!definition || definition->GetRef().type != ObjectType::kCupDefinition) continue;
        if (definition->Country().index != country->ref.index) continue;
        if (seen++ != N) continue;
        request->Format("%s", definition->GetName());
        request->resultRef = definition->GetRef();
        break;
    }
    return 1;
}

// The country is fixed by the template argument and the request's inputRef plays no part, so each
// switch needs a registration of its own.
template <std::uint16_t Index>
std::int32_t PlaySwitch(ui::cUI_FieldRequest* request) {
    GameWorld* world = CurrentWorld();
    Country* country = world ? world->Countries().GetItem(Index) : nullptr;
    if (!country) return 0;
    // A non-zero mode flips the flag; mode 0 only reads it. The value is taken afterwards, so a
    // press already reports the new state: an active country goes from 1 to 0 in the same call.
    if (request->mode != 0) country->flags ^= Country::kFlagActive;
    request->value = (country->flags & Country::kFlagActive) != 0 ? 1 : 0;
    request->resultRef = country->ref;
    return 1;
}

// A country index with its rectangle on the picture page, in pixels; SetPagePicture turns the
// pixels into texture coordinates.
struct CountryPicture {
    std::uint16_t country;
    float left, top, right, bottom;
};

// Six tiles in two rows of three, each 63 by 53 pixels. Columns start 65 pixels apart (1, 66, 131)
// and rows 55 apart (27, 82), which leaves a gap between tiles.
constexpr CountryPicture kCountryPictures[] = {
    {country::kAlbrenn, 1, 27, 64, 80},    {country::kVallonde, 66, 27, 129, 80},
    {country::kHestria, 131, 27, 194, 80}, {country::kTavoria, 1, 82, 64, 135},
    {country::kNorvale, 66, 82, 129, 135}, {country::kCastelvera, 131, 82, 194, 135},
};
// Used when the request names no country. Its country index 0 is never compared, since this entry
// is not part of the table above.
constexpr CountryPicture kNoCountryPicture{0, 159, 178, 222, 231};

void SetPagePicture(ui::cUI_FieldRequest& request, const CountryPicture& p) {
    // The divisor 256 is the page size in pixels, so the rectangles hold only for a page of that
    // size. A left edge of 66 becomes 66 / 256, about 0.258, and a bottom of 80 becomes 0.3125.
    request.iconPage = 2;
    request.iconUV = {p.left / 256.0f, p.top / 256.0f, p.right / 256.0f, p.bottom / 256.0f};
}

std::int32_t MainCountryPicture(ui::cUI_FieldRequest* request) {
    const Country* country = refs::GetCountry(request->inputRef);
    if (!country) {
        request->SetText(LanguageText(703));
        SetPagePicture(*request, kNoCountryPicture);
        return 1;
    }
    // Text and reference are written before the search, so a country without a tile has both
    // filled in although the handler then returns 0.
    request->SetText(country->GetNationality());
    request->resultRef = country->ref;
    for (const CountryPicture& p : kCountryPictures) {
        if (p.country != country->ref.index) continue;
        SetPagePicture(*request, p);
        return 1;
    }
    return 0;
}

std::int32_t CountryList(ui::cUI_FieldRequest* request, bool activeOnly) {
    GameWorld* world = CurrentWorld();
    if (!world || !request->source || !request->source->CreateRowSource(1)) return 0;
    RefList* rows = request->source->GetRefRows();
    // The active list gets a fixed 20 rows, while the full list gets one for every slot of the
    // country table and so can't outgrow it.
    if (!rows || !rows->Allocate(activeOnly ? 20 : world->Countries().SlotCount())) return 0;
    if (activeOnly) {
        world->Countries().ListActiveCountries(*rows);
    } else {
        world->Countries().ListForLanguage(*rows, world->Language());
    }
    return 1;
}

std::int32_t AllCountries(ui::cUI_FieldRequest* request) {
    return CountryList(request, false);
}
std::int32_t ActiveCountries(ui::cUI_FieldRequest* request) {
    return CountryList(request, true);
}

std::int32_t NewManagerCountry(ui::cUI_FieldRequest* request) {
    const Country* country = refs::GetCountry(request->inputRef);
    if (!country) return 0;
    WriteCountry(*request, country, false);
    // Showing the country and choosing it share this handler: only a non-zero mode stores it with
    // the logged user. The null test above keeps an unresolved country from overwriting an earlier
    // choice.
    if (request->mode != 0) GetLoggedUser().countryRef = country->ref;
    return 1;
}

}  // namespace

void RegisterFieldsContext14(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 14;
    registry.RegisterField(kContext, 16, PersonName, 0);
    registry.RegisterField(kContext, 17, PersonAge, 0);
    registry.RegisterField(kContext, 18, PersonAbility, 0);
    registry.RegisterField(kContext, 20, PersonAbilityText, 0);
    registry.RegisterField(kContext, 21, PersonKind, 0);
    registry.RegisterField(kContext, 218, PersonShortName, 0);
    registry.RegisterField(kContext, 219, PersonBirthDate, 0);
    registry.RegisterField(kContext, 220, PersonClub, 0);
    registry.RegisterField(kContext, 111, PersonWageOrValue, 0);
    registry.RegisterField(kContext, 112, PersonContractEnd, 0);
    registry.RegisterField(kContext, 225, PersonStatus, 0);
    registry.RegisterField(kContext, 588, PersonConfidence, 0);
    registry.RegisterField(kContext, 333, PersonStandingAverage, 0);
    registry.RegisterField(kContext, 19, PersonNationality, 0);
    registry.RegisterField(kContext, 15, StaffSearchList, 0);
}

void RegisterFieldsContext11(ui::cUI_DataRegistry& registry) {
    constexpr std::int32_t kContext = 11;
    registry.RegisterField(kContext, 83, CountryName, 0);
    registry.RegisterField(kContext, 86, CountryNationality, 0);
    registry.RegisterField(kContext, 84, CountryFigure<MainCountryFigureA>, 0);
    registry.RegisterField(kContext, 85, CountryFigure<MainCountryFigureB>, 0);
    registry.RegisterField(kContext, 29, CountryCup<0>, 0);
    registry.RegisterField(kContext, 30, CountryCup<1>, 0);
    // The switch numbers don't follow the order of the picture table: Tavoria is 163, Norvale 162
    // and Castelvera 161.
    registry.RegisterField(kContext, 158, PlaySwitch<country::kAlbrenn>, 0);
    registry.RegisterField(kContext, 159, PlaySwitch<country::kVallonde>, 0);
    registry.RegisterField(kContext, 160, PlaySwitch<country::kHestria>, 0);
    registry.RegisterField(kContext, 163, PlaySwitch<country::kTavoria>, 0);
    registry.RegisterField(kContext, 162, PlaySwitch<country::kNorvale>, 0);
    registry.RegisterField(kContext, 161, PlaySwitch<country::kCastelvera>, 0);
    registry.RegisterField(kContext, 224, MainCountryPicture, 0);
    registry.RegisterField(kContext, 82, AllCountries, 0);
    registry.RegisterField(kContext, 34, ActiveCountries, 0);
}

// This field belongs to context 17, so registering context 11 does not bring it along; it has to
// be registered by its own call.
void RegisterNewManagerCountryField(ui::cUI_DataRegistry& registry) {
    registry.RegisterField(17, 165, NewManagerCountry, 0);
}

}  // namespace varnok::frontend
