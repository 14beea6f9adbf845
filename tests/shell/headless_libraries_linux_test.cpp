// The commands and --serve load no window library: the desktop face is a program of its own
// that `kt508wx` without a command becomes. What a process loads is read from the dynamic
// loader's own record (LD_DEBUG=files, which also names libraries opened later with dlopen) and,
// for the server that keeps running, from its /proc/PID/maps.
#include <signal.h>
#include <stdlib.h>

#include <regex>

#include "shell/cli_program.h"

namespace kt::cli_test {
namespace {

#ifdef KT_DESKTOP_BUILT
constexpr bool kDesktopBuilt = true;
#else
constexpr bool kDesktopBuilt = false;
#endif

const std::regex kWindowLibrary(
    R"((libgtk-|libgdk-|libwebkit2gtk|libjavascriptcoregtk|libayatana-|libappindicator)[^ \n]*)");

// The window libraries named in `text`, one per line.
std::string windowLibraries(const std::string& text) {
  std::string found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kWindowLibrary); it != std::sregex_iterator(); ++it)
    if (found.find(it->str()) == std::string::npos) found += it->str() + "\n";
  return found;
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HeadlessLibraries : public CliProgram {
 protected:
  // Runs `command` (the program's path first) with the loader writing what it loads into
  // files under dir/ld, and returns all of it.
  std::string loadedBy(const std::string& command) {
    const auto log = dir / "ld";
    fs::create_directories(log);
    const auto line =
        "LD_DEBUG=files LD_DEBUG_OUTPUT=" + (log / "run").string() + " " + command + " >/dev/null 2>&1 </dev/null";
    EXPECT_NE(std::system(line.c_str()), -1);
    std::string loaded;
    for (const auto& entry : fs::directory_iterator(log)) loaded += readAll(entry.path());
    fs::remove_all(log);
    EXPECT_TRUE(contains(loaded, "libc.so")) << "the loader wrote no record for: " << command;
    return loaded;
  }

  std::string options() const { return " --simulate --data-dir " + dir.string(); }
};

TEST_F(HeadlessLibraries, CommandsLoadNoWindowLibrary) {
  const std::string self = program().string();
  for (const std::string args : {"--version", "--help", "devices --json", "send f003", "info", "macro dump",
                                 "macro list", "dpi", "perf", "bind --list-functions", "profile list"}) {
    SCOPED_TRACE(args);
    const auto loaded = loadedBy(self + " " + args + (args.starts_with("--") ? "" : options()));
    EXPECT_EQ(windowLibraries(loaded), "");
  }
  // The same check sees them in the desktop's own program, which links them.
  if (!kDesktopBuilt) return;
  const auto desktop = program().parent_path().parent_path() / "lib" / "kt508wx" / "kt508wx-desktop";
  EXPECT_TRUE(contains(windowLibraries(loadedBy(desktop.string() + " --version")), "libgtk-3"));
}

TEST_F(HeadlessLibraries, ServerLoadsNoWindowLibrary) {
  const auto command = "echo $$; exec " + program().string() + " --serve" + options() + " 2>/dev/null </dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::array<char, 4096> line{};
  ASSERT_TRUE(std::fgets(line.data(), line.size(), pipe));
  const int pid = std::atoi(line.data());
  ASSERT_GT(pid, 0);
  // The URL is printed once the server listens, after everything its start loads.
  ASSERT_TRUE(std::fgets(line.data(), line.size(), pipe));
  EXPECT_TRUE(contains(line.data(), "http://127.0.0.1:")) << line.data();
  const auto maps = readAll("/proc/" + std::to_string(pid) + "/maps");
  ::kill(pid, SIGTERM);
  ::pclose(pipe);
  EXPECT_TRUE(contains(maps, "libc.so")) << maps;
  EXPECT_EQ(windowLibraries(maps), "");
}

// Without a command the program becomes the desktop's: with no display that one says so.
TEST_F(HeadlessLibraries, NoCommandStartsTheDesktopProgram) {
  if (!kDesktopBuilt) GTEST_SKIP() << "this build has no desktop program";
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
    ::unsetenv(name);
  }
  const auto bare = run("");
  for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
  EXPECT_EQ(bare.exitCode, 1) << bare.out;
  EXPECT_TRUE(contains(bare.out, "no display found")) << bare.out;
}

}  // namespace
}  // namespace kt::cli_test
