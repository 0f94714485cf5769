// Headless runs of the installer program in a sandbox of its own: drive folders,
// a key script, the screen dumps and the keys left for the command interpreter.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/common/temp_dir.h"
#include "tests/installer/zip_writer.h"

namespace installer_testing {

// One screen dump: 25 rows of glyphs (UTF-8), 25 rows of attributes (hex), cursor.
struct screen_dump {
  std::string heading;                 // "key wait 3", "end"
  std::vector<std::string> rows;
  std::vector<std::string> attributes;
  int cursor_column = -1;
  int cursor_row = -1;
  std::string cursor_type;             // "06/07" underline, "20/00" hidden

  bool shows(const std::string& text) const;          // anywhere on the screen
  std::string text() const;                           // the rows joined by "\n"
  int attribute_at(int column, int row) const;
};

struct installer_run {
  int status = -1;                     // exit status; 128 + signal when killed
  std::vector<screen_dump> dumps;      // every key wait, then "end"
  std::string keys_left;               // in key-script notation, "BBS{Enter}"
  std::string keys_folder;             // the host folder they were meant for
  std::string error_output;

  const screen_dump& final_screen() const { return dumps.back(); }
  const screen_dump* last_key_wait() const;
  bool any_dump_shows(const std::string& text) const;
};

// The programs under test, from the build.
std::filesystem::path installer_program();
std::filesystem::path pkunzip_program();
std::filesystem::path mergemsg_program();

struct install_sandbox {
  install_sandbox();
  ~install_sandbox();  // a run still going is killed
  install_sandbox(const install_sandbox&) = delete;
  install_sandbox& operator=(const install_sandbox&) = delete;

  testing_support::temp_dir root;
  std::filesystem::path disk_a;        // drive A: the first source disk, with INSTALL.EXE
  std::filesystem::path drive_c;       // drive C:
  std::filesystem::path host;          // C:\DRUMO, the default destination
  std::map<std::string, std::string> environment;  // more settings for the run
  std::vector<std::string> arguments;              // the command line after the program

  // A release disk in folder: the identity file "DISK<n>.DID" with the record
  // (for disk 1) and archives. with_programs puts INSTALL.EXE and PKUNZIP.EXE there.
  void add_disk(const std::filesystem::path& folder, int number, const std::string& record,
                const std::map<std::string, std::vector<zip_member>>& archives, bool with_programs);

  installer_run run(const std::string& keys, int timeout_seconds = 120);

  // A run in the background with keys read from a file as they are needed
  // (a FIFO made by the caller); the dumps can be read while it runs.
  void start_with_key_file(const std::filesystem::path& key_file);
  // Waits until the installer is blocked reading the key file for its next key
  // (it dumps the screen only once the key has come); false after the timeout.
  bool wait_until_waiting_for_keys(const std::filesystem::path& key_file, int timeout_seconds = 60) const;
  installer_run finish(int timeout_seconds = 120);

  std::string host_file(const std::string& name) const;
  bool host_has(const std::string& name) const;
  std::vector<std::string> host_names() const;   // sorted
  std::string catastrophe_log() const;           // CATASTRO.TXT of the destination

 private:
  void start(const std::map<std::string, std::string>& key_settings);
  int child_ = -1;
};


}  // namespace installer_testing
