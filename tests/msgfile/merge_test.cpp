// The text-block merge on small pairs of files, with the output's exact bytes:
// both update modes, languages, END_UPD, the file-level cases and every stop.
#include "msgfile/merge.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/dos/host_calls.h"
#include "tests/common/host_calls_guard.h"
#include "tests/common/table.h"
#include "tests/msgfile/msg_fixture.h"

using msgfile_testing::drive_c_folder;
using msgfile_testing::stop_message_of;
using testing_support::for_each_row;

namespace {

const char* const update_new = nullptr;
const char* const english = "English/ANSI";
const std::string two_languages = "LANGUAGE {English/ANSI},{Deutsch/ANSI}\r\n";
const std::string two_languages_out = "\r\nLANGUAGE {English/ANSI},{Deutsch/ANSI}\r\n\r\n";

class merge_files : public ::testing::Test {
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

struct merge_row {
  const char* input;  // what the case shows
  std::string old_file;
  std::string new_file;
  const char* language;
  std::string output;
};

TEST_F(merge_files, UpdateModesOnOneLanguage) {
  const merge_row rows[] = {
      {"update new keeps the old text", "A {old}\r\n", "A {new}\r\n", update_new, "\r\nA {old}\r\n\r\n"},
      {"update all takes the new text", "A {old}\r\n", "A {new}\r\n", english, "\r\nA {new}\r\n\r\n"},
      {"language names ignore case", "A {old}\r\n", "A {new}\r\n", "ENGLISH/ansi", "\r\nA {new}\r\n\r\n"},
      {"another language changes nothing", "A {old}\r\n", "A {new}\r\n", "Deutsch/ANSI", "\r\nA {old}\r\n\r\n"},
      {"old-only options are dropped", "A {a}\r\nGONE {g}\r\n", "A {a2}\r\n", update_new, "\r\nA {a}\r\n\r\n"},
      {"new-only options come whole", "A {a}\r\n", "A {a2}\r\nNEW {n}\r\n", update_new,
       "\r\nA {a}\r\n\r\n\r\nNEW {n}\r\n\r\n"},
      {"new order, spelling, preceding text and rest of line", "b {ob}\r\na {oa} ; old\r\n",
       "; first\r\nA {na} ; ra\r\n\r\n; second\r\nB {nb}\r\n", update_new,
       "; first\r\nA {oa} ; ra\r\n\r\n; second\r\nB {ob}\r\n\r\n"},
      {"the first old option of a name is used", "A {first}\r\na {second}\r\n", "A {n}\r\n", update_new,
       "\r\nA {first}\r\n\r\n"},
      {"escapes both ways", "A {x~}y~a~|}\r\n", "A {n}\r\n", update_new, "\r\nA {x~}y~~a|}\r\n\r\n"},
      {"CRs inside a text", "A {l1\r\nl2\nl3\r}\r\n", "A {n}\r\n", update_new, "\r\nA {l1\r\nl2\r\nl3}\r\n\r\n"},
      {"an empty new file", "A {a}\r\n", "", update_new, ""},
      {"a new file without options", "A {a}\r\n", "; nothing here\r\n", update_new, ""},
      {"an empty old file", "", "; c\r\nA {a}\r\n", update_new, "; c\r\nA {a}\r\n\r\n"},
      {"the new file's last option without a line end", "A {o}", "A {n} tail", update_new,
       "\r\nA {o} tail\r\n\r\n"},
  };
  for_each_row(rows, [&](const merge_row& row) { expect_merges(row); });
}

TEST_F(merge_files, LanguagesAndVersionLists) {
  const std::string four = "LANGUAGE {L0},{L1},{L2},{L3}\r\n";
  const std::string four_out = "\r\nLANGUAGE {L0},{L1},{L2},{L3}\r\n\r\n";
  const merge_row rows[] = {
      {"old languages, update new", two_languages + "A {e},{d}\r\n", "A {E2}\r\n", update_new,
       two_languages_out + "\r\nA {e},{d}\r\n\r\n"},
      {"old languages, update all", two_languages + "A {e},{d}\r\n", "A {E2}\r\n", english,
       two_languages_out + "\r\nA {E2},{d}\r\n\r\n"},
      {"a language of the new file only", "A {a}\r\n",
       "LANGUAGE {English/ANSI},{Francais/RIP}\r\nA {a2},{f}\r\n", update_new,
       "\r\nLANGUAGE {English/ANSI},{Francais/RIP}\r\n\r\n\r\nA {a},{f}\r\n\r\n"},
      {"update all of a later language", two_languages + "A {e},{d}\r\n", two_languages + "A {e2},{d2}\r\n",
       "DEUTSCH/ansi", two_languages_out + "\r\nA {e},{d2}\r\n\r\n"},
      {"new texts fill what the old option lacks",
       two_languages + "A {e},{d}\r\nB {eb}\r\n",
       "LANGUAGE {Deutsch/ANSI},{english/ansi}\r\nA {d2},{e2}\r\nB {db},{eb2}\r\nC {dc},{ec}\r\n", update_new,
       two_languages_out + "\r\nA {e},{d}\r\n\r\n\r\nB {eb},{db}\r\n\r\n\r\nC {ec},{dc}\r\n\r\n"},
      {"update language missing from the new file keeps the old text", two_languages + "A {e},{d}\r\n",
       "LANGUAGE {Deutsch/ANSI}\r\nA {d2}\r\n", english, two_languages_out + "\r\nA {e},{d}\r\n\r\n"},
      {"a new language goes after the old ones", two_languages + "A {e},{d}\r\n",
       "LANGUAGE {English/ANSI},{Francais/RIP}\r\nA {e2},{f2}\r\n", update_new,
       "\r\nLANGUAGE {English/ANSI},{Deutsch/ANSI},{Francais/RIP}\r\n\r\n\r\nA {e},{d},{f2}\r\n\r\n"},
      {"absent middle versions become commas", four + "OLD {o}\r\n", four + "NAME {t0},,,{t3}\r\n", update_new,
       four_out + "\r\nNAME {t0},,,{t3}\r\n\r\n"},
      {"absent trailing versions add nothing", four + "OLD {o}\r\n", four + "NAME {t0},{t1},,\r\n", update_new,
       four_out + "\r\nNAME {t0},{t1}\r\n\r\n"},
      {"merged versions keep the comma rule", four + "NAME {o0},,{o2}\r\n", four + "NAME {n0},,,{n3}\r\n",
       update_new, four_out + "\r\nNAME {o0},,{o2},{n3}\r\n\r\n"},
      {"no text for language 0", two_languages + "A {e},{d}\r\n", "LANGUAGE {Deutsch/ANSI}\r\nB {bd}\r\n",
       update_new, two_languages_out + "\r\nB {},{bd}\r\n\r\n"},
      {"the rest of a LANGUAGE line is scanned again", "A {o}\r\n",
       "LANGUAGE {English/ANSI},{Deutsch/ANSI} ; langs\r\nA {x}\r\n", update_new,
       two_languages_out + " ; langs\r\nA {o}\r\n\r\n"},
      {"a one-language LANGUAGE line is not", "A {o}\r\n", "; top\r\nLANGUAGE {English/ANSI} ; langs\r\nA {x}\r\n",
       update_new, "\r\nLANGUAGE {English/ANSI}\r\n\r\n\r\nA {o}\r\n\r\n"},
      {"an empty old file takes the new languages", "", two_languages + "A {e},{d}\r\n", update_new,
       two_languages_out + "\r\nA {e},{d}\r\n\r\n"},
      {"update new leaves an empty-named language alone", "LANGUAGE {English/ANSI},{}\r\nA {e},{x}\r\n",
       "LANGUAGE {English/ANSI},{}\r\nA {e2},{x2}\r\n", update_new,
       "\r\nLANGUAGE {English/ANSI},{}\r\n\r\n\r\nA {e},{x}\r\n\r\n"},
  };
  for_each_row(rows, [&](const merge_row& row) { expect_merges(row); });
}

TEST_F(merge_files, EndOfUpdatesMarker) {
  const std::string old_file = "A {a}\r\nEND_UPD\r\nLEVEL3 {old3},{x}\r\n; tail\r\nC {c}\r\n";
  const std::string old_tail = "old3},{x}\r\n; tail\r\nC {c}\r\n";
  const merge_row rows[] = {
      {"the old file from the LEVEL option on", old_file, "A {a2}\r\nEND_UPD\r\nLEVEL3 {new3}\r\nD {d}\r\n",
       update_new, "\r\nA {a}\r\n\r\nEND_UPD\r\nLEVEL3 {" + old_tail},
      {"in update all too", old_file, "A {a2}\r\nEND_UPD\r\nLEVEL3 {new3}\r\nD {d}\r\n", english,
       "\r\nA {a2}\r\n\r\nEND_UPD\r\nLEVEL3 {" + old_tail},
      {"blanks, case and Ctrl-Z around the marker", old_file, "  end_upd \t\x1a\r\nlevel3 {new3}\r\n", update_new,
       "  end_upd \t\x1a\r\nlevel3 {" + old_tail},
      {"LEVEL without digits", "LEVEL {o}\r\nZ {z}\r\n", "END_UPD\r\nLEVEL {n}\r\n", update_new,
       "END_UPD\r\nLEVEL {o}\r\nZ {z}\r\n"},
      // Kept on purpose: only the first 24 characters are looked at.
      {"text after 24 characters", "LEVEL12 {o}\r\n", "END_UPD" + std::string(17, ' ') + "; more\r\nLEVEL12 {n}\r\n",
       update_new, "END_UPD" + std::string(17, ' ') + "; more\r\nLEVEL12 {o}\r\n"},
      {"no such option in the old file", "A {a}\r\n", "END_UPD\r\nLEVEL3 {new3}\r\nD {d}\r\n", update_new,
       "END_UPD\r\nLEVEL3 {new3}\r\n\r\n\r\nD {d}\r\n\r\n"},
      {"a letter after LEVEL", "LEVELX {o}\r\nD {od}\r\n", "END_UPD\r\nLEVELX {n}\r\nD {d}\r\n", update_new,
       "END_UPD\r\nLEVELX {o}\r\n\r\n\r\nD {od}\r\n\r\n"},
      {"digits then a letter", "LEVEL3A {o}\r\n", "END_UPD\r\nLEVEL3A {n}\r\n", update_new,
       "END_UPD\r\nLEVEL3A {o}\r\n\r\n"},
      {"more text beside the marker", "LEVEL {o}\r\n", "END_UPD x\r\nLEVEL {n}\r\n", update_new,
       "END_UPD x\r\nLEVEL {o}\r\n\r\n"},
      {"the marker inside a comment", "LEVEL {o}\r\n", "; END_UPD\r\nLEVEL {n}\r\n", update_new,
       "; END_UPD\r\nLEVEL {o}\r\n\r\n"},
  };
  for_each_row(rows, [&](const merge_row& row) { expect_merges(row); });
}

struct stop_row {
  const char* input;
  std::optional<std::string> old_file;  // none: no OLD.MSG
  std::string new_file;
  std::string message;
};

TEST_F(merge_files, StopsNamingTheFile) {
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
       "Error in renaming C:\\OUT.MSG to C:\\OLD.MSG!"},
  };
  for_each_row(rows, [&](const stop_row& row) { EXPECT_EQ(run(row.old_file, row.new_file, update_new), row.message); });
}

TEST_F(merge_files, StopsWhenAFileCannotBeOpened) {
  folder_.put("OLD.MSG", "A {a}\r\n");
  EXPECT_EQ(stop_message_of([] { merge_text_blocks("C:\\OLD.MSG", "C:\\MISSING.MSG", "C:\\OUT.MSG", nullptr); }),
            "Can't open C:\\MISSING.MSG for input!");
  EXPECT_EQ(run("A {a}\r\n", "A {n}\r\n", update_new, "C:\\NODIR\\OUT.MSG"),
            "Can't open C:\\NODIR\\OUT.MSG for output!");
  // A path DOS could not hold is refused, not cut to another file's name.
  const std::string long_path = "C:\\" + std::string(72, 'D') + "\\OUT.MSG";
  EXPECT_EQ(run("A {a}\r\n", "A {n}\r\n", update_new, long_path.c_str()),
            "Can't open " + long_path + " for output!");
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

TEST_F(merge_files, StopsWhenTheRenamedOldFileCannotBeOpened) {
  folder_.put("OUT.MSG", "A {edited}\r\n");
  folder_.put("NEW.MSG", "A {release}\r\n");
  std::string message;
  {
    testing_support::host_calls_guard refused_old;
    dos_calls.open = open_refusing_old;
    message = stop_message_of([] { merge_text_blocks("C:\\OLD.MSG", "C:\\NEW.MSG", "C:\\OUT.MSG", nullptr); });
  }
  EXPECT_EQ(message, "Can't open C:\\OLD.MSG for input!");
  EXPECT_EQ(folder_.get("OLD.MSG"), "A {edited}\r\n");
}

TEST_F(merge_files, MissingOldFileIsTheOutputRenamed) {
  folder_.put("OUT.MSG", "A {edited}\r\nB {b}\r\n");
  folder_.put("NEW.MSG", "A {release}\r\nC {c}\r\n");
  EXPECT_EQ(stop_message_of([] { merge_text_blocks("C:\\OLD.MSG", "C:\\NEW.MSG", "C:\\OUT.MSG", nullptr); }), "");
  EXPECT_EQ(folder_.get("OUT.MSG"), "\r\nA {edited}\r\n\r\n\r\nC {c}\r\n\r\n");
  EXPECT_EQ(folder_.get("OLD.MSG"), "A {edited}\r\nB {b}\r\n");
}

TEST_F(merge_files, OldAndNewFilesAreLeftAsTheyWere) {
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

TEST_F(merge_files, FourThousandSevenHundredNinetyNineOptions) {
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

TEST_F(merge_files, NinetyNineLanguagesAtMost) {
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
