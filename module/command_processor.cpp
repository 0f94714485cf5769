// _MR_EXEC, the entry handler: checks the call, then applies the channel's
// KEY=VALUE line to the current user's account in a fixed order.
#include <cstdio>
#include <cstring>

#include "module/ascii.h"
#include "module/host.h"
#include "module/module_state.h"
#include "module/qelvo.h"

namespace {

// Class codes below this are not acted on.
constexpr int16_t lowest_served_class = 4;

// Text blocks 3 to 13 of the message file hold the farewells; BM= counts from 0.
constexpr int16_t first_farewell_block = 3;
constexpr int16_t last_farewell_block = 13;

bool is_white_space(char code) {
  return code == ' ' || code == '\t' || code == '\n' || code == '\v' || code == '\f' || code == '\r';
}

// A decimal signed 32-bit number as the C runtime reads one: leading white space,
// an optional sign, digits up to the first non-digit, 0 without digits. Wraps
// modulo 2^32 instead of overflowing.
int32_t read_decimal(const char* text) {
  while (is_white_space(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  uint32_t magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) magnitude = magnitude * 10 + static_cast<uint32_t>(*text - '0');
  return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

// Room for the longest key, "BYE=YES", and its NUL.
constexpr std::size_t key_capacity = 8;

// Keys are passed as a writable copy because _GETARGVALUE upper-cases them in place.
const char* find_key(const char* key_text, char* buffer) {
  char key[key_capacity];
  std::snprintf(key, sizeof key, "%s", key_text);
  return _GETARGVALUE(host_input, key, buffer, buffer == nullptr ? 0 : value_buffer_size);
}

bool copy_value_of(const char* key, char* buffer) { return find_key(key, buffer) != nullptr; }

bool is_present(const char* key) { return find_key(key, nullptr) != nullptr; }

// The key's number, or the fallback when the key is absent.
int32_t number_of(const char* key, int32_t fallback) {
  const char* value = find_key(key, nullptr);
  return value == nullptr ? fallback : read_decimal(value);
}

// A 16-bit setting keeps the low 16 bits of the number, read as signed: 65535 gives -1.
int16_t setting_of(const char* key, int16_t fallback) { return static_cast<int16_t>(number_of(key, fallback)); }

void log_number(const char* label, int16_t number) { _MR_LOGACTION(label, host_format_text("%d", number)); }

void apply_invisible_flag(const char* value) {
  if (std::strcmp(value, "YES") == 0) {
    host_channel_user->flags |= host_flag_invisible;
  } else if (std::strcmp(value, "NO") == 0) {
    host_channel_user->flags &= ~host_flag_invisible;
  }
}

// SC= with SP=, SD= and SM=. Values out of range fall back to their defaults.
void apply_class_change(const char* class_name) {
  _MR_LOGACTION("class name", class_name);
  int16_t permanence = setting_of("SP=", 1);
  if (permanence < 0 || permanence > 1) permanence = 1;
  log_number("class perm", permanence);
  int16_t days = setting_of("SD=", 0);
  if (days < 0) days = 0;
  log_number("class days", days);
  int16_t message_setting = setting_of("SM=", 0);
  if (message_setting < 0 || message_setting > 4) message_setting = 0;
  log_number("class msg", message_setting);
  host_change_class(host_user_id, permanence, class_name, message_setting, days);
}

// IV= sets or clears the invisible bit; only with IV= in the line is SC= looked at.
void apply_invisible_and_class() {
  char* value = qelvo.value_buffer;
  if (!copy_value_of("IV=", value)) return;
  _MR_LOGACTION("invisible flag", value);
  apply_invisible_flag(value);
  if (copy_value_of("SC=", value)) apply_class_change(value);
}

void apply_keys() {
  char* key = qelvo.value_buffer;
  if (copy_value_of("KG=", key)) {
    host_give_key(host_user_id, key);
    _MR_LOGACTION("key give", key);
  }
  if (copy_value_of("KT=", key)) {
    host_remove_key(host_user_id, key);
    _MR_LOGACTION("key removed", key);
  }
  if (copy_value_of("KK=", key)) {
    if (host_user_has_key(key) != 0) {
      _MR_LOGACTION("key toggle OFF", key);
      host_remove_key(host_user_id, key);
    } else {
      _MR_LOGACTION("key toggle ON", key);
      host_give_key(host_user_id, key);
    }
  }
}

// PC= posts credits with the PT= flag; no credits, nothing posted or logged.
void apply_credits() {
  const int32_t credits = number_of("PC=", 0);
  int16_t post_flag = setting_of("PT=", 0);
  if (post_flag < 0 || post_flag > 1) post_flag = 0;
  if (credits == 0) return;
  _MR_LOGACTION("post credits", host_long_to_text(credits));
  log_number("post flag", post_flag);
  host_post_credits(host_user_id, host_long_to_text(credits), post_flag);
}

// BM= picks the farewell block; the offset is added in 16 bits, so BM=-3 gives 0.
int16_t farewell_number() {
  int16_t number = static_cast<int16_t>(setting_of("BM=", 0) + first_farewell_block);
  if (number < first_farewell_block || number > last_farewell_block) number = first_farewell_block;
  return number;
}

// GO= hands "/GO page" to the global command handlers, as if the user had typed it.
void redispatch_to_page() {
  std::snprintf(host_input, host_input_size, "/GO %s", qelvo.page_buffer);
  _MR_LOGACTION("go page", host_input);
  host_parse_input();
  host_channel_user->substate = 0;
  for (int16_t index = 0; index < host_global_handler_count; ++index) {
    if (host_global_handlers[index]() != 0) break;
  }
  host_end_output();
}

}  // namespace

extern "C" int16_t _MR_EXEC(void) {
  if (host_channel < 0 || host_channel >= host_channel_count) {
    _MR_LOGACTION("bad usrnum", " ");
    return 0;
  }
  if (host_channel_user->class_code < lowest_served_class) {
    _MR_LOGACTION(host_user_id, "bad class");
    return 0;
  }
  if (host_input_words < 1) {
    _MR_LOGACTION(host_user_id, "no input to process");
    return 0;
  }
  host_restore_input();
  upper_case_in_place(host_input);
  _MR_LOGACTION(host_user_id, "****************************************");
  _MR_LOGACTION(" ", host_input);
  apply_invisible_and_class();
  apply_keys();
  apply_credits();
  if (is_present("BYE=YES")) {
    const int16_t number = farewell_number();
    log_number("logoff", number);
    _MR_BYENOW(number);
    return 0;
  }
  if (!copy_value_of("GO=", qelvo.page_buffer)) return 0;
  redispatch_to_page();
  return 1;
}
