// The two path prompts' rules, the destination made current, and its free space.
#pragma once

// Validator of the path fields: DOS file-name characters, the colon and the
// backslash.
int is_path_char(int key, char* field_text);

// An empty path becomes the current drive's current directory; a backslash is
// appended unless the path ends in a colon or a backslash. path holds
// path_size bytes.
void complete_directory(char* path);

// Completes destination_path and makes it the current drive and directory,
// creating its last level when missing. False when any of it fails.
bool enter_destination();

// True when the destination drive has bytes_needed free. Otherwise shows the
// no-space box: ESC ends the run, any other key empties destination_path,
// paints the accept hint again and gives false.
bool destination_has_room();
