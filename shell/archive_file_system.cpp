/*
 * Plugs an in-memory file device into the engine's table of file callbacks.
 * RegisterArchiveFileSystem must run first: it ties each engine file record, through its handle,
 * to one entry of g_files, and the other functions find their data by that handle. Open fills the
 * entry with the whole file, Read and Seek move through that buffer, and Close frees it. The
 * position is held both in the entry and in the engine's record, so whatever moves one must write
 * the other.
 */
#include "shell/archive_file_system.h"

#include <array>
#include <cstring>
#include <new>

#include "base/wad_archive.h"
#include "engine3d/world/file_system.h"
#include "ui/runtime/ui_system.h"

namespace varnok::shell {

namespace {

// What the file system keeps beside the engine's record of an open file.
struct ArchiveFile {
    std::uint8_t* data = nullptr;  // the whole file, owned while open
    std::int32_t size = 0;
    std::int32_t position = 0;
};

// One entry for each engine slot. The array is static, so the handles pointing into it stay valid
// however long the device lives.
std::array<ArchiveFile, kArchiveMaxOpenFiles> g_files;

// Null for a null file or a record with no handle yet, which the callers answer as a failure or as
// an empty file.
ArchiveFile* Record(engine::EngineFile* file) {
    return file ? static_cast<ArchiveFile*>(file->handle) : nullptr;
}

// Looked up afresh on each call rather than kept, so an archive that appears or goes away later is
// noticed.
WadArchive* CurrentArchive() {
    ui::cUI_System* system = ui::cUI_System::Instance();
    return system ? system->Archive() : nullptr;
}

// The archive path of an engine path: the device prefix, when given, is ours.
const char* ArchivePath(const char* path) {
    // With the prefix "KVF:", "KVF:a/b" becomes "a/b", while "a/b" passes unchanged. The
    // comparison is case-sensitive.
    const std::size_t prefix = std::strlen(kArchiveDeviceName);
    return std::strncmp(path, kArchiveDeviceName, prefix) == 0 ? path + prefix : path;
}

std::uint32_t WriteNothing(engine::EngineFile*, const void*, std::uint32_t) {
    return 0;
}
std::int32_t Synchronise(engine::EngineFile*) {
    return 2;
}
void Release(engine::EngineFile*) {}
std::int32_t Status(engine::EngineFile* file) {
    return file ? file->slotState.load() : 0;
}

// Closes what the records still hold when the manager shuts the device down.
void Shutdown(engine::EngineFileSystem* device) {
    // Records that were never opened go through Close as well, which finds nothing to free in
    // them. Clearing the vector afterwards makes GetFile answer null for every index.
    for (engine::EngineFile& file : device->files) ArchiveFileSystem::Close(&file);
    device->files.clear();
}

engine::EngineFile* Slot(engine::EngineFileSystem* device, std::int32_t n) {
    return ArchiveFileSystem::GetFile(device, n);
}

}  // namespace

namespace ArchiveFileSystem {

// The new buffer is loaded before the old one is freed, so a failed open leaves the record as it
// was. The record takes ownership of what LoadFile returns and releases it with delete[].
std::int32_t Open(engine::EngineFileSystem*, engine::EngineFile* file, const char* path, std::uint32_t) {
    ArchiveFile* record = Record(file);
    WadArchive* archive = CurrentArchive();
    if (!record || !archive || !path) return 3;
    std::int32_t size = 0;
    std::uint8_t* data = archive->LoadFile(ArchivePath(path), size);
    if (!data) return 3;
    delete[] record->data;
    record->data = data;
    record->size = size;
    record->position = 0;
    file->size = static_cast<std::uint64_t>(static_cast<std::int64_t>(size));
    file->position = 0;
    // The data is already in memory, so a read is complete when it returns.
    file->asynchronous = 0;
    return 1;
}

// Closing twice does no harm: the pointer is null after the first time, and delete[] ignores null.
// The slot state is left alone here.
void Close(engine::EngineFile* file) {
    ArchiveFile* record = Record(file);
    if (!record) return;
    delete[] record->data;
    record->data = nullptr;
    record->size = 0;
    record->position = 0;
    file->size = 0;
    file->position = 0;
}

std::uint32_t Read(engine::EngineFile* file, void* buffer, std::uint32_t count) {
    ArchiveFile* record = Record(file);
    if (!record || !record->data) return 0;
    const std::uint32_t end = static_cast<std::uint32_t>(record->size);
    const std::uint32_t position = static_cast<std::uint32_t>(record->position);
    // The sum is taken in 64 bits so that a huge count cannot wrap past the test. With size 10,
    // position 8 and count 5, 13 is beyond 10 and the count becomes 2. Seek and Read keep the
    // position within the size, so the subtraction cannot go below zero.
    if (static_cast<std::uint64_t>(position) + count > end) count = end - position;
    if (count == 0 || !buffer) {
        record->position = record->size;
        file->position = static_cast<std::uint64_t>(record->position);
        return 0;
    }
    std::memcpy(buffer, record->data + position, count);
    record->position += static_cast<std::int32_t>(count);
    file->position = static_cast<std::uint64_t>(record->position);
    return count;
}

// Works in 64 bits, so adding the offset cannot overflow before the clamp. In a file of 100 bytes,
// 20 from position 90 gives 110 and lands on 100, and -4 from the end gives 96. Only a missing
// record yields kSeekFailed; an out-of-range target does not.
std::uint32_t Seek(engine::EngineFile* file, std::int32_t offset, std::int32_t origin) {
    ArchiveFile* record = Record(file);
    if (!record) return engine::kSeekFailed;
    const std::int64_t end = record->size;
    std::int64_t position = 0;
    if (origin == engine::kDeviceSeekStart) {
        position = offset;
    } else if (origin == engine::kDeviceSeekCurrent) {
        position = std::int64_t{record->position} + offset;
    } else {
        position = std::int64_t{offset} + end;
    }
    if (position > end) position = end;
    if (position < 0) position = 0;
    record->position = static_cast<std::int32_t>(position);
    file->position = static_cast<std::uint64_t>(position);
    return static_cast<std::uint32_t>(position);
}

// A missing record and a closed file both count as being at the end, so a loop that reads until
// the end stops.
std::int32_t AtEnd(engine::EngineFile* file) {
    ArchiveFile* record = Record(file);
    return !record || record->position >= record->size ? 1 : 0;
}

// Asks only for the size and loads nothing.
std::int32_t Exists(engine::EngineFileSystem*, const char* path) {
    WadArchive* archive = CurrentArchive();
    return archive && path && archive->GetFileSize(ArchivePath(path)) > 0 ? 1 : 0;
}

engine::EngineFile* GetFile(engine::EngineFileSystem* fs, std::int32_t index) {
    // The test against the vector's size matters after Shutdown has emptied it, when an index
    // below the limit no longer has a record.
    if (!fs || index < 0 || index >= kArchiveMaxOpenFiles ||
        static_cast<std::size_t>(index) >= fs->files.size())
        return nullptr;
    return &fs->files[static_cast<std::size_t>(index)];
}

}  // namespace ArchiveFileSystem

// The device becomes the default only once the registration has succeeded, so a refusal leaves the
// earlier default in place.
std::int32_t RegisterArchiveFileSystem() {
    if (!engine::OpenFileSystemManager(kArchiveMaxOpenFiles)) return 0;
    auto* device = new (std::nothrow) engine::EngineFileSystem{};
    if (!device) return 0;
    device->next = nullptr;
    device->maxOpenFiles = kArchiveMaxOpenFiles;
    device->state = engine::kFileSystemInitialised;
    device->devicePrefix = kArchiveDeviceName;
    device->forceAsynchronous = 0;
    device->slot = Slot;
    device->shutdown = Shutdown;
    device->registerHook = nullptr;
    device->unregisterHook = nullptr;
    device->operations = engine::EngineFileOperations{ArchiveFileSystem::Open,
                                                      ArchiveFileSystem::Close,
                                                      ArchiveFileSystem::Read,
                                                      WriteNothing,
                                                      ArchiveFileSystem::Seek,
                                                      Synchronise,
                                                      Release,
                                                      ArchiveFileSystem::AtEnd,
                                                      Status,
                                                      ArchiveFileSystem::Exists};
    std::strncpy(device->name, "KVF", engine::kFileSystemNameCapacity - 1);
    device->name[engine::kFileSystemNameCapacity - 1] = '\0';
    // Every record starts free, each with its own place in the table.
    device->files = std::vector<engine::EngineFile>(kArchiveMaxOpenFiles);
    for (std::size_t i = 0; i < device->files.size(); ++i) {
        engine::EngineFile& file = device->files[i];
        file.owner = device;
        file.slotState = engine::kSlotFree;
        // A repeated registration frees what an earlier one left loaded; on the first pass the
        // pointer is null and nothing happens.
        delete[] g_files[i].data;
        g_files[i] = ArchiveFile{};
        file.handle = &g_files[i];
    }
    if (!engine::RegisterFileSystem(device)) {
        engine::DestroyFileSystem(device);
        return 0;
    }
    engine::SetDefaultFileSystem(device);
    return 1;
}

}  // namespace varnok::shell
