// Writing a finished watched match back into its fixture and the world, on
// the code-built world. The match is put at its end by hand (the live
// record in phase 13) with the figures each case needs.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "economy/contract_list.h"
#include "economy/player_contract.h"
#include "inbox/message_manager.h"
#include "match/live/match_codes.h"
#include "people/club.h"
#include "people/match_report.h"
#include "people/player.h"
#include "people/player_bookings.h"
#include "people/player_database.h"
#include "people/user_manager.h"
#include "tests/match/live_match_world.h"
#include "tests/match/watched_match_support.h"
#include "tests/people/people_world.h"

namespace varnok {
namespace {

using P = MatchPlayer;

class ResultWriteBackTest : public ::testing::Test {
protected:
    void TearDown() override { SetSimulating(false); }
    LiveMatch& M() { return w_.Match(); }
    MatchSide& Home() { return M().Home(); }
    MatchSide& Away() { return M().Away(); }
    Player& P0(MatchSide& side, std::int32_t record) {
        return *w_.World().Players().GetItem(side.Player(record).player.index);
    }
    // Sets the fixture up and puts the match at its end: every starter
    // played the whole 90 minutes.
    void Finish(Fixture& fixture) {
        ASSERT_TRUE(M().SetupFixture(&fixture));
        SetSimulating(true);
        for (MatchSide* side : {&Home(), &Away()}) {
            for (std::int32_t i = 0; i < 11; ++i) side->Player(i).playingTime = 135000.0f;
        }
        fixture.Report().SetAttendance(12000);
        // The kick-off keeps the user's tactic as it was.
        M().SaveUserTactic();
        M().Live().phase = kPhaseMatchOver;
    }
    std::array<std::uint8_t, MatchReport::kSize> Bytes(const Fixture& f) {
        std::array<std::uint8_t, MatchReport::kSize> out{};
        std::memcpy(out.data(), f.Report().Bytes().data(), out.size());
        return out;
    }

    test::LiveMatchWorld w_;
};

TEST_F(ResultWriteBackTest, BeforeTheEndOrWithoutAFixtureNothingIsWritten) {
    test::LoadSampleMessages(w_);
    Fixture& f = w_.LeagueFixture();
    Finish(f);
    // The match-day message of the user's fixture.
    MessageManager& inbox = w_.World().Informer();
    std::unique_ptr<InboxMessage> matchDay = InboxMessage::Create(1);
    matchDay->id = 2263;
    ASSERT_GT(inbox.PutAt(inbox.FindFreeSlot(), std::move(matchDay)), 0);
    const std::int32_t messages = w_.World().Informer().MessageCount();
    const auto before = Bytes(f);
    M().Live().phase = kPhaseFullTimeWhistle;
    EXPECT_EQ(M().EndMatch(), 0);
    EXPECT_EQ(Bytes(f), before);
    EXPECT_EQ(w_.World().Informer().MessageCount(), messages);
    M().Live().phase = kPhaseMatchOver;
    ASSERT_EQ(M().EndMatch(), 1);
    EXPECT_EQ(inbox.FindById(2263), -1) << "the match-day message goes";
    M().Reset();
    EXPECT_EQ(M().EndMatch(), 0);
}

// The replaced rule: a second write-back before the reset would credit the
// match twice; it now answers 0 and changes nothing.
TEST_F(ResultWriteBackTest, AMatchIsWrittenBackOnce) {
    Fixture& f = w_.LeagueFixture();
    Finish(f);
    Player& scorer = P0(Home(), 9);
    ASSERT_TRUE(Home().AddGoal(&Home().Player(9), 0));
    const std::int32_t goals = scorer.GetDomesticGoals();
    const std::int32_t appearances = scorer.GetDomesticAppearances();
    ASSERT_EQ(M().EndMatch(), 1);
    EXPECT_TRUE(M().IsWrittenBack());
    EXPECT_EQ(scorer.GetDomesticGoals(), goals + 1);
    EXPECT_EQ(scorer.GetDomesticAppearances(), appearances + 1);
    const auto once = Bytes(f);
    EXPECT_EQ(M().EndMatch(), 0);
    EXPECT_EQ(scorer.GetDomesticGoals(), goals + 1);
    EXPECT_EQ(scorer.GetDomesticAppearances(), appearances + 1);
    EXPECT_EQ(Bytes(f), once);
    M().Reset();
    EXPECT_FALSE(M().IsWrittenBack());
}

TEST_F(ResultWriteBackTest, TheLinesCarryMinutesPassesAndTheKickOffLineUp) {
    Fixture& f = w_.LeagueFixture();
    Finish(f);
    MatchPlayer& a = Home().Player(3);
    a.countersA = P::PassesPlayed::Set(P::PassesCompleted::Set(0, 150), 300);
    a.playingTime = 104999.0f;
    Home().Player(4).playingTime = 105000.0f;
    const ObjectRef starter5 = Home().Player(5).player;
    const ObjectRef starter6 = Home().Player(6).player;
    const ObjectRef bench13 = Home().Player(13).player;
    // A substitute from bench record 2 (record 13), then one from bench
    // record 7 (record 18).
    ASSERT_EQ(Home().Substitute(5, 2, false), 1);
    // Bench record 7 holds a player only when a test puts one there.
    Player& extra = test::AddTestPlayer(w_.World(), 17, 12, 60);
    ASSERT_EQ(Home().Player(18).Setup(&Home(), extra.GetRef(), 12, 18), 0);
    ASSERT_EQ(Home().Substitute(6, 7, false), 1);
    const ObjectRef bench18 = Home().Player(6).player;
    ASSERT_EQ(M().EndMatch(), 1);
    const MatchReport& r = f.Report();
    const MatchLine three = r.ReadLine(0, 3);
    EXPECT_EQ(three.figure7, 44);
    EXPECT_EQ(three.success, 50);
    EXPECT_EQ(three.minutes, 69);
    EXPECT_EQ(r.ReadLine(0, 4).minutes, 70);
    EXPECT_EQ(r.GetLinePlayer(0, 5), starter5);
    EXPECT_EQ(r.GetLinePlayer(0, 13), bench13);
    EXPECT_EQ(r.GetLinePlayer(0, 6), bench18) << "not undone: the substitute keeps the starter's line";
    std::int32_t side = 0, line = 0;
    EXPECT_FALSE(r.FindLine(starter6, side, line)) << "the player who went off has no line";
    // Bench players who never came on have lines of 0 minutes.
    EXPECT_EQ(r.GetLinePlayer(0, 11), Home().Player(11).player);
    EXPECT_EQ(r.LineMinutes(0, 11), 0);
}

TEST_F(ResultWriteBackTest, ScoreListsInjuriesAndTheMarksGoIntoTheRecord) {
    test::LoadSampleMessages(w_);
    Fixture& f = w_.CupFixture();
    Finish(f);
    M().SetClock(12.0f * 1500.0f);
    ASSERT_TRUE(Home().AddGoal(&Home().Player(9), 0));
    ASSERT_TRUE(Home().AddGoal(&Home().Player(9), 0));
    ASSERT_TRUE(Away().AddBooking(&Away().Player(4), 0));
    ASSERT_TRUE(Away().AddBooking(&Away().Player(4), 1));
    Home().Injuries()[0] = SideInjury{Home().Player(7).player.index, 5, 33};
    M().SetStatusBits(LiveMatch::kExtraTimePlayed | LiveMatch::kShootoutPlayed);
    ASSERT_EQ(M().EndMatch(), 1);
    const MatchReport& r = f.Report();
    EXPECT_EQ(r.ScoreNibble(0), 2);
    EXPECT_EQ(r.ScoreNibble(1), 0);
    EXPECT_EQ(r.CountGoals(0, MatchReport::kGoalAll, -1, -1), 2);
    EXPECT_EQ(r.CountCards(1, MatchReport::kCaution), 1);
    EXPECT_EQ(r.CountCards(1, MatchReport::kSendingOff), 1);
    EXPECT_TRUE(r.ExtraTimePlayed());
    EXPECT_TRUE(r.ShootoutPlayed());
    const MatchInjury used = r.GetMatchInjury(0, 0);
    EXPECT_EQ(used.player, Home().Player(7).player.index);
    EXPECT_EQ(used.kind, 5);
    EXPECT_EQ(used.minute, 33);
    EXPECT_EQ(r.GetMatchInjury(0, 1).player, 0);
    EXPECT_EQ(r.GetMatchInjury(1, 0).player, 0);
}

// What the three kinds of match credit: a friendly counts fouls and
// sendings-off only; a European match keeps to the European counters; a
// domestic match credits goals, ratings, appearances and cautions.
TEST_F(ResultWriteBackTest, FriendlyEuropeanAndDomesticMatchesCreditTheirOwnCounters) {
    using F = BookingFields;
    enum Kind { kDomestic, kFriendly, kEuropean };
    for (Kind kind : {kDomestic, kFriendly, kEuropean}) {
        test::LiveMatchWorld w;
        Fixture& f = w.LeagueFixture();
        f.SetFriendly(kind == kFriendly);
        f.GetDefinition()->SetEuropean(kind == kEuropean);
        LiveMatch& m = w.Match();
        ASSERT_TRUE(m.SetupFixture(&f));
        SetSimulating(true);
        for (std::int32_t i = 0; i < 11; ++i) m.Home().Player(i).playingTime = 135000.0f;
        f.Report().SetAttendance(9000);
        m.Live().phase = kPhaseMatchOver;
        MatchPlayer& mp = m.Home().Player(9);
        Player& p = *w.World().Players().GetItem(mp.player.index);
        mp.countersA = P::FoulsCommitted::Set(0, 8);
        PlayerMatchCounters& c = p.MatchCounters();
        AddDomesticMatchFigure(c, 250);
        ASSERT_TRUE(m.Home().AddGoal(&mp, 0));
        ASSERT_TRUE(m.Home().AddBooking(&mp, 0));
        ASSERT_TRUE(m.Home().AddBooking(&mp, 0));
        ASSERT_TRUE(m.Home().AddBooking(&mp, 1));
        ASSERT_EQ(m.EndMatch(), 1) << kind;
        const std::uint32_t domestic = c.Word(F::kDomesticWord);
        const std::uint32_t european = c.Word(F::kEuropeanWord);
        switch (kind) {
            case kDomestic:
                EXPECT_EQ(p.GetDomesticGoals(), 1);
                EXPECT_EQ(p.GetEuropeanGoals(), 0);
                EXPECT_EQ(p.GetDomesticAppearances(), 1);
                // 250 + 8 kept modulo 256.
                EXPECT_EQ(F::DomesticFigureSum::Get(domestic), 2u);
                EXPECT_EQ(c.GetBookings(), 2) << "two cautions add two";
                EXPECT_EQ(F::DomesticDismissals::Get(domestic), 1u);
                EXPECT_EQ(p.Stats().GetAppearances(1) + p.Stats().GetAppearances(2) +
                              p.Stats().GetAppearances(0) + p.Stats().GetAppearances(3) +
                              p.Stats().GetAppearances(4) + p.Stats().GetAppearances(5),
                          1);
                break;
            case kFriendly:
                EXPECT_EQ(p.GetDomesticGoals(), 0);
                EXPECT_EQ(p.GetDomesticAppearances(), 0);
                EXPECT_EQ(F::DomesticFigureSum::Get(domestic), 2u);
                EXPECT_EQ(c.GetBookings(), 0);
                EXPECT_EQ(F::DomesticDismissals::Get(domestic), 1u);
                break;
            case kEuropean:
                EXPECT_EQ(p.GetDomesticGoals(), 0);
                EXPECT_EQ(p.GetEuropeanGoals(), 1);
                EXPECT_EQ(p.GetDomesticAppearances(), 0);
                EXPECT_EQ(p.GetEuropeanAppearances(), 1);
                EXPECT_EQ(F::EuropeanFigureSum::Get(european), 8u);
                EXPECT_EQ(GetEuropeanBookings(c), 2);
                EXPECT_EQ(c.GetBookings(), 0);
                EXPECT_EQ(F::EuropeanDismissals::Get(domestic), 1u);
                EXPECT_EQ(F::DomesticDismissals::Get(domestic), 0u);
                break;
        }
        SetSimulating(false);
    }
}

// The match page's steps after the write-back: the table takes the result,
// the tactic the user chose during the match stays his and the match is
// empty again.
TEST_F(ResultWriteBackTest, LeavingTheFinishedMatchFillsTheTableAndResetsTheMatch) {
    Fixture& f = w_.LeagueFixture();
    Finish(f);
    ASSERT_TRUE(Home().AddGoal(&Home().Player(9), 0));
    Competition* league = f.GetCompetition();
    ASSERT_NE(league, nullptr);
    ASSERT_EQ(league->Table().Create("League", 4), 0);
    ASSERT_NE(league->Table().AddClub(f.HomeRef()), nullptr);
    ASSERT_NE(league->Table().AddClub(f.AwayRef()), nullptr);
    const ObjectRef tactic = w_.User().preferredTactic;
    const ObjectRef chosen(2, tactic.type);
    ASSERT_NE(chosen, tactic);
    w_.User().SetPreferredTactic(chosen);
    EXPECT_EQ(w_.LeaveFinishedMatch(), 1);
    EXPECT_EQ(M().GetFixture(), nullptr);
    EXPECT_FALSE(M().IsWrittenBack());
    EXPECT_EQ(w_.User().preferredTactic, chosen);
    ASSERT_NE(league->Table().GetClubRow(f.HomeRef()), nullptr);
    EXPECT_EQ(league->Table().GetClubRow(f.HomeRef())->Won(), 1u);
    EXPECT_EQ(league->Table().GetClubRow(f.HomeRef())->GoalsFor(), 1u);
    EXPECT_EQ(league->Table().GetClubRow(f.AwayRef())->Won(), 0u);
}

// Each used injury entry becomes news 59 about the injured player, of
// category 1 (not an e-mail); a free entry posts nothing. The news is
// about players of a club whose league runs: the harness's league
// definition is made active for it.
TEST_F(ResultWriteBackTest, EachInjuryOfTheMatchIsNewsOfCategory1) {
    test::LoadSampleMessages(w_);
    Fixture& f = w_.LeagueFixture();
    ASSERT_NE(f.GetDefinition(), nullptr);
    f.GetDefinition()->SetActive(true);
    Finish(f);
    const std::uint32_t now = w_.World().Clock().GetMinutes();
    for (const std::int32_t record : {7, 8}) {
        Injury& injury = P0(Home(), record).GetInjury();
        injury.kind = 30;
        injury.start = now;
        injury.duration = 4u * 1440u;
    }
    Home().Injuries()[0] = SideInjury{Home().Player(7).player.index, 30, 33};
    Home().Injuries()[2] = SideInjury{Home().Player(8).player.index, 30, 61};
    MessageManager& inbox = w_.World().Informer();
    ASSERT_EQ(inbox.FindById(59), -1);
    ASSERT_EQ(M().EndMatch(), 1);
    std::vector<std::string> bodies;
    for (std::int32_t slot = inbox.FindById(59); slot != -1; slot = inbox.FindById(59)) {
        InboxMessage* news = inbox.GetMessage(slot);
        EXPECT_EQ(news->delay, 1) << "category 1";
        EXPECT_EQ(news->subject, ObjectRef(0, 61));
        bodies.emplace_back(news->body.GetText() ? news->body.GetText() : "");
        ASSERT_EQ(inbox.DeleteMessage(news), 0);
    }
    ASSERT_EQ(bodies.size(), 2u);
    const std::string away = w_.AwayClub().GetName() ? w_.AwayClub().GetName() : "";
    for (const std::string& body : bodies) {
        EXPECT_NE(body.find("injured against " + away + " and will be out for 4 days"), std::string::npos)
            << body;
    }
}

// A contract-holding player with a clause flag and 70 minutes is credited a
// clean sheet when his human-managed side conceded nothing; no credit in a
// friendly. Per case: home record 1 played 90 minutes, record 2 was sent off
// after 72, record 3 played 69 (never credited), record 4 has a contract
// but no clause flag (never credited); away record 1 played 90.
TEST_F(ResultWriteBackTest, CleanSheetsAreCreditedToHumanManagedSidesThatConcededNothing) {
    struct Case {
        const char* name;
        bool awayHuman;
        std::int32_t homeGoals;
        std::int32_t awayGoals;
        bool friendly;
        std::int32_t home;  // the tally of home records 1 and 2
        std::int32_t away;  // the tally of away record 1
    };
    const Case cases[] = {
        {"0-0 between two human-managed clubs", true, 0, 0, false, 1, 1},
        {"0-0 against a computer club", false, 0, 0, false, 1, 0},
        {"1-0: the home side kept it clean", true, 1, 0, false, 1, 0},
        {"0-1: the away side kept it clean", true, 0, 1, false, 0, 1},
        {"0-0 friendly", true, 0, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        test::LiveMatchWorld w;
        ASSERT_TRUE(w.HomeClub().IsHumanManaged()) << c.name;
        Fixture& f = w.LeagueFixture();
        f.SetFriendly(c.friendly);
        LiveMatch& m = w.Match();
        ASSERT_TRUE(m.SetupFixture(&f));
        // Flagged after the set-up, which would look for a user's line-up.
        w.AwayClub().m_second_kit_word =
            Club::HumanManaged::Set(w.AwayClub().m_second_kit_word, c.awayHuman ? 1u : 0u);
        SetSimulating(true);
        for (MatchSide* side : {&m.Home(), &m.Away()}) {
            for (std::int32_t i = 0; i < 11; ++i) side->Player(i).playingTime = 135000.0f;
        }
        m.Home().Player(2).playingTime = 108000.0f;
        m.Home().Player(3).playingTime = 104999.0f;
        ASSERT_TRUE(m.Home().AddBooking(&m.Home().Player(2), 1));
        std::vector<std::pair<MatchSide*, std::int32_t>> holders{
            {&m.Home(), 1}, {&m.Home(), 2}, {&m.Home(), 3}, {&m.Home(), 4}, {&m.Away(), 1}};
        std::vector<PlayerContract*> contracts;
        for (const auto& [side, record] : holders) {
            Player& p = *w.World().Players().GetItem(side->Player(record).player.index);
            p.SetContractFlags(side == &m.Home() && record == 4 ? 0 : 1);
            // The squad's players may hold their contracts already.
            ContractList& list = w.World().Contracts();
            if (!list.FindActiveByClubAndHolder(p.GetClubRef(), p.GetRef())) {
                auto contract = std::make_unique<PlayerContract>();
                contract->holder = p.GetRef();
                contract->club = p.GetClubRef();
                ASSERT_EQ(list.Add(std::move(contract)), 1) << c.name;
            }
            Contract* contract = list.FindPlayerContract(p.GetRef());
            ASSERT_NE(contract, nullptr) << c.name << " record " << record;
            ASSERT_EQ(contract->GetKind(), kPlayerContractKind) << c.name;
            contracts.push_back(static_cast<PlayerContract*>(contract));
            ASSERT_EQ(contracts.back()->GetCleanSheetCount(), 0) << c.name;
        }
        for (std::int32_t g = 0; g < c.homeGoals; ++g) ASSERT_TRUE(m.Home().AddGoal(&m.Home().Player(9), 0));
        for (std::int32_t g = 0; g < c.awayGoals; ++g) ASSERT_TRUE(m.Away().AddGoal(&m.Away().Player(9), 0));
        m.Live().phase = kPhaseMatchOver;
        ASSERT_EQ(m.EndMatch(), 1) << c.name;
        EXPECT_EQ(contracts[0]->GetCleanSheetCount(), c.home) << c.name << ": 90 minutes";
        EXPECT_EQ(contracts[1]->GetCleanSheetCount(), c.home) << c.name << ": sent off after 72";
        EXPECT_EQ(contracts[2]->GetCleanSheetCount(), 0) << c.name << ": 69 minutes";
        EXPECT_EQ(contracts[3]->GetCleanSheetCount(), 0) << c.name << ": no clause flag";
        EXPECT_EQ(contracts[4]->GetCleanSheetCount(), c.away) << c.name << ": away";
        SetSimulating(false);
    }
}

// A sending-off reaches the suspension record only at the end of the match.
// In a domestic match it is registered (a first one of the season bans for
// one match) unless a domestic ban is running; in a European match it is
// registered whatever the domestic ban. The dismissal counts grow in any
// case.
TEST_F(ResultWriteBackTest, ASendingOffIsRegisteredUnlessADomesticBanRuns) {
    using F = BookingFields;
    struct Case {
        const char* name;
        bool european;
        std::uint32_t runningBan;  // domestic matches still to serve
        std::uint32_t domesticBan;
        std::uint32_t domesticDismissals;
        std::uint32_t europeanBan;
        std::uint32_t europeanDismissals;
    };
    const Case cases[] = {
        {"domestic, no ban", false, 0, 1, 1, 0, 0},
        {"domestic, a ban of 2 running", false, 2, 2, 1, 0, 0},
        {"European, a domestic ban of 2 running", true, 2, 2, 0, 1, 1},
    };
    for (const Case& c : cases) {
        test::LiveMatchWorld w;
        Fixture& f = w.LeagueFixture();
        f.GetDefinition()->SetEuropean(c.european);
        LiveMatch& m = w.Match();
        ASSERT_TRUE(m.SetupFixture(&f));
        SetSimulating(true);
        MatchPlayer& mp = m.Away().Player(6);
        mp.playingTime = 60000.0f;
        PlayerMatchCounters& counters = w.World().Players().GetItem(mp.player.index)->MatchCounters();
        counters.SetWord(F::kDomesticWord,
                         F::DomesticBan::Set(counters.Word(F::kDomesticWord), c.runningBan));
        ASSERT_TRUE(m.Away().AddBooking(&mp, 1));
        m.Live().phase = kPhaseMatchOver;
        ASSERT_EQ(m.EndMatch(), 1) << c.name;
        const std::uint32_t domestic = counters.Word(F::kDomesticWord);
        const std::uint32_t european = counters.Word(F::kEuropeanWord);
        EXPECT_EQ(F::DomesticBan::Get(domestic), c.domesticBan) << c.name;
        EXPECT_EQ(F::DomesticDismissals::Get(domestic), c.domesticDismissals) << c.name;
        EXPECT_EQ(F::EuropeanBan::Get(european), c.europeanBan) << c.name;
        EXPECT_EQ(F::EuropeanDismissals::Get(domestic), c.europeanDismissals) << c.name;
        SetSimulating(false);
    }
}

// Without a competition definition the match is written back as a domestic
// one, and nothing is registered for the missing competition (no booking
// or sending-off bans, no suspensions served); without a club, that side's
// discipline is skipped. Home record 9 scores, is cautioned twice and sent
// off; so is away record 9.
TEST_F(ResultWriteBackTest, AMissingDefinitionOrClubIsSkipped) {
    using F = BookingFields;
    enum Missing { kDefinition, kAwayClub };
    for (const Missing missing : {kDefinition, kAwayClub}) {
        test::LiveMatchWorld w;
        Fixture& f = w.LeagueFixture();
        LiveMatch& m = w.Match();
        ASSERT_TRUE(m.SetupFixture(&f));
        SetSimulating(true);
        std::vector<Player*> players;
        for (MatchSide* side : {&m.Home(), &m.Away()}) {
            for (std::int32_t i = 0; i < 11; ++i) side->Player(i).playingTime = 135000.0f;
            MatchPlayer& mp = side->Player(9);
            ASSERT_TRUE(side->AddGoal(&mp, 0));
            ASSERT_TRUE(side->AddBooking(&mp, 0));
            ASSERT_TRUE(side->AddBooking(&mp, 0));
            ASSERT_TRUE(side->AddBooking(&mp, 1));
            players.push_back(w.World().Players().GetItem(mp.player.index));
        }
        // A running suspension of a home squad player, served by a match of
        // a competition that exists.
        PlayerMatchCounters& suspended =
            w.World().Players().GetItem(m.Home().Player(12).player.index)->MatchCounters();
        suspended.SetWord(F::kDomesticWord, F::DomesticBan::Set(0, 2));
        SetDomesticBanStart(suspended, 1);
        w.World().Clock().SetMinutes(100000);
        if (missing == kDefinition) {
            f.GetCompetition()->SetDefinition(ObjectRef(99, 21));
            ASSERT_EQ(f.GetDefinition(), nullptr);
        } else {
            f.SetAwayId(9);
            ASSERT_EQ(m.Away().GetClub(), nullptr);
        }
        m.Live().phase = kPhaseMatchOver;
        ASSERT_EQ(m.EndMatch(), 1) << missing;
        const Player& home = *players[0];
        const std::uint32_t homeWord = home.MatchCounters().Word(F::kDomesticWord);
        EXPECT_EQ(home.GetDomesticGoals(), 1) << missing;
        EXPECT_EQ(home.GetDomesticAppearances(), 1) << missing;
        EXPECT_EQ(home.MatchCounters().GetBookings(), 2) << missing;
        EXPECT_EQ(F::DomesticDismissals::Get(homeWord), 1u) << missing;
        EXPECT_EQ(F::DomesticBan::Get(homeWord), missing == kDefinition ? 0u : 1u) << missing;
        EXPECT_EQ(F::DomesticBan::Get(suspended.Word(F::kDomesticWord)), missing == kDefinition ? 2u : 1u)
            << missing;
        const std::uint32_t awayWord = players[1]->MatchCounters().Word(F::kDomesticWord);
        EXPECT_EQ(F::DomesticDismissals::Get(awayWord), missing == kDefinition ? 1u : 0u) << missing;
        EXPECT_EQ(players[1]->MatchCounters().GetBookings(), missing == kDefinition ? 2 : 0) << missing;
        SetSimulating(false);
    }
}

}  // namespace
}  // namespace varnok
