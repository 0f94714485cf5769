// The host's globals and operations that a loaded module resolves from this
// program, each in the host's own terms.
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "host/formatted_text.h"
#include "host/global_commands.h"
#include "host/host_clock.h"
#include "hostfiles/host_folder.h"
#include "host/host_state.h"
#include "host/operator_log.h"
#include "host/visible_text.h"
#include "platform/ascii/ascii.h"

// Backs the functions a module calls with the one state the_host and a few exported globals.
// Message files are selected on a stack, and lookups by number read the file on top. Output
// gathers in pending_output, host_send_output copies it to a channel, and it stays there until
// host_end_output. Account changes go to the account store and return through
// account_operation_done, which reports failures. host_parse_input must run before
// host_restore_input, because it sets the length that the rejoin uses.
host_state the_host;

extern "C" {
int16_t host_channel = 0;
int16_t host_channel_count = 0;
char host_input[host_input_size] = {};
int16_t host_input_words = 0;
const char* host_user_id = nullptr;
host_user_record* host_channel_user = nullptr;
host_global_handler host_global_handlers[] = {go_page_command, where_command};
// Taken from the table's size, so the count follows when a handler is added.
int16_t host_global_handler_count = sizeof host_global_handlers / sizeof host_global_handlers[0];
}

namespace {

// A text that stays valid for the rest of the run.
char* lasting_text(const std::string& text) {
  // A deque leaves its elements in place when it grows at the end, so pointers handed out earlier
  // stay good. A vector would move the strings, and short ones keep their characters inside the
  // object.
  the_host.lasting_texts.push_back(text);
  return the_host.lasting_texts.back().data();
}

host_message_file* selected_file() {
  // The latest selection counts; null when nothing is selected.
  return the_host.selections.empty() ? nullptr : the_host.selections.back();
}

const std::string* selected_text(int16_t number) {
  host_message_file* file = selected_file();
  return file != nullptr ? message_text(file->contents, number) : nullptr;
}

channel_state* channel_at(int16_t channel) {
  // Only the range is checked, so a vacant channel is returned too.
  if (channel < 0 || static_cast<size_t>(channel) >= the_host.channels.size()) return nullptr;
  return &the_host.channels[static_cast<size_t>(channel)];
}

// An account operation as it returns. The module takes no notice of the result,
// so a change the database refused is told to the operator; an unknown user is
// no failure of the database. HOST_TRACE shows every one, so a watcher knows what is stored.
int16_t account_operation_done(int16_t result, const char* operation, const std::string& arguments) {
  const std::string call = std::string(operation) + "(" + arguments + ")";
  if (result == 0 && !the_host.accounts.last_error.empty())
    report_operator_notice(the_host.folder, the_host.console, "account database",
                           call + " failed (" + the_host.accounts.last_error + ")");
  if (the_host.trace && the_host.console != nullptr) {
    show_line(the_host.console, "trace: %s = %d", call.c_str(), result);
    std::fflush(the_host.console);
  }
  return result;
}

void record_channel_call(int16_t channel, const std::string& call) {
  if (channel_state* state = channel_at(channel)) state->channel_calls.push_back(call);
}

std::string number_list(std::initializer_list<int> numbers) {
  std::string text;
  for (int number : numbers) text += (text.empty() ? "" : ", ") + std::to_string(number);
  return text;
}

// A decimal amount: optional sign, digits, inside 32 bits, nothing else.
bool parse_amount(const char* text, int32_t& amount) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise refuse a good number.
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  // The value is read in a wider type so that the 32-bit limit can be tested: "2147483648" parses
  // but is refused, and so is "12x" for what follows the digits.
  if (errno != 0 || *end != '\0' || end == text || value < INT32_MIN || value > INT32_MAX) return false;
  amount = static_cast<int32_t>(value);
  return true;
}

}  // namespace

extern "C" {

const char* host_read_module_name(const char* file) {
  module_definition definition;
  const std::string path = find_in_folder(the_host.folder, file);
  // Preset for the case where the path is empty, as read_module_definition is then not called and
  // gives no reason.
  std::string reason = "file not found";
  if (path.empty() || !read_module_definition(path, definition, reason)) {
    report_operator_notice(the_host.folder, the_host.console, std::string("module definition ") + file, reason);
    // The caller gets an empty text, not null, after a failure.
    return lasting_text("");
  }
  return lasting_text(definition.module_name);
}

int16_t host_register_module(module_record* record) {
  // A module can register only while loading points to it; at other times the operator is told and
  // the module gets -1.
  if (the_host.loading == nullptr) {
    report_operator_notice(the_host.folder, the_host.console, "module registered outside its init", record->name);
    return -1;
  }
  the_host.loading->record = record;
  // The number is the module's index in the_host.modules, so loading must point into that vector:
  // the third element gives 2.
  the_host.loading->number = static_cast<int16_t>(the_host.loading - the_host.modules.data());
  return the_host.loading->number;
}

host_message_file* host_open_message_file(const char* name) {
  auto file = std::make_unique<host_message_file>();
  file->contents.file_name = name;
  std::string reason;
  // A reason can also come with a successful load, and it is reported as well. Either way the file
  // is kept and its handle returned, so the module does not get null.
  if (!load_message_file(find_in_folder(the_host.folder, name), the_host.language, file->contents, reason) ||
      !reason.empty())
    report_operator_notice(the_host.folder, the_host.console, std::string("message file ") + name, reason);
  if (the_host.loading != nullptr) the_host.loading->message_files.push_back(name);
  // Each file is held by its own pointer, so the handle given to the module stays valid when this
  // vector grows.
  the_host.message_files.push_back(std::move(file));
  return the_host.message_files.back().get();
}

void host_close_message_file(host_message_file* file) {
  // Every selection of the file goes before the file is destroyed, or the stack would keep a
  // dangling pointer. If it was on top, the selection below it becomes current.
  std::erase(the_host.selections, file);
  std::erase_if(the_host.message_files, [file](const auto& open) { return open.get() == file; });
}

// The same file may be on the stack more than once; each restore takes off one entry.
void host_select_message_file(host_message_file* file) { the_host.selections.push_back(file); }

void host_restore_message_file(void) {
  // A restore without a selection does nothing.
  if (!the_host.selections.empty()) the_host.selections.pop_back();
}

int16_t host_read_yes_no_option(int16_t number) { return is_yes(selected_text(number)) ? 1 : 0; }

char* host_read_text_option(int16_t number) {
  const std::string* text = selected_text(number);
  // A missing option reads as an empty text. Each call stores another text for the rest of the
  // run.
  return lasting_text(text != nullptr ? *text : "");
}

// Cuts white space at both ends, so a blank option reads as empty.
void host_normalize_text(char* text) {
  // The tail is cut first, then the rest moves to the front: "  yes " becomes "  yes", then "yes".
  // The two ranges overlap, which memmove allows, and the added 1 carries the NUL along.
  size_t end = std::strlen(text);
  while (end > 0 && is_trailing_blank(text[end - 1])) --end;
  text[end] = '\0';
  const char* first = text;
  while (is_white_space(*first)) ++first;
  std::memmove(text, first, std::strlen(first) + 1);
}

// The host's own handling of a status event needs nothing from the module.
int16_t host_default_status(void) { return 0; }

void host_restore_input(void) { rejoin_input(host_input, the_host.input_length); }

// Keeps the length as well as the word count, since after the split the first NUL no longer marks
// the end of the line.
void host_parse_input(void) { host_input_words = split_input(host_input, the_host.input_length); }

int16_t host_change_class(const char* user_id, int16_t perm, const char* class_name, int16_t msg, int16_t days) {
  // The store takes these values in another order than this function: class name before perm, and
  // days before msg.
  const bool changed = account_change_class(the_host.accounts, user_id, class_name, perm, days, msg);
  return account_operation_done(changed, "host_change_class",
                std::string(user_id) + ", " + std::to_string(perm) + ", " + class_name + ", " + number_list({msg, days}));
}

int16_t host_give_key(const char* user_id, const char* key) {
  return account_operation_done(account_give_key(the_host.accounts, user_id, key), "host_give_key",
                std::string(user_id) + ", " + key);
}

int16_t host_remove_key(const char* user_id, const char* key) {
  return account_operation_done(account_remove_key(the_host.accounts, user_id, key), "host_remove_key",
                std::string(user_id) + ", " + key);
}

int16_t host_user_has_key(const char* key) {
  // With no current user the answer is 0 and the store is not asked.
  return host_user_id != nullptr && account_has_key(the_host.accounts, host_user_id, key) ? 1 : 0;
}

int16_t host_post_credits(const char* user_id, const char* amount, int16_t flag) {
  int32_t value = 0;
  // An amount that does not parse is reported here and does not reach the account store; null is
  // shown as an empty detail.
  if (!parse_amount(amount, value)) {
    report_operator_notice(the_host.folder, the_host.console, "credit amount is no number", amount ? amount : "");
    return 0;
  }
  // Gives a stamp such as "03/05/24 13:45:30", with even seconds because the packed time holds
  // them halved.
  const std::string posted_at = date_text(packed_date_now()) + " " + time_text(packed_time_now());
  return account_operation_done(account_post_credits(the_host.accounts, user_id, value, flag, posted_at), "host_post_credits",
                std::string(user_id) + ", " + amount + ", " + std::to_string(flag));
}

const char* host_format_text(const char* format, ...) {
  static std::string text;  // valid until the next call, as the module expects
  text.clear();
  va_list arguments;
  va_start(arguments, format);
  append_formatted(text, format, arguments);
  va_end(arguments);
  return text.data();
}

const char* host_long_to_text(int32_t value) {
  static char text[12];  // "-2147483648" and its NUL
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

// The text is output as it stands: a message text is never a format.
void host_prepare_message(int16_t number) {
  const std::string* text = selected_text(number);
  // A missing text leaves the pending output unchanged; the notice names the selected file, or
  // says that there is none.
  if (text == nullptr) {
    host_message_file* file = selected_file();
    report_operator_notice(the_host.folder, the_host.console, "message text missing",
                           (file ? file->contents.file_name : std::string("no message file")) + " option " +
                               std::to_string(number));
    return;
  }
  the_host.pending_output += *text;
}

void host_prepare_text(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // Adds to what is already pending, so several calls build up one output.
  append_formatted(the_host.pending_output, format, arguments);
  va_end(arguments);
}

void host_send_output(int16_t channel) {
  // The pending output is copied, not cleared, so the same text can go to several channels before
  // host_end_output. A channel out of range is skipped.
  if (channel_state* state = channel_at(channel)) state->seen += the_host.pending_output;
}

void host_end_output(void) { the_host.pending_output.clear(); }

void host_report_notice(const char* notice, const char* detail) {
  report_operator_notice(the_host.folder, the_host.console, notice, detail);
}

uint16_t host_current_date(void) { return packed_date_now(); }
uint16_t host_current_time(void) { return packed_time_now(); }

const char* host_date_text(uint16_t date) {
  // The module gets a plain pointer, so the text is copied into a buffer that the next call
  // overwrites. The time has a buffer of its own, so one date and one time can be used together.
  static char text[16];
  std::snprintf(text, sizeof text, "%s", date_text(date).c_str());
  return text;
}

const char* host_time_text(uint16_t time) {
  static char text[16];
  std::snprintf(text, sizeof text, "%s", time_text(time).c_str());
  return text;
}

// The channel library's calls: the host keeps them in the channel's record.
void host_channel_op1(int16_t channel, int16_t a, int16_t b, int16_t c, const char* text) {
  // Kept as readable text, for example host_channel_op1(2, 0, 1, 5, "x"); a null text shows as "".
  record_channel_call(channel, "host_channel_op1(" + number_list({channel, a, b, c}) + ", \"" +
                                   (text ? text : "") + "\")");
}
void host_channel_op2(int16_t channel, int16_t a) {
  record_channel_call(channel, "host_channel_op2(" + number_list({channel, a}) + ")");
}
void host_channel_op3(int16_t channel) { record_channel_call(channel, "host_channel_op3(" + number_list({channel}) + ")"); }
void host_channel_op4(int16_t channel) { record_channel_call(channel, "host_channel_op4(" + number_list({channel}) + ")"); }
void host_channel_op5(int16_t channel, int16_t a) {
  record_channel_call(channel, "host_channel_op5(" + number_list({channel, a}) + ")");
}

// Blocks are tracked so that the host takes back what a module still holds
// when it ends; a module keeps some for its whole run on purpose.
void* host_alloc(std::size_t size) {
  void* block = std::malloc(size);
  // A failed allocation is not tracked; the module receives the null.
  if (block != nullptr) the_host.module_blocks.insert(block);
  return block;
}

void host_free(void* block) {
  if (block == nullptr) return;
  // Taken off the list before it is freed, so the host does not free it a second time when it
  // reclaims what is left.
  the_host.module_blocks.erase(block);
  std::free(block);
}

}  // extern "C"
