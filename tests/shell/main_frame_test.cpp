// The main frame's commands, close and dialogs on the started application
// (null window, sample data without the movie), with the modal dialogs run
// by scripted clicks and the message boxes answered by the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/core_flags.h"
#include "frontend/save_slots.h"
#include "people/user_manager.h"
#include "platform/dialog_model.h"
#include "platform/file_chooser.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/window_null.h"
#include "shell/core_flags_dialog.h"
#include "shell/frame_rules.h"
#include "shell/game_app.h"
#include "shell/loop_clock.h"
#include "shell/main_frame_commands.h"
#include "shell/options_dialog.h"
#include "shell/world_dialog_guard.h"
#include "tests/shell/game_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "ui/elements/element_id.h"
#include "ui/elements/poly.h"
#include "ui/runtime/flow_node.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_message.h"
#include "ui/runtime/ui_system.h"
#include "world/core_worker.h"
#include "world/game_world.h"
#include "world/user_table.h"

namespace varnok::shell {
namespace {

// Time that moves only when a test adds to it or the code sleeps. Sleep returns at once with the
// clock moved on by the whole wait, so the passes do not depend on the speed of the machine.
class StepClock final : public LoopClock {
public:
    std::int32_t TickCount() override { return now; }
    void Sleep(std::int32_t milliseconds) override { now += milliseconds; }
    std::int32_t now = 1000;
};

// What the scripted modal runs do: the clicks, and what they saw.
struct Script {
    std::vector<std::int32_t> clicks;
    std::string editText;
    // Written anew by each run, so after several dialogs it tells about the last one.
    bool sawWorldHeld = false;
    std::int32_t runs = 0;
};
Script g_script;

// Takes the place of the modal loop: it types the text, sends the clicks in order and returns at
// once. A dialog the clicks did not end gives 0, so a refused entry cannot hang a test.
std::int32_t RunScript(platform::CDialog& dialog) {
    ++g_script.runs;
    g_script.sawWorldHeld = WorldDialogOpen();
    // Set before the first click, since the click that accepts the dialog reads it. An empty
    // editText leaves the dialog's own text alone.
    if (!g_script.editText.empty()) dialog.Model().SetText(platform::kChooserEdit, g_script.editText);
    for (std::int32_t id : g_script.clicks) {
        if (dialog.Ended()) break;
        // A check box is turned over before its command is sent, so a handler that looks at the
        // box finds the new state. Other controls just get the command.
        if (platform::Control* box = dialog.Model().Find(id);
            box && box->kind == platform::ControlKind::kCheck) {
            box->checked = !box->checked;
        }
        dialog.OnCommand(id);
    }
    return dialog.Ended() ? dialog.Result() : 0;
}

std::vector<std::string> g_boxes;
platform::MessageBoxAnswer g_answer = platform::MessageBoxAnswer::kOk;
// Keeps each box as "title|text" and gives the answer set beforehand, whichever buttons were
// offered. Tests count g_boxes to tell whether a question was asked.
platform::MessageBoxAnswer RecordBox(const char* title, const char* text, platform::MessageBoxButtons) {
    g_boxes.push_back(std::string(title) + "|" + text);
    return g_answer;
}

// Starts a whole application for each test in folders of its own. The script, the boxes and the
// hooks are process-wide, so SetUp resets them and TearDown puts the earlier hooks back. A test
// calls Start() when it needs a drawn menu, and MakeWorld() when it needs a world.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Set("XDG_DATA_HOME", (dir_.path() / "user").string());
        Set("XDG_CONFIG_HOME", (dir_.path() / "config").string());
        Set("SDL_AUDIODRIVER", "dummy");
        Set("VARNOK_DATA", test::SampleDataWithout(dir_.path() / "data", {"Movies"}).string());
        g_script = Script{};
        g_boxes.clear();
        g_answer = platform::MessageBoxAnswer::kOk;
        // The hooks, the environment, the backend and the clock are all in place before
        // InitInstance, so start-up already runs with them. The earlier hooks are kept for
        // TearDown.
        previousRunner_ = platform::SetModalRunner(RunScript);
        previousPolicy_ = platform::SetMessageBoxPolicy(RecordBox);
        app_.SetWindowBackend(platform::WindowBackend::kNull);
        app_.SetInstanceFolder((dir_.path() / "run").string());
        app_.SetCommandLine(platform::ParseCommandLine({"--headless"}));
        app_.SetLoopClock(&clock_);
        ASSERT_EQ(app_.InitInstance(), 1);
        // Bounded by a count of turns and not by clock_, which does not move here. If the report
        // never comes, the assertion below fails instead of the test hanging.
        for (int i = 0; i < 20000000 && !app_.MovieReported(); ++i) std::this_thread::yield();
        ASSERT_TRUE(app_.MovieReported());
    }
    void TearDown() override {
        // The application goes first, while its hooks and folders are still in place. The slot
        // path and the core flags are global and outlive it, so they are cleared by hand for the
        // next test.
        app_.ExitInstance();
        platform::SetModalRunner(previousRunner_);
        platform::SetMessageBoxPolicy(previousPolicy_);
        frontend::SetCurrentSlotPath("");
        env_.Restore();
        GetCoreFlags() = CoreFlags{};
    }
    void Set(const std::string& name, const std::string& value) { env_.Set(name, value); }
    // Passes until the first menu has been drawn.
    void Start() {
        // Four steps of 20 ms, each running passes until one is idle. The limit of 16 passes a
        // step keeps a loop that never gets idle from hanging the test. firstFrame at 0 then means
        // that the first frame is over.
        for (std::int64_t i = 0; i < 4; ++i) {
            clock_.now += 20;
            for (int j = 0; j < 16 && app_.RunPass(i) != CGameApp::LoopPass::kIdle; ++j) {
            }
        }
        ASSERT_EQ(app_.View()->firstFrame, 0);
    }
    // The chart's test start (question 39): a world with a user at club 1.
    GameWorld& MakeWorld() {
        // Asks the chart's question directly, without walking the menus to it. The result is not
        // looked at; what counts is the world the question leaves behind as the current one.
        ui::FlowQuestion make = app_.UiSystem()->Flow().Questions().Get(39);
        std::int32_t scratch[2] = {};
        ui::cFR_If node;
        if (make) make(scratch, &node);
        // The method returns a reference, so there is nothing to return without a world. An ASSERT
        // cannot be used in a function that returns a value, hence the recorded failure and the
        // abort.
        if (!CurrentWorld()) {
            ADD_FAILURE() << "question 39 made no world";
            std::abort();
        }
        return *CurrentWorld();
    }
    CMainFrame& Frame() { return *app_.Frame(); }
    std::filesystem::path UserFolder() const { return dir_.path() / "user" / "varnok"; }

    test::TempDir dir_;
    test::ScopedEnv env_;
    StepClock clock_;
    CGameApp app_;
    platform::ModalRunner previousRunner_ = nullptr;
    platform::MessageBoxPolicy previousPolicy_ = nullptr;
};

TEST_F(MainFrameTest, CloseIsDroppedBeforeTheFirstFrameAndAsksOnlyWithAWorld) {
    // No pass has run yet, so the first frame is still to come and the close is refused without a
    // box.
    EXPECT_FALSE(Frame().OnClose());
    EXPECT_TRUE(g_boxes.empty());
    Start();
    // No world: nothing asked, the placement kept.
    EXPECT_TRUE(Frame().OnClose());
    EXPECT_TRUE(g_boxes.empty());
    // The fallback of -1 differs from the expected values, so a key that was not written fails the
    // check.
    platform::Profile profile(platform::Profile::DefaultPath("varnok"));
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetInt("Frame", "Status", -1), 1);
    EXPECT_EQ(profile.GetInt("Frame", "Right", -1), 640);
    EXPECT_EQ(profile.GetInt("Frame", "Bottom", -1), 512);

    GameWorld& world = MakeWorld();
    g_answer = platform::MessageBoxAnswer::kCancel;
    EXPECT_FALSE(Frame().OnClose());
    ASSERT_EQ(g_boxes.size(), 1u);
    // OK waits for a running step to end before the frame goes.
    world.Clock().SetTarget(world.Clock().GetMinutes() + 1);
    // The target one minute ahead gives the worker a step to run, so the close may meet it at
    // work. OnClose must not return true until that step has ended, which the last check looks at.
    app_.StartCoreWorker();
    g_answer = platform::MessageBoxAnswer::kOk;
    EXPECT_TRUE(Frame().OnClose());
    EXPECT_EQ(g_boxes.size(), 2u);
    EXPECT_FALSE(app_.Worker()->IsRunning());
}

// The window is captioned with the game's title and its first season.
TEST_F(MainFrameTest, TheWindowsCaptionIsTheTitleAndTheSeason) {
    // The cast also proves that the null backend is in use, as its window is the one whose title
    // can be read back here.
    const auto* window = dynamic_cast<const platform::NullWindow*>(Frame().GetWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Title(), "Galdric 2006/2007 -");
}

TEST_F(MainFrameTest, HeapAndTextureCommandsWriteTheirFiles) {
    Start();
    for (std::int32_t command :
         {kCmdHeapCheck, kCmdHeapReportAll, kCmdHeapReportBasic, kCmdSaveTextureGraph}) {
        Frame().OnCommand(command);
    }
    // The closing line of each report is compared, which shows that it was written to its end and
    // not merely opened.
    const struct {
        const char* file;
        const char* lastLine;
    } files[] = {{"heapcheck.txt", "Completed Heap Check"},
                 {"heapreportall.txt", "Completed Heap Report"},
                 {"heapreportbasic.txt", "Completed Heap Basic Report"}};
    for (const auto& f : files) {
        std::ifstream in(UserFolder() / f.file);
        ASSERT_TRUE(in) << f.file;
        std::string line;
        std::string last;
        while (std::getline(in, line)) last = line;
        EXPECT_EQ(last, f.lastLine);
    }
    EXPECT_TRUE(std::filesystem::exists(UserFolder() / "texgph.bin"));
}

TEST_F(MainFrameTest, TheSavedTextureGraphIsReadByTheNextStartAndAnUnreadableOneGivesWayToTheData) {
    // Ends and starts the same application object. The environment is untouched, so the next start
    // finds what the last one left in the user folder.
    const auto restart = [this] {
        app_.ExitInstance();
        ASSERT_EQ(app_.InitInstance(), 1);
    };
    // The sample data holds no graph: it starts inactive.
    EXPECT_FALSE(app_.UiSystem()->TextureGraph().IsActive());
    Start();
    Frame().OnCommand(kCmdSaveTextureGraph);
    ASSERT_TRUE(std::filesystem::exists(UserFolder() / "texgph.bin"));
    restart();
    EXPECT_TRUE(app_.UiSystem()->TextureGraph().IsActive());
    // A graph in the user folder that does not read: the data's is used.
    std::filesystem::copy_file(UserFolder() / "texgph.bin", dir_.path() / "data" / "TEXGPH.BIN");
    // Truncated to four bytes that are no graph. The copy in the data folder was taken before
    // this, so it is still good and an active graph after the restart must come from it.
    std::ofstream(UserFolder() / "texgph.bin", std::ios::binary | std::ios::trunc) << "junk";
    restart();
    EXPECT_TRUE(app_.UiSystem()->TextureGraph().IsActive());
    // The junk is still in the user folder. With the data's copy gone as well no readable graph is
    // left, and the start falls back to an inactive one.
    std::filesystem::remove(dir_.path() / "data" / "TEXGPH.BIN");
    restart();
    EXPECT_FALSE(app_.UiSystem()->TextureGraph().IsActive());
}

TEST_F(MainFrameTest, ToggleCommandsShowTheirCheckedState) {
    Start();
    EXPECT_FALSE(Frame().GetCommandState(kCmdSystemView).checked);
    Frame().OnCommand(kCmdSystemView);
    EXPECT_TRUE(Frame().GetCommandState(kCmdSystemView).checked);
    Frame().OnCommand(kCmdSystemView);
    EXPECT_FALSE(Frame().LogBarVisible());

    Frame().OnCommand(kCmdSystemInformation);
    EXPECT_TRUE(Frame().GetCommandState(kCmdSystemInformation).checked);
    // Every idle pass refreshes it while it is visible.
    app_.UiSystem()->geomCreations = 3;
    // The counter was changed behind the window's back; one idle pass has to carry it into the
    // text of control 1023.
    app_.OnIdle(9);
    EXPECT_EQ(SysInfoWindow().Model().Text(1023), "3");
    Frame().OnCommand(kCmdSystemInformation);
    EXPECT_FALSE(Frame().GetCommandState(kCmdSystemInformation).checked);

    // The main menu is not a home menu; it has a "pc_load", which Load... clicks.
    EXPECT_FALSE(Frame().GetCommandState(kCmdSave).enabled);
    EXPECT_FALSE(Frame().GetCommandState(kCmdCredits).enabled);
    EXPECT_TRUE(Frame().GetCommandState(kCmdLoad).enabled);
}

TEST_F(MainFrameTest, DocumentCommandsSetTheCoreFlags) {
    Start();
    auto& doc = static_cast<CVarnokDoc&>(*app_.Document());
    EXPECT_EQ(doc.GetTitle(), " ");
    doc.OnCommand(kCmdEndOfSeason);  // no world: nothing
    EXPECT_EQ(GetCoreFlags().m_system_flags.load() & kSystemFlagSkipUserMatches, 0u);
    MakeWorld();
    doc.OnCommand(kCmdEndOfSeason);
    EXPECT_NE(GetCoreFlags().m_system_flags.load() & kSystemFlagSkipUserMatches, 0u);

    // Clicks in order: 1003 turns m_user_sackings over (0 becomes 1, anything else 0), the second
    // box takes back the flag that the end of season command has just set, and 1 ends the dialog
    // and applies both.
    g_script.clicks = {1003, kFlagSkipUserMatches, 1};
    const std::uint32_t sackings = GetCoreFlags().m_user_sackings.load();
    doc.OnCommand(kCmdSetFlags);
    EXPECT_EQ(g_script.runs, 1);
    EXPECT_TRUE(g_script.sawWorldHeld);
    EXPECT_FALSE(WorldDialogOpen());
    EXPECT_EQ(GetCoreFlags().m_user_sackings.load(), sackings == 0 ? 1u : 0u);
    EXPECT_EQ(GetCoreFlags().m_system_flags.load() & kSystemFlagSkipUserMatches, 0u);
}

TEST_F(MainFrameTest, OptionsHoldTheWorkerOffAndSetTheUsersWords) {
    Start();
    MakeWorld();
    UserManager* user = CurrentUserManager();
    ASSERT_NE(user, nullptr);
    // A bit set beforehand, to show that the dialog keeps what it does not own: 0x40 with 0x83
    // added gives the 0xC3 expected below.
    user->userFlags2 = 0x40;
    g_script.clicks = {1056, kOptionsCameraBall, 1};
    Frame().OnCommand(kCmdOptions);
    EXPECT_TRUE(g_script.sawWorldHeld);
    EXPECT_EQ(user->userFlags2, 0xC3u);
    // While a world dialog is open the loop starts no step.
    CurrentWorld()->Clock().SetTarget(CurrentWorld()->Clock().GetMinutes() + 1);
    {
        // The hold lasts as long as this object. The same target that starts nothing inside the
        // block starts a step right after it, so the hold alone made the difference.
        WorldDialogScope hold(app_.Worker());
        EXPECT_EQ(app_.StartCoreWorker(), 0);
    }
    EXPECT_EQ(app_.StartCoreWorker(), 1);
    // The step is waited for, so none is still running when the fixture takes the application
    // down.
    app_.Worker()->Wait();
}

TEST_F(MainFrameTest, SaveChooserAsksToOverwriteEachTimeAndNoKeepsTheEarlierSlot) {
    Start();
    const std::filesystem::path folder = frontend::SlotFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "mine.sav") << "old";
    frontend::SetCurrentSlotPath("earlier");

    g_script.editText = "mine.sav";
    g_script.clicks = {1};
    g_answer = platform::MessageBoxAnswer::kYes;
    // The second save names the file that is already the current slot and is asked about all the
    // same, so two saves give two boxes.
    Frame().OnCommand(kCmdSave);
    Frame().OnCommand(kCmdSave);
    EXPECT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(frontend::CurrentSlotPath(), (folder / "mine.sav").string());

    frontend::SetCurrentSlotPath("earlier");
    g_answer = platform::MessageBoxAnswer::kNo;
    Frame().OnCommand(kCmdSave);
    EXPECT_EQ(g_boxes.size(), 3u);
    EXPECT_EQ(frontend::CurrentSlotPath(), "earlier");

    // A new file asks nothing; a name with a folder in it or a path longer
    // than the buffer is refused and changes nothing.
    g_script.editText = "new.sav";
    Frame().OnCommand(kCmdSave);
    EXPECT_EQ(g_boxes.size(), 3u);
    EXPECT_EQ(frontend::CurrentSlotPath(), (folder / "new.sav").string());
    // The second name is 304 characters long before the folder is even put in front of it. The
    // slot must still be new.sav after each refusal.
    for (const std::string& bad : {std::string("../up.sav"), std::string(300, 'x') + ".sav"}) {
        g_script.editText = bad;
        Frame().OnCommand(kCmdSave);
        EXPECT_EQ(frontend::CurrentSlotPath(), (folder / "new.sav").string()) << bad.size();
    }
}

TEST_F(MainFrameTest, LoadChooserListsTheSaveFilesAndSetsTheSlot) {
    Start();
    const std::filesystem::path folder = frontend::SlotFolder();
    std::filesystem::create_directories(folder);
    // Made out of order and with mixed case: the list takes .sav in either case, leaves out
    // notes.txt and puts a.sav before b.SAV.
    for (const char* name : {"b.SAV", "a.sav", "notes.txt"}) std::ofstream(folder / name) << "x";
    platform::CFileChooser chooser("Load", folder.string(), false);
    ASSERT_TRUE(chooser.OnInitDialog());
    const platform::Control* list = chooser.Model().Find(platform::kChooserList);
    ASSERT_EQ(list->rows.size(), 2u);
    EXPECT_EQ(list->rows[0].cells[0], "a.sav");
    EXPECT_EQ(list->rows[1].cells[0], "b.SAV");
    // Row 1 is the second one, b.SAV. The double click both chooses it and ends the dialog, with
    // no click on a button.
    chooser.OnListDoubleClick(platform::kChooserList, 1);
    EXPECT_TRUE(chooser.Ended());
    EXPECT_EQ(chooser.Chosen(), (folder / "b.SAV").string());

    // Opening a name that is not there is refused; the slot stays.
    frontend::SetCurrentSlotPath("earlier");
    g_script.editText = "missing.sav";
    g_script.clicks = {1};
    Frame().OnCommand(kCmdLoad);
    EXPECT_EQ(frontend::CurrentSlotPath(), "earlier");
    // The same click with a name that exists goes through, so the refusal above was due to the
    // missing file.
    g_script.editText = "a.sav";
    Frame().OnCommand(kCmdLoad);
    EXPECT_EQ(frontend::CurrentSlotPath(), (folder / "a.sav").string());
}

TEST_F(MainFrameTest, ResizingKeepsTheAspectOnASideAndTheMinimumSize) {
    Start();
    platform::Window& window = *Frame().GetWindow();
    // Eight passes 20 ms apart give the frame time to see the new size and correct it. Sizes are
    // read after this and not straight after SetClientSize.
    auto settle = [&] {
        for (int i = 0; i < 8; ++i) {
            clock_.now += 20;
            app_.RunPass(100 + i);
        }
    };
    // Both sides at once (a corner): kept as dragged.
    ASSERT_TRUE(window.SetClientSize(700, 600));
    settle();
    EXPECT_EQ(window.GetClientSize().width, 700);
    EXPECT_EQ(window.GetClientSize().height, 600);
    // Only the width (a side edge): the height follows, the picture at 640:512.
    app_.UiSystem()->Clock().statusBits = 0;
    ASSERT_TRUE(window.SetClientSize(800, 600));
    // The window was 700 x 600, so the width alone has changed: 800 x 512 / 640 gives the height
    // of 640. The status bits were cleared just before, so the resize bit found below comes from
    // this change.
    settle();
    EXPECT_EQ(window.GetClientSize().width, 800);
    EXPECT_EQ(window.GetClientSize().height, 640);
    EXPECT_EQ(app_.UiSystem()->Clock().statusBits & kClockResizeBit, kClockResizeBit);
    // Only the height (the bottom edge): the width follows, 1000 x 640 / 512.
    ASSERT_TRUE(window.SetClientSize(800, 1000));
    settle();
    EXPECT_EQ(window.GetClientSize().width, 1250);
    EXPECT_EQ(window.GetClientSize().height, 1000);
    // Smaller than 640 x 512: raised to it.
    ASSERT_TRUE(window.SetClientSize(500, 400));
    // Both sides change here, which would keep the size as dragged, but the minimum still applies
    // to each of them.
    settle();
    EXPECT_EQ(window.GetClientSize().width, 640);
    EXPECT_EQ(window.GetClientSize().height, 512);
}

TEST_F(MainFrameTest, LoadClicksPcLoadAndCreditsResetTheMenuNode) {
    Start();
    ui::cUI_Scene* scene = app_.UiSystem()->CurrentScene();
    ASSERT_NE(scene, nullptr);
    // The main menu's own elements, which the chart leads on from.
    ui::cUI_Element* load = scene->FindElementByName("pc_load");
    ui::cUI_Element* credits = scene->FindElementByName("pc_credits");
    ASSERT_NE(load, nullptr);
    ASSERT_NE(credits, nullptr);
    EXPECT_TRUE(Frame().GetCommandState(kCmdLoad).enabled);

    const std::filesystem::path folder = frontend::SlotFolder();
    std::filesystem::create_directories(folder);
    // The chooser refuses a name that is not there, so the file must exist before the command is
    // sent.
    std::ofstream(folder / "a.sav") << "x";
    g_script.editText = "a.sav";
    g_script.clicks = {1};
    Frame().OnCommand(kCmdLoad);
    EXPECT_EQ(frontend::CurrentSlotPath(), (folder / "a.sav").string());
    bool clicked = false;
    // The command posts the click instead of acting on it. No pass has run since, so the message
    // still waits in the scene's queue, addressed to the id of pc_load.
    for (auto* node = scene->Messages().Messages().First(); node; node = node->next) {
        clicked = clicked || (node->item->code == kClickMessage && node->item->receiver == load->IdWord());
    }
    EXPECT_TRUE(clicked);

    ui::cFR_Node* menu = app_.UiSystem()->Flow().Menus().GetActiveMenu();
    ASSERT_NE(menu, nullptr);
    // Both flags are first set to the opposite of what the command should leave, so neither check
    // can pass on a value that was there before.
    menu->SetRet(true);
    menu->SetExit(false);
    Frame().OnCommand(kCmdCredits);
    EXPECT_FALSE(menu->GetRet());
    EXPECT_TRUE(menu->GetExit());
}

}  // namespace
}  // namespace varnok::shell
