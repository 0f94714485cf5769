// The fixture of the module's tests: a fresh recording host, a fresh copy of
// libqelvo.so and a log file in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/temp_dir.h"
#include "tests/module/qelvo_library.h"
#include "tests/module/recording_host.h"

// What a forced logoff on channel 2 asks of the host, in order.
std::vector<std::string> farewell_steps(int message_number, uint32_t flags_before);

class module_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh host, a fresh copy of the library and no log file, for rows that need a first call.
  void reload_module();

  // Runs the init entry with logging to log_path(), then forgets the calls it made.
  void init_module();

  std::string log_path() const { return (folder / "ACTION.LOG").string(); }

  // The action log's lines, each without its date and time.
  std::vector<std::string> log_lines() const;

  // The host calls in order, with each action log line in place of the clock calls
  // that wrote it ("log: key give [GOLD]"). Clock, number-to-text and allocator calls are left out.
  std::vector<std::string> trace() const;

  testing_support::temp_dir folder;
  qelvo_library qelvo;
};
