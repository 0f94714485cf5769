// One member out of an archive in three steps: find it through the archive's
// central directory, write it whole into a work file, put that in its place.
#include "tools/pkunzip/extract_member.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/ascii/ascii.h"
#include "platform/dos/dos.h"
#include "support/dos_file_services.h"
#include "tools/pkunzip/central_directory.h"
#include "tools/pkunzip/member_data.h"
#include "tools/pkunzip/open_archive.h"
#include "tools/pkunzip/report.h"
#include "tools/pkunzip/work_file.h"

namespace {

// Finds the member in the archive at the DOS path: its central-directory entry
// and, through its local header, where its data starts.
pkunzip_status locate_member(const char* archive, const char* member, archive_file& zip, member_entry& entry) {
  std::optional<member_entry> found;
  const pkunzip_status status = open_archive(archive, zip, [&](const member_entry& read) {
    if (!found && same_text_ignoring_case(read.name, member)) found = read;
  });
  if (status != pkunzip_ok) return status;
  if (!found) return report(pkunzip_no_such_member, std::string(member) + " is not in " + archive);
  entry = std::move(*found);
  std::string reason;
  if (!find_member_data(zip, entry, reason)) return report(pkunzip_damaged_member, entry.name + ": damaged: " + reason);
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

// Writes the member whole into a new work file with the member's date and
// time, and closes it.
pkunzip_status write_work_file(const archive_file& zip, const member_entry& entry, work_file& work) {
  const std::string& name = entry.name;
  std::string reason;
  if (!member_can_be_unpacked(zip, entry, reason)) return report(pkunzip_damaged_member, name + ": damaged: " + reason);
  if (!create_work_file(work)) {
    return report(pkunzip_cannot_create,
                  name + ": no work file can be created in the current folder (" + dos_error_reason(dos_last_error()) + ")");
  }
  const pkunzip_status status = unpack_member(zip, entry, work.file.get(), reason);
  if (status == pkunzip_damaged_member) return report(status, name + ": damaged: " + reason);
  if (status != pkunzip_ok) return report(status, name + ": cannot be written whole: " + reason);
  dos_set_file_time(work.file.get(), entry.dos_date, entry.dos_time);
  if (dos_fclose(work.file.release()) != 0) {
    return report(pkunzip_write_failed, name + ": cannot be written whole: " + dos_error_reason(dos_last_error()));
  }
  return pkunzip_ok;
}

// Puts the closed work file in the place of the member's name, in one step.
pkunzip_status move_into_place(work_file& work, const std::string& name) {
  if (!put_work_file_in_place(work, name.c_str())) {
    return report(pkunzip_cannot_create, name + ": cannot be replaced (" + dos_error_reason(dos_last_error()) + ")");
  }
  return pkunzip_ok;
}

}  // namespace

pkunzip_status extract_member(const char* archive, const char* member, bool overwrite) {
  if (!dos_is_file_name(member)) return report(pkunzip_unsafe_name, std::string(member) + ": not a plain DOS file name");
  archive_file zip;
  member_entry entry;
  pkunzip_status status = locate_member(archive, member, zip, entry);
  if (status != pkunzip_ok) return status;
  status = check_destination(entry.name.c_str(), overwrite);
  if (status != pkunzip_ok) return status;
  work_file work;
  status = write_work_file(zip, entry, work);
  if (status != pkunzip_ok) return status;
  return move_into_place(work, entry.name);
}
