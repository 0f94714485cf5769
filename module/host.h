// The host's side of the module: the globals it sets before each handler call
// and the operations it offers. The host program defines all of them; the
// library only declares them and finds them in the program that loads it.
#pragma once

#include <cstddef>
#include <cstdint>

// Bits of the user record's flags word that the module reads or sets.
inline constexpr uint32_t host_flag_logoff = 0x0004;     // set by the module: the host logs the user off
inline constexpr uint32_t host_flag_invisible = 0x4000;  // the user is hidden from who-is-on lists

// Byte size of the channel's input line buffer: room for a 64 KiB line and its NUL.
inline constexpr std::size_t host_input_size = 0x20000;

extern "C" {

// The part of a user's account record that the module touches; the host may keep more beside it.
struct host_user_record {
  int16_t class_code;  // the user's class; below 4 the module refuses to act
  uint16_t substate;   // the host's position inside the current module or menu
  uint32_t flags;      // host_flag_* bits and the host's own
};

// The module's registration record; the host calls the handlers through it. Empty slots are null.
struct module_record {
  char name[25];                // the module's name, NUL-terminated
  int16_t (*logon)(void);       // a user has logged on
  int16_t (*entry)(void);       // a user enters the module
  int16_t (*status)(void);      // status input for a user inside the module
  void (*unused_4)(void);       // not used by this module
  int16_t (*logoff)(void);      // a user logs off
  void (*hangup)(void);         // a channel hangs up
  void (*unused_7)(void);       // not used by this module
  void (*unused_8)(void);       // not used by this module
  void (*shutdown)(void);       // the host shuts down
};

// A message file that the host has opened for the module; only the host knows its inside.
struct host_message_file;

// A global command handler: looks at the parsed input, returns nonzero when it took the command.
typedef int16_t (*host_global_handler)(void);

// ---- Globals, set by the host before each handler call -------------------------------------

extern int16_t host_channel;                            // current channel, valid 0 to host_channel_count - 1
extern int16_t host_channel_count;                      // number of channels
extern char host_input[host_input_size];                // the channel's input line, NUL-terminated, writable
extern int16_t host_input_words;                        // number of parsed words in host_input
extern const char* host_user_id;                        // the current user's user ID
extern host_user_record* host_channel_user;             // the current channel's user record
extern host_global_handler host_global_handlers[];      // the global command handlers, in order
extern int16_t host_global_handler_count;               // number of entries of host_global_handlers

// ---- Registration, message files and options -----------------------------------------------

const char* host_read_module_name(const char* definition_file);  // the module's name from its definition file
int16_t host_register_module(module_record* record);             // registers the record; returns its number
host_message_file* host_open_message_file(const char* file_name);  // opens a compiled message file
void host_close_message_file(host_message_file* file);           // closes a file from host_open_message_file
void host_select_message_file(host_message_file* file);          // option and block reads use this file ...
void host_restore_message_file(void);                            // ... until this restores the previous one
int16_t host_read_yes_no_option(int16_t option);                 // 1 for yes, 0 for no
char* host_read_text_option(int16_t option);                     // the option's text, kept for the whole run
void host_normalize_text(char* text);                            // tidies a text in place, stays NUL-terminated
int16_t host_default_status(void);                               // the host's own status handling

// ---- The input line ------------------------------------------------------------------------

void host_restore_input(void);  // rejoins the parsed words into the whole line in host_input
void host_parse_input(void);    // splits host_input into words again

// ---- Accounts ------------------------------------------------------------------------------

// Moves the user to a class; permanence, message setting and days are the host's to interpret.
int16_t host_change_class(const char* user_id, int16_t permanence, const char* class_name,
                          int16_t message_setting, int16_t days);
int16_t host_give_key(const char* user_id, const char* key_name);    // gives the user a key
int16_t host_remove_key(const char* user_id, const char* key_name);  // takes a key from the user
int16_t host_user_has_key(const char* key_name);                     // nonzero: the current user holds it
int16_t host_post_credits(const char* user_id, const char* amount, int16_t post_flag);  // amount in decimal

// ---- Texts and output ----------------------------------------------------------------------

const char* host_format_text(const char* format, ...)  // printf-style text, valid until the next call
    __attribute__((format(printf, 1, 2)));
const char* host_long_to_text(int32_t value);            // decimal text, valid until the next call
void host_prepare_message(int16_t block_number);         // adds a text block of the selected file to the output
void host_prepare_text(const char* format, ...);         // adds printf-style text to the output
void host_send_output(int16_t channel);                  // sends the pending output to a channel
void host_end_output(void);                              // ends the pending output
void host_report_notice(const char* notice, const char* detail);  // tells the operator

// ---- Date and time -------------------------------------------------------------------------

uint16_t host_current_date(void);              // today, packed as DOS packs dates
uint16_t host_current_time(void);              // now, packed as DOS packs times
const char* host_date_text(uint16_t date);     // a packed date as text, valid until the next call
const char* host_time_text(uint16_t time);     // a packed time as text, valid until the next call

// ---- The channel library, as a forced logoff drives it ---------------------------------------

// The channel library's five calls keep the numbered names the host gives them:
// the module only makes them in order, with the values the forced logoff passes.
// First step of a forced logoff: the channel, three numbers and a text.
void host_channel_op1(int16_t channel, int16_t first, int16_t second, int16_t third, const char* text);
void host_channel_op2(int16_t channel, int16_t value);  // second step of a forced logoff
void host_channel_op3(int16_t channel);                 // third step of a forced logoff
void host_channel_op4(int16_t channel);                 // fourth step of a forced logoff
void host_channel_op5(int16_t channel, int16_t value);  // fifth step of a forced logoff

// ---- Memory --------------------------------------------------------------------------------

void* host_alloc(std::size_t size);  // a block of size bytes from the host's allocator
void host_free(void* block);         // returns a block from host_alloc; null is allowed

}  // extern "C"
