// Fuzzes the conversation script loader and the player over what it loads.
// Input: one byte of answers to give (each byte's low two bits choose an
// answer; a set bit 2 resumes instead), then the script file. A file that
// loads is opened and played with a private timer table; the prompt's texts
// must stay terminated inside their fields.

#include "inbox/scripts/conversation_script.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "inbox/scripts/script_player.h"
#include "inbox/scripts/timer_table.h"

using namespace varnok;

namespace {

void CheckTerminated(const char* field) {
    if (std::memchr(field, 0, ScriptPrompt::kTextSize) == nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t moves = data[0];
    std::vector<std::uint8_t> file(data + 1, data + size);
    ConversationScript script;
    if (DecodeConversationScript(file, script) != ScriptLoad::kOk) return 0;
    TimerTable timers;
    ScriptPlayer player;
    player.UseTimers(&timers);
    ScriptPrompt& prompt = player.Prompt();
    // Every entry id is tried as the script number in turn would be; the
    // first node's id is enough to reach the tree.
    const std::int32_t n = script.nodes.empty() ? 0 : script.nodes[0].entryId;
    if (player.OpenFromBytes(n, file, prompt, ObjectRef(1, ObjectType::kPlayer)) == 0) return 0;
    for (std::uint8_t i = 0; i < 8; ++i) {
        const std::uint8_t move = static_cast<std::uint8_t>((moves >> i) | (i << 1));
        if ((move & 4) != 0) {
            player.Resume(prompt);
        } else {
            prompt.chosenAnswer = move & 3;
            player.Advance(prompt);
        }
        CheckTerminated(prompt.statement);
        for (const auto& answer : prompt.answers) CheckTerminated(answer);
        if (prompt.answerCount < 0 || prompt.answerCount > ScriptPrompt::kAnswers) __builtin_trap();
    }
    return 0;
}
