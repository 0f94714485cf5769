// The merge of a pair of message files at the format's limits (4,799 options,
// three languages): its time beside cp of the same bytes, the peak resident
// memory of mergemsg for files of about 5 MB and 50 MB, and what --report adds
// to mergemsg's time on the 5 MB pair.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/median.h"
#include "bench/common/run_program.h"
#include "msgfile/merge.h"
#include "platform/dos/dos.h"
#include "support/recovery.h"

namespace {

constexpr int options_per_file = 4798;  // and LANGUAGE: 4,799, the most a file may hold
constexpr int repetitions = 10;
constexpr int report_repetitions = 20;  // of each, interleaved

// Deterministic text of about length bytes: words, CR LF lines and escapes.
std::string sample_text(uint32_t seed, size_t length) {
  static const char* const words[] = {"the", "board", "caller", "credits", "menu", "class", "key}", "~",
                                      "logoff", "welcome", "|", "option", "days"};
  std::string text;
  while (text.size() < length) {
    seed = seed * 1103515245u + 12345u;
    const char* word = words[(seed >> 16) % (sizeof words / sizeof words[0])];
    for (const char* c = word; *c != '\0'; ++c) {
      if (*c == '}' || *c == '~') text += '~';
      text += *c;
    }
    text += ((seed >> 8) % 9 == 0) ? "\r\n" : " ";
  }
  return text;
}

// One file of the pair; the new one changes some texts, adds options of its
// own and lacks some of the old ones.
void write_message_file(const std::filesystem::path& path, bool is_new, size_t text_length) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "LANGUAGE {English/ANSI},{Deutsch/ANSI},{Francais/ANSI}\r\n\r\n";
  for (int i = 0; i < options_per_file; ++i) {
    const bool only_here = (i % 50 == 7);
    char name[16];
    std::snprintf(name, sizeof name, "%s%04d", only_here ? (is_new ? "NEW" : "OLD") : "OPT", i);
    if (i % 10 == 0) out << "; Block " << i / 10 << " of the texts\r\n";
    out << name << " {" << sample_text(i * 3 + (is_new ? 7 : 0), text_length) << "}";
    for (int language = 1; language < 3; ++language) {
      out << ",{" << sample_text(i * 3 + language + (is_new ? 7 : 0), text_length) << "}";
    }
    out << "   ; kept with the option\r\n\r\n";
  }
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of the runs is the least disturbed by whatever else the machine
// does; the median says what a run usually takes. Both are shown, since a
// short run such as cp's now and then gets a lucky best.
double best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

double merge_in_process_seconds() {
  const auto start = std::chrono::steady_clock::now();
  recovery_point_scope recovery;
  try {
    merge_text_blocks("C:\\OLD.MSG", "C:\\NEW.MSG", "C:\\OUT.MSG", "Deutsch/ANSI");
  } catch (const recovery_return&) {
    std::fprintf(stderr, "the merge stopped\n");
    std::exit(1);
  }
  return seconds_since(start);
}

void write_pair(const std::filesystem::path& folder, size_t text_length) {
  write_message_file(folder / "OLD.MSG", false, text_length);
  write_message_file(folder / "NEW.MSG", true, text_length);
}

void measure_pair(const std::filesystem::path& folder, size_t text_length) {
  const auto old_file = folder / "OLD.MSG";
  const auto new_file = folder / "NEW.MSG";
  write_pair(folder, text_length);
  const double megabytes = static_cast<double>(std::filesystem::file_size(old_file)) / 1e6;

  std::vector<double> merge_times, mergemsg_times, cp_times;
  long mergemsg_peak = 0, cp_peak = 0;
  for (int i = 0; i < repetitions; ++i) {
    merge_times.push_back(merge_in_process_seconds());
    const run_figures merged = run_program(folder.string(), {MERGEMSG_PROGRAM, "C:\\OLD.MSG", "C:\\NEW.MSG", "C:\\OUT.MSG", "Deutsch/ANSI"});
    const run_figures copied = run_program(folder.string(), {"/bin/cp", old_file.string(), (folder / "COPY.MSG").string()});
    mergemsg_times.push_back(merged.seconds);
    cp_times.push_back(copied.seconds);
    mergemsg_peak = std::max(mergemsg_peak, merged.peak_kilobytes);
    cp_peak = std::max(cp_peak, copied.peak_kilobytes);
  }
  const double output_megabytes = static_cast<double>(std::filesystem::file_size(folder / "OUT.MSG")) / 1e6;
  std::printf("old %.1f MB, new %.1f MB, output %.1f MB (4,799 options, 3 languages, texts of %zu bytes)\n",
              megabytes, static_cast<double>(std::filesystem::file_size(new_file)) / 1e6, output_megabytes, text_length);
  std::printf("  (%d runs)               best     median\n", repetitions);
  std::printf("  merge in process   %8.1f ms %8.1f ms\n", best(merge_times) * 1e3, median(merge_times) * 1e3);
  std::printf("  mergemsg           %8.1f ms %8.1f ms   peak RSS %6ld KB\n", best(mergemsg_times) * 1e3,
              median(mergemsg_times) * 1e3, mergemsg_peak);
  std::printf("  cp OLD.MSG         %8.1f ms %8.1f ms   peak RSS %6ld KB\n", best(cp_times) * 1e3,
              median(cp_times) * 1e3, cp_peak);
  std::printf("  mergemsg / cp      %8.2f    %8.2f\n", best(mergemsg_times) / best(cp_times),
              median(mergemsg_times) / median(cp_times));
}

// mergemsg with and without --report, one run of each in turn, so that
// whatever else the machine does falls on both alike.
void measure_report(const std::filesystem::path& folder, size_t text_length) {
  write_pair(folder, text_length);
  const std::vector<std::string> plain = {MERGEMSG_PROGRAM, "C:\\OLD.MSG", "C:\\NEW.MSG", "C:\\OUT.MSG", "Deutsch/ANSI"};
  std::vector<std::string> reported = plain;
  reported.insert(reported.begin() + 1, "--report");
  std::vector<double> plain_times, report_times;
  // Standard error on /dev/null meanwhile: the report's counts would fill the
  // benchmark's output, a line for each run.
  const int saved_error = dup(STDERR_FILENO);
  const int null_device = open("/dev/null", O_WRONLY);
  dup2(null_device, STDERR_FILENO);
  close(null_device);
  for (int i = 0; i < report_repetitions; ++i) {
    plain_times.push_back(run_program(folder.string(), plain).seconds);
    report_times.push_back(run_program(folder.string(), reported).seconds);
  }
  dup2(saved_error, STDERR_FILENO);
  close(saved_error);
  std::printf("mergemsg --report on the pair of %.1f MB (%d interleaved runs of each)\n",
              static_cast<double>(std::filesystem::file_size(folder / "OLD.MSG")) / 1e6, report_repetitions);
  std::printf("                          best     median\n");
  std::printf("  mergemsg           %8.1f ms %8.1f ms\n", best(plain_times) * 1e3, median(plain_times) * 1e3);
  std::printf("  mergemsg --report  %8.1f ms %8.1f ms\n", best(report_times) * 1e3, median(report_times) * 1e3);
  std::printf("  --report / without %8.2f    %8.2f   (goal: 1.20 at most)\n", best(report_times) / best(plain_times),
              median(report_times) / median(plain_times));
}

}  // namespace

int main() {
  char pattern[] = "/tmp/qelvo-bench-msgfile-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path folder = pattern;
  setenv("DOS_DRIVE_C", folder.c_str(), 1);
  dos_reload_settings();
  measure_pair(folder, 10);    // small texts: what is left is the work per option and the name lookup
  measure_pair(folder, 340);   // about 5 MB a file
  measure_pair(folder, 3450);  // about 50 MB a file
  measure_report(folder, 340);
  std::filesystem::remove_all(folder);
  return 0;
}
