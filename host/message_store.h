// Compiled message files as the host serves them: options by number, read in
// the host's language.
#pragma once

#include <string>

#include "hostfiles/mcv_format.h"

struct message_file {
  std::string file_name;   // the name the module asked for
  mcv_contents contents;   // empty when the file was missing or unreadable
  size_t language = 0;     // index of the host's language, 0 when the file lacks it
};

// Loads a compiled file for language_name (compared without regard to case).
// On failure the file is left empty, so every option reads as absent, and the
// reason tells why.
bool load_message_file(const std::string& path, const std::string& language_name, message_file& file,
                       std::string& reason);

// Option number's text in the file's chosen language; an absent version falls
// back to the file's first language; nullptr when the option has no text at all.
const std::string* message_text(const message_file& file, int number);

// A yes/no option is yes when its text begins with Y or y after blanks.
bool is_yes(const std::string* text);
