// What DOS gives the installer, on Linux: drives mapped to host folders, DOS paths,
// files with the C runtime's DOS text mode, find first/next, free space, file dates,
// the date and time of day, running programs and the critical-error hook.
//
// Paths are DOS paths ("C:\DIR\FILE.EXT", "..\X", "A:FILE"), resolved inside the
// drive's folder and never above it. Settings (environment variables) are listed
// in README.md, section "The DOS stand-in".
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// DOS error codes, as function 59h reports them; dos_last_error() gives the last one.
enum dos_error_code : int {
  dos_ok = 0,
  dos_error_invalid_function = 0x01,
  dos_error_file_not_found = 0x02,
  dos_error_path_not_found = 0x03,
  dos_error_too_many_open_files = 0x04,
  dos_error_access_denied = 0x05,
  dos_error_invalid_handle = 0x06,
  dos_error_invalid_access = 0x0C,
  dos_error_invalid_drive = 0x0F,
  dos_error_current_directory = 0x10,  // removing a folder that is some drive's current one
  dos_error_not_same_device = 0x11,
  dos_error_no_more_files = 0x12,
  dos_error_write_protect = 0x13,
  dos_error_not_ready = 0x15,
  dos_error_general_failure = 0x1F,
  dos_error_disk_full = 0x27,
  dos_error_file_exists = 0x50,
};
int dos_last_error();

// The reason a program tells for a DOS error: DOS's words for the code and the
// code, "access denied (DOS error 5)"; "DOS error N" for a code without words.
std::string dos_error_reason(int code);
// The reason for an open of path that failed with the code: the code's, or
// that the file is larger than a DOS file can be (dos_largest_file).
std::string dos_open_failure_reason(const char* path, int code);

// Re-reads the settings and starts over: drives, current drive and folders,
// searches. Open files stay open. Runs by itself before the first DOS call.
void dos_reload_settings();

// ---- Names ----------------------------------------------------------------------

// True for a plain file name of the current folder, by the rule every name of a
// path follows here: 1 to 8 characters, optionally a dot and 1 to 3 more, each a
// letter (either case), a digit or one of ! # $ % & ' ( ) - @ ^ _ ` { } ~; no
// codes from 0x80 up, no blank, no control character. Device names (CON, NUL.TXT,
// LPT1, ...) are refused too: DOS would open the device instead of a file.
bool dos_is_file_name(const char* name);

// ---- Files ----------------------------------------------------------------------

// An open stream. Modes as the DOS C runtime has them: "r", "w", "a", "r+", "w+",
// "a+", with "b" for binary, "t" or nothing for text mode (CR LF reads as LF, Ctrl-Z
// ends the file, LF writes as CR LF). An "x" after "w" creates a new file only, as
// DOS function 5Bh does: a name that exists fails with 0x50. Null on failure, with
// dos_last_error().
//
// DOS keeps a file's positions in 32-bit signed numbers, so a file holds at most
// dos_largest_file bytes: a larger host file is not opened (access denied, as
// any file that DOS cannot use), reading ends there and a write past it meets
// a full disk. No program's positions can then wrap.
struct dos_file;
constexpr int32_t dos_largest_file = INT32_MAX;
dos_file* dos_fopen(const char* path, const char* mode);
// True when the path names a host file larger than dos_largest_file: the
// reason that its open was refused, for a program that tells it.
bool dos_names_oversized_file(const char* path);
int dos_fclose(dos_file* file);  // 0, or -1 when pending output could not be written

struct dos_file_closer {
  void operator()(dos_file* file) const { dos_fclose(file); }
};
using dos_file_handle = std::unique_ptr<dos_file, dos_file_closer>;

int dos_fgetc(dos_file* file);            // the byte, or -1 at end or on error
int dos_ungetc(int c, dos_file* file);    // one byte pushed back; c, or -1
int dos_fputc(int c, dos_file* file);     // c, or -1 on failure
char* dos_fgets(char* buffer, int size, dos_file* file);  // null at end with nothing read
int dos_fputs(const char* text, dos_file* file);          // >= 0, or -1
size_t dos_fread(void* buffer, size_t size, size_t count, dos_file* file);
size_t dos_fwrite(const void* buffer, size_t size, size_t count, dos_file* file);
int dos_fprintf(dos_file* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
int dos_vfprintf(dos_file* file, const char* format, va_list arguments);
// The C runtime's scanf conversions over at most dos_scan_lookahead characters
// from the position; what they do not take stays unread.
constexpr size_t dos_scan_lookahead = 4096;
int dos_fscanf(dos_file* file, const char* format, ...) __attribute__((format(scanf, 2, 3)));
int dos_fseek(dos_file* file, int32_t offset, int whence);  // SEEK_SET/CUR/END; 0 on success
int32_t dos_ftell(dos_file* file);                          // the position in the file's bytes
int dos_feof(dos_file* file);
int dos_ferror(dos_file* file);
int dos_fflush(dos_file* file);
// DOS function 68h, commit file: what waits is written and the file's bytes and
// its entry in the folder reach the disk, so that a machine switched off after
// it still has them. 0, or -1 with dos_last_error().
int dos_commit(dos_file* file);

// File date and time in packed form (date: years since 1980 in bits 15-9, month in
// 8-5, day in 4-0; time: hours in 15-11, minutes in 10-5, seconds / 2 in 4-0).
// A date and time set on a handle take effect when it is closed, as DOS function
// 5701h does.
bool dos_get_file_time(dos_file* file, uint16_t* date, uint16_t* time);
bool dos_set_file_time(dos_file* file, uint16_t date, uint16_t time);

// ---- Folders and drives -----------------------------------------------------------

// 0 on success, -1 on failure with dos_last_error().
int dos_remove(const char* path);
int dos_rename(const char* from, const char* to);  // same drive only, as DOS function 56h
// Puts the file from in the place of to in one step, for a tool that writes a file
// whole under a work name first: whoever opens to finds the old file or the new one,
// never neither (DOS function 56h renames only onto a free name, and a file deleted
// first is lost when the rename then fails). The new name is upper case; other host
// files that DOS sees under it (another letter case) are deleted afterwards. Same
// drive only; error 5 when to or one of those is a folder or read-only.
int dos_replace(const char* from, const char* to);
int dos_mkdir(const char* path);
int dos_rmdir(const char* path);
int dos_chdir(const char* path);  // the current folder of the path's drive, as DOS keeps one per drive

// "C:\DIR" of the current drive ("C:\" at its root); false when it does not fit.
bool dos_getcwd(char* buffer, int size);
int dos_get_drive();              // 1 = A
bool dos_set_drive(int drive);    // 1 = A; false for a drive that is not mapped

// The DOS path of the running program ("A:\INSTALL"), as DOS hands it to a program.
bool dos_program_path(char* buffer, int size);

// Where a DOS path lands on the host (the file need not exist); for tests and tools.
bool dos_host_path(const char* dos_path, std::string& host_path);

// The host folder of the current DOS folder, in a buffer the next call overwrites;
// "" when it cannot be found. For the PC stand-in's folder source, which names
// where keys left in the keyboard buffer are meant to be typed.
const char* dos_current_host_folder();

// ---- Find first / next -------------------------------------------------------------

// File attributes as DOS keeps them.
constexpr uint8_t dos_attribute_read_only = 0x01;
constexpr uint8_t dos_attribute_hidden = 0x02;
constexpr uint8_t dos_attribute_system = 0x04;
constexpr uint8_t dos_attribute_volume = 0x08;
constexpr uint8_t dos_attribute_directory = 0x10;
constexpr uint8_t dos_attribute_archive = 0x20;

// The data area DOS functions 4Eh and 4Fh fill in the transfer area.
#pragma pack(push, 1)
struct dos_find_block {
  uint8_t search_state[21];  // DOS's own; the caller leaves it alone between calls
  uint8_t attribute;         // of the entry found
  uint16_t time;             // last write, packed
  uint16_t date;             // last write, packed
  uint32_t size;             // in bytes
  char name[13];             // 8.3 name, upper case, NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(dos_find_block) == 43);
static_assert(offsetof(dos_find_block, attribute) == 21);
static_assert(offsetof(dos_find_block, time) == 22);
static_assert(offsetof(dos_find_block, date) == 24);
static_assert(offsetof(dos_find_block, size) == 26);
static_assert(offsetof(dos_find_block, name) == 30);

// The transfer area (functions 2Fh and 1Ah); find first/next fill the find block
// that it points at.
void* dos_get_transfer_area();
void dos_set_transfer_area(void* area);

// 0 when an entry was found, -1 otherwise with dos_last_error() (2, 3 or 18).
// Attribute 0 finds normal files (read-only and archive ones too); hidden, system
// and directory entries only where their bits are asked for.
int dos_find_first(const char* pattern, uint8_t attributes);
int dos_find_next();

// ---- Free space, dates --------------------------------------------------------------

// Function 36h: 512 bytes a sector, at most 64 sectors a cluster, at most 65,535
// clusters, so the product stays at or below 0x7FFF8000.
struct dos_free_space {
  uint16_t sectors_per_cluster;  // 0xFFFF for a drive that does not exist
  uint16_t available_clusters;
  uint16_t bytes_per_sector;
  uint16_t total_clusters;
};
bool dos_get_free_space(int drive /* 0 = current, 1 = A */, dos_free_space* space);

struct dos_date {  // function 2Ah
  uint16_t year;   // 1980 to 2099
  uint8_t month;   // 1 to 12
  uint8_t day;     // 1 to 31
  uint8_t day_of_week;  // 0 = Sunday
};
struct dos_time {  // function 2Ch
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  uint8_t hundredths;
};
void dos_get_date(dos_date* date);
void dos_get_time(dos_time* time);

// ---- Programs ----------------------------------------------------------------------

// A program file of a DOS folder started as a child with the argument list
// (argv[0] its name, null-terminated), no shell and no PATH search; waits for it
// and returns its exit status, or -1 when it cannot be started. Its output goes
// where DOS_CHILD_OUTPUT says, never onto the screen.
int dos_spawn(const char* program, const char* const argv[]);

// A command line through the command interpreter named by COMSPEC (default /bin/sh,
// run as "COMSPEC -c LINE") in the current folder; a program of the current folder
// named by the first word is found first, as DOS does. The interpreter's exit
// status, or -1 when it cannot be started.
int dos_system(const char* command_line);

// ---- Critical errors (interrupt 24h) ------------------------------------------------

// What DOS passes to the critical-error handler.
constexpr uint8_t dos_critical_device = 0x80;  // status bit 7: not a disk error
constexpr uint8_t dos_critical_write = 0x01;   // status bit 0: the operation was a write
constexpr uint8_t dos_critical_error_write_protect = 0x00;
constexpr uint8_t dos_critical_error_not_ready = 0x02;
constexpr uint8_t dos_critical_error_general_failure = 0x0C;
constexpr int dos_device_name_offset = 10;  // the 8-character name in a device header

struct dos_critical_error {
  uint8_t status;                // AH: device and write bits
  uint8_t drive;                 // AL: 0 = A (disk errors)
  uint8_t error_code;            // low byte of DI: write-protect, not ready, general failure
  const uint8_t* device_header;  // BP:SI: the driver's header
};

// The handler's answer.
constexpr int dos_critical_ignore = 0;
constexpr int dos_critical_retry = 1;
constexpr int dos_critical_abort = 2;
constexpr int dos_critical_fail = 3;

// An abort answer ends the program at once with this exit status.
constexpr int dos_critical_abort_exit_status = 3;

using dos_critical_error_vector = int (*)(const dos_critical_error& error);
// Without a handler (null), a critical error fails the call. Ignore fails the call
// too: the stand-in has no data to pretend with.
void dos_set_critical_error_vector(dos_critical_error_vector handler);
dos_critical_error_vector dos_get_critical_error_vector();
