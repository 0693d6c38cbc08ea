/*
 * Ties the two string pools, the node buffer, the header words and a companion data file into one
 * document. Loading from disk goes through LoadFromMemory, which has ParseR2Image check the bytes
 * before the parts are adopted; saving builds the image in memory and then writes it out. Init has
 * to set the capacities first, since Reset empties the parts but keeps their sizes.
 */
#include "base/r2_tree.h"

#include <algorithm>
#include <string>

#include "base/byte_io.h"
#include "base/file_util.h"
#include "base/r2_image.h"
#include "platform/file_read.h"
#include "platform/path.h"

namespace varnok {
namespace {

std::int32_t OrDefault(std::int32_t bytes) {
    // Only 0 selects the default; a negative size passes through and Recreate turns it into 0.
    return bytes == 0 ? R2Tree::kDefaultPartBytes : bytes;
}

}  // namespace

// nodes_ holds a reference to this tree, which is why copies go through CopyFrom and never rebind
// it.
R2Tree::R2Tree() : nodes_(*this) {
    Reset();
}

R2Tree::~R2Tree() {
    nodes_.Reset();
    CloseDataFile();
}

std::int32_t R2Tree::Init(std::int32_t nodeBytes, std::int32_t nameBytes, std::int32_t valueBytes) {
    nodes_.Recreate(OrDefault(nodeBytes));
    names_.Recreate(OrDefault(nameBytes));
    values_.Recreate(OrDefault(valueBytes));
    header_.fill(0);
    return 1;
}

void R2Tree::Reset() {
    names_.Reset();
    values_.Reset();
    nodes_.Reset();
    header_.fill(0);
    CloseDataFile();
    dataFilePath_.Clear();
}

void R2Tree::CloseDataFile() {
    FileUtil::CloseFile(dataFile_);
    // Clearing the pointer keeps a later Reset or the destructor from closing the same handle
    // twice.
    dataFile_ = nullptr;
}

std::int32_t R2Tree::LoadFromDisk(const char* path, std::int32_t /*flag*/) {
    if (path == nullptr) return 0;
    std::FILE* file = FileUtil::Open(path, "rb");
    if (file == nullptr) return 0;
    // Nothing past the header and the three parts at their capacities is read.
    const std::size_t limit =
        static_cast<std::size_t>(kHeaderBytes) + names_.Capacity() + values_.Capacity() + nodes_.Capacity();
    std::vector<std::uint8_t> image;
    platform::ReadBounded(file, limit, image);
    FileUtil::CloseFile(file);
    return LoadFromMemory(image.data(), image.size(), path);
}

std::int32_t R2Tree::LoadFromMemory(const void* image, std::size_t size, const char* name,
                                    std::int32_t /*flag*/) {
    if (image == nullptr || name == nullptr) return 0;
    R2ImageParts parts;
    const R2Capacities capacities{nodes_.Capacity(), names_.Capacity(), values_.Capacity()};
    // The check runs before Reset, so a refused image leaves the present document and its data
    // file as they were.
    if (!ParseR2Image({static_cast<const std::uint8_t*>(image), size}, capacities, parts)) return 0;
    Reset();
    // Adopt copies the bytes, so the caller may release the image after the call.
    names_.Adopt(parts.names);
    values_.Adopt(parts.values);
    nodes_.Adopt(parts.nodes);
    header_ = parts.header;
    return 1;
}

std::int32_t R2Tree::OpenDataFile(const char* path) {
    // The old handle goes first, so after a failed open no data file is open at all.
    CloseDataFile();
    const char* name = path;
    if (name == nullptr) name = dataFilePath_.IsEmpty() ? kDefaultDataFile : dataFilePath_.GetText();
    dataFile_ = FileUtil::Open(name, "rb");
    return dataFile_ != nullptr ? 1 : 0;
}

std::int32_t R2Tree::BeginBlock(const char* name) {
    return nodes_.Begin(name);
}

std::int32_t R2Tree::EndBlock(const char* name) {
    return nodes_.End(name);
}

bool R2Tree::SaveToImage(std::vector<std::uint8_t>& out) const {
    // A block gets its final size only in EndBlock, so an image with an open block would not pass
    // the loader. In that case out is left untouched.
    if (nodes_.OpenBlockCount() != 0) return false;
    const std::uint32_t start = kHeaderBytes;
    // With 24 name, 12 value and 40 node bytes after a 20-byte header, the words become 20, 44, 56
    // and 96.
    const std::uint32_t endOfNames = start + static_cast<std::uint32_t>(names_.Used());
    const std::uint32_t endOfValues = endOfNames + static_cast<std::uint32_t>(values_.Used());
    const std::uint32_t endOfNodes = IsEmpty() ? 0 : endOfValues + static_cast<std::uint32_t>(nodes_.Used());
    ByteWriter w;
    w.u32(header_[0]);
    w.u32(start);
    w.u32(endOfNames);
    w.u32(endOfValues);
    w.u32(endOfNodes);
    w.bytes(names_.Bytes());
    w.bytes(values_.Bytes());
    w.bytes(nodes_.Bytes());
    out = w.take();
    return true;
}

std::int32_t R2Tree::SaveToDisk(const char* path) const {
    std::vector<std::uint8_t> image;
    if (path == nullptr || path[0] == '\0' || !SaveToImage(image)) return 0;
    // The image goes to a neighbouring file first, so a write that fails midway leaves the file at
    // path as it was.
    const std::string temporary = std::string(path) + ".tmp";
    std::FILE* file = FileUtil::Open(temporary.c_str(), "wb");
    if (file == nullptr) return 0;
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    // Buffered bytes may reach the disk only on closing, so a failed fclose counts as a failed
    // write. It also comes before the rename or removal in either case.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || !platform::RenameFile(temporary, path)) {
        platform::RemoveFile(temporary);
        return 0;
    }
    return 1;
}

// The capacities travel with the parts, but the data file handle and its path do not: each tree
// closes its own handle.
void R2Tree::CopyInto(R2Tree& other) const {
    if (&other == this) return;
    other.names_ = names_;
    other.values_ = values_;
    other.nodes_.CopyFrom(nodes_);
    other.header_ = header_;
}

std::unique_ptr<R2Tree> R2Tree::Clone() const {
    auto copy = std::make_unique<R2Tree>();
    CopyInto(*copy);
    return copy;
}

void R2Tree::Assign(const R2Tree& other) {
    // This has to come before Reset, which would otherwise wipe the source itself.
    if (&other == this) return;
    Reset();
    other.CopyInto(*this);
}

std::uint32_t R2Tree::HeaderWord(std::int32_t index) const {
    return index >= 0 && index < static_cast<std::int32_t>(header_.size()) ? header_[index] : 0;
}

}  // namespace varnok
