// The machine's BIOS side: the keyboard ring in the BIOS data area, the speaker
// ports, the headless back end's dumps, script end and end of program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/keys.h"
#include "platform/pc/pc.h"
#include "platform/pc/pc_headless.h"
#include "tests/common/table.h"
#include "tests/common/temp_dir.h"

namespace {

using testing_support::for_each_row;

class BiosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_headless_reset();
    pc_headless_throw_at_script_end(true);
  }
};

// What the installer does at its end: characters with a zero scan code at the
// tail, the tail advanced and wrapped at the buffer's end.
void stuff_keys(const char* text) {
  for (const char* at = text; *at != '\0'; ++at) {
    uint16_t tail = pc_bios_word(pc_bda_keyboard_tail);
    pc_set_bios_word(tail, static_cast<uint8_t>(*at));
    tail = static_cast<uint16_t>(tail + 2);
    if (tail >= pc_bios_word(pc_bda_keyboard_end)) tail = pc_bios_word(pc_bda_keyboard_start);
    pc_set_bios_word(pc_bda_keyboard_tail, tail);
  }
}

TEST_F(BiosTest, KeyboardBufferWordsAsTheBiosKeepsThem) {
  EXPECT_EQ(pc_bios_word(pc_bda_keyboard_start), 0x1E);
  EXPECT_EQ(pc_bios_word(pc_bda_keyboard_end), 0x3E);
  EXPECT_EQ(pc_bios_word(pc_bda_keyboard_head), 0x1E);
  EXPECT_EQ(pc_bios_word(pc_bda_keyboard_tail), 0x1E);
  EXPECT_EQ(pc_bios_data_area()[0x1C], 0x1E);  // little-endian words in segment 0x40
  EXPECT_EQ(pc_bios_data_area()[0x1D], 0x00);
}

TEST_F(BiosTest, StuffedKeysAreReadBackAndWrapAround) {
  pc_set_bios_word(pc_bda_keyboard_head, 0x3A);
  pc_set_bios_word(pc_bda_keyboard_tail, 0x3A);
  stuff_keys("BBS\r");
  EXPECT_EQ(pc_bios_word(pc_bda_keyboard_tail), 0x22);
  EXPECT_EQ(pc_keyboard_buffer_script(), "BBS{Enter}");
  uint16_t waiting = 0;
  ASSERT_TRUE(pc_keyboard_peek(&waiting));
  EXPECT_EQ(waiting, 'B');
  EXPECT_EQ(pc_keyboard_read(), 'B');
  EXPECT_EQ(pc_keyboard_read(), 'B');
  EXPECT_EQ(pc_keyboard_read(), 'S');
  EXPECT_EQ(pc_keyboard_read(), '\r');
  EXPECT_EQ(pc_bios_word(pc_bda_keyboard_head), 0x22);
  EXPECT_EQ(pc_headless_key_waits(), 0);  // none of them waited for the script
}

TEST_F(BiosTest, NonsenseRingWordsReadAsAnEmptyBuffer) {
  const uint16_t bad_rings[][4] = {{0x1E, 0x20, 0x3E, 0x1E}, {0x1E, 0x20, 0x1E, 0x200}, {0xFF, 0x20, 0x1E, 0x3E}};
  for (const auto& ring : bad_rings) {
    pc_set_bios_word(pc_bda_keyboard_start, ring[0]);
    pc_set_bios_word(pc_bda_keyboard_end, ring[1]);
    pc_set_bios_word(pc_bda_keyboard_head, ring[2]);
    pc_set_bios_word(pc_bda_keyboard_tail, ring[3]);
    EXPECT_TRUE(pc_keyboard_buffer_keys().empty());
    ASSERT_TRUE(pc_headless_set_keys("k"));
    EXPECT_EQ(pc_keyboard_read(), 0x256B);  // the script's key, not memory outside the ring
  }
  pc_set_bios_word(0xFF, 0xABCD);  // a word at the end of the area wraps inside it
  EXPECT_EQ(pc_bios_data_area()[0xFF], 0xCD);
  EXPECT_EQ(pc_bios_data_area()[0x00], 0xAB);
}

TEST_F(BiosTest, PeekedScriptKeyWaitsInTheRing) {
  ASSERT_TRUE(pc_headless_set_keys("xy"));
  uint16_t key = 0;
  ASSERT_TRUE(pc_keyboard_peek(&key));
  EXPECT_EQ(key, 0x2D78);
  EXPECT_EQ(pc_keyboard_buffer_keys().size(), 1u);
  EXPECT_EQ(pc_keyboard_read(), 0x2D78);
  EXPECT_EQ(pc_keyboard_read(), 0x1579);
  EXPECT_FALSE(pc_keyboard_peek(&key));
  EXPECT_THROW(pc_keyboard_read(), pc_keys_exhausted);
}

TEST_F(BiosTest, KeyFileIsReadLineByLine) {
  testing_support::temp_dir folder;
  testing_support::write_file(folder / "keys.txt", "ab{Enter}\n{Bogus}\r\n{Up}\n");
  ASSERT_TRUE(pc_headless_set_key_file((folder / "keys.txt").c_str()));
  EXPECT_EQ(pc_keyboard_read(), 0x1E61);
  EXPECT_EQ(pc_keyboard_read(), 0x3062);
  EXPECT_EQ(pc_keyboard_read(), 0x1C0D);
  EXPECT_EQ(pc_keyboard_read(), 0x4800);  // the line with an unknown name is left out
  EXPECT_THROW(pc_keyboard_read(), pc_keys_exhausted);
  EXPECT_FALSE(pc_headless_set_key_file((folder / "missing").c_str()));
}

// The keys the script still holds, in script notation, read until it runs out.
std::string script_keys_until_the_end() {
  std::string keys;
  try {
    for (;;) keys += key_script_name(pc_keyboard_read());
  } catch (const pc_keys_exhausted&) {
  }
  return keys;
}

// Letters, then a named key at or across the places where a line read in pieces
// of a fixed size (1,024 bytes, stdio's 4,096) would be cut.
TEST_F(BiosTest, ScriptLinesOfAnyLength) {
  struct row {
    std::size_t input;  // letters before {Enter}{Esc}
  };
  const row rows[] = {{1016}, {1018}, {1019}, {1020}, {1021}, {1022}, {1023}, {1024}, {2044}, {2047}, {4090}, {4095}};
  testing_support::temp_dir folder;
  for_each_row(rows, [&](const row& r) {
    const std::string line = std::string(r.input, 'a') + "{Enter}{Esc}";
    ASSERT_TRUE(pc_headless_set_keys(line.c_str()));
    std::string keys = script_keys_until_the_end();
    EXPECT_TRUE(keys == line) << "PC_KEYS gave " << keys.size() << " bytes of keys, ending in " << keys.substr(r.input - 4);
    testing_support::write_file(folder / "keys.txt", line + "\n" + line + "\r\nb");
    ASSERT_TRUE(pc_headless_set_key_file((folder / "keys.txt").c_str()));
    keys = script_keys_until_the_end();
    EXPECT_TRUE(keys == line + line + "b") << "the key file gave " << keys.size() << " bytes of keys";
  });
}

// A FIFO's next line is read only when its keys are wanted, however long the lines.
TEST_F(BiosTest, KeyFifoIsReadAsKeysAreNeeded) {
  testing_support::temp_dir folder;
  const std::string fifo = (folder / "keys").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string first_line = std::string(3066, 'a') + "{Enter}";  // {Enter} across byte 3,069
  std::promise<void> first_line_typed;
  std::future<bool> second_line_waited = std::async(std::launch::async, [&] {
    std::ofstream out(fifo);
    out << first_line << "\n" << std::flush;
    const bool waited = first_line_typed.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    out << "b\n";
    return waited;
  });
  EXPECT_TRUE(pc_headless_set_key_file(fifo.c_str()));
  std::string keys;
  for (std::size_t count = 0; count < first_line.size() - 6; ++count) keys += key_script_name(pc_keyboard_read());
  EXPECT_EQ(keys.size(), first_line.size());
  EXPECT_TRUE(keys == first_line);
  first_line_typed.set_value();
  EXPECT_EQ(script_keys_until_the_end(), "b");
  EXPECT_TRUE(second_line_waited.get());  // no key of the second line was asked for before it was written
}

TEST_F(BiosTest, SpeakerSoundsWhileGateAndDataBitsAreSet) {
  pc_port_write(0x61, 0x01);
  EXPECT_EQ(pc_headless_beep_count(), 0);
  pc_port_write(0x61, 0x03);
  pc_port_write(0x61, 0x03);
  EXPECT_EQ(pc_headless_beep_count(), 1);
  pc_port_write(0x61, 0x01);
  pc_port_write(0x61, 0x03);
  EXPECT_EQ(pc_headless_beep_count(), 2);
  EXPECT_EQ(pc_port_read(0x61), 0x03);
}

TEST_F(BiosTest, TimerTwoCountsDownAndReloads) {
  pc_port_write(0x42, 0x00);
  pc_port_write(0x42, 0x07);
  int previous = 0x10000, reloads = 0;
  for (int reading = 0; reading < 100; ++reading) {
    const int low = pc_port_read(0x42);
    const int value = pc_port_read(0x42) << 8 | low;
    EXPECT_LE(value, 0x0700);
    if (value > previous) ++reloads;
    previous = value;
  }
  EXPECT_GT(reloads, 5);
  EXPECT_EQ(pc_port_read(0x60), 0xFF);
}

TEST_F(BiosTest, DumpHoldsGlyphsAttributesAndCursor) {
  uint8_t* screen = pc_screen_memory();
  screen[0] = 0xC9;
  screen[1] = 0x1F;
  screen[2] = 'Q';
  pc_set_cursor_position(24, 79);
  const std::string dump = pc_headless_dump();
  EXPECT_EQ(dump.substr(0, 4), "\xe2\x95\x94Q");
  EXPECT_NE(dump.find("--- attributes\n1F07"), std::string::npos);
  EXPECT_NE(dump.find("--- cursor column 79 row 24 type 06/07"), std::string::npos);
  EXPECT_EQ(pc_headless_row_text(1), std::string(80, ' '));
}

TEST_F(BiosTest, DelaysAreSkippedAndCounted) {
  pc_delay_ms(10);
  pc_delay_ms(250);
  EXPECT_EQ(pc_headless_delay_total(), 260);
}

class EndOfProgramTest : public BiosTest {
 protected:
  testing_support::temp_dir folder;
  std::string dump_path = (folder / "dump.txt").string();
  std::string keys_path = (folder / "keys.txt").string();
  // The settings are made before the child starts: a threadsafe death test runs
  // the program again, with a folder of its own for the fixture.
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (std::getenv("PC_DUMP") == nullptr) {
      setenv("PC_DUMP", dump_path.c_str(), 1);
      setenv("PC_KEYS_LEFT", keys_path.c_str(), 1);
    }
    dump_path = std::getenv("PC_DUMP");
    keys_path = std::getenv("PC_KEYS_LEFT");
    BiosTest::SetUp();
  }
  void TearDown() override {
    unsetenv("PC_DUMP");
    unsetenv("PC_KEYS_LEFT");
  }
};

TEST_F(EndOfProgramTest, ScriptThatRunsOutEndsTheProgramWithADump) {
  EXPECT_EXIT(
      {
        pc_headless_throw_at_script_end(false);
        pc_headless_set_keys("a");
        pc_screen_memory()[0] = 'W';
        pc_keyboard_read();
        pc_keyboard_read();
      },
      ::testing::ExitedWithCode(pc_script_end_status), "ran out at key wait 2");
  const std::string dump = testing_support::read_file(dump_path);
  EXPECT_NE(dump.find("=== key wait 1\n"), std::string::npos);
  EXPECT_NE(dump.find("=== key wait 2\n"), std::string::npos);
  EXPECT_NE(dump.find("=== end\nW"), std::string::npos);
}

TEST_F(EndOfProgramTest, ExitFromAnywhereHandsOverTheKeysLeft) {
  EXPECT_EXIT(
      {
        stuff_keys("BBS\r");
        std::exit(70);
      },
      ::testing::ExitedWithCode(70), "");
  const std::string keys = testing_support::read_file(keys_path);
  EXPECT_EQ(keys.substr(0, keys.find('\n')), "BBS{Enter}");
  EXPECT_NE(keys.find('/'), std::string::npos);  // the folder they were meant for
  EXPECT_NE(testing_support::read_file(dump_path).find("=== end\n"), std::string::npos);
}

TEST_F(EndOfProgramTest, FolderComesFromTheDosSide) {
  EXPECT_EXIT(
      {
        pc_set_folder_source([] { return "/srv/host/DRUMO"; });
        stuff_keys("BBS\r");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(testing_support::read_file(keys_path), "BBS{Enter}\n/srv/host/DRUMO\n");
}

}  // namespace
