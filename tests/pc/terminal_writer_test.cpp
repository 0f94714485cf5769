// The terminal writer: its bytes, played on a small terminal model, give the
// cells of screen memory; unchanged screens send nothing; colours, glyphs and
// cursor shapes come out as the terminal expects them.
#include "platform/pc/terminal_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/pc/cp437.h"
#include "tests/common/table.h"

using testing_support::for_each_row;

namespace {

// The first flag chooses the bright codes 90 to 97 over bold plus 30 to 37; the second, off here,
// chooses the Linux console's own cursor sequences.
constexpr terminal_options sixteen = {true, false};

// Plays the writer's bytes: cursor moves, SGR, UTF-8 glyphs, cursor sequences.
struct terminal_model {
  uint8_t cells[pc_screen_bytes] = {};
  int row = 0, column = 0;
  uint8_t attribute = 0x07;
  bool cursor_visible = true;
  int cursor_style = 0;  // DECSCUSR number

  // ANSI counts red as 1 and blue as 4, the PC the other way round, so bits 0 and 2 change places
  // and green stays: ANSI 6 (cyan) becomes PC 3.
  static int ansi_to_pc(int color) { return ((color & 1) << 2) | (color & 2) | ((color & 4) >> 2); }

  // Codes act from left to right on the attribute left by earlier ones: 0;93;41 takes it through
  // 0x07 and 0x0E to 0x4E. Codes 30 to 37 leave bit 3 alone, so that a bold sent before them
  // survives; 40 to 47 leave the blink bit.
  void sgr(const std::vector<int>& values) {
    for (int value : values) {
      if (value == 0) attribute = 0x07;
      else if (value == 1) attribute |= 0x08;
      else if (value == 5) attribute |= 0x80;
      else if (value >= 30 && value <= 37) attribute = static_cast<uint8_t>((attribute & 0xF8) | ansi_to_pc(value - 30));
      else if (value >= 90 && value <= 97) attribute = static_cast<uint8_t>((attribute & 0xF0) | 0x08 | ansi_to_pc(value - 90));
      else if (value >= 40 && value <= 47) attribute = static_cast<uint8_t>((attribute & 0x8F) | ansi_to_pc(value - 40) << 4);
      else ADD_FAILURE() << "unexpected SGR " << value;
    }
  }

  // Searches upward, so where two codes share a glyph the lower one is given: a blank comes back
  // as 0x00 even if the screen held 0x20.
  uint8_t cp437_of(char32_t code_point) {
    for (int code = 0; code < 256; ++code) {
      if (cp437_to_unicode(static_cast<uint8_t>(code)) == code_point) return static_cast<uint8_t>(code);
    }
    ADD_FAILURE() << "no code page 437 glyph for U+" << std::hex << static_cast<unsigned>(code_point);
    return '?';
  }

  // Position, attribute and cursor state carry over between calls, as on a real terminal, so
  // successive updates can be played one by one. A failed ASSERT ends only this call.
  void play(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      const auto byte = static_cast<uint8_t>(bytes[at]);
      if (byte == 0x1B) {
        ASSERT_LT(at + 1, bytes.size());
        ASSERT_EQ(bytes[at + 1], '[');
        // Parameters and the blank in "2 q" lie below 0x40, so the first byte from 0x40 to 0x7E
        // ends the sequence.
        size_t end = at + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        ASSERT_LT(end, bytes.size());
        const std::string body = bytes.substr(at + 2, end - at - 2);
        const char final = bytes[end];
        std::vector<int> values;
        // Private sequences are matched as text further down; std::stoi would throw on their
        // question mark.
        if (body.empty() || body[0] != '?') {
          size_t p = 0;
          // Going on while p equals the size makes an empty body give one 0, the SGR default.
          // 13;41 gives 13 with p at 0, 41 with p at 3, and ends with p at 6.
          while (p <= body.size()) {
            size_t q = body.find(';', p);
            if (q == std::string::npos) q = body.size();
            values.push_back(q > p ? std::stoi(body.substr(p, q - p)) : 0);
            p = q + 1;
          }
        }
        if (final == 'H') {
          row = values.at(0) - 1;
          column = values.at(1) - 1;
        } else if (final == 'm') {
          sgr(values);
        } else if (final == 'q') {
          cursor_style = values.at(0);
        } else if (body + final == "?25l") {
          cursor_visible = false;
        } else if (body + final == "?25h") {
          cursor_visible = true;
        } else {
          ADD_FAILURE() << "unexpected sequence " << body << final;
        }
        at = end + 1;
        continue;
      }
      // The lead byte gives the length and the top bits, each following byte six more: E2 96 88
      // goes through 0x2 and 0x96 to 0x2588.
      char32_t code_point = byte;
      int size = 1;
      if (byte >= 0xE0) {
        code_point = byte & 0x0F;
        size = 3;
      } else if (byte >= 0xC0) {
        code_point = byte & 0x1F;
        size = 2;
      }
      for (int i = 1; i < size; ++i) code_point = code_point << 6 | (static_cast<uint8_t>(bytes[at + i]) & 0x3F);
      at += static_cast<size_t>(size);
      // After column 79 the column stands at 80 and no wrap is modelled, so a further glyph
      // without a cursor move fails here.
      ASSERT_TRUE(row >= 0 && row < 25 && column >= 0 && column < 80) << row << "," << column;
      cells[(row * 80 + column) * 2] = cp437_of(code_point);
      cells[(row * 80 + column) * 2 + 1] = attribute;
      column += 1;
    }
  }
};

terminal_target target_of(const uint8_t* cells, uint8_t row = 0, uint8_t column = 0, uint16_t type = 0x0607) {
  return {cells, row, column, static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type & 0xFF), 3};
}

std::vector<uint8_t> blank_screen() {
  std::vector<uint8_t> cells(pc_screen_bytes);
  for (int cell = 0; cell < 2000; ++cell) {
    cells[cell * 2] = ' ';
    cells[cell * 2 + 1] = 0x07;
  }
  return cells;
}

TEST(TerminalWriter, BytesPlayedBackGiveTheScreen) {
  std::mt19937 random(7);
  std::vector<uint8_t> cells(pc_screen_bytes);
  for (uint8_t& byte : cells) byte = static_cast<uint8_t>(random());
  // View and model both live through all rounds: the unknown view forces a full paint first, later
  // rounds send differences, and a changed cell wrongly skipped stays stale in the model and is
  // caught.
  terminal_view view = unknown_terminal_view();
  terminal_model model;
  for (int round = 0; round < 40; ++round) {
    std::string out;
    encode_screen_changes(target_of(cells.data(), static_cast<uint8_t>(round % 25), 3), sixteen, view, out);
    model.play(out);
    for (int cell = 0; cell < 2000; ++cell) {
      // 0x00 and 0x20 are both a blank: the glyph is compared, and the attribute.
      ASSERT_EQ(cp437_to_unicode(model.cells[cell * 2]), cp437_to_unicode(cells[cell * 2])) << "round " << round;
      ASSERT_EQ(model.cells[cell * 2 + 1], cells[cell * 2 + 1]) << "round " << round << " cell " << cell;
    }
    EXPECT_EQ(model.row, round % 25);
    EXPECT_EQ(model.column, 3);
    // Change a few runs: single cells, a row's end, a gap of three unchanged cells.
    for (int change = 0; change < 1 + round % 5; ++change) {
      const int cell = static_cast<int>(random() % 2000);
      cells[cell * 2] = static_cast<uint8_t>(random());
      cells[cell * 2 + 1] = static_cast<uint8_t>(random());
    }
    // Flipping the lowest bit changes the code whatever value it holds. Columns 11 to 13 are the
    // gap, which the writer may reprint or jump over.
    cells[(round % 25 * 80 + 79) * 2] ^= 1;
    cells[(round % 25 * 80 + 10) * 2] ^= 1;
    cells[(round % 25 * 80 + 14) * 2] ^= 1;
  }
}

TEST(TerminalWriter, UnchangedScreenSendsNothing) {
  const std::vector<uint8_t> cells = blank_screen();
  terminal_view view = unknown_terminal_view();
  std::string out;
  encode_screen_changes(target_of(cells.data(), 4, 9), sixteen, view, out);
  EXPECT_GT(out.size(), 2000u);
  out.clear();
  encode_screen_changes(target_of(cells.data(), 4, 9), sixteen, view, out);
  EXPECT_EQ(out, "");
}

TEST(TerminalWriter, OneChangedCellIsOneMoveAndOneGlyph) {
  std::vector<uint8_t> cells = blank_screen();
  terminal_view view = unknown_terminal_view();
  std::string out;
  // With the cursor hidden no closing move to its place is expected, and this first paint has
  // already hidden it, so the second output is the cell alone.
  encode_screen_changes(target_of(cells.data(), 0, 0, 0x2000), sixteen, view, out);
  cells[(12 * 80 + 40) * 2] = 0xDB;
  out.clear();
  encode_screen_changes(target_of(cells.data(), 0, 0, 0x2000), sixteen, view, out);
  EXPECT_EQ(out, "\x1b[13;41H\xe2\x96\x88");
}

struct attribute_row {
  int input;
  const char* sixteen_colors;
  const char* eight_colors;
};

TEST(TerminalWriter, AttributesInAnsiOrder) {
  // 0x1C is bright red (8 + 4) on blue (1): red is ANSI 1, giving 91 or bold plus 31, and blue is
  // ANSI 4, giving 44. In 0x9F bit 7 adds the blink code 5 at the end.
  const attribute_row rows[] = {
      {0x07, "\x1b[0;37;40m", "\x1b[0;37;40m"},       {0x1C, "\x1b[0;91;44m", "\x1b[0;1;31;44m"},
      {0x4E, "\x1b[0;93;41m", "\x1b[0;1;33;41m"},     {0x70, "\x1b[0;30;47m", "\x1b[0;30;47m"},
      {0x9F, "\x1b[0;97;44;5m", "\x1b[0;1;37;44;5m"}, {0x36, "\x1b[0;33;46m", "\x1b[0;33;46m"},
      {0x21, "\x1b[0;34;42m", "\x1b[0;34;42m"},
  };
  for_each_row(rows, [](const attribute_row& row) {
    EXPECT_EQ(sgr_for_attribute(static_cast<uint8_t>(row.input), sixteen), row.sixteen_colors);
    EXPECT_EQ(sgr_for_attribute(static_cast<uint8_t>(row.input), {false, false}), row.eight_colors);
  });
}

TEST(TerminalWriter, CursorShapes) {
  struct shape_row {
    int input;  // cursor type, start line high byte
    uint8_t mode, row;
    terminal_cursor cursor;
  };
  const shape_row rows[] = {
      {0x0607, 3, 0, terminal_cursor::underline}, {0x0407, 3, 0, terminal_cursor::block},
      {0x2000, 3, 0, terminal_cursor::hidden},    {0x0B0C, 7, 0, terminal_cursor::underline},
      {0x060C, 7, 0, terminal_cursor::block},     {0x0607, 3, 25, terminal_cursor::hidden},
  };
  for_each_row(rows, [](const shape_row& row) {
    std::vector<uint8_t> cells = blank_screen();
    terminal_target target = target_of(cells.data(), row.row, 0, static_cast<uint16_t>(row.input));
    target.video_mode = row.mode;
    EXPECT_EQ(cursor_for(target), row.cursor);
  });
  std::vector<uint8_t> cells = blank_screen();
  // One view serves the three calls below, so the second and third outputs hold only what changed
  // since the call before; their order matters.
  terminal_view view = unknown_terminal_view();
  std::string out;
  encode_screen_changes(target_of(cells.data()), {true, true}, view, out);
  EXPECT_NE(out.find("\x1b[?2c\x1b[?25h"), std::string::npos);  // the Linux console's own underline
  out.clear();
  encode_screen_changes(target_of(cells.data(), 0, 0, 0x0407), sixteen, view, out);
  EXPECT_EQ(out, "\x1b[2 q\x1b[?25h");
  out.clear();
  encode_screen_changes(target_of(cells.data(), 0, 0, 0x2000), sixteen, view, out);
  EXPECT_EQ(out, "\x1b[?25l");
}

TEST(CodePage437, EveryCodeIsAGlyph) {
  struct glyph_row {
    int input;
    char32_t unicode;
  };
  const glyph_row rows[] = {
      {0x01, 0x263A}, {0x10, 0x25BA}, {0x11, 0x25C4}, {0x1E, 0x25B2}, {0x1F, 0x25BC}, {0x7F, 0x2302},
      {0xB0, 0x2591}, {0xC9, 0x2554}, {0xCD, 0x2550}, {0xDB, 0x2588}, {0xDC, 0x2584}, {0xDF, 0x2580},
      {0xDD, 0x258C}, {0x41, 'A'},    {0x82, 0x00E9}, {0xE1, 0x00DF}, {0x09, 0x25CB}, {0x1B, 0x2190},
  };
  for_each_row(rows, [](const glyph_row& row) { EXPECT_EQ(cp437_to_unicode(static_cast<uint8_t>(row.input)), row.unicode); });
  std::vector<char32_t> seen;
  // Code 0 is left out because it shares the blank with 0x20 and would count as a duplicate.
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = cp437_to_unicode(static_cast<uint8_t>(code));
    EXPECT_GE(glyph, 0x20u) << code;  // nothing that a terminal would take as a control
    EXPECT_TRUE(glyph < 0x80 || glyph >= 0xA0) << code;
    seen.push_back(glyph);
  }
  std::sort(seen.begin(), seen.end());
  // Sorting brings equal glyphs together, so unique returns the end only if there are none.
  // cp437_of relies on this to find the one code of a glyph.
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

}  // namespace
