// One program in a tmux pane of a tmux server of the test's own (its own -L
// socket): keys are typed into it and the pane is read back as a person sees it.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/common/temp_dir.h"

namespace testing_support {

class tmux_session {
 public:
  // Starts program through the shell in a pane of columns x rows; the pane
  // stays when the program has ended. folder receives tmux's configuration.
  tmux_session(const std::filesystem::path& folder, const std::string& program, int columns, int rows)
      : socket_("qelvo-test-" + std::to_string(getpid()) + "-" + std::to_string(++count_)) {
    const std::filesystem::path config = folder / "tmux.conf";
    write_file(config, "set -sg escape-time 0\nset -g remain-on-exit on\nset -g status off\n");
    tmux("-f " + quoted(config.string()) + " new-session -d -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " " + quoted(program));
  }
  ~tmux_session() { tmux("kill-server"); }
  tmux_session(const tmux_session&) = delete;
  tmux_session& operator=(const tmux_session&) = delete;

  std::string tmux(const std::string& arguments) const {
    std::string output;
    if (std::FILE* pipe = popen(("tmux -u -L " + socket_ + " " + arguments + " 2>/dev/null").c_str(), "r")) {
      char buffer[4096];
      for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
      pclose(pipe);
    }
    return output;
  }

  // Types keys by tmux's names ("Escape", "Up", "x").
  void keys(const std::string& names) const { tmux("send-keys " + names); }

  // The pane's visible lines; tmux drops the blanks that end a line.
  std::string pane() const { return tmux("capture-pane -p"); }

  // Waits up to ten seconds for the pane to show text.
  bool pane_shows(const std::string& text) const {
    for (int tries = 0; tries < 400; ++tries) {
      if (pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  // The shell quoting of one argument.
  static std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
  }

 private:
  static inline int count_ = 0;
  std::string socket_;
};

}  // namespace testing_support
