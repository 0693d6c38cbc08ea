/*
 * Saves the inbox to a chunk of the save image and rebuilds it from one. Both directions go
 * through InboxMessageRecord: saving walks the slots and turns each message into a record, loading
 * parses the records and makes new messages from them, looking their definitions up again in the
 * manager. SaveInbox and LoadInbox handle the current world and the image, while
 * WriteInboxChunkData and ReadInboxChunkData work on a byte writer and reader. The three leading
 * words and the record layout have to match on both sides.
 */
#include "inbox/inbox_chunk.h"

#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/output_hooks.h"
#include "inbox/message_manager.h"
#include "world/game_world.h"
#include "world/save_chunks.h"
#include "world/save_image.h"

namespace varnok {

namespace {

// Shared by WriteInboxChunkData and SaveInbox, so both produce the same 12 bytes.
// ReadInboxChunkData reads the words in this order.
void WriteWords(const MessageManager& manager, ByteWriter& out) {
    out.i32(manager.CurrentMessage());
    out.u32(manager.PurgeFlag() ? 1u : 0u);
    out.u32(static_cast<std::uint32_t>(manager.CarriedNumber()));
}

// The messages' records in slot order.
std::vector<InboxMessageRecord> Records(const MessageManager& manager) {
    std::vector<InboxMessageRecord> records;
    for (std::int32_t slot = 1; slot <= MessageManager::kInboxSlots; ++slot) {
        const InboxMessage* message = manager.GetMessage(slot);
        if (!message) continue;
        records.emplace_back();
        message->SaveRecord(records.back());
    }
    return records;
}

}  // namespace

std::uint32_t InboxChunkRecordCount(const MessageManager& manager) {
    return static_cast<std::uint32_t>(manager.MessageCount());
}

void WriteInboxChunkData(const MessageManager& manager, ByteWriter& out) {
    WriteWords(manager, out);
    for (const InboxMessageRecord& record : Records(manager)) record.Write(out);
}

std::int32_t ReadInboxChunkData(MessageManager& manager, ByteReader& in, std::uint32_t recordCount) {
    // Everything is read first, so bad data changes nothing.
    const std::int32_t current = in.i32();
    const std::uint32_t purge = in.u32();
    const std::uint32_t carried = in.u32();
    // Dividing the remaining bytes avoids a product that could wrap in 32 bits. With 992 bytes
    // left two records fit and a count of 3 gives 4; with 991 only one fits.
    if (!in.ok() || recordCount > in.remaining() / kInboxChunkRecordSize) return 4;
    if (recordCount > static_cast<std::uint32_t>(MessageManager::kInboxSlots)) return 1;
    std::vector<InboxMessageRecord> records(recordCount);
    for (InboxMessageRecord& record : records) {
        if (!record.Read(in)) return 4;
    }

    // Slots count from 1, so a saved 0 or a number above kInboxSlots becomes -1, no current
    // message.
    const bool currentValid = current == -1 || (current >= 1 && current <= MessageManager::kInboxSlots);
    manager.SetCurrentMessage(currentValid ? current : -1);
    if (purge == 1) manager.SetPurgeFlag(true);
    manager.SetCarriedNumber(static_cast<std::int32_t>(carried & MessageManager::kCarriedMask));
    if (manager.Inbox().Create(MessageManager::kInboxName, MessageManager::kInboxSlots) != 0) return 4;

    for (const InboxMessageRecord& record : records) {
        const MessageDefinition* definition = manager.GetDefinition(record.definitionId);
        if (!definition) {
            const std::string line = "Messages: saved message " + std::to_string(record.postedId) +
                                     " skipped: no definition " + std::to_string(record.definitionId) +
                                     " in the loaded message files";
            WriteDebugLine(line.c_str());
            continue;
        }
        // The record holds no class number, so the class comes from the definition.
        std::unique_ptr<InboxMessage> message = InboxMessage::Create(definition->Class());
        // Ownership moves to the manager in the next step; this pointer is kept to fill the
        // message in afterwards.
        InboxMessage* placed = message.get();
        if (manager.PutAt(manager.FindFreeSlot(), std::move(message)) == MessageManager::kNoSlot) return 1;
        placed->LoadRecord(record, definition);
    }
    return 0;
}

std::int32_t SaveInbox(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    const MessageManager& manager = world->Informer();
    // The header's count is fixed before any record is written, so MessageCount has to equal the
    // number of occupied slots that Records finds.
    std::int32_t result =
        image.BeginChunk(kInboxChunkName, kInboxChunkRecordSize,
                         static_cast<std::int32_t>(InboxChunkRecordCount(manager)), kInboxChunkFlags);
    if (result != SaveImage::kOk) return result;
    ByteWriter words;
    WriteWords(manager, words);
    result = image.Write(words);
    // One write per record keeps every write far below the block size.
    for (const InboxMessageRecord& record : Records(manager)) {
        // Catches a failed write of the words or of the previous record. The last write's result
        // is returned after the loop, as is that of the words when the inbox is empty.
        if (result != SaveImage::kOk) return result;
        ByteWriter bytes;
        record.Write(bytes);
        result = image.Write(bytes);
    }
    return result;
}

std::int32_t LoadInbox(SaveImage& image) {
    GameWorld* world = CurrentWorld();
    if (!world) return kSaveNoWorld;
    std::int32_t result = image.FindChunk(kInboxChunkName, kInboxChunkRecordSize);
    if (result != SaveImage::kOk) return result;
    const std::uint32_t count = image.LastHeader().count;
    // Checked before the buffer is sized from the count. Two messages need 12 + 2 * 496 = 1004
    // bytes.
    if (count > static_cast<std::uint32_t>(MessageManager::kInboxSlots)) return 1;
    std::vector<std::uint8_t> data(kInboxChunkWordsSize +
                                   static_cast<std::size_t>(count) * kInboxChunkRecordSize);
    result = image.Read(data.data(), static_cast<std::int32_t>(kInboxChunkWordsSize));
    // The reads mirror SaveInbox's writes, one for the words and one per record, and stop at the
    // first failure. The manager is touched only once all the bytes are in memory.
    for (std::uint32_t r = 0; r < count && result == SaveImage::kOk; ++r) {
        result = image.Read(
            data.data() + kInboxChunkWordsSize + static_cast<std::size_t>(r) * kInboxChunkRecordSize,
            static_cast<std::int32_t>(kInboxChunkRecordSize));
    }
    if (result != SaveImage::kOk) return result;
    ByteReader in(data.data(), data.size());
    return ReadInboxChunkData(world->Informer(), in, count);
}

}  // namespace varnok
