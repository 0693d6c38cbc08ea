#pragma once
// The "KVF:" file system: serves the 3D engine's file reads from the game's
// archive. A file is loaded whole when it is opened (the archive prefers a
// loose file of the same path) and then read from memory. Five files can be
// open at once; nothing is ever written.
//
// The archive is the one the UI system holds; without a UI system or an
// archive every open fails. A read, seek or end test stops at the file's
// true end (its last position is its size), and a seek is clamped to the
// start and the end.

#include <cstdint>

namespace varnok::engine {
struct EngineFile;
struct EngineFileSystem;
}  // namespace varnok::engine

namespace varnok::shell {

inline constexpr std::int32_t kArchiveMaxOpenFiles = 5;
inline constexpr const char* kArchiveDeviceName = "KVF:";

// Opens the engine's file-system manager, registers the archive file system
// for at most 5 file systems and makes it the default. 1 on success, 0 when
// the manager or the registration refuses.
std::int32_t RegisterArchiveFileSystem();

namespace ArchiveFileSystem {
// 1 opened; 3 when the archive holds no such file (or no archive exists).
std::int32_t Open(engine::EngineFileSystem* fs, engine::EngineFile* file, const char* path,
                  std::uint32_t flags);
void Close(engine::EngineFile* file);
// Bytes delivered (never past the end).
std::uint32_t Read(engine::EngineFile* file, void* buffer, std::uint32_t count);
// Device origins: 1 from the start, 2 from the current position, others from
// the end. The new position, clamped to 0 .. size.
std::uint32_t Seek(engine::EngineFile* file, std::int32_t offset, std::int32_t origin);
std::int32_t AtEnd(engine::EngineFile* file);
// 1 when the archive (or a loose file) holds the path with a size above 0.
std::int32_t Exists(engine::EngineFileSystem* fs, const char* path);
// The index-th file record when index < 5, else null.
engine::EngineFile* GetFile(engine::EngineFileSystem* fs, std::int32_t index);
}  // namespace ArchiveFileSystem

}  // namespace varnok::shell
