// Reading the command lines of the console and the one-shot form.
#include "host/commands.h"

#include <cstdlib>
#include <filesystem>

#include "hostfiles/host_folder.h"
#include "host/host_state.h"
#include "host/session.h"
#include "host/show_account.h"
#include "host/visible_text.h"
#include "platform/ascii/ascii.h"

namespace {

// The first word of text and the rest after the blanks that follow it.
std::string next_word(std::string& text) {
  // Takes the word off the front of text itself: "logon 3 ANN" returns "logon" and leaves "3 ANN".
  // Blanks after the last word are dropped too, so the callers can test rest.empty() to find
  // surplus values.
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

// Accepts digits only, so a sign is refused, and at most five of them, which keeps atoi within
// int. 32767 passes and 40000 does not. Whether the host has such a channel is not checked here,
// and channel counts only when the result is true.
bool parse_channel(const std::string& word, int16_t& channel) {
  if (word.empty() || word.size() > 5 || word.find_first_not_of("0123456789") != std::string::npos) return false;
  channel = static_cast<int16_t>(std::atoi(word.c_str()));
  return std::atoi(word.c_str()) <= INT16_MAX;
}

// One row of the table below, used both to dispatch a line and to print the help and the usage
// errors.
struct command {
  const char* name;
  const char* values;  // what it takes, as the list of commands names it
  const char* what;
  // rest is what follows the command's name, passed by value so that the handler can take words
  // off its own copy. The result is false when the command failed.
  bool (*run)(const command& self, std::string rest, std::FILE* out);
};

// Returns false so that a handler can report and leave in one statement.
bool fail(std::FILE* out, const std::string& reason) {
  show_line(out, "error: %s", reason.c_str());
  return false;
}

// Declared ahead because refuse_usage needs it, while its body needs the table, which in turn
// needs the handlers.
void list_commands(std::FILE* out);

// A command line that does not give what its command takes: the reason, then
// the commands with what each takes.
bool refuse_usage(std::FILE* out, const std::string& reason) {
  fail(out, reason);
  list_commands(out);
  return false;
}

// A line of self that gives only the first `given` of its values.
bool missing_values(const command& self, size_t given, std::FILE* out) {
  std::string reason = std::string(self.name) + " needs " + self.values;
  if (given > 0) {
    // Drops the values already given from the front of the list. For logon with one given,
    // "CHANNEL USERID" becomes "USERID" and the message reads "logon needs CHANNEL USERID; USERID
    // is missing". The verb is "are" when more than one word is left.
    std::string left = self.values;
    for (size_t word = 0; word < given; ++word) next_word(left);
    reason += "; " + left + (left.find(' ') == std::string::npos ? " is" : " are") + " missing";
  }
  return refuse_usage(out, reason);
}

bool too_many_values(const command& self, const std::string& rest, std::FILE* out) {
  return refuse_usage(out, std::string(self.name) + " takes only " + self.values + ", not " + rest);
}

// The CHANNEL of self's line; false, with the reason, when word is none.
bool channel_value(const command& self, const std::string& word, int16_t& channel, std::FILE* out) {
  // An empty word means that the line ended early, which gets the "needs" message instead of the
  // one about a bad number.
  if (word.empty()) return missing_values(self, 0, out);
  if (parse_channel(word, channel)) return true;
  return refuse_usage(out, std::string(self.name) + ": " + word + " is no channel number");
}

bool logon_command(const command& self, std::string rest, std::FILE* out) {
  int16_t channel = 0;
  if (!channel_value(self, next_word(rest), channel, out)) return false;
  const std::string user_id = next_word(rest);
  if (user_id.empty()) return missing_values(self, 1, out);
  // A user ID is a single word here, so whatever follows it is refused and not joined to it.
  if (!rest.empty()) return too_many_values(self, rest, out);
  std::string reason;
  if (!user_logon(channel, user_id, reason)) return fail(out, reason);
  // Prints the ID that the host now holds for the channel, not the word typed. The channel is used
  // as an index only after user_logon has accepted it.
  show_line(out, "%s is on channel %d", the_host.channels[static_cast<size_t>(channel)].user_id.c_str(), channel);
  return true;
}

// An empty LINE is a line too: what a user sends who only presses Enter.
bool enter_command(const command& self, std::string rest, std::FILE* out) {
  int16_t channel = 0;
  if (!channel_value(self, next_word(rest), channel, out)) return false;
  std::string reason;
  const int module = find_module("");
  if (module < 0) return fail(out, "no module is loaded");
  entry_result result;
  // rest goes on as one LINE with the blanks inside it kept; only those between the channel and
  // the line are gone.
  if (!enter_module(channel, module, rest, result, reason)) return fail(out, reason);
  show_entry(result, the_host.modules[static_cast<size_t>(module)].record->name, out);
  // The entry is shown in either case, but the command counts as failed when the result has
  // something in unreadable.
  return result.unreadable.empty();
}

bool logoff_command(const command& self, std::string rest, std::FILE* out) {
  int16_t channel = 0;
  if (!channel_value(self, next_word(rest), channel, out)) return false;
  if (!rest.empty()) return too_many_values(self, rest, out);
  std::string reason;
  if (!user_logoff(channel, reason)) return fail(out, reason);
  show_line(out, "channel %d is free", channel);
  return true;
}

bool account_command(const command& self, std::string rest, std::FILE* out) {
  const std::string user_id = next_word(rest);
  if (user_id.empty()) return missing_values(self, 0, out);
  if (!rest.empty()) return too_many_values(self, rest, out);
  account found;
  std::vector<credit_posting> ledger;
  // The ledger is read only once the account is found, and with the ID as the account stores it.
  // Either read can fail.
  if (!account_find(the_host.accounts, user_id, found) || !account_postings(the_host.accounts, found.user_id, ledger)) {
    // account_find clears the error first, so an empty one means that there is no such account,
    // and a text means that the database could not be read.
    const std::string& error = the_host.accounts.last_error;
    return fail(out, error.empty() ? "no account " + user_id : "account " + user_id + " cannot be read (" + error + ")");
  }
  show_account(found, ledger, out);
  return true;
}

// The action log the module writes: the file named by option 2 of the first
// message file the first module opened, as the module itself reads it.
std::string default_action_log() {
  // With no module, or a first module without message files, there is no default; the empty name
  // makes log_command ask for one.
  if (the_host.modules.empty() || the_host.modules.front().message_files.empty()) return "";
  host_message_file* file = host_open_message_file(the_host.modules.front().message_files.front().c_str());
  host_select_message_file(file);
  char* name = host_read_text_option(2);
  host_normalize_text(name);
  host_restore_message_file();
  host_close_message_file(file);
  return name;
}

bool log_command(const command&, std::string rest, std::FILE* out) {
  std::string name = next_word(rest), reason;
  if (name.empty()) name = default_action_log();
  if (name.empty()) return fail(out, "no action log is named; give its file name");
  // The folder is searched for the name first. If that finds nothing, the plain path in the folder
  // is tried, and the check below reports it when it does not exist.
  std::string path = find_in_folder(the_host.folder, name);
  if (path.empty()) path = (std::filesystem::path(the_host.folder) / name).string();
  // With an error_code, exists returns false on a failure instead of throwing.
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return fail(out, "no action log " + name);
  std::string text;
  if (!read_file_bytes(path, text, reason)) return fail(out, "action log " + name + " " + reason);
  // Written with fputs and not as a format, so a percent sign in the log prints as itself.
  std::fputs(visible_log_text(text).c_str(), out);
  return true;
}

bool channels_command(const command&, std::string, std::FILE* out) {
  for (size_t channel = 0; channel < the_host.channels.size(); ++channel) {
    const channel_state& state = the_host.channels[channel];
    if (state.occupied)
      show_line(out, "channel %zu: %s on page %s", channel, state.user_id.c_str(), state.page.c_str());
    else
      show_line(out, "channel %zu: free", channel);
  }
  return true;
}

bool modules_command(const command&, std::string, std::FILE* out) {
  for (const loaded_module& module : the_host.modules)
    show_line(out, "%d: %s (%s, %s)", module.number, module.record->name, module.definition.file_name.c_str(),
              module.definition.library.c_str());
  if (the_host.modules.empty()) std::fputs("no module is loaded\n", out);
  return true;
}

bool help_command(const command&, std::string, std::FILE* out) {
  list_commands(out);
  return true;
}

// The order here is the order of the help list. The words in values must match what the handler
// reads, one word for each value, because missing_values counts them off. Square brackets mark a
// value that may be left out.
const command commands[] = {
    {"logon", "CHANNEL USERID", "a user comes on to a channel", logon_command},
    {"enter", "CHANNEL LINE", "the channel's user enters the module with LINE", enter_command},
    {"logoff", "CHANNEL", "the user leaves the channel", logoff_command},
    {"account", "USERID", "shows an account", account_command},
    {"log", "[FILE]", "shows the action log", log_command},
    {"channels", "", "shows the channels", channels_command},
    {"modules", "", "shows the loaded modules", modules_command},
    {"help", "", "this list", help_command},
};

void list_commands(std::FILE* out) {
  for (const command& entry : commands) {
    // The space is added only when there are values, so "channels" gets none at its end.
    const std::string form = std::string(entry.name) + (*entry.values != '\0' ? " " : "") + entry.values;
    std::fprintf(out, "%-22s %s\n", form.c_str(), entry.what);
  }
  // quit has no row in the table and run_command does not know it. Its line is padded by hand to
  // the column that %-22s gives the others.
  std::fputs("quit                   ends the console, as the end of its input (Ctrl-D) does\n", out);
}

}  // namespace

// A blank line does nothing and counts as success. Names match without regard to letter case but
// in full: "LOGON" works, "log" is the action log and never short for logon, and an unknown name
// prints the list of commands and returns false.
bool run_command(const std::string& line, std::FILE* out) {
  std::string rest = line;
  const std::string name = next_word(rest);
  if (name.empty()) return true;
  for (const command& entry : commands)
    if (same_text_ignoring_case(entry.name, name.c_str())) return entry.run(entry, rest, out);
  return refuse_usage(out, "no command " + name);
}
