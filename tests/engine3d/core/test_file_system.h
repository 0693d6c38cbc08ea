#pragma once
// The engine's file-system manager opened over a test folder, as the game's
// own file device serves files, for tests that read files by engine paths.

#include <string>

#include "engine3d/world/file_device.h"
#include "engine3d/world/file_system.h"

namespace varnok::engine::testing {

// Opens the manager with a file device rooted at `folder` as its default
// file system; false when the device cannot be made.
inline bool MountTestFolder(const std::string& folder) {
    OpenFileSystemManager(0);
    const std::string root = folder + "\\";
    EngineFileSystem* device = CreateWin32FileSystem(5, root.c_str(), "fs");
    if (!device) return false;
    RegisterFileSystem(device);
    SetDefaultFileSystem(device);
    return true;
}

}  // namespace varnok::engine::testing
