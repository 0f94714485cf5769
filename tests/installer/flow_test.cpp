// Whole installations run headless, each in its own sandbox of drives: the
// prompts, the copy from one or two disks, the refresh of the operator's files,
// the stops, the release notes and what is left for the command interpreter.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/common/table.h"
#include "tests/installer/installer_run.h"
#include "tests/installer/release_fixture.h"

namespace fs = std::filesystem;
using installer_testing::accept_all;
using installer_testing::accept_all_and_leave_notes;
using installer_testing::install_sandbox;
using installer_testing::installer_run;
using installer_testing::screen_dump;
using installer_testing::zip_member;
using testing_support::for_each_row;
using testing_support::read_file;
using testing_support::write_file;

namespace {

// One disk with the whole release, the installer and pkunzip.exe.
void add_release(install_sandbox& sandbox, const std::string& record = "1 4 5000 English/ANSI\r\n",
                 const std::vector<zip_member>& members = installer_testing::release_members()) {
  // The record's first number is the count of disks, the second follows the count of members and
  // the third is the bytes needed. The language after them may be absent, and several tests leave
  // it out.
  sandbox.add_disk(sandbox.disk_a, 1, record, {{"QELVO.ZIP", members}}, true);
}

// Files put here before a run play the part of an earlier installation, since this is the folder
// the destination prompt offers as C:\DRUMO.
void add_host_file(const install_sandbox& sandbox, const std::string& name, const std::string& text) {
  write_file(sandbox.host / name, text);
}

// The stop's line in CATASTRO.TXT holds the message.
void expect_stop(const install_sandbox& sandbox, const installer_run& run, const std::string& message) {
  // A stop ends with status 70, while leaving by ESC ends with 0, so the two cannot be mistaken
  // for each other. The log is searched rather than compared because its line holds more than the
  // message.
  EXPECT_EQ(run.status, 70) << run.error_output;
  EXPECT_NE(sandbox.catastrophe_log().find(message), std::string::npos) << sandbox.catastrophe_log();
}

// Each test, and each row of a table, installs in a sandbox of its own.
class Installation : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test but not for each row of a table. Tests
  // with rows that install therefore create a local sandbox inside the row, or files of one row
  // would count as the previous installation of the next.
  install_sandbox sandbox;
};

TEST_F(Installation, AFreshInstallUnpacksEveryMemberAndLeavesBbsTyped) {
  add_release(sandbox);
  add_host_file(sandbox, "GORDIN.REF", "reference");
  add_host_file(sandbox, "MDF.REF", "reference");
  const installer_run run = sandbox.run(accept_all_and_leave_notes);
  ASSERT_EQ(run.status, 0) << run.error_output;
  // The comparison is of the whole list, so it also shows that the two .REF files are gone after
  // the run, while the copied archive and PKUNZIP.EXE stay.
  EXPECT_EQ(sandbox.host_names(), (std::vector<std::string>{"PKUNZIP.EXE", "QELVO.DOC", "QELVO.MDF", "QELVO.MSG",
                                                            "QELVO.RLN", "QELVO.ZIP"}));
  for (const zip_member& member : installer_testing::release_members()) {
    EXPECT_EQ(sandbox.host_file(member.name), member.data) << member.name;
  }
  // These keys are left for the command interpreter to read after the installer ends, and the
  // folder checked next is the one they would be typed in.
  EXPECT_EQ(run.keys_left, "BBS{Enter}");
  EXPECT_EQ(fs::path(run.keys_folder), sandbox.host);
  const screen_dump& last = run.final_screen();
  EXPECT_EQ(last.cursor_column, 0);
  EXPECT_EQ(last.cursor_row, 24);
  EXPECT_EQ(last.cursor_type, "06/07");
  // The prompts in their boxes, then the notes.
  EXPECT_TRUE(run.dumps.at(0).shows("Press ENTER"));
  // A dump is taken at each wait for a key and one more at the end. Index 0 is the opening screen,
  // 1 the source prompt, 2 the destination prompt, and 3 whatever waits next, here the notes. An
  // added or removed prompt shifts these indexes in all the tests.
  EXPECT_TRUE(run.dumps.at(1).shows("Enter drive letter and path to install from:"));
  EXPECT_NE(run.dumps.at(1).rows.at(9).find("█ A:  "), std::string::npos);  // started from the root of A:
  EXPECT_NE(run.dumps.at(2).rows.at(12).find("C:\\DRUMO"), std::string::npos);
  EXPECT_TRUE(run.dumps.at(3).shows(" Release Notes "));
  EXPECT_NE(run.dumps.at(3).rows.at(1).find("Line 01"), std::string::npos);
}

TEST_F(Installation, InstallingFromTheDestinationItselfKeepsTheArchives) {
  // The disks' files copied into the host folder and installed from there.
  sandbox.add_disk(sandbox.host, 1, "1 4 5000\r\n", {{"QELVO.ZIP", installer_testing::release_members()}}, true);
  // The run starts from drive A, so the program must be there, although its files are to be read
  // from the destination.
  fs::copy_file(sandbox.host / "INSTALL.EXE", sandbox.disk_a / "INSTALL.EXE");
  // Kept for comparison after the run: copying an archive onto itself would empty it as soon as
  // the target was opened for writing.
  const std::string archive = sandbox.host_file("QELVO.ZIP");
  // The source field is changed to C:\DRUMO and the destination is accepted as offered, so both
  // name the same folder. The last ESC leaves the release notes.
  const installer_run run = sandbox.run("{Enter}{Home}C:\\DRUMO{Enter}{Enter}{Esc}");
  ASSERT_EQ(run.status, 0) << run.error_output;
  EXPECT_EQ(sandbox.host_file("QELVO.ZIP"), archive);
  EXPECT_EQ(sandbox.host_file("QELVO.MSG"), installer_testing::release_messages);
}

TEST_F(Installation, AnInstalledMessageFileIsMergedInTheModeChosen) {
  struct row {
    std::string input;  // keys at the update choice
    std::string language;  // the merge's update_language, empty for UPDATE NEW
  };
  // Enter takes the first choice, UPDATE ALL, which passes the language to the merge. Down and
  // Enter take UPDATE NEW, which passes none.
  const row rows[] = {{"{Enter}", "English/ANSI"}, {"{Down}{Enter}", ""}};
  for_each_row(rows, [&](const row& r) {
    install_sandbox fresh;
    add_release(fresh);
    add_host_file(fresh, "QELVO.MSG", installer_testing::operator_messages);
    add_host_file(fresh, "NUVARO.CFG", "LNG=English/ANSI\r\n");
    const installer_run run = fresh.run(accept_all + r.input + "{Esc}");
    ASSERT_EQ(run.status, 0) << run.error_output;
    EXPECT_TRUE(run.dumps.at(3).shows("UPDATE ALL - update all English/ANSI text blocks"));
    // The expected file is produced by running the merge on the same two inputs, so this checks
    // that the installer hands over the right files and mode, not how the merge works.
    EXPECT_EQ(fresh.host_file("QELVO.MSG"),
              installer_testing::merged_by_mergemsg(installer_testing::operator_messages,
                                                    installer_testing::release_messages, r.language));
    const bool operator_text_kept = fresh.host_file("QELVO.MSG").find("Operator farewell") != std::string::npos;
    // The operator's own wording survives in UPDATE NEW and is replaced in UPDATE ALL. The block
    // checked next is new in the release and must arrive in both modes.
    EXPECT_EQ(operator_text_kept, r.language.empty());
    EXPECT_NE(fresh.host_file("QELVO.MSG").find("Second farewell"), std::string::npos);
    for (const std::string& name : fresh.host_names()) {
      // No work file may remain: neither the old version put aside as .TTT nor a file whose name
      // begins with NMSG.
      EXPECT_TRUE(name.find(".TTT") == std::string::npos && name.rfind("NMSG", 0) != 0) << name;
    }
  });
}

TEST_F(Installation, UpdateNewForARipLanguageNeedsYesOnTheWarning) {
  add_release(sandbox, "1 4 5000 Deutsch/RIP\r\n");
  add_host_file(sandbox, "QELVO.MSG", installer_testing::operator_messages);
  // The language is spelled in lower case here and in mixed case in the record, so the two must be
  // matched without regard to case.
  add_host_file(sandbox, "NUVARO.CFG", "LNG=English/ANSI\r\nLNG=deutsch/rip\r\n");
  // UPDATE NEW: Enter on "No " goes back; so does ESC; Y and Enter confirm.
  const installer_run run =
      sandbox.run(accept_all + "{Down}{Enter}{Enter}" + "{Down}{Enter}{Esc}" + "{Down}{Enter}Y{Enter}" + "{Esc}");
  ASSERT_EQ(run.status, 0) << run.error_output;
  std::string answers;
  for (const screen_dump& dump : run.dumps) {
    // The warning is up at four key waits: before Enter, before ESC, before Y, and after Y before
    // the last Enter. The answer field reads "No " at the first three and "Yes" at the fourth,
    // which gives the expected string. The other dumps are prompts without the warning.
    if (!dump.shows("WARNING!")) continue;
    EXPECT_NE(dump.rows.at(4).find("Deutsch/RIP is a RIP language, by"), std::string::npos);
    const std::string& row = dump.rows.at(21);
    const std::string question = "Deutsch/RIP text blocks included with this version? ";
    const size_t at = row.find(question);
    ASSERT_NE(at, std::string::npos) << row;
    // Three characters are taken because "No " is padded to the width of "Yes"; the bar keeps the
    // answers apart.
    answers += row.substr(at + question.size(), 3) + "|";
  }
  EXPECT_EQ(answers, "No |No |No |Yes|");
  EXPECT_EQ(sandbox.host_file("QELVO.MSG"),
            installer_testing::merged_by_mergemsg(installer_testing::operator_messages,
                                                  installer_testing::release_messages, ""));
}

TEST_F(Installation, ALanguageNameLongerThanFifteenCharactersIsCut) {
  add_release(sandbox, "1 4 5000 ENGLISH/ANSI-AND-MORE-WORDS\r\n");
  add_host_file(sandbox, "QELVO.MSG", installer_testing::operator_messages);
  // Cut to fifteen characters, this is "english/ansi-an" and the record's name is
  // "ENGLISH/ANSI-AN", equal but for case. Beyond that length the two differ.
  add_host_file(sandbox, "NUVARO.CFG", "LNG=english/ansi-anything\r\n");
  const installer_run run = sandbox.run(accept_all + "{Enter}{Esc}");
  ASSERT_EQ(run.status, 0) << run.error_output;
  // The blank after "AN" belongs to the check: a longer name would have its next letter there.
  EXPECT_TRUE(run.dumps.at(3).shows("UPDATE ALL - update all ENGLISH/ANSI-AN text blocks "));
}

TEST_F(Installation, ARecordOfTwoNumbersAsksForDiskOneAgain) {
  add_release(sandbox, "1 4\r\n");
  const installer_run run = sandbox.run(accept_all + "{Esc}");
  EXPECT_EQ(run.status, 0);
  // A record without its third number does not pass as disk 1, so the run asks for that disk
  // although its archive is there. ESC at the request is an ordinary exit with status 0.
  EXPECT_TRUE(run.last_key_wait()->shows("Please insert disk 1"));
}

TEST_F(Installation, ADisabledModuleStaysDisabledUnderItsOwnName) {
  add_release(sandbox);
  // A .DMD file is the definition of a disabled module. After the run, its first line must still
  // be the operator's, while the library line comes from the release.
  add_host_file(sandbox, "QELVO.DMD", "Module Name: Member Services\r\nLibrary: OLD\r\n");
  const installer_run run = sandbox.run(accept_all_and_leave_notes);
  ASSERT_EQ(run.status, 0) << run.error_output;
  // The release brings its definition as QELVO.MDF; if that stayed beside the .DMD, the module
  // would be enabled again.
  EXPECT_FALSE(sandbox.host_has("QELVO.MDF"));
  EXPECT_EQ(sandbox.host_file("QELVO.DMD"), "Module Name: Member Services\r\nLibrary: QELVO\r\n");
  for (const std::string& name : sandbox.host_names()) EXPECT_NE(name.rfind("NMDF", 0), 0u) << name;
}

TEST_F(Installation, AnEnabledModuleKeepsTheOperatorsModuleName) {
  add_release(sandbox);
  // The same carry-over for an enabled module: the module name is the operator's, the rest is the
  // release's, and the file keeps its .MDF name.
  add_host_file(sandbox, "QELVO.MDF", "Module Name: Member Services\r\n");
  ASSERT_EQ(sandbox.run(accept_all_and_leave_notes).status, 0);
  EXPECT_EQ(sandbox.host_file("QELVO.MDF"), "Module Name: Member Services\r\nLibrary: QELVO\r\n");
}

TEST_F(Installation, ATttFileLeftByAnInterruptedRunIsTheOldVersion) {
  struct row {
    std::string input;
    bool message_file_present;
  };
  const row rows[] = {{"only the .TTT", false}, {"the .TTT and a message file", true}};
  for_each_row(rows, [&](const row& r) {
    install_sandbox fresh;
    add_release(fresh);
    add_host_file(fresh, "QELVO.TTT", installer_testing::operator_messages);
    // This text must not reach the merge. When a .TTT file exists, a message file beside it is
    // taken as the unfinished result of the earlier run and not as the operator's version.
    if (r.message_file_present) add_host_file(fresh, "QELVO.MSG", "half-merged rubbish");
    ASSERT_EQ(fresh.run(accept_all_and_leave_notes).status, 0);
    // No NUVARO.CFG is written in this test, and the expected merge has no language, the same form
    // that UPDATE NEW gives.
    EXPECT_EQ(fresh.host_file("QELVO.MSG"),
              installer_testing::merged_by_mergemsg(installer_testing::operator_messages,
                                                    installer_testing::release_messages, ""));
    EXPECT_FALSE(fresh.host_has("QELVO.TTT"));
  });
}

TEST_F(Installation, ADefinitionPutAsideByAnInterruptedRunKeepsItsNameAndState) {
  struct row {
    std::string input;  // the file put aside
    std::string half_written;  // what the interrupted carry-over had written, if anything
    std::string refreshed;     // the definition's name afterwards
    std::string absent;
  };
  // The extension of the file put aside carries the state: .TTD comes back as the disabled .DMD,
  // .TTM as the enabled .MDF. The first row was interrupted before anything was written, the other
  // two in the middle of writing.
  const row rows[] = {
      {"QELVO.TTD", "", "QELVO.DMD", "QELVO.MDF"},
      {"QELVO.TTD", "QELVO.DMD", "QELVO.DMD", "QELVO.MDF"},
      {"QELVO.TTM", "QELVO.MDF", "QELVO.MDF", "QELVO.DMD"},
  };
  for_each_row(rows, [&](const row& r) {
    install_sandbox fresh;
    add_release(fresh, "1 4 5000\r\n");
    write_file(fresh.host / r.input, "Module Name: Member Services\r\nLibrary: OLD\r\n");
    // The text breaks off and has no module name, so the name expected below can come just from
    // the file put aside.
    if (!r.half_written.empty()) write_file(fresh.host / r.half_written, "Library: QE");
    ASSERT_EQ(fresh.run(accept_all_and_leave_notes).status, 0);
    EXPECT_EQ(fresh.host_file(r.refreshed), "Module Name: Member Services\r\nLibrary: QELVO\r\n");
    EXPECT_FALSE(fresh.host_has(r.absent));
    EXPECT_FALSE(fresh.host_has(r.input));
  });
}

TEST_F(Installation, DocumentationAlreadyThereIsKeptAsItIs) {
  add_release(sandbox);
  // The release has a member of this name too. The file on the drive wins, with no merge and no
  // copy of the new one.
  add_host_file(sandbox, "QELVO.DOC", "the operator's notes");
  ASSERT_EQ(sandbox.run(accept_all_and_leave_notes).status, 0);
  EXPECT_EQ(sandbox.host_file("QELVO.DOC"), "the operator's notes");
}

TEST_F(Installation, TwoDisksInTwoFoldersAskForTheSecondDisk) {
  const fs::path disk_two = sandbox.root / "disk_two";
  sandbox.add_disk(sandbox.disk_a, 1, "2 2 5000\r\n", {{"DISK1.ZIP", {{"ONE.TXT", "one"}}}}, true);
  sandbox.add_disk(disk_two, 2, "", {{"DISK2.ZIP", {{"TWO.TXT", "two"}}}}, false);
  const fs::path keys = sandbox.root / "keys.fifo";
  // A named pipe lets the test hand over keys in portions, so it can change the disk while the
  // installer is waiting.
  ASSERT_EQ(mkfifo(keys.c_str(), 0600), 0);
  sandbox.start_with_key_file(keys);
  // Opening a pipe for writing blocks until something opens it for reading, so the installer has
  // to be started first.
  std::ofstream key_writer(keys);
  // The flush sends the keys at once; left in the stream's buffer, they would not reach the
  // installer, and the wait below would not see the right prompt. The line end is not counted as a
  // key, as the number of dumps shows.
  key_writer << accept_all << "\n" << std::flush;
  // A key with the wrong disk still in the drive asks again.
  ASSERT_TRUE(sandbox.wait_until_waiting_for_keys(keys));
  key_writer << "x\n" << std::flush;
  ASSERT_TRUE(sandbox.wait_until_waiting_for_keys(keys));
  // Change the disk: drive A now holds disk 2.
  for (const char* name : {"DISK1.DID", "DISK1.ZIP", "INSTALL.EXE"}) fs::remove(sandbox.disk_a / name);
  for (const char* name : {"DISK2.DID", "DISK2.ZIP"}) fs::rename(disk_two / name, sandbox.disk_a / name);
  key_writer << "{Space}\n" << std::flush;
  // Closing the pipe gives the reader its end of file; after that the test can wait for the run to
  // end.
  key_writer.close();
  const installer_run run = sandbox.finish();
  ASSERT_EQ(run.status, 0) << run.error_output;
  ASSERT_EQ(run.dumps.size(), 6u);  // three prompts, the request twice, the end
  for (const size_t request : {3, 4}) {
    const screen_dump& dump = run.dumps[request];
    EXPECT_NE(dump.rows.at(14).find("Please insert disk 2"), std::string::npos);
    EXPECT_NE(dump.rows.at(15).find("in drive A:"), std::string::npos);
    // White on cyan, which sets the request apart from the progress box that stays visible below
    // it.
    EXPECT_EQ(dump.attribute_at(44, 14), 0x3F);
    EXPECT_NE(dump.rows.at(21).find("1% done"), std::string::npos);  // the progress box under the request
  }
  EXPECT_FALSE(run.final_screen().shows("Please insert disk"));
  EXPECT_EQ(sandbox.host_file("ONE.TXT"), "one");
  EXPECT_EQ(sandbox.host_file("TWO.TXT"), "two");
  // PKUNZIP.EXE was on disk 1 alone, so it must have been copied before the disks were changed.
  EXPECT_EQ(sandbox.host_file("PKUNZIP.EXE"), read_file(installer_testing::pkunzip_program()));
}

TEST_F(Installation, AllDisksInOneFolderAskForNone) {
  sandbox.add_disk(sandbox.disk_a, 1, "3 3 5000\r\n", {{"DISK1.ZIP", {{"ONE.TXT", "one"}}}}, true);
  sandbox.add_disk(sandbox.disk_a, 2, "", {{"DISK2.ZIP", {{"TWO.TXT", "two"}}}}, false);
  sandbox.add_disk(sandbox.disk_a, 3, "", {{"DISK3.ZIP", {{"THREE.TXT", "three"}}}}, false);
  // The keys answer the three prompts and nothing else. No archive holds release notes, so no ESC
  // is needed at the end, and a request for a disk would find no key.
  const installer_run run = sandbox.run(accept_all);
  ASSERT_EQ(run.status, 0) << run.error_output;
  EXPECT_FALSE(run.any_dump_shows("Please insert disk"));
  EXPECT_EQ(sandbox.host_file("THREE.TXT"), "three");
}

TEST_F(Installation, TooLittleFreeSpaceShowsTheBoxAndAsksAgain) {
  add_release(sandbox, "1 4 5000\r\n");
  // Sets the free space that the run sees on drive C. It is 4608 bytes against the 5000 in the
  // record, so the check must fail.
  sandbox.environment["DOS_FREE_C"] = "4608";
  // Any key empties the destination field; ESC there ends the run.
  const installer_run run = sandbox.run(accept_all + "x{Esc}");
  EXPECT_EQ(run.status, 0);
  const screen_dump& box = run.dumps.at(3);
  EXPECT_TRUE(box.shows("Sorry, there is not enough space to copy"));
  EXPECT_NE(box.rows.at(16).find("5000 bytes are needed, but only 4608"), std::string::npos);
  EXPECT_EQ(box.attribute_at(19, 16), 0x4F);
  const screen_dump& again = run.dumps.at(4);
  EXPECT_FALSE(again.shows("Sorry, there is not enough space"));
  EXPECT_TRUE(again.shows("to accept, or ESC to exit"));
  EXPECT_EQ(again.rows.at(12).find("C:\\DRUMO"), std::string::npos);  // the field was emptied

  // The same sandbox runs again with 5120 bytes free and a record that needs 5120, the border
  // case: the space is refused when it is less than needed, not when it is equal.
  sandbox.environment["DOS_FREE_C"] = "5120";
  add_release(sandbox, "1 4 5120\r\n");
  EXPECT_EQ(sandbox.run(accept_all_and_leave_notes).status, 0);  // exactly enough is enough
  EXPECT_TRUE(sandbox.host_has("QELVO.MSG"));
}

TEST_F(Installation, EscAtEveryPromptEndsWithStatusZeroAndTheScreenAsItWas) {
  struct row {
    std::string input;  // keys
    std::string prompt_text;
    bool no_disk;
    bool no_space;
  };
  const row rows[] = {
      {"{Esc}", "Press ENTER", false, false},
      {"{Enter}{Esc}", "path to install from:", false, false},
      {"{Enter}{Enter}{Esc}", "path to install to:", false, false},
      {accept_all + "{Esc}", "Please insert disk 1", true, false},
      {accept_all + "{Esc}", "not enough space", false, true},
  };
  for_each_row(rows, [&](const row& r) {
    install_sandbox fresh;
    fresh.add_disk(fresh.disk_a, 1, "1 1 5000\r\n", {{"QELVO.ZIP", installer_testing::release_members()}}, true);
    // Without its marker file, disk 1 is not recognised, which brings up the request that this row
    // leaves by ESC.
    if (r.no_disk) fs::remove(fresh.disk_a / "DISK1.DID");
    // Less than the 5000 bytes in the record, so the box about space appears.
    if (r.no_space) fresh.environment["DOS_FREE_C"] = "512";
    const installer_run run = fresh.run(r.input);
    EXPECT_EQ(run.status, 0) << run.error_output;
    ASSERT_NE(run.last_key_wait(), nullptr);
    EXPECT_TRUE(run.last_key_wait()->shows(r.prompt_text));
    // The last wait for a key and the end of the run must show the same text: leaving by ESC
    // clears nothing and just moves the cursor to the bottom left.
    EXPECT_EQ(run.final_screen().text(), run.last_key_wait()->text());
    EXPECT_EQ(run.final_screen().cursor_column, 0);
    EXPECT_EQ(run.final_screen().cursor_row, 24);
    EXPECT_EQ(run.final_screen().cursor_type, "06/07");
    // After ESC nothing is typed for the command interpreter, unlike after a finished
    // installation.
    EXPECT_EQ(run.keys_left, "");
  });
}

TEST_F(Installation, AnyArgumentGivesTheMonochromeDisplay) {
  add_release(sandbox);
  sandbox.arguments = {"/M"};
  const installer_run run = sandbox.run("{Enter}{Esc}");
  ASSERT_EQ(run.status, 0);
  const screen_dump& source_prompt = run.dumps.at(1);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const int attribute = source_prompt.attribute_at(column, row);
      // Passes reverse video (0x70) and grey on black. The mask 0x77 drops the bright and blink
      // bits, so 0x07 and 0x0F both pass, while a colour such as 0x1F becomes 0x17 and fails.
      EXPECT_TRUE(attribute == 0x70 || (attribute & 0x77) == 0x07) << column << "," << row << ": " << attribute;
    }
  }
  EXPECT_TRUE(source_prompt.shows("Enter drive letter and path to install from:"));
}

TEST_F(Installation, ArchivesThatCannotBeUnpackedStopTheRun) {
  add_release(sandbox);
  // Nothing in the record names this file; it is copied and opened because it is an archive by its
  // name on the disk. The message must name it and not the good archive beside it.
  write_file(sandbox.disk_a / "BAD.ZIP", "this is no archive");
  expect_stop(sandbox, sandbox.run(accept_all), "INVALID ZIP FILE: BAD.ZIP");
}

TEST_F(Installation, AMemberNameOutsideTheDestinationStopsTheRun) {
  add_release(sandbox, "1 1 5000\r\n", {{"..\\OUTSIDE.TXT", "escaped"}});
  expect_stop(sandbox, sandbox.run(accept_all), "UNSAFE MEMBER NAME IN QELVO.ZIP: ..\\OUTSIDE.TXT");
  // From C:\DRUMO, the name "..\OUTSIDE.TXT" leads to the root of drive C, so that is where the
  // file would have appeared.
  EXPECT_FALSE(fs::exists(sandbox.drive_c / "OUTSIDE.TXT"));
}

TEST_F(Installation, AMemberWhoseEntryGivesAnotherMembersHeaderStopsTheRun) {
  // The definition's entry points at the message file's local header: its bytes
  // would become the definition, and the operator's module name would be lost.
  add_release(sandbox, "1 2 5000\r\n",
              {{"QELVO.MSG", installer_testing::release_messages},
               {"QELVO.MDF", installer_testing::release_definition, "", 0}});
  add_host_file(sandbox, "QELVO.MDF", "Module Name: Member Services\r\n");
  expect_stop(sandbox, sandbox.run(accept_all), "PKUNZIP error number: 6");
  // put aside where a run again takes it as the old definition
  EXPECT_EQ(sandbox.host_file("QELVO.TTM"), "Module Name: Member Services\r\n");
  // The new definition must not exist in part either; the next run would otherwise find two
  // candidates for the old one.
  EXPECT_FALSE(sandbox.host_has("QELVO.MDF"));
}

TEST_F(Installation, MembersWrittenWithDataDescriptorsAreAllUnpacked) {
  // The disk is first set up without an archive, because the archive has to be written separately
  // with its own option.
  sandbox.add_disk(sandbox.disk_a, 1, "1 4 5000\r\n", {}, true);
  // With data descriptors, a member's sizes follow its data, so they cannot be taken from the
  // local header in front of it. Every member must still come out with its exact bytes.
  installer_testing::write_zip(sandbox.disk_a / "STREAM.ZIP", installer_testing::release_members(),
                               {.data_descriptors = true});
  ASSERT_EQ(sandbox.run(accept_all_and_leave_notes).status, 0);
  for (const zip_member& member : installer_testing::release_members()) {
    EXPECT_EQ(sandbox.host_file(member.name), member.data) << member.name;
  }
}

TEST_F(Installation, AThousandMembersPassAndOneMoreStopsTheRun) {
  std::vector<zip_member> members;
  // The names run from M0.DOC to M999.DOC. Each is put in the destination first, and documentation
  // already there is kept, so the full count is reached without a thousand unpacking runs.
  for (int index = 0; index < 1000; ++index) {
    const std::string name = std::string("M").append(std::to_string(index)).append(".DOC");
    members.push_back({name, "new"});
    add_host_file(sandbox, name, "kept");  // kept as they are: no PKUNZIP run for each
  }
  add_release(sandbox, "1 1000 5000\r\n", members);
  ASSERT_EQ(sandbox.run(accept_all).status, 0);
  EXPECT_EQ(sandbox.host_file("M999.DOC"), "kept");

  install_sandbox one_more;
  // This is member 1001, as the numbering starts at 0. The second sandbox keeps the first run's
  // files from playing a part.
  members.push_back({"M1000.DOC", "new"});
  add_release(one_more, "1 1001 5000\r\n", members);
  expect_stop(one_more, one_more.run(accept_all), "TOO MANY FILES IN QELVO.ZIP");
}

TEST_F(Installation, WithoutPkunzipTheFirstMemberStopsWithMinusOne) {
  add_release(sandbox);
  // Removed from the disk, the program is not copied to the destination either. The run gets as
  // far as its first member and reports -1 in the place where PKUNZIP's status would stand.
  fs::remove(sandbox.disk_a / "PKUNZIP.EXE");
  expect_stop(sandbox, sandbox.run(accept_all), "PKUNZIP error number: -1");
}

TEST_F(Installation, ReleaseNotesScrollByLineAndPageAndJumpToEitherEnd) {
  add_release(sandbox, "1 4 5000\r\n", {{"QELVO.RLN", installer_testing::numbered_notes(60)}});
  // Down, PgDn, End, Home, Up and PgUp at the top, an ignored key, ESC.
  const installer_run run = sandbox.run(accept_all + "{Down}{PgDn}{End}{Home}{Up}{PgUp}x{Esc}");
  ASSERT_EQ(run.status, 0) << run.error_output;
  struct row {
    size_t input;  // dump index
    std::string first_row, last_row;
  };
  const row rows[] = {
      {3, "Line 01", "Line 23"},  // the first page
      {4, "Line 02", "Line 24"},  // Down
      {5, "Line 24", "Line 46"},  // PgDn: 22 lines more
      {6, "Line 39", ""},         // End: the empty line after the last counts as one
      {7, "Line 01", "Line 23"},  // Home
      {8, "Line 01", "Line 23"},  // Up at the first line
      {9, "Line 01", "Line 23"},  // PgUp at the first line
      {10, "Line 01", "Line 23"},  // x
  };
  for_each_row(rows, [&](const row& r) {
    const screen_dump& dump = run.dumps.at(r.input);
    // Takes the seven characters of "Line NN". The offset counts bytes of the row's text, not
    // screen columns, so a change of the frame character can move it.
    EXPECT_EQ(dump.rows.at(1).substr(4, 7), r.first_row);
    EXPECT_EQ(dump.rows.at(23).substr(4, 7), r.last_row.empty() ? "       " : r.last_row);
  });
  EXPECT_EQ(run.dumps.at(6).rows.at(22).substr(4, 7), "Line 60");
}

TEST_F(Installation, TheCompileStepRunsWhenTheCompiledFileIsNotCurrent) {
  struct row {
    std::string input;
    bool message_file;
    bool compiled_file;
    int compiled_later_by;  // seconds
    bool compiles;
  };
  // The message file must exist for anything to be compiled, and then any difference in the stamps
  // is enough, even when the compiled file is the newer one.
  const row rows[] = {
      {"no compiled file", true, false, 0, true},
      {"same stamp", true, true, 0, false},
      {"compiled file newer", true, true, 60, true},  // only equal stamps count as current
      {"no message file", false, false, 0, false},
  };
  for_each_row(rows, [&](const row& r) {
    install_sandbox fresh;
    fresh.add_disk(fresh.disk_a, 1, "1 1 5000\r\n", {{"QELVO.ZIP", {{"QELVO.DOC", "doc"}}}}, true);
    const fs::path record = fresh.root / "comspec.txt";
    const fs::path shell = fresh.root / "comspec.sh";
    // Stands in for the command interpreter and compiles nothing. It adds its folder and arguments
    // to a record, so a second call would show as a second line.
    write_file(shell, "#!/bin/sh\necho \"$PWD|$*\" >> '" + record.string() + "'\n");
    fs::permissions(shell, fs::perms::owner_all);
    fresh.environment["COMSPEC"] = shell.string();
    if (r.message_file) write_file(fresh.host / "QUORVANE.MSG", "message source");
    if (r.compiled_file) {
      write_file(fresh.host / "QUORVANE.MCV", "compiled");
      // The stamp is taken from the message file and not from the clock, so the row with 0 seconds
      // gets exactly equal stamps.
      const auto stamp = fs::last_write_time(fresh.host / "QUORVANE.MSG");
      fs::last_write_time(fresh.host / "QUORVANE.MCV", stamp + std::chrono::seconds(r.compiled_later_by));
    }
    ASSERT_EQ(fresh.run(accept_all).status, 0);
    const std::string ran = read_file(record);
    if (r.compiles) {
      // One call, made in the destination folder, with the command after "-c".
      EXPECT_EQ(ran, fresh.host.string() + "|-c kalmex quorvane\n");
      // The outdated compiled file is removed before the compile step or by it. The script here
      // writes no new one, so none may be left.
      EXPECT_FALSE(fs::exists(fresh.host / "QUORVANE.MCV"));
    } else {
      // The record is created by the script alone, so an empty text means that the interpreter was
      // not called.
      EXPECT_EQ(ran, "");
    }
  });
}

}  // namespace
