// The terminal back end inside tmux: what tmux shows matches screen memory
// glyph for glyph and colour for colour, each key arrives as its BIOS word, a
// small terminal gets the size message and a resize redraws the screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/cp437.h"
#include "tests/common/temp_dir.h"
#include "tests/common/tmux_session.h"

namespace {

using testing_support::read_file;
using testing_support::write_file;

// Polls up to 200 times with 25 ms between tries, so it gives up after about 5 seconds plus the
// time the checks themselves take. The condition is run repeatedly and must bear that.
bool wait_until(const std::function<bool()>& ready) {
  for (int tries = 0; tries < 200; ++tries) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

// The probe in a tmux pane, on the terminal back end without its delays.
testing_support::tmux_session probe_session(const testing_support::temp_dir& folder, const std::string& program,
                                            int columns, int rows) {
  return testing_support::tmux_session(folder.path(), "PC_BACKEND=terminal PC_NO_DELAY=1 " + program, columns, rows);
}

// A captured pane read back into cells: glyphs and PC attributes from tmux's SGR.
struct captured_screen {
  // Indexed by row, then column, with one entry for each character shown. Both tables grow
  // together, so a position means the same cell in each.
  std::vector<std::vector<char32_t>> glyphs;
  // PC layout: blink in bit 7, background in bits 4-6, bright in bit 3, foreground in bits 0-2.
  std::vector<std::vector<int>> attributes;
};

// ANSI has red in bit 0 and blue in bit 2, the PC the other way round, so the two bits swap and
// green stays. ANSI 1 (red) becomes 4, and ANSI 3 becomes 6.
int pc_color(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }

// Walks the capture byte by byte: an escape string changes the current colours, and any other
// character becomes a cell in those colours.
captured_screen parse_capture(const std::string& text) {
  captured_screen screen;
  // The colour state lives outside the line loop because a colour set on one line holds on the
  // next until it is changed. The starting values amount to attribute 0x07.
  int foreground = 7, background = 0;
  bool bright = false, blink = false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    screen.glyphs.emplace_back();
    screen.attributes.emplace_back();
    for (size_t at = 0; at < line.size();) {
      const auto byte = static_cast<uint8_t>(line[at]);
      if (byte == 0x1B) {
        // Expects each escape string to be a colour string ending in "m". Skipping ESC and the
        // bracket leaves the numbers, such as "0;94;41".
        const size_t end = line.find('m', at);
        std::istringstream values(line.substr(at + 2, end - at - 2));
        std::string value;
        std::vector<int> numbers;
        while (std::getline(values, value, ';')) numbers.push_back(value.empty() ? 0 : std::stoi(value));
        // A colour string without numbers means reset, the same as 0.
        if (numbers.empty()) numbers.push_back(0);
        for (size_t i = 0; i < numbers.size(); ++i) {
          // Numbers act from left to right. "0;5;94;41" sets blink, bright, foreground 4 and
          // background 1, which gives the attribute 0x80 + 0x40 + 8 + 1 = 0xC9.
          const int n = numbers[i];
          if (n == 0) foreground = 7, background = 0, bright = false, blink = false;
          else if (n == 1) bright = true;
          else if (n == 5) blink = true;
          else if (n >= 30 && n <= 37) foreground = n - 30, bright = false;
          else if (n >= 90 && n <= 97) foreground = n - 90, bright = true;
          else if (n == 39) foreground = 7;
          else if (n >= 40 && n <= 47) background = n - 40;
          else if (n == 49) background = 0;
        }
        // An escape string takes up no column, so no cell is added.
        at = end + 1;
        continue;
      }
      char32_t glyph = byte;
      // The lead byte tells the length of the UTF-8 sequence; the mask then keeps its payload bits
      // and each following byte adds six. E2 96 88 gives 2, then 0x96, then 0x2588, the full
      // block.
      int size = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (size > 1) glyph = byte & (0x3F >> (size - 1));
      for (int i = 1; i < size; ++i) glyph = glyph << 6 | (static_cast<uint8_t>(line[at + i]) & 0x3F);
      at += static_cast<size_t>(size);
      screen.glyphs.back().push_back(glyph);
      screen.attributes.back().push_back((blink ? 0x80 : 0) | pc_color(background) << 4 | (bright ? 8 : 0) |
                                         pc_color(foreground));
    }
  }
  return screen;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once and the test body does not run, so a machine without
    // tmux reports skips, not failures.
    if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    probe_ = std::string(QELVO_TERMINAL_PROBE);
  }
  // Each test gets a fixture object of its own, so files from one test cannot satisfy another's
  // waits.
  testing_support::temp_dir folder_;
  std::string probe_;
};

TEST_F(TerminalTest, ScreenInTmuxMatchesScreenMemory) {
  const std::string memory_path = (folder_ / "memory.bin").string();
  const auto session = probe_session(folder_, probe_ + " screen " + memory_path, 80, 25);
  // 80 x 25 cells of two bytes make 4000. Waiting for the full size avoids reading a file the
  // probe is still writing.
  ASSERT_TRUE(wait_until([&] { return read_file(memory_path).size() == 4000; }));
  // The probe writes the file after its refresh, but tmux may still be working through the output,
  // so the capture waits a little longer.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string memory = read_file(memory_path);
  // The options keep trailing spaces, without which rows would come out shorter than 80 cells, and
  // include the colour strings.
  const captured_screen screen = parse_capture(session.tmux("capture-pane -p -N -e"));
  ASSERT_GE(screen.glyphs.size(), 25u);
  for (int row = 0; row < 25; ++row) {
    ASSERT_EQ(screen.glyphs[row].size(), 80u) << "row " << row;
    for (int column = 0; column < 80; ++column) {
      const int cell = (row * 80 + column) * 2;
      const auto code = static_cast<uint8_t>(memory[cell]);
      EXPECT_EQ(screen.glyphs[row][column], cp437_to_unicode(code)) << "code " << int(code) << " at " << column << "," << row;
      EXPECT_EQ(screen.attributes[row][column], static_cast<uint8_t>(memory[cell + 1])) << column << "," << row;
    }
  }
  // The probe sets row 22, column 10; tmux reports the column first, then the row, then 1 for a
  // visible cursor.
  EXPECT_EQ(session.tmux("display -p '#{cursor_x},#{cursor_y},#{cursor_flag}'"), "10,22,1\n");

  // At the end the screen stays: the program's last screen, above the prompt line.
  session.keys("x");
  // Any key ends the probe in this mode. The pane must be dead before the capture, or it could
  // show the screen from before the exit.
  ASSERT_TRUE(wait_until([&] { return session.tmux("display -p '#{pane_dead}'") == "1\n"; }));
  // tmux's own "Pane is dead" line may push the top rows into the history.
  const std::string final_capture = session.tmux("capture-pane -p -N -e -S -5");
  const captured_screen after = parse_capture(final_capture);
  // Finds the probe's first row by its second cell, which holds code 1. Rows shorter than two
  // cells are passed over before they are indexed.
  size_t top = 0;
  while (top < after.glyphs.size() && (after.glyphs[top].size() < 2 || after.glyphs[top][1] != cp437_to_unicode(1))) ++top;
  ASSERT_LT(top + 20, after.glyphs.size()) << final_capture;
  // The probe puts 64 codes on a row, so the second row begins with code 64, the at sign.
  EXPECT_EQ(after.glyphs[top + 1][0], U'@');
  EXPECT_EQ(after.glyphs[top + 20][0], cp437_to_unicode(0xDB));
  // Row 20 is the last of the attribute rows, (5 + 15), and begins with attribute 15 x 16 = 0xF0.
  EXPECT_EQ(after.attributes[top + 20][0], 0xF0);
}

TEST_F(TerminalTest, KeysArriveAsBiosWords) {
  const std::string keys_path = (folder_ / "keys.txt").string();
  const auto session = probe_session(folder_, probe_ + " keys " + keys_path, 80, 25);
  // The probe writes this line before it first reads a key, so no key is sent until the program is
  // running.
  ASSERT_TRUE(wait_until([&] { return read_file(keys_path) == "ready\n"; }));
  struct key_case {
    const char* tmux_name;
    const char* bios_word;
  };
  const key_case cases[] = {
      {"Enter", "1C0D"}, {"Escape", "011B"}, {"BSpace", "0E08"}, {"Tab", "0F09"},  {"BTab", "0F00"},
      {"Up", "4800"},    {"Down", "5000"},   {"Left", "4B00"},   {"Right", "4D00"}, {"Home", "4700"},
      {"End", "4F00"},   {"PPage", "4900"},  {"NPage", "5100"},  {"IC", "5200"},    {"DC", "5300"},
      {"F1", "3B00"},    {"F2", "3C00"},     {"F3", "3D00"},     {"F4", "3E00"},    {"F5", "3F00"},
      {"F6", "4000"},    {"F7", "4100"},     {"F8", "4200"},     {"F9", "4300"},    {"F10", "4400"},
      {"a", "1E61"},     {"Z", "2C5A"},      {"5", "0635"},      {"'\\'", "2B5C"},  {"Space", "3920"},
      {"Escape", "011B"},
  };
  // Holds the whole expected file, so a key that is lost, doubled or split into several words
  // fails at the step where it happens.
  std::string expected = "ready\n";
  for (const key_case& key : cases) {
    session.keys(key.tmux_name);
    expected += std::string(key.bios_word) + "\n";
    // Each key alone, so that ESC must be told apart by its pause, not by the next key.
    ASSERT_TRUE(wait_until([&] { return read_file(keys_path) == expected; }))
        << "after " << key.tmux_name << ":\n" << read_file(keys_path);
  }
  session.keys("q");
  // The probe records the q before it returns, so its word is in the file as well.
  EXPECT_TRUE(wait_until([&] { return read_file(keys_path) == expected + "1071\n"; }));
}

// Escape is sent alone, and q follows only after the ESC word has been written, so the ESC must be
// recognised without help from a later key.
TEST_F(TerminalTest, EscFollowedQuicklyByAKeyIsStillEsc) {
  const std::string keys_path = (folder_ / "keys.txt").string();
  const auto session = probe_session(folder_, probe_ + " keys " + keys_path, 80, 25);
  ASSERT_TRUE(wait_until([&] { return read_file(keys_path) == "ready\n"; }));
  // The clock starts before the key is sent, so the one-second limit also covers the tmux command
  // and the polling steps.
  const auto started = std::chrono::steady_clock::now();
  session.keys("Escape");
  ASSERT_TRUE(wait_until([&] { return read_file(keys_path) == "ready\n011B\n"; }));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
  session.keys("q");
  EXPECT_TRUE(wait_until([&] { return read_file(keys_path) == "ready\n011B\n1071\n"; }));
}

TEST_F(TerminalTest, SmallTerminalGetsAMessageAndAResizeRedraws) {
  const std::string memory_path = (folder_ / "memory.bin").string();
  const auto session = probe_session(folder_, probe_ + " screen " + memory_path, 60, 20);
  // Screen memory keeps its full 4000 bytes although the pane has only 60 columns and 20 rows.
  ASSERT_TRUE(wait_until([&] { return read_file(memory_path).size() == 4000; }));
  ASSERT_TRUE(wait_until([&] {
    return session.tmux("capture-pane -p").find("80 columns and 25 rows") != std::string::npos;
  }));
  // No key is sent here: the probe is still waiting for one, so the redraw must come from the
  // resize alone.
  session.tmux("resize-window -x 80 -y 25");
  ASSERT_TRUE(wait_until([&] {
    const captured_screen screen = parse_capture(session.tmux("capture-pane -p -N -e"));
    // A capture may catch the screen half drawn, so sizes are checked before cells are indexed.
    // One cell near the top and one on row 20 show that both parts of the picture are back.
    return screen.glyphs.size() >= 25 && screen.glyphs[0].size() == 80 && screen.glyphs[0][1] == cp437_to_unicode(1) &&
           screen.glyphs[20].size() == 80 && screen.glyphs[20][0] == cp437_to_unicode(0xDB);
  })) << session.tmux("capture-pane -p");
}

}  // namespace
