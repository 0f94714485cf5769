// Compiled message files of any bytes: a file is read whole or refused whole,
// what is read is exactly what kalmex would have written, and every option
// number reads safely in every language.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/common/quiet_program_messages.h"
#include "hostfiles/mcv_format.h"
#include "host/message_store.h"

namespace {

constexpr size_t file_size_at = 10;  // the header's size field

void check_contents(const std::string& bytes, const mcv_contents& contents) {
  if (contents.languages.empty() || contents.languages.size() > mcv_max_languages) std::abort();
  if (contents.options.size() > mcv_max_options) std::abort();
  for (const mcv_option& option : contents.options) {
    if (option.name.empty() || option.name.size() > mcv_max_name_length) std::abort();
    if (option.texts.size() != contents.languages.size()) std::abort();
  }
  // One layout for each contents: what was read is written back byte for byte.
  if (mcv_encode(contents) != bytes) std::abort();
}

// Every number, in and around the options, in the first languages (language 0
// of an empty file too, as a refused file is served): a text is the chosen
// language's, else the first language's, else none.
void check_lookups(const mcv_contents& contents) {
  message_file file;
  file.contents = contents;
  const size_t languages = std::clamp<size_t>(contents.languages.size(), 1, 3);
  for (file.language = 0; file.language < languages; ++file.language) {
    for (int number = 0; number <= static_cast<int>(contents.options.size()) + 1; ++number) {
      const std::string* text = message_text(file, number);
      if (number < 1 || static_cast<size_t>(number) > contents.options.size()) {
        if (text != nullptr) std::abort();
        continue;
      }
      const mcv_option& option = file.contents.options[static_cast<size_t>(number) - 1];
      const std::optional<std::string>& chosen = option.texts[file.language];
      const std::string* expected = chosen ? &*chosen : option.texts[0] ? &*option.texts[0] : nullptr;
      if (text != expected) std::abort();
    }
  }
}

void decode_and_check(const std::string& bytes) {
  mcv_contents contents;
  contents.languages = {"left over"};  // a failed decode must not keep it
  contents.options = {{"OLD", {std::nullopt}}};
  std::string reason;
  if (!mcv_decode(bytes, contents, reason)) {
    if (!contents.languages.empty() || !contents.options.empty() || reason.empty()) std::abort();
    check_lookups(contents);
    return;
  }
  check_contents(bytes, contents);
  check_lookups(contents);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_keep_program_messages_off_the_terminal(argc, argv);
  return 0;
}

// The bytes as they are, then with the size field made to match, so that the
// fuzzer reaches the languages and options without guessing the size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  decode_and_check(bytes);
  if (bytes.size() >= file_size_at + 4) {
    for (size_t i = 0; i < 4; ++i) bytes[file_size_at + i] = static_cast<char>(bytes.size() >> (8 * i));
    decode_and_check(bytes);
  }
  return 0;
}
