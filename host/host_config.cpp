// NUVARO.CFG's language and the .MDF module definitions.
#include "host/host_config.h"

#include <filesystem>

#include "hostfiles/host_folder.h"

// Reads the host's settings and module definitions as lines of key and value. A missing or
// unreadable configuration file gives the default language, and only the unreadable one leaves a
// problem text.
std::string host_language(const std::string& folder, std::string& problem) {
  problem.clear();
  const std::string path = find_in_folder(folder, host_config_name);
  std::vector<std::string> lines;
  if (path.empty() || !read_text_lines(path, lines, problem)) return default_language;
  for (const std::string& line : lines) {
    std::string value;
    // A key with a blank value does not end the search; a later line can still give the language.
    if (line_value(line, "LNG=", value) && !(value = trim_trailing_blanks(value)).empty()) return value;
  }
  return default_language;
}

bool read_module_definition(const std::string& path, module_definition& definition, std::string& reason) {
  std::vector<std::string> lines;
  if (!read_text_lines(path, lines, reason)) return false;
  // Cleared only after a successful read, so a failed one leaves the caller's definition as it
  // was, and a key the file lacks ends up empty.
  definition = {};
  definition.file_name = std::filesystem::path(path).filename().string();
  for (const std::string& line : lines) {
    std::string value;
    if (line_value(line, "Module Name:", value))
      definition.module_name = value;
    else if (line_value(line, "Library:", value))
      definition.library = trim_trailing_blanks(value);
    else if (line_value(line, "Init Entry:", value))
      definition.init_entry = trim_trailing_blanks(value);
  }
  return true;
}

std::vector<std::string> module_definition_files(const std::string& folder) {
  return files_with_extension(folder, ".MDF");
}
