#pragma once
// The file operations engine streams use for files (stream types 1 and 2).
//
// The engine core reads and writes files only through this table; the
// engine's file-system manager, which lives in the layer above the core,
// installs its operations when it opens and removes them when it closes.
// Without a table no file stream opens (error 0x80000002).

#include <cstdint>

namespace varnok::engine {

struct EngineFile;

struct EngineFileFunctions {
    // Opens with a C mode ("rb", "wb", "ab"); null on failure.
    EngineFile* (*open)(const char* path, const char* mode);
    std::int32_t (*close)(EngineFile* file);
    // Whole items transferred.
    std::uint32_t (*read)(void* buffer, std::uint32_t size, std::uint32_t count, EngineFile* file);
    std::uint32_t (*write)(const void* buffer, std::uint32_t size, std::uint32_t count, EngineFile* file);
    // C origins 0, 1, 2; 0 on success.
    std::int32_t (*seek)(EngineFile* file, std::int32_t offset, std::int32_t origin);
    std::int32_t (*isAtEnd)(EngineFile* file);
    // The handle word of an open file, -1 for none.
    std::intptr_t (*handle)(const EngineFile* file);
    // Non-zero when a file of that path can be opened for reading.
    std::int32_t (*exists)(const char* path);
};

// Installs the table (copied); null removes it.
void SetEngineFileFunctions(const EngineFileFunctions* functions);
// Whether the installed table finds a file of that path; 0 without a table.
std::int32_t EngineCoreFileExists(const char* path);

}  // namespace varnok::engine
