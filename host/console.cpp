// The host's console (console.h).
#include "host/console.h"

#include <editline/readline.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "host/commands.h"
#include "platform/ascii/ascii.h"

namespace {

constexpr int exit_command_failed = 1;
constexpr const char* prompt = "BBS> ";

bool is_blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

bool is_quit(const std::string& line) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  const std::string word = line.substr(start, line.find_last_not_of(" \t") + 1 - start);
  return same_text_ignoring_case(word.c_str(), "quit") || same_text_ignoring_case(word.c_str(), "exit");
}

// A blank line is no command: it leaves the status as it was.
void run_line(const std::string& line, int& status) {
  if (is_blank(line)) return;
  status = run_command(line, stdout) ? 0 : exit_command_failed;
}

// A line typed at the terminal, with editing and the lines typed before it.
bool read_edited_line(std::string& line) {
  std::fflush(stdout);
  char* typed = readline(prompt);
  if (typed == nullptr) return false;
  line = typed;
  std::free(typed);
  if (!is_blank(line)) add_history(line.c_str());
  return true;
}

bool read_plain_line(bool prompting, std::string& line) {
  if (prompting) std::fputs(prompt, stdout);
  std::fflush(stdout);
  return static_cast<bool>(std::getline(std::cin, line));
}

}  // namespace

int run_console() {
  // Editing needs both ends on the terminal: the line is redrawn where it is typed.
  const bool prompting = isatty(STDIN_FILENO) == 1;
  const bool editing = prompting && isatty(STDOUT_FILENO) == 1;
  if (editing) {
    rl_readline_name = "BBS";         // the name an ~/.editrc binds keys for
    rl_bind_key('\t', rl_insert);     // a TAB separates words, as in a plain line, and completes no file name
  }
  int status = 0;
  std::string line;
  while (editing ? read_edited_line(line) : read_plain_line(prompting, line)) {
    if (is_quit(line)) return status;
    run_line(line, status);
  }
  // The end of the input (Ctrl-D) came after the prompt: the shell's prompt starts on a line of its own.
  if (prompting) std::fputs("\n", stdout);
  return status;
}

int run_command_arguments(const std::vector<const char*>& lines) {
  int status = 0;
  for (const char* line : lines) run_line(line, status);
  return status;
}
