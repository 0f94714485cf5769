// Headless installer runs in sandboxes.
#include "tests/installer/installer_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/installer/release_fixture.h"

// Runs the installer as a child process inside a temporary folder tree that stands for drives A
// and C, then turns the files it leaves into an installer_run. start() builds the environment and
// forks, finish() waits for the child and parses its output, and run() does both for a fixed key
// script. For keys fed while it runs, the order is start_with_key_file(),
// wait_until_waiting_for_keys() before looking at the dumps, then finish(). These share child_,
// the process id, which is above zero only while a child has still to be reaped.
extern char** environ;

namespace installer_testing {

namespace fs = std::filesystem;

namespace {

// A final newline adds no empty line: "a\nb\n" gives two lines, and empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The dump file: "=== heading", 25 glyph rows, "--- attributes", 25 rows,
// "--- cursor column C row R type SS/EE".
std::vector<screen_dump> parse_dumps(const std::string& text) {
  std::vector<screen_dump> dumps;
  const std::vector<std::string> lines = lines_of(text);
  size_t at = 0;
  while (at < lines.size()) {
    if (lines[at].rfind("=== ", 0) != 0) {
      ++at;
      continue;
    }
    screen_dump dump;
    dump.heading = lines[at].substr(4);
    ++at;
    // Rows are taken by count, not by content, so a screen row that itself begins with "=== "
    // stays part of the screen.
    for (int row = 0; row < 25 && at < lines.size(); ++row) dump.rows.push_back(lines[at++]);
    if (at < lines.size() && lines[at] == "--- attributes") ++at;
    for (int row = 0; row < 25 && at < lines.size(); ++row) dump.attributes.push_back(lines[at++]);
    if (at < lines.size() && lines[at].rfind("--- cursor", 0) == 0) {
      unsigned column = 0, row = 0;
      char type[16] = "";
      // The width 15 leaves room for the terminating zero in type. Unless all three values parse,
      // the cursor fields keep their defaults of -1 and empty.
      if (std::sscanf(lines[at].c_str(), "--- cursor column %u row %u type %15s", &column, &row, type) == 3) {
        dump.cursor_column = static_cast<int>(column);
        dump.cursor_row = static_cast<int>(row);
        dump.cursor_type = type;
      }
      ++at;
    }
    // A dump cut off in the middle, as a killed child may leave it, is dropped, so attribute_at()
    // can count on 25 rows.
    if (dump.rows.size() == 25 && dump.attributes.size() == 25) dumps.push_back(dump);
  }
  return dumps;
}

// The build's own file unless a setting names another.
fs::path built_program(const char* setting, const char* built) {
  const char* path = std::getenv(setting);
  return path != nullptr ? path : built;
}

}  // namespace

// The search runs over the joined rows, so a phrase that wraps to the next row is not found by its
// words alone.
bool screen_dump::shows(const std::string& text) const { return this->text().find(text) != std::string::npos; }

std::string screen_dump::text() const {
  std::string joined;
  for (const std::string& row : rows) joined += row + "\n";
  return joined;
}

// Each cell is two hex digits with no separator: column 3 reads characters 6 and 7, and "1F" gives
// 31. A row or column off the screen throws.
int screen_dump::attribute_at(int column, int row) const {
  return std::stoi(attributes.at(static_cast<size_t>(row)).substr(static_cast<size_t>(column) * 2, 2), nullptr, 16);
}

// The result points into dumps, so it must not outlive this installer_run. Null means that no key
// wait was dumped.
const screen_dump* installer_run::last_key_wait() const {
  for (auto dump = dumps.rbegin(); dump != dumps.rend(); ++dump) {
    if (dump->heading != "end") return &*dump;
  }
  return nullptr;
}

bool installer_run::any_dump_shows(const std::string& text) const {
  return std::any_of(dumps.begin(), dumps.end(), [&](const screen_dump& dump) { return dump.shows(text); });
}

fs::path installer_program() { return built_program("QELVO_INSTALLER", QELVO_BUILT_INSTALLER); }
fs::path pkunzip_program() { return built_program("QELVO_PKUNZIP", QELVO_BUILT_PKUNZIP); }
fs::path mergemsg_program() { return built_program("QELVO_MERGEMSG", QELVO_BUILT_MERGEMSG); }

// The paths build on root, which is declared before them and so is constructed first. The
// destination folder host is deliberately not created here.
install_sandbox::install_sandbox()
    : disk_a(root / "disk_a"), drive_c(root / "drive_c"), host(root / "drive_c" / "DRUMO") {
  fs::create_directories(disk_a);
  fs::create_directories(drive_c);
}

// Reached with a live child when a test leaves before finish(). Waiting after the kill makes sure
// the process is gone before root is destroyed.
install_sandbox::~install_sandbox() {
  if (child_ <= 0) return;
  kill(child_, SIGKILL);
  waitpid(child_, nullptr, 0);
}

void install_sandbox::add_disk(const fs::path& folder, int number, const std::string& record,
                               const std::map<std::string, std::vector<zip_member>>& archives, bool with_programs) {
  fs::create_directories(folder);
  testing_support::write_file(folder / ("DISK" + std::to_string(number) + ".DID"), record);
  for (const auto& [name, members] : archives) write_zip(folder / name, members);
  if (with_programs) {
    fs::copy_file(installer_program(), folder / "INSTALL.EXE", fs::copy_options::overwrite_existing);
    fs::copy_file(pkunzip_program(), folder / "PKUNZIP.EXE", fs::copy_options::overwrite_existing);
  }
}

void install_sandbox::start(const std::map<std::string, std::string>& key_settings) {
  std::map<std::string, std::string> settings;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Inherited settings of these kinds are dropped so that the caller's shell cannot change the
    // run, for instance with a PC_KEYS of its own beside a key file.
    if (text.rfind("DOS_", 0) == 0 || text.rfind("PC_", 0) == 0 || text.rfind("COMSPEC=", 0) == 0) continue;
    const size_t equals = text.find('=');
    if (equals != std::string::npos) settings[text.substr(0, equals)] = text.substr(equals + 1);
  }
  settings["PC_BACKEND"] = "headless";
  settings["PC_DUMP"] = (root / "dumps.txt").string();
  settings["PC_KEYS_LEFT"] = (root / "keys_left.txt").string();
  settings["DOS_DRIVE_A"] = disk_a.string();
  settings["DOS_DRIVE_C"] = drive_c.string();
  // Later assignments replace earlier ones, so the key settings override the sandbox's values, and
  // the test's environment overrides both.
  for (const auto& [name, value] : key_settings) settings[name] = value;
  for (const auto& [name, value] : environment) settings[name] = value;
  // Results of an earlier run in this sandbox must not be read as those of the new one.
  fs::remove(root / "dumps.txt");
  fs::remove(root / "keys_left.txt");

  std::vector<std::string> texts;
  for (const auto& [name, value] : settings) texts.push_back(name + "=" + value);
  std::vector<char*> child_environment;
  // Pointers are taken only once texts is complete, because a growing vector moves its strings.
  // texts must also stay alive until execve.
  for (std::string& text : texts) child_environment.push_back(text.data());
  child_environment.push_back(nullptr);
  const std::string program = (disk_a / "INSTALL.EXE").string();
  std::vector<char*> command_line{const_cast<char*>(program.c_str())};
  for (std::string& argument : arguments) command_line.push_back(argument.data());
  command_line.push_back(nullptr);
  const std::string output = (root / "stderr.txt").string();

  child_ = fork();
  if (child_ == 0) {
    // _exit skips the exit handlers and stdio buffers copied from the test process. finish()
    // reports 126 for a failed chdir and 127 for a failed execve.
    if (chdir(drive_c.c_str()) != 0) _exit(126);
    std::FILE* err = std::freopen(output.c_str(), "w", stderr);
    std::FILE* out = std::freopen("/dev/null", "w", stdout);
    std::FILE* in = std::freopen("/dev/null", "r", stdin);
    (void)err, (void)out, (void)in;
    execve(program.c_str(), command_line.data(), child_environment.data());
    _exit(127);
  }
}

installer_run install_sandbox::finish(int timeout_seconds) {
  installer_run result;
  int wait_status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  while (waitpid(child_, &wait_status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      // The blocking wait after the kill fills wait_status, so a timeout shows up as 128 + 9 =
      // 137.
      kill(child_, SIGKILL);
      waitpid(child_, &wait_status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The id is reaped and the system may reuse it, so the destructor must no longer signal it.
  child_ = -1;
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.dumps = parse_dumps(testing_support::read_file(root / "dumps.txt"));
  const std::vector<std::string> left = lines_of(testing_support::read_file(root / "keys_left.txt"));
  if (!left.empty()) result.keys_left = left[0];
  if (left.size() > 1) result.keys_folder = left[1];
  result.error_output = testing_support::read_file(root / "stderr.txt");
  return result;
}

installer_run install_sandbox::run(const std::string& keys, int timeout_seconds) {
  start({{"PC_KEYS", keys}});
  return finish(timeout_seconds);
}

void install_sandbox::start_with_key_file(const fs::path& key_file) { start({{"PC_KEY_FILE", key_file.string()}}); }

namespace {

// Bytes written to the key FIFO that the installer has not read yet.
int unread_key_bytes(const fs::path& key_file) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would block. FIONREAD only counts the
  // bytes, so no key is taken from the installer.
  const int reader = open(key_file.c_str(), O_RDONLY | O_NONBLOCK);
  if (reader < 0) return -1;
  int waiting = -1;
  if (ioctl(reader, FIONREAD, &waiting) != 0) waiting = -1;
  close(reader);
  return waiting;
}

// The process's state letter: S while it sleeps in a system call.
char process_state(const std::string& process) {
  std::ifstream stat(process + "/stat");
  std::string line;
  std::getline(stat, line);
  // The process name stands in parentheses and may itself contain blanks or ")", hence the search
  // for the last one. In "12 (A) B) S 1" the state is two characters after it.
  const size_t name_end = line.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= line.size() ? '?' : line[name_end + 2];
}

}  // namespace

bool install_sandbox::wait_until_waiting_for_keys(const fs::path& key_file, int timeout_seconds) const {
  const std::string process = "/proc/" + std::to_string(child_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    // Every key written taken first; then the system call the process is
    // blocked in, and its first argument. A process just woken by a key still
    // shows the read until it runs, so it also has to be asleep.
    const bool keys_taken = unread_key_bytes(key_file) == 0;
    long call = -1;
    long descriptor = -1;
    // For a running process this file holds the word "running". The failed extraction then stores
    // 0 in call, which is SYS_read on x86-64, but descriptor stays -1 and matches no open file.
    std::ifstream(process + "/syscall") >> call >> std::hex >> descriptor;
    std::error_code error;
    if (keys_taken && call == SYS_read &&
        fs::read_symlink(process + "/fd/" + std::to_string(descriptor), error) == key_file &&
        process_state(process) == 'S') {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string install_sandbox::host_file(const std::string& name) const {
  return testing_support::read_file(host / name);
}

bool install_sandbox::host_has(const std::string& name) const { return fs::exists(host / name); }

std::vector<std::string> install_sandbox::host_names() const {
  std::vector<std::string> names;
  if (!fs::exists(host)) return names;
  for (const auto& entry : fs::directory_iterator(host)) names.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting lets tests compare the whole list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string install_sandbox::catastrophe_log() const { return host_file("CATASTRO.TXT"); }

std::string merged_by_mergemsg(const std::string& old_text, const std::string& new_text, const std::string& language) {
  testing_support::temp_dir folder;
  testing_support::write_file(folder / "OLD.MSG", old_text);
  testing_support::write_file(folder / "NEW.MSG", new_text);
  const fs::path program = mergemsg_program();
  // An empty language adds no argument, since it is not quoted. DOS_DRIVE_C is removed so that a
  // value set in the test process does not reach the program.
  const std::string command = "cd '" + folder.path().string() + "' && env -u DOS_DRIVE_C '" + program.string() +
                              "' OLD.MSG NEW.MSG OUT.MSG " + language + " >/dev/null 2>&1";
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
  EXPECT_EQ(std::system(command.c_str()), 0);
  return testing_support::read_file(folder / "OUT.MSG");
}

}  // namespace installer_testing
