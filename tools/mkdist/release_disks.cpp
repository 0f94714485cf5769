// Writing the release disks and working out the disk-1 record.
#include "tools/mkdist/release_disks.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/ascii/ascii.h"
#include "support/text.h"
#include "tools/common/whole_file.h"
#include "tools/mkdist/zip_writer.h"

namespace fs = std::filesystem;

namespace {

bool fail(std::string& error, const std::string& message) {
  error = message;
  return false;
}

bool has_extension(const std::string& name, const char* extension) {
  return ends_with_nocase(name.c_str(), extension) != 0;
}

std::string disk_folder(const std::string& output_folder, const disk_options& options, int number) {
  if (options.one_folder) return output_folder;
  return (fs::path(output_folder) / ("DISK" + std::to_string(number))).string();
}

bool write_text(const std::string& path, const std::string& text, std::string& error, mode_t mode = 0644) {
  std::string reason;
  return write_whole_file(path, text, reason, mode) || fail(error, path + ": cannot be written: " + reason);
}

// A program file on disk 1, runnable on the host as DOS would start it.
bool copy_program(const std::string& from, const std::string& folder, const char* name, int64_t& bytes,
                  std::string& error) {
  std::string program;
  std::string reason;
  if (!read_whole_file(from, program, reason)) return fail(error, from + ": cannot be read: " + reason);
  if (!write_text((fs::path(folder) / name).string(), program, error, 0755)) return false;
  bytes += static_cast<int64_t>(program.size());
  return true;
}

// The output folder must be empty or missing: nothing of an earlier release is mixed in.
bool is_usable_output(const std::string& output_folder, std::string& error) {
  std::error_code code;
  const fs::file_status status = fs::status(output_folder, code);
  if (status.type() == fs::file_type::not_found) return true;
  if (code) return fail(error, output_folder + ": cannot be read: " + code.message());
  if (status.type() != fs::file_type::directory) {
    return fail(error, output_folder + ": cannot hold the disks: " + std::strerror(ENOTDIR));
  }
  const bool empty = fs::is_empty(output_folder, code);
  if (code) return fail(error, output_folder + ": cannot be read: " + code.message());
  return empty || fail(error, output_folder + ": cannot hold the disks: " + std::strerror(ENOTEMPTY));
}

// The space an installation takes on the destination: every archive copied
// there, PKUNZIP.EXE, every member unpacked, and a message file twice, for its
// unpacked copy lies beside the merged one until the merge ends.
int64_t space_for_members(const release_archive& archive) {
  int64_t bytes = 0;
  for (const release_member& member : archive.members) {
    std::error_code code;
    int64_t size = member.source_path.empty() ? static_cast<int64_t>(member.content.size())
                                              : static_cast<int64_t>(fs::file_size(member.source_path, code));
    bytes += has_extension(member.name, ".MSG") ? 2 * size : size;
  }
  return bytes;
}

// One disk's folder: its archives and, after disk 1, its identity file. An
// archive counts towards the record and the bytes on the first disk of its
// name only: the installer copies a name once (copied_archives).
bool write_disk(const release_disk& disk, const std::string& output_folder, const disk_options& options,
                std::set<std::string>& copied_archives, disk1_record& record, int64_t& bytes, std::string& error) {
  std::error_code code;
  const std::string folder = disk_folder(output_folder, options, disk.number);
  fs::create_directories(folder, code);
  if (code) return fail(error, folder + ": cannot be made: " + code.message());
  for (const release_archive& archive : disk.archives) {
    const std::string path = (fs::path(folder) / archive.name).string();
    // DOS sees one name in either letter case.
    const bool first_of_its_name = copied_archives.insert(upper_ascii(archive.name)).second;
    if (options.one_folder && !first_of_its_name) {
      return fail(error, "two archives named " + archive.name + " cannot share one folder");
    }
    if (!write_archive(path, archive, error)) return false;
    if (options.data_descriptors && !rewrite_with_data_descriptors(path, error)) return false;
    if (first_of_its_name) {
      record.member_total += static_cast<int>(archive.members.size());
      bytes += static_cast<int64_t>(fs::file_size(path, code)) + space_for_members(archive);
    }
  }
  return disk.number == 1 ||
         write_text((fs::path(folder) / ("DISK" + std::to_string(disk.number) + ".DID")).string(),
                    "disk " + std::to_string(disk.number) + "\r\n", error);
}

// The installer and PKUNZIP.EXE on disk 1, and PKUNZIP.EXE on the last disk
// too. bytes grows by the one PKUNZIP.EXE the destination gets; the installer
// runs from disk 1 and is not copied.
bool put_programs_on_disks(const std::string& output_folder, const disk_options& options, int disk_count,
                           int64_t& bytes, std::string& error) {
  const std::string first_disk = disk_folder(output_folder, options, 1);
  int64_t installer_bytes = 0;
  if (!options.installer_path.empty() &&
      !copy_program(options.installer_path, first_disk, installer_disk_name, installer_bytes, error)) {
    return false;
  }
  if (options.pkunzip_path.empty()) return true;
  if (!copy_program(options.pkunzip_path, first_disk, pkunzip_disk_name, bytes, error)) return false;
  // The installer copies PKUNZIP.EXE from the last disk it asked for.
  const std::string last_disk = disk_folder(output_folder, options, disk_count);
  int64_t copy_on_last_disk = 0;
  return disk_count <= 1 || last_disk == first_disk ||
         copy_program(options.pkunzip_path, last_disk, pkunzip_disk_name, copy_on_last_disk, error);
}

}  // namespace

std::string disk1_record_text(const disk1_record& record) {
  std::string text = std::to_string(record.disk_count) + " " + std::to_string(record.member_total) + " " +
                     std::to_string(record.bytes_needed);
  if (!record.language.empty()) text += " " + record.language;
  return text + "\r\n";
}

bool write_release_disks(const release_description& release, const std::string& output_folder,
                         const disk_options& options, disk1_record& record, std::string& error) {
  if (!is_usable_output(output_folder, error)) return false;
  record = disk1_record{static_cast<int>(release.disks.size()), 0, 0, release.language};
  int64_t bytes = 0;
  std::set<std::string> copied_archives;
  for (const release_disk& disk : release.disks) {
    if (!write_disk(disk, output_folder, options, copied_archives, record, bytes, error)) return false;
  }
  if (!put_programs_on_disks(output_folder, options, record.disk_count, bytes, error)) return false;
  if (bytes > INT32_MAX) return fail(error, "the release needs more bytes than the disk-1 record can say");
  record.bytes_needed = static_cast<int32_t>(bytes);
  const std::string first_disk = disk_folder(output_folder, options, 1);
  return write_text((fs::path(first_disk) / "DISK1.DID").string(), disk1_record_text(record), error);
}
