// A machine that goes down as a program puts a file in place: preloaded into a
// program, it kills the program with SIGKILL at its first rename, so that what
// the program wrote before is left as a killed run leaves it.
#include <signal.h>

extern "C" int rename(const char*, const char*) {
  raise(SIGKILL);
  return -1;
}
