// Loading the message definitions of a language and installing the
// selectors and answers that go with them.

#include <string>
#include <vector>

#include "base/output_hooks.h"
#include "base/string_table.h"
#include "inbox/message_files.h"
#include "inbox/message_manager.h"
#include "world/world_data_file.h"

namespace varnok {

namespace {

void LogLine(const std::string& text) {
    const std::string line = "Messages: " + text;
    WriteDebugLine(line.c_str());
}

// Why a record makes no definition; null when it makes one.
const char* RecordFault(const MessageFileRecord& record, const StringTable& texts) {
    if (!texts.GetString(record.bodyText)) return "its body text is not in the text files";
    if (!texts.GetString(record.subjectText)) return "its subject text is not in the text files";
    return nullptr;
}

}  // namespace

std::int32_t MessageManager::Init(std::string_view languageDir, WadArchive* archive) {
    Clear();
    inbox_.Create(kInboxName, kInboxSlots);
    definitions_.Create(kDefinitionsName, kDefinitionSlots);
    LoadDefinitions(languageDir, archive);
    InstallHandlers();
    return 0;
}

std::int32_t MessageManager::InitFromMemory(std::span<const std::uint8_t> bin,
                                            std::span<const std::uint8_t> sof,
                                            std::span<const std::uint8_t> sin) {
    Clear();
    inbox_.Create(kInboxName, kInboxSlots);
    definitions_.Create(kDefinitionsName, kDefinitionSlots);
    LoadDefinitionsFromMemory(bin, sof, sin);
    InstallHandlers();
    return 0;
}

std::int32_t MessageManager::LoadDefinitions(std::string_view languageDir, WadArchive* archive) {
    // Without a folder the paths would name the root of the file system.
    if (languageDir.empty()) {
        LogLine("no language folder; no messages can be posted");
        return kLoadFailed;
    }
    std::vector<std::uint8_t> files[3];
    const char* names[3] = {kMessagesBinFile, kMessagesSofFile, kMessagesSinFile};
    for (int i = 0; i < 3; ++i) {
        const std::string path = std::string(languageDir) + "\\" + names[i];
        // What each format holds: a record per definition id, then the
        // .SOF/.SIN string table, its .SIN bounded by the .SOF's numbers.
        const std::size_t maxBytes =
            i == 0 ? MessageFileRecord::kHeaderSize +
                         MessageFileRecord::kSize * (std::size_t{MessageFileRecord::IdField::kMax} + 1)
            : i == 1 ? StringTable::kMaxOffsetFileBytes
                     : StringTable::MaxTextFileBytes(files[1].size() / 4);
        if (!ReadWorldFile(path.c_str(), archive, maxBytes, files[i])) {
            LogLine(path + " is missing or empty; no messages can be posted");
            return kLoadFailed;
        }
    }
    return LoadDefinitionsFromMemory(files[0], files[1], files[2]);
}

std::int32_t MessageManager::LoadDefinitionsFromMemory(std::span<const std::uint8_t> bin,
                                                       std::span<const std::uint8_t> sof,
                                                       std::span<const std::uint8_t> sin) {
    // Messages point at their definitions, so a loaded set is never replaced
    // under them; Init clears the manager before it loads.
    if (definitions_.UsedCount() > 0 || texts_.IsLoaded()) {
        LogLine("definitions are already loaded");
        return kLoadFailed;
    }
    std::vector<MessageFileRecord> records;
    std::string error;
    if (!ReadMessageFileRecords(bin, records, error)) {
        LogLine(std::string(kMessagesBinFile) + ": " + error + "; no messages can be posted");
        return kLoadFailed;
    }
    if (!definitions_.IsCreated()) definitions_.Create(kDefinitionsName, kDefinitionSlots);
    texts_.LoadFromMemory(sin, sof);

    for (std::size_t r = 0; r < records.size(); ++r) {
        const MessageFileRecord& record = records[r];
        const std::int32_t id = record.Id();
        // Ids outside the table and ids already defined are passed over: the
        // first good record of an id wins.
        if (id < 1 || id > kDefinitionSlots || GetDefinition(id)) continue;
        if (const char* fault = RecordFault(record, texts_)) {
            LogLine(std::string(kMessagesBinFile) + " record " + std::to_string(r) + " (id " +
                    std::to_string(id) + ") skipped: " + fault);
            continue;
        }
        MessageDefinition* definition =
            AddDefinition(id, record.Class(), record.Delay(), record.bodyText, record.subjectText);
        if (!definition) continue;
        const std::uint32_t flags = record.Flags();
        definition->SetFlags(flags >> 0, flags >> 1, flags >> 2, flags >> 3, flags >> 4, flags >> 5,
                             flags >> 6, flags >> 7, flags >> 8);
        definition->SetFlag(MessageDefinition::kMeetingFlag, ((flags >> 9) & 1u) != 0);
    }
    return 0;
}

void MessageManager::InstallHandlers() {
    selectors_.Clear();
    InstallFixedSelectors(selectors_);
    InstallArgumentSelectors(selectors_);
    InstallDerivedSelectors(selectors_);
    InstallWorldSelectors(selectors_);
    // The game's own table names every answerable message; a message file
    // that leaves some out only means those messages are never posted.
    InstallHandlerPairs(MessageHandlerPairs(), false);
}

std::int32_t MessageManager::InstallHandlerPairs(std::span<const MessageHandlerPair> pairs, bool logMissing) {
    std::int32_t set = 0;
    for (const MessageHandlerPair& pair : pairs) {
        MessageDefinition* definition = GetDefinition(pair.id);
        if (!definition) {
            // Without the definition the message cannot be posted either.
            if (logMissing) LogLine("message " + std::to_string(pair.id) + " has answers but no definition");
            continue;
        }
        definition->SetFirstHandler(pair.first);
        definition->SetSecondHandler(pair.second);
        ++set;
    }
    return set;
}

}  // namespace varnok
