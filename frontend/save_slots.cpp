#include "frontend/save_slots.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/object_ref.h"
#include "base/output_hooks.h"
#include "base/string_table.h"
#include "frontend/core_step.h"
#include "frontend/front_end.h"
#include "frontend/front_end_words.h"
#include "people/club.h"
#include "people/user_manager.h"
#include "platform/file_replace.h"
#include "platform/path.h"
#include "ui/elements/select_box.h"
#include "ui/runtime/data_registry.h"
#include "ui/runtime/field_request.h"
#include "ui/runtime/flow_system.h"
#include "ui/runtime/menu_manager.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"
#include "world/current_world.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/save_image.h"
#include "world/save_result_text.h"
#include "world/user_table.h"
#include "world/world_tick.h"

namespace varnok::frontend {

namespace {

constexpr std::int32_t kNoClubString = 194;
constexpr std::int32_t kEmptySlotString = 721;
// A slot whose information file is there but cannot be read as one (a FIFO,
// a folder, a file cut short).
constexpr std::int32_t kUnreadableSlotString = 983;
constexpr std::int32_t kSlotTitleString = 831;
// The slot message's openings: a refused load (its word follows), the game
// that was running left by one, a failed save (its reason follows).
constexpr std::int32_t kLoadRefusedString = 970;
constexpr std::int32_t kGameLeftString = 971;
constexpr std::int32_t kSaveFailedString = 972;
constexpr std::int32_t kDateStyle = 9;
constexpr std::int32_t kContext = 26;
// The slot list's field: its rows are the slots.
constexpr std::int32_t kSlotNumberField = 355;
// The slot information's temporary name: moved into place once the save is
// good.
constexpr const char* kPendingSuffix = ".new";

std::string g_slotFolder;
std::string g_currentSlotPath;

// Why the last load or save of a slot did not happen, and the slot file it
// concerns: the screens show it while that file is the chosen one.
struct SlotMessage {
    std::string text;
    std::string slotPath;
};
SlotMessage g_message;

struct Transfer {
    // Load: 0 idle, 1 requested. Save: 0 idle, 1 slot-info written, 2 requested.
    std::int32_t state = 0;
    // A load: whether a game with its user ran when it was asked.
    bool gameRunning = false;
    std::unique_ptr<std::uint8_t[]> buffer;
    std::unique_ptr<std::uint8_t[]> secondBuffer;
    // A save's slot information, written under its temporary name first.
    platform::FileReplacement info;

    void Allocate() {
        buffer = std::make_unique<std::uint8_t[]>(kSlotWorkBufferSize);
        secondBuffer = std::make_unique<std::uint8_t[]>(kSlotWorkBufferSize);
    }
    void Finish() {
        state = 0;
        gameRunning = false;
        buffer.reset();
        secondBuffer.reset();
        info.Abandon();
    }
};

Transfer g_load;
Transfer g_save;

void PutU32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetU32(const std::uint8_t* at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return v;
}

void PutText(std::uint8_t* at, std::size_t size, const std::string& text) {
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(at, text.data(), n);
}

// A field's text: up to its terminator, and never its last byte (a field
// without a terminator is cut as the writer cuts it).
std::string GetText(const std::uint8_t* at, std::size_t size) {
    const auto* chars = reinterpret_cast<const char*>(at);
    return std::string(chars, strnlen(chars, size - 1));
}

// The record of the running game: the user's name and club, today's date.
bool BuildGameSlotInfo(SlotInfo& info) {
    GameWorld* world = CurrentWorld();
    UserTable* users = world ? CurrentUsers() : nullptr;
    UserManager* user = users ? users->CurrentUser() : nullptr;
    if (!user) return false;
    info.options = Options();
    char name[kSlotNameSize] = {};
    user->GetFullName(name, sizeof(name));
    info.manager = name;
    const ObjectRef clubRef = user->GetClubRef();
    const Club* club = clubRef.IsClub() ? refs::ToClub(clubRef) : nullptr;
    info.club = club ? club->GetName() : LanguageText(kNoClubString);
    char date[kSlotDateSize] = {};
    GameClock::FormatDate(date, sizeof(date), kDateStyle, world->Clock().GetMinutes(), nullptr,
                          CurrentCalendarTexts());
    info.date = date;
    return true;
}

// Begins the slot information's replacement: its bytes written under the
// temporary name, to be committed once the save is good. 0, or the save's
// code for why not, as the save file's own would give it (kNoFile for the
// information file's name, kTemporaryInTheWay for its temporary's, either
// named by InTheWay()).
std::int32_t BeginSlotInfo(platform::FileReplacement& info, const std::string& path,
                           std::span<const std::uint8_t> bytes) {
    const platform::ReplaceResult begun = info.Begin(path, kPendingSuffix);
    if (begun != platform::ReplaceResult::kOk) return SaveImage::RefusalCode(begun);
    if (std::fwrite(bytes.data(), 1, bytes.size(), info.File()) != bytes.size() ||
        std::fflush(info.File()) != 0) {
        info.Abandon();
        return SaveImage::kWriteFailed;
    }
    return SaveImage::kOk;
}

// A request is served once the world is idle again and the request word no
// longer holds its code.
bool Served(const GameWorld& world, std::int32_t code) {
    return world.BusyWord() == GameWorld::kBusyIdle && world.RequestWord() != code && !CoreStepRunning();
}

// The message shown for the chosen slot; the log gets a line of its own
// naming the slot file, what happened and why. The screen on show asks its
// fields again at once: a message set while it stays up (a refusal that
// returns to the menu it came from) is seen without entering it again.
void ShowSlotMessage(const std::string& text, const char* what, const std::string& why) {
    g_message = {text, g_currentSlotPath};
    const std::string line = std::string(what) + " " + g_currentSlotPath + ": " + why;
    WriteDebugLine(line.c_str());
    ui::cUI_System* system = ui::cUI_System::Instance();
    if (ui::cUI_Scene* scene = system ? system->CurrentScene() : nullptr) scene->MarkShownDataStale();
}

void ShowLoadRefused(std::int32_t code, bool gameLeft) {
    std::string text = std::string(LanguageText(kLoadRefusedString)) + " " + LoadRefusalWord(code) + ".";
    if (gameLeft) text += std::string(" ") + LanguageText(kGameLeftString);
    ShowSlotMessage(
        text, gameLeft ? "Load refused, the running game left:" : "Load refused:", SaveResultLine(code));
}

void ShowSaveFailed(std::int32_t code, const std::string& inTheWay) {
    std::string why = SaveResultLine(code);
    // What stands in the save's way is named with its path.
    if (!inTheWay.empty()) why += ": " + inTheWay;
    const std::string text = std::string(LanguageText(kSaveFailedString)) + " " + why + ".";
    ShowSlotMessage(text, "Save failed:", why);
}

// Whether anything (a file, a folder, a FIFO, a link) stands at the path.
bool Present(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(platform::ResolvePath(path), error));
}

// Why a slot's information file cannot be read, in the words the load's
// refusal gives after its opening: missing, there but no regular file or
// not to be opened, or shorter than a record.
const char* SlotInfoFault(const std::string& infoPath) {
    if (!Present(infoPath)) return "its slot information file is missing";
    if (!platform::FileExists(infoPath)) return "its slot information file is not a file";
    std::FILE* file = platform::OpenFile(infoPath, "rb");
    if (!file) return "its slot information file cannot be opened";
    std::fclose(file);
    return "its slot information file is cut short";
}

// A load refused before anything was asked of the world: the slot's
// information file (the options it restores) cannot be read. The save file
// itself is not looked at, and nothing changes.
void ShowSlotInfoRefused() {
    const std::string infoPath = platform::ResolvePath(SlotInfoPath(g_currentSlotPath, "SVI"));
    const char* fault = SlotInfoFault(infoPath);
    const std::string text = std::string(LanguageText(kLoadRefusedString)) + " " + fault + ".";
    ShowSlotMessage(text, "Load refused:", std::string(fault) + " (" + infoPath + ")");
}

// A load refused part-way left the world holding part of the file: it is
// replaced by a world to load into, as LOAD GAME on the main menu makes.
// The game that ran before (if one did) is gone with it, and the message
// says so.
std::int32_t AnswerRefusedLoad(GameWorld& world, std::int32_t code) {
    if (world.GameStarted() != 0) {
        ShowLoadRefused(code, false);
        return kLoadRefused;
    }
    const bool gameLeft = g_load.gameRunning;
    MakeWorldToLoadInto();
    ShowLoadRefused(code, gameLeft);
    return gameLeft ? kLoadLeftTheGame : kLoadRefused;
}

// The slot list (a spinner of the slot field) of a scene, or null.
ui::UIP_SELECTBOX* SlotList(ui::cUI_Scene& scene) {
    for (ui::cUI_Element* e : scene.TreeOrder()) {
        if (e->Kind() != ui::kKindSelectBox) continue;
        const ui::cUI_NavStore& store = e->GetNavStore();
        if (store.GetContext() == kContext && store.GetField() == kSlotNumberField)
            return static_cast<ui::UIP_SELECTBOX*>(e);
    }
    return nullptr;
}

// The slot a question acts on is the one under the slot list's cursor on
// the screen whose move asked it, as the cursor stands now: a step of the
// list moves its cursor at once, while its rows are formatted (and the
// chosen slot remembered) only when it is drawn, so a step and LOAD or SAVE
// within one frame must not act on the slot shown before the step. A
// screen without a slot list (the save-over question, the developer menu's
// file chosen) keeps the slot chosen before.
void TakeListedSlot(const ui::cFR_If* node) {
    ui::cFR_FlowSystem* flow = ui::cFR_FlowSystem::Instance();
    ui::cFR_Node* screen = node && flow ? flow->Menus().FindNodeByWord(node->Caller().screen) : nullptr;
    ui::cUI_Scene* scene = screen && screen->IsMenu() ? static_cast<ui::cFR_Menu*>(screen)->Scene() : nullptr;
    ui::UIP_SELECTBOX* list = scene ? SlotList(*scene) : nullptr;
    // A list not asked for its slots yet has no cursor to read.
    if (!list || list->ItemCount() != kSlotCount) return;
    const std::int32_t row = list->ItemPosition();
    if (row < 0 || row >= kSlotCount) return;
    CurrentSlotIndex = row;
    g_currentSlotPath = SlotFilePath(row);
}

}  // namespace

FrontEndOptions& Options() {
    static FrontEndOptions options;
    return options;
}

std::array<std::uint8_t, kSlotInfoSize> EncodeSlotInfo(const SlotInfo& info) {
    std::array<std::uint8_t, kSlotInfoSize> bytes{};
    const FrontEndOptions& o = info.options;
    std::uint32_t flags = 1u;
    flags |= (static_cast<std::uint32_t>(o.sfxVolume) & 0xFFu) << 1;
    if (o.matchReactions & 1) flags |= 1u << 28;
    if (o.matchAlerts & 1) flags |= 1u << 29;
    PutU32(bytes.data(), flags);
    PutU32(bytes.data() + 4, static_cast<std::uint32_t>(o.matchSpeed) & 0xFFu);
    PutText(bytes.data() + kSlotManagerOffset, kSlotNameSize, info.manager);
    PutText(bytes.data() + kSlotClubOffset, kSlotNameSize, info.club);
    PutText(bytes.data() + kSlotDateOffset, kSlotDateSize, info.date);
    return bytes;
}

bool DecodeSlotInfo(std::span<const std::uint8_t> bytes, SlotInfo& info) {
    if (bytes.size() < kSlotInfoSize) return false;
    const std::uint32_t flags = GetU32(bytes.data());
    const std::uint32_t second = GetU32(bytes.data() + 4);
    FrontEndOptions& o = info.options;
    o.sfxVolume = std::min<std::int32_t>(static_cast<std::int32_t>((flags >> 1) & 0xFFu), 10);
    o.matchReactions = static_cast<std::int32_t>((flags >> 28) & 1u);
    o.matchAlerts = static_cast<std::int32_t>((flags >> 29) & 1u);
    o.matchSpeed = std::clamp<std::int32_t>(static_cast<std::int32_t>(second & 0xFFu), 1, 8);
    info.manager = GetText(bytes.data() + kSlotManagerOffset, kSlotNameSize);
    info.club = GetText(bytes.data() + kSlotClubOffset, kSlotNameSize);
    info.date = GetText(bytes.data() + kSlotDateOffset, kSlotDateSize);
    return true;
}

void SetSlotFolder(const std::string& folder) {
    g_slotFolder = folder;
}

std::string SlotFolder() {
    return g_slotFolder.empty() ? platform::UserDataFolder() : g_slotFolder;
}

std::string SlotFilePath(std::int32_t slot) {
    char name[32];
    std::snprintf(name, sizeof(name), "Varnok_%d.SAV", slot);
    return SlotFolder() + "/" + name;
}

std::string SlotInfoPath(const std::string& slotPath, const char* extension) {
    const std::size_t dot = slotPath.find_last_of('.');
    const std::size_t slash = slotPath.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return slotPath.substr(0, dot + 1) + extension;
}

bool ReadSlotInfo(const std::string& slotPath, SlotInfo& info) {
    const std::string path = SlotInfoPath(slotPath, "SVI");
    if (path.empty()) return false;
    std::FILE* file = platform::OpenFile(path, "rb");
    if (!file) return false;
    std::array<std::uint8_t, kSlotInfoSize> bytes{};
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return DecodeSlotInfo(std::span<const std::uint8_t>(bytes.data(), got), info);
}

void SetCurrentSlotPath(const std::string& path) {
    g_currentSlotPath = path;
}

const std::string& CurrentSlotPath() {
    return g_currentSlotPath;
}

void ResetSlotState() {
    g_load.Finish();
    g_save.Finish();
    g_currentSlotPath.clear();
    g_message = {};
    CurrentSlotIndex = 0;
    SavedSlotNotice = 0;
}

bool LoadAwaitsItsAnswer() {
    return g_load.state == 2;
}

void ClearSlotMessage() {
    g_message = {};
}

const std::string& SlotMessageText() {
    static const std::string kNone;
    return g_message.slotPath == g_currentSlotPath ? g_message.text : kNone;
}

// ---- questions ----

std::int32_t QuestLoadFromMemoryCardCheck(std::int32_t*, ui::cFR_If* node) {
    TakeListedSlot(node);
    if (g_currentSlotPath.empty()) return 1;
    if (platform::FileExists(g_currentSlotPath)) return 2;
    // Something other than a file stands where the slot's save goes, or
    // only the slot's information is left: LOAD says why nothing loads.
    if (Present(g_currentSlotPath)) {
        ShowLoadRefused(SaveImage::kNoFile, false);
    } else if (const std::string info = SlotInfoPath(g_currentSlotPath, "SVI"); Present(info)) {
        ShowLoadRefused(platform::FileExists(info) ? SaveImage::kTruncated : SaveImage::kNoFile, false);
    }
    return 1;
}

std::int32_t QuestMemoryCardCheck(std::int32_t*, ui::cFR_If* node) {
    TakeListedSlot(node);
    return !g_currentSlotPath.empty() && platform::FileExists(g_currentSlotPath) ? 0 : 5;
}

std::int32_t QuestLoadGame(std::int32_t*, ui::cFR_If* node) {
    GameWorld* world = CurrentWorld();
    if (!world) return 1;
    if (g_load.state == 0) {
        TakeListedSlot(node);
        if (g_currentSlotPath.empty()) return kLoadRefused;
        SlotInfo info;
        if (!ReadSlotInfo(g_currentSlotPath, info)) {
            ShowSlotInfoRefused();
            return kLoadRefused;
        }
        // The options come back first, also when the load then fails.
        Options() = info.options;
        const UserTable* users = CurrentUsers();
        g_load.Allocate();
        g_load.gameRunning = world->GameStarted() != 0 && users && users->CurrentUser();
        g_load.state = 1;
    }
    if (g_load.state == 1) {
        // Posted only while no step runs; a refused post is tried again.
        if (CoreStepRunning() || world->RequestLoad(g_currentSlotPath.c_str(), g_load.buffer.get(),
                                                    g_load.secondBuffer.get(), kSlotWorkBufferSize) != 1) {
            return ui::kAnswerPending;
        }
        g_load.state = 2;
        return ui::kAnswerPending;
    }
    if (!Served(*world, kRequestLoad)) return ui::kAnswerPending;
    const std::int32_t code = world->Image().LastError();
    const std::int32_t answer = code == 0 ? kLoadDone : AnswerRefusedLoad(*world, code);
    if (code == 0) {
        // The words the left game had for home are not the loaded game's,
        // nor is a friendly's opponent chosen in it.
        g_message = {};
        ForgetFriendlyChoice();
        SavedSlotNotice = 0;
        FastForwardRefused = kFastForwardStarted;
        ++LoadedGameCount;
    }
    g_load.Finish();
    return answer;
}

std::int32_t QuestIsSaveOkay(std::int32_t*, ui::cFR_If* node) {
    GameWorld* world = CurrentWorld();
    if (!world) return 1;
    if (g_save.state == 0) {
        if (CoreStepRunning()) return ui::kAnswerPending;
        TakeListedSlot(node);
        SlotInfo info;
        if (!BuildGameSlotInfo(info)) return 1;
        const std::string path = SlotInfoPath(g_currentSlotPath, "svi");
        if (path.empty()) return 1;
        const auto bytes = EncodeSlotInfo(info);
        if (const std::int32_t begun = BeginSlotInfo(g_save.info, path, bytes); begun != SaveImage::kOk) {
            ShowSaveFailed(begun, g_save.info.InTheWay());
            return 1;
        }
        g_save.state = 1;
        return ui::kAnswerPending;
    }
    if (g_save.state == 1) {
        if (!g_save.buffer) g_save.Allocate();
        if (CoreStepRunning() || world->RequestSave(g_currentSlotPath.c_str(), g_save.buffer.get(),
                                                    g_save.secondBuffer.get(), kSlotWorkBufferSize) != 1) {
            return ui::kAnswerPending;
        }
        g_save.state = 2;
        return ui::kAnswerPending;
    }
    if (!Served(*world, kRequestSave)) return ui::kAnswerPending;
    std::int32_t code = world->Image().LastError();
    // What refused the save file or its information file, named with its path.
    std::string inTheWay = world->Image().InTheWay();
    if (code == 0 && !g_save.info.Commit()) {
        code = SaveImage::kWriteFailed;
        inTheWay = g_save.info.InTheWay();
    }
    const bool good = code == 0;
    if (good) {
        SavedSlotNotice = CurrentSlotIndex + 1;
        g_message = {};
    } else {
        ShowSaveFailed(code, inTheWay);
    }
    g_save.Finish();
    return good ? 0 : 1;
}

// ---- the slot list's fields ----

namespace {

// Why the chosen slot's last load or save did not happen; blank otherwise.
std::int32_t SlotFieldMessage(ui::cUI_FieldRequest* request) {
    const std::string& text = SlotMessageText();
    request->SetText(text.empty() ? " " : text.c_str());
    return 1;
}

std::int32_t SlotFieldTitle(ui::cUI_FieldRequest* request) {
    request->SetText(LanguageText(kSlotTitleString));
    return 1;
}

std::int32_t SlotFieldSize(ui::cUI_FieldRequest* request) {
    request->SetText("0 KB");
    request->value = 0;
    return 1;
}

// A count query also names the slot chosen last as the list's current row,
// so that a slot list shown afresh (the save screen after NO on the save-over
// question, the load screen after a save) starts on it rather than on slot 1;
// the choice itself is left as it is.
std::int32_t SlotFieldNumber(ui::cUI_FieldRequest* request) {
    if (request->IsCountQuery()) {
        request->row = CurrentSlotIndex;
        return kSlotCount;
    }
    const std::int32_t row = request->row;
    request->value = row;
    request->Format("%d", row + 1);
    // Rows outside the list select nothing.
    if (row < 0 || row >= kSlotCount) return 1;
    CurrentSlotIndex = row;
    g_currentSlotPath = SlotFilePath(row);
    return 1;
}

// The text of the slot selected last, "empty slot", or "unreadable" when its
// information file is there but cannot be read. The list asks every frame:
// what is not a regular file is never opened (nor named in the log) here.
std::int32_t SlotText(ui::cUI_FieldRequest* request, std::string SlotInfo::*text) {
    const std::string slotPath = SlotFilePath(CurrentSlotIndex);
    const std::string infoPath = SlotInfoPath(slotPath, "SVI");
    SlotInfo info;
    if (platform::FileExists(infoPath) && ReadSlotInfo(slotPath, info)) {
        request->SetText((info.*text).c_str());
        return 1;
    }
    request->SetText(LanguageText(Present(infoPath) ? kUnreadableSlotString : kEmptySlotString));
    return 1;
}

std::int32_t SlotFieldClub(ui::cUI_FieldRequest* request) {
    return SlotText(request, &SlotInfo::club);
}

std::int32_t SlotFieldManager(ui::cUI_FieldRequest* request) {
    return SlotText(request, &SlotInfo::manager);
}

std::int32_t SlotFieldDate(ui::cUI_FieldRequest* request) {
    return SlotText(request, &SlotInfo::date);
}

}  // namespace

void RegisterFieldsContext26(ui::cUI_DataRegistry& registry) {
    registry.RegisterField(kContext, 351, SlotFieldMessage, 0);
    registry.RegisterField(kContext, 353, SlotFieldTitle, 0);
    registry.RegisterField(kContext, 354, SlotFieldSize, 0);
    registry.RegisterField(kContext, kSlotNumberField, SlotFieldNumber, 0);
    registry.RegisterField(kContext, 356, SlotFieldClub, 0);
    registry.RegisterField(kContext, 357, SlotFieldManager, 0);
    registry.RegisterField(kContext, 358, SlotFieldDate, 0);
}

}  // namespace varnok::frontend
