// The inbox fields (context 18) and the hub and friendly fields (contexts 19,
// 20 and 4/50), asked through the registry the UI system filled, on a new
// game on the sample data set with the user at club 1.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "base/base_system.h"
#include "base/object_types.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/front_end_words.h"
#include "frontend/match_view_state.h"
#include "frontend/save_slots.h"
#include "inbox/inbox_message.h"
#include "inbox/message_args.h"
#include "inbox/message_manager.h"
#include "inbox/scripts/script_forms.h"
#include "inbox/scripts/script_player.h"
#include "match/live/history_ring.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "platform/fsound.h"
#include "tests/support/world_ui_session.h"
#include "ui/elements/button.h"
#include "ui/elements/element_id.h"
#include "ui/elements/row_source.h"
#include "world/core_worker.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"
#include "world/world_tick.h"

namespace varnok {
namespace {

// Each test fills a cUI_FieldRequest, hands it to Ask with a context and a field number, and
// checks the number returned, what the field wrote back into the request and what it changed in
// shared state. A request with mode 1 stands for a press and may change the game, while one with
// the mode left alone is the ask made for drawing. Tests first take a club through StartAt, which
// empties the inbox, so Put must come after it. The fields read and write front-end globals
// (MatchView, Options, UiConditionToggle, FriendlySettings) that outlive a test, so these are put
// back to defaults around or within the tests.
constexpr std::int32_t kInbox = 18;
constexpr std::int32_t kHub = 19;

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for letters outside ASCII.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

class InboxHubFieldsTest : public test::WorldUiSession {
protected:
    // An ASSERT that fails in the base SetUp only leaves that function, so HasFatalFailure is
    // asked before anything here uses the session. The front-end globals are then reset, so that
    // values left by another test in the same process cannot decide a result.
    void SetUp() override {
        WorldUiSession::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Base().Chars().Load((test::SampleDataFolder() + "/KV_DEF.CHR").c_str()), 1);
        frontend::MatchView = frontend::MatchViewState{};
        frontend::Options() = frontend::FrontEndOptions{};
    }
    // Undoes what the tests leave switched on: the match button test calls SetSimulating(true) and
    // relies on this to turn it off. Everything set up here is released before the base takes the
    // session down. FastForwardStopRequest and FriendlySettings are not covered, so the test that
    // uses them resets them itself.
    void TearDown() override {
        frontend::MatchView = frontend::MatchViewState{};
        frontend::Options() = frontend::FrontEndOptions{};
        frontend::UiConditionToggle = {};
        SetSimulating(false);
        Base().Chars().Clear();
        WorldUiSession::TearDown();
    }

    // The user takes the club; his inbox starts empty.
    void StartAt(ObjectRef club) {
        // A failed ASSERT returns from this helper only, which is why callers ask HasFatalFailure
        // right after it.
        ASSERT_EQ(StartLoggedUserCareer(club), 1);
        EmptyInbox();
    }

    // A delivered message of the class about the subject in the slot.
    void Put(std::int32_t slot, std::int32_t messageClass, ObjectRef subject, const char* subjectText = "") {
        // Ownership of the message passes to the inbox with the move, so subject and text must be
        // set before PutAt. PutAt's answer is compared with the slot to prove that the message
        // landed exactly where the test will look for it.
        std::unique_ptr<InboxMessage> message = InboxMessage::Create(messageClass);
        ASSERT_NE(message, nullptr);
        message->subject = subject;
        message->subjectText.SetText(subjectText);
        ASSERT_EQ(Informer().PutAt(slot, std::move(message)), slot);
    }

    // A list row names a message by its inbox slot, not by the message's id; a test that knows
    // only the id must first turn it into a slot with FindById.
    static ObjectRef Row(std::int32_t slot) {
        return ObjectRef(static_cast<std::uint16_t>(slot), ObjectType::kInboxMessage);
    }
};

// Fills every slot with mixed classes and checks the order of the list: higher classes come first,
// and within a class the slots keep ascending order.
TEST_F(InboxHubFieldsTest, TheListShowsAHundredMessagesWithTheMeetingsFirst) {
    StartAt(kUserClub);
    if (HasFatalFailure()) return;
    for (std::int32_t slot = 1; slot <= MessageManager::kInboxSlots; ++slot) {
        // Slots 50 and 77 become meetings (class 3) and the others take the remainder by three:
        // slot 1 gets class 1, slot 2 class 2, slot 3 class 0. Both meeting slots would otherwise
        // have been class 2, since 50 and 77 each leave 2.
        Put(slot, slot == 50 || slot == 77 ? 3 : slot % 3, ObjectRef(1, ObjectType::kClub));
    }
    ui::cUI_RowSourceHolder holder;
    ui::cUI_FieldRequest request;
    request.source = &holder;
    ASSERT_EQ(Ask(kInbox, 36, request), 1);
    ASSERT_EQ(holder.RowCount(), 100);
    // Meetings first; the sort keeps slot order among equal classes.
    EXPECT_EQ(holder.GetRowRef(0), Row(50));
    EXPECT_EQ(holder.GetRowRef(1), Row(77));
    // Class 2 (slots 2, 5, ..., 98 but 50 and 77) fills rows 2..32, class 1
    // follows from slot 1.
    EXPECT_EQ(holder.GetRowRef(2), Row(2));
    EXPECT_EQ(holder.GetRowRef(3), Row(5));
    // Slots 2 to 98 in steps of three are 33; without 50 and 77 there are 31, which fill rows 2 to
    // 32.
    EXPECT_EQ(holder.GetRowRef(32), Row(98));
    EXPECT_EQ(holder.GetRowRef(33), Row(1));
    // Class 1 holds 34 slots (1, 4, ..., 100) in rows 33 to 66, so the 33 slots of class 0 take
    // rows 67 to 99 and the last of them is slot 99.
    EXPECT_EQ(holder.GetRowRef(99), Row(99));

    // Without a row source there is nowhere to put the rows, and the field answers 0.
    ui::cUI_FieldRequest noHolder;
    EXPECT_EQ(Ask(kInbox, 36, noHolder), 0);
}

// Four messages cover the forms of a title: a player with his club, a club alone, a reference that
// finds nobody and a subject with id 0. The same messages then serve the mark, date, subject and
// body fields.
TEST_F(InboxHubFieldsTest, TitleLinesUnreadMarksAndTexts) {
    StartAt(kUserClub);
    if (HasFatalFailure()) return;
    const Player* foreign = ForeignPlayer();
    ASSERT_NE(foreign, nullptr);
    const Club* club = refs::ToClub(foreign->GetClubRef());
    ASSERT_NE(club, nullptr);
    char shortName[64] = {};
    foreign->GetShortName(shortName, sizeof(shortName));
    Put(1, 0, foreign->GetRef(), "About a player");
    Put(2, 3, ObjectRef(1, ObjectType::kClub));
    Put(3, 1, ObjectRef(60000, 6));  // a scout slot that holds nobody
    Put(4, 0, ObjectRef(0, ObjectType::kGeneralNews));

    struct Case {
        std::int32_t slot;
        std::string title;
        const char* mark;
        std::int32_t value;
    };
    // Only the class 3 message reads MEETING and carries the mark with value 1; classes 0 and 1
    // read E-MAIL. A subject that finds nobody falls back to its type name, and id 0 leaves the
    // bare word. The unset mark is one space, not an empty text.
    const Case cases[] = {
        {1,
         Upper(std::string("E-mail / ") + club->GetName() + " / " + shortName + " - " +
               refs::GetTypeName(foreign->GetRef())),
         " ", 0},
        {2, Upper(std::string("MEETING - ") + refs::ToClub(ObjectRef(1, ObjectType::kClub))->GetName()), "!",
         1},
        {3, Upper(std::string("E-mail - ") + refs::GetTypeName(ObjectRef(60000, 6))), " ", 0},
        {4, "E-MAIL", " ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        ui::cUI_FieldRequest title;
        title.inputRef = Row(c.slot);
        ASSERT_EQ(Ask(kInbox, 37, title), 1);
        EXPECT_EQ(std::string(title.Text()), c.title);
        // The title field also hands back the message's own reference, so the row can be acted on
        // later.
        EXPECT_EQ(title.resultRef, Row(c.slot));
        ui::cUI_FieldRequest unread;
        unread.inputRef = Row(c.slot);
        ASSERT_EQ(Ask(kInbox, 39, unread), 1);
        EXPECT_STREQ(unread.Text(), c.mark);
        EXPECT_EQ(unread.value, c.value);
    }
    // Today's date, whatever the message.
    ui::cUI_FieldRequest date;
    date.inputRef = Row(2);
    ASSERT_EQ(Ask(kInbox, 38, date), 1);
    EXPECT_STREQ(date.Text(), "25/06/2006");
    ui::cUI_FieldRequest subject;
    subject.inputRef = Row(1);
    ASSERT_EQ(Ask(kInbox, 41, subject), 1);
    EXPECT_STREQ(subject.Text(), "About a player");
    // An empty slot has no data for any of them; the body pane is cleared.
    for (const std::int32_t field : {37, 38, 39, 41, 46}) {
        ui::cUI_FieldRequest empty;
        // Only slots 1 to 4 were filled, so slot 9 is empty.
        empty.inputRef = Row(9);
        EXPECT_EQ(Ask(kInbox, field, empty), 0) << field;
    }
    ui::cUI_FieldRequest body;
    body.inputRef = Row(9);
    // Unlike the other fields, the body answers 1 for an empty slot: it has a text to show, the
    // empty one.
    EXPECT_EQ(Ask(kInbox, 40, body), 1);
    EXPECT_STREQ(body.Text(), "");
}

TEST_F(InboxHubFieldsTest, TheConversationFieldsShowThePromptAndStoreTheChosenAnswer) {
    StartAt(kUserClub);
    if (HasFatalFailure()) return;
    ScriptPlayer* player = world_->GetUserScriptPlayer();
    ASSERT_NE(player, nullptr);
    ui::cUI_FieldRequest idle;
    // A marker text: with no talk running the field answers 1 but must leave the request's text
    // untouched.
    idle.SetText("kept");
    EXPECT_EQ(Ask(kInbox, 44, idle), 1);
    EXPECT_STREQ(idle.Text(), "kept");

    // This is a reference to the player's own prompt, so every write below is what the next Ask
    // sees.
    ScriptPrompt& prompt = player->Prompt();
    std::snprintf(prompt.statement, sizeof(prompt.statement), "%s", "Shall we talk?");
    // A request without a row source asks how many answers there are; one with a holder asks for
    // the word in its row.
    ui::cUI_FieldRequest count;
    // No answers (the partner's last word): the spinner offers one word, what
    // ANSWER does, never nothing.
    EXPECT_EQ(Ask(kInbox, 45, count), 1);
    {
        ui::cUI_RowSourceHolder holder;
        ui::cUI_FieldRequest word;
        word.source = &holder;
        ASSERT_EQ(Ask(kInbox, 45, word), 1);
        EXPECT_STREQ(word.Text(), "Thank you. Goodbye.");
        // The farewell word is not one of the prompt's answers, so showing it must not record a
        // choice.
        EXPECT_EQ(prompt.chosenAnswer, -1);
    }
    std::snprintf(prompt.answers[0], sizeof(prompt.answers[0]), "%s", "Yes");
    std::snprintf(prompt.answers[1], sizeof(prompt.answers[1]), "%s", "No");
    // The count, not the texts, decides how many answers are offered.
    prompt.answerCount = 2;
    EXPECT_EQ(Ask(kInbox, 45, count), 2);
    ui::cUI_RowSourceHolder holder;
    ui::cUI_FieldRequest choice;
    choice.source = &holder;
    choice.row = 1;
    ASSERT_EQ(Ask(kInbox, 45, choice), 1);
    EXPECT_STREQ(choice.Text(), "No");
    EXPECT_EQ(choice.value, 1);
    // Asking for row 1 both shows "No" and stores 1 as the chosen answer, even though the
    // request's mode was never set.
    EXPECT_EQ(prompt.chosenAnswer, 1);
    ui::cUI_FieldRequest shown;
    ASSERT_EQ(Ask(kInbox, 44, shown), 1);
    EXPECT_STREQ(shown.Text(), "Shall we talk?");
    prompt.Clear();
}

TEST_F(InboxHubFieldsTest, OpeningAMessageRunsItsAnswerAndShowsItsSubjectInThePrompt) {
    StartAt(kUserClub);
    if (HasFatalFailure()) return;
    const Club* club = refs::ToClub(kUserClub);
    ASSERT_NE(club, nullptr);
    RefList squad;
    club->GetRoster()->ListSquadPlayers(&squad);
    ASSERT_GT(squad.Count(), 0);
    // Any player of the squad will do, so the first one listed is taken.
    const ObjectRef player = *squad.begin();
    // Message 1: a player asks for a word; its first answer opens a talk.
    InboxMessage* message = Informer().PostMessage(player, 1, {MessageArg(player)});
    ASSERT_NE(message, nullptr);
    const std::int32_t slot = Informer().FindById(1);
    // Slots count from 1, so a result above 0 means that the message was found.
    ASSERT_GT(slot, 0);
    // Its picture: the player's club's picture name (the kit picture).
    ui::cUI_FieldRequest icon;
    icon.inputRef = Row(Informer().FindById(1));
    ASSERT_EQ(Ask(kInbox, 46, icon), 1);
    // The first check ties the picture to the club's data; the second pins the name itself, so a
    // change in both places at once is still noticed.
    EXPECT_STREQ(icon.iconName.data(), club->GetBadgeName());
    EXPECT_STREQ(icon.iconName.data(), "B_db-w");
    // The talk opens on the message's body (not its subject), a body longer
    // than the prompt holds cut to its 255 characters.
    const std::string longBody(300, 'b');
    // The pointer still refers to the delivered message, so the longer body is what opening it
    // will read.
    message->body.SetText(longBody.c_str());

    ui::cUI_FieldRequest plain;
    plain.inputRef = Row(slot);
    EXPECT_EQ(Ask(kInbox, 42, plain), 1);
    ScriptPlayer* talk = world_->GetUserScriptPlayer();
    ASSERT_NE(talk, nullptr);
    EXPECT_TRUE(talk->IsIdle());  // without the press nothing runs

    ui::cUI_FieldRequest open;
    // Mode 1 is the press: it makes the slot current and starts script 48 with the player as
    // partner.
    open.mode = 1;
    open.inputRef = Row(slot);
    ASSERT_EQ(Ask(kInbox, 42, open), 1);
    EXPECT_EQ(Informer().CurrentMessage(), slot);
    EXPECT_EQ(talk->ScriptNumber(), 48);
    EXPECT_EQ(talk->Partner(), player);
    EXPECT_EQ(std::string(talk->Prompt().statement), longBody.substr(0, 255));
    ui::cUI_FieldRequest count;
    EXPECT_GT(Ask(kInbox, 45, count), 0);
    // Ends the talk that the press started, so it does not stay open on the user's script player.
    talk->Reset();
}

TEST_F(InboxHubFieldsTest, TheHomeButtonAndOpeningAMatchDayMessageRefreshTheFixtures) {
    // The user takes the home club of the first fixture the season made.
    RefList listed;
    ASSERT_EQ(listed.Allocate(1000), 1);
    FixtureFilter filter;
    filter.out = &listed;
    ASSERT_NE(CurrentFixtureSystem(), nullptr);
    // Moves the world on a day (1440 minutes) at a time, for at most 60 days, until a fixture is
    // listed. Each day allows up to eight worker ticks to reach the target, so a stalled clock
    // ends in the ASSERT below and not in an endless loop.
    for (std::int32_t day = 0; day < 60 && CurrentFixtureSystem()->ListFixtures(filter) == 0; ++day) {
        const std::uint32_t target = Now() + 1440;
        world_->Clock().SetTarget(target);
        for (std::int32_t run = 0; run < 8 && Now() < target; ++run) world_->WorkerTick();
    }
    ASSERT_GT(listed.Count(), 0);
    const ObjectRef fixture = *listed.At(0);
    const Fixture* record = refs::ToFixture(fixture);
    ASSERT_NE(record, nullptr);
    // The club is taken only now, because the fixture that names it did not exist earlier.
    StartAt(record->HomeRef());
    if (HasFatalFailure()) return;

    // No fixture message: a press answers 0 and keeps the picture; a plain
    // ask only names the button's picture.
    ui::cUI_FieldRequest press;
    press.mode = 1;
    // A marker that shows whether the refused press wrote a picture name.
    std::snprintf(press.iconName.data(), press.iconName.size(), "%s", "before");
    EXPECT_EQ(Ask(kInbox, 625, press), 0);
    EXPECT_STREQ(press.iconName.data(), "before");
    ui::cUI_FieldRequest plain;
    EXPECT_EQ(Ask(kInbox, 625, plain), 1);
    EXPECT_STREQ(plain.iconName.data(), "HBTN");
    EXPECT_EQ(world_->RequestWord(), kRequestNone);

    // The fixture as subject is what makes this a match-day message; its class is plain 0.
    Put(5, 0, fixture);

    ui::cUI_FieldRequest home;
    home.mode = 1;
    ASSERT_EQ(Ask(kInbox, 625, home), 1);
    EXPECT_EQ(home.resultRef, fixture);
    EXPECT_STREQ(home.iconName.data(), "HBTN");
    // The refresh was posted and served by the step at once.
    EXPECT_EQ(world_->RequestWord(), kRequestNone);
    EXPECT_EQ(world_->BusyWord(), GameWorld::kBusyIdle);
    EXPECT_EQ(CoreWorkerWord(), 0);

    ui::cUI_FieldRequest open;
    open.mode = 1;
    open.inputRef = Row(5);
    ASSERT_EQ(Ask(kInbox, 42, open), 1);
    // Opening a message about a fixture hands back the fixture, not the message's row.
    EXPECT_EQ(open.resultRef, fixture);
    EXPECT_EQ(world_->RequestWord(), kRequestNone);

    ui::cUI_FieldRequest icon;
    icon.inputRef = Row(5);
    ASSERT_EQ(Ask(kInbox, 46, icon), 1);
    EXPECT_STREQ(icon.iconName.data(), "MATCHDAY");
}

// Checks that steps stop at the ends of each range, that a volume step reaches the sound manager
// and that a toggle changes only when pressed.
TEST_F(InboxHubFieldsTest, CountersAndTogglesKeepTheirRanges) {
    StartAt(kUserClub);
    if (HasFatalFailure()) return;
    struct Step {
        std::int32_t field;
        std::int32_t start;
        std::int32_t step;
        std::int32_t after;
    };
    // Step 2 goes up and step 1 goes down. Field 504 stays within 0 to 10 (7 becomes 8, 10 stays
    // 10, 0 stays 0) and field 501 within 1 to 8 (3 becomes 4, 8 stays 8, 1 stays 1).
    const Step steps[] = {
        {504, 7, 2, 8}, {504, 10, 2, 10}, {504, 0, 1, 0}, {501, 1, 1, 1}, {501, 8, 2, 8}, {501, 3, 2, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.field) + " from " + std::to_string(s.start));
        // The reference points at the option itself, so the field's write shows up in it.
        std::int32_t& word = s.field == 504 ? frontend::Options().sfxVolume : frontend::Options().matchSpeed;
        word = s.start;
        ui::cUI_RowSourceHolder holder;
        ui::cUI_FieldRequest request;
        request.source = &holder;
        request.step = s.step;
        ASSERT_EQ(Ask(kHub, s.field, request), 1);
        EXPECT_EQ(word, s.after);
        EXPECT_EQ(request.value, s.after);
        EXPECT_EQ(std::string(request.Text()), std::to_string(s.after));
    }
    // The null backend lets the sound library start on a machine without an audio device.
    platform::SetSoundBackend(platform::SoundBackend::kNull);
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
    frontend::Options().sfxVolume = 7;
    ui::cUI_RowSourceHolder holder;
    ui::cUI_FieldRequest up;
    up.source = &holder;
    up.step = 2;
    ASSERT_EQ(Ask(kHub, 504, up), 1);
    // The step from 7 to 8 gives eight tenths of the full volume of 255, which is 204.
    EXPECT_EQ(System().SoundManager().GetSfxVolume(), 204);
    ui::cUI_FieldRequest count;
    EXPECT_EQ(Ask(kHub, 504, count), 10);
    // The count request also reports the current setting as its row.
    EXPECT_EQ(count.row, 8);
    FSOUND_Close();
    platform::SetSoundBackend(platform::SoundBackend::kAuto);

    ui::cUI_FieldRequest report;
    EXPECT_EQ(Ask(kHub, 427, report), 1);
    // A plain ask reports the toggle without flipping it; only mode 1 below does.
    EXPECT_EQ(frontend::UiConditionToggle[3], 0);
    ui::cUI_FieldRequest flip;
    flip.mode = 1;
    EXPECT_EQ(Ask(kHub, 427, flip), 1);
    EXPECT_EQ(flip.value, 1);
    EXPECT_EQ(frontend::UiConditionToggle[3], 1);
}

// Sets the match state by hand and asks both buttons for their look: the title from the kick-off,
// pause and phase words, the grey from the pending skip or full time.
TEST_F(InboxHubFieldsTest, TheMatchButtonsFollowTheMatchAndGreyOutWhileSkipping) {
    StartAt(kUserClub);
    if (HasFatalFailure()) return;
    ui::UIP_BUTTON continueButton;
    continueButton.SetIdWord(ui::MakeIdWord(92, 1));
    ui::UIP_BUTTON skipButton;
    skipButton.SetIdWord(ui::MakeIdWord(92, 2));
    LiveMatch& live = world_->GetLiveMatch();
    SetSimulating(true);
    struct Case {
        const char* what;
        std::int32_t kickedOff, mode, state, paused;
        const char* title;
    };
    const Case cases[] = {
        {"before kick-off", 0, LiveMatch::kScreenNotStarted, 0, 0, "Continue"},
        {"running", 1, LiveMatch::kScreenPlaying, 5, 0, "Pause"},
        {"paused", 1, LiveMatch::kScreenPlaying, 5, 1, "Continue"},
        {"half-time", 1, LiveMatch::kScreenHalfTime, 7, 0, "Carry on"},
        {"the end", 1, LiveMatch::kScreenPaused, 13, 0, "Carry on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frontend::MatchView.m_kickoff_done = c.kickedOff;
        frontend::MatchView.m_paused = c.paused;
        live.SetMode(c.mode);
        live.Live().phase = c.state;
        ui::cUI_FieldRequest request;
        request.owner = &continueButton;
        ASSERT_EQ(Ask(kHub, 661, request), 1);
        EXPECT_STREQ(continueButton.Title(), c.title);
        // The fourth colour component is the opacity: 255 for a live button, 100 for a greyed one.
        EXPECT_EQ(request.colour[3], 255);
    }
    frontend::MatchView.m_kickoff_done = 1;
    live.SetMode(LiveMatch::kScreenPlaying);
    live.Live().phase = kPhaseFirstHalfAddedTime;
    ui::cUI_FieldRequest skip;
    skip.owner = &skipButton;
    skip.mode = 1;
    ASSERT_EQ(Ask(kHub, 662, skip), 1);
    EXPECT_EQ(frontend::MatchView.m_skip_pressed, 1);
    // The press greys the button in the same ask that records it, so a second press cannot follow
    // while the first waits.
    EXPECT_EQ(skip.colour[3], 100);
    EXPECT_FALSE(skipButton.IsFocusable());
    ui::cUI_FieldRequest greyed;
    greyed.owner = &continueButton;
    // The continue button was not pressed; it greys because it reads the same pending skip.
    ASSERT_EQ(Ask(kHub, 661, greyed), 1);
    EXPECT_EQ(greyed.colour[3], 100);
    EXPECT_FALSE(continueButton.IsFocusable());
    // Once the skip has ended both come back.
    frontend::MatchView.m_skip_pressed = 0;
    ui::cUI_FieldRequest back;
    back.owner = &skipButton;
    ASSERT_EQ(Ask(kHub, 662, back), 1);
    EXPECT_EQ(back.colour[3], 255);
    EXPECT_TRUE(skipButton.IsFocusable());
    // Skip takes a press at any moment before full time, play standing
    // still or not (it used to refuse one during a walk-out or a break, and
    // leave the matches there unskippable); at full time it has nothing to
    // skip and is greyed.
    struct Moment {
        const char* what;
        std::int32_t state;
        bool taken;
    };
    // The play states of the first half's walk-out and of half-time.
    constexpr std::int32_t kWalkOut = 2;
    constexpr std::int32_t kHalfTime = 7;
    const Moment moments[] = {{"the walk-out", kWalkOut, true},
                              {"half-time", kHalfTime, true},
                              {"full time", LiveMatch::kEndPhase, false}};
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        // Cleared each round, so that the flag checked below can only come from this round's
        // press.
        frontend::MatchView.m_skip_pressed = 0;
        live.Live().phase = m.state;
        ui::cUI_FieldRequest press;
        press.owner = &skipButton;
        press.mode = 1;
        ASSERT_EQ(Ask(kHub, 662, press), 1);
        EXPECT_EQ(frontend::MatchView.m_skip_pressed, m.taken ? 1 : 0);
        EXPECT_EQ(press.colour[3], 100) << "greyed while its press waits, and at full time";
    }
    frontend::MatchView.m_skip_pressed = 0;
    live.Reset();
}

TEST_F(InboxHubFieldsTest, TheStopButtonAnswersZeroAndTheFriendlyGoesToTheConversation) {
    StartAt(kUserClub);
    if (HasFatalFailure()) return;
    frontend::FastForwardStopRequest = 0;
    ui::cUI_FieldRequest stop;
    stop.mode = 1;
    // The answer is 0 even though the press worked; the request word is what shows that it was
    // taken.
    EXPECT_EQ(Ask(kHub, 438, stop), 0);
    EXPECT_EQ(frontend::FastForwardStopRequest, 1);
    frontend::FastForwardStopRequest = 0;

    // A row of the club list drawn names its club without choosing it; the
    // row clicked (mode 1) makes its club the opponent.
    frontend::FriendlySettings = {};
    ui::cUI_FieldRequest opponent;
    opponent.inputRef = ObjectRef(2, ObjectType::kClub);
    ASSERT_EQ(Ask(4, 50, opponent), 1);
    EXPECT_EQ(opponent.resultRef, ObjectRef(2, ObjectType::kClub));
    EXPECT_FALSE(frontend::FriendlySettings.opponent.IsClub());
    // The same request is asked again with only the mode changed, so the press alone accounts for
    // the new opponent.
    opponent.mode = 1;
    ASSERT_EQ(Ask(4, 50, opponent), 1);
    EXPECT_EQ(frontend::FriendlySettings.opponent, ObjectRef(2, ObjectType::kClub));
    ui::cUI_RowSourceHolder holder;
    ui::cUI_FieldRequest home;
    home.source = &holder;
    home.row = 1;
    home.row = 0;
    ASSERT_EQ(Ask(20, 49, home), 1);
    EXPECT_STREQ(home.Text(), "Away");  // its own word, not the hub's first row ("Inbox")
    EXPECT_EQ(home.value, 0);
    // Asking for a row also stores it as the home or away choice, so the row asked last is the one
    // the form carries: row 1, Home.
    home.row = 1;
    ASSERT_EQ(Ask(20, 49, home), 1);
    EXPECT_STREQ(home.Text(), "Home");
    frontend::FriendlySettings.date = 1234;
    ui::cUI_FieldRequest commit;
    // The press packs the opponent, date and home choice into the script player's buffer; decoding
    // it shows that all three settings arrived together.
    commit.mode = 1;
    ASSERT_EQ(Ask(20, 51, commit), 1);
    ScriptPlayer* player = world_->GetUserScriptPlayer();
    ASSERT_NE(player, nullptr);
    FriendlyDateForm form;
    ASSERT_TRUE(DecodeForm(player->Buffer(), form));
    EXPECT_EQ(form.ref, ObjectRef(2, ObjectType::kClub));
    EXPECT_EQ(form.date, 1234u);
    EXPECT_EQ(form.home, 1);
    // The buffer and the settings are emptied so that no half-made friendly is left behind.
    player->ClearBuffer();
    frontend::FriendlySettings = {};
}

}  // namespace
}  // namespace varnok
