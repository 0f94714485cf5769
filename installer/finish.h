// The installation's last steps: the host's reference files, the message
// compile, and the host's start command left for the command interpreter.
#pragma once

// Deletes "GORDIN.REF" and "MDF.REF" from the destination; missing ones are fine.
void delete_reference_files();

// Runs "kalmex quorvane" through COMSPEC when "QUORVANE.MSG" exists and
// "QUORVANE.MCV" is missing or carries another date or time.
void compile_host_messages();

// Places the characters in the BIOS keyboard buffer as if typed.
void stuff_keyboard(const char* text);
