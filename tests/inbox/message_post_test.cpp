/*
 * Drives message posting against a small fake world and checks what comes back. A test loads
 * message lines into the manager, may set the global generator state, and then posts an id with
 * arguments. The id's selector checks and stores the arguments in the shared current parameters
 * and draws a variant, and the filter decides whether the user gets to see it. The selector tests
 * skip the post and read the refusal code, the chosen definition and those parameters directly.
 * Because generator, parameters and filter switch outlive a single call, the order of calls inside
 * a test matters.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/random.h"
#include "inbox/message_post_recorder.h"
#include "tests/inbox/inbox_fixture.h"
#include "tests/support/random_states.h"

namespace varnok::test {
namespace {

// The first number is the index and the second the type, so kPlayer is entry 12 of the fake
// world's players and kClub entry 7 of its clubs. The filter cases below write 12, 7 and 1 as
// plain literals, so these must change together.
constexpr ObjectRef kNews(0, 61);
constexpr ObjectRef kPlayer(12, 3);
constexpr ObjectRef kClub(7, 15);
constexpr ObjectRef kUserClub(1, 15);

// A global generator state whose next value leaves `remainder` modulo n.
std::uint32_t StateGiving(std::uint32_t remainder, std::uint32_t n) {
    // The predicate looks one step ahead because a post steps the generator before using it.
    // StateGiving(1, 3) therefore makes the next draw pick the second entry of a list of three.
    return FirstState([&](std::uint32_t state) { return MinStdStep(state) % n == remainder; });
}

// The user's club and the other club share country 3 but play in leagues 2 and 5, which lets the
// filter cases tell a match by country from a match by league.
class MessagePostTest : public InboxTest {
protected:
    void SetUp() override {
        InboxTest::SetUp();
        // Starts from an empty world, so changes made by an earlier filter case are gone when
        // SetUp is called again within one test.
        world_ = FakeMessageWorld();
        MessageClubFacts user;
        user.name = "Ashby";
        user.country = ObjectRef(3, ObjectType::kCountry);
        user.league = ObjectRef(2, ObjectType::kLeagueDefinition);
        user.teamStrength = 70;
        world_.GiveUserClub(kUserClub.index, user);
        MessageClubFacts other;
        other.name = "Weller";
        other.country = ObjectRef(3, ObjectType::kCountry);
        other.league = ObjectRef(5, ObjectType::kLeagueDefinition);
        other.stadium = ObjectRef(4, ObjectType::kStadium);
        world_.clubs[kClub.index] = other;
        PlayerFacts player;
        player.names = {"John", "Hale", ""};
        player.club = kClub;
        // With 80 the player passes neither rating flag by default: the cases below need at least
        // 85 for flag 2 and at most 75 for flag 3.
        player.currentRating = 80;
        world_.players[kPlayer.index] = player;
    }

    // Gives both runs the same flags, so a case can post a player with 292 or a club with 48 under
    // one flag setting. Each run covers three ids, which leaves a text behind whichever variant is
    // drawn.
    void LoadFlags(const std::string& flags) {
        Load(manager_, "292-294 | 0 | 1 | " + flags + " | About %ps | %pf %ps news\n" + "48-50 | 0 | 1 | " +
                           flags + " | About %c | %c news\n");
    }

    MessageManager manager_;
};

TEST_F(MessagePostTest, APostedMessageCarriesItsVariantAndExpandedTexts) {
    Load(manager_,
         "292 | 3 | 2 | 0 | About %ps | the %c1 player %pf %ps is %pp.\n293-294 | 0 | 1 | 0 | s | b\n");
    // Remainder 0 of three picks 292 itself. Any other remainder would choose 293 or 294, whose
    // class 1 and delay 0 would fail the checks below.
    SetGlobalRandomState(StateGiving(0, 3));
    world_.players[kPlayer.index].positionCode = 6;
    InboxMessage* message = manager_.PostMessage(ObjectRef(7, ObjectType::kChairman), 292, {kPlayer});
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->MessageClass(), 2);
    EXPECT_EQ(message->id, 292);
    EXPECT_EQ(message->delay, 3);
    EXPECT_EQ(message->subject, ObjectRef(7, ObjectType::kChairman));
    // The player argument goes into the parameters for the texts and not into the message's second
    // reference.
    EXPECT_TRUE(message->secondRef.IsNull());
    EXPECT_EQ(message->definition, manager_.GetDefinition(292));
    // The first post into an empty inbox sits at index 1, not 0.
    EXPECT_EQ(manager_.GetMessage(1), message);
    // No club in R3 and no language table for %pp: both insert nothing.
    EXPECT_STREQ(message->body.GetText(), "The  player J Hale is .");
    // In both texts %ps gives the surname, while %pf shortened John to J. The body template opens
    // with a small letter and came out with a capital.
    EXPECT_STREQ(message->subjectText.GetText(), "About Hale");
}

TEST_F(MessagePostTest, AnIdWithoutSelectorPostsNothingAndDrawsNothing) {
    // Id 3 gets a definition here, so the null result below comes from its lack of a selector and
    // not from a lack of texts.
    Load(manager_, "3 | 0 | 1 | 0 | s | b\n");
    const std::uint32_t state = GlobalRandomState();
    // Plants a marker in the shared parameters: it must survive the three posts, which shows that
    // they give up before the parameters are cleared or filled.
    CurrentMessageParameters().Ref(ParamRef::R0) = kPlayer;
    EXPECT_EQ(manager_.PostMessage(kNews, 3), nullptr);
    EXPECT_EQ(manager_.PostMessage(kNews, 2383), nullptr);
    EXPECT_EQ(manager_.PostMessage(kNews, -1), nullptr);
    EXPECT_EQ(GlobalRandomState(), state);
    EXPECT_EQ(manager_.MessageCount(), 0);
    EXPECT_EQ(CurrentMessageParameters().Ref(ParamRef::R0), kPlayer);
}

TEST_F(MessagePostTest, TheFilterPostsOnlyWhatConcernsTheUser) {
    // A null setup leaves the world as SetUp built it, and posted is the outcome expected while
    // the filter is on.
    struct Case {
        const char* name;
        const char* flags;
        std::int32_t id;
        ObjectRef arg;
        void (*setup)(FakeMessageWorld&);
        bool posted;
    };
    // Ratings are tried on both sides of each bound: flag 3 lets 65 and 75 through but not 64 and
    // 76, five either side of the user's team strength of 70, and flag 2 starts at 85. Flag 0
    // needs a user club, whereas flag 8 posts only without one. The next opponent counts in either
    // direction, from club 7 to club 1 or the reverse. Flag 4 accepts a player through his club's
    // league, but flag 5 refuses him although his club's country matches.
    const Case cases[] = {
        {"no_club_flag0", "0", 292, kPlayer, [](FakeMessageWorld& w) { w.userClub = ObjectRef(); }, false},
        {"no_club_flag8", "8", 292, kPlayer, [](FakeMessageWorld& w) { w.userClub = ObjectRef(); }, true},
        {"club_flag8_only", "8", 292, kPlayer, nullptr, false},
        {"flag0", "0", 292, kPlayer, nullptr, true},
        {"flag7", "7", 48, kClub, nullptr, true},
        {"rating84_flag2", "2", 292, kPlayer, [](FakeMessageWorld& w) { w.players[12].currentRating = 84; },
         false},
        {"rating85_flag2", "2", 292, kPlayer, [](FakeMessageWorld& w) { w.players[12].currentRating = 85; },
         true},
        {"rating65_flag3", "3", 292, kPlayer, [](FakeMessageWorld& w) { w.players[12].currentRating = 65; },
         true},
        {"rating75_flag3", "3", 292, kPlayer, [](FakeMessageWorld& w) { w.players[12].currentRating = 75; },
         true},
        {"rating64_flag3", "3", 292, kPlayer, [](FakeMessageWorld& w) { w.players[12].currentRating = 64; },
         false},
        {"rating76_flag3", "3", 292, kPlayer, [](FakeMessageWorld& w) { w.players[12].currentRating = 76; },
         false},
        {"country_only_flags45", "4,5", 48, kClub, nullptr, true},
        {"other_country_flags45", "4,5", 48, kClub,
         [](FakeMessageWorld& w) { w.clubs[7].country = ObjectRef(9, ObjectType::kCountry); }, false},
        {"player_flag5_never", "5", 292, kPlayer, nullptr, false},
        {"club_next_opponent", "6", 48, kClub,
         [](FakeMessageWorld& w) { w.nextOpponent[7] = ObjectRef(1, ObjectType::kClub); }, true},
        {"player_club_next_opponent", "6", 292, kPlayer,
         [](FakeMessageWorld& w) { w.nextOpponent[1] = ObjectRef(7, ObjectType::kClub); }, true},
        {"player_club_same_league", "4", 292, kPlayer,
         [](FakeMessageWorld& w) { w.clubs[7].league = ObjectRef(2, ObjectType::kLeagueDefinition); }, true},
        {"player_other_league", "4", 292, kPlayer, nullptr, false},
        {"shortlisted", "1", 292, kPlayer, [](FakeMessageWorld& w) { w.shortlist = {12}; }, true},
        {"not_shortlisted", "1", 292, kPlayer, nullptr, false},
        {"no_user_reference", "2", 292, kPlayer,
         [](FakeMessageWorld& w) {
             // Rating 90 would clear the bound of flag 2, so the refusal is due to the null user
             // reference alone.
             w.user = ObjectRef();
             w.players[12].currentRating = 90;
         },
         false},
        {"no_flags", "-", 292, kPlayer, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case; the world view the fixture found
        // is put back first, so the last tear-down restores it and not
        // this fixture's own view, which dies with the test.
        TearDown();
        SetUp();
        LoadFlags(c.flags);
        // Has to come after SetUp, which would otherwise wipe the case's changes to the world.
        if (c.setup) c.setup(world_);
        EXPECT_EQ(manager_.PostMessage(kNews, c.id, {c.arg}) != nullptr, c.posted);
        // With the filter off every accepted message is posted.
        SetMessageFilterEnabled(false);
        EXPECT_NE(manager_.PostMessage(kNews, c.id, {c.arg}), nullptr);
        // The next case expects refusals again, and those need the filter on.
        SetMessageFilterEnabled(true);
    }
}

TEST_F(MessagePostTest, AFullInboxRefusesAnAcceptedPost) {
    LoadFlags("0");
    // Fills every slot with accepted posts; the assertion stops at once if the inbox is full too
    // early.
    for (std::int32_t i = 0; i < MessageManager::kInboxSlots; ++i) {
        ASSERT_NE(manager_.PostMessage(kNews, 48, {kClub}), nullptr);
    }
    const std::uint32_t before = GlobalRandomState();
    EXPECT_EQ(manager_.PostMessage(kNews, 48, {kClub}), nullptr);
    // The variant is drawn before the inbox is found to be full, so a refused post still moves the
    // generator by one step. An id without a selector, by contrast, leaves it alone.
    EXPECT_EQ(GlobalRandomState(), MinStdStep(before));
}

// Handlers are plain function pointers and cannot capture, hence the global. Adding up the ids
// shows which id the handler saw as well as that it ran.
std::int32_t g_firstAnswers = 0;
std::int32_t FirstAnswer(InboxMessage* message) {
    g_firstAnswers += message->id;
    return 0;
}

TEST_F(MessagePostTest, AnswersAreThoseOfThePostedIdWhateverVariantWasChosen) {
    Load(manager_, "280-282 | 0 | 1 | 0 | s | variant\n7-9 | 0 | 1 | 0 | s | b\n446 | 0 | 1 | 0 | s | b\n");
    const MessageHandlerPair pairs[] = {{280, &FirstAnswer, nullptr}, {446, &FirstAnswer, nullptr}};
    manager_.InstallHandlerPairs(pairs);

    // Remainder 1 of three chooses 281, so the posted id 280 and the variant's id differ and the
    // checks below can tell them apart.
    SetGlobalRandomState(StateGiving(1, 3));
    InboxMessage* message = manager_.PostMessage(kNews, 280, {kClub});
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->definition->Id(), 281);
    // The lookup by text id goes by the chosen variant, 281, and returns the inbox index.
    EXPECT_EQ(manager_.FindByTextId(281), 1);
    g_firstAnswers = 0;
    // GetDefinition() goes by the posted id, where the handler was installed. Going through the
    // definition field would lead to 281, which was given no handler.
    EXPECT_EQ(message->GetDefinition()->CallFirstHandler(message), 0);
    EXPECT_EQ(g_firstAnswers, 280);

    // Id 446 draws from the list 7 to 9, so its own text is not used, yet its answers still come
    // from definition 446.
    message = manager_.PostMessage(kNews, 446);
    ASSERT_NE(message, nullptr);
    EXPECT_GE(message->definition->Id(), 7);
    EXPECT_LE(message->definition->Id(), 9);
    EXPECT_EQ(message->GetDefinition(), manager_.GetDefinition(446));
}

TEST_F(MessagePostTest, FixedSelectorsDrawOnceAndTheSameSeedGivesTheSameVariants) {
    Load(manager_,
         "1-3 | 0 | 1 | 0 | s | b\n2259 | 0 | 1 | 0 | s | b\n25-27 | 0 | 1 | 0 | s | b\n1219-1221 | 0 | 1 | "
         "0 | s | b\n");
    auto run = [&] {
        // Empties the inbox so that the second run has the same room for its 30 posts as the
        // first.
        manager_.Inbox().DeleteAll();
        SetGlobalRandomState(777);
        std::vector<std::int32_t> variants;
        for (std::int32_t i = 0; i < 30; ++i) {
            const std::uint32_t before = GlobalRandomState();
            InboxMessage* message = manager_.PostMessage(kNews, i % 2 == 0 ? 1 : 25);
            EXPECT_EQ(GlobalRandomState(), MinStdStep(before));
            // A failed post is noted as 0, which no definition uses, and the check after the two
            // runs looks for it.
            variants.push_back(message ? message->definition->Id() : 0);
        }
        return variants;
    };
    const std::vector<std::int32_t> first = run();
    EXPECT_EQ(run(), first);
    EXPECT_EQ(std::set<std::int32_t>(first.begin(), first.end()).count(0), 0u);
    // The list of 25 holds 1219 to 1221 as well as 25 to 27. Of its 15 posts in a run, at least
    // one must land in the second part.
    EXPECT_TRUE(std::set<std::int32_t>(first.begin(), first.end()).count(1219) ||
                std::set<std::int32_t>(first.begin(), first.end()).count(1220) ||
                std::set<std::int32_t>(first.begin(), first.end()).count(1221));

    const std::uint32_t before = GlobalRandomState();
    InboxMessage* message = manager_.PostMessage(kNews, 2259);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->definition->Id(), 2259);
    // One step here too, although the posted id itself comes out; a sequence of draws can be
    // replayed without treating 2259 differently.
    EXPECT_EQ(GlobalRandomState(), MinStdStep(before));
}

// Calls selectors without posting. An answer of 0 means the arguments were accepted; anything else
// is the refusal code.
class ArgumentSelectorTest : public MessagePostTest {
protected:
    // The selector's own answer for a post of `id` with `args`.
    std::int32_t Answer(std::int32_t id, std::vector<MessageArg> args,
                        const MessageDefinition** chosen = nullptr) {
        return RunSelector(manager_, id, std::move(args), chosen);
    }
    // A view of the shared parameters, not a copy: the next Answer may overwrite them, so check
    // them straight after the call they belong to.
    const MessageParameters& Params() const { return CurrentMessageParameters(); }
};

TEST_F(ArgumentSelectorTest, ArgumentsAreStoredCheckedInOrderAndRefusedByCode) {
    // Defines the whole id range, so whichever variant a selector draws has a definition to
    // return.
    Load(manager_, "1-2383 | 0 | 1 | 0 | s | b\n");
    const ObjectRef coach(5, 7), physio(6, 8), user(1, 23), computer(2, 4);
    const MessageDefinition* chosen = nullptr;

    // A player where a club belongs: refused, and R3 keeps the player.
    EXPECT_EQ(Answer(48, {kPlayer}), 1);
    EXPECT_EQ(Params().Ref(ParamRef::R3), kPlayer);
    // The code belongs to the posted id and not to the kind of mistake: 48 refuses this same
    // player with 1.
    EXPECT_EQ(Answer(51, {kPlayer}), 4);
    EXPECT_EQ(Answer(428, {ObjectRef(0, ObjectType::kPlayer)}), 3);
    // A number where a reference belongs is an empty reference.
    EXPECT_EQ(Answer(292, {std::int32_t{12}}), 1);
    // A missing argument is refused just like an empty reference.
    EXPECT_EQ(Answer(292, {}), 1);

    EXPECT_EQ(Answer(574, {kClub, computer, physio}), 1);
    EXPECT_EQ(Answer(574, {kClub, user, coach}, &chosen), 0);
    EXPECT_EQ(Params().Ref(ParamRef::R8), user);
    EXPECT_EQ(Params().Ref(ParamRef::R13), coach);
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->Id() == 574 || chosen->Id() == 575);

    EXPECT_EQ(Answer(274, {kClub, kClub}), 5);
    EXPECT_EQ(Answer(274, {computer, kPlayer}), 4);
    EXPECT_EQ(Answer(1077, {kClub, kClub}), 3);
    EXPECT_EQ(Answer(2184, {kClub}), 9);
    // Both references have index 3, so only the type separates the refusal here from the
    // acceptance on the next line.
    EXPECT_EQ(Answer(2187, {ObjectRef(3, ObjectType::kLeagueDefinition)}), 7);
    EXPECT_EQ(Answer(2187, {ObjectRef(3, ObjectType::kCupDefinition)}), 0);
    EXPECT_EQ(Params().Ref(ParamRef::R11), ObjectRef(3, ObjectType::kCupDefinition));

    // Unchecked references are stored even when empty.
    EXPECT_EQ(Answer(2321, {ObjectRef()}, &chosen), 0);
    EXPECT_GE(chosen->Id(), 2321);
    EXPECT_LE(chosen->Id(), 2325);
    EXPECT_EQ(Answer(1102, {kClub}), 0);
    EXPECT_EQ(Params().Ref(ParamRef::R9), kClub);

    EXPECT_EQ(Answer(2221, {kClub, std::int32_t{4500}}), 0);
    EXPECT_EQ(Params().Int(ParamInt::I80), 4500);
    // The number is stored with its sign and in another field than the one 2221 uses.
    EXPECT_EQ(Answer(2091, {std::int32_t{-250000}}), 0);
    EXPECT_EQ(Params().Int(ParamInt::I100), -250000);
}

TEST_F(ArgumentSelectorTest, AnIntegerArgumentCanChooseTheList) {
    Load(manager_, "1-2383 | 0 | 1 | 0 | s | b\n");
    const MessageDefinition* chosen = nullptr;
    struct Case {
        std::int32_t id;
        std::vector<MessageArg> args;
        std::set<std::int32_t> variants;
    };
    // In these rows 712 adds the argument to 711, so 3 gives 714, and falls back to 712 for 9. Ids
    // 2128 and 2136 have pairs: kind 2 gives 2128 + 2 × 1 = 2130 and 2131, kind 4 gives 2136 + 2 ×
    // 3 = 2142 and 2143. For 780 the second argument's type decides whether 781 takes part.
    const std::vector<Case> cases = {
        {712, {std::int32_t{3}}, {714}},
        {712, {std::int32_t{2}}, {713}},
        {712, {std::int32_t{9}}, {712}},
        {709, {std::int32_t{2}, kClub}, {710}},
        {709, {std::int32_t{1}, kClub}, {709}},
        {2128, {std::int32_t{2}}, {2130, 2131}},
        {2136, {std::int32_t{4}}, {2142, 2143}},
        {780, {kPlayer, kClub}, {780, 781, 782}},
        {780, {kPlayer, ObjectRef(4, ObjectType::kStadium)}, {780, 782}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::set<std::int32_t> seen;
        // With three equally likely variants, 40 draws miss one less than once in a million runs.
        // The set comparison also catches a variant that does not belong.
        for (std::int32_t i = 0; i < 40; ++i) {
            ASSERT_EQ(Answer(c.id, c.args, &chosen), 0);
            ASSERT_NE(chosen, nullptr);
            seen.insert(chosen->Id());
        }
        EXPECT_EQ(seen, c.variants);
    }
    // A kind outside 1..4 chooses nothing, draws nothing, posts nothing.
    const std::uint32_t state = GlobalRandomState();
    EXPECT_EQ(Answer(2128, {std::int32_t{5}}, &chosen), 0);
    // Accepted arguments do not guarantee a definition, so a caller has to look at both. The
    // pointer was set by the loop above and has been cleared by this call.
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(GlobalRandomState(), state);
    EXPECT_EQ(manager_.PostMessage(kNews, 2128, {std::int32_t{5}}), nullptr);
    EXPECT_EQ(Answer(709, {std::int32_t{2}, kPlayer}), 1);
    // 780 stores its second argument unchecked.
    EXPECT_EQ(Answer(780, {kPlayer, ObjectRef(4, ObjectType::kStadium)}), 0);
    EXPECT_EQ(Params().Ref(ParamRef::R3), ObjectRef(4, ObjectType::kStadium));
}

// Every installed selector: ids in range, each family's count, lists of
// real definition ids, and a refusal code behind every type check.
TEST_F(ArgumentSelectorTest, TheSelectorTablesAreWellFormed) {
    // Two separate tables are filled, so an id claimed by both families shows up instead of one
    // entry hiding the other.
    SelectorTable fixed;
    InstallFixedSelectors(fixed);
    SelectorTable arguments;
    InstallArgumentSelectors(arguments);
    EXPECT_EQ(fixed.Count(), 151);
    EXPECT_EQ(arguments.Count(), 100);
    for (std::int32_t id = 0; id < SelectorTable::kSize; ++id) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(fixed.Get(id) && arguments.Get(id)) << "two selectors";
        for (const SelectorSlot* slot : {fixed.Get(id), arguments.Get(id)}) {
            if (!slot) continue;
            for (std::size_t v = 0; v < slot->row.list.count; ++v) {
                EXPECT_GE(slot->row.list.ids[v], 1);
                EXPECT_LT(slot->row.list.ids[v], SelectorTable::kSize);
            }
            // StoreAndPick draws from the row's own list, which must therefore hold something.
            // Other selector functions may leave it empty.
            if (slot->fn == &StoreAndPick) {
                EXPECT_GT(slot->row.list.count, 0);
            }
            for (std::size_t a = 0; a < slot->row.argCount; ++a) {
                const ArgRule& arg = slot->row.args[a];
                // A type1 of 0 means that the type is not checked. Where it is, a refusal code of
                // 0 would read as acceptance.
                if (arg.kind == ArgRule::kRef && arg.type1 != 0) {
                    EXPECT_NE(arg.refusal, 0);
                }
            }
        }
    }
    // Sharing this list is why a post of 446 comes out as 7, 8 or 9.
    EXPECT_EQ(fixed.Get(7)->row.list.ids, fixed.Get(446)->row.list.ids);
    EXPECT_EQ(fixed.Get(25)->row.list.count, 6);
    MessageManager manager;
    manager.InstallHandlers();
    // The full installation holds 457 - 151 - 100 = 206 selectors beyond these two families.
    EXPECT_EQ(manager.Selectors().Count(), 457);
}

TEST_F(ArgumentSelectorTest, TheLiveMatchRunsASelectorWithoutPosting) {
    Load(manager_, "1686 | 0 | 1 | 0 | s | goal by %ps\n1689 | 0 | 1 | 0 | s | great goal by %ps\n");
    MessageParameters& params = CurrentMessageParameters();
    // Nothing is passed as an argument below, so the caller clears the shared parameters and sets
    // the player itself.
    params.Reset();
    params.Ref(ParamRef::R0) = kPlayer;
    const MessageDefinition* chosen = manager_.RunSelector(1686, {}, params);
    ASSERT_NE(chosen, nullptr);
    // This message belongs to the test and does not enter the inbox, which is still empty at the
    // end.
    auto temporary = InboxMessage::Create(chosen->Class());
    // BuildTexts is given only the parameters, so the message must know its definition first.
    temporary->definition = chosen;
    temporary->BuildTexts(params);
    EXPECT_TRUE(std::string(temporary->body.GetText()) == "Goal by Hale" ||
                std::string(temporary->body.GetText()) == "Great goal by Hale");
    EXPECT_EQ(manager_.MessageCount(), 0);
}

TEST_F(MessagePostTest, TheRecorderNotesEveryAttemptEvenWithoutMessageFiles) {
    // Recorders nest: the inner one takes the posts while it lives, and the outer one receives
    // them again afterwards.
    MessagePostRecorder outer;
    {
        MessagePostRecorder recorder;
        manager_.InstallHandlers();  // selectors, but no definitions loaded
        struct Fixture {
            int day = 0;
        } const fixture;
        EXPECT_EQ(manager_.PostMessage(ObjectRef(3, ObjectType::kChairman), 292,
                                       {kPlayer, std::int32_t{5}, &fixture}),
                  nullptr);
        EXPECT_EQ(manager_.PostMessage(kNews, 3), nullptr);
        // Both attempts count, including id 3, which has no selector.
        ASSERT_EQ(recorder.Posts().size(), 2u);
        const RecordedPost* post = recorder.Last(292);
        ASSERT_NE(post, nullptr);
        EXPECT_EQ(post->subject, ObjectRef(3, ObjectType::kChairman));
        EXPECT_EQ(post->args, (std::vector<MessageArg>{kPlayer, std::int32_t{5}, &fixture}));
        EXPECT_EQ(post->args[2].AsPointer(), &fixture);
        EXPECT_FALSE(post->posted);
        EXPECT_EQ(recorder.Count(3), 1);
    }
    LoadFlags("0");
    manager_.PostMessage(kNews, 292, {kPlayer});
    // Only the post made after the inner scope is here, so the two earlier ones were not passed
    // on.
    ASSERT_EQ(outer.Posts().size(), 1u);
    EXPECT_TRUE(outer.Posts()[0].posted);
    // What is recorded is the drawn variant, which can be 292, 293 or 294.
    EXPECT_GE(outer.Posts()[0].definitionId, 292);
}

}  // namespace
}  // namespace varnok::test
