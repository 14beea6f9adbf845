// Runs the program as a user would, against the simulated mouse in a fresh data folder, and
// reads back the simulated mouse's wire log.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kt::cli_test {

namespace fs = std::filesystem;

struct ProgramRun {
  int exitCode = -1;
  std::string out;  // stdout and stderr together
};

inline fs::path program() { return fs::canonical("/proc/self/exe").parent_path().parent_path() / "src" / "kt508wx"; }

class CliProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("kt_cli_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  ProgramRun run(const std::string& args) {
    const auto command = program().string() + " " + args + " --simulate --data-dir " + dir.string() + " --sim-log " +
                         (dir / "wire.log").string() + " 2>&1 </dev/null";
    ProgramRun result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    while (auto n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

  std::vector<std::string> wire() {
    std::vector<std::string> lines;
    std::ifstream in(dir / "wire.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  void clearWire() { fs::remove(dir / "wire.log"); }

  void writeFile(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

  fs::path dir;
};

inline std::string frame(const std::string& leading) { return leading + std::string(128 - leading.size(), '0'); }

}  // namespace kt::cli_test
