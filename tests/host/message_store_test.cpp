// The compiled message layout and the host's reading of it in its language.
#include "host/message_store.h"

#include <gtest/gtest.h>

#include "tests/common/temp_dir.h"

namespace {

mcv_contents two_languages() {
  mcv_contents contents;
  contents.languages = {"English/ANSI", "Deutsch/ANSI"};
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
    EXPECT_EQ(read.options[i].texts, contents.options[i].texts);
  }
}

TEST(McvFormat, RefusesEveryDamagedFile) {
  const std::string bytes = mcv_encode(two_languages());
  mcv_contents read;
  std::string reason;
  for (size_t length = 0; length < bytes.size(); ++length)
    EXPECT_FALSE(mcv_decode(bytes.substr(0, length), read, reason)) << "cut at " << length;
  EXPECT_FALSE(mcv_decode(bytes + "x", read, reason));
  std::string wrong_mark = bytes;
  wrong_mark[0] = 'X';
  EXPECT_FALSE(mcv_decode(wrong_mark, read, reason));
  EXPECT_EQ(reason, "not a compiled message file");
}

struct MessageStore : testing::Test {
  testing_support::temp_dir folder;
  std::string path = (folder / "qelvo.mcv").string();
  void SetUp() override { testing_support::write_file(path, mcv_encode(two_languages())); }
};

TEST_F(MessageStore, ReadsTheHostLanguageWithFallback) {
  message_file file;
  std::string reason;
  ASSERT_TRUE(load_message_file(path, "deutsch/ansi", file, reason));
  EXPECT_TRUE(reason.empty());
  EXPECT_EQ(*message_text(file, 1), "NEIN");
  EXPECT_FALSE(is_yes(message_text(file, 1)));
  EXPECT_EQ(*message_text(file, 2), "QELVO.LOG");  // absent in Deutsch: the first language's
  EXPECT_EQ(message_text(file, 3), nullptr);      // absent everywhere
  EXPECT_EQ(*message_text(file, 4), "");          // present and empty
  EXPECT_EQ(message_text(file, 0), nullptr);
  EXPECT_EQ(message_text(file, 5), nullptr);
}

TEST_F(MessageStore, UnknownLanguageUsesTheFirstAndSaysSo) {
  message_file file;
  std::string reason;
  ASSERT_TRUE(load_message_file(path, "Klingon", file, reason));
  EXPECT_NE(reason.find("Klingon"), std::string::npos);
  EXPECT_TRUE(is_yes(message_text(file, 1)));
}

TEST_F(MessageStore, MissingFileReadsAsEmpty) {
  message_file file;
  std::string reason;
  EXPECT_FALSE(load_message_file((folder / "none.mcv").string(), "English/ANSI", file, reason));
  EXPECT_EQ(message_text(file, 1), nullptr);
  EXPECT_FALSE(is_yes(message_text(file, 1)));
}

TEST(IsYes, FirstLetterAfterBlanks) {
  const std::string yes = " yes", y = "Y", no = "NO", empty;
  EXPECT_TRUE(is_yes(&yes));
  EXPECT_TRUE(is_yes(&y));
  EXPECT_FALSE(is_yes(&no));
  EXPECT_FALSE(is_yes(&empty));
}

}  // namespace
