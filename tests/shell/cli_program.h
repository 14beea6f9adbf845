// Runs the program as a user would, against the simulated mouse in a fresh data folder, and
// reads back the simulated mouse's wire log.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kt::cli_test {

namespace fs = std::filesystem;

using Json = nlohmann::json;

inline std::string frame(const std::string& leading) { return leading + std::string(128 - leading.size(), '0'); }

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Whether UTF-8 text holds a Chinese character or a full-width sign (U+3000 to U+9FFF,
// U+F900 to U+FAFF, U+FF00 to U+FFEF): what an English command line must never print.
inline bool hasCjk(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xF0) != 0xE0 || i + 2 >= text.size()) continue;
    const unsigned point = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                           (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
    if ((point >= 0x3000 && point <= 0x9FFF) || (point >= 0xF900 && point <= 0xFAFF) ||
        (point >= 0xFF00 && point <= 0xFFEF))
      return true;
  }
  return false;
}

// The four reads of the connect sequence: version, bindings, battery, settings.
inline const std::vector<std::string> kConnectReads{frame("f003"), frame("f030a50b2e010101"), frame("f008a50b2c"),
                                                    frame("f00ea50b2e010101")};

struct ProgramRun {
  int exitCode = -1;
  std::string out;  // stdout and stderr together
};

inline fs::path program() { return fs::canonical("/proc/self/exe").parent_path().parent_path() / "src" / "kt508wx"; }

class CliProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kt_cli_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  ProgramRun run(const std::string& args) {
    const auto command = environment + program().string() + " " + args + " --simulate --data-dir " + dir.string() +
                         " --sim-log " + (dir / "wire.log").string() + " 2>&1 </dev/null";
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

  void freshMouse() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }

  // Runs `args` on a fresh mouse and checks the exit code and a part of what was printed.
  ProgramRun runFresh(const std::string& args, int exitCode, const std::string& said) {
    freshMouse();
    auto result = run(args);
    EXPECT_EQ(result.exitCode, exitCode) << result.out;
    EXPECT_TRUE(contains(result.out, said)) << result.out;
    return result;
  }

  // The frames after the connect sequence's reads; fails when the reads are not first.
  std::vector<std::string> writesAfterConnect() {
    auto sent = wire();
    if (sent.size() < kConnectReads.size() || !std::equal(kConnectReads.begin(), kConnectReads.end(), sent.begin())) {
      ADD_FAILURE() << "the connect sequence's reads are not first";
      return sent;
    }
    return {sent.begin() + static_cast<std::ptrdiff_t>(kConnectReads.size()), sent.end()};
  }

  Json readBack(const std::string& command) {
    auto result = run(command + " --json");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    try {
      return Json::parse(result.out);
    } catch (const Json::exception&) {
      ADD_FAILURE() << result.out;
      return Json();
    }
  }

  void writeFile(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

  fs::path dir;
  // Put before the program on its command line ("NAME=value ").
  std::string environment;
};

}  // namespace kt::cli_test
