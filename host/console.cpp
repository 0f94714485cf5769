// The host's console (console.h).
#include "host/console.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "host/commands.h"

bool run_console() {
  const bool interactive = isatty(STDIN_FILENO);
  std::string line;
  while (true) {
    if (interactive) std::fputs("BBS> ", stdout);
    std::fflush(stdout);
    if (!std::getline(std::cin, line) || line == "quit" || line == "exit") break;
    run_command(line, stdout);
  }
  return true;
}
