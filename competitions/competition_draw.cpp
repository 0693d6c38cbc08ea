// The draw: a competition's this-year table is filled with the clubs of its
// new season from other competitions' tables through its input entries,
// each club is told which competitions it plays in and paid its entry
// money, and the fixtures are made.

#include <string>

#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_log.h"
#include "competitions/competition_services.h"
#include "competitions/competition_system.h"
#include "competitions/fixture_system.h"
#include "economy/finance_ledger.h"
#include "economy/money.h"
#include "people/club.h"
#include "world/object_resolve.h"

namespace varnok {

namespace {

constexpr std::int32_t kArrowLine = 82;
// An input entry whose command has this value waits for the second pass of the draw, where it only
// fills places the first pass left free.
constexpr std::uint32_t kSecondPass = 2;
constexpr std::int32_t kEntryMoneyCategory = 28;
constexpr const char* kLastYearsLabel = "LAST YEARS TABLE";
constexpr const char* kThisYearsLabel = "THIS YEARS TABLE";

// The type is unsigned, so 0 needs the lower bound to be kept out. Draw asks this of both the
// drawn competition and its source to decide which of the source's tables is read.
bool IsLeagueRound(std::uint32_t roundType) {
    return roundType >= 1 && roundType <= 4;
}

// The first fixture of the definition, in date and kick-off order, that is
// not played yet; null when there is none.
const Fixture* FirstUnplayedFixture(const FixtureSystem& fixtures, ObjectRef definition) {
    // Nothing compares dates here: the result is the earliest fixture only because both lists are
    // walked from their heads, so it relies on the days and each day's fixtures being kept in
    // order.
    for (FixtureSystem::DayNode* day = fixtures.FirstDay(); day; day = day->next) {
        for (FixtureList::Node* node = day->item->First(); node; node = node->next) {
            const Fixture* fixture = node->item;
            if (!fixture->IsPlayed() && !fixture->IsFriendly() &&
                fixture->GetDefinitionRef().Equals(definition)) {
                return fixture;
            }
        }
    }
    return nullptr;
}

}  // namespace

// A human-managed club is paid through a posted transaction, while other clubs have their balance
// changed directly. A reference that resolves to no club, or an amount of 0, does nothing, so Draw
// can pass on the result of EntryMoney unchecked.
void PayCompetitionMoney(ObjectRef clubRef, std::int32_t amount) {
    Club* club = refs::ToClub(clubRef);
    if (!club || amount == 0) return;
    if (club->IsHumanManaged()) {
        PostClubTransaction(clubRef, ObjectRef(1, ObjectType::kLeagueDefinition), amount,
                            kEntryMoneyCategory);
    } else {
        // The sum is made in 64 bits so that a large balance cannot overflow before NarrowMoney
        // brings it back to the size of the stored field.
        club->m_money = NarrowMoney(static_cast<std::int64_t>(club->m_money) + amount);
    }
}

// The first kind that matches decides where the entry goes, so one call changes either the league
// and level or a single cup slot. Each slot holds one entry: a later round of the same cup
// overwrites the round type stored by an earlier one. A definition of no listed kind leaves the
// club as it was.
void RecordClubEntry(const Competition& competition, Club& club) {
    const CompetitionDefinition* definition = competition.GetDefinition();
    if (!definition) return;
    const CupEntry entry{static_cast<std::uint8_t>(definition->Id() & 0xFF),
                         static_cast<std::uint8_t>(competition.RoundType())};
    if (definition->IsLeague()) {
        club.m_league = definition->GetRef();
        club.SetLevel(static_cast<std::uint32_t>(definition->LeagueLevel()));
    } else if (definition->IsDomesticCup()) {
        club.m_cup_entries[0] = entry;
    } else if (definition->IsDomesticTrophy()) {
        club.m_cup_entries[1] = entry;
    } else if (definition->IsEuropean()) {
        club.m_cup_entries[2] = entry;
    }
}

// The two European ids are tested before the reference type, so they keep their own amounts and
// never reach the general cup amount. For the first of them a club entering the league round gets
// 5000000 and one entering another round 1000000. A competition with a play amount below 1 pays
// nothing.
std::int32_t EntryMoney(const Competition& competition) {
    const CompetitionDefinition* definition = competition.GetDefinition();
    if (!definition || competition.PlayAmount() < 1) return 0;
    if (definition->Id() == CompetitionDefinition::kEuropeanFirst) {
        return competition.RoundType() == Competition::kRoundLeague ? 5000000 : 1000000;
    }
    if (definition->Id() == CompetitionDefinition::kEuropeanSecond) return 250000;
    return definition->GetRef().type == ObjectType::kCupDefinition ? 100000 : 0;
}

// An inactive competition answers 1, as a finished draw does. 0 means the draw stopped: no current
// system, a table that could not be prepared, a missing row in an active source, or an unknown
// question. A stop inside the loops undoes nothing, so clubs handled before it keep their row,
// recorded entry and money.
std::int32_t Competition::Draw(const DayEntry&) {
    if (!IsActive()) return 1;
    CompetitionSystem* system = CurrentCompetitionSystem();
    if (!system) return 0;
    CompLog("\n\n");
    CompLogRule('>', kArrowLine, "\n");
    CompLog(">>>> DRAWING COMPETITION %s-%s [%d]\n", GetName(), RoundTypeName(RoundType()), GetRef().index);
    CompLog(">>>> ");
    CompLogRule('-', 75, "\n");

    const bool pool = RoundType() == kRoundPool;
    CompetitionDefinition* definition = GetDefinition();
    // Without one of these conditions the rows already in this year's table are kept and only the
    // later steps run. A final takes its clubs from its inputs every time, whatever its state.
    const bool drawsEntrants = (GetInputCount() > 0 && IsFinished()) || LastYearTable().RowCount() == 0 ||
                               RoundType() == kRoundFinal;
    if (drawsEntrants) {
        if (Table().PrepareForDraw(*this) != CompetitionTable::kOk) return 0;
        // A pool is left out here and again at GenerateFixtures below; the two tests belong
        // together, since a pool makes no new fixtures to replace removed ones.
        if (!pool) RemoveFixtures();
        const std::int32_t teamAmount = static_cast<std::int32_t>(TeamAmount());
        std::int32_t room = 0;
        for (const std::uint32_t pass : {0u, 1u}) {
            // Room can only be counted once the first pass has added all its clubs. With a team
            // amount of 32 and 29 rows after that pass, the second may add 3.
            if (pass == 1) room = teamAmount - Table().RowCount();
            for (const NodeEntry& input : GetInputs()) {
                // Entries with command 2 are passed over in pass 0, and all others in pass 1.
                if ((input.Command() == kSecondPass) != (pass == 1)) continue;
                if (pass == 1 && room <= 0) break;
                Competition* source = system->GetCompetition(input.nodeId);
                const std::int32_t first = static_cast<std::int32_t>(input.FirstPosition());
                const std::int32_t last = static_cast<std::int32_t>(input.LastPosition());
                for (std::int32_t p = first; p <= last; ++p) {
                    if (pass == 1 && room <= 0) break;
                    // A source that no longer exists gives no row, like an
                    // inactive source.
                    if (!source) continue;
                    // This year's table is read only when a round that is not a league, pool or
                    // European one draws from a league round. A league round fed by another league
                    // round reads last year's table instead.
                    const bool thisYear = !IsLeagueRound(RoundType()) && !pool && !IsEuropean() &&
                                          IsLeagueRound(source->RoundType());
                    const char* label = thisYear ? kThisYearsLabel : kLastYearsLabel;
                    CompetitionTableRow* row =
                        (thisYear ? source->Table() : source->LastYearTable()).RowAt(p);
                    if (!row) {
                        // An active source must have a row at every position asked for, so a gap
                        // fails the whole draw; an inactive one just supplies no club.
                        if (source->IsActive()) return 0;
                        continue;
                    }
                    const ObjectRef clubRef = row->Club();
                    if (input.Question() != 0) {
                        // A number that names no question (above 20, or an
                        // empty entry) cannot be answered: the draw fails.
                        QualificationQuestion question =
                            system->Questions().Get(static_cast<std::int32_t>(input.Question()));
                        if (!question) return 0;
                        // A club that fails its question is passed over without a replacement from
                        // beyond the entry's last position. The place it leaves can be filled by
                        // the second pass.
                        if (!question(this, source, row, p)) {
                            if (const Club* club = refs::ToClub(clubRef)) {
                                CompLog(
                                    "++++++++ NOT DRAWING entry [%s[%d]] Failed Question [%u] --> Comp "
                                    "[%s[%d]] "
                                    "--> From Comp [%s[%d]][%s] -- Table Pos's [%d] To [%d] - Pos [%d]\n",
                                    club->GetName(), clubRef.index, input.Question(),
                                    RoundTypeName(RoundType()), GetRef().index,
                                    RoundTypeName(source->RoundType()), source->GetRef().index, label, first,
                                    last, p);
                            } else {
                                CompLog(
                                    "++++++++ NOT DRAWING entry [NON PLUGGED IN CLUB[%d]] Failed Question "
                                    "[%u] "
                                    "--> Comp [%s[%d]] --> From Comp [%s[%d]][%s] -- Table Pos's [%d] To "
                                    "[%d] - "
                                    "Pos [%d]\n",
                                    clubRef.index, input.Question(), RoundTypeName(RoundType()),
                                    GetRef().index, RoundTypeName(source->RoundType()),
                                    source->GetRef().index, label, first, last, p);
                            }
                            continue;
                        }
                    }
                    // Clubs already in the table are skipped before room is reduced, so they use
                    // up no place. With room 2 and positions 1 to 4, where the club at 1 is
                    // already drawn, those at 2 and 3 are taken and 4 is not reached.
                    if (pass == 1) {
                        if (Table().ContainsClub(clubRef)) continue;
                        --room;
                    }
                    // A club the table refuses (already drawn, no free row,
                    // an empty id) is not drawn.
                    if (!Table().AddClub(clubRef)) continue;
                    Club* club = refs::ToClub(clubRef);
                    // A pool entry is not recorded, so the club keeps the league or cup entry it
                    // had.
                    if (club && !pool) RecordClubEntry(*this, *club);
                    if (definition) {
                        const ObjectRef user = CurrentUserClub();
                        if (!user.IsNull() && user.index == clubRef.index)
                            definition->OnUserClubEntered(this);
                        // Rounds of the same definition feeding each other are not reported; only
                        // a source belonging to another definition that this one names as a link
                        // is.
                        const CompetitionDefinition* from = source->GetDefinition();
                        if (from && from != definition &&
                            (from->Id() == definition->FirstLink().index ||
                             from->Id() == definition->SecondLink().index))
                            definition->OnLinkedEntry(this, source, row, clubRef);
                        PayCompetitionMoney(clubRef, EntryMoney(*this));
                    }
                    CompLog(
                        ">>>> DRAW Club [%s] --> From Comp [%s[%d]][%s] -- Table Pos's [%d] To [%d] - Pos "
                        "[%d]\n",
                        club ? club->GetName() : "", RoundTypeName(source->RoundType()),
                        source->GetRef().index, label, first, last, p);
                }
            }
        }
    }
    // This covers both a competition that skipped the draw with an empty table and a draw whose
    // inputs gave no club. Clubs copied this way are neither recorded nor paid, as that happens
    // only in the loop above.
    if (Table().RowCount() == 0) {
        Table().CopyFrom(LastYearTable());
        Table().ShuffleRows();
    }
    Table().ClearGroups();
    if (!pool) {
        GenerateFixtures();
        if (FixtureSystem* fixtures = system->GetFixtureSystem()) {
            fixtures->Report(GetRef());
            // The search goes by definition, not by competition, so the start found may belong to
            // another round of the same definition that still has an earlier match to play. It
            // must follow GenerateFixtures to see the new fixtures.
            if (definition && FixturesMade()) {
                if (const Fixture* next = FirstUnplayedFixture(*fixtures, definition->GetRef())) {
                    definition->SetSeasonStart(static_cast<std::int32_t>(next->KickOffMinutes()));
                }
            }
        }
        if (definition) definition->SetStage(static_cast<std::int32_t>(RoundType()));
    }
    CompLog(">> Draw %d Club - Should Be %d\n", Table().RowCount(), static_cast<std::int32_t>(TeamAmount()));
    CompLogRule('>', kArrowLine, "\n\n");
    return 1;
}

}  // namespace varnok
