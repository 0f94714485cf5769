// Accounts and module entries as the console and the one-shot form print them.
#pragma once

#include <cstdio>
#include <vector>

#include "host/account_store.h"
#include "host/session.h"

void show_account(const account& shown, const std::vector<credit_posting>& ledger, std::FILE* out);

// What the user saw during the entry and what changed on the account and the channel.
void show_entry(const entry_result& result, const char* module_name, std::FILE* out);
