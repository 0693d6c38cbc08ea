// A club's league runs (the news of a long winning or unbeaten run, or of its
// end) and the friendlies it arranges on free days of its league.

#include "base/dyn_array.h"
#include "base/news_feed.h"
#include "base/object_types.h"
#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/competition_definition.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "inbox/message_manager.h"
#include "people/club.h"
#include "world/game_world.h"

namespace varnok {

namespace {

constexpr ObjectRef kNoSender = GeneralNews();
constexpr std::int32_t kWinRunNews = 5;
constexpr std::int32_t kUnbeatenRunNews = 12;

enum class Result { kNone, kWin, kDraw, kLoss };

// The runs as the walk over the played league fixtures leaves them. A run is
// "published" while it stands and stays published through the first result
// that breaks it, so the news of its end can name its length.
struct LeagueRuns {
    std::int32_t win = 0;
    std::int32_t unbeaten = 0;
    std::int32_t publishedWin = 0;
    std::int32_t publishedUnbeaten = 0;
    bool winBroken = false;
    bool unbeatenBroken = false;
    Result last = Result::kNone;
    // The news names the fixtures themselves (null when there is none).
    const Fixture* lastWin = nullptr;
    const Fixture* lastDraw = nullptr;
    const Fixture* lastLoss = nullptr;

    void Add(Result result, const Fixture* fixture) {
        switch (result) {
            case Result::kDraw:
                publishedUnbeaten = ++unbeaten;
                if (last != Result::kWin) publishedWin = 0;
                win = 0;
                lastDraw = fixture;
                winBroken = true;
                unbeatenBroken = false;
                break;
            case Result::kWin:
                publishedWin = ++win;
                publishedUnbeaten = ++unbeaten;
                lastWin = fixture;
                winBroken = false;
                unbeatenBroken = false;
                break;
            case Result::kLoss:
                if (unbeatenBroken) publishedUnbeaten = 0;
                if (winBroken) publishedWin = 0;
                win = 0;
                unbeaten = 0;
                lastLoss = fixture;
                winBroken = true;
                unbeatenBroken = true;
                break;
            case Result::kNone:
                return;
        }
        last = result;
    }
};

bool Chance(std::uint32_t oneIn) {
    return NextGlobalRandom() % oneIn == 0;
}

}  // namespace

std::int32_t Club::ReportLeagueRuns() {
    GameWorld* world = CurrentWorld();
    const FixtureSystem* fixtures = CurrentFixtureSystem();
    if (!world || !fixtures || m_league.index == 0) return 0;

    RefList list;
    FixtureFilter filter;
    filter.out = &list;
    filter.club = m_ref;
    filter.competition = m_league;
    filter.friendly = 1;
    filter.playedOnly = 1;
    fixtures->ListFixtures(filter);

    LeagueRuns runs;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const Fixture* fixture = fixtures->GetFixture(*list.At(i));
        if (!fixture) continue;
        const ObjectRef winner = fixture->GetWinner();
        const bool decided = winner.type == ObjectType::kClub && winner.index != 0;
        runs.Add(!decided ? Result::kDraw : winner.Equals(m_ref) ? Result::kWin : Result::kLoss, fixture);
    }

    MessageManager& informer = world->Informer();
    // Run news of computer clubs is held back for two days, like other news
    // about clubs the user does not manage.
    const auto post = [&](std::int32_t id, std::initializer_list<MessageArg> args) {
        InboxMessage* message = informer.PostMessage(kNoSender, id, args);
        if (message && !IsHumanManaged()) message->delay = 2;
    };
    const auto unbeatenNews = [&] {
        if (!runs.unbeatenBroken && runs.publishedUnbeaten >= kUnbeatenRunNews && Chance(12)) {
            const Fixture* last = runs.lastDraw ? runs.lastDraw : runs.lastWin;
            post(2211, {MessageArg(last), MessageArg(runs.publishedUnbeaten), MessageArg(m_ref)});
        }
    };

    if (runs.winBroken && runs.publishedWin >= kWinRunNews) {
        if (Chance(10))
            post(2217, {MessageArg(runs.lastLoss), MessageArg(runs.publishedWin), MessageArg(m_ref)});
        unbeatenNews();
    } else {
        if (runs.unbeatenBroken && runs.publishedUnbeaten >= kUnbeatenRunNews && Chance(12)) {
            post(2213, {MessageArg(runs.lastLoss), MessageArg(runs.publishedUnbeaten)});
        }
        if (!runs.winBroken && runs.publishedWin >= kWinRunNews && Chance(10)) {
            post(2215, {MessageArg(runs.lastWin), MessageArg(runs.publishedWin), MessageArg(m_ref)});
        } else {
            unbeatenNews();
        }
    }
    return 0;
}

bool Club::ArrangeFriendly(const DayEntry* day, ObjectRef opponent, bool atHome) {
    if (!day) return false;
    Competition* competition = RunningLeague();
    FixtureSystem* fixtures = CurrentFixtureSystem();
    if (!competition || !fixtures) return false;
    const ObjectRef home = atHome ? m_ref : opponent;
    const ObjectRef away = atHome ? opponent : m_ref;
    Fixture* fixture = fixtures->AddFixture(ObjectRef(), day, competition, home, away, 0);
    if (!fixture) return false;
    fixture->SetFriendly(true);
    return true;
}

}  // namespace varnok
