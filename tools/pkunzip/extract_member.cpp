// One member out of an archive: libzip reads it, the DOS stand-in writes it.
#include "tools/pkunzip/extract_member.h"

#include <zip.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "platform/dos/dos.h"
#include "support/text.h"

namespace {

constexpr std::size_t copy_piece_size = 16384;  // bytes moved per read and write
// The member is written under this name first and renamed when it is whole, so
// that a failure leaves the file it replaces as it was.
constexpr const char* work_file_name = "PKUNZIP.$$$";

struct zip_closer {
  void operator()(zip_t* zip) const { zip_discard(zip); }  // read only: nothing to write back
};
struct zip_file_closer {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

pkunzip_status report(pkunzip_status status, const std::string& message) {
  std::fprintf(stderr, "pkunzip: %s\n", message.c_str());
  return status;
}

// The packed DOS date and time of a member's last-write time; libzip turns the
// stored DOS fields into a time_t through the local time, so this is the way back.
void dos_date_and_time(time_t stamp, uint16_t& date, uint16_t& time) {
  struct tm local;
  localtime_r(&stamp, &local);
  int year = local.tm_year + 1900 < 1980 ? 0 : local.tm_year + 1900 - 1980;
  date = static_cast<uint16_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

bool file_exists(const char* name) {
  dos_file_handle file(dos_fopen(name, "rb"));
  return file != nullptr;
}

// Copies the member's bytes to the open output; the status of the first failure.
pkunzip_status copy_member(zip_file_t* member, dos_file* output, const std::string& name) {
  auto piece = std::make_unique<char[]>(copy_piece_size);
  for (;;) {
    zip_int64_t got = zip_fread(member, piece.get(), copy_piece_size);
    if (got < 0) return report(pkunzip_damaged_member, name + ": " + zip_file_strerror(member));
    if (got == 0) return pkunzip_ok;
    if (dos_fwrite(piece.get(), 1, static_cast<size_t>(got), output) != static_cast<size_t>(got)) {
      return report(pkunzip_write_failed, name + ": cannot be written whole (DOS error " + std::to_string(dos_last_error()) + ")");
    }
  }
}

}  // namespace

pkunzip_status extract_member(const char* archive, const char* member, bool overwrite) {
  if (!dos_is_file_name(member)) return report(pkunzip_unsafe_name, std::string(member) + ": not a plain DOS file name");
  std::string host_archive;
  if (!dos_host_path(archive, host_archive)) return report(pkunzip_bad_archive, std::string(archive) + ": no such path");
  int error_code = 0;
  std::unique_ptr<zip_t, zip_closer> zip(zip_open(host_archive.c_str(), ZIP_RDONLY, &error_code));
  if (!zip) {
    zip_error_t error;
    zip_error_init_with_code(&error, error_code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return report(pkunzip_bad_archive, std::string(archive) + ": " + text);
  }
  zip_int64_t index = zip_name_locate(zip.get(), member, ZIP_FL_NOCASE | ZIP_FL_ENC_RAW);
  if (index < 0) return report(pkunzip_no_such_member, std::string(member) + " is not in " + archive);
  zip_stat_t stat;
  if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW, &stat) != 0) {
    return report(pkunzip_bad_archive, std::string(archive) + ": " + zip_strerror(zip.get()));
  }
  const char* name = stat.name;  // the stored name: the one asked for, in the archive's letter case
  if (!overwrite && file_exists(name)) return report(pkunzip_cannot_create, std::string(name) + " exists (use -o)");

  std::unique_ptr<zip_file_t, zip_file_closer> data(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(index), 0));
  if (!data) return report(pkunzip_damaged_member, std::string(name) + ": " + zip_strerror(zip.get()));
  dos_file_handle output(dos_fopen(work_file_name, "wb"));
  if (!output) {
    return report(pkunzip_cannot_create, std::string(work_file_name) + ": cannot be created (DOS error " +
                                             std::to_string(dos_last_error()) + ")");
  }
  pkunzip_status status = copy_member(data.get(), output.get(), name);
  if (status == pkunzip_ok) {
    uint16_t date = 0, time = 0;
    dos_date_and_time(stat.mtime, date, time);
    dos_set_file_time(output.get(), date, time);
    if (dos_fclose(output.release()) != 0) status = report(pkunzip_write_failed, std::string(name) + ": cannot be written whole");
  }
  if (status != pkunzip_ok) {
    output.reset();
    dos_remove(work_file_name);
    return status;
  }
  if (same_text_nocase(name, work_file_name)) return pkunzip_ok;  // a member of that very name is in place
  // DOS renames only onto a free name: the old file goes first.
  dos_remove(name);
  if (dos_rename(work_file_name, name) != 0) {
    return report(pkunzip_cannot_create, std::string(name) + ": cannot be created (DOS error " +
                                             std::to_string(dos_last_error()) + ")");
  }
  return pkunzip_ok;
}
