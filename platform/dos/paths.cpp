// DOS paths on the host: drive letters, backslashes, "." and "..", folded inside
// the drive and found without regard to letter case. Nothing above a drive's
// folder is ever reached: ".." stops at the root and links that lead out of the
// folder are not seen.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/dos/dos_internal.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The host folder of a drive, resolved, when it is there.
bool drive_root(const std::string& folder, std::string& root) {
  char resolved[PATH_MAX];
  if (realpath(folder.c_str(), resolved) == nullptr) return false;
  struct stat status;
  if (stat(resolved, &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  root = resolved;
  return true;
}

bool is_inside(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

const dos_entry* find_entry(const std::vector<dos_entry>& entries, const std::string& dos_name) {
  for (const dos_entry& entry : entries) {
    if (entry.dos_name == dos_name) return &entry;
  }
  return nullptr;
}

// The entry of a host name when DOS sees it: an 8.3 name, a file or folder, a
// link only when it stays inside the drive.
bool visible_entry(const std::string& host_folder, const std::string& root, const char* host_name, dos_entry& entry) {
  if (!dos_name_of(host_name, entry.dos_name)) return false;
  entry.host_name = host_name;
  std::string full = host_folder + "/" + entry.host_name;
  if (lstat(full.c_str(), &entry.status) != 0) return false;
  if (S_ISLNK(entry.status.st_mode)) {
    char target[PATH_MAX];
    if (realpath(full.c_str(), target) == nullptr || !is_inside(target, root)) return false;
    if (stat(target, &entry.status) != 0) return false;
  }
  return S_ISREG(entry.status.st_mode) || S_ISDIR(entry.status.st_mode);
}

}  // namespace

int fold_dos_path(const char* text, dos_path& path) {
  if (text == nullptr || text[0] == '\0' || std::strlen(text) > dos_max_path_input) return dos_error_path_not_found;
  dos_state& state = dos();
  const char* rest = text;
  path = dos_path{};
  path.drive = state.current_drive;
  if (text[1] == ':') {
    char letter = text[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return dos_error_invalid_drive;
    path.drive = letter - 'A';
    rest = text + 2;
  }
  if (state.drives[path.drive].folder.empty()) return dos_error_invalid_drive;
  if (is_separator(rest[0])) {
    ++rest;
  } else {
    path.names = state.drives[path.drive].current;
  }
  while (*rest != '\0') {
    const char* end = rest;
    while (*end != '\0' && !is_separator(*end)) ++end;
    std::string name(rest, end);
    bool is_last = *end == '\0' || end[1] == '\0';
    if (name.empty()) return dos_error_path_not_found;  // two separators in a row
    if (name == "..") {
      if (!path.names.empty()) path.names.pop_back();
    } else if (name != ".") {
      std::string dos_name;
      if (!dos_name_of(name, dos_name)) return is_last ? dos_error_file_not_found : dos_error_path_not_found;
      path.names.push_back(dos_name);
    }
    if (*end == '\0') break;
    if (end[1] == '\0') path.trailing_separator = true;
    rest = end + 1;
  }
  if (dos_path_text(path.drive, path.names).size() > dos_max_resolved_path) return dos_error_path_not_found;
  return dos_ok;
}

std::string dos_path_text(int drive, const std::vector<std::string>& names) {
  std::string text = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += '\\';
    text += names[i];
  }
  return text;
}

std::string dos_located::host_path() const {
  return host_name.empty() ? host_parent : host_parent + "/" + host_name;
}

std::vector<dos_entry> dos_entries_named(const std::string& host_folder, const std::string& root,
                                         const std::string& dos_name) {
  std::vector<dos_entry> entries;
  DIR* folder = opendir(host_folder.c_str());
  if (folder == nullptr) return entries;
  while (const dirent* item = readdir(folder)) {
    dos_entry entry;
    if (visible_entry(host_folder, root, item->d_name, entry) && entry.dos_name == dos_name) entries.push_back(entry);
  }
  closedir(folder);
  return entries;
}

std::vector<dos_entry> list_dos_entries(const std::string& host_folder, const std::string& root) {
  std::map<std::string, dos_entry> by_name;
  DIR* folder = opendir(host_folder.c_str());
  if (folder == nullptr) return {};
  while (const dirent* item = readdir(folder)) {
    dos_entry entry;
    if (!visible_entry(host_folder, root, item->d_name, entry)) continue;
    auto [place, added] = by_name.try_emplace(entry.dos_name, entry);
    // Of names DOS sees as one, the upper-case one, else the first in byte order.
    bool better = entry.host_name == entry.dos_name ||
                  (place->second.host_name != place->second.dos_name && entry.host_name < place->second.host_name);
    if (!added && better) place->second = entry;
  }
  closedir(folder);
  std::vector<dos_entry> entries;
  for (auto& [name, entry] : by_name) entries.push_back(entry);
  return entries;
}

int locate_dos_path(const char* text, bool for_write, dos_located& located) {
  located = dos_located{};
  int error = fold_dos_path(text, located.path);
  if (error != dos_ok) return error;
  const std::string& folder = dos().drives[located.path.drive].folder;
  while (!drive_root(folder, located.root)) {
    if (raise_critical_error(located.path.drive, for_write, dos_critical_error_not_ready) != dos_critical_retry) {
      return dos_error_not_ready;
    }
  }
  const std::vector<std::string>& names = located.path.names;
  located.host_parent = located.root;
  if (names.empty()) {
    located.exists = stat(located.root.c_str(), &located.status) == 0;
    return dos_ok;
  }
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    std::vector<dos_entry> entries = list_dos_entries(located.host_parent, located.root);
    const dos_entry* entry = find_entry(entries, names[i]);
    if (entry == nullptr || !S_ISDIR(entry->status.st_mode)) return dos_error_path_not_found;
    located.host_parent += "/" + entry->host_name;
  }
  std::vector<dos_entry> entries = list_dos_entries(located.host_parent, located.root);
  const dos_entry* entry = find_entry(entries, names.back());
  located.host_name = entry != nullptr ? entry->host_name : names.back();
  located.exists = entry != nullptr;
  if (entry != nullptr) located.status = entry->status;
  return dos_ok;
}
