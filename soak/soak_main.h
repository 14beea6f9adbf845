// The command line of a soak that runs for a count (cycles, seconds) with a seed: parses
// `--<count> N --seed S` (a new seed when none is given, printed so that the run can be
// replayed), gives the run a temporary folder of its own and removes it afterwards. An exception
// out of the run is a finding.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace kt::soak {

struct SoakCommand {
  std::string name;       // "soak_replug"
  std::string countFlag;  // "--cycles"
  std::string countUnit;  // "cycles"
  long defaultCount = 0;
  std::string folderName;  // the temporary folder's prefix
};

inline int runSoakCommand(
    int argc, char** argv, const SoakCommand& command,
    const std::function<int(std::uint64_t seed, long count, const std::filesystem::path& dir)>& run) {
  namespace fs = std::filesystem;
  std::vector<std::string> args(argv + 1, argv + argc);
  long count = command.defaultCount;
  std::uint64_t seed = std::random_device{}();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    if (args[i] == command.countFlag && hasValue) count = std::stol(args[++i]);
    else if (args[i] == "--seed" && hasValue) seed = std::stoull(args[++i]);
    else {
      std::cerr << "usage: " << command.name << " [" << command.countFlag << " N] [--seed S]\n";
      return 2;
    }
  }
  std::cout << command.name << ": seed " << seed << ", " << count << " " << command.countUnit << " (replay with --seed "
            << seed << ")" << std::endl;
  const fs::path dir =
      fs::temp_directory_path() / (command.folderName + "." + std::to_string(seed) + "." + std::to_string(::getpid()));
  int rc = 2;
  try {
    fs::create_directories(dir);
    rc = run(seed, count, dir);
  } catch (const std::exception& e) {
    std::cout << "FOUND: the soak stopped on an exception: " << e.what() << std::endl;
    rc = 1;
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return rc;
}

}  // namespace kt::soak
