#pragma once
// Save slots. Each of the twenty slots is two files in the slot folder: the
// slot file "Varnok_<n>.SAV" (the world's save image, written and read by
// the core worker) and the slot-info file "Varnok_<n>.svi", a 396-byte
// record of what the slot list shows (manager, club, game date) and of the
// four front-end options restored when the slot is loaded.
//
// Slot-info record, little-endian, no header:
//   0   u32 flag word: bit 0 set on every save, bits 1-8 the effects volume,
//       bit 28 match reactions, bit 29 match alerts
//   4   u32 second word: bits 0-7 the match speed
//   8   128 bytes manager name, NUL-terminated (at most 127 characters)
//   136 128 bytes club name, NUL-terminated (at most 127)
//   264 132 bytes game date, NUL-terminated (at most 131)
// The bytes after each text's terminator are 0.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "ui/runtime/flow_node.h"

namespace varnok::ui {
struct cUI_FieldRequest;
class cUI_DataRegistry;
}  // namespace varnok::ui

namespace varnok::frontend {

inline constexpr std::int32_t kSlotCount = 20;
inline constexpr std::size_t kSlotInfoSize = 396;
inline constexpr std::size_t kSlotManagerOffset = 8;
inline constexpr std::size_t kSlotClubOffset = 136;
inline constexpr std::size_t kSlotDateOffset = 264;
inline constexpr std::size_t kSlotNameSize = 128;
inline constexpr std::size_t kSlotDateSize = 132;
// The work buffers handed to the world with a load or save request.
inline constexpr std::int32_t kSlotWorkBufferSize = 51200;

// The program-wide options the options screens change and a slot stores;
// all start at 1.
struct FrontEndOptions {
    std::int32_t matchSpeed = 1;      // 1..8: the watched match runs at 2^n
    std::int32_t sfxVolume = 1;       // 0..10 tenths
    std::int32_t matchReactions = 1;  // 0 or 1
    std::int32_t matchAlerts = 1;     // 0 or 1
};
FrontEndOptions& Options();

struct SlotInfo {
    FrontEndOptions options;
    std::string manager;
    std::string club;
    std::string date;
};

// The 396 bytes of a record (texts cut to 127, 127 and 131 characters).
std::array<std::uint8_t, kSlotInfoSize> EncodeSlotInfo(const SlotInfo& info);
// Reads a record: false for fewer than 396 bytes. The options are clamped
// to their ranges (speed 1..8, volume 0..10, flags 0/1); texts stop at
// their terminator and are at most 127, 127 and 131 characters.
bool DecodeSlotInfo(std::span<const std::uint8_t> bytes, SlotInfo& info);

// The folder the slot files are in (the player's data folder unless set).
void SetSlotFolder(const std::string& folder);
std::string SlotFolder();
// The host path of a slot's file: "<folder>/Varnok_<slot>.SAV".
std::string SlotFilePath(std::int32_t slot);
// The slot-info name of a slot file: the text after its last '.' replaced
// by `extension`; empty for a path without '.' in its file name.
std::string SlotInfoPath(const std::string& slotPath, const char* extension);
// Reads the slot-info file of a slot file path: false when it is missing,
// cannot be read, is shorter than a record or the path has no extension.
bool ReadSlotInfo(const std::string& slotPath, SlotInfo& info);

// The slot file the load and save questions use (empty until a slot row was
// formatted or a file was chosen). A question asked from a screen with the
// slot list first takes the slot under the list's cursor.
void SetCurrentSlotPath(const std::string& path);
const std::string& CurrentSlotPath();

// The answers of the load question once it has done: loaded; refused, with
// the game that ran before kept (or none to keep: the LOAD GAME screen
// again); refused part-way, with the game that ran before left (the main
// menu). A refusal's why is the slot message.
inline constexpr std::int32_t kLoadDone = 0;
inline constexpr std::int32_t kLoadRefused = 1;
inline constexpr std::int32_t kLoadLeftTheGame = 2;

// The flow questions of the slots (see the flow-question table).
std::int32_t QuestLoadFromMemoryCardCheck(std::int32_t* scratch, ui::cFR_If* node);
std::int32_t QuestMemoryCardCheck(std::int32_t* scratch, ui::cFR_If* node);
std::int32_t QuestLoadGame(std::int32_t* scratch, ui::cFR_If* node);
std::int32_t QuestIsSaveOkay(std::int32_t* scratch, ui::cFR_If* node);

// True while the load question has posted its load and waits for the
// answer.
bool LoadAwaitsItsAnswer();

// The load and save state machines back to idle, buffers freed, the current
// slot and the slot message forgotten (a new session).
void ResetSlotState();

// Why the last load or save of the current slot did not happen (a refused
// load's word, a failed save's reason), as the load and save screens and
// the main menu show it; empty when it did or when another slot is chosen.
const std::string& SlotMessageText();
// Forgets the slot message (a new game).
void ClearSlotMessage();

// The registrar of context 26, the slot list's fields.
void RegisterFieldsContext26(ui::cUI_DataRegistry& registry);

}  // namespace varnok::frontend
