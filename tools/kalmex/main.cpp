// kalmex NAME: compiles NAME.MSG and every other message file of the current
// folder whose compiled file is missing or not stamped as its source, into the
// compiled files (.mcv) that the host reads.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "hostfiles/host_folder.h"
#include "platform/ascii/ascii.h"
#include "support/recovery.h"
#include "tools/kalmex/compile_message_file.h"

namespace {

constexpr int usage_exit_status = 2;

const char usage_text[] =
    "Usage: kalmex NAME\n"
    "\n"
    "Compiles NAME.MSG of the current folder, and every other .MSG there whose\n"
    "compiled file is missing or older, into the host's compiled message files:\n"
    "QELVO.MSG gives qelvo.mcv. A compiled file carries its source's time stamp;\n"
    "it counts as current while the two stamps are equal.\n"
    "\n"
    "A fault names the file and the option and leaves the earlier compiled file\n"
    "as it was. Exit status: 0 when every file is compiled or current; 70 when\n"
    "a file could not be compiled; 2 wrong arguments.\n";

bool is_current(const std::string& source, const std::string& compiled) {
  std::error_code error;
  return !compiled.empty() &&
         std::filesystem::last_write_time(compiled, error) == std::filesystem::last_write_time(source, error) && !error;
}

// Compiles one file; false (its message is on standard error) when it stopped.
bool compile(const std::string& folder, const std::string& name) {
  const std::string target = (std::filesystem::path(folder) / compiled_name(name)).string();
  const std::string earlier = find_in_folder(folder, compiled_name(name));
  recovery_point_scope recovery;
  try {
    write_compiled_file(read_message_file(name), (std::filesystem::path(folder) / name).string(), target);
  } catch (const recovery_return&) {
    std::fprintf(stderr, "kalmex: %s is not compiled; %s is left as it was\n", name.c_str(),
                 earlier.empty() ? compiled_name(name).c_str() : std::filesystem::path(earlier).filename().c_str());
    return false;
  }
  // DOS sees one name in any letter case: an earlier file in another case goes.
  if (!earlier.empty() && earlier != target) std::filesystem::remove(earlier);
  std::printf("kalmex: %s -> %s\n", name.c_str(), compiled_name(name).c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage_text, stdout);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '\0' || std::strpbrk(argv[1], "/\\:.") != nullptr) {
    std::fputs(usage_text, stderr);
    return usage_exit_status;
  }
  // A file size limit then fails the write with an error instead of a signal.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::string folder = std::filesystem::current_path().string();
  const std::string main_name = std::string(argv[1]) + ".MSG";
  bool all_compiled = true;
  const std::string main_path = find_in_folder(folder, main_name);
  if (main_path.empty()) {
    std::fprintf(stderr, "kalmex: %s is not in %s\n", upper_ascii(main_name).c_str(), folder.c_str());
    all_compiled = false;
  }
  for (const std::string& name : files_with_extension(folder, ".MSG")) {
    const std::string path = (std::filesystem::path(folder) / name).string();
    const bool is_main = path == main_path;
    if (is_main || !is_current(path, find_in_folder(folder, compiled_name(name))))
      all_compiled = compile(folder, name) && all_compiled;
  }
  return all_compiled ? 0 : fatal_exit_status;
}
