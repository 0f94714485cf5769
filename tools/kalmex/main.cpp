// kalmex NAME: compiles NAME.MSG and every other message file of the current
// folder whose compiled file is missing or not stamped as its source, into the
// compiled files (.mcv) that the host reads.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "command_line/command_line.h"
#include "hostfiles/host_folder.h"
#include "hostfiles/mcv_format.h"
#include "platform/ascii/ascii.h"
#include "support/fatal.h"
#include "support/recovery.h"
#include "tools/kalmex/compile_message_file.h"
#include "tools/kalmex/temporaries.h"

namespace {

constexpr program_description kalmex_program = {
    .name = "kalmex",
    .usage = "NAME",
    .summary =
        "Compiles NAME.MSG of the current folder, and every other .MSG there whose\n"
        "compiled file is missing or older, into the host's compiled message files:\n"
        "QELVO.MSG gives qelvo.mcv. NAME is a plain name, without a folder or an\n"
        "extension (kalmex quorvane). A compiled file carries its source's time\n"
        "stamp; it counts as current while the two stamps are equal and it reads whole.\n"
        "\n"
        "A fault names the file and the line of the option, or the file and the\n"
        "reason, and leaves the earlier compiled file as it was. Temporaries\n"
        "(.kalmex-XXXXXX) that an interrupted run left in the folder are removed first.\n",
    .options_help = "",
    .epilogue =
        "Exit status:\n"
        "  0   every file is compiled or current\n"
        "  2   a wrong option or argument\n"
        "  70  a file could not be read, compiled or written, or the folder not read\n",
    .options = {},
};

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
  name_program_in_stops(kalmex_program.name);
  command_line given;
  const int status = read_command_line(kalmex_program, argc, argv, given);
  if (status != command_line_accepted) return status;
  if (given.operands.size() != 1)
    return wrong_use(kalmex_program, "one NAME is needed; %zu given", given.operands.size());
  const char* main_base = given.operands[0];
  if (main_base[0] == '\0' || std::strpbrk(main_base, "/\\:.") != nullptr)
    return wrong_use(kalmex_program, "NAME is a plain name without a folder or an extension, not %s",
                     shown_value(main_base));
  // A file size limit then fails the write with an error instead of a signal.
  std::signal(SIGXFSZ, SIG_IGN);
  std::error_code error;
  const std::string folder = std::filesystem::current_path(error).string();
  if (error) {
    std::fprintf(stderr, "kalmex: the current folder cannot be found: %s\n", error.message().c_str());
    return fatal_exit_status;
  }
  remove_leftover_temporaries(folder);
  const std::string main_name = std::string(main_base) + ".MSG";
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
