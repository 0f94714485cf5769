// SIGKILL in the middle of a stream of entries: after a restart the database
// passes its integrity check and holds every change whose host call returned.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <regex>
#include <set>

#include "host/account_store.h"
#include "tests/host/host_fixture.h"

namespace {

// The host's console, fed entries on its input; its trace (HOST_TRACE=1) says
// which account operations have returned.
struct running_host {
  // The three members stay -1 until start has run; send, read_traces and kill_now need it to have
  // succeeded.
  pid_t pid = -1;
  int commands = -1;
  int trace = -1;

  // The ASSERT macros return only from this function, so the caller wraps the call in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  void start(const std::filesystem::path& folder) {
    int input[2], errors[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(errors), 0);
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(input[0], STDIN_FILENO);
      dup2(errors[1], STDERR_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      // The child gives up the parent's ends of both pipes; with a write end of its own input
      // still open it would never see that input end.
      close(input[1]);
      close(errors[0]);
      setenv("HOST_TRACE", "1", 1);
      execl(BBS_PROGRAM, "BBS", "--folder", folder.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit skips the exit handlers and stream buffers copied
      // from the test process; the trace pipe then closes and read_traces comes back short.
      _exit(127);
    }
    // Without closing its copy of the trace pipe's write end, the parent would never read an end
    // of file after the host has died.
    close(input[0]);
    close(errors[1]);
    commands = input[1];
    trace = errors[0];
  }

  // Nothing reads the trace while entries are sent. That cannot lock up here: 400 entries of at
  // most 45 bytes are about 18,000 bytes, well within the 64 KB a Linux pipe holds by default.
  void send(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(write(commands, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // Trace lines of operations that returned 1, up to count of them; fewer when
  // the host ends or goes quiet for half a minute.
  std::vector<std::string> read_traces(size_t count) {
    std::vector<std::string> done;
    std::string line;
    char c = 0;
    pollfd source{trace, POLLIN, 0};
    // The half minute is counted anew for each byte, not for the whole call. A line cut off by the
    // host's end is never added.
    while (done.size() < count && poll(&source, 1, 30000) == 1 && read(source.fd, &c, 1) == 1) {
      if (c != '\n') {
        line += c;
        continue;
      }
      if (line.rfind("trace: ", 0) == 0 && line.find(") = 1") != std::string::npos) done.push_back(line);
      line.clear();
    }
    return done;
  }

  void kill_now() {
    ::kill(pid, SIGKILL);
    int status = 0;
    // The wait comes before the caller opens the database: once the process is reaped, its file
    // locks are gone too.
    waitpid(pid, &status, 0);
    // A host that had already exited by itself would fail here, since it did not die of the
    // signal.
    EXPECT_TRUE(WIFSIGNALED(status));
    close(commands);
    close(trace);
  }
};

TEST(HostKill, EveryReturnedChangeSurvivesASigkill) {
  testing_support::temp_dir folder;
  host_testing::make_host_folder(folder.path());
  // A fixed seed, so that a failing run can be repeated with the same kill points.
  std::mt19937 random(20261222);
  const std::regex posting(R"(trace: host_post_credits\(SYSOP, (\d+), 1\) = 1)");
  const std::regex key(R"(trace: host_give_key\(SYSOP, (K\d+)\) = 1)");
  // Both sets live across the rounds, as does the folder, so each round also checks what earlier
  // rounds were told had been stored.
  std::set<int> returned_postings;
  std::set<std::string> returned_keys;
  // Never reset between rounds: round one uses 1 to 400, round two 401 to 800, so an amount or a
  // key belongs to one entry only.
  int next_amount = 1;

  for (int round = 0; round < 6; ++round) {
    running_host host;
    ASSERT_NO_FATAL_FAILURE(host.start(folder.path()));
    host.send("logon 0 SYSOP");
    // More entries than the kill lets through, so the host is busy when it dies.
    for (int entry = 0; entry < 400; ++entry, ++next_amount)
      host.send("enter 0 IV=YES SC=GOLD KG=K" + std::to_string(next_amount) + " PC=" + std::to_string(next_amount) +
                " PT=1");
    // This counts returned operations, not entries; one entry can give several, such as its key
    // and its posting.
    const size_t kill_after = std::uniform_int_distribution<size_t>(5, 300)(random);
    const std::vector<std::string> traces = host.read_traces(kill_after);
    EXPECT_EQ(traces.size(), kill_after) << "the host stopped or stalled";
    for (const std::string& line : traces) {
      std::smatch found;
      if (std::regex_search(line, found, posting)) returned_postings.insert(std::stoi(found[1]));
      if (std::regex_search(line, found, key)) returned_keys.insert(found[1]);
    }
    host.kill_now();

    account_store store;
    ASSERT_TRUE(account_store_open(store, (folder / account_database_name).string())) << store.last_error;
    EXPECT_EQ(account_store_integrity(store), "ok") << "round " << round;
    account sysop;
    ASSERT_TRUE(account_find(store, "SYSOP", sysop));
    std::set<int> stored_postings;
    int64_t total = 0;
    std::vector<credit_posting> ledger;
    ASSERT_TRUE(account_postings(store, "SYSOP", ledger)) << store.last_error;
    for (const credit_posting& row : ledger) {
      // Amounts are unique, so a second row with the same one means an entry was applied twice.
      EXPECT_TRUE(stored_postings.insert(row.amount).second) << "posted twice: " << row.amount;
      total += row.amount;
    }
    // A kill between writing the ledger row and raising the total would show here if the two were
    // not stored together.
    EXPECT_EQ(sysop.credits, total) << "the total and the ledger disagree";
    // Checked in one direction only: a change may be stored although the kill came before its
    // trace was read.
    for (int amount : returned_postings) EXPECT_TRUE(stored_postings.count(amount)) << "lost posting " << amount;
    for (const std::string& name : returned_keys)
      EXPECT_TRUE(std::count(sysop.keys.begin(), sysop.keys.end(), name)) << "lost key " << name;
    account_store_close(store);
    // Later rounds build on the same database, so the first bad round ends the test.
    ASSERT_FALSE(testing::Test::HasFailure()) << "round " << round;
  }
  // Had the patterns matched nothing, the checks above would have passed without testing anything.
  EXPECT_GT(returned_postings.size(), 30u);
}

}  // namespace
