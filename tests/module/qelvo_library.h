// libqelvo.so loaded the way the host loads it: dlopen, then every entry looked up
// by its exported name. Each load is a fresh copy with its state zeroed.
#pragma once

#include "module/qelvo.h"

struct qelvo_library {
  void* handle = nullptr;
  decltype(&_INIT__MOTREL) init = nullptr;
  decltype(&_MR_STATUS) status = nullptr;
  decltype(&_MR_LOGON) logon = nullptr;
  decltype(&_MR_LOGOFF) logoff = nullptr;
  decltype(&_MR_HANGUP) hangup = nullptr;
  decltype(&_MR_SHUTDOWN) shutdown = nullptr;
  decltype(&_MR_EXEC) exec = nullptr;
  decltype(&_MR_LOGACTION) log_action = nullptr;
  decltype(&_MR_BYENOW) bye_now = nullptr;
  decltype(&_GETARGVALUE) get_arg_value = nullptr;
  decltype(&_STRCLIP) clip = nullptr;
  decltype(&_STRPRECLIP) preclip = nullptr;
};

// Loads the library built beside the tests; throws with dlerror's text on failure,
// or when an earlier copy is still loaded (its state would leak into the next test).
qelvo_library load_qelvo();
void unload_qelvo(qelvo_library& library);
