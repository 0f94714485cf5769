// What keeps mergemsg from using a file as it is named, told in the operator's
// words before the merge starts, so that a mistyped name is never a surprise.
#pragma once

#include <string>

// Why a file cannot be read: an empty reason when it can. missing tells that
// there is no such file (the folder and the drive are there).
struct input_check {
  std::string reason;
  bool missing = false;
};
input_check check_input(const char* dos_path);

// Why a file cannot be written over: a folder or a read-only file by that
// name; "" otherwise (what only writing can find out, the merge reports).
std::string check_output(const char* dos_path);

// True when both DOS paths name the same existing file.
bool names_the_same_file(const char* dos_path_a, const char* dos_path_b);
