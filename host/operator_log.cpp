// The operator log.
#include "host/operator_log.h"

#include <filesystem>

#include "host/host_clock.h"
#include "hostfiles/host_folder.h"
#include "host/visible_text.h"

void report_operator_notice(const std::string& folder, std::FILE* console, const std::string& notice,
                            const std::string& detail) {
  const std::string line =
      date_text(packed_date_now()) + " " + time_text(packed_time_now()) + " " + visible_text(notice + ": " + detail) + "\n";
  // The lookup ignores letter case, so an existing operator.log is carried on; only when there is
  // none does the constant's own spelling name a new file.
  std::string path = find_in_folder(folder, operator_log_name);
  if (path.empty()) path = (std::filesystem::path(folder) / operator_log_name).string();
  if (std::FILE* log = std::fopen(path.c_str(), "ab")) {
    std::fputs(line.c_str(), log);
    std::fclose(log);
  }
  // A log that could not be opened does not stop the console line.
  if (console != nullptr) {
    std::fputs(("notice: " + line).c_str(), console);
    std::fflush(console);
  }
}
