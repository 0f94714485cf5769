// The compiled message layout and the host's reading of it in its language.
#include "host/message_store.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/common/table.h"
#include "tests/common/temp_dir.h"

namespace {

// Checks the compiled message format at the level of its bytes, and the host's lookup of texts in
// it. Known contents are encoded with mcv_encode, then either decoded directly or written to the
// fixture's file and read through load_message_file and message_text. Both ways share the
// damaged_files table, so a changed decoder message there also changes what the loader is expected
// to say. Options are numbered from 1 in file order, and a null text means that the option has
// none in any language.
mcv_contents two_languages() {
  mcv_contents contents;
  contents.languages = {"English/ANSI", "Deutsch/ANSI"};
  // The options cover a text in both languages, in the first alone, in neither, and an empty one.
  // The BIN text is given its length, 6, because it holds a NUL byte.
  contents.options = {
      {"LOG", {std::string("YES"), std::string("NEIN")}},
      {"LOGFILE", {std::string("QELVO.LOG"), std::nullopt}},
      {"BYE", {std::nullopt, std::nullopt}},
      {"BIN", {std::string("a\0b\n}~", 6), std::string()}},
  };
  return contents;
}

TEST(McvFormat, RoundTripsEveryText) {
  const mcv_contents contents = two_languages();
  mcv_contents read;
  std::string reason;
  ASSERT_TRUE(mcv_decode(mcv_encode(contents), read, reason)) << reason;
  EXPECT_EQ(read.languages, contents.languages);
  ASSERT_EQ(read.options.size(), contents.options.size());
  for (size_t i = 0; i < contents.options.size(); ++i) {
    EXPECT_EQ(read.options[i].name, contents.options[i].name);
    // The texts are compared as optionals, so an absent text read back as an empty one would fail.
    EXPECT_EQ(read.options[i].texts, contents.options[i].texts);
  }
}

TEST(McvFormat, RefusesEveryDamagedFile) {
  const std::string bytes = mcv_encode(two_languages());
  mcv_contents read;
  std::string reason;
  // Every possible cut is tried, from no bytes at all to one byte short; the line after the loop
  // adds the opposite case, one byte too many.
  for (size_t length = 0; length < bytes.size(); ++length)
    EXPECT_FALSE(mcv_decode(bytes.substr(0, length), read, reason)) << "cut at " << length;
  EXPECT_FALSE(mcv_decode(bytes + "x", read, reason));
  std::string wrong_mark = bytes;
  wrong_mark[0] = 'X';
  EXPECT_FALSE(mcv_decode(wrong_mark, read, reason));
  EXPECT_EQ(reason, "not a compiled message file");
}

// Offsets of the header's counts and size field.
constexpr size_t option_count_at = 8, file_size_at = 10;

// Writes the lowest byte first over bytes that are already there, without lengthening the string:
// 101 in two bytes becomes 0x65, 0x00. The caller must make sure that at + width stays inside it.
void put_number(std::string& bytes, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The size field made to match, so that the damage behind it is what is read.
std::string sized(std::string bytes) {
  // The size field takes bytes 10 to 13, so a string shorter than 14 bytes has no room for it and
  // is returned as it is.
  if (bytes.size() >= file_size_at + 4) put_number(bytes, file_size_at, static_cast<uint32_t>(bytes.size()), 4);
  return bytes;
}

// One language, one option: the option record starts at 28, its text length at 32.
std::string one_option() {
  mcv_contents contents;
  contents.languages = {"English/ANSI"};
  // The header fills 14 bytes. The language's 2-byte length and its 12 letters follow, which puts
  // the option at 28; one length byte and the three letters of LOG then lead to 32.
  contents.options = {{"LOG", {std::string("YES")}}};
  return mcv_encode(contents);
}

struct damaged_file {
  const char* input;                        // what is wrong with one_option()'s bytes
  std::string (*damage)(std::string bytes);
  const char* reason;                       // what the decoder says
};

// Rows that change the length pass through sized(), or the decoder would stop at the size check
// and never reach the damage meant. The row cut without its size field leaves that out on purpose,
// to meet the check itself.
const damaged_file damaged_files[] = {
    {"header claims 65,535 options, the first record cut short",
     [](std::string b) { put_number(b, option_count_at, 65535, 2); return sized(b.substr(0, b.size() - 1)); },
     "the header counts 65535 options, more than the file holds"},
    {"first option record cut short", [](std::string b) { return sized(b.substr(0, b.size() - 1)); },
     "option 1 is cut short"},
    {"text length -2", [](std::string b) { put_number(b, 32, 0xFFFFFFFE, 4); return b; }, "option 1 is cut short"},
    {"no mark", [](std::string b) { b[3] = 'X'; return b; }, "not a compiled message file"},
    {"format version 2", [](std::string b) { put_number(b, 4, 2, 2); return b; }, "format version 2 is not known"},
    {"cut without its size field", [](std::string b) { return b.substr(0, b.size() - 1); },
     "the file's size is not the size its header gives"},
    {"no language", [](std::string b) { put_number(b, 6, 0, 2); return b; }, "language count 0 is not 1 to 100"},
    {"101 languages", [](std::string b) { put_number(b, 6, 101, 2); return b; },
     "language count 101 is not 1 to 100"},
    {"language name past the end", [](std::string b) { put_number(b, 14, 200, 2); return b; },
     "language 1 is cut short"},
    {"option name of no letters", [](std::string b) { b[28] = 0; return b; }, "option 1 has a bad name length"},
    {"option name of 9 letters", [](std::string b) { b[28] = 9; return b; }, "option 1 has a bad name length"},
    {"a byte after the last option", [](std::string b) { return sized(b + "x"); }, "bytes after the last option"},
};

TEST(McvFormat, NamesTheDamageAndKeepsNothingOfTheFile) {
  testing_support::for_each_row(damaged_files, [](const damaged_file& row) {
    // The target starts out filled, so finding it empty below proves that a refusal clears it and
    // does not just leave it alone.
    mcv_contents read = two_languages();
    std::string reason;
    EXPECT_FALSE(mcv_decode(row.damage(one_option()), read, reason));
    EXPECT_EQ(reason, row.reason);
    EXPECT_TRUE(read.languages.empty());
    EXPECT_TRUE(read.options.empty());
  });
}

struct MessageStore : testing::Test {
  // The folder must be declared before path, since members are initialised in that order and path
  // is built from it.
  testing_support::temp_dir folder;
  std::string path = (folder / "qelvo.mcv").string();
  void SetUp() override { testing_support::write_file(path, mcv_encode(two_languages())); }
};

TEST_F(MessageStore, ReadsTheHostLanguageWithFallback) {
  message_file file;
  std::string reason;
  // The language is asked for in lower case and still finds Deutsch/ANSI.
  ASSERT_TRUE(load_message_file(path, "deutsch/ansi", file, reason));
  // An empty reason after success means that the language was found; the next test shows a success
  // with a remark.
  EXPECT_TRUE(reason.empty());
  EXPECT_EQ(*message_text(file, 1), "NEIN");
  EXPECT_FALSE(is_yes(message_text(file, 1)));
  EXPECT_EQ(*message_text(file, 2), "QELVO.LOG");  // absent in Deutsch: the first language's
  EXPECT_EQ(message_text(file, 3), nullptr);      // absent everywhere
  EXPECT_EQ(*message_text(file, 4), "");          // present and empty
  // Numbers on either side of 1 to 4 give null, not a fault.
  EXPECT_EQ(message_text(file, 0), nullptr);
  EXPECT_EQ(message_text(file, 5), nullptr);
}

TEST_F(MessageStore, UnknownLanguageUsesTheFirstAndSaysSo) {
  message_file file;
  std::string reason;
  ASSERT_TRUE(load_message_file(path, "Klingon", file, reason));
  // Here reason is a warning beside a true result, so a caller cannot take any text in it for a
  // failure.
  EXPECT_NE(reason.find("Klingon"), std::string::npos);
  EXPECT_TRUE(is_yes(message_text(file, 1)));
}

TEST_F(MessageStore, MissingFileReadsAsEmpty) {
  message_file file;
  std::string reason;
  EXPECT_FALSE(load_message_file((folder / "none.mcv").string(), "English/ANSI", file, reason));
  EXPECT_EQ(message_text(file, 1), nullptr);
  // is_yes accepts null and answers no, so an absent option needs no check before the call.
  EXPECT_FALSE(is_yes(message_text(file, 1)));
}

// A damaged file is refused whole: the operator is told to compile it again,
// and every option reads as absent, as for a missing file.
TEST_F(MessageStore, ADamagedFileIsRefusedWhole) {
  testing_support::for_each_row(damaged_files, [&](const damaged_file& row) {
    testing_support::write_file(path, row.damage(one_option()));
    message_file file;
    std::string reason;
    EXPECT_FALSE(load_message_file(path, "English/ANSI", file, reason));
    // The decoder's reason is wrapped in advice that names the file without its folder and
    // extension.
    EXPECT_EQ(reason, std::string("damaged (") + row.reason + "); run kalmex qelvo to compile it again");
    EXPECT_EQ(message_text(file, 1), nullptr);
    EXPECT_FALSE(is_yes(message_text(file, 1)));
  });
}

// Random damage, with the size field mostly made to match so that the damage
// is met inside the options: every file is read whole or refused whole.
TEST_F(MessageStore, RandomlyDamagedFilesReadWholeOrNotAtAll) {
  const std::string intact = mcv_encode(two_languages());
  // The fixed seed makes each round the same on every run, so a round named in a failure can be
  // repeated.
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = intact;
    const auto changes = static_cast<unsigned>(1 + random() % 3);
    // One to three bytes are overwritten. About a quarter of the new values are 0xFF and the rest
    // 0 to 7, which gives both huge and small numbers when a count or length is hit.
    for (unsigned change = 0; change < changes; ++change)
      bytes[random() % bytes.size()] = static_cast<char>(random() % 4 == 0 ? 0xFF : random() % 8);
    // About one round in four is cut, to at least one byte; the length drawn can also be the full
    // one.
    if (random() % 4 == 0) bytes.resize(random() % bytes.size() + 1);
    if (random() % 4 != 0) bytes = sized(bytes);
    testing_support::write_file(path, bytes);
    message_file file;
    std::string reason;
    SCOPED_TRACE("round " + std::to_string(round));
    // Either result is allowed, since a change may fall inside a text and leave the layout valid.
    if (load_message_file(path, "Deutsch/ANSI", file, reason)) {
      for (const mcv_option& option : file.contents.options)
        EXPECT_EQ(option.texts.size(), file.contents.languages.size());
    } else {
      EXPECT_TRUE(file.contents.options.empty()) << reason;
    }
    // The numbers run past both ends of the four options. Null is accepted for any of them, but a
    // text may come only from an option that was read, so a refused file must give none.
    for (int number = 0; number <= 6; ++number) {
      const std::string* text = message_text(file, number);
      if (text == nullptr) continue;
      EXPECT_GE(number, 1);
      EXPECT_LE(static_cast<size_t>(number), file.contents.options.size());
    }
  }
}

TEST(IsYes, FirstLetterAfterBlanks) {
  const std::string yes = " yes", y = "Y", no = "NO", empty;
  EXPECT_TRUE(is_yes(&yes));
  EXPECT_TRUE(is_yes(&y));
  EXPECT_FALSE(is_yes(&no));
  // An empty text has no first letter and counts as no.
  EXPECT_FALSE(is_yes(&empty));
}

}  // namespace
