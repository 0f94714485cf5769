// Merges a fuzzed pair of message files. Input: one mode byte, then the old
// file, the separator "\n@@NEW@@\n" and the new file (no separator: the new
// file is the old one). Mode bits: 1-2 the update language (none, English,
// Deutsch, an empty-named one), 4 no old file (the output is renamed to it),
// 8 a report of the merge, which reads the texts it compares.
// A merge must stop cleanly or return, and never change the old or new file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz/common/quiet_program_messages.h"
#include "msgfile/merge.h"
#include "msgfile/merge_report.h"
#include "platform/dos/dos.h"
#include "support/recovery.h"

namespace {

std::string folder;
std::FILE* report_lines = nullptr;  // where the report's lines go: nowhere

void put(const char* name, std::string_view bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string get(const char* name) {
  std::ifstream in(folder + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_keep_program_messages_off_the_terminal(argc, argv);
  char pattern[] = "/tmp/qelvo-fuzz-msgfile-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  folder = pattern;
  report_lines = std::fopen("/dev/null", "w");
  if (report_lines == nullptr) std::abort();
  setenv("DOS_DRIVE_C", pattern, 1);
  dos_reload_settings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  constexpr std::string_view separator = "\n@@NEW@@\n";
  const size_t split = input.find(separator);
  const std::string_view old_bytes = input.substr(0, split);
  const std::string_view new_bytes =
      split == std::string_view::npos ? input : input.substr(split + separator.size());
  static const char* const languages[] = {nullptr, "English/ANSI", "deutsch/ansi", ""};
  const bool old_missing = (mode & 4) != 0;
  merge_report report(report_lines);

  std::remove((folder + "/OLD.MSG").c_str());
  put(old_missing ? "OUT.MSG" : "OLD.MSG", old_bytes);
  put("NEW.MSG", new_bytes);
  {
    recovery_point_scope recovery;
    try {
      merge_text_blocks("C:\\OLD.MSG", "C:\\NEW.MSG", "C:\\OUT.MSG", languages[mode & 3], (mode & 8) != 0 ? &report : nullptr);
    } catch (const recovery_return&) {
    }
  }
  if (get("OLD.MSG") != old_bytes || get("NEW.MSG") != new_bytes) std::abort();
  return 0;
}
