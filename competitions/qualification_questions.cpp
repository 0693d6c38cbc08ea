/*
 * Answers numbered yes/no questions about one club row and two competitions, C and S, such as
 * whether the club already stands in C or plays in Europe. QualificationQuestionFor turns a number
 * into an instance of Ask, which packs its arguments into Args and runs the question's body. Some
 * answers change state: questions 13, 16 and 19 keep a quota in S's end counters, and question 6
 * sets a bit in C's. Their answers depend on earlier calls, and a quota must be started by its
 * first row.
 */
#include "competitions/qualification_questions.h"

#include "competitions/competition_definition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_services.h"
#include "people/club.h"
#include "world/country.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

using Row = CompetitionTableRow;

// A quota value that means "no limit" (question 19).
constexpr std::int32_t kNoLimit = 999;
// Fixed stages the questions look at.
constexpr std::int32_t kNodeFirstTwelve = 468;
constexpr std::int32_t kNodeEuropeanEntry = 2010;
// The main league of a country without one of its own.
constexpr std::int32_t kDefaultMainLeague = 1;

struct Args {
    Competition* c;
    Competition* s;
    ObjectRef club;
    std::int32_t p;
};

bool InC(const Args& a) {
    return a.c->Table().ContainsClub(a.club);
}

bool InEurope(ObjectRef club) {
    const CompetitionDefinitionTable* table = CurrentDefinitionTable();
    return table && table->IsClubInEuropeanCompetition(club);
}

const CompetitionDefinition* DefinitionById(std::int32_t id) {
    return FindDefinition(ObjectRef(static_cast<std::uint16_t>(id), 0));
}

bool DefinitionHolds(std::int32_t id, ObjectRef club, bool lastYear) {
    const CompetitionDefinition* definition = DefinitionById(id);
    return definition && definition->HasClub(club, lastYear);
}

Competition* Node(std::int32_t id) {
    const CompetitionSystem* system = CurrentCompetitionSystem();
    return system ? system->GetCompetition(id) : nullptr;
}

bool NodeHolds(std::int32_t id, ObjectRef club, bool lastYear) {
    const Competition* node = Node(id);
    // A missing node holds nobody, so a question that negates this answer, as 16 and 18 do, does
    // not refuse the club on its account.
    if (!node) return false;
    return (lastYear ? node->LastYearTable() : node->Table()).ContainsClub(club);
}

// S's definition is missing (true) or active.
bool MissingOrActive(const Competition& s) {
    const CompetitionDefinition* definition = s.GetDefinition();
    return !definition || definition->IsActive();
}

std::int32_t CountryOf(const Competition& s) {
    const CompetitionDefinition* definition = s.GetDefinition();
    return definition ? definition->Country().index : 0;
}

// The per-country place limit of questions 11 and 17 (last year's table)
// and 12 (this year's); 0 for a country without one.
std::int32_t PlaceLimit(std::int32_t country, bool thisYear) {
    const MainCountryFigures* figures = MainCountryFiguresOf(country);
    if (!figures) return 0;
    return thisYear ? figures->winnerPlacesThisYear : figures->winnerPlacesLastYear;
}

// The running competition of a country's main league; null when the world
// has none of that definition (a main country without its league, such as
// Norvale in the sample): question 6 then has no band to pass over, and
// question 17 finds no place of the European winner.
Competition* MainLeagueCompetition(std::int32_t country) {
    const CompetitionSystem* system = CurrentCompetitionSystem();
    return system ? system->FindByDefinitionId(MainLeagueDefinitionOf(country)) : nullptr;
}

// Rows of the this-year tables of every competition of the definition
// whose club is in a European competition.
std::int32_t CountInEurope(std::int32_t definitionId) {
    const CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system) return 0;
    std::int32_t n = 0;
    for (std::int32_t i = 1; i < system->SlotCount(); ++i) {
        const Competition* competition = system->GetCompetition(i);
        if (!competition || competition->Definition().index != definitionId) continue;
        const CompetitionTable& table = competition->Table();
        for (std::int32_t slot = 1; slot < table.SlotCount(); ++slot) {
            const Row* row = table.RowAt(slot);
            if (row && InEurope(row->Club())) ++n;
        }
    }
    return n;
}

// The quota counters of a source: the first holds the quota, the second
// the clubs passed so far. When the quota is used up both restart at 0.
bool QuotaUsedUp(Competition& s, bool unlimited) {
    // With a quota of 2, two clubs pass and the next call finds 2 against 2, clears both counters
    // and answers true. 0 against 0 is used up as well, so later limited calls also answer true
    // until a new quota is set.
    if (unlimited || s.EndCounter(1) < s.EndCounter(0)) return false;
    s.SetEndCounter(0, 0);
    s.SetEndCounter(1, 0);
    return true;
}

void CountPassed(Competition& s) {
    s.SetEndCounter(1, s.EndCounter(1) + 1);
}

const Club* WinnerClub() {
    return refs::ToClub(EuropeanWinner());
}

std::int32_t Q1(const Args& a) {
    return !InC(a) && InEurope(a.club);
}
std::int32_t Q2(const Args& a) {
    return !InC(a) && !InEurope(a.club);
}

// The user's club passes whatever p is, and its presence in S lowers the limit for the others. In
// question 3, with the user's club at p 15, p 1 to 11 and the user's club pass, twelve in all.
std::int32_t UserLimited(const Args& a, std::int32_t limit, std::int32_t limitWithUser) {
    const ObjectRef user = CurrentUserClub();
    if (!user.IsNull() && user.Equals(a.club)) return 1;
    const bool userInS = !user.IsNull() && a.s->Table().ContainsClub(user);
    return a.p <= (userInS ? limitWithUser : limit);
}
std::int32_t Q3(const Args& a) {
    return UserLimited(a, 12, 11);
}
std::int32_t Q5(const Args& a) {
    return UserLimited(a, 14, 13);
}

std::int32_t Q6(const Args& a) {
    const CompetitionDefinition* sDefinition = a.s->GetDefinition();
    // Counter 0 of C is a set of bits here, not a quota: 2 for a source of definition 29, 1 for
    // other sources. Once its bit is set, further clubs from such a source are refused.
    const std::int32_t bit = sDefinition && sDefinition->Id() == 29 ? 2 : 1;
    if ((a.c->EndCounter(0) & bit) != 0) return 0;
    const std::int32_t country = CountryOf(*a.s);
    // First and last row, both included, of the band in last year's main league table whose clubs
    // are passed over. Row 4 is outside the default band but inside 4 to 5 and 3 to 5.
    std::int32_t first = 5, last = 6;
    if (country == country::kVallonde || country == country::kHestria) {
        first = 4;
        last = 5;
    } else if (country == country::kNorvale) {
        first = 3;
        last = 5;
    }
    if (DefinitionHolds(CompetitionDefinition::kEuropeanFirst, a.club, false) ||
        NodeHolds(kNodeEuropeanEntry, a.club, true) || InC(a)) {
        return 0;
    }
    if (const Competition* league = MainLeagueCompetition(country)) {
        const std::int32_t at = league->LastYearTable().GetClubRowIndex(a.club);
        if (at >= first && at <= last) return 0;
    }
    // Marked only after the last test, so a refused club leaves the question open for the next
    // one. The OR keeps the other bit: 1 with 2 added gives 3.
    a.c->SetEndCounter(0, a.c->EndCounter(0) | bit);
    return 1;
}

std::int32_t Q7(const Args& a) {
    const CompetitionDefinition* definition = a.s->GetDefinition();
    return !InC(a) && definition && !definition->IsActive();
}
// Not the plain opposite of question 7: a source without a definition gets 0 from both.
std::int32_t Q8(const Args& a) {
    const CompetitionDefinition* definition = a.s->GetDefinition();
    return !InC(a) && definition && definition->IsActive();
}
std::int32_t Q9(const Args& a) {
    return !InC(a) && !DefinitionHolds(CompetitionDefinition::kEuropeanFirst, a.club, false);
}
std::int32_t Q10(const Args& a) {
    const ObjectRef winner = EuropeanWinner();
    return !InC(a) && !winner.IsNull() &&
           DefinitionHolds(CompetitionDefinition::kEuropeanFirst, winner, false);
}

// Questions 11 and 12: the European winner takes a place of its league.
std::int32_t WinnerFromLeague(const Args& a, bool thisYear) {
    // Question 11 refuses an inactive definition and reads last year's table; question 12 refuses
    // an active one and reads this year's. A source that has a definition can thus get a yes from
    // only one of them.
    const CompetitionDefinition* definition = a.s->GetDefinition();
    if (definition && definition->IsActive() == thisYear) return 0;
    if (InC(a)) return 0;
    const ObjectRef winnerRef = EuropeanWinner();
    const Club* winner = refs::ToClub(winnerRef);
    if (!winner) return 1;
    const ObjectRef sDefinition = a.s->Definition();
    if (!winner->m_league.Equals(sDefinition)) return 1;
    const CompetitionTable& table = thisYear ? a.s->Table() : a.s->LastYearTable();
    const std::int32_t r = table.GetClubRowIndex(winnerRef);
    if (r == -1) return 1;
    // A winner within the limit, or a country without one, costs nobody a place. Otherwise the
    // club at the limit gives way: with limit 4 and the winner in row 9, p 4 is refused while p 3
    // and p 5 pass.
    const std::int32_t n = PlaceLimit(CountryOf(*a.s), thisYear);
    if (n == 0 || r <= n) return 1;
    return a.p != n;
}
std::int32_t Q11(const Args& a) {
    return WinnerFromLeague(a, false);
}
std::int32_t Q12(const Args& a) {
    return WinnerFromLeague(a, true);
}

std::int32_t Q13(const Args& a) {
    const std::int32_t country = CountryOf(*a.s);
    // These rows start the quota, so each must be asked before the rows that are to count against
    // it. The start comes ahead of the InC test because the club of that row may itself be in C. A
    // count of 0 lets nobody through.
    if ((country == country::kTavoria && a.p == 1) || (country == country::kAlbrenn && a.p == 16)) {
        const std::int32_t n = country == country::kTavoria
                                   ? CountInEurope(17) + CountInEurope(18)
                                   : CountInEurope(2) + CountInEurope(3) + CountInEurope(4);
        a.s->SetEndCounter(0, n);
        a.s->SetEndCounter(1, 0);
    }
    if (InC(a)) return 0;
    if (QuotaUsedUp(*a.s, false)) return 0;
    if (InEurope(a.club)) return 0;
    CountPassed(*a.s);
    return 1;
}

std::int32_t Q14(const Args& a) {
    if (InC(a)) return 0;
    const Club* winner = WinnerClub();
    // No winner means no here, whereas questions 11, 12 and 17 answer yes at this point.
    if (!winner) return 0;
    const std::int32_t country = winner->m_country.index;
    if (IsMainCountry(country)) return 0;
    for (std::int32_t excluded : {9, 25, 26, 38, 61, 65, 69, 73, 83, 88}) {
        if (country == excluded) return 0;
    }
    return 1;
}

std::int32_t Q15(const Args& a) {
    return !InC(a);
}

std::int32_t Q16(const Args& a) {
    if (a.p == 1) {
        a.s->SetEndCounter(0, 12);
        a.s->SetEndCounter(1, 0);
    }
    if (QuotaUsedUp(*a.s, false)) return 0;
    // The quota counts clubs that pass, not rows looked at: with p rising by one and three clubs
    // refused here, the twelfth pass falls on p 15.
    if (InC(a) || InEurope(a.club) || NodeHolds(kNodeFirstTwelve, a.club, false)) return 0;
    CountPassed(*a.s);
    return 1;
}

std::int32_t Q17(const Args& a) {
    const CompetitionDefinition* definition = a.s->GetDefinition();
    if ((definition && !definition->IsActive()) || InC(a)) return 0;
    const ObjectRef winnerRef = EuropeanWinner();
    const Club* winner = refs::ToClub(winnerRef);
    if (!winner) return 1;
    if (!definition || !winner->m_country.Equals(definition->Country())) return 1;
    const std::int32_t country = CountryOf(*a.s);
    if (!IsMainCountry(country)) return 1;
    const Competition* league = MainLeagueCompetition(country);
    // For this country last year's table decides only once the league is finished; until then, or
    // without such a league, the answer is yes.
    if (country == country::kCastelvera && (!league || !league->IsFinished())) return 1;
    const std::int32_t r = league ? league->LastYearTable().GetClubRowIndex(winnerRef) : -1;
    if (r == -1) return 0;
    return r <= PlaceLimit(country, false);
}

std::int32_t Q18(const Args& a) {
    return MissingOrActive(*a.s) && !InC(a) && !NodeHolds(kNodeEuropeanEntry, a.club, false);
}

std::int32_t Q19(const Args& a) {
    if (a.p == 1) {
        const Competition* second =
            CurrentCompetitionSystem() ? CurrentCompetitionSystem()->FindByDefinitionId(18) : nullptr;
        std::int32_t n = 0;
        if (second) {
            for (std::int32_t slot = 1; slot < second->Table().SlotCount(); ++slot) {
                const Row* row = second->Table().RowAt(slot);
                if (row && InEurope(row->Club())) ++n;
            }
        }
        // One club of definition 18 in Europe is enough for a quota of 13. The choice is kept in
        // S's counter, so the calls after p 1 know the unlimited case by the stored 999.
        a.s->SetEndCounter(0, n > 0 ? 13 : kNoLimit);
        a.s->SetEndCounter(1, 0);
    }
    if (QuotaUsedUp(*a.s, a.s->EndCounter(0) == kNoLimit)) return 0;
    if (InC(a) || InEurope(a.club)) return 0;
    CountPassed(*a.s);
    return 1;
}

std::int32_t Q20(const Args& a) {
    const CompetitionDefinition* definition = a.c->GetDefinition();
    return definition && definition->IsActive() && !definition->HasClub(a.club, false);
}

using Body = std::int32_t (*)(const Args&);

// The body is a template argument, so each question becomes a plain function that fits the table
// below. A null argument gives 0 before any counter is touched.
template <Body body>
std::int32_t Ask(Competition* c, Competition* s, CompetitionTableRow* r, std::int32_t p) {
    if (!c || !s || !r) return 0;
    return body(Args{c, s, r->Club(), p});
}

// The position is the question number, and 3 and 4 share one body. Inserting an entry renumbers
// those after it, and the bound in QualificationQuestionFor must match the last position.
constexpr QualificationQuestion kQuestions[] = {
    nullptr,  Ask<Q1>,  Ask<Q2>,  Ask<Q3>,  Ask<Q3>,  Ask<Q5>,  Ask<Q6>,
    Ask<Q7>,  Ask<Q8>,  Ask<Q9>,  Ask<Q10>, Ask<Q11>, Ask<Q12>, Ask<Q13>,
    Ask<Q14>, Ask<Q15>, Ask<Q16>, Ask<Q17>, Ask<Q18>, Ask<Q19>, Ask<Q20>,
};

}  // namespace

QualificationQuestion QualificationQuestionFor(std::int32_t k) {
    if (k < 1 || k > 20) return nullptr;
    return kQuestions[k];
}

std::int32_t MainLeagueDefinitionOf(std::int32_t country) {
    const MainCountryFigures* figures = MainCountryFiguresOf(country);
    return figures ? figures->mainLeague : kDefaultMainLeague;
}

ObjectRef EuropeanWinner() {
    const CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system) return ObjectRef();
    RefList finals;
    if (system->ListByDefinitionAndRoundType(
            Competition::kRoundFinal,
            ObjectRef(CompetitionDefinition::kEuropeanSecond, ObjectType::kCupDefinition), &finals) < 1) {
        return ObjectRef();
    }
    // The winner is the first club in last year's table of the first final listed; this year's
    // table plays no part. Without a final the reference is null.
    const Competition* final = system->GetCompetition(finals.At(0)->index);
    return final ? final->LastYearTable().GetClubAt(1) : ObjectRef();
}

}  // namespace varnok
