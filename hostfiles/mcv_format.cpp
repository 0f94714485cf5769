// Writing and reading the compiled message file layout of mcv_format.h.
#include "hostfiles/mcv_format.h"

#include <cassert>
#include <cstring>

namespace {

// Writes the lowest byte first: 0x0102 in two bytes becomes 02 01. Higher bits that do not fit
// into bytes are dropped, so callers keep their values within the field.
void put_uint(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads the file front to back; every read checks the bytes that are left.
struct mcv_reader {
  // Only a reference: the string has to outlive the reader.
  const std::string& bytes;
  size_t position = 0;

  // position never passes the end, so the subtraction cannot wrap, whereas position + count could
  // for a huge count.
  bool has(size_t count) const { return bytes.size() - position >= count; }

  // Reads what put_uint wrote, with a width of at most 4. When too few bytes are left, value and
  // position stay as they were.
  bool take_uint(uint32_t& value, int width) {
    if (!has(static_cast<size_t>(width))) return false;
    value = 0;
    for (int i = 0; i < width; ++i)
      value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[position + static_cast<size_t>(i)])) << (8 * i);
    position += static_cast<size_t>(width);
    return true;
  }

  bool take_text(std::string& text, size_t length) {
    // Tested before the copy, so a false length in the file never leads to a large allocation.
    if (!has(length)) return false;
    text.assign(bytes, position, length);
    position += length;
    return true;
  }
};

bool fail(std::string& reason, const std::string& text) {
  reason = text;
  return false;
}

std::string numbered(const char* what, size_t index, const char* problem) {
  // Counts from 1 for the reader: index 0 is reported as "option 1".
  return std::string(what) + " " + std::to_string(index + 1) + " " + problem;
}

// The contents of bytes, or false with the reason at the first fault.
bool read_contents(const std::string& bytes, mcv_contents& contents, std::string& reason) {
  mcv_reader reader{bytes};
  std::string mark;
  uint32_t version = 0, language_count = 0, option_count = 0, file_size = 0;
  // The mark is compared by its full array size, as it is stored without regard to an ending zero.
  // It comes first, so a file of another kind is named as such and not as cut short.
  if (!reader.take_text(mark, sizeof mcv_mark) || mark != std::string(mcv_mark, sizeof mcv_mark))
    return fail(reason, "not a compiled message file");
  if (!reader.take_uint(version, 2) || !reader.take_uint(language_count, 2) || !reader.take_uint(option_count, 2) ||
      !reader.take_uint(file_size, 4))
    return fail(reason, "the file is cut short in its header");
  if (version != mcv_format_version) return fail(reason, "format version " + std::to_string(version) + " is not known");
  // The header's size counts the whole file, header included, so a file that lost or gained bytes
  // is refused before its contents are read.
  if (file_size != bytes.size()) return fail(reason, "the file's size is not the size its header gives");
  if (language_count < 1 || language_count > mcv_max_languages)
    return fail(reason, "language count " + std::to_string(language_count) + " is not 1 to " +
                            std::to_string(mcv_max_languages));
  // The count is within its limit here, so the resize stays small.
  contents.languages.resize(language_count);
  for (size_t index = 0; index < language_count; ++index) {
    uint32_t length = 0;
    if (!reader.take_uint(length, 2) || !reader.take_text(contents.languages[index], length))
      return fail(reason, numbered("language", index, "is cut short"));
  }
  // Each option takes at least a name length, a one-letter name and a length per
  // language: a count that cannot fit is refused before anything is made for it.
  const size_t smallest_option = 2 + 4 * static_cast<size_t>(language_count);
  // With two languages an option takes at least 2 + 4 * 2 = 10 bytes, so a header that counts 100
  // options needs 1000 more bytes in the file.
  if (!reader.has(option_count * smallest_option))
    return fail(reason, "the header counts " + std::to_string(option_count) + " options, more than the file holds");
  contents.options.resize(option_count);
  for (size_t index = 0; index < option_count; ++index) {
    mcv_option& option = contents.options[index];
    uint32_t length = 0;
    if (!reader.take_uint(length, 1) || length < 1 || length > mcv_max_name_length ||
        !reader.take_text(option.name, length))
      return fail(reason, numbered("option", index, "has a bad name length"));
    option.texts.resize(language_count);
    for (std::optional<std::string>& text : option.texts) {
      if (!reader.take_uint(length, 4)) return fail(reason, numbered("option", index, "is cut short"));
      // Absent and empty differ: the absent mark leaves the slot without a value and has no bytes
      // after it, while length 0 makes a text that is there but empty.
      if (static_cast<int32_t>(length) == mcv_absent_text) continue;
      text.emplace();
      if (!reader.take_text(*text, length)) return fail(reason, numbered("option", index, "is cut short"));
    }
  }
  // Everything counted has been read, so bytes left over mean that counts and contents disagree.
  if (reader.position != bytes.size()) return fail(reason, "bytes after the last option");
  return true;
}

}  // namespace

// Builds the layout that read_contents takes apart, so a change to one has to be made in both. The
// asserts state what the caller must provide; a build with NDEBUG does not check them.
std::string mcv_encode(const mcv_contents& contents) {
  assert(!contents.languages.empty() && contents.languages.size() <= mcv_max_languages);
  assert(contents.options.size() <= mcv_max_options);
  std::string out(mcv_mark, sizeof mcv_mark);
  put_uint(out, mcv_format_version, 2);
  put_uint(out, static_cast<uint32_t>(contents.languages.size()), 2);
  put_uint(out, static_cast<uint32_t>(contents.options.size()), 2);
  const size_t size_offset = out.size();
  // Holds the place of the file size, which is known only once everything is written.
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
    // The texts carry no language of their own: their order is that of the language list, which is
    // why each option needs exactly one slot per language.
    for (const std::optional<std::string>& text : option.texts) {
      put_uint(out, text ? static_cast<uint32_t>(text->size()) : static_cast<uint32_t>(mcv_absent_text), 4);
      if (text) out += *text;
    }
  }
  std::string size;
  put_uint(size, static_cast<uint32_t>(out.size()), 4);
  // Four bytes replace four, so nothing after them moves and the size just taken stays right.
  out.replace(size_offset, 4, size);
  return out;
}

bool mcv_decode(const std::string& bytes, mcv_contents& contents, std::string& reason) {
  contents = {};
  // Decoded into a local first, so a fault halfway leaves the caller with empty contents and not
  // with part of the options.
  mcv_contents read;
  if (!read_contents(bytes, read, reason)) return false;
  contents = std::move(read);
  return true;
}
