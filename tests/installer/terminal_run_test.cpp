// One whole installation in the real terminal back end, inside tmux: the
// prompts answered with keys as a person types them, the notes left with ESC.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/installer/installer_run.h"
#include "tests/installer/release_fixture.h"

namespace {

std::string shell_output(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}

class tmux_terminal_run : public ::testing::Test {
 protected:
  void TearDown() override { tmux("kill-server"); }
  std::string tmux(const std::string& arguments) {
    return shell_output("tmux -u -L " + socket + " " + arguments + " 2>/dev/null");
  }
  std::string pane() { return tmux("capture-pane -p"); }
  bool pane_shows(const std::string& text) {
    for (int tries = 0; tries < 400; ++tries) {
      if (pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  const std::string socket = "qelvo-installer-" + std::to_string(getpid());
  installer_testing::install_sandbox sandbox;
};

TEST_F(tmux_terminal_run, an_installation_typed_in_the_terminal) {
  sandbox.add_disk(sandbox.disk_a, 1, "1 4 5000\r\n", {{"QELVO.ZIP", installer_testing::release_members()}}, true);
  testing_support::write_file(sandbox.root / "tmux.conf",
                              "set -sg escape-time 0\nset -g remain-on-exit on\nset -g status off\n");
  const std::string program = "cd '" + sandbox.drive_c.string() + "' && PC_BACKEND=terminal PC_NO_DELAY=1 DOS_DRIVE_A='" +
                              sandbox.disk_a.string() + "' DOS_DRIVE_C='" + sandbox.drive_c.string() + "' '" +
                              (sandbox.disk_a / "INSTALL.EXE").string() + "'; echo $? > status.new && mv status.new '" +
                              (sandbox.root / "status").string() + "'";
  tmux("-f '" + (sandbox.root / "tmux.conf").string() + "' new-session -d -x 80 -y 26 \"" + program + "\"");
  ASSERT_TRUE(pane_shows("Press ENTER")) << pane();  // its blanks are 0xFF: no-break spaces
  tmux("send-keys Enter");
  ASSERT_TRUE(pane_shows("Enter drive letter and path to install from:")) << pane();
  tmux("send-keys Enter");
  ASSERT_TRUE(pane_shows("Enter drive letter and path to install to:")) << pane();
  tmux("send-keys Enter");
  ASSERT_TRUE(pane_shows("Release Notes")) << pane();
  EXPECT_NE(pane().find("Line 01"), std::string::npos);
  tmux("send-keys Escape");
  // The shell writes the exit status: tmux does not always learn it before it marks the pane dead.
  for (int tries = 0; tries < 400 && !std::filesystem::exists(sandbox.root / "status"); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_EQ(testing_support::read_file(sandbox.root / "status"), "0\n") << pane();
  // The keys left, told below the final screen as the command for the host folder
  // (-J: lines the terminal wrapped are read whole).
  const std::string below = tmux("capture-pane -p -J");
  EXPECT_NE(below.find("The program left the command BBS in the keyboard buffer: on the PC, the command interpreter "
                       "would now run it in " + sandbox.host.string() + "."),
            std::string::npos)
      << below;
  EXPECT_NE(below.find("To run it here:  cd '" + sandbox.host.string() + "' && ./BBS"), std::string::npos) << below;
  EXPECT_EQ(sandbox.host_file("QELVO.MSG"), installer_testing::release_messages);
  EXPECT_EQ(sandbox.host_file("QELVO.MDF"), installer_testing::release_definition);
}

}  // namespace
