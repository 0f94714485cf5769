// DOS's own protections, whoever runs the program: a file with the read-only
// attribute is refused with "access denied" and stays as it was, and a folder the
// program may not write is a write-protected disk. Root passes every host
// permission check, so the checks run as this user and, under root, once more in
// a child that switched to an unprivileged user.
#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/common/table.h"
#include "tests/dos/dos_fixture.h"

using testing_support::for_each_row;
using testing_support::read_file;
using testing_support::write_file;

namespace fs = std::filesystem;

namespace {

// Sets host permissions on files and folders, makes DOS calls that would change them, and compares
// the DOS error, the critical error calls and what is left on disk. recording_handler is installed
// for each test and notes its calls in the global record, which the checks read and clear between
// steps. The two check methods hold the expectations; one test runs each directly, and another
// passes it to as_unprivileged_user, which runs it in a forked child. The last test replaces the
// host's open call to produce errors that are hard to bring about with real files.
constexpr uid_t unprivileged_user = 65534;  // nobody
// Kept apart from 0 and 1, which the child uses for passed and failed checks.
constexpr int child_cannot_switch = 77;

constexpr fs::perms read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
// The execute bits keep the folder searchable, so names in it can still be found while entries can
// be neither added nor removed.
constexpr fs::perms folder_read_only = read_only | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

struct handler_record {
  std::vector<dos_critical_error> calls;
  fs::path folder_to_unlock;  // made writable on a call, which then asks for a retry
};
// Global because the handler receives nothing but the error; SetUp resets it for each test.
handler_record record;

// Without a folder to unlock, the call is recorded and fails. With one, the folder is made
// writable and the operation is tried again. Clearing the path first means that a second error in
// the same operation fails instead of retrying without end.
int recording_handler(const dos_critical_error& error) {
  record.calls.push_back(error);
  if (record.folder_to_unlock.empty()) return dos_critical_fail;
  fs::permissions(record.folder_to_unlock, fs::perms::owner_write, fs::perm_options::add);
  record.folder_to_unlock.clear();
  return dos_critical_retry;
}

class DosWriteProtection : public testing_support::dos_fixture {
 protected:
  void SetUp() override {
    dos_fixture::SetUp();
    record = handler_record{};
    dos_set_critical_error_vector(recording_handler);
  }
  // Gives the owner full access again so that the sandbox can be deleted. A folder is unlocked in
  // the loop body, before the iterator steps on and goes into it.
  void TearDown() override {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(sandbox.path(), ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    dos_fixture::TearDown();
  }

 public:  // the checks, named by the tests as members
  void check_read_only_files() {
    const std::string kept = "kept\r\n";
    write_file(c_drive() / "RO.TXT", kept);
    write_file(c_drive() / "OTHER.TXT", "other");
    fs::permissions(c_drive() / "RO.TXT", read_only);
    // Every mode here can write, including "r+" and "a", which would not empty the file.
    for (const char* mode : {"w", "wt", "wb", "a", "at", "ab", "r+", "r+t", "r+b", "w+", "w+t", "w+b", "a+", "a+t", "a+b"}) {
      dos_file_handle file(dos_fopen("RO.TXT", mode));
      EXPECT_EQ(file, nullptr) << mode;
      EXPECT_EQ(dos_last_error(), dos_error_access_denied) << mode;
    }
    // The target in lower case is the existing RO.TXT. The host would let a rename replace it, as
    // the folder is writable, so the refusal has to come from the file's attribute.
    EXPECT_EQ(dos_rename("OTHER.TXT", "ro.txt"), -1);
    EXPECT_EQ(dos_last_error(), dos_error_access_denied);
    EXPECT_EQ(dos_remove("RO.TXT"), -1);
    EXPECT_EQ(dos_last_error(), dos_error_access_denied);
    EXPECT_EQ(read_file(c_drive() / "RO.TXT"), kept);
    EXPECT_EQ(read_file(c_drive() / "OTHER.TXT"), "other");
    // A read-only file is an ordinary error of the call and must not reach the critical error
    // handler.
    EXPECT_EQ(record.calls.size(), 0u);
    // Read-only is not unreadable.
    dos_file_handle file(dos_fopen("RO.TXT", "r"));
    ASSERT_NE(file, nullptr);
    char line[16];
    ASSERT_NE(dos_fgets(line, sizeof line, file.get()), nullptr);
    // The file holds "\r\n"; reading in text mode gives the line with "\n" alone.
    EXPECT_STREQ(line, "kept\n");
  }

  void check_write_protected_folders() {
    write_file(d_drive() / "IN.TXT", "in");
    write_file(d_drive() / "RO.TXT", "ro");
    // OPEN stays writable below the locked root, so each of the two renames across folders has one
    // side that allows it and one that does not.
    write_file(d_drive() / "OPEN" / "F.TXT", "f");
    fs::create_directories(d_drive() / "EMPTY");
    fs::permissions(d_drive() / "RO.TXT", read_only);
    // Must come after the files are made, because an ordinary user could not create them any more.
    fs::permissions(d_drive(), folder_read_only);
    struct row {
      const char* input;
      // True when the call gave its own failure value, a null file or -1.
      std::function<bool()> refused;
    };
    const row rows[] = {
        {"create", [] { return dos_file_handle(dos_fopen("D:\\NEW.TXT", "w")) == nullptr; }},
        {"remove", [] { return dos_remove("D:\\IN.TXT") == -1; }},
        {"rename in the folder", [] { return dos_rename("D:\\IN.TXT", "D:\\OUT.TXT") == -1; }},
        {"rename out of it", [] { return dos_rename("D:\\IN.TXT", "D:\\OPEN\\IN.TXT") == -1; }},
        {"rename into it", [] { return dos_rename("D:\\OPEN\\F.TXT", "D:\\F.TXT") == -1; }},
        {"mkdir", [] { return dos_mkdir("D:\\SUB") == -1; }},
        {"rmdir", [] { return dos_rmdir("D:\\EMPTY") == -1; }},
    };
    for_each_row(rows, [&](const row& r) {
      record.calls.clear();
      EXPECT_TRUE(r.refused());
      EXPECT_EQ(dos_last_error(), dos_error_write_protect);
      // An ASSERT, since the lines below read the first element.
      ASSERT_EQ(record.calls.size(), 1u);
      // The handler's drive counts from 0 for A:, so D: is 3 here, while dos_set_drive would call
      // it 4.
      EXPECT_EQ(record.calls[0].drive, 3);
      EXPECT_EQ(record.calls[0].error_code, dos_critical_error_write_protect);
      // Of the two bits masked out, the write bit must be set and the device bit clear: a failed
      // write on a disk.
      EXPECT_EQ(record.calls[0].status & (dos_critical_device | dos_critical_write), dos_critical_write);
    });
    EXPECT_EQ(host_names(d_drive()), (std::set<std::string>{"EMPTY", "IN.TXT", "OPEN", "RO.TXT"}));
    EXPECT_EQ(host_names(d_drive() / "OPEN"), (std::set<std::string>{"F.TXT"}));

    // The file's attribute answers first, as DOS reads it before writing anything.
    record.calls.clear();
    EXPECT_EQ(dos_fopen("D:\\RO.TXT", "w"), nullptr);
    EXPECT_EQ(dos_last_error(), dos_error_access_denied);
    EXPECT_EQ(record.calls.size(), 0u);

    // Retry goes on once the disk can be written.
    record.folder_to_unlock = d_drive();
    dos_file_handle created(dos_fopen("D:\\NEW.TXT", "w"));
    EXPECT_NE(created, nullptr);
    EXPECT_EQ(record.calls.size(), 1u);
    EXPECT_TRUE(fs::exists(d_drive() / "NEW.TXT"));
  }

  // Runs a check in a child that switched to an unprivileged user: its failures
  // print there, and its exit status is the verdict.
  void as_unprivileged_user(void (DosWriteProtection::*check)()) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: the checks above already ran as an ordinary user";
    // The files were made by root, and the check changes permissions itself, which only an owner
    // may do. lchown changes a link rather than what it points to.
    for (const auto& entry : fs::recursive_directory_iterator(sandbox.path())) {
      ASSERT_EQ(lchown(entry.path().c_str(), unprivileged_user, unprivileged_user), 0) << entry.path();
    }
    // The iterator visits only what is inside the sandbox, so its top folder needs a call of its
    // own.
    ASSERT_EQ(chown(sandbox.path().c_str(), unprivileged_user, unprivileged_user), 0);
    // The child inherits a copy of the output buffer; text left in it would be printed twice.
    std::fflush(stdout);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The order matters: groups and group ID go first, because after setuid the process may no
      // longer change them. The access check then finds out whether the new user can reach the
      // sandbox at all.
      if (setgroups(0, nullptr) != 0 || setgid(unprivileged_user) != 0 || setuid(unprivileged_user) != 0 ||
          access(sandbox.path().c_str(), W_OK | X_OK) != 0) {
        _exit(child_cannot_switch);
      }
      prctl(PR_SET_DUMPABLE, 1);  // keeps /proc/self readable for the layer and the sanitizers
      dos_reload_settings();
      // The checks name files such as "RO.TXT" without a drive, so C: has to be current after the
      // reload.
      dos_set_drive(3);
      (this->*check)();
      // _exit does not flush stdio. It is used because the child must not run the rest of the test
      // program or the cleanup of a sandbox its parent still uses.
      std::fflush(stdout);
      _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    // Asked before the verdict, so that a host where switching is impossible counts as skipped and
    // not as failed.
    if (WEXITSTATUS(status) == child_cannot_switch) {
      GTEST_SKIP() << "root cannot switch to user " << unprivileged_user << " or that user cannot reach " << sandbox.path();
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks failed as user " << unprivileged_user << " (their report is above)";
  }
};

TEST_F(DosWriteProtection, AReadOnlyFileIsRefusedAndKept) { check_read_only_files(); }

TEST_F(DosWriteProtection, AReadOnlyFileIsRefusedAndKeptForAnUnprivilegedUser) {
  as_unprivileged_user(&DosWriteProtection::check_read_only_files);
}

TEST_F(DosWriteProtection, AFolderThatCannotBeWrittenIsWriteProtected) { check_write_protected_folders(); }

TEST_F(DosWriteProtection, AFolderThatCannotBeWrittenIsWriteProtectedForAnUnprivilegedUser) {
  as_unprivileged_user(&DosWriteProtection::check_write_protected_folders);
}

TEST_F(DosWriteProtection, AFileTheHostRefusesIsAccessDeniedAndAReadOnlyMountWriteProtected) {
  write_file(c_drive() / "THEIRS.TXT", "theirs");
  // Static, so that the lambda below can read it without a capture.
  static int host_errno;
  dos_calls.open = [](const char*, int, mode_t) {
    errno = host_errno;
    return -1;
  };
  struct row {
    int input;  // errno of the host's open
    int error;
    size_t critical_calls;
  };
  // EACCES and EPERM concern the file and end as access denied with no handler call. EROFS
  // concerns the whole disk, so the handler is called once, and its answer is fail.
  const row rows[] = {{EACCES, dos_error_access_denied, 0}, {EPERM, dos_error_access_denied, 0}, {EROFS, dos_error_write_protect, 1}};
  for_each_row(rows, [&](const row& r) {
    record.calls.clear();
    host_errno = r.input;
    EXPECT_EQ(dos_fopen("THEIRS.TXT", "r+"), nullptr);
    EXPECT_EQ(dos_last_error(), r.error);
    EXPECT_EQ(record.calls.size(), r.critical_calls);
  });
}

}  // namespace
