// read_key, the field editor in insert and overwrite mode with each validator,
// the choice field and the file-name validator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/pc/pc.h"
#include "platform/pc/pc_headless.h"
#include "support/text.h"
#include "tests/common/table.h"
#include "tests/textui/screen_fixture.h"
#include "textui/keyboard.h"
#include "textui/screen.h"

using testing_support::for_each_row;

namespace {

// The path fields' validator: a file-name character, ":" or "\".
int path_char(int key, char* text) { return key == ':' || key == '\\' || filename_char_ok(key, text) ? 1 : 0; }

int accept_all(int, char*) { return 1; }

class FieldTest : public ScreenTest {
 protected:
  struct outcome {
    int result;
    std::string text;
  };
  // Edits initial in a field of size bytes at 5,3 with the keys given.
  static outcome edit(const char* initial, int16_t size, const char* keys, field_validator validator, int flags) {
    char buffer[field_size_capacity + 8];
    std::memset(buffer, 'Z', sizeof buffer);
    std::strcpy(buffer, initial);
    EXPECT_TRUE(pc_headless_set_keys(keys));
    const int result = edit_field(5, 3, size, buffer, validator, flags);
    EXPECT_EQ(buffer[size], 'Z') << "written past the field's buffer";
    return {result, buffer};
  }
};

TEST_F(FieldTest, ReadKeyGivesCharacterOrScanCode) {
  struct key_row {
    const char* input;
    uint16_t key;
  };
  const key_row rows[] = {
      {"{Enter}", 0x0D}, {"{Esc}", 0x1B}, {"{Up}", 0x4800}, {"{ShiftTab}", 0x0F00}, {"a", 'a'},
      {"{Del}", 0x5300}, {"{F10}", 0x4400}, {"{0x1E00}", 0x1E00}, {"{Backspace}", 0x08},
  };
  for_each_row(rows, [](const key_row& row) {
    ASSERT_TRUE(pc_headless_set_keys(row.input));
    EXPECT_EQ(read_key(), row.key);
  });
}

TEST_F(FieldTest, BufferedKeysAreReadFirst) {
  pc_set_bios_word(0x1E, 0x0042);  // "B" with no scan code, as a program stuffs it
  pc_set_bios_word(pc_bda_keyboard_tail, 0x20);
  ASSERT_TRUE(pc_headless_set_keys("x"));
  EXPECT_EQ(read_key(), 'B');
  EXPECT_EQ(read_key(), 'x');
}

struct edit_row {
  const char* input;  // the keys
  const char* initial;
  int16_t size;
  int result;
  const char* text;
};

TEST_F(FieldTest, PathFieldEditing) {
  const edit_row rows[] = {
      {"c:\\work{Enter}", "", 45, 1, "C:\\WORK"},
      {"x{Esc}", "C:\\DRUMO", 45, 0, "C:\\DRUMO"},
      {"{Home}D{Enter}", "C:\\DRUMO", 45, 1, "D:\\DRUMO"},
      {"{Home}{Ins}D{Enter}", "C:\\DRUMO", 45, 1, "DC:\\DRUMO"},
      {"{Backspace}{Backspace}{Enter}", "C:\\DRUMO", 45, 1, "C:\\DRU"},
      {"{Home}{Del}{Del}{Enter}", "C:\\DRUMO", 45, 1, "\\DRUMO"},
      {"{Left}{Left}x{Enter}", "C:\\DRUMO", 45, 1, "C:\\DRUXO"},
      {"{Home}{Right}{Right}x{Enter}", "C:\\DRUMO", 45, 1, "C:XDRUMO"},
      {"a.b.c{Enter}", "", 45, 1, "A.BC"},                 // a second "." is refused
      {"\\old\\new.dir{Enter}", "c:", 45, 1, "c:\\OLD\\NEW.DIR"},  // only typed characters are upper-cased
      {"abcdef{Enter}", "", 5, 1, "ABCD"},                 // overwrite past the last column does nothing
      {"{Home}{Ins}x{Enter}", "abcd", 5, 1, "abcd"},       // insert into a full field does nothing
      {"{Home}{Ins}x{Enter}", "abc", 5, 1, "Xabc"},
      {"a b{Enter}", "", 45, 1, "AB"},                     // space is no file-name character
      {"{End}{Right}{Right}x{Enter}", "ab", 45, 1, "abX"},  // Right over a refused blank stays
      {"{Tab}{ShiftTab}{Up}{Down}{Enter}", "ab", 45, 1, "ab"},
      {"{Home}{Right}{Right}{Right}{Right}{Enter}", "abc", 4, 1, "ABc"},  // Right retypes, upper-cased, up to the last
  };
  for_each_row(rows, [](const edit_row& row) {
    const outcome done = edit(row.initial, row.size, row.input, path_char, field_upper | field_relative);
    EXPECT_EQ(done.result, row.result);
    EXPECT_EQ(done.text, row.text);
  });
}

TEST_F(FieldTest, RightAtTheLastCharacterAndOverRefusedCharacter) {
  // Right at the text's last character does nothing; over a refused "." it stays.
  const outcome at_end = edit("ab", 3, "{End}{Right}x{Enter}", accept_all, 0);
  EXPECT_EQ(at_end.text, "ab");
  const outcome over_dot = edit("a.b", 45, "{Home}{Right}{Right}x{Enter}", path_char, 0);
  EXPECT_EQ(over_dot.text, "axb");  // the x landed on the dot: the cursor had stayed
}

TEST_F(FieldTest, InsertAtTheLastPlaceDoesNothing) {
  // Typed blanks take the cursor to the last place with room left before it;
  // there is no character of the field there to put the key on.
  const outcome done = edit("", 4, "   {Ins}a{Enter}", accept_all, 0);
  EXPECT_EQ(done.result, 1);
  EXPECT_EQ(done.text, "");
  EXPECT_EQ(edit("ab", 4, "{End} {Ins}c{Enter}", accept_all, 0).text, "ab");
}

TEST_F(FieldTest, DrawsInTheEditingColourAndRestsInTheCellsColour) {
  for (int column = 0; column < 80; ++column) screen_memory()[(3 * 80 + column) * 2 + 1] = 0x4E;
  EXPECT_TRUE(pc_headless_set_keys("ab"));
  EXPECT_THROW(
      {
        char text[8] = "";
        edit_field(5, 3, 8, text, accept_all, 0);
      },
      pc_keys_exhausted);
  EXPECT_EQ(text_at(5, 3, 7), "ab     ");
  EXPECT_EQ(attribute_at(5, 3), 0x0F);
  EXPECT_EQ(attribute_at(11, 3), 0x0F);
  EXPECT_EQ(attribute_at(12, 3), 0x4E);
  EXPECT_EQ(screen_column(), 7);  // after "ab"
  EXPECT_EQ(pc_cursor_type(), 0x0607);

  pc_headless_reset();
  for (int column = 0; column < 80; ++column) screen_memory()[(3 * 80 + column) * 2 + 1] = 0x4E;
  const outcome done = edit("xy", 8, "{Enter}", accept_all, 0);
  EXPECT_EQ(done.result, 1);
  EXPECT_EQ(attribute_at(5, 3), 0x4E);
  color_display = false;
  EXPECT_TRUE(pc_headless_set_keys("a"));
  char text[4] = "";
  EXPECT_THROW(edit_field(5, 3, 4, text, accept_all, 0), pc_keys_exhausted);
  EXPECT_EQ(attribute_at(5, 3), 0x70);
}

TEST_F(FieldTest, CursorShapesAndTheLastColumn) {
  EXPECT_TRUE(pc_headless_set_keys("abc{Ins}"));
  char text[4] = "";
  EXPECT_THROW(edit_field(5, 3, 4, text, accept_all, 0), pc_keys_exhausted);
  EXPECT_EQ(screen_column(), 7);  // pos = size - 1: on the last character
  EXPECT_EQ(pc_cursor_type(), 0x0407);  // insert mode shows the half block
  cursor_shape(cursor_hidden);
  const outcome done = edit("ab", 4, "{Ins}{Enter}", accept_all, 0);
  EXPECT_EQ(done.result, 1);
  EXPECT_EQ(cursor_shape_current(), cursor_hidden);  // the shape from before is current again
}

TEST_F(FieldTest, YesNoFieldTogglesAndIgnoresEditingKeys) {
  const edit_row rows[] = {
      {"{Enter}", "No ", 4, 1, "No"},
      {"y{Enter}", "No ", 4, 1, "Yes"},
      {" {Enter}", "No ", 4, 1, "Yes"},
      {"  {Enter}", "No ", 4, 1, "No"},
      {"y{Left}{Right}{Backspace}{Del}{Ins}{Enter}", "No ", 4, 1, "Yes"},
      {"n{Esc}", "No ", 4, 0, "No "},
  };
  for_each_row(rows, [](const edit_row& row) {
    const outcome done = edit(row.initial, row.size, row.input, yes_no_key_filter, field_no_cursor);
    EXPECT_EQ(done.result, row.result);
    EXPECT_EQ(done.text, row.text);
    EXPECT_EQ(cursor_shape_current(), cursor_underline);
  });
}

TEST_F(FieldTest, FieldOfSizeOneHasNoCharacters) {
  const outcome typed = edit("", 1, "abc{Backspace}{Del}{Enter}", accept_all, 0);
  EXPECT_EQ(typed.result, 1);
  EXPECT_EQ(typed.text, "");
  EXPECT_EQ(edit("", 1, "{Esc}", accept_all, 0).result, 0);
}

TEST_F(FieldTest, NullValidatorAcceptsNothing) {
  EXPECT_EQ(edit("ab", 10, "xyz{Enter}", nullptr, 0).text, "ab");
}

TEST_F(FieldTest, RelativeFieldAddsTheOrigin) {
  screen_set_origin(10, 4);
  EXPECT_TRUE(pc_headless_set_keys("q{Enter}"));
  char text[6] = "";
  EXPECT_EQ(edit_field(2, 1, 6, text, accept_all, field_relative), 1);
  EXPECT_EQ(char_at(12, 5), 'q');
}

TEST_F(FieldTest, ValidatorThatPaintsKeepsTheOrigin) {
  screen_set_origin(3, 3);
  const outcome done = edit("", 6, "ab{Enter}", [](int, char*) {
    screen_set_origin(60, 20);
    return 1;
  }, 0);
  EXPECT_EQ(done.text, "ab");
  EXPECT_EQ(screen_origin_column(), 3);
}

TEST_F(FieldTest, ChoiceFieldCyclesThroughItsOptions) {
  static const char* const options[] = {"A", "R", "I", nullptr};
  struct choice_row {
    const char* input;
    const char* text;
  };
  const choice_row rows[] = {
      {"i{Enter}", "I"}, {"x{Enter}", "I"}, {"xx{Enter}", "A"}, {"{Enter}", "R"},
      {"a{Enter}", "A"}, {"r{Right}{Enter}", "R"},
  };
  for_each_row(rows, [](const choice_row& row) {
    char text[4] = "R";
    ASSERT_TRUE(pc_headless_set_keys(row.input));
    EXPECT_EQ(choice_field(2, 1, text, options, field_relative), 1);
    EXPECT_EQ(std::string(text), row.text);
  });
}

TEST_F(FieldTest, ChoiceOptionsOfUnequalLength) {
  static const char* const options[] = {"No", "Yes", nullptr};
  char text[4] = "No";
  ASSERT_TRUE(pc_headless_set_keys("x{Enter}"));
  EXPECT_EQ(choice_field(0, 0, text, options, 0), 1);
  EXPECT_EQ(std::string(text), "Yes");  // the padded "No " still counts as "No"
}

TEST_F(FieldTest, FilenameCharacters) {
  struct char_row {
    int input;
    const char* text;
    int allowed;
  };
  const char_row rows[] = {
      {'a', "", 1},   {'Z', "", 1},   {'7', "", 1},   {'_', "", 1},  {'$', "", 1},  {'@', "", 1},
      {'!', "", 1},   {'#', "", 1},   {'&', "", 1},   {'-', "", 1},  {'^', "", 1},  {'{', "", 1},
      {'}', "", 1},   {'(', "", 1},   {')', "", 1},   {'.', "ab", 1}, {'.', "a.b", 0}, {'.', "x\\", 1},
      {' ', "", 0},   {'*', "", 0},   {'?', "", 0},   {'\\', "", 0}, {':', "", 0},  {0x4800, "", 0},
      {0x141, "", 0}, {0xE9, "", 0},  {'~', "", 0},   {'%', "", 0},
  };
  for_each_row(rows, [](const char_row& row) {
    char text[16];
    std::strcpy(text, row.text);
    EXPECT_EQ(filename_char_ok(row.input, text) != 0, row.allowed != 0);
  });
}

}  // namespace
