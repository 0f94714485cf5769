// The closing words about the keys left in the keyboard buffer (keys_left_words.h).
#include "platform/pc/keys_left_words.h"

#include <cstring>

#include "platform/pc/keys.h"

namespace {

constexpr uint8_t enter_character = 0x0D;

// The characters of a command that a shell takes as they are, so that the
// shell line shown runs what the command interpreter would have run.
bool is_plain_for_the_shell(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::strchr(" ._-/=+,:@%", c) != nullptr;
}

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The command lines the keys type, each ended by Enter; false when a key is
// neither a printable character nor Enter, or keys follow the last Enter.
bool split_command_lines(const std::vector<uint16_t>& keys, std::vector<std::string>& commands) {
  std::string line;
  for (uint16_t key : keys) {
    const auto character = static_cast<uint8_t>(key & 0xFF);
    if (character == enter_character) {
      if (!trimmed(line).empty()) commands.push_back(trimmed(line));
      line.clear();
    } else if (character >= 0x20 && character < 0x7F) {
      line += static_cast<char>(character);
    } else {
      return false;
    }
  }
  return line.empty() && !commands.empty();
}

}  // namespace

std::string keys_left_words(const std::vector<uint16_t>& keys, const std::string& folder) {
  if (keys.empty()) return "";
  const std::string where = folder.empty() ? "" : " in " + folder;
  std::vector<std::string> commands;
  if (!split_command_lines(keys, commands)) {
    return "The program left keys in the keyboard buffer for the command interpreter" + where +
           " (in key-script notation): " + key_script_of(keys) + "\r\n";
  }
  const bool one = commands.size() == 1;
  std::string listed, shell_line = folder.empty() ? "" : "cd " + shell_quoted(folder);
  bool plain = true;
  for (const std::string& command : commands) {
    listed += (listed.empty() ? "" : ", then ") + command;
    shell_line += (shell_line.empty() ? "./" : " && ./") + command;
    for (char c : command) plain = plain && is_plain_for_the_shell(c);
  }
  std::string words = std::string("The program left the command") + (one ? " " : "s ") + listed +
                      " in the keyboard buffer: on the PC, the command interpreter would now run " +
                      (one ? "it" : "them") + where + ".\r\n";
  if (plain) words += std::string("To run ") + (one ? "it" : "them") + " here:  " + shell_line + "\r\n";
  return words;
}
