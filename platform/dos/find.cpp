// Find first / next (DOS functions 4Eh and 4Fh) and the transfer area they fill
// (functions 2Fh and 1Ah). The search state lives in the find block itself, so
// several searches can run at once; folders are listed afresh on every call. A
// name without wildcards is looked up as an open would look it up, not listed.
#include <cerrno>
#include <cstring>

#include "platform/dos/dos_internal.h"
#include "platform/dos/host_calls.h"

namespace {

// What the stand-in keeps in the 21 bytes of search state DOS owns.
#pragma pack(push, 1)
struct search_state {
  uint8_t drive_plus_one;  // 0: no search in this block
  char pattern[packed_dos_name_length];        // padded 8 + 3, "*" already spread into "?"
  uint8_t attributes;      // asked for
  uint16_t folder_id;      // index into the state's search folders
  uint16_t next_index;     // entry of the sorted listing to look at next
  uint8_t unused[4];
};
#pragma pack(pop)
static_assert(sizeof(search_state) == sizeof(dos_find_block::search_state));

constexpr uint8_t attributes_that_must_be_asked = dos_attribute_directory | dos_attribute_hidden | dos_attribute_system;

dos_find_block* transfer_block() {
  dos_state& state = dos();
  return static_cast<dos_find_block*>(state.transfer_area != nullptr ? state.transfer_area : state.default_transfer_area);
}

uint16_t folder_id_of(const std::string& host_folder) {
  std::vector<std::string>& folders = dos().search_folders;
  for (size_t i = 0; i < folders.size(); ++i) {
    if (folders[i] == host_folder) return static_cast<uint16_t>(i);
  }
  folders.push_back(host_folder);
  return static_cast<uint16_t>(folders.size() - 1);
}

uint8_t attribute_of(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return dos_attribute_directory;
  uint8_t attribute = dos_attribute_archive;
  if (has_read_only_attribute(status)) attribute |= dos_attribute_read_only;
  return attribute;
}

// Directory, hidden and system entries are found only where their bits are asked for.
bool is_found_with(const struct stat& status, uint8_t attributes) {
  uint8_t needs = attribute_of(status) & attributes_that_must_be_asked;
  return (needs & ~attributes) == 0;
}

// The DOS name a packed pattern without wildcards stands for: "README     " is
// README, "NMSG0001NEW" is NMSG0001.NEW.
std::string name_of_packed(const char packed[packed_dos_name_length]) {
  std::string base(packed, 8);
  std::string extension(packed + 8, 3);
  base.erase(base.find_last_not_of(' ') + 1);
  extension.erase(extension.find_last_not_of(' ') + 1);
  return extension.empty() ? base : base + "." + extension;
}

void fill_block(dos_find_block* block, const std::string& dos_name, const struct stat& status) {
  block->attribute = attribute_of(status);
  uint16_t date, time;
  packed_from_time(status.st_mtime, &date, &time);
  block->date = date;
  block->time = time;
  block->size = S_ISDIR(status.st_mode) ? 0 : status.st_size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(status.st_size);
  std::memset(block->name, 0, sizeof block->name);
  std::memcpy(block->name, dos_name.data(), dos_name.size());
}

// Continues the search of the block in the transfer area from its next index.
int continue_search(dos_find_block* block, int no_match_error) {
  search_state state;
  std::memcpy(&state, block->search_state, sizeof state);
  dos_state& dos_now = dos();
  if (state.drive_plus_one == 0 || state.folder_id >= dos_now.search_folders.size()) return dos_fail(dos_error_no_more_files);
  const std::string& folder = dos_now.search_folders[state.folder_id];
  int drive = state.drive_plus_one - 1;
  // The folder's drive root bounds the links that may be followed.
  dos_located located;
  std::string drive_text = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  if (locate_dos_path(drive_text.c_str(), false, located) != dos_ok) return dos_fail(no_match_error);
  std::vector<dos_entry> entries;
  while (!list_dos_entries(folder, located.root, state.pattern, entries)) {
    // A folder gone since the search began has nothing more to find; a listing
    // cut short is a disk error, never the folder's end.
    if (errno == ENOENT || errno == ENOTDIR) return dos_fail(no_match_error);
    if (!retry_after_host_failure("readdir", folder, drive, false)) return -1;
  }
  if (folder != located.root) {
    // DOS lists "." and ".." first in every folder but the root.
    for (const char* dot_name : {"..", "."}) {
      // The listing holds only names that match; the dots are matched here.
      char packed[packed_dos_name_length];
      pack_dos_name(dot_name, packed);
      if (!packed_name_matches(packed, state.pattern)) continue;
      dos_entry dots{dot_name, dot_name, {}};
      dos_calls.stat(folder.c_str(), &dots.status);
      entries.insert(entries.begin(), dots);
    }
  }
  for (size_t index = state.next_index; index < entries.size(); ++index) {
    const dos_entry& entry = entries[index];
    if (!is_found_with(entry.status, state.attributes)) continue;
    state.next_index = static_cast<uint16_t>(index + 1);
    std::memcpy(block->search_state, &state, sizeof state);
    fill_block(block, entry.dos_name, entry.status);
    return 0;
  }
  state.next_index = static_cast<uint16_t>(entries.size());
  std::memcpy(block->search_state, &state, sizeof state);
  return dos_fail(no_match_error);
}

}  // namespace

void* dos_get_transfer_area() { return transfer_block(); }

void dos_set_transfer_area(void* area) { dos().transfer_area = area; }

int dos_find_first(const char* pattern, uint8_t attributes) {
  dos_find_block* block = transfer_block();
  std::memset(block->search_state, 0, sizeof block->search_state);
  if (pattern == nullptr) return dos_fail(dos_error_path_not_found);
  // The folder part is an ordinary path; the last name is the pattern.
  std::string text = pattern;
  size_t split = text.find_last_of("\\/:");
  std::string folder_text = split == std::string::npos ? "." : text.substr(0, split + 1);
  if (split != std::string::npos && text[split] == ':') folder_text += ".";
  std::string name_pattern = split == std::string::npos ? text : text.substr(split + 1);
  search_state state = {};
  if (!pack_dos_pattern(name_pattern, state.pattern)) return dos_fail(dos_error_file_not_found);
  dos_located folder;
  int error = locate_dos_path(folder_text.c_str(), false, folder);
  if (error != dos_ok) return dos_fail(error == dos_error_file_not_found ? dos_error_path_not_found : error);
  if (!folder.exists || !S_ISDIR(folder.status.st_mode)) return dos_fail(dos_error_path_not_found);
  if (std::memchr(state.pattern, '?', sizeof state.pattern) == nullptr) {
    // One entry at most has the name: the block's search state stays empty, so
    // find next has nothing more to find.
    dos_entry entry;
    bool found = false;
    error = look_up_dos_entry(folder.host_path(), folder.root, name_of_packed(state.pattern), folder.path.drive, false,
                              entry, found);
    if (error != dos_ok) return dos_fail(error);
    if (!found || !is_found_with(entry.status, attributes)) return dos_fail(dos_error_file_not_found);
    fill_block(block, entry.dos_name, entry.status);
    return 0;
  }
  state.drive_plus_one = static_cast<uint8_t>(folder.path.drive + 1);
  state.attributes = attributes;
  state.folder_id = folder_id_of(folder.host_path());
  std::memcpy(block->search_state, &state, sizeof state);
  return continue_search(block, dos_error_file_not_found);
}

int dos_find_next() { return continue_search(transfer_block(), dos_error_no_more_files); }
