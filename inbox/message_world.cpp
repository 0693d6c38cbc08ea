/*
 * Answers the inbox's questions about the game by resolving object references in the current world
 * at the time of each call. The built-in view keeps no data of its own, so a change in the world
 * shows in the next answer. Where a reference resolves to nothing, the lookups give false or an
 * empty value, which lets the token code simply leave a text out. One global pointer selects the
 * view in use; GetMessageWorld reads it and SetMessageWorld replaces it.
 */
#include "inbox/message_world.h"

#include "base/object_types.h"
#include "base/string_table.h"
#include "competitions/competition_definition.h"
#include "competitions/fixture.h"
#include "inbox/message_tokens.h"
#include "inbox/selector_derivations.h"
#include "people/club.h"
#include "people/person.h"
#include "people/player.h"
#include "people/user_manager.h"
#include "world/country.h"
#include "world/current_world.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/stadium.h"
#include "world/user_table.h"

namespace varnok {

namespace {

// A std::string must not be built from a null pointer, so a missing text becomes an empty one.
std::string TextOrEmpty(const char* text) {
    return text ? std::string(text) : std::string();
}

// Clears knownAs because `out` may still hold an earlier person's names. FindPlayer must therefore
// call this before it sets the known-as name.
void NamesOf(const Person& person, PersonNames& out) {
    out.first = TextOrEmpty(person.GetFirstName());
    out.surname = TextOrEmpty(person.GetSurname());
    out.knownAs.clear();
}

void ChairmanNames(const Club& club, PersonNames& out) {
    out.first = club.ChairmanFirstName();
    out.surname = club.ChairmanSurname();
    out.knownAs.clear();
}

// Answers from the current world: its users, clubs and their chairmen,
// players and staff, stadiums, countries, competitions and fixtures.
class CurrentWorldView final : public MessageWorld {
public:
    ObjectRef CurrentUserRef() const override { return varnok::CurrentUserRef(); }
    ObjectRef CurrentClubRef() const override { return CurrentUserClubRef(); }
    ObjectRef UserManagerClubRef() const override {
        const UserManager* user = CurrentUserManager();
        const ObjectRef club = user ? user->GetClubRef() : ObjectRef();
        // A reference of any other type is replaced by a default one, so callers get a club or
        // nothing.
        return club.IsClub() ? club : ObjectRef();
    }
    bool OnUserShortlist(ObjectRef player) const override {
        const UserManager* user = CurrentUserManager();
        // The shortlist search gives a position, where 0 is a valid hit; only a negative answer
        // means the player is not listed.
        return user && user->FindInShortlist(player) >= 0;
    }

    bool FindClub(ObjectRef club, MessageClubFacts& out) const override {
        const Club* found = refs::ToClub(club);
        // `out` is left as it was on failure, so callers must test the result before they read it.
        if (!found) return false;
        out.name = TextOrEmpty(found->GetName());
        out.country = found->m_country;
        out.league = found->m_league;
        out.stadium = found->m_stadium;
        out.teamStrength = found->TeamStrength();
        ChairmanNames(*found, out.chairman);
        return true;
    }
    ObjectRef NextLeagueOpponent(ObjectRef club) const override {
        const Fixture* next = derive::NextLeagueFixture(club);
        return next ? next->GetOpponent(club) : ObjectRef();
    }
    bool FindPlayer(ObjectRef player, PlayerFacts& out) const override {
        const Player* found = refs::ToPlayer(player);
        if (!found) return false;
        NamesOf(*found, out.names);
        // Id 0 means that he has no known-as name. If the language table or the text is missing,
        // the name stays empty and the tokens use his first name and surname.
        if (found->GetKnownAsNameId() != 0) {
            const StringTable* strings = WorldStrings();
            out.names.knownAs =
                TextOrEmpty(strings ? strings->GetString(found->GetKnownAsNameId()) : nullptr);
        }
        // The loan club is a bare id, with 0 for none, so the club type is added to make a
        // reference; the stored club already is one.
        out.club = found->GetLoanClub() != 0 ? ObjectRef(found->GetLoanClub(), ObjectType::kClub)
                                             : found->StoredClubRef();
        out.currentRating = found->CurrentRating();
        out.positionCode = found->GetPosition().Code();
        // The injury is asked for its name only while he is injured, since an empty name is how
        // callers recognise a fit player.
        out.injuryName = found->IsInjured() ? TextOrEmpty(found->GetInjury().KindName()) : std::string();
        return true;
    }
    // Takes one of three routes by the reference's type. Players go through FindPlayer so that the
    // known-as name is filled in, a chairman is looked up through his club, which holds his names,
    // and any other reference is resolved as a person.
    bool FindPerson(ObjectRef person, PersonNames& out) const override {
        if (person.type == ObjectType::kPlayer) {
            PlayerFacts facts;
            if (!FindPlayer(person, facts)) return false;
            out = facts.names;
            return true;
        }
        if (person.type == ObjectType::kChairman) {
            const Club* club = refs::GetClub(person);
            if (!club) return false;
            ChairmanNames(*club, out);
            return true;
        }
        const Person* found = refs::ResolvePerson(person);
        if (!found) return false;
        NamesOf(*found, out);
        return true;
    }

    std::string StadiumName(ObjectRef stadium) const override {
        const Stadium* found = refs::ToStadium(stadium);
        return found ? TextOrEmpty(found->GetName()) : std::string();
    }
    std::string CountryName(ObjectRef country) const override {
        const Country* found = refs::ToCountry(country);
        return found ? TextOrEmpty(found->GetName()) : std::string();
    }
    std::string CompetitionName(ObjectRef competition) const override {
        // A fixture has a name here only when it is a friendly; any other fixture gives an empty
        // string, not the name of its competition.
        if (competition.type == ObjectType::kFixture) {
            const Fixture* fixture = refs::ToFixture(competition);
            return fixture && fixture->IsFriendly() ? std::string(LanguageText(kFriendlyTextId))
                                                    : std::string();
        }
        const CompetitionDefinition* found = refs::ToCompetition(competition);
        return found ? TextOrEmpty(found->GetName()) : std::string();
    }

    // The world's money formatter, abbreviated; a weekly amount is first
    // converted to the display period.
    std::string FormatMoney(std::int32_t pounds) const override { return Money().Format(pounds, 0); }
    std::string FormatWeeklyMoney(std::int32_t poundsPerWeek) const override {
        // Fetched once, so that the conversion and the formatting use the same settings.
        const MoneyFormatter& money = Money();
        const std::uint32_t shown =
            money.ConvertToDisplayPeriod(MoneyFormatter::kWeekly, static_cast<std::uint32_t>(poundsPerWeek));
        return money.Format(static_cast<std::int32_t>(shown), 0);
    }
    std::int32_t MoneyDisplayPeriod() const override { return Money().DisplayPeriod(); }

private:
    // The current world's formatter; the defaults (pounds, weekly) without a world.
    static const MoneyFormatter& Money() {
        // Static, so the reference returned without a world stays valid. With a world the
        // reference points into that world's settings and must not be kept beyond it.
        static const MoneyFormatter defaults;
        const GameWorld* world = CurrentWorld();
        return world ? world->Settings().money : defaults;
    }
};

CurrentWorldView g_currentWorldView;
// Not null at any time: it starts at the built-in view, and SetMessageWorld turns null into that
// view, so GetMessageWorld can dereference it without a test.
const MessageWorld* g_installedView = &g_currentWorldView;

}  // namespace

const MessageWorld& GetMessageWorld() {
    return *g_installedView;
}

// The returned view lets a caller restore the earlier state by passing it back in a second call.
const MessageWorld* SetMessageWorld(const MessageWorld* view) {
    const MessageWorld* previous = g_installedView;
    g_installedView = view ? view : &g_currentWorldView;
    return previous;
}

}  // namespace varnok
