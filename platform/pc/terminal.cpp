// The terminal back end: raw termios on standard input and output, screen
// memory shown through the writer of terminal_writer.cpp (one write per
// refresh), keys decoded by key_decoder.cpp, the bell for the speaker.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/pc/backend.h"
#include "platform/pc/key_decoder.h"
#include "platform/pc/keys_left_words.h"
#include "platform/pc/pc.h"
#include "platform/pc/pc_headless.h"
#include "platform/pc/terminal.h"
#include "platform/pc/terminal_writer.h"

namespace {

// An ESC followed by nothing for this long is the ESC key itself.
constexpr int escape_wait_ms = 25;
// Bytes kept of input not yet decoded; the longest key string is far shorter.
constexpr int input_capacity = 64;

struct terminal_state {
  bool raw;                          // termios was changed and must be put back
  struct termios saved;              // the terminal's settings before the start
  terminal_options options;
  terminal_view view;                // what the terminal shows
  bool showing_size_message;         // the terminal is too small; the message is up
  bool skip_delays;                  // PC_NO_DELAY
  uint8_t input[input_capacity];     // bytes read, not yet decoded
  int input_length;
  int64_t bytes_written;
};

terminal_state terminal{};
volatile std::sig_atomic_t size_changed = 1;

constexpr char restore_sequence[] = "\x1b[0m\x1b[?25h\x1b[0 q";

void write_all(const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(STDOUT_FILENO, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
    terminal.bytes_written += written;
  }
}

void write_text(const std::string& text) { write_all(text.data(), text.size()); }

void restore_terminal() {
  if (terminal.raw) tcsetattr(STDIN_FILENO, TCSAFLUSH, &terminal.saved);
  terminal.raw = false;
}

// Interrupted by a signal: put the terminal back as it was, then die of it.
void on_fatal_signal(int signal_number) {
  restore_terminal();
  const ssize_t ignored = write(STDOUT_FILENO, restore_sequence, sizeof restore_sequence - 1);
  (void)ignored;
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void on_size_change(int) { size_changed = 1; }

void catch_signals() {
  struct sigaction action {};
  action.sa_handler = on_size_change;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
  action.sa_handler = on_fatal_signal;
  action.sa_flags = static_cast<int>(SA_RESETHAND);  // the flag is the sign bit
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal_number, &action, nullptr);
}

void enter_raw_mode() {
  if (tcgetattr(STDIN_FILENO, &terminal.saved) != 0) return;  // not a terminal: keys come as bytes
  struct termios raw = terminal.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) terminal.raw = true;
}

// True when the terminal has room for the 80x25 screen (or cannot tell).
bool terminal_is_large_enough(int* columns, int* rows) {
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return true;
  *columns = size.ws_col;
  *rows = size.ws_row;
  return size.ws_col >= pc_screen_columns && size.ws_row >= pc_screen_rows;
}

void show_size_message(int columns, int rows) {
  char message[200];
  std::snprintf(message, sizeof message,
                "\x1b[0m\x1b[H\x1b[2J\x1b[?25lThis program needs a terminal of at least\r\n"
                "80 columns and 25 rows; this one has %d columns\r\nand %d rows. Enlarge it to go on.",
                columns, rows);
  write_text(message);
  terminal.showing_size_message = true;
}

void terminal_start() {
  const char* colors = pc_setting("PC_COLORS");
  const char* term = pc_setting("TERM");
  terminal.options.sixteen_colors = colors == nullptr || std::strcmp(colors, "8") != 0;
  terminal.options.linux_console = term != nullptr && std::strcmp(term, "linux") == 0;
  terminal.skip_delays = pc_setting("PC_NO_DELAY") != nullptr;
  terminal.view = unknown_terminal_view();
  enter_raw_mode();
  catch_signals();
  write_text("\x1b[0m\x1b[H\x1b[2J");
}

void terminal_refresh() {
  if (size_changed) {
    size_changed = 0;
    int columns = 0, rows = 0;
    if (!terminal_is_large_enough(&columns, &rows)) {
      show_size_message(columns, rows);
      return;
    }
    if (terminal.showing_size_message) write_text("\x1b[0m\x1b[2J");
    terminal.showing_size_message = false;
    terminal.view = unknown_terminal_view();  // a resize may have moved or lost anything
  }
  if (terminal.showing_size_message) return;
  uint8_t row = 0, column = 0;
  pc_cursor_position(&row, &column);
  const uint16_t type = pc_cursor_type();
  const terminal_target target{pc_screen_memory(), row, column, static_cast<uint8_t>(type >> 8),
                               static_cast<uint8_t>(type & 0xFF), pc_video_mode()};
  std::string out;
  encode_screen_changes(target, terminal.options, terminal.view, out);
  write_text(out);
}

// Waits up to timeout_ms (-1: no limit) for input and adds it to the buffer.
// False on a timeout or an interruption (a resize), true when bytes came.
bool read_input(int timeout_ms) {
  struct pollfd input {STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&input, 1, timeout_ms);
  if (ready <= 0) return false;
  const ssize_t got = read(STDIN_FILENO, terminal.input + terminal.input_length,
                           static_cast<std::size_t>(input_capacity - terminal.input_length));
  if (got == 0) {
    restore_terminal();
    std::fprintf(stderr, "PC: the terminal's input has ended\n");
    std::exit(pc_script_end_status);
  }
  if (got < 0) return false;
  terminal.input_length += static_cast<int>(got);
  return true;
}

void drop_input(int count) {
  std::memmove(terminal.input, terminal.input + count, static_cast<std::size_t>(terminal.input_length - count));
  terminal.input_length -= count;
}

bool terminal_next_key(uint16_t* key, bool wait) {
  // Keys typed at the size message stay in the terminal until the screen can be shown.
  while (terminal.showing_size_message) {
    if (!wait) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (size_changed) terminal_refresh();
  }
  for (;;) {
    decoded_key decoded = decode_terminal_key(terminal.input, terminal.input_length, true);
    if (decoded.consumed == 0 && terminal.input_length > 0 &&
        (terminal.input_length == input_capacity || !read_input(escape_wait_ms))) {
      decoded = decode_terminal_key(terminal.input, terminal.input_length, false);
    }
    if (decoded.consumed > 0) {
      drop_input(decoded.consumed);
      if (decoded.key == 0) continue;
      *key = decoded.key;
      return true;
    }
    if (terminal.input_length > 0) continue;  // the escape wait brought more bytes
    if (!read_input(wait ? -1 : 0)) {
      if (!wait) return false;
      if (size_changed) terminal_refresh();
    }
  }
}

void terminal_speaker(bool on) {
  if (on) write_all("\a", 1);
}

void terminal_delay(uint16_t milliseconds) {
  if (terminal.skip_delays) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void terminal_finish(const std::vector<uint16_t>& keys_left, const char* folder) {
  terminal_refresh();
  std::string out = restore_sequence;
  if (terminal.options.linux_console) out += "\x1b[?0c";
  out += "\x1b[25;1H\r\n";  // below the screen, which stays as the program left it
  out += keys_left_words(keys_left, folder);
  write_text(out);
  restore_terminal();
}

}  // namespace

const pc_backend pc_terminal_backend = {terminal_start, terminal_next_key, terminal_refresh,
                                        terminal_speaker, terminal_delay,   terminal_finish};

int64_t pc_terminal_bytes_written() { return terminal.bytes_written; }
