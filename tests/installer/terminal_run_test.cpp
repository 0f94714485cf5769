// One whole installation in the real terminal back end, inside tmux: the
// prompts answered with keys as a person types them, the notes left with ESC.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/common/tmux_session.h"
#include "tests/installer/installer_run.h"
#include "tests/installer/release_fixture.h"

namespace {

TEST(TmuxTerminalRun, AnInstallationTypedInTheTerminal) {
  installer_testing::install_sandbox sandbox;
  sandbox.add_disk(sandbox.disk_a, 1, "1 4 5000\r\n", {{"QELVO.ZIP", installer_testing::release_members()}}, true);
  const std::string program = "cd '" + sandbox.drive_c.string() + "' && PC_BACKEND=terminal PC_NO_DELAY=1 DOS_DRIVE_A='" +
                              sandbox.disk_a.string() + "' DOS_DRIVE_C='" + sandbox.drive_c.string() + "' '" +
                              (sandbox.disk_a / "INSTALL.EXE").string() + "'; echo $? > status.new && mv status.new '" +
                              (sandbox.root / "status").string() + "'";
  const testing_support::tmux_session session(sandbox.root.path(), program, 80, 26);
  ASSERT_TRUE(session.pane_shows("Press ENTER")) << session.pane();  // its blanks are 0xFF: no-break spaces
  session.keys("Enter");
  ASSERT_TRUE(session.pane_shows("Enter drive letter and path to install from:")) << session.pane();
  session.keys("Enter");
  ASSERT_TRUE(session.pane_shows("Enter drive letter and path to install to:")) << session.pane();
  session.keys("Enter");
  ASSERT_TRUE(session.pane_shows("Release Notes")) << session.pane();
  EXPECT_NE(session.pane().find("Line 01"), std::string::npos);
  session.keys("Escape");
  // The shell writes the exit status: tmux does not always learn it before it marks the pane dead.
  for (int tries = 0; tries < 400 && !std::filesystem::exists(sandbox.root / "status"); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_EQ(testing_support::read_file(sandbox.root / "status"), "0\n") << session.pane();
  // The keys left, told below the final screen as the command for the host folder
  // (-J: lines the terminal wrapped are read whole).
  const std::string below = session.tmux("capture-pane -p -J");
  EXPECT_NE(below.find("The program left the command BBS in the keyboard buffer: on the PC, the command interpreter "
                       "would now run it in " + sandbox.host.string() + "."),
            std::string::npos)
      << below;
  EXPECT_NE(below.find("To run it here:  cd '" + sandbox.host.string() + "' && ./BBS"), std::string::npos) << below;
  EXPECT_EQ(sandbox.host_file("QELVO.MSG"), installer_testing::release_messages);
  EXPECT_EQ(sandbox.host_file("QELVO.MDF"), installer_testing::release_definition);
}

}  // namespace
