// The console on a terminal, inside tmux: a line is edited as it is typed and
// an earlier line comes back with Up; Ctrl-D ends the console on a fresh line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/host/host_fixture.h"
#include "tests/host/program_runner.h"

namespace {

using host_testing::quoted;

std::string output_of(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}

class ConsoleOnATerminal : public testing::Test {
 protected:
  void SetUp() override {
    host_testing::make_host_folder(folder.path());
    testing_support::write_file(folder / "tmux.conf", "set -sg escape-time 0\nset -g remain-on-exit on\nset -g status off\n");
    // After the console the shell writes the status and a mark that shows where the next line starts.
    const std::string program = "cd " + quoted(folder.path().string()) + " && HOST_CLOCK='2026-12-22 10:20:31' " +
                                quoted(BBS_PROGRAM) + "; echo $? > status.new && mv status.new status; printf AFTER";
    tmux("-f " + quoted((folder / "tmux.conf").string()) + " new-session -d -x 100 -y 30 " + quoted(program));
  }
  void TearDown() override { tmux("kill-server"); }

  std::string tmux(const std::string& arguments) {
    return output_of("tmux -u -L " + socket + " " + arguments + " 2>/dev/null");
  }
  std::string pane() { return tmux("capture-pane -p"); }
  bool pane_shows(const std::string& text) {
    for (int tries = 0; tries < 400; ++tries) {
      if (pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
  void type(const std::string& text) { tmux("send-keys -l " + quoted(text)); }

  const std::string socket = "qelvo-host-" + std::to_string(getpid());
  testing_support::temp_dir folder;
};

TEST_F(ConsoleOnATerminal, ALineIsEditedAndRecalledAndCtrlDEndsOnAFreshLine) {
  ASSERT_TRUE(pane_shows("BBS>")) << pane();  // tmux drops the blanks that end a line
  type("logon 0 AN");
  tmux("send-keys Left Left");
  type("JO");
  tmux("send-keys Enter");
  ASSERT_TRUE(pane_shows("JOAN is on channel 0\n")) << pane();
  tmux("send-keys Up Enter");  // the same line again: the channel is taken now
  ASSERT_TRUE(pane_shows("BBS> logon 0 JOAN\nerror: channel 0 is taken by JOAN\n")) << pane();
  type("account NOBODY");
  tmux("send-keys Enter");
  ASSERT_TRUE(pane_shows("error: no account NOBODY\nBBS>")) << pane();
  tmux("send-keys C-d");
  ASSERT_TRUE(pane_shows("AFTER")) << pane();
  // The line editor marks the end of the input with ^D after the prompt; the mark starts the next line.
  const std::string shown = pane();
  const size_t last_prompt = shown.find("error: no account NOBODY\nBBS>");
  ASSERT_NE(last_prompt, std::string::npos) << shown;
  const size_t mark = shown.find("AFTER", last_prompt);
  ASSERT_NE(mark, std::string::npos) << shown;
  EXPECT_EQ(shown.rfind('\n', mark), mark - 1) << shown;
  EXPECT_EQ(testing_support::read_file(folder / "status"), "1\n");  // the last command's
}

}  // namespace
