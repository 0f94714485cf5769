// Archive unpacking and file refresh.
#include "installer/unpack.h"

#include <cstdio>
#include <cstring>

#include "installer/archive_copy.h"
#include "installer/archive_list.h"
#include "installer/module_name.h"
#include "installer/state.h"
#include "msgfile/merge.h"
#include "support/fatal.h"
#include "support/dos_file_services.h"
#include "support/path_helpers.h"
#include "support/spr.h"
#include "support/text.h"
#include "support/text_scan.h"

namespace {

// A member's extension is its last four characters.
bool has_extension(const char* member, const char* extension) { return ends_with_nocase(member, extension) != 0; }

bool exists_in_destination(const char* name) {
  dos_find_block found;
  return fnd1st(&found, name, 0) != 0;
}

int16_t progress_step() { return static_cast<int16_t>(installer.archive_count + installer.members_done); }

// "pkunzip.exe -# -o ARCHIVE MEMBER" from the destination, where it was copied;
// its exit status, -1 when it could not be started.
int run_pkunzip(const char* archive, const char* member) {
  const char* const arguments[] = {"", "-#", "-o", archive, member, nullptr};
  return dos_spawn("pkunzip.exe", arguments);
}

constexpr const char* updating_failure = "An error was encountered updating %s:\nPKUNZIP error number: %d";
constexpr const char* unzipping_failure = "An error was encountered unzipping %s:\nPKUNZIP error number: %d";

void extract_member(const char* archive, const char* member, const char* failure_format) {
  const int status = run_pkunzip(archive, member);
  if (status != 0) fatal_message(failure_format, member, status);
}

// The operator's file goes aside before the member is unpacked over it. The
// rename fails when an interrupted run put it aside already, and that copy
// serves; failing with nothing aside, it would leave the file to be replaced.
void put_aside(const char* name, const char* aside) {
  if (dos_rename(name, aside) == 0) return;
  const int error = dos_last_error();
  if (!exists_in_destination(aside)) fatal_dos_message(error, "CAN'T RENAME \"%s\" TO \"%s\"!", name, aside);
}

void collect_member_names(const char* archive) {
  if (!open_archive(archive)) fatal_message("INVALID ZIP FILE: %s", archive);
  installer.member_count = 0;
  while (const char* name = next_archive_member()) {
    if (installer.member_count == member_capacity) fatal_message("TOO MANY FILES IN %s", archive);
    bounded_copy(installer.member_names[installer.member_count++], name, member_name_size);
  }
}

// The file reaches the disk before the copy put aside is deleted: a machine
// switched off between the two still has one of them.
void commit_to_disk(const char* name) {
  const dos_file_handle file(dos_fopen(name, "rb"));
  if (!file || dos_commit(file.get()) != 0) fatal_dos_message(dos_last_error(), "CAN'T WRITE TO \"%s\"!", name);
}

// The operator's copy goes aside under its ".TTT" name (an interrupted run may
// have left it there already), the new copy is unpacked under a work name, and
// the merge writes the member's own name.
void refresh_message_file(const char* archive, const char* member, const char* old_copy) {
  put_aside(member, old_copy);
  show_progress(spr("Updating %s", member), progress_step());
  extract_member(archive, member, updating_failure);
  char new_copy[work_name_size] = "nmsg*.new";
  make_unique_name(new_copy);
  dos_rename(member, new_copy);
  merge_text_blocks(old_copy, new_copy, member, installer.update_all ? installer.language_name : nullptr);
  commit_to_disk(member);
  dos_remove(new_copy);
  // Left there, the next run would take it for the operator's version.
  if (dos_remove(old_copy) != 0) fatal_dos_message(dos_last_error(), "CAN'T DELETE \"%s\"!", old_copy);
}

// The existing definition, and where it waits while the new one is unpacked.
// The waiting name is made from the member, as a message file's ".TTT" is, so
// that a run interrupted there finds it again: ".TTM" holds an enabled
// definition, ".TTD" a disabled one. A work name of its own would be lost to
// the next run, and with it the module name and the disabled state.
struct old_definition {
  char name[member_name_size];   // the member itself, or its disabled ".DMD" twin
  char aside[member_name_size];
};

bool find_old_definition(const char* member, old_definition& old) {
  char base[member_name_size];
  bounded_copy(base, base_name(member), member_name_size);
  const struct {
    const char* aside_format;
    const char* name;
  } states[] = {{"%s.TTM", member}, {"%s.TTD", spr("%s.DMD", base)}};
  // What an interrupted run put aside comes first: it is the operator's version.
  for (const bool look_aside : {true, false}) {
    for (const auto& state : states) {
      std::snprintf(old.aside, sizeof old.aside, state.aside_format, base);
      bounded_copy(old.name, state.name, member_name_size);
      if (exists_in_destination(look_aside ? old.aside : old.name)) return true;
    }
  }
  return false;
}

void refresh_module_definition(const char* archive, const char* member) {
  old_definition old;
  const bool has_old = find_old_definition(member, old);
  if (has_old) {
    put_aside(old.name, old.aside);
    show_progress(spr("Updating %s", member), progress_step());
  } else {
    show_progress(spr("Unzipping %s", member), progress_step());
  }
  extract_member(archive, member, unzipping_failure);
  if (!has_old) return;
  char new_copy[work_name_size] = "nmdf*.new";
  make_unique_name(new_copy);
  dos_rename(member, new_copy);
  carry_module_name(old.aside, new_copy, old.name);
}

void unpack_member(const char* archive, const char* member) {
  ++installer.members_done;
  if (installer.member_total < installer.members_done) installer.member_total = installer.members_done;

  if (has_extension(member, ".MSG")) {
    const char* old_copy = spr("%.*s.TTT", name_before_dot(member), member);
    if (exists_in_destination(member) || exists_in_destination(old_copy)) {
      char old_name[member_name_size];
      bounded_copy(old_name, old_copy, member_name_size);
      refresh_message_file(archive, member, old_name);
      return;
    }
  }
  if (keep_if_present(member)) {
    show_progress(spr("%s ok as is", member), progress_step());
    return;
  }
  if (has_extension(member, ".RLN")) bounded_copy(installer.notes_file_name, member, notes_file_name_size);
  if (has_extension(member, ".MDF")) {
    refresh_module_definition(archive, member);
    return;
  }
  show_progress(spr("Unzipping %s", member), progress_step());
  extract_member(archive, member, unzipping_failure);
}

}  // namespace

int16_t name_before_dot(const char* name) {
  const char* dot = std::strchr(name, '.');
  return static_cast<int16_t>(dot != nullptr ? dot - name : static_cast<std::ptrdiff_t>(std::strlen(name)));
}

bool keep_if_present(const char* member) {
  return (ends_with_nocase(member, ".DOC") || same_text_nocase(member, "NOFILE.DAT")) && exists_in_destination(member);
}

void unpack_archives() {
  for (int16_t index = 0; index < installer.archive_count; ++index) {
    const char* archive = installer.archive_names[index];
    collect_member_names(archive);
    for (int16_t member = 0; member < installer.member_count; ++member) {
      unpack_member(archive, installer.member_names[member]);
    }
  }
}
