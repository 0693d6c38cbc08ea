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

std::int32_t CurrentLanguage() {
    GameWorld* world = CurrentWorld();
    return world ? world->Language() : 1;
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

    // Whole pounds with the language's digit grouping, shown per week.
    std::string FormatMoney(std::int32_t pounds) const override {
        return FormatGroupedNumber(CurrentLanguage(), pounds);
    }
    std::string FormatWeeklyMoney(std::int32_t poundsPerWeek) const override {
        return FormatGroupedNumber(CurrentLanguage(), poundsPerWeek);
    }
    std::int32_t MoneyDisplayPeriod() const override { return 0; }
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
