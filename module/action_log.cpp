// The action log and the forced logoff: _MR_LOGACTION appends one dated line,
// _MR_BYENOW shows a farewell text block and logs the user off the channel.
#include <cstdio>

#include "module/host.h"
#include "module/module_state.h"
#include "module/qelvo.h"

namespace {

// Bytes a terminal acts on instead of showing: the control codes and DEL.
bool is_control_byte(unsigned char code) { return code < 0x20 || code == 0x7F; }

// A backslash that a reader would take as the start of an escape: one followed
// by a backslash, an "x", or a control byte (whose escape starts with one).
bool needs_doubling(const unsigned char* at) {
  return at[0] == '\\' && at[1] != '\0' && (at[1] == '\\' || at[1] == 'x' || is_control_byte(at[1]));
}

// Writes a logged text with each control byte as "\xHH", so that no text, whoever
// typed it, can end its line early or send escapes to the terminal of whoever
// reads the log. Written straight to the file: a text that grows fills no buffer.
void write_escaped(std::FILE* log, const char* text) {
  static constexpr char hex_digits[] = "0123456789ABCDEF";
  for (const auto* at = reinterpret_cast<const unsigned char*>(text); *at != '\0'; ++at) {
    if (is_control_byte(*at)) {
      std::fputc('\\', log);
      std::fputc('x', log);
      std::fputc(hex_digits[*at >> 4], log);
      std::fputc(hex_digits[*at & 0x0F], log);
      continue;
    }
    if (needs_doubling(at)) std::fputc('\\', log);
    std::fputc(*at, log);
  }
}

}  // namespace

extern "C" {

// The file is opened and closed for every line, so each line is on disk when the
// call returns and other programs may rotate the log between lines.
void _MR_LOGACTION(const char* first, const char* second) {
  if (qelvo.log_enabled != 1) return;
  std::FILE* log = std::fopen(qelvo.log_file_name, "a+t");
  if (log == nullptr) {
    // One notice for the whole run: logging stays off until the module is loaded again.
    qelvo.log_enabled = 0;
    host_report_notice("VERIVA could not open log file", qelvo.log_file_name);
    return;
  }
  const char* date = host_date_text(host_current_date());
  const char* time = host_time_text(host_current_time());
  // The line "%s %s %s [%s]\n", with the two texts escaped; the host's date and time as they are.
  std::fprintf(log, "%s %s ", date, time);
  write_escaped(log, first);
  std::fputs(" [", log);
  write_escaped(log, second);
  std::fputs("]\n", log);
  // A full disk fails the write as the file closes: the line is lost, and told
  // once, as a log that cannot be opened is.
  const bool written = !std::ferror(log);
  if (std::fclose(log) != 0 || !written) {
    qelvo.log_enabled = 0;
    host_report_notice("VERIVA could not write log file", qelvo.log_file_name);
  }
}

void _MR_BYENOW(int16_t message_number) {
  const int16_t channel = host_channel;
  host_channel_op1(channel, 0, -19, 0, "*");
  host_channel_op2(channel, 0);
  host_channel_op3(channel);
  host_channel_op4(channel);
  host_channel_op5(channel, 1);
  host_select_message_file(qelvo.message_file);
  host_prepare_message(message_number);
  host_restore_message_file();
  host_send_output(channel);
  host_end_output();
  // The host logs the user off when it sees this bit; the farewell has gone out first.
  host_channel_user->flags |= host_flag_logoff;
  host_prepare_text("");
  host_send_output(channel);
  host_end_output();
}

}  // extern "C"
