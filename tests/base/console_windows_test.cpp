// The console shows the program's UTF-8 while it runs and gets its own code page back after.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/console.h"

namespace kt {
namespace {

TEST(ConsoleOutput, AConsoleShowsUtf8WhileTheProgramRunsAndGetsItsCodePageBack) {
  // This test's own output goes to a pipe: a console of its own stands in for a user's.
  HANDLE savedOut = GetStdHandle(STD_OUTPUT_HANDLE), savedErr = GetStdHandle(STD_ERROR_HANDLE);
  FreeConsole();
  ASSERT_TRUE(AllocConsole());
  ASSERT_TRUE(SetConsoleOutputCP(936));
  {
    const ConsoleOutputSetup setup;
    EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
  }
  EXPECT_EQ(GetConsoleOutputCP(), 936u);

  // Output that goes to files leaves the console alone.
  HANDLE file = CreateFileW(L"NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  SetStdHandle(STD_OUTPUT_HANDLE, file);
  SetStdHandle(STD_ERROR_HANDLE, file);
  {
    const ConsoleOutputSetup setup;
    EXPECT_EQ(GetConsoleOutputCP(), 936u);
  }
  CloseHandle(file);
  FreeConsole();
  SetStdHandle(STD_OUTPUT_HANDLE, savedOut);
  SetStdHandle(STD_ERROR_HANDLE, savedErr);
}

}  // namespace
}  // namespace kt
