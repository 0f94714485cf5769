// Replacements of the DOS layer's host calls that last as long as a scope: the
// guard puts the table back as it found it however the scope is left, so a
// failed ASSERT that returns early leaves the next test the real calls.
#pragma once

#include "platform/dos/host_calls.h"

namespace testing_support {

class host_calls_guard {
 public:
  host_calls_guard() : saved_(dos_calls) {}
  ~host_calls_guard() { dos_calls = saved_; }
  host_calls_guard(const host_calls_guard&) = delete;
  host_calls_guard& operator=(const host_calls_guard&) = delete;

 private:
  dos_host_calls saved_;
};

}  // namespace testing_support
