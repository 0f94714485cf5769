// Reading a message file option by option and writing its compiled form.
#include "tools/kalmex/compile_message_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

std::string current_body(const char* option) {
  const size_t length = std::strlen(scanner.body_buffer);
  if (length >= body_capacity - 1u)
    fatal_message("The text of %s in %s is longer than %u characters", option, scanner.file_label,
                  body_capacity - 2u);
  return std::string(scanner.body_buffer, length);
}

// Every version of the current option; the file is left where the scan goes on.
std::vector<std::optional<std::string>> read_versions() {
  std::vector<std::optional<std::string>> versions{current_body(scanner.option_name)};
  scan_alternate_versions();
  read_rest_of_line();
  const int32_t next_option = input_tell(scanner.current_input);
  for (int16_t slot = 1; slot < scanner.version_count; ++slot) {
    if (scanner.version_list[slot] == 0) {
      versions.emplace_back();
      continue;
    }
    load_version(scanner.current_input, scanner.version_list[slot]);
    versions.emplace_back(current_body(scanner.option_name));
  }
  input_seek(scanner.current_input, next_option);
  return versions;
}

void take_languages(mcv_contents& contents, const std::vector<std::optional<std::string>>& versions) {
  contents.languages.clear();
  for (size_t slot = 0; slot < versions.size(); ++slot) {
    if (!versions[slot] || versions[slot]->empty())
      fatal_message("Language %zu of LANGUAGE is missing in %s", slot, scanner.file_label);
    contents.languages.push_back(*versions[slot]);
  }
}

void add_option(mcv_contents& contents, std::vector<std::optional<std::string>> versions) {
  const char* name = scanner.option_name;
  for (const mcv_option& earlier : contents.options)
    if (same_text_nocase(earlier.name.c_str(), name)) fatal_message("Option %s is defined twice in %s", name, scanner.file_label);
  if (versions.size() > contents.languages.size())
    fatal_message("Option %s has %zu versions, but %s has %zu languages", name, versions.size(), scanner.file_label,
                  contents.languages.size());
  if (contents.options.size() >= static_cast<size_t>(mcv_max_options))
    fatal_message("More than %d options in %s", mcv_max_options, scanner.file_label);
  versions.resize(contents.languages.size());
  contents.options.push_back({name, std::move(versions)});
}

void fail_on_host(const char* what, const std::string& path) {
  fatal_message("Cannot %s %s: %s", what, path.c_str(), std::strerror(errno));
}

// What a DOS error code means, in the words DOS prints for it; null for the
// codes that opening or reading a file does not give.
const char* dos_error_reason(int code) {
  switch (code) {
    case dos_error_file_not_found: return "file not found";
    case dos_error_path_not_found: return "path not found";
    case dos_error_too_many_open_files: return "too many open files";
    case dos_error_access_denied: return "access denied";
    case dos_error_not_ready: return "drive not ready";
    case dos_error_general_failure: return "general failure";
    default: return nullptr;
  }
}

void fail_on_dos(const char* what, const std::string& name) {
  const int code = dos_last_error();
  if (const char* reason = dos_error_reason(code))
    fatal_message("Cannot %s %s: %s (DOS error %d)", what, name.c_str(), reason, code);
  fatal_message("Cannot %s %s (DOS error %d)", what, name.c_str(), code);
}

}  // namespace

std::string compiled_name(const std::string& message_file_name) {
  return lower_ascii(std::filesystem::path(message_file_name).stem().string()) + ".mcv";
}

mcv_contents read_message_file(const std::string& message_file_name) {
  dos_file_handle input(dos_fopen(message_file_name.c_str(), "rb"));
  if (!input) fail_on_dos("open", message_file_name);
  auto stream = std::make_unique<message_input>();
  attach_input(stream.get(), input.get());
  scanner.current_input = stream.get();
  scanner.file_label = message_file_name.c_str();
  if (scanner.body_size != body_capacity) set_body_buffer_size(body_capacity);
  mcv_contents contents;
  contents.languages = {"English/ANSI"};  // a file without LANGUAGE has this one language
  bool first = true;
  while (scan_next_option()) {
    std::vector<std::optional<std::string>> versions = read_versions();
    if (same_text_nocase(scanner.option_name, "LANGUAGE")) {
      if (!first) fatal_message("LANGUAGE must be the first option in %s", scanner.file_label);
      take_languages(contents, versions);
    } else if (!is_level_option(scanner.option_name)) {
      add_option(contents, std::move(versions));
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
