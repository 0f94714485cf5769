// The mergemsg tool: a merge with its exit status, help, the arguments it
// refuses, the files it cannot use and what it says about a merge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/table.h"
#include "tests/msgfile/msg_fixture.h"

using msgfile_testing::drive_c_folder;
using msgfile_testing::run_mergemsg;
using testing_support::for_each_row;

namespace {

// With no LANGUAGE the merge keeps OLD's text of A and takes from NEW just the option OLD lacks,
// B. With a language named, NEW's text of A wins.
TEST(Mergemsg, MergesWithOrWithoutALanguage) {
  drive_c_folder folder;
  folder.put("OLD.MSG", "A {old}\r\n");
  folder.put("NEW.MSG", "A {new}\r\nB {b}\r\n");
  EXPECT_EQ(run_mergemsg({"OLD.MSG", "NEW.MSG", "C:\\OUT.MSG"}).exit_status, 0);
  EXPECT_EQ(folder.get("OUT.MSG"), "\r\nA {old}\r\n\r\n\r\nB {b}\r\n\r\n");
  // This run writes over the OUT.MSG of the first. Neither file has a LANGUAGE line, so their
  // texts count as English/ANSI, the language named here, and A now comes out as {new}.
  EXPECT_EQ(run_mergemsg({"OLD.MSG", "NEW.MSG", "C:\\OUT.MSG", "English/ANSI"}).exit_status, 0);
  EXPECT_EQ(folder.get("OUT.MSG"), "\r\nA {new}\r\n\r\n\r\nB {b}\r\n\r\n");
}

TEST(Mergemsg, AStopPrintsItsMessageAndExitsWith70) {
  drive_c_folder folder;
  folder.put("OLD.MSG", "A {a}\r\n");
  // LANGUAGE stands second in NEW, a mistake found while the merge reads the file, so the stop
  // comes from the merge and not from the check of the arguments.
  folder.put("NEW.MSG", "A {n}\r\nLANGUAGE {English/ANSI}\r\n");
  const auto run = run_mergemsg({"OLD.MSG", "NEW.MSG", "OUT.MSG"});
  EXPECT_EQ(run.exit_status, 70);
  // Compared whole: the merge's own message comes first, naming the file as it was typed, and then
  // the line that tells which files can still be relied on.
  EXPECT_EQ(run.errors,
            "mergemsg: In NEW.MSG, LANGUAGE{} must be the very first option\n"
            "mergemsg: the merge stopped; OUTPUT OUT.MSG is incomplete, OLD and NEW are as they were\n");
}

// Three or four arguments are accepted, so two and five are refused with status 2. The language
// name at the end has 16 characters, one more than the merge keeps.
TEST(Mergemsg, HelpAndWrongArguments) {
  const auto help = run_mergemsg({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  // rfind with position 0 matches at the very start and nowhere else, so this pins the first line
  // and leaves the rest of the help free to change.
  EXPECT_EQ(help.output.rfind("Usage: mergemsg [--resume] [--report] OLD NEW OUTPUT [LANGUAGE]\n", 0), 0u) << help.output;
  EXPECT_NE(help.output.find("Exit status:\n  0   OUTPUT is complete\n"), std::string::npos);
  EXPECT_EQ(run_mergemsg({"OLD.MSG", "NEW.MSG"}).exit_status, 2);
  EXPECT_EQ(run_mergemsg({"A", "B", "C", "D", "E"}).exit_status, 2);
  // --re begins both --resume and --report, so it can't be settled which one is meant, and the
  // message lists the two.
  const auto ambiguous = run_mergemsg({"--re", "A", "B", "C"});
  EXPECT_EQ(ambiguous.exit_status, 2);
  EXPECT_EQ(ambiguous.errors.rfind("mergemsg: option --re is ambiguous (--resume, --report)\n", 0), 0u)
      << ambiguous.errors;
  // The merge would cut it to 15 characters, which may name another language.
  EXPECT_EQ(run_mergemsg({"A", "B", "C", "English/ANSI-old"}).exit_status, 2);
}

// A mistyped OLD must not move the operator's file into its place.
TEST(Mergemsg, AMissingOldStopsUnlessResumeIsGiven) {
  drive_c_folder folder;
  folder.put("NEW.MSG", "A {release}\r\nC {c}\r\n");
  folder.put("MYNOTES.MSG", "A {edited}\r\nB {b}\r\n");
  // OLDD.MSG is the mistyped name. Without the stop, the merge would rename MYNOTES.MSG to
  // OLDD.MSG and then write a new MYNOTES.MSG.
  const auto refused = run_mergemsg({"OLDD.MSG", "NEW.MSG", "MYNOTES.MSG"});
  EXPECT_EQ(refused.exit_status, 2);
  EXPECT_EQ(refused.errors.rfind("mergemsg: OLD OLDD.MSG can't be read: file not found (DOS error 2);", 0), 0u)
      << refused.errors;
  EXPECT_NE(refused.errors.find("--resume"), std::string::npos) << refused.errors;
  // Together with the next check this shows that the rename did not take place: the operator's
  // file has its bytes and the mistyped name is still free.
  EXPECT_EQ(folder.get("MYNOTES.MSG"), "A {edited}\r\nB {b}\r\n");
  EXPECT_FALSE(folder.has("OLDD.MSG"));

  // --resume takes the output as the old copy, as the installer does after an interruption.
  const auto resumed = run_mergemsg({"--resume", "OLDD.MSG", "NEW.MSG", "MYNOTES.MSG"});
  EXPECT_EQ(resumed.exit_status, 0) << resumed.output;
  EXPECT_EQ(resumed.output, "");
  // The renamed file is now OLD. From it A keeps {edited}, C is added from NEW, and B, which NEW
  // doesn't have, is left out of the output.
  EXPECT_EQ(folder.get("OLDD.MSG"), "A {edited}\r\nB {b}\r\n");
  EXPECT_EQ(folder.get("MYNOTES.MSG"), "\r\nA {edited}\r\n\r\n\r\nC {c}\r\n\r\n");
  // With OLD there, --resume changes nothing.
  EXPECT_EQ(run_mergemsg({"--resume", "OLDD.MSG", "NEW.MSG", "OUT.MSG"}).exit_status, 0);
  // This run needs the OLDD.MSG that the resumed run made. The same OLD and NEW give the same
  // bytes, so the two outputs must agree.
  EXPECT_EQ(folder.get("OUT.MSG"), folder.get("MYNOTES.MSG"));
}

struct unusable_row {
  const char* input;  // which argument names what
  std::vector<std::string> arguments;
  int exit_status;
  std::string message;  // how standard error begins
};

// In these rows a fault in OLD gives status 2 and a fault in NEW or OUTPUT gives 70. The message
// names the argument's role, then the path as typed, then the reason.
TEST(Mergemsg, AFileItCannotUseIsNamedWithTheReason) {
  drive_c_folder folder;
  folder.put("OLD.MSG", "A {old}\r\n");
  folder.put("NEW.MSG", "A {new}\r\n");
  folder.put("LOCKED.MSG", "A {kept}\r\n");
  // permissions() replaces the whole mode unless told otherwise, so the owner is left with read
  // and nobody can write.
  std::filesystem::permissions(folder.host_path("LOCKED.MSG"), std::filesystem::perms::owner_read);
  std::filesystem::create_directory(folder.host_path("FOLDER"));
  // One byte past the last position DOS has (sparse: nothing of it is written).
  folder.put("HUGE.MSG", "A {huge}\r\n");
  // The file must exist before it can be resized, so put comes first. The new size is 2^31, the
  // smallest that exceeds the limit of 2,147,483,647.
  std::filesystem::resize_file(folder.host_path("HUGE.MSG"), 2147483648u);
  const std::string too_large = "it is larger than the 2,147,483,647 bytes a DOS file can hold;";
  const unusable_row rows[] = {
      {"OLD a folder", {"FOLDER", "NEW.MSG", "OUT.MSG"}, 2, "mergemsg: OLD FOLDER can't be read: it is a folder;"},
      {"OLD larger than DOS's files", {"HUGE.MSG", "NEW.MSG", "OUT.MSG"}, 2,
       "mergemsg: OLD HUGE.MSG can't be read: " + too_large},
      {"NEW larger than DOS's files", {"OLD.MSG", "HUGE.MSG", "OUT.MSG"}, 70,
       "mergemsg: NEW HUGE.MSG can't be read: " + too_large},
      {"OLD in no folder", {"NODIR\\OLD.MSG", "NEW.MSG", "OUT.MSG"}, 2,
       "mergemsg: OLD NODIR\\OLD.MSG can't be read: path not found (DOS error 3);"},
      {"NEW missing", {"OLD.MSG", "MISSING.MSG", "OUT.MSG"}, 70,
       "mergemsg: NEW MISSING.MSG can't be read: file not found (DOS error 2);"},
      {"NEW a folder", {"OLD.MSG", "FOLDER", "OUT.MSG"}, 70, "mergemsg: NEW FOLDER can't be read: it is a folder;"},
      {"OUTPUT a folder", {"OLD.MSG", "NEW.MSG", "FOLDER"}, 70,
       "mergemsg: OUTPUT FOLDER can't be written: it is a folder;"},
      {"OUTPUT read-only", {"OLD.MSG", "NEW.MSG", "LOCKED.MSG"}, 70,
       "mergemsg: OUTPUT LOCKED.MSG can't be written: it is read-only;"},
      {"OUTPUT in no folder", {"OLD.MSG", "NEW.MSG", "NODIR\\OUT.MSG"}, 70,
       "mergemsg: OUTPUT NODIR\\OUT.MSG can't be written: path not found (DOS error 3);"},
  };
  // The rows share one folder, so an OUT.MSG left by one row would also fail the rows after it.
  // Its absence shows that the refusal came before the output was created.
  for_each_row(rows, [&](const unusable_row& row) {
    const auto run = run_mergemsg(row.arguments);
    EXPECT_EQ(run.exit_status, row.exit_status);
    EXPECT_EQ(run.errors.rfind(row.message, 0), 0u) << run.errors;
    EXPECT_FALSE(folder.has("OUT.MSG"));
  });
  EXPECT_EQ(folder.get("LOCKED.MSG"), "A {kept}\r\n");
  EXPECT_EQ(folder.get("OLD.MSG"), "A {old}\r\n");
}

// A stop of the merge itself on a file keeps the installer's text and adds
// the program's name before it and DOS's reason after it.
TEST(Mergemsg, AMergeStopOnAFileSaysWhy) {
  drive_c_folder folder;
  folder.put("NEW.MSG", "A {new}\r\n");
  // Neither GONE.MSG nor ALSO.MSG exists. --resume lets the missing OLD through, so the merge
  // tries to rename the output into its place, and that rename is what fails.
  const auto run = run_mergemsg({"--resume", "GONE.MSG", "NEW.MSG", "ALSO.MSG"});
  EXPECT_EQ(run.exit_status, 70);
  EXPECT_EQ(run.errors.rfind("mergemsg: Error in renaming ALSO.MSG to GONE.MSG!: file not found (DOS error 2)\n"
                             "mergemsg: the merge stopped;",
                             0),
            0u)
      << run.errors;
}

struct host_path_row {
  const char* input;  // a Linux path in place of OLD, NEW or OUTPUT
  std::vector<std::string> arguments;
  int exit_status;
  std::string hint;  // the line that follows the first, "" none
};

// A Linux path that names nothing on the DOS drives is told how DOS paths are
// read; "/" is DOS's separator too, so such a path that DOS finds still works.
TEST(Mergemsg, ALinuxPathThatNamesNothingIsToldHowDrivesAreMapped) {
  drive_c_folder folder;
  folder.put("OLD.MSG", "A {old}\r\n");
  folder.put("NEW.MSG", "A {new}\r\n");
  // The middle part shared by the hints. Before it come two spaces and the path as typed, after it
  // an example made from that path, or just a full stop.
  const std::string drives =
      " is read as a DOS path: C: is the current folder unless DOS_DRIVE_C names another, and other drive letters "
      "are the folders DOS_DRIVE_<letter> names";
  // The example splits the path at its last slash: /tmp/release becomes the folder of drive D and
  // NEW.MSG the name on it. The path under ~ gets no example. In the last row /OLD.MSG is found at
  // the root of C:, so the merge runs and gives no hint.
  const host_path_row rows[] = {
      {"OLD above the drive", {"../INSTALL.MSG", "NEW.MSG", "OUT.MSG"}, 2,
       "  ../INSTALL.MSG" + drives + " (with DOS_DRIVE_D=.. it is D:\\INSTALL.MSG).\n"},
      {"NEW in a Linux folder", {"OLD.MSG", "/tmp/release/NEW.MSG", "OUT.MSG"}, 70,
       "  /tmp/release/NEW.MSG" + drives + " (with DOS_DRIVE_D=/tmp/release it is D:\\NEW.MSG).\n"},
      {"OUTPUT in the home folder", {"OLD.MSG", "NEW.MSG", "~/OUT.MSG"}, 70, "  ~/OUT.MSG" + drives + ".\n"},
      {"a DOS name that is missing", {"OLDD.MSG", "NEW.MSG", "OUT.MSG"}, 2, ""},
      {"a path DOS finds under /", {"/OLD.MSG", "./NEW.MSG", "OUT.MSG"}, 0, ""},
  };
  for_each_row(rows, [&](const host_path_row& row) {
    const auto run = run_mergemsg(row.arguments);
    EXPECT_EQ(run.exit_status, row.exit_status) << run.errors;
    // Without a line break find returns npos, and adding 1 wraps it to 0. substr then returns the
    // whole text and the comparison fails instead of throwing.
    const size_t second_line = run.errors.find('\n') + 1;
    const bool has_hint = run.errors.find(" is read as a DOS path") != std::string::npos;
    if (row.hint.empty()) {
      EXPECT_FALSE(has_hint) << run.errors;
    } else {
      // Takes everything after the first line, so a hint followed by more text fails too.
      EXPECT_EQ(run.errors.substr(second_line), row.hint);
    }
  });
}

struct language_row {
  const char* input;  // what LANGUAGE names against which NEW
  std::string new_file;
  std::string language;
  std::string output;
  std::string note;  // on standard error; "" none
};

// A language that NEW lacks is no error: the status is 0, the merge runs as if no language were
// given, and a note says so.
TEST(Mergemsg, ALanguageThatNewDoesNotHaveIsNamedWithNewsLanguages) {
  drive_c_folder folder;
  const std::string old_file = "LANGUAGE {English/ANSI},{Deutsch/ANSI}\r\nA {e},{d}\r\n";
  const std::string languages_out = "\r\nLANGUAGE {English/ANSI},{Deutsch/ANSI}\r\n\r\n";
  // A file without LANGUAGE has the one language English/ANSI, and part of that name, English,
  // does not match it. In the last row NEW lists its languages in the other order, yet e2 lands in
  // OLD's first place: texts are paired by language name, not by position, and case is ignored.
  const language_row rows[] = {
      {"half a name against a file without LANGUAGE", "A {e2}\r\n", "English",
       languages_out + "\r\nA {e},{d}\r\n\r\n",
       "mergemsg: NEW.MSG has no language English (its languages: English/ANSI), so the merge was an UPDATE NEW: "
       "every text of OLD kept\n"},
      {"a language only OLD has", "LANGUAGE {English/ANSI}\r\nA {e2}\r\n", "deutsch/ansi",
       languages_out + "\r\nA {e},{d}\r\n\r\n",
       "mergemsg: NEW.MSG has no language deutsch/ansi (its languages: English/ANSI), so the merge was an UPDATE NEW: "
       "every text of OLD kept\n"},
      {"a language NEW has, in another case", "LANGUAGE {Deutsch/ANSI},{English/ANSI}\r\nA {d2},{e2}\r\n",
       "ENGLISH/ansi", languages_out + "\r\nA {e2},{d}\r\n\r\n", ""},
  };
  // Put once for all the rows, which works because the merge leaves OLD unchanged.
  folder.put("OLD.MSG", old_file);
  for_each_row(rows, [&](const language_row& row) {
    folder.put("NEW.MSG", row.new_file);
    const auto run = run_mergemsg({"OLD.MSG", "NEW.MSG", "OUT.MSG", row.language});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, row.note);
    EXPECT_EQ(run.printed, "");
    EXPECT_EQ(folder.get("OUT.MSG"), row.output);
  });
}

TEST(Mergemsg, RefusesToWriteOverWhatItReads) {
  drive_c_folder folder;
  folder.put("OLD.MSG", "A {edited}\r\n");
  folder.put("NEW.MSG", "A {new}\r\n");
  // The same file is recognised under another spelling: here by letter case, in the next line by a
  // full path with its drive.
  EXPECT_EQ(run_mergemsg({"OLD.MSG", "NEW.MSG", "old.msg"}).exit_status, 2);
  EXPECT_EQ(run_mergemsg({"OLD.MSG", "NEW.MSG", "C:\\NEW.MSG"}).exit_status, 2);
  EXPECT_EQ(folder.get("OLD.MSG"), "A {edited}\r\n");
  EXPECT_EQ(folder.get("NEW.MSG"), "A {new}\r\n");
}

}  // namespace

namespace {

// Reads from the source tree on the host, not from the DOS folder. When the variable is unset the
// current folder stands in, so the test must then run from the top of the tree. The null check
// matters because a path can't be built from a null pointer.
std::string sample_file(const std::string& name) {
  const char* source = std::getenv("QELVO_SOURCE_DIR");
  return testing_support::read_file(std::filesystem::path(source == nullptr ? "." : source) / "sample" / name);
}

// The sysop's BYE0, BYE3 and log name against release 1.1, in both modes.
TEST(Mergemsg, ReportsWhatEachModeDoesToTheSamplesTexts) {
  // Each run gets an output name of its own so that ALL.MSG and PLAIN.MSG can be compared at the
  // end. NEW.MSG is an output here; the release is RELEASE.MSG.
  drive_c_folder folder;
  folder.put("INSTALL.MSG", sample_file("host/QELVO.MSG"));
  folder.put("RELEASE.MSG", sample_file("release/QELVO.MSG"));
  // These options are missing from the installed file, so both modes add them, and they follow the
  // kept or replaced lines.
  const std::string added = "added\tBYE8\tEnglish/ANSI\nadded\tBYE9\tEnglish/ANSI\nadded\tBYE10\tEnglish/ANSI\n";
  const auto update_new = run_mergemsg({"--report", "INSTALL.MSG", "RELEASE.MSG", "NEW.MSG"});
  EXPECT_EQ(update_new.exit_status, 0);
  EXPECT_EQ(update_new.printed, "kept\tLOGFILE\tEnglish/ANSI\nkept\tBYE0\tEnglish/ANSI\nkept\tBYE3\tEnglish/ANSI\n" + added);
  EXPECT_EQ(update_new.errors, "3 kept, 0 replaced, 3 added, 0 dropped, 0 carried\n");
  const auto update_all = run_mergemsg({"--report", "INSTALL.MSG", "RELEASE.MSG", "ALL.MSG", "English/ANSI"});
  EXPECT_EQ(update_all.exit_status, 0);
  EXPECT_EQ(update_all.printed,
            "replaced\tLOGFILE\tEnglish/ANSI\nreplaced\tBYE0\tEnglish/ANSI\nreplaced\tBYE3\tEnglish/ANSI\n" + added);
  // The three texts counted as kept in the first run are counted as replaced here; the added ones
  // stay at 3.
  EXPECT_EQ(update_all.errors, "0 kept, 3 replaced, 3 added, 0 dropped, 0 carried\n");

  // The report changes nothing of the output, and without it nothing more is said.
  const auto plain = run_mergemsg({"INSTALL.MSG", "RELEASE.MSG", "PLAIN.MSG", "English/ANSI"});
  EXPECT_EQ(plain.output, "");
  EXPECT_EQ(folder.get("PLAIN.MSG"), folder.get("ALL.MSG"));
}

TEST(Mergemsg, AReportThatCannotBeWrittenLeavesTheOutputComplete) {
  drive_c_folder folder;
  folder.put("OLD.MSG", "A {old}\r\n");
  folder.put("NEW.MSG", "A {new}\r\n");
  // Standard output goes to /dev/full, a Linux device on which writes fail with "No space left on
  // device".
  const auto run = run_mergemsg({"--report", "OLD.MSG", "NEW.MSG", "OUT.MSG"}, 0, "/dev/full");
  // Status 1 sets a lost report apart from a stopped merge, 70, and from refused arguments, 2. The
  // counts still appear because they go to standard error.
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.errors,
            "1 kept, 0 replaced, 0 added, 0 dropped, 0 carried\n"
            "mergemsg: the report could not be written to standard output: No space left on device; OUTPUT is "
            "complete\n");
  EXPECT_EQ(folder.get("OUT.MSG"), "\r\nA {old}\r\n\r\n");
}

}  // namespace
