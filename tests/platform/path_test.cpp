/*
 * Checks that paths written the Windows way, with backslashes and in any letter case, reach the
 * real files on a file system that tells cases apart. Most tests fill a temporary folder, make it
 * the base folder for relative paths and then look up, create, rename, remove or list files under
 * other spellings. Lookups are cached, so several checks ask for a file before and after it
 * changes. The folder is declared before the scope that installs it, so the old base is back
 * before the folder goes away.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using namespace varnok::platform;
using varnok::test::TempDir;

namespace {

// Reads until fread gives nothing more and then closes the file, so the caller must not use the
// handle again.
std::string ReadAll(std::FILE* f) {
    std::string s;
    char buf[64];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

// Base folder set for one test, restored afterwards.
struct BaseFolderScope {
    // The old base is saved in the initializer list, which runs before the body replaces it.
    explicit BaseFolderScope(const fs::path& p) : saved(BaseFolder()) { SetBaseFolder(p.string()); }
    ~BaseFolderScope() { SetBaseFolder(saved); }
    std::string saved;
};

}  // namespace

TEST(Path, WindowsPathFindsFileInAnyCase) {
    TempDir dir;
    dir.write("assets/world/X.BIN", "data");
    BaseFolderScope scope(dir.path());

    std::FILE* f = OpenFile("ASSETS\\WORLD\\x.bin", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "data");
    // The result has the spelling found on disk, not the one asked for, and the leading dot is
    // gone.
    EXPECT_EQ(ResolvePath(".\\Assets\\World\\X.bin"), (dir.path() / "assets/world/X.BIN").string());
    EXPECT_TRUE(FileExists("assets\\WORLD\\X.BIN"));
    EXPECT_TRUE(FolderExists("ASSETS\\world"));
    // A folder does not count as a file, even when its path is found.
    EXPECT_FALSE(FileExists("ASSETS\\WORLD"));
    EXPECT_FALSE(FileExists(""));
}

TEST(Path, NewFilesKeepTheirSpellingInsideExistingFolders) {
    TempDir dir;
    fs::create_directories(dir.path() / "Saves");
    BaseFolderScope scope(dir.path());

    // Looked up once while absent: the cache must not hide the file once made.
    EXPECT_FALSE(FileExists("SAVES\\Varnok_1.SAV"));
    // The folder part is matched to the existing "Saves" in any case, while the new name is
    // created exactly as given.
    std::FILE* f = OpenFile("SAVES\\Varnok_1.SAV", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(dir.path() / "Saves" / "Varnok_1.SAV"));
    EXPECT_TRUE(FileExists("saves\\varnok_1.sav"));

    // After the rename the old name must be gone from the cache as well as from the disk.
    ASSERT_TRUE(RenameFile("saves\\varnok_1.sav", "SAVES\\Other.sav"));
    EXPECT_FALSE(FileExists("saves\\varnok_1.sav"));
    EXPECT_TRUE(FileExists("saves\\other.SAV"));
    EXPECT_TRUE(RemoveFile("saves\\OTHER.sav"));
    EXPECT_FALSE(RemoveFile("saves\\OTHER.sav"));
}

TEST(Path, FilesCreatedBehindTheCacheAreFound) {
    TempDir dir;
    BaseFolderScope scope(dir.path());
    EXPECT_FALSE(FileExists("late.txt"));
    // Written without the platform's file functions, so nothing tells the cache that its earlier
    // answer is out of date.
    dir.write("LATE.TXT", "1");
    EXPECT_TRUE(FileExists("late.txt"));
}

TEST(Path, ListingsAreSorted) {
    TempDir dir;
    for (const char* n : {"b.txt", "C.txt", "a.txt", "B2.txt"}) dir.write(std::string("Menus/") + n, "");
    BaseFolderScope scope(dir.path());
    // The order is by character code, with capitals before small letters: B is 66, C is 67 and a
    // is 97.
    EXPECT_EQ(ListFolder("MENUS"), (std::vector<std::string>{"B2.txt", "C.txt", "a.txt", "b.txt"}));
    EXPECT_TRUE(ListFolder("NoSuchFolder").empty());
}

TEST(Path, AbsolutePathsAndCreateFolders) {
    TempDir dir;
    // Mixes both kinds of slash and names two missing levels, which one call has to create.
    std::string abs = dir.path().string() + "\\New\\Deep";
    ASSERT_TRUE(CreateFolders(abs));
    EXPECT_TRUE(fs::is_directory(dir.path() / "New" / "Deep"));
    EXPECT_TRUE(FolderExists(dir.path().string() + "/NEW/deep"));
}

TEST(Path, DataRootAndUserFolders) {
    TempDir dir;
    const char* oldData = std::getenv("VARNOK_DATA");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string savedData = oldData ? oldData : "";
    setenv("VARNOK_DATA", dir.path().c_str(), 1);
    EXPECT_EQ(DataRoot(), dir.path().string());
    unsetenv("VARNOK_DATA");
    // Without the variable, another folder must be found, and it must exist.
    EXPECT_FALSE(DataRoot().empty());
    EXPECT_TRUE(fs::exists(fs::path(DataRoot())));
    if (oldData) setenv("VARNOK_DATA", savedData.c_str(), 1);

    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    std::string savedXdg = oldXdg ? oldXdg : "";
    // This folder does not exist yet; UserDataFolder has to create it together with its subfolder.
    setenv("XDG_DATA_HOME", (dir.path() / "xdg").c_str(), 1);
    EXPECT_EQ(UserDataFolder(), (dir.path() / "xdg" / "varnok").string());
    EXPECT_TRUE(fs::is_directory(dir.path() / "xdg" / "varnok"));
    if (oldXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}
