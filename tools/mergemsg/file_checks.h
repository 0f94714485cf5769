// What keeps mergemsg from using a file as it is named, told in the operator's
// words before the merge starts, so that a mistyped name is never a surprise.
#pragma once

#include <string>

// Why a file cannot be used: an empty reason when it can. dos_error is the DOS
// error behind the reason, 0 when DOS gave none (a folder, a read-only file).
struct file_check {
  std::string reason;
  int dos_error = 0;

  // Nothing is found under the name: no such file, folder or drive.
  bool names_nothing() const;
};

// Why a file cannot be read.
file_check check_input(const char* dos_path);

// Why a file cannot be written over: its folder is not found, or a folder or
// a read-only file has its name (what only writing finds out, the merge
// reports).
file_check check_output(const char* dos_path);

// True when both DOS paths name the same existing file.
bool names_the_same_file(const char* dos_path_a, const char* dos_path_b);
