// The Debian package of the build, unpacked into a temporary root as dpkg
// installs it: its name, version and dependencies, its programs run from
// there, and a release made by its mkdist installed with its programs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
  std::string input;   // the program, under the root
  std::string arguments;
  int status;          // as the program answers today
  bool has_version;    // answers --version with "NAME (QELVO) VERSION"
};

// Each program answers its usage as it does today; --version is checked for
// the programs that have it (none yet: the rows say which).
TEST(Package, EveryProgramRunsFromTheRoot) {
  const program_row rows[] = {
      {"usr/bin/BBS", "--help", 0, false},
      {"usr/bin/kalmex", "--help", 0, false},
      {"usr/bin/mergemsg", "--help", 0, false},
      {"usr/bin/mkdist", "", 2, false},
      {"usr/lib/qelvo/pkunzip.exe", "", 1, false},
  };
  testing_support::temp_dir folder;
  testing_support::for_each_row(rows, [&](const program_row& row) {
    const fs::path program = root / row.input;
    const host_testing::program_run usage = run_program(folder.path(), quoted(program.string()) + " " + row.arguments);
    EXPECT_EQ(usage.status, row.status) << usage.err;
    EXPECT_NE((usage.out + usage.err).find(program.filename().string()), std::string::npos) << usage.out << usage.err;
    if (row.has_version) {
      const host_testing::program_run version = run_program(folder.path(), quoted(program.string()) + " --version");
      EXPECT_EQ(version.status, 0);
      EXPECT_EQ(version.out, program.filename().string() + " (QELVO) " + QELVO_VERSION + "\n");
    }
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
