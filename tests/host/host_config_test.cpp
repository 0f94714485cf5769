// NUVARO.CFG's language and the .MDF definitions the host loads modules from.
#include "host/host_config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "hostfiles/host_folder.h"
#include "tests/common/table.h"
#include "tests/common/temp_dir.h"

using testing_support::write_file;

namespace {

// A row passes when the first usable LNG line gives the language and nothing is reported as a
// problem.
struct language_row {
  const char* input;  // NUVARO.CFG's bytes
  const char* language;
};

TEST(HostLanguage, FirstLngLineCounts) {
  // Between them the rows settle that the key matches in either case, that blanks around the value
  // are dropped while blanks before the key spoil the match, and that a later LNG line counts only
  // when the earlier ones gave no value.
  const language_row rows[] = {
      {"LNG=Deutsch/ANSI\r\nLNG=English/ANSI\r\n", "Deutsch/ANSI"},
      {"NAME=X\r\nlng=English/RIP   \r\n", "English/RIP"},
      {"  LNG=Deutsch\r\nLNG=Francais\r\n", "Francais"},  // blanks before the key never match
      {"LNG=\r\nLNG= Dansk\r\n", "Dansk"},                 // an empty value is no language
      {"LNG=Norsk", "Norsk"},                               // no final line end
      {"LNG=Svenska\x1aLNG=Suomi\r\n", "Svenska"},          // Ctrl-Z ends the file
      {"OTHER=1\r\n", default_language},
  };
  testing_support::for_each_row(rows, [](const language_row& row) {
    testing_support::temp_dir folder;
    // Written in lower case on purpose: the host has to find its configuration whatever the case
    // of the file's name.
    write_file(folder / "nuvaro.cfg", row.input);
    std::string problem;
    EXPECT_EQ(host_language(folder.path().string(), problem), row.language);
    // This holds for the row without an LNG line too: falling back to the default is no problem to
    // report.
    EXPECT_EQ(problem, "");
  });
}

TEST(HostLanguage, MissingConfigGivesTheDefault) {
  testing_support::temp_dir folder;
  std::string problem;
  EXPECT_EQ(host_language(folder.path().string(), problem), default_language);
  // A missing file is a normal state and stays silent, unlike the unreadable one in the next test.
  EXPECT_EQ(problem, "");
}

TEST(HostLanguage, UnreadableConfigGivesTheDefaultAndSaysWhy) {
  testing_support::temp_dir folder;
  std::filesystem::create_symlink("/proc/self/mem", folder / "NUVARO.CFG");  // reading at 0 is an I/O error
  std::string problem;
  EXPECT_EQ(host_language(folder.path().string(), problem), default_language);
  EXPECT_EQ(problem, "cannot be read (Input/output error)");
}

TEST(ModuleDefinition, ReadsItsThreeLines) {
  testing_support::temp_dir folder;
  // The later Module Name line wins over the earlier one, and keys match in either case. Blanks
  // after the colon are dropped for the name, but those at its end stay; the library loses its
  // trailing blank.
  write_file(folder / "QELVO.MDF",
             "Developer: us\r\nmodule name:   Old Name\r\nModule Name:   Account Actions  \r\n"
             "LIBRARY: LIBQELVO.SO \r\nInit Entry: _INIT__MOTREL\r\n");
  module_definition definition;
  std::string reason;
  ASSERT_TRUE(read_module_definition((folder / "QELVO.MDF").string(), definition, reason)) << reason;
  EXPECT_EQ(definition.file_name, "QELVO.MDF");
  EXPECT_EQ(definition.module_name, "Account Actions  ");  // the carried-over name, as it is
  EXPECT_EQ(definition.library, "LIBQELVO.SO");
  EXPECT_EQ(definition.init_entry, "_INIT__MOTREL");
  EXPECT_FALSE(read_module_definition((folder / "NONE.MDF").string(), definition, reason));
  EXPECT_EQ(reason, "cannot be read (No such file or directory)");
  // On Linux a directory can be opened for reading and fails only at the first read, so this
  // reaches a different error path than the missing file.
  std::filesystem::create_directory(folder / "DIR.MDF");
  EXPECT_FALSE(read_module_definition((folder / "DIR.MDF").string(), definition, reason));
  EXPECT_EQ(reason, "cannot be read (Is a directory)");
}

TEST(ModuleDefinition, OnlyMdfFilesAreLoaded) {
  testing_support::temp_dir folder;
  write_file(folder / "B.MDF", "");
  write_file(folder / "a.mdf", "");
  write_file(folder / "C.DMD", "");  // disabled by its operator
  write_file(folder / "MDF", "");
  // The order is compared as well: B (0x42) comes before a (0x61), so the names are sorted by
  // their bytes and not by the alphabet.
  EXPECT_EQ(module_definition_files(folder.path().string()), (std::vector<std::string>{"B.MDF", "a.mdf"}));
}

TEST(HostFolder, FindsNamesInAnyCaseButNeverOutside) {
  testing_support::temp_dir folder;
  write_file(folder / "LIBQELVO.SO", "x");
  write_file(folder / "sub" / "X.SO", "x");
  const std::string root = folder.path().string();
  EXPECT_EQ(find_in_folder(root, "libqelvo.so"), (folder / "LIBQELVO.SO").string());
  // This file does exist below the folder, so the empty answer shows that a name with a path in it
  // is turned down, not merely missing.
  EXPECT_EQ(find_in_folder(root, "sub/X.SO"), "");
  EXPECT_EQ(find_in_folder(root, "..\\X.SO"), "");
  EXPECT_EQ(find_in_folder(root, "sub"), "");  // a folder is no file
  EXPECT_EQ(find_in_folder(root, ""), "");
}

}  // namespace
