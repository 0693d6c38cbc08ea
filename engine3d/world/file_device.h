#pragma once
// The disk file device of the engine's file-system manager: it maps engine
// paths onto a root folder of the disk.
//
// A path loses everything up to and including its first ':' (a device prefix
// or a drive letter); the rest, with '/' and '\' both taken as separators, is
// appended to the root. Root and rest must fit in 255 characters. Files are
// opened through the platform path layer, so names match case-insensitively.
//
// Names read from data files (texture and model names) must not leave the
// data root: an open for reading, and an existence test, refuse a rest whose
// ".." components climb above the root, and (with an empty root, where the
// rest would stand on its own) a rest that starts with a separator. Writing
// is not limited: the game builds the paths it writes itself.

#include <cstdint>

#include "engine3d/world/file_system.h"

namespace varnok::engine {

inline constexpr std::size_t kDevicePathLimit = 255;

// A device with `maxOpenFiles` slots under `root` (its device prefix too),
// named `name` (at most 8 characters are kept). Not yet registered. Null when
// the manager is full (error 5 reported), the name or the root is in use by a
// registered device (error 7 reported), or the arguments are unusable.
EngineFileSystem* CreateWin32FileSystem(std::int32_t maxOpenFiles, const char* root, const char* name);

// The host path a device opens for an engine path, or false when it does not
// fit the length limit. `forReading` applies the data-root check.
bool MapDevicePath(const std::string& root, const char* path, bool forReading, std::string* hostPath);

}  // namespace varnok::engine
