// Entries per second through the host with the real libqelvo.so, with the
// action log on and off, and the share of the time in the module against the
// host's account store.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/host_state.h"
#include "host/session.h"
#include "hostfiles/mcv_format.h"

namespace fs = std::filesystem;

namespace {

constexpr int entries_per_run = 1000;

// Every command; GO= is reached because no BYE=YES stops the line first.
constexpr const char* line_with_go = "IV=YES SC=GOLD SP=0 SD=30 SM=2 KG=RED KT=BLUE KK=GREEN PC=10 PT=1 GO=MAIN";
// Every command; BYE=YES logs the user off, so each entry starts with a logon.
constexpr const char* line_with_bye = "IV=YES SC=GOLD SP=0 SD=30 SM=2 KG=RED KT=BLUE KK=GREEN PC=10 PT=1 BYE=YES BM=2 GO=MAIN";

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

fs::path make_folder(const fs::path& root, bool log_on) {
  const fs::path folder = root / (log_on ? "log-on" : "log-off");
  fs::create_directories(folder);
  fs::copy_file(QELVO_LIBRARY, folder / "LIBQELVO.SO", fs::copy_options::overwrite_existing);
  write_bytes(folder / "QELVO.MDF", "Module Name: Account Actions\r\nLibrary: libqelvo.so\r\nInit Entry: _INIT__MOTREL\r\n");
  mcv_contents messages;
  messages.languages = {"English/ANSI"};
  messages.options = {{"LOGON", {std::string(log_on ? "YES" : "NO")}}, {"LOGFILE", {std::string("QELVO.LOG")}}};
  for (int farewell = 0; farewell <= 10; ++farewell) messages.options.push_back({"BYE" + std::to_string(farewell), {std::string("Goodbye!\n")}});
  write_bytes(folder / "qelvo.mcv", mcv_encode(messages));
  return folder;
}

void run(const fs::path& folder, const char* label, const char* line, bool logon_each_entry) {
  std::string reason;
  if (!host_start(folder.string(), nullptr, 1, reason)) {
    std::fprintf(stderr, "cannot start: %s\n", reason.c_str());
    std::exit(1);
  }
  if (!logon_each_entry) user_logon(0, "SYSOP", reason);
  the_host.module_nanoseconds = 0;
  the_host.accounts.busy_nanoseconds = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int entry = 0; entry < entries_per_run; ++entry) {
    if (logon_each_entry) user_logon(0, "SYSOP", reason);
    entry_result result;
    if (!enter_module(0, 0, line, result, reason)) {
      std::fprintf(stderr, "entry failed: %s\n", reason.c_str());
      std::exit(1);
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The module's own time leaves out the account store calls it makes; those
  // count as the store's, with the host's own reads of the account.
  const double in_module = static_cast<double>(the_host.module_nanoseconds) / 1e9;
  const double in_store = static_cast<double>(the_host.accounts.busy_nanoseconds) / 1e9;
  std::printf("%-20s %7.0f entries/s   module %5.1f%%   account store %5.1f%%   rest of host %5.1f%%\n", label,
              entries_per_run / seconds, 100 * in_module / seconds, 100 * in_store / seconds,
              100 * (seconds - in_module - in_store) / seconds);
  host_stop();
}

}  // namespace

int main() {
  const fs::path root = fs::temp_directory_path() / ("bench-host-" + std::to_string(getpid()));
  std::printf("%d entries a run; the store syncs its log at every commit (WAL, synchronous=FULL)\n", entries_per_run);
  for (bool log_on : {true, false}) {
    const fs::path folder = make_folder(root, log_on);
    run(folder, log_on ? "GO= line, log on" : "GO= line, log off", line_with_go, false);
    run(folder, log_on ? "BYE= line, log on" : "BYE= line, log off", line_with_bye, true);
  }
  fs::remove_all(root);
  return 0;
}
