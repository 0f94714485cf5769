// Reading a release description.
#include "tools/mkdist/release_description.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/ascii/ascii.h"
#include "platform/dos/dos.h"
#include "tools/common/words.h"

namespace {

// Turns the text of a description into a tree of disks, archives and members. Each line loses its
// comment, is split into words and goes to read_statement, which picks a reader by the first word.
// The readers share one description_reader, and the last disk and its last archive in the tree are
// the open ones, so the order of the lines decides where a member lands. The first error stops the
// reading, and what was read before it stays in release.
constexpr int generated_members_max = 60000;  // below 65535, where an archive needs the 64-bit records
// The end record's 16-bit count holds up to 65,534: 0xFFFF defers to the
// 64-bit records, which the installer does not read.
constexpr size_t archive_members_max = 65534;

// The state of one reading. It refers to the caller's objects, so it must not outlive the call
// that made it.
struct description_reader {
  const std::vector<std::string>& folders;
  bool unsafe_names;
  release_description& release;
  description_error& error;
  std::set<std::string> names_in_archive;  // of the archive being read, upper case
  int line = 0;

  // The result is false in every case, so a reader can record the error and leave in one return
  // statement.
  bool fail(const std::string& message) {
    error.line = line;
    error.message = message;
    return false;
  }
};

// Digits only, so "-1" and "+1" are refused, while "007" gives 7. The limit of six digits keeps
// std::stoi from overflowing. value is set even when the range check then fails.
bool parse_count(const std::string& word, int low, int high, int& value) {
  if (word.empty() || word.size() > 6 || word.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoi(word);
  return value >= low && value <= high;
}

bool add_member(description_reader& reader, release_member member) {
  if (reader.release.disks.empty() || reader.release.disks.back().archives.empty()) {
    return reader.fail("a member must follow an \"archive\" line");
  }
  if (!reader.unsafe_names && !dos_is_file_name(member.name.c_str())) {
    return reader.fail("\"" + member.name + "\" is no DOS file name (8.3, no folder or drive)");
  }
  // The comparison ignores letter case: "a.txt" after "A.TXT" is refused, though member.name
  // itself keeps its spelling.
  if (!reader.names_in_archive.insert(upper_ascii(member.name)).second) {
    return reader.fail("\"" + member.name + "\" is in this archive already");
  }
  release_archive& archive = reader.release.disks.back().archives.back();
  // Checked before the member goes in, so member 65,534 is still taken and the next one is
  // refused.
  if (archive.members.size() == archive_members_max) {
    return reader.fail("the archive " + archive.name + " cannot hold more than " + std::to_string(archive_members_max) +
                       " members: the installer reads no 64-bit ZIP records");
  }
  member.line = reader.line;
  archive.members.push_back(std::move(member));
  return true;
}

bool read_file_member(description_reader& reader, const std::vector<std::string>& words) {
  if (words.size() != 1 && !(words.size() == 3 && words[1] == "as")) {
    return reader.fail("expected a file, or a file \"as\" a name");
  }
  release_member member;
  // The first folder that has the file wins. An absolute name replaces the folder in the join, and
  // a folder that cannot be looked into counts as not having the file.
  for (const std::string& folder : reader.folders) {
    std::string path = (std::filesystem::path(folder) / words[0]).string();
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) {
      member.source_path = path;
      break;
    }
  }
  if (member.source_path.empty()) return reader.fail("the file " + words[0] + " is in none of the folders searched");
  // The archive writer reads it only when the archive is closed, and then cannot say which file failed.
  const int file = open(member.source_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return reader.fail("the file " + member.source_path + " cannot be read: " + std::strerror(errno));
  close(file);
  // Without "as" only the last part of the path counts: sub/qelvo.msg is stored as QELVO.MSG. A
  // name after "as" keeps its letter case.
  member.name = words.size() == 3 ? words[2] : upper_ascii(std::filesystem::path(words[0]).filename().string());
  return add_member(reader, std::move(member));
}

bool read_generated_members(description_reader& reader, const std::vector<std::string>& words) {
  int count = 0;
  if (words.size() != 2 || !parse_count(words[1], 1, generated_members_max, count)) {
    return reader.fail("expected \"generate COUNT\" with a count of 1 to 60000");
  }
  // Seven digits after the G fill the eight places of a DOS name, as in G0000012.DAT. Numbering
  // starts at 1 each time, so a second "generate" in one archive fails on its first name.
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "G%07d.DAT", i);
    release_member member;
    member.name = name;
    member.content = "Generated member " + std::to_string(i) + "\r\n";
    if (!add_member(reader, std::move(member))) return false;
  }
  return true;
}

// Keywords match in lower case only, and any other first word is taken as a file. A file named
// like a keyword needs a path, such as ./disk.
bool read_statement(description_reader& reader, const std::vector<std::string>& words) {
  release_description& release = reader.release;
  const std::string& keyword = words[0];
  if (keyword == "language") {
    if (words.size() != 2) return reader.fail("expected \"language NAME\", the name one word");
    // A later "language" line replaces an earlier one.
    release.language = words[1];
    return true;
  }
  if (keyword == "disk") {
    int number = 0;
    int expected = static_cast<int>(release.disks.size()) + 1;
    if (words.size() != 2 || !parse_count(words[1], 1, 999, number) || number != expected) {
      return reader.fail("expected \"disk " + std::to_string(expected) + "\": disks are numbered 1, 2, ... in order");
    }
    release.disks.push_back(release_disk{number, {}});
    return true;
  }
  if (keyword == "archive") {
    if (release.disks.empty()) return reader.fail("an archive must follow a \"disk\" line");
    if (words.size() != 2 || !dos_is_file_name(words[1].c_str())) return reader.fail("expected \"archive NAME.ZIP\", a DOS file name");
    // Any other name is left out of the installation, or written over by the disk's own files.
    if (!ends_with_ignoring_case(words[1], ".ZIP")) {
      return reader.fail("\"" + words[1] + "\" is no NAME.ZIP: the installer copies only the archives named *.ZIP");
    }
    // Names need to be unique within one archive only; another archive may hold the same name.
    reader.names_in_archive.clear();
    release.disks.back().archives.push_back(release_archive{words[1], {}, reader.line});
    return true;
  }
  if (keyword == "generate") return read_generated_members(reader, words);
  return read_file_member(reader, words);
}

}  // namespace

// release should come in empty, because the expected disk number is counted from the disks it
// already holds.
bool read_release_description(const std::string& text, const std::vector<std::string>& folders, bool unsafe_names,
                              release_description& release, description_error& error) {
  description_reader reader{folders, unsafe_names, release, error, {}, 0};
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    // Counted before anything is skipped, so blank lines and comment lines keep the numbers in
    // messages right.
    ++reader.line;
    std::size_t comment = line.find('#');
    std::vector<std::string> words = split_words(comment == std::string::npos ? line : line.substr(0, comment));
    if (!words.empty() && !read_statement(reader, words)) return false;
  }
  reader.line = 0;
  if (release.disks.empty()) return reader.fail("the description names no disk");
  for (const release_disk& disk : release.disks) {
    for (const release_archive& archive : disk.archives) {
      if (archive.members.empty()) {
        // Only the end of the text shows that an archive stayed empty, so the message points back
        // to its "archive" line. A disk without archives passes.
        reader.line = archive.line;
        return reader.fail("the archive " + archive.name + " has no members");
      }
    }
  }
  return true;
}
