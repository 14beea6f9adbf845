// Store soak: a child process saves profiles and macros through the program's stores and
// reports every save before it starts and after the store call returned; the parent kills the
// child with SIGKILL at random moments and then checks the data folder: every acknowledged
// save is there with its exact content, SQLite finds the file intact, and the stores open it
// again as the program opens them (optionally the program itself runs on the folder).
//
//   soak_store [--kills N] [--seed S] [--program PATH] [--dir DIR]
//   soak_store --child DIR SEED     (the saving process; started by the parent)

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "context/kv_store.h"
#include "context/macro_store.h"
#include "context/profile_store.h"

namespace fs = std::filesystem;
using kt::context::Json;
using kt::context::KvStore;
using kt::context::MacroStore;
using kt::context::ProfileStore;

namespace {

// A list of records as the store writes it.
template <class List>
std::string storedText(const List& list) {
  return kt::recordJson(list).dump();
}

// The products the child saves for: each has its own profile and macro keys.
const std::vector<std::string> kProducts = {"KT508WX", "KT508WX USB DONGLE"};

// ---- the child ----

// One line per event on stdout, written with one write(2) so a kill never leaves half a line
// that looks whole: "BEGIN <seq> <key> <value>" before the store call, "ACK <seq>" after it.
void say(const std::string& line) {
  std::string text = line + "\n";
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::_Exit(3);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

int runChild(const fs::path& dir, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  KvStore kv(dir / "store.sqlite3");
  std::vector<std::unique_ptr<ProfileStore>> profiles;
  std::vector<std::unique_ptr<MacroStore>> macros;
  for (const auto& product : kProducts) {
    profiles.push_back(std::make_unique<ProfileStore>(kv));
    profiles.back()->initProfiles(product);
    macros.push_back(std::make_unique<MacroStore>(kv));
    macros.back()->initMacro(product);
  }
  say("READY");
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (std::uint64_t seq = 1;; ++seq) {
    const std::size_t p = pick(kProducts.size());
    ProfileStore& ps = *profiles[p];
    MacroStore& ms = *macros[p];
    // The value each store call will write: the list after the change, as the store dumps it.
    std::string key;
    std::string expected;  // the value the call will write, when it is known beforehand
    std::function<void()> save;
    std::function<std::string()> after;
    const std::string tag = std::to_string(seed) + "-" + std::to_string(seq);
    switch (pick(6)) {
      case 0: {  // a settings change of the active profile
        const std::size_t at = ps.currentProfilePosition();
        Json config = Json(ps.profiles().at(at)).value("defaultConfig", Json::object());
        config["dpi_value1"] = 100 + static_cast<int>(pick(120)) * 100;
        config["soak"] = tag;
        key = ps.storageKey();
        save = [&ps, at, config] { ps.updateMouseConfig(at, config.get<kt::device::MouseConfig>()); };
        after = [&ps] { return storedText(ps.profiles()); };
        break;
      }
      case 1: {  // a new profile (a few at most), else a rename
        key = ps.storageKey();
        if (ps.profiles().size() < 5) {
          save = [&ps, tag] { ps.createProfile("soak " + tag, 0); };
        } else {
          const std::size_t at = pick(ps.profiles().size());
          save = [&ps, at, tag] { ps.renameProfile(at, "renamed " + tag); };
        }
        after = [&ps] { return storedText(ps.profiles()); };
        break;
      }
      case 2: {  // switching profiles, or deleting one
        key = ps.storageKey();
        const std::size_t at = pick(ps.profiles().size());
        if (ps.profiles().size() > 2 && pick(2) == 0) save = [&ps, at] { ps.delProfile(at); };
        else save = [&ps, at] { ps.activeProfile(at); };
        after = [&ps] { return storedText(ps.profiles()); };
        break;
      }
      case 3: {  // a new macro (up to a few), else new events for one
        key = ms.storageKey();
        if (ms.macroList().size() < 6) {
          save = [&ms, tag] { ms.createMacro("macro " + tag); };
        } else {
          const std::size_t at = pick(ms.macroList().size());
          Json actions = Json::array();
          const std::size_t events = 1 + pick(40);
          for (std::size_t i = 0; i < events; ++i)
            actions.push_back({{"type", "key"},
                               {"code", 4 + static_cast<int>(pick(30))},
                               {"down", i % 2 == 0},
                               {"delay", 1 + static_cast<int>(pick(65535))}});
          save = [&ms, at, actions] {
            ms.changeMacroAction(at,
                                 kt::device::macroLibraryFromJson(Json::array({{{"actions", actions}}}))[0].actions);
          };
        }
        after = [&ms] { return storedText(ms.macroList()); };
        break;
      }
      case 4: {  // mode or name of a macro, or deleting one
        key = ms.storageKey();
        if (ms.macroList().empty()) {
          save = [&ms, tag] { ms.createMacro("macro " + tag); };
        } else {
          const std::size_t at = pick(ms.macroList().size());
          const auto what = pick(3);
          if (what == 0) save = [&ms, at] { ms.deleteMacro(at); };
          else if (what == 1) save = [&ms, at, tag] { ms.changeMacroName(at, "named " + tag); };
          else save = [&ms, at, mode = static_cast<int>(pick(3))] { ms.changeMacroType(at, mode); };
        }
        after = [&ms] { return storedText(ms.macroList()); };
        break;
      }
      default: {  // a plain key of the store, as the program's other settings use it
        key = "soak.setting." + std::to_string(pick(4));
        const std::string value = "value " + tag + std::string(pick(3000), 'x');
        expected = value;
        save = [&kv, key, value] { kv.set(key, value); };
        after = [value] { return value; };
        break;
      }
    }
    // The list values are known only after the call. Until the ACK arrives the key must hold
    // its previous acknowledged value or the one being written.
    say("BEGIN " + std::to_string(seq) + " " + key + "\t" + expected);
    save();
    say("ACK " + std::to_string(seq) + " " + key + "\t" + after());
  }
}

// ---- the parent ----

struct Counts {
  int runs = 0;
  int kills = 0;
  long acknowledged = 0;
  int losses = 0;
  int integrityFailures = 0;
  int reopenFailures = 0;
};

std::string hexOf(std::uint64_t v) {
  std::ostringstream out;
  out << std::hex << v;
  return out.str();
}

// Reads every key and value with SQLite itself (not through the store) and checks integrity.
bool readFolder(const fs::path& file, std::map<std::string, std::string>& values, std::string& problem) {
  // A child killed before it made the file, or before its table, saved nothing.
  if (!fs::exists(file)) return true;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    problem = std::string("cannot open: ") + (db ? sqlite3_errmsg(db) : "?");
    sqlite3_close(db);
    return false;
  }
  bool ok = true;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK ||
      sqlite3_step(st) != SQLITE_ROW) {
    problem = std::string("integrity_check did not run: ") + sqlite3_errmsg(db);
    ok = false;
  } else {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (!text || std::string(text) != "ok") {
      problem = std::string("integrity_check: ") + (text ? text : "(null)");
      ok = false;
    }
  }
  sqlite3_finalize(st);
  bool hasTable = false;
  if (ok && sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'kv'", -1, &st,
                               nullptr) == SQLITE_OK) {
    hasTable = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
  }
  if (ok && !hasTable) {
    sqlite3_close(db);
    return true;
  }
  if (ok && sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW)
      values[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
          reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    sqlite3_finalize(st);
  } else if (ok) {
    problem = std::string("cannot read the table: ") + sqlite3_errmsg(db);
    ok = false;
  }
  sqlite3_close(db);
  return ok;
}

// Opens the stores as the program does (the store file, then each product's profiles and
// macros) and checks that what they load is what SQLite holds.
bool reopenStores(const fs::path& dir, const std::map<std::string, std::string>& values, std::string& problem) {
  try {
    KvStore kv(dir / "store.sqlite3");
    for (const auto& product : kProducts) {
      ProfileStore ps(kv);
      MacroStore ms(kv);
      const bool loaded = ps.initProfiles(product);
      const auto pk = values.find(ps.storageKey());
      const bool hadProfiles = pk != values.end();
      if (loaded != hadProfiles || ps.lastLoadOutcome() == kt::context::LoadOutcome::Damaged) {
        problem = "profiles of " + product + " did not load as stored";
        return false;
      }
      if (hadProfiles && storedText(ps.profiles()) != pk->second) {
        problem = "profiles of " + product + " differ from the stored text";
        return false;
      }
      ms.initMacro(product);
      if (ms.lastLoadOutcome() == kt::context::LoadOutcome::Damaged) {
        problem = "macros of " + product + " were found damaged";
        return false;
      }
      const auto mk = values.find(ms.storageKey());
      if (mk != values.end() && storedText(ms.macroList()) != mk->second) {
        problem = "macros of " + product + " differ from the stored text";
        return false;
      }
    }
    return true;
  } catch (const std::exception& e) {
    problem = std::string("the stores do not open: ") + e.what();
    return false;
  }
}

int runParent(int kills, std::uint64_t seed, const std::string& program, fs::path dir) {
  std::mt19937_64 random(seed);
  std::cout << "soak_store: seed " << seed << ", " << kills << " kills" << std::endl;
  bool ownDir = false;
  if (dir.empty()) {
    dir = fs::temp_directory_path() / ("kt508wx-soak-store." + hexOf(seed) + "." + std::to_string(::getpid()));
    ownDir = true;
  }
  fs::create_directories(dir);
  const fs::path file = dir / "store.sqlite3";
  const std::string self = fs::read_symlink("/proc/self/exe");

  Counts c;
  // The last acknowledged value of every key: what must be found after each kill.
  std::map<std::string, std::string> acked;
  bool failed = false;
  // A kill lands at a random moment of a run: while the stores open, or after a random
  // number of saves' worth of time. The bound grows with the run number so late runs see
  // larger files.
  for (int run = 0; run < kills && !failed; ++run) {
    int out[2];
    if (::pipe(out) != 0) {
      std::perror("pipe");
      return 2;
    }
    const std::uint64_t childSeed = random();
    const pid_t pid = ::fork();
    if (pid < 0) {
      std::perror("fork");
      return 2;
    }
    if (pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      const std::string seedText = std::to_string(childSeed);
      ::execl(self.c_str(), self.c_str(), "--child", dir.c_str(), seedText.c_str(), static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    ::close(out[1]);
    ++c.runs;
    // Most kills fall while saves run; some while the stores are still opening.
    const auto delay = std::chrono::microseconds(random() % 4 == 0 ? random() % 20000 : random() % 300000);
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++c.kills;
    } else {
      std::cout << "run " << run << ": the child ended on its own (status " << status << ") before the kill"
                << std::endl;
      failed = true;
    }
    // Everything the child said, now that it is gone.
    std::string said;
    char buffer[65536];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      said.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // The save begun but not acknowledged (at most one): its key may hold the new value
    // (exactly the announced one when it was announced; a list that loads otherwise).
    std::optional<std::string> inFlightKey;
    std::string inFlightValue;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
      if (lines.eof() && !said.empty() && said.back() != '\n') break;  // a cut last line
      if (line.rfind("BEGIN ", 0) == 0) {
        const auto space = line.find(' ', 6);
        const auto tab = line.find('\t', space);
        inFlightKey = line.substr(space + 1, tab - space - 1);
        inFlightValue = line.substr(tab + 1);
      } else if (line.rfind("ACK ", 0) == 0) {
        const auto space = line.find(' ', 4);
        const auto tab = line.find('\t', space);
        acked[line.substr(space + 1, tab - space - 1)] = line.substr(tab + 1);
        ++c.acknowledged;
        inFlightKey.reset();
      }
    }

    std::map<std::string, std::string> values;
    std::string problem;
    if (!readFolder(file, values, problem)) {
      std::cout << "run " << run << ": " << problem << std::endl;
      ++c.integrityFailures;
      failed = true;
      break;
    }
    for (const auto& [key, value] : acked) {
      const auto found = values.find(key);
      if (found != values.end() && found->second == value) continue;
      if (inFlightKey && *inFlightKey == key && found != values.end() &&
          (inFlightValue.empty() || found->second == inFlightValue)) {
        // The save in flight may have landed; then it is the new acknowledged state.
        acked[key] = found->second;
        continue;
      }
      ++c.losses;
      failed = true;
      std::cout << "run " << run << ": lost the acknowledged save of \"" << key << "\" ("
                << (found == values.end() ? "key missing" : "other content") << ")" << std::endl;
    }
    if (inFlightKey && !acked.count(*inFlightKey) && values.count(*inFlightKey)) {
      if (!inFlightValue.empty() && values[*inFlightKey] != inFlightValue) {
        std::cout << "run " << run << ": \"" << *inFlightKey << "\" holds a value that was never written" << std::endl;
        ++c.losses;
        failed = true;
      }
      acked[*inFlightKey] = values[*inFlightKey];
    }
    if (!reopenStores(dir, values, problem)) {
      std::cout << "run " << run << ": " << problem << std::endl;
      ++c.reopenFailures;
      failed = true;
    }
  }

  // The program itself on the folder: it opens the store, connects to the simulated mouse and
  // stores what it read.
  bool programOk = true;
  if (!program.empty() && !failed) {
    const std::string command = "'" + program + "' info --simulate --data-dir '" + dir.string() + "' > /dev/null";
    const int rc = std::system(command.c_str());
    programOk = rc == 0;
    std::cout << "program on the folder: " << (programOk ? "ok" : "failed (" + std::to_string(rc) + ")") << std::endl;
  }

  std::cout << "soak_store: runs " << c.runs << ", kills " << c.kills << ", saves acknowledged " << c.acknowledged
            << ", losses " << c.losses << ", integrity failures " << c.integrityFailures << ", reopen failures "
            << c.reopenFailures << ", seed " << seed << std::endl;
  const bool ok = !failed && programOk && c.acknowledged > 0;
  if (!ok && c.acknowledged == 0) std::cout << "no save was acknowledged: nothing was tested" << std::endl;
  if (ownDir && ok) fs::remove_all(dir);
  if (!ok) std::cout << "data folder kept: " << dir << std::endl;
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 3 && args[0] == "--child") return runChild(args[1], std::stoull(args[2]));
    int kills = 200;
    std::uint64_t seed = std::random_device{}();
    std::string program;
    fs::path dir;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const bool hasValue = i + 1 < args.size();
      if (args[i] == "--kills" && hasValue) kills = std::stoi(args[++i]);
      else if (args[i] == "--seed" && hasValue) seed = std::stoull(args[++i]);
      else if (args[i] == "--program" && hasValue) program = args[++i];
      else if (args[i] == "--dir" && hasValue) dir = args[++i];
      else {
        std::cerr << "usage: soak_store [--kills N] [--seed S] [--program PATH] [--dir DIR]\n";
        return 2;
      }
    }
    return runParent(kills, seed, program, dir);
  } catch (const std::exception& e) {
    std::cerr << "soak_store: " << e.what() << "\n";
    return 2;
  }
}
