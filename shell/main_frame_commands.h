#pragma once
// The menu commands of the main frame and the document, with their enabled
// and checked states.

#include <cstdint>

#include "ui/runtime/trigger_codes.h"

namespace varnok::shell {

enum FrameCommand : std::int32_t {
    kCmdSystemView = 130,
    kCmdHeapCheck = 131,
    kCmdHeapReportAll = 132,
    kCmdHeapReportBasic = 133,
    kCmdSetFlags = 32771,
    kCmdEndOfSeason = 32772,
    kCmdNextMatch = 32773,
    kCmdShowDebugStats = 32774,
    kCmdShowStandings = 32775,
    kCmdViewClubs = 32778,
    kCmdMessagesEditor = 32779,
    kCmdSaveTextureGraph = 32776,
    kCmdTextureHits = 32777,
    kCmdOptions = 32780,
    kCmdLoad = 32781,
    kCmdSave = 32782,
    kCmdOptions2 = 32783,
    kCmdExit = 32785,
    kCmdCredits = 32788,
    kCmdSystemInformation = 32793,
};

// Game strings of the close question and the choosers.
inline constexpr std::int32_t kStringCloseText = 835;
inline constexpr std::int32_t kStringCloseCaption = 834;
inline constexpr std::int32_t kStringOverwriteText = 836;
inline constexpr std::int32_t kStringOverwriteCaption = 838;
inline constexpr std::int32_t kStringLoadTitle = 839;
inline constexpr std::int32_t kStringSaveTitle = 840;
// The UI message a click on an element sends.
inline constexpr std::int32_t kClickMessage = ui::kTriggerAcceptReleased;

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

// The language string `id`, or "" without a world or such a string.
const char* GameString(std::int32_t id);

}  // namespace varnok::shell
