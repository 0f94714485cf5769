// The account database: each change, what it refuses, and what survives a reopen.
#include "host/account_store.h"

#include <gtest/gtest.h>

#include "tests/common/table.h"
#include "tests/common/temp_dir.h"
#include "tests/host/damaged_accounts.h"

namespace {

// Runs the account store against a real database file in a temporary folder. SetUp opens the store
// and TearDown closes it, so each test starts without accounts; the tests make changes through the
// account functions and read them back with account_find and account_postings. Results tell a user
// who is not there from a store that failed by whether last_error is empty. Damage to the file and
// a failing open are tested on stores of their own.
struct AccountStore : testing::Test {
  testing_support::temp_dir folder;
  account_store store;
  void SetUp() override { ASSERT_TRUE(account_store_open(store, (folder / account_database_name).string())); }
  void TearDown() override { account_store_close(store); }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the user is
  // missing, the test is marked failed and goes on with an untouched account.
  account fetch(const std::string& user_id) {
    account found;
    EXPECT_TRUE(account_find(store, user_id, found)) << user_id;
    return found;
  }
};

TEST_F(AccountStore, NewAccountHasTheDefaults) {
  ASSERT_TRUE(account_create_if_missing(store, "Sysop"));
  // The second call succeeds without adding or renaming anything: the ID keeps the spelling of the
  // first, "Sysop".
  ASSERT_TRUE(account_create_if_missing(store, "SYSOP"));  // the same account: IDs ignore case
  const account sysop = fetch("sysop");
  EXPECT_EQ(sysop.user_id, "Sysop");
  EXPECT_EQ(sysop.class_name, new_account_class);
  EXPECT_EQ(sysop.class_perm, 1);
  EXPECT_EQ(sysop.flags, 0u);
  EXPECT_EQ(sysop.credits, 0);
  EXPECT_TRUE(sysop.keys.empty());
}

TEST_F(AccountStore, ChangesLandOnTheirAccountOnly) {
  ASSERT_TRUE(account_create_if_missing(store, "ANN"));
  ASSERT_TRUE(account_create_if_missing(store, "BOB"));
  EXPECT_TRUE(account_change_class(store, "ANN", "GOLD", 0, 30, 2));
  EXPECT_TRUE(account_set_flags(store, "ANN", 0x4000));
  EXPECT_TRUE(account_give_key(store, "ANN", "RED"));
  EXPECT_TRUE(account_give_key(store, "ANN", "red"));  // held already: still given
  EXPECT_TRUE(account_give_key(store, "ANN", "BLUE"));
  EXPECT_TRUE(account_remove_key(store, "ANN", "BLUE"));
  EXPECT_FALSE(account_remove_key(store, "ANN", "BLUE"));  // nothing left to remove
  // The fourth argument is the posting's flag. With 1 the 100 count as paid too, while the -30
  // with flag 0 change only the balance: credits 70, paid credits 100.
  EXPECT_TRUE(account_post_credits(store, "ANN", 100, 1, "t1"));
  EXPECT_TRUE(account_post_credits(store, "ANN", -30, 0, "t2"));

  const account ann = fetch("ANN");
  EXPECT_EQ(ann.class_name, "GOLD");
  EXPECT_EQ(ann.class_perm, 0);
  EXPECT_EQ(ann.class_days, 30);
  EXPECT_EQ(ann.class_msg, 2);
  EXPECT_EQ(ann.flags, 0x4000u);
  // RED was given twice in different case and is held once, in the spelling given first.
  EXPECT_EQ(ann.keys, std::vector<std::string>{"RED"});
  EXPECT_EQ(ann.credits, 70);
  EXPECT_EQ(ann.paid_credits, 100);
  ASSERT_EQ(ann.posting_count, 2);
  std::vector<credit_posting> ledger;
  ASSERT_TRUE(account_postings(store, "ANN", ledger));
  // An ASSERT, since ledger[1] is read next. The ledger keeps the order of posting, so the second
  // entry is the -30.
  ASSERT_EQ(ledger.size(), 2u);
  EXPECT_EQ(ledger[1].amount, -30);
  EXPECT_EQ(ledger[1].post_flag, 0);
  EXPECT_EQ(ledger[1].posted_at, "t2");
  EXPECT_TRUE(account_has_key(store, "ann", "Red"));

  // BOB is read only after ANN's changes, to catch an update that hits more rows than its own.
  const account bob = fetch("BOB");
  EXPECT_EQ(bob.class_name, new_account_class);
  EXPECT_TRUE(bob.keys.empty());
  EXPECT_EQ(bob.credits, 0);
}

TEST_F(AccountStore, UnknownUserChangesNothing) {
  EXPECT_FALSE(account_change_class(store, "NOBODY", "GOLD", 1, 0, 0));
  EXPECT_FALSE(account_give_key(store, "NOBODY", "K"));
  EXPECT_FALSE(account_post_credits(store, "NOBODY", 5, 0, "t"));
  EXPECT_FALSE(account_set_flags(store, "NOBODY", 1));
  account none;
  EXPECT_FALSE(account_find(store, "NOBODY", none));
  EXPECT_EQ(store.last_error, "");  // not there, which is no failure of the store
  std::vector<credit_posting> ledger;
  // An unknown user has an empty ledger and the read counts as successful, so this result cannot
  // tell whether an account exists.
  EXPECT_TRUE(account_postings(store, "NOBODY", ledger));
  EXPECT_TRUE(ledger.empty());
}

// User IDs, class and key names come from users' lines: they are values, never SQL.
TEST_F(AccountStore, QuotesAndSqlInNamesAreJustText) {
  const std::string user = "O'Neil\"; DROP TABLE accounts; --";
  ASSERT_TRUE(account_create_if_missing(store, user));
  EXPECT_TRUE(account_change_class(store, user, "G'); DELETE FROM accounts;--", 1, 0, 0));
  EXPECT_TRUE(account_give_key(store, user, "K' OR '1'='1"));
  // The key's name is the whole text, quotes included. If it had been cut at the first quote, "K"
  // would be held.
  EXPECT_FALSE(account_has_key(store, user, "K"));
  const account found = fetch(user);
  EXPECT_EQ(found.class_name, "G'); DELETE FROM accounts;--");
  EXPECT_EQ(found.keys, std::vector<std::string>{"K' OR '1'='1"});
  EXPECT_EQ(account_store_integrity(store), "ok");
}

TEST_F(AccountStore, SurvivesAReopen) {
  ASSERT_TRUE(account_create_if_missing(store, "ANN"));
  ASSERT_TRUE(account_post_credits(store, "ANN", 2147483647, 0, "t"));
  // Twice 2147483647 is 4294967294, beyond a signed 32-bit total.
  ASSERT_TRUE(account_post_credits(store, "ANN", 2147483647, 0, "t"));  // the total outgrows 32 bits
  account_store_close(store);
  // Opens the same store object again, so TearDown closes this second connection.
  ASSERT_TRUE(account_store_open(store, (folder / account_database_name).string()));
  EXPECT_EQ(fetch("ANN").credits, 2 * int64_t{2147483647});
  EXPECT_EQ(account_store_integrity(store), "ok");
}

// A read that meets a damaged page fails: the rows read before it are not all.
TEST_F(AccountStore, ADamagedPageIsNoEndOfTheKeysOrTheLedger) {
  struct row {
    const char* input;
    bool many_keys;  // else many postings, both reaching past the damage
  };
  // Each row uses its own database file, one with a long list of keys and one with a long ledger,
  // so that both reads meet the damage.
  const row rows[] = {{"keys", true}, {"ledger", false}};
  testing_support::for_each_row(rows, [&](const row& r) {
    const std::string path = (folder / (std::string(r.input) + ".db")).string();
    ASSERT_TRUE(host_testing::fill_accounts(path, r.many_keys));
    host_testing::damage_accounts(path);
    account_store damaged;
    // Opening succeeds in spite of the damage, which shows only when the damaged page is read.
    ASSERT_TRUE(account_store_open(damaged, path)) << damaged.last_error;
    account found;
    std::vector<credit_posting> ledger;
    // The && stops at the first read that fails, so last_error still holds that read's message
    // below.
    const bool read = account_find(damaged, "ANN", found) && account_postings(damaged, "ANN", ledger);
    EXPECT_FALSE(read) << found.keys.size() << " keys, " << ledger.size() << " postings";
    EXPECT_NE(damaged.last_error.find("malformed"), std::string::npos) << damaged.last_error;
    account_store_close(damaged);
  });
}

// Does not use the fixture, whose SetUp demands that the open succeeds.
TEST(AccountStoreOpen, FailsInAFolderThatIsMissing) {
  testing_support::temp_dir folder;
  account_store store;
  EXPECT_FALSE(account_store_open(store, (folder / "missing" / account_database_name).string()));
  EXPECT_FALSE(store.last_error.empty());
  // After a failed open no database handle may be left behind.
  EXPECT_EQ(store.database, nullptr);
}

}  // namespace
