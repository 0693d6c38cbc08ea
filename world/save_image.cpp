#include "world/save_image.h"

#include <algorithm>
#include <cstring>

#include "base/byte_io.h"
#include "base/output_hooks.h"
#include "platform/path.h"

namespace varnok {

namespace {

constexpr std::uint8_t kOptionState = SaveImage::kStateOptionA | SaveImage::kStateOptionB;

// A chunk name as a save stores it: at most 19 characters.
std::string_view StoredName(std::string_view name) {
    return name.substr(0, std::min(name.size(), SaveChunkHeader::kMaxNameLength));
}

// A name read from a file, fit for a log line.
std::string Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c < 0x20 || c > 0x7E) c = '?';
    }
    return out;
}

bool WriteAll(std::FILE* file, const void* data, std::size_t size) {
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

bool ReadAll(std::FILE* file, void* data, std::size_t size) {
    return size == 0 || std::fread(data, 1, size, file) == size;
}

// The length of an open file, leaving it positioned at its start; false
// when it cannot be measured.
bool MeasureFile(std::FILE* file, std::uint64_t& length) {
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    long end = std::ftell(file);
    if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
    length = static_cast<std::uint64_t>(end);
    return true;
}

}  // namespace

void SaveChunkHeader::Write(ByteWriter& out) const {
    out.u16(count);
    out.u16(size);
    out.u16(reserved);
    out.u8(static_cast<std::uint8_t>(options & kOptionBits));
    out.fixedString(StoredName(name), kNameField);
}

bool SaveChunkHeader::Read(ByteReader& in) {
    if (!in.has(kSize)) {
        in.fail();
        return false;
    }
    count = in.u16();
    size = in.u16();
    reserved = in.u16();
    options = static_cast<std::uint8_t>(in.u8() & kOptionBits);
    name = in.fixedString(kNameField);
    return in.ok();
}

std::int32_t SaveImage::RefusalCode(platform::ReplaceResult result) {
    switch (result) {
        case platform::ReplaceResult::kOk:
            return kOk;
        case platform::ReplaceResult::kTemporaryInTheWay:
            return kTemporaryInTheWay;
        case platform::ReplaceResult::kNotRegular:
        case platform::ReplaceResult::kNotWritable:
        case platform::ReplaceResult::kCannotCreate:
            break;
    }
    return kNoFile;
}

SaveImage::SaveImage() {
    Reset();
}

SaveImage::~SaveImage() {
    Reset();
}

void SaveImage::Reset() {
    CloseFile();
    zip_.Close();
    state_ = 0;
    buffer_ = nullptr;
    bufferSize_ = 0;
    position_ = 0;
    bytesWritten_ = 0;
    streamBytes_ = 0;
    currentChunkSize_ = 0;
    fileLength_ = 0;
    capture_ = nullptr;
    pairCount_ = 0;
    blockCompressed_ = 0;
    blockRaw_ = 0;
    lastError_ = 0;
    loadersRan_ = false;
    DropCheckedBlocks();
    fileName_ = kDefaultFileName;
}

std::int32_t SaveImage::Register(SaveChunkFunction load, SaveChunkFunction save) {
    if (!load || !save || pairCount_ >= kMaxPairs) return 0;
    loads_[pairCount_] = load;
    saves_[pairCount_] = save;
    ++pairCount_;
    return 1;
}

SaveChunkFunction SaveImage::LoadFunction(std::int32_t i) const {
    return i >= 0 && i < pairCount_ ? loads_[i] : nullptr;
}

SaveChunkFunction SaveImage::SaveFunction(std::int32_t i) const {
    return i >= 0 && i < pairCount_ ? saves_[i] : nullptr;
}

bool SaveImage::AdoptPath(const char* path) {
    if (!path || !*path) return true;
    if (std::strlen(path) > kMaxPathLength) return false;
    fileName_ = path;
    return true;
}

std::int32_t SaveImage::Open(const char* path, std::uint8_t* buffer, std::int32_t size, bool writing) {
    if (!buffer || size < 1) return kBadBuffer;
    state_ &= static_cast<std::uint8_t>(~kStateBlockLoaded);
    buffer_ = buffer;
    bufferSize_ = size;
    bytesWritten_ = 0;
    streamBytes_ = 0;
    blockCompressed_ = 0;
    blockRaw_ = 0;
    DropCheckedBlocks();
    WipeBuffer();
    if (!AdoptPath(path)) return kNoFile;

    // A save goes to a temporary file first; Close moves it over the target.
    if (writing) {
        const platform::ReplaceResult begun = replacement_.Begin(fileName_, kTempSuffix);
        if (begun != platform::ReplaceResult::kOk) return RefusalCode(begun);
        file_ = replacement_.File();
    } else {
        file_ = platform::OpenFile(fileName_, "rb");
    }
    if (!file_) return kNoFile;
    state_ |= kStateOpen;
    if (writing) state_ |= kStateWriting;

    if (!writing) {
        // Every save this system writes is at least kFileSize bytes long; a
        // shorter file was cut off, and is refused before anything is loaded.
        if (!MeasureFile(file_, fileLength_) || fileLength_ < kFileSize) {
            CloseFile();
            return kTruncated;
        }
        // Nor is any longer than a world's blocks can make it.
        if (fileLength_ > kMaxFileLength) {
            CloseFile();
            return kTooLarge;
        }
    }
    zip_.SetHeap(nullptr);
    return kOk;
}

void SaveImage::WipeBuffer() {
    if (buffer_ && bufferSize_ > 0) std::memset(buffer_, kWipeByte, static_cast<std::size_t>(bufferSize_));
    position_ = 0;
}

void SaveImage::CloseFile() {
    if (file_) {
        // An unfinished save leaves nothing behind.
        if (state_ & kStateWriting) {
            replacement_.Abandon();
        } else {
            std::fclose(file_);
        }
    }
    file_ = nullptr;
    state_ &= static_cast<std::uint8_t>(~(kStateOpen | kStateWriting | kStateBlockLoaded));
}

std::int32_t SaveImage::Close() {
    std::int32_t result = kOk;
    const bool writing = file_ && (state_ & kStateWriting);
    if (writing && lastError_ == 0) {
        if (position_ > 0) result = FlushBlock();
        if (result == kOk) result = PadFile();
        if (result == kOk && std::fflush(file_) != 0) result = kWriteFailed;
    }
    if (writing && result == kOk && lastError_ == 0) {
        // Finished: the temporary file replaces the target.
        file_ = nullptr;
        state_ &= static_cast<std::uint8_t>(~(kStateOpen | kStateWriting | kStateBlockLoaded));
        if (!replacement_.Commit()) result = kWriteFailed;
    } else {
        CloseFile();
    }
    WipeBuffer();
    buffer_ = nullptr;
    bufferSize_ = 0;
    DropCheckedBlocks();
    zip_.Close();
    return result;
}

void SaveImage::DropCheckedBlocks() {
    std::vector<CheckedBlock>().swap(checked_);
    std::vector<std::uint8_t>().swap(packed_);
    filePacked_.reset();
    filePackedBytes_ = 0;
    stream_.reset();
    blockBytes_ = nullptr;
    nextBlock_ = 0;
    checkedEnd_ = kOk;
}

std::int32_t SaveImage::FlushBlock() {
    if (capture_) {
        capture_->insert(capture_->end(), buffer_, buffer_ + position_);
        streamBytes_ += static_cast<std::uint64_t>(position_);
        WipeBuffer();
        return kOk;
    }
    if (!file_ || !(state_ & kStateWriting)) return kNoFile;
    if (position_ == 0) return kEmptyBlock;

    const std::uint32_t raw = static_cast<std::uint32_t>(position_);
    // A stream or a file past the load's bounds would make a save no load
    // takes: the save fails instead, and the earlier one stays.
    if (streamBytes_ + raw > kMaxStreamBytes) return kTooLarge;
    std::uint32_t packedLength = MaxPackedLength(raw);
    packed_.resize(packedLength);
    if (!zip_.Compress(buffer_, raw, packed_.data(), &packedLength)) return kWriteFailed;
    if (bytesWritten_ + kBlockHeaderSize + packedLength > kMaxFileLength) return kTooLarge;

    ByteWriter header;
    header.u32(packedLength);
    header.u32(raw);
    if (!WriteAll(file_, header.data().data(), header.size()) ||
        !WriteAll(file_, packed_.data(), packedLength)) {
        return kWriteFailed;
    }
    bytesWritten_ += kBlockHeaderSize + packedLength;
    streamBytes_ += raw;
    WipeBuffer();
    return kOk;
}

std::int32_t SaveImage::PadFile() {
    if (!file_ || bytesWritten_ >= kFileSize) return kOk;
    const std::vector<std::uint8_t> filler(kFillerPiece, kWipeByte);
    while (bytesWritten_ < kFileSize) {
        const std::size_t piece = std::min<std::uint64_t>(kFillerPiece, kFileSize - bytesWritten_);
        if (!WriteAll(file_, filler.data(), piece)) return kWriteFailed;
        bytesWritten_ += piece;
    }
    return kOk;
}

std::int32_t SaveImage::LoadBlock() {
    if (!file_ || (state_ & kStateWriting)) return kNoFile;
    streamBytes_ += blockRaw_;
    blockRaw_ = 0;
    blockCompressed_ = 0;
    state_ &= static_cast<std::uint8_t>(~kStateBlockLoaded);
    position_ = 0;
    // The blocks were unpacked whole when the file was checked; a read past
    // the last one meets what a read of the file would have met there.
    blockBytes_ = nullptr;
    if (nextBlock_ >= checked_.size()) return checkedEnd_;
    const CheckedBlock& block = checked_[nextBlock_++];
    blockBytes_ = stream_.get() + block.at;
    blockCompressed_ = block.packed;
    blockRaw_ = block.raw;
    state_ |= kStateBlockLoaded;
    return kOk;
}

std::int32_t SaveImage::ReadNextBlock(std::uint32_t packedLength, std::uint64_t& stream) {
    if (packedLength > MaxPackedLength(static_cast<std::uint32_t>(bufferSize_))) return kBlockTooLong;
    std::uint8_t field[4];
    if (!ReadAll(file_, field, sizeof(field))) return kTruncated;
    const std::uint32_t raw = ByteReader(field, sizeof(field)).u32();
    if (raw > static_cast<std::uint32_t>(bufferSize_)) return kRawTooLong;
    // A save never writes an empty block.
    if (raw == 0 || packedLength == 0) return kBadBlock;
    // Refused on the stated lengths, before the blocks are unpacked.
    const std::uint64_t at = stream;
    stream += raw;
    if (stream > kMaxStreamBytes) return kTooLarge;

    // The room is the file's length as measured when it was opened: a file
    // that grows meanwhile cannot make the reads pass it.
    const std::size_t from = filePackedBytes_;
    if (packedLength > fileLength_ - from || !ReadAll(file_, filePacked_.get() + from, packedLength))
        return kTruncated;
    filePackedBytes_ += packedLength;
    checked_.push_back({static_cast<std::uint32_t>(at), packedLength, raw});
    return kOk;
}

std::int32_t SaveImage::InflateBlocks() {
    std::uint64_t stream = 0;
    for (const CheckedBlock& block : checked_) stream += block.raw;
    stream_.reset(new std::uint8_t[stream]);
    std::size_t from = 0;
    for (const CheckedBlock& block : checked_) {
        std::uint32_t inflated = block.raw;
        if (!zip_.Decompress(filePacked_.get() + from, block.packed, stream_.get() + block.at, &inflated) ||
            zip_.Status() != ZipStream::kDone || inflated != block.raw) {
            return kBadBlock;
        }
        from += block.packed;
    }
    filePacked_.reset();
    filePackedBytes_ = 0;
    return kOk;
}

std::int32_t SaveImage::CheckBlocks() {
    // A length field of filler bytes: the blocks end there.
    constexpr std::uint32_t kFillerWord = 0x01010101u * kWipeByte;
    std::uint64_t at = 0;
    std::uint64_t stream = 0;
    std::int32_t blocks = 0;
    // Past blocks that reach the file's end a read finds the file ended.
    checkedEnd_ = kTruncated;
    // The packed blocks never take more than the file (whose length is
    // bounded); only the bytes read are ever touched.
    filePacked_.reset(new std::uint8_t[fileLength_]);
    filePackedBytes_ = 0;
    while (at < fileLength_) {
        std::uint8_t field[4];
        if (fileLength_ - at < sizeof(field) || !ReadAll(file_, field, sizeof(field))) return kTruncated;
        const std::uint32_t packedLength = ByteReader(field, sizeof(field)).u32();
        if (packedLength == kFillerWord && blocks > 0) {
            // Filler read as a block length exceeds any buffer.
            checkedEnd_ = kBlockTooLong;
            break;
        }
        // A save begins with a block whose packed length fits the buffer.
        if (blocks == 0 &&
            (packedLength == 0 || packedLength > MaxPackedLength(static_cast<std::uint32_t>(bufferSize_))))
            return kNotASave;
        const std::int32_t result = ReadNextBlock(packedLength, stream);
        if (result != kOk) return result;
        at += kBlockHeaderSize + packedLength;
        ++blocks;
    }
    return InflateBlocks();
}

std::int32_t SaveImage::BeginChunk(const char* name, std::int32_t recordSize, std::int32_t count,
                                   std::int32_t options) {
    if (recordSize <= 0) return kBadRecordSize;
    if (!name) return kNullName;
    state_ &= static_cast<std::uint8_t>(~kOptionState);
    currentChunkSize_ =
        static_cast<std::int64_t>(recordSize) * count + static_cast<std::int64_t>(SaveChunkHeader::kSize);
    SaveChunkHeader header;
    header.count = static_cast<std::uint16_t>(static_cast<std::uint32_t>(count));
    header.size = static_cast<std::uint16_t>(static_cast<std::uint64_t>(currentChunkSize_));
    if (options & 1) {
        header.options = SaveChunkHeader::kOptionBits;
        state_ |= kOptionState;
    }
    header.name = StoredName(name);
    ByteWriter out;
    header.Write(out);
    const std::uint64_t offset = StreamOffset();
    const std::int32_t result = Write(out);
    if (result == kOk) chunks_.push_back({header.name, offset});
    return result;
}

std::int32_t SaveImage::Write(const void* source, std::int32_t length) {
    if (!source) return kNullSource;
    if (!capture_ && !(file_ && (state_ & kStateWriting))) return kNoFile;
    if (length < 0 || length >= bufferSize_) return kRecordTooLong;
    if (length == 0) return kOk;
    // Blocks never end on a full buffer: a write that would fill it goes to
    // the next block.
    if (static_cast<std::int64_t>(position_) + length >= bufferSize_) {
        const std::int32_t flushed = FlushBlock();
        if (flushed != kOk && flushed != kEmptyBlock) return flushed;
    }
    std::memcpy(buffer_ + position_, source, static_cast<std::size_t>(length));
    position_ += length;
    return kOk;
}

std::int32_t SaveImage::Write(const ByteWriter& record) {
    const std::vector<std::uint8_t>& bytes = record.data();
    if (bytes.size() >= static_cast<std::size_t>(INT32_MAX)) return kRecordTooLong;
    // An empty record still needs a non-null source.
    static const std::uint8_t kNothing = 0;
    return Write(bytes.empty() ? &kNothing : bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

std::int32_t SaveImage::FindChunk(const char* name, std::int32_t /*recordSize*/) {
    if (!name) return kNullName;
    lastHeader_ = SaveChunkHeader{};
    std::uint8_t raw[SaveChunkHeader::kSize];
    const std::int32_t result = Read(raw, static_cast<std::int32_t>(sizeof(raw)));
    if (result != kOk) return result;
    ByteReader in(raw, sizeof(raw));
    lastHeader_.Read(in);
    const std::string_view wanted = StoredName(name);
    if (lastHeader_.name != wanted) {
        const std::string line = "Save image: found chunk \"" + Printable(lastHeader_.name) + "\" where \"" +
                                 std::string(wanted) + "\" belongs";
        WriteDebugLine(line.c_str());
        return kChunkNameMismatch;
    }
    state_ = static_cast<std::uint8_t>((state_ & ~kOptionState) | ((lastHeader_.options & 0x03) << 2));
    chunks_.push_back({lastHeader_.name, StreamOffset() - SaveChunkHeader::kSize});
    return kOk;
}

std::int32_t SaveImage::PeekChunk(const char* name, bool& found) {
    found = false;
    if (!name) return kNullName;
    std::uint8_t raw[SaveChunkHeader::kSize];
    const std::int32_t result = Read(raw, static_cast<std::int32_t>(sizeof(raw)));
    if (result != kOk) return result;
    // A save writes a header in one piece, so it lies whole in the block
    // just read: stepping back within the block un-reads it.
    position_ -= static_cast<std::int32_t>(sizeof(raw));
    SaveChunkHeader header;
    ByteReader in(raw, sizeof(raw));
    header.Read(in);
    found = header.name == StoredName(name);
    return kOk;
}

std::int32_t SaveImage::Read(void* destination, std::int32_t length) {
    if (!destination) return kNullDestination;
    const std::uint8_t* view = nullptr;
    const std::int32_t result = ReadView(length, view);
    if (result == kOk && length > 0) std::memcpy(destination, view, static_cast<std::size_t>(length));
    return result;
}

std::int32_t SaveImage::ReadView(std::int32_t length, const std::uint8_t*& view) {
    view = nullptr;
    if (!file_ || (state_ & kStateWriting)) return kNoFile;
    if (length < 0 || length >= bufferSize_) return kRecordTooLong;
    if (length == 0) {
        view = (blockBytes_ ? blockBytes_ : buffer_) + position_;
        return kOk;
    }
    if (!(state_ & kStateBlockLoaded) || position_ >= static_cast<std::int32_t>(blockRaw_)) {
        const std::int32_t loaded = LoadBlock();
        if (loaded != kOk) return loaded;
    }
    // A save never splits one write over two blocks, so a read that does
    // means the file does not hold what the loaders expect.
    if (static_cast<std::int64_t>(position_) + length > static_cast<std::int64_t>(blockRaw_))
        return kPastBlockEnd;
    view = blockBytes_ + position_;
    position_ += length;
    return kOk;
}

std::int32_t SaveImage::RunPairs(bool saving) {
    for (std::int32_t i = 0; i < pairCount_; ++i) {
        SaveChunkFunction run = saving ? saves_[i] : loads_[i];
        if (!run) continue;
        const std::int32_t result = run(*this);
        if (result != kOk) return result;
    }
    return kOk;
}

std::int32_t SaveImage::Save(const char* path, std::uint8_t* buffer, void* /*secondBuffer*/,
                             std::int32_t size) {
    state_ |= kStateSaving;
    lastError_ = 0;
    chunks_.clear();
    std::int32_t result = Open(path, buffer, size, true);
    if (result == kOk) {
        result = RunPairs(true);
        // A recorded error makes Close drop the unfinished file.
        lastError_ = result;
        const std::int32_t closed = Close();
        if (result == kOk) result = closed;
    } else {
        Close();
    }
    state_ &= static_cast<std::uint8_t>(~kStateSaving);
    lastError_ = result;
    return result;
}

std::int32_t SaveImage::Load(const char* path, std::uint8_t* buffer, void* /*secondBuffer*/,
                             std::int32_t size) {
    state_ |= kStateLoading;
    lastError_ = 0;
    chunks_.clear();
    loadersRan_ = false;
    std::int32_t result = Open(path, buffer, size, false);
    if (result == kOk) result = CheckBlocks();
    if (result == kOk) {
        loadersRan_ = true;
        result = RunPairs(false);
    }
    Close();
    state_ &= static_cast<std::uint8_t>(~kStateLoading);
    lastError_ = result;
    return result;
}

std::int32_t SaveImage::CaptureLogicalStream(std::vector<std::uint8_t>& out) {
    state_ |= kStateSaving;
    lastError_ = 0;
    chunks_.clear();
    out.clear();
    std::vector<std::uint8_t> staging(static_cast<std::size_t>(kDefaultBufferSize));
    buffer_ = staging.data();
    bufferSize_ = kDefaultBufferSize;
    streamBytes_ = 0;
    WipeBuffer();
    capture_ = &out;
    std::int32_t result = RunPairs(true);
    if (result == kOk && position_ > 0) result = FlushBlock();
    capture_ = nullptr;
    buffer_ = nullptr;
    bufferSize_ = 0;
    position_ = 0;
    state_ &= static_cast<std::uint8_t>(~(kStateSaving | kOptionState));
    lastError_ = result;
    return result;
}

}  // namespace varnok
