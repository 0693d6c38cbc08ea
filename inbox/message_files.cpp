/*
 * Converts between the bytes of a message file and its records, in both directions. Reading checks
 * the header's count against the file size, then takes the records in one run, so its loop ignores
 * the result of each Read. Building writes the header and then the records in the same layout, so
 * Read and Write must change together.
 */
#include "inbox/message_files.h"

#include "base/byte_io.h"

namespace varnok {

MessageFileRecord MessageFileRecord::Make(std::int32_t id, std::int32_t delay, std::int32_t messageClass,
                                          std::uint32_t flags, std::uint16_t bodyText,
                                          std::uint16_t subjectText) {
    MessageFileRecord record;
    record.bodyText = bodyText;
    record.subjectText = subjectText;
    record.packed = IdField::Set(record.packed, static_cast<std::uint32_t>(id));
    record.packed = DelayField::Set(record.packed, static_cast<std::uint32_t>(delay));
    record.packed = ClassField::Set(record.packed, static_cast<std::uint32_t>(messageClass));
    record.packed = FlagsField::Set(record.packed, flags);
    return record;
}

bool MessageFileRecord::Read(ByteReader& in) {
    // Checking for the whole record first leaves the fields untouched when it is cut short.
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    bodyText = in.u16();
    subjectText = in.u16();
    packed = in.u32();
    return in.ok();
}

void MessageFileRecord::Write(ByteWriter& out) const {
    out.u16(bodyText);
    out.u16(subjectText);
    out.u32(packed);
}

bool ReadMessageFileRecords(std::span<const std::uint8_t> file, std::vector<MessageFileRecord>& records,
                            std::string& error) {
    records.clear();
    if (file.size() < MessageFileRecord::kHeaderSize) {
        error = "file of " + std::to_string(file.size()) + " bytes is shorter than its header";
        return false;
    }
    ByteReader in(file);
    in.seek(MessageFileRecord::kCountOffset);
    const std::int32_t count = in.i32();
    // Only whole records count: a 45-byte file has room for (45 - 16) / 8 = 3, and its last 5
    // bytes are ignored.
    const std::size_t room = (file.size() - MessageFileRecord::kHeaderSize) / MessageFileRecord::kSize;
    // This has to come before the resize, or a bad count could ask for a huge allocation.
    if (count < 0 || static_cast<std::size_t>(count) > room) {
        error = "record count " + std::to_string(count) + " does not fit a file of " +
                std::to_string(file.size()) + " bytes";
        return false;
    }
    in.seek(MessageFileRecord::kHeaderSize);
    records.resize(static_cast<std::size_t>(count));
    for (MessageFileRecord& record : records) record.Read(in);
    return true;
}

std::vector<std::uint8_t> BuildMessageFile(const std::vector<MessageFileRecord>& records) {
    ByteWriter out;
    out.zeros(MessageFileRecord::kCountOffset);
    out.i32(static_cast<std::int32_t>(records.size()));
    // Fills the 16 - 8 - 4 = 4 bytes after the count, so the first record lands where the reader
    // seeks.
    out.zeros(MessageFileRecord::kHeaderSize - MessageFileRecord::kCountOffset - 4);
    for (const MessageFileRecord& record : records) record.Write(out);
    return out.take();
}

}  // namespace varnok
