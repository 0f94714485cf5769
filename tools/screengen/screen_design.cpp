// Reading a screen design file into cells, and writing the generated C++.
#include "tools/screengen/screen_design.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "platform/ascii/ascii.h"
#include "platform/pc/cp437.h"
#include "tools/common/words.h"

namespace {

constexpr uint8_t unused_character = 0x20;  // cells outside a narrow image: blank, grey on black
constexpr uint8_t unused_attribute = 0x07;

// A cursor over the design's lines together with the place where the first error goes. The reading
// functions share one reader and each leaves next just past what it used, so the following one
// carries on from there.
struct design_reader {
  std::vector<std::string> lines;  // the file, split at line ends, CR removed
  std::size_t next = 0;            // index of the next line to read
  design_error& error;

  // next counts from 0 and is already past the line just read, which makes it that line's number
  // counted from 1: after lines[0] is read, next is 1. Before any reading it is 0.
  int line_number() const { return static_cast<int>(next); }  // of the line read last

  // Gives back false so that a caller can record the error and leave in one return statement. The
  // file name is not set here; read_screen_design fills it in beforehand.
  bool fail(int line, const std::string& message) {
    error.line = line;
    error.message = message;
    return false;
  }
};

// A line end at the close of the text adds no empty last line: "a\r\nb\n" gives "a" and "b". Lines
// keep their positions, blank ones too, because error messages count them.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream stream(text);
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool is_blank_or_comment(const std::string& line) {
  std::size_t first = line.find_first_not_of(" \t");
  // The npos test has to come first, as it guards the index beside it.
  return first == std::string::npos || line[first] == '#';
}

// The next line that is not blank or a comment, split into words; empty at the end.
std::vector<std::string> next_statement(design_reader& reader) {
  while (reader.next < reader.lines.size()) {
    // next moves on before the line is judged, so line_number() names the statement's own line
    // once it is returned.
    const std::string& line = reader.lines[reader.next++];
    if (!is_blank_or_comment(line)) return split_words(line);
  }
  return {};
}

// The name is written into the generated C++ as an array name and as the start of the constants'
// names. The casts to unsigned char keep bytes above 0x7F within what isalpha and isalnum accept.
bool is_identifier(const std::string& word) {
  if (word.empty() || !(isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_')) return false;
  for (char c : word) {
    if (!(isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  }
  return true;
}

// Plain digits only, with no sign or prefix. Four characters at most keep value from overflowing:
// the largest is 0xFFFF. In base 16 "1F" goes 1, then 1 * 16 + 15 = 31. An empty word gives
// nothing, which callers use for a missing number.
std::optional<int> parse_number(const std::string& word, int base, int low, int high) {
  if (word.empty() || word.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : word) {
    int digit = isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : (base == 16 && isxdigit(static_cast<unsigned char>(c))) ? (lower_ascii(c) - 'a' + 10)
                                                                          : -1;
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::string hex_code_point(char32_t code_point) {
  // %04X pads to four digits and grows beyond them: 0x41 gives U+0041, 0x2588 gives U+2588.
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

// Decodes one UTF-8 character at position; advances position. Nothing for a
// malformed sequence.
std::optional<char32_t> decode_utf8(const std::string& text, std::size_t& position) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(position);
  // The high bits of the lead byte give the sequence's length. 0 marks a byte that cannot begin a
  // character, such as a continuation byte (0x80 to 0xBF).
  std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || position + length > text.size()) return std::nullopt;
  // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four. For
  // C3 A9, 0xC3 leaves 3, and 3 << 6 joined with 0x29 gives U+00E9.
  char32_t code_point = length == 1 ? lead : lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char continuation = byte(position + i);
    if ((continuation & 0xC0) != 0x80) return std::nullopt;
    code_point = (code_point << 6) | (continuation & 0x3F);
  }
  // Indexed by length, so the first element is a filler. C0 80 would decode to 0, below the 0x80
  // that two bytes must reach, and is refused.
  static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < smallest[length]) return std::nullopt;  // overlong forms are malformed
  position += length;
  return code_point;
}

// The cells of one grid row: the text between the two bars, split into
// characters. Fails unless the row is exactly columns wide.
bool read_grid_row(design_reader& reader, int columns, std::vector<char32_t>& row) {
  // Grid rows are taken line by line without skipping blanks or comments, so a "#" line inside a
  // grid is an error. The number reported is that of the line where the row was due.
  if (reader.next >= reader.lines.size()) return reader.fail(reader.line_number() + 1, "the grid ends early: a row is missing");
  const std::string& text = reader.lines[reader.next++];
  int line = reader.line_number();
  if (text.empty() || text[0] != '|') return reader.fail(line, "a grid row must begin with '|'");
  row.clear();
  std::size_t position = 1;
  // Stops at the column count and not at a bar, so '|' may itself be a cell: with three columns,
  // "|a|b|" holds a, | and b.
  while (position < text.size() && static_cast<int>(row.size()) < columns) {
    std::optional<char32_t> code_point = decode_utf8(text, position);
    if (!code_point) return reader.fail(line, "malformed UTF-8 in column " + std::to_string(row.size() + 1));
    row.push_back(*code_point);
  }
  // Catches a short row, a missing closing bar and anything but blanks after it. With three
  // columns "|ab|" takes its closing bar as the third cell and then fails, as no text is left.
  if (static_cast<int>(row.size()) < columns || position >= text.size() || text[position] != '|' ||
      text.find_first_not_of(" \t", position + 1) != std::string::npos) {
    return reader.fail(line, "a grid row must hold exactly " + std::to_string(columns) + " cells between two '|'");
  }
  return true;
}

// Each cell is two bytes, the character and then its attribute. Rows lie screen_row_bytes apart
// however narrow the design is. row and column must be inside the design's size, as nothing is
// checked here.
uint8_t* cell_at(screen_design& design, int row, int column) {
  return &design.cells[static_cast<std::size_t>(row) * screen_row_bytes + static_cast<std::size_t>(column) * 2];
}

bool read_glyphs(design_reader& reader, screen_design& design) {
  std::vector<char32_t> row;
  for (int r = 0; r < design.rows; ++r) {
    if (!read_grid_row(reader, design.columns, row)) return false;
    for (int c = 0; c < design.columns; ++c) {
      const char32_t glyph = row[static_cast<std::size_t>(c)];
      int code = code_of_design_glyph(glyph);
      if (code < 0) {
        return reader.fail(reader.line_number(), "column " + std::to_string(c + 1) + ": " + hex_code_point(glyph) +
                                                     " is not a code page 437 glyph");
      }
      // Only the character byte is set, so the glyphs may come before or after the attributes
      // without either undoing the other.
      cell_at(design, r, c)[0] = static_cast<uint8_t>(code);
    }
  }
  return true;
}

bool read_attributes(design_reader& reader, screen_design& design, const std::map<char32_t, uint8_t>& legend) {
  std::vector<char32_t> row;
  for (int r = 0; r < design.rows; ++r) {
    if (!read_grid_row(reader, design.columns, row)) return false;
    for (int c = 0; c < design.columns; ++c) {
      const char32_t letter = row[static_cast<std::size_t>(c)];
      auto found = legend.find(letter);
      // Legend letters are visible ASCII, so a space in the attribute grid is not found either:
      // every cell needs a letter.
      if (found == legend.end()) {
        return reader.fail(reader.line_number(), "column " + std::to_string(c + 1) + ": " + hex_code_point(letter) +
                                                     " is not a letter of the legend");
      }
      cell_at(design, r, c)[1] = found->second;
    }
  }
  return true;
}

// Legend lines "LETTER HEX [note]" up to the next keyword line, which is left unread.
bool read_legend(design_reader& reader, std::map<char32_t, uint8_t>& legend) {
  while (reader.next < reader.lines.size()) {
    // Looks at the line without moving next, so that a keyword line can be left for
    // read_screen_design's loop.
    const std::string& line = reader.lines[reader.next];
    if (is_blank_or_comment(line)) {
      ++reader.next;
      continue;
    }
    std::vector<std::string> words = split_words(line);
    // "screen" ends the legend too, although no section has that name; the caller's loop then
    // refuses it.
    if (words[0] == "glyphs" || words[0] == "attributes" || words[0] == "legend" || words[0] == "screen") return true;
    ++reader.next;
    int line_number = reader.line_number();
    // '#' is in this range, but a line that begins with it has been skipped as a comment, so it
    // cannot serve as a letter.
    if (words[0].size() != 1 || words[0][0] < 0x21 || words[0][0] > 0x7E) {
      return reader.fail(line_number, "a legend letter must be one visible ASCII character");
    }
    std::string hex = words.size() > 1 ? words[1] : "";
    // The prefix goes before the length is judged, so "0x1F" and "1F" are the same. A missing word
    // stays empty and fails in parse_number.
    if (hex.rfind("0x", 0) == 0 || hex.rfind("0X", 0) == 0) hex.erase(0, 2);
    std::optional<int> attribute = parse_number(hex, 16, 0, 0xFF);
    // The size test refuses what the range lets through: "01F" is 31, but has three digits.
    if (!attribute || hex.size() > 2) return reader.fail(line_number, "a legend letter needs a hexadecimal attribute 00 to FF");
    // emplace keeps the first entry and reports false for a repeated letter, even when both give
    // the same attribute.
    if (!legend.emplace(static_cast<char32_t>(words[0][0]), static_cast<uint8_t>(*attribute)).second) {
      return reader.fail(line_number, "legend letter '" + words[0] + "' is given twice");
    }
  }
  return true;
}

bool read_header_line(design_reader& reader, screen_design& design) {
  std::vector<std::string> words = next_statement(reader);
  int line = reader.line_number();
  // With no statement found, every line has been read, so line + 1 is the line after the last; for
  // an empty file that is 1.
  if (words.empty()) return reader.fail(line + 1, "the design is empty: it must begin with \"screen NAME COLUMNS ROWS\"");
  if (words[0] != "screen" || words.size() != 4) return reader.fail(line, "expected \"screen NAME COLUMNS ROWS\"");
  if (!is_identifier(words[1])) return reader.fail(line, "the screen name must be a C++ identifier");
  // The lower bound of 1 matters later: stored_image_size subtracts one from the rows before
  // converting to an unsigned type.
  std::optional<int> columns = parse_number(words[2], 10, 1, screen_columns);
  std::optional<int> rows = parse_number(words[3], 10, 1, screen_rows);
  if (!columns || !rows) return reader.fail(line, "the size must be 1 to 80 columns and 1 to 25 rows");
  design.name = words[1];
  design.columns = *columns;
  design.rows = *rows;
  return true;
}

// Shared by the header and the source, so that the array is declared and defined with the same
// bound.
std::string size_name(const screen_design& design) { return design.name + "_size"; }

// (glyph, code) of every code, sorted by glyph, for the way back.
using glyph_table = std::array<std::pair<char32_t, uint8_t>, 256>;
const glyph_table& codes_by_glyph() {
  static const glyph_table table = [] {
    glyph_table pairs{};
    for (std::size_t code = 0; code < pairs.size(); ++code) {
      pairs[code] = {design_glyph_of_code(static_cast<uint8_t>(code)), static_cast<uint8_t>(code)};
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }();
  return table;
}

}  // namespace

char32_t design_glyph_of_code(uint8_t code) {
  // The PC shows both as blanks; a design must tell them from the space.
  if (code == 0x00) return design_glyph_for_0x00;
  if (code == 0xFF) return design_glyph_for_0xff;
  return cp437_to_unicode(code);
}

int code_of_design_glyph(char32_t glyph) {
  // The table holds design_glyph_for_0xff for this code, so the no-break space would not be found
  // there; both spellings are accepted.
  if (glyph == U'\u00A0') return 0xFF;  // the no-break space, the glyph code page 437 gives 0xFF
  const glyph_table& table = codes_by_glyph();
  // Pairs compare by glyph and then by code, so a search with code 0 lands on the glyph's first
  // pair if it has one, and otherwise on the next larger glyph or the end.
  auto found = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, uint8_t>{glyph, 0});
  if (found == table.end() || found->first != glyph) return -1;
  return found->second;
}

// The last row stops after its final column, while the rows above it take a full screen row. A
// design of 40 columns and 2 rows needs screen_row_bytes + 80 bytes.
std::size_t stored_image_size(int columns, int rows) {
  return static_cast<std::size_t>(rows - 1) * screen_row_bytes + static_cast<std::size_t>(columns) * 2;
}

// Reads the header line, fills the cells with blanks, then takes the sections in the order the
// file gives them. On false, error says where and why, and design may be partly filled.
bool read_screen_design(const std::string& text, const std::string& file_name, screen_design& design,
                        design_error& error) {
  design_reader reader{split_lines(text), 0, error};
  error.file_name = file_name;
  design.file_name = file_name;
  if (!read_header_line(reader, design)) return false;
  // The size must be known before any grid is read, as cell_at points into this buffer. The bytes
  // to the right of a narrow image keep the blank filling.
  design.cells.assign(stored_image_size(design.columns, design.rows), 0);
  for (std::size_t i = 0; i < design.cells.size(); i += 2) {
    design.cells[i] = unused_character;
    design.cells[i + 1] = unused_attribute;
  }

  std::map<char32_t, uint8_t> legend;
  std::set<std::string> sections_read;
  // Each section reader uses up its own lines, so the next statement found here must be another
  // section's keyword or the end.
  for (std::vector<std::string> words = next_statement(reader); !words.empty(); words = next_statement(reader)) {
    int line = reader.line_number();
    const std::string& section = words[0];
    if (words.size() != 1 || (section != "legend" && section != "glyphs" && section != "attributes")) {
      return reader.fail(line, "expected \"legend\", \"glyphs\" or \"attributes\"");
    }
    if (!sections_read.insert(section).second) return reader.fail(line, "\"" + section + "\" is given twice");
    // An empty legend map means the section has not come yet or held no letters; both stop the
    // attributes here.
    bool read = section == "legend"  ? read_legend(reader, legend)
                : section == "glyphs" ? read_glyphs(reader, design)
                : legend.empty()      ? reader.fail(line, "the legend must come before the attributes")
                                      : read_attributes(reader, design, legend);
    if (!read) return false;
  }
  // The legend needs no check of its own, since an attribute grid cannot have been read without
  // one.
  for (const char* section : {"glyphs", "attributes"}) {
    if (!sections_read.count(section)) {
      return reader.fail(reader.line_number(), std::string("the design has no \"") + section + "\" grid");
    }
  }
  return true;
}

std::string generated_header(const std::vector<screen_design>& designs) {
  std::ostringstream out;
  out << "// Stored screen images, generated by screengen from their design files.\n"
         "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n";
  for (const screen_design& design : designs) {
    out << "\n// " << design.columns << " columns by " << design.rows << " rows, from " << design.file_name << "\n"
        << "constexpr int " << design.name << "_columns = " << design.columns << ";\n"
        << "constexpr int " << design.name << "_rows = " << design.rows << ";\n"
        << "constexpr std::size_t " << size_name(design) << " = " << design.cells.size() << ";\n"
        << "extern const uint8_t " << design.name << "[" << size_name(design) << "];\n";
  }
  return out.str();
}

// Includes the header because a const array has internal linkage in C++ unless an extern
// declaration comes first; without it other sources could not link to the arrays.
std::string generated_source(const std::vector<screen_design>& designs, const std::string& header_name) {
  std::ostringstream out;
  out << "// Stored screen images, generated by screengen from their design files.\n"
      << "#include \"" << header_name << "\"\n";
  // Room for the five characters of "0x1F," and the NUL.
  char byte[8];
  for (const screen_design& design : designs) {
    out << "\nconst uint8_t " << design.name << "[" << size_name(design) << "] = {";
    for (std::size_t i = 0; i < design.cells.size(); ++i) {
      std::snprintf(byte, sizeof byte, "0x%02X,", design.cells[i]);
      // Sixteen bytes, or eight cells, go on a line. The comma after the last byte is allowed in
      // an initializer list.
      out << (i % 16 == 0 ? "\n    " : " ") << byte;
    }
    out << "\n};\n";
  }
  return out.str();
}
