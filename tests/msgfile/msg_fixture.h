// Message file fixtures: a temporary folder mapped as drive C, files put in and
// read back as bytes, and runs that end in a fatal stop turned into its message.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos/dos.h"
#include "support/fatal.h"
#include "support/recovery.h"
#include "tests/common/temp_dir.h"

namespace msgfile_testing {

// The message of the fatal stop that action ends with, or "" when it returns.
template <typename Action>
std::string stop_message_of(Action action) {
  recovery_point_scope recovery;
  try {
    action();
  } catch (const recovery_return& stop) {
    EXPECT_EQ(stop.status, fatal_exit_status);
    return last_fatal_message();
  }
  return "";
}

class drive_c_folder {
 public:
  drive_c_folder() {
    setenv("DOS_DRIVE_C", folder_.path().c_str(), 1);
    dos_reload_settings();
  }
  drive_c_folder(const drive_c_folder&) = delete;
  drive_c_folder& operator=(const drive_c_folder&) = delete;

  void put(const std::string& name, const std::string& bytes) { testing_support::write_file(folder_ / name, bytes); }
  std::string get(const std::string& name) const { return testing_support::read_file(folder_ / name); }
  bool has(const std::string& name) const { return std::filesystem::exists(folder_ / name); }
  void remove(const std::string& name) { std::filesystem::remove(folder_ / name); }
  std::filesystem::path host_path(const std::string& name) const { return folder_ / name; }

 private:
  testing_support::temp_dir folder_;
};

}  // namespace msgfile_testing
