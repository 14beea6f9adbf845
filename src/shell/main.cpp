/*
 * Prepares the console, the arguments and the descriptor limit, then hands the command line and
 * `runDesktop` to `runMain`.
 */
#include "base/arguments.h"
#include "base/console.h"
#include "base/process_limits.h"
#include "shell/cli.h"

int main(int argc, char** argv) {
  const kt::ConsoleOutputSetup console;
  kt::Utf8Arguments arguments(argc, argv);
  kt::raiseDescriptorLimit();
  return kt::shell::runMain(arguments.argc(), arguments.argv(), kt::shell::runDesktop);
}
