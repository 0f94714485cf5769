// The option scanner on small files: preceding texts, names, version lists,
// rest of line, and every stop it makes.
#include "msgfile/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/table.h"
#include "tests/msgfile/msg_fixture.h"

using msgfile_testing::drive_c_folder;
using msgfile_testing::stop_message_of;
using testing_support::for_each_row;
using namespace std::string_literals;

namespace {

// One option as the scanner reports it.
struct scanned_option {
  // The text between the previous option's line and this option's name. Blank lines at its start
  // and the line break before the name are not part of it.
  std::string preceding_text;
  std::string name;
  // An offset is the position in the file of the first byte after a version's "{". A real one is
  // therefore at least 1, which leaves 0 free to mark a version with nothing between its commas.
  std::vector<int32_t> versions;  // offsets, 0 absent
  std::string version0;
  std::string rest_of_line;
};

// The scan functions work on the global scanner, so the fixture owns the file and the input, and
// scan() points the scanner at them. A test may call scan() repeatedly; each call rewrites
// SCAN.MSG and attaches the input afresh.
class ScannerFiles : public ::testing::Test {
 protected:
  void SetUp() override { set_body_buffer_size(16384); }
  // The scanner outlives the fixture, so without this it would keep a pointer to the destroyed
  // input_.
  void TearDown() override { scanner.current_input = nullptr; }

  // Opens bytes as the scanner's input.
  void scan(const std::string& bytes) {
    folder_.put("SCAN.MSG", bytes);
    file_.reset(dos_fopen("C:\\SCAN.MSG", "rb"));
    // A failed ASSERT here leaves only scan(), not the test that called it, which would go on with
    // the scanner's former input.
    ASSERT_NE(file_, nullptr);
    attach_input(&input_, file_.get());
    scanner.current_input = &input_;
  }

  // Every option of the input, each with its rest of line.
  std::vector<scanned_option> scan_all() {
    std::vector<scanned_option> options;
    while (scan_next_option()) {
      // Version 0 is copied now, while the body buffer still holds what scan_next_option read. The
      // version list stays empty until the alternates have been scanned.
      scanned_option option{scanner.preceding_text, scanner.option_name, {}, scanner.body_buffer, {}};
      scan_alternate_versions();
      option.versions.assign(scanner.version_list, scanner.version_list + scanner.version_count);
      // This has to come before the next scan_next_option, or the remainder of this line would be
      // taken into the next option's preceding text.
      read_rest_of_line();
      option.rest_of_line = scanner.rest_of_line;
      options.push_back(option);
    }
    return options;
  }

  // Overwrites the body buffer, so anything still needed from it has to be copied first.
  std::string text_at(int32_t offset) {
    load_version(&input_, offset);
    return scanner.body_buffer;
  }

  // Members are destroyed in reverse order: the input goes before the file it reads, and the file
  // before the folder that contains it.
  drive_c_folder folder_;
  dos_file_handle file_;
  message_input input_;
};

struct preceding_row {
  std::string input;
  std::string preceding_text;
  std::string name;
};

TEST_F(ScannerFiles, PrecedingTextAndNameOfTheFirstOption) {
  const std::string note_1200(1200, 'n');
  // Leading blanks each become one space, so a tab gives " " and two spaces with a vertical tab
  // give three. The text is cut at 1,000 characters: after 1,100 blanks the "; x" lies beyond the
  // cut and only spaces remain.
  const preceding_row rows[] = {
      {"NAME {x}", "", "NAME"},
      {"; note\r\nNAME {x}", "; note", "NAME"},
      {"  ; note\r\nNAME {x}", "  ; note", "NAME"},
      {"\t; note\r\nNAME {x}", " ; note", "NAME"},
      {"\r\n\r\n  \v; note\r\nNAME {x}", "   ; note", "NAME"},
      {"NAME  {x}", "", "NAME"},
      {"NAME{x}", "", "NAME"},
      {"; a\r\n\r\n; b\r\nNAME {x}", "; a\r\n\r\n; b", "NAME"},
      // the name is the last run of letters and digits before the brace
      {"; v2\r\nXX-NAME {x}", "; v2", "NAME"},
      {"ABCDEFGHIJ\r\nXY {x}", "ABCDEFGHIJ", "XY"},
      {"; note\r\nABCDEFGH {x}", "; note", "ABCDEFGH"},
      {"{x}", "", ""},
      {note_1200 + "\r\nNAME {x}", note_1200.substr(0, 1000), "NAME"},
      {std::string(1100, ' ') + "; x\r\nNAME {x}", std::string(1000, ' '), "NAME"},
      // kept as it was: past 32,767 blanks the 16-bit count wraps and the text is dropped
      {std::string(40000, ' ') + "; x\r\nNAME {x}", "", "NAME"},
      // a name that is not at the start of its line takes two bytes with it
      {"; note NAME {x}", "; not", "NAME"},
  };
  for_each_row(rows, [&](const preceding_row& row) {
    scan(row.input);
    ASSERT_TRUE(scan_next_option());
    EXPECT_EQ(std::string(scanner.preceding_text), row.preceding_text);
    EXPECT_EQ(std::string(scanner.option_name), row.name);
    EXPECT_EQ(std::string(scanner.body_buffer), "x");
  });
}

TEST_F(ScannerFiles, OptionAtTheStartOfAFile) {
  scan("NAME {abc}");
  const auto options = scan_all();
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(options[0].preceding_text, "");
  EXPECT_EQ(options[0].name, "NAME");
  // In "NAME {abc}" the name takes bytes 0 to 3, the space 4 and the brace 5, so the text starts
  // at 6.
  EXPECT_EQ(options[0].versions, (std::vector<int32_t>{6}));
  EXPECT_EQ(options[0].version0, "abc");
}

TEST_F(ScannerFiles, PrecedingTextAfterAnotherOption) {
  scan("A {a}   ; first\r\n\r\n; about B\r\nB {b}\r\nC {c}");
  const auto options = scan_all();
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].rest_of_line, "   ; first");
  EXPECT_EQ(options[1].preceding_text, "; about B");
  EXPECT_EQ(options[1].name, "B");
  EXPECT_EQ(options[2].preceding_text, "");
  EXPECT_EQ(options[2].name, "C");
}

struct version_row {
  std::string input;
  std::vector<std::string> texts;  // "-" for an absent version
  std::string rest_of_line;
  int ending_character;
};

TEST_F(ScannerFiles, VersionListsAndCommas) {
  // Each comma adds a version, present or not, so "{a},," makes three. A blank ends the list even
  // after a comma: "{a}, {c}" has an absent second version, and " {c}" goes to the rest of the
  // line. In the last row the NUL and the lone CR are dropped and only the LF ends the line.
  const version_row rows[] = {
      {"NAME {a}\r\nX", {"a"}, "", '\r'},
      {"NAME {a},{b}\r\n", {"a", "b"}, "", '\r'},
      {"NAME {a},,{c}\r\n", {"a", "-", "c"}, "", '\r'},
      {"NAME {a},\r\n", {"a", "-"}, "", '\r'},
      {"NAME {a},,\r\n", {"a", "-", "-"}, "", '\r'},
      {"NAME {a}, {c}\r\n", {"a", "-"}, " {c}", ' '},
      {"NAME {a} ,{c}\r\n", {"a"}, " ,{c}", ' '},
      {"NAME {a}}\n", {"a"}, "}", '}'},
      {"NAME {a},{b", {"a", "b"}, "", -1},
      {"NAME {a}   ; comment\r\n", {"a"}, "   ; comment", ' '},
      {"NAME {a} x\0y\rz\r\n"s, {"a"}, " xyz", ' '},
  };
  for_each_row(rows, [&](const version_row& row) {
    scan(row.input);
    ASSERT_TRUE(scan_next_option());
    // The character that ends the list is returned but still belongs to the rest of the line, as
    // "{a}}" shows: '}' is returned and "}" is read afterwards. At the end of the file it is -1.
    const int ending = scan_alternate_versions();
    EXPECT_EQ(ending, row.ending_character);
    // Must be an ASSERT, as the loop below indexes offsets by the expected count.
    ASSERT_EQ(scanner.version_count, static_cast<int16_t>(row.texts.size()));
    const std::vector<int32_t> offsets(scanner.version_list, scanner.version_list + scanner.version_count);
    read_rest_of_line();
    EXPECT_EQ(std::string(scanner.rest_of_line), row.rest_of_line);
    for (size_t i = 0; i < row.texts.size(); ++i) {
      if (row.texts[i] == "-") {
        EXPECT_EQ(offsets[i], 0) << "version " << i;
      } else {
        EXPECT_EQ(text_at(offsets[i]), row.texts[i]) << "version " << i;
      }
    }
  });
}

TEST_F(ScannerFiles, RestOfLineStandsAtTheNextLine) {
  scan("NAME {a},,{c}\r\nNEXT {n}");
  ASSERT_TRUE(scan_next_option());
  scan_alternate_versions();
  read_rest_of_line();
  EXPECT_EQ(input_getc(scanner.current_input), 'N');
}

TEST_F(ScannerFiles, RestOfLineKeeps128CharactersAndDropsTheNext) {
  const std::string kept(128, 'a');
  // The 129th character is dropped; the 130th starts the next preceding text.
  scan("A {x}" + kept + "bc\r\nB {y}");
  auto options = scan_all();
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0].rest_of_line, kept);
  EXPECT_EQ(options[1].preceding_text, "c");
  EXPECT_EQ(options[1].name, "B");

  // Exactly 128: the CR after them is the dropped one, and nothing is left over.
  scan("A {x}" + kept + "\r\n; about B\r\nB {y}");
  options = scan_all();
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0].rest_of_line, kept);
  EXPECT_EQ(options[1].preceding_text, "; about B");
}

TEST_F(ScannerFiles, NinetyNineCommasMakeOneHundredVersions) {
  // Version 0 and 99 more make exactly 100, the most that is accepted; the stop test goes one
  // further.
  std::string line = "NAME {0}";
  for (int i = 1; i < 100; ++i) line += ",{" + std::to_string(i) + "}";
  scan(line + "\r\n");
  ASSERT_TRUE(scan_next_option());
  scan_alternate_versions();
  EXPECT_EQ(scanner.version_count, 100);
  EXPECT_EQ(text_at(scanner.version_list[99]), "99");
}

TEST_F(ScannerFiles, TextAfterTheLastOptionIsNoOption) {
  scan("A {a}\r\n; the end, no brace\r\n");
  EXPECT_EQ(scan_all().size(), 1u);
  scan("");
  EXPECT_FALSE(scan_next_option());
  scan(" \r\n\t ");
  EXPECT_FALSE(scan_next_option());
}

TEST_F(ScannerFiles, EndOfFileInsideALaterVersionEndsIt) {
  // Only a later version may be closed by the end of the file. The same ending inside version 0 is
  // a fatal stop.
  scan("NAME {a},{unfinished");
  ASSERT_TRUE(scan_next_option());
  EXPECT_EQ(scan_alternate_versions(), -1);
  EXPECT_EQ(scanner.version_count, 2);
  EXPECT_EQ(text_at(scanner.version_list[1]), "unfinished");
}

// Skipping version 0 finds the same end of it, and load_first_version reads it
// later without moving the scan, also across the end of the input's block.
TEST_F(ScannerFiles, SkippedFirstTextIsReadLaterInPlace) {
  const std::string long_text(16000, 'w');  // from 8,000 bytes before the first block's end, over it
  // The 25 bytes before the filler and the 5 between it and the text put the text's start 7,970
  // bytes before the block's end, so 8,030 of its 16,000 bytes lie beyond.
  const std::string filler(static_cast<size_t>(stream_block_size - 8000), 'p');
  scan("; p\r\nA {a~}\r\nb~~},{z} r\r\n" + filler + "\r\nB {" + long_text + "}\r\nC {c}");
  ASSERT_TRUE(scan_next_option(first_text::skip));
  EXPECT_EQ(std::string(scanner.preceding_text), "; p");
  // "; p" and its line break take bytes 0 to 4 and "A {" bytes 5 to 7, so the text starts at 8.
  // Its closing brace is at 16, since the one at 10 is escaped by a tilde.
  EXPECT_EQ(scanner.version_list[0], 8);
  EXPECT_EQ(input_tell(scanner.current_input), 17);  // at the comma
  scan_alternate_versions();
  EXPECT_EQ(scanner.version_count, 2);
  const int32_t after_list = input_tell(scanner.current_input);
  load_first_version(&input_);
  // Reading turns "~}" into "}" and "~~" into "~", and drops the CR of the CR LF.
  EXPECT_EQ(std::string(scanner.body_buffer), "a}\nb~");
  EXPECT_EQ(input_tell(scanner.current_input), after_list);
  // Getting " r" here shows that loading version 0 really left the scan behind the list.
  read_rest_of_line();
  EXPECT_EQ(std::string(scanner.rest_of_line), " r");
  ASSERT_TRUE(scan_next_option(first_text::skip));
  EXPECT_EQ(std::string(scanner.option_name), "B");
  load_first_version(&input_);
  EXPECT_EQ(std::string(scanner.body_buffer), long_text);
  scan_alternate_versions();
  read_rest_of_line();
  ASSERT_TRUE(scan_next_option(first_text::skip));
  EXPECT_EQ(std::string(scanner.option_name), "C");

  // The only brace is escaped, so the text never ends. Skipping has to notice this just as reading
  // does.
  scan("NAME {a~}");
  EXPECT_EQ(stop_message_of([] { scan_next_option(first_text::skip); }),
            "After \"NAME {\", we can't find a normal \"}\" in the .MSG file");
}

struct stop_row {
  std::string input;
  std::string message;
};

TEST_F(ScannerFiles, StopsWithTheFormatsMessages) {
  std::string hundred_commas = "LONG {0}";
  // Counts to 100 inclusive, which with version 0 makes 101 versions, one too many.
  for (int i = 1; i <= 100; ++i) hundred_commas += ",{x}";
  // Eight characters are the longest name allowed, so nine stop the scan, and the message shows
  // the first eight. A "{" straight after a "}" is a stop, unlike the second "}" of "{a}}", which
  // merely ends the list.
  const stop_row rows[] = {
      {"ABCDEFGHI {x}", "Option name \"ABCDEFGH...\" is too long in the .MSG file"},
      {"; x\r\nABCDEFGHIJKLMNOP {x}", "Option name \"ABCDEFGH...\" is too long in the .MSG file"},
      {"NAME {never closed", "After \"NAME {\", we can't find a normal \"}\" in the .MSG file"},
      {"NAME {a~}", "After \"NAME {\", we can't find a normal \"}\" in the .MSG file"},
      {hundred_commas, "There are more than 100 languages defined for option\nLONG in the .MSG file."},
      {"NAME {a}{b}", "The alternate language versions of NAME in the .MSG file\nneed to be separated by commas"},
      {"NAME {a},{b}{c}", "The alternate language versions of NAME in the .MSG file\nneed to be separated by commas"},
  };
  for_each_row(rows, [&](const stop_row& row) {
    scan(row.input);
    // Either call may make the stop. If neither does, the message is "" and the row fails on the
    // comparison.
    EXPECT_EQ(stop_message_of([] {
                if (scan_next_option()) scan_alternate_versions();
              }),
              row.message);
  });
}

}  // namespace
