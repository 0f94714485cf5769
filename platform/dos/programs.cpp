// Running a program (DOS function 4Bh, then 4Dh for its exit status) and a command
// line through the command interpreter named by COMSPEC. Children start in the
// host folder of the current DOS folder, see the same drives, and write their
// output where DOS_CHILD_OUTPUT says (default /dev/null), never onto the screen.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/dos_internal.h"
#include "platform/dos/host_calls.h"

extern char** environ;

namespace {

// The environment handed on: ours, with every drive mapping written out so that a
// child on the same DOS layer sees the same drives.
std::vector<std::string> child_environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "DOS_DRIVE_", 10) != 0) entries.push_back(*entry);
  }
  const dos_state& state = dos();
  for (int drive = 0; drive < dos_drive_count; ++drive) {
    if (!state.drives[drive].folder.empty()) {
      entries.push_back(std::string("DOS_DRIVE_") + static_cast<char>('A' + drive) + "=" + state.drives[drive].folder);
    }
  }
  return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the host program in the current DOS folder and waits for it; its exit
// status, or -1 when it could not be started.
int run_child(const std::string& host_program, std::vector<std::string> arguments) {
  dos_located here;
  int error = locate_dos_path(".", false, here);
  if (error != dos_ok) return dos_fail(error);
  const char* output = std::getenv("DOS_CHILD_OUTPUT");
  if (output == nullptr || output[0] == '\0') output = "/dev/null";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, here.host_path().c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_APPEND, 0666);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<std::string> environment = child_environment();
  std::vector<char*> argv = pointers_to(arguments);
  std::vector<char*> envp = pointers_to(environment);
  pid_t child;
  int result = dos_calls.spawn(&child, host_program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    log_host_failure("spawn", result, host_program);
    return dos_fail(dos_error_file_not_found);
  }
  int status;
  while (dos_calls.waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return dos_fail(dos_error_invalid_function);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);  // as a shell reports a child ended by a signal
}

// The host name of the program a command word names in the current folder: the
// name itself when it has an extension, else with .COM, .EXE and .BAT in the
// order DOS tries them. Empty when there is none.
std::string program_in_current_folder(const std::string& word) {
  if (word.find_first_of("\\/:") != std::string::npos) return "";
  std::vector<std::string> candidates;
  if (word.find('.') != std::string::npos) {
    candidates.push_back(word);
  } else {
    for (const char* extension : {".COM", ".EXE", ".BAT"}) candidates.push_back(word + extension);
  }
  for (const std::string& candidate : candidates) {
    dos_located located;
    if (locate_dos_path(candidate.c_str(), false, located) == dos_ok && located.exists && S_ISREG(located.status.st_mode)) {
      return located.host_name;
    }
  }
  return "";
}

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

int dos_spawn(const char* program, const char* const argv[]) {
  dos_located located;
  int error = locate_dos_path(program, false, located);
  if (error != dos_ok) return dos_fail(error);
  if (!located.exists || !S_ISREG(located.status.st_mode)) return dos_fail(dos_error_file_not_found);
  std::vector<std::string> arguments;
  if (argv == nullptr || argv[0] == nullptr) arguments.push_back(program);
  for (int i = 0; argv != nullptr && argv[i] != nullptr; ++i) arguments.push_back(argv[i]);
  return run_child(located.host_path(), arguments);
}

int dos_system(const char* command_line) {
  const char* shell = std::getenv("COMSPEC");
  if (shell == nullptr || shell[0] == '\0') shell = "/bin/sh";
  std::string line = command_line;
  size_t start = line.find_first_not_of(' ');
  if (start != std::string::npos) {
    size_t end = line.find(' ', start);
    std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string host_name = program_in_current_folder(word);
    if (!host_name.empty()) line.replace(start, word.size(), shell_quoted("./" + host_name));
  }
  return run_child(shell, {shell, "-c", line});
}
