#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "tests/support/scratch_dir.h"

namespace tafl_test {

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tafl-board tool from a fresh folder of the test's own, so a relative name can be a
// file there and side-by-side tests never share one.
class TaflBoardRun : public ::testing::Test {
  protected:
    explicit TaflBoardRun(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        dir_ = ScratchDir(prefix_);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The tool with `input` on its stdin; no stdin file is left in the folder without input.
    ToolResult Run(const std::string& args, const std::string& input = "") const {
        const std::string in = input.empty() ? "/dev/null" : Path("stdin");
        const std::string out = Path("stdout");
        const std::string err = Path("stderr");
        if (!input.empty())
            std::ofstream(in, std::ios::binary) << input;
        const std::string cmd = "cd " + dir_.string() + " && " + std::string(TAFL_BOARD) + " " +
                                args + " <" + in + " >" + out + " 2>" + err;
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out), Read(err)};
    }

    std::filesystem::path dir_;

  private:
    std::string prefix_;
};

}  // namespace tafl_test
