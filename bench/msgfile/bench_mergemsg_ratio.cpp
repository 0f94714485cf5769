// mergemsg on a pair of about 49 MB a file against what the disk needs for it
// at the least, reading both inputs once and writing the output once
// (cat OLD >/dev/null; cat NEW >OUT): once with texts whose bytes read back as
// they are, once with texts full of escapes that reading and writing change;
// each with its inputs in the page cache as they were written and as the disk
// gives them.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/median.h"
#include "bench/common/run_program.h"

namespace {

constexpr int options_per_file = 4798;  // and LANGUAGE: the most a file may hold
constexpr int languages = 3;
constexpr size_t text_length = 3400;    // about 49 MB a file
constexpr int rounds = 21;              // mergemsg and the copy take turns

struct pair_kind {
  const char* name;
  double goal;  // the most mergemsg may take, in times the copy
  std::vector<const char*> words;  // as they stand in the file
};

// The plain words never need a tilde. The escaped pair has the same words
// and one of each escape besides: "~~" and "~}" come back from reading and
// writing as they are, "~|" and "~]" lose their tilde and "~a" gains one,
// about one change in 35 bytes.
const std::vector<const char*> plain_words{"the",    "board",   "caller", "credits", "menu", "class",
                                           "logoff", "welcome", "option", "days",    "|",    "]"};
std::vector<const char*> with_escapes(std::vector<const char*> words) {
  words.insert(words.end(), {"key~}", "~~", "~|", "~]", "~all"});
  return words;
}
const pair_kind plain_pair{"plain texts", 1.4, plain_words};
const pair_kind escaped_pair{"texts with escapes", 1.6, with_escapes(plain_words)};

// Deterministic text of about text_length bytes of the kind's words.
std::string sample_text(const pair_kind& kind, uint32_t seed) {
  std::string text;
  while (text.size() < text_length) {
    seed = seed * 1103515245u + 12345u;
    text += kind.words[(seed >> 16) % kind.words.size()];
    text += (seed >> 8) % 9 == 0 ? "\r\n" : " ";
  }
  return text;
}

// One file of the pair; the new one changes the texts, adds options of its
// own and lacks some of the old ones.
void write_message_file(const std::filesystem::path& path, const pair_kind& kind, bool is_new) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "LANGUAGE {English/ANSI},{Deutsch/ANSI},{Francais/ANSI}\r\n\r\n";
  for (int i = 0; i < options_per_file; ++i) {
    const char* prefix = (i % 50 == 7) ? (is_new ? "NEW" : "OLD") : "OPT";
    out << "; text " << i << "\r\n" << prefix << i << " {";
    for (int language = 0; language < languages; ++language) {
      if (language > 0) out << ",{";
      out << sample_text(kind, static_cast<uint32_t>(i * languages + language + (is_new ? 7 : 0))) << "}";
    }
    out << "   ; kept with the option\r\n\r\n";
  }
}

// Drops a file's pages from the page cache and reads it once, so that the cache
// holds it as it holds a file read from the disk (in large pages, where the
// file system reads in them) and no longer as the writes that made it left it.
void read_again_from_disk(const std::filesystem::path& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0 || fsync(file) != 0 || posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED) != 0) {
    std::fprintf(stderr, "bench_msgfile_mergemsg_ratio: %s cannot be read again from the disk\n", path.c_str());
    std::exit(1);
  }
  static char block[1 << 16];
  while (read(file, block, sizeof block) > 0) {
  }
  close(file);
}

// mergemsg against the copy on the pair as it stands in the page cache.
void measure_rounds(const std::filesystem::path& folder, const pair_kind& kind, const char* inputs) {
  const std::vector<std::string> mergemsg{MERGEMSG_PROGRAM, "C:\\OLD.MSG", "C:\\NEW.MSG", "C:\\OUT.MSG", "Deutsch/ANSI"};
  const std::vector<std::string> copy{"/bin/sh", "-c", "cat OLD.MSG >/dev/null; cat NEW.MSG >COPY.MSG"};
  // The output there once before the first round, as the copy's.
  run_program(folder.string(), mergemsg);
  run_program(folder.string(), copy);
  std::vector<double> merge_times, copy_times, ratios;
  long peak = 0;
  for (int round = 0; round < rounds; ++round) {
    const run_figures merged = run_program(folder.string(), mergemsg);
    const run_figures copied = run_program(folder.string(), copy);
    merge_times.push_back(merged.seconds);
    copy_times.push_back(copied.seconds);
    ratios.push_back(merged.seconds / copied.seconds);
    peak = std::max(peak, merged.peak_kilobytes);
  }
  const double ratio = median(ratios);
  std::printf("  inputs %s\n", inputs);
  std::printf("    mergemsg               %8.1f ms   peak RSS %6ld KB\n", median(merge_times) * 1e3, peak);
  std::printf("    read both, write once  %8.1f ms\n", median(copy_times) * 1e3);
  std::printf("    mergemsg / copy        %8.2f      (goal: at most %.1f, %s; middle half of the runs %.2f-%.2f)\n",
              ratio, kind.goal, ratio <= kind.goal ? "met" : "missed", quantile(ratios, 0.25), quantile(ratios, 0.75));
}

// The pair in the page cache twice over: as its writing left it (pages of 4 KB
// on most file systems), and as the disk gives it, which is how an operator's
// file of some age is read. mergemsg reads the old file twice, so the first
// weighs on it more than on the copy.
void measure_pair(const std::filesystem::path& folder, const pair_kind& kind) {
  write_message_file(folder / "OLD.MSG", kind, false);
  write_message_file(folder / "NEW.MSG", kind, true);
  const auto megabytes = [&](const char* name) { return static_cast<double>(std::filesystem::file_size(folder / name)) / 1e6; };
  std::printf("%s: old %.1f MB, new %.1f MB; medians of %d interleaved runs\n", kind.name, megabytes("OLD.MSG"),
              megabytes("NEW.MSG"), rounds);
  measure_rounds(folder, kind, "as just written");
  read_again_from_disk(folder / "OLD.MSG");
  read_again_from_disk(folder / "NEW.MSG");
  measure_rounds(folder, kind, "as read from the disk");
}

}  // namespace

int main() {
  char pattern[] = "/tmp/qelvo-bench-mergemsg-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path folder = pattern;
  setenv("DOS_DRIVE_C", folder.c_str(), 1);
  measure_pair(folder, plain_pair);
  measure_pair(folder, escaped_pair);
  std::filesystem::remove_all(folder);
  return 0;
}
