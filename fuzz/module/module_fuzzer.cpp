// Feeds arbitrary bytes to _GETARGVALUE, the two trims and _MR_EXEC, and checks
// what must hold for any line: results inside the text, buffers terminated
// within their size, and no account bit changed but the two the module owns.
//
// Input: byte 0 picks the buffer size, byte 1 the key length, byte 2 the class
// and handler answers, then the key, then the text.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/common/quiet_program_messages.h"
#include "module/qelvo.h"
#include "tests/module/recording_host.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

bool is_clipped_at_end(unsigned char code) { return code <= 32 || code >= 128; }
bool is_clipped_at_start(unsigned char code) { return (code >= 1 && code <= 32) || code >= 123; }

void fuzz_argument_value(const std::string& text, const std::string& key_text, int16_t buffer_size) {
  // Exact-size copies, so that reading or writing one byte past them is caught.
  std::vector<char> line(text.c_str(), text.c_str() + text.size() + 1);
  std::vector<char> key(key_text.c_str(), key_text.c_str() + key_text.size() + 1);
  std::vector<char> buffer(buffer_size > 0 ? static_cast<std::size_t>(buffer_size) : 1, '#');
  const std::size_t length = std::strlen(line.data());
  const char* value = _GETARGVALUE(line.data(), key.data(), buffer.data(), buffer_size);
  if (value == nullptr) return;
  check(value > line.data() && value < line.data() + length);
  for (const char* code = key.data(); *code != '\0'; ++code) check(!(*code >= 'a' && *code <= 'z'));
  if (buffer_size <= 0) return;
  check(buffer.back() == '\0');
  const std::size_t copied = std::strlen(buffer.data());
  check(std::memchr(buffer.data(), ',', copied) == nullptr && std::memchr(buffer.data(), ' ', copied) == nullptr);
  if (copied > 0) {
    check(!is_clipped_at_start(static_cast<unsigned char>(buffer[0])));
    check(!is_clipped_at_end(static_cast<unsigned char>(buffer[copied - 1])));
  }
}

void fuzz_entry(const std::string& text, uint8_t settings) {
  host_channel = 2;
  recorder.user.class_code = static_cast<int16_t>((settings & 0x07) + 1);
  recorder.user.flags = 0xA5A5A5A5u & ~host_flag_logoff;
  recorder.user.substate = 5;
  host_global_handler_count = static_cast<int16_t>((settings >> 3) & 0x07);
  if (host_global_handler_count > recording_handler_capacity) host_global_handler_count = recording_handler_capacity;
  for (int index = 0; index < recording_handler_capacity; ++index) {
    recorder.handler_results[index] = static_cast<int16_t>((settings >> (6 + index % 2)) & 1);
  }
  set_input_line(text.substr(0, host_input_size - 1));
  const uint32_t flags_before = recorder.user.flags;
  const int16_t result = _MR_EXEC();
  check(result == 0 || result == 1);
  check(((recorder.user.flags ^ flags_before) & ~(host_flag_invisible | host_flag_logoff)) == 0);
  check(std::memchr(host_input, '\0', host_input_size) != nullptr);
  if (result == 1) {
    check(std::strncmp(host_input, "/GO ", 4) == 0 && std::strlen(host_input) <= 4 + 15);
    check(recorder.user.substate == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_keep_program_messages_off_the_terminal(argc, argv);
  reset_recording_host();
  recorder.recording = false;
  // Lines are formatted and written in full, to a file that keeps nothing.
  recorder.log_file_name = "/dev/null";
  _INIT__MOTREL();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int16_t buffer_size = static_cast<int16_t>(data[0]) - 8;
  const std::size_t key_length = std::min<std::size_t>(data[1] % 12, size - 3);
  const uint8_t settings = data[2];
  const char* bytes = reinterpret_cast<const char*>(data + 3);
  const std::string key(bytes, key_length);
  const std::string text(bytes + key_length, size - 3 - key_length);

  fuzz_argument_value(text, key, buffer_size);

  std::vector<char> clipped(text.c_str(), text.c_str() + text.size() + 1);
  _STRCLIP(clipped.data());
  const std::size_t clipped_length = std::strlen(clipped.data());
  check(clipped_length == 0 || !is_clipped_at_end(static_cast<unsigned char>(clipped[clipped_length - 1])));
  _STRPRECLIP(clipped.data());
  check(!is_clipped_at_start(static_cast<unsigned char>(clipped[0])) || clipped[0] == '\0');

  fuzz_entry(text, settings);
  return 0;
}
