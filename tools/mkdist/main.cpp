// mkdist: builds the release disks of a description.
//
//   mkdist [--one-folder] [--data-descriptors] [--unsafe-names] [--search FOLDER]...
//          [--installer PROGRAM] [--pkunzip PROGRAM] DESCRIPTION OUTPUT
//
// Member files are looked for beside the description, then in each --search
// folder in the order given. Without --installer or --pkunzip, the programs
// installed with mkdist are taken (QELVO_PROGRAMS_FROM_BIN from its folder);
// with none installed, mkdist stops: a disk 1 without them installs nothing.
// Errors in the description stop it with "mkdist: file:line: message", other errors
// with "mkdist: file: what failed: reason"; the exit status is then 1 (2 for a
// wrong command line).
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "command_line/command_line.h"
#include "tools/common/whole_file.h"
#include "tools/mkdist/release_description.h"
#include "tools/mkdist/release_disks.h"

namespace {

enum option_key { one_folder_option, data_descriptors_option, unsafe_names_option, search_option,
                  installer_option, pkunzip_option };
constexpr program_option mkdist_options[] = {
    {one_folder_option, "one-folder", 0, nullptr},
    {data_descriptors_option, "data-descriptors", 0, nullptr},
    {unsafe_names_option, "unsafe-names", 0, nullptr},
    {search_option, "search", 0, "FOLDER"},
    {installer_option, "installer", 0, "PROGRAM"},
    {pkunzip_option, "pkunzip", 0, "PROGRAM"},
};

constexpr program_description mkdist_program = {
    .name = "mkdist",
    .usage = "[OPTION]... DESCRIPTION OUTPUT",
    .summary =
        "Builds the release disks that DESCRIPTION describes into OUTPUT/DISK1,\n"
        "OUTPUT/DISK2, ...: each disk's archives and DISKn.DID, and on disk 1 INSTALL.EXE,\n"
        "PKUNZIP.EXE and the record of disks, members, bytes needed and language.\n"
        "Member files are looked for beside DESCRIPTION, then in each --search folder.\n"
        "OUTPUT must be missing or an empty folder; a missing one is made.\n",
    .options_help =
        "      --one-folder      put every disk's files into OUTPUT itself\n"
        "      --data-descriptors  write the archives as stream writers do (sizes after\n"
        "                        the data)\n"
        "      --unsafe-names    let a member be called ..\\X or SUB/X (for tests)\n"
        "      --search FOLDER   look for member files in FOLDER too; may be repeated\n"
        "      --installer PROGRAM  the installer for INSTALL.EXE (default: the installed one)\n"
        "      --pkunzip PROGRAM  the pkunzip.exe for PKUNZIP.EXE (default: the installed one)\n",
    .epilogue =
        "A mistake in the description is told as \"mkdist: DESCRIPTION:LINE: message\",\n"
        "a file that cannot be used as \"mkdist: FILE: what failed: reason\".\n"
        "\n"
        "Exit status:\n"
        "  0  the disks are made\n"
        "  1  a mistake in the description, or a file that cannot be read or written\n"
        "  2  a wrong option or argument\n",
    .options = mkdist_options,
    .options_anywhere = true,
};

// Fills an empty path with the program installed as name beside mkdist; false
// after saying so when there is none.
bool take_installed_program(std::string& path, const char* name, const char* option) {
  if (!path.empty()) return true;
  std::error_code code;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", code);
  const std::filesystem::path installed = (self.parent_path() / QELVO_PROGRAMS_FROM_BIN / name).lexically_normal();
  if (!code && std::filesystem::is_regular_file(installed, code)) {
    path = installed.string();
    return true;
  }
  std::fprintf(stderr, "mkdist: no %s is installed (%s): give one with %s PROGRAM\n", name, installed.c_str(), option);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  command_line given;
  const int status = read_command_line(mkdist_program, argc, argv, given);
  if (status != command_line_accepted) return status;
  disk_options options;
  bool unsafe_names = false;
  std::vector<std::string> search_folders;
  for (const given_option& option : given.options) {
    switch (option.key) {
      case one_folder_option: options.one_folder = true; break;
      case data_descriptors_option: options.data_descriptors = true; break;
      case unsafe_names_option: unsafe_names = true; break;
      case search_option: search_folders.push_back(option.value); break;
      case installer_option: options.installer_path = option.value; break;
      case pkunzip_option: options.pkunzip_path = option.value; break;
    }
  }
  if (given.operands.size() != 2)
    return wrong_use(mkdist_program, "DESCRIPTION and OUTPUT are needed; %zu given", given.operands.size());
  const std::vector<std::string> paths(given.operands.begin(), given.operands.end());
  if (!take_installed_program(options.installer_path, "installer", "--installer") ||
      !take_installed_program(options.pkunzip_path, "pkunzip.exe", "--pkunzip")) {
    return 1;
  }
  const std::string& description_path = paths[0];

  std::string text;
  std::string reason;
  if (!read_whole_file(description_path, text, reason)) {
    std::fprintf(stderr, "mkdist: %s: cannot be read: %s\n", description_path.c_str(), reason.c_str());
    return 1;
  }
  release_description release;
  description_error description_problem;
  std::string own_folder = std::filesystem::path(description_path).parent_path().string();
  search_folders.insert(search_folders.begin(), own_folder.empty() ? "." : own_folder);
  if (!read_release_description(text, search_folders, unsafe_names, release, description_problem)) {
    std::fprintf(stderr, "mkdist: %s:%d: %s\n", description_path.c_str(), description_problem.line,
                 description_problem.message.c_str());
    return 1;
  }
  disk1_record record;
  std::string error;
  // A file size limit then fails the write with an error instead of a signal.
  std::signal(SIGXFSZ, SIG_IGN);
  if (!write_release_disks(release, paths[1], options, record, error)) {
    std::fprintf(stderr, "mkdist: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
