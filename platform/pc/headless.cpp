// The headless back end: keys from a script, the screen dumped as text and
// attributes at every key wait and at the end, beeps counted, delays skipped.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/pc/backend.h"
#include "platform/pc/cp437.h"
#include "platform/pc/keys.h"
#include "platform/pc/pc.h"
#include "platform/pc/pc_headless.h"

namespace {

struct headless_state {
  std::deque<uint16_t> keys;      // scripted keys not yet typed
  std::FILE* key_file;            // more keys, read as they are needed (may be a FIFO)
  bool throw_at_end;              // in-process tests: throw instead of exiting
  int beeps;                      // times the speaker was turned on
  int key_waits;                  // key waits answered so far
  long delay_total;               // milliseconds asked for and skipped
};

headless_state headless{};

void close_key_file() {
  if (headless.key_file != nullptr) std::fclose(headless.key_file);
  headless.key_file = nullptr;
}

// One line of the key file, of any length, without its LF; false at the file's end.
// A line is parsed whole, so a key name is never cut in two.
bool read_key_file_line(std::string& line) {
  line.clear();
  for (int code = std::getc(headless.key_file); code != EOF; code = std::getc(headless.key_file)) {
    if (code == '\n') return true;
    line += static_cast<char>(code);
  }
  return !line.empty();
}

// Reads the key file a line at a time until it gives keys or ends.
void read_more_keys() {
  std::string line;
  while (headless.keys.empty() && headless.key_file != nullptr) {
    if (!read_key_file_line(line)) {
      close_key_file();
      return;
    }
    std::vector<uint16_t> parsed;
    if (!parse_key_script(line.c_str(), parsed)) {
      std::fprintf(stderr, "PC: unknown key name in the key script: %s\n", line.c_str());
      continue;
    }
    headless.keys.insert(headless.keys.end(), parsed.begin(), parsed.end());
  }
}

void append_dump(const char* heading) {
  const char* target = pc_setting("PC_DUMP");
  if (target == nullptr) return;
  const bool to_stdout = std::strcmp(target, "-") == 0;
  std::FILE* out = to_stdout ? stdout : std::fopen(target, "a");
  if (out == nullptr) return;
  std::fprintf(out, "=== %s\n%s", heading, pc_headless_dump().c_str());
  if (to_stdout) std::fflush(out);
  else std::fclose(out);
}

void headless_start() {
  const char* keys = pc_setting("PC_KEYS");
  if (keys != nullptr && !pc_headless_set_keys(keys)) std::fprintf(stderr, "PC: unknown key name in PC_KEYS\n");
  const char* key_file = pc_setting("PC_KEY_FILE");
  if (key_file != nullptr && !pc_headless_set_key_file(key_file)) {
    std::fprintf(stderr, "PC: cannot open the key file %s\n", key_file);
  }
}

bool headless_next_key(uint16_t* key, bool wait) {
  read_more_keys();
  if (wait) {
    char heading[64];
    std::snprintf(heading, sizeof heading, "key wait %d", headless.key_waits + 1);
    append_dump(heading);
  }
  if (headless.keys.empty()) {
    if (!wait) return false;
    if (headless.throw_at_end) throw pc_keys_exhausted{headless.key_waits};
    std::fprintf(stderr, "PC: the key script ran out at key wait %d\n", headless.key_waits + 1);
    std::exit(pc_script_end_status);
  }
  *key = headless.keys.front();
  headless.keys.pop_front();
  if (wait) ++headless.key_waits;
  return true;
}

void headless_refresh() {}

void headless_speaker(bool on) {
  if (on) ++headless.beeps;
}

void headless_delay(uint16_t milliseconds) { headless.delay_total += milliseconds; }

void headless_finish(const std::vector<uint16_t>& keys_left, const char* folder) {
  append_dump("end");
  const char* target = pc_setting("PC_KEYS_LEFT");
  if (target == nullptr) return;
  std::FILE* out = std::fopen(target, "w");
  if (out == nullptr) return;
  std::fprintf(out, "%s\n%s\n", key_script_of(keys_left).c_str(), folder);
  std::fclose(out);
}

std::string glyph_text(const uint8_t* cells, int count) {
  std::string text;
  for (int cell = 0; cell < count; ++cell) {
    char glyph[utf8_glyph_capacity];
    text.append(glyph, static_cast<std::size_t>(cp437_glyph_utf8(cells[cell * 2], glyph)));
  }
  return text;
}

}  // namespace

const pc_backend pc_headless_backend = {headless_start, headless_next_key, headless_refresh,
                                        headless_speaker, headless_delay,    headless_finish};

void pc_headless_reset() {
  pc_select_backend(pc_backend_kind::headless);
  pc_screen_memory();  // starts the machine when it has not started yet
  pc_power_on();
  headless.keys.clear();
  close_key_file();
  headless.beeps = 0;
  headless.key_waits = 0;
  headless.delay_total = 0;
}

bool pc_headless_set_keys(const char* script) {
  std::vector<uint16_t> parsed;
  if (!parse_key_script(script, parsed)) return false;
  headless.keys.assign(parsed.begin(), parsed.end());
  close_key_file();
  return true;
}

bool pc_headless_set_key_file(const char* path) {
  close_key_file();
  headless.keys.clear();
  headless.key_file = std::fopen(path, "r");
  return headless.key_file != nullptr;
}

void pc_headless_throw_at_script_end(bool on) { headless.throw_at_end = on; }

std::string pc_headless_row_text(int row) {
  if (row < 0 || row >= pc_screen_rows) return "";
  return glyph_text(pc_screen_memory() + row * pc_screen_columns * 2, pc_screen_columns);
}

std::string pc_headless_screen_text() {
  std::string text;
  for (int row = 0; row < pc_screen_rows; ++row) text += pc_headless_row_text(row) + "\n";
  return text;
}

std::string pc_headless_dump() {
  const uint8_t* cells = pc_screen_memory();
  std::string dump = pc_headless_screen_text();
  dump += "--- attributes\n";
  static const char hex[] = "0123456789ABCDEF";
  for (int row = 0; row < pc_screen_rows; ++row) {
    for (int column = 0; column < pc_screen_columns; ++column) {
      const uint8_t attribute = cells[(row * pc_screen_columns + column) * 2 + 1];
      dump += hex[attribute >> 4];
      dump += hex[attribute & 0xF];
    }
    dump += "\n";
  }
  uint8_t row = 0, column = 0;
  pc_cursor_position(&row, &column);
  const uint16_t type = pc_cursor_type();
  char cursor[96];
  std::snprintf(cursor, sizeof cursor, "--- cursor column %u row %u type %02X/%02X\n", column, row, type >> 8,
                type & 0xFF);
  return dump + cursor;
}

int pc_headless_beep_count() { return headless.beeps; }
int pc_headless_key_waits() { return headless.key_waits; }
long pc_headless_delay_total() { return headless.delay_total; }
