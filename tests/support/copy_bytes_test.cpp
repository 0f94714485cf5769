// The 512-byte block copy between open files.
#include <string>

#include "support/copy_bytes.h"
#include "tests/dos/dos_fixture.h"

using testing_support::read_file;
using testing_support::write_file;

namespace {

// Copies from FROM.BIN to TO.BIN through the DOS file calls and checks the count returned and the
// bytes written. Both handles go out of scope when copy returns, before a test reads TO.BIN back.
class CopyBytes : public testing_support::dos_fixture {
 protected:
  int32_t copy(const std::string& source_bytes, int32_t count) {
    write_file(c_drive() / "FROM.BIN", source_bytes);
    dos_file_handle from(dos_fopen("FROM.BIN", "rb"));
    dos_file_handle to(dos_fopen("TO.BIN", "wb"));
    return copy_file_bytes(from.get(), to.get(), count);
  }
};

TEST_F(CopyBytes, CountsAndShortSources) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7);
  // 1000 is one full block of 512 and a rest of 488.
  EXPECT_EQ(copy(bytes, 1000), 1000);
  EXPECT_EQ(read_file(c_drive() / "TO.BIN"), bytes.substr(0, 1000));
  // The largest count serves as "up to the end": the source gives out after 700 bytes.
  EXPECT_EQ(copy(bytes.substr(0, 700), 2147483647), 700);
  EXPECT_EQ(read_file(c_drive() / "TO.BIN"), bytes.substr(0, 700));
  EXPECT_EQ(copy(bytes, 1024), 1024);
  EXPECT_EQ(copy(bytes, 0), 0);
  EXPECT_EQ(copy("", 100), 0);
}

}  // namespace
