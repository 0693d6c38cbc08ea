#pragma once
// The save chunk "INFORMER": the whole inbox. After the chunk header (record
// size 496, record count = messages in the inbox, flags 1) come three
// 32-bit words, then one 496-byte record per message in slot order:
//
//   0  i32 current message slot (-1 none)
//   4  u32 purge flag, 1 or 0
//   8  u32 the carried number, 0..1023
//  12  the records (InboxMessageRecord)
//
// Slot numbers are not saved: loaded messages take the lowest free slots in
// record order.

#include <cstdint>

namespace varnok {

class ByteReader;
class ByteWriter;
class MessageManager;
class SaveImage;

inline constexpr const char* kInboxChunkName = "INFORMER";
inline constexpr std::uint32_t kInboxChunkRecordSize = 496;
inline constexpr std::uint32_t kInboxChunkFlags = 1;
inline constexpr std::uint32_t kInboxChunkWordsSize = 12;

// The chunk pair of the current world's message manager: 0, the save
// image's error code unchanged, kSaveNoWorld without a current world, or
// (loading) ReadInboxChunkData's answer.
std::int32_t SaveInbox(SaveImage& image);
std::int32_t LoadInbox(SaveImage& image);

// The record count of the chunk header: the messages in the inbox.
std::uint32_t InboxChunkRecordCount(const MessageManager& manager);

// Writes the chunk's data (the three words and every record). Texts longer
// than their fields are cut and terminated.
void WriteInboxChunkData(const MessageManager& manager, ByteWriter& out);

// Reads the chunk's data of `recordCount` records and rebuilds the inbox.
// 0; 4 when the data is shorter than the count says; 1 when it holds more
// messages than the inbox can take. On 4 and 1 the manager is unchanged. A
// record whose definition id has no definition in the loaded message files
// is skipped and logged. A saved purge flag of 0 leaves the manager's as it
// was.
std::int32_t ReadInboxChunkData(MessageManager& manager, ByteReader& in, std::uint32_t recordCount);

}  // namespace varnok
