// The shared command line: getopt_long with its own messages, so that every
// program names itself and the option the same way.
#include "command_line/command_line.h"

#include <getopt.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "qelvo_version.h"

namespace {

// getopt_long's codes for the long options: past every letter, so that a code
// tells a long option from a short one. The program's options follow these two.
constexpr int help_code = 'h';
constexpr int version_code = 256;
constexpr int first_option_code = 257;

void print_usage_line(const program_description& program, FILE* out) {
  std::fprintf(out, "Usage: %s %s\n", program.name, program.usage);
}

void print_help(const program_description& program) {
  print_usage_line(program, stdout);
  std::fputs(program.summary, stdout);
  std::fputs("\nOptions:\n", stdout);
  std::fputs(program.options_help, stdout);
  std::printf("  %-*s%s\n", help_text_column - 2, "-h, --help", "show this help and exit");
  std::printf("  %-*s%s\n", help_text_column - 2, "    --version", "show the version and exit");
  if (program.epilogue[0] != '\0') {
    std::fputs("\n", stdout);
    std::fputs(program.epilogue, stdout);
  }
}

// The option as it was written, without a value given after "=".
std::string long_option_as_written(const char* argument) {
  const char* equals = std::strchr(argument, '=');
  return equals == nullptr ? std::string(argument) : std::string(argument, equals);
}

// The long options whose names begin with the given abbreviation, for a
// message about an abbreviation getopt_long found ambiguous.
std::string options_beginning_with(const std::vector<option>& options, const std::string& written) {
  const std::string abbreviation = written.substr(2);
  std::string matches;
  for (const option& each : options) {
    if (each.name != nullptr && std::strncmp(each.name, abbreviation.c_str(), abbreviation.size()) == 0)
      matches += std::string(matches.empty() ? "" : ", ") + "--" + each.name;
  }
  return matches;
}

// The message for what getopt_long refused: an unknown or ambiguous option,
// a value missing or one given to an option that takes none.
// argument is the word getopt_long stopped at, for a long option.
int refused_option(const program_description& program, const std::vector<option>& long_options, int result,
                   const char* argument) {
  const int code = optopt;
  if (code >= first_option_code) {
    const program_option& refused = program.options[static_cast<size_t>(code - first_option_code)];
    const bool written_long = std::strncmp(argument, "--", 2) == 0;
    const std::string written = written_long ? long_option_as_written(argument) : std::string("-") + refused.letter;
    if (result == ':') return wrong_use(program, "%s needs a value (%s)", written.c_str(), refused.value_name);
    return wrong_use(program, "%s takes no value", written.c_str());
  }
  if (code == help_code || code == version_code) {
    return wrong_use(program, "--%s takes no value", code == help_code ? "help" : "version");
  }
  if (code != 0) return wrong_use(program, "unknown option -%c", static_cast<char>(code));
  const std::string written = long_option_as_written(argument);
  const std::string matches = options_beginning_with(long_options, written);
  if (matches.find(',') != std::string::npos)
    return wrong_use(program, "option %s is ambiguous (%s)", written.c_str(), matches.c_str());
  return wrong_use(program, "unknown option %s", written.c_str());
}

}  // namespace

int read_command_line(const program_description& program, int argc, char** argv, command_line& given) {
  std::string letters = program.options_anywhere ? ":h" : "+:h";
  std::vector<option> long_options;
  for (size_t index = 0; index < program.options.size(); ++index) {
    const program_option& each = program.options[index];
    const int code = first_option_code + static_cast<int>(index);
    const int has_value = each.value_name != nullptr ? required_argument : no_argument;
    if (each.name != nullptr) long_options.push_back({each.name, has_value, nullptr, code});
  }
  long_options.push_back({"help", no_argument, nullptr, help_code});
  long_options.push_back({"version", no_argument, nullptr, version_code});
  long_options.push_back({nullptr, 0, nullptr, 0});
  for (const program_option& each : program.options) {
    if (each.letter == 0) continue;
    letters += each.letter;
    if (each.value_name != nullptr) letters += ':';
  }

  opterr = 0;  // the messages are this program's own
  optind = 0;  // glibc starts afresh, so a program (or a test) may read more than one command line
  while (true) {
    const int result = getopt_long(argc, argv, letters.c_str(), long_options.data(), nullptr);
    if (result == -1) break;
    if (result == '?' || result == ':') {
      return refused_option(program, long_options, result, argv[optind - 1]);
    }
    if (result == help_code) {
      print_help(program);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (result == version_code) {
      std::printf("%s (QELVO) %s\n", program.name, QELVO_VERSION);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (result < first_option_code) {
      // A letter: the option that has it.
      for (size_t index = 0; index < program.options.size(); ++index) {
        if (program.options[index].letter == result) {
          given.options.push_back({program.options[index].key, optarg});
          break;
        }
      }
      continue;
    }
    given.options.push_back({program.options[static_cast<size_t>(result - first_option_code)].key, optarg});
  }
  for (int index = optind; index < argc; ++index) given.operands.push_back(argv[index]);
  return command_line_accepted;
}

int wrong_use(const program_description& program, const char* what_format, ...) {
  std::fprintf(stderr, "%s: ", program.name);
  va_list arguments;
  va_start(arguments, what_format);
  std::vfprintf(stderr, what_format, arguments);
  va_end(arguments);
  std::fputs("\n", stderr);
  print_usage_line(program, stderr);
  return program.wrong_use_status;
}

const char* shown_value(const char* value) { return value[0] == '\0' ? "\"\"" : value; }
