// kt508wx.exe as a user starts it on Windows, each run a process of its own: the command line,
// --serve answering a page, and the face's single running copy with its hand-over and quit.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/paths.h"
#include "base/text_windows.h"
#include "server/ws_client.h"
#include "shell/windows_face.h"
#include "temp_dir.h"

namespace kt::shell {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Builds the path from the test executable's own folder, not the current directory, so the tests
// can be started from anywhere; lexically_normal folds any ".." parts without touching the disk.
fs::path programPath() {
  std::wstring self(MAX_PATH * 4, L'\0');
  // The call returns the number of characters copied, without the closing null, so this trims the
  // buffer to the path; leftover nulls would otherwise become part of it.
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  return (fs::path(self).parent_path() / KT_PROGRAM_FROM_TESTS).lexically_normal();
}

// Binary mode keeps "\r\n" as the program wrote it, which hasWindowsLineEnds depends on. A file
// that cannot be opened reads as empty, so callers may poll before it exists.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "a\r\nb" gives {"a", "b"}: line ends are dropped and an unfinished last line still counts. A
// missing file gives no lines.
std::vector<std::string> readLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(readAll(file));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// `done` is tried before the clock is looked at, so it runs at least once whatever the limit.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One run of kt508wx.exe, its output going to files in `dir` and its input empty.
class Program {
 public:
  // Starts the process at once and throws if that fails. Files are named after `name`, so a second
  // run under the same name in the same folder overwrites the first one's output.
  Program(const testing::TempDir& dir, const std::string& name, const std::vector<std::string>& args)
      : outFile_(dir / (name + ".out")), errFile_(dir / (name + ".err")) {
    // The child can use these handles only if they are inheritable, here and through the TRUE
    // passed to CreateProcessW.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    // Sharing for reading and writing lets out() and err() open the files while the child still
    // holds them for writing.
    auto open = [&](const fs::path& file, DWORD access, DWORD disposition) {
      return CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE in = open(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = open(outFile_, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = open(errFile_, GENERIC_WRITE, CREATE_ALWAYS);
    std::wstring commandLine = L"\"" + programPath().wstring() + L"\"";
    // Quotes keep a path with spaces in one argument. Nothing inside is escaped, so an argument
    // must not contain a quote or end in a backslash.
    for (const auto& arg : args) commandLine += L" \"" + widen(arg) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line buffer, so it gets the mutable string's
    // data().
    const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &process);
    // Read before the CloseHandle calls, which could replace the last error.
    const DWORD error = GetLastError();
    // The child has its own inherited copies; these are closed whether or not it started.
    for (HANDLE handle : {in, out, err}) CloseHandle(handle);
    if (!started)
      throw std::runtime_error("cannot start " + narrow(commandLine) + " (error " + std::to_string(error) + ")");
    CloseHandle(process.hThread);
    process_ = process.hProcess;
    id_ = process.dwProcessId;
  }
  // A program still running, as a server is at the end of its test, is killed with code 99. The
  // wait lets it release its files before the test's folder object, declared earlier, is
  // destroyed.
  ~Program() {
    if (!exitCode(0ms)) {
      TerminateProcess(process_, 99);
      WaitForSingleObject(process_, 10000);
    }
    CloseHandle(process_);
  }
  // A copy would close the same process handle twice.
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The exit code once the program has ended within `limit`.
  std::optional<DWORD> exitCode(std::chrono::milliseconds limit = 30s) const {
    // nullopt means still running, while an exit code of 0 is a filled optional. So
    // `!exitCode(0ms)` asks "is it running?" without waiting, not "did it succeed?".
    if (WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
  }
  DWORD id() const { return id_; }
  std::string out() const { return readAll(outFile_); }
  std::string err() const { return readAll(errFile_); }

 private:
  fs::path outFile_;
  fs::path errFile_;
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// A finished run of a command: exit code and output.
struct Run {
  // Empty if the command did not end in time, which then compares unequal to any expected code.
  std::optional<DWORD> exitCode;
  std::string out;
  std::string err;
};

// Every run in one `dir` shares its data folder, so what one command stores is there for the next.
// Output is read only after the wait for the end.
Run runCommand(const testing::TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"--simulate", "--data-dir", (dir / "data").string()};
  all.insert(all.end(), args.begin(), args.end());
  Program program(dir, "command", all);
  Run run;
  run.exitCode = program.exitCode();
  run.out = program.out();
  run.err = program.err();
  return run;
}

// Console output ends lines the Windows way, every one of them.
bool hasWindowsLineEnds(const std::string& text) {
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    if (at == 0 || text[at - 1] != '\r') return false;
  // Empty output or an unfinished last line fails too, so a command that prints nothing cannot
  // pass.
  return !text.empty() && text.back() == '\n';
}

TEST(WindowsProgram, CommandLineListsAndDescribesTheSimulatedMouse) {
  testing::TempDir dir;

  const auto devices = runCommand(dir, {"devices"});
  ASSERT_EQ(devices.exitCode, 0u) << devices.err;
  EXPECT_TRUE(contains(devices.out, "KT508WX")) << devices.out;
  EXPECT_TRUE(hasWindowsLineEnds(devices.out)) << devices.out;

  const auto json = runCommand(dir, {"info", "--json", "--lang", "zh_CN"});
  ASSERT_EQ(json.exitCode, 0u) << json.err;
  const auto info = nlohmann::json::parse(json.out);
  EXPECT_EQ(info["deviceName"], "KT508WX");
  EXPECT_FALSE(info["connectMode"].get<std::string>().empty());
  ASSERT_FALSE(info["mouseKeys"].empty());
  const auto firstName = info["mouseKeys"][0]["keyName"].get<std::string>();
  EXPECT_TRUE(info["mouseConfigInfo"].is_object()) << json.out;

  // The names are Chinese in zh_CN and reach a pipe as UTF-8, the same in text and in JSON.
  const auto english = nlohmann::json::parse(runCommand(dir, {"info", "--json", "--lang", "en_US"}).out);
  EXPECT_NE(english["mouseKeys"][0]["keyName"], firstName);
  EXPECT_TRUE(std::any_of(firstName.begin(), firstName.end(), [](char c) {
    // UTF-8 writes each non-ASCII character in bytes of 0x80 and up; the cast matters because
    // plain char may be signed, making those bytes negative.
    return static_cast<unsigned char>(c) >= 0x80;
  })) << firstName;
  const auto text = runCommand(dir, {"info", "--lang", "zh_CN"});
  ASSERT_EQ(text.exitCode, 0u) << text.err;
  EXPECT_TRUE(contains(text.out, "  " + firstName + "  (")) << text.out;
  EXPECT_TRUE(hasWindowsLineEnds(text.out)) << text.out;
}

// main()'s narrow arguments are in the ANSI code page, which has neither of these characters.
TEST(WindowsProgram, ArgumentsOutsideTheAnsiCodePageNameTheirFiles) {
  testing::TempDir dir;
  // The u8 literals give the path its characters whatever the code page; widen() then carries them
  // into the wide command line.
  const auto data = dir.path() / fs::path(u8"数据 Ω");
  const auto log = dir.path() / fs::path(u8"线路 Ω.log");
  Program program(dir, "unicode", {"--simulate", "--data-dir", utf8(data), "--sim-log", utf8(log), "send", "f0", "03"});
  ASSERT_EQ(program.exitCode(), 0u) << program.err();
  EXPECT_TRUE(fs::exists(data / "store.sqlite3"));
  EXPECT_FALSE(readLines(log).empty());

  const auto missing = utf8(dir.path() / fs::path(u8"宏 Ω.json"));
  Program upload(dir, "upload", {"--simulate", "--data-dir", utf8(data), "macro", "upload", missing});
  // The file was never created, so the upload must fail, and the message must repeat its path byte
  // for byte in UTF-8.
  EXPECT_EQ(upload.exitCode(), 2u);
  EXPECT_TRUE(contains(upload.err(), missing)) << upload.err();
}

TEST(WindowsProgram, ServeAnswersAPageOverItsSocket) {
  testing::TempDir dir;
  Program serve(dir, "serve", {"--serve", "--simulate", "--data-dir", (dir / "data").string()});
  // A newline shows the whole first line is written; reading earlier could give half a URL.
  ASSERT_TRUE(waitUntil([&] { return contains(serve.out(), "\n"); })) << serve.err();
  const auto url = readLines(dir / "serve.out").at(0);
  const std::string prefix = "http://127.0.0.1:";
  ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
  const auto port = url.substr(prefix.size(), url.find('/', prefix.size()) - prefix.size());
  const auto token = url.substr(url.find("token=") + 6);
  const auto host = "127.0.0.1:" + port;

  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(port))});
  // The token travels as a name=value pair whose name includes the port, such as
  // kt508wx_5000=<token>.
  auto ws = server::openRpcSocket(std::move(socket), "http://" + host, "kt508wx_" + port + "=" + token, host);
  const auto devices = server::rpcExchange(*ws, R"({"id":7,"method":"registry.devices","params":{}})");
  EXPECT_EQ(devices["id"], 7);
  ASSERT_EQ(devices["result"].size(), 1u) << devices.dump();
  EXPECT_EQ(devices["result"][0]["productName"], "KT508WX");
}

// The running face's window (a test's own tray window may exist beside it).
HWND faceWindowOf(DWORD process) {
  // Message-only windows are found only under HWND_MESSAGE. Passing the last window found
  // continues the search after it, until null ends the loop.
  for (HWND window = nullptr; (window = FindWindowExW(HWND_MESSAGE, window, kFaceWindowClass, nullptr));) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == process) return window;
  }
  return nullptr;
}

TEST(WindowsFace, SecondStartHandsOverToTheRunningCopyAndQuitEndsItCleanly) {
  testing::TempDir dir;
  const auto record = dir / "opened.txt";
  // Must be set before any Program starts: children get a copy of this process's environment,
  // since CreateProcessW is passed none.
  ASSERT_TRUE(SetEnvironmentVariableW(kOpenRecordVariable, record.c_str()));
  struct Unset {
    // A destructor, because a failed ASSERT returns early and the variable would otherwise leak
    // into later tests.
    ~Unset() { SetEnvironmentVariableW(kOpenRecordVariable, nullptr); }
  } unset;
  const std::vector<std::string> face = {"--simulate", "--data-dir", (dir / "data").string()};
  // Each opening adds one line to the record, so the count rises from 1 to 3 over the three
  // starts.
  auto opened = [&] { return readLines(record).size(); };

  {
    Program first(dir, "first", face);
    ASSERT_TRUE(waitUntil([&] { return opened() == 1; })) << first.err();
    const auto address = readLines(record).at(0);
    EXPECT_EQ(address.rfind("http://127.0.0.1:", 0), 0u) << address;
    EXPECT_EQ(address.back(), '/') << address;

    Program second(dir, "second", face);
    EXPECT_EQ(second.exitCode(), 0u) << second.err();
    // The second copy's own exit proves little; a second line with the same address shows the
    // running copy was the one reached.
    ASSERT_TRUE(waitUntil([&] { return opened() == 2; })) << first.err();
    EXPECT_EQ(readLines(record).at(1), address);
    EXPECT_FALSE(first.exitCode(0ms)) << "the running copy ended on the hand-over";

    // The tray menu's quit item.
    HWND window = faceWindowOf(first.id());
    ASSERT_NE(window, nullptr);
    // Posting returns at once, so the exitCode() below does the waiting for the program to end.
    ASSERT_TRUE(PostMessageW(window, WM_COMMAND, kTrayQuitCommand, 0));
    EXPECT_EQ(first.exitCode(), 0u) << first.err();
    // The token reaches the browser only.
    for (const auto& output : {first.out(), first.err(), second.out(), second.err()})
      EXPECT_FALSE(contains(output, "token")) << output;
  }

  // Once it has quit, the next start is the running copy again; closing its window (as
  // taskkill does) quits it as well.
  Program third(dir, "third", face);
  ASSERT_TRUE(waitUntil([&] { return opened() == 3; })) << third.err();
  HWND window = nullptr;
  // The lambda also leaves the handle in `window` for the post below.
  ASSERT_TRUE(waitUntil([&] { return (window = faceWindowOf(third.id())) != nullptr; }));
  ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  EXPECT_EQ(third.exitCode(), 0u) << third.err();
}

}  // namespace
}  // namespace kt::shell
