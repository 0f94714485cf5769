// The cost of one name lookup of the DOS stand-in in folders of 100 to 4,000
// files: opening a name whose host entry is upper case, one whose entry is lower
// case, a name that is missing (the same one again, and a new one each time, as
// the members of a fresh installation are), a find-first without wildcards,
// and a unique work-file name with 4,000 names of its template taken.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/median.h"
#include "platform/dos/dos.h"
#include "support/dos_file_services.h"
#include "support/text_scan.h"

namespace fs = std::filesystem;

namespace {

constexpr int folder_sizes[] = {100, 1000, 4000};
constexpr int taken_names = 4000;
constexpr int rounds = 5;            // medians are shown
constexpr double round_seconds = 0.05;

void touch(const fs::path& path) { std::ofstream(path, std::ios::binary) << "x"; }

// File number i of a folder: even numbers upper case on the host, odd ones lower case.
std::string host_name(int number) {
  char name[16];
  std::snprintf(name, sizeof name, number % 2 == 0 ? "F%07d.DAT" : "f%07d.dat", number);
  return name;
}

std::string dos_name_in(const char* folder, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "C:\\%s\\F%07d.DAT", folder, number);
  return name;
}

// Seconds a call of work takes: the median of rounds of calls, each round about
// round_seconds long. Work that takes longer than a second alone is timed once.
template <typename Work>
double seconds_per_call(Work work) {
  auto start = std::chrono::steady_clock::now();
  work();
  const double first = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (first > 1.0) return first;
  const int calls = std::max(3, static_cast<int>(round_seconds / std::max(first, 1e-7)));
  std::vector<double> each;
  for (int round = 0; round < rounds; ++round) {
    start = std::chrono::steady_clock::now();
    for (int call = 0; call < calls; ++call) work();
    each.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls);
  }
  return median(each);
}

void open_and_close(const std::string& name) {
  dos_file* file = dos_fopen(name.c_str(), "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "bench_dos_lookup: %s cannot be opened\n", name.c_str());
    std::exit(1);
  }
  dos_fclose(file);
}

void open_missing(const std::string& name) {
  if (dos_fopen(name.c_str(), "rb") != nullptr) {
    std::fprintf(stderr, "bench_dos_lookup: %s was found\n", name.c_str());
    std::exit(1);
  }
}

// A missing name that has not been looked up before: the host has no entry for
// it yet, not even one that says it is not there. Seven letters, as in the
// installer's member names; after 10,000 calls the names come round again.
std::string new_missing_name(const std::string& folder) {
  static int calls = 0;
  char name[32];
  std::snprintf(name, sizeof name, "\\MISS%04d.DAT", calls++ % 10000);
  return "C:\\" + folder + name;
}

void find_one(const std::string& name) {
  dos_find_block block;
  if (fnd1st(&block, name.c_str(), 0) == 0) {
    std::fprintf(stderr, "bench_dos_lookup: %s is not found\n", name.c_str());
    std::exit(1);
  }
}

}  // namespace

int main() {
  char pattern[] = "/tmp/qelvo-bench-dos-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path drive = pattern;
  setenv("DOS_DRIVE_C", drive.c_str(), 1);
  dos_reload_settings();

  std::printf("microseconds a call, median of %d rounds; F... entries upper case on the host, f... lower case\n", rounds);
  std::printf("  %6s %12s %12s %12s %12s %12s %12s\n", "files", "open UPPER", "open lower", "open missing",
              "missing, new", "find UPPER", "find lower");
  for (int size : folder_sizes) {
    const std::string folder = "SIZE" + std::to_string(size);
    fs::create_directories(drive / folder);
    for (int number = 0; number < size; ++number) touch(drive / folder / host_name(number));
    const std::string upper = dos_name_in(folder.c_str(), size / 2);
    const std::string lower = dos_name_in(folder.c_str(), size / 2 + 1);
    const std::string missing = "C:\\" + folder + "\\MISSING.DAT";
    std::printf("  %6d %12.1f %12.1f %12.1f %12.1f %12.1f %12.1f\n", size,
                1e6 * seconds_per_call([&] { open_and_close(upper); }), 1e6 * seconds_per_call([&] { open_and_close(lower); }),
                1e6 * seconds_per_call([&] { open_missing(missing); }),
                1e6 * seconds_per_call([&] { open_missing(new_missing_name(folder)); }),
                1e6 * seconds_per_call([&] { find_one(upper); }), 1e6 * seconds_per_call([&] { find_one(lower); }));
  }

  // Work-file names as the installer makes them, NMSG0000.NEW upwards, all taken but the last.
  fs::create_directories(drive / "TAKEN");
  char name[16];
  for (int number = 0; number < taken_names; ++number) {
    std::snprintf(name, sizeof name, "NMSG%04d.NEW", number);
    touch(drive / "TAKEN" / name);
  }
  const double unique_seconds = seconds_per_call([] {
    char name_template[] = "C:\\TAKEN\\NMSG*.NEW";
    make_unique_name(name_template);
    if (std::string(name_template) != "C:\\TAKEN\\NMSG4000.NEW") {
      std::fprintf(stderr, "bench_dos_lookup: the unique name came out as %s\n", name_template);
      std::exit(1);
    }
  });
  std::printf("  make_unique_name with %d names taken: %.1f ms\n", taken_names, unique_seconds * 1e3);
  fs::remove_all(drive);
  return 0;
}
