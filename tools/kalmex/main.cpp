// kalmex NAME: compiles NAME.MSG and every other message file of the current
// folder whose compiled file is missing or not stamped as its source, into the
// compiled files (.mcv) that the host reads.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "hostfiles/host_folder.h"
#include "hostfiles/mcv_format.h"
#include "platform/ascii/ascii.h"
#include "support/recovery.h"
#include "tools/kalmex/compile_message_file.h"
#include "tools/kalmex/temporaries.h"

namespace {

constexpr int usage_exit_status = 2;

const char usage_text[] =
    "Usage: kalmex NAME\n"
    "\n"
    "Compiles NAME.MSG of the current folder, and every other .MSG there whose\n"
    "compiled file is missing or older, into the host's compiled message files:\n"
    "QELVO.MSG gives qelvo.mcv. A compiled file carries its source's time stamp;\n"
    "it counts as current while the two stamps are equal and it reads whole.\n"
    "\n"
    "A fault names the file and the option, or the file and the reason, and\n"
    "leaves the earlier compiled file as it was. Temporaries (.kalmex-XXXXXX)\n"
    "that an interrupted run left in the folder are removed first.\n"
    "Exit status: 0 when every file is compiled or current; 70 when a file could\n"
    "not be read, compiled or written, or the folder not read; 2 wrong arguments.\n";

// Current: stamped as its source, and read whole. A damaged compiled file is
// compiled again whatever its stamp, for the host refuses it.
bool is_current(const std::string& source, const std::string& compiled) {
  std::error_code error;
  if (compiled.empty() ||
      std::filesystem::last_write_time(compiled, error) != std::filesystem::last_write_time(source, error) || error)
    return false;
  std::string bytes;
  std::string reason;
  mcv_contents contents;
  return read_file_bytes(compiled, bytes, reason) && mcv_decode(bytes, contents, reason);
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
  std::printf("kalmex: %s -> %s\n", name.c_str(), compiled_name(name).c_str());
  // DOS sees one name in any letter case: an earlier file in another case goes.
  std::error_code error;
  if (!earlier.empty() && earlier != target && !std::filesystem::remove(earlier, error) && error) {
    std::fprintf(stderr, "kalmex: cannot remove the earlier %s: %s\n",
                 std::filesystem::path(earlier).filename().c_str(), error.message().c_str());
    return false;
  }
  return true;
}

// Why the named message file is not found: a folder of its name, a folder that
// cannot be listed, or no such file.
std::string why_not_found(const std::string& folder, const std::string& name) {
  std::error_code error;
  std::filesystem::directory_iterator entry(folder, error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    if (same_text_ignoring_case(entry->path().filename().string(), name) && entry->is_directory(error))
      return "is a folder, not a message file";
  }
  if (error) return "cannot be looked for in " + folder + ": " + error.message();
  return "is not in " + folder;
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
  std::error_code error;
  const std::string folder = std::filesystem::current_path(error).string();
  if (error) {
    std::fprintf(stderr, "kalmex: the current folder cannot be found: %s\n", error.message().c_str());
    return fatal_exit_status;
  }
  remove_leftover_temporaries(folder);
  const std::string main_name = std::string(argv[1]) + ".MSG";
  bool all_compiled = true;
  const std::string main_path = find_in_folder(folder, main_name);
  if (main_path.empty()) {
    std::fprintf(stderr, "kalmex: %s %s\n", upper_ascii(main_name).c_str(), why_not_found(folder, main_name).c_str());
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
