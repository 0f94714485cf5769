// kalmex on real folders: what it compiles, when it compiles, and how it fails.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "hostfiles/mcv_format.h"
#include "platform/dos/dos.h"
#include "platform/dos/host_calls.h"
#include "support/fatal.h"
#include "support/recovery.h"
#include "tests/common/bad_sector.h"
#include "tests/common/table.h"
#include "tests/common/temp_dir.h"
#include "tests/host/program_runner.h"
#include "tests/tools/ordinary_user.h"
#include "tools/kalmex/compile_message_file.h"

using host_testing::quoted;
using host_testing::run_program;
using testing_support::read_file;
using testing_support::write_file;
namespace fs = std::filesystem;

namespace {

// Runs the kalmex program in fresh temporary folders and checks its exit status, its output and
// the files it leaves behind. A test writes .MSG sources, runs kalmex through run_program, then
// decodes the .mcv files or compares their bytes. Modification times decide whether a compiled
// file counts as current, so the tests set them by hand wherever a fresh write would blur the
// case. One test calls read_message_file inside the test process instead, with the read call
// replaced, and has to put the global state back afterwards.
const std::string kalmex = quoted(KALMEX_PROGRAM);

// A failed decode is recorded with EXPECT, so the caller still gets contents and runs on. Check
// the number of options, or use at(), before indexing into the result.
mcv_contents compiled(const fs::path& path) {
  mcv_contents contents;
  std::string reason;
  EXPECT_TRUE(mcv_decode(read_file(path), contents, reason)) << path << ": " << reason;
  return contents;
}

TEST(Kalmex, NumbersOptionsInFileOrderWithoutLanguageAndLevels) {
  testing_support::temp_dir folder;
  // The main file has to exist even where a test is about another one: without it "kalmex
  // quorvane" ends with status 70.
  write_file(folder / "QUORVANE.MSG", "MAIN {x}\r\n");
  write_file(folder / "QELVO.MSG",
             "LANGUAGE {English/ANSI},{Deutsch/ANSI},{Dansk/ANSI}\r\n"
             "; log on?\r\nLOGON {YES} Y\r\n"
             "LEVEL3 {Farewells}\r\n"
             "LOGFILE {QELVO.LOG},,{DANSK.LOG}\r\n"
             "BYE0 {line 1\r\nline 2 ~} ~~ ~a}\r\n"
             "level {more}\r\n"
             "BYE1 {only english}\r\n");
  const host_testing::program_run run = run_program(folder.path(), kalmex + " quorvane");
  ASSERT_EQ(run.status, 0) << run.err;
  const mcv_contents contents = compiled(folder / "qelvo.mcv");
  EXPECT_EQ(contents.languages, (std::vector<std::string>{"English/ANSI", "Deutsch/ANSI", "Dansk/ANSI"}));
  // Seven entries go in and four come out: LANGUAGE, LEVEL3 and the lower-case level take no
  // number. LOGFILE, the fourth entry of the source, is therefore option index 1.
  ASSERT_EQ(contents.options.size(), 4u);
  EXPECT_EQ(contents.options[0].name, "LOGON");
  EXPECT_EQ(contents.options[0].texts[0], "YES");
  // Nothing between two commas means an absent version, which stays distinct from an empty text
  // and keeps DANSK.LOG in the third place.
  EXPECT_EQ(contents.options[1].texts,
            (std::vector<std::optional<std::string>>{"QELVO.LOG", std::nullopt, "DANSK.LOG"}));
  // Inside braces "~}" gives a brace and "~~" a tilde, while "~a" is kept as it stands. The line
  // end CR LF is stored as LF alone.
  EXPECT_EQ(contents.options[2].texts[0], "line 1\nline 2 } ~ ~a");
  EXPECT_EQ(contents.options[3].name, "BYE1");
  // BYE1 gives one text for three languages; the places it leaves out at the end are filled as
  // absent.
  EXPECT_EQ(contents.options[3].texts[1], std::nullopt);
  // A source without a LANGUAGE option counts as having the single language English/ANSI.
  EXPECT_EQ(compiled(folder / "quorvane.mcv").languages, std::vector<std::string>{"English/ANSI"});
  // The compiled file takes over its source's modification time. Equality of the two stamps is
  // what later runs test, so a compiled file with the time of its own writing would look out of
  // date.
  EXPECT_EQ(fs::last_write_time(folder / "qelvo.mcv"), fs::last_write_time(folder / "QELVO.MSG"));
}

TEST(Kalmex, CompilesOnlyWhatIsMissingOrOutOfDate) {
  testing_support::temp_dir folder;
  write_file(folder / "QUORVANE.MSG", "MAIN {x}\r\n");
  write_file(folder / "QELVO.MSG", "LOGON {YES}\r\n");
  write_file(folder / "OTHER.MSG", "TEXT {y}\r\n");
  ASSERT_EQ(run_program(folder.path(), kalmex + " quorvane").status, 0);
  // Files stamped as their sources that read whole are current: kalmex leaves
  // them alone, but always compiles the file it is named for.
  const std::string untouched = mcv_encode({{"English/ANSI"}, {{"UNTOUCH", {"kept"}}}});
  // This file is valid but holds an option the source does not have, so compiling it again by
  // mistake would show in its bytes.
  write_file(folder / "qelvo.mcv", untouched);
  // Writing the file gave it a new time; it must carry the source's stamp again to count as
  // current.
  fs::last_write_time(folder / "qelvo.mcv", fs::last_write_time(folder / "QELVO.MSG"));
  write_file(folder / "quorvane.mcv", "stale");
  fs::last_write_time(folder / "quorvane.mcv", fs::last_write_time(folder / "QUORVANE.MSG"));
  fs::remove(folder / "other.mcv");
  // The name is given in capitals here, yet the compiled file still gets its lower-case name.
  const host_testing::program_run run = run_program(folder.path(), kalmex + " QUORVANE");
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole output is compared, so it also proves that no line about QELVO.MSG was printed.
  EXPECT_EQ(run.out, "kalmex: OTHER.MSG -> other.mcv\nkalmex: QUORVANE.MSG -> quorvane.mcv\n");
  EXPECT_EQ(read_file(folder / "qelvo.mcv"), untouched);
  // An edited source no longer matches its compiled file's stamp.
  fs::last_write_time(folder / "QELVO.MSG", fs::last_write_time(folder / "QELVO.MSG") + std::chrono::seconds(10));
  ASSERT_EQ(run_program(folder.path(), kalmex + " quorvane").status, 0);
  // The name LOGON shows that the content came from the source again and replaced UNTOUCH.
  EXPECT_EQ(compiled(folder / "qelvo.mcv").options.at(0).name, "LOGON");
}

// A compiled file that does not read whole is compiled again, whatever its
// stamp: the host refuses it, and the installer's "kalmex quorvane" is the cure.
TEST(Kalmex, ADamagedCompiledFileIsCompiledAgain) {
  testing_support::temp_dir folder;
  write_file(folder / "QUORVANE.MSG", "MAIN {x}\r\n");
  write_file(folder / "QELVO.MSG", "LOGON {YES}\r\n");
  ASSERT_EQ(run_program(folder.path(), kalmex + " quorvane").status, 0);
  const std::string whole = read_file(folder / "qelvo.mcv");
  // Two bytes off the end are enough to make the file unreadable as a whole.
  write_file(folder / "qelvo.mcv", whole.substr(0, whole.size() - 2));
  // With the stamp set back to the source's, only the content can give kalmex a reason to compile.
  fs::last_write_time(folder / "qelvo.mcv", fs::last_write_time(folder / "QELVO.MSG"));
  const host_testing::program_run run = run_program(folder.path(), kalmex + " quorvane");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("kalmex: QELVO.MSG -> qelvo.mcv"), std::string::npos) << run.out;
  EXPECT_EQ(read_file(folder / "qelvo.mcv"), whole);
}

TEST(Kalmex, ReplacesACompiledFileOfAnotherLetterCase) {
  testing_support::temp_dir folder;
  write_file(folder / "QUORVANE.MSG", "MAIN {x}\r\n");
  // On a file system that tells letter case apart, this name and quorvane.mcv could exist side by
  // side; the old one has to go when the new one is put in place.
  write_file(folder / "QUORVANE.MCV", "old");
  ASSERT_EQ(run_program(folder.path(), kalmex + " quorvane").status, 0);
  EXPECT_FALSE(fs::exists(folder / "QUORVANE.MCV"));
  EXPECT_EQ(compiled(folder / "quorvane.mcv").options.size(), 1u);
}

struct faulty_file {
  std::string input;    // QELVO.MSG's bytes
  const char* message;  // what kalmex says about it
};

// kalmex's own faults name the option's line; the scanner's messages are its own.
TEST(Kalmex, FaultsNameTheFileAndTheOptionAndKeepTheEarlierFile) {
  const faulty_file rows[] = {
      {"LOGON {YES}\r\nA {x}\r\n\r\nlogon {NO}\r\n",
       "kalmex: QELVO.MSG:4: option logon is defined twice (first on line 1)"},
      {"A {x\r\ny}\r\nLANGUAGE {English/ANSI}\r\n", "kalmex: QELVO.MSG:3: LANGUAGE must be the first option"},
      {"LANGUAGE {English/ANSI},,{Dansk}\r\n", "kalmex: QELVO.MSG:1: language 1 of LANGUAGE is missing"},
      {"\r\nA {x},{y}\r\n", "kalmex: QELVO.MSG:2: option A has 2 versions, but the file has 1 languages"},
      {"ABCDEFGHI {x}\r\n", "kalmex: Option name \"ABCDEFGH...\" is too long in QELVO.MSG"},
      {"BYE {never closed\r\n", "kalmex: After \"BYE {\", we can't find a normal \"}\" in QELVO.MSG"},
      {"A {x}{y}\r\n", "kalmex: The alternate language versions of A in QELVO.MSG\nneed to be separated by commas"},
      {std::string("\r\nA {ab\0cd}\r\n", 13), "kalmex: QELVO.MSG:2: a text of A holds a NUL byte"},
  };
  testing_support::for_each_row(rows, [](const faulty_file& row) {
    testing_support::temp_dir folder;
    write_file(folder / "QUORVANE.MSG", "MAIN {x}\r\n");
    write_file(folder / "QELVO.MSG", row.input);
    write_file(folder / "qelvo.mcv", "earlier");
    // Written in the same clock tick, the two could carry equal stamps and count as current.
    fs::last_write_time(folder / "qelvo.mcv", fs::last_write_time(folder / "QELVO.MSG") - std::chrono::seconds(10));
    const host_testing::program_run run = run_program(folder.path(), kalmex + " quorvane");
    EXPECT_EQ(run.status, 70);
    // All of standard error is compared, so a fault in one file must give its message and the
    // closing line and nothing more.
    EXPECT_EQ(run.err, std::string(row.message) +
                           "\nkalmex: QELVO.MSG is not compiled; qelvo.mcv is left as it was\n");
    EXPECT_EQ(read_file(folder / "qelvo.mcv"), "earlier");
    EXPECT_TRUE(fs::exists(folder / "quorvane.mcv"));  // the other files are still compiled
    // A failed compile must also clear away its temporary; rfind returning 0 means that the name
    // begins with ".kalmex".
    for (const auto& entry : fs::directory_iterator(folder.path()))
      EXPECT_NE(entry.path().filename().string().rfind(".kalmex", 0), 0u) << "temporary left behind";
  });
}

TEST(Kalmex, AMissingMainFileIsAnError) {
  testing_support::temp_dir folder;
  write_file(folder / "QELVO.MSG", "LOGON {YES}\r\n");
  const host_testing::program_run run = run_program(folder.path(), kalmex + " quorvane");
  EXPECT_EQ(run.status, 70);
  EXPECT_NE(run.err.find("QUORVANE.MSG is not in"), std::string::npos) << run.err;
  // The missing main file makes the run fail, but the other source in the folder is compiled all
  // the same.
  EXPECT_TRUE(fs::exists(folder / "qelvo.mcv"));
  // Status 2 is for a wrong command line, here no name at all and then a name with a path in it;
  // status 70 is for work that failed.
  EXPECT_EQ(run_program(folder.path(), kalmex).status, 2);
  EXPECT_EQ(run_program(folder.path(), kalmex + " ../x").status, 2);
}

struct damaged_folder {
  const char* input;                       // what is wrong
  void (*damage)(const fs::path& folder);  // done to a host folder with QUORVANE.MSG and QELVO.MSG
  const char* command;                     // run in the host folder, before "kalmex quorvane"
  const char* message;                     // all of standard error; {folder} stands for the host folder
};

// The search goes on from the start of the text just put in, so the folder's own path must not
// contain the placeholder, or the loop would not end.
std::string with_folder(std::string text, const fs::path& folder) {
  const std::string placeholder = "{folder}";
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
    text.replace(at, placeholder.size(), folder.string());
  return text;
}

TEST(Kalmex, DamagedFoldersNameTheFileAndTheReason) {
  const damaged_folder rows[] = {
      {"NAME.MSG a folder",
       [](const fs::path& folder) {
         // The folder that takes the file's place has a lower-case name, which shows that the
         // source is looked for without regard to letter case.
         fs::remove(folder / "QUORVANE.MSG");
         fs::create_directory(folder / "quorvane.msg");
       },
       "", "kalmex: QUORVANE.MSG is a folder, not a message file\n"},
      {"a message file without read permission",
       [](const fs::path& folder) { fs::permissions(folder / "QELVO.MSG", fs::perms::none); }, "",
       "kalmex: Cannot open QELVO.MSG: access denied (DOS error 5)\n"
       "kalmex: QELVO.MSG is not compiled; qelvo.mcv is left as it was\n"},
      {"a message file larger than DOS's files (sparse: nothing of it is written)",
       [](const fs::path& folder) { fs::resize_file(folder / "QELVO.MSG", 2147483648u); }, "",
       "kalmex: Cannot open QELVO.MSG: it is larger than the 2,147,483,647 bytes a DOS file can hold\n"
       "kalmex: QELVO.MSG is not compiled; qelvo.mcv is left as it was\n"},
      {"a folder where the compiled file goes",
       [](const fs::path& folder) { fs::create_directory(folder / "qelvo.mcv"); }, "",
       "kalmex: Cannot replace {folder}/qelvo.mcv: Is a directory\n"
       "kalmex: QELVO.MSG is not compiled; qelvo.mcv is left as it was\n"},
      {"a folder that cannot be written",
       [](const fs::path& folder) {
         // With one source left there is one failure to report, which keeps the expected error
         // text to a single pair of lines.
         fs::remove(folder / "QELVO.MSG");
         // Owner and others both lose the right to write, so the refusal does not depend on which
         // of them kalmex runs as.
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
       },
       "", "kalmex: Cannot create a temporary beside {folder}/quorvane.mcv: Permission denied\n"
       "kalmex: QUORVANE.MSG is not compiled; quorvane.mcv is left as it was\n"},
      {"a folder that cannot be listed",
       [](const fs::path& folder) {
         // Without read permission the folder can still be entered and its files reached by name,
         // but its list of names cannot be read.
         fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::others_exec);
       },
       "",
       "kalmex: QUORVANE.MSG cannot be looked for in {folder}: Permission denied\n"},
      {"the current folder removed", [](const fs::path&) {}, "mkdir GONE && cd GONE && rmdir ../GONE && ",
       "kalmex: the current folder cannot be found: No such file or directory\n"},
  };
  testing_support::for_each_row(rows, [](const damaged_folder& row) {
    // The host folder lies inside the test's own, where the run's output goes.
    testing_support::temp_dir test;
    const fs::path folder = test / "HOST";
    write_file(folder / "QUORVANE.MSG", "MAIN {x}\r\n");
    write_file(folder / "QELVO.MSG", "LOGON {YES}\r\n");
    // Both folders are opened before the damage is done; the other way round, this call could undo
    // the permissions a row has just taken away.
    testing_support::open_to_everyone(test.path());
    testing_support::open_to_everyone(folder);
    row.damage(folder);
    // The row's command stands between the cd and kalmex, so the last row can move into a folder
    // and remove it before kalmex starts there.
    const host_testing::program_run run = run_program(
        test.path(), std::string("cd HOST && ") + row.command + testing_support::as_ordinary_user(kalmex) + " quorvane");
    // The permissions come back before the checks, so that the temporary folder can be emptied and
    // removed whatever the row did to it.
    fs::permissions(folder, fs::perms::all);
    EXPECT_EQ(run.status, 70);
    EXPECT_EQ(run.err, with_folder(row.message, folder));
  });
}

TEST(Kalmex, AReadErrorIsNoEndOfTheFile) {
  testing_support::temp_dir folder;
  write_file(folder / "QELVO.MSG", testing_support::lines_over_the_bad_sector());
  // read_message_file gets a bare name, so the whole test process has to move into the folder and
  // back again. The DOS settings are reloaded after each move.
  const fs::path earlier = fs::current_path();
  fs::current_path(folder.path());
  dos_reload_settings();
  // This replaces the read call for the whole process until dos_real_calls is put back below.
  dos_calls.pread = testing_support::pread_before_bad_sector;
  // This text survives if read_message_file returns normally, so a read error taken for the end of
  // the file fails the comparison at the end.
  std::string message = "no stop";
  {
    // The recovery point covers just this block; within it a fatal stop arrives as a
    // recovery_return exception, and its text is then fetched with last_fatal_message.
    recovery_point_scope recovery;
    try {
      read_message_file("QELVO.MSG");
    } catch (const recovery_return&) {
      message = last_fatal_message();
    }
  }
  // Calls, folder and settings are restored before the check, so a failing check leaves nothing
  // changed for the tests that follow.
  dos_calls = dos_real_calls;
  fs::current_path(earlier);
  dos_reload_settings();
  EXPECT_EQ(message, "Cannot read QELVO.MSG: general failure (DOS error 31)");
}

// The names of kalmex's temporaries in a folder.
std::vector<std::string> temporaries_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".kalmex-", 0) == 0) names.push_back(name);
  }
  // A directory is listed in no fixed order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Kalmex, TheNextRunRemovesWhatAKilledRunLeft) {
  testing_support::temp_dir folder;
  write_file(folder / "QUORVANE.MSG", "MAIN {x}\r\n");
  write_file(folder / "quorvane.mcv", "earlier");
  // The settings already in ASAN_OPTIONS are kept, with a colon added when there are some. The
  // link order check is turned off because AddressSanitizer refuses to start behind another
  // preloaded library.
  const std::string killed_before_rename = std::string("LD_PRELOAD=") + quoted(KILL_AT_RENAME) +
                                           " ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 ";
  const host_testing::program_run killed = run_program(folder.path(), killed_before_rename + kalmex + " quorvane");
  // A shell reports a program ended by a signal as 128 plus the signal's number, here 128 + 9 =
  // 137.
  EXPECT_EQ(killed.status, 128 + SIGKILL);
  const std::vector<std::string> left = temporaries_in(folder.path());
  // ASSERT is needed here, because left[0] is read next and again further down.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].size(), std::string(".kalmex-XXXXXX").size());
  // The new content is written to a temporary and renamed over the old file as the last step, so a
  // run killed at the rename leaves the earlier file whole.
  EXPECT_EQ(read_file(folder / "quorvane.mcv"), "earlier");

  const host_testing::program_run next = run_program(folder.path(), kalmex + " quorvane");
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(next.out, "kalmex: removed " + left[0] + ", left by an interrupted run\n"
                      "kalmex: QUORVANE.MSG -> quorvane.mcv\n");
  EXPECT_TRUE(temporaries_in(folder.path()).empty());
  EXPECT_EQ(compiled(folder / "quorvane.mcv").options.size(), 1u);
}

TEST(Kalmex, OnlyItsOwnTemporariesOfAFinishedRunAreRemoved) {
  testing_support::temp_dir folder;
  write_file(folder / "QUORVANE.MSG", "MAIN {x}\r\n");
  write_file(folder / "NOTES.TXT", "the operator's");
  // Each name misses the pattern of ".kalmex-" and six letters or digits in some way: too short,
  // too long, an underscore, no leading dot, capitals, or extra text before or behind it.
  const char* const others[] = {".kalmex-notes", ".kalmex-ABCDEFG", ".kalmex-ABCDE", ".kalmex-AB_DEF",
                                "kalmex-ABCDEF", ".KALMEX-ABCDEF", ".kalmex-ABCDEF.tmp", "x.kalmex-ABCDEF"};
  for (const char* name : others) write_file(folder / name, "not kalmex's");
  // This folder and the link below do match the pattern by name; they must stay because they are
  // not regular files.
  write_file(folder / ".kalmex-Dir123/INSIDE", "a folder of that pattern");
  fs::create_symlink("NOTES.TXT", folder / ".kalmex-Lnk123");
  write_file(folder / ".kalmex-Ab3xY9", "left by a killed run");
  // A temporary that a kalmex still running holds locked.
  write_file(folder / ".kalmex-Busy42", "being written");
  // flock works on a descriptor opened for reading, and the lock belongs to this open file, so the
  // separate kalmex process meets it as held by someone else.
  const int busy = open((folder / ".kalmex-Busy42").c_str(), O_RDONLY);
  ASSERT_EQ(flock(busy, LOCK_EX), 0);

  const host_testing::program_run run = run_program(folder.path(), kalmex + " quorvane");
  // Closing the descriptor gives up the lock, so this has to wait until kalmex has finished.
  close(busy);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "kalmex: removed .kalmex-Ab3xY9, left by an interrupted run\n"
                     "kalmex: QUORVANE.MSG -> quorvane.mcv\n");
  for (const char* name : others) EXPECT_EQ(read_file(folder / name), "not kalmex's") << name;
  EXPECT_EQ(read_file(folder / ".kalmex-Dir123/INSIDE"), "a folder of that pattern");
  EXPECT_TRUE(fs::is_symlink(folder / ".kalmex-Lnk123"));
  // The link's target must be untouched too, which shows that the link was not followed.
  EXPECT_EQ(read_file(folder / "NOTES.TXT"), "the operator's");
  EXPECT_EQ(read_file(folder / ".kalmex-Busy42"), "being written");
  EXPECT_FALSE(fs::exists(folder / ".kalmex-Ab3xY9"));
}

TEST(Kalmex, AFailedWriteKeepsTheEarlierFile) {
  testing_support::temp_dir folder;
  std::string big;
  // The names T0 to T99 are all different and short enough for an option name. The texts come to
  // 200,000 bytes, above the limit whether the shell counts blocks of 512 bytes (51,200) or of
  // 1,024 (102,400).
  for (int option = 0; option < 100; ++option) {
    big += 'T';
    big += std::to_string(option);
    big += " {" + std::string(2000, 'x') + "}\r\n";
  }
  write_file(folder / "QUORVANE.MSG", big);
  write_file(folder / "quorvane.mcv", "earlier");
  // A file size limit of 100 blocks makes the write of the compiled file fail.
  const host_testing::program_run run = run_program(folder.path(), "ulimit -f 100; " + kalmex + " quorvane");
  EXPECT_EQ(run.status, 70);
  EXPECT_NE(run.err.find("Cannot write"), std::string::npos) << run.err;
  EXPECT_EQ(read_file(folder / "quorvane.mcv"), "earlier");
}

}  // namespace
