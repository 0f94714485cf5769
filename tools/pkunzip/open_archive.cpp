/*
 * Resolves the DOS path to a host path, opens that file and walks its central directory; the first
 * step that fails supplies the reason, and each failure ends in the same status.
 */
#include "tools/pkunzip/open_archive.h"

#include <string>

#include "platform/dos/dos.h"
#include "tools/pkunzip/report.h"

pkunzip_status open_archive(const char* archive, archive_file& zip, const entry_visitor& each) {
  std::string host_archive;
  if (!dos_host_path(archive, host_archive)) {
    return report(pkunzip_bad_archive, std::string(archive) + ": no such path (" + dos_error_reason(dos_last_error()) + ")");
  }
  std::string reason;
  if (!zip.open(host_archive, reason) || !read_central_directory(zip, each, reason)) {
    return report(pkunzip_bad_archive, std::string(archive) + ": " + reason);
  }
  return pkunzip_ok;
}
