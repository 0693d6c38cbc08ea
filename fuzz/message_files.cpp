// Fuzzes the three message files of a language folder. Input: two u16
// lengths, then MESSAGES.BIN, MESSAGES.SOF and MESSAGES.SIN (the rest). The
// definitions that load must read back with templates inside their texts.

#include "inbox/message_files.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "inbox/message_definition.h"
#include "inbox/message_manager.h"

using namespace varnok;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::span<const std::uint8_t> input(data + 4, size - 4);
    std::size_t binLength = static_cast<std::size_t>(data[0] | (data[1] << 8));
    if (binLength > input.size()) binLength = input.size();
    std::span<const std::uint8_t> bin = input.first(binLength);
    input = input.subspan(binLength);
    std::size_t sofLength = static_cast<std::size_t>(data[2] | (data[3] << 8));
    if (sofLength > input.size()) sofLength = input.size();
    std::span<const std::uint8_t> sof = input.first(sofLength);
    std::span<const std::uint8_t> sin = input.subspan(sofLength);

    std::vector<MessageFileRecord> records;
    std::string error;
    ReadMessageFileRecords(bin, records, error);

    static MessageManager manager;
    manager.Clear();
    manager.LoadDefinitionsFromMemory(bin, sof, sin);
    std::size_t sum = 0;
    for (std::int32_t id = 0; id <= 2400; ++id) {
        if (MessageDefinition* definition = manager.GetDefinition(id)) {
            // Touch every byte so the sanitizer sees a template outside its text.
            if (const char* body = definition->BodyTemplate()) sum += std::strlen(body);
            if (const char* subject = definition->SubjectTemplate()) sum += std::strlen(subject);
        }
    }
    manager.Clear();
    (void)sum;
    return 0;
}
