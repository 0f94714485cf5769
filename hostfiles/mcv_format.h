// The compiled message file (.MCV) that kalmex writes and the host reads: every
// option of one message file with its text in each of the file's languages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Layout, all numbers little-endian:
//   "QMCV"                      4 bytes, the mark of a compiled message file
//   format version              uint16, mcv_format_version
//   language count L            uint16, 1 to mcv_max_languages
//   option count N              uint16
//   file size                   uint32, the whole file, so a cut file is seen
//   L languages                 uint16 length, then the name's bytes
//   N options, in number order  uint8 name length (1 to 8), the name's bytes,
//                               then L texts: int32 length (-1 = absent), bytes
// Option numbers count from 1 in the order of the message file; the LANGUAGE
// option and the LEVEL options are not numbered.
constexpr char mcv_mark[4] = {'Q', 'M', 'C', 'V'};
constexpr uint16_t mcv_format_version = 1;
constexpr int mcv_max_languages = 100;     // the message file allows 100 versions
constexpr int mcv_max_options = 65535;     // the count is 16 bits wide
constexpr int mcv_max_name_length = 8;     // option names are 1 to 8 letters and digits
constexpr int32_t mcv_absent_text = -1;

struct mcv_option {
  std::string name;                              // as written in the message file
  std::vector<std::optional<std::string>> texts; // one per language; nullopt = absent
};

struct mcv_contents {
  std::vector<std::string> languages;  // language n names version n of every option
  std::vector<mcv_option> options;     // options[0] is option number 1
};

// The bytes of a compiled file. The contents must respect the limits above
// (every option has exactly one text slot per language).
std::string mcv_encode(const mcv_contents& contents);

// Reads compiled bytes; false with a reason when they are not a whole, valid file.
bool mcv_decode(const std::string& bytes, mcv_contents& contents, std::string& reason);
