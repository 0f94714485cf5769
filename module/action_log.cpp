// The action log and the forced logoff: _MR_LOGACTION appends one dated line,
// _MR_BYENOW shows a farewell text block and logs the user off the channel.
#include <cstdio>

#include "module/host.h"
#include "module/module_state.h"
#include "module/qelvo.h"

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
  std::fprintf(log, "%s %s %s [%s]\n", date, time, first, second);
  std::fclose(log);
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
