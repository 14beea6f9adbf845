#include "base/console.h"
#include "shell/cli.h"

int main(int argc, char** argv) {
  const kt::ConsoleOutputSetup console;
  return kt::shell::runMain(argc, argv);
}
