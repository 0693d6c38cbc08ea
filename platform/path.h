#pragma once
// The one place where the game's Windows-style paths meet the host file system.
//
// Game paths use backslashes and rely on case-insensitive names: "ASSETS\WORLD"
// and "Assets\world" are one folder. `ResolvePath` turns such a path into a host
// path: backslashes become slashes, a leading ".\" is dropped, and every
// component that exists on disk is matched case-insensitively (through a
// per-folder cache); components that do not exist are kept as spelled, so a new
// file is created with the name the game gave it. Relative paths are taken from
// the base folder (the current folder until `SetBaseFolder` is called).
//
// Every file open, listing and existence test of the game goes through here.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace varnok::platform {

// Host path for a game path; see above. Never fails: at worst it returns the
// path as spelled, with slashes.
std::string ResolvePath(std::string_view gamePath);

// fopen through ResolvePath, never waiting on the open; only a regular file (checked on the open file) is
// kept, anything else refused and named (platform/file_read.h). A mode that writes creates missing files.
std::FILE* OpenFile(std::string_view gamePath, const char* mode);

// True when the path names an existing regular file.
bool FileExists(std::string_view gamePath);
// True when the path names an existing folder.
bool FolderExists(std::string_view gamePath);
// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateFolders(std::string_view gamePath);
// Removes a file; true when it existed and was removed.
bool RemoveFile(std::string_view gamePath);
// Renames a file, replacing the target; true on success.
bool RenameFile(std::string_view fromPath, std::string_view toPath);

// Names (not paths) of the entries of a folder, sorted byte-wise, so listings
// never depend on directory order. An empty list for a missing folder.
std::vector<std::string> ListFolder(std::string_view gamePath);

// Folder that relative game paths are taken from. An empty string means the
// process's current folder.
void SetBaseFolder(std::string_view hostFolder);
std::string BaseFolder();

// Forgets every cached folder listing (files created behind our back).
void InvalidatePathCache();

// Where the game's data lives: $VARNOK_DATA when set and non-empty, else the
// folder that holds the running executable.
std::string DataRoot();
// The folder that holds the running executable (the current folder when the
// system cannot tell).
std::string ProgramFolder();
// Where the player's saves, logs and screenshots go: $XDG_DATA_HOME/varnok,
// else ~/.local/share/varnok. Created on first use.
std::string UserDataFolder();
// Where settings go: $XDG_CONFIG_HOME/varnok, else ~/.config/varnok. Created on first use.
std::string UserConfigFolder();

}  // namespace varnok::platform
