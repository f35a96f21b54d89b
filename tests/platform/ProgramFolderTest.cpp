#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/Files.h"

namespace pool {
namespace {

namespace fs = std::filesystem;

// A scratch folder per test, removed afterwards (made writable again first).
class ProgramFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("deskpool-folder-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        saved = ProgramFolder();
    }
    void TearDown() override {
        SetProgramFolder(saved);
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(root, error))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(root, error);
    }
    fs::path root;
    fs::path saved;
};

TEST_F(ProgramFolderTest, BuildTreeKeepsFilesBesideTheProgramAndAnInstalledCopyUsesTheDataFolder) {
    const fs::path build = root / "build";
    fs::create_directories(build);
    EXPECT_EQ(ChooseProgramFolder(build, "/data/home", "/home/player"), build);

    // An installed copy: bin/ beside share/applications/deskpool.desktop. Even
    // a writable bin/ (root, or a prefix in the home folder) is left alone.
    const fs::path prefix = root / "prefix";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "applications");
    std::ofstream(prefix / "share" / "applications" / "deskpool.desktop") << "[Desktop Entry]\n";
    EXPECT_EQ(ChooseProgramFolder(prefix / "bin", "/data/home", "/home/player"),
              fs::path("/data/home/deskpool"));

    // A read-only folder, for root as for anyone else.
    const fs::path locked = root / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    struct Case {
        const char* xdg;
        const char* home;
        fs::path expected;
    } cases[] = {
        {"/data/home", "/home/player", "/data/home/deskpool"},
        {"", "/home/player", "/home/player/.local/share/deskpool"},
        {"relative/data", "/home/player", "/home/player/.local/share/deskpool"}, // not a usable XDG value
        {"", "", fs::temp_directory_path() / "deskpool"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseProgramFolder(locked, c.xdg, c.home), c.expected) << c.xdg << " | " << c.home;
    // A folder that does not exist cannot be written either.
    EXPECT_EQ(ChooseProgramFolder(root / "missing", "/data/home", ""), fs::path("/data/home/deskpool"));
}

TEST_F(ProgramFolderTest, StartUpCreatesScoreAndSkinOnceAndSurvivesAFolderItCannotWrite) {
    SetProgramFolder(root / "game");
    ASSERT_TRUE(CreateGameFolders());
    EXPECT_TRUE(fs::is_directory(root / "game" / "Score"));
    EXPECT_TRUE(fs::is_directory(root / "game" / "Skin"));
    EXPECT_EQ(ScoreFolder(), root / "game" / "Score");
    EXPECT_EQ(SkinFolder(), root / "game" / "Skin");

    // A second start leaves them and what they hold as they are.
    std::ofstream(root / "game" / "Score" / "match.Gsv") << "kept\n";
    EXPECT_TRUE(CreateGameFolders());
    EXPECT_TRUE(fs::exists(root / "game" / "Score" / "match.Gsv"));

    // A program folder below a plain file cannot hold folders: reported, not thrown.
    std::ofstream(root / "plain") << "not a folder\n";
    SetProgramFolder(root / "plain" / "game");
    EXPECT_FALSE(CreateGameFolders());
    // "Score" taken by a file: "Skin" is still created.
    fs::create_directories(root / "other");
    std::ofstream(root / "other" / "Score") << "a file\n";
    SetProgramFolder(root / "other");
    EXPECT_FALSE(CreateGameFolders());
    EXPECT_TRUE(fs::is_directory(root / "other" / "Skin"));
}

} // namespace
} // namespace pool
