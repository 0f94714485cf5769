// Module name carry-over: a new module definition written under the existing
// file's name (".MDF", or ".DMD" for a disabled module) with the existing file's
// "Module Name:" line.
#pragma once

// old_path and new_path are the work names of the existing and the unpacked
// definition; output gets the new definition and both work files are deleted.
// Every failure is fatal, a failed delete of old_path too, and the existing
// definition's work file then stays.
void carry_module_name(const char* old_path, const char* new_path, const char* output);
