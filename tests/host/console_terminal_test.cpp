// The console on a terminal, inside tmux: a line is edited as it is typed and
// an earlier line comes back with Up; Ctrl-D ends the console on a fresh line.
#include <gtest/gtest.h>

#include <string>

#include "tests/common/tmux_session.h"
#include "tests/host/host_fixture.h"
#include "tests/host/program_runner.h"

namespace {

using host_testing::quoted;

TEST(ConsoleOnATerminal, ALineIsEditedAndRecalledAndCtrlDEndsOnAFreshLine) {
  testing_support::temp_dir folder;
  host_testing::make_host_folder(folder.path());
  // After the console the shell writes the status and a mark that shows where the next line starts.
  const std::string program = "cd " + quoted(folder.path().string()) + " && HOST_CLOCK='2026-12-22 10:20:31' " +
                              quoted(BBS_PROGRAM) + "; echo $? > status.new && mv status.new status; printf AFTER";
  const testing_support::tmux_session session(folder.path(), program, 100, 30);
  auto type = [&](const std::string& text) { session.tmux("send-keys -l " + quoted(text)); };

  ASSERT_TRUE(session.pane_shows("BBS>")) << session.pane();
  type("logon 0 AN");
  session.keys("Left Left");
  type("JO");
  session.keys("Enter");
  ASSERT_TRUE(session.pane_shows("JOAN is on channel 0\n")) << session.pane();
  session.keys("Up Enter");  // the same line again: the channel is taken now
  ASSERT_TRUE(session.pane_shows("BBS> logon 0 JOAN\nerror: channel 0 is taken by JOAN\n")) << session.pane();
  type("account NOBODY");
  session.keys("Enter");
  ASSERT_TRUE(session.pane_shows("error: no account NOBODY\nBBS>")) << session.pane();
  session.tmux("send-keys C-d");
  ASSERT_TRUE(session.pane_shows("AFTER")) << session.pane();
  // The line editor marks the end of the input with ^D after the prompt; the mark starts the next line.
  const std::string shown = session.pane();
  const size_t last_prompt = shown.find("error: no account NOBODY\nBBS>");
  ASSERT_NE(last_prompt, std::string::npos) << shown;
  const size_t mark = shown.find("AFTER", last_prompt);
  ASSERT_NE(mark, std::string::npos) << shown;
  EXPECT_EQ(shown.rfind('\n', mark), mark - 1) << shown;
  EXPECT_EQ(testing_support::read_file(folder / "status"), "1\n");  // the last command's
}

}  // namespace
