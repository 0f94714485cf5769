// screen_print on any format, arguments, window and cursor: it must stay inside
// screen memory and read nothing past its arguments or their texts.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/common/quiet_program_messages.h"
#include "fuzz/textui/fuzz_input.h"
#include "textui/screen_output.h"

namespace {

// Arguments drawn from the input: a word for each number, and for %s one of
// a few NUL-ended texts cut from the input (or a null pointer).
struct fuzz_arguments {
  fuzz_reader* input;
  std::vector<std::string>* texts;
  size_t next_text;
};

int fuzz_number(void* context) {
  fuzz_reader& input = *static_cast<fuzz_arguments*>(context)->input;
  return input.byte() | input.byte() << 8;
}

const char* fuzz_text(void* context) {
  auto& arguments = *static_cast<fuzz_arguments*>(context);
  if (arguments.texts->empty()) return nullptr;
  const std::string& text = (*arguments.texts)[arguments.next_text++ % arguments.texts->size()];
  return text.c_str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_keep_program_messages_off_the_terminal(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_reader input{data, size};
  const uint8_t flags = input.byte();
  fuzz_set_up_screen(input, (flags & 1) != 0);
  uint8_t bios_before[pc_bios_data_bytes];
  std::memcpy(bios_before, pc_bios_data_area(), sizeof bios_before);

  // The rest: format, then texts, separated by NUL bytes; the numbers come from
  // the bytes after the format as well.
  const std::string rest(reinterpret_cast<const char*>(input.data), input.size);
  const std::string format = rest.substr(0, rest.find('\0'));
  std::vector<std::string> texts;
  for (size_t at = format.size() + 1; at < rest.size();) {
    const size_t end = rest.find('\0', at);
    texts.push_back(rest.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  fuzz_reader numbers{input.data + std::min(input.size, format.size() + 1), input.size - std::min(input.size, format.size() + 1)};
  fuzz_arguments arguments{&numbers, &texts, 0};
  print_arguments source{fuzz_number, fuzz_text, &arguments};
  try {
    screen_print_with(format.c_str(), source);
    screen_clear_to_eol();
  } catch (const pc_keys_exhausted&) {
  }
  fuzz_check_bios_data(bios_before);
  if (screen_column() >= pc_screen_columns || screen_row() >= pc_screen_rows) __builtin_trap();
  return 0;
}
