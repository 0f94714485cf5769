// screengen SOURCE HEADER DESIGN...: turns stored screen designs into the cell
// arrays of a C++ source and a header. An error in a design stops it with
// "screengen: file:line: message", a file that cannot be read or written with
// "screengen: file: what failed: reason"; either leaves neither output.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "command_line/command_line.h"
#include "tools/common/whole_file.h"
#include "tools/screengen/screen_design.h"

namespace {

// Outputs of an earlier run must not outlive a design that no longer reads.
// Only files go: an output named like a folder leaves the folder as it is.
void remove_output(const std::string& path) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT && errno != EISDIR) {
    std::fprintf(stderr, "screengen: %s: cannot be removed: %s\n", path.c_str(), std::strerror(errno));
  }
}

constexpr program_description screengen_program = {
    .name = "screengen",
    .usage = "SOURCE.cpp HEADER.h DESIGN.screen...",
    .summary =
        "Turns stored screen designs into the cell arrays of a C++ source and its\n"
        "header, for the build (cmake/Screens.cmake). A mistake in a design, or a\n"
        "file that cannot be read or written, leaves neither output.\n",
    .options_help = "",
    .epilogue =
        "Exit status:\n"
        "  0  both outputs are written\n"
        "  1  a mistake in a design (\"screengen: FILE:LINE: message\"), or a file that\n"
        "     cannot be read or written (\"screengen: FILE: what failed: reason\")\n"
        "  2  a wrong option or argument\n",
    .options = {},
};

bool write_output(const std::string& path, const std::string& text) {
  std::string reason;
  if (write_whole_file(path, text, reason)) return true;
  std::fprintf(stderr, "screengen: %s: cannot be written: %s\n", path.c_str(), reason.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  command_line given;
  const int status = read_command_line(screengen_program, argc, argv, given);
  if (status != command_line_accepted) return status;
  if (given.operands.size() < 3)
    return wrong_use(screengen_program, "SOURCE, HEADER and at least one DESIGN are needed; %zu given",
                     given.operands.size());
  const std::string source_path = given.operands[0];
  const std::string header_path = given.operands[1];
  auto fail = [&] {
    remove_output(header_path);
    remove_output(source_path);
    return 1;
  };
  std::vector<screen_design> designs;
  std::set<std::string> names;
  for (size_t index = 2; index < given.operands.size(); ++index) {
    const char* design_path = given.operands[index];
    std::string text;
    std::string reason;
    if (!read_whole_file(design_path, text, reason)) {
      std::fprintf(stderr, "screengen: %s: cannot be read: %s\n", design_path, reason.c_str());
      return fail();
    }
    screen_design design;
    design_error error;
    if (!read_screen_design(text, design_path, design, error)) {
      std::fprintf(stderr, "screengen: %s:%d: %s\n", error.file_name.c_str(), error.line, error.message.c_str());
      return fail();
    }
    if (!names.insert(design.name).second) {
      std::fprintf(stderr, "screengen: %s:1: the screen name %s is used by another design\n", design_path,
                   design.name.c_str());
      return fail();
    }
    designs.push_back(std::move(design));
  }
  std::string header_name = std::filesystem::path(header_path).filename().string();
  // A file size limit then fails the write with an error instead of a signal.
  std::signal(SIGXFSZ, SIG_IGN);
  if (!write_output(header_path, generated_header(designs)) ||
      !write_output(source_path, generated_source(designs, header_name))) {
    return fail();
  }
  return 0;
}
