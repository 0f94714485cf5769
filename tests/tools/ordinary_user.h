// Tools run as an operator runs them: when the tests run as root (as in CI), the
// command starts as the unprivileged user "nobody", for whom a file without read
// permission cannot be read, as it cannot for the operator.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace testing_support {

constexpr int unprivileged_id = 65534;  // "nobody" and "nogroup"

inline std::string as_ordinary_user(const std::string& command) {
  if (geteuid() != 0) return command;
  const std::string id = std::to_string(unprivileged_id);
  return "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups " + command;
}

// Lets the ordinary user read and write in a test's own folder.
inline void open_to_everyone(const std::filesystem::path& folder) {
  std::filesystem::permissions(folder, std::filesystem::perms::all);
}

}  // namespace testing_support
