// Whether two version texts read the same, told mostly from their bytes: it
// must say what reading both and comparing the texts says, and leave both
// files where they were.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "msgfile/scanner.h"
#include "tests/common/table.h"
#include "tests/msgfile/msg_fixture.h"

using msgfile_testing::drive_c_folder;
using testing_support::for_each_row;

namespace {

class ComparedVersions : public ::testing::Test {
 protected:
  void SetUp() override { set_body_buffer_size(16384); }
  void TearDown() override { set_body_buffer_size(16384); }

  // Each text becomes "{text}" in its file, the last of a file without its "}".
  void put_texts(const std::vector<std::string>& a_texts, const std::vector<std::string>& b_texts) {
    put_file("A.MSG", a_texts, &a_offsets_);
    put_file("B.MSG", b_texts, &b_offsets_);
    a_file_.reset(dos_fopen("C:\\A.MSG", "rb"));
    b_file_.reset(dos_fopen("C:\\B.MSG", "rb"));
    ASSERT_NE(a_file_, nullptr);
    ASSERT_NE(b_file_, nullptr);
    attach_input(&a_, a_file_.get());
    attach_input(&b_, b_file_.get());
  }

  // Text i of A against text j of B, checked against reading both.
  bool match(size_t i, size_t j) {
    std::vector<char> a_text(scanner.body_size), b_text(scanner.body_size);
    input_seek(&a_, 1);
    input_seek(&b_, 2);
    const bool matched = version_texts_match(&a_, a_offsets_[i], &b_, b_offsets_[j], a_text.data(), b_text.data());
    EXPECT_EQ(input_tell(&a_), 1);
    EXPECT_EQ(input_tell(&b_), 2);
    load_version(&a_, a_offsets_[i]);
    const std::string a_read = scanner.body_buffer;
    load_version(&b_, b_offsets_[j]);
    EXPECT_EQ(matched, a_read == scanner.body_buffer);
    return matched;
  }

  template <typename Rows>
  void expect_pairs(const Rows& rows) {
    for_each_row(rows, [&](const auto& row) {
      put_texts({row.a, "z"}, {row.b, "z"});
      EXPECT_EQ(match(0, 0), row.same);
    });
  }

 private:
  void put_file(const char* name, const std::vector<std::string>& texts, std::vector<int32_t>* offsets) {
    std::string bytes;
    offsets->clear();
    for (size_t i = 0; i < texts.size(); ++i) {
      bytes += "{";
      offsets->push_back(static_cast<int32_t>(bytes.size()));
      bytes += texts[i] + (i + 1 < texts.size() ? "}\r\n" : "");
    }
    folder_.put(name, bytes);
  }

  drive_c_folder folder_;
  dos_file_handle a_file_, b_file_;
  message_input a_, b_;
  std::vector<int32_t> a_offsets_, b_offsets_;
};

struct pair_row {
  const char* input;  // what the pair shows
  std::string a;
  std::string b;
  bool same;
};

TEST_F(ComparedVersions, TellTextsThatReadTheSame) {
  const pair_row rows[] = {
      {"equal bytes", "a~}b\r\nc", "a~}b\r\nc", true},
      {"escapes written or not", "a~|b~]c", "a|b]c", true},
      {"CR LF or LF", "x\r\ny\r", "x\ny", true},
      {"a lone tilde or a doubled one", "a~b", "a~~b", true},
      {"an escaped brace or a brace", "~}x", "}x", false},
      {"one text shorter", "ab", "a", false},
      {"a bar after a tilde or alone", "~|x", "|y", false},
      {"past a NUL", std::string("a\0x", 3), std::string("a\0y", 3), true},
      {"a NUL against the end", std::string("a\0x", 3), "a", true},
  };
  expect_pairs(rows);
  // A text the end of the file closes against the same text closed by its "}".
  put_texts({"abc", "tail"}, {"abc"});
  EXPECT_TRUE(match(0, 0));
}

TEST_F(ComparedVersions, TellTextsThatReadTheSameAsFarAsReadingHoldsThem) {
  set_body_buffer_size(8);  // seven characters and the NUL
  const pair_row rows[] = {
      {"apart after seven", "abcdefgX", "abcdefgY", true},
      {"apart at the seventh", "abcdefX", "abcdefY", false},
      {"an escape at the cut", "abcdef~}X", "abcdef~}Y", true},
      {"CRs before the cut", "ab\r\r\r\rcdeX", "ab\r\r\r\rcdeY", false},
      {"CRs up to the cut", "abcdefg\r\rX", "abcdefg\r\rY", true},
  };
  expect_pairs(rows);
}

// Pairs that share a beginning and then go apart by a character or two, in
// the bytes that matter, under a short and the merge's own text limit.
TEST_F(ComparedVersions, SayWhatReadingBothSaysOnRandomPairs) {
  std::mt19937 random(11);
  const std::string alphabet("~~}}||]]\r\r\n\0ab", 14);
  const auto random_text = [&](size_t length) {
    std::string text(length, 'a');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    return text;
  };
  for (const uint16_t body_size : {uint16_t{8}, uint16_t{16384}}) {
    set_body_buffer_size(body_size);
    std::vector<std::string> a_texts, b_texts;
    for (int pair = 0; pair < 3000; ++pair) {
      const std::string shared = random_text(random() % 12);
      a_texts.push_back(shared + random_text(random() % 3));
      b_texts.push_back(shared + random_text(random() % 3));
    }
    put_texts(a_texts, b_texts);
    int same = 0;
    for (size_t pair = 0; pair < a_texts.size(); ++pair) {
      same += match(pair, pair) ? 1 : 0;
      if (HasFailure()) {
        ADD_FAILURE() << ::testing::PrintToString(a_texts[pair]) << " against " << ::testing::PrintToString(b_texts[pair]);
        return;
      }
    }
    // Both answers come up often enough to mean something.
    EXPECT_GT(same, 300);
    EXPECT_LT(same, 2700);
  }
}

}  // namespace
