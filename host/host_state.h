// The host's whole state: its folder and language, the account store, the
// channels, the loaded modules, the open message files and the pending output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/account_store.h"
#include "host/host_config.h"
#include "host/input_words.h"
#include "host/message_store.h"
#include "module/host.h"

// class_code of the user record: a module works only for codes of 4 and up.
constexpr int16_t channel_vacant = 0;
constexpr int16_t channel_active_user = 5;

constexpr const char* first_page = "MAIN";  // the menu page a user starts on

constexpr int16_t default_channel_count = 4;

// One channel of the host, with the user on it.
struct channel_state {
  bool occupied = false;
  std::string user_id;               // the account of the user on the channel
  host_user_record user{};           // host_channel_user points here while the channel is current
  std::string page = first_page;     // the menu page the user is on
  std::string input_line;            // the last line the user entered
  std::string seen;                  // everything sent to the channel since logon
  uint32_t stored_flags = 0;         // the flags as the account holds them
  std::vector<std::string> channel_calls;  // the channel library's calls since logon, as text
};

struct loaded_module {
  module_definition definition;      // the .MDF the module was loaded from
  void* library = nullptr;           // dlopen handle
  module_record* record = nullptr;   // what the module registered, null until it does
  int16_t number = -1;               // the number host_register_module gave it
  std::vector<std::string> message_files;  // names of the message files it opened at init
};

struct host_message_file {
  message_file contents;
};

struct host_state {
  std::string folder;                // the host folder; every file the host reads is in it
  std::string language;              // from NUVARO.CFG
  std::FILE* console = stderr;       // where operator notices appear; null keeps them in the log only
  bool trace = false;                // HOST_TRACE: every account operation on the console as it returns
  account_store accounts;
  std::vector<channel_state> channels;
  std::vector<loaded_module> modules;
  loaded_module* loading = nullptr;  // the module whose init entry runs
  std::vector<std::unique_ptr<host_message_file>> message_files;  // every file opened and not closed
  std::vector<host_message_file*> selections;  // the selected file on top, earlier selections below
  std::deque<std::string> lasting_texts;       // texts handed out that must outlive the call
  std::string pending_output;        // output prepared and not yet ended
  size_t input_length = 0;           // the input line's length when it was split, for the rejoin
  std::unordered_set<void*> module_blocks;  // host_alloc blocks not yet freed, reclaimed at stop
  int64_t module_nanoseconds = 0;    // time inside module handlers less their account store calls, for the benchmark
};

extern host_state the_host;
