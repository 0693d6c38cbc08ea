// The dialogs in windows of their own: the real dialogs on the sample world,
// shown through the modal loop or a dialog session, driven by the clicks,
// drags and keys a person's mouse and keyboard post to their window.
#include "platform/dialog_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "people/player.h"
#include "people/user_manager.h"
#include "platform/dialog_canvas.h"
#include "platform/file_chooser.h"
#include "platform/fsound.h"
#include "platform/message_box.h"
#include "platform/window_null.h"
#include "shell/options_dialog.h"
#include "shell/world_views.h"
#include "tests/support/sample_world_test.h"
#include "tests/support/temp_dir.h"
#include "ui/runtime/sound_manager.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

using platform::WindowMessageType;

// The centre of a control of the dialog.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
Point Centre(const platform::CDialog& dialog, std::int32_t id) {
    const platform::Control* control = dialog.Model().Find(id);
    if (!control) return {-1, -1};
    return {control->rect.x + control->rect.w / 2, control->rect.y + control->rect.h / 2};
}

platform::WindowMessage Mouse(WindowMessageType type, std::int32_t x, std::int32_t y) {
    platform::WindowMessage message;
    message.type = type;
    message.x = x;
    message.y = y;
    return message;
}

platform::WindowMessage Key(std::int32_t key, WindowMessageType type = WindowMessageType::kKeyDown) {
    platform::WindowMessage message;
    message.type = type;
    message.key = key;
    return message;
}

// What the observer posts to the next modal dialog's window.
std::vector<platform::WindowMessage> g_input;
std::string g_backendSeen;
void PostInput(platform::DialogWindow& shown) {
    g_backendSeen = shown.GetWindow()->BackendName();
    for (const platform::WindowMessage& message : g_input) shown.GetWindow()->PostMessage(message);
}

// Installs the modal loop on memory windows for one test.
class ModalWindows {
public:
    ModalWindows() {
        backend_ = platform::SetDialogWindowBackend(platform::WindowBackend::kNull);
        runner_ = platform::SetModalRunner(platform::RunModalDialogWindow);
        observer_ = platform::SetDialogWindowObserver(PostInput);
    }
    ~ModalWindows() {
        platform::SetDialogWindowBackend(backend_);
        platform::SetModalRunner(runner_);
        platform::SetDialogWindowObserver(observer_);
        g_input.clear();
    }

private:
    platform::WindowBackend backend_;
    platform::ModalRunner runner_;
    platform::DialogWindowObserver observer_;
};

class SoundLibrary {
public:
    SoundLibrary() {
        platform::SetSoundBackend(platform::SoundBackend::kNull);
        FSOUND_Init(48000, 20, 0);
    }
    ~SoundLibrary() { FSOUND_Close(); }
};

class DialogWindowTest : public SampleWorldTest {
protected:
    // Days pass until the world has fixtures; the home club of the first.
    ObjectRef ClubOfFirstFixture() {
        FixtureSystem* system = world_->Competitions().GetFixtureSystem();
        RefList all;
        if (all.Allocate(1000) != 1) return ObjectRef();
        FixtureFilter any;
        any.out = &all;
        for (std::int32_t day = 0; day < 60 && system->ListFixtures(any) == 0; ++day) {
            const std::uint32_t target = Now() + 1440;
            world_->Clock().SetTarget(target);
            for (std::int32_t run = 0; run < 8 && Now() < target; ++run) world_->WorkerTick();
        }
        if (all.Count() == 0) return ObjectRef();
        return system->GetFixture(*all.At(0))->HomeRef();
    }
};

TEST_F(DialogWindowTest, OptionsRunInTheirOwnWindowAndFollowClicksAndTheDraggedSlider) {
    ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
    UserManager* user = CurrentUserManager();
    ASSERT_NE(user, nullptr);
    user->userFlags2 = 0;  // whole-pitch camera
    SoundLibrary library;
    ui::cUI_SoundManager sound;
    sound.SetSfxVolume(100);
    ModalWindows windows;
    shell::Dlg_OptionsMenu dialog(&sound);
    const platform::ControlRect track = dialog.Model().Find(shell::kOptionsVolume)->rect;
    const Point ball = Centre(dialog, shell::kOptionsCameraBall);
    const Point exit = Centre(dialog, 1);
    // The slider pressed at its left end, dragged past its right end and let
    // go; the ball camera clicked; "Exit".
    g_input = {Mouse(WindowMessageType::kLButtonDown, track.x, track.y + track.h / 2),
               Mouse(WindowMessageType::kMouseMove, track.x + track.w + 40, track.y),
               Mouse(WindowMessageType::kMouseMove, track.x + track.w + 41, track.y),
               Mouse(WindowMessageType::kLButtonUp, track.x + track.w + 41, track.y),
               Mouse(WindowMessageType::kLButtonDown, ball.x, ball.y),
               Mouse(WindowMessageType::kLButtonUp, ball.x, ball.y),
               Mouse(WindowMessageType::kLButtonDown, exit.x, exit.y),
               Mouse(WindowMessageType::kLButtonUp, exit.x, exit.y)};
    EXPECT_EQ(platform::DoModal(dialog), 1);
    EXPECT_EQ(g_backendSeen, "null");
    EXPECT_EQ(sound.GetSfxVolume(), 255);
    EXPECT_EQ(user->userFlags2 & kUserFlag2BallCamera, kUserFlag2BallCamera);
    EXPECT_TRUE(dialog.Model().Checked(shell::kOptionsCameraBall));
    EXPECT_FALSE(dialog.Model().Checked(shell::kOptionsCameraPitch));
}

TEST_F(DialogWindowTest, EscapeAndTheWindowsCloseEndAModalDialogWithCancel) {
    ModalWindows windows;
    for (WindowMessageType type : {WindowMessageType::kKeyDown, WindowMessageType::kClose}) {
        platform::CFileChooser chooser("Load", SampleDataFolder(), false);
        g_input = {Key(platform::kKeyEscape, type)};
        EXPECT_EQ(platform::DoModal(chooser), 2) << static_cast<int>(type);
        EXPECT_EQ(chooser.Chosen(), "");
    }
}

// Enter answers a box on its press and release, both in that box: a Return
// held down since another box closed on it (its release lost with that box)
// sends only repeats and then a release here, which answer nothing, so the
// quit question still waits for its answer. A held Escape's repeats do not
// cancel box after box either.
TEST_F(DialogWindowTest, EnterAnswersOnItsPressAndReleaseNotOnAKeyHeldFromAnotherBox) {
    ModalWindows windows;
    platform::WindowMessage held = Key(platform::kKeyEnter);
    held.repeat = true;
    platform::WindowMessage heldEscape = Key(platform::kKeyEscape);
    heldEscape.repeat = true;
    const platform::WindowMessage release = Key(platform::kKeyEnter, WindowMessageType::kKeyUp);
    const platform::WindowMessage escape = Key(platform::kKeyEscape);
    const struct {
        const char* name;
        std::vector<platform::WindowMessage> input;
        platform::MessageBoxAnswer answer;
    } cases[] = {
        {"held since the last box, then let go",
         {held, held, release, escape},
         platform::MessageBoxAnswer::kCancel},
        {"a held Escape",
         {heldEscape, heldEscape, Key(platform::kKeyEnter), release},
         platform::MessageBoxAnswer::kOk},
        {"pressed and let go here", {Key(platform::kKeyEnter), release}, platform::MessageBoxAnswer::kOk},
        {"pressed here, held, let go",
         {Key(platform::kKeyEnter), held, held, release},
         platform::MessageBoxAnswer::kOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_input = c.input;
        const std::unique_ptr<platform::CDialog> question = platform::MakeMessageBoxDialog(
            "Quit Varnok", "Quit the game?", platform::MessageBoxButtons::kOkCancel);
        EXPECT_EQ(
            platform::MessageBoxResult(platform::DoModal(*question), platform::MessageBoxButtons::kOkCancel),
            c.answer);
    }
}

TEST_F(DialogWindowTest, TheChoosersEditLineTakesTypedKeysAndEnterChooses) {
    TempDir folder;
    ModalWindows windows;
    const Point edit = Centre(platform::CFileChooser("", "", true), platform::kChooserEdit);
    g_input = {Mouse(WindowMessageType::kLButtonDown, edit.x, edit.y),
               Mouse(WindowMessageType::kLButtonUp, edit.x, edit.y),
               Key(platform::kKeyShift),
               Key('M'),
               Key(platform::kKeyShift, WindowMessageType::kKeyUp),
               Key('Y'),
               Key('2'),
               Key(platform::kKeyPeriod),
               Key('S'),
               Key('A'),
               Key('V'),
               Key('X'),
               Key(platform::kKeyBackspace),
               Key(platform::kKeyEnter),
               Key(platform::kKeyEnter, WindowMessageType::kKeyUp)};
    std::string chosen;
    EXPECT_EQ(platform::ChooseSaveFile("Save", folder.path().string(), chosen), 1);
    EXPECT_EQ(chosen, folder.path().string() + "/My2.sav");
}

TEST_F(DialogWindowTest, AComboChoiceFromItsDropDownAndADoubleClickedRowDriveTheClubView) {
    ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
    shell::CClubView view;
    ASSERT_TRUE(view.OnInitDialog());
    platform::DialogWindow shown(view, platform::WindowBackend::kNull);
    ASSERT_TRUE(shown.IsOpen());
    platform::DialogSession& session = shown.Session();
    const platform::Control& clubs = *view.Model().Find(shell::kClubViewClub);
    // The first league with two clubs or more.
    platform::Control& leagues = *view.Model().Find(shell::kClubViewLeague);
    for (std::size_t l = 0; l < leagues.items.size() && clubs.items.size() < 2; ++l) {
        leagues.selection = static_cast<std::int32_t>(l);
        view.OnSelChange(shell::kClubViewLeague);
    }
    ASSERT_GE(clubs.items.size(), 2u);
    // The club combo dropped down; its second entry chosen.
    const std::int32_t row = platform::DialogSession::RowHeight();
    const Point combo = Centre(view, shell::kClubViewClub);
    session.OnMessage(Mouse(WindowMessageType::kLButtonDown, combo.x, combo.y));
    session.OnMessage(Mouse(WindowMessageType::kLButtonUp, combo.x, combo.y));
    ASSERT_EQ(session.OpenCombo(), shell::kClubViewClub);
    const std::int32_t below = clubs.rect.y + std::min(clubs.rect.h, row + 4);
    session.OnMessage(Mouse(WindowMessageType::kLButtonDown, combo.x, below + 1 + row + row / 2));
    EXPECT_EQ(session.OpenCombo(), 0);
    EXPECT_EQ(clubs.selection, 1);
    EXPECT_EQ(view.SelectedClub(), shell::RefFromItemData(clubs.items[1].data));
    EXPECT_NE(view.Model().caption.find(clubs.items[1].text), std::string::npos) << view.Model().caption;
    // The window's title follows the caption.
    shown.Redraw();
    EXPECT_EQ(static_cast<platform::NullWindow*>(shown.GetWindow())->Title(), view.Model().caption);

    // A double click on the squad's first row injures that player.
    const platform::Control& squad = *view.Model().Find(shell::kClubViewSquad);
    ASSERT_FALSE(squad.rows.empty());
    Player* player = refs::ToPlayer(shell::RefFromItemData(squad.rows[0].data));
    ASSERT_NE(player, nullptr);
    const std::int32_t firstRowY = squad.rect.y + 2 + row + row / 2;
    session.OnMessage(Mouse(WindowMessageType::kLButtonDown, squad.rect.x + 20, firstRowY));
    session.OnMessage(Mouse(WindowMessageType::kLButtonUp, squad.rect.x + 20, firstRowY));
    session.OnMessage(Mouse(WindowMessageType::kLButtonDblClk, squad.rect.x + 20, firstRowY));
    EXPECT_EQ(squad.selection, 0);
    EXPECT_EQ(player->GetInjury().kind, 2);
    EXPECT_TRUE(player->GetInjury().IsActiveAt(Now()));
}

// A font whose every printable character is a solid 6 x 8 block: any
// text it draws leaves black pixels wherever it runs.
std::shared_ptr<platform::DialogFont> BlockFont() {
    auto font = std::make_shared<platform::DialogFont>();
    font->pageWidth = 6;
    font->pageHeight = 8;
    font->lineHeight = 8;
    font->coverage.assign(48, 255);
    for (int code = '!'; code <= '~'; ++code)
        font->glyphs[static_cast<std::size_t>(code)] = {0, 0, 6, 8, true};
    font->glyphs[' '] = {0, 0, 6, 0, true};
    return font;
}

// The developer Standings box: the player's opinion columns are narrower
// than their titles ("Happiness with Selection Policy" in 30 pixels); each
// title is cut at its column's edge, so nothing is written in the header
// right of the last column (its title once ran on past it).
TEST_F(DialogWindowTest, TheStandingsColumnTitlesStayInTheirColumns) {
    ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
    // The dialogs' tests draw without a font otherwise.
    struct FontScope {
        ~FontScope() { platform::SetDialogFont(nullptr); }
    } scope;
    ASSERT_TRUE(platform::SetDialogFont(BlockFont()));
    shell::cDlg_ShowStandings view;
    ASSERT_TRUE(view.OnInitDialog());
    platform::DialogSession session(view);
    const platform::Control& list = *view.Model().Find(shell::kStandingsPlayerList);
    ASSERT_FALSE(list.columns.empty());
    std::int32_t end = list.rect.x + 2;
    for (const platform::ListColumn& column : list.columns) end += column.width;
    ASSERT_LT(end + 20, list.rect.x + list.rect.w);
    platform::Canvas canvas(view.Model().width, view.Model().height);
    session.Draw(canvas);
    const std::int32_t row = platform::DialogSession::RowHeight();
    std::int32_t inked = 0;
    for (std::int32_t y = list.rect.y + 3; y < list.rect.y + 2 + row; ++y)
        for (std::int32_t x = end + 2; x < list.rect.x + list.rect.w - 3; ++x)
            if (canvas.PixelAt(x, y) == platform::kColourText) ++inked;
    EXPECT_EQ(inked, 0);
    // The first title is drawn, cut at its column.
    std::int32_t first = 0;
    for (std::int32_t x = list.rect.x + 6; x < list.rect.x + 2 + list.columns[0].width; ++x)
        if (canvas.PixelAt(x, list.rect.y + 6) == platform::kColourText) ++first;
    EXPECT_GT(first, 0);
}

TEST_F(DialogWindowTest, AFixturesHeaderClickedTwiceSortsByDateOneWayThenTheOther) {
    FixtureSystem* system = world_->Competitions().GetFixtureSystem();
    const ObjectRef club = ClubOfFirstFixture();
    ASSERT_TRUE(club.IsClub());
    shell::cFixturesView view(club);
    ASSERT_TRUE(view.OnInitDialog());
    platform::DialogSession session(view);
    const platform::Control& list = *view.Model().Find(shell::kFixturesList);
    ASSERT_GT(list.rows.size(), 2u);
    // "Date" is the second column, 100 pixels right of the first.
    const std::int32_t x = list.rect.x + 2 + list.columns[0].width + 10;
    const std::int32_t y = list.rect.y + 4;
    bool firstAscending = false;
    for (int click = 0; click < 2; ++click) {
        session.OnMessage(Mouse(WindowMessageType::kLButtonDown, x, y));
        session.OnMessage(Mouse(WindowMessageType::kLButtonUp, x, y));
        std::vector<std::uint32_t> minutes;
        for (const ObjectRef& ref : view.Fixtures())
            minutes.push_back(system->GetFixture(ref)->GetDateTime().ToMinutes());
        const bool ascending = std::is_sorted(minutes.begin(), minutes.end());
        const bool descending = std::is_sorted(minutes.rbegin(), minutes.rend());
        EXPECT_NE(minutes.front(), minutes.back());
        if (click == 0) {
            EXPECT_TRUE(ascending || descending);
            firstAscending = ascending;
        } else {
            EXPECT_TRUE(firstAscending ? descending : ascending);
        }
    }
}

// The fixtures view's eight columns are wider than its list: a press on the
// list's bottom scroll bar, right of the thumb, moves them a page left, so
// the header's first pixels then lie over "Date" (a click there sorts by date)
// and the list's picture moves with them.
TEST_F(DialogWindowTest, TheFixturesListScrollsItsColumnsSidewaysToShowAttendance) {
    FixtureSystem* system = world_->Competitions().GetFixtureSystem();
    const ObjectRef club = ClubOfFirstFixture();
    ASSERT_TRUE(club.IsClub());
    shell::cFixturesView view(club);
    ASSERT_TRUE(view.OnInitDialog());
    platform::DialogSession session(view);
    const platform::Control& list = *view.Model().Find(shell::kFixturesList);
    std::int32_t columns = 0;
    for (const platform::ListColumn& column : list.columns) columns += column.width;
    ASSERT_GT(columns, list.rect.w);
    platform::Canvas before(view.Model().width, view.Model().height);
    session.Draw(before);
    const std::int32_t barY = list.rect.y + list.rect.h - 8;
    session.OnMessage(Mouse(WindowMessageType::kLButtonDown, list.rect.x + list.rect.w - 6, barY));
    session.OnMessage(Mouse(WindowMessageType::kLButtonUp, list.rect.x + list.rect.w - 6, barY));
    platform::Canvas after(view.Model().width, view.Model().height);
    session.Draw(after);
    EXPECT_NE(before.Pixels(), after.Pixels());
    // A selection stays as it was: the press was on the bar, not on a row.
    EXPECT_EQ(list.selection, -1);

    const std::int32_t x = list.rect.x + 2 + 10;
    const std::int32_t y = list.rect.y + 4;
    session.OnMessage(Mouse(WindowMessageType::kLButtonDown, x, y));
    session.OnMessage(Mouse(WindowMessageType::kLButtonUp, x, y));
    std::vector<std::uint32_t> minutes;
    for (const ObjectRef& ref : view.Fixtures())
        minutes.push_back(system->GetFixture(ref)->GetDateTime().ToMinutes());
    EXPECT_TRUE(std::is_sorted(minutes.begin(), minutes.end()) ||
                std::is_sorted(minutes.rbegin(), minutes.rend()));
    EXPECT_NE(minutes.front(), minutes.back());

    // Shift and the wheel bring the first column back: the same click sorts by opponent.
    session.OnMessage(Key(platform::kKeyShift));
    platform::WindowMessage wheel = Mouse(WindowMessageType::kMouseWheel, x, list.rect.y + 40);
    wheel.wheelDelta = platform::kWheelDelta * 10;
    session.OnMessage(wheel);
    session.OnMessage(Key(platform::kKeyShift, WindowMessageType::kKeyUp));
    session.OnMessage(Mouse(WindowMessageType::kLButtonDown, x, y));
    session.OnMessage(Mouse(WindowMessageType::kLButtonUp, x, y));
    std::vector<std::string> names;
    for (const platform::ListRow& row : list.rows) names.push_back(row.cells[0]);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()) || std::is_sorted(names.rbegin(), names.rend()));
}

}  // namespace
}  // namespace varnok::test
