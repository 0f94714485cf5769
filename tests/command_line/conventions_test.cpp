// One command line for every program but the installer: --help and -h give
// the usage on standard output, --version "NAME (QELVO) VERSION", and a wrong
// option or argument one line naming it and the usage on standard error, with
// status 2 (pkunzip.exe: 1); none of them touches a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/table.h"
#include "tests/common/temp_dir.h"
#include "tests/host/program_runner.h"

namespace {

struct program {
  std::string name;  // as it names itself
  std::string path;  // the built program
  int wrong_use_status;
};

const program bbs{"BBS", BBS_PROGRAM, 2};
const program kalmex{"kalmex", KALMEX_PROGRAM, 2};
const program mergemsg{"mergemsg", MERGEMSG_PROGRAM, 2};
const program mkdist{"mkdist", MKDIST_PROGRAM, 2};
const program pkunzip{"pkunzip", PKUNZIP_PROGRAM, 1};  // the status the installer knows
const program screengen{"screengen", SCREENGEN_PROGRAM, 2};
const program screenview{"screenview", SCREENVIEW_PROGRAM, 2};
const program every_program[] = {bbs, kalmex, mergemsg, mkdist, pkunzip, screengen, screenview};

struct convention_row {
  std::string input;  // the program's name and arguments
  const program* run;
  std::string arguments;
  int status;
  std::string out;        // standard output; with usage_out, how it begins
  bool usage_out;         // standard output is the --help text
  std::string err_first;  // the first line of standard error; "" none
};

// The usage lines of a --help text: its first line and the indented ones after it.
std::string usage_of(const std::string& help) {
  size_t end = help.find('\n') + 1;
  while (end < help.size() && help[end] == ' ') end = help.find('\n', end) + 1;
  return help.substr(0, end);
}

std::vector<convention_row> convention_rows() {
  std::vector<convention_row> rows;
  for (const program& each : every_program) {
    const auto row = [&](const std::string& arguments, int status, const std::string& out, bool usage_out,
                         const std::string& err_first) {
      rows.push_back({each.name + " " + arguments, &each, arguments, status, out, usage_out, err_first});
    };
    row("--help", 0, "Usage: " + each.name + " ", true, "");
    row("-h", 0, "Usage: " + each.name + " ", true, "");
    row("--version", 0, each.name + " (QELVO) " + PROJECT_VERSION + "\n", false, "");
    row("--bogus", each.wrong_use_status, "", false, each.name + ": unknown option --bogus");
    row("--version=1", each.wrong_use_status, "", false, each.name + ": --version takes no value");
  }
  const auto wrong = [&](const program& each, const std::string& arguments, const std::string& why) {
    rows.push_back({each.name + " " + arguments, &each, arguments, each.wrong_use_status, "", false,
                    each.name + ": " + why});
  };
  wrong(bbs, "--channels abc", "--channels takes a number of 1 to 1000, not abc");
  wrong(bbs, "--channels 0 modules", "--channels takes a number of 1 to 1000, not 0");
  wrong(bbs, "--folder", "--folder needs a value (DIR)");
  wrong(kalmex, "", "one NAME is needed; 0 given");
  wrong(kalmex, "../quorvane", "NAME is a plain name without a folder or an extension, not ../quorvane");
  wrong(mergemsg, "OLD.MSG NEW.MSG", "OLD, NEW and OUTPUT are needed; 2 given");
  wrong(mergemsg, "--report=yes OLD.MSG NEW.MSG OUT.MSG", "--report takes no value");
  wrong(mkdist, "QELVO.DSC", "DESCRIPTION and OUTPUT are needed; 1 given");
  wrong(mkdist, "QELVO.DSC DISKS --search", "--search needs a value (FOLDER)");
  wrong(pkunzip, "-# -o QELVO1.ZIP", "ARCHIVE and MEMBER are needed; 1 given");
  wrong(pkunzip, "-x QELVO1.ZIP QELVO.MSG", "unknown option -x");
  wrong(pkunzip, "-l", "-l needs ARCHIVE alone; 0 given");
  wrong(pkunzip, "-l QELVO1.ZIP QELVO.MSG", "-l needs ARCHIVE alone; 2 given");
  wrong(pkunzip, "-l -o QELVO1.ZIP", "-l writes no file, so -o has no place beside it");
  wrong(screengen, "OUT.cpp OUT.h", "SOURCE, HEADER and at least one DESIGN are needed; 2 given");
  wrong(screenview, "--monochrome=yes", "--monochrome takes no value");
  return rows;
}

TEST(CommandLine, EveryProgramFollowsTheConvention) {
  testing_support::for_each_row(convention_rows(), [](const convention_row& row) {
    testing_support::temp_dir folder;
    const std::string program = host_testing::quoted(row.run->path);
    const host_testing::program_run run = host_testing::run_program(folder.path(), program + " " + row.arguments);
    EXPECT_EQ(run.status, row.status);
    if (row.usage_out) {
      EXPECT_EQ(run.out.rfind(row.out, 0), 0u) << run.out;
      EXPECT_NE(run.out.find("\nOptions:\n"), std::string::npos) << run.out;
      EXPECT_NE(run.out.find("  -h, --help "), std::string::npos) << run.out;
      EXPECT_NE(run.out.find("      --version "), std::string::npos) << run.out;
      EXPECT_NE(run.out.find("Exit status"), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.out, row.out);
    }
    if (row.err_first.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      const std::string help = host_testing::run_program(folder.path(), program + " --help").out;
      EXPECT_EQ(run.err, row.err_first + "\n" + usage_of(help));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "a file was made in the current folder";
  });
}

}  // namespace
