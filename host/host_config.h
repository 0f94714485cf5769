// What the host takes from its folder at start: the language from NUVARO.CFG
// and the module definition files (.MDF) of the modules it loads.
#pragma once

#include <string>
#include <vector>

constexpr const char* host_config_name = "NUVARO.CFG";
constexpr const char* default_language = "English/ANSI";  // a message file without LANGUAGE has only this one

// The value of the first "LNG=" line of NUVARO.CFG (key in any case, at the start
// of the line, trailing blanks cut); default_language when there is none. problem
// says why when the file is there but cannot be read, and is empty otherwise.
std::string host_language(const std::string& folder, std::string& problem);

// A module definition file. Its lines, each key at the start of a line in any case:
//   Module Name: <the name the host knows the module by>
//   Library: <file of the module's shared library, in the host folder>
//   Init Entry: <exported function the host calls once after loading it>
// A later line of the same key replaces an earlier one; other lines are ignored.
struct module_definition {
  std::string file_name;    // the .MDF file's name as found in the folder
  std::string module_name;  // text after "Module Name:", leading blanks skipped
  std::string library;      // text after "Library:", blanks around it cut
  std::string init_entry;   // text after "Init Entry:", blanks around it cut
};

// False with the reason when the file cannot be read.
bool read_module_definition(const std::string& path, module_definition& definition, std::string& reason);

// Every .MDF of the folder, in name order; a disabled module's .DMD is not one.
std::vector<std::string> module_definition_files(const std::string& folder);
