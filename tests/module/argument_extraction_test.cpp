// _GETARGVALUE, _STRCLIP and _STRPRECLIP, called by their exported names.
#include <cstring>
#include <optional>

#include "tests/common/table.h"
#include "tests/module/module_fixture.h"

using testing_support::for_each_row;

namespace {

using ArgumentExtractionTest = module_test;

// Bytes the tests put into an output buffer beforehand, to see which ones the call wrote.
constexpr char untouched = '#';
constexpr std::size_t buffer_room = 32;

struct lookup {
  std::string input;  // the text to search
  std::string key;
  int16_t buffer_size;
  int value_offset;                   // -1: null result
  std::optional<std::string> buffer;  // what the buffer holds; nullopt: left as it was
};

TEST_F(ArgumentExtractionTest, FindsTheValueAndCopiesItCutAndTrimmed) {
  const lookup rows[] = {
      {"IV=YES SC=GOLD", "SC=", 16, 10, "GOLD"},
      {"SC=", "SC=", 16, -1, std::nullopt},
      {"IV=YES SC=", "SC=", 16, -1, std::nullopt},
      {"IV=YES", "SC=", 16, -1, std::nullopt},
      {"A=1,B=2", "A=", 16, 2, "1"},
      {"SC= GOLD", "SC=", 16, 3, ""},
      {"sc=gold", "SC=", 16, 3, "gold"},
      {"SC=gold", "sc=", 16, 3, "gold"},
      {"XIV=YES", "IV=", 16, 4, "YES"},
      {"SC=A SC=B", "SC=", 16, 3, "A"},
      // The value is cut to size - 1 first; the comma and blank cuts come after.
      {"SC=GOLDENSTARCLASS", "SC=", 5, 3, "GOLD"},
      {"SC=AB,CDEF", "SC=", 4, 3, "AB"},
      {"SC=ABC DEF", "SC=", 4, 3, "ABC"},
      {"SC=ABCDEFGHIJKLMNOPQRST", "SC=", 16, 3, "ABCDEFGHIJKLMNO"},
      // Trimmed at the end, then at the start, each with its own set.
      {"SC=\tGOLD\t", "SC=", 16, 3, "GOLD"},
      {"SC=~~AB~", "SC=", 16, 3, "AB~"},
      {"SC=\xE9T\xE9", "SC=", 16, 3, "T"},
      {"SC=\x7F" "AB\x7F", "SC=", 16, 3, "AB\x7F"},
      {"K\xE9=\xFF" "A", "K\xC9=", 16, -1, std::nullopt},
      {"K\xE9=\xFF" "A", "K\xE9=", 16, 3, "A"},
      // Without a buffer size nothing is copied, but the value is still found.
      {"SC=GOLD", "SC=", 0, 3, std::nullopt},
      {"SC=GOLD", "SC=", -1, 3, std::nullopt},
      {"SC=GOLD", "SC=", 1, 3, ""},
      // Empty text or key: null.
      {"", "SC=", 16, -1, std::nullopt},
      {"SC=GOLD", "", 16, -1, std::nullopt},
  };
  for_each_row(rows, [&](const lookup& r) {
    std::string key = r.key;
    char buffer[buffer_room];
    std::memset(buffer, untouched, sizeof buffer);
    const char* value = qelvo.get_arg_value(r.input.c_str(), key.data(), buffer, r.buffer_size);
    EXPECT_EQ(value == nullptr ? -1 : value - r.input.c_str(), r.value_offset);
    if (r.buffer) {
      EXPECT_EQ(std::string(buffer), *r.buffer);
      // Exactly buffer-size bytes are written, and the last of them is always a NUL.
      const std::size_t size = static_cast<std::size_t>(r.buffer_size);
      EXPECT_EQ(buffer[size - 1], '\0');
      EXPECT_EQ(buffer[size], untouched);
    } else {
      EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, untouched));
    }
  });
}

TEST_F(ArgumentExtractionTest, UpperCasesTheCallersKeyUnlessTextOrKeyIsEmpty) {
  struct row {
    std::string input;
    std::string key_after;
  };
  const row rows[] = {{"sc=gold", "SC="}, {"iv=yes", "SC="}, {"", "sc="}};
  for_each_row(rows, [&](const row& r) {
    std::string key = "sc=";
    qelvo.get_arg_value(r.input.c_str(), key.data(), nullptr, 0);
    EXPECT_EQ(key, r.key_after);
  });
}

TEST_F(ArgumentExtractionTest, WorkingCopyGrowsToTheLengthPlus20) {
  struct row {
    std::size_t input;  // length of the text searched
    std::vector<std::string> allocator_calls;
  };
  const row rows[] = {
      {10, {"host_alloc(30, block0)"}},
      {29, {}},
      {30, {"host_free(block0)", "host_alloc(50, block1)"}},
      {5, {}},
  };
  for_each_row(rows, [&](const row& r) {
    recorder.calls.clear();
    const std::string text = "SC=" + std::string(r.input - 3, 'G');
    std::string key = "SC=";
    char buffer[16];
    ASSERT_EQ(qelvo.get_arg_value(text.c_str(), key.data(), buffer, sizeof buffer), text.c_str() + 3);
    EXPECT_EQ(recorder.calls, r.allocator_calls);
  });
}

// A 16-bit capacity would wrap from 65,516 characters on and the copy would overrun.
TEST_F(ArgumentExtractionTest, TextsOfAnyLengthAreSearchedWhole) {
  struct row {
    std::size_t input;  // length of the text, whose last item is SC=VALUE
  };
  const row rows[] = {{65515}, {65516}, {65535}, {65536}, {70000}, {200000}};
  for_each_row(rows, [&](const row& r) {
    reload_module();
    const std::string tail = " SC=VALUE";
    const std::string text = std::string(r.input - tail.size(), '\xB0') + tail;
    std::string key = "SC=";
    char buffer[16];
    const char* value = qelvo.get_arg_value(text.c_str(), key.data(), buffer, sizeof buffer);
    EXPECT_EQ(value, text.c_str() + r.input - 5);
    EXPECT_STREQ(buffer, "VALUE");
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"host_alloc(" + std::to_string(r.input + 20) + ", block0)"});
  });
}

struct trim {
  std::string input;
  std::string trimmed;
};

TEST_F(ArgumentExtractionTest, StrclipTrimsControlsBlanksAndHighCodesAtTheEnd) {
  const trim rows[] = {
      {"AB \t\r\n", "AB"},     {"AB~", "AB~"},          {"   ", ""},
      {"", ""},                {"AB\x7F", "AB\x7F"},    {"AB\xFF\x80 ", "AB"},
      {" {AB} ", " {AB}"},     {"A B", "A B"},
      // Long texts are trimmed at their real end, never at a wrapped 16-bit index.
      {std::string(40000, 'A') + "  ", std::string(40000, 'A')},
      {" " + std::string(65536, 'A'), " " + std::string(65536, 'A')},
  };
  for_each_row(rows, [&](const trim& r) {
    std::string text = r.input;
    qelvo.clip(text.data());
    EXPECT_EQ(std::string(text.c_str()), r.trimmed);
  });
}

TEST_F(ArgumentExtractionTest, StrpreclipTrimsControlsBlanksAndBracesAndUpAtTheStart) {
  const trim rows[] = {
      {"  ~AB", "AB"},          {"AB", "AB"},       {" \t ", ""},
      {"", ""},                 {"{|}~\x7F" "AB", "AB"},
      {"\x80\xFF" "AB ", "AB "}, {"A B", "A B"},    {" A\x7F", "A\x7F"},
  };
  for_each_row(rows, [&](const trim& r) {
    std::string text = r.input;
    qelvo.preclip(text.data());
    EXPECT_EQ(std::string(text.c_str()), r.trimmed);
  });
}

}  // namespace
