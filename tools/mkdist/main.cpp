// mkdist: builds the release disks of a description.
//
//   mkdist [--one-folder] [--data-descriptors] [--unsafe-names] [--search FOLDER]...
//          [--installer PROGRAM] [--pkunzip PROGRAM] DESCRIPTION OUTPUT
//
// Member files are looked for beside the description, then in each --search
// folder in the order given. Without --installer or --pkunzip, the programs
// installed with mkdist are taken (QELVO_PROGRAMS_FROM_BIN from its folder);
// with none installed, mkdist stops: a disk 1 without them installs nothing.
// Errors in the description stop it with "file:line: message", other errors
// with "mkdist: file: what failed: reason"; the exit status is then 1 (2 for a
// wrong command line).
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/common/whole_file.h"
#include "tools/mkdist/release_description.h"
#include "tools/mkdist/release_disks.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: mkdist [--one-folder] [--data-descriptors] [--unsafe-names] [--search FOLDER]...\n"
               "              [--installer PROGRAM] [--pkunzip PROGRAM] DESCRIPTION OUTPUT\n");
  return 2;
}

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
  disk_options options;
  bool unsafe_names = false;
  std::vector<std::string> paths;
  std::vector<std::string> search_folders;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--one-folder") == 0) {
      options.one_folder = true;
    } else if (std::strcmp(argument, "--data-descriptors") == 0) {
      options.data_descriptors = true;
    } else if (std::strcmp(argument, "--unsafe-names") == 0) {
      unsafe_names = true;
    } else if (std::strcmp(argument, "--installer") == 0 && i + 1 < argc) {
      options.installer_path = argv[++i];
    } else if (std::strcmp(argument, "--search") == 0 && i + 1 < argc) {
      search_folders.push_back(argv[++i]);
    } else if (std::strcmp(argument, "--pkunzip") == 0 && i + 1 < argc) {
      options.pkunzip_path = argv[++i];
    } else if (argument[0] == '-') {
      return usage();
    } else {
      paths.push_back(argument);
    }
  }
  if (paths.size() != 2) return usage();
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
    std::fprintf(stderr, "%s:%d: %s\n", description_path.c_str(), description_problem.line,
                 description_problem.message.c_str());
    return 1;
  }
  disk1_record record;
  std::string error;
  if (!write_release_disks(release, paths[1], options, record, error)) {
    std::fprintf(stderr, "mkdist: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
