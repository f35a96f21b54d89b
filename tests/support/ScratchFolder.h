#pragma once
// An empty folder of the test's own under the system's temporary folder, and
// the bytes of a file in it, for tests that write settings or stored files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pool::test {

// <temp>/<prefix>-<random seed>-<test name>, emptied and created afresh.
inline std::filesystem::path FreshScratchFolder(const std::string& prefix) {
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (prefix + "-" + std::to_string(run.random_seed()) + "-" + run.current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The whole file, or nothing when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace pool::test
