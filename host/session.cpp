// Starting and stopping the host, users on channels, and calls into the modules.
#include "host/session.h"

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "host/host_config.h"
#include "hostfiles/host_folder.h"
#include "host/host_state.h"
#include "host/operator_log.h"
#include "platform/ascii/ascii.h"

namespace {

// Reads folder and console from the_host, so host_start sets both before anything can report.
void notice(const std::string& text, const std::string& detail) {
  report_operator_notice(the_host.folder, the_host.console, text, detail);
}

// Points the host globals at channel, as before every handler call.
void make_current(int16_t channel) {
  // The index is not checked here: callers pass a checked channel, or 0, which exists because
  // host_start makes at least one channel.
  channel_state& state = the_host.channels[static_cast<size_t>(channel)];
  host_channel = channel;
  host_channel_count = static_cast<int16_t>(the_host.channels.size());
  // These globals point into the channel's own state and do not copy it, so the state must be
  // filled before a handler runs. An empty channel gives a null user ID but still a user record.
  host_user_id = state.occupied ? state.user_id.data() : nullptr;
  host_channel_user = &state.user;
}

// Calls a module handler, adding its own time, without the account store calls
// it makes, to the module's total.
template <typename Handler>
void timed_call(Handler handler) {
  // The store's busy time is a running total, so only its growth during the handler counts. A
  // handler that takes 900 ns, 300 of them in the store, adds 600 to the module total.
  const int64_t store_before = the_host.accounts.busy_nanoseconds;
  const auto start = std::chrono::steady_clock::now();
  handler();
  const int64_t elapsed =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
  the_host.module_nanoseconds += elapsed - (the_host.accounts.busy_nanoseconds - store_before);
}

// Always returns false, so that a caller can set the reason and fail in one return statement.
bool refuse(std::string& reason, const std::string& text) {
  reason = text;
  return false;
}

bool channel_number_ok(int16_t channel) {
  // The sign is tested before the cast, which would turn a negative channel into a huge index.
  return channel >= 0 && static_cast<size_t>(channel) < the_host.channels.size();
}

// Loads the module that definition names; a notice tells why one is left out.
void load_module(const module_definition& definition) {
  if (definition.library.empty() || definition.init_entry.empty()) {
    notice("module definition lacks Library: or Init Entry:", definition.file_name);
    return;
  }
  const std::string path = find_in_folder(the_host.folder, definition.library);
  if (path.empty()) {
    notice("module library not in the host folder", definition.library);
    return;
  }
  // The path is absolute, as the host folder is: dlopen takes it as a file, not a name to search.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    notice("module library cannot be loaded", dlerror());
    return;
  }
  auto init = reinterpret_cast<void (*)(void)>(dlsym(library, definition.init_entry.c_str()));
  if (init == nullptr) {
    notice("module init entry not found", definition.library + " " + definition.init_entry);
    dlclose(library);
    return;
  }
  loaded_module module;
  module.definition = definition;
  module.library = library;
  // The entry goes into the table before its init entry runs, because loading has to point at the
  // place where the module's record is kept.
  the_host.modules.push_back(module);
  the_host.loading = &the_host.modules.back();
  make_current(0);
  timed_call(init);
  the_host.loading = nullptr;
  // A module without a record is taken out again: call_every_module, find_module and enter_module
  // use record without testing it for null.
  if (the_host.modules.back().record == nullptr) {
    notice("module did not register", definition.file_name);
    the_host.modules.pop_back();
    dlclose(library);
  }
}

// Saves the flags that outlast a session when a handler changed them; bit
// 0x0004 is the host's order to log off, never part of the account.
void store_flags(channel_state& channel) {
  // With 0x0001 stored, a handler that sets the logoff bit makes 0x0005; masked, that is 0x0001
  // again and nothing is written.
  const uint32_t flags = channel.user.flags & ~host_flag_logoff;
  if (flags == channel.stored_flags) return;
  // stored_flags moves on only after a successful write, so a failed one is tried again at the
  // next call of the session.
  if (account_set_flags(the_host.accounts, channel.user_id, flags))
    channel.stored_flags = flags;
  else
    notice("account database",
           "the flags of " + channel.user_id + " are not stored (" + the_host.accounts.last_error + ")");
}

// Slot is a pointer to a handler member of module_record, such as &module_record::logon. Modules
// are called in load order, and one that left the slot null is skipped. The globals are set anew
// for each module, whatever the handler before it left in them.
template <typename Slot>
void call_every_module(int16_t channel, Slot slot) {
  for (loaded_module& module : the_host.modules) {
    if (auto handler = module.record->*slot) {
      make_current(channel);
      timed_call(handler);
    }
  }
}

}  // namespace

bool host_start(const std::string& folder, std::FILE* console, int16_t channel_count, std::string& reason) {
  // The host runs in its folder, as a DOS program in its directory: a module's
  // own files (an action log) land there too.
  std::error_code error;
  std::filesystem::current_path(folder, error);
  // Reading the directory back turns a relative folder such as "." into the absolute path that
  // later lookups build on. The call sets error again, so the one test below covers both steps.
  if (!error) the_host.folder = std::filesystem::current_path(error).string();  // fails when the folder is gone
  if (error) return refuse(reason, "cannot enter the host folder " + folder + ": " + error.message());
  the_host.console = console;
  const char* trace = std::getenv("HOST_TRACE");
  // Any value but an empty one or exactly "0" turns the trace on.
  the_host.trace = trace != nullptr && *trace != '\0' && std::strcmp(trace, "0") != 0;
  std::string problem;
  the_host.language = host_language(the_host.folder, problem);
  if (!problem.empty())
    notice(std::string("host configuration ") + host_config_name, problem + "; " + the_host.language + " is used");
  std::string database = find_in_folder(the_host.folder, account_database_name);
  if (database.empty()) database = (std::filesystem::path(the_host.folder) / account_database_name).string();
  if (!account_store_open(the_host.accounts, database))
    return refuse(reason, "cannot open the account database " + database + ": " + the_host.accounts.last_error);
  // A count below 1 becomes 1: init and shutdown handlers run with channel 0 current, so it has to
  // exist.
  the_host.channels.assign(static_cast<size_t>(channel_count < 1 ? 1 : channel_count), channel_state{});
  // Room for every module up front: handlers keep pointers into the table.
  const std::vector<std::string> definitions = module_definition_files(the_host.folder);
  the_host.modules.reserve(definitions.size());
  for (const std::string& name : definitions) {
    module_definition definition;
    // A definition that cannot be read costs only its own module: it is reported and the loop goes
    // on.
    if (read_module_definition((std::filesystem::path(the_host.folder) / name).string(), definition, problem))
      load_module(definition);
    else
      notice("module definition " + name, problem);
  }
  return true;
}

// The order matters. Users leave while the modules and the account store still work, the shutdown
// handlers run next, and only then are the libraries that hold their code closed. The store closes
// after the last handler, since handlers may call it.
void host_stop() {
  std::string ignored;
  for (size_t channel = 0; channel < the_host.channels.size(); ++channel)
    if (the_host.channels[channel].occupied) user_logoff(static_cast<int16_t>(channel), ignored);
  // Channel 0 is empty by now, so shutdown handlers find a null user ID.
  call_every_module(0, &module_record::shutdown);
  for (loaded_module& module : the_host.modules) dlclose(module.library);
  for (void* block : the_host.module_blocks) std::free(block);
  the_host.modules.clear();
  account_store_close(the_host.accounts);
  the_host.channels.clear();
  the_host.message_files.clear();
  the_host.selections.clear();
  the_host.module_blocks.clear();
}

bool user_logon(int16_t channel, const std::string& user_id, std::string& reason) {
  if (!channel_number_ok(channel)) return refuse(reason, "no channel " + std::to_string(channel));
  channel_state& state = the_host.channels[static_cast<size_t>(channel)];
  if (state.occupied) return refuse(reason, "channel " + std::to_string(channel) + " is taken by " + state.user_id);
  if (user_id.empty() || user_id.size() >= host_input_size) return refuse(reason, "no usable user ID");
  account found;
  // The account is read back after it is made, so the session takes its user ID and flags from the
  // store and not from what was typed.
  if (!account_create_if_missing(the_host.accounts, user_id) || !account_find(the_host.accounts, user_id, found))
    return refuse(reason, "the account cannot be made: " + the_host.accounts.last_error);
  state = channel_state{};
  state.occupied = true;
  state.user_id = found.user_id;
  state.user = {channel_active_user, 0, found.flags};
  // Starting equal to the account's flags, this makes store_flags write only what a handler
  // changes.
  state.stored_flags = found.flags;
  // The state is complete before this call, because the handlers see it through the host globals.
  call_every_module(channel, &module_record::logon);
  store_flags(state);
  return true;
}

bool user_logoff(int16_t channel, std::string& reason) {
  if (!channel_number_ok(channel)) return refuse(reason, "no channel " + std::to_string(channel));
  channel_state& state = the_host.channels[static_cast<size_t>(channel)];
  if (!state.occupied) return refuse(reason, "no user on channel " + std::to_string(channel));
  // Every module's logoff handler runs before the first hangup handler. Both need the user still
  // in place, as does store_flags, so the state is cleared last.
  call_every_module(channel, &module_record::logoff);
  call_every_module(channel, &module_record::hangup);
  store_flags(state);
  state = channel_state{};
  return true;
}

// A module answers to the name it registered or to the one in its definition. When several match,
// the one loaded first wins.
int find_module(const std::string& name) {
  for (size_t index = 0; index < the_host.modules.size(); ++index) {
    const loaded_module& module = the_host.modules[index];
    if (name.empty() || same_text_ignoring_case(module.record->name, name.c_str()) ||
        same_text_ignoring_case(module.definition.module_name.c_str(), name.c_str()))
      return static_cast<int>(index);
  }
  return -1;
}

bool enter_module(int16_t channel, int module, const std::string& line, entry_result& result, std::string& reason) {
  if (!channel_number_ok(channel)) return refuse(reason, "no channel " + std::to_string(channel));
  channel_state& state = the_host.channels[static_cast<size_t>(channel)];
  if (!state.occupied) return refuse(reason, "no user on channel " + std::to_string(channel));
  if (module < 0 || static_cast<size_t>(module) >= the_host.modules.size()) return refuse(reason, "no such module");
  // The copy into host_input takes the line and its ending zero, size() + 1 bytes, so the longest
  // line accepted copies exactly host_input_size bytes.
  if (line.size() >= host_input_size)
    return refuse(reason, "the line is longer than " + std::to_string(host_input_size - 1) + " characters");
  module_record* record = the_host.modules[static_cast<size_t>(module)].record;
  if (record->entry == nullptr) return refuse(reason, "the module has no entry handler");

  result = {};
  // The first read that fails is kept: changes made up from part of an account would mislead.
  auto read = [&](bool done) {
    if (!done && result.unreadable.empty())
      result.unreadable = the_host.accounts.last_error.empty() ? "it is gone" : the_host.accounts.last_error;
  };
  read(account_find(the_host.accounts, state.user_id, result.before));
  result.page_before = state.page;
  // The seen text and the channel calls grow over the whole session. Their sizes before the entry
  // mark where its own part begins: with 120 characters before and 150 after, the entry showed the
  // last 30.
  const size_t seen_before = state.seen.size();
  const size_t calls_before = state.channel_calls.size();

  state.input_line = line;
  std::memcpy(host_input, line.c_str(), line.size() + 1);
  host_parse_input();
  make_current(channel);
  // timed_call drops what its handler returns, so the lambda carries the entry's result out by
  // reference.
  timed_call([&] { result.returned = record->entry(); });

  result.seen = state.seen.substr(seen_before);
  result.channel_calls.assign(state.channel_calls.begin() + static_cast<long>(calls_before), state.channel_calls.end());
  result.page_after = state.page;
  // Stored before the account is read again below, so that result.after shows the flags the
  // handler changed.
  store_flags(state);
  // Copied because user_logoff clears the state, while both reads below still need the ID.
  const std::string user_id = state.user_id;
  if (state.user.flags & host_flag_logoff) {
    // The logoff and hangup handlers run inside this entry: what they change on the account shows
    // in result.after, but what they send is not in result.seen, which was cut out above.
    user_logoff(channel, reason);
    result.logged_off = true;
  }
  read(account_find(the_host.accounts, user_id, result.after));
  // The last posting known before the entry marks where the new ones start.
  read(account_postings(the_host.accounts, user_id, result.new_postings, result.before.last_posting));
  // An account that could not be read does not make the entry fail, since the handler did run;
  // result.unreadable tells the caller.
  return true;
}
