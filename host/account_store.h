// The host's accounts in an SQLite database in the host folder: class and the
// settings of the last class change, flags, keys, credits and their ledger.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

constexpr const char* account_database_name = "ACCOUNTS.DB";
constexpr const char* new_account_class = "NEW";  // class of an account made at its first logon

struct credit_posting {
  int64_t number;          // ledger row, rising in posting order
  int32_t amount;          // signed: negative postings take credits away
  int16_t post_flag;       // 1 = paid credits, 0 = free credits
  std::string posted_at;   // the host's date and time texts when it was posted
};

struct account {
  std::string user_id;
  std::string class_name;
  int16_t class_perm = 1;       // permanence of the last class change (1 = lasting)
  int16_t class_days = 0;       // days of the last class change (0 = no limit)
  int16_t class_msg = 0;        // message setting of the last class change
  uint32_t flags = 0;           // the user record's flags that outlast a session
  int64_t credits = 0;          // sum of every posting
  int64_t paid_credits = 0;     // sum of the postings made with post flag 1
  std::vector<std::string> keys;  // sorted
  int64_t posting_count = 0;    // rows of the ledger
  int64_t last_posting = 0;     // number of the latest ledger row, 0 without one
};

// Every statement is prepared once, with its values bound at each use.
struct account_store {
  sqlite3* database = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* insert_account = nullptr;
  sqlite3_stmt* select_account = nullptr;
  sqlite3_stmt* update_class = nullptr;
  sqlite3_stmt* update_flags = nullptr;
  sqlite3_stmt* insert_key = nullptr;
  sqlite3_stmt* delete_key = nullptr;
  sqlite3_stmt* select_key = nullptr;
  sqlite3_stmt* select_keys = nullptr;
  sqlite3_stmt* insert_posting = nullptr;
  sqlite3_stmt* add_credits = nullptr;
  sqlite3_stmt* select_postings = nullptr;
  std::string last_error;   // the database's message of the last failure
  int64_t busy_nanoseconds = 0;  // time spent inside the store's calls, for the benchmark
};

// Opens (and on first start creates) the database at path. The journal is a
// write-ahead log with synchronous=FULL: a change that returned is on disk.
bool account_store_open(account_store& store, const std::string& path);
void account_store_close(account_store& store);

// "ok" when SQLite's integrity check passes, otherwise its first complaint.
std::string account_store_integrity(account_store& store);

// Each change below is one transaction; false when it failed (last_error says
// why) or changed nothing that exists (an unknown user ID; last_error is empty).
bool account_create_if_missing(account_store& store, const std::string& user_id);
bool account_change_class(account_store& store, const std::string& user_id, const std::string& class_name,
                          int16_t perm, int16_t days, int16_t msg);
bool account_set_flags(account_store& store, const std::string& user_id, uint32_t flags);
bool account_give_key(account_store& store, const std::string& user_id, const std::string& key);
bool account_remove_key(account_store& store, const std::string& user_id, const std::string& key);
bool account_post_credits(account_store& store, const std::string& user_id, int32_t amount,
                          int16_t post_flag, const std::string& posted_at);

// The reads below fail, with last_error set, when the database cannot be read
// (a damaged page, a busy database): what was read then is not all there is.
bool account_has_key(account_store& store, const std::string& user_id, const std::string& key);
// False when there is no such account (last_error is then empty) or it cannot be read.
bool account_find(account_store& store, const std::string& user_id, account& found);
// The ledger rows of user_id numbered above after, in posting order.
bool account_postings(account_store& store, const std::string& user_id, std::vector<credit_posting>& postings,
                      int64_t after = 0);
