// Version texts read with their escapes undone and CRs removed, and written
// back with CR LF and escapes; a text cut at the buffer's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "msgfile/scanner.h"
#include "tests/common/table.h"
#include "tests/msgfile/msg_fixture.h"

using msgfile_testing::drive_c_folder;
using testing_support::for_each_row;

namespace {

class VersionTexts : public ::testing::Test {
 protected:
  void TearDown() override { set_body_buffer_size(16384); }

  // The text of a version whose bytes follow its "{".
  std::string read_text(const std::string& bytes, bool* closed = nullptr) {
    folder_.put("BODY.MSG", bytes);
    dos_file_handle file(dos_fopen("C:\\BODY.MSG", "rb"));
    EXPECT_NE(file, nullptr);
    attach_input(&input_, file.get());
    const bool ended_at_brace = read_body(&input_, scanner.body_buffer);
    if (closed != nullptr) *closed = ended_at_brace;
    return scanner.body_buffer;
  }

  // The bytes write_body gives for text, after the output's block already
  // holds already_waiting bytes.
  std::string written_bytes(const std::string& text, const std::string& already_waiting = "") {
    put_in_buffer(text);
    {
      dos_file_handle file(dos_fopen("C:\\OUT.MSG", "wb"));
      EXPECT_NE(file, nullptr);
      attach_output(&output_, file.get());
      output_write(&output_, already_waiting.data(), already_waiting.size());
      write_body(&output_);
      flush_output(&output_);
    }
    return folder_.get("OUT.MSG");
  }

  static void put_in_buffer(const std::string& text) {
    ASSERT_LT(text.size(), scanner.body_size);
    text.copy(scanner.body_buffer, text.size());
    scanner.body_buffer[text.size()] = '\0';
  }

  drive_c_folder folder_;
  message_input input_;
  message_output output_;
};

struct read_row {
  std::string input;
  std::string text;
  bool closed;
};

TEST_F(VersionTexts, ReadingUndoesEscapesAndDropsCarriageReturns) {
  set_body_buffer_size(16384);
  const read_row rows[] = {
      {"x~}y}", "x}y", true},
      {"~~}", "~", true},
      {"~|~]}", "|]", true},
      {"~a}", "~a", true},
      {"~~~}}", "~}", true},
      {"a~}}rest", "a}", true},
      {"line1\r\nline2}", "line1\nline2", true},
      {"a\rb\r\r}", "ab", true},
      {"~\r}", "~", true},
      {"}", "", true},
      {"unfinished", "unfinished", false},
      {"a~}", "a}", false},
  };
  for_each_row(rows, [&](const read_row& row) {
    bool closed = !row.closed;
    EXPECT_EQ(read_text(row.input, &closed), row.text);
    EXPECT_EQ(closed, row.closed);
  });
  // Kept texts are taken 64 bytes at a time: each case at every place around
  // those steps, with a tail long enough for them, reads the same.
  const std::string tail(100, 't');
  for_each_row(rows, [&](const read_row& row) {
    if (!row.closed) return;
    for (int offset = 0; offset < 140; ++offset) {
      const std::string pad(static_cast<size_t>(offset), 'p');
      EXPECT_EQ(read_text(pad + row.input + tail + "}"), pad + row.text) << "offset " << offset;
    }
  });
}

struct write_row {
  std::string input;
  std::string bytes;
};

TEST_F(VersionTexts, WritingAddsCarriageReturnsAndTildes) {
  set_body_buffer_size(16384);
  const write_row rows[] = {
      {"x}y~", "x~}y~~"},
      {"a|b]", "a|b]"},
      {"line1\nline2\n", "line1\r\nline2\r\n"},
      {"", ""},
  };
  for_each_row(rows, [&](const write_row& row) { EXPECT_EQ(written_bytes(row.input), row.bytes); });
  // A text that runs over the end of the output's block.
  for (int room : {1, 5, 8, 12, 17, 18, 19, 33}) {
    const std::string waiting(static_cast<size_t>(stream_block_size - room), 'w');
    EXPECT_EQ(written_bytes("abcdefghijk}l\nmnopqrstu~", waiting), waiting + "abcdefghijk~}l\r\nmnopqrstu~~") << room;
  }
  // A text that fills the buffer, its specials in the last bytes before the NUL.
  const std::string filler(16383 - 20, 'f');
  EXPECT_EQ(written_bytes(filler + "abcdefghijklmnop}\n~x"), filler + "abcdefghijklmnop~}\r\n~~x");
}

TEST_F(VersionTexts, RoundTripsChangeOnlyLoneTildes) {
  set_body_buffer_size(16384);
  // Kept on purpose: "~a" comes back as "~~a", "~|" as "|".
  EXPECT_EQ(written_bytes(read_text("~a}")), "~~a");
  EXPECT_EQ(written_bytes(read_text("~|}")), "|");
  EXPECT_EQ(written_bytes(read_text("x~}y~~\r\nz}")), "x~}y~~\r\nz");
}

// Escapes and the end of a text split across two of the input's blocks, read
// and skipped: both stop at the same place with the same result.
TEST_F(VersionTexts, EscapesAcrossTheInputsBlocks) {
  set_body_buffer_size(16384);
  const read_row rows[] = {
      {"~}b}", "}b", true}, {"~~}b}", "~", true}, {"~a}", "~a", true}, {"~\r}", "~", true},
      {"~~~}}", "~}", true}, {"}", "", true},    {"~", "~", false},    {"x~", "x~", false},
  };
  // A skipped text first, so that the text read starts in the first block
  // and the second begins within it.
  const auto start_after_skipped_text = [&](dos_file* file) {
    attach_input(&input_, file);
    EXPECT_TRUE(read_body(&input_, nullptr));
  };
  for (int before_the_seam : {1, 2, 3, 8}) {
    const std::string skipped = std::string(static_cast<size_t>(stream_block_size - before_the_seam - 1), 'a') + "}";
    for_each_row(rows, [&](const read_row& row) {
      folder_.put("BODY.MSG", skipped + row.input + (row.closed ? "rest" : ""));
      dos_file_handle file(dos_fopen("C:\\BODY.MSG", "rb"));
      start_after_skipped_text(file.get());
      EXPECT_EQ(read_body(&input_, scanner.body_buffer), row.closed) << before_the_seam;
      EXPECT_EQ(std::string(scanner.body_buffer), row.text) << before_the_seam;
      const int32_t end_of_text = input_tell(&input_);

      dos_file_handle again(dos_fopen("C:\\BODY.MSG", "rb"));
      start_after_skipped_text(again.get());
      EXPECT_EQ(read_body(&input_, nullptr), row.closed) << before_the_seam;
      EXPECT_EQ(input_tell(&input_), end_of_text) << before_the_seam;
    });
  }
}

// A skipped text is searched 64 bytes at a time: runs of tildes before a "}"
// at every place around those steps, odd and even, end where reading ends.
TEST_F(VersionTexts, SkippingEndsWhereReadingEnds) {
  set_body_buffer_size(16384);
  for (int offset = 0; offset < 140; ++offset) {
    for (int run = 0; run <= 5; ++run) {
      const std::string bytes = std::string(static_cast<size_t>(offset), 'a') + std::string(static_cast<size_t>(run), '~') +
                                "}~~" + std::string(70, 'b') + "}rest";
      read_text(bytes);
      const int32_t end_of_text = input_tell(&input_);
      dos_file_handle again(dos_fopen("C:\\BODY.MSG", "rb"));
      attach_input(&input_, again.get());
      EXPECT_TRUE(read_body(&input_, nullptr));
      EXPECT_EQ(input_tell(&input_), end_of_text) << "offset " << offset << ", run " << run;
    }
  }
}

// copy_version against load_version and write_body on a text at offset of
// bytes: the same output and the same place in the file after it.
class CopiedVersions : public VersionTexts {
 protected:
  void expect_copy_as_read_and_written(const std::string& bytes, int32_t offset) {
    folder_.put("BODY.MSG", bytes);
    const run copied = run_on_text([&](message_input* input, message_output* output) {
      copy_version(input, offset, output);
    });
    const run read_and_written = run_on_text([&](message_input* input, message_output* output) {
      load_version(input, offset);
      write_body(output);
    });
    const std::string shown = ::testing::PrintToString(bytes.substr(0, 300));
    EXPECT_EQ(copied.output, read_and_written.output) << "text at " << offset << " of " << shown;
    EXPECT_EQ(copied.end, read_and_written.end) << "text at " << offset << " of " << shown;
  }

 private:
  struct run {
    std::string output;
    int32_t end;  // place in the file after the text
  };

  template <typename Action>
  run run_on_text(Action action) {
    int32_t end = 0;
    {
      dos_file_handle in(dos_fopen("C:\\BODY.MSG", "rb"));
      dos_file_handle out(dos_fopen("C:\\OUT.MSG", "wb"));
      EXPECT_NE(in, nullptr);
      attach_input(&input_, in.get());
      attach_output(&output_, out.get());
      action(&input_, &output_);
      flush_output(&output_);
      end = input_tell(&input_);
    }
    return {folder_.get("OUT.MSG"), end};
  }
};

TEST_F(CopiedVersions, WriteWhatReadingAndWritingWould) {
  set_body_buffer_size(16384);
  // Texts whose bytes come back as they are and texts that change, at every
  // place of the 64-byte steps and over the edge of one.
  std::vector<std::string> texts = {
      "plain words}",      "a~}b~~c\r\nd}", "~}~}~}}",   "\r\n}",    "\r}",    "\n}",       "a\n\r}",
      "~|x}",              "~]}",            "~a}",       "~\r\n}",  std::string("x\0y}", 4),  "~~~}}",     "~",
      "unfinished \r\n", "|]{,}",          "~~\r\n~}}", "\r\r\n}", "}",       "\r\n\n}",
  };
  // Windows that change at every byte: they grow up to twice their bytes or
  // shrink to nothing.
  std::string lone_tildes, spread_line_ends, tildes_dropped, line_ends_dropped;
  for (int i = 0; i < 65; ++i) {
    lone_tildes += "~a";
    spread_line_ends += "\n~a";
    tildes_dropped += "~|";
    line_ends_dropped += "~]\r";
  }
  texts.insert(texts.end(), {std::string(130, '\n'), lone_tildes, spread_line_ends, std::string(130, '\r'),
                             tildes_dropped, line_ends_dropped});
  const std::string tail(100, 't');
  for (const std::string& text : texts) {
    for (int offset = 0; offset < 70; ++offset) {
      const std::string pad(static_cast<size_t>(offset), 'p');
      expect_copy_as_read_and_written("{" + pad + text + tail + "}", 1);
      expect_copy_as_read_and_written("{" + pad + text, 1);
    }
  }
  // Random texts of the characters that matter.
  std::mt19937 random(7);
  const std::string alphabet("~~}}\r\n\n\r|]\0ab", 13);
  for (int i = 0; i < 1000; ++i) {
    std::string text(random() % 300, ' ');
    for (char& c : text) c = (random() % 4 == 0) ? alphabet[random() % alphabet.size()] : 'a';
    expect_copy_as_read_and_written("x {" + text + "},{next}", 3);
  }
}

TEST_F(CopiedVersions, WriteWhatReadingAndWritingWouldAcrossBlocksAndAtTheCut) {
  set_body_buffer_size(16384);
  // A text over the seam of the input's blocks, its specials at each place by it.
  const std::string clean = "one~}two~~\r\nthree}four\r\n";
  for (int before_the_seam = 0; before_the_seam < 140; ++before_the_seam) {
    const int32_t offset = stream_block_size - before_the_seam;
    const std::string lead(static_cast<size_t>(offset), 'l');
    expect_copy_as_read_and_written(lead + clean + std::string(200, 'c') + "}", offset);
    expect_copy_as_read_and_written(lead + "~|" + clean + "}", offset);
  }
  // Texts that reading cuts at 16,383 characters: the cut falls on plain
  // characters, inside an escape and inside a CR LF.
  for (int length = 16380; length <= 16386; ++length) {
    const std::string plain(static_cast<size_t>(length), 'a');
    expect_copy_as_read_and_written(plain + "}", 0);
    expect_copy_as_read_and_written(plain.substr(3) + "~}~~}", 0);
    expect_copy_as_read_and_written(plain.substr(3) + "\r\n\r\n}", 0);
  }
  // Lines whose CRs reading drops: the cut at 16,383 characters lies some
  // 2,300 bytes further on, at each place of a line.
  std::string lines;
  while (lines.size() < 18800) lines += "abcdef\r\n";
  for (size_t length = 18715; length <= 18731; ++length) expect_copy_as_read_and_written(lines.substr(0, length) + "}", 0);
}

// What load_version and write_body give for the text at offset of bytes,
// worked out one character at a time as the format's rules say, and where
// the file stands after the text.
struct by_the_rules {
  std::string output;
  int32_t end;
};

by_the_rules read_and_written_by_the_rules(const std::string& bytes, size_t offset, size_t room) {
  std::string text;  // what reading stores, before the cut
  size_t at = offset;
  bool escaping = false;
  for (; at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (!escaping && c == '}') {
      ++at;
      break;
    }
    if (escaping) {
      escaping = false;
      if (c == '~' || c == '}' || c == '|' || c == ']') {
        text.back() = c;  // the tilde stands for nothing
        continue;
      }
    } else if (c == '~') {
      escaping = true;
    }
    if (c != '\r') text += c;
  }
  text.resize(std::min(text.size(), room));
  text.resize(std::min(text.size(), text.find('\0')));  // writing stops at a NUL
  std::string output;
  for (const char c : text) {
    if (c == '\n') output += '\r';
    if (c == '}' || c == '~') output += '~';
    output += c;
  }
  return {output, static_cast<int32_t>(at)};
}

// copy_version and the old way, load_version and write_body, on random texts
// of the characters that reading or writing changes, against the rules.
class TextsByTheRules : public VersionTexts {
 protected:
  // A text of specials with a lead of plain bytes, so that its specials
  // start at that place of the 64-byte steps.
  std::string random_text(size_t lead) {
    static const std::string alphabet("~~~}|]\r\r\n\n\0aaaa", 15);
    std::string text(lead, 'p');
    const size_t length = random_() % 160;
    for (size_t i = 0; i < length; ++i) text += alphabet[random_() % alphabet.size()];
    return text + "}";
  }

  // Both ways on each text of bytes at offsets: the same output and the same
  // place in the file after it as the rules.
  void expect_as_the_rules_say(const std::string& bytes, const std::vector<int32_t>& offsets) {
    folder_.put("BODY.MSG", bytes);
    dos_file_handle in(dos_fopen("C:\\BODY.MSG", "rb"));
    dos_file_handle out(dos_fopen("C:\\OUT.MSG", "wb"));
    ASSERT_NE(in, nullptr);
    attach_input(&input_, in.get());
    attach_output(&output_, out.get());
    fill_input(&input_);  // the first block from the file's start, so that texts run over its end
    for (const int32_t offset : offsets) {
      const by_the_rules expected = read_and_written_by_the_rules(bytes, static_cast<size_t>(offset), scanner.body_size - 1u);
      const std::string shown = ::testing::PrintToString(bytes.substr(static_cast<size_t>(offset), 200));
      copy_version(&input_, offset, &output_);
      EXPECT_EQ(output_taken(), expected.output) << "copied, text at " << offset << ": " << shown;
      EXPECT_EQ(input_tell(&input_), expected.end) << "copied, text at " << offset << ": " << shown;
      load_version(&input_, offset);
      write_body(&output_);
      EXPECT_EQ(output_taken(), expected.output) << "read and written, text at " << offset << ": " << shown;
      EXPECT_EQ(input_tell(&input_), expected.end) << "read and written, text at " << offset << ": " << shown;
    }
  }

 private:
  // What waits in the output's block; texts are short enough not to fill it.
  std::string output_taken() {
    std::string waiting(output_.block, static_cast<size_t>(output_.length));
    output_.length = 0;
    return waiting;
  }

  std::mt19937 random_{11};
};

TEST_F(TextsByTheRules, AtEveryPlaceOfTheStepsAndAtTheCut) {
  // 16,383 characters, and buffers that cut texts in the first 64 bytes,
  // on their edge and in the next ones.
  for (const uint16_t size : std::initializer_list<uint16_t>{16384, 1, 2, 40, 64, 65, 66, 130}) {
    set_body_buffer_size(size);
    std::string bytes = "x";
    std::vector<int32_t> offsets;
    for (size_t lead = 0; lead < 64; ++lead) {
      for (int i = 0; i < 6; ++i) {
        bytes += "{";
        offsets.push_back(static_cast<int32_t>(bytes.size()));
        bytes += random_text(lead);
      }
    }
    expect_as_the_rules_say(bytes, offsets);
  }
}

TEST_F(TextsByTheRules, OverTheSeamOfTheInputsBlocks) {
  set_body_buffer_size(16384);
  // The seam falls among the text's plain lead or among its specials.
  for (int32_t before_the_seam = 0; before_the_seam < 160; ++before_the_seam) {
    const int32_t offset = stream_block_size - before_the_seam;
    std::string bytes(static_cast<size_t>(offset - 1), 'l');
    bytes += "{" + random_text(static_cast<size_t>(before_the_seam) / 2) + std::string(200, 't');
    expect_as_the_rules_say(bytes, {offset});
  }
}

// A copy that comes when the output's block is all but full: the bytes of
// changed windows by its end go out whole and in order.
TEST_F(TextsByTheRules, ByTheEndOfTheOutputsBlock) {
  set_body_buffer_size(16384);
  for (int32_t room = 0; room < 200; room += 3) {
    const std::string bytes = "{" + random_text(0) + random_text(0) + std::string(200, 't');
    folder_.put("BODY.MSG", bytes);
    const std::string waiting(static_cast<size_t>(stream_block_size - room), 'w');
    {
      dos_file_handle in(dos_fopen("C:\\BODY.MSG", "rb"));
      dos_file_handle out(dos_fopen("C:\\OUT.MSG", "wb"));
      ASSERT_NE(in, nullptr);
      attach_input(&input_, in.get());
      attach_output(&output_, out.get());
      output_write(&output_, waiting.data(), waiting.size());
      copy_version(&input_, 1, &output_);
      flush_output(&output_);
    }
    const by_the_rules expected = read_and_written_by_the_rules(bytes, 1, 16383);
    EXPECT_EQ(folder_.get("OUT.MSG"), waiting + expected.output) << "room " << room << ": " << ::testing::PrintToString(bytes);
  }
}

TEST_F(VersionTexts, ALongTextIsCutAtTheBufferSize) {
  set_body_buffer_size(8);  // seven characters and the NUL
  bool closed = false;
  EXPECT_EQ(read_text("abcdefghij}next", &closed), "abcdefg");
  EXPECT_TRUE(closed);
  // Escapes past the cut neither shorten nor overwrite the kept text.
  EXPECT_EQ(read_text("abcdefg~}~~h}"), "abcdefg");
  EXPECT_EQ(read_text("abcdef~}gh}"), "abcdef}");
}

}  // namespace
