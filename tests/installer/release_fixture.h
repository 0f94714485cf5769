// A small release of QELVO and a host folder to install it into, for the
// installer's end-to-end runs.
#pragma once

#include <string>
#include <vector>

#include "tests/installer/installer_run.h"

namespace installer_testing {

inline const std::string release_messages =
    "LANGUAGE {English/ANSI}\r\n\r\nBYE1 {Release farewell}\r\n\r\nBYE2 {Second farewell}\r\n";
inline const std::string operator_messages = "LANGUAGE {English/ANSI}\r\n\r\nBYE1 {Operator farewell}\r\n";
inline const std::string release_definition = "Module Name: QELVO Account Actions\r\nLibrary: QELVO\r\n";
inline const std::string release_documentation = "How to use QELVO.\r\n";

// Notes of count lines "Line 01", "Line 02", ...
inline std::string numbered_notes(int count) {
  std::string text;
  for (int line = 1; line <= count; ++line) {
    text += "Line " + std::string(line < 10 ? "0" : "") + std::to_string(line) + "\r\n";
  }
  return text;
}

inline std::vector<zip_member> release_members() {
  return {{"QELVO.MDF", release_definition},
          {"QELVO.MSG", release_messages},
          {"QELVO.RLN", numbered_notes(3)},
          {"QELVO.DOC", release_documentation}};
}

// The keys of a run that accepts every default and leaves the release notes.
inline const std::string accept_all = "{Enter}{Enter}{Enter}";
inline const std::string accept_all_and_leave_notes = accept_all + "{Esc}";

// Runs mergemsg, the merge alone, on two texts: what the installer's merge
// must give for them.
std::string merged_by_mergemsg(const std::string& old_text, const std::string& new_text, const std::string& language);

}  // namespace installer_testing
