// The mergemsg tool: a merge with its exit status, help, and the arguments it refuses.
#include <gtest/gtest.h>

#include <string>

#include "tests/msgfile/msg_fixture.h"

using msgfile_testing::drive_c_folder;
using msgfile_testing::run_mergemsg;

namespace {

TEST(mergemsg, MergesWithOrWithoutALanguage) {
  drive_c_folder folder;
  folder.put("OLD.MSG", "A {old}\r\n");
  folder.put("NEW.MSG", "A {new}\r\nB {b}\r\n");
  EXPECT_EQ(run_mergemsg({"OLD.MSG", "NEW.MSG", "C:\\OUT.MSG"}).exit_status, 0);
  EXPECT_EQ(folder.get("OUT.MSG"), "\r\nA {old}\r\n\r\n\r\nB {b}\r\n\r\n");
  EXPECT_EQ(run_mergemsg({"OLD.MSG", "NEW.MSG", "C:\\OUT.MSG", "English/ANSI"}).exit_status, 0);
  EXPECT_EQ(folder.get("OUT.MSG"), "\r\nA {new}\r\n\r\n\r\nB {b}\r\n\r\n");
}

TEST(mergemsg, AStopPrintsItsMessageAndExitsWith70) {
  drive_c_folder folder;
  folder.put("OLD.MSG", "A {a}\r\n");
  const auto run = run_mergemsg({"OLD.MSG", "MISSING.MSG", "OUT.MSG"});
  EXPECT_EQ(run.exit_status, 70);
  EXPECT_NE(run.output.find("Can't open MISSING.MSG for input!"), std::string::npos) << run.output;
}

TEST(mergemsg, HelpAndWrongArguments) {
  const auto help = run_mergemsg({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(help.output.rfind("Usage: mergemsg OLD NEW OUTPUT [LANGUAGE]\n", 0), 0u) << help.output;
  EXPECT_NE(help.output.find("Exit status: 0"), std::string::npos);
  EXPECT_EQ(run_mergemsg({"OLD.MSG", "NEW.MSG"}).exit_status, 2);
  EXPECT_EQ(run_mergemsg({"A", "B", "C", "D", "E"}).exit_status, 2);
}

TEST(mergemsg, RefusesToWriteOverWhatItReads) {
  drive_c_folder folder;
  folder.put("OLD.MSG", "A {edited}\r\n");
  folder.put("NEW.MSG", "A {new}\r\n");
  EXPECT_EQ(run_mergemsg({"OLD.MSG", "NEW.MSG", "old.msg"}).exit_status, 2);
  EXPECT_EQ(run_mergemsg({"OLD.MSG", "NEW.MSG", "C:\\NEW.MSG"}).exit_status, 2);
  EXPECT_EQ(folder.get("OLD.MSG"), "A {edited}\r\n");
  EXPECT_EQ(folder.get("NEW.MSG"), "A {new}\r\n");
}

}  // namespace
