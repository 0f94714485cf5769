// printf-style formatting into a string, for the host's texts and lines.
#pragma once

#include <cstdarg>
#include <string>

// Appends what format and arguments give to out.
void append_formatted(std::string& out, const char* format, va_list arguments);
