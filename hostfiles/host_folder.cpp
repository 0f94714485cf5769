// Case-blind lookup in the host folder and the host's line reader.
#include "hostfiles/host_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ascii/ascii.h"

namespace fs = std::filesystem;

std::string find_in_folder(const std::string& folder, const std::string& name) {
  if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name == "." || name == "..") return "";
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string found = entry.path().filename().string();
    if (same_text_ignoring_case(found.c_str(), name.c_str()) && entry.is_regular_file(error)) return entry.path().string();
  }
  return "";
}

std::vector<std::string> files_with_extension(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(error) && name.size() > extension.size() &&
        ends_with_ignoring_case(name, extension))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool read_text_lines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  lines = text_lines(bytes.substr(0, bytes.find(ctrl_z)));
  return true;
}

bool line_value(const std::string& line, const char* key, std::string& value) {
  const std::string_view key_text = key;
  if (!starts_with_ignoring_case(line, key_text)) return false;
  const size_t start = line.find_first_not_of(' ', key_text.size());
  value = start == std::string::npos ? "" : line.substr(start);
  return true;
}

std::string trim_trailing_blanks(std::string text) {
  while (!text.empty() && (is_white_space(text.back()) || text.back() == ctrl_z)) text.pop_back();
  return text;
}
