// The work file that a member is written into before it takes the member's name,
// so that a failure leaves the file it would replace as it was.
#pragma once

#include "platform/dos/dos.h"

constexpr int work_name_size = 13;  // an 8.3 name and its NUL

struct work_file {
  char name[work_name_size] = "";  // in the current folder; empty until created
  dos_file_handle file;            // open for binary writing until the caller closes it
  bool in_place = false;           // it has become the member's file: nothing to delete
  ~work_file();                    // a work file not in place is closed and deleted
};

// Creates the lowest of PKUNZ000.$$$ to PKUNZ999.$$$ that names no file of the
// current folder, as a new file only, so that no file of the operator's is ever
// written over. False with dos_last_error() (0x50 when every name is taken).
bool create_work_file(work_file& work);

// Puts the closed work file in the place of name, in one step (dos_replace).
// False with dos_last_error(); the work file is deleted then.
bool put_work_file_in_place(work_file& work, const char* name);
