// Reading a message file option by option and writing its compiled form.
#include "tools/kalmex/compile_message_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "hostfiles/host_folder.h"
#include "msgfile/scanner.h"
#include "msgfile/stream.h"
#include "platform/dos/dos.h"
#include "support/fatal.h"
#include "support/text.h"
#include "tools/kalmex/temporaries.h"

namespace {

// The largest body buffer the scanner allows (its size is 16 bits); a text that
// fills it has lost its end, which a compiler must not let pass.
constexpr uint16_t body_capacity = 65535;

// The line (from 1) of a byte of the file being read: the file is read again
// from its start to it. For a fault only, which ends the read.
int line_of(int32_t offset) {
  input_seek(scanner.current_input, 0);
  int line = 1;
  for (int32_t at = 0; at < offset; ++at) {
    const int c = input_getc(scanner.current_input);
    if (c == end_of_file) break;
    if (c == '\n') ++line;
  }
  return line;
}

// A fault of the option whose name line holds offset: "FILE:LINE: message".
[[noreturn]] __attribute__((format(printf, 2, 3))) void fault_at(int32_t offset, const char* format, ...) {
  char message[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  const std::string file = scanner.file_label;
  fatal_message("%s:%d: %s", file.c_str(), line_of(offset), message);
}

std::string current_body(int32_t option_offset) {
  const auto length = static_cast<size_t>(scanner.body_length);
  if (length >= body_capacity - 1u)
    fault_at(option_offset, "a text of %s is longer than %u characters", scanner.option_name, body_capacity - 2u);
  // The host's texts end at a NUL: compiled, the text would lose what follows it.
  if (std::strlen(scanner.body_buffer) != length) fault_at(option_offset, "a text of %s holds a NUL byte", scanner.option_name);
  return std::string(scanner.body_buffer, length);
}

// Every version of the current option, whose name line holds option_offset;
// the file is left where the scan goes on.
std::vector<std::optional<std::string>> read_versions(int32_t option_offset) {
  std::vector<std::optional<std::string>> versions{current_body(option_offset)};
  scan_alternate_versions();
  read_rest_of_line();
  const int32_t next_option = input_tell(scanner.current_input);
  for (int16_t slot = 1; slot < scanner.version_count; ++slot) {
    if (scanner.version_list[slot] == 0) {
      versions.emplace_back();
      continue;
    }
    load_version(scanner.current_input, scanner.version_list[slot]);
    versions.emplace_back(current_body(option_offset));
  }
  input_seek(scanner.current_input, next_option);
  return versions;
}

void take_languages(mcv_contents& contents, const std::vector<std::optional<std::string>>& versions,
                    int32_t option_offset) {
  contents.languages.clear();
  for (size_t slot = 0; slot < versions.size(); ++slot) {
    if (!versions[slot] || versions[slot]->empty())
      fault_at(option_offset, "language %zu of LANGUAGE is missing", slot);
    contents.languages.push_back(*versions[slot]);
  }
}

// option_offsets: where the name line of each option of contents lies, and
// then of this one.
void add_option(mcv_contents& contents, std::vector<std::optional<std::string>> versions,
                std::vector<int32_t>& option_offsets, int32_t option_offset) {
  const char* name = scanner.option_name;
  for (size_t earlier = 0; earlier < contents.options.size(); ++earlier) {
    if (!same_text_nocase(contents.options[earlier].name.c_str(), name)) continue;
    const int first_line = line_of(option_offsets[earlier]);
    fault_at(option_offset, "option %s is defined twice (first on line %d)", name, first_line);
  }
  if (versions.size() > contents.languages.size())
    fault_at(option_offset, "option %s has %zu versions, but the file has %zu languages", name, versions.size(),
             contents.languages.size());
  if (contents.options.size() >= static_cast<size_t>(mcv_max_options))
    fault_at(option_offset, "more than %d options", mcv_max_options);
  versions.resize(contents.languages.size());
  contents.options.push_back({name, std::move(versions)});
  option_offsets.push_back(option_offset);
}

void fail_on_host(const char* what, const std::string& path) {
  fatal_message("Cannot %s %s: %s", what, path.c_str(), std::strerror(errno));
}

void fail_on_dos(const char* what, const std::string& name) {
  fatal_dos_message(dos_last_error(), "Cannot %s %s", what, name.c_str());
}

}  // namespace

std::string compiled_name(const std::string& message_file_name) {
  return lower_ascii(std::filesystem::path(message_file_name).stem().string()) + ".mcv";
}

mcv_contents read_message_file(const std::string& message_file_name) {
  dos_file_handle input(dos_fopen(message_file_name.c_str(), "rb"));
  if (!input) {
    fatal_message("Cannot open %s: %s", message_file_name.c_str(),
                  dos_open_failure_reason(message_file_name.c_str(), dos_last_error()).c_str());
  }
  auto stream = std::make_unique<message_input>();
  attach_input(stream.get(), input.get());
  scanner.current_input = stream.get();
  scanner.file_label = message_file_name.c_str();
  if (scanner.body_size != body_capacity) set_body_buffer_size(body_capacity);
  mcv_contents contents;
  contents.languages = {"English/ANSI"};  // a file without LANGUAGE has this one language
  std::vector<int32_t> option_offsets;
  bool first = true;
  while (scan_next_option()) {
    const int32_t option_offset = scanner.version_list[0];
    std::vector<std::optional<std::string>> versions = read_versions(option_offset);
    if (same_text_nocase(scanner.option_name, "LANGUAGE")) {
      if (!first) fault_at(option_offset, "LANGUAGE must be the first option");
      take_languages(contents, versions, option_offset);
    } else if (!is_level_option(scanner.option_name)) {
      add_option(contents, std::move(versions), option_offsets, option_offset);
    }
    first = false;
  }
  // A failed read ends the scan as the end of the file would: what was read is only a part.
  if (dos_ferror(input.get())) fail_on_dos("read", message_file_name);
  scanner.current_input = nullptr;
  scanner.file_label = "the .MSG file";
  return contents;
}

void write_compiled_file(const mcv_contents& contents, const std::string& source_path,
                         const std::string& compiled_path) {
  std::string temporary;
  const int file = create_locked_temporary(std::filesystem::path(compiled_path).parent_path().string(), temporary);
  if (file < 0) fail_on_host("create a temporary beside", compiled_path);
  // The temporary stays open, and so locked, until it is renamed or removed.
  auto give_up = [&](const char* what) {
    const int error = errno;
    unlink(temporary.c_str());
    close(file);
    errno = error;
    fail_on_host(what, compiled_path);
  };
  const std::string bytes = mcv_encode(contents);
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t step = write(file, bytes.data() + written, bytes.size() - written);
    if (step <= 0) give_up("write");
    written += static_cast<size_t>(step);
  }
  fchmod(file, 0644);
  if (fsync(file) != 0) give_up("write");
  std::error_code error;
  const std::filesystem::file_time_type source_time = std::filesystem::last_write_time(source_path, error);
  if (!error) std::filesystem::last_write_time(temporary, source_time, error);
  if (error) {
    errno = error.value();
    give_up("stamp");
  }
  if (std::rename(temporary.c_str(), compiled_path.c_str()) != 0) give_up("replace");
  close(file);
}
