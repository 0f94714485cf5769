// The machine: screen memory, the BIOS data area with the video and keyboard
// services that read and write it, the timer-2 and speaker ports, the delay,
// and the choice of back end.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/pc/backend.h"
#include "platform/pc/keys.h"
#include "platform/pc/pc.h"
#include "platform/pc/pc_headless.h"

namespace {

// Where the BIOS keeps the video state in segment 0x40.
constexpr uint16_t bda_video_mode = 0x49;       // byte
constexpr uint16_t bda_cursor_position = 0x50;  // page 0: column low byte, row high byte
constexpr uint16_t bda_cursor_type = 0x60;      // end line low byte, start line high byte

constexpr uint16_t port_speaker = 0x61;
constexpr uint16_t port_timer2 = 0x42;
constexpr uint8_t speaker_bits = 0x03;  // timer-2 gate and speaker data

// The display follows screen memory at least this often while BIOS services are called.
constexpr auto refresh_interval = std::chrono::milliseconds(50);

struct pc_machine {
  bool started;                        // settings read, back end started
  bool ended;                          // the end-of-program step has run
  const pc_backend* backend;           // terminal or headless
  bool backend_chosen;                 // pc_select_backend was called
  pc_backend_kind kind;
  uint8_t port61;                      // last value written to port 0x61
  uint16_t timer2_divisor;             // reload value of timer 2
  uint16_t timer2_count;               // its counter, counting down
  bool timer2_write_high;              // the port's low/high byte flip-flop for writes
  bool timer2_read_high;               // and for reads
  uint8_t timer2_latched_high;         // high byte of the count read with the low one
  pc_folder_source folder_source;      // names the folder for the keys left at the end
  std::chrono::steady_clock::time_point last_refresh;
};

// Screen memory and the BIOS data area are objects of their own, so that a
// sanitizer build sees any access past either of them.
uint8_t screen_cells[pc_screen_bytes];
uint8_t bios_data_cells[pc_bios_data_bytes];

pc_machine machine{};

void start_machine();

pc_machine& running_machine() {
  if (!machine.started) start_machine();
  return machine;
}

pc_backend_kind backend_from_settings() {
  const char* setting = pc_setting("PC_BACKEND");
  if (setting != nullptr) return std::strcmp(setting, "headless") == 0 ? pc_backend_kind::headless : pc_backend_kind::terminal;
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? pc_backend_kind::terminal : pc_backend_kind::headless;
}

void start_machine() {
  machine.started = true;
  if (!machine.backend_chosen) machine.kind = backend_from_settings();
  machine.backend = machine.kind == pc_backend_kind::terminal ? &pc_terminal_backend : &pc_headless_backend;
  pc_power_on();
  machine.last_refresh = std::chrono::steady_clock::now();
  std::atexit(pc_end_of_program);
  machine.backend->start();
}

// Called by every service: keeps the display within refresh_interval of memory.
void follow_screen(pc_machine& pc) {
  const auto now = std::chrono::steady_clock::now();
  if (now - pc.last_refresh >= refresh_interval) pc_refresh();
}

uint8_t bda_byte(uint16_t offset) { return bios_data_cells[offset % pc_bios_data_bytes]; }

// The keyboard ring's words, or false when they do not describe a ring inside
// the BIOS data area (a program wrote nonsense there): then it holds nothing.
bool keyboard_ring(uint16_t* head, uint16_t* tail, uint16_t* start, uint16_t* end) {
  *head = pc_bios_word(pc_bda_keyboard_head);
  *tail = pc_bios_word(pc_bda_keyboard_tail);
  *start = pc_bios_word(pc_bda_keyboard_start);
  *end = pc_bios_word(pc_bda_keyboard_end);
  const bool inside = *start < *end && *end <= pc_bios_data_bytes && *head >= *start && *head + 2 <= *end &&
                      *tail >= *start && *tail + 2 <= *end;
  return inside && (*head - *start) % 2 == 0 && (*tail - *start) % 2 == 0;
}

bool take_buffered_key(uint16_t* key, bool remove) {
  uint16_t head, tail, start, end;
  if (!keyboard_ring(&head, &tail, &start, &end) || head == tail) return false;
  *key = pc_bios_word(head);
  if (remove) {
    head = static_cast<uint16_t>(head + 2);
    pc_set_bios_word(pc_bda_keyboard_head, head >= end ? start : head);
  }
  return true;
}

}  // namespace

const char* pc_setting(const char* name) {
  const char* value = std::getenv(name);
  return (value == nullptr || *value == '\0') ? nullptr : value;
}

void pc_power_on() {
  for (int cell = 0; cell < pc_screen_bytes; cell += 2) {
    screen_cells[cell] = ' ';
    screen_cells[cell + 1] = 0x07;
  }
  std::memset(bios_data_cells, 0, pc_bios_data_bytes);
  const char* mode = pc_setting("PC_VIDEO_MODE");
  bios_data_cells[bda_video_mode] = (mode != nullptr && std::strcmp(mode, "7") == 0) ? 7 : 3;
  pc_set_bios_word(bda_cursor_type, 0x0607);
  pc_set_bios_word(pc_bda_keyboard_head, pc_bda_keyboard_buffer);
  pc_set_bios_word(pc_bda_keyboard_tail, pc_bda_keyboard_buffer);
  pc_set_bios_word(pc_bda_keyboard_start, pc_bda_keyboard_buffer);
  pc_set_bios_word(pc_bda_keyboard_end, pc_bda_keyboard_buffer_end);
  machine.port61 = 0;
  machine.timer2_divisor = 0;
  machine.timer2_count = 0;
  machine.timer2_write_high = false;
  machine.timer2_read_high = false;
}

uint8_t* pc_screen_memory() {
  running_machine();
  return screen_cells;
}

uint8_t pc_video_mode() {
  follow_screen(running_machine());
  return bda_byte(bda_video_mode);
}

void pc_headless_set_video_mode(uint8_t mode) {
  running_machine();
  bios_data_cells[bda_video_mode] = mode == 7 ? 7 : 3;
}

void pc_set_cursor_type(uint8_t start_line, uint8_t end_line) {
  follow_screen(running_machine());
  pc_set_bios_word(bda_cursor_type, static_cast<uint16_t>(start_line << 8 | end_line));
}

uint16_t pc_cursor_type() { return pc_bios_word(bda_cursor_type); }

void pc_set_cursor_position(uint8_t row, uint8_t column) {
  follow_screen(running_machine());
  pc_set_bios_word(bda_cursor_position, static_cast<uint16_t>(row << 8 | column));
}

void pc_cursor_position(uint8_t* row, uint8_t* column) {
  const uint16_t position = pc_bios_word(bda_cursor_position);
  *row = static_cast<uint8_t>(position >> 8);
  *column = static_cast<uint8_t>(position & 0xFF);
}

uint16_t pc_keyboard_read() {
  pc_machine& pc = running_machine();
  uint16_t key = 0;
  if (take_buffered_key(&key, true)) return key;
  pc_refresh();
  pc.backend->next_key(&key, true);
  return key;
}

bool pc_keyboard_peek(uint16_t* key) {
  pc_machine& pc = running_machine();
  if (take_buffered_key(key, false)) return true;
  follow_screen(pc);
  uint16_t typed = 0;
  if (!pc.backend->next_key(&typed, false)) return false;
  // The typed key goes into the ring, as the keyboard interrupt would put it there.
  uint16_t head, tail, start, end;
  if (keyboard_ring(&head, &tail, &start, &end)) {
    const uint16_t next_tail = static_cast<uint16_t>(tail + 2 >= end ? start : tail + 2);
    if (next_tail != head) {
      pc_set_bios_word(tail, typed);
      pc_set_bios_word(pc_bda_keyboard_tail, next_tail);
    }
  }
  *key = typed;
  return true;
}

uint8_t* pc_bios_data_area() {
  running_machine();
  return bios_data_cells;
}

uint16_t pc_bios_word(uint16_t offset) {
  running_machine();
  return static_cast<uint16_t>(bda_byte(offset) | bda_byte(static_cast<uint16_t>(offset + 1)) << 8);
}

void pc_set_bios_word(uint16_t offset, uint16_t value) {
  running_machine();
  bios_data_cells[offset % pc_bios_data_bytes] = static_cast<uint8_t>(value & 0xFF);
  bios_data_cells[(offset + 1) % pc_bios_data_bytes] = static_cast<uint8_t>(value >> 8);
}

std::vector<uint16_t> pc_keyboard_buffer_keys() {
  running_machine();
  std::vector<uint16_t> keys;
  uint16_t head, tail, start, end;
  if (!keyboard_ring(&head, &tail, &start, &end)) return keys;
  while (head != tail) {
    keys.push_back(pc_bios_word(head));
    head = static_cast<uint16_t>(head + 2 >= end ? start : head + 2);
  }
  return keys;
}

std::string pc_keyboard_buffer_script() { return key_script_of(pc_keyboard_buffer_keys()); }

uint8_t pc_port_read(uint16_t port) {
  pc_machine& pc = running_machine();
  if (port == port_speaker) return pc.port61;
  if (port != port_timer2) return 0xFF;
  if (pc.timer2_read_high) {
    pc.timer2_read_high = false;
    return pc.timer2_latched_high;
  }
  // Each reading finds the counter an eighth of its period further on; it
  // reloads from the divisor when it runs out, as the square-wave mode does.
  const uint16_t step = static_cast<uint16_t>(pc.timer2_divisor / 8 > 0 ? pc.timer2_divisor / 8 : 1);
  pc.timer2_count = pc.timer2_count > step ? static_cast<uint16_t>(pc.timer2_count - step) : pc.timer2_divisor;
  pc.timer2_read_high = true;
  pc.timer2_latched_high = static_cast<uint8_t>(pc.timer2_count >> 8);
  return static_cast<uint8_t>(pc.timer2_count & 0xFF);
}

void pc_port_write(uint16_t port, uint8_t value) {
  pc_machine& pc = running_machine();
  if (port == port_speaker) {
    const bool was_on = (pc.port61 & speaker_bits) == speaker_bits;
    const bool now_on = (value & speaker_bits) == speaker_bits;
    pc.port61 = value;
    if (was_on != now_on) pc.backend->speaker(now_on);
  } else if (port == port_timer2) {
    if (pc.timer2_write_high) {
      pc.timer2_divisor = static_cast<uint16_t>((pc.timer2_divisor & 0x00FF) | value << 8);
      pc.timer2_count = pc.timer2_divisor;
    } else {
      pc.timer2_divisor = static_cast<uint16_t>((pc.timer2_divisor & 0xFF00) | value);
    }
    pc.timer2_write_high = !pc.timer2_write_high;
  }
}

void pc_disable_interrupts() {}
void pc_enable_interrupts() {}

void pc_delay_ms(uint16_t milliseconds) {
  pc_machine& pc = running_machine();
  pc_refresh();
  pc.backend->delay(milliseconds);
}

void pc_select_backend(pc_backend_kind kind) {
  machine.kind = kind;
  machine.backend_chosen = true;
  if (machine.started) {
    machine.backend = kind == pc_backend_kind::terminal ? &pc_terminal_backend : &pc_headless_backend;
    machine.backend->start();
  }
}

pc_backend_kind pc_current_backend() { return running_machine().kind; }

void pc_refresh() {
  pc_machine& pc = running_machine();
  pc.last_refresh = std::chrono::steady_clock::now();
  pc.backend->refresh();
}

void pc_set_folder_source(pc_folder_source source) { machine.folder_source = source; }

void pc_end_of_program() {
  if (!machine.started || machine.ended) return;
  machine.ended = true;
  pc_refresh();
  std::string folder;
  if (machine.folder_source != nullptr && machine.folder_source() != nullptr) {
    folder = machine.folder_source();
  } else {
    char working[4096];
    if (getcwd(working, sizeof working) != nullptr) folder = working;
  }
  machine.backend->finish(pc_keyboard_buffer_keys(), folder.c_str());
}
