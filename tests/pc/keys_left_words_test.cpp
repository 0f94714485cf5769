// The closing words about the keys left in the keyboard buffer: command lines
// told as commands with the shell line that runs them, other keys as a script.
#include "platform/pc/keys_left_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/keys.h"
#include "tests/common/table.h"

using testing_support::for_each_row;

namespace {

struct words_row {
  std::string input;   // the keys left, in key-script notation
  std::string folder;
  std::string words;
};

TEST(KeysLeftWords, CommandLinesAreToldAsCommandsOtherKeysAsAScript) {
  const std::string run_it = " in the keyboard buffer: on the PC, the command interpreter would now run it";
  const words_row rows[] = {
      {"", "/h/DRUMO", ""},
      {"BBS{Enter}", "/h/DRUMO",
       "The program left the command BBS" + run_it + " in /h/DRUMO.\r\nTo run it here:  cd '/h/DRUMO' && ./BBS\r\n"},
      {"{Space}BBS /X{Space}{Enter}", "/h/it's",
       "The program left the command BBS /X" + run_it + " in /h/it's.\r\nTo run it here:  cd '/h/it'\\''s' && ./BBS /X\r\n"},
      {"A{Enter}{Enter}B{Enter}", "/h",
       "The program left the commands A, then B in the keyboard buffer: on the PC, the command interpreter would now "
       "run them in /h.\r\nTo run them here:  cd '/h' && ./A && ./B\r\n"},
      // what a shell would read otherwise: named, but no shell line
      {"ECHO $HOME>X{Enter}", "/h", "The program left the command ECHO $HOME>X" + run_it + " in /h.\r\n"},
      {"BBS{Enter}", "", "The program left the command BBS" + run_it + ".\r\nTo run it here:  ./BBS\r\n"},
      // no whole command line
      {"BBS", "/h",
       "The program left keys in the keyboard buffer for the command interpreter in /h (in key-script notation): BBS\r\n"},
      {"{Enter}", "/h",
       "The program left keys in the keyboard buffer for the command interpreter in /h (in key-script notation): "
       "{Enter}\r\n"},
      {"{F1}X{Enter}", "/h",
       "The program left keys in the keyboard buffer for the command interpreter in /h (in key-script notation): "
       "{F1}X{Enter}\r\n"},
  };
  for_each_row(rows, [](const words_row& row) {
    std::vector<uint16_t> keys;
    ASSERT_TRUE(parse_key_script(row.input.c_str(), keys));
    EXPECT_EQ(keys_left_words(keys, row.folder), row.words);
  });
}

}  // namespace
