// What the screens say in the game's window under a virtual display, read
// from the flow trace (each data-bound text that comes to show another text
// writes "Flow: text <element's identifier> <text>") and kept as window captures (xwd)
// in the build folder (true_screens/): a new game's home moves its date on
// with each NEXT DAY; the hub's competitions show the chosen cup and the
// chosen division, each under its own name (the pictures show their clubs);
// MAKE A BID on a search row's pop-up is answered at once by a screen that
// names the player and his club, and the next day by his club in the inbox.
// One game serves every step. A FIFO where a slot's information file goes is
// listed on the load screen as unreadable, and the game goes on.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/sanitizers.h"
#include "platform/file_chooser.h"
#include "platform/menu_bar.h"
#include "shell/frame_menus.h"
#include "shell/main_frame_caption.h"
#include "shell/main_frame_commands.h"
#include "tests/shell/game_process.h"
#include "tests/shell/kept_window_test.h"
#include "tests/shell/window_capture.h"
#include "tests/shell/xvfb_game_test.h"
#include "tests/support/sample_data.h"
#include "tests/world/save_file_bytes.h"

namespace varnok::test {
namespace {

// The seller's answers to a user's bid: ready to talk (for a listed player,
// by his listing), or not while the player has only just moved.
constexpr int kReadyToTalk = 489;
constexpr int kReadyToTalkLast = 491;
constexpr int kReadyToTalkListed = 2306;
constexpr int kReadyToTalkListedLast = 2311;
constexpr int kJustMoved = 2312;
// A file-size limit below a save's 3,000,000 bytes and above the screen
// pictures the game writes.
constexpr rlim_t kFileSizeLimit = 2000000;
// The most the game's peak memory may grow while it refuses the damaged
// saves (one of them states 1.9 GB of stream); a sanitizer's runtime holds
// more of its own.
#if defined(VARNOK_ANY_SANITIZER)
constexpr long kMostGrowthKb = 400 * 1024;
#else
constexpr long kMostGrowthKb = 100 * 1024;
#endif

// The most memory the process has held at once (VmHWM), in KiB; 0 when it
// cannot be read.
long PeakResidentKb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

class TrueScreensPlayTest : public KeptWindowTest {
protected:
    void SetUp() override { StartTracedGame("true_screens", arguments_); }

    // The next trace line that starts with `prefix` within `wait`: the rest
    // of it, or "(none)". Lines before it are passed over.
    std::string NextLine(const std::string& prefix, std::chrono::seconds wait = kAnswer) {
        std::string line;
        if (!game_->WaitForLineMatching([&](const std::string& text) { return text.rfind(prefix, 0) == 0; },
                                        wait, &line))
            return "(none)";
        return line.substr(prefix.size());
    }
    // What the element `name` of the scene `menuFile` comes to show next
    // ("Flow: <what> <its identifier> ...", `what` "text" or "rows").
    std::string NextTrace(const std::string& what, const std::string& menuFile, const std::string& name) {
        return NextLine("Flow: " + what + " " + Id(menuFile, name) + " ");
    }
    // The texts the named elements of `menuFile` come to show, in whatever
    // order the screen draws them: by name, "(none)" for one not shown
    // within the answer time.
    std::map<std::string, std::string> NextTexts(const std::string& menuFile,
                                                 const std::vector<std::string>& names) {
        std::map<std::string, std::string> prefixes;
        std::map<std::string, std::string> texts;
        for (const std::string& name : names) {
            prefixes[name] = "Flow: text " + Id(menuFile, name) + " ";
            texts[name] = "(none)";
        }
        std::size_t seen = 0;
        game_->WaitForLineMatching(
            [&](const std::string& line) {
                for (const auto& [name, prefix] : prefixes) {
                    if (line.rfind(prefix, 0) != 0 || texts[name] != "(none)") continue;
                    texts[name] = line.substr(prefix.size());
                    ++seen;
                }
                return seen == names.size();
            },
            kAnswer, nullptr);
        return texts;
    }
    // The identifier of the element `name` in the scene source of `menuFile`.
    static std::string Id(const std::string& menuFile, const std::string& name) {
        const std::string id = SceneElementId(menuFile, name);
        EXPECT_FALSE(id.empty()) << name << " has no identifier in " << menuFile;
        return id;
    }
    // The hub opened with the middle button over the screen, then for each
    // step `down` rows down and Return (a sub-menu row opens its sub-menu,
    // the last one jumps): the menu the last row's jump entered.
    std::string HubPath(const std::vector<int>& steps) {
        WaitForInput();
        EXPECT_EQ(ClickView(320, 300, 2), 0);
        WaitForInput();
        // The hub opens as it was left: its sub-menus closed first.
        Keys({"Left", "Left", "Left", "Left"});
        for (std::size_t step = 0; step < steps.size(); ++step) {
            const int down = steps[step];
            // From the first row (Up stops there): the hub keeps its cursor
            // where it was left.
            std::vector<std::string> keys(8, "Up");
            keys.insert(keys.end(), static_cast<std::size_t>(down), "Down");
            keys.push_back("Return");
            Keys(keys);
            // A sub-menu takes the next keys once it has opened.
            if (step + 1 < steps.size()) WaitForInput();
        }
        return EnteredMenu(kAnswer);
    }
    // The game's window captured with xwd, kept as `name`.png (and handed
    // back in `kept` when given).
    void Keep(const std::string& name, Screen* kept = nullptr) {
        Screen screen;
        if (Capture(name, screen) && kept) *kept = std::move(screen);
    }
    // The words the element `name` of `menuFile` came to show between two
    // captures are drawn, and inside its box: below the element above it
    // (`above`, whose focus may change), every pixel of the view that
    // differs lies within the box, and some do.
    void ExpectWordsInside(const Screen& blank, const Screen& shown, const std::string& menuFile,
                           const std::string& name, const std::string& above) {
        const Screen before = ViewArea(blank, kViewHeight);
        const Screen after = ViewArea(shown, kViewHeight);
        ASSERT_EQ(before.width, after.width);
        ASSERT_EQ(before.height, after.height);
        const SceneBox box = SceneElementBox(menuFile, name);
        const SceneBox top = SceneElementBox(menuFile, above);
        std::int32_t inside = 0;
        std::int32_t outside = 0;
        for (std::int32_t y = top.y + top.h / 2; y < after.height; ++y) {
            for (std::int32_t x = 0; x < after.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * after.width + x;
                if (before.pixels[at] == after.pixels[at]) continue;
                const bool in = std::abs(x - box.x) <= box.w / 2 && std::abs(y - box.y) <= box.h / 2;
                ++(in ? inside : outside);
            }
        }
        EXPECT_GT(inside, 0) << name << " shows nothing";
        EXPECT_EQ(outside, 0) << name << "'s words leave its box";
    }

    // The game's command line.
    std::vector<std::string> arguments_;
};

// The game with the developer's menu bar.
class DeveloperScreensPlayTest : public TrueScreensPlayTest {
protected:
    DeveloperScreensPlayTest() {
        arguments_ = {"--developer"};
        bar_.SetMenus(shell::FrameMenus(shell::kDeveloperMenuId));
    }
    // The menu bar's title, then its item, clicked in the window.
    void Choose(const std::string& title, std::int32_t command) {
        std::int32_t menu = -1;
        for (std::size_t i = 0; i < bar_.Menus().size(); ++i)
            if (bar_.Menus()[i].title == title) menu = static_cast<std::int32_t>(i);
        ASSERT_GE(menu, 0) << title;
        const platform::ControlRect at = bar_.TitleRect(menu);
        ClickWindow(1, at.x + at.w / 2, at.y + at.h / 2);
        platform::WindowMessage press;
        press.type = platform::WindowMessageType::kLButtonDown;
        press.x = at.x + at.w / 2;
        press.y = at.y + at.h / 2;
        bar_.OnMouse(press, nullptr, nullptr);
        const platform::ControlRect drop = bar_.DropDownRect();
        const auto& items = bar_.Menus()[static_cast<std::size_t>(menu)].items;
        for (std::int32_t y = drop.y; y < drop.y + drop.h; ++y) {
            const std::int32_t index = bar_.ItemAt(drop.x + 10, y);
            if (index >= 0 && items[static_cast<std::size_t>(index)].id == command) {
                ClickWindow(1, drop.x + 10, y + 3);
                bar_.Close();
                return;
            }
        }
        FAIL() << title << " has no item " << command;
    }
    // A click at a point of the game's `number`th window (1 the main one,
    // 2 a dialog's beside it), once that many are shown (bounded).
    void ClickWindow(int number, int x, int y) {
        const std::string count =
            "test \"$(xdotool search --onlyvisible --classname '^varnok$' | wc -l)\" -ge " +
            std::to_string(number);
        bool shown = false;
        for (int attempt = 0; attempt < 100 && !shown; ++attempt) {
            GameProcess look("/bin/sh", {"-c", count}, {{"DISPLAY", display_}});
            shown = look.WaitForExit(kGameDeadline) == 0;
            if (!shown) std::this_thread::sleep_for(UnderLoad(std::chrono::milliseconds(100)));
        }
        ASSERT_TRUE(shown) << "the game shows fewer than " << number << " windows";
        EXPECT_EQ(Xdotool({"search", "--onlyvisible", "--classname", "^varnok$", "mousemove", "--window",
                           "%" + std::to_string(number), std::to_string(x), std::to_string(y), "click", "1"}),
                  0);
    }

    platform::MenuBar bar_;
};

TEST_F(TrueScreensPlayTest, HomesDateTheChosenCompetitionsAndABidsAnswerShowInTheWindow) {
    ASSERT_EQ(Click("mainmenu.mnu", "NewGame"), "newgamemenu.mnu") << game_->ErrorText();
    ASSERT_EQ(Click("newgamemenu.mnu", "TakeJob", kSlowAnswer), "homemenu.mnu") << game_->ErrorText();
    const std::map<std::string, std::string> home = NextTexts("homemenu.mnu", {"HomeClub", "HomeDate"});
    EXPECT_EQ(home.at("HomeDate"), "Sun. 25.Jun.2006");
    const std::string userClub = home.at("HomeClub");
    EXPECT_NE(userClub, "(none)");
    // Three days, one NEXT DAY each; a day with mail stops on the inbox.
    for (const char* day : {"Mon. 26.Jun.2006", "Tue. 27.Jun.2006", "Wed. 28.Jun.2006"}) {
        const std::string entered = Click("homemenu.mnu", "NavNextDay", kSlowAnswer);
        if (entered == "inboxmenu.mnu") {
            ASSERT_EQ(Click("inboxmenu.mnu", "NavHome"), "homemenu.mnu");
        }
        EXPECT_EQ(NextTrace("text", "homemenu.mnu", "HomeDate"), day);
    }
    Keep("home_three_days_on");

    // COMPETITIONS (the hub's sixth row), the first country in play
    // (Albrenn, after "all countries"): each of its competitions in turn,
    // until a division other than the user's and a cup have been seen, each
    // under its own name (their clubs in the pictures kept).
    bool division = false;
    bool cup = false;
    for (int row = 0; row < 6 && !(division && cup); ++row) {
        const std::string entered = HubPath({5, 1, row});
        if (entered == "tablemenu.mnu") {
            const std::string name = NextTrace("text", "tablemenu.mnu", "League");
            EXPECT_NE(name, "(none)");
            if (name != "Albrenn Division One") {
                division = true;
                Keep("table_other_division");
            }
        } else if (entered == "cupmenu.mnu") {
            const std::string name = NextTrace("text", "cupmenu.mnu", "Competition");
            EXPECT_NE(name.find("Albrenn"), std::string::npos) << name;
            if (!cup) Keep("cup");
            cup = true;
        } else {
            ADD_FAILURE() << "row " << row << " entered \"" << entered << "\"";
            break;
        }
        ASSERT_EQ(Click(entered, "NavHome"), "homemenu.mnu");
    }
    EXPECT_TRUE(division);
    EXPECT_TRUE(cup);

    // MAKE A BID, the second row of the pop-up of the search's first row
    // (the right button on it): a screen over the search says at once that
    // the bid has gone, naming the player and his club; OK returns to the
    // search.
    ASSERT_EQ(Click("homemenu.mnu", "NavSearch"), "playersearchmenu.mnu");
    const SceneBox sheet = SceneElementBox("playersearchmenu.mnu", "PCSS_SEARCH");
    const int firstRow =
        sheet.y - sheet.h / 2 +
        static_cast<int>(SceneKey("playersearchmenu.mnu", "PCSS_SEARCH", "m_title_height", 35)) + 10;
    WaitForInput();
    EXPECT_EQ(ClickView(sheet.x - sheet.w / 2 + 50, firstRow, 3), 0);
    // The pop-up is open once a picture is written after the click.
    WaitForInput();
    Keys({"Down", "Return"});
    ASSERT_EQ(EnteredMenu(kAnswer), "bidmademenu.mnu");
    const std::map<std::string, std::string> answer = NextTexts("bidmademenu.mnu", {"Name", "Club"});
    EXPECT_NE(answer.at("Name"), "(none)");
    EXPECT_NE(answer.at("Club"), "(none)");
    EXPECT_NE(answer.at("Club"), userClub);
    Keep("bid_made");
    // OK closes the screen over the search (no menu is entered: the search
    // is shown again), whose HOME then leads home.
    WaitForInput();
    const SceneBox ok = SceneElementBox("bidmademenu.mnu", "Ok");
    EXPECT_EQ(ClickView(ok.x, ok.y), 0);

    // The next day the player's club answers in the inbox, in its words to
    // a buyer.
    ASSERT_EQ(Click("playersearchmenu.mnu", "NavHome"), "homemenu.mnu");
    ASSERT_EQ(Click("homemenu.mnu", "NavNextDay", kSlowAnswer), "inboxmenu.mnu");
    std::istringstream rows(NextLine("Flow: inbox rows "));
    std::vector<int> ids;
    for (int id = 0; rows >> id;) ids.push_back(id);
    EXPECT_TRUE(std::any_of(ids.begin(), ids.end(), [](int id) {
        return (id >= kReadyToTalk && id <= kReadyToTalkLast) ||
               (id >= kReadyToTalkListed && id <= kReadyToTalkListedLast) || id == kJustMoved;
    })) << rows.str();

    // Answered, the club's word opens the talk; "I would like to make an
    // offer" and the club's "What are you offering?" lead to the bid's
    // terms, whose one answer names the offer ANSWER sends; sent, the club
    // gives its verdict on it.
    const auto talk = std::find_if(ids.begin(), ids.end(), [](int id) {
        return (id >= kReadyToTalk && id <= kReadyToTalkLast) ||
               (id >= kReadyToTalkListed && id <= kReadyToTalkListedLast);
    });
    ASSERT_NE(talk, ids.end()) << rows.str();
    const SceneBox inbox = SceneElementBox("inboxmenu.mnu", "PCSS_INBOX");
    const int rowHeight = static_cast<int>(SceneKey("inboxmenu.mnu", "PCSS_INBOX", "m_cell_height", 24));
    const int rowY = inbox.y - inbox.h / 2 +
                     static_cast<int>(SceneKey("inboxmenu.mnu", "PCSS_INBOX", "m_title_height", 35)) +
                     static_cast<int>(talk - ids.begin()) * rowHeight + rowHeight / 2;
    WaitForInput();
    EXPECT_EQ(ClickView(inbox.x, rowY), 0);
    ASSERT_EQ(Click("inboxmenu.mnu", "NavOkay"), "inboxmenu.mnu");
    ASSERT_EQ(Click("inboxmenu.mnu", "Answer"), "inboxmenu.mnu");
    ASSERT_EQ(Click("inboxmenu.mnu", "Answer"), "negotiationmenu.mnu");
    const std::string offer = NextTrace("text", "negotiationmenu.mnu", "Choice");
    // The spinner shows its text in capitals.
    EXPECT_EQ(offer.rfind("I OFFER A FEE OF ", 0), 0u) << offer;
    Keep("negotiation_offer");
    ASSERT_EQ(Click("negotiationmenu.mnu", "Answer"), "inboxmenu.mnu");
    const std::string verdict = NextTrace("text", "inboxmenu.mnu", "Prompt");
    EXPECT_NE(verdict, "(none)");
    EXPECT_NE(verdict, "We are listening. What are you offering?");
    Keep("negotiation_verdict");
}

// A FIFO where slot 1's information file goes (an open of it would wait for
// a writer for ever): LOAD GAME lists the slot as unreadable, LOAD loads
// nothing and shows the screen again saying so, and BACK returns to the
// main menu.
TEST_F(TrueScreensPlayTest, LoadGameListsASlotWhoseInformationIsAFifoAsUnreadable) {
    const std::filesystem::path info = user_ / "varnok" / "Varnok_0.SVI";
    ASSERT_EQ(::mkfifo(info.c_str(), 0600), 0) << info;
    ASSERT_EQ(Click("mainmenu.mnu", "LoadGame"), "loadmenu.mnu") << game_->ErrorText();
    const std::map<std::string, std::string> slot =
        NextTexts("loadmenu.mnu", {"SlotClub", "SlotManager", "SlotDate"});
    for (const auto& [name, text] : slot) EXPECT_EQ(text, "Unreadable") << name;
    Keep("load_unreadable_slot");
    // LOAD loads nothing: the load screen is shown again, saying why.
    ASSERT_EQ(Click("loadmenu.mnu", "Load"), "loadmenu.mnu") << game_->ErrorText();
    EXPECT_EQ(NextTexts("loadmenu.mnu", {"SlotMessage"}).at("SlotMessage"),
              "This save could not be loaded: unreadable.");
    Keep("load_refused");
    // BACK closes the load screen over the main menu (no menu is entered),
    // which then takes clicks again.
    WaitForInput();
    const SceneBox back = SceneElementBox("loadmenu.mnu", "Back");
    EXPECT_EQ(ClickView(back.x, back.y), 0);
    ASSERT_EQ(Click("mainmenu.mnu", "NewGame"), "newgamemenu.mnu") << game_->ErrorText();
    EXPECT_TRUE(std::filesystem::is_fifo(info));
}

// A save cut short, one whose first block's raw length is INT_MAX and a
// save-length file of small blocks that state 1.9 GB of stream, each loaded
// from home and from the main menu: the load screen comes back saying the
// save is damaged or too large (its words inside their box), the file stays
// as it was, and the game goes on: from home BACK returns to the game that
// ran, whose next day passes; from the main menu the good save then loads,
// and NEW GAME starts a game. A save whose blocks are sound but whose
// records are not is found only part-way: from home the chart then goes to
// the main menu, which says the game that ran was left.
TEST_F(TrueScreensPlayTest, ADamagedSaveIsRefusedFromHomeAndTheMainMenuAndTheGameGoesOn) {
    ASSERT_EQ(Click("mainmenu.mnu", "QuickStart", kSlowAnswer), "homemenu.mnu") << game_->ErrorText();
    ASSERT_EQ(Click("homemenu.mnu", "NavSave"), "savemenu.mnu");
    ASSERT_EQ(Click("savemenu.mnu", "Save", kSlowAnswer), "homemenu.mnu") << game_->ErrorText();
    const std::filesystem::path slot = user_ / "varnok" / "Varnok_0.SAV";
    const std::vector<std::uint8_t> good = ReadFileBytes(slot);
    ASSERT_EQ(good.size(), 3000000u);
    std::vector<std::uint8_t> cut = good;
    cut.resize(1500000);
    std::vector<std::uint8_t> broken = good;
    // The first block's raw length.
    PutU32(broken, 4, 0x7FFFFFFFu);
    const std::vector<std::uint8_t> smallBlocks = ManySmallBlocks(good.size());
    const struct {
        const char* name;
        const std::vector<std::uint8_t>& bytes;
        const char* word;
    } damages[] = {{"cut_short", cut, "damaged"},
                   {"raw_length_int_max", broken, "damaged"},
                   {"many_small_blocks", smallBlocks, "too large"}};

    // Loads the damaged slot from the load screen the chart is on: refused,
    // said, the file kept, the game's memory not grown by what the file
    // states.
    const auto refuse = [&](const std::string& road, const std::vector<std::uint8_t>& bytes,
                            const char* word) {
        Screen blank;
        Keep("load_" + road, &blank);
        const long peak = PeakResidentKb(game_->Pid());
        ASSERT_GT(peak, 0);
        ASSERT_EQ(Click("loadmenu.mnu", "Load", kSlowAnswer), "loadmenu.mnu") << game_->ErrorText();
        EXPECT_EQ(NextTexts("loadmenu.mnu", {"SlotMessage"}).at("SlotMessage"),
                  std::string("This save could not be loaded: ") + word + ".");
        EXPECT_LT(PeakResidentKb(game_->Pid()) - peak, kMostGrowthKb);
        Screen refused;
        Keep("load_refused_" + road, &refused);
        ExpectWordsInside(blank, refused, "loadmenu.mnu", "SlotMessage", "Back");
        EXPECT_EQ(ReadFileBytes(slot), bytes);
        // BACK closes the load screen over the menu below (none is entered).
        WaitForInput();
        const SceneBox back = SceneElementBox("loadmenu.mnu", "Back");
        EXPECT_EQ(ClickView(back.x, back.y), 0);
    };

    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        WriteFileBytes(slot, damage.bytes);
        ASSERT_EQ(Click("homemenu.mnu", "NavLoad"), "loadmenu.mnu");
        refuse(std::string("from_home_") + damage.name, damage.bytes, damage.word);
        // The game that ran goes on: its next day passes.
        const std::string entered = Click("homemenu.mnu", "NavNextDay", kSlowAnswer);
        if (entered == "inboxmenu.mnu")
            ASSERT_EQ(Click("inboxmenu.mnu", "NavHome"), "homemenu.mnu");
        else
            ASSERT_EQ(entered, "homemenu.mnu") << game_->ErrorText();
    }
    // Sound blocks whose first chunk is not the one its loader reads: found
    // part-way, so the game that ran is left; the chart goes to the main
    // menu, which says so.
    const std::filesystem::path misnamed = dir_.path() / "misnamed.SAV";
    WriteFileBytes(misnamed, good);
    SaveFileContents contents = ReadSaveFile(misnamed);
    // The first chunk header's name (bytes 7-27 of the stream).
    ASSERT_TRUE(contents.Patch(7, {'X'}));
    WriteSaveFile(slot, contents);
    const std::vector<std::uint8_t> misnamedBytes = ReadFileBytes(slot);
    ASSERT_EQ(Click("homemenu.mnu", "NavLoad"), "loadmenu.mnu");
    ASSERT_EQ(Click("loadmenu.mnu", "Load", kSlowAnswer), "mainmenu.mnu") << game_->ErrorText();
    EXPECT_EQ(NextTexts("mainmenu.mnu", {"SlotMessage"}).at("SlotMessage"),
              "This save could not be loaded: damaged. The game that was running was left.");
    Keep("load_refused_the_game_left");
    EXPECT_EQ(ReadFileBytes(slot), misnamedBytes);
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        WriteFileBytes(slot, damage.bytes);
        ASSERT_EQ(Click("mainmenu.mnu", "LoadGame", kSlowAnswer), "loadmenu.mnu");
        refuse(std::string("from_the_main_menu_") + damage.name, damage.bytes, damage.word);
    }

    // The good save loads; quitting it, NEW GAME starts a game.
    WriteFileBytes(slot, good);
    ASSERT_EQ(Click("mainmenu.mnu", "LoadGame", kSlowAnswer), "loadmenu.mnu");
    ASSERT_EQ(Click("loadmenu.mnu", "Load", kSlowAnswer), "homemenu.mnu") << game_->ErrorText();
    ASSERT_EQ(Click("homemenu.mnu", "NavQuit"), "quitmenu.mnu");
    ASSERT_EQ(Click("quitmenu.mnu", "Yes"), "mainmenu.mnu");
    ASSERT_EQ(Click("mainmenu.mnu", "NewGame"), "newgamemenu.mnu") << game_->ErrorText();
}

// The game under a file-size limit below a save's length: SAVE over slot 1
// fails, and the save screen says why (the words the world runner uses,
// with the code, inside their box); saving to slot 2, whose save file is a
// FIFO, fails the same way with its own reason and the FIFO's path. Slot
// 1's earlier save stays byte for byte and loads.
TEST_F(TrueScreensPlayTest, ASaveThatFailsSaysWhyOnTheSaveScreenAndTheEarlierSaveLoads) {
    ASSERT_EQ(Click("mainmenu.mnu", "QuickStart", kSlowAnswer), "homemenu.mnu") << game_->ErrorText();
    ASSERT_EQ(Click("homemenu.mnu", "NavSave"), "savemenu.mnu");
    ASSERT_EQ(Click("savemenu.mnu", "Save", kSlowAnswer), "homemenu.mnu") << game_->ErrorText();
    const std::filesystem::path slot = user_ / "varnok" / "Varnok_0.SAV";
    const std::vector<std::uint8_t> good = ReadFileBytes(slot);
    ASSERT_EQ(good.size(), 3000000u);
    const std::filesystem::path fifo = user_ / "varnok" / "Varnok_1.SAV";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo;
    const rlimit limit{kFileSizeLimit, kFileSizeLimit};
    ASSERT_EQ(::prlimit(game_->Pid(), RLIMIT_FSIZE, &limit, nullptr), 0);

    ASSERT_EQ(Click("homemenu.mnu", "NavSave"), "savemenu.mnu");
    Screen blank;
    Keep("save_slot_1", &blank);
    ASSERT_EQ(Click("savemenu.mnu", "Save"), "saveovermenu.mnu");
    ASSERT_EQ(Click("saveovermenu.mnu", "Yes", kSlowAnswer), "savemenu.mnu") << game_->ErrorText();
    EXPECT_EQ(NextTexts("savemenu.mnu", {"SlotMessage"}).at("SlotMessage"),
              "The game could not be saved: the file could not be written (code 25).");
    Screen failed;
    Keep("save_failed_file_size_limit", &failed);
    ExpectWordsInside(blank, failed, "savemenu.mnu", "SlotMessage", "Back");
    EXPECT_EQ(ReadFileBytes(slot), good);
    EXPECT_NE(game_->ErrorText().find("Save failed: " + slot.string()), std::string::npos);

    // Slot 2 (the list's right arrow), whose save file is a FIFO: free to
    // save to, and the save fails at once.
    WaitForInput();
    const SceneBox list = SceneElementBox("savemenu.mnu", "SlotList");
    EXPECT_EQ(ClickView(list.x + list.w / 2 - 8, list.y), 0);
    ASSERT_EQ(NextTexts("savemenu.mnu", {"SlotClub"}).at("SlotClub"), "Empty slot");
    ASSERT_EQ(Click("savemenu.mnu", "Save", kSlowAnswer), "savemenu.mnu") << game_->ErrorText();
    EXPECT_EQ(NextTexts("savemenu.mnu", {"SlotMessage"}).at("SlotMessage"),
              "The game could not be saved: the file is missing, cannot be opened, or is not a regular "
              "file (code 13): " +
                  fifo.string() + ".");
    Screen fifoFailed;
    Keep("save_failed_fifo", &fifoFailed);
    ExpectWordsInside(blank, fifoFailed, "savemenu.mnu", "SlotMessage", "Back");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    // Slot 1's earlier save loads.
    ASSERT_EQ(Click("savemenu.mnu", "Back"), "homemenu.mnu");
    ASSERT_EQ(Click("homemenu.mnu", "NavLoad"), "loadmenu.mnu");
    WaitForInput();
    const SceneBox loadList = SceneElementBox("loadmenu.mnu", "SlotList");
    EXPECT_EQ(ClickView(loadList.x - loadList.w / 2 + 8, loadList.y), 0);
    // The list opens on slot 2, the one chosen last, then shows slot 1.
    std::string club = NextTexts("loadmenu.mnu", {"SlotClub"}).at("SlotClub");
    if (club == "Empty slot") club = NextTexts("loadmenu.mnu", {"SlotClub"}).at("SlotClub");
    EXPECT_NE(club, "(none)");
    EXPECT_NE(club, "Empty slot");
    EXPECT_EQ(ReadFileBytes(slot), good);
    ASSERT_EQ(Click("loadmenu.mnu", "Load", kSlowAnswer), "homemenu.mnu") << game_->ErrorText();
}

// Slot 1 saved, then its information file gone: the list shows the slot as
// empty (each of its three columns says so), and LOAD is refused naming the
// missing information file, not the save. A folder left at the save's
// temporary name then fails SAVE over the slot, named with its path, and so
// does a FIFO at the slot information's temporary name; each stays and the
// slot's save is the one it was.
TEST_F(TrueScreensPlayTest, ASaveWithoutItsInformationAndThingsAtItsTemporaryNamesSayWhich) {
    ASSERT_EQ(Click("mainmenu.mnu", "QuickStart", kSlowAnswer), "homemenu.mnu") << game_->ErrorText();
    ASSERT_EQ(Click("homemenu.mnu", "NavSave"), "savemenu.mnu");
    for (const auto& [name, text] : NextTexts("savemenu.mnu", {"SlotClub", "SlotManager", "SlotDate"}))
        EXPECT_EQ(text, "Empty slot") << name;
    Keep("save_empty_slot");
    ASSERT_EQ(Click("savemenu.mnu", "Save", kSlowAnswer), "homemenu.mnu") << game_->ErrorText();
    const std::filesystem::path slot = user_ / "varnok" / "Varnok_0.SAV";
    const std::vector<std::uint8_t> saved = ReadFileBytes(slot);
    ASSERT_EQ(saved.size(), 3000000u);
    ASSERT_TRUE(std::filesystem::remove(user_ / "varnok" / "Varnok_0.svi"));

    ASSERT_EQ(Click("homemenu.mnu", "NavLoad"), "loadmenu.mnu");
    EXPECT_EQ(NextTexts("loadmenu.mnu", {"SlotClub"}).at("SlotClub"), "Empty slot");
    Screen blank;
    Keep("load_without_information", &blank);
    ASSERT_EQ(Click("loadmenu.mnu", "Load", kSlowAnswer), "loadmenu.mnu") << game_->ErrorText();
    EXPECT_EQ(NextTexts("loadmenu.mnu", {"SlotMessage"}).at("SlotMessage"),
              "This save could not be loaded: its slot information file is missing.");
    Screen refused;
    Keep("load_refused_information_missing", &refused);
    ExpectWordsInside(blank, refused, "loadmenu.mnu", "SlotMessage", "Back");
    EXPECT_NE(game_->ErrorText().find("Load refused: " + slot.string() +
                                      ": its slot information file is missing (" +
                                      (user_ / "varnok" / "Varnok_0.SVI").string() + ")"),
              std::string::npos)
        << game_->ErrorText();
    // BACK closes the load screen over home (no menu is entered).
    WaitForInput();
    const SceneBox back = SceneElementBox("loadmenu.mnu", "Back");
    EXPECT_EQ(ClickView(back.x, back.y), 0);

    const std::filesystem::path temporary = user_ / "varnok" / "Varnok_0.SAV.tmp";
    std::filesystem::create_directory(temporary);
    ASSERT_EQ(Click("homemenu.mnu", "NavSave"), "savemenu.mnu");
    Screen before;
    Keep("save_over_slot_1", &before);
    ASSERT_EQ(Click("savemenu.mnu", "Save"), "saveovermenu.mnu");
    ASSERT_EQ(Click("saveovermenu.mnu", "Yes", kSlowAnswer), "savemenu.mnu") << game_->ErrorText();
    EXPECT_EQ(NextTexts("savemenu.mnu", {"SlotMessage"}).at("SlotMessage"),
              "The game could not be saved: something that is not a file stands at the save's temporary name "
              "(code 30): " +
                  temporary.string() + ".");
    Screen failed;
    Keep("save_failed_temporary_in_the_way", &failed);
    ExpectWordsInside(before, failed, "savemenu.mnu", "SlotMessage", "Back");
    EXPECT_TRUE(std::filesystem::is_directory(temporary));
    EXPECT_EQ(ReadFileBytes(slot), saved);

    std::filesystem::remove(temporary);
    const std::filesystem::path infoTemporary = user_ / "varnok" / "Varnok_0.svi.new";
    ASSERT_EQ(::mkfifo(infoTemporary.c_str(), 0600), 0) << infoTemporary;
    ASSERT_EQ(Click("savemenu.mnu", "Save"), "saveovermenu.mnu");
    ASSERT_EQ(Click("saveovermenu.mnu", "Yes", kSlowAnswer), "savemenu.mnu") << game_->ErrorText();
    EXPECT_EQ(NextTexts("savemenu.mnu", {"SlotMessage"}).at("SlotMessage"),
              "The game could not be saved: something that is not a file stands at the save's temporary name "
              "(code 30): " +
                  infoTemporary.string() + ".");
    Screen infoFailed;
    Keep("save_failed_information_temporary_in_the_way", &infoFailed);
    ExpectWordsInside(before, infoFailed, "savemenu.mnu", "SlotMessage", "Back");
    EXPECT_TRUE(std::filesystem::is_fifo(infoTemporary));
    EXPECT_FALSE(std::filesystem::exists(user_ / "varnok" / "Varnok_0.svi"));
    EXPECT_EQ(ReadFileBytes(slot), saved);
}

// The developer's File > Load... of a damaged file: the chooser lists the
// slot folder's saves, the file's name typed into its edit line and Return
// choose it, the load is refused, and the main menu the chart stays on says
// so at once (the menu is not entered again).
TEST_F(DeveloperScreensPlayTest, TheDeveloperLoadOfADamagedFileIsRefusedOnTheMainMenuAtOnce) {
    std::filesystem::create_directories(user_ / "varnok");
    WriteFileBytes(user_ / "varnok" / "broken.sav", std::vector<std::uint8_t>(1000, 'x'));
    WriteFileBytes(user_ / "varnok" / "broken.svi", std::vector<std::uint8_t>(396, 0));
    WaitForInput();
    Choose("&File", shell::kCmdLoad);
    // The edit line's place, from a chooser laid out as the game's is (the
    // chooser holds the control).
    const platform::CFileChooser chooser("", "", false);
    const platform::Control* edit = chooser.Model().Find(platform::kChooserEdit);
    ASSERT_NE(edit, nullptr);
    // The chooser opens in a window of its own beside the game's.
    ClickWindow(2, edit->rect.x + edit->rect.w / 2, edit->rect.y + edit->rect.h / 2);
    EXPECT_EQ(Xdotool({"type", "--delay", "30", "broken.sav"}), 0);
    Keys({"Return"});
    EXPECT_EQ(NextTexts("mainmenu.mnu", {"SlotMessage"}).at("SlotMessage"),
              "This save could not be loaded: damaged.");
    Keep("developer_load_refused");
    EXPECT_NE(game_->ErrorText().find("Load refused: " + (user_ / "varnok" / "broken.sav").string()),
              std::string::npos)
        << game_->ErrorText();
    EXPECT_EQ(ReadFileBytes(user_ / "varnok" / "broken.sav"), std::vector<std::uint8_t>(1000, 'x'));
}

// The game on the display with `--frames` and its folders as a person's
// would be, or read-only.
class FolderNoticesTest : public XvfbGameTest {
protected:
    std::filesystem::path Profile() const { return dir_.path() / "config" / "varnok" / "varnok.ini"; }
    // Presses Print Screen until standard error has a line starting with
    // `prefix` (bounded); false when none came.
    bool PrintUntilSaid(const std::string& prefix) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (Xdotool({"key", "Print"}) != 0) return false;
            if (game_->WaitForLineMatching(
                    [&](const std::string& line) { return line.rfind(prefix, 0) == 0; },
                    std::chrono::seconds(1), nullptr))
                return true;
        }
        return false;
    }
};

// `--frames N` ends the game as closing the window does: its place is kept.
// With the user and settings folders read-only (the game run as the
// unprivileged user where the test runs as root, who writes anywhere),
// Print Screen keeps no picture and the place is not kept, and each is said
// once on standard error however often it happens.
TEST_F(FolderNoticesTest, FramesKeepThePlaceAndReadOnlyFoldersAreSaidOnce) {
    StartDisplay();
    if (IsSkipped() || HasFatalFailure()) return;
    // Enough passes for the first menu and a few presses under load.
    const std::vector<std::string> run = {GamePath(), "--frames", "1500"};
    {
        SCOPED_TRACE("folders that take files");
        SpawnGame({}, {run.begin() + 1, run.end()});
        ASSERT_TRUE(game_->WaitForLine("Registering Exception Flags", kGameDeadline)) << game_->ErrorText();
        EXPECT_FALSE(Shoot().empty()) << game_->ErrorText();
        EXPECT_EQ(game_->WaitForExit(kGameDeadline), 0) << game_->ErrorText();
        const std::vector<std::string> profile = ReadLines(Profile());
        for (const char* value : {"Status=1", "Left=", "Top=", "Right=", "Bottom="}) {
            EXPECT_TRUE(std::any_of(profile.begin(), profile.end(), [&](const std::string& line) {
                return line.rfind(value, 0) == 0;
            })) << value;
        }
        game_.reset();
    }
    SCOPED_TRACE("read-only folders");
    std::filesystem::remove_all(dir_.path() / "config");
    std::filesystem::remove_all(user_);
    const auto readOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                          std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                          std::filesystem::perms::others_read | std::filesystem::perms::others_exec;
    for (const std::filesystem::path& folder : {user_ / "varnok", dir_.path() / "config" / "varnok"}) {
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, readOnly);
    }
    std::vector<std::string> program = run;
    if (::geteuid() == 0) {
        const std::string setpriv = FindProgram("setpriv");
        if (setpriv.empty()) GTEST_SKIP() << "setpriv (Debian package util-linux) is not installed";
        std::filesystem::create_directories(dir_.path() / "run");
        std::filesystem::permissions(dir_.path() / "run", std::filesystem::perms::all);
        constexpr int kNobody = 65534;
        program.insert(program.begin(),
                       {setpriv, "--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
                        "--clear-groups", "--pdeathsig=KILL"});
    }
    game_ = std::make_unique<GameProcess>(
        program.front(), std::vector<std::string>{program.begin() + 1, program.end()},
        std::map<std::string, std::string>{{"DISPLAY", display_},
                                           {"SDL_VIDEODRIVER", ""},
                                           {"SDL_AUDIODRIVER", "dummy"},
                                           {"XDG_DATA_HOME", user_.string()},
                                           {"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
                                           {"XDG_RUNTIME_DIR", (dir_.path() / "run").string()},
                                           {"VARNOK_DATA", SampleData().string()}});
    ASSERT_TRUE(game_->WaitForLine("Registering Exception Flags", kGameDeadline)) << game_->ErrorText();
    ASSERT_EQ(
        Xdotool({"search", "--sync", "--name", "^" + shell::FrameCaption() + "$", "windowfocus", "--sync"}),
        0);
    const std::string picture = (user_ / "varnok" / "screen1.png").string();
    const std::string said = "Print Screen: the picture " + picture + " cannot be written";
    ASSERT_TRUE(PrintUntilSaid(said)) << game_->ErrorText();
    // Two presses more say nothing more.
    EXPECT_EQ(Xdotool({"key", "--delay", "100", "Print", "Print"}), 0);
    EXPECT_EQ(game_->WaitForExit(kGameDeadline), 0) << game_->ErrorText();
    const std::string& text = game_->ErrorText();
    const std::size_t at = text.find(said);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find("Print Screen:", at + said.size()), std::string::npos) << text;
    const std::string place =
        "The window's place is not kept: " + Profile().string() + " cannot be written.\n";
    const std::size_t kept = text.find(place);
    EXPECT_NE(kept, std::string::npos) << text;
    EXPECT_EQ(text.find("The window's place", kept + place.size()), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(picture));
}

}  // namespace
}  // namespace varnok::test
