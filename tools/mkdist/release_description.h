// The description of a release: which files go into which archive on which
// disk, and the language whose text blocks the release brings.
//
//   # comment
//   language ENGLISH/ANSI          optional: the disk-1 record's fourth field
//   disk 1                         disks are numbered 1, 2, ... in order
//   archive QELVO.ZIP              an archive of the disk before it
//   QELVO.MSG                      a member: a file, found in the first of the
//   libqelvo.so as QELVO.DLL         folders searched that has it, stored under its
//                                  upper-cased name or under the name after "as"
//   generate 1000                  that many small generated members, G0000001.DAT ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct release_member {
  std::string source_path;  // host file to store; empty for a generated member
  std::string name;         // name in the archive
  std::string content;      // a generated member's bytes
  int line = 0;             // where the description names it
};

struct release_archive {
  std::string name;
  std::vector<release_member> members;
  int line = 0;
};

struct release_disk {
  int number = 0;
  std::vector<release_archive> archives;
};

struct release_description {
  std::string language;  // empty when the release names none
  std::vector<release_disk> disks;
};

struct description_error {
  int line = 0;  // 0 when no line is to blame
  std::string message;
};

// Reads a description; a member's file is looked for in each of the folders
// in turn (the description's own folder first, then build folders). With
// unsafe_names, member names are taken as written even when they are no
// plain DOS file name (for tests of the programs that must refuse them).
bool read_release_description(const std::string& text, const std::vector<std::string>& folders, bool unsafe_names,
                              release_description& release, description_error& error);
