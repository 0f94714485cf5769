// Writing and reading the compiled message file layout of mcv_format.h.
#include "hostfiles/mcv_format.h"

#include <cassert>
#include <cstring>

namespace {

void put_uint(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads the file front to back; every read checks the bytes that are left.
struct mcv_reader {
  const std::string& bytes;
  size_t position = 0;

  bool has(size_t count) const { return bytes.size() - position >= count; }

  bool take_uint(uint32_t& value, int width) {
    if (!has(static_cast<size_t>(width))) return false;
    value = 0;
    for (int i = 0; i < width; ++i)
      value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[position + i])) << (8 * i);
    position += static_cast<size_t>(width);
    return true;
  }

  bool take_text(std::string& text, size_t length) {
    if (!has(length)) return false;
    text.assign(bytes, position, length);
    position += length;
    return true;
  }
};

bool fail(std::string& reason, const char* text) {
  reason = text;
  return false;
}

}  // namespace

std::string mcv_encode(const mcv_contents& contents) {
  assert(!contents.languages.empty() && contents.languages.size() <= mcv_max_languages);
  assert(contents.options.size() <= mcv_max_options);
  std::string out(mcv_mark, sizeof mcv_mark);
  put_uint(out, mcv_format_version, 2);
  put_uint(out, static_cast<uint32_t>(contents.languages.size()), 2);
  put_uint(out, static_cast<uint32_t>(contents.options.size()), 2);
  const size_t size_offset = out.size();
  put_uint(out, 0, 4);
  for (const std::string& language : contents.languages) {
    put_uint(out, static_cast<uint32_t>(language.size()), 2);
    out += language;
  }
  for (const mcv_option& option : contents.options) {
    assert(!option.name.empty() && option.name.size() <= mcv_max_name_length);
    assert(option.texts.size() == contents.languages.size());
    put_uint(out, static_cast<uint32_t>(option.name.size()), 1);
    out += option.name;
    for (const std::optional<std::string>& text : option.texts) {
      put_uint(out, text ? static_cast<uint32_t>(text->size()) : static_cast<uint32_t>(mcv_absent_text), 4);
      if (text) out += *text;
    }
  }
  std::string size;
  put_uint(size, static_cast<uint32_t>(out.size()), 4);
  out.replace(size_offset, 4, size);
  return out;
}

bool mcv_decode(const std::string& bytes, mcv_contents& contents, std::string& reason) {
  contents = {};
  mcv_reader reader{bytes};
  std::string mark;
  uint32_t version = 0, language_count = 0, option_count = 0, file_size = 0;
  if (!reader.take_text(mark, sizeof mcv_mark) || mark != std::string(mcv_mark, sizeof mcv_mark))
    return fail(reason, "not a compiled message file");
  if (!reader.take_uint(version, 2) || version != mcv_format_version)
    return fail(reason, "unknown compiled format version");
  if (!reader.take_uint(language_count, 2) || !reader.take_uint(option_count, 2) ||
      !reader.take_uint(file_size, 4))
    return fail(reason, "file is cut short");
  if (file_size != bytes.size()) return fail(reason, "file size does not match its header");
  if (language_count < 1 || language_count > mcv_max_languages)
    return fail(reason, "bad language count");
  contents.languages.resize(language_count);
  for (std::string& language : contents.languages) {
    uint32_t length = 0;
    if (!reader.take_uint(length, 2) || !reader.take_text(language, length))
      return fail(reason, "file is cut short");
  }
  contents.options.resize(option_count);
  for (mcv_option& option : contents.options) {
    uint32_t length = 0;
    if (!reader.take_uint(length, 1) || length < 1 || length > mcv_max_name_length ||
        !reader.take_text(option.name, length))
      return fail(reason, "bad option name");
    option.texts.resize(language_count);
    for (std::optional<std::string>& text : option.texts) {
      if (!reader.take_uint(length, 4)) return fail(reason, "file is cut short");
      if (static_cast<int32_t>(length) == mcv_absent_text) continue;
      text.emplace();
      if (!reader.take_text(*text, length)) return fail(reason, "file is cut short");
    }
  }
  if (reader.position != bytes.size()) return fail(reason, "bytes after the last option");
  return true;
}
