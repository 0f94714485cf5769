// Whole installations of generated releases (3 archives of 100 members, and one
// archive of 1,000; a fifteenth of the members message files that the host has
// already and that are merged): the installer's headless run beside two shell
// loops that unpack the same members one at a time, pkunzip.exe per member
// (the work the design cannot avoid) and `unzip -o -qq ARCHIVE MEMBER` per
// member (what the installer should not be slower than), all of them taking
// turns; the cost a member at both sizes; pkunzip.exe against unzip for one
// member; and the installer's peak resident memory.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/interleaved_runs.h"
#include "bench/common/run_program.h"

namespace fs = std::filesystem;

namespace {

constexpr int rounds = 5;                   // installations of each contender, in turns
constexpr int single_member_runs = 101;     // of pkunzip.exe and of unzip, in turns
constexpr int options_per_message_file = 40;
constexpr double loop_goal = 1.3;           // the installer within 1.3 times the pkunzip.exe loop
constexpr double unzip_goal = 1.0;          // the installer and pkunzip.exe no slower than unzip
constexpr double member_cost_goal = 1.25;   // the cost a member at 1,000 members against 300

struct release_shape {
  const char* title;
  int disks;             // one archive a disk, all in one folder
  int members_per_disk;
  int message_files;     // spread over the disks, installed already
  int members() const { return disks * members_per_disk; }
};

constexpr release_shape small_release{"3 archives x 100 members", 3, 100, 20};
constexpr release_shape large_release{"1 archive x 1,000 members", 1, 1000, 66};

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

// A generated release on its disks, with the member list, archive by archive,
// that the loops read.
struct release {
  release_shape shape;
  fs::path folder;       // everything of this release
  fs::path disks;        // the disks, in one folder
  fs::path member_list;  // "ARCHIVE MEMBER" lines
};

// The release's sources and its description; the member list. Returns the
// description's path.
fs::path write_release_sources(const release_shape& shape, const fs::path& folder, std::string& member_list) {
  fs::create_directories(folder);
  std::string description;
  int message_number = 0;
  int data_number = 0;
  for (int disk = 1; disk <= shape.disks; ++disk) {
    description += "disk " + std::to_string(disk) + "\narchive " + archive_name(disk) + "\n";
    const int messages_here = shape.message_files / shape.disks + (disk <= shape.message_files % shape.disks ? 1 : 0);
    for (int member = 0; member < shape.members_per_disk; ++member) {
      std::string name;
      if (member < messages_here) {
        name = message_file_name(++message_number);
        write_file(folder / name, message_file(message_number, false));
      } else {
        name = data_file_name(++data_number);
        write_file(folder / name, data_file(data_number));
      }
      description += name + "\n";
      member_list += archive_name(disk) + " " + name + "\n";
    }
  }
  write_file(folder / "BENCH.DSC", description);
  return folder / "BENCH.DSC";
}

release make_release(const release_shape& shape, const fs::path& folder) {
  release made{shape, folder, folder / "disks", folder / "members.txt"};
  std::string member_list;
  const fs::path description = write_release_sources(shape, folder / "sources", member_list);
  write_file(made.member_list, member_list);
  run_program(folder.string(), {MKDIST_PROGRAM, "--one-folder", "--installer", INSTALLER_PROGRAM, "--pkunzip", PKUNZIP_PROGRAM,
                                description.string(), made.disks.string()});
  return made;
}

// The host folder as each contender finds it: the older message files, and
// for the loops the archives and pkunzip.exe already in it.
fs::path fresh_host(const release& made, bool with_archives) {
  const fs::path round_folder = made.folder / "round";
  fs::remove_all(round_folder);
  const fs::path host = round_folder / "DRUMO";
  fs::create_directories(host);
  for (int number = 1; number <= made.shape.message_files; ++number) {
    write_file(host / message_file_name(number), message_file(number, true));
  }
  if (with_archives) {
    for (int disk = 1; disk <= made.shape.disks; ++disk) {
      fs::copy_file(made.disks / archive_name(disk), host / archive_name(disk));
    }
    fs::copy_file(made.disks / "PKUNZIP.EXE", host / "PKUNZIP.EXE");
  }
  return host;
}

// The installer from A:, C:\DRUMO accepted, no language: no choice, no notes.
run_figures run_installer(const release& made) {
  const fs::path host = fresh_host(made, false);
  const fs::path round_folder = host.parent_path();
  const run_figures figures =
      run_program(round_folder.string(), {(made.disks / "INSTALL.EXE").string()},
                  {"PC_BACKEND=headless", "PC_KEYS={Enter}{Enter}{Enter}", "DOS_DRIVE_A=" + made.disks.string(),
                   "DOS_DRIVE_C=" + round_folder.string()});
  // The sysop's words must survive the merges, or the figures mean nothing.
  std::ifstream merged(host / message_file_name(made.shape.message_files), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(merged)), std::istreambuf_iterator<char>());
  if (text.find("The sysop's own words") == std::string::npos || !fs::exists(host / data_file_name(1))) {
    std::fprintf(stderr, "bench_install_run: the installation did not come out whole\n");
    std::exit(1);
  }
  return figures;
}

// A shell loop that runs command (given $archive and $member) once a member.
run_figures run_member_loop(const release& made, const std::string& command) {
  const fs::path host = fresh_host(made, true);
  return run_program(host.string(),
                     {"/bin/sh", "-c", "while read archive member; do " + command + " || exit 1; done < \"$1\"", "loop",
                      made.member_list.string()});
}

const std::string pkunzip_command = "./PKUNZIP.EXE -# -o \"$archive\" \"$member\"";
const std::string unzip_command = "unzip -o -qq \"$archive\" \"$member\"";

void print_contender(const contender& each, int members) {
  std::printf("  %-24s %8.1f ms %8.1f ms %8.2f ms\n", each.name.c_str(), each.median() * 1e3, each.fastest() * 1e3,
              each.median() * 1e3 / members);
}

// The contenders that install one release.
struct release_runs {
  explicit release_runs(const release& release_made)
      : made(release_made),
        installer{"installer, headless", [this] { return run_installer(made); }},
        pkunzip_loop{"pkunzip.exe loop", [this] { return run_member_loop(made, pkunzip_command); }},
        unzip_loop{"unzip loop", [this] { return run_member_loop(made, unzip_command); }} {}
  release_runs(const release_runs&) = delete;
  release_runs& operator=(const release_runs&) = delete;

  std::vector<contender*> taking_part(bool with_unzip) {
    std::vector<contender*> contenders = {&installer, &pkunzip_loop};
    if (with_unzip) contenders.push_back(&unzip_loop);
    return contenders;
  }

  const release& made;
  contender installer, pkunzip_loop, unzip_loop;
};

// The installations of one release, once run; the installer's median cost a member.
double report_release(release_runs& runs, bool with_unzip, long& installer_peak_kilobytes) {
  const release& made = runs.made;
  uintmax_t archive_bytes = 0;
  for (int disk = 1; disk <= made.shape.disks; ++disk) archive_bytes += fs::file_size(made.disks / archive_name(disk));
  std::printf("%s (%d message files merged), archives %.0f KB; medians of %d interleaved runs\n", made.shape.title,
              made.shape.message_files, static_cast<double>(archive_bytes) / 1024.0, rounds);
  std::printf("  %-24s %8s    %8s    %8s\n", "", "median", "fastest", "a member");
  for (const contender* each : runs.taking_part(with_unzip)) print_contender(*each, made.shape.members());
  const double to_loop = runs.installer.median() / runs.pkunzip_loop.median();
  std::printf("  installer / pkunzip loop %8.2f   (goal: at most %.1f, %s)\n", to_loop, loop_goal,
              goal_verdict(to_loop, loop_goal));
  if (with_unzip) {
    const double to_unzip = runs.installer.median() / runs.unzip_loop.median();
    std::printf("  installer / unzip loop   %8.2f   (goal: at most %.1f, %s)\n", to_unzip, unzip_goal,
                goal_verdict(to_unzip, unzip_goal));
  }
  installer_peak_kilobytes = std::max(installer_peak_kilobytes, runs.installer.peak_kilobytes);
  return runs.installer.median() / made.shape.members();
}

// One member of the small release's first archive, again and again, in the
// folder the loops unpack into.
void bench_single_member(const release& made) {
  const fs::path host = fresh_host(made, true);
  const std::string archive = archive_name(1);
  const std::string member = data_file_name(1);
  contender pkunzip{"pkunzip.exe", [&] { return run_program(host.string(), {"./PKUNZIP.EXE", "-#", "-o", archive, member}); }};
  contender unzip{"unzip -o -qq", [&] { return run_program(host.string(), {"unzip", "-o", "-qq", archive, member}); }};
  run_interleaved({&pkunzip, &unzip}, single_member_runs);
  const double ratio = pkunzip.median() / unzip.median();
  std::printf("one member of %s (%d members), medians of %d interleaved runs\n", archive.c_str(),
              made.shape.members_per_disk, single_member_runs);
  std::printf("  pkunzip.exe %.2f ms, unzip %.2f ms: %.2f   (goal: at most %.1f, %s)\n", pkunzip.median() * 1e3,
              unzip.median() * 1e3, ratio, unzip_goal, goal_verdict(ratio, unzip_goal));
}

}  // namespace

int main() {
  char pattern[] = "/tmp/qelvo-bench-install-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path folder = pattern;
  const bool with_unzip = program_on_path("unzip");
  if (!with_unzip) std::printf("unzip is not installed: its contenders are left out\n");

  const release small = make_release(small_release, folder / "small");
  const release large = make_release(large_release, folder / "large");
  // Both releases' runs take turns too, so that the cost a member at either
  // size comes from the same stretch of the machine's time.
  release_runs small_runs(small);
  release_runs large_runs(large);
  std::vector<contender*> contenders = small_runs.taking_part(with_unzip);
  for (contender* each : large_runs.taking_part(with_unzip)) contenders.push_back(each);
  run_interleaved(contenders, rounds);
  long installer_peak_kilobytes = 0;
  const double small_cost = report_release(small_runs, with_unzip, installer_peak_kilobytes);
  const double large_cost = report_release(large_runs, with_unzip, installer_peak_kilobytes);
  // Of each round's pair of installations, side by side: what drifts over the
  // rounds falls on both.
  std::vector<double> growths;
  for (int round = 0; round < rounds; ++round) {
    growths.push_back((large_runs.installer.seconds[round] / large_release.members()) /
                      (small_runs.installer.seconds[round] / small_release.members()));
  }
  const double growth = median(growths);
  std::printf("installer's cost a member, %d members against %d: %.2f ms against %.2f ms; of the rounds' pairs %.2f, middle half %.2f-%.2f   (goal: at most %.2f, %s)\n",
              large_release.members(), small_release.members(), large_cost * 1e3, small_cost * 1e3, growth,
              quantile(growths, 0.25), quantile(growths, 0.75), member_cost_goal, goal_verdict(growth, member_cost_goal));
  if (with_unzip) bench_single_member(small);

  // A forked child's figure starts from the pages this program holds at the
  // fork, so it is the installer's own only while it is above this program's.
  rusage own{};
  getrusage(RUSAGE_SELF, &own);
  std::printf("installer peak RSS %ld KB   (this program's own: %ld KB)\n", installer_peak_kilobytes, own.ru_maxrss);
  fs::remove_all(folder);
  return 0;
}
