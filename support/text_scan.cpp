// The sequential text-file reader: the files matching a pattern, in the order DOS
// finds them, one line per step.
#include "support/text_scan.h"

#include <cstring>
#include <string>

#include "platform/dos/dos.h"
#include "support/fatal.h"
#include "support/dos_file_services.h"
#include "support/text.h"

char text_scan_line[text_scan_line_length + 1];
const char* text_scan_value = nullptr;

namespace {

struct text_scan_state {
  dos_find_block find = {};   // holds the name of the file found last
  std::string folder;         // the pattern's drive and folder, put before each name found
  dos_file_handle file;       // the matching file being read
  int16_t state = text_scan_idle;
};
text_scan_state scan;

std::string found_file_name() { return scan.folder + scan.find.name; }

void open_found_file() {
  scan.file.reset(dos_fopen(found_file_name().c_str(), "rt"));
  if (!scan.file) fatal_message("TFSRDL: FND1ST/FNDNXT/FOPEN MISMATCH");
  scan.state = text_scan_line_ready;
}

void read_line() {
  if (dos_fgets(text_scan_line, sizeof text_scan_line, scan.file.get()) == nullptr) {
    // A read that fails is no end: the lines after the bad place would go unseen.
    if (dos_ferror(scan.file.get())) {
      fatal_dos_message(dos_last_error(), "CAN'T READ FROM \"%s\"!", found_file_name().c_str());
    }
    text_scan_line[0] = '\0';
    scan.file.reset();
    scan.state = text_scan_file_ended;
    return;
  }
  size_t length = std::strlen(text_scan_line);
  if (length > 0 && text_scan_line[length - 1] == '\n') text_scan_line[length - 1] = '\0';
  trim_trailing(text_scan_line);
}

}  // namespace

int16_t text_scan_begin(const char* pattern) {
  // A file left open by a scan that was not ended is closed, not leaked.
  scan.file.reset();
  const char* name = pattern + std::strlen(pattern);
  while (name > pattern && name[-1] != '\\' && name[-1] != ':') --name;
  scan.folder.assign(pattern, name);
  if (!fnd1st(&scan.find, pattern, 0)) {
    scan.state = text_scan_idle;
    return 0;
  }
  int16_t count = 1;
  while (fndnxt(&scan.find)) ++count;
  fnd1st(&scan.find, pattern, 0);
  scan.state = text_scan_begun;
  return count;
}

int16_t tfsrdl() {
  text_scan_line[0] = '\0';
  switch (scan.state) {
    case text_scan_begun:
      scan.state = text_scan_file_found;
      break;
    case text_scan_file_found:
      open_found_file();
      read_line();
      break;
    case text_scan_line_ready:
      read_line();
      break;
    case text_scan_file_ended:
      scan.state = fndnxt(&scan.find) ? text_scan_file_found : text_scan_idle;
      break;
    default:
      break;
  }
  return scan.state;
}

int text_scan_key(const char* key) {
  text_scan_value = nullptr;
  if (!starts_with_nocase(key, text_scan_line)) return 0;
  text_scan_value = skip_blanks(text_scan_line + std::strlen(key));
  return *text_scan_value != '\0' ? 1 : 0;
}

void text_scan_end() {
  if (scan.state == text_scan_line_ready) scan.file.reset();
  scan.state = text_scan_idle;
}
