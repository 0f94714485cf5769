// One member out of an archive: libzip reads it, the DOS stand-in writes it.
#include "tools/pkunzip/extract_member.h"

#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "platform/dos/dos.h"
#include "support/dos_file_services.h"
#include "tools/pkunzip/local_header.h"
#include "tools/pkunzip/work_file.h"

namespace {

constexpr std::size_t copy_piece_size = 16384;  // bytes moved per read and write

struct zip_closer {
  void operator()(zip_t* zip) const { zip_discard(zip); }  // read only: nothing to write back
};
struct zip_file_closer {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using zip_handle = std::unique_ptr<zip_t, zip_closer>;

pkunzip_status report(pkunzip_status status, const std::string& message) {
  std::fprintf(stderr, "pkunzip: %s\n", message.c_str());
  return status;
}

// What a DOS error code means, for the messages.
std::string dos_error_text(int code) {
  switch (code) {
    case dos_error_disk_full: return "the disk is full";
    case dos_error_access_denied: return "access denied";
    case dos_error_write_protect: return "the disk is write-protected";
    case dos_error_file_exists: return "the file exists";
    default: return "DOS error " + std::to_string(code);
  }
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

// Opens the archive at a DOS path; its host path too, for reading it again.
pkunzip_status open_archive(const char* archive, zip_handle& zip, std::string& host_archive) {
  if (!dos_host_path(archive, host_archive)) {
    return report(pkunzip_bad_archive, std::string(archive) + ": no such path (" + dos_error_text(dos_last_error()) + ")");
  }
  struct stat status;
  if (stat(host_archive.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    return report(pkunzip_bad_archive, std::string(archive) + ": a folder, not an archive");
  }
  int error_code = 0;
  zip.reset(zip_open(host_archive.c_str(), ZIP_RDONLY, &error_code));
  if (!zip) {
    zip_error_t error;
    zip_error_init_with_code(&error, error_code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return report(pkunzip_bad_archive, std::string(archive) + ": " + text);
  }
  return pkunzip_ok;
}

// What stands where the member's file goes: without -o any file; with it, a
// folder or a read-only file, which DOS would not delete.
pkunzip_status check_destination(const char* name, bool overwrite) {
  dos_find_block found;
  if (!fnd1st(&found, name, dos_attribute_directory)) return pkunzip_ok;
  if (!overwrite) return report(pkunzip_cannot_create, std::string(name) + ": exists (use -o)");
  if ((found.attribute & dos_attribute_directory) != 0) return report(pkunzip_cannot_create, std::string(name) + ": a folder of that name is there");
  if ((found.attribute & dos_attribute_read_only) != 0) return report(pkunzip_cannot_create, std::string(name) + ": the file there is read-only");
  return pkunzip_ok;
}

// Copies the member's bytes to the open output; the status of the first failure.
pkunzip_status copy_member(zip_file_t* member, dos_file* output, const std::string& name) {
  auto piece = std::make_unique<char[]>(copy_piece_size);
  for (;;) {
    zip_int64_t got = zip_fread(member, piece.get(), copy_piece_size);
    if (got < 0) return report(pkunzip_damaged_member, name + ": damaged: " + zip_file_strerror(member));
    if (got == 0) return pkunzip_ok;
    if (dos_fwrite(piece.get(), 1, static_cast<size_t>(got), output) != static_cast<size_t>(got)) {
      return report(pkunzip_write_failed, name + ": cannot be written whole: " + dos_error_text(dos_last_error()));
    }
  }
}

// Writes the member into a new work file and puts it in the place of its name.
pkunzip_status write_member(zip_t* zip, zip_uint64_t index, const zip_stat_t& stat) {
  const char* name = stat.name;
  std::unique_ptr<zip_file_t, zip_file_closer> data(zip_fopen_index(zip, index, 0));
  if (!data) return report(pkunzip_damaged_member, std::string(name) + ": damaged: " + zip_strerror(zip));
  work_file work;
  if (!create_work_file(work)) {
    return report(pkunzip_cannot_create, std::string(name) + ": no work file can be created in the current folder (" +
                                             dos_error_text(dos_last_error()) + ")");
  }
  pkunzip_status status = copy_member(data.get(), work.file.get(), name);
  if (status != pkunzip_ok) return status;
  uint16_t date = 0, time = 0;
  dos_date_and_time(stat.mtime, date, time);
  dos_set_file_time(work.file.get(), date, time);
  if (dos_fclose(work.file.release()) != 0) {
    return report(pkunzip_write_failed, std::string(name) + ": cannot be written whole: " + dos_error_text(dos_last_error()));
  }
  if (!put_work_file_in_place(work, name)) {
    return report(pkunzip_cannot_create, std::string(name) + ": cannot be replaced (" + dos_error_text(dos_last_error()) + ")");
  }
  return pkunzip_ok;
}

}  // namespace

pkunzip_status extract_member(const char* archive, const char* member, bool overwrite) {
  if (!dos_is_file_name(member)) return report(pkunzip_unsafe_name, std::string(member) + ": not a plain DOS file name");
  zip_handle zip;
  std::string host_archive;
  pkunzip_status status = open_archive(archive, zip, host_archive);
  if (status != pkunzip_ok) return status;
  zip_int64_t index = zip_name_locate(zip.get(), member, ZIP_FL_NOCASE | ZIP_FL_ENC_RAW);
  if (index < 0) return report(pkunzip_no_such_member, std::string(member) + " is not in " + archive);
  zip_stat_t stat;
  if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW, &stat) != 0) {
    return report(pkunzip_bad_archive, std::string(archive) + ": " + zip_strerror(zip.get()));
  }
  const char* name = stat.name;  // the stored name: the one asked for, in the archive's letter case
  std::string reason;
  if (!local_header_names_member(host_archive, static_cast<uint64_t>(index), name, reason)) {
    return report(pkunzip_damaged_member, std::string(name) + ": damaged: " + reason);
  }
  status = check_destination(name, overwrite);
  if (status != pkunzip_ok) return status;
  return write_member(zip.get(), static_cast<zip_uint64_t>(index), stat);
}
