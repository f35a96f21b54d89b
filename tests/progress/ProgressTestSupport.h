/*
 * Redirects the program folder to a temporary one for as long as a guard object lives, and gives
 * tests raw byte access to the progress files placed or produced there.
 */
#pragma once
// A fresh program folder with an empty "Score" folder for one test, removed
// afterwards, and small file helpers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/Files.h"

namespace pool::test {

class TempProgramFolder {
  public:
    TempProgramFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "deskpool-progress-XXXXXX").string();
        // mkdtemp replaces the X's inside pattern itself, so pattern holds the real folder name
        // afterwards.
        const char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        folder_ = pattern;
        // Must be read before SetProgramFolder replaces it, or the destructor would restore the
        // temporary folder.
        previous_ = ProgramFolder();
        SetProgramFolder(folder_);
        std::filesystem::create_directories(ScoreFolder());
    }
    ~TempProgramFolder() {
        SetProgramFolder(previous_);
        // With an error_code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    const std::filesystem::path& Path() const { return folder_; }

  private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

inline std::string ReadBytes(const std::filesystem::path& file) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string HandmadeProgressFile() {
    return ReadBytes(std::filesystem::path(POOL_TEST_DATA) / "progress" / "handmade.Gsv");
}

} // namespace pool::test
