// A host for the module's tests and fuzzer: it defines every global and operation
// of module/host.h, answers from the settings below and records each call with its
// arguments, in order, as one line of text such as "host_give_key(SYSOP7, GOLD)".
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "module/host.h"

// Global command handlers the host offers; host_global_handler_count says how many are in use.
inline constexpr int16_t recording_handler_capacity = 4;

struct recording_host {
  bool recording = true;           // the fuzzer turns recording off for speed
  std::vector<std::string> calls;  // every host call, in order

  // What the host answers.
  std::string module_name = "QELVO";    // host_read_module_name
  int16_t register_number = 7;          // host_register_module
  int16_t log_option = 1;               // host_read_yes_no_option(1)
  std::string log_file_name;            // host_read_text_option(2), before normalizing
  int16_t default_status = 0;           // host_default_status
  std::set<std::string> held_keys;      // host_user_has_key
  std::string whole_line;               // what host_restore_input puts back into host_input
  int16_t handler_results[recording_handler_capacity] = {};  // what each global handler returns

  // What the host keeps.
  host_user_record user = {};               // host_channel_user points here
  const module_record* registered = nullptr;  // the record passed to host_register_module
  char text_option[512] = {};               // the lasting text of host_read_text_option
  std::vector<void*> blocks;                // blocks from host_alloc not yet freed
  int message_files_opened = 0;
};

extern recording_host recorder;

// Frees what the host still holds and puts every setting and global back to its default:
// channel 2 of 4, user SYSOP7 of class 10, no flags, no input.
void reset_recording_host();

// Sets the channel's input line as the host leaves it after parsing: host_input holds
// only the first word until host_restore_input rejoins the whole line.
void set_input_line(const std::string& line);

// A flags word as the host's call record shows it, such as "0x00004004".
std::string flags_text(uint32_t flags);
