#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tafl_test {

// A fresh directory name for one test: CTest runs the tests of a suite side by side, each in its
// own process, so a fixed name would let one test's tear-down remove another's files.
inline std::filesystem::path ScratchDir(const std::string& prefix) {
    static int counter = 0;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    if (info != nullptr) {
        name += std::string("_") + info->name();
    }
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return std::filesystem::temp_directory_path() / name;
}

}  // namespace tafl_test
