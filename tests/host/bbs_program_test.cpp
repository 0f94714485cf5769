// The BBS program as scripts and people use it: the one-shot form with its
// command lines as arguments, and the console reading them from its input.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/host/host_fixture.h"
#include "tests/host/program_runner.h"

using host_testing::quoted;
using host_testing::run_program;

namespace {

const std::string bbs = "HOST_CLOCK='2026-12-22 10:20:31' " + quoted(BBS_PROGRAM);

struct BbsProgram : testing::Test {
  testing_support::temp_dir folder;
  void SetUp() override { host_testing::make_host_folder(folder.path(), true, "Deutsch/ANSI"); }
};

TEST_F(BbsProgram, OneShotShowsWhatTheUserSawAndWhatChanged) {
  const host_testing::program_run run =
      run_program(folder.path(), bbs + " 'logon 1 Sysop' 'enter 1 iv=yes sc=gold sd=7 kg=red pc=-50 bye=yes bm=10 '");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Sysop is on channel 1\n"
            "Account Actions returned 0\n"
            "the user saw:\n"
            "  | Tschuess 10!\n"
            "the account changed:\n"
            "  flags   0x00000000 -> 0x00004000\n"
            "  class   NEW (perm 1, days 0, msg 0) -> GOLD (perm 1, days 7, msg 0)\n"
            "  keys    given RED\n"
            "  credits 0 -> -50\n"
            "  posting -50, flag 0\n"
            "channel call host_channel_op1(1, 0, -19, 0, \"*\")\n"
            "channel call host_channel_op2(1, 0)\n"
            "channel call host_channel_op3(1)\n"
            "channel call host_channel_op4(1)\n"
            "channel call host_channel_op5(1, 1)\n"
            "the user was logged off\n");
  EXPECT_EQ(run.err, "");

  const host_testing::program_run shown = run_program(folder.path(), bbs + " 'account SYSOP' log");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out,
            "account Sysop\n"
            "  class   GOLD (perm 1, days 7, msg 0)\n"
            "  flags   0x00004000\n"
            "  keys    RED\n"
            "  credits -50 (paid 0)\n"
            "  posting 1: -50, flag 0, 12/22/26 10:20:30\n"
            "12/22/26 10:20:30 Sysop [****************************************]\n"
            "12/22/26 10:20:30   [IV=YES SC=GOLD SD=7 KG=RED PC=-50 BYE=YES BM=10 ]\n"
            "12/22/26 10:20:30 invisible flag [YES]\n"
            "12/22/26 10:20:30 class name [GOLD]\n"
            "12/22/26 10:20:30 class perm [1]\n"
            "12/22/26 10:20:30 class days [7]\n"
            "12/22/26 10:20:30 class msg [0]\n"
            "12/22/26 10:20:30 key give [RED]\n"
            "12/22/26 10:20:30 post credits [-50]\n"
            "12/22/26 10:20:30 post flag [0]\n"
            "12/22/26 10:20:30 logoff [13]\n");
}

// An action log that cannot be read is a failed command too, never the host's
// end; a pipe is refused at once instead of waiting for a writer.
TEST_F(BbsProgram, AFailedCommandSaysWhyAndEndsNonzero) {
  std::filesystem::create_directory(folder / "ACTIONS");
  std::filesystem::create_symlink("/proc/self/mem", folder / "BROKEN.LOG");  // reading at 0 is an I/O error
  ASSERT_EQ(mkfifo((folder / "PIPE").c_str(), 0600), 0);
  const host_testing::program_run run =
      run_program(folder.path(), bbs + " 'enter 0 IV=YES' 'account NOBODY' 'frobnicate' 'logon 9 X'"
                                       " 'log ACTIONS' 'log broken.log' 'log PIPE' 'log none'");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "error: no user on channel 0\n"
            "error: no account NOBODY\n"
            "error: unknown command frobnicate (help lists them)\n"
            "error: no channel 9\n"
            "error: action log ACTIONS cannot be read (Is a directory)\n"
            "error: action log broken.log cannot be read (Input/output error)\n"
            "error: action log PIPE cannot be read (not a regular file)\n"
            "error: no action log none\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(BbsProgram, AHostFolderThatIsGoneStopsTheStart) {
  const host_testing::program_run run =
      run_program(folder.path(), "mkdir gone && cd gone && rmdir ../gone && " + bbs + " modules");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "BBS cannot start: cannot enter the host folder .: No such file or directory\n");
}

TEST_F(BbsProgram, ConsoleKeepsUsersOnTheirChannels) {
  testing_support::write_file(folder / "script", "logon 0 ANN\nlogon 1 BOB\nenter 1 GO=files\nchannels\nquit\nchannels\n");
  const host_testing::program_run run = run_program(folder.path(), bbs + " <script");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "ANN is on channel 0\n"
            "BOB is on channel 1\n"
            "Account Actions returned 1\n"
            "the user saw:\n"
            "  | You are now on page FILES.\n"
            "the account is unchanged\n"
            "page MAIN -> FILES\n"
            "channel 0: ANN on page MAIN\n"
            "channel 1: BOB on page FILES\n"
            "channel 2: free\n"
            "channel 3: free\n");
}

TEST_F(BbsProgram, AFolderWithoutAnyModuleStillStarts) {
  testing_support::temp_dir empty;
  const host_testing::program_run run = run_program(empty.path(), bbs + " modules 'logon 0 ANN' 'enter 0 IV=YES'");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "no module is loaded\nANN is on channel 0\nerror: no module is loaded\n");
  for (const std::string count : {"0", "1001", "4x", "99999999999", ""}) {
    const host_testing::program_run refused = run_program(empty.path(), bbs + " --channels '" + count + "' modules");
    EXPECT_EQ(refused.status, 2) << count;
    EXPECT_EQ(refused.err, "BBS: --channels takes a number of 1 to 1000, not " + (count.empty() ? "\"\"" : count) +
                               "\nUsage: BBS [--folder DIR] [--channels N] [COMMAND-LINE ...]\n");
  }
}

}  // namespace
