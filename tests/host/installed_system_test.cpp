// The installed system end to end: the bundled sample release installed over the
// sample host folder by the installer, its message files compiled by kalmex from
// the compile step, then BBS started in that folder running entries.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/account_store.h"
#include "tests/host/host_fixture.h"
#include "tests/host/program_runner.h"
#include "tests/installer/installer_run.h"

namespace fs = std::filesystem;
using host_testing::run_program;
using testing_support::read_file;

namespace {

const fs::path sample = fs::path(QELVO_SOURCE) / "sample";

installer_testing::zip_member release_file(const std::string& name) {
  return {name, read_file(sample / "release" / name)};
}

struct InstalledSystem : testing::Test {
  installer_testing::install_sandbox sandbox;

  void SetUp() override {
    setenv("QELVO_INSTALLER", INSTALLER_PROGRAM, 1);
    setenv("QELVO_PKUNZIP", PKUNZIP_PROGRAM, 1);
    fs::create_directories(sandbox.host);
    for (const auto& entry : fs::directory_iterator(sample / "host"))
      fs::copy_file(entry.path(), sandbox.host / entry.path().filename());
    const std::string install = "bash " + host_testing::quoted(INSTALL_SCRIPT) + " " +
                                host_testing::quoted(sandbox.host.string()) + " " + host_testing::quoted(BUILD_FOLDER);
    ASSERT_EQ(std::system(install.c_str()), 0);
    const std::vector<installer_testing::zip_member> members = {
        release_file("QELVO.MDF"), release_file("QELVO.MSG"), {"QELVO.DLL", read_file(QELVO_LIBRARY)},
        release_file("QELVO.RLN"), release_file("QELVO.DOC")};
    sandbox.add_disk(sandbox.disk_a, 1, "1 5 20000000 ENGLISH/ANSI\r\n", {{"QELVO1.ZIP", members}}, true);
  }
};

TEST_F(InstalledSystem, InstallCompileAndRunTheModule) {
  // Start box, source, destination, UPDATE NEW (keeps the sysop's texts), leave the notes.
  const installer_testing::installer_run run = sandbox.run("{Enter}{Enter}{Enter}{Down}{Enter}{Esc}");
  ASSERT_EQ(run.status, 0) << run.error_output;
  EXPECT_EQ(run.keys_left, "BBS{Enter}");
  // The compile step ran kalmex: the host's file and the module's are compiled.
  EXPECT_TRUE(fs::exists(sandbox.host / "quorvane.mcv"));
  ASSERT_TRUE(fs::exists(sandbox.host / "qelvo.mcv"));
  EXPECT_EQ(fs::last_write_time(sandbox.host / "qelvo.mcv"), fs::last_write_time(sandbox.host / "QELVO.MSG"));

  // The typed "BBS" in the installed folder: the host with the module just installed.
  const host_testing::program_run host = run_program(
      sandbox.host, "HOST_CLOCK='2026-12-22 10:20:31' ./BBS modules 'logon 0 Sysop' "
                    "'enter 0 IV=YES SC=GOLD SP=0 SD=30 SM=2 KG=RED KT=BLUE KK=GREEN PC=100 PT=1' "
                    "'enter 0 KK=GREEN GO=files' 'enter 0 BYE=YES BM=3 GO=main'");
  ASSERT_EQ(host.status, 0) << host.out << host.err;
  EXPECT_EQ(host.err, "");
  const std::string& out = host.out;
  // The operator's module name, carried over by the installer.
  EXPECT_EQ(out.rfind("0: Harbour Services (QELVO.MDF, QELVO.DLL)\n", 0), 0u) << out;
  EXPECT_NE(out.find("Harbour Services returned 1\nthe user saw:\n  | You are now on page FILES.\n"
                     "the account changed:\n  keys    taken GREEN\npage MAIN -> FILES\n"),
            std::string::npos)
      << out;
  // The sysop's reworded farewell survived the update (UPDATE NEW).
  EXPECT_NE(out.find("  | Your class has changed; it counts from your next call.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("the user was logged off\n"), std::string::npos);

  account_store store;
  ASSERT_TRUE(account_store_open(store, (sandbox.host / account_database_name).string()));
  account sysop;
  ASSERT_TRUE(account_find(store, "SYSOP", sysop));
  EXPECT_EQ(sysop.flags, 0x4000u);
  EXPECT_EQ(sysop.class_name, "GOLD");
  EXPECT_EQ(sysop.class_perm, 0);
  EXPECT_EQ(sysop.class_days, 30);
  EXPECT_EQ(sysop.class_msg, 2);
  EXPECT_EQ(sysop.keys, std::vector<std::string>{"RED"});
  EXPECT_EQ(sysop.credits, 100);
  EXPECT_EQ(sysop.paid_credits, 100);
  EXPECT_EQ(account_store_integrity(store), "ok");
  account_store_close(store);

  // The sysop's log name (ACTIONS.LOG) survived too; every step is in it.
  const std::string s = "12/22/26 10:20:30 ";
  EXPECT_EQ(host_testing::file_lines(sandbox.host / "ACTIONS.LOG"),
            (std::vector<std::string>{
                s + "Sysop [****************************************]",
                s + "  [IV=YES SC=GOLD SP=0 SD=30 SM=2 KG=RED KT=BLUE KK=GREEN PC=100 PT=1]",
                s + "invisible flag [YES]", s + "class name [GOLD]", s + "class perm [0]", s + "class days [30]",
                s + "class msg [2]", s + "key give [RED]", s + "key removed [BLUE]", s + "key toggle ON [GREEN]",
                s + "post credits [100]", s + "post flag [1]",
                s + "Sysop [****************************************]", s + "  [KK=GREEN GO=FILES]",
                s + "key toggle OFF [GREEN]", s + "go page [/GO FILES]",
                s + "Sysop [****************************************]", s + "  [BYE=YES BM=3 GO=MAIN]",
                s + "logoff [6]"}));
}

}  // namespace
