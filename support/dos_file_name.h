// Whether an archive member's name is a plain DOS file name: one 8.3 name of
// the current folder, no folder, no drive, no "..", no device.
#pragma once

// True for "NAME.EXT" with 1 to 8 name characters and 0 to 3 extension
// characters of those DOS allows in file names (letters in either case,
// digits, ! # $ % & ' ( ) - @ ^ _ ` { } ~ and the codes from 0x80 up), and
// not a device name such as CON or LPT1, which DOS would open instead of a file.
bool is_dos_file_name(const char* name);
