// The screen design generator: every code page 437 code through a design and
// the build, malformed designs stopped with their line, the command's errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "screengen_test_screens.h"
#include "tests/common/table.h"
#include "tests/common/temp_dir.h"
#include "tests/host/program_runner.h"
#include "tests/tools/ordinary_user.h"
#include "tools/screengen/screen_design.h"

namespace {

using testing_support::for_each_row;
using testing_support::temp_dir;
using testing_support::write_file;

// The round trip also proves the glyphs distinct: if two codes shared a glyph, the way back could
// return only one of them and the other would fail.
TEST(ScreenDesign, EveryCodeHasItsOwnGlyphAndComesBack) {
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(code_of_design_glyph(design_glyph_of_code(static_cast<uint8_t>(code))), code) << "code " << code;
  }
  // Fixed pairs are needed beside the round trip, since a table with its codes shuffled would
  // still come back to itself. A character outside the code page gives -1, which no code can
  // equal.
  EXPECT_EQ(code_of_design_glyph(U' '), 0x20);
  EXPECT_EQ(code_of_design_glyph(U'\u263A'), 0x01);
  EXPECT_EQ(code_of_design_glyph(U'\u2588'), 0xDB);
  EXPECT_EQ(code_of_design_glyph(U'\u00A0'), 0xFF);
  EXPECT_EQ(code_of_design_glyph(U'\u20AC'), -1);  // the euro sign is not in the code page
  EXPECT_EQ(code_of_design_glyph(U'\t'), -1);      // a TAB is no glyph: 0x09 shows as a circle
}

// The fixture holds every code once; the build turned it into all_codes[].
TEST(ScreenDesign, EveryCodeSurvivesTheBuild) {
  // The image is 8 rows of 32 cells, two bytes a cell. Each row but the last fills a whole
  // 160-byte screen row, and the last stops after its own 64 bytes, giving 1120 + 64 = 1184.
  // Stopping here on a mismatch keeps the loop below from indexing past the array.
  ASSERT_EQ(all_codes_size, (8 - 1) * 160u + 32 * 2);
  // One attribute for each row of the fixture, in row order; a change to the fixture's attributes
  // has to be made here too.
  const uint8_t row_attributes[8] = {0x07, 0x1F, 0x70, 0x4F, 0x8E, 0x00, 0xFF, 0x3F};
  for (int code = 0; code < 256; ++code) {
    int row = code / 32, column = code % 32;
    // Rows are 80 cells apart although only 32 are used. Code 65 is row 2, column 1, so its
    // character is at (160 + 1) * 2 = 322 and its attribute at 323.
    std::size_t offset = (row * 80 + column) * 2;
    EXPECT_EQ(all_codes[offset], code) << "row " << row << " column " << column;
    EXPECT_EQ(all_codes[offset + 1], row_attributes[row]) << "row " << row << " column " << column;
  }
}

std::string design_text(const std::string& glyph_rows, const std::string& attribute_rows) {
  return "screen sample 4 2\nlegend\nb 1F\ny 1e  yellow on blue\nglyphs\n" + glyph_rows + "attributes\n" + attribute_rows;
}

TEST(ScreenDesign, StandInsAndNoBreakSpaceAndCrLf) {
  screen_design design;
  design_error error;
  ASSERT_TRUE(read_screen_design(design_text("|␀⍽\u00A0 |\r\n|╔═╗ |\r\n", "|bbyb|\r\n|yyyy|\r\n"), "x.screen", design, error))
      << error.line << ": " << error.message;
  // One full 160-byte row plus the last row's four cells; the iterator ranges below rely on this
  // size.
  ASSERT_EQ(design.cells.size(), 160u + 8);
  const uint8_t first_row[] = {0x00, 0x1F, 0xFF, 0x1F, 0xFF, 0x1E, 0x20, 0x1F};
  EXPECT_EQ(std::vector<uint8_t>(design.cells.begin(), design.cells.begin() + 8), std::vector<uint8_t>(first_row, first_row + 8));
  const uint8_t second_row[] = {0xC9, 0x1E, 0xCD, 0x1E, 0xBB, 0x1E, 0x20, 0x1E};
  EXPECT_EQ(std::vector<uint8_t>(design.cells.begin() + 160, design.cells.end()), std::vector<uint8_t>(second_row, second_row + 8));
}

TEST(ScreenDesign, NarrowImageEndsAfterItsLastCell) {
  // Eight full rows and 67 cells of the ninth: 1280 + 134 = 1414 bytes. At 80 columns the last row
  // is full as well, so nothing is saved.
  EXPECT_EQ(stored_image_size(67, 9), 8u * 160 + 67 * 2);
  EXPECT_EQ(stored_image_size(80, 25), 4000u);
  EXPECT_EQ(stored_image_size(1, 1), 2u);
}

// The line counts from 1, and the message needs only to contain the given part.
struct malformed_row {
  std::string input;
  int line;
  std::string message_part;
};

TEST(ScreenDesign, MalformedDesignsNameTheirLine) {
  const std::string good_glyphs = "|abcd|\n|efgh|\n";
  const std::string good_attributes = "|bbbb|\n|yyyy|\n";
  const malformed_row rows[] = {
      {"", 1, "must begin with"},
      {"# only a comment\nscreen 1x 4 2\n", 2, "identifier"},
      {"screen sample 81 2\n", 1, "1 to 80 columns"},
      {"screen sample 4 26\n", 1, "1 to 25 rows"},
      {"screen sample 4\n", 1, "screen NAME COLUMNS ROWS"},
      {design_text("|ab€d|\n|efgh|\n", good_attributes), 6, "U+20AC is not a code page 437 glyph"},
      {design_text("|a\tcd|\n|efgh|\n", good_attributes), 6, "U+0009"},
      {design_text("|abc|\n|efgh|\n", good_attributes), 6, "exactly 4 cells"},
      {design_text("|abcde|\n|efgh|\n", good_attributes), 6, "exactly 4 cells"},
      {design_text("|abcd|x\n|efgh|\n", good_attributes), 6, "exactly 4 cells"},
      {design_text("abcd|\n|efgh|\n", good_attributes), 6, "must begin with '|'"},
      {design_text("|ab\xC3(|\n|efgh|\n", good_attributes), 6, "malformed UTF-8"},
      {design_text("|ab\xC0\xA0|\n|efgh|\n", good_attributes), 6, "malformed UTF-8"},
      {design_text(good_glyphs, "|bbbb|\n|yyqy|\n"), 10, "column 3: U+0071 is not a letter of the legend"},
      {design_text(good_glyphs, "|bbbb|\n"), 10, "a row is missing"},
      {design_text(good_glyphs, ""), 9, "a row is missing"},
      {"screen sample 4 2\nlegend\nb 1F\nglyphs\n" + good_glyphs, 6, "no \"attributes\" grid"},
      {"screen sample 4 2\nlegend\nb 1F\nb 1E\n", 4, "given twice"},
      {"screen sample 4 2\nlegend\nb 1G\n", 3, "hexadecimal attribute"},
      {"screen sample 4 2\nlegend\nb 100\n", 3, "hexadecimal attribute"},
      {"screen sample 4 2\nlegend\nbb 1F\n", 3, "one visible ASCII character"},
      {"screen sample 4 2\nglyphs\n" + good_glyphs + "attributes\n" + good_attributes, 5,
       "legend must come before the attributes"},
      {"screen sample 4 2\npicture\n", 2, "expected \"legend\""},
      {design_text(good_glyphs, good_attributes) + "glyphs\n", 11, "\"glyphs\" is given twice"},
  };
  for_each_row(rows, [](const malformed_row& row) {
    screen_design design;
    design_error error;
    // A failed ASSERT here returns from the lambda, not from the test itself.
    ASSERT_FALSE(read_screen_design(row.input, "bad.screen", design, error));
    EXPECT_EQ(error.file_name, "bad.screen");
    EXPECT_EQ(error.line, row.line);
    EXPECT_NE(error.message.find(row.message_part), std::string::npos) << error.message;
  });
}

std::string screengen_path() { return SCREENGEN_PATH; }

TEST(ScreengenCommand, MalformedDesignStopsWithFileAndLineAndLeavesNoOutput) {
  temp_dir dir;
  // Both outputs exist beforehand, so their absence at the end shows that the failing run removed
  // them, not merely that it wrote nothing.
  write_file(dir / "out.cpp", "from an earlier run");
  write_file(dir / "out.h", "from an earlier run");
  write_file(dir / "good.screen", design_text("|abcd|\n|efgh|\n", "|bbbb|\n|yyyy|\n"));
  write_file(dir / "bad.screen", design_text("|abcd|\n|efgh|\n", "|bbbb|\n|yyzy|\n"));
  std::string command = screengen_path() + " " + (dir / "out.cpp").string() + " " + (dir / "out.h").string() + " " +
                        (dir / "good.screen").string() + " " + (dir / "bad.screen").string() + " 2>" +
                        (dir / "errors").string();
  int status = std::system(command.c_str());
  // The value from std::system is a wait status; the exit code can be taken from it only after a
  // normal exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(testing_support::read_file(dir / "errors"),
            "screengen: " + (dir / "bad.screen").string() + ":10: column 3: U+007A is not a letter of the legend\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.cpp"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.h"));
}

TEST(ScreengenCommand, TwoDesignsOfOneNameAreRefused) {
  temp_dir dir;
  write_file(dir / "a.screen", design_text("|abcd|\n|efgh|\n", "|bbbb|\n|yyyy|\n"));
  // The same file given twice yields two designs called sample, the name on its first line.
  std::string command = screengen_path() + " " + (dir / "out.cpp").string() + " " + (dir / "out.h").string() + " " +
                        (dir / "a.screen").string() + " " + (dir / "a.screen").string() + " 2>/dev/null";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.cpp"));
}

struct damaged_input {
  std::string input;    // screengen's arguments, in a folder of damaged and mistyped files
  std::string message;  // all of standard error
};

TEST(ScreengenCommand, AFileThatCannotBeReadOrWrittenIsNamedWithTheReason) {
  temp_dir dir;
  testing_support::open_to_everyone(dir.path());
  write_file(dir / "GOOD.SCREEN", design_text("|abcd|\n|efgh|\n", "|bbbb|\n|yyyy|\n"));
  write_file(dir / "LOCKED.SCREEN", design_text("|abcd|\n|efgh|\n", "|bbbb|\n|yyyy|\n"));
  // Permission bits do not stop root from reading, so this row depends on the command running as
  // an ordinary user.
  std::filesystem::permissions(dir / "LOCKED.SCREEN", std::filesystem::perms::none);
  write_file(dir / "FOLDER.SCREEN/NOTES", "a folder named like a design");
  write_file(dir / "FULL/NOTES", "the operator's");
  // An empty folder can be deleted by a plain remove call while one with content cannot, so both
  // kinds are used as output names.
  std::filesystem::create_directory(dir / "EMPTY");
  const damaged_input rows[] = {
      {"OUT.CPP OUT.H FOLDER.SCREEN", "screengen: FOLDER.SCREEN: cannot be read: Is a directory\n"},
      {"OUT.CPP OUT.H MISSING.SCREEN", "screengen: MISSING.SCREEN: cannot be read: No such file or directory\n"},
      {"OUT.CPP OUT.H LOCKED.SCREEN", "screengen: LOCKED.SCREEN: cannot be read: Permission denied\n"},
      {"NEW/OUT.CPP NEW/OUT.H GOOD.SCREEN", "screengen: NEW/OUT.H: cannot be written: No such file or directory\n"},
      {"OUT.CPP FULL GOOD.SCREEN", "screengen: FULL: cannot be written: Is a directory\n"},
      {"EMPTY OUT.H GOOD.SCREEN", "screengen: EMPTY: cannot be written: Is a directory\n"},
  };
  for_each_row(rows, [&](const damaged_input& row) {
    // The arguments are relative names resolved in the temporary folder, which keeps the expected
    // messages free of its path.
    const host_testing::program_run run =
        host_testing::run_program(dir.path(), testing_support::as_ordinary_user(screengen_path()) + " " + row.input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, row.message);
    // The rows share one folder, so an output left by one row would also fail those after it.
    EXPECT_FALSE(std::filesystem::exists(dir / "OUT.H"));
    EXPECT_FALSE(std::filesystem::exists(dir / "OUT.CPP"));
    // Outputs named like folders leave the folders as they were.
    EXPECT_EQ(testing_support::read_file(dir / "FULL/NOTES"), "the operator's");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "EMPTY"));
  });
}

// A file size limit (ulimit -f, in blocks of 512 bytes) fails a write: said
// with the file's name, and neither output is left.
TEST(ScreengenCommand, AFileSizeLimitIsAWriteErrorThatLeavesNoOutput) {
  temp_dir dir;
  std::string glyphs, attributes;
  // A full 80 by 25 screen is 4000 bytes of image, well beyond the 512 bytes that the limit below
  // allows.
  for (int row = 0; row < 25; ++row) {
    glyphs += "|" + std::string(80, 'a') + "|\n";
    attributes += "|" + std::string(80, 'b') + "|\n";
  }
  write_file(dir / "FULL.SCREEN", "screen full 80 25\nlegend\nb 1F\nglyphs\n" + glyphs + "attributes\n" + attributes);
  // The limit is set in the same shell, so the program inherits it. Passing it raises SIGXFSZ,
  // which by default kills the process; the exit status of 1 and the message are possible only if
  // that default does not apply.
  const host_testing::program_run run =
      host_testing::run_program(dir.path(), "ulimit -f 1; " + screengen_path() + " OUT.CPP OUT.H FULL.SCREEN");
  EXPECT_EQ(run.status, 1);
  // Searching backwards from position 0 tests for a prefix. It stops at "OUT." because either
  // output may be the one that fails.
  EXPECT_EQ(run.err.rfind("screengen: OUT.", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(": cannot be written: File too large\n"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "OUT.H"));
  EXPECT_FALSE(std::filesystem::exists(dir / "OUT.CPP"));
}

}  // namespace
