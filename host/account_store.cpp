// The account database: schema, prepared statements and one transaction per change.
#include "host/account_store.h"

#include <sqlite3.h>

#include <chrono>

namespace {

// User IDs and key names compare without regard to letter case, as users type them.
constexpr const char* schema_sql =
    "CREATE TABLE IF NOT EXISTS accounts ("
    " user_id TEXT PRIMARY KEY COLLATE NOCASE,"
    " class_name TEXT NOT NULL,"
    " class_perm INTEGER NOT NULL DEFAULT 1,"
    " class_days INTEGER NOT NULL DEFAULT 0,"
    " class_msg INTEGER NOT NULL DEFAULT 0,"
    " flags INTEGER NOT NULL DEFAULT 0,"
    " credits INTEGER NOT NULL DEFAULT 0,"
    " paid_credits INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS account_keys ("
    " user_id TEXT NOT NULL COLLATE NOCASE REFERENCES accounts(user_id),"
    " key_name TEXT NOT NULL COLLATE NOCASE,"
    " PRIMARY KEY (user_id, key_name));"
    "CREATE TABLE IF NOT EXISTS credit_ledger ("
    " number INTEGER PRIMARY KEY,"
    " user_id TEXT NOT NULL COLLATE NOCASE REFERENCES accounts(user_id),"
    " amount INTEGER NOT NULL,"
    " post_flag INTEGER NOT NULL,"
    " posted_at TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS credit_ledger_by_user ON credit_ledger (user_id, number);";

// Ties one member of account_store to its SQL. Opening and closing both walk the table of these
// pairs, so a new statement needs a member in the header and a row in the table, and nothing else
// to prepare or finalize it.
struct statement_text {
  sqlite3_stmt* account_store::*slot;
  const char* sql;
};

// The numbers ?1, ?2 and so on must match the indexes bound at each use. insert_key and
// insert_posting take user_id from a SELECT on accounts: an unknown user then inserts zero rows
// instead of breaking the foreign key, and the row stores the ID as the account spells it, not as
// the caller typed it.
constexpr statement_text statements[] = {
    {&account_store::begin, "BEGIN IMMEDIATE"},
    {&account_store::commit, "COMMIT"},
    {&account_store::rollback, "ROLLBACK"},
    {&account_store::insert_account, "INSERT OR IGNORE INTO accounts (user_id, class_name) VALUES (?1, ?2)"},
    {&account_store::select_account,
     "SELECT user_id, class_name, class_perm, class_days, class_msg, flags, credits, paid_credits,"
     " (SELECT count(*) FROM credit_ledger l WHERE l.user_id = a.user_id),"
     " (SELECT coalesce(max(number), 0) FROM credit_ledger l WHERE l.user_id = a.user_id)"
     " FROM accounts a WHERE user_id = ?1"},
    {&account_store::update_class,
     "UPDATE accounts SET class_name = ?2, class_perm = ?3, class_days = ?4, class_msg = ?5 WHERE user_id = ?1"},
    {&account_store::update_flags, "UPDATE accounts SET flags = ?2 WHERE user_id = ?1"},
    {&account_store::insert_key,
     "INSERT OR IGNORE INTO account_keys (user_id, key_name)"
     " SELECT user_id, ?2 FROM accounts WHERE user_id = ?1"},
    {&account_store::delete_key, "DELETE FROM account_keys WHERE user_id = ?1 AND key_name = ?2"},
    {&account_store::select_key, "SELECT 1 FROM account_keys WHERE user_id = ?1 AND key_name = ?2"},
    {&account_store::select_keys, "SELECT key_name FROM account_keys WHERE user_id = ?1 ORDER BY key_name"},
    {&account_store::insert_posting,
     "INSERT INTO credit_ledger (user_id, amount, post_flag, posted_at)"
     " SELECT user_id, ?2, ?3, ?4 FROM accounts WHERE user_id = ?1"},
    {&account_store::add_credits,
     "UPDATE accounts SET credits = credits + ?2, paid_credits = paid_credits + ?3 WHERE user_id = ?1"},
    {&account_store::select_postings,
     "SELECT number, amount, post_flag, posted_at FROM credit_ledger WHERE user_id = ?1 AND number > ?2"
     " ORDER BY number"},
};

// Adds the time a store call takes to the store's total.
struct busy_timer {
  // The destructor does the adding, so each way out of a store call is counted, early returns
  // included. The timer must be declared before the work it measures.
  account_store& store;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  ~busy_timer() {
    store.busy_nanoseconds +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
  }
};

// Must run before another SQLite call on the same connection replaces the message. It returns
// false so that callers can end with "|| note_error(store)".
bool note_error(account_store& store) {
  store.last_error = sqlite3_errmsg(store.database);
  return false;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so text may be a temporary. The length is passed
// explicitly and no ending NUL is relied on.
void bind_text(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Runs a statement that returns no rows; its bindings are cleared afterwards.
bool run(account_store& store, sqlite3_stmt* statement) {
  // The result is kept before the reset, which makes the statement ready for its next use. Without
  // the reset the statement could stay active and hold its locks, and new values could not be
  // bound to it.
  const int result = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return result == SQLITE_DONE || note_error(store);
}

// A change starts with no failure of its own: one that finds no account fails
// with last_error empty.
bool begin_change(account_store& store) {
  // run writes last_error only on a failure, so without this an old message would make an unknown
  // user look like a database error.
  store.last_error.clear();
  return run(store, store.begin);
}

// One change: BEGIN IMMEDIATE, the steps, COMMIT; any failure rolls it all back.
// A change that touched no row (an unknown user) is rolled back as a failure.
template <typename Steps>
bool in_transaction(account_store& store, Steps steps) {
  // When BEGIN fails there is no transaction of ours, so there is nothing to roll back.
  if (!begin_change(store)) return false;
  // sqlite3_changes counts the rows of the latest INSERT, UPDATE or DELETE, so the last statement
  // in steps decides the outcome. An UPDATE counts the rows it matches even when the values stay
  // the same: setting flags to what they already are succeeds.
  if (steps() && sqlite3_changes(store.database) > 0 && run(store, store.commit)) return true;
  // A rollback that succeeds leaves last_error alone, so the caller still sees the message of the
  // step that failed, or an empty one when no row was touched.
  run(store, store.rollback);
  return false;
}

// Hands every row of a query to take; false when a step fails (a damaged page,
// a busy database), which is no end of the rows. Its bindings are cleared afterwards.
template <typename Take>
bool read_rows(account_store& store, sqlite3_stmt* query, Take take) {
  // take runs while its row is current and must copy what it wants to keep, since the next step
  // invalidates the column texts. Rows handed over before a failure are not taken back, so a
  // caller must heed the false.
  int result;
  while ((result = sqlite3_step(query)) == SQLITE_ROW) take(query);
  sqlite3_reset(query);
  sqlite3_clear_bindings(query);
  return result == SQLITE_DONE || note_error(store);
}

// A NULL column gives an empty string. The text is fetched before its size, because
// sqlite3_column_bytes then counts the bytes of that same UTF-8 form.
std::string column_text(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

}  // namespace

// On failure the store is closed again and its handles are null, while last_error keeps the
// reason.
bool account_store_open(account_store& store, const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &store.database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // SQLite usually hands out a connection even when opening fails. Its message has to be copied
    // before the close frees it.
    note_error(store);
    account_store_close(store);
    return false;
  }
  // A statement that meets another connection's lock retries for up to 5000 ms before it fails as
  // busy. As changes start with BEGIN IMMEDIATE, they do that waiting at the start, before any
  // step has run.
  sqlite3_busy_timeout(store.database, 5000);
  // WAL with synchronous=FULL syncs the log at every commit, so a change whose
  // call returned survives a killed process and a lost machine alike.
  const char* setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;";
  // Foreign key checks are a setting of the connection, not of the file, so they are turned on at
  // each open. The schema uses IF NOT EXISTS and leaves the tables of an existing database as they
  // are.
  if (sqlite3_exec(store.database, setup, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(store.database, schema_sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    note_error(store);
    account_store_close(store);
    return false;
  }
  // This has to follow the schema: preparing a statement looks up its tables, which a new database
  // does not have until then.
  for (const statement_text& entry : statements) {
    if (sqlite3_prepare_v2(store.database, entry.sql, -1, &(store.*entry.slot), nullptr) != SQLITE_OK) {
      note_error(store);
      account_store_close(store);
      return false;
    }
  }
  return true;
}

// Statements are finalized first, because sqlite3_close refuses a connection that still has some.
// Finalizing or closing a null handle does nothing, so this also serves a store that opened only
// halfway or is closed already.
void account_store_close(account_store& store) {
  for (const statement_text& entry : statements) {
    sqlite3_finalize(store.*entry.slot);
    store.*entry.slot = nullptr;
  }
  sqlite3_close(store.database);
  store.database = nullptr;
}

// Only the first row of the check is read. The verdict is copied out before the finalize, and the
// preset text remains when the check cannot be prepared or gives no row. last_error is not set
// here.
std::string account_store_integrity(account_store& store) {
  sqlite3_stmt* check = nullptr;
  std::string verdict = "cannot run the integrity check";
  if (sqlite3_prepare_v2(store.database, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
      sqlite3_step(check) == SQLITE_ROW)
    verdict = column_text(check, 0);
  sqlite3_finalize(check);
  return verdict;
}

// Does not go through in_transaction: for an account that exists the INSERT OR IGNORE touches no
// row, which in_transaction would report as a failure. Here that is a success, and the existing
// class and settings stay untouched.
bool account_create_if_missing(account_store& store, const std::string& user_id) {
  busy_timer timer{store};
  if (!begin_change(store)) return false;
  bind_text(store.insert_account, 1, user_id);
  bind_text(store.insert_account, 2, new_account_class);
  if (run(store, store.insert_account) && run(store, store.commit)) return true;
  run(store, store.rollback);
  return false;
}

bool account_change_class(account_store& store, const std::string& user_id, const std::string& class_name,
                          int16_t perm, int16_t days, int16_t msg) {
  busy_timer timer{store};
  return in_transaction(store, [&] {
    bind_text(store.update_class, 1, user_id);
    bind_text(store.update_class, 2, class_name);
    sqlite3_bind_int(store.update_class, 3, perm);
    sqlite3_bind_int(store.update_class, 4, days);
    sqlite3_bind_int(store.update_class, 5, msg);
    return run(store, store.update_class);
  });
}

// The flags are bound as 64 bits so that the top bit is not taken for a sign: 0x80000000 is stored
// as 2147483648, and account_find reads it back the same way.
bool account_set_flags(account_store& store, const std::string& user_id, uint32_t flags) {
  busy_timer timer{store};
  return in_transaction(store, [&] {
    bind_text(store.update_flags, 1, user_id);
    sqlite3_bind_int64(store.update_flags, 2, flags);
    return run(store, store.update_flags);
  });
}

// Giving a key that is held already changes nothing and still counts as given.
bool account_give_key(account_store& store, const std::string& user_id, const std::string& key) {
  busy_timer timer{store};
  if (!begin_change(store)) return false;
  bind_text(store.insert_key, 1, user_id);
  bind_text(store.insert_key, 2, key);
  if (run(store, store.insert_key)) {
    const bool given = sqlite3_changes(store.database) > 0;
    // No inserted row means either that the key was held already or that there is no such account.
    // Looking the key up tells the two apart: it is found in the first case and not in the second.
    if (run(store, store.commit)) return given || account_has_key(store, user_id, key);
  }
  run(store, store.rollback);
  return false;
}

// A key that is not held deletes no row, so this returns false with last_error empty, just as for
// an unknown user.
bool account_remove_key(account_store& store, const std::string& user_id, const std::string& key) {
  busy_timer timer{store};
  return in_transaction(store, [&] {
    bind_text(store.delete_key, 1, user_id);
    bind_text(store.delete_key, 2, key);
    return run(store, store.delete_key);
  });
}

// The ledger row and the two sums change in one transaction, which keeps credits equal to the sum
// of the account's postings.
bool account_post_credits(account_store& store, const std::string& user_id, int32_t amount, int16_t post_flag,
                          const std::string& posted_at) {
  busy_timer timer{store};
  return in_transaction(store, [&] {
    bind_text(store.insert_posting, 1, user_id);
    sqlite3_bind_int(store.insert_posting, 2, amount);
    sqlite3_bind_int(store.insert_posting, 3, post_flag);
    bind_text(store.insert_posting, 4, posted_at);
    // The count has to be checked here, since the UPDATE below replaces it. An unknown user stops
    // at this point with no error message.
    if (!run(store, store.insert_posting) || sqlite3_changes(store.database) == 0) return false;
    bind_text(store.add_credits, 1, user_id);
    sqlite3_bind_int64(store.add_credits, 2, amount);
    // With both sums at 0, posting 500 with flag 1 makes them 500 and 500; posting -200 with flag
    // 0 then makes credits 300 and leaves paid_credits at 500.
    sqlite3_bind_int64(store.add_credits, 3, post_flag == 1 ? amount : 0);
    return run(store, store.add_credits);
  });
}

// At most one row can match, as user and key together are the primary key. A failed read also
// gives false, with the reason in last_error.
bool account_has_key(account_store& store, const std::string& user_id, const std::string& key) {
  busy_timer timer{store};
  bind_text(store.select_key, 1, user_id);
  bind_text(store.select_key, 2, key);
  bool held = false;
  read_rows(store, store.select_key, [&](sqlite3_stmt*) { held = true; });
  return held;
}

bool account_find(account_store& store, const std::string& user_id, account& found) {
  busy_timer timer{store};
  // Starts from a fresh account, because the keys are appended further down and a reused object
  // would keep its old ones.
  found = {};
  store.last_error.clear();
  bool exists = false;
  bind_text(store.select_account, 1, user_id);
  if (!read_rows(store, store.select_account, [&](sqlite3_stmt* row) {
        exists = true;
        found.user_id = column_text(row, 0);
        found.class_name = column_text(row, 1);
        found.class_perm = static_cast<int16_t>(sqlite3_column_int(row, 2));
        found.class_days = static_cast<int16_t>(sqlite3_column_int(row, 3));
        found.class_msg = static_cast<int16_t>(sqlite3_column_int(row, 4));
        found.flags = static_cast<uint32_t>(sqlite3_column_int64(row, 5));
        found.credits = sqlite3_column_int64(row, 6);
        found.paid_credits = sqlite3_column_int64(row, 7);
        found.posting_count = sqlite3_column_int64(row, 8);
        found.last_posting = sqlite3_column_int64(row, 9);
      }) ||
      !exists)
    return false;
  // Runs only for an account that exists. If it fails, found is already partly filled and must not
  // be used.
  bind_text(store.select_keys, 1, user_id);
  return read_rows(store, store.select_keys, [&](sqlite3_stmt* row) { found.keys.push_back(column_text(row, 0)); });
}

bool account_postings(account_store& store, const std::string& user_id, std::vector<credit_posting>& postings,
                      int64_t after) {
  busy_timer timer{store};
  // An unknown user gives an empty list and true. The bound is exclusive: with after = 7 the first
  // row can be number 8, so passing the last number seen fetches only newer postings.
  postings.clear();
  bind_text(store.select_postings, 1, user_id);
  sqlite3_bind_int64(store.select_postings, 2, after);
  return read_rows(store, store.select_postings, [&](sqlite3_stmt* row) {
    postings.push_back({sqlite3_column_int64(row, 0), sqlite3_column_int(row, 1),
                        static_cast<int16_t>(sqlite3_column_int(row, 2)), column_text(row, 3)});
  });
}
