// Reading the command lines of the console and the one-shot form.
#include "host/commands.h"

#include <cstdlib>
#include <filesystem>

#include "hostfiles/host_folder.h"
#include "host/host_state.h"
#include "host/session.h"
#include "host/show_account.h"
#include "platform/ascii/ascii.h"

namespace {

// The first word of text and the rest after the blanks that follow it.
std::string next_word(std::string& text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) {
    text.clear();
    return "";
  }
  const size_t end = text.find_first_of(" \t", start);
  std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const size_t rest = end == std::string::npos ? std::string::npos : text.find_first_not_of(" \t", end);
  text = rest == std::string::npos ? "" : text.substr(rest);
  return word;
}

bool parse_channel(const std::string& word, int16_t& channel) {
  if (word.empty() || word.size() > 5 || word.find_first_not_of("0123456789") != std::string::npos) return false;
  channel = static_cast<int16_t>(std::atoi(word.c_str()));
  return std::atoi(word.c_str()) <= INT16_MAX;
}

bool fail(std::FILE* out, const std::string& reason) {
  std::fprintf(out, "error: %s\n", reason.c_str());
  return false;
}

bool logon_command(std::string rest, std::FILE* out) {
  int16_t channel = 0;
  const bool channel_given = parse_channel(next_word(rest), channel);
  const std::string user_id = next_word(rest);
  std::string reason;
  if (!channel_given || user_id.empty() || !rest.empty()) return fail(out, "usage: logon CHANNEL USERID");
  if (!user_logon(channel, user_id, reason)) return fail(out, reason);
  std::fprintf(out, "%s is on channel %d\n", the_host.channels[static_cast<size_t>(channel)].user_id.c_str(), channel);
  return true;
}

bool enter_command(std::string rest, std::FILE* out) {
  int16_t channel = 0;
  if (!parse_channel(next_word(rest), channel)) return fail(out, "usage: enter CHANNEL LINE");
  std::string reason;
  const int module = find_module("");
  if (module < 0) return fail(out, "no module is loaded");
  entry_result result;
  if (!enter_module(channel, module, rest, result, reason)) return fail(out, reason);
  show_entry(result, the_host.modules[static_cast<size_t>(module)].record->name, out);
  return true;
}

bool logoff_command(std::string rest, std::FILE* out) {
  int16_t channel = 0;
  std::string reason;
  if (!parse_channel(next_word(rest), channel) || !rest.empty()) return fail(out, "usage: logoff CHANNEL");
  if (!user_logoff(channel, reason)) return fail(out, reason);
  std::fprintf(out, "channel %d is free\n", channel);
  return true;
}

bool account_command(std::string rest, std::FILE* out) {
  const std::string user_id = next_word(rest);
  account found;
  if (user_id.empty() || !rest.empty()) return fail(out, "usage: account USERID");
  if (!account_find(the_host.accounts, user_id, found)) return fail(out, "no account " + user_id);
  show_account(found, account_postings(the_host.accounts, found.user_id), out);
  return true;
}

// The action log the module writes: the file named by option 2 of the first
// message file the first module opened, as the module itself reads it.
std::string default_action_log() {
  if (the_host.modules.empty() || the_host.modules.front().message_files.empty()) return "";
  host_message_file* file = host_open_message_file(the_host.modules.front().message_files.front().c_str());
  host_select_message_file(file);
  char* name = host_read_text_option(2);
  host_normalize_text(name);
  host_restore_message_file();
  host_close_message_file(file);
  return name;
}

bool log_command(std::string rest, std::FILE* out) {
  std::string name = next_word(rest), reason;
  if (name.empty()) name = default_action_log();
  if (name.empty()) return fail(out, "no action log is named; give its file name");
  std::string path = find_in_folder(the_host.folder, name);
  if (path.empty()) path = (std::filesystem::path(the_host.folder) / name).string();
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return fail(out, "no action log " + name);
  std::string text;
  if (!read_file_bytes(path, text, reason)) return fail(out, "action log " + name + " " + reason);
  std::fputs(text.c_str(), out);
  return true;
}

bool channels_command(std::string, std::FILE* out) {
  for (size_t channel = 0; channel < the_host.channels.size(); ++channel) {
    const channel_state& state = the_host.channels[channel];
    if (state.occupied)
      std::fprintf(out, "channel %zu: %s on page %s\n", channel, state.user_id.c_str(), state.page.c_str());
    else
      std::fprintf(out, "channel %zu: free\n", channel);
  }
  return true;
}

bool modules_command(std::string, std::FILE* out) {
  for (const loaded_module& module : the_host.modules)
    std::fprintf(out, "%d: %s (%s, %s)\n", module.number, module.record->name, module.definition.file_name.c_str(),
                 module.definition.library.c_str());
  if (the_host.modules.empty()) std::fputs("no module is loaded\n", out);
  return true;
}

bool help_command(std::string, std::FILE* out) {
  std::fputs(
      "logon CHANNEL USERID   a user comes on to a channel\n"
      "enter CHANNEL LINE     the channel's user enters the module with LINE\n"
      "logoff CHANNEL         the user leaves the channel\n"
      "account USERID         shows an account\n"
      "log [FILE]             shows the action log\n"
      "channels, modules      show the channels and the loaded modules\n",
      out);
  return true;
}

struct command {
  const char* name;
  bool (*run)(std::string rest, std::FILE* out);
};

constexpr command commands[] = {
    {"logon", logon_command},     {"enter", enter_command},       {"logoff", logoff_command},
    {"account", account_command}, {"log", log_command},           {"channels", channels_command},
    {"modules", modules_command}, {"help", help_command},
};

}  // namespace

bool run_command(const std::string& line, std::FILE* out) {
  std::string rest = line;
  const std::string name = next_word(rest);
  if (name.empty()) return true;
  for (const command& entry : commands)
    if (same_text_ignoring_case(entry.name, name.c_str())) return entry.run(rest, out);
  return fail(out, "unknown command " + name + " (help lists them)");
}
