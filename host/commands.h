// The host's commands, one per line, the same for the console and for the
// one-shot form that runs its arguments as lines:
//   logon CHANNEL USERID     a user comes on to a channel (the account is made at first logon)
//   enter CHANNEL LINE       the channel's user enters the module with LINE; prints what the
//                            user saw and what changed on the account
//   logoff CHANNEL           the user leaves the channel
//   account USERID           shows the account with its ledger
//   log [FILE]               shows the action log (default: the file named by option 2 of
//                            the module's message file)
//   channels | modules | help
#pragma once

#include <cstdio>
#include <string>

// Runs one command line, writing to out; false when it failed (the reason is
// on out, and after a line that lacks a value, has one too many or names no
// command, the list of commands). "quit" is the console's and is not handled here.
bool run_command(const std::string& line, std::FILE* out);
