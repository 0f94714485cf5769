// Stored screen designs: the text form a person draws and edits, read into the
// cells of screen memory, and the C++ source that carries them into a program.
//
// A design file holds one image:
//
//   # comment lines and blank lines are ignored outside the two grids
//   screen dialog_sheet 80 25        array name, columns (1-80), rows (1-25)
//   legend
//   b 1F  white on blue              letter, hexadecimal attribute, a note
//   glyphs
//   |....80 glyphs....|              one line per row between two bars
//   attributes
//   |....80 letters...|              one legend letter per cell
//
// Glyphs are the code page 437 glyphs as UTF-8. Two characters stand for codes
// whose glyph is invisible in a text editor: "␀" (U+2400) for 0x00 and "⍽"
// (U+237D) for 0xFF; a no-break space (U+00A0) is 0xFF as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int screen_columns = 80;
constexpr int screen_rows = 25;
constexpr int screen_row_bytes = screen_columns * 2;

// Stand-ins in the glyph grid for the two blank-looking codes.
constexpr char32_t design_glyph_for_0x00 = U'\u2400';
constexpr char32_t design_glyph_for_0xff = U'\u237D';

// The glyph a design shows for a character code, and the code of a glyph in a
// design (-1 when it is none): the code page 437 glyphs, with the stand-ins for
// 0x00 and 0xFF.
char32_t design_glyph_of_code(uint8_t code);
int code_of_design_glyph(char32_t glyph);

struct screen_design {
  std::string name;            // name of the cell array in the generated code
  std::string file_name;       // the design file it came from
  int columns = 0;             // width of the image in cells
  int rows = 0;                // height of the image in rows
  std::vector<uint8_t> cells;  // character then attribute, 80-cell rows, ending after the last cell
};

struct design_error {
  std::string file_name;
  int line = 0;                // 1-based line of the design file
  std::string message;
};

// Bytes an image of this size takes in stored form: (rows - 1) * 160 + columns * 2.
std::size_t stored_image_size(int columns, int rows);

// Reads one design from the text of a design file. False with the error filled
// in when the design is malformed; the design is then incomplete.
bool read_screen_design(const std::string& text, const std::string& file_name, screen_design& design,
                        design_error& error);

// The header that declares the arrays and their sizes, and the source that
// defines them; the source includes the header by header_name.
std::string generated_header(const std::vector<screen_design>& designs);
std::string generated_source(const std::vector<screen_design>& designs, const std::string& header_name);
