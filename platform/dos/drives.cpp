// Drives and current folders: each letter maps to a host folder (DOS_DRIVE_A to
// DOS_DRIVE_Z), C: defaults to the host's current directory, and the folder of the
// running program is always reachable (A: maps it when no drive does). DOS keeps
// one current folder per drive.
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/dos/dos_internal.h"

namespace {

dos_state state;

constexpr int drive_a = 0;
constexpr int drive_c = 2;

std::string host_current_directory() {
  std::error_code ignored;
  return std::filesystem::current_path(ignored).string();
}

std::string program_file() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  path[length] = '\0';
  return path;
}

// The DOS names leading from a drive's folder to a host folder inside it; false
// when the folder is not inside it or a step has no 8.3 name.
bool dos_names_below(const std::string& drive_folder, const std::string& host_folder, std::vector<std::string>& names) {
  std::error_code error;
  std::filesystem::path root = std::filesystem::weakly_canonical(drive_folder, error);
  std::filesystem::path target = std::filesystem::weakly_canonical(host_folder, error);
  if (error) return false;
  std::filesystem::path relative = target.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") return false;
  names.clear();
  for (const auto& step : relative) {
    if (step == ".") continue;
    std::string dos_name;
    if (!dos_name_of(step.string(), dos_name)) return false;
    names.push_back(dos_name);
  }
  return true;
}

// The drive whose folder holds a host folder, C: first; -1 when none does.
// Through dos(), so that a first DOS call asking for it maps the drives first.
int drive_holding(const std::string& host_folder, std::vector<std::string>& names) {
  const dos_state& mapped = dos();
  if (!mapped.drives[drive_c].folder.empty() && dos_names_below(mapped.drives[drive_c].folder, host_folder, names)) return drive_c;
  for (int drive = 0; drive < dos_drive_count; ++drive) {
    if (!mapped.drives[drive].folder.empty() && dos_names_below(mapped.drives[drive].folder, host_folder, names)) return drive;
  }
  return -1;
}

void load_settings() {
  state.loaded = true;
  std::string here = host_current_directory();
  for (int drive = 0; drive < dos_drive_count; ++drive) {
    std::string name = std::string("DOS_DRIVE_") + static_cast<char>('A' + drive);
    const char* setting = std::getenv(name.c_str());
    state.drives[drive] = dos_drive{};
    if (setting != nullptr && setting[0] != '\0') {
      state.drives[drive].folder = std::filesystem::absolute(setting).lexically_normal().string();
    }
  }
  if (state.drives[drive_c].folder.empty()) state.drives[drive_c].folder = here;

  std::vector<std::string> names;
  std::string program_folder = std::filesystem::path(program_file()).parent_path().string();
  if (!program_folder.empty() && drive_holding(program_folder, names) < 0 && state.drives[drive_a].folder.empty()) {
    state.drives[drive_a].folder = program_folder;
  }

  // The host's current directory is the current drive and folder where a drive holds it.
  int drive = drive_holding(here, names);
  state.current_drive = drive >= 0 ? drive : drive_c;
  if (drive >= 0) state.drives[drive].current = names;
}

// The 8.3 form a DOS program name would have: the name cut to 8 characters and
// the extension to 3, upper case.
std::string short_program_name(const std::string& host_name) {
  std::string base = host_name.substr(0, host_name.find('.'));
  std::string extension = host_name.find('.') == std::string::npos ? "" : host_name.substr(host_name.find('.') + 1);
  std::string name = upper_ascii(base.substr(0, 8));
  if (!extension.empty()) name += "." + upper_ascii(extension.substr(0, 3));
  return name;
}

bool copy_out(const std::string& text, char* buffer, int size) {
  if (buffer == nullptr || size <= 0 || text.size() + 1 > static_cast<size_t>(size)) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

dos_state& dos() {
  if (!state.loaded) load_settings();
  return state;
}

int dos_fail(int error) {
  state.last_error = error;
  return -1;
}

int dos_last_error() { return state.last_error; }

void dos_reload_settings() {
  state.search_folders.clear();
  state.transfer_area = nullptr;
  load_settings();
}

int dos_chdir(const char* path) {
  dos_located located;
  int error = locate_dos_path(path, false, located);
  if (error != dos_ok) return dos_fail(error);
  if (!located.exists || !S_ISDIR(located.status.st_mode)) return dos_fail(dos_error_path_not_found);
  dos().drives[located.path.drive].current = located.path.names;
  return 0;
}

bool dos_getcwd(char* buffer, int size) {
  const dos_state& current = dos();
  return copy_out(dos_path_text(current.current_drive, current.drives[current.current_drive].current), buffer, size);
}

int dos_get_drive() { return dos().current_drive + 1; }

bool dos_set_drive(int drive) {
  if (drive < 1 || drive > dos_drive_count || dos().drives[drive - 1].folder.empty()) return false;
  state.current_drive = drive - 1;
  return true;
}

bool dos_program_path(char* buffer, int size) {
  std::filesystem::path program = program_file();
  std::vector<std::string> names;
  int drive = drive_holding(program.parent_path().string(), names);
  if (drive < 0) return false;
  names.push_back(short_program_name(program.filename().string()));
  return copy_out(dos_path_text(drive, names), buffer, size);
}

const char* dos_current_host_folder() {
  static std::string folder;  // the result, valid until the next call
  if (!dos_host_path(".", folder)) folder.clear();
  return folder.c_str();
}

bool dos_host_path(const char* dos_path_text, std::string& host_path) {
  dos_located located;
  int error = locate_dos_path(dos_path_text, false, located);
  if (error != dos_ok) return dos_fail(error) == 0;
  host_path = located.host_path();
  return true;
}
