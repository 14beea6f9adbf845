// Wall time and peak memory of whole runs of a command, as a user starting it sees them: the
// median of N runs, each started from this small process (fork and exec), its peak resident
// memory as the kernel counts it (getrusage of the child, in which this program's own small
// pre-exec pages are the floor).
//   bench_process_start RUNS COMMAND [ARGS...]
// Prints one JSON line: {"wall_ms": MEDIAN, "peak_mb": MEDIAN, "runs": RUNS}.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const auto n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_process_start RUNS COMMAND [ARGS...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  if (runs < 1) return 2;
  std::vector<double> walls, peaks;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execv(argv[2], argv + 2);
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return 1;
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "%s ended with status %d\n", argv[2], status);
      return 1;
    }
    walls.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    peaks.push_back(static_cast<double>(usage.ru_maxrss) / 1024.0);
  }
  std::printf("{\"wall_ms\": %.2f, \"peak_mb\": %.2f, \"runs\": %d}\n", median(walls), median(peaks), runs);
  return 0;
}
