// screengen SOURCE HEADER DESIGN...: turns stored screen designs into the cell
// arrays of a C++ source and a header. An error in a design stops it with
// "file:line: message" and leaves neither output.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "tools/screengen/screen_design.h"

namespace {

bool read_whole_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool write_whole_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: screengen SOURCE.cpp HEADER.h DESIGN.screen...\n");
    return 2;
  }
  const std::string source_path = argv[1];
  const std::string header_path = argv[2];
  // Outputs of an earlier run must not outlive a design that no longer reads.
  auto fail = [&] {
    std::filesystem::remove(header_path);
    std::filesystem::remove(source_path);
    return 1;
  };
  std::vector<screen_design> designs;
  std::set<std::string> names;
  for (int i = 3; i < argc; ++i) {
    std::string text;
    if (!read_whole_file(argv[i], text)) {
      std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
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
  if (!write_whole_file(header_path, generated_header(designs)) ||
      !write_whole_file(source_path, generated_source(designs, header_name))) {
    std::fprintf(stderr, "screengen: cannot write %s or %s\n", header_path.c_str(), source_path.c_str());
    return fail();
  }
  return 0;
}
