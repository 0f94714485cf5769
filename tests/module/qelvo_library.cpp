// Loading libqelvo.so by path and finding its entries by name.
#include "tests/module/qelvo_library.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace {

// Entry is deduced from the field passed in, so the untyped address gets the function type
// declared for that entry.
template <typename Entry>
void find_entry(void* handle, const char* name, Entry& entry) {
  void* address = dlsym(handle, name);
  if (address == nullptr) throw std::runtime_error(std::string("dlsym ") + name + ": " + dlerror());
  entry = reinterpret_cast<Entry>(address);
}

}  // namespace

qelvo_library load_qelvo() {
  // RTLD_NOLOAD yields a handle only when the library is already in the process. That handle
  // counts as a reference, so it is given back before the throw.
  if (void* earlier = dlopen(QELVO_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD); earlier != nullptr) {
    dlclose(earlier);
    throw std::runtime_error("libqelvo.so is still loaded from an earlier test");
  }
  qelvo_library library;
  // RTLD_NOW resolves every function the library needs at once, so an undefined one fails here and
  // not in the middle of a test.
  library.handle = dlopen(QELVO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library.handle == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
  find_entry(library.handle, "_INIT__MOTREL", library.init);
  find_entry(library.handle, "_MR_STATUS", library.status);
  find_entry(library.handle, "_MR_LOGON", library.logon);
  find_entry(library.handle, "_MR_LOGOFF", library.logoff);
  find_entry(library.handle, "_MR_HANGUP", library.hangup);
  find_entry(library.handle, "_MR_SHUTDOWN", library.shutdown);
  find_entry(library.handle, "_MR_EXEC", library.exec);
  find_entry(library.handle, "_MR_LOGACTION", library.log_action);
  find_entry(library.handle, "_MR_BYENOW", library.bye_now);
  find_entry(library.handle, "_GETARGVALUE", library.get_arg_value);
  find_entry(library.handle, "_STRCLIP", library.clip);
  find_entry(library.handle, "_STRPRECLIP", library.preclip);
  return library;
}

void unload_qelvo(qelvo_library& library) {
  if (library.handle != nullptr) dlclose(library.handle);
  // With the handle null again, a second unload skips dlclose, and no pointer into the unloaded
  // code remains.
  library = qelvo_library{};
}
