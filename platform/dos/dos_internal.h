// What the files of the DOS stand-in share: the module-wide state, 8.3 names,
// path resolution, the critical-error loop and the host failure log. Tests include
// it for the pure functions (names, path folding).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/ascii/ascii.h"
#include "platform/dos/dos.h"

constexpr int dos_drive_count = 26;

// The longest DOS path text taken from a caller (DOS's 128-byte path buffer), and
// the longest resolved path "C:\...\NAME.EXT" (the C runtime's 80-byte path).
constexpr size_t dos_max_path_input = 127;
constexpr size_t dos_max_resolved_path = 79;

struct dos_drive {
  std::string folder;                // host folder; empty when the letter is not mapped
  std::vector<std::string> current;  // the current folder as DOS names from the root
};

struct dos_state {
  bool loaded = false;                             // settings read
  dos_drive drives[dos_drive_count];               // A: to Z:
  int current_drive = 2;                           // 0 = A
  int last_error = 0;                              // for dos_last_error()
  void* transfer_area = nullptr;                   // null: the default area below
  uint8_t default_transfer_area[128] = {};         // DOS's default area in the PSP is 128 bytes
  dos_critical_error_vector critical_vector = nullptr;  // interrupt 24h
  std::vector<std::string> search_folders;         // host folders of searches, by the id kept in find blocks
};

// The state, with the settings read on first use.
dos_state& dos();
// Sets last_error and returns -1, the failure result of most calls.
int dos_fail(int error);

// ---- 8.3 names ---------------------------------------------------------------------

// A character DOS allows in a file name.
bool is_dos_name_char(unsigned char c);
// The DOS form (upper case) of a name: 1 to 8 characters, optionally a dot and 1 to
// 3 more. False for anything else, "." and ".." included.
bool dos_name_of(const std::string& name, std::string& dos_name);
// A DOS name packed as directories and find blocks keep it: the name padded with
// blanks to 8 characters, then the extension to 3, without the dot.
constexpr size_t dos_name_base_length = 8;
constexpr size_t dos_name_extension_length = 3;
constexpr size_t packed_dos_name_length = dos_name_base_length + dos_name_extension_length;

// The packed form "NAME    EXT" of a DOS name (or of "." and "..").
void pack_dos_name(const std::string& dos_name, char packed[packed_dos_name_length]);
// The padded form of a search pattern: "*" fills the rest of its field with "?".
// False when the pattern is no 8.3 pattern.
bool pack_dos_pattern(const std::string& pattern, char packed[packed_dos_name_length]);
// A "?" matches any character or the padding.
bool packed_name_matches(const char name[packed_dos_name_length], const char pattern[packed_dos_name_length]);

// ---- Paths -------------------------------------------------------------------------

// A DOS path split and folded: the drive, and the names from its root after "." and
// ".." are applied (".." at the root stays there).
struct dos_path {
  int drive = 0;                    // 0 = A
  std::vector<std::string> names;   // DOS names from the root; empty for the root
  bool trailing_separator = false;  // the text ended in "\" (a folder is meant)
};
// 0, or the DOS error: 0x0F for a drive that is not mapped, 3 for a path that is
// too long or holds a name that is not 8.3 (2 when that name is the last).
int fold_dos_path(const char* text, dos_path& path);
std::string dos_path_text(int drive, const std::vector<std::string>& names);  // "C:\A\B"

// A path found on the host.
struct dos_located {
  dos_path path;
  std::string root;         // the drive's folder, resolved
  std::string host_parent;  // host folder holding the last name (the root for the root)
  std::string host_name;    // the entry's host name, or the new upper-case name; empty for the root
  bool exists = false;
  struct stat status = {};  // of the entry, when it exists
  std::string host_path() const;
};
// Folds the path and finds each name on the host without regard to case. The
// parent folder must exist (3 otherwise); the last name need not. A drive whose
// folder is missing raises the "not ready" critical error (for_write: as a write).
int locate_dos_path(const char* text, bool for_write, dos_located& located);
// As locate_dos_path, but the last name is not looked up: host_name is the new
// upper-case name and exists is false. For a call that looks at every entry
// under the name itself.
int locate_dos_parent(const char* text, bool for_write, dos_located& located);

// A visible entry of a host folder.
struct dos_entry {
  std::string dos_name;   // upper case 8.3
  std::string host_name;
  struct stat status;     // followed through links that stay inside the drive
};
// The entries DOS sees whose names match a packed pattern, sorted by DOS name:
// valid 8.3 names, no dot-files, no links leading out of the drive's folder. Of
// names that DOS would see as one, the upper-case one, else the first in byte
// order. Names are matched before any entry is looked at. False when the host
// could not list the folder to its end (errno tells why): the entries are then
// not all there.
bool list_dos_entries(const std::string& host_folder, const std::string& root, const char pattern[packed_dos_name_length],
                      std::vector<dos_entry>& entries);
// Every visible entry of a host folder that DOS sees under dos_name, twins in other
// letter cases included, in host order. Names are compared before any entry is
// looked at.
std::vector<dos_entry> dos_entries_named(const std::string& host_folder, const std::string& root,
                                         const std::string& dos_name);
// The entry DOS sees under one DOS name, by the rules of the listing, with as few
// host calls as DOS's own lookup: the upper-case name first, and only when DOS
// cannot see that one the other spellings one by one, in a folder big enough
// that this costs less, else a pass over the folder that looks at no entry of
// another name. A disk error of the host (EIO) is no absence, as the entry may
// be there: the critical-error handler is asked while it lasts. dos_ok with
// found telling whether DOS sees the entry, or the DOS error when the lookup is
// not retried.
int look_up_dos_entry(const std::string& host_folder, const std::string& root, const std::string& dos_name, int drive,
                      bool for_write, dos_entry& entry, bool& found);

// The read-only attribute of a file is its owner's write bit. The layer checks it
// itself, because root's writes pass the host's own check.
inline bool has_read_only_attribute(const struct stat& status) {
  return !S_ISDIR(status.st_mode) && (status.st_mode & S_IWUSR) == 0;
}

// ---- Critical errors ---------------------------------------------------------------

// Asks the critical-error handler about a disk error on a drive; returns the
// answer (retry, or fail for ignore and fail). Abort ends the program.
int raise_critical_error(int drive, bool write, uint8_t error_code);
// A host call that failed, with errno as it left it: logged, then turned into the
// DOS error, raising the critical error first where DOS would (write-protect,
// general failure). True when the handler asks for the call again; otherwise
// false with dos_last_error() set.
bool retry_after_host_failure(const char* call, const std::string& host_path, int drive, bool write);

// Before a call that changes the entries of a host folder: a folder whose owner may
// not write it is a write-protected disk, for root too. Raises the critical error
// until the handler stops asking for a retry; 0, or the write-protect error.
int wait_for_writable_folder(const std::string& host_folder, int drive);

// The DOS error of a host errno; critical_code is set for the errors DOS reports
// through interrupt 24h, else left alone.
int dos_error_of(int host_errno, bool write, int& critical_code);

// The one place that records a failed host call: the call, errno and the host
// path, appended to the file DOS_LOG names (nothing when it is not set).
void log_host_failure(const char* call, int host_errno, const std::string& host_path);

// ---- Times -------------------------------------------------------------------------

void packed_from_time(time_t moment, uint16_t* date, uint16_t* time);
time_t time_from_packed(uint16_t date, uint16_t time);
