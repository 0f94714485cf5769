// Init, status, logon, logoff, hang-up and shutdown: the module's life with the host.
#include <cstring>

#include "module/host.h"
#include "module/module_state.h"
#include "module/qelvo.h"

namespace {

// Option numbers in the module's message file.
constexpr int16_t option_log_enabled = 1;
constexpr int16_t option_log_file_name = 2;

// Copies the host's module name, cut so that the field always ends with a NUL.
void store_module_name(const char* name) {
  char* field = qelvo.record.name;
  std::strncpy(field, name, sizeof qelvo.record.name - 1);
  field[sizeof qelvo.record.name - 1] = '\0';
}

}  // namespace

extern "C" {

void _INIT__MOTREL(void) {
  store_module_name(host_read_module_name("QELVO.MDF"));
  host_register_module(&qelvo.record);
  // The host may init a module more than once; the file stays open from the first time.
  if (qelvo.message_file == nullptr) qelvo.message_file = host_open_message_file("qelvo.mcv");
  host_select_message_file(qelvo.message_file);
  qelvo.log_enabled = host_read_yes_no_option(option_log_enabled);
  qelvo.log_file_name = host_read_text_option(option_log_file_name);
  host_normalize_text(qelvo.log_file_name);
  // A log with no name cannot be written, whatever option 1 says.
  if (qelvo.log_file_name[0] == '\0') qelvo.log_enabled = 0;
  host_restore_message_file();
}

int16_t _MR_STATUS(void) { return host_default_status(); }

int16_t _MR_LOGON(void) { return 0; }

int16_t _MR_LOGOFF(void) { return 0; }

void _MR_HANGUP(void) {}

// The working buffer of _GETARGVALUE is kept: other code may still call it.
void _MR_SHUTDOWN(void) {
  if (qelvo.message_file != nullptr) host_close_message_file(qelvo.message_file);
  qelvo.message_file = nullptr;
}

}  // extern "C"
