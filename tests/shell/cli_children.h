// Programs a test runs beside the simulated mouse's: a child with its standard streams on
// pipes, the JSON lines of `watch` without the address, and a runtime folder of the test's own.
#pragma once

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>

#include "cli_program.h"

extern char** environ;

namespace kt::cli_test {

// A process with its standard input and output on pipes.
struct Child {
  pid_t pid = 0;
  int in = -1, out = -1;
  std::string buffered;

  Child(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int toChild[2], fromChild[2];
    EXPECT_EQ(::pipe(toChild), 0);
    EXPECT_EQ(::pipe(fromChild), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in = toChild[1];
    out = fromChild[0];
  }
  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
    ::close(in);
    ::close(out);
  }
  void write(const std::string& line) {
    const auto text = line + "\n";
    EXPECT_EQ(::write(in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // The next line it prints; empty when none comes within a generous bound (a hung program).
  std::string line() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      if (auto at = buffered.find('\n'); at != std::string::npos) {
        auto text = buffered.substr(0, at);
        buffered.erase(0, at + 1);
        return text;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{out, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
      char chunk[4096];
      const auto n = ::read(out, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffered.append(chunk, static_cast<std::size_t>(n));
    }
  }
};

// What a line says, without the address (which a new connection changes).
inline Json said(const std::string& line) {
  auto event = Json::parse(line, nullptr, false);
  if (!event.is_object()) return "not JSON: " + line;
  EXPECT_TRUE(event.contains("address")) << line;
  EXPECT_EQ(event["mouse"], "KT508WX") << line;
  event.erase("address");
  event.erase("mouse");
  return event;
}

inline Json is(const char* text) { return Json::parse(text); }

inline std::vector<std::string> environmentWith(const std::string& runtime) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) env.emplace_back(*e);
  env.push_back("XDG_RUNTIME_DIR=" + runtime);
  return env;
}

// A runtime folder of the test's own for the commands it runs, as a user's session has one;
// short, since a socket's path has 108 bytes.
struct RuntimeFolder {
  fs::path path = fs::temp_directory_path() / ("ktrt" + std::to_string(::getpid()));
  std::optional<std::string> before;
  RuntimeFolder() {
    fs::create_directories(path);
    fs::permissions(path, fs::perms::owner_all);
    if (const char* was = std::getenv("XDG_RUNTIME_DIR")) before = was;
    ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
  }
  ~RuntimeFolder() {
    if (before) ::setenv("XDG_RUNTIME_DIR", before->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(path);
  }
};

}  // namespace kt::cli_test
