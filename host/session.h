// What the host does for its operator and its users: start in a folder, load
// the modules, log users on and off, and run a module for a user's line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/account_store.h"

// Starts the host in folder (made the current directory): language, account database (made on first start),
// channels, and every module of an .MDF. Notices go to console (null: log only).
// False with a reason when the host cannot run at all.
bool host_start(const std::string& folder, std::FILE* console, int16_t channel_count, std::string& reason);

// Logs every user off, calls each module's shutdown handler and closes everything.
void host_stop();

// A user comes on to a channel; the account is made at its first logon.
bool user_logon(int16_t channel, const std::string& user_id, std::string& reason);

// The user leaves the channel: the modules' logoff and hang-up handlers run.
bool user_logoff(int16_t channel, std::string& reason);

// What one entry into a module did.
struct entry_result {
  int16_t returned = 0;        // the entry handler's result
  std::string seen;            // what the channel was sent during the entry
  account before, after;       // the account around the entry
  std::vector<credit_posting> new_postings;
  std::string page_before, page_after;
  std::vector<std::string> channel_calls;  // the channel library's calls during the entry
  bool logged_off = false;     // the module set bit 0x0004 and the host logged the user off
  std::string unreadable;      // why the account could not be read around the entry; "" when it was
};

// Index of the module registered under name (any case), or of the first
// module when name is empty; -1 when there is none.
int find_module(const std::string& name);

// The channel's user enters module (an index of find_module) with line.
bool enter_module(int16_t channel, int module, const std::string& line, entry_result& result, std::string& reason);
