// The installer's run-wide state: what every step of an installation reads or
// writes, in one instance that lives for the whole run.
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"
#include "platform/pc/pc.h"

// A source or destination path: the prompts take 44 characters, the completed
// text one backslash more, and a file name of 12 goes behind it.
constexpr int16_t path_size = 80;
constexpr int16_t language_name_size = 16;  // 15 characters, the disk-1 record's word
constexpr int16_t member_name_size = 20;    // 19 characters of a member's name are kept
constexpr int16_t notes_file_name_size = member_name_size;
constexpr int16_t member_capacity = 1000;   // names held for one archive
constexpr int16_t work_name_size = 30;      // "nmsg*.new" and friends, with the digits
constexpr int notes_line_size = 121;        // a notes line of 120 characters

// The stored screens, each in a whole screen's room, copied out of the program's images at start so that the
// monochrome conversion can work on them in place.
struct stored_screens {
  uint8_t credits[pc_screen_bytes];      // title and credits, always copied whole
  uint8_t dialog[pc_screen_bytes];       // source, destination, disk, space and progress boxes
  uint8_t title[pc_screen_bytes];        // start box, title box
  uint8_t choice_panel[pc_screen_bytes]; // the update choice (64x21 at the top-left)
  uint8_t warning[pc_screen_bytes];      // the RIP warning
  uint8_t notes_frame[pc_screen_bytes];  // the release notes' frame
};

// The member list of the archive being unpacked: one archive is open at a time.
struct archive_scan {
  dos_file_handle file;    // open from open_archive until the list is complete
  int32_t position;        // where the next central directory record starts
  int32_t members_left;    // of the end record's count, not yet listed
  char archive_name[13];   // for the messages about its members
  char member_name[member_name_size];  // the name next_archive_member gave last
};

// The release notes viewer: line starts are kept as file offsets, so scrolling
// back re-reads one line instead of holding the text.
struct notes_viewer {
  dos_file_handle file;              // stays open for the rest of the run
  int32_t* line_table;               // entry i: offset where line i starts
  int16_t table_capacity;            // entries allocated: 0, then steps of 100
  int16_t line_count;                // line i exists while i < line_count
  int16_t last_line;                 // the line in line_buffer, -1 when none
  int32_t next_offset;               // where sequential reading goes on
  bool end_reached;                  // end of file or a Ctrl-Z line met
  char line_buffer[notes_line_size];
  int16_t top;                       // the line shown in the first text row
};

struct installer_state {
  // Status handed to DOS by quit_installer; 0 until the recovery point in main
  // catches a stop and stores its status here.
  int16_t exit_status;
  // The whole text screen, kept to put it back after a temporary box.
  uint8_t* screen_save;

  char source_path[path_size];       // drive and directory to install from
  int16_t source_end;                // file names are written from here on
  char destination_path[path_size];  // drive and directory to install to

  // The disk-1 record.
  int16_t disk_count;                // number of source disks
  int16_t member_total;              // expected members, raised while unpacking
  int32_t bytes_needed;              // free bytes the destination must have
  char language_name[language_name_size];  // language the archives update, or empty

  bool update_all;                   // UPDATE ALL chosen (else UPDATE NEW)

  // The archives copied into the destination, in copying order.
  char** archive_names;
  int16_t archive_count;
  int16_t archive_capacity;          // also the progress display's measure of copying

  char notes_file_name[notes_file_name_size];  // the ".RLN" member, or empty

  // Unpacking.
  int16_t members_done;              // members handled over all archives
  char member_names[member_capacity][member_name_size];  // of the current archive
  int16_t member_count;
  archive_scan scan;

  uint8_t* copy_buffer;              // copy_file's, allocated on first use
  char* menu_lines[2];               // the update choice's two lines, kept allocated

  notes_viewer notes;
  stored_screens screens;
};

extern installer_state installer;

// Ends the run with exit_status: cursor to the start of row 24, underline shape,
// screen left as it is.
[[noreturn]] void quit_installer();

// Writes a file name behind the source directory (at source_end), so that
// source_path names that file of the source.
void write_source_name(const char* name);

// The bell, as the installer sounds it: BEL written to the screen.
void sound_bell();

// screen_save <-> screen memory.
void save_screen();
void restore_screen();
