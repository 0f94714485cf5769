// Installations killed before every change they make to the disk (by the installer
// or by a pkunzip.exe it runs) and then run again to the end: the host folder must
// come out as an uninterrupted run leaves it, with no operator text, module name
// or disabled module lost and no file corrupted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/installer/installer_run.h"

namespace fs = std::filesystem;
using installer_testing::install_sandbox;
using installer_testing::zip_member;
using testing_support::read_file;
using testing_support::write_file;

namespace {

// The release: two archives, each with a message file and a module definition.
const std::string release_messages =
    "LANGUAGE {English/ANSI}\r\n\r\nLOGACT {YES}\r\n\r\nBYE0 {Release farewell}\r\n\r\nBYE1 {Release bye}\r\n\r\n"
    "BYE2 {A text the release adds}\r\n";
const std::string release_other_messages = "GREETING {Release greeting}\r\n\r\nNEWTEXT {Release only}\r\n";

std::vector<zip_member> first_archive() {
  return {{"QELVO.MDF", "Module Name: QELVO Account Actions\r\nLibrary: QELVO.DLL\r\n"},
          {"QELVO.MSG", release_messages},
          {"QELVO.DLL", std::string(3000, 'L')}};
}

std::vector<zip_member> second_archive() {
  return {{"OTHER.MDF", "Module Name: Other Release Name\r\nLibrary: OTHER.DLL\r\n"},
          {"OTHER.MSG", release_other_messages},
          {"QELVO.RLN", "Release notes\r\n"},
          {"QELVO.DOC", "Release documentation\r\n"}};
}

// The operator's host folder: edited texts in both message files (and a second
// language the release does not bring), the QELVO module renamed and disabled
// (.DMD), the other module renamed.
const std::map<std::string, std::string> operator_files = {
    {"NUVARO.CFG", "LNG=English/ANSI\r\n"},
    {"QELVO.MSG", "LANGUAGE {English/ANSI},{Deutsch/ANSI}\r\n\r\nLOGACT {NO}\r\n\r\n"
                  "BYE0 {Operator farewell},{Auf Wiedersehen}\r\n\r\nBYE1 {Operator bye}\r\n"},
    {"QELVO.DMD", "Module Name: Harbour Services\r\nLibrary: QELVO.DLL\r\n"},
    {"OTHER.MDF", "Module Name: Harbour Other\r\nLibrary: OTHER.DLL\r\n"},
    {"OTHER.MSG", "GREETING {Operator greeting}\r\n"},
    {"QELVO.DOC", "The operator's own notes\r\n"},
};

// What the operator must find again after any run: the texts kept by UPDATE NEW,
// and the module names, QELVO staying disabled.
const std::vector<std::pair<std::string, std::string>> operator_texts = {
    {"QELVO.MSG", "LOGACT {NO}"}, {"QELVO.MSG", "BYE0 {Operator farewell}"},
    {"QELVO.MSG", "BYE1 {Operator bye}"}, {"QELVO.MSG", ",{Auf Wiedersehen}"},
    {"OTHER.MSG", "GREETING {Operator greeting}"}};
const std::vector<std::pair<std::string, std::string>> operator_module_names = {
    {"QELVO.DMD", "Module Name: Harbour Services\r\n"}, {"OTHER.MDF", "Module Name: Harbour Other\r\n"}};

bool is_module_definition(const std::string& name) {
  return name.ends_with(".MDF") || name.ends_with(".DMD");
}

// Start box, source, destination, UPDATE NEW, leave the notes.
const std::string update_new_keys = "{Enter}{Enter}{Enter}{Down}{Enter}{Esc}";

using folder_files = std::map<std::string, std::string>;

// A whole file in one read: the folders hold the test build's pkunzip.exe, megabytes.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(fs::file_size(path), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

folder_files files_of(const fs::path& folder) {
  folder_files files;
  for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = file_bytes(entry.path());
  return files;
}

// One installation in a sandbox of its own, started in the background.
struct installation {
  installation() {
    sandbox.add_disk(sandbox.disk_a, 1, "1 8 400000 English/ANSI\r\n",
                     {{"QELVO1.ZIP", first_archive()}, {"QELVO2.ZIP", second_archive()}}, true);
    for (const auto& [name, text] : operator_files) write_file(sandbox.host / name, text);
    write_file(keys, update_new_keys);
  }

  // kill_at 0: counted, not killed. Each run counts from 1.
  void start_counted(long kill_at) {
    fs::remove(sandbox.root / "count.txt");
    sandbox.environment = {{"QELVO_KILL_COUNTER", (sandbox.root / "count.txt").string()},
                           {"QELVO_KILL_AT", std::to_string(kill_at)},
                           {"QELVO_KILL_TRACE", (sandbox.root / "trace.txt").string()}};
    sandbox.start_with_key_file(keys);
  }
  void start_plain() {
    sandbox.environment.clear();
    sandbox.start_with_key_file(keys);
  }

  std::vector<std::string> trace() const {
    std::vector<std::string> lines;
    std::istringstream in(read_file(sandbox.root / "trace.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  install_sandbox sandbox;
  fs::path keys = sandbox.root / "keys.txt";
};

struct kill_point_result {
  long number = 0;           // the change that was not made (in each killed run)
  int kills = 1;             // runs killed there one after another
  std::string change;        // what it would have been
  int killed_status = 0;     // of the killed runs: the first not killed, or the last
  int rerun_status = 0;      // of the run again
  std::string rerun_log;     // CATASTRO.TXT after it
  folder_files files;        // the host folder after the run again
};

constexpr int killed = 128 + 9;

std::string describe(const kill_point_result& point) {
  return "killed before change " + std::to_string(point.number) + " (" + point.change + ")" +
         (point.kills > 1 ? ", and the next run before its own change " + std::to_string(point.number) : "");
}

void find_lost_texts(const kill_point_result& point, const std::vector<std::pair<std::string, std::string>>& texts,
                     std::vector<std::string>& found) {
  for (const auto& [name, text] : texts) {
    const std::string shown = text.substr(0, text.find('\r'));
    const auto file = point.files.find(name);
    if (file == point.files.end()) {
      found.push_back(name + " is gone, and with it \"" + shown + "\"");
    } else if (file->second.find(text) == std::string::npos) {
      found.push_back(name + " lost \"" + shown + "\"");
    }
  }
}

// Files of the uninterrupted run that came out otherwise, of one kind or the other.
void find_differences(const kill_point_result& point, const folder_files& expected, bool definitions,
                      std::vector<std::string>& found) {
  for (const auto& [name, text] : expected) {
    if (is_module_definition(name) != definitions) continue;
    const auto file = point.files.find(name);
    if (file == point.files.end()) {
      found.push_back(name + " is missing");
    } else if (file->second != text) {
      found.push_back(name + " differs from the uninterrupted run");
    }
  }
}

// The operator's texts and every file but the module definitions.
std::vector<std::string> text_and_file_losses(const kill_point_result& point, const folder_files& expected) {
  std::vector<std::string> found;
  if (point.rerun_status != 0) {
    found.push_back("the run again ended with status " + std::to_string(point.rerun_status) + ": " + point.rerun_log);
  }
  find_lost_texts(point, operator_texts, found);
  find_differences(point, expected, false, found);
  return found;
}

// The module names and the disabled state.
std::vector<std::string> module_definition_losses(const kill_point_result& point, const folder_files& expected) {
  std::vector<std::string> found;
  find_lost_texts(point, operator_module_names, found);
  if (point.files.count("QELVO.MDF") != 0) found.push_back("QELVO.MDF exists: the disabled module is enabled");
  find_differences(point, expected, true, found);
  return found;
}

// The names under which an old message file or module definition waits; the
// next install takes one left there for the operator's version.
bool is_old_copy(const std::string& name) {
  return name.ends_with(".TTT") || name.ends_with(".TTM") || name.ends_with(".TTD");
}

std::vector<std::string> left_over(const kill_point_result& point, const folder_files& expected) {
  std::vector<std::string> names;
  for (const auto& [name, text] : point.files) {
    if (expected.count(name) == 0) names.push_back(name);
  }
  return names;
}

// Where to kill: before every change of the uninterrupted run, except the writes
// inside a run of writes to one file (a copy in 16 KB pieces), of which the
// first and the last stand for all: a part-written file is one state however
// long the part is.
std::vector<long> kill_points(const std::vector<std::string>& changes) {
  auto written_file = [&](size_t index) -> std::string {
    std::istringstream words(changes[index]);
    std::string number, program, call, name;
    words >> number >> program >> call >> name;
    return call == "write" ? program + " " + name : "";
  };
  std::vector<long> points;
  for (size_t index = 0; index < changes.size(); ++index) {
    const std::string file = written_file(index);
    const bool inside_run = !file.empty() && index > 0 && index + 1 < changes.size() &&
                            written_file(index - 1) == file && written_file(index + 1) == file;
    if (!inside_run) points.push_back(static_cast<long>(index + 1));
  }
  return points;
}

struct kill_sweep {
  std::vector<std::string> changes;       // of the uninterrupted run, "N PROGRAM CALL ..."
  folder_files expected;                  // its host folder
  std::vector<kill_point_result> results;
};

// The uninterrupted run, then each kill point, a batch of sandboxes at a time:
// killed there (kills times, each run again killed before the change of the
// same number), then run again to the end.
kill_sweep run_kill_sweep(int kills) {
  kill_sweep sweep;
  installation reference;
  reference.start_counted(0);
  const installer_testing::installer_run whole = reference.sandbox.finish();
  EXPECT_EQ(whole.status, 0) << whole.error_output;
  sweep.expected = files_of(reference.sandbox.host);
  sweep.changes = reference.trace();

  const std::vector<long> points = kill_points(sweep.changes);
  const size_t batch = std::max(4u, std::thread::hardware_concurrency());
  for (size_t first = 0; first < points.size(); first += batch) {
    const size_t count = std::min(points.size(), first + batch) - first;
    std::vector<std::unique_ptr<installation>> runs;
    for (size_t at = 0; at < count; ++at) runs.push_back(std::make_unique<installation>());
    std::vector<int> killed_statuses(count);
    for (int kill = 0; kill < kills; ++kill) {
      for (size_t at = 0; at < count; ++at) runs[at]->start_counted(points[first + at]);
      // Each run counts the same changes up to there (a failed rename counts too).
      for (size_t at = 0; at < count; ++at) {
        const int status = runs[at]->sandbox.finish().status;
        if (status != killed || kill == 0) killed_statuses[at] = status;
      }
    }
    for (auto& run : runs) run->start_plain();
    for (size_t at = 0; at < count; ++at) {
      kill_point_result point;
      point.number = points[first + at];
      point.kills = kills;
      const std::string& change = sweep.changes[static_cast<size_t>(point.number - 1)];
      point.change = change.substr(change.find(' ') + 1);
      point.killed_status = killed_statuses[at];
      point.rerun_status = runs[at]->sandbox.finish().status;
      point.rerun_log = runs[at]->sandbox.catastrophe_log();
      point.files = files_of(runs[at]->sandbox.host);
      sweep.results.push_back(point);
    }
  }
  return sweep;
}

// What every kill point of a sweep must have kept; the work files left over are told.
void expect_nothing_lost(const kill_sweep& done) {
  ASSERT_GT(done.changes.size(), 20u);
  // The uninterrupted run itself keeps what the operator had.
  const kill_point_result uninterrupted{0, 0, "none", 0, 0, "", done.expected};
  ASSERT_EQ(text_and_file_losses(uninterrupted, done.expected), std::vector<std::string>{});
  ASSERT_EQ(module_definition_losses(uninterrupted, done.expected), std::vector<std::string>{});

  std::map<std::string, std::vector<long>> left_over_after;
  for (const kill_point_result& point : done.results) {
    EXPECT_EQ(point.killed_status, killed) << describe(point) << ": a run was not killed there";
    EXPECT_EQ(text_and_file_losses(point, done.expected), std::vector<std::string>{}) << describe(point);
    // The old definition waits under a name made from the member (".TTM", or
    // ".TTD" for a disabled one) that a run again finds, as a message file's ".TTT".
    EXPECT_EQ(module_definition_losses(point, done.expected), std::vector<std::string>{}) << describe(point);
    for (const std::string& name : left_over(point, done.expected)) {
      EXPECT_FALSE(is_old_copy(name)) << describe(point) << ": " << name
                                      << " would be the old copy of the next install";
      left_over_after[name].push_back(point.number);
    }
  }
  // Work files that the run again does not clear away: no loss, but told.
  for (const auto& [name, numbers] : left_over_after) {
    std::string points;
    for (long number : numbers) points.append(" ").append(std::to_string(number));
    std::cout << "left over: " << name << " after a kill before change" << points << "\n";
  }
}

class KilledInstallation : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QELVO_INSTALLER", KILL_POINT_INSTALLER, 1);
    setenv("QELVO_PKUNZIP", KILL_POINT_PKUNZIP, 1);
  }
};

// A test a sweep: CTest runs each test in a process of its own.
TEST_F(KilledInstallation, ARunAgainAfterAKillAtAnyChangeLosesNothing) {
  expect_nothing_lost(run_kill_sweep(1));
}

// A run again that is itself killed at the same step, where it finds what the
// first one left halfway.
TEST_F(KilledInstallation, ARunAgainAfterTwoKillsAtTheSameStepLosesNothing) {
  expect_nothing_lost(run_kill_sweep(2));
}

}  // namespace
