// Case-blind lookup in the host folder, and the host's reading of its own files.
#include "hostfiles/host_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/ascii/ascii.h"

namespace fs = std::filesystem;

namespace {

// Calls visit for every regular file of folder until it returns false. The
// listing's own errors end it early instead of throwing.
template <typename Visit>
void for_each_file(const std::string& folder, Visit visit) {
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    std::error_code ignored;
    // An entry whose type cannot be read is skipped without ending the listing. Symbolic links are
    // followed, so a link to a regular file counts.
    if (entry->is_regular_file(ignored) && !visit(*entry)) return;
  }
}

bool unreadable(std::string& reason, const char* why) {
  reason = std::string("cannot be read (") + why + ")";
  return false;
}

}  // namespace

std::string find_in_folder(const std::string& folder, const std::string& name) {
  if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name == "." || name == "..") return "";
  std::string path;
  for_each_file(folder, [&](const fs::directory_entry& entry) {
    // A match fills path, which makes the visit return false and ends the search. Where two names
    // differ only in case, the one the directory lists first is taken, and that order is not
    // fixed.
    if (same_text_ignoring_case(entry.path().filename().string(), name)) path = entry.path().string();
    return path.empty();
  });
  return path;
}

std::vector<std::string> files_with_extension(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  for_each_file(folder, [&](const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    // A file whose whole name is the extension does not count.
    if (name.size() > extension.size() && ends_with_ignoring_case(name, extension)) names.push_back(name);
    return true;
  });
  // Directories list their files in no fixed order. The sort compares bytes, so B.MDF comes before
  // a.MDF.
  std::sort(names.begin(), names.end());
  return names;
}

bool read_file_bytes(const std::string& path, std::string& bytes, std::string& reason) {
  bytes.clear();
  // Not blocking, so that opening a pipe returns at once and is refused below.
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) return unreadable(reason, std::strerror(errno));
  struct stat status {};
  const char* why = nullptr;
  // The open file is examined, not the path, so the check and the reads below concern the same
  // file even if the name is replaced meanwhile.
  if (fstat(file, &status) != 0)
    why = std::strerror(errno);
  else if (S_ISDIR(status.st_mode))
    why = std::strerror(EISDIR);
  else if (!S_ISREG(status.st_mode))
    why = "not a regular file";
  char buffer[65536];
  // Skipped when the check above already set why. A read broken off by a signal (EINTR) is simply
  // repeated.
  while (why == nullptr) {
    const ssize_t count = read(file, buffer, sizeof buffer);
    if (count == 0) break;
    if (count > 0)
      bytes.append(buffer, static_cast<size_t>(count));
    else if (errno != EINTR)
      why = std::strerror(errno);
  }
  // The error text was fetched before this call, which may change errno.
  close(file);
  if (why == nullptr) return true;
  // Drops what was read before the error, so a failure never leaves part of a file.
  bytes.clear();
  return unreadable(reason, why);
}

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\r\n\nb" gives "a", "" and "b". A line end at the very end of the text starts no further
  // line, so "a\n" gives one line and an empty text none.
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

bool read_text_lines(const std::string& path, std::vector<std::string>& lines, std::string& reason) {
  lines.clear();
  std::string bytes;
  if (!read_file_bytes(path, bytes, reason)) return false;
  // Without a Ctrl-Z, find gives npos and substr keeps the whole text.
  lines = text_lines(bytes.substr(0, bytes.find(ctrl_z)));
  return true;
}

// Only spaces are skipped, not tabs: key "Library:" and line "library:  X.SO" give "X.SO". A key
// with nothing after it gives an empty value and true; without the key, value keeps what it held.
bool line_value(const std::string& line, const char* key, std::string& value) {
  const std::string_view key_text = key;
  if (!starts_with_ignoring_case(line, key_text)) return false;
  const size_t start = line.find_first_not_of(' ', key_text.size());
  value = start == std::string::npos ? "" : line.substr(start);
  return true;
}

std::string trim_trailing_blanks(std::string text) {
  while (!text.empty() && is_trailing_blank(text.back())) text.pop_back();
  return text;
}
