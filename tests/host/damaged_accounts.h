// An account database on a disk that went bad under it: ANN's keys or postings
// reach past 128 KB, and the pages from there on read as zeros.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "host/account_store.h"

namespace host_testing {

constexpr std::uintmax_t damaged_from = 131072;

// ANN with one posting, then 6000 keys (many_keys) or 6000 more postings.
inline bool fill_accounts(const std::string& path, bool many_keys) {
  account_store store;
  if (!account_store_open(store, path)) return false;
  sqlite3_exec(store.database, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);  // a quick fill
  bool filled = account_create_if_missing(store, "ANN") && account_post_credits(store, "ANN", 1, 0, "t");
  for (int item = 0; filled && item < 6000; ++item)
    filled = many_keys ? account_give_key(store, "ANN", "KEY" + std::to_string(10000 + item))
                       : account_post_credits(store, "ANN", item, 0, "t");
  account_store_close(store);
  return filled && std::filesystem::file_size(path) > damaged_from + 65536;
}

// The pages from 128 KB on read as zeros; the file keeps its size.
inline void damage_accounts(const std::string& path) {
  const std::uintmax_t size = std::filesystem::file_size(path);
  std::filesystem::resize_file(path, damaged_from);
  std::filesystem::resize_file(path, size);
}

}  // namespace host_testing
