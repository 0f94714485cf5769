// screengen SOURCE HEADER DESIGN...: turns stored screen designs into the cell
// arrays of a C++ source and a header. An error in a design stops it with
// "file:line: message", a file that cannot be read or written with
// "screengen: file: what failed: reason"; either leaves neither output.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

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

bool write_output(const std::string& path, const std::string& text) {
  std::string reason;
  if (write_whole_file(path, text, reason)) return true;
  std::fprintf(stderr, "screengen: %s: cannot be written: %s\n", path.c_str(), reason.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: screengen SOURCE.cpp HEADER.h DESIGN.screen...\n");
    return 2;
  }
  const std::string source_path = argv[1];
  const std::string header_path = argv[2];
  auto fail = [&] {
    remove_output(header_path);
    remove_output(source_path);
    return 1;
  };
  std::vector<screen_design> designs;
  std::set<std::string> names;
  for (int i = 3; i < argc; ++i) {
    std::string text;
    std::string reason;
    if (!read_whole_file(argv[i], text, reason)) {
      std::fprintf(stderr, "screengen: %s: cannot be read: %s\n", argv[i], reason.c_str());
      return fail();
    }
    screen_design design;
    design_error error;
    if (!read_screen_design(text, argv[i], design, error)) {
      std::fprintf(stderr, "%s:%d: %s\n", error.file_name.c_str(), error.line, error.message.c_str());
      return fail();
    }
    if (!names.insert(design.name).second) {
      std::fprintf(stderr, "%s:1: the screen name %s is used by another design\n", argv[i], design.name.c_str());
      return fail();
    }
    designs.push_back(std::move(design));
  }
  std::string header_name = std::filesystem::path(header_path).filename().string();
  if (!write_output(header_path, generated_header(designs)) ||
      !write_output(source_path, generated_source(designs, header_name))) {
    return fail();
  }
  return 0;
}
