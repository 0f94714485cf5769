// kalmex on real folders: what it compiles, when it compiles, and how it fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "hostfiles/mcv_format.h"
#include "tests/common/table.h"
#include "tests/common/temp_dir.h"
#include "tests/host/program_runner.h"

using host_testing::quoted;
using host_testing::run_program;
using testing_support::read_file;
using testing_support::write_file;
namespace fs = std::filesystem;

namespace {

const std::string kalmex = quoted(KALMEX_PROGRAM);

mcv_contents compiled(const fs::path& path) {
  mcv_contents contents;
  std::string reason;
  EXPECT_TRUE(mcv_decode(read_file(path), contents, reason)) << path << ": " << reason;
  return contents;
}

TEST(Kalmex, NumbersOptionsInFileOrderWithoutLanguageAndLevels) {
  testing_support::temp_dir folder;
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
  ASSERT_EQ(contents.options.size(), 4u);
  EXPECT_EQ(contents.options[0].name, "LOGON");
  EXPECT_EQ(contents.options[0].texts[0], "YES");
  EXPECT_EQ(contents.options[1].texts,
            (std::vector<std::optional<std::string>>{"QELVO.LOG", std::nullopt, "DANSK.LOG"}));
  EXPECT_EQ(contents.options[2].texts[0], "line 1\nline 2 } ~ ~a");
  EXPECT_EQ(contents.options[3].name, "BYE1");
  EXPECT_EQ(contents.options[3].texts[1], std::nullopt);
  EXPECT_EQ(compiled(folder / "quorvane.mcv").languages, std::vector<std::string>{"English/ANSI"});
  EXPECT_EQ(fs::last_write_time(folder / "qelvo.mcv"), fs::last_write_time(folder / "QELVO.MSG"));
}

TEST(Kalmex, CompilesOnlyWhatIsMissingOrOutOfDate) {
  testing_support::temp_dir folder;
  write_file(folder / "QUORVANE.MSG", "MAIN {x}\r\n");
  write_file(folder / "QELVO.MSG", "LOGON {YES}\r\n");
  write_file(folder / "OTHER.MSG", "TEXT {y}\r\n");
  ASSERT_EQ(run_program(folder.path(), kalmex + " quorvane").status, 0);
  // Files stamped as their sources are current: kalmex leaves them alone, but
  // always compiles the file it is named for.
  write_file(folder / "qelvo.mcv", "not touched");
  fs::last_write_time(folder / "qelvo.mcv", fs::last_write_time(folder / "QELVO.MSG"));
  write_file(folder / "quorvane.mcv", "stale");
  fs::last_write_time(folder / "quorvane.mcv", fs::last_write_time(folder / "QUORVANE.MSG"));
  fs::remove(folder / "other.mcv");
  const host_testing::program_run run = run_program(folder.path(), kalmex + " QUORVANE");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "kalmex: OTHER.MSG -> other.mcv\nkalmex: QUORVANE.MSG -> quorvane.mcv\n");
  EXPECT_EQ(read_file(folder / "qelvo.mcv"), "not touched");
  // An edited source no longer matches its compiled file's stamp.
  fs::last_write_time(folder / "QELVO.MSG", fs::last_write_time(folder / "QELVO.MSG") + std::chrono::seconds(10));
  ASSERT_EQ(run_program(folder.path(), kalmex + " quorvane").status, 0);
  EXPECT_EQ(compiled(folder / "qelvo.mcv").options.at(0).name, "LOGON");
}

TEST(Kalmex, ReplacesACompiledFileOfAnotherLetterCase) {
  testing_support::temp_dir folder;
  write_file(folder / "QUORVANE.MSG", "MAIN {x}\r\n");
  write_file(folder / "QUORVANE.MCV", "old");
  ASSERT_EQ(run_program(folder.path(), kalmex + " quorvane").status, 0);
  EXPECT_FALSE(fs::exists(folder / "QUORVANE.MCV"));
  EXPECT_EQ(compiled(folder / "quorvane.mcv").options.size(), 1u);
}

struct faulty_file {
  const char* input;    // QELVO.MSG's bytes
  const char* message;  // what kalmex says about it
};

TEST(Kalmex, FaultsNameTheFileAndTheOptionAndKeepTheEarlierFile) {
  const faulty_file rows[] = {
      {"LOGON {YES}\r\nlogon {NO}\r\n", "Option logon is defined twice in QELVO.MSG"},
      {"A {x}\r\nLANGUAGE {English/ANSI}\r\n", "LANGUAGE must be the first option in QELVO.MSG"},
      {"LANGUAGE {English/ANSI},,{Dansk}\r\n", "Language 1 of LANGUAGE is missing in QELVO.MSG"},
      {"A {x},{y}\r\n", "Option A has 2 versions, but QELVO.MSG has 1 languages"},
      {"ABCDEFGHI {x}\r\n", "Option name \"ABCDEFGH...\" is too long in QELVO.MSG"},
      {"BYE {never closed\r\n", "After \"BYE {\", we can't find a normal \"}\" in QELVO.MSG"},
      {"A {x}{y}\r\n", "The alternate language versions of A in QELVO.MSG\nneed to be separated by commas"},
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
    EXPECT_EQ(run.err, std::string(row.message) +
                           "\nkalmex: QELVO.MSG is not compiled; qelvo.mcv is left as it was\n");
    EXPECT_EQ(read_file(folder / "qelvo.mcv"), "earlier");
    EXPECT_TRUE(fs::exists(folder / "quorvane.mcv"));  // the other files are still compiled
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
  EXPECT_TRUE(fs::exists(folder / "qelvo.mcv"));
  EXPECT_EQ(run_program(folder.path(), kalmex).status, 2);
  EXPECT_EQ(run_program(folder.path(), kalmex + " ../x").status, 2);
}

TEST(Kalmex, AFailedWriteKeepsTheEarlierFile) {
  testing_support::temp_dir folder;
  std::string big;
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
