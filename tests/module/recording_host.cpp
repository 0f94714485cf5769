// The recording host: host.h's globals and operations, each call written down.
#include "tests/module/recording_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

// The host functions take no context argument, so they all reach their answers and their record
// through this one object. Tests change it directly between calls.
recording_host recorder;

namespace {

// Message file handles are addresses of these bytes; their index names them in the record.
constexpr int message_file_capacity = 8;
// Only the addresses matter; the bytes are never read. Index 0 is never handed out, so the first
// opened file is mcv1.
char message_files[message_file_capacity];

// Packed DOS date 2024-05-06 and time 12:34:56, and the texts the host makes of them.
constexpr uint16_t packed_date = ((2024 - 1980) << 9) | (5 << 5) | 6;
// DOS time counts seconds in steps of two, so 56 is stored as 28 and doubled again when made into
// text. An odd number of seconds would not survive this.
constexpr uint16_t packed_time = (12 << 11) | (34 << 5) | (56 / 2);

// Joins the arguments as "name(a, b)"; the separator is empty before the first one. With recording
// off nothing is stored, though callers have already built their argument strings.
void record(const char* name, std::initializer_list<std::string> arguments = {}) {
  if (!recorder.recording) return;
  std::string call = std::string(name) + "(";
  const char* separator = "";
  for (const std::string& argument : arguments) {
    call += separator + argument;
    separator = ", ";
  }
  recorder.calls.push_back(call + ")");
}

// A std::string cannot be made from a null pointer, so null gets a word of its own.
std::string text_of(const char* text) { return text == nullptr ? "null" : text; }

std::string number(long value) { return std::to_string(value); }

std::string message_file_name(const host_message_file* file) {
  if (file == nullptr) return "null";
  // The distance from the array's start is the index, so the address of message_files[1] reads
  // "mcv1".
  return "mcv" + number(reinterpret_cast<const char*>(file) - message_files);
}

// A block is named by its position in recorder.blocks, which stays the same for as long as the
// block is held.
std::string block_name(const void* block) {
  for (std::size_t index = 0; index < recorder.blocks.size(); ++index) {
    if (recorder.blocks[index] == block) return "block" + number(static_cast<long>(index));
  }
  return "unknown block";
}

int16_t global_handler(int index) {
  record("global_handler", {number(index)});
  return recorder.handler_results[index];
}

// Handlers are called without arguments, so each slot needs a function of its own to tell which
// one ran.
int16_t global_handler_0() { return global_handler(0); }
int16_t global_handler_1() { return global_handler(1); }
int16_t global_handler_2() { return global_handler(2); }
int16_t global_handler_3() { return global_handler(3); }

bool is_blank(char code) { return code == ' ' || code == '\t'; }

}  // namespace

extern "C" {

int16_t host_channel;
int16_t host_channel_count;
char host_input[host_input_size];
int16_t host_input_words;
const char* host_user_id;
host_user_record* host_channel_user;
// All four slots are filled, but the count is 0 after a reset; a test must raise it to put
// handlers in use.
host_global_handler host_global_handlers[recording_handler_capacity] = {
    global_handler_0, global_handler_1, global_handler_2, global_handler_3};
int16_t host_global_handler_count;

const char* host_read_module_name(const char* definition_file) {
  record("host_read_module_name", {definition_file});
  // The pointer leads into the setting itself, so it holds only until module_name is changed or
  // the host is reset.
  return recorder.module_name.c_str();
}

int16_t host_register_module(module_record* record_to_register) {
  record("host_register_module", {record_to_register->name});
  recorder.registered = record_to_register;
  return recorder.register_number;
}

host_message_file* host_open_message_file(const char* file_name) {
  record("host_open_message_file", {file_name});
  // Handles run from 1 to 7 and then start over: the eighth open gives 1 + 7 % 7 = 1, the same
  // handle as the first.
  const int index = 1 + recorder.message_files_opened++ % (message_file_capacity - 1);
  return reinterpret_cast<host_message_file*>(&message_files[index]);
}

void host_close_message_file(host_message_file* file) { record("host_close_message_file", {message_file_name(file)}); }

void host_select_message_file(host_message_file* file) { record("host_select_message_file", {message_file_name(file)}); }

void host_restore_message_file(void) { record("host_restore_message_file"); }

int16_t host_read_yes_no_option(int16_t option) {
  record("host_read_yes_no_option", {number(option)});
  return option == 1 ? recorder.log_option : 0;
}

char* host_read_text_option(int16_t option) {
  record("host_read_text_option", {number(option)});
  // One branch is a temporary, so the result is a copy, which the reference keeps alive to the end
  // of the function.
  const std::string& text = option == 2 ? recorder.log_file_name : std::string();
  // The caller gets a writable buffer that host_normalize_text can edit in place, while the
  // setting keeps its blanks. Longer texts are cut at 511 characters.
  std::snprintf(recorder.text_option, sizeof recorder.text_option, "%s", text.c_str());
  return recorder.text_option;
}

// This host's tidying: blanks and tabs are trimmed from both ends.
void host_normalize_text(char* text) {
  // Recorded before the edit, so the record shows the text as it was passed.
  record("host_normalize_text", {text});
  std::size_t start = 0;
  while (is_blank(text[start])) ++start;
  // For "  a.log " start is 2 and end becomes 7, leaving five characters. For three blanks both
  // are 3, and the end > start test stops there with an empty text.
  std::size_t end = std::strlen(text);
  while (end > start && is_blank(text[end - 1])) --end;
  // Source and target overlap in the same buffer, which memcpy does not allow.
  std::memmove(text, text + start, end - start);
  text[end - start] = '\0';
}

int16_t host_default_status(void) {
  record("host_default_status");
  return recorder.default_status;
}

void host_restore_input(void) {
  record("host_restore_input");
  // Only the text comes back; host_input_words keeps its value.
  std::snprintf(host_input, host_input_size, "%s", recorder.whole_line.c_str());
}

void host_parse_input(void) { record("host_parse_input", {host_input}); }

int16_t host_change_class(const char* user_id, int16_t permanence, const char* class_name, int16_t message_setting,
                          int16_t days) {
  record("host_change_class", {user_id, number(permanence), class_name, number(message_setting), number(days)});
  return 1;
}

// Giving or removing a key is only recorded. held_keys does not change, so host_user_has_key
// answers from what the test has set.
int16_t host_give_key(const char* user_id, const char* key_name) {
  record("host_give_key", {user_id, key_name});
  return 1;
}

int16_t host_remove_key(const char* user_id, const char* key_name) {
  record("host_remove_key", {user_id, key_name});
  return 1;
}

int16_t host_user_has_key(const char* key_name) {
  record("host_user_has_key", {key_name});
  return recorder.held_keys.count(key_name) != 0 ? 1 : 0;
}

int16_t host_post_credits(const char* user_id, const char* amount, int16_t post_flag) {
  record("host_post_credits", {user_id, amount, number(post_flag)});
  return 1;
}

const char* host_format_text(const char* format, ...) {
  // The buffer is shared by all calls, so a result lasts only until the next one. Texts are cut at
  // 255 characters.
  static char text[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  record("host_format_text", {format, text});
  return text;
}

const char* host_long_to_text(int32_t value) {
  static char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  record("host_long_to_text", {text});
  return text;
}

void host_prepare_message(int16_t block_number) { record("host_prepare_message", {number(block_number)}); }

// Only the format is recorded; the values that follow it are not read.
void host_prepare_text(const char* format, ...) { record("host_prepare_text", {format}); }

// The flags word goes into the record: what a user sees depends on when the logoff bit is set.
void host_send_output(int16_t channel) { record("host_send_output", {number(channel), flags_text(recorder.user.flags)}); }

void host_end_output(void) { record("host_end_output"); }

void host_report_notice(const char* notice, const char* detail) {
  record("host_report_notice", {text_of(notice), text_of(detail)});
}

uint16_t host_current_date(void) {
  record("host_current_date");
  return packed_date;
}

uint16_t host_current_time(void) {
  record("host_current_time");
  return packed_time;
}

const char* host_date_text(uint16_t date) {
  static char text[16];
  // Month, day and two-digit year: the stored year 44 gives (44 + 80) % 100 = 24, hence
  // "05-06-24".
  std::snprintf(text, sizeof text, "%02u-%02u-%02u", (date >> 5) & 0x0Fu, date & 0x1Fu, ((date >> 9) + 80u) % 100u);
  record("host_date_text", {text});
  return text;
}

const char* host_time_text(uint16_t time) {
  static char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", time >> 11, (time >> 5) & 0x3Fu, (time & 0x1Fu) * 2u);
  record("host_time_text", {text});
  return text;
}

void host_channel_op1(int16_t channel, int16_t first, int16_t second, int16_t third, const char* text) {
  record("host_channel_op1", {number(channel), number(first), number(second), number(third), text_of(text)});
}

void host_channel_op2(int16_t channel, int16_t value) { record("host_channel_op2", {number(channel), number(value)}); }

void host_channel_op3(int16_t channel) { record("host_channel_op3", {number(channel)}); }

void host_channel_op4(int16_t channel) { record("host_channel_op4", {number(channel)}); }

void host_channel_op5(int16_t channel, int16_t value) { record("host_channel_op5", {number(channel), number(value)}); }

void* host_alloc(std::size_t size) {
  void* block = std::malloc(size);
  // The block must be in the list before it is recorded, or block_name would not find it.
  recorder.blocks.push_back(block);
  record("host_alloc", {number(static_cast<long>(size)), block_name(block)});
  return block;
}

void host_free(void* block) {
  record("host_free", {block_name(block)});
  for (void*& held : recorder.blocks) {
    // The slot is emptied and not erased, so later blocks keep their numbers. If malloc hands out
    // the same address again, the name found is that of the new slot.
    if (held == block) held = nullptr;
  }
  std::free(block);
}

}  // extern "C"

void reset_recording_host() {
  // This must come before the recorder is replaced, since its list is the only hold on these
  // blocks. Slots of freed blocks are null, which free ignores.
  for (void* block : recorder.blocks) std::free(block);
  recorder = recording_host{};
  host_channel = 2;
  host_channel_count = 4;
  std::memset(host_input, 0, sizeof host_input);
  host_input_words = 0;
  host_user_id = "SYSOP7";
  recorder.user.class_code = 10;
  host_channel_user = &recorder.user;
  host_global_handler_count = 0;
}

// Counts words across runs of blanks: in "  give  GOLD" words start at 2 and 8, so host_input gets
// "give" and the count is 2. After the last word find gives npos, and the search from there ends
// the loop.
void set_input_line(const std::string& line) {
  recorder.whole_line = line;
  int words = 0;
  std::string first_word;
  for (std::size_t start = line.find_first_not_of(' '); start != std::string::npos;
       start = line.find_first_not_of(' ', line.find(' ', start))) {
    if (words++ == 0) first_word = line.substr(start, line.find(' ', start) - start);
  }
  std::snprintf(host_input, host_input_size, "%s", first_word.c_str());
  // A count beyond int16_t is held at 32767 so that it cannot turn negative.
  host_input_words = static_cast<int16_t>(words > INT16_MAX ? INT16_MAX : words);
}

std::string flags_text(uint32_t flags) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(flags));
  return text;
}
