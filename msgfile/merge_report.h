// The report of a merge, text by text: for each option and language where the
// installed file and the release differ in what the output holds, one line
// "ACTION<TAB>OPTION<TAB>LANGUAGE" in the order of the output, and the count
// of each action. It is made from the merge's own decisions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "msgfile/merge_observer.h"

class merge_report final : public merge_observer {
 public:
  // The lines go to lines as the merge decides; a write that fails is seen in
  // ferror(lines), and the merge goes on.
  explicit merge_report(std::FILE* lines) : lines_(lines) {}

  void text_written(const char* option, const char* language, text_origin origin, version_place old_text,
                    version_place new_text) override;
  void option_carried(const char* name) override;
  void option_dropped(const char* name) override;

  // "N kept, N replaced, N added, N dropped, N carried"
  std::string summary() const;

 private:
  enum action : uint8_t { kept, replaced, added, dropped, carried, action_count };

  bool texts_match(version_place old_text, version_place new_text);
  void write_line(action taken, const char* option, const char* language);

  std::FILE* lines_;
  long counts_[action_count] = {};
  std::string line_;  // the line being written, kept for its room
  // The two texts of a comparison that their bytes do not decide; sized on first use.
  std::vector<char> old_text_, new_text_;
};
