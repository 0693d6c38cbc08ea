/*
 * Serves engine file requests from the host disk by means of C streams. CreateWin32FileSystem
 * builds a device with a fixed set of file slots and a table of operations, which the file-system
 * manager calls through after registration. An open maps the engine path to a host path, opens the
 * stream and hangs a small record on the slot's handle; reads, writes and seeks then go through
 * that record and keep the slot's position and size up to date. The slot's state ties the calls
 * together: transfers need an idle slot, and one that fails leaves it in the error state.
 */
#include "engine3d/world/file_device.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/path.h"

namespace varnok::engine {

namespace {

// What a disk file slot's handle points at: the host file and the direction
// of the last transfer (C streams need a seek between reading and writing).
struct DiskFile {
    std::FILE* host;
    int lastTransfer;  // 0 none or after a seek, 1 read, 2 write
};

constexpr int kTransferRead = 1;
constexpr int kTransferWrite = 2;

DiskFile* Disk(EngineFile* file) {
    return static_cast<DiskFile*>(file->handle);
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// The part of an engine path after its first ':' (the whole path without one).
const char* AfterDevicePrefix(const char* path) {
    const char* colon = std::strchr(path, ':');
    return colon ? colon + 1 : path;
}

// True when the ".." components of `rest` never climb above its start, and
// (with an empty root) it does not start at the top of the disk.
bool StaysInsideRoot(const std::string& root, const char* rest) {
    if (root.empty() && IsSeparator(rest[0])) {
        return false;
    }
    // Counts how many folders deep the path is at each step. "a/../b" goes 1, 0, 1 and passes;
    // "a/../../b" goes 1, 0, -1 and is refused, even though a later name would bring the depth
    // back up.
    std::int32_t depth = 0;
    const char* p = rest;
    while (*p) {
        while (IsSeparator(*p)) {
            ++p;
        }
        const char* start = p;
        while (*p && !IsSeparator(*p)) {
            ++p;
        }
        const std::string_view part(start, static_cast<std::size_t>(p - start));
        if (part == "..") {
            if (--depth < 0) {
                return false;
            }
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
    }
    return true;
}

// The null past the last slot is what ends the search in ReserveSlot. The size test matters after
// ShutdownDevice, which empties the vector but leaves maxOpenFiles as it was.
EngineFile* SlotOf(EngineFileSystem* device, std::int32_t n) {
    if (n < 0 || n >= device->maxOpenFiles || static_cast<std::size_t>(n) >= device->files.size()) {
        return nullptr;
    }
    return &device->files[static_cast<std::size_t>(n)];
}

// Does nothing for a slot without a handle. Clearing the handle keeps a second close, or a
// shutdown after a close, from closing the same stream twice.
void CloseHost(EngineFile* file) {
    if (DiskFile* disk = Disk(file)) {
        std::fclose(disk->host);
        delete disk;
        file->handle = nullptr;
    }
}

// Emptying the vector destroys the slots, so file pointers handed out earlier are invalid
// afterwards.
void ShutdownDevice(EngineFileSystem* device) {
    for (EngineFile& file : device->files) {
        CloseHost(&file);
    }
    device->files.clear();
}

// Measures by seeking to the end and leaves the stream at the start, which DeviceOpen relies on. A
// stream that cannot be measured counts as 0 bytes.
std::uint64_t HostSize(std::FILE* host) {
    if (std::fseek(host, 0, SEEK_END) != 0) {
        return 0;
    }
    const long size = std::ftell(host);
    std::fseek(host, 0, SEEK_SET);
    return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

std::FILE* OpenHost(const std::string& hostPath, std::uint32_t flags) {
    const bool read = (flags & kFileModeRead) != 0;
    if ((flags & kFileModeWrite) == 0) {
        return platform::OpenFile(hostPath, "rb");
    }
    // Without the open-always flag, a write starts from an empty file; both of these modes
    // truncate an existing one.
    if ((flags & kFileModeOpenAlways) == 0) {
        return platform::OpenFile(hostPath, read ? "w+b" : "wb");
    }
    // Open the existing file without truncating it, or create it.
    if (std::FILE* existing = platform::OpenFile(hostPath, "r+b")) {
        return existing;
    }
    return platform::OpenFile(hostPath, "w+b");
}

// Returns 1 on success, 5 for a path that cannot be mapped and 3 when the host file or its record
// cannot be had. OpenEngineFile takes any value but 1 as failure and frees the slot itself.
std::int32_t DeviceOpen(EngineFileSystem* device, EngineFile* file, const char* path, std::uint32_t flags) {
    const bool reading = (flags & kFileModeWrite) == 0;
    std::string hostPath;
    if (!MapDevicePath(device->devicePrefix, path, reading, &hostPath)) {
        return 5;
    }
    // Cleared first so that the code stored on failure belongs to this open and is not left over
    // from an earlier call.
    errno = 0;
    std::FILE* host = OpenHost(hostPath, flags);
    if (!host) {
        SetFileSystemLastError(errno);
        return 3;
    }
    auto* disk = new (std::nothrow) DiskFile{host, 0};
    if (!disk) {
        std::fclose(host);
        return 3;
    }
    file->handle = disk;
    file->size = HostSize(host);
    file->position = 0;
    // Appending to a 100-byte file starts with position and size both at 100. This sets just the
    // starting point; a later seek can still move elsewhere.
    if ((flags & kFileModeAppend) != 0 && std::fseek(host, 0, SEEK_END) == 0) {
        file->position = file->size;
    }
    file->asynchronous = 0;
    file->slotState = kSlotIdle;
    SetFileSystemLastError(0);
    return 1;
}

// CloseEngineFile calls this with the manager's lock held. That is why the slot can be marked free
// before the stream is closed: ReserveSlot needs the same lock and cannot take the slot in
// between.
void DeviceClose(EngineFile* file) {
    file->slotState = kSlotFree;
    CloseHost(file);
}

// C streams want a seek between a read and a write on one file.
void PrepareTransfer(DiskFile* disk, int transfer) {
    if (disk->lastTransfer != 0 && disk->lastTransfer != transfer) {
        // A seek of zero bytes satisfies the C rule without moving the position.
        std::fseek(disk->host, 0, SEEK_CUR);
    }
    disk->lastTransfer = transfer;
}

std::uint32_t DeviceRead(EngineFile* file, void* buffer, std::uint32_t bytes) {
    if (file->slotState != kSlotIdle || !Disk(file)) {
        return 0;
    }
    DiskFile* disk = Disk(file);
    file->slotState = kSlotBusy;
    PrepareTransfer(disk, kTransferRead);
    const std::size_t got = std::fread(buffer, 1, bytes, disk->host);
    file->position += got;
    // A short read at the end of the file is not an error: asking for 100 bytes with 40 left
    // returns 40 and leaves the slot idle. A real error blocks later transfers, since they require
    // an idle slot.
    const bool failed = std::ferror(disk->host) != 0;
    SetFileSystemLastError(failed ? errno : 0);
    file->slotState = failed ? kSlotError : kSlotIdle;
    return static_cast<std::uint32_t>(got);
}

std::uint32_t DeviceWrite(EngineFile* file, const void* buffer, std::uint32_t bytes) {
    if (file->slotState != kSlotIdle || !Disk(file)) {
        return 0;
    }
    DiskFile* disk = Disk(file);
    file->slotState = kSlotBusy;
    PrepareTransfer(disk, kTransferWrite);
    const std::size_t put = std::fwrite(buffer, 1, bytes, disk->host);
    file->position += put;
    // Writing 50 bytes at position 80 of a 100-byte file moves the position to 130 and the size
    // with it. Overwriting in the middle leaves the size alone.
    if (file->position > file->size) {
        file->size = file->position;
    }
    // Unlike a read, a write that comes up short counts as failed.
    const bool failed = put < bytes;
    SetFileSystemLastError(failed ? errno : 0);
    file->slotState = failed ? kSlotError : kSlotIdle;
    return static_cast<std::uint32_t>(put);
}

std::uint32_t DeviceSeek(EngineFile* file, std::int32_t offset, std::int32_t origin) {
    DiskFile* disk = Disk(file);
    if (!disk) {
        return kSeekFailed;
    }
    const int whence = origin == kDeviceSeekStart     ? SEEK_SET
                       : origin == kDeviceSeekCurrent ? SEEK_CUR
                                                      : SEEK_END;
    // The seek below already separates a read from a write, so the next transfer needs no extra
    // one.
    disk->lastTransfer = 0;
    if (std::fseek(disk->host, offset, whence) != 0) {
        SetFileSystemLastError(errno);
        // The stored failure value makes DeviceIsAtEnd report the end, which stops loops that read
        // until then.
        file->position = kSeekFailed;
        return kSeekFailed;
    }
    const long where = std::ftell(disk->host);
    file->position = where < 0 ? kSeekFailed : static_cast<std::uint32_t>(where);
    return static_cast<std::uint32_t>(file->position);
}

std::int32_t DeviceState(EngineFile* file) {
    return file->slotState;
}

void DeviceRelease(EngineFile* file) {
    file->slotState = kSlotFree;
}

// Compares position with size and does not ask the stream, so the end shows as soon as the last
// byte is read. After 10 bytes of a 10-byte file this gives 1, where feof would still give 0.
std::int32_t DeviceIsAtEnd(EngineFile* file) {
    return (file->position & 0xFFFFFFFFu) == kSeekFailed || file->position >= file->size ? 1 : 0;
}

std::int32_t DeviceExists(EngineFileSystem* device, const char* path) {
    std::string hostPath;
    if (!MapDevicePath(device->devicePrefix, path, true, &hostPath)) {
        return 0;
    }
    // A folder counts as existing too.
    return platform::FileExists(hostPath) || platform::FolderExists(hostPath) ? 1 : 0;
}

// The entries are matched by position, so their order must follow the fields of
// EngineFileOperations.
constexpr EngineFileOperations kDiskOperations{DeviceOpen,  DeviceClose, DeviceRead,    DeviceWrite,
                                               DeviceSeek,  DeviceState, DeviceRelease, DeviceIsAtEnd,
                                               DeviceState, DeviceExists};

// DeviceForPath picks a device by its prefix and stops at the first match, so a second device with
// the same root would hide the older one.
bool RootInUse(const char* root) {
    for (EngineFileSystem* device = FirstFileSystem(); device; device = device->next) {
        if (device->devicePrefix == root) {
            return true;
        }
    }
    return false;
}

bool NameInUse(const char* name) {
    for (EngineFileSystem* device = FirstFileSystem(); device; device = device->next) {
        // Compares just the characters a device keeps. "texturesA" and "texturesB" both shorten to
        // "textures" and therefore clash.
        if (std::strncmp(device->name, name, kFileSystemNameCapacity - 1) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Leaves hostPath untouched on failure. No separator is put between root and rest: root "data"
// with "x:tex/a" gives "datatex\a", so a folder root must end in one.
bool MapDevicePath(const std::string& root, const char* path, bool forReading, std::string* hostPath) {
    const char* rest = AfterDevicePrefix(path);
    if (root.size() + std::strlen(rest) > kDevicePathLimit) {
        return false;
    }
    if (forReading && !StaysInsideRoot(root, rest)) {
        return false;
    }
    std::string mapped = root;
    for (const char* p = rest; *p; ++p) {
        mapped.push_back(IsSeparator(*p) ? '\\' : *p);
    }
    *hostPath = std::move(mapped);
    return true;
}

EngineFileSystem* CreateWin32FileSystem(std::int32_t maxOpenFiles, const char* root, const char* name) {
    if (maxOpenFiles < 1 || !root || !name || !name[0]) {
        return nullptr;
    }
    if (!FileSystemManagerHasRoom()) {
        ReportFileSystemError(kFsErrTableFull);
        return nullptr;
    }
    if (NameInUse(name) || RootInUse(root)) {
        ReportFileSystemError(kFsErrNameInUse);
        return nullptr;
    }
    auto* device = new (std::nothrow) EngineFileSystem{};
    if (!device) {
        return nullptr;
    }
    // The vector must keep this size while the device lives, because callers hold pointers to its
    // elements.
    device->files = std::vector<EngineFile>(static_cast<std::size_t>(maxOpenFiles));
    for (EngineFile& file : device->files) {
        // Lets the manager find the right operations from a file pointer alone.
        file.owner = device;
    }
    device->next = nullptr;
    device->maxOpenFiles = maxOpenFiles;
    device->state = kFileSystemInitialised;
    device->devicePrefix = root;
    device->forceAsynchronous = 0;
    device->slot = SlotOf;
    device->shutdown = ShutdownDevice;
    device->registerHook = nullptr;
    device->unregisterHook = nullptr;
    device->operations = kDiskOperations;
    std::strncpy(device->name, name, kFileSystemNameCapacity - 1);
    device->name[kFileSystemNameCapacity - 1] = '\0';
    return device;
}

}  // namespace varnok::engine
