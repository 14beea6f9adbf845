#include "shell/cli.h"

int main(int argc, char** argv) { return kt::shell::runMain(argc, argv); }
