// The Debian package of the build, unpacked into a temporary root as dpkg
// installs it: its name, version and dependencies, its programs run from
// there, and a release made by its mkdist installed with its programs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ascii/ascii.h"
#include "qelvo_version.h"
#include "tests/common/table.h"
#include "tests/common/temp_dir.h"
#include "tests/host/program_runner.h"
#include "tests/installer/installer_run.h"

namespace fs = std::filesystem;
using host_testing::quoted;
using host_testing::run_program;

namespace {

const fs::path root = PACKAGE_ROOT;
const fs::path documents = root / "usr/share/doc/qelvo";

std::string package_field(const std::string& name) {
  testing_support::temp_dir folder;
  const host_testing::program_run run =
      run_program(folder.path(), quoted(DPKG_DEB) + " --field " + quoted(PACKAGE_FILE) + " " + name);
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out.substr(0, run.out.find_last_not_of('\n') + 1);
}

// cmp, as the programs are large for a byte-by-byte read in the test build.
bool same_bytes(const fs::path& first, const fs::path& second) {
  return std::system(("cmp -s " + quoted(first.string()) + " " + quoted(second.string())).c_str()) == 0;
}

TEST(Package, NamedWithTheProjectVersionAndTheLibrariesItNeeds) {
  EXPECT_EQ(package_field("Package"), "qelvo");
  EXPECT_EQ(package_field("Version"), QELVO_VERSION);
  const std::string depends = package_field("Depends");
  for (const char* library_package : {"libc6 ", "libstdc++6 ", "libsqlite3-0 ", "libzip4 "}) {
    EXPECT_NE(depends.find(library_package), std::string::npos) << library_package << "in: " << depends;
  }
}

struct program_row {
  std::string input;  // the program, under the root
  std::string name;   // as it names itself
  bool man_page;      // a command of bin/, with its page in share/man/man1
};

// Every installed program answers --help and --version from the root, and each
// command of bin/ has a man page made from them.
TEST(Package, EveryProgramRunsFromTheRootWithItsVersionAndManPage) {
  const program_row rows[] = {
      {"usr/bin/BBS", "BBS", true},
      {"usr/bin/kalmex", "kalmex", true},
      {"usr/bin/mergemsg", "mergemsg", true},
      {"usr/bin/mkdist", "mkdist", true},
      {"usr/lib/qelvo/pkunzip.exe", "pkunzip", false},
  };
  testing_support::temp_dir folder;
  testing_support::for_each_row(rows, [&](const program_row& row) {
    const std::string program = quoted((root / row.input).string());
    const host_testing::program_run help = run_program(folder.path(), program + " --help");
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Usage: " + row.name + " ", 0), 0u) << help.out;
    const host_testing::program_run version = run_program(folder.path(), program + " --version");
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, row.name + " (QELVO) " + QELVO_VERSION + "\n");
    if (!row.man_page || !MAN_PAGES_MADE) return;
    const fs::path page = root / "usr/share/man/man1" / (row.name + ".1.gz");
    const host_testing::program_run text = run_program(folder.path(), "gzip -dc " + quoted(page.string()));
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find(".TH " + upper_ascii(row.name) + " \"1\" "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\"QELVO " QELVO_VERSION "\""), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(".SH OPTIONS"), std::string::npos) << text.out;
  });
  EXPECT_TRUE(fs::is_empty(folder.path())) << "a program made files where it was asked for its usage";
}

// The installed mkdist makes the sample release with the installed installer,
// pkunzip.exe and module library; the installer from it updates the sample
// host, its compile step runs the installed kalmex, and the installed BBS
// loads the module in the updated folder.
TEST(Package, ItsMkdistMakesAReleaseThatInstallsWithItsPrograms) {
  installer_testing::install_sandbox sandbox;
  const fs::path bin = root / "usr/bin";
  const host_testing::program_run disks = run_program(
      sandbox.root.path(), quoted((bin / "mkdist").string()) + " --one-folder --search " +
                               quoted((root / "usr/lib").string()) + " " +
                               quoted((documents / "sample/release/QELVO.DSC").string()) + " " + quoted(sandbox.disk_a.string()));
  ASSERT_EQ(disks.status, 0) << disks.err;
  EXPECT_TRUE(same_bytes(sandbox.disk_a / "INSTALL.EXE", root / "usr/lib/qelvo/installer"));
  EXPECT_TRUE(same_bytes(sandbox.disk_a / "PKUNZIP.EXE", root / "usr/lib/qelvo/pkunzip.exe"));
  EXPECT_TRUE(fs::exists(documents / "README.md"));
  fs::copy(documents / "sample/host", sandbox.host);
  sandbox.environment["PATH"] = bin.string() + ":" + std::getenv("PATH");

  // Start box, source, destination, UPDATE ALL, leave the notes.
  const installer_testing::installer_run run = sandbox.run("{Enter}{Enter}{Enter}{Enter}{Esc}");
  ASSERT_EQ(run.status, 0) << run.error_output;
  EXPECT_EQ(run.keys_left, "BBS{Enter}");
  EXPECT_TRUE(same_bytes(sandbox.host / "QELVO.DLL", root / "usr/lib/libqelvo.so"));
  EXPECT_TRUE(sandbox.host_has("qelvo.mcv")) << "the compile step ran no kalmex";
  const host_testing::program_run host = run_program(sandbox.host, quoted((bin / "BBS").string()) + " modules");
  EXPECT_EQ(host.status, 0) << host.err;
  EXPECT_EQ(host.out.rfind("0: Harbour Services (QELVO.MDF, QELVO.DLL)\n", 0), 0u) << host.out;
}

}  // namespace
