#pragma once
// The save image: the whole simulation as one save file and back.
//
// Every subsystem that keeps state registers one (load, save) pair. A save
// runs the save functions in registration order; each writes one or more
// named chunks (a 28-byte SaveChunkHeader, then fixed-size records) through
// BeginChunk and Write. A load runs the load functions in the same order;
// each reads its chunks back through FindChunk and Read, issuing the same
// sequence of sizes as the save wrote.
//
// The concatenation of everything written is the logical stream. On disk it
// is cut into zlib-compressed blocks, each {u32 compressed length, u32 raw
// length, compressed bytes}, and the file is padded to exactly kFileSize
// bytes (a file whose blocks already reach that length gets no filler). A
// single Write never straddles two blocks.
//
// A save writes a temporary file beside the target and moves it over the
// target only when everything was written, so a failed save never touches the
// slot's earlier save; the temporary file is removed on every failure. The
// target is checked as opening it for writing would: a symbolic link is
// written through (the file it names is replaced, the link stays), and a
// target that exists but is not a regular file, or may not be written, is
// refused with kNoFile before anything is written. A load checks every length against its buffer, the
// file and the block it reads, so a truncated or corrupt file gives an error
// code, never a read out of bounds. A load reads every block's header and
// packed bytes, refusing a file whose length or whose blocks' stated
// lengths pass what a world writes (kTooLarge) before it unpacks anything;
// it then unpacks every block once, into one stream, before any load
// function runs, and the load functions read those checked blocks.
//
// The image owns neither buffer it is given. It has no lock: save and load
// run on the core worker while the world is busy.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/zip_stream.h"
#include "platform/file_replace.h"

namespace varnok {

class ByteReader;
class ByteWriter;
class SaveImage;

// One half of a chunk pair: writes or reads the owner's chunks through the
// image. 0, or an error code (the image's own, or the owner's).
using SaveChunkFunction = std::int32_t (*)(SaveImage& image);

// The 28-byte header in front of every chunk's records:
//   0 u16 record count (low 16 bits)
//   2 u16 low 16 bits of (record size x count + 28)
//   4 u16 0
//   6 u8  bits 0-1 the chunk's option bits; bits 2-7 written as 0, ignored
//   7 21  name, at most 19 characters, NUL-padded
// The record size itself is not stored: each loader knows its own.
struct SaveChunkHeader {
    static constexpr std::size_t kSize = 28;
    static constexpr std::size_t kNameField = 21;
    static constexpr std::size_t kMaxNameLength = 19;
    static constexpr std::uint8_t kOptionBits = 0x03;

    std::uint16_t count = 0;
    std::uint16_t size = 0;
    std::uint16_t reserved = 0;
    std::uint8_t options = 0;
    std::string name;

    // Writes the 28 bytes; the name is cut to 19 characters and the options
    // to their two bits.
    void Write(ByteWriter& out) const;
    // Reads 28 bytes; false (the reader failed) when fewer remain.
    bool Read(ByteReader& in);
};

// Where a chunk began in the logical stream of the last save or load.
struct SaveChunkMark {
    std::string name;
    std::uint64_t offset = 0;
};

class SaveImage {
public:
    // Result codes.
    static constexpr std::int32_t kOk = 0;
    static constexpr std::int32_t kBadBuffer = 1;         // null buffer or size below 1
    static constexpr std::int32_t kBadRecordSize = 8;     // BeginChunk with a record size of 0 or less
    static constexpr std::int32_t kNullSource = 9;        // Write from null
    static constexpr std::int32_t kEmptyBlock = 12;       // a flush with nothing buffered (internal)
    static constexpr std::int32_t kNoFile = 13;           // no file open, or it cannot be opened
    static constexpr std::int32_t kNullName = 14;         // BeginChunk or FindChunk without a name
    static constexpr std::int32_t kNullDestination = 15;  // Read into null
    static constexpr std::int32_t kBlockTooLong =
        16;  // a block's compressed length exceeds MaxPackedLength(buffer)
    static constexpr std::int32_t kRawTooLong = 17;     // a block's raw length exceeds the buffer
    static constexpr std::int32_t kBadBlock = 23;       // inflate failed or gave another length
    static constexpr std::int32_t kTruncated = 24;      // the file ends early
    static constexpr std::int32_t kWriteFailed = 25;    // the file could not be written, flushed or renamed
    static constexpr std::int32_t kRecordTooLong = 26;  // one Write or Read of the buffer size or more
    static constexpr std::int32_t kPastBlockEnd = 27;   // a Read runs past the block it lies in
    static constexpr std::int32_t kChunkNameMismatch = 28;  // FindChunk met another chunk
    static constexpr std::int32_t kNotASave = 29;           // the file does not begin with a block
    // A save's temporary name is taken by something no save left there (a
    // link, a folder, a FIFO): it stays, named by InTheWay().
    static constexpr std::int32_t kTemporaryInTheWay = 30;
    // A file longer than kMaxFileLength, or blocks whose stated lengths sum
    // past kMaxStreamBytes: more than any world writes. A load refuses it
    // before unpacking anything; a save whose file or stream would pass
    // either bound fails rather than write a file no load takes.
    static constexpr std::int32_t kTooLarge = 31;

    static constexpr std::int32_t kMaxPairs = 150;
    // Every save file has exactly this length (unless its blocks are longer).
    static constexpr std::uint32_t kFileSize = 3000000;
    // The most a load takes, and so the most a save writes. The largest
    // world the tools make (bench-world --largest, as the benchmarks build
    // it: 790 clubs, about 14,300 players, 7,283 fixtures a season; seed
    // 777) writes a logical stream of 4.34-4.41 MB at a season's end and
    // 7.48 MB by late August once every fixture is made, the most in May:
    // 7.76 MB over its first five seasons (7.84 MB over ten). Its blocks grow
    // as its players' records drift apart over the seasons and pack less
    // well: 1.05 MB a month in, 2.87 MB by the first May and 3.08 MB by the
    // fifth (a file of 3,078,918 bytes, its blocks past the 3,000,000 the
    // filler pads to), 3.15 MB by the tenth. The bounds leave about twice
    // that room for the stream and for the file; a load refuses a file that
    // passes either before anything is unpacked, so it never holds more than
    // these bytes of file and stream, and a save that would pass either is
    // refused (kTooLarge) with the earlier one kept.
    static constexpr std::uint32_t kMaxStreamBytes = 16000000;
    static constexpr std::uint32_t kMaxFileLength = 2 * kFileSize;
    // The block buffer the front end gives a save or load.
    static constexpr std::int32_t kDefaultBufferSize = 51200;
    static constexpr std::size_t kBlockHeaderSize = 8;
    static constexpr std::size_t kFillerPiece = 102400;
    // Unused buffer bytes and filler. As a block length it exceeds any buffer,
    // so a read that wanders into the filler is refused.
    static constexpr std::uint8_t kWipeByte = 0xEF;
    static constexpr std::size_t kMaxPathLength = 255;
    static constexpr const char* kDefaultFileName = "core.sav";
    // The longest compressed form a block of `raw` bytes may take: deflate
    // can make incompressible data slightly longer than it was.
    static constexpr std::uint32_t MaxPackedLength(std::uint32_t raw) { return raw + raw / 8 + 64; }
    // Appended to the target's name for the file a save writes first.
    static constexpr const char* kTempSuffix = ".tmp";

    // State bits.
    static constexpr std::uint8_t kStateOpen = 0x01;
    static constexpr std::uint8_t kStateWriting = 0x02;
    static constexpr std::uint8_t kStateOptionA = 0x04;
    static constexpr std::uint8_t kStateOptionB = 0x08;
    static constexpr std::uint8_t kStateBlockLoaded = 0x10;
    static constexpr std::uint8_t kStateLoading = 0x20;
    static constexpr std::uint8_t kStateSaving = 0x40;

    SaveImage();
    ~SaveImage();
    SaveImage(const SaveImage&) = delete;
    SaveImage& operator=(const SaveImage&) = delete;

    // Closes any open file and clears every state bit, the buffer, the
    // counters, the pair count and the last error; the file name becomes
    // "core.sav". The pairs must then be registered again.
    void Reset();

    // Appends a pair. 1, or 0 (nothing changed) when either function is null
    // or kMaxPairs pairs are registered.
    std::int32_t Register(SaveChunkFunction load, SaveChunkFunction save);
    std::int32_t PairCount() const { return pairCount_; }
    // The functions of pair i; null outside 0 .. PairCount() - 1.
    SaveChunkFunction LoadFunction(std::int32_t i) const;
    SaveChunkFunction SaveFunction(std::int32_t i) const;

    // Runs every save function into the file `path` (empty or null: the
    // previous name, "core.sav" after Reset), using `buffer` of `size` bytes
    // as the block buffer. `secondBuffer` is accepted and not used. 0, or the
    // first error code, which is also kept as the last error; on any error
    // the file at `path` is left as it was. A target that is not a regular
    // file or may not be written gives kNoFile; a link, a folder or a FIFO
    // at the temporary's name gives kTemporaryInTheWay (InTheWay() names
    // either); a file or stream past the load's bounds gives kTooLarge.
    std::int32_t Save(const char* path, std::uint8_t* buffer, void* secondBuffer, std::int32_t size);
    // Runs every load function from the file `path`, as Save. The file is
    // checked whole before any load function runs: one shorter than
    // kFileSize gives kTruncated, one that does not begin with a block
    // kNotASave, and a block that is cut, too long or does not unpack its
    // code, and one longer than kMaxFileLength or whose blocks state more
    // than kMaxStreamBytes kTooLarge, all with nothing loaded. Only a file
    // whose blocks are sound but whose records do not fit the loaders is
    // refused part-way.
    std::int32_t Load(const char* path, std::uint8_t* buffer, void* secondBuffer, std::int32_t size);
    // True when the last Load ran its load functions, which may then have
    // replaced part of what they fill before a refusal; false when it
    // refused the file before them.
    bool LastLoadRanLoaders() const { return loadersRan_; }
    // Runs every save function into `out` (replaced) instead of a file: the
    // logical stream a save would write, for world checksums and comparisons.
    // 0 or the first error code (kept as the last error).
    std::int32_t CaptureLogicalStream(std::vector<std::uint8_t>& out);

    // For save functions: writes a chunk header for `count` records of
    // `recordSize` bytes; both option bits are set when bit 0 of `options` is.
    // 0 or an error code.
    std::int32_t BeginChunk(const char* name, std::int32_t recordSize, std::int32_t count,
                            std::int32_t options);
    // Appends bytes to the logical stream; a write that would reach the end of
    // the buffer flushes it as a block first. 0 or an error code.
    std::int32_t Write(const void* source, std::int32_t length);
    std::int32_t Write(const ByteWriter& record);

    // For load functions: reads the next chunk header, which must carry
    // `name` (kChunkNameMismatch otherwise: loaders rely on the fixed chunk
    // order). `recordSize` is not used. 0 or an error code.
    std::int32_t FindChunk(const char* name, std::int32_t recordSize);
    // Looks at the next chunk header without taking it: `found` is whether
    // it carries `name`, and the next FindChunk or Read starts at that header
    // again. For a chunk that files of an earlier save may lack. 0 or an
    // error code (a file that ends or breaks there).
    std::int32_t PeekChunk(const char* name, bool& found);
    // Reads the next `length` bytes of the logical stream. 0 or an error code.
    std::int32_t Read(void* destination, std::int32_t length);
    // The same without a copy: `view` points at the `length` bytes in the
    // image's unpacked block, valid until the next read; null on an error.
    std::int32_t ReadView(std::int32_t length, const std::uint8_t*& view);
    // The header read by the last FindChunk.
    const SaveChunkHeader& LastHeader() const { return lastHeader_; }

    std::int32_t LastError() const { return lastError_; }
    void ClearLastError() { lastError_ = 0; }
    std::uint8_t State() const { return state_; }
    bool IsSaving() const { return (state_ & kStateSaving) != 0; }
    bool IsLoading() const { return (state_ & kStateLoading) != 0; }
    // True while a save or a load runs: other subsystems then skip the side
    // effects that the records being read or written already hold.
    bool IsSavingOrLoading() const { return (state_ & (kStateSaving | kStateLoading)) != 0; }
    // The option bits of the chunk begun or found last.
    std::uint8_t ChunkOptions() const { return static_cast<std::uint8_t>((state_ >> 2) & 0x03); }
    const std::string& FileName() const { return fileName_; }
    // The host path of what refused the last save's file, left as it was:
    // the slot's own name (kNoFile: a folder, a FIFO, a file that may not
    // be written, a link that leads nowhere), its temporary's
    // (kTemporaryInTheWay), or the target a finished file could not be moved
    // onto (kWriteFailed); empty when nothing at either name refused it.
    const std::string& InTheWay() const { return replacement_.InTheWay(); }
    // The save's code for a refused file replacement: kTemporaryInTheWay for
    // something at the temporary's name, kNoFile for every other refusal.
    static std::int32_t RefusalCode(platform::ReplaceResult result);
    // The chunks begun by the last save or capture, or found by the last
    // load, in order, with their offsets in the logical stream.
    const std::vector<SaveChunkMark>& Chunks() const { return chunks_; }

private:
    // Adopts the buffer and the path, and opens the file (a save's temporary
    // file when writing).
    std::int32_t Open(const char* path, std::uint8_t* buffer, std::int32_t size, bool writing);
    std::int32_t Close();
    std::int32_t FlushBlock();
    std::int32_t PadFile();
    std::int32_t LoadBlock();
    // Reads every block of the open file, from its start to its end or its
    // filler, and unpacks them into the checked blocks that LoadBlock then
    // hands out in order: each block is read and unpacked once. 0 or the
    // first error code: the headers and lengths of all blocks are checked
    // (kTooLarge past the bound) before any is unpacked.
    std::int32_t CheckBlocks();
    // Reads the rest of the next block's header (its packed length was read)
    // and appends its packed bytes to filePacked_ and its place to checked_.
    // `stream` is the sum of the raw lengths so far, this block's added.
    // 0 or an error code.
    std::int32_t ReadNextBlock(std::uint32_t packedLength, std::uint64_t& stream);
    // Unpacks every block read into its place in the checked stream. 0 or
    // kBadBlock.
    std::int32_t InflateBlocks();
    // Forgets the checked blocks and releases their bytes.
    void DropCheckedBlocks();
    void WipeBuffer();
    void CloseFile();
    std::int32_t RunPairs(bool saving);
    // Adopts a non-empty path as the file name; false when it is too long.
    bool AdoptPath(const char* path);
    std::uint64_t StreamOffset() const { return streamBytes_ + static_cast<std::uint64_t>(position_); }

    std::uint8_t state_ = 0;
    std::uint8_t* buffer_ = nullptr;
    std::int32_t bufferSize_ = 0;
    std::int32_t position_ = 0;
    // Bytes written to the file so far by block flushes, block headers included.
    std::uint64_t bytesWritten_ = 0;
    // Bytes of the logical stream moved out of (saving) or into (loading) the
    // buffer so far.
    std::uint64_t streamBytes_ = 0;
    std::int64_t currentChunkSize_ = 0;
    std::string fileName_;
    std::FILE* file_ = nullptr;
    // The temporary file of a save and the target it replaces (file_ is its
    // file while a save runs).
    platform::FileReplacement replacement_;
    // The length of the file being read.
    std::uint64_t fileLength_ = 0;
    // The capture target while CaptureLogicalStream runs.
    std::vector<std::uint8_t>* capture_ = nullptr;
    SaveChunkFunction loads_[kMaxPairs] = {};
    SaveChunkFunction saves_[kMaxPairs] = {};
    std::int32_t pairCount_ = 0;
    std::uint32_t blockCompressed_ = 0;
    std::uint32_t blockRaw_ = 0;
    SaveChunkHeader lastHeader_;
    std::int32_t lastError_ = 0;
    bool loadersRan_ = false;
    std::vector<SaveChunkMark> chunks_;
    // Compressed bytes of the block being written.
    std::vector<std::uint8_t> packed_;
    // Compressed bytes of every block of the file being read, one after
    // another, until they are unpacked: room for the file's length, of which
    // the first filePackedBytes_ are read.
    std::unique_ptr<std::uint8_t[]> filePacked_;
    std::size_t filePackedBytes_ = 0;
    // A load's blocks, checked and unpacked before any loader runs, which
    // LoadBlock hands out in order: each one's lengths and where its bytes
    // start in the unpacked stream, the stream itself, the next block, the
    // bytes of the one being read (which reads view), and the code a read
    // past the last one gives.
    struct CheckedBlock {
        std::uint32_t at = 0;
        std::uint32_t packed = 0;
        std::uint32_t raw = 0;
    };
    std::vector<CheckedBlock> checked_;
    std::unique_ptr<std::uint8_t[]> stream_;
    std::size_t nextBlock_ = 0;
    const std::uint8_t* blockBytes_ = nullptr;
    std::int32_t checkedEnd_ = 0;
    ZipStream zip_;
};

}  // namespace varnok
