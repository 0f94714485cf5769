// The version of the project (qelvo_version.h, from project() in the top
// CMakeLists.txt) is the one the release shows: on the installer's credits
// screen, in the release notes and in the release's message file. The stored
// texts carry it as written; this test holds them to the project's.
#include <gtest/gtest.h>

#include <string>

#include "qelvo_version.h"
#include "tests/common/table.h"
#include "tests/common/temp_dir.h"
#include "version_test_screens.h"

namespace {

// The version written after the first "marker" in text: its digits and dots.
std::string version_after(const std::string& text, const std::string& marker) {
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return "(no \"" + marker + "\")";
  const std::size_t start = at + marker.size();
  return text.substr(start, text.find_first_not_of("0123456789.", start) - start);
}

std::string credits_screen_text() {
  std::string text;
  for (std::size_t cell = 0; cell < credits_screen_size; cell += 2) text += static_cast<char>(credits_screen[cell]);
  return text;
}

struct shown_version {
  std::string input;  // where it is shown
  std::string text;
  std::string marker;
};

TEST(Version, TheReleaseShowsTheProjectVersion) {
  const std::string release = std::string(QELVO_SOURCE) + "/sample/release/";
  const shown_version rows[] = {
      {"the credits screen", credits_screen_text(), "Release "},
      {"the release notes", testing_support::read_file(release + "QELVO.RLN"), "QELVO "},
      {"the release's message file", testing_support::read_file(release + "QELVO.MSG"), "release "},
  };
  testing_support::for_each_row(rows, [](const shown_version& row) {
    EXPECT_EQ(version_after(row.text, row.marker), QELVO_VERSION);
  });
}

}  // namespace
