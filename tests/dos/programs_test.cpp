// Running programs and command lines in the current DOS folder.
#include <filesystem>
#include <string>

#include "tests/dos/dos_fixture.h"

using testing_support::read_file;
using testing_support::write_file;

namespace {

// Starts real child processes through dos_spawn and dos_system and judges them by their exit
// status and the files they leave. make_program writes a small shell script under a DOS name, the
// test runs it, and the script records its arguments or environment in the current DOS folder.
// That folder must therefore be set with dos_set_drive and dos_chdir before a program is made or
// run.
class DosPrograms : public testing_support::dos_fixture {
 protected:
  // A program file made through DOS, so it gets its execute permission as DOS would.
  void make_program(const char* name, const std::string& script) {
    // Binary mode keeps the bare "\n" line ends that the "#!/bin/sh" line needs.
    dos_file* file = dos_fopen(name, "wb");
    // A failing ASSERT leaves only this helper; the calling test goes on and fails at its own
    // checks.
    ASSERT_NE(file, nullptr);
    dos_fputs(("#!/bin/sh\n" + script + "\n").c_str(), file);
    dos_fclose(file);
  }
};

TEST_F(DosPrograms, SpawnRunsAFileOfTheCurrentFolderAndReturnsItsStatus) {
  std::filesystem::create_directories(c_drive() / "WORK");
  ASSERT_EQ(dos_chdir("WORK"), 0);
  make_program("PKUNZIP.EXE", "echo \"$1|$2\" > ARGS.TXT; echo noise; echo err >&2; exit 3");
  // Names the host file that collects the child's standard output and its error output.
  setenv("DOS_CHILD_OUTPUT", (sandbox / "child.log").c_str(), 1);
  const char* argv[] = {"PKUNZIP.EXE", "-o", "A B.ZIP", nullptr};
  // The name in lower case finds PKUNZIP.EXE, and "A B.ZIP" must arrive as one argument despite
  // its space, which the "|" in ARGS.TXT makes visible.
  EXPECT_EQ(dos_spawn("pkunzip.exe", argv), 3);
  EXPECT_EQ(read_file(c_drive() / "WORK" / "ARGS.TXT"), "-o|A B.ZIP\n");
  EXPECT_EQ(read_file(sandbox / "child.log"), "noise\nerr\n");
}

TEST_F(DosPrograms, SpawnGivesMinusOneWhenNothingCanStart) {
  write_file(c_drive() / "PLAIN.DAT", "not a program");
  const char* argv[] = {"X", nullptr};
  EXPECT_EQ(dos_spawn("MISSING.EXE", argv), -1);
  // The file is there, but it was written straight to the host without execute permission.
  EXPECT_EQ(dos_spawn("PLAIN.DAT", argv), -1);
  // No PATH search: "sh" is not a file of the current folder.
  EXPECT_EQ(dos_spawn("sh", argv), -1);
}

TEST_F(DosPrograms, TheChildSeesTheSameDrives) {
  make_program("SHOW.BAT", "echo \"$DOS_DRIVE_C\" > DRIVE.TXT");
  const char* argv[] = {"SHOW.BAT", nullptr};
  ASSERT_EQ(dos_spawn("SHOW.BAT", argv), 0);
  EXPECT_EQ(read_file(c_drive() / "DRIVE.TXT"), c_drive().string() + "\n");
}

TEST_F(DosPrograms, SystemRunsTheLineInTheCurrentFolderFindingItsProgramsFirst) {
  std::filesystem::create_directories(d_drive() / "DRUMO");
  ASSERT_TRUE(dos_set_drive(4));
  ASSERT_EQ(dos_chdir("DRUMO"), 0);
  EXPECT_EQ(dos_system("echo hello > OUT.TXT"), 0);
  EXPECT_EQ(read_file(d_drive() / "DRUMO" / "OUT.TXT"), "hello\n");
  make_program("KALMEX.EXE", "echo \"compiled $1\" > RESULT.TXT; exit 5");
  // The bare lower case word must find KALMEX.EXE in D:\DRUMO, and the program's own status 5
  // comes back.
  EXPECT_EQ(dos_system("kalmex quorvane"), 5);
  EXPECT_EQ(read_file(d_drive() / "DRUMO" / "RESULT.TXT"), "compiled quorvane\n");
}

TEST_F(DosPrograms, SystemUsesTheInterpreterComspecNames) {
  write_file(sandbox / "shell", "#!/bin/sh\necho \"$@\" > \"$(pwd)/SHELL.TXT\"\nexit 7\n");
  // The interpreter is made on the host side, so it has to be given its execute permission by
  // hand.
  std::filesystem::permissions(sandbox / "shell", std::filesystem::perms::owner_all);
  setenv("COMSPEC", (sandbox / "shell").c_str(), 1);
  EXPECT_EQ(dos_system("BBS"), 7);
  EXPECT_EQ(read_file(c_drive() / "SHELL.TXT"), "-c BBS\n");
  setenv("COMSPEC", (sandbox / "missing-shell").c_str(), 1);
  EXPECT_EQ(dos_system("BBS"), -1);
}

}  // namespace
