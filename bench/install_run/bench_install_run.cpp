// A whole installation of a generated release (3 disks in one folder, 300
// members, 20 of them message files the host has already and that are merged):
// the installer's headless run beside a plain shell loop that runs pkunzip.exe
// once for each member, the work the design cannot avoid, and beside `unzip -o`
// of the same archives; and the installer's peak resident memory.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/run_program.h"

namespace fs = std::filesystem;

namespace {

constexpr int disk_count = 3;
constexpr int members_per_disk = 100;    // one archive a disk
constexpr int message_files = 20;        // spread over the disks, installed already
constexpr int options_per_message_file = 40;
constexpr int rounds = 5;                // the three contenders take turns; medians are shown
constexpr double goal = 1.3;             // the installer within 1.3 times the loop

struct contender {
  const char* name;
  std::vector<double> seconds;
  long peak_kilobytes = 0;
};

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string message_file_name(int number) { return "MSG" + std::to_string(number) + ".MSG"; }
std::string data_file_name(int number) { return "DATA" + std::to_string(number) + ".DAT"; }
std::string archive_name(int disk) { return "REL" + std::to_string(disk) + ".ZIP"; }

// A message file of the release, or the host's older one with its own wording
// of every third text.
std::string message_file(int number, bool operator_copy) {
  std::string text = "LANGUAGE {English/ANSI}\r\n\r\n";
  for (int option = 0; option < options_per_message_file; ++option) {
    const bool reworded = operator_copy && option % 3 == 0;
    text += "Text " + std::to_string(option) + " of module " + std::to_string(number) + ".\r\n";
    text += "TXT" + std::to_string(option) + " {" + (reworded ? "The sysop's own words " : "Release words ") +
            std::string(60, 'x') + "\r\n}\r\n\r\n";
  }
  return text;
}

// Member files of varied sizes, 200 bytes to 8 KB, of text that compresses.
std::string data_file(int number) {
  const size_t size = 200 + static_cast<size_t>(number * 2654435761u % 8000u);
  std::string text;
  while (text.size() < size) text += "Record " + std::to_string(number) + " line " + std::to_string(text.size()) + "\r\n";
  return text;
}

// The release's sources and its description; the member list, archive by
// archive, for the loop. Returns the description's path.
fs::path write_release_sources(const fs::path& folder, std::vector<std::pair<std::string, std::string>>& members) {
  fs::create_directories(folder);
  std::string description;
  int message_number = 0;
  int data_number = 0;
  for (int disk = 1; disk <= disk_count; ++disk) {
    description += "disk " + std::to_string(disk) + "\narchive " + archive_name(disk) + "\n";
    const int messages_here = message_files / disk_count + (disk <= message_files % disk_count ? 1 : 0);
    for (int member = 0; member < members_per_disk; ++member) {
      std::string name;
      if (member < messages_here) {
        name = message_file_name(++message_number);
        write_file(folder / name, message_file(message_number, false));
      } else {
        name = data_file_name(++data_number);
        write_file(folder / name, data_file(data_number));
      }
      description += name + "\n";
      members.emplace_back(archive_name(disk), name);
    }
  }
  write_file(folder / "BENCH.DSC", description);
  return folder / "BENCH.DSC";
}

// The host folder as each contender finds it: the older message files, and
// for the loop and unzip the archives and pkunzip.exe already in it.
fs::path fresh_host(const fs::path& round_folder, const fs::path& disks, bool with_archives) {
  fs::remove_all(round_folder);
  const fs::path host = round_folder / "DRUMO";
  fs::create_directories(host);
  for (int number = 1; number <= message_files; ++number) {
    write_file(host / message_file_name(number), message_file(number, true));
  }
  if (with_archives) {
    for (int disk = 1; disk <= disk_count; ++disk) fs::copy_file(disks / archive_name(disk), host / archive_name(disk));
    fs::copy_file(disks / "PKUNZIP.EXE", host / "PKUNZIP.EXE");
  }
  return host;
}

// The installer from A:, C:\DRUMO accepted, no language: no choice, no notes.
run_figures run_installer(const fs::path& round_folder, const fs::path& disks) {
  fresh_host(round_folder, disks, false);
  const run_figures figures =
      run_program(round_folder.string(), {(disks / "INSTALL.EXE").string()},
                  {"PC_BACKEND=headless", "PC_KEYS={Enter}{Enter}{Enter}", "DOS_DRIVE_A=" + disks.string(),
                   "DOS_DRIVE_C=" + round_folder.string()});
  // The sysop's words must survive the merges, or the figures mean nothing.
  std::ifstream merged(round_folder / "DRUMO" / message_file_name(message_files), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(merged)), std::istreambuf_iterator<char>());
  if (text.find("The sysop's own words") == std::string::npos || !fs::exists(round_folder / "DRUMO" / data_file_name(1))) {
    std::fprintf(stderr, "bench_install_run: the installation did not come out whole\n");
    std::exit(1);
  }
  return figures;
}

run_figures run_pkunzip_loop(const fs::path& round_folder, const fs::path& disks, const fs::path& member_list) {
  const fs::path host = fresh_host(round_folder, disks, true);
  return run_program(host.string(),
                     {"/bin/sh", "-c",
                      "while read archive member; do ./PKUNZIP.EXE -# -o \"$archive\" \"$member\" || exit 1; done < \"$1\"",
                      "loop", member_list.string()},
                     {});
}

run_figures run_unzip(const fs::path& round_folder, const fs::path& disks) {
  const fs::path host = fresh_host(round_folder, disks, true);
  return run_program(host.string(), {"/bin/sh", "-c", "for archive in REL*.ZIP; do unzip -o -q \"$archive\" || exit 1; done"},
                     {});
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  char pattern[] = "/tmp/qelvo-bench-install-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path folder = pattern;
  std::vector<std::pair<std::string, std::string>> members;
  const fs::path description = write_release_sources(folder / "sources", members);
  const fs::path disks = folder / "disks";
  run_program(folder.string(), {MKDIST_PROGRAM, "--one-folder", "--installer", INSTALLER_PROGRAM, "--pkunzip", PKUNZIP_PROGRAM,
                       description.string(), disks.string()},
              {});
  std::string list;
  for (const auto& [archive, member] : members) list += archive + " " + member + "\n";
  const fs::path member_list = folder / "members.txt";
  write_file(member_list, list);

  contender installer{"installer, headless", {}};
  contender loop{"pkunzip.exe loop", {}};
  contender unzip{"unzip -o", {}};
  for (int round = 0; round < rounds; ++round) {
    for (contender* each : {&installer, &loop, &unzip}) {
      const fs::path round_folder = folder / "round";
      const run_figures figures = each == &installer ? run_installer(round_folder, disks)
                                  : each == &loop    ? run_pkunzip_loop(round_folder, disks, member_list)
                                                     : run_unzip(round_folder, disks);
      each->seconds.push_back(figures.seconds);
      each->peak_kilobytes = std::max(each->peak_kilobytes, figures.peak_kilobytes);
    }
  }

  uintmax_t archive_bytes = 0;
  for (int disk = 1; disk <= disk_count; ++disk) archive_bytes += fs::file_size(disks / archive_name(disk));
  std::printf("%d disks in one folder, %zu members (%d message files merged), archives %.0f KB; median of %d runs\n",
              disk_count, members.size(), message_files, static_cast<double>(archive_bytes) / 1024.0, rounds);
  std::printf("  %-22s %8s   %8s\n", "", "median", "fastest");
  for (const contender* each : {&installer, &loop, &unzip}) {
    std::printf("  %-22s %8.1f ms %8.1f ms\n", each->name, median(each->seconds) * 1e3,
                *std::min_element(each->seconds.begin(), each->seconds.end()) * 1e3);
  }
  const double ratio = median(installer.seconds) / median(loop.seconds);
  std::printf("  installer / loop       %8.2f   (goal: at most %.1f, %s)\n", ratio, goal, ratio <= goal ? "met" : "missed");
  // A forked child's figure starts from the pages this program holds at the
  // fork, so it is the installer's own only while it is above this program's.
  rusage own{};
  getrusage(RUSAGE_SELF, &own);
  std::printf("  installer peak RSS     %8ld KB   (this program's own: %ld KB)\n", installer.peak_kilobytes,
              own.ru_maxrss);
  fs::remove_all(folder);
  return 0;
}
