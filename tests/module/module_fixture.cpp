// The module test fixture: loading, logging and the merged trace of one test.
#include "tests/module/module_fixture.h"

#include <filesystem>
#include <fstream>

namespace {

// The recording host's date and time texts start every log line.
const std::string clock_prefix = "05-06-24 12:34:56 ";

// The names include the opening parenthesis, so only the exact function matches. host_current_date
// is not listed because trace() uses it to mark the place of a log line.
bool is_left_out_of_trace(const std::string& call) {
  for (const char* name : {"host_current_time(", "host_date_text(", "host_time_text(", "host_format_text(",
                           "host_long_to_text(", "host_alloc(", "host_free("}) {
    if (call.starts_with(name)) return true;
  }
  return false;
}

}  // namespace

// The two sends differ only in the flags word: the message goes out with the flags as they were,
// and the logoff bit first appears on the second send. The name mcv1 holds only while the first
// opened message file is in use.
std::vector<std::string> farewell_steps(int message_number, uint32_t flags_before) {
  return {"host_channel_op1(2, 0, -19, 0, *)",
          "host_channel_op2(2, 0)",
          "host_channel_op3(2)",
          "host_channel_op4(2)",
          "host_channel_op5(2, 1)",
          "host_select_message_file(mcv1)",
          "host_prepare_message(" + std::to_string(message_number) + ")",
          "host_restore_message_file()",
          "host_send_output(2, " + flags_text(flags_before) + ")",
          "host_end_output()",
          "host_prepare_text()",
          "host_send_output(2, " + flags_text(flags_before | host_flag_logoff) + ")",
          "host_end_output()"};
}

void module_test::SetUp() {
  reset_recording_host();
  qelvo = load_qelvo();
}

void module_test::TearDown() {
  // The library goes first, so none of its code is left holding blocks that the reset frees.
  unload_qelvo(qelvo);
  reset_recording_host();
}

// The folder stays, so log_path() keeps its value, but settings made on the recorder before this
// call are lost.
void module_test::reload_module() {
  std::filesystem::remove(log_path());
  TearDown();
  SetUp();
}

void module_test::init_module() {
  recorder.log_file_name = log_path();
  qelvo.init();
  recorder.calls.clear();
}

std::vector<std::string> module_test::log_lines() const {
  std::vector<std::string> lines;
  std::ifstream log(log_path());
  for (std::string line; std::getline(log, line);) {
    // "05-06-24 12:34:56 A [B]" becomes "A [B]". A line without the expected clock text is kept
    // and marked, so a comparison fails visibly.
    lines.push_back(line.starts_with(clock_prefix) ? line.substr(clock_prefix.size()) : "no clock: " + line);
  }
  return lines;
}

// The first date request is paired with the first line of the file, the second with the second.
// Clearing recorder.calls after a line was logged shifts that pairing, because the file is read
// from its start.
std::vector<std::string> module_test::trace() const {
  const std::vector<std::string> lines = log_lines();
  std::size_t next_line = 0;
  std::vector<std::string> merged;
  for (const std::string& call : recorder.calls) {
    if (is_left_out_of_trace(call)) continue;
    // Each written log line asks for the date exactly once.
    if (call == "host_current_date()") {
      merged.push_back(next_line < lines.size() ? "log: " + lines[next_line++] : "log: missing line");
    } else {
      merged.push_back(call);
    }
  }
  return merged;
}
