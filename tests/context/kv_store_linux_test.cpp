// The settings store's behaviour that needs Linux processes and environment rules.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "context/kv_store.h"
#include "temp_dir.h"

namespace kt::context {
namespace {

namespace fs = std::filesystem;

// The child writes one value and kills itself, and the parent then opens the same file to see what
// reached the disk.
TEST(KvStoreKill, CommittedValueSurvivesAKill) {
  testing::TempDir dir;
  const fs::path file = dir / "kv.db";
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Only the child ever opens the store before the kill, so no connection crosses fork().
    try {
      KvStore store(file);
      store.set("language", "ja");
      // SIGKILL cannot be handled, so the KvStore destructor does not run; the value survives only
      // if set() had already committed it.
      kill(getpid(), SIGKILL);
    } catch (...) {}
    // Reached if the store throws; _exit keeps the child from returning into the test runner it
    // inherited from the parent.
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed before the kill, exit status " << WEXITSTATUS(status);
  ASSERT_EQ(WTERMSIG(status), SIGKILL);

  KvStore reopened(file);
  EXPECT_EQ(reopened.get("language"), "ja");
}

TEST(KvStoreDataDir, FollowsXdgDataHomeThenHome) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  // setenv may invalidate the pointers getenv returned, so the text is copied first and the
  // pointers serve later only as "was it set" marks.
  const std::string xdg = savedXdg ? savedXdg : "";
  const std::string home = savedHome ? savedHome : "";

  setenv("XDG_DATA_HOME", "/data/x", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(KvStore::defaultDataDir(), fs::path("/data/x/kt508wx"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(KvStore::defaultDataDir(), fs::path("/home/u/.local/share/kt508wx"));

  // A variable that was unset is removed again, not left as an empty string, so later tests in
  // this process see the original environment.
  savedXdg ? setenv("XDG_DATA_HOME", xdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace kt::context
