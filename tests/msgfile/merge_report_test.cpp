// The merge's report against the files themselves: the old, new and output
// files are parsed here on their own, and the report must say of every text
// what the three files show, on the table of merge cases and on random pairs.
#include "msgfile/merge_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "msgfile/merge.h"
#include "tests/common/table.h"
#include "tests/msgfile/merge_cases.h"
#include "tests/msgfile/msg_fixture.h"

using msgfile_testing::drive_c_folder;
using msgfile_testing::stop_message_of;
using testing_support::for_each_row;
using namespace msgfile_testing::merge_cases;

namespace {

constexpr size_t text_limit = 16383;  // the characters of a text that a merge holds

// ---- The files as this test reads them ------------------------------------------

struct parsed_option {
  std::string name;
  std::vector<std::optional<std::string>> versions;  // nullopt: absent
};

struct parsed_file {
  std::vector<std::string> languages;  // of its LANGUAGE option; empty without one
  std::vector<parsed_option> options;  // LANGUAGE left out
};

bool is_letter_or_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string upper(std::string text) {
  for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}
bool same_name(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

// One version text from at (after its "{") to its "}" or the end: "~" before
// one of ~}|] stands for that character, CRs are dropped, and what a merge
// holds of it ends at the limit or at a NUL, where writing a text stops.
std::string read_text(const std::string& file, size_t& at) {
  std::string text;
  bool tilde = false;
  for (; at < file.size(); ++at) {
    const char c = file[at];
    if (tilde) {
      tilde = false;
      if (c == '~' || c == '}' || c == '|' || c == ']') {
        text.back() = c;
        continue;
      }
    } else if (c == '}') {
      ++at;
      break;
    } else if (c == '~') {
      tilde = true;
    }
    if (c != '\r') text += c;
  }
  return text.substr(0, std::min(text_limit, text.find('\0')));
}

// Options are named by the last run of letters and digits before their "{".
parsed_file parse(const std::string& file) {
  parsed_file parsed;
  size_t at = 0;
  for (size_t brace; (brace = file.find('{', at)) != std::string::npos;) {
    size_t name_end = brace;
    while (name_end > at && (file[name_end - 1] == ' ' || file[name_end - 1] == '\t')) --name_end;
    size_t name_start = name_end;
    while (name_start > at && is_letter_or_digit(file[name_start - 1])) --name_start;
    parsed_option option{file.substr(name_start, name_end - name_start), {}};
    at = brace + 1;
    option.versions.emplace_back(read_text(file, at));
    while (at < file.size() && file[at] == ',') {
      ++at;
      if (at < file.size() && file[at] == '{') {
        ++at;
        option.versions.emplace_back(read_text(file, at));
      } else {
        option.versions.emplace_back(std::nullopt);
      }
    }
    const size_t line_end = file.find('\n', at);
    at = line_end == std::string::npos ? file.size() : line_end + 1;
    if (same_name(option.name, "LANGUAGE")) {
      for (const auto& version : option.versions) parsed.languages.push_back(version.value_or(""));
    } else {
      parsed.options.push_back(std::move(option));
    }
  }
  return parsed;
}

const parsed_option* first_named(const parsed_file& file, const std::string& name) {
  for (const parsed_option& option : file.options) {
    if (same_name(option.name, name)) return &option;
  }
  return nullptr;
}

std::optional<std::string> version(const parsed_option* option, size_t i) {
  if (option == nullptr || i >= option->versions.size()) return std::nullopt;
  return option->versions[i];
}

// ---- What the report must say of them ----------------------------------------------

std::string line(const char* action, const std::string& option, const std::string& language) {
  return std::string(action) + "\t" + option + "\t" + language + "\n";
}

// The line for one text of the output, from the old, new and output texts alone.
std::string text_line(const std::string& option, const std::string& language, const std::optional<std::string>& old_text,
                      const std::optional<std::string>& new_text, const std::optional<std::string>& output_text) {
  if (!new_text) {
    // Nothing can come from the release: the old text (or none) stays.
    EXPECT_EQ(output_text.value_or(""), old_text.value_or("")) << option << " " << language;
    return "";
  }
  if (!old_text) {
    EXPECT_EQ(output_text, new_text) << option << " " << language;
    return line("added", option, language);
  }
  if (*old_text == *new_text) {
    EXPECT_EQ(output_text, old_text) << option << " " << language;
    return "";
  }
  if (output_text == old_text) return line("kept", option, language);
  EXPECT_EQ(output_text, new_text) << option << " " << language;
  return line("replaced", option, language);
}

// The whole report the three files call for, given how many of the output's
// last options the report says were carried: those must be the old file's
// last options as they are.
std::string expected_report(const std::string& old_bytes, const std::string& new_bytes, const std::string& output_bytes,
                            size_t carried) {
  const parsed_file old_file = parse(old_bytes);
  const parsed_file new_file = parse(new_bytes);
  const parsed_file output = parse(output_bytes);
  // A file without LANGUAGE has English/ANSI; the release's one language is
  // taken to be the first of the output's list. The old file's version i is
  // language i of the output, whose list starts with the old languages.
  const std::vector<std::string> output_languages =
      output.languages.empty() ? std::vector<std::string>{"English/ANSI"} : output.languages;
  const std::vector<std::string> new_languages =
      new_file.languages.empty() ? std::vector<std::string>{output_languages[0]} : new_file.languages;

  // From the LEVEL option after END_UPD on, the output is the old file's last
  // options as they are, under the new file's head for the LEVEL option.
  EXPECT_LE(carried, std::min(old_file.options.size(), output.options.size()));
  carried = std::min({carried, old_file.options.size(), output.options.size()});
  const size_t output_carried_from = output.options.size() - carried;
  const size_t old_carried_from = old_file.options.size() - carried;
  std::string report;
  for (size_t q = 0; q < output.options.size(); ++q) {
    const parsed_option& out_option = output.options[q];
    if (q <= output_carried_from && q < new_file.options.size()) {
      EXPECT_TRUE(same_name(out_option.name, new_file.options[q].name)) << out_option.name;
    }
    if (q >= output_carried_from) {
      const parsed_option& old_option = old_file.options[old_carried_from + (q - output_carried_from)];
      EXPECT_TRUE(same_name(out_option.name, old_option.name)) << out_option.name;
      EXPECT_EQ(out_option.versions, old_option.versions) << out_option.name;
      continue;
    }
    if (q >= new_file.options.size()) {
      ADD_FAILURE() << "the output has more options than the release: " << out_option.name;
      break;
    }
    const parsed_option& new_option = new_file.options[q];
    const parsed_option* old_option = first_named(old_file, out_option.name);
    for (size_t i = 0; i < output_languages.size(); ++i) {
      std::optional<std::string> new_text;
      for (size_t j = 0; j < new_languages.size(); ++j) {
        if (same_name(new_languages[j], output_languages[i])) {
          new_text = version(&new_option, j);
          break;
        }
      }
      report += text_line(out_option.name, output_languages[i], version(old_option, i), new_text,
                          version(&out_option, i));
    }
  }
  for (size_t r = old_carried_from; r < old_file.options.size(); ++r) {
    report += line("carried", old_file.options[r].name, "");
  }
  for (size_t r = 0; r < old_file.options.size(); ++r) {
    const std::string& name = old_file.options[r].name;
    if (first_named(old_file, name) == &old_file.options[r] && first_named(output, name) == nullptr) {
      report += line("dropped", name, "");
    }
  }
  return report;
}

size_t carried_lines(const std::string& report) {
  size_t count = 0;
  for (size_t at = 0; (at = report.find("carried\t", at)) != std::string::npos; at += 8) {
    if (at == 0 || report[at - 1] == '\n') ++count;
  }
  return count;
}

// ---- Merging with a report -----------------------------------------------------------

class MergeReportFiles : public ::testing::Test {
 protected:
  struct reported_merge {
    std::string stop;     // the stop's message, "" when the merge returned
    std::string output;   // OUT.MSG
    std::string report;   // the lines
    std::string summary;
  };

  reported_merge merge_with_report(const std::string& old_bytes, const std::string& new_bytes, const char* language) {
    folder_.put("OLD.MSG", old_bytes);
    folder_.put("NEW.MSG", new_bytes);
    char* lines = nullptr;
    size_t length = 0;
    std::FILE* stream = open_memstream(&lines, &length);
    merge_report report(stream);
    reported_merge merged;
    merged.stop = stop_message_of(
        [&] { merge_text_blocks("C:\\OLD.MSG", "C:\\NEW.MSG", "C:\\OUT.MSG", language, &report); });
    std::fclose(stream);
    merged.report.assign(lines, length);
    std::free(lines);
    merged.output = folder_.get("OUT.MSG");
    merged.summary = report.summary();
    return merged;
  }

  // The report agrees with the files, line by line, and its counts with its lines.
  void expect_report_agrees(const std::string& old_bytes, const std::string& new_bytes, const reported_merge& merged) {
    EXPECT_EQ(merged.report, expected_report(old_bytes, new_bytes, merged.output, carried_lines(merged.report)));
    std::string counted;
    for (const char* action : {"kept", "replaced", "added", "dropped", "carried"}) {
      size_t count = 0;
      for (size_t at = 0; (at = merged.report.find(std::string(action) + "\t", at)) != std::string::npos; ++at) {
        if (at == 0 || merged.report[at - 1] == '\n') ++count;
      }
      counted += (counted.empty() ? "" : ", ") + std::to_string(count) + " " + action;
    }
    EXPECT_EQ(merged.summary, counted);
  }

  drive_c_folder folder_;
};

TEST_F(MergeReportFiles, AgreesWithTheFilesOnTheTableOfMergeCases) {
  std::vector<merge_row> rows = update_mode_cases();
  for (auto* cases : {language_cases, end_of_updates_cases}) {
    for (merge_row& row : cases()) rows.push_back(std::move(row));
  }
  for_each_row(rows, [&](const merge_row& row) {
    const reported_merge merged = merge_with_report(row.old_file, row.new_file, row.language);
    EXPECT_EQ(merged.stop, "");
    EXPECT_EQ(merged.output, row.output);  // a report changes nothing of the output
    expect_report_agrees(row.old_file, row.new_file, merged);
  });
}

struct report_row {
  const char* input;  // what the case shows
  std::string old_file;
  std::string new_file;
  const char* language;
  std::string report;
};

TEST_F(MergeReportFiles, SaysWhatBecomesOfEachText) {
  const std::string two = "LANGUAGE {English/ANSI},{Deutsch/ANSI}\r\n";
  const std::string long_text(text_limit, 'x');
  // More bytes than a merge holds characters, but fewer characters: 300 of them are CRs.
  std::string lines_to_the_cut;
  for (int line = 0; line < 300; ++line) lines_to_the_cut += std::string(text_limit / 300 - 1, 'l') + "\r\n";
  const report_row rows[] = {
      {"update new keeps an edited text", "A {mine}\r\nB {same}\r\n", "A {theirs}\r\nB {same}\r\nC {c}\r\n",
       update_new, "kept\tA\tEnglish/ANSI\nadded\tC\tEnglish/ANSI\n"},
      {"update all replaces it, in that language only", two + "A {mine},{meins}\r\n", two + "A {theirs},{ihres}\r\n",
       english, "replaced\tA\tEnglish/ANSI\nkept\tA\tDeutsch/ANSI\n"},
      {"a new language's text of an old option", "A {mine}\r\n", two + "A {theirs},{ihres}\r\n", update_new,
       "kept\tA\tEnglish/ANSI\nadded\tA\tDeutsch/ANSI\n"},
      {"a text only the old file has gets no line", two + "A {mine},{meins}\r\n", "A {mine}\r\n", english, ""},
      {"dropped options come last, once a name", "GONE {g}\r\nA {a}\r\ngone {g2}\r\nX {x}\r\n", "A {a}\r\n",
       update_new, "dropped\tGONE\t\ndropped\tX\t\n"},
      {"carried options in the old file's order", "A {a}\r\nLEVEL2 {l}\r\nB {b}\r\nOLD {o}\r\n",
       "B {b2}\r\nEND_UPD\r\nLEVEL2 {n}\r\nNEW {n}\r\n", update_new,
       "kept\tB\tEnglish/ANSI\ncarried\tLEVEL2\t\ncarried\tB\t\ncarried\tOLD\t\ndropped\tA\t\n"},
      {"the same text in other bytes", "A {a~|b\r\nc~x~~}\r\n", "A {a|b\nc~x~~}\r\n", english, ""},
      {"texts that differ only past what a merge holds", "A {" + long_text + "old}\r\n",
       "A {" + long_text + "new}\r\n", english, ""},
      {"texts that differ after a CR", "A {l1\r\nold}\r\n", "A {l1\r\nnew}\r\n", english, "replaced\tA\tEnglish/ANSI\n"},
      {"texts that differ before the cut, behind CRs", "A {" + lines_to_the_cut + "old}\r\n",
       "A {" + lines_to_the_cut + "new}\r\n", english, "replaced\tA\tEnglish/ANSI\n"},
      {"texts that differ after an escaped brace", "A {a~}old}\r\n", "A {a~}new}\r\n", english,
       "replaced\tA\tEnglish/ANSI\n"},
      {"texts that differ only after a NUL", std::string("A {a\0old}\r\n", 11), std::string("A {a\0new}\r\n", 11),
       english, ""},
      {"a last text that the end of the file closes", two + "A {e},{abc}\r\n", two + "A {e2},{abc", update_new,
       "kept\tA\tEnglish/ANSI\n"},
      {"a text that ends where the other goes on", "A {abc}\r\n", "A {ab}\r\n", english, "replaced\tA\tEnglish/ANSI\n"},
      {"a control character in a language name", "LANGUAGE {Eng\tlish}\r\nA {a}\r\n",
       "LANGUAGE {Eng\tlish}\r\nA {b}\r\n", update_new, "kept\tA\tEng\\x09lish\n"},
  };
  for_each_row(rows, [&](const report_row& row) {
    const reported_merge merged = merge_with_report(row.old_file, row.new_file, row.language);
    EXPECT_EQ(merged.stop, "");
    EXPECT_EQ(merged.report, row.report);
  });
}

// ---- Random pairs ----------------------------------------------------------------------

// Files of a few options and languages whose texts often read the same while
// their bytes differ, so that every action and every way of comparing comes up.
class random_files {
 public:
  explicit random_files(uint32_t seed) : random_(seed) {}

  std::string file() {
    std::string bytes;
    const std::vector<std::string> languages = pick_languages();
    if (!languages.empty()) {
      bytes += "LANGUAGE ";
      for (size_t i = 0; i < languages.size(); ++i) bytes += (i == 0 ? "{" : ",{") + languages[i] + "}";
      bytes += "\r\n";
    }
    const size_t slots = std::max<size_t>(languages.size(), 1);
    for (int count = below(7); count > 0; --count) {
      if (below(3) == 0) bytes += "; a comment\r\n";
      std::string name = pick(names_);
      if (name.rfind("LEVEL", 0) == 0 && below(2) == 0) bytes += "END_UPD\r\n";
      if (below(3) == 0) name = lower(name);
      bytes += name + " {" + encoded(pick(texts_)) + "}";
      const size_t versions = 1 + static_cast<size_t>(below(static_cast<int>(slots) + 1));  // one too many now and then
      for (size_t i = 1; i < versions; ++i) bytes += below(4) == 0 ? "," : ",{" + encoded(pick(texts_)) + "}";
      bytes += below(4) == 0 ? "  ; rest\r\n" : "\r\n";
    }
    return bytes;
  }

  const char* language() {
    static const char* const choices[] = {nullptr, "English/ANSI", "deutsch/ansi", "Francais/RIP", "Espanol"};
    return choices[below(5)];
  }

 private:
  int below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
  template <typename List>
  std::string pick(const List& list) {
    return list[static_cast<size_t>(below(static_cast<int>(std::size(list))))];
  }
  static std::string lower(std::string text) {
    for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
  }

  std::vector<std::string> pick_languages() {
    std::vector<std::string> pool = {"English/ANSI", "Deutsch/ANSI", "Francais/RIP"};
    std::shuffle(pool.begin(), pool.end(), random_);
    pool.resize(static_cast<size_t>(below(4)));  // none: a file without LANGUAGE
    return pool;
  }

  // One of the ways of writing a text that read back as it.
  std::string encoded(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      const bool next_is_plain = i + 1 < text.size() && is_letter_or_digit(text[i + 1]);
      if (c == '}') {
        bytes += "~}";
      } else if (c == '~') {
        bytes += (next_is_plain && below(2) == 0) ? "~" : "~~";
      } else if (c == '|' || c == ']') {
        bytes += below(2) == 0 ? std::string(1, c) : std::string("~") + c;
      } else if (c == '\n') {
        bytes += below(2) == 0 ? "\r\n" : "\n";
      } else {
        bytes += c;
      }
    }
    return bytes;
  }

  std::mt19937 random_;
  const std::vector<std::string> names_ = {"A", "B", "C", "D", "LEVEL", "LEVEL1", "LEVELX"};
  const std::vector<std::string> texts_ = {"", "one", "two", "a}b~c", "~x|y]", "line\nnext", "one\n",
                                           std::string(70, 'w') + "~z" + std::string(70, 'v')};
};

TEST_F(MergeReportFiles, AgreesWithTheFilesOnRandomPairs) {
  random_files files(15);
  for (int pair = 0; pair < 600; ++pair) {
    const std::string old_bytes = files.file();
    const std::string new_bytes = files.file();
    const char* language = files.language();
    SCOPED_TRACE("pair " + std::to_string(pair) + ", language " + (language ? language : "none") + "\nold:\n" +
                 old_bytes + "\nnew:\n" + new_bytes);
    folder_.put("OLD.MSG", old_bytes);
    folder_.put("NEW.MSG", new_bytes);
    const std::string stop = stop_message_of([&] { merge_text_blocks("C:\\OLD.MSG", "C:\\NEW.MSG", "C:\\OUT.MSG", language); });
    const std::string unobserved = folder_.get("OUT.MSG");
    const reported_merge merged = merge_with_report(old_bytes, new_bytes, language);
    EXPECT_EQ(merged.stop, stop);
    EXPECT_EQ(merged.output, unobserved);
    if (stop.empty()) expect_report_agrees(old_bytes, new_bytes, merged);
    if (HasFailure()) break;
  }
}

}  // namespace
