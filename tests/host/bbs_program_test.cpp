// The BBS program as scripts and people use it: the one-shot form with its
// command lines as arguments, and the console reading them from its input.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/host/host_fixture.h"
#include "tests/common/table.h"
#include "tests/host/program_runner.h"

using host_testing::quoted;
using host_testing::run_program;
using testing_support::for_each_row;

namespace {

// Runs the built BBS program through a shell and compares its exit status and its complete output
// and error text. Commands reach it either as arguments, one quoted argument per command line, or
// as lines of a script file on its input. Each test gets a new host folder, and what one run
// stores there is found by the next run in the same test. The clock is fixed by a variable put
// before the command, so time stamps can be compared as text. Status 1 means that the last command
// failed, 2 that the program did not start.
const std::string bbs = "HOST_CLOCK='2026-12-22 10:20:31' " + quoted(BBS_PROGRAM);

struct BbsProgram : testing::Test {
  testing_support::temp_dir folder;
  void SetUp() override { host_testing::make_host_folder(folder.path(), true, "Deutsch/ANSI"); }
};

TEST_F(BbsProgram, OneShotShowsWhatTheUserSawAndWhatChanged) {
  // In the second argument "enter 1" is the command and its channel, and the rest is the user's
  // line. Its trailing blank is kept, as the log below shows with "BM=10 ]".
  const host_testing::program_run run =
      run_program(folder.path(), bbs + " 'logon 1 Sysop' 'enter 1 iv=yes sc=gold sd=7 kg=red pc=-50 bye=yes bm=10 '");
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole output is compared, so a change that is not expected fails the test just as a
  // missing one does.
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

  // A second process: the account and the log must come from the files that the first run left in
  // the folder. The ID is typed in upper case and shown as it was created, "Sysop".
  const host_testing::program_run shown = run_program(folder.path(), bbs + " 'account SYSOP' log");
  ASSERT_EQ(shown.status, 0) << shown.err;
  // The clock stands at 10:20:31, but the stamps read 10:20:30.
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
  // A folder with the name of a log: it can be found, but reading it fails.
  std::filesystem::create_directory(folder / "ACTIONS");
  std::filesystem::create_symlink("/proc/self/mem", folder / "BROKEN.LOG");  // reading at 0 is an I/O error
  ASSERT_EQ(mkfifo((folder / "PIPE").c_str(), 0600), 0);
  // Every command fails, yet the run goes on to the last one, so seven errors are expected in the
  // order of the commands.
  const host_testing::program_run run =
      run_program(folder.path(), bbs + " 'enter 0 IV=YES' 'account NOBODY' 'logon 9 X'"
                                       " 'log ACTIONS' 'log broken.log' 'log PIPE' 'log none'");
  EXPECT_EQ(run.status, 1);
  // Errors of commands belong to the normal output; the error output stays empty. "broken.log"
  // finds BROKEN.LOG, while the message repeats the name as typed.
  EXPECT_EQ(run.out,
            "error: no user on channel 0\n"
            "error: no account NOBODY\n"
            "error: no channel 9\n"
            "error: action log ACTIONS cannot be read (Is a directory)\n"
            "error: action log broken.log cannot be read (Input/output error)\n"
            "error: action log PIPE cannot be read (not a regular file)\n"
            "error: no action log none\n");
  EXPECT_EQ(run.err, "");
}

// A command line that lacks a value, has one too many or names no command says
// which, and the commands follow as help lists them.
TEST_F(BbsProgram, AMistypedCommandSaysWhatIsWrongAndListsTheCommands) {
  // The help text is taken from the program itself, so the rows below need no copy of it and a new
  // command does not break them.
  const host_testing::program_run help = run_program(folder.path(), bbs + " help");
  ASSERT_EQ(help.status, 0) << help.err;
  // Makes sure that the help really lists the commands; an empty text would let the comparisons
  // below pass without any list.
  ASSERT_NE(help.out.find("logon CHANNEL USERID   a user comes on to a channel\n"), std::string::npos) << help.out;
  struct row {
    std::string input;
    std::string error;
  };
  // A message names just what is wrong: "logon" lacks both values, while "logon 0" lacks only
  // USERID. 99999 is refused as a number here, unlike channel 9 in the test above, which is a
  // number without a channel. The last row shows that an unknown command is echoed with its
  // control bytes escaped.
  const row rows[] = {
      {"logon", "logon needs CHANNEL USERID"},
      {"logon 0", "logon needs CHANNEL USERID; USERID is missing"},
      {"LOGON x ANN", "logon: x is no channel number"},
      {"logon 0 ANN BOB", "logon takes only CHANNEL USERID, not BOB"},
      {"enter", "enter needs CHANNEL LINE"},
      {"enter 99999 IV=YES", "enter: 99999 is no channel number"},
      {"logoff", "logoff needs CHANNEL"},
      {"logoff 0 now", "logoff takes only CHANNEL, not now"},
      {"account", "account needs USERID"},
      {"account ANN BOB", "account takes only USERID, not BOB"},
      {"frob 1 2", "no command frob"},
      {"quit", "no command quit"},  // the console's own: the one-shot form has none
      {"RED\x1B[D\x1B[D", "no command RED\\x1B[D\\x1B[D"},
  };
  for_each_row(rows, [&](const row& r) {
    // The quoting passes the whole row as one argument and so as one command line.
    const host_testing::program_run run = run_program(folder.path(), bbs + " " + quoted(r.input));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "error: " + r.error + "\n" + help.out);
    EXPECT_EQ(run.err, "");
  });
}

// The status is the last command's, as a shell's: a blank line is no command,
// and quit or the input's end keeps what the last command left.
TEST_F(BbsProgram, TheStatusIsTheLastCommands) {
  struct row {
    std::vector<std::string> input;
    int status;
  };
  // A success after a failure gives 0 and the reverse gives 1. In the third row the blank lines
  // must not reset the 1 that the first command left, and a run without commands gives 0.
  const row rows[] = {
      {{"account NOBODY", "modules"}, 0},
      {{"modules", "account NOBODY"}, 1},
      {{"account NOBODY", "", "  "}, 1},
      {{"logon 0 ANN", "logon 0 BOB", "logoff 0"}, 0},
      {{}, 0},
  };
  for_each_row(rows, [&](const row& r) {
    std::string lines, arguments;
    for (const std::string& line : r.input) {
      lines += line + "\n";
      arguments += " " + quoted(line);
    }
    testing_support::write_file(folder / "script", lines);
    EXPECT_EQ(run_program(folder.path(), bbs + " <script").status, r.status) << "console";
    // Blanks around QUIT and its upper case must not matter. The "modules" after it would succeed
    // and turn a status of 1 into 0, so the rows with status 1 prove that nothing runs after quit.
    testing_support::write_file(folder / "script", lines + " QUIT \nmodules\n");
    EXPECT_EQ(run_program(folder.path(), bbs + " <script").status, r.status) << "console with quit";
    // Without arguments the program is the console and would read the input of the test itself, so
    // the empty row has no one-shot form.
    if (!r.input.empty()) {
      EXPECT_EQ(run_program(folder.path(), bbs + arguments).status, r.status) << "one-shot";
    }
  });
}

// Control bytes in a user ID, a key name, a log and a notice reach the operator
// as the module writes them into its action log, so one convention reads all.
TEST_F(BbsProgram, ControlBytesAreShownEscapedWhereverTheConsolePrintsThem) {
  // The library's name has an escape sequence in it and no such file exists, so the start produces
  // a notice with control bytes.
  testing_support::write_file(folder / "ODD.MDF", "Module Name: Odd\r\nLibrary: no\x1B[2J.so\r\nInit Entry: E\r\n");
  // A log that the module did not write, so its raw bytes have to be escaped when it is printed.
  testing_support::write_file(folder / "FOREIGN.LOG", "raw \x1B]0;title\x07 end\r\n");
  testing_support::write_file(folder / "script",
                              "logon 0 EVE\x1B[2J\nenter 0 KG=A\x08Z\naccount EVE\x1B[2J\nchannels\nlog\nlog FOREIGN.LOG\n");
  // With one channel, the "channels" command prints a single line.
  const host_testing::program_run run = run_program(folder.path(), bbs + " --channels 1 <script");
  ASSERT_EQ(run.status, 0) << run.err;
  // The carriage return of FOREIGN.LOG appears as \x0D, since only the "\n" after it ends the
  // line.
  EXPECT_EQ(run.out,
            "EVE\\x1B[2J is on channel 0\n"
            "Account Actions returned 0\n"
            "the user saw nothing\n"
            "the account changed:\n"
            "  keys    given A\\x08Z\n"
            "account EVE\\x1B[2J\n"
            "  class   NEW (perm 1, days 0, msg 0)\n"
            "  flags   0x00000000\n"
            "  keys    A\\x08Z\n"
            "  credits 0 (paid 0)\n"
            "channel 0: EVE\\x1B[2J on page MAIN\n"
            "12/22/26 10:20:30 EVE\\x1B[2J [****************************************]\n"
            "12/22/26 10:20:30   [KG=A\\x08Z]\n"
            "12/22/26 10:20:30 key give [A\\x08Z]\n"
            "raw \\x1B]0;title\\x07 end\\x0D\n");
  // The notice goes to two places with the same text, but only the error output puts "notice: "
  // before it.
  const std::string notice = "12/22/26 10:20:30 module library not in the host folder: no\\x1B[2J.so\n";
  EXPECT_EQ(run.err, "notice: " + notice);
  EXPECT_EQ(testing_support::read_file(folder / "OPERATOR.LOG"), notice);
}

TEST_F(BbsProgram, AHostFolderThatIsGoneStopsTheStart) {
  // The shell enters a folder and then removes it, so the program starts in a current directory
  // that no longer exists.
  const host_testing::program_run run =
      run_program(folder.path(), "mkdir gone && cd gone && rmdir ../gone && " + bbs + " modules");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "BBS cannot start: cannot enter the host folder .: No such file or directory\n");
}

TEST_F(BbsProgram, ConsoleKeepsUsersOnTheirChannels) {
  // The "channels" after "quit" must print nothing, so the expected output ends with one list of
  // channels.
  testing_support::write_file(folder / "script", "logon 0 ANN\nlogon 1 BOB\nenter 1 GO=files\nchannels\nquit\nchannels\n");
  const host_testing::program_run run = run_program(folder.path(), bbs + " <script");
  ASSERT_EQ(run.status, 0) << run.err;
  // Without --channels there are four, numbered 0 to 3. Only BOB on channel 1 changes his page;
  // ANN keeps MAIN.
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
  // A plain temporary folder, not the one that SetUp filled.
  testing_support::temp_dir empty;
  const host_testing::program_run run = run_program(empty.path(), bbs + " modules 'logon 0 ANN' 'enter 0 IV=YES'");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "no module is loaded\nANN is on channel 0\nerror: no module is loaded\n");
  // Covers both sides of the range 1 to 1000, a number with a letter after it, one too large for
  // 32 bits, and an empty value.
  for (const std::string count : {"0", "1001", "4x", "99999999999", ""}) {
    // The single quotes keep the empty value as an argument; without them the shell would drop it
    // and "modules" would be taken as the count.
    const host_testing::program_run refused = run_program(empty.path(), bbs + " --channels '" + count + "' modules");
    EXPECT_EQ(refused.status, 2) << count;
    // An empty value is shown as a pair of quotes, so that the message does not end in nothing.
    EXPECT_EQ(refused.err, "BBS: --channels takes a number of 1 to 1000, not " + (count.empty() ? "\"\"" : count) +
                               "\nUsage: BBS [--folder DIR] [--channels N] [COMMAND-LINE ...]\n");
  }
}

}  // namespace
