// Terminal key strings to BIOS key words, and key-script names both ways.
#include "platform/pc/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/keys.h"
#include "tests/common/table.h"

using testing_support::for_each_row;

namespace {

// One input and the expected result: the number of bytes taken from its front and the BIOS key
// word, scan code in the high byte and character in the low byte. A key of 0 with a nonzero count
// means the bytes are used up but give no key.
struct decode_row {
  std::string input;
  int consumed;
  uint16_t key;
};

// Passes the string by pointer and length. The flag says whether further bytes could still
// complete an unfinished string.
decoded_key decode(const std::string& bytes, bool more_may_come) {
  return decode_terminal_key(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                             more_may_come);
}

TEST(KeyDecoder, TerminalStringsGiveBiosWords) {
  // The last row holds two cursor strings but expects 3 bytes consumed, since one call decodes one
  // key. UTF-8 characters become code page 437 codes with a zero scan code: C3 A9 gives 0x0082,
  // while E2 82 AC, the euro sign, is not in that code page and gives 0 after taking all 3 bytes.
  const decode_row rows[] = {
      {"\r", 1, 0x1C0D},          {"\x7f", 1, 0x0E08},        {"\b", 1, 0x0E08},        {"\t", 1, 0x0F09},
      {"\x1b[Z", 3, 0x0F00},      {"\x1b[A", 3, 0x4800},      {"\x1b[B", 3, 0x5000},    {"\x1b[C", 3, 0x4D00},
      {"\x1b[D", 3, 0x4B00},      {"\x1bOA", 3, 0x4800},      {"\x1bOD", 3, 0x4B00},    {"\x1b[H", 3, 0x4700},
      {"\x1b[F", 3, 0x4F00},      {"\x1bOH", 3, 0x4700},      {"\x1bOF", 3, 0x4F00},    {"\x1b[1~", 4, 0x4700},
      {"\x1b[2~", 4, 0x5200},     {"\x1b[3~", 4, 0x5300},     {"\x1b[4~", 4, 0x4F00},   {"\x1b[5~", 4, 0x4900},
      {"\x1b[6~", 4, 0x5100},     {"\x1b[7~", 4, 0x4700},     {"\x1b[8~", 4, 0x4F00},   {"\x1bOP", 3, 0x3B00},
      {"\x1bOS", 3, 0x3E00},      {"\x1b[11~", 5, 0x3B00},    {"\x1b[15~", 5, 0x3F00},  {"\x1b[17~", 5, 0x4000},
      {"\x1b[21~", 5, 0x4400},    {"\x1b[[A", 4, 0x3B00},     {"\x1b[[E", 4, 0x3F00},   {"\x1b[1;5A", 6, 0x4800},
      {"\x1b[3;2~", 6, 0x5300},   {"\x1bOM", 3, 0x1C0D},      {"a", 1, 0x1E61},         {"A", 1, 0x1E41},
      {"1", 1, 0x0231},           {" ", 1, 0x3920},           {"\\", 1, 0x2B5C},        {"\x03", 1, 0x2E03},
      {"\xc3\xa9", 2, 0x0082},    {"\xe2\x96\x88", 3, 0x00DB}, {"\xe2\x82\xac", 3, 0},  {"\x1b[99~", 5, 0},
      {"\x1b[200~", 6, 0},        {"ab", 1, 0x1E61},          {"\x1b[A\x1b[B", 3, 0x4800},
  };
  for_each_row(rows, [](const decode_row& row) {
    const decoded_key got = decode(row.input, true);
    EXPECT_EQ(got.consumed, row.consumed);
    EXPECT_EQ(got.key, row.key);
  });
}

TEST(KeyDecoder, UnfinishedStringsWaitUnlessTheEscapeWaitIsOver) {
  const std::string unfinished[] = {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1bO", "\x1b[[", "\xc3", "\xe2\x96"};
  // A count of 0 means nothing was taken, so the caller keeps the bytes and tries again with more.
  for_each_row(unfinished, [](const std::string& bytes) {
    EXPECT_EQ(decode(bytes, true).consumed, 0);
  });
  const decoded_key alone = decode("\x1b", false);
  EXPECT_EQ(alone.consumed, 1);
  EXPECT_EQ(alone.key, 0x011B);
  // Once no more bytes may come, the leading ESC counts as the key itself, even with a bracket
  // behind it.
  EXPECT_EQ(decode("\x1b[", false).key, 0x011B);
  // ESC then a letter typed quickly is ESC, then the letter.
  EXPECT_EQ(decode("\x1bx", true).key, 0x011B);
  // Just the ESC is taken, so the letter stays in the input for the next call.
  EXPECT_EQ(decode("\x1bx", true).consumed, 1);
}

TEST(KeyScript, ParsesNamesAndCharacters) {
  std::vector<uint16_t> keys;
  // Names match in either case, a hex word stands for itself, a doubled brace is one literal brace
  // (0x1A7B) and the line break adds no key. That leaves 12 words.
  ASSERT_TRUE(parse_key_script("BBS{Enter}{esc}{up}{F10}{ShiftTab}{0x4800}{{x\n{Space}", keys));
  const std::vector<uint16_t> expected = {0x3042, 0x3042, 0x1F53, 0x1C0D, 0x011B, 0x4800, 0x4400,
                                          0x0F00, 0x4800, 0x1A7B, 0x2D78, 0x3920};
  EXPECT_EQ(keys, expected);
  // An unknown name and a missing closing brace must each make the parser return false.
  EXPECT_FALSE(parse_key_script("a{Nope}", keys));
  EXPECT_FALSE(parse_key_script("a{Enter", keys));
  EXPECT_EQ(keys.size(), expected.size());  // a bad script adds nothing
}

// Goes from key words back to script text. Words with a zero scan code are named by their
// character, so 0x000D and 0x1C0D are both {Enter}; a word without a name, such as 0x0082, is
// written in hex, and the brace is doubled as the parser expects it.
TEST(KeyScript, NamesKeysBack) {
  struct name_row {
    uint16_t input;
    const char* name;
  };
  const name_row rows[] = {
      {0x000D, "{Enter}"}, {0x1C0D, "{Enter}"}, {0x0042, "B"},     {0x4800, "{Up}"},  {0x007B, "{{"},
      {0x3920, "{Space}"}, {0x0082, "{0x0082}"}, {0x0000, "{0x0000}"}, {0x4400, "{F10}"}, {0x011B, "{Esc}"},
  };
  for_each_row(rows, [](const name_row& row) { EXPECT_EQ(key_script_name(row.input), row.name); });
}

}  // namespace
