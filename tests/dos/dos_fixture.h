// A DOS with C: and D: on fresh folders of their own, inside one sandbox folder so
// that a test can see that nothing outside the drives was touched.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/host_calls.h"
#include "tests/common/host_calls_guard.h"
#include "tests/common/temp_dir.h"

namespace testing_support {

class dos_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(c_drive());
    std::filesystem::create_directories(d_drive());
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      unsetenv((std::string("DOS_DRIVE_") + letter).c_str());
      unsetenv((std::string("DOS_FREE_") + letter).c_str());
    }
    for (const char* name : {"DOS_CLOCK", "DOS_CHILD_OUTPUT", "DOS_LOG", "COMSPEC"}) unsetenv(name);
    setenv("DOS_DRIVE_C", c_drive().c_str(), 1);
    setenv("DOS_DRIVE_D", d_drive().c_str(), 1);
    dos_reload_settings();
    // The host directory may lie in the drive that maps the test program's folder.
    dos_set_drive(3);
    dos_set_critical_error_vector(nullptr);
  }
  void TearDown() override {
    dos_set_critical_error_vector(nullptr);
  }

  std::filesystem::path c_drive() const { return sandbox / "c"; }
  std::filesystem::path d_drive() const { return sandbox / "d"; }

  // The names in a host folder, as the host has them.
  static std::set<std::string> host_names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }

  temp_dir sandbox;
  host_calls_guard host_calls;  // what a test replaces lasts until it ends
};

}  // namespace testing_support
