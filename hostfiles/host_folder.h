// The host folder as DOS shows it: names found without regard to letter case,
// and the host's own small text files read line by line.
#pragma once

#include <string>
#include <vector>

// The path of the file called name (any letter case) in folder, or "" when there
// is none. Names with a folder part are never looked up: the host reads only
// files of its own folder.
std::string find_in_folder(const std::string& folder, const std::string& name);

// The names of folder's files whose extension is extension (any case), sorted.
std::vector<std::string> files_with_extension(const std::string& folder, const std::string& extension);

// The whole file into bytes; false with the reason, "cannot be read (Is a
// directory)", when it cannot be read. Only a regular file is read: a pipe
// could wait for ever, a device never end.
bool read_file_bytes(const std::string& path, std::string& bytes, std::string& reason);

// The lines of a text, CR LF or LF ended; a last line without an end counts.
std::vector<std::string> text_lines(const std::string& text);

// The lines of a text file, CR LF or LF ended, up to a Ctrl-Z; false with the
// reason when it cannot be read.
bool read_text_lines(const std::string& path, std::vector<std::string>& lines, std::string& reason);

// The value after key when line begins with key (any case), blanks before it skipped.
bool line_value(const std::string& line, const char* key, std::string& value);

std::string trim_trailing_blanks(std::string text);
