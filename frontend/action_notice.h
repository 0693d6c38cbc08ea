#pragma once
// The word a screen's command leaves on its screen: what a context-menu row
// or a send button has just done, or why it did nothing. It is written into
// the text element "ActionNotice" of the screen now shown (a screen without
// one shows no word) and stays until the next command writes another or
// the screen is entered again.

#include <cstdint>

namespace varnok::ui {
class cUI_Scene;
}

namespace varnok::frontend {

// The element that shows the word on a screen that has one.
inline constexpr const char* kActionNoticeElement = "ActionNotice";

// The words, in the game's language string table.
inline constexpr std::int32_t kLoanRequestMadeText = 1030;
inline constexpr std::int32_t kLoanWindowClosedText = 1031;
inline constexpr std::int32_t kLoanTableFullText = 1032;
inline constexpr std::int32_t kShortlistAddedText = 1033;
inline constexpr std::int32_t kShortlistRemovedText = 1034;
inline constexpr std::int32_t kShortlistFullText = 1035;
inline constexpr std::int32_t kShortlistOwnPlayerText = 1036;
inline constexpr std::int32_t kScoutSentText = 1037;
inline constexpr std::int32_t kNoScoutToSendText = 1038;
inline constexpr std::int32_t kScoutWatchingText = 1039;
inline constexpr std::int32_t kNoClubToWatchText = 1040;
inline constexpr std::int32_t kListedText = 1041;
inline constexpr std::int32_t kDelistedText = 1042;
inline constexpr std::int32_t kStaysListedText = 1043;
inline constexpr std::int32_t kLoanListedText = 1044;
inline constexpr std::int32_t kLoanDelistedText = 1045;

// Writes the language text `id` into the current screen's notice.
void ShowActionNotice(std::int32_t id);
// Keeps the language text `id` for the screen a command leads to (the
// scout's SEND leads back to the staff page), which shows it when it is
// entered.
void PassActionNotice(std::int32_t id);
// The same with the first "%s" of the text standing for `name`.
void PassActionNotice(std::int32_t id, const char* name);
// The screen just entered shows the word passed to it, or none; the word
// is then spent. A screen kept open is told so each time it is entered
// again (installed with the context-menu actions).
void ShowPassedActionNotice(ui::cUI_Scene& scene);
// The screen being closed drops its word.
void ClearActionNotice(ui::cUI_Scene& scene);

}  // namespace varnok::frontend
