#include "inbox/message_world.h"

#include "inbox/message_tokens.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/stadium.h"

namespace varnok {

namespace {

std::string TextOrEmpty(const char* text) {
    return text ? std::string(text) : std::string();
}

// Answers from the current world's tables. The world holds no users, clubs,
// players, staff or competitions of its own, so those questions find nothing.
class CurrentWorldView final : public MessageWorld {
public:
    ObjectRef CurrentUserRef() const override { return ObjectRef(); }
    ObjectRef CurrentClubRef() const override { return ObjectRef(); }
    ObjectRef UserManagerClubRef() const override { return ObjectRef(); }
    bool OnUserShortlist(ObjectRef) const override { return false; }

    bool FindClub(ObjectRef, MessageClubFacts&) const override { return false; }
    ObjectRef NextLeagueOpponent(ObjectRef) const override { return ObjectRef(); }
    bool FindPlayer(ObjectRef, PlayerFacts&) const override { return false; }
    bool FindPerson(ObjectRef, PersonNames&) const override { return false; }

    std::string StadiumName(ObjectRef stadium) const override {
        const Stadium* found = refs::ToStadium(stadium);
        return found ? TextOrEmpty(found->GetName()) : std::string();
    }
    std::string CountryName(ObjectRef country) const override {
        const Country* found = refs::ToCountry(country);
        return found ? TextOrEmpty(found->GetName()) : std::string();
    }
    std::string CompetitionName(ObjectRef) const override { return std::string(); }

    // The world's money formatter, abbreviated; a weekly amount is first
    // converted to the display period.
    std::string FormatMoney(std::int32_t pounds) const override { return Money().Format(pounds, 0); }
    std::string FormatWeeklyMoney(std::int32_t poundsPerWeek) const override {
        const MoneyFormatter& money = Money();
        const std::uint32_t shown =
            money.ConvertToDisplayPeriod(MoneyFormatter::kWeekly, static_cast<std::uint32_t>(poundsPerWeek));
        return money.Format(static_cast<std::int32_t>(shown), 0);
    }
    std::int32_t MoneyDisplayPeriod() const override { return Money().DisplayPeriod(); }

private:
    // The current world's formatter; the defaults (pounds, weekly) without a world.
    static const MoneyFormatter& Money() {
        static const MoneyFormatter defaults;
        const GameWorld* world = CurrentWorld();
        return world ? world->Settings().money : defaults;
    }
};

CurrentWorldView g_currentWorldView;
const MessageWorld* g_installedView = &g_currentWorldView;

}  // namespace

MessageWorld& CurrentWorldMessageView() {
    return g_currentWorldView;
}

const MessageWorld& GetMessageWorld() {
    return *g_installedView;
}

const MessageWorld* SetMessageWorld(const MessageWorld* view) {
    const MessageWorld* previous = g_installedView;
    g_installedView = view ? view : &g_currentWorldView;
    return previous;
}

}  // namespace varnok
