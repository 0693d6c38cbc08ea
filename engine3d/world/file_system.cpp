/*
 * Routes engine file calls to registered devices, so that callers need not know which device holds
 * a file. Opening picks a device by path prefix or falls back to the default, reserves one of its
 * slots under a lock and lets the device do the open; later calls reach the device through the
 * file's owner pointer. Devices, limit, error hook and default live in one global manager.
 * OpenFileSystemManager comes first, as it resets that state and points engine streams here;
 * CloseFileSystemManager deletes the registered devices and detaches the streams.
 */
#include "engine3d/world/file_system.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "engine3d/core/stream_files.h"

namespace varnok::engine {

namespace {

struct FileSystemManager {
    EngineFileSystem* first = nullptr;  // newest first
    std::int32_t maximum = 0;           // 0 or less: no limit
    std::int32_t count = 0;
    bool open = false;
    // Atomic because devices set it during transfers, which run without the lock.
    std::atomic<std::int32_t> lastError{0};
    FileSystemErrorHook errorHook = nullptr;
    EngineFileSystem* defaultDevice = nullptr;
    std::mutex lock;  // guards taking and freeing file slots
};

FileSystemManager g_manager;

bool HasChar(const char* text, char c) {
    return std::strchr(text, c) != nullptr;
}

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Device prefixes compare without regard to ASCII case, like the paths they start.
bool PrefixEquals(const std::string& prefix, const char* text, std::size_t length) {
    if (prefix.size() != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (FoldCase(prefix[i]) != FoldCase(text[i])) {
            return false;
        }
    }
    return true;
}

EngineFileSystem* FindByName(const char* name) {
    for (EngineFileSystem* device = g_manager.first; device; device = device->next) {
        if (std::strncmp(device->name, name, kFileSystemNameCapacity - 1) == 0) {
            return device;
        }
    }
    return nullptr;
}

// The device a path names by its prefix, else the default; null with error 6.
EngineFileSystem* DeviceForPath(const char* path) {
    if (g_manager.count > 0) {
        // Tries the text up to each colon in turn, colon included, shortest first.
        // "pack:data:x.txt" is tested as "pack:" and then "pack:data:". A device whose prefix does
        // not end in a colon cannot match here and is reached as the default.
        for (const char* colon = std::strchr(path, ':'); colon; colon = std::strchr(colon + 1, ':')) {
            const auto length = static_cast<std::size_t>(colon - path) + 1;
            for (EngineFileSystem* device = g_manager.first; device; device = device->next) {
                if (PrefixEquals(device->devicePrefix, path, length)) {
                    return device;
                }
            }
        }
    }
    if (!g_manager.defaultDevice) {
        ReportFileSystemError(kFsErrNoFileSystem);
    }
    return g_manager.defaultDevice;
}

// Reserves the first free slot of the device, or null.
EngineFile* ReserveSlot(EngineFileSystem* device) {
    std::lock_guard<std::mutex> guard(g_manager.lock);
    for (std::int32_t n = 0;; ++n) {
        EngineFile* file = device->slot(device, n);
        if (!file) {
            return nullptr;
        }
        if (file->slotState == kSlotFree) {
            file->slotState = kSlotReserved;
            return file;
        }
    }
}

void FreeSlot(EngineFile* file) {
    std::lock_guard<std::mutex> guard(g_manager.lock);
    file->slotState = kSlotFree;
    file->openState = 0;
}

// Shutdown comes first so the device can close its files while its slots still exist.
void FreeDevice(EngineFileSystem* device) {
    if (device->shutdown) {
        device->shutdown(device);
    }
    delete device;
}

}  // namespace

// The function table is static because the stream layer is handed its address and uses it after
// this call returns.
std::int32_t OpenFileSystemManager(std::int32_t maximum) {
    // Engine streams reach files through the manager from now on.
    static const EngineFileFunctions kStreamFiles{OpenEngineFile,      CloseEngineFile, ReadEngineFile,
                                                  WriteEngineFile,     SeekEngineFile,  IsFileAtEnd,
                                                  EngineFileGetHandle, EngineFileExists};
    SetEngineFileFunctions(&kStreamFiles);
    g_manager.first = nullptr;
    g_manager.maximum = maximum;
    g_manager.count = 0;
    g_manager.errorHook = nullptr;
    g_manager.defaultDevice = nullptr;
    g_manager.lastError = 0;
    g_manager.open = true;
    return 1;
}

void CloseFileSystemManager() {
    EngineFileSystem* device = g_manager.first;
    while (device) {
        // Read before the device is deleted, since the link lives inside it.
        EngineFileSystem* next = device->next;
        if (device->shutdown) {
            device->shutdown(device);
        }
        device->devicePrefix.clear();
        if (device->unregisterHook) {
            // Called while the device still exists, because the hook receives its name.
            device->unregisterHook(device->name);
        }
        delete device;
        device = next;
    }
    g_manager.first = nullptr;
    // The default may have been one of the devices just deleted. A default that was never
    // registered is not deleted here and stays with its creator.
    g_manager.defaultDevice = nullptr;
    g_manager.open = false;
    g_manager.count = 0;
    SetEngineFileFunctions(nullptr);
}

void SetFileSystemErrorHook(FileSystemErrorHook hook) {
    g_manager.errorHook = hook;
}

std::int32_t GetFileSystemLastError() {
    return g_manager.lastError;
}

void SetFileSystemLastError(std::int32_t code) {
    g_manager.lastError = code;
}

// Just calls the hook and does not store the code; a caller that wants it kept must also call
// SetFileSystemLastError. Without a hook the report is dropped.
void ReportFileSystemError(std::int32_t code) {
    if (g_manager.errorHook) {
        g_manager.errorHook(code);
    }
}

EngineFileSystem* FirstFileSystem() {
    return g_manager.first;
}

bool FileSystemManagerHasRoom() {
    return g_manager.maximum <= 0 || g_manager.count < g_manager.maximum;
}

// A result of 1 hands the device to the manager, which deletes it on close. With 0 the caller
// still owns it. A name already taken returns 0 without a report, unlike a null device or a full
// table.
std::int32_t RegisterFileSystem(EngineFileSystem* device) {
    if (!device) {
        ReportFileSystemError(kFsErrNoFileSystemGiven);
        return 0;
    }
    if (!FileSystemManagerHasRoom()) {
        ReportFileSystemError(kFsErrTableFull);
        return 0;
    }
    if (FindByName(device->name)) {
        return 0;
    }
    if (device->registerHook) {
        device->registerHook(device->name);
    }
    // Linking at the head means that prefix searches meet the newest device first.
    device->next = g_manager.first;
    g_manager.first = device;
    ++g_manager.count;
    return 1;
}

// For devices that were created but not registered. One that is in the manager's list is left
// alone, since deleting it would leave a dangling link there.
void DestroyFileSystem(EngineFileSystem* device) {
    if (!device) {
        return;
    }
    for (EngineFileSystem* registered = g_manager.first; registered; registered = registered->next) {
        if (registered == device) {
            return;  // the manager owns it
        }
    }
    FreeDevice(device);
}

EngineFileSystem* FindFileSystem(const char* name) {
    EngineFileSystem* device = name ? FindByName(name) : nullptr;
    if (!device) {
        ReportFileSystemError(kFsErrNoFileSystem);
    }
    return device;
}

EngineFileSystem* FindFileSystemByPrefix(const char* prefix) {
    if (!prefix) {
        return nullptr;
    }
    for (EngineFileSystem* device = g_manager.first; device; device = device->next) {
        // The whole string must equal the prefix, ignoring ASCII case; a longer path does not
        // match. A miss is silent here, unlike in FindFileSystem.
        if (PrefixEquals(device->devicePrefix, prefix, std::strlen(prefix))) {
            return device;
        }
    }
    return nullptr;
}

void SetDefaultFileSystem(EngineFileSystem* device) {
    g_manager.defaultDevice = device;
}

EngineFileSystem* GetDefaultFileSystem() {
    return g_manager.defaultDevice;
}

// Letters may come in any order. "rb" gives 1 and "r+b" gives 11; the 'b' changes the result just
// for 'a', where it adds the create flag. A null or unknown mode gives 0, which the disk device
// opens for reading.
std::uint32_t FileModeFlags(const char* mode) {
    if (!mode) {
        return 0;
    }
    const bool plus = HasChar(mode, '+');
    std::uint32_t flags = 0;
    if (HasChar(mode, 'r')) {
        flags |= plus ? 11u : 1u;
    }
    if (HasChar(mode, 'w')) {
        flags |= plus ? 7u : 6u;
    }
    if (HasChar(mode, 'a')) {
        flags |= (plus ? 11u : 10u) | kFileModeAppend;
        if (HasChar(mode, 'b')) {
            flags |= kFileModeCreate;
        }
    }
    return flags;
}

EngineFile* OpenEngineFile(const char* path, const char* mode) {
    if (!path) {
        return nullptr;
    }
    EngineFileSystem* device = DeviceForPath(path);
    if (!device) {
        return nullptr;
    }
    const std::uint32_t flags = FileModeFlags(mode);
    EngineFile* file = ReserveSlot(device);
    if (!file) {
        SetFileSystemLastError(kFsErrNoFreeSlot);
        ReportFileSystemError(kFsErrNoFreeSlot);
        return nullptr;
    }
    // The slot is reserved but the lock is not held here. On failure it has to be given back, or
    // it would stay taken.
    if (device->operations.open(device, file, path, flags) != 1) {
        FreeSlot(file);
        return nullptr;
    }
    // Set last, so EngineFileGetHandle returns -1 until the open has succeeded.
    file->openState = kFileOpenStateOpen;
    return file;
}

std::int32_t CloseEngineFile(EngineFile* file) {
    if (!file) {
        return 0;
    }
    // Held across the device's close so that the slot cannot be reused half way. FreeSlot must not
    // be called from here: it locks the same mutex, which is not recursive.
    std::lock_guard<std::mutex> guard(g_manager.lock);
    if (file->owner && file->owner->operations.close) {
        file->owner->operations.close(file);
    }
    file->slotState = kSlotFree;
    file->openState = 0;
    return 0;
}

// Counts whole items, as fread does: 10 bytes read with a size of 4 return 2, though the position
// has moved by 10. The 64-bit product catches 65536 times 65536, which would wrap to 0 in 32 bits.
std::uint32_t ReadEngineFile(void* buffer, std::uint32_t size, std::uint32_t count, EngineFile* file) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(size) * count;
    if (!file || size == 0 || bytes > 0xFFFFFFFFu) {
        return 0;
    }
    return file->owner->operations.read(file, buffer, static_cast<std::uint32_t>(bytes)) / size;
}

std::uint32_t WriteEngineFile(const void* buffer, std::uint32_t size, std::uint32_t count, EngineFile* file) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(size) * count;
    if (!file || size == 0 || bytes > 0xFFFFFFFFu) {
        return 0;
    }
    return file->owner->operations.write(file, buffer, static_cast<std::uint32_t>(bytes)) / size;
}

std::int32_t SeekEngineFile(EngineFile* file, std::int32_t offset, std::int32_t origin) {
    if (!file || origin < 0 || origin > 2) {
        return -1;
    }
    // Callers use the C origins 0 to 2, while devices number them from 1.
    const std::uint32_t result = file->owner->operations.seek(file, offset, origin + 1);
    return result == kSeekFailed ? -1 : 0;
}

// Reads a block of up to n - 1 bytes, cuts it after the first newline and seeks back over the
// rest, so the device must support seeking. The newline is kept. Without one, the whole block is
// returned. Null means that nothing was read, which includes n equal to 1.
char* ReadEngineFileLine(char* buffer, std::int32_t n, EngineFile* file) {
    if (!buffer || n < 1 || !file) {
        return nullptr;
    }
    buffer[0] = '\0';
    std::uint32_t got = ReadEngineFile(buffer, 1, static_cast<std::uint32_t>(n - 1), file);
    if (got == 0) {
        return nullptr;
    }
    for (std::uint32_t i = 0; i < got; ++i) {
        if (buffer[i] == '\r' && i + 1 < got && buffer[i + 1] == '\n') {
            // Drops the '\r' of a pair so the line ends in a plain '\n'. For "ab\r\ncd", 6 bytes
            // become 5, the newline sits at index 2, and the 2 bytes beyond it are given back,
            // leaving "ab\n" and the file at 'c'.
            std::memmove(buffer + i, buffer + i + 1, got - i - 1);
            --got;
        }
        if (buffer[i] == '\n') {
            const std::uint32_t beyond = got - (i + 1);
            if (beyond > 0) {
                SeekEngineFile(file, -static_cast<std::int32_t>(beyond), 1);
            }
            got = i + 1;
            break;
        }
    }
    buffer[got] = '\0';
    return buffer;
}

std::int32_t IsFileAtEnd(EngineFile* file) {
    if (!file) {
        // A null file counts as ended, so a loop that reads until the end stops.
        return 1;
    }
    return file->owner->operations.isAtEnd(file);
}

std::int32_t EngineFileExists(const char* path) {
    if (!path) {
        return 0;
    }
    // Chooses the device just as OpenEngineFile does, so both look in the same place. Having no
    // device is reported through the hook and counts as not existing.
    EngineFileSystem* device = DeviceForPath(path);
    if (!device) {
        return 0;
    }
    return device->operations.exists(device, path);
}

std::uint32_t TellEngineFile(EngineFile* file) {
    return file ? static_cast<std::uint32_t>(file->position & 0xFFFFFFFFu) : 0;
}

// Gives the device's own handle as an integer. For the disk device that is the address of its
// record, not a C stream or a system handle, so it serves as an identifier and must not be passed
// to host file calls.
std::intptr_t EngineFileGetHandle(const EngineFile* file) {
    if (!file || file->openState != kFileOpenStateOpen || !file->handle) {
        return -1;
    }
    return reinterpret_cast<std::intptr_t>(file->handle);
}

}  // namespace varnok::engine
