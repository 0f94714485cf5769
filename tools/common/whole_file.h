// Whole files read and written by the host tools, with the reason of a failure
// as the system gives it (the text of errno), so that a tool can name the file
// and say why.
#pragma once

#include <sys/types.h>

#include <string>

// Reads the file at path into bytes. False with reason ("Is a directory", "No
// such file or directory", ...) when it cannot be opened or read whole.
bool read_whole_file(const std::string& path, std::string& bytes, std::string& reason);

// Writes bytes as the file at path, created with mode (less the umask) or
// truncated. False with reason when it cannot be created or written whole; a
// file that was opened but not written whole is removed.
bool write_whole_file(const std::string& path, const std::string& bytes, std::string& reason, mode_t mode = 0644);
