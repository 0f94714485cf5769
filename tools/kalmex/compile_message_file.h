// One message file (.MSG) compiled into the host's compiled form (.MCV).
#pragma once

#include <string>

#include "hostfiles/mcv_format.h"

// The compiled file's name for a message file: the base name in lower case
// with ".mcv", so QELVO.MSG gives "qelvo.mcv", the name the module opens.
std::string compiled_name(const std::string& message_file_name);

// Reads message_file_name (a file of the current folder) with the message file
// scanner. Option numbers count from 1 in file order; LANGUAGE and LEVEL options
// are not numbered. Every fault stops through fatal_message, naming the file and
// the option, and nothing is written.
mcv_contents read_message_file(const std::string& message_file_name);

// Writes contents as compiled_path through a temporary in the same folder that
// is renamed over it, so an earlier compiled file stays whole until the new one
// is complete. The compiled file gets the source file's time stamp: a file is
// current when the two stamps are equal. Failures stop through fatal_message.
void write_compiled_file(const mcv_contents& contents, const std::string& source_path,
                         const std::string& compiled_path);
