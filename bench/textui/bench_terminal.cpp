// Bytes written to the terminal and time taken by the terminal back end: the
// opening animation of a full-screen image, a full repaint, and a redraw of an
// unchanged screen. The terminal's output goes to /dev/null while measuring.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/pc/terminal.h"
#include "textui/image.h"
#include "textui/screen.h"

namespace {

// Standard output and input swapped for /dev/null while the back end works, so
// the benchmark's own report still reaches the terminal.
class quiet_terminal {
 public:
  quiet_terminal() : saved_output_(dup(STDOUT_FILENO)) {
    const int null_device = open("/dev/null", O_WRONLY);
    dup2(null_device, STDOUT_FILENO);
    close(null_device);
  }
  ~quiet_terminal() {
    dup2(saved_output_, STDOUT_FILENO);
    close(saved_output_);
  }
  quiet_terminal(const quiet_terminal&) = delete;
  quiet_terminal& operator=(const quiet_terminal&) = delete;

 private:
  int saved_output_;
};

// A screen like the installer's: a shaded background, a framed box with text,
// a reverse title bar, and a few colour runs.
std::vector<uint8_t> dialog_screen(uint8_t variant) {
  std::vector<uint8_t> cells(pc_screen_bytes);
  for (int row = 0; row < pc_screen_rows; ++row) {
    for (int column = 0; column < pc_screen_columns; ++column) {
      uint8_t glyph = 0xB1, attribute = static_cast<uint8_t>(0x17 ^ variant);
      if (row == 0) glyph = static_cast<uint8_t>("QELVO installer "[column % 16]), attribute = 0x70;
      if (row >= 5 && row <= 18 && column >= 10 && column <= 69) {
        const bool frame = row == 5 || row == 18 || column == 10 || column == 69;
        glyph = static_cast<uint8_t>(frame ? 0xDB : 'a' + (row * 7 + column + variant) % 26);
        attribute = frame ? 0x1B : static_cast<uint8_t>(0x1F ^ (column / 12 == 3 ? 0x01 : 0) ^ variant);
      }
      cells[(row * pc_screen_columns + column) * 2] = glyph;
      cells[(row * pc_screen_columns + column) * 2 + 1] = attribute;
    }
  }
  return cells;
}

void show(const std::vector<uint8_t>& cells) { std::memcpy(screen_memory(), cells.data(), cells.size()); }

void BM_OpeningAnimation(benchmark::State& state) {
  const std::vector<uint8_t> background = dialog_screen(0x00), image = dialog_screen(0x03);
  quiet_terminal quiet;
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    show(background);
    pc_refresh();
    const int64_t before = pc_terminal_bytes_written();
    state.ResumeTiming();
    show_image_at(image.data(), 0, 0, 79, 24, 0, 0);
    bytes = pc_terminal_bytes_written() - before;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_FullRepaint(benchmark::State& state) {
  const std::vector<uint8_t> screens[] = {dialog_screen(0x00), dialog_screen(0x03)};
  quiet_terminal quiet;
  int64_t bytes = 0;
  int which = 0;
  for (auto _ : state) {
    show(screens[which]);
    which ^= 1;
    const int64_t before = pc_terminal_bytes_written();
    pc_refresh();
    bytes = pc_terminal_bytes_written() - before;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_UnchangedRedraw(benchmark::State& state) {
  show(dialog_screen(0x00));
  quiet_terminal quiet;
  pc_refresh();
  const int64_t before = pc_terminal_bytes_written();
  for (auto _ : state) pc_refresh();
  state.counters["bytes"] = static_cast<double>(pc_terminal_bytes_written() - before);
}

BENCHMARK(BM_OpeningAnimation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnchangedRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The terminal back end with its delays skipped, started on /dev/null so that
  // it leaves the real terminal alone.
  setenv("PC_NO_DELAY", "1", 1);
  const int saved_input = dup(STDIN_FILENO);
  const int null_input = open("/dev/null", O_RDONLY);
  dup2(null_input, STDIN_FILENO);
  pc_select_backend(pc_backend_kind::terminal);
  {
    quiet_terminal quiet;
    pc_screen_memory();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  {
    quiet_terminal quiet;
    pc_end_of_program();
  }
  dup2(saved_input, STDIN_FILENO);
  close(null_input);
  close(saved_input);
  return 0;
}
