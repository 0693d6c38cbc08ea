#pragma once
// The engine's file-system manager: every file the 3D engine reads or writes
// (streams, image readers, font metrics) goes through here.
//
// The manager keeps a list of named file systems ("devices"), each with its
// own table of file operations and a fixed number of open-file slots. A path
// that begins with a device prefix (text up to and including a ':') goes to
// the device with that prefix; any other path goes to the default device.
// The application opens the manager, creates and registers its device, makes
// it the default, and closes the manager at exit (after the engine's own
// shutdown).
//
// One lock serialises taking a free file slot and freeing it, so opens and
// closes from different threads never share a slot. Reads, writes and seeks
// of one file are not locked: a file is used by one thread at a time.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace varnok::engine {

struct EngineFile;
struct EngineFileSystem;

// Codes handed to the manager's error hook.
inline constexpr std::int32_t kFsErrNoFileSystemGiven = 4;
inline constexpr std::int32_t kFsErrTableFull = 5;
inline constexpr std::int32_t kFsErrNoFileSystem = 6;
inline constexpr std::int32_t kFsErrNameInUse = 7;
inline constexpr std::int32_t kFsErrNoFreeSlot = 8;

// Mode flags of a device open, built from a C mode string.
inline constexpr std::uint32_t kFileModeRead = 0x01;
inline constexpr std::uint32_t kFileModeWrite = 0x02;
inline constexpr std::uint32_t kFileModeCreate = 0x04;        // create or truncate
inline constexpr std::uint32_t kFileModeOpenAlways = 0x08;    // open existing or create
inline constexpr std::uint32_t kFileModeAsynchronous = 0x10;  // never produced
inline constexpr std::uint32_t kFileModeAppend = 0x20;        // writes start at the end of the file

// Slot states.
inline constexpr std::int32_t kSlotFree = 1;
inline constexpr std::int32_t kSlotIdle = 2;
inline constexpr std::int32_t kSlotBusy = 3;
inline constexpr std::int32_t kSlotError = 4;
inline constexpr std::int32_t kSlotReserved = 5;

inline constexpr std::int32_t kFileOpenStateOpen = 2;
inline constexpr std::int32_t kFileSystemInitialised = 2;

// Device seek origins (the C origins 0, 1, 2 plus one) and the failed-seek position.
inline constexpr std::int32_t kDeviceSeekStart = 1;
inline constexpr std::int32_t kDeviceSeekCurrent = 2;
inline constexpr std::int32_t kDeviceSeekEnd = 3;
inline constexpr std::uint32_t kSeekFailed = 0xFFFFFFFFu;

// One open-file slot.
struct EngineFile {
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    std::int32_t asynchronous = 0;                   // 0: every access is synchronous
    std::int32_t openState = 0;                      // kFileOpenStateOpen after a successful open
    std::atomic<std::int32_t> slotState{kSlotFree};  // read by other threads looking for a free slot
    EngineFileSystem* owner = nullptr;
    void* handle = nullptr;  // the device's own handle (a host file for the disk device)
};

// A device's file operations.
struct EngineFileOperations {
    // 1 on success.
    std::int32_t (*open)(EngineFileSystem* device, EngineFile* file, const char* path,
                         std::uint32_t modeFlags);
    void (*close)(EngineFile* file);
    std::uint32_t (*read)(EngineFile* file, void* buffer, std::uint32_t bytes);
    std::uint32_t (*write)(EngineFile* file, const void* buffer, std::uint32_t bytes);
    // The new position, or kSeekFailed.
    std::uint32_t (*seek)(EngineFile* file, std::int32_t offset, std::int32_t deviceOrigin);
    std::int32_t (*synchronise)(EngineFile* file);
    void (*release)(EngineFile* file);
    std::int32_t (*isAtEnd)(EngineFile* file);
    std::int32_t (*status)(EngineFile* file);
    std::int32_t (*exists)(EngineFileSystem* device, const char* path);
};

inline constexpr std::size_t kFileSystemNameCapacity = 9;  // 8 characters and a terminator

struct EngineFileSystem {
    EngineFileSystem* next;
    std::int32_t maxOpenFiles;
    std::int32_t state;              // kFileSystemInitialised once set up
    std::string devicePrefix;        // for the disk device also its root folder
    std::int32_t forceAsynchronous;  // 0 for every device here
    EngineFile* (*slot)(EngineFileSystem* device, std::int32_t n);  // null when n is out of range
    void (*shutdown)(EngineFileSystem* device);
    void (*registerHook)(const char* name);
    void (*unregisterHook)(const char* name);
    EngineFileOperations operations;
    char name[kFileSystemNameCapacity];
    std::vector<EngineFile> files;  // built with the device's slot count, never resized
};

using FileSystemErrorHook = void (*)(std::int32_t code);

// Opens the manager for at most `maximum` devices (0 or less: no limit). Returns 1.
std::int32_t OpenFileSystemManager(std::int32_t maximum);
// Shuts down, frees and unregisters every device; the manager is closed.
void CloseFileSystemManager();
// Installs the hook that receives the manager's error codes (null: none).
void SetFileSystemErrorHook(FileSystemErrorHook hook);
// The manager's own code 8 or the last host error (errno) of a device call.
std::int32_t GetFileSystemLastError();

// For devices: record the last error, hand a code to the error hook, walk
// the registered devices (newest first), and ask whether one more fits.
void SetFileSystemLastError(std::int32_t code);
void ReportFileSystemError(std::int32_t code);
EngineFileSystem* FirstFileSystem();
bool FileSystemManagerHasRoom();

// 1 when registered (the manager owns the device from then on). 0 with error
// 5 when the table is full; 0 and nothing changed when a device of the same
// name is registered.
std::int32_t RegisterFileSystem(EngineFileSystem* device);
// Frees a device that was never registered.
void DestroyFileSystem(EngineFileSystem* device);
// Null with error 6 when none has the name.
EngineFileSystem* FindFileSystem(const char* name);
// Null (no error) when none has the prefix.
EngineFileSystem* FindFileSystemByPrefix(const char* prefix);
void SetDefaultFileSystem(EngineFileSystem* device);
EngineFileSystem* GetDefaultFileSystem();

// The mode flags of a C mode string ("rb", "wb", "ab", "r+" ...).
std::uint32_t FileModeFlags(const char* mode);

// Opens through the device the path names; null when no device serves it
// (error 6), no slot is free (error 8) or the device's open fails.
EngineFile* OpenEngineFile(const char* path, const char* mode);
// Frees the slot and closes the file. Returns 0.
std::int32_t CloseEngineFile(EngineFile* file);
// Whole items transferred.
std::uint32_t ReadEngineFile(void* buffer, std::uint32_t size, std::uint32_t count, EngineFile* file);
std::uint32_t WriteEngineFile(const void* buffer, std::uint32_t size, std::uint32_t count, EngineFile* file);
// C origin 0 start, 1 current, 2 end. 0 on success; -1 for another origin or
// when the device cannot seek there.
std::int32_t SeekEngineFile(EngineFile* file, std::int32_t offset, std::int32_t origin);
// Reads one line of at most n - 1 bytes; "\r\n" comes back as "\n" and the
// file is left after the line. Null when nothing could be read. The buffer is
// always terminated (for n >= 1).
char* ReadEngineFileLine(char* buffer, std::int32_t n, EngineFile* file);
std::int32_t IsFileAtEnd(EngineFile* file);
std::int32_t EngineFileExists(const char* path);
// Position, low 32 bits.
std::uint32_t TellEngineFile(EngineFile* file);
// The device's handle word of an open file, or -1 for none or a closed slot.
std::intptr_t EngineFileGetHandle(const EngineFile* file);

}  // namespace varnok::engine
