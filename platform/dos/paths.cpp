// DOS paths on the host: drive letters, backslashes, "." and "..", folded inside
// the drive and found without regard to letter case. Nothing above a drive's
// folder is ever reached: ".." stops at the root and links that lead out of the
// folder are not seen.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "platform/dos/dos_internal.h"
#include "platform/dos/host_calls.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The host folder of a drive, resolved, when it is there.
bool drive_root(const std::string& folder, std::string& root) {
  char resolved[PATH_MAX];
  if (dos_calls.realpath(folder.c_str(), resolved) == nullptr) return false;
  struct stat status;
  if (dos_calls.stat(resolved, &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  root = resolved;
  return true;
}

bool is_inside(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// What a lookup found: the entry DOS sees, none, or a disk the host could not read.
enum class dos_lookup { seen, unseen, unreadable };

// What a failed host call says of the entry: the disk could not be read there,
// or the entry is not there to see.
dos_lookup unseen_or_unreadable() { return errno == EIO ? dos_lookup::unreadable : dos_lookup::unseen; }

// The status DOS sees of a host entry, followed through a link only when the link
// stays inside the drive. Unseen when DOS does not see the entry: gone, a link that
// leads out or nowhere, or neither a file nor a folder.
dos_lookup visible_status(const std::string& host_path, const std::string& root, struct stat& status) {
  if (dos_calls.lstat(host_path.c_str(), &status) != 0) return unseen_or_unreadable();
  if (S_ISLNK(status.st_mode)) {
    char target[PATH_MAX];
    if (dos_calls.realpath(host_path.c_str(), target) == nullptr) return unseen_or_unreadable();
    if (!is_inside(target, root)) return dos_lookup::unseen;
    if (dos_calls.stat(target, &status) != 0) return unseen_or_unreadable();
  }
  return S_ISREG(status.st_mode) || S_ISDIR(status.st_mode) ? dos_lookup::seen : dos_lookup::unseen;
}

bool is_visible(const std::string& host_path, const std::string& root, struct stat& status) {
  return visible_status(host_path, root, status) == dos_lookup::seen;
}

// Of names DOS sees as one, the upper-case one, else the first in byte order.
bool is_preferred(const dos_entry& candidate, const dos_entry& chosen) {
  return candidate.host_name == candidate.dos_name ||
         (chosen.host_name != chosen.dos_name && candidate.host_name < chosen.host_name);
}

// A host name that DOS sees as the DOS name, compared before any host call. The
// DOS name is a valid one in upper case, so a host name that matches it
// letter case aside is valid too.
bool is_host_name_of(const char* host_name, const std::string& dos_name) {
  return same_text_ignoring_case(host_name, dos_name);
}

// The spellings of a DOS name that the host may hold: each letter in either case.
class dos_name_spellings {
 public:
  explicit dos_name_spellings(const std::string& dos_name) : dos_name_(dos_name), spelling_(dos_name) {
    for (size_t i = 0; i < dos_name.size(); ++i) {
      if (dos_name[i] >= 'A' && dos_name[i] <= 'Z') letters_.push_back(i);
    }
  }

  // A pass over a folder costs about what a failed lookup of a name the host
  // has not been asked for costs for every 800 bytes of the folder's host size
  // (on ext4: 0.18 ms for the 20 KB of 500 names and 0.27 ms for the 36 KB of
  // 1,000, against 6-7 microseconds such a lookup; one asked for again costs a
  // tenth of that, but the names looked for missing are mostly new ones, as
  // every member of a fresh installation is), so the spellings are tried when
  // they are at most one for every 1,024 bytes. An 8.3 name has at most 11
  // letters.
  bool cost_less_than_a_pass_over(const std::string& host_folder) const {
    constexpr size_t most_letters_tried = 11;
    constexpr size_t folder_bytes_a_spelling = 1024;
    if (letters_.size() > most_letters_tried) return false;
    struct stat folder;
    return dos_calls.stat(host_folder.c_str(), &folder) == 0 && folder.st_size >= 0 &&
           (size_t{1} << letters_.size()) <= static_cast<size_t>(folder.st_size) / folder_bytes_a_spelling;
  }

  size_t count() const { return size_t{1} << letters_.size(); }

  // Spelling number n in byte order, 0 being the upper-case one: upper case sorts
  // before lower, so with the first letter as the highest bit they come in order.
  const std::string& operator[](size_t n) {
    const size_t letter_count = letters_.size();
    for (size_t i = 0; i < letter_count; ++i) {
      const char letter = dos_name_[letters_[i]];
      spelling_[letters_[i]] = ((n >> (letter_count - 1 - i)) & 1) != 0 ? lower_ascii(letter) : letter;
    }
    return spelling_;
  }

 private:
  const std::string& dos_name_;
  std::string spelling_;
  std::vector<size_t> letters_;
};

// Hands each host name of a folder to take. False when the host could not
// list the folder to its end, with errno as the failed call left it: readdir
// ends a listing and fails one alike, and only errno tells them apart.
template <typename Take>
bool for_each_host_name(const std::string& host_folder, Take take) {
  DIR* folder = dos_calls.opendir(host_folder.c_str());
  if (folder == nullptr) return false;
  int failure = 0;
  for (;;) {
    errno = 0;
    const dirent* item = dos_calls.readdir(folder);
    if (item == nullptr) {
      failure = errno;
      break;
    }
    take(item->d_name);
  }
  dos_calls.closedir(folder);
  errno = failure;
  return failure == 0;
}

// The entries DOS sees under the name, found by one pass over the folder;
// unreadable when the disk could not be read for the listing or an entry.
dos_lookup entries_named_in_a_pass(const std::string& host_folder, const std::string& root, const std::string& dos_name,
                                   std::vector<dos_entry>& entries) {
  bool unreadable = false;
  const bool whole = for_each_host_name(host_folder, [&](const char* host_name) {
    if (!is_host_name_of(host_name, dos_name)) return;
    dos_entry entry{dos_name, host_name, {}};
    const dos_lookup seen = visible_status(host_folder + "/" + entry.host_name, root, entry.status);
    if (seen == dos_lookup::seen) entries.push_back(entry);
    unreadable = unreadable || seen == dos_lookup::unreadable;
  });
  if (!whole && errno == EIO) unreadable = true;
  if (!unreadable) return entries.empty() ? dos_lookup::unseen : dos_lookup::seen;
  errno = EIO;
  return dos_lookup::unreadable;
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
    letter = upper_ascii(letter);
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
  dos_name_spellings spellings(dos_name);
  std::vector<dos_entry> entries;
  if (!spellings.cost_less_than_a_pass_over(host_folder)) {
    entries_named_in_a_pass(host_folder, root, dos_name, entries);
    return entries;
  }
  // On a host that ignores letter case every spelling finds the one entry.
  for (size_t n = 0; n < spellings.count(); ++n) {
    dos_entry entry{dos_name, spellings[n], {}};
    if (is_visible(host_folder + "/" + entry.host_name, root, entry.status)) entries.push_back(entry);
  }
  return entries;
}

bool list_dos_entries(const std::string& host_folder, const std::string& root, const char pattern[packed_dos_name_length],
                      std::vector<dos_entry>& entries) {
  std::map<std::string, dos_entry> by_name;
  const bool whole = for_each_host_name(host_folder, [&](const char* host_name) {
    dos_entry entry;
    if (!dos_name_of(host_name, entry.dos_name)) return;
    char packed[packed_dos_name_length];
    pack_dos_name(entry.dos_name, packed);
    if (!packed_name_matches(packed, pattern)) return;
    entry.host_name = host_name;
    if (!is_visible(host_folder + "/" + entry.host_name, root, entry.status)) return;
    auto [place, added] = by_name.try_emplace(entry.dos_name, entry);
    if (!added && is_preferred(entry, place->second)) place->second = entry;
  });
  entries.clear();
  for (auto& [name, entry] : by_name) entries.push_back(entry);
  return whole;
}

namespace {

dos_lookup find_dos_entry(const std::string& host_folder, const std::string& root, const std::string& dos_name,
                          dos_entry& found) {
  // The upper-case name is preferred to every other spelling, so when DOS sees it
  // the folder need not be read at all.
  found = dos_entry{dos_name, dos_name, {}};
  const dos_lookup upper_case = visible_status(host_folder + "/" + dos_name, root, found.status);
  if (upper_case != dos_lookup::unseen) return upper_case;
  // Other spellings one by one, in byte order, the first DOS sees being the one
  // the listing shows; on a host that ignores letter case none is there either.
  dos_name_spellings spellings(dos_name);
  if (spellings.cost_less_than_a_pass_over(host_folder)) {
    for (size_t n = 1; n < spellings.count(); ++n) {
      const std::string& spelling = spellings[n];
      const dos_lookup seen = visible_status(host_folder + "/" + spelling, root, found.status);
      if (seen == dos_lookup::unseen) continue;
      found.host_name = spelling;
      return seen;
    }
    return dos_lookup::unseen;
  }
  std::vector<dos_entry> twins;
  const dos_lookup seen = entries_named_in_a_pass(host_folder, root, dos_name, twins);
  if (seen != dos_lookup::seen) return seen;
  found = twins.front();
  for (const dos_entry& twin : twins) {
    if (is_preferred(twin, found)) found = twin;
  }
  return dos_lookup::seen;
}

}  // namespace

int look_up_dos_entry(const std::string& host_folder, const std::string& root, const std::string& dos_name, int drive,
                      bool for_write, dos_entry& entry, bool& found) {
  for (;;) {
    const dos_lookup seen = find_dos_entry(host_folder, root, dos_name, entry);
    if (seen != dos_lookup::unreadable) {
      found = seen == dos_lookup::seen;
      return dos_ok;
    }
    if (!retry_after_host_failure("lstat", host_folder + "/" + dos_name, drive, for_write)) return dos_last_error();
  }
}

int locate_dos_parent(const char* text, bool for_write, dos_located& located) {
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
  dos_entry entry;
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    bool found = false;
    error = look_up_dos_entry(located.host_parent, located.root, names[i], located.path.drive, for_write, entry, found);
    if (error != dos_ok) return error;
    if (!found || !S_ISDIR(entry.status.st_mode)) return dos_error_path_not_found;
    located.host_parent += "/" + entry.host_name;
  }
  if (!names.empty()) located.host_name = names.back();
  return dos_ok;
}

int locate_dos_path(const char* text, bool for_write, dos_located& located) {
  const int error = locate_dos_parent(text, for_write, located);
  if (error != dos_ok) return error;
  if (located.path.names.empty()) {
    located.exists = dos_calls.stat(located.root.c_str(), &located.status) == 0;
    return dos_ok;
  }
  dos_entry entry;
  const int found_error = look_up_dos_entry(located.host_parent, located.root, located.path.names.back(),
                                            located.path.drive, for_write, entry, located.exists);
  if (found_error != dos_ok) return found_error;
  if (located.exists) {
    located.host_name = entry.host_name;
    located.status = entry.status;
  }
  return dos_ok;
}
