// The text-block merge on small pairs of files, with the output's exact bytes:
// both update modes, languages, END_UPD, the file-level cases and every stop.
#include "msgfile/merge.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/dos/host_calls.h"
#include "tests/common/bad_sector.h"
#include "tests/common/host_calls_guard.h"
#include "tests/common/table.h"
#include "tests/msgfile/merge_cases.h"
#include "tests/msgfile/msg_fixture.h"

using msgfile_testing::drive_c_folder;
using msgfile_testing::stop_message_of;
using testing_support::for_each_row;
using namespace msgfile_testing::merge_cases;

namespace {

class MergeFiles : public ::testing::Test {
 protected:
  // Merges OLD.MSG (absent when old is empty-handed) and NEW.MSG into OUT.MSG;
  // the message of the stop, or "" when the merge returned.
  std::string run(const std::optional<std::string>& old_bytes, const std::string& new_bytes,
                  const char* language, const char* output_path = "C:\\OUT.MSG") {
    folder_.remove("OLD.MSG");
    folder_.remove("OUT.MSG");
    if (old_bytes) folder_.put("OLD.MSG", *old_bytes);
    folder_.put("NEW.MSG", new_bytes);
    return stop_message_of(
        [&] { merge_text_blocks("C:\\OLD.MSG", "C:\\NEW.MSG", output_path, language); });
  }

  template <typename Row>
  void expect_merges(const Row& row) {
    EXPECT_EQ(run(row.old_file, row.new_file, row.language), "");
    EXPECT_EQ(folder_.get("OUT.MSG"), row.output);
  }

  drive_c_folder folder_;
};

TEST_F(MergeFiles, UpdateModesOnOneLanguage) {
  for_each_row(update_mode_cases(), [&](const merge_row& row) { expect_merges(row); });
}

TEST_F(MergeFiles, LanguagesAndVersionLists) {
  for_each_row(language_cases(), [&](const merge_row& row) { expect_merges(row); });
}

TEST_F(MergeFiles, EndOfUpdatesMarker) {
  for_each_row(end_of_updates_cases(), [&](const merge_row& row) { expect_merges(row); });
}

struct stop_row {
  const char* input;
  std::optional<std::string> old_file;  // none: no OLD.MSG
  std::string new_file;
  std::string message;
};

TEST_F(MergeFiles, StopsNamingTheFile) {
  const stop_row rows[] = {
      {"LANGUAGE second in the old file", "A {a}\r\nLANGUAGE {English/ANSI}\r\n", "A {n}\r\n",
       "In C:\\OLD.MSG, LANGUAGE{} must be the very first option"},
      {"LANGUAGE second in the new file", "A {a}\r\n", "A {n}\r\nlanguage {English/ANSI}\r\n",
       "In C:\\NEW.MSG, LANGUAGE{} must be the very first option"},
      {"a language name omitted in the old file", "LANGUAGE {E},,{F}\r\n", "A {n}\r\n",
       "Language name #1 omitted in C:\\OLD.MSG"},
      {"a language name omitted in the new file", "A {a}\r\n", "LANGUAGE {E},{F},\r\n",
       "Language name #2 omitted in C:\\NEW.MSG"},
      {"a scanner stop in the old file", "ABCDEFGHI {x}\r\n", "A {n}\r\n",
       "Option name \"ABCDEFGH...\" is too long in the .MSG file"},
      {"a scanner stop in the new file", "A {a}\r\n", "A {n}{m}\r\n",
       "The alternate language versions of A in the .MSG file\nneed to be separated by commas"},
      {"no old file and no output to take its place", std::nullopt, "A {n}\r\n",
       "Error in renaming C:\\OUT.MSG to C:\\OLD.MSG!: file not found (DOS error 2)"},
  };
  for_each_row(rows, [&](const stop_row& row) { EXPECT_EQ(run(row.old_file, row.new_file, update_new), row.message); });
}

TEST_F(MergeFiles, StopsWhenAFileCannotBeOpened) {
  folder_.put("OLD.MSG", "A {a}\r\n");
  EXPECT_EQ(stop_message_of([] { merge_text_blocks("C:\\OLD.MSG", "C:\\MISSING.MSG", "C:\\OUT.MSG", nullptr); }),
            "Can't open C:\\MISSING.MSG for input!: file not found (DOS error 2)");
  EXPECT_EQ(run("A {a}\r\n", "A {n}\r\n", update_new, "C:\\NODIR\\OUT.MSG"),
            "Can't open C:\\NODIR\\OUT.MSG for output!: path not found (DOS error 3)");
  // A path DOS could not hold is refused, not cut to another file's name.
  const std::string long_path = "C:\\" + std::string(72, 'D') + "\\OUT.MSG";
  EXPECT_EQ(run("A {a}\r\n", "A {n}\r\n", update_new, long_path.c_str()),
            "Can't open " + long_path + " for output!: path not found (DOS error 3)");
}

// A folder that lets OLD.MSG be renamed but not read.
int open_refusing_old(const char* path, int flags, mode_t mode) {
  const std::string name = path;
  if (name.size() >= 7 && name.compare(name.size() - 7, 7, "OLD.MSG") == 0) {
    errno = EACCES;
    return -1;
  }
  return dos_real_calls.open(path, flags, mode);
}

TEST_F(MergeFiles, StopsWhenTheRenamedOldFileCannotBeOpened) {
  folder_.put("OUT.MSG", "A {edited}\r\n");
  folder_.put("NEW.MSG", "A {release}\r\n");
  std::string message;
  {
    testing_support::host_calls_guard refused_old;
    dos_calls.open = open_refusing_old;
    message = stop_message_of([] { merge_text_blocks("C:\\OLD.MSG", "C:\\NEW.MSG", "C:\\OUT.MSG", nullptr); });
  }
  EXPECT_EQ(message, "Can't open C:\\OLD.MSG for input!: access denied (DOS error 5)");
  EXPECT_EQ(folder_.get("OLD.MSG"), "A {edited}\r\n");
}

// Either file read up to a bad sector that falls between two options: before
// the stop, the merge went on as if the file ended there, and the operator's
// texts after it (or the release's options) were left out without a word.
TEST_F(MergeFiles, AReadErrorStopsTheMergeInsteadOfEndingTheFile) {
  const std::string whole_lines = testing_support::lines_over_the_bad_sector();
  const std::string short_lines = testing_support::options_over_the_bad_sector([](const std::string&) { return "s"; });
  struct row {
    const char* input;
    std::string old_file, new_file;
    const char* message;
  };
  // The short file's options (the same ones) end well before the bad sector.
  const row rows[] = {
      {"OLD", whole_lines, short_lines, "Error in reading C:\\OLD.MSG!: general failure (DOS error 31)"},
      {"NEW", short_lines, whole_lines, "Error in reading C:\\NEW.MSG!: general failure (DOS error 31)"},
  };
  for_each_row(rows, [&](const row& r) {
    folder_.put("OLD.MSG", r.old_file);
    folder_.put("NEW.MSG", r.new_file);
    std::string message;
    {
      testing_support::host_calls_guard bad_sector;
      dos_calls.pread = testing_support::pread_before_bad_sector;
      message = stop_message_of([] { merge_text_blocks("C:\\OLD.MSG", "C:\\NEW.MSG", "C:\\OUT.MSG", nullptr); });
    }
    EXPECT_EQ(message, r.message);
    EXPECT_TRUE(folder_.get("OLD.MSG") == r.old_file);  // not printed: over 128 KB
  });
}

TEST_F(MergeFiles, MissingOldFileIsTheOutputRenamed) {
  folder_.put("OUT.MSG", "A {edited}\r\nB {b}\r\n");
  folder_.put("NEW.MSG", "A {release}\r\nC {c}\r\n");
  EXPECT_EQ(stop_message_of([] { merge_text_blocks("C:\\OLD.MSG", "C:\\NEW.MSG", "C:\\OUT.MSG", nullptr); }), "");
  EXPECT_EQ(folder_.get("OUT.MSG"), "\r\nA {edited}\r\n\r\n\r\nC {c}\r\n\r\n");
  EXPECT_EQ(folder_.get("OLD.MSG"), "A {edited}\r\nB {b}\r\n");
}

TEST_F(MergeFiles, OldAndNewFilesAreLeftAsTheyWere) {
  const std::string old_file = two_languages + "A {e},{d}\r\n";
  const std::string new_file = "A {n}\r\nB {b}\r\n";
  EXPECT_EQ(run(old_file, new_file, english), "");
  EXPECT_EQ(folder_.get("OLD.MSG"), old_file);
  EXPECT_EQ(folder_.get("NEW.MSG"), new_file);
}

// A file of count options named O0, O1, ... after an optional first line.
std::string numbered_options(int count, const std::string& first_line = "") {
  std::string file = first_line;
  for (int i = 0; i < count; ++i) file += "O" + std::to_string(i) + " {t" + std::to_string(i) + "}\r\n";
  return file;
}

TEST_F(MergeFiles, FourThousandSevenHundredNinetyNineOptions) {
  std::string expected;
  for (int i = 0; i < 4799; ++i) expected += "\r\nO" + std::to_string(i) + " {t" + std::to_string(i) + "}\r\n\r\n";
  EXPECT_EQ(run(numbered_options(4799), numbered_options(4799), update_new), "");
  EXPECT_EQ(folder_.get("OUT.MSG"), expected);

  EXPECT_EQ(run(numbered_options(4800), "A {n}\r\n", update_new), "Maximum msg count exceeded at O4799!");
  EXPECT_EQ(run("A {a}\r\n", numbered_options(4800), update_new), "Maximum msg count exceeded at O4799!");
  // LANGUAGE counts as an option.
  EXPECT_EQ(run("A {a}\r\n", numbered_options(4799, "LANGUAGE {English/ANSI}\r\n"), update_new),
            "Maximum msg count exceeded at O4798!");
  // The old pass reads the version list before it counts; the new pass counts first.
  const std::string bad_last = numbered_options(4799) + "LAST {a}{b}\r\n";
  EXPECT_EQ(run(bad_last, "A {n}\r\n", update_new),
            "The alternate language versions of LAST in the .MSG file\nneed to be separated by commas");
  EXPECT_EQ(run("A {a}\r\n", bad_last, update_new), "Maximum msg count exceeded at LAST!");
}

// A LANGUAGE option naming count languages, prefix0, prefix1, ...
std::string language_option(const std::string& prefix, int count) {
  std::string line = "LANGUAGE ";
  for (int i = 0; i < count; ++i) line += (i == 0 ? "{" : ",{") + prefix + std::to_string(i) + "}";
  return line + "\r\n";
}

TEST_F(MergeFiles, NinetyNineLanguagesAtMost) {
  // 98 old languages and one more from the new file: 99 listed.
  EXPECT_EQ(run(language_option("Old", 98) + "A {a}\r\n", "LANGUAGE {Old0},{New0}\r\nA {n},{x}\r\n", update_new), "");
  const std::string output = folder_.get("OUT.MSG");
  EXPECT_NE(output.find(",{Old97},{New0}\r\n\r\n\r\nA {a}"), std::string::npos);
  EXPECT_NE(output.find("A {a}" + std::string(98, ',') + "{x}\r\n"), std::string::npos);

  EXPECT_EQ(run(language_option("Old", 98) + "A {a}\r\n", "LANGUAGE {New0},{New1}\r\nA {n},{x}\r\n", update_new),
            "Too many languages to import from C:\\NEW.MSG!");
  // One hundred old languages pass as long as the new file brings none of its own.
  EXPECT_EQ(run(language_option("L", 100) + "A {a}\r\n", language_option("l", 100) + "A {n}\r\n", update_new), "");
  EXPECT_EQ(run(language_option("L", 100) + "A {a}\r\n", "LANGUAGE {L0},{Other}\r\nA {n}\r\n", update_new),
            "Too many languages to import from C:\\NEW.MSG!");
}

}  // namespace
