// The command line of the project's programs, all but the installer (any
// argument there means the monochrome display): options read by getopt_long,
// --help and --version answered alike, a wrong option or argument told alike.
#pragma once

#include <span>
#include <vector>

// One option a program takes besides --help (-h) and --version.
struct program_option {
  int key;                 // the program's own code for it, handed back when it is given
  const char* name;        // the long name without "--"; null for a letter only
  char letter;             // the short option; 0 for none
  const char* value_name;  // the value it takes, as the help names it ("DIR"); null for none
};

// What a program tells about itself. --help prints "Usage: NAME USAGE", the
// summary, "Options:" with the option lines and those of --help and --version,
// then the epilogue; every text but usage ends with a line end or is empty.
struct program_description {
  const char* name;          // names the program in every message ("mergemsg")
  const char* usage;         // what follows "Usage: NAME " ("[--report] OLD NEW OUTPUT")
  const char* summary;       // what the program does
  const char* options_help;  // one line per option, its text from column help_text_column
  const char* epilogue;      // the exit statuses and what else a user needs
  std::span<const program_option> options;
  int wrong_use_status = 2;       // pkunzip.exe: 1, the status the installer knows
  bool options_anywhere = false;  // options may follow operands; else the first operand ends them
};

// Where the text of an option line begins, in options_help and in the lines
// of --help and --version.
constexpr int help_text_column = 24;

struct given_option {
  int key;
  const char* value;  // null for an option without a value
};

struct command_line {
  std::vector<given_option> options;  // in the order given
  std::vector<const char*> operands;
};

// Reads argv into given. Returns the status to end the program with at once,
// before it touches any file: 0 after --help or --version on standard output,
// wrong_use_status after a wrong option on standard error; or
// command_line_accepted.
constexpr int command_line_accepted = -1;
int read_command_line(const program_description& program, int argc, char** argv, command_line& given);

// A wrong argument that the program finds itself: "NAME: WHAT" and the usage
// line on standard error. Returns wrong_use_status.
int wrong_use(const program_description& program, const char* what_format, ...)
    __attribute__((format(printf, 2, 3)));

// A value as a message shows it: as it is, or "" when it is empty.
const char* shown_value(const char* value);
