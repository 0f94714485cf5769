// A host folder with the real QELVO in it, as an installation leaves it: the
// library, its definition file, NUVARO.CFG and a compiled qelvo.mcv.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "hostfiles/mcv_format.h"
#include "tests/common/temp_dir.h"

namespace host_testing {

constexpr const char* module_name = "Account Actions";
constexpr const char* action_log = "QELVO.LOG";

// QELVO's message file: option 1 log on or off, option 2 the log's name,
// options 3 to 13 the farewell texts, in English and German.
inline mcv_contents qelvo_messages(bool log_on) {
  mcv_contents contents;
  contents.languages = {"English/ANSI", "Deutsch/ANSI"};
  contents.options.push_back({"LOGON", {std::string(log_on ? "YES" : "NO"), std::nullopt}});
  contents.options.push_back({"LOGFILE", {std::string(action_log), std::nullopt}});
  for (int farewell = 0; farewell <= 10; ++farewell)
    contents.options.push_back({"BYE" + std::to_string(farewell),
                                {"Goodbye " + std::to_string(farewell) + "!\n", "Tschuess " + std::to_string(farewell) + "!\n"}});
  return contents;
}

inline void make_host_folder(const std::filesystem::path& folder, bool log_on = true,
                             const std::string& language = "English/ANSI") {
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(QELVO_LIBRARY, folder / "LIBQELVO.SO", std::filesystem::copy_options::overwrite_existing);
  testing_support::write_file(folder / "QELVO.MDF", std::string("Module Name: ") + module_name +
                                                        "\r\nLibrary: libqelvo.so\r\nInit Entry: _INIT__MOTREL\r\n");
  testing_support::write_file(folder / "NUVARO.CFG", "LNG=" + language + "\r\nLNG=English/ANSI\r\n");
  testing_support::write_file(folder / "qelvo.mcv", mcv_encode(qelvo_messages(log_on)));
}

// The lines of a text file.
inline std::vector<std::string> file_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  const std::string text = testing_support::read_file(path);
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace host_testing
