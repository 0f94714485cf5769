// What a program that takes DOS paths (pkunzip.exe, mergemsg) says when it is
// given a Linux path that names nothing on the DOS drives.
#pragma once

#include <string>

// True when text reads as a Linux path: it begins with "/", "./", "../" or
// "~". DOS takes "/" for "\" too ("/TMP/X.ZIP" is C:\TMP\X.ZIP), so a caller
// says this only when DOS found nothing under the path.
bool looks_like_host_path(const char* text);

// One sentence for such a path: it is read as a DOS path, how drives are
// mapped, and how the path's own folder could be reached, e.g. for
// "../QELVO1.ZIP": "... (with DOS_DRIVE_D=.. it is D:\QELVO1.ZIP)".
std::string dos_path_hint(const char* path);
