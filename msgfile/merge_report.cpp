// The report's lines: which of the operator's texts survive a merge, which the
// release replaces, and what comes or goes.
#include "msgfile/merge_report.h"

#include "msgfile/scanner.h"
#include "platform/ascii/visible_text.h"

namespace {

const char* const action_names[] = {"kept", "replaced", "added", "dropped", "carried"};

// A language name is a version text and may hold any byte; a control
// character is written as \xHH, so that each line stays one line of three fields.
void put_field(std::string& line, const char* text) {
  static const char hex_digits[] = "0123456789ABCDEF";
  for (;;) {
    const char* plain_end = text;
    while (*plain_end != '\0' && !visible_text_rules::is_control_byte(static_cast<unsigned char>(*plain_end))) ++plain_end;
    line.append(text, plain_end);
    if (*plain_end == '\0') return;
    const auto c = static_cast<unsigned char>(*plain_end);
    line += "\\x";
    line += hex_digits[c >> 4];
    line += hex_digits[c & 0xF];
    text = plain_end + 1;
  }
}

}  // namespace

bool merge_report::texts_match(version_place old_text, version_place new_text) {
  if (old_text_.size() < scanner.body_size) {
    old_text_.resize(scanner.body_size);
    new_text_.resize(scanner.body_size);
  }
  return version_texts_match(old_text.file, old_text.offset, new_text.file, new_text.offset, old_text_.data(),
                             new_text_.data());
}

// The operator's text survives where the release offers another (kept), is
// gone for the release's (replaced), or the output gains one (added); texts
// that are the same on both sides, or that only the old file has, get no line.
void merge_report::text_written(const char* option, const char* language, text_origin origin,
                                version_place old_text, version_place new_text) {
  if (old_text.file == nullptr) {
    write_line(added, option, language);
  } else if (new_text.file != nullptr && !texts_match(old_text, new_text)) {
    write_line(origin == text_origin::old_file ? kept : replaced, option, language);
  }
}

void merge_report::option_carried(const char* name) { write_line(carried, name, ""); }

void merge_report::option_dropped(const char* name) { write_line(dropped, name, ""); }

void merge_report::write_line(action taken, const char* option, const char* language) {
  ++counts_[taken];
  line_ = action_names[taken];
  line_ += '\t';
  line_ += option;
  line_ += '\t';
  put_field(line_, language);
  line_ += '\n';
  std::fwrite(line_.data(), 1, line_.size(), lines_);
}

std::string merge_report::summary() const {
  std::string text;
  for (int taken = 0; taken < action_count; ++taken) {
    if (taken != 0) text += ", ";
    text += std::to_string(counts_[taken]) + " " + action_names[taken];
  }
  return text;
}
