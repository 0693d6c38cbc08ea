// Posting a message: the id's selector picks a text variant and stores the
// parameters, the relevance filter decides whether the user is told at all,
// and the message is made, placed and given its texts.

#include <vector>

#include "base/core_flags.h"
#include "inbox/message_manager.h"
#include "inbox/message_post_recorder.h"
#include "inbox/message_world.h"

namespace varnok {

namespace {

// Posting flags.
enum Flag : std::int32_t {
    // The values are consecutive flag numbers starting at zero, not bit masks, so each is passed
    // to HasFlag on its own and they can't be or-ed together.
    kAlways = 0,
    kOnShortlist = 1,
    kTopRated = 2,
    kNearTeamStrength = 3,
    kSameLeague = 4,
    kSameCountry = 5,
    kNextOpponent = 6,
    kAlsoAlways = 7,
    kWithoutClub = 8,
};

constexpr std::int32_t kTopRating = 85;
constexpr std::int32_t kStrengthMargin = 5;

bool AnyFlag(const MessageDefinition& definition, std::initializer_list<std::int32_t> flags) {
    for (std::int32_t flag : flags) {
        if (definition.HasFlag(flag)) return true;
    }
    return false;
}

// A reference that names something (an empty one never matches).
bool SameNonEmpty(const ObjectRef& a, const ObjectRef& b) {
    // Two clubs that both lack a league or country must not count as sharing one.
    return !a.IsNull() && a.Equals(b);
}

// Whether the message about `ref` (a club or a player) concerns the user,
// by the definition's flags 1-6.
bool Relevant(const MessageDefinition& definition, const ObjectRef& ref) {
    const MessageWorld& world = GetMessageWorld();
    if (!world.CurrentUserRef().IsUser()) return false;
    const ObjectRef userClub = world.UserManagerClubRef();
    MessageClubFacts user;
    // Every test below compares with the user's club, so without one nothing is relevant, whatever
    // the flags say.
    if (!userClub.IsClub() || !world.FindClub(userClub, user)) return false;

    if (ref.IsClub()) {
        MessageClubFacts club;
        if (!world.FindClub(ref, club)) return false;
        // Asked from the club's side: its next league opponent must be the user's club. The player
        // branch asks the other way round, starting from the user's club.
        if (definition.HasFlag(kNextOpponent) && world.NextLeagueOpponent(ref).Equals(userClub)) return true;
        if (definition.HasFlag(kSameCountry) && SameNonEmpty(club.country, user.country)) return true;
        if (definition.HasFlag(kSameLeague) && SameNonEmpty(club.league, user.league)) return true;
        return false;
    }

    PlayerFacts player;
    if (!ref.IsPlayer() || !world.FindPlayer(ref, player)) return false;
    // A reference that is not a club becomes empty, which skips the opponent and league tests.
    // Such a player can still qualify by rating or shortlist.
    const ObjectRef playerClub = player.club.IsClub() ? player.club : ObjectRef();
    if (definition.HasFlag(kNextOpponent) && !playerClub.IsNull() &&
        world.NextLeagueOpponent(userClub).Equals(playerClub)) {
        return true;
    }
    if (definition.HasFlag(kSameLeague) && !playerClub.IsNull()) {
        MessageClubFacts club;
        if (world.FindClub(playerClub, club) && SameNonEmpty(club.league, user.league)) return true;
    }
    // Both ends count: with a team strength of 70, ratings from 65 to 75 pass and 76 does not.
    if (definition.HasFlag(kNearTeamStrength) &&
        player.currentRating >= user.teamStrength - kStrengthMargin &&
        player.currentRating <= user.teamStrength + kStrengthMargin) {
        return true;
    }
    if (definition.HasFlag(kTopRated) && player.currentRating >= kTopRating) return true;
    if (definition.HasFlag(kOnShortlist) && world.OnUserShortlist(ref)) return true;
    return false;
}

}  // namespace

bool MessageFilterEnabled() {
    return GetCoreFlags().m_filters != 0;
}

void SetMessageFilterEnabled(bool on) {
    GetCoreFlags().m_filters = on ? 1 : 0;
}

bool MessageManager::PassesFilter(const MessageDefinition& definition,
                                  const MessageParameters& params) const {
    // While there is no current club, kWithoutClub alone decides; even kAlways does not let a
    // message through.
    if (!GetMessageWorld().CurrentClubRef().IsClub()) return definition.HasFlag(kWithoutClub);
    if (definition.HasFlag(kAlsoAlways) || definition.HasFlag(kAlways)) return true;

    const ObjectRef& club = params.Ref(ParamRef::R3);
    const ObjectRef& player = params.Ref(ParamRef::R0);
    if (AnyFlag(definition, {kNextOpponent, kSameCountry, kSameLeague})) {
        // The club in R3 takes precedence, and the player in R0 is considered here only when R3
        // holds no club.
        const ObjectRef about = club.IsClub() ? club : player.IsPlayer() ? player : ObjectRef();
        if (!about.IsNull() && Relevant(definition, about)) return true;
    }
    // Gives the player a turn when the club above did not match. Relevant tests all the flags
    // again, so with kSameLeague and kTopRated set, a player rated 70 still passes if his own club
    // shares the user's league.
    if (AnyFlag(definition, {kNearTeamStrength, kTopRated, kOnShortlist}) && player.IsPlayer() &&
        Relevant(definition, player)) {
        return true;
    }
    return false;
}

const MessageDefinition* MessageManager::RunSelector(std::int32_t id, std::span<const MessageArg> args,
                                                     MessageParameters& params, std::int32_t* answer) {
    const SelectorSlot* slot = selectors_.Get(id);
    if (!slot) return nullptr;
    SelectorCall call{id, MessageArgReader(args), params, *this, nullptr, ObjectRef()};
    const std::int32_t result = slot->fn(call, slot->row);
    if (answer) *answer = result;
    // A non-zero result is a refusal and discards the choice. A zero result can still give null,
    // when the selector left chosen unset; the caller tells the two apart by the answer.
    if (result != 0) return nullptr;
    return call.chosen;
}

InboxMessage* MessageManager::PostMessage(const ObjectRef& subject, std::int32_t id,
                                          std::span<const MessageArg> args) {
    // Recorded before anything can fail, so attempts without a selector are logged too. The
    // arguments are copied only while a recorder is active; otherwise -1 turns the later recorder
    // calls into no-ops.
    const std::int32_t record =
        MessagePostRecorder::Active()
            ? MessagePostRecorder::Begin(subject, id, std::vector<MessageArg>(args.begin(), args.end()))
            : -1;
    InboxMessage* posted = nullptr;

    using Outcome = MessagePostTally::Outcome;
    Outcome outcome = Outcome::kNoSelector;
    std::int32_t answer = 0;
    if (selectors_.Get(id)) {
        MessageParameters& params = CurrentMessageParameters();
        // Must come before the selector runs, or values from the previous post would show up in
        // this one's texts.
        params.Reset();
        const MessageDefinition* chosen = RunSelector(id, args, params, &answer);
        if (chosen) MessagePostRecorder::NoteChoice(record, chosen->Id(), params);
        const bool wanted = chosen && (!MessageFilterEnabled() || PassesFilter(*chosen, params));
        const std::int32_t slot = wanted ? FindFreeSlot() : kNoSlot;
        // The first reason that applies wins. kInboxFull is provisional at this point: it is
        // replaced by kPosted once the message is placed, and stays if no message could be created
        // or put in its slot.
        outcome = answer != 0 ? Outcome::kRefused
                  : !chosen   ? Outcome::kNotChosen
                  : !wanted   ? Outcome::kFiltered
                              : Outcome::kInboxFull;
        std::unique_ptr<InboxMessage> message =
            slot != kNoSlot ? InboxMessage::Create(chosen->Class()) : nullptr;
        // The raw pointer is taken first because the move below empties the unique_ptr. It is used
        // only after PutAt reports the expected slot, and PutAt is not called when there is no
        // message.
        InboxMessage* placed = message.get();
        if (placed && PutAt(slot, std::move(message)) == slot) {
            placed->definition = chosen;
            placed->delay = static_cast<std::uint8_t>(chosen->Delay());
            placed->subject = subject;
            placed->id = id;
            // Comes last, once the definition, subject and id are set and while params still holds
            // this post's values.
            placed->BuildTexts(params);
            posted = placed;
            outcome = Outcome::kPosted;
        }
    }
    postTally_.Note(id, outcome, answer);

    MessagePostRecorder::Finish(record, posted);
    return posted;
}

}  // namespace varnok
